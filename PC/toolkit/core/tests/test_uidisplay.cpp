#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PC/toolkit/core/recordingdisplay.h"
#include "PC/toolkit/core/uievent.h"

TEST(CoreUiDisplayText, PrepareDisplayText) {
    char buffer[256];
    EXPECT_EQ(std::string(PrepareDisplayText(buffer, "~")), "\xB5");
    EXPECT_EQ(PrepareDisplayText("5 ~m^2 `x"),
              "5 \xB5m\xB2"
              "2 \xB3x");
    EXPECT_EQ(PrepareDisplayText(nullptr), "");
    const std::string longText(300, 'a');
    EXPECT_EQ(PrepareDisplayText(longText.c_str()).size(), 255u);
}

TEST(CoreUiDisplayImage, PackingOfNinePixelRows) {
    EXPECT_EQ(PackedImageStride(9), 8);
    EXPECT_EQ(PackedImageStride(1), 4);
    EXPECT_EQ(PackedImageStride(8), 4);
    EXPECT_EQ(PackedImageStride(16), 8);
    const std::int8_t pixels[18] = {1,  2,    3,  4, 5, 6, 7, 8, 9,  //
                                    -1, 0x1F, 15, 0, 0, 0, 0, 0, 14};
    const std::vector<std::uint8_t> packed = PackImage4(9, 2, pixels, 3);
    const std::vector<std::uint8_t> expected = {0x12, 0x34, 0x56, 0x78, 0x90, 0, 0, 0,  //
                                                0x3F, 0xF0, 0x00, 0x00, 0xE0, 0, 0, 0};
    EXPECT_EQ(packed, expected);
}

TEST(CoreUiDisplayData, ColoursPatternsFonts) {
    std::uint32_t colours[16];
    BuildColourTable(startPalette, colours);
    EXPECT_EQ(colours[0], 0u);
    EXPECT_EQ(colours[1], 168u * 65536);
    EXPECT_EQ(colours[6], 168u + 84u * 256);
    EXPECT_EQ(colours[7], 192u + 192u * 256 + 192u * 65536);
    EXPECT_EQ(colours[8], 144u + 144u * 256 + 144u * 65536);
    EXPECT_EQ(colours[15], 252u + 252u * 256 + 252u * 65536);
    const std::uint8_t bright[48] = {64, 70, 63};
    BuildColourTable(bright, colours);
    EXPECT_EQ(colours[0], 255u + 255u * 256 + 252u * 65536);

    for (int p = 0; p < kPatternCount; ++p) {
        EXPECT_EQ(patternTable[p][0], 1);
        EXPECT_EQ(patternTable[p][1], 8);
        for (int row = 0; row < 8; ++row) {
            const int expected = p == 0 ? 0 : p == 9 ? (row % 2 ? 0x55 : 0xAA) : 0xFF;
            EXPECT_EQ(patternTable[p][2 + row], expected) << p << " " << row;
        }
    }
    EXPECT_EQ(PatternOf(nullptr), patternTable[1]);
    UI_PALETTE odd = backgroundPalette;
    odd.values[3] = 15;
    EXPECT_EQ(PatternOf(&odd), patternTable[1]);
    EXPECT_EQ(PatternOf(&backgroundPalette), patternTable[12]);

    EXPECT_EQ(FontNumber(0x1002), 2);
    EXPECT_EQ(FontNumber(12), 2);
    EXPECT_EQ(FontNumber(0x1009), 9);
    const UI_FONT_SPEC f0 = FontSpec(0, 0);
    EXPECT_EQ(f0.size, 5);
    EXPECT_EQ(f0.height, 8);
    EXPECT_TRUE(f0.fixedPitch);
    EXPECT_EQ(f0.askHeight, 11);
    const UI_FONT_SPEC f2 = FontSpec(2, 1);
    EXPECT_EQ(f2.height, 16);
    EXPECT_FALSE(f2.fixedPitch);
    EXPECT_EQ(f2.askHeight, 16);
    EXPECT_EQ(FontSpec(7, 2).height, 18);  // fonts 5..9 copy font 2
    EXPECT_EQ(FontSpec(3, 2).askHeight, 15);
    EXPECT_EQ(FontSpec(4, 1).size, 12);
    std::int32_t w = 0, h = 0;
    CellSize(0, &w, &h);
    EXPECT_EQ(w * 100 + h, 723);
    CellSize(1, &w, &h);
    EXPECT_EQ(w * 100 + h, 927);
    CellSize(2, &w, &h);
    EXPECT_EQ(w * 100 + h, 1030);
}

