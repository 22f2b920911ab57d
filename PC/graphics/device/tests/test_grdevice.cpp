// The drawing device on a memory display: opening and closing the image window with its stored
// placement, the palette, damage and the repaint requests, and the shapes with their flags.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/raster/raster.h"
#include "System/fatal.h"
#include "System/panelstate.h"

namespace {

using Sent = MemoryDisplay::Sent;

std::string FreshPanelFile() {
    std::string pattern = ::testing::TempDir() + "grdevice_XXXXXX";
    const char* dir = mkdtemp(pattern.data());
    return std::string(dir ? dir : ::testing::TempDir().c_str()) + "/panel.sta";
}

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(FreshPanelFile());
        display.SetRecording(true);
        device.Open();
        device.Flush();
        display.ClearRequests();
        device.SetMode(2);
        device.SetColor(9);
    }
    std::uint8_t Pixel(int x, int y) const { return display.Pixel(x, y); }
    int Count(std::uint8_t colour) const {
        int n = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) n += Pixel(x, y) == colour;
        return n;
    }
    // The rows (bottom to top) holding the colour.
    std::vector<int> Rows(std::uint8_t colour) const {
        std::vector<int> rows;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                if (Pixel(x, y) == colour) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
    int CountInRow(int y, std::uint8_t colour) const {
        int n = 0;
        for (int x = 0; x < 1024; ++x) n += Pixel(x, y) == colour;
        return n;
    }

    MemoryDisplay display;
    GrScreenDevice device{display};
};

TEST_F(DeviceTest, OpenMakesTheImageWindowBlackWithTheFixedColours) {
    MemoryDisplay fresh;
    fresh.SetRecording(true);
    GrScreenDevice opened(fresh);
    ASSERT_TRUE(opened.Open());
    ASSERT_FALSE(fresh.Requests().empty());
    EXPECT_EQ(fresh.Requests()[0], (Sent{785, 0, 0, 0, 0, 0}));
    EXPECT_STREQ(fresh.Title(), "Corvane Image");
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) ASSERT_EQ(fresh.Pixel(x, y), 254) << x << "," << y;
    EXPECT_EQ(opened.Mode(), 1);
    EXPECT_EQ(opened.Operation(), 0);
    EXPECT_EQ(opened.LinePattern(), 0xffff);
    EXPECT_EQ(opened.PenSize(), 1);
    const std::pair<int, RGBColor> fixed[] = {
        {0, {0, 0, 0}},         {240, {0, 0, 0}},   {241, {255, 0, 0}},   {242, {0, 255, 0}},
        {243, {255, 255, 255}}, {248, {255, 0, 0}}, {249, {0, 255, 255}}, {250, {0, 255, 0}},
        {251, {255, 0, 255}},   {252, {0, 0, 255}}, {253, {255, 255, 0}}, {254, {0, 0, 0}},
        {255, {255, 255, 255}},
    };
    for (const auto& [index, colour] : fixed)
        EXPECT_EQ(opened.GetPaletteEntry(index), colour) << index;
    EXPECT_EQ(fresh.Palette()[249].blue, 255);
    // The whole picture waits to be shown.
    EXPECT_TRUE(opened.Flush());
    EXPECT_EQ(fresh.Requests().back(), (Sent{786, MemoryDisplay::kWindow, 0, 0, 1023, 767}));
}

TEST_F(DeviceTest, PlacementIsStoredAtCloseAndUsedAtTheNextOpen) {
    display.Place(100, 50, 1);
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(display.Count(787), 1);
    EXPECT_EQ(display.Count(773), 1);
    EXPECT_FALSE(display.IsOpen());

    MemoryDisplay next;
    next.SetRecording(true);
    GrScreenDevice reopened(next);
    reopened.Open();
    EXPECT_EQ(next.Requests()[0], (Sent{785, 0, 100, 50, 1, 0}));
    next.Place(8, 9, 2);
    reopened.Close();
    Placement stored;
    ASSERT_TRUE(panelState.ReadNamedPlacement("Corvane Image", stored));
    EXPECT_EQ(stored.X, 8);
    EXPECT_FALSE(stored.State.Test(psfMin));
    EXPECT_TRUE(stored.State.Test(psfMax));
}

