#include "PC/offline/cursors/arrows.h"

#include <algorithm>

#include "PC/graphics/device/grdevice.h"
#include "System/servicetrace.h"

namespace {

constexpr GrArrow::Shape kArrow = {{0, 10, 5, 8, 6, 3, 0, 0},
                                   {0, -16, -15, -27, -27, -15, -18, 0},
                                   7,
                                   10,
                                   27,
                                   0,
                                   27,
                                   0,
                                   -27,
                                   10,
                                   0};
constexpr GrArrow::Shape kArrowUp = {{0, 5, 1, 1, -1, -1, -5, 0},
                                     {-1, -15, -13, -25, -25, -13, -15, 0},
                                     7,
                                     10,
                                     25,
                                     5,
                                     25,
                                     -5,
                                     -25,
                                     5,
                                     -1};
constexpr GrArrow::Shape kArrowLeft = {
    {1, 15, 13, 25, 25, 13, 15, 0}, {0, 5, 1, 1, -1, -1, -5, 0}, 7, 25, 10, 0, 5, 1, -5, 25, 5};
constexpr GrArrow::Shape kHourglass = {{}, {}, 0, 11, 27, 5, 13, -5, -13, 6, 14};

// Per row from the bottom: the inset of the painted run, -1 for an empty row.
constexpr std::int16_t kHourglassInsets[27] = {0, 0, 0, -1, 1, 1, 1, 1, 1, 1,  2, 3, 4, 4,
                                               4, 3, 2, 1,  1, 1, 1, 1, 1, -1, 0, 0, 0};

std::vector<std::uint8_t> arrowImage, arrowUpImage, arrowLeftImage, hourglassImage;

// Keeps the device's pen and gives it back at the end of a scope.
class PenKeeper {
public:
    explicit PenKeeper(GrDevice& device)
        : device_(device),
          mode_(device.Mode()),
          operation_(device.Operation()),
          colour_(device.Color()),
          background_(device.Background()) {}
    ~PenKeeper() {
        device_.SetMode(mode_);
        device_.SetOperation(operation_);
        device_.SetColor(colour_);
        device_.SetBackground(background_);
    }
    PenKeeper(const PenKeeper&) = delete;
    PenKeeper& operator=(const PenKeeper&) = delete;

private:
    GrDevice& device_;
    std::int32_t mode_, operation_, colour_, background_;
};

}  // namespace

// ---- GrArrow -----------------------------------------------------------------------------------

GrArrow::GrArrow() : GrCursor(0) {
    colour_ = 243;
    style_ = 3;
    setLimits(0, 0, 1023, 767);
    useShape(kArrow, arrowImage);
}

void GrArrow::useShape(const Shape& shape, std::vector<std::uint8_t>& classImage) {
    for (int i = 0; i < 8; ++i) {
        outline_[i] = shape.xs[i];
        outline_[8 + i] = shape.ys[i];
    }
    width_ = shape.width;
    height_ = shape.height;
    hotX_ = shape.hotX;
    hotY_ = shape.hotY;
    extentX1_ = shape.extentX1;
    extentY1_ = shape.extentY1;
    extentX2_ = shape.extentX2;
    extentY2_ = shape.extentY2;
    saveUnder_.assign(static_cast<std::size_t>((width_ + 1) * (height_ + 1)), 0);
    image_ = &classImage;
    if (classImage.empty()) renderImage(classImage);
}

