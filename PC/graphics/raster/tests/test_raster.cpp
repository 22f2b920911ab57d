// The raster routines on a frame buffer of their own (with spare rows around it, so that a
// write outside the picture would show): the pixel rule of every layer and operation, line and
// span end and edge rules, glyph rows and the sample conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PC/graphics/device/plotaxes.h"
#include "PC/graphics/raster/raster.h"

namespace {

constexpr int kW = 1024, kH = 768, kSpare = 32;

class RasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        memory.assign(static_cast<std::size_t>(kH + 2 * kSpare) * kW, 7);
        rasterState = RasterState{};
        rasterState.frameBuffer = memory.data() + kSpare * kW;
        std::memset(rasterState.frameBuffer, 0, static_cast<std::size_t>(kW) * kH);
        rasterState.mode = rmDirect;
        rasterState.operation = roReplace;
        rasterState.colour = 9;
    }
    std::uint8_t& At(int x, int y) { return rasterState.frameBuffer[(kH - 1 - y) * kW + x]; }
    // Pixels of the picture that hold the colour.
    int Count(std::uint8_t colour) {
        int n = 0;
        for (int i = 0; i < kW * kH; ++i) n += rasterState.frameBuffer[i] == colour;
        return n;
    }
    // The spare rows are untouched.
    bool SpareClean() {
        for (int i = 0; i < kSpare * kW; ++i)
            if (memory[i] != 7 || memory[memory.size() - 1 - i] != 7) return false;
        return true;
    }
    std::vector<std::uint8_t> memory;
};

// (mode, operation, old pixel, colour) -> new pixel; cases at both sides of the graphic range.
struct RuleCase {
    int mode, operation, p, c, expected;
};