TEST(CoreUiDisplayCells, RegionConversion) {
    RecordingDisplay display(1024, 768);
    Region r{1, 1, 3, 1};
    display.CellsToPixels(r, false, false);
    EXPECT_EQ(r, (Region{8, 18, 31, 29}));
    r = Region{1, 1, 3, 1};
    display.CellsToPixels(r, false, true);
    EXPECT_EQ(r, (Region{8, 16, 31, 31}));
    r = Region{-1, 0, -1, 0};
    display.CellsToPixels(r, false, true);
    EXPECT_EQ(r.left, 1016);
    EXPECT_EQ(r.right, 1023);
    // Mini-cells: tenths of a cell, size from the inclusive width.
    r = Region{5, 10, 24, 19};
    display.CellsToPixels(r, true, false);
    EXPECT_EQ(r, (Region{4, 16, 19, 31}));

    // Converted before: a one-line region gets a cell height less spacing.
    r = Region{8, 18, 31, 18};
    display.AdjustConverted(r, false);
    EXPECT_EQ(r, (Region{8, 18, 31, 29}));
    r = Region{8, 29, 31, 29};
    display.AdjustConverted(r, true);
    EXPECT_EQ(r, (Region{8, 18, 31, 29}));
    r = Region{100, 5, -8, 9};
    display.AdjustConverted(r, false);
    EXPECT_EQ(r.right, 1016);

    r = Region{8, 18, 31, 29};
    display.PixelsToCells(r, false);
    EXPECT_EQ(r, (Region{1, 1, 3, 1}));
    r = Region{4, 16, 19, 31};
    display.PixelsToCells(r, true);
    EXPECT_EQ(r, (Region{5, 10, 23, 19}));
}

TEST(CoreUiDisplayClip, ClipToScreenAndAreas) {
    RecordingDisplay display(100, 50);
    Region r;
    EXPECT_TRUE(display.ClipToScreen(r, nullptr, -5, -5, 200, 200));
    EXPECT_EQ(r, (Region{0, 0, 99, 49}));
    const Region clip{10, 10, 20, 20};
    EXPECT_TRUE(display.ClipToScreen(r, &clip, 0, 0, 15, 99));
    EXPECT_EQ(r, (Region{10, 10, 15, 20}));
    EXPECT_FALSE(display.ClipToScreen(r, &clip, 30, 0, 40, 5));
    EXPECT_FALSE(display.EllipseArea(r, 50, 20, 0, 5, nullptr));
    EXPECT_TRUE(display.EllipseArea(r, 50, 20, 3, 5, nullptr));
    EXPECT_EQ(r, (Region{47, 15, 53, 25}));
    EXPECT_TRUE(display.LineArea(r, 9, 8, 3, 4, 2, nullptr));
    EXPECT_EQ(r, (Region{3, 4, 11, 10}));
    const int points[] = {5, 9, 1, 3, 7, 2};
    EXPECT_FALSE(display.PolygonArea(r, 0, points, nullptr));
    EXPECT_TRUE(display.PolygonArea(r, 3, points, nullptr));
    EXPECT_EQ(r, (Region{1, 2, 7, 9}));
}

class CoreRecordingDisplayTest : public ::testing::Test {
protected:
    RecordingDisplay display{640, 480};
};

