// The cursor base: a small figure over a graphic window that goes on and off the screen without
// damaging what lies under it. Before a cursor paints it copies the pixels it will cover into
// its save-under block; to come off it writes them back. It never repaints the window under it,
// so overlapping cursors must come off in the reverse order of going on.
//
// GrCursor holds what every cursor shares (position, stored points, size and hot spot, limits,
// step scales, pen, flags, save-under block) and the protocol: show/hide are the only way on or
// off the screen; moveTo hides, clamps, moves and shows; moveBy scales relative mouse motion with
// carried fractions. The virtual operations keep one order for the whole family.
//
// Coordinates are device pixels, 16-bit, x to the right and y upward (row 0 at the bottom). All
// drawing goes through the drawing device (grDevice); without one nothing is drawn.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "PC/graphics/device/pixelsave.h"
#include "System/heap.h"

// What a cursor asks of the window it sits in: the rectangle of one of its children. The graphic
// window implements it.
class GrCursorParent {
public:
    virtual ~GrCursorParent() = default;
    // False when there is no such child.
    virtual bool childRect(std::int32_t index, GrRect& out) const = 0;
};

// The state flag of the graphic window list that the pointers read before they repaint over new
// background. The list sets it; until a list exists it is clear (and the pointers say so once in
// the debug log when they skip a repaint).
void SetGwinListActive(bool active);
bool GwinListActive();

class GrCursor : public HeapAllocated {
public:
    explicit GrCursor(std::int16_t mode);
    virtual ~GrCursor();
    GrCursor(const GrCursor&) = delete;
    GrCursor& operator=(const GrCursor&) = delete;

