// Cross-hairs: GrCrossCursor draws a horizontal and a vertical arm through its position, each cut
// to the limit rectangle (so a cross near a window edge never touches pixels outside the window);
// GrSpanCursor draws one line through the position across the whole limit rectangle, the row or
// column marker of the plots.
#pragma once
#include "PC/graphics/device/pixelsave.h"
#include "PC/offline/cursors/grcursor.h"

class GrCrossCursor : public GrCursor {
public:
    // Arms of n pixels each side, within the limits (x1, y1)-(x2, y2).
    GrCrossCursor(std::int16_t n, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                  std::int16_t y2);

    void draw() override;
    void erase() override;
    // From here on the arms are 2w + 1 and 2h + 1 pixels long.
    void setSize(std::int16_t w, std::int16_t h) override;
    void repaintRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) override;

protected:
    // The extent around the position cut to the limits and to the device. An arm that misses
    // it is empty.
    struct Arms {
        std::int32_t left, right, bottom, top;
        bool horizontal, vertical;
    };
    Arms arms() const;
};

class GrSpanCursor : public GrCrossCursor {
public:
    GrSpanCursor(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                 bool horizontal);

    void draw() override;
    void erase() override;
    // The line's rectangle: limitX1..limitX2 on the row of a horizontal span, limitY1..limitY2
    // on the column of a vertical one.
    void getRect(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2,
                 std::int16_t& y2) const override;
    void repaintRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) override;
    void repaintProfile(const std::int16_t* values, std::int16_t x0, std::int16_t y0,
                        std::int16_t step, std::int16_t count, std::int16_t colour,
                        std::int16_t style) override;

    bool horizontal() const { return horizontal_; }

private:
    bool horizontal_;
    GrLineSave line_;
};
