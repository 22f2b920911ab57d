#include "PC/realtime/meterscreen.h"

#include <cmath>
#include <cstdio>

#include "PC/graphics/device/colortables.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grtext.h"
#include "PC/graphics/raster/raster.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadisens.h"
#include "PC/params/dynparm.h"
#include "PC/params/equipplist.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/monitorwindow.h"
#include "PC/realtime/rtmodes.h"
#include "System/servicetrace.h"
#include "platform/kernel/clock.h"
#include "tools/Pellix/monitorlink.h"

namespace {

constexpr int kBackground = 254;
constexpr int kWhite = 255;
constexpr int kBlack = 240;  // the first of the fixed graphic colours
constexpr int kMetersMode = 7;
constexpr int kTarvin = 9;
constexpr double kPoll = 0.2;
constexpr double kBrightSum = 0.3;

MeterServices services;
bool detectorBusy = false;

double ProgramSeconds() {
    return static_cast<double>(platform::PerformanceCounter()) /
           static_cast<double>(platform::PerformanceFrequency());
}

double Now() { return services.clock ? services.clock() : ProgramSeconds(); }

DadiElt* Element(int soft) {
    if (!dadi_mgr.IsLoaded()) return nullptr;
    if (DadiGroup* group = DadiRequiredGroup(softImageMainGroup))
        if (DadiElt* e = group->Elt(soft)) return e;
    return DadiDefined(soft) ? DadiGetElt(soft) : nullptr;
}
DadiIO* Io(int soft) { return dynamic_cast<DadiIO*>(Element(soft)); }

bool Defined(int soft) {
    if (services.defined) return services.defined(soft);
    return Element(soft) != nullptr;
}

bool Active(int soft) {
    if (services.active) return services.active(soft);
    DadiElt* e = Element(soft);
    return e != nullptr && e->ModeHolds();
}

// The drawing state a meter drawing changes, put back afterwards.
class DeviceState {
public:
    DeviceState()
        : mode_(grDevice->Mode()),
          operation_(grDevice->Operation()),
          colour_(grDevice->Color()),
          pattern_(grDevice->LinePattern()) {}
    ~DeviceState() {
        grDevice->SetMode(mode_);
        grDevice->SetOperation(operation_);
        grDevice->SetColor(colour_);
        grDevice->SetLinePattern(pattern_);
    }

private:
    std::int32_t mode_, operation_, colour_;
    std::uint16_t pattern_;
};

// Direct drawing on the picture's indices, with the raster operation given.
void Fill(int x1, int y1, int x2, int y2, int colour) {
    if (!grDevice || x2 < x1 || y2 < y1) return;
    DeviceState keep;
    grDevice->SetMode(rmDirect);
    grDevice->SetOperation(roReplace);
    grDevice->SetColor(colour);
    grDevice->Rectangle(x1, y1, x2, y2, GrFill);
}

void Line(int x1, int y1, int x2, int y2, int colour, int operation, bool dashed = false) {
    if (!grDevice) return;
    DeviceState keep;
    grDevice->SetMode(rmDirect);
    grDevice->SetOperation(operation);
    grDevice->SetColor(colour & 0xFF);
    if (dashed) grDevice->SetDashPattern(10, 5);
    grDevice->Line(x1, y1, x2, y2, dashed ? GrPattern : GrNone);
}

// Puts an overlay (AND of its complement) or takes it away (OR of its bit).
void OverlayLine(int x1, int y1, int x2, int y2, int overlay, bool put, bool dashed = false) {
    Line(x1, y1, x2, y2, put ? ~overlay : overlay, put ? roAnd : roOr, dashed);
}

void Text(int x, int y, int cellWidth, int cellHeight, int alignment, int colour,
          const std::string& text) {
    if (!grDevice) return;
    GrPort port(0, 0);
    GrText writer(port, static_cast<std::int16_t>(alignment), static_cast<std::int16_t>(colour),
                  static_cast<std::int16_t>(cellWidth), static_cast<std::int16_t>(cellHeight), 0);
    writer.Draw(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                static_cast<std::int16_t>(alignment), text.c_str());
}

// The size classes of the value boxes and the bar: character box, label box, box height, box
// width per character and its margin, text margin.
struct SizeClassInfo {
    int charWidth, charHeight, labelWidth, labelHeight, boxHeight, perChar, extra, margin;
    int barCharWidth, barCharHeight, barMargin;
};
constexpr SizeClassInfo kSizes[2] = {
    {36, 48, 35, 47, 69, 36, 16, 10, 24, 32, 10},
    {12, 16, 11, 15, 34, 18, 8, 5, 12, 16, 5},
};
const SizeClassInfo& SizeOf(MeterValueBox::SizeClass size) {
    return kSizes[size == MeterValueBox::kSmall ? 1 : 0];
}

struct LayoutInfo {
    int captionWidth, captionHeight, captionX, captionY;
    MeterRect detector;
    int firstX, firstY, secondX, secondY;
    MeterRect bar;
};
constexpr LayoutInfo kLayouts[2] = {
    {24, 32, 511, 702, {562, 268, 357, 357}, 102, 497, 102, 344, {256, 76, 511, 38}},
    {12, 16, 220, 702, {102, 178, 238, 238}, 142, 596, 142, 482, {97, 76, 255, 19}},
};

// Which feedback input the setpoint line belongs to: a deflection loop, or the active-tip mode
// of a fourth-generation controller outside peck mode.
std::optional<double> SetpointFromConfiguration() {
    auto* fb = dynamic_cast<DadiSPMFeedback*>(Element(softSPMFb));
    if (!fb) return std::nullopt;
    const bool deflection = fb->Input() != nullptr && fb->Input()->Soft() == softDeflection;
    DadiElt* activeTip = Element(softActiveTipMode);
    const bool activeTipLoop = Pequip != nullptr && Pequip->IsControllerGen4() &&
                               activeTip != nullptr && activeTip->IsSelected() && !IsPeckModeFlag();
    if (!deflection && !activeTipLoop) return std::nullopt;
    auto* setpoint = dynamic_cast<DadiIO*>(fb->Setpoint());
    if (!setpoint || !setpoint->BoundParm()) return std::nullopt;
    Meas value;
    setpoint->BoundParm()->Get(value, 1);
    const Meas sens = setpoint->GetSens();
    if (sens.Value() == 0) return std::nullopt;
    const Meas ratio = value / sens;
    return ratio.Value();
}

}  // namespace

