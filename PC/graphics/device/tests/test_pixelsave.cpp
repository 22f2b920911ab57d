// Pixel save objects on a memory display: what they remember, their sizes, and that a save,
// draw and restore leaves the picture as it was (also after parts were taken in again).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/pixelsave.h"
#include "PC/graphics/device/tests/memorydisplaytest.h"
#include "System/panelstate.h"

namespace {

class PixelSaveTest : public MemoryDisplayTest {
protected:
    PixelSaveTest() : MemoryDisplayTest("pixelsave.pan") {}
};

TEST_F(PixelSaveTest, RectangleSizesFollowTheirLayout) {
    GrPixelRect filled(5, 10, 7, 11, GrFill);
    EXPECT_EQ(filled.Offset(), 1);
    EXPECT_EQ(filled.RowLength(), 3);
    EXPECT_EQ(filled.Gap(), 0);
    filled.EnsureBuffer();
    EXPECT_EQ(filled.Size(), 8);
    GrPixelRect outline(9, 20, 3, 10, 0);  // corners put in order
    EXPECT_EQ(outline.Corners(), (GrRect{3, 10, 9, 20}));
    outline.EnsureBuffer();
    EXPECT_EQ(outline.Size(), outline.Gap() + 2 * 7 + 2 * 3 + 2 * 11 - 4);
    GrLineSave line(2, 5, 12, 8, GrNoLast);
    line.EnsureBuffer();
    EXPECT_EQ(line.Size(), 10 + 2);  // eleven points less the last, after the offset of 2
}

TEST_F(PixelSaveTest, SaveDrawRestoreGivesThePictureBack) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2, flags;
        bool line;
    };
    const Case cases[] = {
        {"filled", 101, 50, 140, 90, GrFill, false},
        {"outline", 202, 50, 260, 90, 0, false},
        {"two rows", 301, 50, 330, 51, 0, false},
        {"one row", 401, 60, 430, 60, 0, false},
        {"diagonal line", 10, 10, 90, 40, 0, true},
        {"line without last", 10, 100, 40, 190, GrNoLast, true},
        {"vertical line", 500, 700, 500, 600, 0, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GrPixelSave> save;
        if (c.line) {
            save = std::make_unique<GrLineSave>(c.x1, c.y1, c.x2, c.y2, c.flags);
        } else {
            save = std::make_unique<GrPixelRect>(c.x1, c.y1, c.x2, c.y2, c.flags);
        }
        save->SetColor(243);
        save->Save();
        save->Draw();
        EXPECT_NE(Picture(), before) << c.name;
        save->Restore();
        EXPECT_EQ(Picture(), before) << c.name;
    }
}

TEST_F(PixelSaveTest, ALineWithoutItsLastPointRemembersOnePixelLess) {
    GrLineSave with(10, 10, 30, 20, 0), without(10, 10, 30, 20, GrNoLast);
    with.Save();
    without.Save();
    EXPECT_EQ(with.Size() - without.Size(), 1);
}

TEST_F(PixelSaveTest, AnUnderlaySaveIsWrittenBackDirectly) {
    GrPixelRect rect(20, 20, 40, 30, GrFill);
    rect.SetMode(1);
    rect.Save();
    device.SetMode(2);
    device.SetColor(243);  // a graphic colour, which the underlay would keep
    device.Rectangle(20, 20, 40, 30, GrFill);
    device.SetMode(1);
    rect.Restore();
    EXPECT_EQ(Picture(), before);
    EXPECT_EQ(device.Mode(), 1);
}

TEST_F(PixelSaveTest, UpdateTakesInWhatWasRedrawnUnderneath) {
    GrPixelRect outline(100, 100, 200, 160, 0);
    outline.SetColor(241);
    outline.Save();
    const std::vector<std::uint8_t> saved = outline.Buffer();
    outline.Update(GrRect{300, 300, 400, 400});  // does not meet it
    EXPECT_EQ(outline.Buffer(), saved);

    // The picture under the left part changes while the outline stands; the update takes the
    // new pixels and draws the outline there again.
    outline.Draw();
    device.SetMode(2);
    device.SetColor(7);
    device.Rectangle(90, 90, 150, 170, GrFill);
    outline.Update(GrRect{90, 90, 150, 170}, true);
    EXPECT_EQ(display.Pixel(100, 130), 241);
    EXPECT_EQ(display.Pixel(150, 100), 241);
    outline.Restore();
    EXPECT_EQ(display.Pixel(100, 130), 7);
    EXPECT_EQ(display.Pixel(150, 160), 7);
    EXPECT_EQ(display.Pixel(151, 160), before[160 * 1024 + 151]);

    GrLineSave line(10, 10, 200, 80, 0);
    line.SetColor(242);
    line.Save();
    line.Draw();
    device.SetMode(2);
    device.SetColor(9);
    device.Rectangle(0, 0, 60, 100, GrFill);
    line.Update(GrRect{0, 0, 60, 100});
    line.Restore();
    EXPECT_EQ(display.Pixel(10, 10), 9);
    EXPECT_EQ(display.Pixel(200, 80), before[80 * 1024 + 200]);
}

TEST_F(PixelSaveTest, SegmentsShareAnEndWithTheLine) {
    GrLineSave line(100, 400, 300, 400, 0);
    line.SetColor(242);
    line.Save();
    line.Draw();
    line.RestoreSegment(GrRect{300, 400, 250, 400});  // from the line's end: taken the other way
    EXPECT_EQ(display.Pixel(260, 400), before[400 * 1024 + 260]);
    EXPECT_EQ(display.Pixel(240, 400), 242);
    line.DrawSegment(GrRect{300, 400, 250, 400});
    EXPECT_EQ(display.Pixel(260, 400), 242);
    line.Restore();
    EXPECT_EQ(Picture(), before);
}

}  // namespace
