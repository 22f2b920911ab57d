// The drawing requests of a native window. They run in the thread that issued them (the core
// thread) against the window's backing store, one drawing session per request; the XOR caret is
// taken out at the start of each session and put back at its end.
#include "PC/toolkit/native/nativedraw.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "PC/toolkit/native/nativewindow.h"
#include "platform/ui/font.h"
#include "platform/ui/surface.h"

namespace ui = platform::ui;

const std::int32_t kEllipseSineTable[19] = {0,    871,  1736, 2588, 3420, 4226, 5000,
                                            5736, 6428, 7071, 7660, 8191, 8660, 9063,
                                            9397, 9659, 9848, 9962, 10000};

ui::Point EllipsePoint(int a, int cx, int cy, int rx, int ry) {
    const std::int32_t* T = kEllipseSineTable;
    if (a <= 90) return {cx + T[(90 - a) / 5] * rx / 10000, cy - T[a / 5] * ry / 10000};
    if (a <= 180) return {cx - T[(a - 90) / 5] * rx / 10000, cy - T[(180 - a) / 5] * ry / 10000};
    if (a <= 270) return {cx - T[(270 - a) / 5] * rx / 10000, cy + T[(a - 180) / 5] * ry / 10000};
    return {cx + T[(a - 270) / 5] * rx / 10000, cy + T[(360 - a) / 5] * ry / 10000};
}

void NormaliseEllipseAngles(std::int32_t& s, std::int32_t& e) {
    while (s < 0) {
        s += 360;
        e += 360;
    }
    if (s > 360) s %= 360;
    while (e < 0) e += 360;
    if (e > 360) e %= 360;
}

ui::Transform RotationTransform(int angle, double originX, double originY) {
    ui::Transform t;
    switch (angle) {
    case 0:
        t.m11 = 1;
        t.m12 = 0;
        t.m21 = -0.0;
        t.m22 = 1;
        break;
    case 90:
        t.m11 = 0;
        t.m12 = 1;
        t.m21 = -1;
        t.m22 = 0;
        break;
    case 180:
        t.m11 = -1;
        t.m12 = 0;
        t.m21 = -0.0;
        t.m22 = -1;
        break;
    case 270:
        t.m11 = 0;
        t.m12 = -1;
        t.m21 = 1;
        t.m22 = 0;
        break;
    default: {
        const double r = angle * M_PI / 180.0;
        t.m11 = std::cos(r);
        t.m12 = std::sin(r);
        t.m21 = -std::sin(r);
        t.m22 = std::cos(r);
        break;
    }
    }
    t.dx = originX;
    t.dy = originY;
    return t;
}