TEST_F(CoreRecordingDisplayTest, FixedMetrics) {
    EXPECT_EQ(display.installed, 1);
    EXPECT_EQ(display.isText, 0);
    EXPECT_EQ(display.cellWidth, 8);
    EXPECT_EQ(display.cellHeight, 16);
    EXPECT_EQ(display.preSpace, 2);
    EXPECT_EQ(display.postSpace, 2);
    EXPECT_EQ(display.miniNumX * 10, display.miniDenX);
    EXPECT_EQ(display.miniNumY * 10, display.miniDenY);
    EXPECT_EQ(display.TextWidth("Open", 2, 2), 32);
    EXPECT_EQ(display.TextWidth("~", 2, 2), 8);
    EXPECT_EQ(display.TextWidth("", 2, 0x1002), 0);
    EXPECT_EQ(display.TextHeight("", 2, 0x1002), 16);
    EXPECT_EQ(display.TextHeight("Open", 2, 12), 16);
    EXPECT_EQ(charWidthTable[2 * 256 + 'A'], 8);
    EXPECT_EQ(charWidthTable[0], 0);
    EXPECT_EQ(display.MapColor(nullptr, true), 0);
    EXPECT_EQ(display.MapColor(nullptr, false), 15);
    EXPECT_EQ(display.MapColor(&backgroundPalette, false), 3);
    ASSERT_NE(display.FirstRegion(), nullptr);
    EXPECT_EQ(display.FirstRegion()->screenID, kBackgroundScreen);
    EXPECT_EQ(display.FirstRegion()->region, (Region{0, 0, 639, 479}));
    EXPECT_EQ(display.Log(), "");
    EXPECT_EQ(display.Log(true),
              "TextWidth s=2 2 \"Open\"\nTextWidth s=2 2 \"\xB5\"\nTextWidth s=2 4098\n"
              "TextHeight s=2 4098\nTextHeight s=2 12 \"Open\"\nMapColor s=0 1\n"
              "MapColor s=0 0\nMapColor s=0 0 pal=12/0/3");
}

TEST_F(CoreRecordingDisplayTest, DrawingIsCutToTheScreensParts) {
    display.DefineRegion(2, 100, 100, 299, 199);
    display.DefineRegion(3, 200, 150, 399, 249);
    display.Clear();
    display.Rectangle(2, Region{90, 90, 309, 209}, &backgroundPalette, 1, true, false, nullptr);
    ASSERT_EQ(display.CountOf("Rectangle"), 1);
    const DisplayCall call = display.Calls("Rectangle")[0];
    EXPECT_EQ(call.Text(), "Rectangle s=2 90 90 309 209 1 1 0 pal=12/0/3");
    int area = 0;
    for (const Region& part : call.parts) {
        EXPECT_TRUE(part.InsideOf(Region{100, 100, 299, 199}));
        EXPECT_FALSE(part.Overlaps(Region{200, 150, 399, 249}));
        area += part.Width() * part.Height();
    }
    EXPECT_EQ(area, 200 * 100 - 100 * 50);
    // The whole-screen identifier draws once, clipped to the screen only.
    display.Line(kWholeScreen, -10, 5, 700, 5, nullptr, 1, true, nullptr);
    ASSERT_EQ(display.Calls("Line")[0].parts.size(), 1u);
    EXPECT_EQ(display.Calls("Line")[0].parts[0], (Region{0, 5, 639, 6}));
    // A screen nobody owns draws nowhere; an ellipse of radius 0 draws nothing.
    display.Ellipse(9, 10, 10, 0, 360, 5, 5, nullptr, true, false, nullptr);
    display.Ellipse(1, 10, 10, 0, 360, 0, 5, nullptr, true, false, nullptr);
    EXPECT_TRUE(display.Calls("Ellipse")[0].parts.empty());
    EXPECT_TRUE(display.Calls("Ellipse")[1].parts.empty());
}

