#include "PC/realtime/displayboxes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grtext.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/meas.h"
#include "PC/params/units.h"
#include "System/fatal.h"

namespace {

constexpr int kScreenRows = 768;
constexpr int kBackground = 254;
constexpr int kCharWidth = 12;
constexpr int kLineStep = 20;
constexpr std::size_t kMaxLineChars = 79;

std::string Printed(const char* format, double value, const char* units) {
    char text[64];
    std::snprintf(text, sizeof text, format, value, units);
    return text;
}

class DeviceCanvas : public BoxCanvas {
public:
    void Line(int x1, int y1, int x2, int y2, int colour, bool dotted) override {
        if (!grDevice) return;
        const std::int32_t old = grDevice->Color();
        grDevice->SetColor(colour);
        if (dotted) grDevice->SetLinePattern(0xAAAA);
        grDevice->Line(x1, Flip(y1), x2, Flip(y2), 0);
        if (dotted) grDevice->SetLinePattern(0xFFFF);
        grDevice->SetColor(old);
    }
    void Rect(int x1, int y1, int x2, int y2, int colour) override {
        if (!grDevice) return;
        const std::int32_t old = grDevice->Color();
        grDevice->SetColor(colour);
        grDevice->Rectangle(x1, Flip(y2), x2, Flip(y1), 0);
        grDevice->SetColor(old);
    }
    void Text(int x, int y, int colour, int background, const std::string& text) override {
        if (!grDevice) return;
        GrPort port(0, 0);
        GrText writer(port, 0, static_cast<std::int16_t>(colour), 8, 16, 0);
        if (background >= 0)
            writer.SetColors(static_cast<std::int16_t>(colour),
                             static_cast<std::int16_t>(background));
        writer.Draw(static_cast<std::int16_t>(x), static_cast<std::int16_t>(Flip(y + 15)), 0,
                    text.c_str());
    }
    void SetColorEntry(int index, int red, int green, int blue) override {
        if (!grDevice) return;
        grDevice->SetPaletteEntry(index, RGBColor{red, green, blue});
    }

private:
    static int Flip(int y) { return kScreenRows - 1 - y; }
};

double SystemSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double Volts(const Meas& m) {
    const Units volts("V");
    return m.GetUnits().Compatible(volts) ? m.ValueIn(volts) : m.Value();
}

DadiIO* ZElement(int soft) {
    if (!dadi_mgr.IsLoaded()) return nullptr;
    if (DadiGroup* group = DadiRequiredGroup(softImageMainGroup))
        if (auto* io = dynamic_cast<DadiIO*>(group->Elt(soft))) return io;
    return dynamic_cast<DadiIO*>(DadiGetElt(soft));
}

}  // namespace

std::unique_ptr<BoxCanvas> NewDeviceCanvas() { return std::make_unique<DeviceCanvas>(); }

// ---------------------------------------------------------------------------- DisplayBox

DisplayBox::DisplayBox(Orientation orientation, BoxRect rect, BoxCanvas* canvas)
    : orientation_(orientation), rect_(rect) {
    if (!canvas) {
        own_ = NewDeviceCanvas();
        canvas = own_.get();
    }
    canvas_ = canvas;
}

DisplayBox::~DisplayBox() = default;

// ---------------------------------------------------------------------------- ScaleDisplay

ScaleDisplay::ScaleDisplay(Orientation orientation, BoxRect rect, std::vector<ScaleSource> sources,
                           int ticks, int tickLength, bool numeric, BoxCanvas* canvas)
    : DisplayBox(orientation, rect, canvas),
      sources_(std::move(sources)),
      ticks_(ticks),
      tickLength_(tickLength),
      numeric_(numeric) {
    if (sources_.size() > 3) sources_.resize(3);
}

std::string ScaleDisplay::ValueText(const ScaleValue& v) {
    return Printed("%.3g %s", v.value, v.units.c_str());
}

int ScaleDisplay::NumericDecimals(double value) {
    if (value == 0) return 2;
    const double d = std::trunc(2.999999 - std::log10(std::fabs(value)));
    return static_cast<int>(std::clamp(d, 0.0, 5.0));
}

std::string ScaleDisplay::NumericHalfText(const ScaleValue& v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f %s", NumericDecimals(v.value), v.value / 2,
                  v.units.c_str());
    return text;
}

