// The cursors as a picture: every pointer, the cross-hair and span lines, the zoom box, the twin
// lines, edit squares and the rubber band over a grey ramp, turned through the palette into an
// RGB image and compared pixel for pixel with the golden PNG. A few cursors were moved before the
// picture was taken, so a trace left behind would show too.
// Regenerating the golden: QUILL_UPDATE_GOLDEN=1 ./offline_cursors_golden_test, then look at it.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <string>
#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/tests/goldenpicture.h"
#include "PC/offline/cursors/arrows.h"
#include "PC/offline/cursors/boxcursors.h"
#include "PC/offline/cursors/crosscursors.h"
#include "PC/offline/cursors/zoomcursors.h"
#include "System/panelstate.h"

namespace {

void DrawRamp(GrDevice& device) {
    for (int i = 0; i < 240; ++i)
        device.SetPaletteEntry(i, RGBColor{i / 2 + 40, i / 2 + 40, i / 2 + 60});
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) device.SetPixelValue(x, y, (x / 4 + y / 8) % 240);
}

TEST(CursorsGolden, EveryCursorOverARampMatchesThePicture) {
    panelState.SetPath(::testing::TempDir() + "cursors_golden.pan");
    MemoryDisplay display;
    GrScreenDevice device(display);
    device.Open();
    grDevice = &device;
    DrawRamp(device);
    GrCursor::ResetMoveCarries();

    GrArrow arrow;
    GrArrowUp up;
    GrArrowLeft left;
    GrHourglass hourglass;
    arrow.setPos(60, 700);
    arrow.activate();
    arrow.moveBy(40, 10);  // ends at (100, 710)
    up.setPos(160, 700);
    up.activate();
    left.setPos(200, 705);
    left.activate();
    hourglass.setPos(280, 705);
    hourglass.activate();

    GrCrossCursor cross(20, 350, 600, 500, 740);
    cross.setPos(380, 620);
    cross.activate();
    cross.moveTo(360, 720);  // the arms cut at the left and top limits
    GrCrossCursor big(40, 0, 0, 1023, 767);
    big.setPos(450, 650);
    big.activate();

    GrSpanCursor row(550, 560, 1000, 740, true), column(550, 560, 1000, 740, false);
    row.setPos(700, 600);
    column.setPos(900, 600);
    row.activate();
    column.activate();

    GrResizeCursor zoom(50, 50, 450, 500);
    zoom.unfreeze();
    zoom.setRect(100, 100, 250, 200);  // squared to 100 about (175, 150)
    zoom.activate();
    zoom.moveTo(200, 170);  // grows by 25 on every side

    GrTwinLineCursor band(500, 50, 1000, 500);
    band.unfreeze();
    band.setLines(600, 680);
    band.activate();
    band.moveTo(700, 300);  // the right line follows the pointer

    GrSquareCursor edit1(4, 241, 500, 520, 1000, 540), edit2(4, 242, 500, 520, 1000, 540);
    edit1.setPos(520, 530);
    edit2.setPos(560, 530);
    edit1.activate();
    edit2.activate();

    GrBoxCursor rubber(50, 520, 450, 580);
    rubber.setPos(70, 530);
    rubber.anchorHere();
    rubber.activate();
    rubber.moveTo(300, 570);

    grDevice = nullptr;
    EXPECT_TRUE(MatchesGolden(display, CURSORS_GOLDEN_DIR, "cursors"));
}

}  // namespace