namespace {

// The request's clip for a session; null when the request has none.
const ui::ClipBox* ClipOf(const RequestClip& clip, ui::ClipBox& storage) {
    if (clip.clip == 0) return nullptr;
    storage = ui::ClipBox{clip.left, clip.top, clip.right, clip.bottom};
    return &storage;
}

ui::RasterOp OpOf(std::int32_t xorMode) {
    return xorMode != 0 ? ui::RasterOp::xorPen : ui::RasterOp::copy;
}

// The 8 pattern rows after the 2-byte head.
const ui::PatternRows& RowsOf(const std::uint8_t* pattern) {
    return *reinterpret_cast<const ui::PatternRows*>(pattern + 2);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Sessions and the caret

NativeWindow::DrawContext::DrawContext(NativeWindow& w) : w_(w), keep_(w.surface_) {
    if (!keep_) return;
    canvas_ = std::make_unique<ui::Canvas>(*keep_);
    if (w_.caretShown_) w_.DrawCaretBar(*canvas_);
}

NativeWindow::DrawContext::~DrawContext() {
    if (!canvas_) return;
    if (w_.caretShown_) w_.DrawCaretBar(*canvas_);
    canvas_.reset();
}

void NativeWindow::DrawCaretBar(ui::Canvas& canvas) {
    canvas.XorCaret(caretX_, caretY_, caretWidth_, caretHeight_);
}

void NativeWindow::ShowCaret() {
    if (caretShown_) HideCaret();
    DrawContext dc(*this);
    caretShown_ = true;
}

void NativeWindow::HideCaret() {
    if (!caretShown_) return;
    DrawContext dc(*this);
    caretShown_ = false;
}

int NativeWindow::Caret(RequestRecord* record) {
    const auto* r = static_cast<CaretRecord*>(record);
    HideCaret();
    caretX_ = r->x;
    caretY_ = r->y;
    caretWidth_ = r->width;
    caretHeight_ = r->height;
    if (r->show != 0) ShowCaret();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Drawing requests

int NativeWindow::PutImage(RequestRecord* record) {
    const auto* r = static_cast<PutImageRecord*>(record);
    DrawContext dc(*this);
    if (!dc) return 0;
    ui::ClipBox box;
    dc->SetClip(ClipOf(r->clip, box));
    // Rows of a 4-bit image are padded to whole 32-bit words.
    const int stride = ((r->width + 1) / 2 + 3) / 4 * 4;
    dc->PutImage4(r->x, r->y, r->width, r->height, r->pixels, stride, r->palette);
    return 0;
}

int NativeWindow::DrawText(RequestRecord* record) {
    const auto* r = static_cast<DrawTextRecord*>(record);
    if (r->text == nullptr) return 1;
    DrawContext dc(*this);
    if (!dc) return 0;
    ui::ClipBox box;
    dc->SetClip(ClipOf(r->clip, box));
    const ui::TextSize size = ui::MeasureText(r->font, r->text, r->length);
    dc->Text(r->x, r->y, size.width, size.height, r->font, r->text, r->length, r->textColour,
             r->backColour, r->opaque != 0, OpOf(r->xorMode), r->literal == 0);
    return 0;
}

int NativeWindow::TextExtent(RequestRecord* record) {
    auto* r = static_cast<TextExtentRecord*>(record);
    if (r->text == nullptr) {
        r->width = 0;
        r->height = 0;
        return 0;
    }
    // Measured in unrotated units, whatever the angle.
    const ui::TextSize size =
        ui::MeasureText(r->font, r->text, static_cast<int>(std::strlen(r->text)));
    r->width = size.width;
    r->height = size.height;
    return 0;
}

int NativeWindow::Line(RequestRecord* record) {
    const auto* r = static_cast<LineRecord*>(record);
    DrawContext dc(*this);
    if (!dc) return 0;
    ui::ClipBox box;
    dc->SetClip(ClipOf(r->clip, box));
    dc->Line(r->x1, r->y1, r->x2, r->y2, r->colour, r->width, OpOf(r->xorMode));
    // The line leaves out its last pixel; the end pixel is set plainly, also in XOR mode.
    dc->SetPixel(r->x2, r->y2, r->colour);
    return 0;
}

int NativeWindow::Rectangle(RequestRecord* record) {
    const auto* r = static_cast<RectangleRecord*>(record);
    DrawContext dc(*this);
    if (!dc) return 0;
    ui::ClipBox box;
    dc->SetClip(ClipOf(r->clip, box));
    ui::Rect area{r->left, r->top, r->right + 1, r->bottom + 1};
    for (int i = 0; i < r->frameWidth; ++i) {
        if (r->focusStyle != 0) {
            dc->FocusRect(area);
        } else {
            dc->FrameRect(area, r->colour);
        }
        area = ui::Rect{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
    }
    // An exclusive-or rectangle also fills by inverting: a drag bar drawn twice must leave no trace.
    if (r->fill != 0 && r->pattern != nullptr) {
        dc->FillPattern(area, RowsOf(r->pattern), r->colour, r->backColour,
                        r->focusStyle != 0 ? ui::RasterOp::xorPen : ui::RasterOp::copy);
    }
    return 0;
}

int NativeWindow::CopyArea(RequestRecord* record) {
    const auto* r = static_cast<CopyAreaRecord*>(record);
    DrawContext dc(*this);
    if (!dc) return 0;
    dc->CopyArea(r->left, r->top, r->right, r->bottom, r->newLeft, r->newTop);
    return 0;
}

int NativeWindow::Polygon(RequestRecord* record) {
    const auto* r = static_cast<PolygonRecord*>(record);
    if (r->points == nullptr || r->count <= 0) return 0;
    std::vector<ui::Point> points(static_cast<std::size_t>(r->count));
    for (int i = 0; i < r->count; ++i)
        points[i] = ui::Point{r->points[2 * i], r->points[2 * i + 1]};
    DrawContext dc(*this);
    if (!dc) return 0;
    ui::ClipBox box;
    dc->SetClip(ClipOf(r->clip, box));
    if (r->fill != 0 && r->pattern != nullptr) {
        dc->FillPolygon(points.data(), r->count, RowsOf(r->pattern), r->colour, r->backColour,
                        OpOf(r->xorMode));
    } else {
        dc->Polyline(points.data(), r->count, r->colour, OpOf(r->xorMode), false);
    }
    return 0;
}

int NativeWindow::Ellipse(RequestRecord* record) {
    auto* r = static_cast<EllipseRecord*>(record);
    NormaliseEllipseAngles(r->startAngle, r->endAngle);
    const ui::Point start =
        EllipsePoint(r->startAngle, r->centreX, r->centreY, r->radiusX, r->radiusY);
    const ui::Point end = EllipsePoint(r->endAngle, r->centreX, r->centreY, r->radiusX, r->radiusY);
    const ui::Rect box{r->centreX - r->radiusX, r->centreY - r->radiusY, r->centreX + r->radiusX,
                       r->centreY + r->radiusY};
    if (box.Empty()) return 0;
    DrawContext dc(*this);
    if (!dc) return 0;
    ui::ClipBox clip;
    dc->SetClip(ClipOf(r->clip, clip));
    const ui::RasterOp op = OpOf(r->xorMode);
    if (r->fill != 0 && r->pattern != nullptr) {
        if (r->startAngle == 0 && r->endAngle == 360) {
            dc->FillEllipse(box, RowsOf(r->pattern), r->colour, r->backColour, op);
        } else {
            dc->FillPie(box, ui::Point{start.x - 1, start.y - 1}, ui::Point{end.x - 1, end.y - 1},
                        RowsOf(r->pattern), r->colour, r->backColour, op);
        }
    } else {
        dc->Arc(box, start, end, r->colour, op);
    }
    return 0;
}

int NativeWindow::Invalidate(RequestRecord* record) {
    const auto* r = static_cast<InvalidateRecord*>(record);
    ui::InvalidateRect(hwnd_,
                       ui::Rect{r->left, height_ - r->highY - 1, r->right + 1, height_ - r->lowY});
    return 0;
}
