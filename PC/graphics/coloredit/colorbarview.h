// The colour bar editor's drawing on the off-line screen: the canvas with its frame and the
// dashed reference ramp, each row's curve drawn by exclusive or (a second drawing erases it),
// and the colour bar of the 240 table colours.
#pragma once
#include "PC/graphics/coloredit/colorbarmodel.h"
#include "PC/graphics/device/grdevice.h"

namespace coloredit {

// Screen corners of the canvas and the bar.
constexpr int kCanvasLeft = 10;
constexpr int kCanvasBottom = 120;
constexpr int kBarLeft = 10;
constexpr int kBarBottom = 40;
constexpr int kBarHeight = 60;

// Colour code of each row (red 4, green 2, blue 1, grey 7) and the graphic colour of a code.
int RowColorCode(int row);
int CodeColor(int code);

// Clears the canvas, draws its frame and the dashed diagonal.
void DrawCanvas(GrDevice& device);
// Draws a row's curve by exclusive or.
void DrawCurve(GrDevice& device, const CurveRow& row, int code);
// The bar with its frame, column c in palette colour c / 3.
void DrawBar(GrDevice& device);
// The whole editor picture of a loaded table: canvas, the visible rows' curves, bar.
void DrawEditor(GrDevice& device, const ColorBarModel& model);

}  // namespace coloredit