TEST_F(DeviceTest, AWindowThatCannotBeMadeEndsWithTheTitle) {
    MemoryDisplay refusing;
    refusing.FailCreate(true);
    GrScreenDevice failing(refusing);
    try {
        failing.Open();
        FAIL() << "no abort";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "Corvane Image");
    }
    EXPECT_STREQ(GrScreenDevice::TitleFor(19), "Series Orrin LRP Image");
}

TEST_F(DeviceTest, DamagesJoinIntoOneRepaintRequest) {
    EXPECT_FALSE(device.Flush());  // nothing damaged: nothing sent
    device.Damage(10, 10, 5, 20);  // x2 < x1: ignored
    EXPECT_FALSE(device.Flush());
    device.Damage(10, 20, 30, 40);
    device.Damage(100, 5, 110, 8);
    EXPECT_TRUE(device.Flush());
    EXPECT_EQ(display.Requests(),
              (std::vector<Sent>{{786, MemoryDisplay::kWindow, 10, 5, 110, 40}}));
    EXPECT_FALSE(device.Flush());
    // Drawing damages what it drew.
    device.Line(300, 200, 310, 190, 0);
    device.Flush();
    EXPECT_EQ(display.Requests().back(), (Sent{786, MemoryDisplay::kWindow, 300, 190, 310, 200}));
}

TEST_F(DeviceTest, GraphicColoursAreCountedFrom240) {
    device.SetGraphicColor(3, RGBColor{255, 255, 255});
    EXPECT_EQ(device.GetPaletteEntry(243), (RGBColor{255, 255, 255}));
    device.SetGraphicColor(250, RGBColor{1, 2, 3});
    EXPECT_EQ(device.GetPaletteEntry(250), (RGBColor{1, 2, 3}));
    EXPECT_EQ(device.GetGraphicColor(10), (RGBColor{1, 2, 3}));
    device.SetPaletteEntry(256, RGBColor{9, 9, 9});
    EXPECT_EQ(device.GetPaletteEntry(256), RGBColor{});
    EXPECT_EQ(device.GetPaletteEntry(-1), RGBColor{});
}

TEST_F(DeviceTest, ClearFillsWithTheBackgroundOfTheLayer) {
    // Outside the direct layer the fill obeys the pixel rule: the overlay's 240 replaces
    // graphics, the underlay's 254 replaces image pixels.
    struct Case {
        int mode, before, after;
    };
    const Case cases[] = {
        {0, 243, 240}, {0, 100, 100}, {1, 100, 254}, {1, 243, 243}, {2, 243, 254}};
    for (const Case& c : cases) {
        device.SetMode(c.mode);
        device.ClearAll(c.before);  // direct for the moment, whatever the layer
        EXPECT_EQ(device.Mode(), c.mode);
        EXPECT_EQ(Count(static_cast<std::uint8_t>(c.before)), 1024 * 768);
        device.SetColor(17);
        device.SetOperation(3);
        device.Clear(-1);
        EXPECT_EQ(Count(static_cast<std::uint8_t>(c.after)), 1024 * 768)
            << "mode " << c.mode << " over " << c.before;
        EXPECT_EQ(device.Color(), 17);
        EXPECT_EQ(device.Operation(), 3);
    }
}

TEST_F(DeviceTest, NoLastLeavesOutExactlyTheEndPoint) {
    struct Case {
        int x1, y1, x2, y2, flags, points;
    };
    const Case cases[] = {
        {10, 10, 20, 14, 0, 11},
        {10, 10, 20, 14, GrNoLast, 10},
        {10, 10, 13, 30, GrNoLast, 20},
        {5, 5, 5, 5, GrNoLast, 0},
        {5, 5, 5, 5, 0, 1},
        {50, 7, 40, 7, GrNoLast, 10},
        {10, 10, 20, 14, GrPattern | GrNoLast, 10},
    };
    for (const Case& c : cases) {
        device.ClearAll(0);
        device.SetColor(9);
        device.Line(c.x1, c.y1, c.x2, c.y2, c.flags);
        EXPECT_EQ(Count(9), c.points)
            << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " flags " << c.flags;
        std::vector<GrPoint> points;
        EXPECT_EQ(device.LinePoints(points, c.x1, c.y1, c.x2, c.y2, c.flags), c.points);
        EXPECT_EQ(static_cast<int>(points.size()), c.points);
    }
}

TEST_F(DeviceTest, ALineWithAnEndOutsideDrawsNothingWhileASpanIsCut) {
    device.Line(10, 10, 1030, 40, 0);
    EXPECT_EQ(Count(9), 0);
    device.Line(1000, 40, 1100, 40, 0);
    EXPECT_EQ(Count(9), 24);
    EXPECT_EQ(Pixel(1023, 40), 9);
}