    virtual void clamp(std::int16_t& x, std::int16_t& y);
    virtual void setLimits(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
    virtual void moveTo(std::int16_t x, std::int16_t y);
    virtual void show();
    virtual void draw() {}
    virtual void hide();
    virtual void erase() {}
    virtual void getPos(std::int16_t& x, std::int16_t& y) const;
    virtual void setRange(std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
    virtual void setPos(std::int16_t x, std::int16_t y);
    virtual void setSize(std::int16_t w, std::int16_t h);
    virtual void getSize(std::int16_t& w, std::int16_t& h) const;
    virtual void applyPen();
    virtual void setStyle(std::int16_t s) { style_ = s; }
    virtual void setColour(std::int16_t c) { colour_ = c; }
    virtual void activate();
    virtual void deactivate();
    virtual void activateAll() { activate(); }
    virtual void deactivateAll() { deactivate(); }
    virtual void freeze() { movable_ = false; }
    virtual void unfreeze() { movable_ = true; }
    virtual void setAnchor(std::int16_t x, std::int16_t y);
    virtual void anchorHere();
    virtual void endHere();
    virtual void setGrabbed(bool b) { grabbed_ = b; }
    virtual bool isGrabbed() const { return grabbed_; }
    virtual bool grab(std::int16_t, std::int16_t) { return false; }
    virtual void setLocked(bool b) { locked_ = b; }
    virtual void normalise() {}
    virtual void setActive(bool b) { active_ = b; }
    virtual bool isDrawn() const { return drawn_; }
    virtual void setEnds(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
    virtual void getRect(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2,
                         std::int16_t& y2) const;
    virtual bool overlaps(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) const;
    // A profile polyline of count vertices, vertex i at (x0 + step * i, y0 + values[i]), was just
    // drawn in colour with style while the cursor stayed on: take it into the saved pixels.
    virtual void repaintProfile(const std::int16_t*, std::int16_t, std::int16_t, std::int16_t,
                                std::int16_t, std::int16_t, std::int16_t) {}
    // The owner drew into the rectangle while the cursor stayed on: take the new background in
    // and paint the cursor's part there again.
    virtual void repaintRect(std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
    virtual void setIndex(std::int16_t) {}
    virtual std::int16_t getIndex() const { return 0; }
    virtual void setProfile(const std::int16_t*) {}
    virtual void setIndexTable(std::int16_t, std::int16_t, const std::int16_t*, std::int16_t) {}
    virtual void fitToLimits() {}
    virtual void getEnds(std::int16_t&, std::int16_t&, std::int16_t&, std::int16_t&) const {}
    virtual void start() {}
    virtual void setStepScale(float sx, float sy);
    virtual void setMode(std::int16_t m) { mode_ = m; }
    virtual void setDrawn(bool b) { drawn_ = b; }
    virtual void setMoveNotify(std::function<void()> notify) { moveNotify_ = std::move(notify); }
    virtual void moveBy(std::int32_t dx, std::int32_t dy);
    virtual void setTag(std::uint32_t value) { tag_ = value; }
    virtual void reserved(std::int32_t, std::int32_t, std::int32_t) {}

    // Takes the cursor off, puts it at the centre of the parent's child and on again (not
    // clamped).
    void centreOnChild(const GrCursorParent& window, std::int32_t index);
    // Which cursor of a pair leads (0 this one).
    void setTwinSide(std::int16_t side);

    bool isActive() const { return active_; }
    bool isMovable() const { return movable_; }
    bool isLocked() const { return locked_; }
    std::uint32_t tag() const { return tag_; }
    std::int16_t colour() const { return colour_; }
    std::int16_t style() const { return style_; }
    std::int16_t mode() const { return mode_; }
    float stepScaleX() const { return stepScaleX_; }
    float stepScaleY() const { return stepScaleY_; }
    void storedPoints(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2,
                      std::int16_t& y2) const {
        x1 = x1_;
        y1 = y1_;
        x2 = x2_;
        y2 = y2_;
    }
    void limits(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2, std::int16_t& y2) const {
        x1 = limitX1_;
        y1 = limitY1_;
        x2 = limitX2_;
        y2 = limitY2_;
    }
    void twinOffsets(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2, std::int16_t& y2) const {
        x1 = twinOffX1_;
        y1 = twinOffY1_;
        x2 = twinOffX2_;
        y2 = twinOffY2_;
    }
    void setTwinSeparation(std::int16_t dx, std::int16_t dy) {
        twinDX_ = dx;
        twinDY_ = dy;
    }

    // The fractions that moveBy carries are shared by all cursors; tests start from none.
    static void ResetMoveCarries();

protected:
    // The saved bytes combined with a colour by a device style (0 replace, 1 or, 2 and, 3
    // exclusive or; any other leaves the byte).
    static std::uint8_t CombineStyle(std::uint8_t saved, std::int16_t colour, std::int16_t style);

    std::int16_t x_ = 0, y_ = 0;
    std::int16_t x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    std::int16_t width_ = 0, height_ = 0;
    std::int16_t hotX_ = 0, hotY_ = 0;
    std::int16_t outline_[16] = {};  // up to 8 x offsets, then 8 y offsets
    std::int16_t limitX1_ = 0, limitY1_ = 0, limitX2_ = 0, limitY2_ = 0;
    float stepScaleX_ = 1.0f, stepScaleY_ = 1.0f;
    std::int16_t colour_ = 243;
    std::int16_t style_ = 0;
    bool active_ = false;
    bool drawn_ = false;
    bool movable_ = false;
    bool grabbed_ = false;
    bool locked_ = false;
    std::uint32_t tag_ = 0;
    std::int16_t mode_ = 0;
    std::function<void()> moveNotify_;
    std::int16_t extentX1_ = 0, extentY1_ = 0, extentX2_ = 0, extentY2_ = 0;
    std::vector<std::uint8_t> saveUnder_;
    std::int16_t twinOriginX1_ = 0, twinOriginY1_ = 0, twinOriginX2_ = 0, twinOriginY2_ = 0;
    std::int16_t twinOffX1_ = 0, twinOffY1_ = 0, twinOffX2_ = 0, twinOffY2_ = 0;
    std::int16_t twinDX_ = 0, twinDY_ = 0, twinSide_ = 0;
};