// The picture is painted with the extent's lower left corner on the device's (0, 0). What lay
// there is put back afterwards, and the overlay colours are black meanwhile so that nothing
// flashes on the screen.
void GrArrow::renderImage(std::vector<std::uint8_t>& classImage) {
    if (!grDevice || !grDevice->IsOpen()) {
        ServiceNoteOnce("GrArrow::image",
                        "GrArrow: no open drawing device at the first pointer; its picture is "
                        "made at the next construction\n");
        return;
    }
    GrDevice& device = *grDevice;
    PenKeeper pen(device);
    const std::int32_t columns = width_ + 2, rows = extentY2_ - extentY1_ + 2;
    std::vector<std::uint8_t> corner(static_cast<std::size_t>(columns * rows));
    auto cornerRow = [&corner, columns](std::int32_t r) {
        return &corner[static_cast<std::size_t>(r * columns)];
    };
    for (std::int32_t r = 0; r < rows; ++r) device.ReadRowRaw(0, r, cornerRow(r), columns);

    device.SetGraphicColor(240, RGBColor{0, 0, 0});
    device.SetGraphicColor(243, RGBColor{0, 0, 0});
    device.SetMode(2);
    device.SetOperation(0);
    device.SetColor(240);
    device.SetBackground(240);
    device.Rectangle(0, 0, width_ + 1, rows - 1, GrFill);
    const std::int16_t x = x_, y = y_;
    x_ = static_cast<std::int16_t>(-extentX1_);
    y_ = static_cast<std::int16_t>(-extentY1_);
    draw();
    classImage.assign(static_cast<std::size_t>((width_ + 1) * (height_ + 1)), 240);
    for (std::int32_t r = 0; r <= extentY2_ - extentY1_; ++r)
        device.ReadRowRaw(0, r, &classImage[static_cast<std::size_t>(r * width_)], width_);
    erase();
    x_ = x;
    y_ = y;
    device.SetFixedGraphicColors();
    for (std::int32_t r = 0; r < rows; ++r) device.WriteRowRaw(0, r, cornerRow(r), columns);
}

bool GrArrow::rowPart(std::int32_t k, std::int32_t& x, std::int32_t& skip, std::int32_t& n) const {
    const std::int32_t row = y_ + extentY1_ + k;
    if (!grDevice || row < 0 || row >= grDevice->Height()) return false;
    const std::int32_t left = x_ + extentX1_;
    const std::int32_t from = std::max(left, 0), to = std::min(left + width_, grDevice->Width());
    if (from >= to) return false;
    x = from;
    skip = from - left;
    n = to - from;
    return true;
}

void GrArrow::saveRows() {
    for (std::int32_t k = 0; k <= extentY2_ - extentY1_; ++k) {
        std::int32_t x = 0, skip = 0, n = 0;
        if (rowPart(k, x, skip, n))
            grDevice->ReadSpan(&saveUnder_[static_cast<std::size_t>(k * width_ + skip)], x,
                               y_ + extentY1_ + k, n);
    }
}

void GrArrow::draw() {
    if (!grDevice) return;
    saveRows();
    applyPen();
    paint();
}

void GrArrow::paint() {
    grDevice->PolylineOffset(outline_, outline_ + 8, x_, y_, kArrow.vertices, GrFill | GrNoLast);
}

void GrArrow::erase() {
    if (!grDevice) return;
    const std::int32_t style = grDevice->Operation();
    for (std::int32_t k = 0; k <= extentY2_ - extentY1_; ++k) {
        std::int32_t x = 0, skip = 0, n = 0;
        if (!rowPart(k, x, skip, n)) continue;
        grDevice->SetMode(2);
        grDevice->SetOperation(0);
        grDevice->WriteSpan(&saveUnder_[static_cast<std::size_t>(k * width_ + skip)], x,
                            y_ + extentY1_ + k, n);
    }
    grDevice->SetOperation(style);
}

void GrArrow::repaintRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    if (!grDevice || !drawn_ || !overlaps(x1, y1, x2, y2) || image_->empty()) return;
    if (!GwinListActive()) {
        ServiceNoteOnce("GrArrow::repaintRect",
                        "GrArrow: the graphic window list is not active; a pointer does "
                        "not repaint itself over new background\n");
        return;
    }
    const std::int32_t bottom = std::max<std::int32_t>({std::min(y1, y2), y_ + extentY1_, 0});
    const std::int32_t top =
        std::min<std::int32_t>({std::max(y1, y2), y_ + extentY2_, grDevice->Height() - 1});
    const std::int32_t left = std::max<std::int32_t>({std::min(x1, x2), x_ + extentX1_, 0});
    const std::int32_t right =
        std::min<std::int32_t>({std::max(x1, x2) + 1, x_ + extentX1_ + width_, grDevice->Width()});
    const std::int32_t n = right - left;
    if (n <= 0) return;
    applyPen();
    grDevice->SetOperation(3);
    for (std::int32_t row = bottom; row <= top; ++row) {
        const std::size_t at =
            static_cast<std::size_t>((row - (y_ + extentY1_)) * width_ + left - (x_ + extentX1_));
        grDevice->ReadSpan(&saveUnder_[at], left, row, n);
        grDevice->WriteSpan(&(*image_)[at], left, row, n);
    }
}