TEST_F(DeviceTest, PatternsPickThePointsOfALine) {
    struct Case {
        std::uint16_t pattern;
        std::vector<int> drawn;  // offsets from the first point, of 16
    };
    const Case cases[] = {
        {0xAAAA, {1, 3, 5, 7, 9, 11, 13, 15}},
        {0x00FF, {0, 1, 2, 3, 4, 5, 6, 7}},
        {0x0001, {0}},
    };
    for (const Case& c : cases) {
        device.ClearAll(0);
        device.SetColor(9);
        device.SetLinePattern(c.pattern);
        device.Line(100, 100, 115, 100, GrPattern);
        std::vector<int> drawn;
        for (int i = 0; i < 16; ++i)
            if (Pixel(100 + i, 100) == 9) drawn.push_back(i);
        EXPECT_EQ(drawn, c.drawn) << std::hex << c.pattern;
    }
    // The pattern runs on past 16 points.
    device.ClearAll(0);
    device.SetLinePattern(0x0001);
    device.Line(0, 0, 40, 0, GrPattern);
    EXPECT_EQ(Pixel(16, 0), 9);
    EXPECT_EQ(Pixel(32, 0), 9);
    EXPECT_EQ(Count(9), 3);
}

TEST_F(DeviceTest, DashPatternsAreOffPointsThenOnPoints) {
    const std::tuple<int, int, std::uint16_t> cases[] = {
        {3, 1, 0xEEEE}, {2, 2, 0xCCCC}, {0, 0, 0xFFFF},
        {1, 1, 0xAAAA}, {8, 8, 0xFF00}, {10, 5, 0x7FE0},
    };
    for (const auto& [on, off, pattern] : cases) {
        device.SetDashPattern(on, off);
        EXPECT_EQ(device.LinePattern(), pattern) << on << "/" << off;
    }
}

TEST_F(DeviceTest, FilledPolygonsFillOnlyTheInteriorRows) {
    const GrPoint square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    device.Polygon(square, 4, GrFill);
    std::vector<int> expected;
    for (int y = 11; y <= 19; ++y) expected.push_back(y);
    EXPECT_EQ(Rows(9), expected);
    for (int y = 11; y <= 19; ++y) EXPECT_EQ(CountInRow(y, 9), 11) << y;

    // A triangle whose apex is a peak: one pair a row, no row at the apex or the base.
    device.ClearAll(0);
    device.SetColor(9);
    const GrPoint triangle[] = {{100, 100}, {140, 100}, {120, 120}};
    device.Polygon(triangle, 3, GrFill);
    const std::vector<int> rows = Rows(9);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), 101);
    EXPECT_EQ(rows.back(), 119);
    // A vertex passed monotonically counts once: the left side bends at (90, 150).
    device.ClearAll(0);
    device.SetColor(9);
    const GrPoint bent[] = {{100, 130}, {150, 130}, {150, 170}, {100, 170}, {90, 150}};
    device.Polygon(bent, 5, GrFill);
    EXPECT_EQ(CountInRow(150, 9), 61);
    // A valley at (120, 205) between two peaks: two runs on the rows above it.
    device.ClearAll(0);
    device.SetColor(9);
    const GrPoint valley[] = {{100, 200}, {140, 200}, {140, 220}, {120, 205}, {100, 220}};
    device.Polygon(valley, 5, GrFill);
    int runs = 0;
    for (int x = 99; x <= 141; ++x) runs += Pixel(x, 210) != 9 && Pixel(x + 1, 210) == 9;
    EXPECT_EQ(runs, 2);
}

TEST_F(DeviceTest, AFilledCombFillsEveryToothBeyondTenCrossingsARow) {
    std::vector<GrPoint> comb = {{0, 100}, {480, 100}, {480, 150}};
    for (int k = 11; k >= 0; --k) {
        const auto left = static_cast<std::int16_t>(40 * k + 10),
                   right = static_cast<std::int16_t>(40 * k + 30);
        comb.insert(comb.end(), {{right, 150}, {right, 200}, {left, 200}, {left, 150}});
    }
    comb.push_back({0, 150});
    device.Polygon(comb.data(), static_cast<std::int32_t>(comb.size()), GrFill);
    EXPECT_EQ(CountInRow(175, 9), 12 * 21);  // 24 crossings on the row
    EXPECT_EQ(CountInRow(125, 9), 481);
}

