// The pointers of the drawing layer and the base of the cursors that carry one.
//
// GrArrow is the arrow pointer: the window list's mouse pointer, and the companion that every
// draggable analysis cursor shows at its position while it follows the mouse. GrArrowUp and
// GrArrowLeft are the same pointer with other polygons (markers of the segment cursors);
// GrHourglass is the busy pointer. Each class renders its picture once, at the device's lower
// left corner with the overlay colours made black for the moment, and keeps it for the whole
// run: the picture (colour 243 on the transparent 240) lets a pointer that stays on the screen
// paint itself again over a background that changed under it.
//
// GrCompanionCursor owns such an arrow and keeps it in step with its own show, hide, move and
// activation; the arrow is shown only while the cursor is movable.
#pragma once
#include <memory>

#include "PC/offline/cursors/grcursor.h"

class GrArrow : public GrCursor {
public:
    GrArrow();

    void draw() override;
    void erase() override;
    void repaintProfile(const std::int16_t* values, std::int16_t x0, std::int16_t y0,
                        std::int16_t step, std::int16_t count, std::int16_t colour,
                        std::int16_t style) override;
    void repaintRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) override;

    // The class picture: rows of width bytes from the bottom extent row up (empty when no device
    // was open at the first construction).
    const std::vector<std::uint8_t>& image() const { return *image_; }

    // A pointer's geometry: outline, size, hot spot and extent.
    struct Shape {
        std::int16_t xs[8], ys[8];
        std::int16_t vertices;
        std::int16_t width, height, hotX, hotY;
        std::int16_t extentX1, extentY1, extentX2, extentY2;
    };

protected:
    // The class's geometry; then its picture, rendered the first time the class is made.
    void useShape(const Shape& shape, std::vector<std::uint8_t>& classImage);
    // Paints the pointer (after the pen and the save).
    virtual void paint();

private:
    // The saved part of extent row k (0 the bottom row): the first column inside the device and
    // how many; false when the row lies outside the device.
    bool rowPart(std::int32_t k, std::int32_t& x, std::int32_t& skip, std::int32_t& n) const;
    void saveRows();
    void renderImage(std::vector<std::uint8_t>& classImage);

    std::vector<std::uint8_t>* image_ = nullptr;
};

class GrArrowUp : public GrArrow {
public:
    GrArrowUp();
};

class GrArrowLeft : public GrArrow {
public:
    GrArrowLeft();
};

class GrHourglass : public GrArrow {
public:
    GrHourglass();

protected:
    void paint() override;
};

class GrCompanionCursor : public GrCursor {
public:
    GrCompanionCursor();
    ~GrCompanionCursor() override;

    void show() override;
    void hide() override;
    void setPos(std::int16_t x, std::int16_t y) override;
    void activate() override;
    void deactivate() override;
    void freeze() override;
    void unfreeze() override;
    std::int16_t getIndex() const override { return index_; }

    GrArrow& companion() { return *companion_; }

protected:
    std::unique_ptr<GrArrow> companion_;
    std::int16_t index_ = 0;
};