// ---------------------------------------------------------------------------- sources

MeterSource::MeterSource(int soft, std::string units, double fullScale, std::string label)
    : soft_(soft), units_(std::move(units)), fullScale_(fullScale), label_(std::move(label)) {
    if (units_.size() > 15) units_.resize(15);
}

const char* MeterSource::FormatValue() {
    std::snprintf(text_, sizeof text_, "%6.2f%s", Read(), units_.c_str());
    return text_;
}

namespace {

std::string UnitsOf(DadiIO* io) {
    if (!io) return {};
    std::string units = io->GetSens().GetUnits().Print();
    if (units.size() > 14) units.resize(14);
    return " " + units;
}

}  // namespace

TimedMeterSource::TimedMeterSource(int soft, MeterClock clock)
    : MeterSource(
          soft, UnitsOf(Io(soft)), Io(soft) ? Io(soft)->GetSens().Value() : 0.0,
          Element(soft) && Element(soft)->DisplayName() ? Element(soft)->DisplayName() : ""),
      clock_(std::move(clock)),
      due_((clock_ ? clock_() : Now()) + kFirstRead) {}

bool TimedMeterSource::MayRead() {
    DadiIO* io = Io(Soft());
    if (!io || !io->ModeHolds()) return false;
    if ((clock_ ? clock_() : Now()) < due_) return false;
    return !(DetectorBusy() && io->HasFlag(flagOstSelAFM));
}