TEST(PixelRule, EveryLayerAndOperationCombinesAsTabled) {
    const RuleCase cases[] = {
        // direct
        {2, 0, 17, 100, 100},
        {2, 1, 0x11, 0x22, 0x33},
        {2, 2, 0x33, 0x21, 0x21},
        {2, 3, 0x33, 0x21, 0x12},
        {2, 0, 242, 5, 5},
        // underlay: graphics 241..244 stay, 240 and image pixels are filled
        {1, 0, 241, 50, 241},
        {1, 0, 244, 50, 244},
        {1, 0, 240, 50, 50},
        {1, 0, 100, 50, 50},
        {1, 0, 245, 50, 50},
        {1, 1, 240, 50, 50},
        {1, 1, 242, 50, 242},
        {1, 1, 0x10, 0x01, 0x11},
        {1, 2, 240, 50, 240},
        {1, 2, 243, 1, 243},
        {1, 2, 0x33, 0x0F, 0x03},
        {1, 3, 240, 50, 50},
        {1, 3, 241, 50, 241},
        {1, 3, 0x33, 0x0F, 0x3C},
        // overlay: graphics replace images; 240 erases graphics and leaves images alone
        {0, 0, 242, 100, 100},
        {0, 0, 100, 243, 243},
        {0, 0, 100, 240, 100},
        {0, 0, 243, 240, 240},
        {0, 1, 241, 242, 243},
        {0, 1, 100, 241, 241},
        {0, 1, 100, 240, 100},
        {0, 2, 243, 241, 241},
        {0, 2, 242, 241, 240},
        {0, 2, 100, 241, 100},
        {0, 3, 243, 241, 242},
        {0, 3, 241, 241, 240},
        {0, 3, 100, 242, 242},
        {0, 3, 100, 240, 100},
        // unknown pairs write nothing
        {3, 0, 17, 100, 17},
        {0, 4, 17, 100, 17},
        {-1, 0, 17, 100, 17},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(PixelRule(c.mode, c.operation, static_cast<std::uint8_t>(c.p),
                            static_cast<std::uint8_t>(c.c)),
                  c.expected)
            << "mode " << c.mode << " op " << c.operation << " p " << c.p << " c " << c.c;
}

TEST_F(RasterTest, PutPixelAppliesTheRuleOfTheCurrentPair) {
    // Every pair through PutPixel, over an image pixel and over a graphic pixel.
    for (int mode = 0; mode <= 2; ++mode)
        for (int op = 0; op <= 3; ++op)
            for (const int old : {100, 240, 242}) {
                At(5, 5) = static_cast<std::uint8_t>(old);
                rasterState.mode = mode;
                rasterState.operation = op;
                rasterState.colour = 241;
                PutPixel(5, 5);
                EXPECT_EQ(At(5, 5), PixelRule(mode, op, static_cast<std::uint8_t>(old), 241))
                    << mode << "/" << op << " over " << old;
            }
}

TEST_F(RasterTest, PixelAddressClampsIntoThePicture) {
    EXPECT_EQ(PixelAddress(-5, 900), rasterState.frameBuffer);
    EXPECT_EQ(PixelAddress(2000, -3), rasterState.frameBuffer + (kH - 1) * kW + kW - 1);
    EXPECT_EQ(PixelAddress(3, 1), rasterState.frameBuffer + (kH - 2) * kW + 3);
}

struct LineCase {
    const char* name;
    int x1, y1, x2, y2;
    bool last;
    int pixels;
};

TEST_F(RasterTest, LinesAndSpansFollowTheirEndAndEdgeRules) {
    const LineCase cases[] = {
        {"diagonal with last", 10, 10, 20, 15, true, 11},
        {"diagonal without last", 10, 10, 20, 15, false, 10},
        {"steep without last", 10, 10, 13, 30, false, 20},
        {"one end outside", 10, 10, 1030, 20, true, 0},
        {"one end below", 10, 10, 20, -1, true, 0},
        {"span cut at the right edge", 1000, 5, 1100, 5, true, 24},
        {"span with its left end outside", -5, 5, 10, 5, true, 0},
        {"span right to left without last", 20, 5, 10, 5, false, 10},
        {"equal ends without last", 10, 5, 10, 5, false, 0},
        {"equal ends with last", 10, 5, 10, 5, true, 1},
        {"vertical without last", 3, 10, 3, 20, false, 10},
        {"vertical leaving the top", 3, 700, 3, 800, true, 0},
    };
    for (const LineCase& c : cases) {
        SetUp();
        RasterLine(c.x1, c.y1, c.x2, c.y2, c.last);
        EXPECT_EQ(Count(9), c.pixels) << c.name;
        EXPECT_TRUE(SpareClean()) << c.name;
    }
}

TEST_F(RasterTest, LineStartsAtTheFirstPointAndLeavesOutTheLast) {
    RasterLine(10, 10, 20, 15, false);
    EXPECT_EQ(At(10, 10), 9);
    EXPECT_EQ(At(20, 15), 0);
    RasterLine(10, 10, 20, 15, true);
    EXPECT_EQ(At(20, 15), 9);
}

TEST_F(RasterTest, LineCopiesWalkTheLinePixels) {
    for (int x = 0; x < 11; ++x) At(10 + x, 10 + x) = static_cast<std::uint8_t>(x + 1);
    std::uint8_t out[16] = {};
    EXPECT_EQ(ReadLinePixels(out, 10, 10, 20, 20, false), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], i + 1);
    EXPECT_EQ(out[10], 0);
    const std::uint8_t in[4] = {241, 242, 243, 244};
    rasterState.mode = rmOverlay;  // the rule is not used
    EXPECT_EQ(WriteLinePixels(in, 0, 0, 3, 0, true), 4);
    EXPECT_EQ(At(3, 0), 244);
    EXPECT_EQ(ReadLinePixels(out, 0, 0, 2000, 3, true), 0);
}

