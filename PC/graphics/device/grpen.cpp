#include "PC/graphics/device/grpen.h"

#include <algorithm>
#include <vector>

#include "PC/graphics/device/colortables.h"
#include "PC/graphics/device/grpointer.h"

namespace {

bool paletteStale = false;

}  // namespace

void MarkPaletteStale() { paletteStale = true; }
bool PaletteStale() { return paletteStale; }

void GrPen::Apply() const {
    if (!grDevice) return;
    grDevice->SetMode(mode_);
    grDevice->SetOperation(operation_);
    grDevice->SetColor(colour_);
    grDevice->SetBackground(colour_);
}

void GrPen::SetMode(std::int16_t mode) {
    mode_ = mode;
    if (grDevice) grDevice->SetMode(mode);
}

void GrPen::ClearUnderlay(std::int32_t colour) {
    SetMode(1);
    if (grDevice) grDevice->Clear(colour);
}

void GrPen::ClearOverlay() {
    SetMode(0);
    if (grDevice) grDevice->Clear(240);
}

void GrPen::ClearScreen(std::int32_t colour) {
    if (!grDevice) return;
    const GrPointerAside aside;
    if (paletteStale) {
        if (colorTables) colorTables->Reapply();
        grDevice->ResetPalette();
        paletteStale = false;
    }
    grDevice->ClearAll(colour);
    SetMode(0);
}

void GrPen::SetPenSize(std::int32_t size) const {
    if (grDevice) grDevice->SetPenSize(size);
}

void GrPen::ResetPalette() const {
    if (grDevice) grDevice->ResetPalette();
}

void GrPen::ResetScreen(std::int32_t colour) {
    ResetPalette();
    ClearScreen(colour);
    SetPenSize(1);
}

void GrPen::Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) const {
    if (!grDevice) return;
    Apply();
    grDevice->Line(port_->MapX(x1), port_->MapY(y1), port_->MapX(x2), port_->MapY(y2), GrNoLast);
}

void GrPen::DashedLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                       std::int16_t on, std::int16_t off) const {
    if (!grDevice) return;
    Apply();
    grDevice->SetBackground(mode_ == 0 ? 240 : 254);
    grDevice->SetDashPattern(on, off);
    grDevice->Line(port_->MapX(x1), port_->MapY(y1), port_->MapX(x2), port_->MapY(y2),
                   GrPattern | GrNoLast);
}

void GrPen::MapPoints(const GrPoint* points, std::int32_t n, GrPoint* mapped) const {
    for (std::int32_t i = 0; i < n; ++i)
        mapped[i] = GrPoint{port_->MapX(points[i].x), port_->MapY(points[i].y)};
}

// Any number of points: the mapped copy grows with the list (a fixed array would overflow).
void GrPen::DrawPolygon(const GrPoint* points, std::int32_t n, std::int32_t flags) const {
    if (!grDevice || points == nullptr || n <= 0) return;
    Apply();
    std::vector<GrPoint> mapped(static_cast<std::size_t>(n));
    MapPoints(points, n, mapped.data());
    grDevice->Polygon(mapped.data(), n, flags);
}

void GrPen::Polygon(const GrPoint* points, std::int32_t n) const {
    DrawPolygon(points, n, GrNoLast);
}
void GrPen::ClosedPolygon(const GrPoint* points, std::int32_t n) const {
    DrawPolygon(points, n, GrClosed);
}
void GrPen::FilledPolygon(const GrPoint* points, std::int32_t n) const {
    DrawPolygon(points, n, GrFill | GrNoLast);
}

void GrPen::PolylineXY(const std::int16_t* xs, const std::int16_t* ys, std::int16_t dx,
                       std::int16_t dy, std::int32_t n) const {
    if (!grDevice) return;
    Apply();
    grDevice->PolylineOffset(xs, ys, port_->MapX(dx), port_->MapY(dy), n, GrNoLast);
}

void GrPen::Trace(const std::int16_t* values, std::int16_t x, std::int16_t y, std::int32_t step,
                  std::int32_t n) const {
    if (!grDevice) return;
    Apply();
    grDevice->Trace(values, port_->MapX(x), port_->MapY(y), step, n, 0);
}

void GrPen::Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) const {
    if (!grDevice) return;
    Apply();
    grDevice->Rectangle(port_->MapX(x1), port_->MapY(y1), port_->MapX(x2), port_->MapY(y2), 0);
}

void GrPen::FillRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) const {
    if (!grDevice) return;
    Apply();
    grDevice->Rectangle(port_->MapX(x1), port_->MapY(y1), port_->MapX(x2), port_->MapY(y2), GrFill);
}

void GrPen::Circle(std::int16_t cx, std::int16_t cy, std::int16_t r) const {
    if (!grDevice) return;
    Apply();
    grDevice->Circle(port_->MapX(cx), port_->MapY(cy), r, 0);
}

void GrPen::EraseRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) const {
    if (!grDevice) return;
    Apply();
    const std::int32_t left = std::max<std::int32_t>(port_->MapX(x1), 0);
    const std::int32_t bottom = std::max<std::int32_t>(port_->MapY(y1), 0);
    const std::int32_t right = std::min<std::int32_t>(port_->MapX(x2), 1024);
    const std::int32_t top = std::min<std::int32_t>(port_->MapY(y2), 768);
    grDevice->EraseRect(left, bottom, right, top);
}