double TimedMeterSource::Read() {
    if (!MayRead()) return last_;
    last_ = Io(Soft())->SampleMeas().Value();
    due_ = (clock_ ? clock_() : Now()) + kPeriod;
    return last_;
}

void SetDetectorBusy(bool busy) { detectorBusy = busy; }
bool DetectorBusy() { return detectorBusy; }

void SetMeterServices(MeterServices s) { services = std::move(s); }
const MeterServices& GetMeterServices() { return services; }

// ---------------------------------------------------------------------------- value box

MeterValueBox::MeterValueBox(MeterSource* source, int x, int y, SizeClass size, int characters)
    : source_(source), size_(size) {
    const SizeClassInfo& s = SizeOf(size);
    rect_ = {x, y, s.perChar * characters + s.extra, s.boxHeight};
}

void MeterValueBox::DrawBackground() {
    Fill(rect_.x, rect_.y, rect_.x + rect_.width - 1, rect_.y + rect_.height - 1, kWhite);
}

void MeterValueBox::DrawLabels() {
    const SizeClassInfo& s = SizeOf(size_);
    // The strip above the box holds the label alone: a rebound source replaces it.
    const int strip = rect_.y + rect_.height + 8;
    Fill(rect_.x, strip, rect_.x + rect_.width - 1, strip + 63, kBackground);
    if (source_ && !source_->Label().empty())
        Text(rect_.x + rect_.width / 2, strip, s.labelWidth, s.labelHeight, 1, kWhite,
             source_->Label());
}

void MeterValueBox::UpdateText() {
    std::string text = source_ ? source_->FormatValue() : "";
    if (text.size() > 15) text.resize(15);
    if (text == shown_) return;
    shown_ = text;
    const SizeClassInfo& s = SizeOf(size_);
    DrawBackground();
    Text(rect_.x + 8, rect_.y + 8, s.charWidth, s.charHeight, 0, kBlack, shown_);
}

void MeterValueBox::StartData(int change) {
    if (change == 0 || change == 4) {
        DrawBackground();
        DrawLabels();
        shown_.clear();
        shown_.push_back('\1');  // nothing shown: the next text differs from it
    }
    if (change == 0 || change == 2 || change == 4) UpdateText();
}

// ---------------------------------------------------------------------------- detector

DetectorDisplay::DetectorDisplay(MeterSource* horizontal, MeterSource* vertical, int x, int y,
                                 int width, int height)
    : horizontal_(horizontal),
      vertical_(vertical),
      rect_{x, y, width, height},
      halfWidth_(width / 2),
      halfHeight_(height / 2),
      markX_(width / 2),
      markY_(height / 2) {}

void DetectorDisplay::DrawBackground() {
    Fill(rect_.x, rect_.y, rect_.x + rect_.width - 1, rect_.y + rect_.height - 1, kBackground);
    constexpr int axes = 16;
    OverlayLine(rect_.x + halfWidth_, rect_.y, rect_.x + halfWidth_, rect_.y + rect_.height, axes,
                true);
    OverlayLine(rect_.x, rect_.y + halfHeight_, rect_.x + rect_.width - 1, rect_.y + halfHeight_,
                axes, true);
    marked_ = false;
    lineDrawn_ = false;
}

void DetectorDisplay::DrawLabels() {
    Text(rect_.x + halfWidth_, rect_.y + rect_.height + 6, 12, 16, 1, kWhite, "Detector");
    Text(rect_.x - 2, rect_.y + halfHeight_ - 8, 12, 16, 2, kWhite, "0");
    Text(rect_.x + halfWidth_, rect_.y - 20, 12, 16, 1, kWhite, "0");
}

void DetectorDisplay::StartData(int change) {
    if (change == 0) {
        DrawLabels();
        DrawBackground();
    }
    UpdateSetpointLine();
    if (change == 0) UpdateMarker();
}