std::vector<std::string> ScaleDisplay::LabelTexts() const {
    std::vector<std::string> texts;
    if (sources_.empty()) return texts;
    if (orientation_ == kVertical) {
        const ScaleValue v = sources_[0]();
        texts.push_back(ValueText(v));
        texts.push_back(numeric_ ? NumericHalfText(v) : ValueText({v.value / 2, v.units}));
        texts.push_back((numeric_ ? "  0 " : "0 ") + v.units);
        return texts;
    }
    static const char* const kTwo[] = {"Left 0", "Right 0"};
    static const char* const kThree[] = {"First 0", "Second 0", "Third 0"};
    for (std::size_t k = 0; k < sources_.size(); ++k) {
        texts.push_back(sources_.size() == 3 ? kThree[k] : kTwo[std::min<std::size_t>(k, 1)]);
        texts.push_back(ValueText(sources_[k]()));
    }
    return texts;
}

void ScaleDisplay::StartData(int change) {
    if (hold_) return;
    if (change == 0) {
        Redisplay();
    } else if (change == 2 || change == 3 || change == 9) {
        DrawLabels();
    } else if (change == 4) {
        DrawColorBar();
    }
}

void ScaleDisplay::Redisplay() {
    if (hold_) return;
    DrawFrame();
    DrawLabels();
    DrawColorBar();
}

void ScaleDisplay::DrawFrame() {
    const BoxRect& r = rect_;
    Canvas().Rect(r.left, r.top, r.right, r.bottom, ZCenterBar::kFrameColour);
    if (ticks_ <= 0) return;
    const int length = Length();
    const int rows = orientation_ == kHorizontal && sources_.size() > 1 ? 2 : 1;
    for (int k = 0; k <= ticks_; ++k) {
        const int at = k * (length - 1) / ticks_;
        if (orientation_ == kVertical) {
            const int y = r.bottom - at;
            Canvas().Line(r.right + 1, y, r.right + tickLength_, y, ZCenterBar::kNear);
        } else {
            for (int row = 0; row < rows; ++row) {
                const int y = row == 0 ? r.bottom + 1 : r.top - tickLength_;
                Canvas().Line(r.left + at, y, r.left + at, y + tickLength_ - 1, ZCenterBar::kNear);
            }
        }
    }
}

void ScaleDisplay::DrawLabels() {
    const std::vector<std::string> texts = LabelTexts();
    const BoxRect& r = rect_;
    const auto draw = [this](int x, int y, const std::string& text) {
        Canvas().Text(x, y, ZCenterBar::kNear, kBackground, text + "  ");
    };
    if (texts.empty()) return;
    if (orientation_ == kVertical) {
        const int x = r.right + tickLength_ + 4;
        draw(x, r.top - 8, texts[0]);
        draw(x, (r.top + r.bottom) / 2 - 8, texts[1]);
        draw(x, r.bottom - 8, texts[2]);
        return;
    }
    for (std::size_t k = 0; k + 1 < texts.size(); k += 2) {
        const int row = static_cast<int>(k / 2);
        const int y =
            row == 0 ? r.bottom + tickLength_ + 2 : r.top - tickLength_ - 18 - 20 * (row - 1);
        draw(r.left, y, texts[k]);
        draw(r.right - static_cast<int>(texts[k + 1].size()) * 8, y, texts[k + 1]);
    }
}

void ScaleDisplay::DrawColorBar() {
    const BoxRect& r = rect_;
    const int length = Length();
    for (int i = 0; i < length; ++i) {
        if (orientation_ == kVertical)
            Canvas().Line(r.left + 1, r.bottom - i, r.right - 1, r.bottom - i, i);
        else
            Canvas().Line(r.left + i, r.top + 1, r.left + i, r.bottom - 1, i);
    }
}

// ---------------------------------------------------------------------------- ZCenterBar

ZBarSetup ReadZBarSetup() {
    ZBarSetup s;
    if (DadiIO* z = ZElement(softZscan)) {
        s.scale = Volts(z->LSBSens());
        s.sensitivity = std::fabs(z->SensParmMeas().Value());
        if (s.sensitivity == 0) s.sensitivity = 1;
        s.rangeVolts = Volts(z->Range());
    }
    if (DadiIO* offset = ZElement(softZoffset)) s.offsetVolts = Volts(offset->GetCurrent());
    return s;
}

