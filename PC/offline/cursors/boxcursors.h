// Two small cursors of the graphic windows, drawn through the rectangle save object:
//
// GrSquareCursor, a filled square of 2h + 1 pixels in its own colour (the edit points of the
// colour-bar editor); its centre stays inside the confining rectangle shrunk by h + 1, and a
// click within the square grabs it.
//
// GrBoxCursor, the rubber band of the plots: the outline of the rectangle between an anchor
// (the first stored point) and the free point (the position). moveTo moves the free point.
#pragma once
#include "PC/graphics/device/pixelsave.h"
#include "PC/offline/cursors/grcursor.h"

class GrSquareCursor : public GrCursor {
public:
    // Half-size h, colour, confining rectangle (x1, y1)-(x2, y2).
    GrSquareCursor(std::int16_t half, std::int16_t colour, std::int16_t x1, std::int16_t y1,
                   std::int16_t x2, std::int16_t y2);

    void draw() override;
    void erase() override;
    bool grab(std::int16_t x, std::int16_t y) override;
    void repaintRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) override;

private:
    GrPixelRect square_;
};

class GrBoxCursor : public GrCursor {
public:
    // Within the limits (x1, y1)-(x2, y2); anchor and free point at the limits' centre.
    GrBoxCursor(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

    void draw() override;
    void erase() override;
    // The band's corners, in order.
    void getRect(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2,
                 std::int16_t& y2) const override;
    // The anchor, then the free point.
    void getEnds(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2,
                 std::int16_t& y2) const override;
    void repaintRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) override;

private:
    GrPixelRect band_;
};