int DetectorDisplay::Position(MeterSource* source, int half) {
    // No source, or no full scale to divide by: the centre line.
    if (!source || source->HalfScale() == 0) return half;
    const double at = source->Read() / source->HalfScale() * half + half;
    if (std::isnan(at)) return half;
    // Held inside the box before it becomes a pixel.
    return static_cast<int>(std::clamp(at, 0.0, 2.0 * half));
}

void DetectorDisplay::DrawMarker(int x, int y, bool put) {
    constexpr int spot = 64;
    for (int k = 0; k < kMarkerRows; ++k) {
        const int w = kHalfWidths[static_cast<std::size_t>(k)];
        const int row = rect_.y + y - 5 + k;
        OverlayLine(rect_.x + x - w, row, rect_.x + x + w, row, spot, put);
    }
}

void DetectorDisplay::UpdateMarker() {
    const int x = Position(horizontal_, halfWidth_);
    const int y = Position(vertical_, halfHeight_);
    if (marked_ && x == markX_ && y == markY_) return;
    if (marked_) DrawMarker(markX_, markY_, false);
    DrawMarker(x, y, true);
    markX_ = x;
    markY_ = y;
    marked_ = true;
}

void DetectorDisplay::UpdateSetpointLine() {
    constexpr int setpoint = 32;
    const auto lineAt = [this](int offset, bool put) {
        const int y = rect_.y + halfHeight_ + offset;
        OverlayLine(rect_.x, y, rect_.x + rect_.width - 1, y, setpoint, put, true);
    };
    if (lineDrawn_) lineAt(lineOffset_, false);
    lineDrawn_ = false;
    const std::optional<double> fraction =
        services.setpointFraction ? services.setpointFraction() : SetpointFromConfiguration();
    if (!fraction || !std::isfinite(*fraction)) return;
    const double offset =
        std::clamp(*fraction * rect_.height, -double(halfHeight_), double(halfHeight_));
    lineOffset_ = static_cast<int>(offset);
    lineAt(lineOffset_, true);
    lineDrawn_ = true;
}

// ---------------------------------------------------------------------------- bar

MeterBar::MeterBar(MeterSource* source, int x, int y, int length, int thickness,
                   MeterValueBox::SizeClass size, int ticks, double fullScale)
    : source_(source),
      rect_{x, y, length, thickness},
      size_(size),
      ticks_(ticks),
      fullScale_(fullScale) {}

int MeterBar::LitCount(double value) const {
    const int most = rect_.width - 1;
    if (fullScale_ == 0 || std::isnan(value)) return 0;
    const double n = std::fabs(value / fullScale_ * most);
    return n >= most ? most : static_cast<int>(n);
}

std::vector<std::string> MeterBar::TickLabels() const {
    std::vector<std::string> labels;
    const double step = fullScale_ / 5;
    for (int i = 0; std::lround(i * rect_.width / 5.0) <= rect_.width && i < 64; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, fullScale_ >= 10 ? "%.0f" : "%.1f", i * step);
        labels.push_back(text);
    }
    return labels;
}

void MeterBar::DrawBackground() {
    Fill(rect_.x, rect_.y, rect_.x + rect_.width - 1, rect_.y + rect_.height - 1, kWhite);
    for (int i = 0; i < ticks_; ++i) {
        const int p = rect_.x + static_cast<int>(std::lround(i * rect_.width / 5.0));
        Line(p, rect_.y - 4, p, rect_.y, kWhite, roReplace);
    }
}

void MeterBar::DrawLabels() {
    const SizeClassInfo& s = kSizes[size_ == MeterValueBox::kSmall ? 1 : 0];
    Fill(rect_.x - 2 * s.barCharWidth, rect_.y + rect_.height + 8,
         rect_.x + rect_.width + 2 * s.barCharWidth, rect_.y + rect_.height + 8 + s.barCharHeight,
         kBackground);
    if (source_ && !source_->Label().empty())
        Text(rect_.x + rect_.width / 2, rect_.y + rect_.height + 8, s.barCharWidth, s.barCharHeight,
             1, kWhite, source_->Label());
    const std::vector<std::string> labels = TickLabels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const int x = rect_.x + static_cast<int>(std::lround(double(i) * rect_.width / 5.0));
        Text(x, rect_.y - 24, s.barCharWidth, s.barCharHeight, 1, kWhite, labels[i]);
    }
}