ZCenterBar::ZCenterBar(Orientation orientation, BoxRect rect, BoxCanvas* canvas,
                       std::function<ZBarSetup()> setup, std::function<double()> now)
    : DisplayBox(orientation, rect, canvas),
      readSetup_(std::move(setup)),
      now_(now ? std::move(now) : std::function<double()>(&SystemSeconds)) {}

void ZCenterBar::StartData(int change) {
    if (hold_) return;
    if (change == 0) {
        if (readSetup_) setup_ = readSetup_();
        Redisplay();
    } else if (change == 3) {
        DrawMarker();
        DrawLabel(true);
    }
}

void ZCenterBar::Redisplay() {
    if (hold_) return;
    markerPixel_ = -1;
    labelDrawn_ = false;
    Canvas().Rect(rect_.left, rect_.top, rect_.right, rect_.bottom, kFrameColour);
    DrawTexts();
    DrawMarker();
    DrawLabel(true);
}

void ZCenterBar::SetValue(std::int32_t raw, bool limit) {
    position_ = raw * setup_.scale * setup_.sensitivity;
    if (limit) limitUntil_ = now_() + kLimitHold;
    if (hold_) return;
    DrawMarker();
    DrawLabel(false);
}

int ZCenterBar::PixelOf(double volts) const {
    const double length = BarLength();
    const double range = setup_.rangeVolts != 0 ? setup_.rangeVolts : 1;
    return static_cast<int>(volts / range * length + length / 2 + 1);
}

void ZCenterBar::Across(int p, int colour, bool dotted) {
    if (orientation_ == kVertical)
        Canvas().Line(rect_.left + 1, rect_.bottom - p, rect_.right - 1, rect_.bottom - p, colour,
                      dotted);
    else
        Canvas().Line(rect_.left + p, rect_.top + 1, rect_.left + p, rect_.bottom - 1, colour,
                      dotted);
}

void ZCenterBar::DrawTexts() {
    const BoxRect& r = rect_;
    if (orientation_ == kVertical) {
        Canvas().Text(r.left - 24, r.bottom + 4, kFar, -1, "Retracted");
        Canvas().Text(r.left - 24, r.top - 20, kNear, -1, "Extended");
        Canvas().Text(r.right + 6, (r.top + r.bottom) / 2 - 20, kNear, -1, "Z Center");
        Canvas().Text(r.right + 6, (r.top + r.bottom) / 2, kNear, -1, "Position");
    } else {
        Canvas().Text(r.left, r.top - 20, kFar, -1, "Retracted");
        Canvas().Text(r.right - 64, r.top - 20, kNear, -1, "Extended");
        Canvas().Text((r.left + r.right) / 2 - 68, r.bottom + 4, kNear, -1, "Z Center Position");
    }
}

void ZCenterBar::DrawMarker() {
    const int p = PixelOf(position_);
    if (p == markerPixel_) return;
    if (markerPixel_ >= 0) Across(markerPixel_, kBackground);
    const bool inside = std::fabs(position_) < 0.9 * std::fabs(setup_.rangeVolts) / 2;
    markerColour_ = inside ? kNear : kFar;
    Across(p, markerColour_);
    markerPixel_ = p;
}

void ZCenterBar::DrawLabel(bool force) {
    const double now = now_();
    if (!force && now < throttleUntil_) return;
    const bool limit = now < limitUntil_;
    const double value = -(position_ + setup_.offsetVolts);
    if (!force && labelDrawn_ && limit == lastLimit_ && value == lastValue_) return;
    char text[64];
    if (limit)
        std::snprintf(text, sizeof text, "  * Limit *  ");
    else
        std::snprintf(text, sizeof text, "  %6.2f V  ", value);
    labelText_ = text;
    const BoxRect& r = rect_;
    if (orientation_ == kVertical)
        Canvas().Text(r.right + 6, (r.top + r.bottom) / 2 + 24, limit ? kFar : kNear, kBackground,
                      labelText_);
    else
        Canvas().Text((r.left + r.right) / 2 - 52, r.top - 20, limit ? kFar : kNear, kBackground,
                      labelText_);
    lastLimit_ = limit;
    lastValue_ = value;
    labelDrawn_ = true;
    throttleUntil_ = now + kLabelThrottle;
}

// ---------------------------------------------------------------------------- ZScanBar

void ZScanBar::StartData(int change) {
    if (hold_) return;
    if (change == 0 || change == 10) Canvas().SetColorEntry(0, 0, 255, 255);
    if (change == 0) {
        if (readSetup_) setup_ = readSetup_();
        Redisplay();
    }
}

