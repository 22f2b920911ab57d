// Two cursors that paint through the drawing layer's pixel save objects instead of a save-under
// block of their own, and whose grabbed flag chooses how a move acts:
//
// GrResizeCursor, a square box centred on the position (the zoom area, the plots' box cursor):
// grabbed, the box keeps its size and follows the pointer; not grabbed, it grows or shrinks about
// its fixed centre as the pointer moves away or back. It stays square, at least 8 pixels wide,
// inside the limits.
//
// GrTwinLineCursor, two vertical lines across the limit rectangle placed symmetrically about a
// centre (the plots' band): grabbed, the pointer holds the centre and the pair moves; not
// grabbed, the pointer holds the right line and the pair widens or narrows, at least 8 pixels
// each side of the centre and never wider than the limits.
#pragma once
#include "PC/graphics/device/pixelsave.h"
#include "PC/offline/cursors/grcursor.h"

class GrResizeCursor : public GrCursor {
public:
    // Within the limits (x1, y1)-(x2, y2).
    GrResizeCursor(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

    // Takes the proposed centre and reshapes the box with it (moveTo calls it).
    void clamp(std::int16_t& x, std::int16_t& y) override;
    void show() override;
    void hide() override;
    void setGrabbed(bool b) override { grabbed_ = b; }
    // The box's corners.
    void getRect(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2,
                 std::int16_t& y2) const override;
    void repaintRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) override;
    void start() override;

    // Only while movable: the corners, squared about their centre in the current mode.
    void setRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

private:
    GrPixelRect box_;
};

class GrTwinLineCursor : public GrCursor {
public:
    GrTwinLineCursor(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

    void show() override;
    void hide() override;
    // Grabbed: the position's x becomes the centre; else the right line.
    void setGrabbed(bool b) override;
    void repaintProfile(const std::int16_t* values, std::int16_t x0, std::int16_t y0,
                        std::int16_t step, std::int16_t count, std::int16_t colour,
                        std::int16_t style) override;
    void start() override;

    void getLines(std::int16_t& left, std::int16_t& right) const;
    // Only while movable.
    void setLines(std::int16_t left, std::int16_t right);

private:
    // The pair rebuilt from a pointer x in the current mode.
    void update(std::int16_t x);
    void repaintLine(GrLineSave& line, std::int32_t x, const std::int16_t* values, std::int16_t x0,
                     std::int16_t y0, std::int16_t step, std::int16_t count, std::int16_t colour,
                     std::int16_t style);

    GrLineSave left_, right_;
};