void MeterBar::Update() {
    const int n = LitCount(source_ ? source_->Read() : 0.0);
    if (n == lit_) return;
    for (int x = 1; x < rect_.width; x += 2)
        Line(rect_.x + x, rect_.y + 1, rect_.x + x, rect_.y + rect_.height - 1,
             x <= n ? kWhite : kBackground, roReplace);
    lit_ = n;
}

void MeterBar::StartData(int change) {
    if (change == 0 || change == 4) {
        DrawBackground();
        DrawLabels();
        lit_ = -1;
    }
    if (change == 0 || change == 2 || change == 4) Update();
}

// ---------------------------------------------------------------------------- screen

MeterScreen::MeterScreen(bool build) {
    if (build) BuildLayout(kLargeLayout);
}

MeterScreen::~MeterScreen() {
    // The displays point at the sources: they go first.
    first_.reset();
    second_.reset();
    detector_.reset();
    bar_.reset();
    // The overlays borrowed entries of the colour table: the next screen finds them as it left
    // them.
    if (colorTables && grDevice) colorTables->Reapply();
}

bool MeterScreen::Engaged() const {
    return services.tipEngaged ? services.tipEngaged() : TipIsEngaged();
}

void MeterScreen::BuildLayout(Layout layout) {
    layout_ = layout;
    if (services.updateModes)
        services.updateModes();
    else if (dadi_mgr.IsLoaded())
        DadiUpdateModes();
    if (grDevice) grDevice->SetBackground(kBackground);
    const int controller = services.controller ? services.controller()
                           : Pequip != nullptr ? Pequip->GetController()
                                               : 0;
    const double barScale = controller == kTarvin ? 2 : 10;
    const auto make = [](int soft) -> std::unique_ptr<MeterSource> {
        if (services.makeSource) return services.makeSource(soft);
        return std::make_unique<TimedMeterSource>(soft);
    };
    sources_[kVertical] = make(softMeterVert);
    if (Defined(softMeterHorz)) sources_[kHorizontal] = make(softMeterHorz);
    sources_[kAmplitude] = make(softMeterAmpl);
    sources_[kSum] = make(softMeterSum);
    const LayoutInfo& l = kLayouts[layout];
    const auto size = layout == kSmallLayout ? MeterValueBox::kSmall : MeterValueBox::kLarge;
    first_ =
        std::make_unique<MeterValueBox>(sources_[kVertical].get(), l.firstX, l.firstY, size, 8);
    second_ =
        std::make_unique<MeterValueBox>(sources_[kHorizontal].get(), l.secondX, l.secondY, size, 8);
    detector_ = std::make_unique<DetectorDisplay>(
        sources_[kHorizontal].get(), sources_[kVertical].get(), l.detector.x, l.detector.y,
        l.detector.width, l.detector.height);
    bar_ = std::make_unique<MeterBar>(sources_[kSum].get(), l.bar.x, l.bar.y, l.bar.width,
                                      l.bar.height, size, 6, barScale);
    const RealtimeModeServices& modes = GetRealtimeModeServices();
    if (modes.setOperatingMode) modes.setOperatingMode(kMetersMode);
    if (modes.updateAllManagers) modes.updateAllManagers();
    overlays_[kSpot].red = 255;
    Redisplay();
}

void MeterScreen::ChooseSecondSource() {
    if (!second_) return;
    MeterSource* amplitude = sources_[kAmplitude].get();
    MeterSource* wanted =
        Defined(softMeterAmpl) && Active(softMeterAmpl) ? amplitude : sources_[kHorizontal].get();
    if (second_->Source() != wanted) second_->SetSource(wanted);
    second_->StartData(0);
}