void ZScanBar::Redisplay() {
    if (hold_) return;
    startPixel_ = endPixel_ = centerPixel_ = -1;
    Canvas().Rect(rect_.left, rect_.top, rect_.right, rect_.bottom, kFrameColour);
    DrawTexts();
    DrawCenterLine();
    DrawScanMarkers();
}

void ZScanBar::DrawTexts() {
    const BoxRect& r = rect_;
    Canvas().Text(r.left - 24, r.bottom + 4, kFar, -1, "Retracted");
    Canvas().Text(r.left - 24, r.top - 20, kNear, -1, "Extended");
    Canvas().Text(r.right + 6, (r.top + r.bottom) / 2 - 20, kNear, -1, "Z Scan");
    Canvas().Text(r.right + 6, (r.top + r.bottom) / 2, kNear, -1, "Range");
}

void ZScanBar::SetScan(std::int32_t start, std::int32_t span) {
    position_ = span * setup_.scale * setup_.sensitivity;
    start_ = start;
    span_ = span;
    if (hold_) return;
    DrawCenterLine();
    DrawScanMarkers();
}

void ZScanBar::DrawCenterLine() {
    const int c = PixelOf(position_);
    if (c == centerPixel_) return;
    const BoxRect& r = rect_;
    if (centerPixel_ >= 0) {
        Across(centerPixel_, kBackground);
        Canvas().Text(r.right + 6, r.bottom - centerPixel_ - 8, kBackground, kBackground,
                      "Z Center");
    }
    Across(c, 0);
    Canvas().Text(r.right + 6, r.bottom - c - 8, 0, kBackground, "Z Center");
    centerPixel_ = c;
}

void ZScanBar::DrawScanMarkers() {
    const double length = BarLength();
    const auto pixel = [length](double at) {
        return static_cast<int>(at * length / 65536.0 + length / 2 + 1);
    };
    const int p1 = pixel(start_);
    const int p2 = pixel(static_cast<double>(start_) + span_);
    const auto move = [this](int& last, int p, bool draw) {
        if (p == last) return;
        if (last >= 0) {
            Across(last, kBackground);
            if (last == centerPixel_) Across(centerPixel_, 249);
        }
        if (draw) Across(p, kNear, true);
        last = draw ? p : -1;
    };
    move(startPixel_, p1, true);
    move(endPixel_, p2, p2 != p1);
}

// ---------------------------------------------------------------------------- MessageDisplay

MessageDisplay::MessageDisplay(BoxRect rect, Owner owner, BoxCanvas* canvas)
    : DisplayBox(kHorizontal, rect, canvas), owner_(std::move(owner)) {}

void MessageDisplay::Subscribe(std::initializer_list<int> codes) {
    for (int code : codes) {
        if (code == 0) break;
        if (std::find(codes_.begin(), codes_.end(), code) != codes_.end()) continue;
        if (static_cast<int>(codes_.size()) >= kMaxCodes) sys_abort("too many messages");
        codes_.push_back(code);
    }
}

void MessageDisplay::StartData(int change) {
    if (std::find(codes_.begin(), codes_.end(), change) == codes_.end()) return;
    std::string text;
    if (owner_) owner_(change, text);
    if (text.size() >= kBufferBytes) text.resize(kBufferBytes - 1);
    text_ = std::move(text);
    Redisplay();
}

std::vector<std::string> MessageDisplay::Lines() const {
    const std::size_t width =
        std::min(static_cast<std::size_t>(std::max(rect_.Width() / kCharWidth, 0)), kMaxLineChars);
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from <= text_.size()) {
        std::size_t end = text_.find('\n', from);
        if (end == std::string::npos) end = text_.size();
        lines.push_back(text_.substr(from, std::min(end - from, width)));
        from = end + 1;
    }
    if (!lines.empty() && lines.back().empty() && !text_.empty() && text_.back() == '\n')
        lines.pop_back();
    return lines;
}

void MessageDisplay::Redisplay() {
    if (hold_) return;
    const BoxRect& r = rect_;
    int y = r.top;
    for (const std::string& line : Lines()) {
        if (y + kLineStep - 1 > r.bottom) break;
        Canvas().Text(r.left, y, ZCenterBar::kNear, kBackground, line);
        y += kLineStep;
    }
}