void GrArrow::repaintProfile(const std::int16_t* values, std::int16_t x0, std::int16_t y0,
                             std::int16_t step, std::int16_t count, std::int16_t colour,
                             std::int16_t style) {
    if (!grDevice || !drawn_ || !values || step == 0 || image_->empty()) return;
    if (!GwinListActive()) {
        ServiceNoteOnce("GrArrow::repaintProfile",
                        "GrArrow: the graphic window list is not active; a pointer "
                        "does not repaint itself over a profile\n");
        return;
    }
    std::int32_t i = (x_ - x0) / step - 2;
    if (i < -extentX2_ || i > count - 2) return;
    i = std::max(i, 0);
    const std::int32_t left = x_ + extentX1_, right = x_ + extentX2_;
    const std::int32_t bottom = y_ + extentY1_, top = y_ + extentY2_;
    std::vector<GrPoint> points;
    grDevice->SetOperation(style);
    grDevice->SetColor(colour);
    for (; i < count - 1; ++i) {
        const std::int32_t ax = x0 + step * i, ay = y0 + values[i];
        const std::int32_t bx = x0 + step * (i + 1), by = y0 + values[i + 1];
        if (ax > right) break;
        if (std::max(ay, by) < bottom || std::min(ay, by) > top) continue;
        grDevice->LinePoints(points, ax, ay, bx, by, GrNoLast);
        grDevice->SetMode(2);
        grDevice->SetOperation(0);
        grDevice->SetColor(243);
        for (const GrPoint& p : points) {
            if (p.x < left || p.x >= right || p.y < bottom || p.y > top) continue;
            const std::size_t at = static_cast<std::size_t>((p.y - bottom) * width_ + p.x - left);
            saveUnder_[at] = CombineStyle(saveUnder_[at], colour, style);
            if ((*image_)[at] == 243) grDevice->PutPixel(p.x, p.y);
        }
    }
    grDevice->SetOperation(style);
    grDevice->SetColor(colour);
}

GrArrowUp::GrArrowUp() { useShape(kArrowUp, arrowUpImage); }

GrArrowLeft::GrArrowLeft() { useShape(kArrowLeft, arrowLeftImage); }

GrHourglass::GrHourglass() { useShape(kHourglass, hourglassImage); }

void GrHourglass::paint() {
    for (std::int32_t i = 0; i < height_; ++i) {
        const std::int32_t e = kHourglassInsets[i];
        if (e < 0) continue;
        const std::int32_t row = y_ - hotY_ + i;
        grDevice->Line(x_ - hotX_ + e, row, x_ - hotX_ + width_ - e, row, GrNoLast);
    }
}

// ---- GrCompanionCursor -------------------------------------------------------------------------

GrCompanionCursor::GrCompanionCursor() : GrCursor(0), companion_(new (Near(this)) GrArrow()) {}

GrCompanionCursor::~GrCompanionCursor() = default;

void GrCompanionCursor::show() {
    GrCursor::show();
    if (movable_) companion_->show();
}

void GrCompanionCursor::hide() {
    companion_->hide();
    GrCursor::hide();
}

void GrCompanionCursor::setPos(std::int16_t x, std::int16_t y) {
    GrCursor::setPos(x, y);
    companion_->setPos(x, y);
}

void GrCompanionCursor::activate() {
    GrCursor::activate();
    if (movable_) companion_->activate();
}

void GrCompanionCursor::deactivate() {
    companion_->deactivate();
    GrCursor::deactivate();
}

void GrCompanionCursor::freeze() {
    companion_->deactivate();
    movable_ = false;
}

void GrCompanionCursor::unfreeze() {
    movable_ = true;
    if (active_) companion_->activate();
}