TEST_F(CoreRecordingDisplayTest, TextAndImagesAreRecordedPrepared) {
    const Region clip{0, 0, 50, 50};
    display.DrawText(1, 4, 5, "1 ~m", &backgroundPalette, -1, false, false, &clip, 0x1002);
    EXPECT_EQ(display.Log(),
              "DrawText s=1 4 5 -1 0 0 4098 \"1 \xB5m\" pal=12/0/3 clip=(0,0,50,50)");
    EXPECT_EQ(display.Calls("DrawText")[0].parts, (std::vector<Region>{{4, 5, 36, 21}}));
    display.Clear();
    const std::int8_t pixels[9] = {1, 2, 3, 4, 5, 6, 7, 8, -1};
    display.PutImage(1, 10, 20, 9, 1, pixels, &backgroundPalette, nullptr, nullptr, nullptr);
    ASSERT_EQ(display.Calls().size(), 1u);
    EXPECT_EQ(display.Calls()[0].image,
              (std::vector<std::uint8_t>{0x12, 0x34, 0x56, 0x78, 0x30, 0, 0, 0}));
    EXPECT_EQ(display.Calls()[0].parts, (std::vector<Region>{{10, 20, 18, 20}}));
}

TEST_F(CoreRecordingDisplayTest, OwnershipXorRectangleAndCaret) {
    display.DefineRegion(2, 10, 10, 20, 20);
    display.DefineRegion(3, -1, 0, 640, 479);
    EXPECT_EQ(display.UI_REGION_LIST::Count(), 1);
    display.Clear();
    display.MoveXorRectangle(Region{1, 1, 5, 5}, Region{1, 1, 5, 5});
    EXPECT_EQ(display.Log(), "MoveXorRectangle s=0 1 1 5 5 1 1 5 5");
    display.Clear();
    display.MoveXorRectangle(Region{1, 1, 5, 5}, Region{2, 2, 6, 6});
    EXPECT_EQ(display.Log(),
              "MoveXorRectangle s=0 1 1 5 5 2 2 6 6\n"
              "Rectangle s=65535 1 1 5 5 1 0 1\n"
              "Rectangle s=65535 2 2 6 6 1 0 1");
    display.SetCaret(1, 5, 6, 2, 12);
    EXPECT_TRUE(display.caretShown);
    EXPECT_EQ(display.caretHeight, 12);
    display.PositionCaret(1, 640, 10);
    EXPECT_FALSE(display.caretShown);
    display.PositionCaret(2, 5, 5);
    EXPECT_FALSE(display.caretShown);
}

TEST_F(CoreRecordingDisplayTest, SetPaletteQueuesAWholeScreenRedisplay) {
    std::uint8_t grey[48];
    for (auto& v : grey) v = 32;
    display.SetPalette(grey);
    EXPECT_EQ(display.Colour(3), 128u + 128u * 256 + 128u * 65536);
    {
        UI_EVENT_MANAGER manager(&display);
        display.SetPalette(startPalette);
        UI_EVENT event;
        ASSERT_EQ(manager.Get(event, Q_NO_WAIT), 0);
        EXPECT_EQ(event.type, S_REDISPLAY_REGION);
        EXPECT_EQ(event.GetRegion(), (Region{0, 0, 639, 479}));
    }
    EXPECT_EQ(display.Colour(7), 192u + 192u * 256 + 192u * 65536);
}

TEST(CoreUiDisplayBase, BaseOperationsDoNothing) {
    UI_DISPLAY base(0, "Linux", "Qt");
    EXPECT_EQ(base.osName, "Linux");
    EXPECT_EQ(base.cellWidth, 1);
    EXPECT_EQ(base.preSpace, 2);
    EXPECT_EQ(base.miniDenY, 10);
    EXPECT_EQ(base.saveSlots[1].region, (Region{-1, -1, -1, -1}));
    EXPECT_EQ(base.Ready(), 1);
    EXPECT_EQ(base.TextWidth("x", 1, 1), 1);
    EXPECT_EQ(base.TextHeight("x", 1, 1), 1);
    EXPECT_EQ(base.LockRegion(1, Region{0, 0, 1, 1}), 0);
    EXPECT_EQ(base.ReleaseRegion(1), 0);
    EXPECT_EQ(base.PositionCaret(1, 0, 0), 1);
    EXPECT_EQ(base.MapColor(&backgroundPalette, true), 0);
    EXPECT_EQ(base.FirstRegion(), nullptr);
}