TEST_F(RasterTest, SpansCopyAndCutAtTheRightEdge) {
    const std::uint8_t in[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    WriteSpan(in, 1020, 0, 8);
    EXPECT_EQ(At(1023, 0), 4);
    EXPECT_TRUE(SpareClean());
    std::uint8_t out[8] = {};
    ReadSpan(out, 1020, 0, 8);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(out[4], 0);
    WriteSpan(in, -1, 3, 8);
    EXPECT_EQ(Count(1), 1);
}

TEST_F(RasterTest, GlyphsTurnAndDrawInBothColours) {
    std::uint16_t glyph[16] = {};
    glyph[0] = 0x0001;  // row 0, leftmost pixel
    glyph[2] = 0x0800;  // row 2, bit 11
    std::uint16_t turned[16];
    RotateGlyph16(turned, glyph, 90);
    EXPECT_EQ(turned[0], 0x8000);   // bit 0 of row 0 -> row 0, bit 15
    EXPECT_EQ(turned[11], 0x2000);  // bit 11 of row 2 -> row 11, bit 13
    std::uint16_t untouched[16] = {0xAAAA};
    RotateGlyph16(untouched, glyph, 180);
    EXPECT_EQ(untouched[0], 0xAAAA);

    rasterState.background = 240;
    rasterState.colour = 243;
    DrawGlyphBits(100, 100, 12, 16, glyph, 1);
    EXPECT_EQ(At(100, 100), 243);
    EXPECT_EQ(At(101, 100), 240);
    EXPECT_EQ(At(111, 102), 243);
    EXPECT_EQ(At(112, 102), 0);  // beyond the cell width
    // Scaled through the rule: 2 x 2 blocks.
    rasterState.mode = rmOverlay;
    DrawGlyphBits(200, 200, 12, 16, glyph, 2);
    EXPECT_EQ(At(201, 201), 243);
    EXPECT_EQ(At(202, 200), 0);  // the overlay's background leaves the image alone
    EXPECT_EQ(rasterState.colour, 243);
}

TEST(SampleConversion, BaselineGivesTheMiddleColourAndLargeDeviationsTheEnds) {
    const std::int16_t samples[5] = {500, 500, 30000, -30000, 501};
    std::uint8_t out[5];
    LineToColorIndex(out, samples, 5, 500, 0, 1 << 16);
    EXPECT_EQ(out[0], 120);
    EXPECT_EQ(out[2], 239);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[4], 121);
    // A sloped baseline through the samples keeps them all at 120.
    std::int16_t ramp[100];
    for (int i = 0; i < 100; ++i) ramp[i] = static_cast<std::int16_t>(i * 10);
    std::uint8_t line[100];
    LineToColorIndex(line, ramp, 100, 495, 1000, 1 << 16);
    for (int i = 5; i < 95; ++i) EXPECT_NEAR(line[i], 120, 1) << i;
}

TEST_F(RasterTest, BlockRowsGoUpward) {
    const std::int16_t block[4] = {0, 100, -100, 30000};
    BlockToColorIndex(PixelAddress(10, 10), block, 2, 1 << 16);
    EXPECT_EQ(At(10, 10), 120);
    EXPECT_EQ(At(11, 10), 220);
    EXPECT_EQ(At(10, 11), 20);
    EXPECT_EQ(At(11, 11), 239);
}

TEST_F(RasterTest, EqualisingAConstantBlockGivesOneColour) {
    std::vector<std::int16_t> block(128 * 128, 1234);
    std::vector<std::int32_t> histogram(256, 0);
    EqualizedBlockToDisplay(block.data(), 128, histogram.data(), 256, PixelAddress(0, 0));
    const std::uint8_t colour = At(0, 0);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) ASSERT_EQ(At(x, y), colour) << x << "," << y;
    EXPECT_LT(colour, 240);
    EXPECT_TRUE(SpareClean());
}