void MeterScreen::StartData(int change) {
    if (Engaged()) return;
    if (change == 0 && bar_) {
        const LayoutInfo& l = kLayouts[layout_];
        Text(l.captionX, l.captionY, l.captionWidth, l.captionHeight, 1, kWhite, "Laser Signal");
    }
    if ((change == 0 || change == 2) && bar_) UpdateStatus();
    ChooseSecondSource();
    screenBox::StartData(change);
    if (first_) first_->StartData(change);
    if (second_) second_->StartData(change);
    if (detector_) detector_->StartData(change);
    if (bar_) bar_->StartData(change);
}

void MeterScreen::Redisplay() {
    if (hold_) return;
    if (grDevice) grDevice->ClearAll(kBackground);
    StartData(0);
}

bool MeterScreen::Update() {
    const bool disabled = services.meterDisabled && services.meterDisabled();
    if (disabled || Engaged() || !bar_) return false;
    const double now = Now();
    if (now >= pollDue_) {
        UpdateSpot();
        bar_->Update();
        first_->UpdateText();
        second_->UpdateText();
        const bool monitor =
            services.monitorExists ? services.monitorExists() : TheMonitor() != nullptr;
        if (monitor) {
            if (services.monitorUpdate)
                services.monitorUpdate();
            else
                UpdateMSMMonitor();
        }
        pollDue_ = now + kPoll;
    }
    return false;
}

void MeterScreen::UpdateStatus() {
    if (!bar_) return;
    first_->UpdateText();
    second_->UpdateText();
    bar_->Update();
    UpdateSpot();
}

void MeterScreen::UpdateSpot() {
    const double sum = sources_[kSum] ? sources_[kSum]->Read() : 0.0;
    const int red = std::fabs(sum) > kBrightSum ? 255 : 80;
    if (red != overlays_[kSpot].red) {
        overlays_[kSpot].red = red;
        ProgramOverlay(kSpot);
    }
    detector_->UpdateMarker();
}

void MeterScreen::ProgramOverlay(int index) {
    if (!grDevice) return;
    const Overlay& o = overlays_[static_cast<std::size_t>(index)];
    const int m = 16 << index;
    for (int j = 0; j < m; j += 16)
        grDevice->SetPaletteEntry((~(m + j)) & 0xFE, RGBColor{o.red, o.green, o.blue});
}

void MeterScreen::SelectColorTable() {
    if (hold_) return;
    for (int i = 0; i < 3; ++i) ProgramOverlay(i);
}

// ---------------------------------------------------------------------------- optical

OpticalMeterScreen::OpticalMeterScreen(int mode) : MeterScreen(false), mode_(mode) {
    const bool camera = services.cameraAvailable && services.cameraAvailable();
    if (!camera) {
        mode_ = 0;  // the plain meter screen in the large layout
        BuildLayout(kLargeLayout);
        return;
    }
    ServiceNoteOnce("MeterCamera",
                    "Meter screen: the live camera picture is not built yet; none is shown\n");
    if (mode_ == 2) {
        BuildLayout(kSmallLayout);
    } else if (grDevice) {
        grDevice->ClearAll(kBackground);
    }
}

OpticalMeterScreen::~OpticalMeterScreen() = default;

void OpticalMeterScreen::StartData(int change) {
    if (mode_ != 1) MeterScreen::StartData(change);
}

bool OpticalMeterScreen::Update() {
    const bool disabled = GetMeterServices().meterDisabled && GetMeterServices().meterDisabled();
    if (disabled || mode_ == 1) return false;
    return MeterScreen::Update();
}

std::unique_ptr<rtScreen> NewMeterScreen(int mode) {
    if (mode == 0) return std::make_unique<MeterScreen>(true);
    return std::make_unique<OpticalMeterScreen>(mode);
}

bool MeterScreenWanted() {
    if (Pequip == nullptr || Pequip->GetMicroscope() <= 5) return false;
    if (!dadi_mgr.IsLoaded() || IsStmModeFlag()) return false;
    return Defined(softMeterVert);
}
