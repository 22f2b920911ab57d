#include "PC/graphics/coloredit/colorbarview.h"

#include <algorithm>
#include <vector>

namespace coloredit {

namespace {
// Codes 0..7: black, blue, green, cyan, red, magenta, yellow, white among the graphic colours.
constexpr int kCodeColors[16] = {254, 252, 250, 249, 248, 251, 253, 255, 4, 3, 2, 5, 1, 6, 0, 7};
constexpr int kRowCodes[4] = {4, 2, 1, 7};
constexpr int kXorOperation = 3;
constexpr int kDirectMode = 2;
}  // namespace

int RowColorCode(int row) { return kRowCodes[row]; }
int CodeColor(int code) { return kCodeColors[code & 15]; }

void DrawCanvas(GrDevice& device) {
    device.SetMode(0);
    device.SetOperation(0);
    device.SetColor(2);
    device.Rectangle(kCanvasLeft, kCanvasBottom, kCanvasLeft + kCanvasWidth - 1,
                     kCanvasBottom + kCanvasHeight - 1, GrFill);
    device.SetColor(253);
    device.Rectangle(kCanvasLeft - 1, kCanvasBottom - 1, kCanvasLeft + kCanvasWidth,
                     kCanvasBottom + kCanvasHeight, 0);
    device.SetDashPattern(10, 5);
    device.Line(kCanvasLeft + 1, kCanvasBottom + 1, kCanvasLeft + kCanvasWidth,
                kCanvasBottom + kCanvasHeight, GrPattern);
}

void DrawCurve(GrDevice& device, const CurveRow& row, int code) {
    // Plain index exclusive or (direct mode): the overlay rule keeps image colours, which the
    // canvas background is, so a second drawing would not cancel there.
    device.SetMode(kDirectMode);
    device.SetOperation(kXorOperation);
    device.SetColor(CodeColor(code));
    // Each column once: joined segments would meet at shared pixels and cancel there.
    int previous = -1;
    for (int x = 0; x < kCanvasWidth; ++x) {
        const int y = std::clamp(static_cast<int>(row.curve[x]), 0, 510);
        const int from = previous < 0 ? y
                                      : (previous < y   ? previous + 1
                                         : previous > y ? previous - 1
                                                        : y);
        device.Line(kCanvasLeft + x, kCanvasBottom + from, kCanvasLeft + x, kCanvasBottom + y, 0);
        previous = y;
    }
    device.SetOperation(0);
    device.SetMode(0);
}

void DrawBar(GrDevice& device) {
    device.SetOperation(0);
    device.SetColor(253);
    device.Rectangle(kBarLeft - 1, kBarBottom - 1, kBarLeft + kCanvasWidth, kBarBottom + kBarHeight,
                     0);
    for (int c = 0; c < kCanvasWidth; ++c) {
        device.SetColor(c / 3);
        device.Line(kBarLeft + c, kBarBottom, kBarLeft + c, kBarBottom + kBarHeight, 0);
    }
}

void DrawEditor(GrDevice& device, const ColorBarModel& model) {
    DrawCanvas(device);
    if (model.Ready()) {
        if (model.Channel() == kGreyRow) {
            DrawCurve(device, model.Row(kGreyRow), RowColorCode(kGreyRow));
        } else {
            for (int c = 0; c < 3; ++c) DrawCurve(device, model.Row(c), RowColorCode(c));
        }
    }
    DrawBar(device);
}

}  // namespace coloredit