TEST_F(DeviceTest, PolylinesDrawSegmentsWithoutTheirEndsThenTheLastPoint) {
    const std::int16_t xs[] = {10, 20, 20};
    const std::int16_t ys[] = {10, 10, 20};
    device.PolylineXY(xs, ys, 3, 0);
    EXPECT_EQ(Count(9), 21);  // 10 + 10 + the final point
    EXPECT_EQ(Pixel(20, 20), 9);
    device.ClearAll(0);
    device.SetColor(9);
    device.PolylineXY(xs, ys, 3, GrClosed);
    EXPECT_EQ(Pixel(10, 10), 9);
    EXPECT_EQ(Pixel(15, 15), 9);  // the closing diagonal
    EXPECT_EQ(Count(9), 30);
    device.ClearAll(0);
    device.SetColor(9);
    device.PolylineXY(xs, ys, 0, 0);
    EXPECT_EQ(Count(9), 0);
}

TEST_F(DeviceTest, RectanglesAndEllipses) {
    device.Rectangle(10, 10, 20, 15, 0);
    EXPECT_EQ(Count(9), 2 * 11 + 2 * 4);
    device.ClearAll(0);
    device.SetColor(9);
    device.Rectangle(10, 10, 20, 15, GrFill);
    EXPECT_EQ(Count(9), 11 * 6);

    device.ClearAll(0);
    device.SetColor(9);
    device.Ellipse(200, 200, 10, 0, 0);  // only the first step: the centre
    EXPECT_EQ(Count(9), 1);
    device.Ellipse(300, 300, 10, 0, GrFill);
    EXPECT_EQ(Count(9), 2);
    device.ClearAll(0);
    device.SetColor(9);
    device.Circle(500, 400, 20, 0);
    EXPECT_EQ(Pixel(500, 420), 9);
    EXPECT_EQ(Pixel(500, 380), 9);
    EXPECT_EQ(Pixel(520, 400), 9);
    EXPECT_EQ(Pixel(480, 400), 9);
    EXPECT_EQ(Pixel(500, 400), 0);
    std::vector<GrPoint> points;
    const int n = device.EllipsePoints(points, 500, 400, 20, 20);
    EXPECT_EQ(n % 4, 0);
    for (const GrPoint& p : points) EXPECT_EQ(Pixel(p.x, p.y), 9) << p.x << "," << p.y;
}

TEST_F(DeviceTest, GlyphsDamageTheirCell) {
    std::uint16_t glyph[16] = {};
    glyph[0] = 1;
    device.SetBackground(240);
    device.SetColor(243);
    device.Glyph(100, 100, glyph, 1, 0);
    device.Flush();
    EXPECT_EQ(display.Requests().back(), (Sent{786, MemoryDisplay::kWindow, 100, 100, 111, 115}));
    EXPECT_EQ(Pixel(100, 100), 243);
    device.Glyph(300, 100, glyph, 1, 90);
    device.Flush();
    EXPECT_EQ(display.Requests().back(), (Sent{786, MemoryDisplay::kWindow, 284, 100, 299, 111}));
    EXPECT_EQ(Pixel(299, 100), 243);
}

TEST_F(DeviceTest, SamplesGoIntoRowsAndBlocks) {
    const std::int16_t samples[4] = {0, 100, -100, 0};
    device.SamplesToBlock(10, 10, samples, 2, 2, 1 << 16);
    EXPECT_EQ(Pixel(10, 10), 120);
    EXPECT_EQ(Pixel(11, 10), 220);
    EXPECT_EQ(Pixel(10, 11), 20);
    device.SamplesToSquare(20, 10, samples, 2, 1 << 16);
    EXPECT_EQ(Pixel(20, 11), 20);
    device.Flush();
    EXPECT_EQ(display.Requests().back(), (Sent{786, MemoryDisplay::kWindow, 10, 10, 21, 11}));
}

TEST_F(DeviceTest, EraseUsesTheLayerBackground) {
    device.SetMode(0);
    device.SetColor(243);
    device.Rectangle(0, 0, 9, 9, GrFill);
    device.EraseRect(0, 0, 4, 9);
    EXPECT_EQ(Pixel(0, 0), 240);
    EXPECT_EQ(Pixel(5, 0), 243);
    EXPECT_EQ(device.Color(), 243);
}

}  // namespace