TEST_F(RasterTest, EqualisingARampSpreadsOverTheImageColoursInSignalOrder) {
    std::vector<std::int16_t> block(128 * 128);
    for (int i = 0; i < 128 * 128; ++i) block[i] = static_cast<std::int16_t>(i * 4 - 32768);
    std::vector<std::int32_t> histogram(1024, 0);
    EqualizedBlockToDisplay(block.data(), 128, histogram.data(), 1024, PixelAddress(0, 0));
    EXPECT_LT(At(0, 0), 10);       // the most negative samples
    EXPECT_GT(At(127, 127), 225);  // the most positive
    EXPECT_LE(At(127, 127), 239);
    for (int y = 0; y < 128; ++y)
        for (int x = 1; x < 128; ++x) ASSERT_LE(At(x - 1, y), At(x, y));
}

}  // namespace

namespace {

// A surface line across the left half of the window: 512 samples over columns 0..511.
struct SurfaceFixture {
    std::vector<std::uint8_t> last = std::vector<std::uint8_t>(1024, 255);
    std::vector<std::int16_t> low = std::vector<std::int16_t>(1024, 0);
    std::vector<std::int16_t> high = std::vector<std::int16_t>(1024, 0);
    std::vector<std::int16_t> samples = std::vector<std::int16_t>(512, 0);
    std::vector<std::uint8_t> colours = std::vector<std::uint8_t>(512, 200);

    SurfaceLine Line(std::int16_t baseRow, bool shade) {
        SurfaceLine s;
        s.a0 = s.a1 = baseRow;
        s.b0 = 0;
        s.b1 = 1024;
        s.n = 512;
        s.samples = samples.data();
        s.previous = samples.data();
        s.colours = colours.data();
        s.lastColour = last.data();
        s.lowHorizon = low.data();
        s.highHorizon = high.data();
        s.columns = 1024;
        s.shade = shade;
        s.lightZ = 100 * 1024;  // straight down on a flat surface: colour 100
        s.sqrtTable = SqrtTable1024();
        return s;
    }
};

TEST_F(RasterTest, SurfaceLinesDrawOnlyAboveTheHorizon) {
    SurfaceFixture f;
    DrawSurfaceLine(f.Line(200, true));  // row 100, first line: every column drawn once
    for (int x = 0; x < 512; ++x) ASSERT_EQ(At(x, 100), 100) << x;
    EXPECT_EQ(Count(100), 512);
    EXPECT_EQ(f.last[511], 100);
    EXPECT_EQ(f.last[512], 255);

    DrawSurfaceLine(f.Line(180, true));  // row 90, below the horizon: hidden
    EXPECT_EQ(Count(100), 512);
    EXPECT_EQ(f.low[0], 90);
    EXPECT_EQ(f.high[0], 100);

    // Row 110 in colour 200: the ten rows of the rise are filled, the colour stepping as over
    // the twenty rows from the low horizon (90), so the top one shows 150.
    DrawSurfaceLine(f.Line(220, false));
    EXPECT_EQ(At(0, 110), 150);
    EXPECT_EQ(f.last[0], 200);
    for (int y = 101; y < 110; ++y) {
        EXPECT_GT(At(0, y), 100) << y;
        EXPECT_LE(At(0, y), At(0, y + 1)) << y;
    }
    EXPECT_EQ(f.high[0], 110);
    EXPECT_TRUE(SpareClean());
}

TEST_F(RasterTest, ShadedSurfaceColoursStayImageColours) {
    SurfaceFixture f;
    for (int i = 0; i < 512; ++i) f.samples[i] = static_cast<std::int16_t>((i % 7) * 9000 - 27000);
    SurfaceLine s = f.Line(600, true);
    s.lightX = 30000;
    s.lightY = -30000;
    s.lightZ = 2000000;
    s.angle = 60;
    DrawSurfaceLine(s);
    EXPECT_GT(kW * kH - Count(0), 0);
    for (int i = 0; i < kW * kH; ++i) ASSERT_LT(rasterState.frameBuffer[i], 240) << i;
    EXPECT_TRUE(SpareClean());
}

}  // namespace
