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
#include "PC/offline/cursors/arrows.h"
#include "PC/offline/cursors/boxcursors.h"
#include "PC/offline/cursors/crosscursors.h"
#include "PC/offline/cursors/zoomcursors.h"
#include "System/panelstate.h"

namespace {

QImage Render(const MemoryDisplay& display) {
    QImage image(1024, 768, QImage::Format_RGB32);
    const platform::ui::BgrxEntry* palette = display.Palette();
    for (int row = 0; row < 768; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int x = 0; x < 1024; ++x) {
            const platform::ui::BgrxEntry& e = palette[display.Pixel(x, 767 - row)];
            line[x] = qRgb(e.red, e.green, e.blue);
        }
    }
    return image;
}

void DrawRamp(GrDevice& device) {
    for (int i = 0; i < 240; ++i) device.SetPaletteEntry(i, RGBColor{i / 2 + 40, i / 2 + 40, i / 2 + 60});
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

    const QImage render = Render(display);
    grDevice = nullptr;
    const std::string path = std::string(CURSORS_GOLDEN_DIR) + "cursors.png";
    const char* update = std::getenv("QUILL_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(render.save(QString::fromStdString(path), "PNG")) << path;
        return;
    }
    const QImage golden = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(golden.isNull()) << "no golden at " << path << " (run with QUILL_UPDATE_GOLDEN=1 to make it)";
    ASSERT_EQ(golden.size(), render.size());
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            if (golden.pixel(x, y) != render.pixel(x, y)) {
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
    if (differing) render.save(QString::fromStdString(::testing::TempDir() + "cursors.actual.png"), "PNG");
    EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << "); the render is in "
                            << ::testing::TempDir() << "cursors.actual.png";
}

}  // namespace
