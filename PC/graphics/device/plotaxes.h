// Plot axes and label texts. DrawAxis labels one axis with evenly spaced, rounded values: it
// chooses the step from the value span and the room along the axis, draws a short tick at every
// labelled point and writes the value beside it. The ports, pens and label writer that the
// plots and the pseudo-3-D views share live here for the whole run, with the square-root table
// of the shaded surface.
#pragma once
#include <cstdint>
#include <string>

#include "PC/graphics/device/grpen.h"
#include "PC/graphics/device/grtext.h"

// Screen coordinates (origin 0, 0) for axes and labels.
extern GrPort plotPort;
extern GrPen plotPen;
extern GrText plotLabelText;
// The oblique views' origins at 30 and 60 degrees.
extern GrPort surfacePort30;
extern GrPen surfacePen30;
extern GrPort surfacePort60;
extern GrPen surfacePen60;

// Where ticks and labels go: 0 below / left of the axis, 1 and 2 to either side.
struct AxisOptions {
    bool centred = false;      // the start value sits at the middle, labels go both ways
    std::int32_t side = 0;     // 0, 1 or 2
    bool vertical = false;     // labels turned by 90 degrees
    bool labelOrigin = false;  // the origin (or the middle) is labelled too
    std::int32_t count = 0;    // 0 or 1 automatic, 2 the two ends, 3 and more that many
    double start = 0;          // the value at the origin
    bool keepX = true;         // false: labels sit 40 pixels further in x
};

// The label step and count DrawAxis takes for a span, before the axis is walked; k is the room
// left for labels (5 when not limited). A zero or unusable span gives step 0.
struct AxisStep {
    double step = 0;
    std::int32_t count = 0;
};
AxisStep ChooseAxisStep(double span, std::int32_t count, std::int32_t k, bool centred);

// One axis from (x1, y1), the value start, to (x2, y2), span further. A span of 0 (or one that
// is not finite) draws nothing; a negative span labels values falling along the axis.
void DrawAxis(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, double span,
              const AxisOptions& options);
// The argument order the plots use.
inline void DrawAxis(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                     double span, std::int32_t centred, std::int32_t side, std::int32_t vertical,
                     std::int32_t labelOrigin, std::int32_t count, double start,
                     std::uint8_t keepX) {
    DrawAxis(
        x1, y1, x2, y2, span,
        AxisOptions{centred != 0, side, vertical != 0, labelOrigin != 0, count, start, keepX != 0});
}

// The label text of a value with d decimals ("0" for an origin of 0 when asked), at most
// kAxisLabelLength characters: a value too long for fixed notation is written as %g.
constexpr std::size_t kAxisLabelLength = 24;
std::string AxisLabel(double value, std::int32_t decimals);

// A label in the plot colour on the automatic background, left aligned, at the angle.
void DrawLabelText(std::int32_t x, std::int32_t y, const char* text, std::int32_t angle);
// A text in the plot colour with the program's default font, left aligned and level.
void DrawPlotText(const char* text, std::int32_t x, std::int32_t y);

// 1,024 entries round(sqrt(i) x 1024), built on first use and kept for the run.
const std::uint16_t* SqrtTable1024();
