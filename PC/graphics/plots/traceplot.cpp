#include "PC/graphics/plots/traceplot.h"

#include <algorithm>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/plots/plotdata.h"
#include "PC/graphics/plots/plothooks.h"
#include "PC/graphics/windows/gwinlist.h"
#include "System/fatal.h"

namespace {

std::int16_t S16(std::int32_t v) { return static_cast<std::int16_t>(v); }

// Hides what is drawn over the plot for the time of a redraw and shows it again.
class OverlaysHidden {
public:
    explicit OverlaysHidden(GrCursor* plotCursor) {
        if (mouseCursor && mouseCursor->IsVisible()) {
            mouse_ = mouseCursor;
            mouse_->Hide();
        }
        if (plotCursor && plotCursor->isDrawn()) {
            cursor_ = plotCursor;
            cursor_->hide();
        }
    }
    ~OverlaysHidden() {
        if (cursor_) cursor_->show();
        if (mouse_) mouse_->Show();
    }
    OverlaysHidden(const OverlaysHidden&) = delete;
    OverlaysHidden& operator=(const OverlaysHidden&) = delete;

private:
    GrTrackable* mouse_ = nullptr;
    GrCursor* cursor_ = nullptr;
};

bool IsDataType(std::int32_t type) {
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 9:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17: return true;
    default: return false;
    }
}

}  // namespace

TraceFrameColours TraceFrameColoursFor(std::int32_t layer, std::int32_t operation) {
    if (operation != 0) return {S16(layer == 1 ? 127 : 254), 95, 63};
    if (layer == 1) return {127, 248, 250};
    return {254, 241, 242};
}

void InstallTracePalette() {
    if (!grDevice) return;
    const RGBColor white{255, 255, 255}, yellow{255, 255, 0};
    // A cleared bit marks a layer drawn there; white masks first, then yellow, then the rest.
    for (int i = 1; i <= 127; i += 2)
        if ((i & 6) != 6) grDevice->SetPaletteEntry(i, white);
    for (int i = 1; i <= 127; i += 2)
        if ((i & 6) == 6 && (i & 24) != 24) grDevice->SetPaletteEntry(i, yellow);
    grDevice->SetPaletteEntry(95, RGBColor{255, 0, 0});
    grDevice->SetPaletteEntry(63, RGBColor{0, 255, 0});
    grDevice->SetPaletteEntry(31, RGBColor{0, 255, 0});
    grDevice->SetPaletteEntry(127, RGBColor{0, 0, 0});
}

GrTracePlot::GrTracePlot(std::unique_ptr<PlotHooks> hooks, const PlotDataList* data,
                         const std::int16_t* rect, const GrMenuEntry* entry, std::int32_t layer,
                         std::int32_t operation)
    : PlotBase(std::move(hooks), data, rect, entry),
      traceLayer_(layer),
      traceOperation_(operation) {}

GrTracePlot::~GrTracePlot() = default;

bool GrTracePlot::dataChanged(std::int32_t type) {
    if (type == 0 || IsDataType(type)) {
        OverlaysHidden aside(cursorKind_ != 0 ? cursorObject() : nullptr);
        if (type == 0) drawFrame();
        clearLabels();
        drawHeader();
    }
    return hooks_ ? hooks_->dataChanged(type) : false;
}

void GrTracePlot::drawFrame() {
    const TraceFrameColours colours = TraceFrameColoursFor(traceLayer_, traceOperation_);
    const std::int32_t w = plotWidth_, h = plotHeight_;
    pen_.SetModeValue(2);
    pen_.SetOperation(0);
    pen_.SetColor(colours.background);
    pen_.FillRect(-1, -1, S16(w + 1), S16(h + 1));

    pen_.SetOperation(S16(traceOperation_));
    pen_.SetModeValue(S16(traceLayer_));
    pen_.SetColor(colours.grid);
    // A plot too small for a grid step draws no grid rather than looping forever.
    const float stepX = static_cast<float>(w) / 20.0f;
    if (stepX > 0)
        for (float x = stepX; x < static_cast<float>(w); x += stepX)
            pen_.DashedLine(S16(static_cast<std::int32_t>(x)), 0, S16(static_cast<std::int32_t>(x)),
                            S16(h), 4, 4);
    const float stepY = static_cast<float>(h) / 10.0f;
    if (stepY > 0)
        for (float y = stepY; y < static_cast<float>(h); y += stepY)
            pen_.DashedLine(0, S16(static_cast<std::int32_t>(y)), S16(w),
                            S16(static_cast<std::int32_t>(y)), 4, 4);

    pen_.SetColor(colours.outline);
    pen_.Rectangle(-1, -1, S16(w + 1), S16(h + 1));
    pen_.DashedLine(S16(w / 2), 0, S16(w / 2), S16(h), 4, 4);
    pen_.DashedLine(0, S16(h / 2), S16(w), S16(h / 2), 4, 4);
}

double GrTracePlot::ScaleX(std::int32_t units) const { return data_ ? data_->Scale(units) : 0.0; }
double GrTracePlot::ScaleY(std::int32_t units) const {
    return data_ ? data_->SecondScale(units) : 0.0;
}

void GrTracePlot::cursorPos(double& x, double& y, std::int32_t units) const {
    if (units != kUnitsMicrometre && units != kUnitsNanometre) {
        PlotBase::cursorPos(x, y, units);
        return;
    }
    PlotBase::cursorPos(x, y, kUnitsFraction);
    x *= ScaleX(units);
    y *= ScaleY(units);
}

void GrTracePlot::cursorRect(double& x1, double& y1, double& x2, double& y2,
                             std::int32_t units) const {
    if (units != kUnitsMicrometre && units != kUnitsNanometre) {
        PlotBase::cursorRect(x1, y1, x2, y2, units);
        return;
    }
    PlotBase::cursorRect(x1, y1, x2, y2, kUnitsFraction);
    const double sx = ScaleX(units), sy = ScaleY(units);
    x1 *= sx;
    x2 *= sx;
    y1 *= sy;
    y2 *= sy;
}

TracePaletteBox::TracePaletteBox(const std::int16_t* rect, const GrMenuEntry* entry)
    : entry_(entry) {
    std::copy(rect, rect + 4, rect_);
}

TracePaletteBox::~TracePaletteBox() = default;

PlotScreenBox::~PlotScreenBox() = default;
