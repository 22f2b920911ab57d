#include "platform/ui/surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace platform::ui;

namespace {

constexpr ColourRef kRed = MakeColourRef(255, 0, 0);
constexpr ColourRef kGreen = MakeColourRef(0, 255, 0);
constexpr ColourRef kBlue = MakeColourRef(0, 0, 255);
constexpr std::uint32_t kRedRgb = 0xFF0000;
constexpr std::uint32_t kGreenRgb = 0x00FF00;
constexpr std::uint32_t kBlueRgb = 0x0000FF;

// A store with a non-uniform background so that XOR damage shows.
std::unique_ptr<Surface> Noisy(int w = 40, int h = 30) {
    auto s = std::make_unique<Surface>(w, h);
    Canvas c(*s);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) c.SetPixel(x, y, MakeColourRef(x * 7, y * 5, (x * y) & 0xFF));
    }
    return s;
}

std::vector<std::size_t> Differences(const std::vector<std::uint32_t>& a,
                                     const std::vector<std::uint32_t>& b) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) out.push_back(i);
    }
    return out;
}

}  // namespace

TEST(SurfaceTest, XorLineTwiceRestoresAllButThePlainEndPixel) {
    auto s = Noisy();
    const auto before = s->Snapshot();
    for (int pass = 0; pass < 2; ++pass) {
        Canvas c(*s);
        c.Line(3, 4, 30, 17, kGreen, 1, RasterOp::xorPen);
        c.SetPixel(30, 17, kGreen);
    }
    const auto after = s->Snapshot();
    const auto diff = Differences(before, after);
    ASSERT_EQ(diff.size(), 1u);
    EXPECT_EQ(diff[0], static_cast<std::size_t>(17 * 40 + 30));
    EXPECT_EQ(s->PixelRgb(30, 17), kGreenRgb);
}

TEST(SurfaceTest, ThinLineLeavesOutItsLastPixel) {
    Surface s(10, 10);
    {
        Canvas c(s);
        c.Line(1, 1, 6, 1, kRed, 1, RasterOp::copy);
    }
    for (int x = 1; x < 6; ++x) EXPECT_EQ(s.PixelRgb(x, 1), kRedRgb) << x;
    EXPECT_EQ(s.PixelRgb(6, 1), 0u);
    EXPECT_EQ(s.PixelRgb(0, 1), 0u);
}

TEST(SurfaceTest, WideXorLineDrawsEachPixelOnce) {
    for (int width : {2, 3, 5}) {
        auto s = Noisy();
        const auto before = s->Snapshot();
        {
            Canvas c(*s);
            c.Line(5, 5, 25, 12, kBlue, width, RasterOp::xorPen);
        }
        const auto once = s->Snapshot();
        EXPECT_GT(Differences(before, once).size(), 20u * static_cast<std::size_t>(width) / 2)
            << width;
        {
            Canvas c(*s);
            c.Line(5, 5, 25, 12, kBlue, width, RasterOp::xorPen);
        }
        EXPECT_TRUE(Differences(before, s->Snapshot()).empty()) << width;
    }
}

TEST(SurfaceTest, ClipIsInclusiveAndEndsWithTheSession) {
    Surface s(12, 12);
    {
        Canvas c(s);
        const ClipBox clip{2, 3, 4, 5};
        c.SetClip(&clip);
        c.FillSolid(Rect{0, 0, 12, 12}, kRed, RasterOp::copy);
    }
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x <= 4 && y >= 3 && y <= 5;
            EXPECT_EQ(s.PixelRgb(x, y), inside ? kRedRgb : 0u) << x << "," << y;
        }
    }
    {
        Canvas c(s);  // a new session starts unclipped
        c.SetPixel(0, 0, kRed);
    }
    EXPECT_EQ(s.PixelRgb(0, 0), kRedRgb);
}

TEST(SurfaceTest, PatternIsAlignedToTheClientOrigin) {
    Surface s(16, 16);
    const PatternRows checker = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    {
        Canvas c(s);
        c.FillPattern(Rect{3, 5, 11, 13}, checker, kRed, kGreen, RasterOp::copy);
    }
    // 1-bits (x + y even) take the background colour, 0-bits the foreground, whatever the origin.
    for (int y = 5; y < 13; ++y) {
        for (int x = 3; x < 11; ++x)
            EXPECT_EQ(s.PixelRgb(x, y), ((x + y) % 2 == 0) ? kGreenRgb : kRedRgb) << x << "," << y;
    }
    EXPECT_EQ(s.PixelRgb(2, 5), 0u);
    EXPECT_EQ(s.PixelRgb(11, 5), 0u);
}

TEST(SurfaceTest, FocusRectInvertsDotsAndRemovesItselfWhenRedrawn) {
    auto s = Noisy();
    const auto before = s->Snapshot();
    {
        Canvas c(*s);
        c.FocusRect(Rect{4, 6, 14, 12});
    }
    const auto once = s->Snapshot();
    // (4, 6): x + y even, inverted; (5, 6) left alone; inside untouched.
    EXPECT_EQ(once[6 * 40 + 4] & 0xFFFFFF, ~before[6 * 40 + 4] & 0xFFFFFF);
    EXPECT_EQ(once[6 * 40 + 5], before[6 * 40 + 5]);
    EXPECT_EQ(once[8 * 40 + 8], before[8 * 40 + 8]);
    EXPECT_EQ(once[11 * 40 + 13] & 0xFFFFFF, ~before[11 * 40 + 13] & 0xFFFFFF);
    {
        Canvas c(*s);
        c.FocusRect(Rect{4, 6, 14, 12});
    }
    EXPECT_TRUE(Differences(before, s->Snapshot()).empty());
}

TEST(SurfaceTest, CopyAreaHandlesOverlapInBothDirections) {
    Surface s(20, 4);
    {
        Canvas c(s);
        for (int x = 0; x < 10; ++x) c.SetPixel(x, 1, MakeColourRef(x + 1, 0, 0));
        c.CopyArea(0, 1, 9, 1, 3, 1);  // to the right, overlapping
    }
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(s.PixelRgb(x + 3, 1), static_cast<std::uint32_t>(x + 1) << 16) << x;
    {
        Canvas c(s);
        for (int y = 0; y < 4; ++y) c.SetPixel(0, y, MakeColourRef(0, y + 1, 0));
        c.CopyArea(0, 0, 0, 2, 0, 1);  // downwards, overlapping
    }
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(s.PixelRgb(0, y + 1), static_cast<std::uint32_t>(y + 1) << 8) << y;
}

TEST(SurfaceTest, FourBitImageHighNibbleFirst) {
    Surface s(8, 4);
    ColourRef palette[16] = {};
    palette[1] = kRed;
    palette[2] = kGreen;
    palette[15] = kBlue;
    // 3 pixels wide, stride 4: row 0 = 1 2 15, row 1 = 15 1 2.
    const std::uint8_t bits[8] = {0x12, 0xF0, 0, 0, 0xF1, 0x20, 0, 0};
    {
        Canvas c(s);
        c.PutImage4(2, 1, 3, 2, bits, 4, palette);
    }
    EXPECT_EQ(s.PixelRgb(2, 1), kRedRgb);
    EXPECT_EQ(s.PixelRgb(3, 1), kGreenRgb);
    EXPECT_EQ(s.PixelRgb(4, 1), kBlueRgb);
    EXPECT_EQ(s.PixelRgb(2, 2), kBlueRgb);
    EXPECT_EQ(s.PixelRgb(3, 2), kRedRgb);
    EXPECT_EQ(s.PixelRgb(4, 2), kGreenRgb);
    EXPECT_EQ(s.PixelRgb(5, 1), 0u);
}

TEST(SurfaceTest, PolygonFillAndOutlineUndoUnderXor) {
    auto s = Noisy();
    const auto before = s->Snapshot();
    const Point pts[4] = {{5, 5}, {20, 5}, {20, 20}, {5, 20}};
    const PatternRows solid = {0, 0, 0, 0, 0, 0, 0, 0};
    {
        Canvas c(*s);
        c.FillPolygon(pts, 4, solid, kRed, kGreen, RasterOp::copy);
    }
    EXPECT_EQ(s->PixelRgb(12, 12), kRedRgb);
    EXPECT_EQ(s->PixelRgb(5, 5), kRedRgb);  // outline
    EXPECT_NE(s->PixelRgb(25, 12), kRedRgb);
    auto t = Noisy();
    for (int pass = 0; pass < 2; ++pass) {
        Canvas c(*t);
        c.FillPolygon(pts, 4, solid, kRed, kGreen, RasterOp::xorPen);
    }
    EXPECT_TRUE(Differences(before, t->Snapshot()).empty());
}

TEST(SurfaceTest, ArcGoesCounterClockwiseFromStartToEnd) {
    Surface s(60, 60);
    // Centre (30, 30), radius 20: from the bottom point round to the right-hand point.
    {
        Canvas c(s);
        c.Arc(Rect{10, 10, 51, 51}, Point{30, 50}, Point{50, 30}, kRed, RasterOp::copy);
    }
    int lowerRight = 0, elsewhere = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            if (s.PixelRgb(x, y) == 0) continue;
            if (x >= 29 && y >= 29) {
                ++lowerRight;
            } else {
                ++elsewhere;
            }
        }
    }
    EXPECT_GT(lowerRight, 20);
    EXPECT_EQ(elsewhere, 0);
}

TEST(SurfaceTest, TextIsOpaqueInItsBoxAndXorTextUndoes) {
    const FontHandle f = CreateFontByHeight(13, true);
    ASSERT_NE(f, 0u);
    const TextSize size = MeasureText(f, "Ag", 2);
    ASSERT_GT(size.width, 0);
    Surface s(60, 30);
    {
        Canvas c(s);
        c.Text(2, 3, size.width, size.height, f, "Ag", 2, kRed, kGreen, true, RasterOp::copy,
               false);
    }
    int red = 0, green = 0;
    for (int y = 3; y < 3 + size.height; ++y) {
        for (int x = 2; x < 2 + size.width; ++x) {
            red += s.PixelRgb(x, y) == kRedRgb;
            green += s.PixelRgb(x, y) == kGreenRgb;
        }
    }
    EXPECT_GT(red, 5);
    EXPECT_EQ(red + green, size.width * size.height);
    EXPECT_EQ(s.PixelRgb(1, 3), 0u);

    auto n = Noisy();
    const auto before = n->Snapshot();
    for (int pass = 0; pass < 2; ++pass) {
        Canvas c(*n);
        c.Text(2, 3, size.width, size.height, f, "Ag", 2, kRed, kGreen, false, RasterOp::xorPen,
               true);
    }
    EXPECT_TRUE(Differences(before, n->Snapshot()).empty());
    DeleteFont(f);
}

TEST(SurfaceTest, DirtyAreaIsReportedOncePerCleanToDirtyTurn) {
    Surface s(20, 20);
    int notices = 0;
    s.SetDirtyNotifier([&] { ++notices; });
    {
        Canvas c(s);
        c.SetPixel(3, 4, kRed);
    }
    {
        Canvas c(s);
        c.SetPixel(10, 12, kRed);
    }
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(s.TakeDirty(), (Rect{3, 4, 11, 13}));
    EXPECT_TRUE(s.TakeDirty().Empty());
    {
        Canvas c(s);
        c.SetPixel(0, 0, kRed);
    }
    EXPECT_EQ(notices, 2);
}

TEST(SurfaceTest, ResizeKeepsTheContent) {
    Surface s(10, 10);
    {
        Canvas c(s);
        c.SetPixel(9, 9, kRed);
    }
    s.Resize(20, 15);
    EXPECT_EQ(s.Width(), 20);
    EXPECT_EQ(s.PixelRgb(9, 9), kRedRgb);
    EXPECT_EQ(s.PixelRgb(19, 14), 0u);
}

TEST(SurfaceTest, IndexedTextWritesIndicesAboveTheGivenRow) {
    const FontHandle f = CreateFontByHeight(12, false);
    const TextSize size = MeasureText(f, "HI", 2);
    std::vector<std::uint8_t> mem(64 * 48, 7);
    Transform t;
    t.dx = 5;
    t.dy = 40;  // the box's lower edge: rows 40 - height .. 39
    DrawTextIndexed8(mem.data(), 64, 48, 64, f, "HI", 2, t, 200, 100, true, false);
    int text = 0, back = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t v = mem[y * 64 + x];
            const bool inBox = x >= 5 && x < 5 + size.width && y >= 40 - size.height && y < 40;
            if (!inBox) {
                EXPECT_EQ(v, 7) << x << "," << y;
                continue;
            }
            text += v == 200;
            back += v == 100;
        }
    }
    EXPECT_GT(text, 5);
    EXPECT_EQ(text + back, size.width * size.height);

    // XOR twice gives the memory back; a rotated box stays inside the memory without faults.
    std::vector<std::uint8_t> copy = mem;
    for (int pass = 0; pass < 2; ++pass)
        DrawTextIndexed8(mem.data(), 64, 48, 64, f, "HI", 2, t, 200, 100, false, true);
    EXPECT_EQ(mem, copy);
    Transform r{0, 1, -1, 0, 2, 2};
    DrawTextIndexed8(mem.data(), 64, 48, 64, f, "HI", 2, r, 9, 9, true, false);
    DeleteFont(f);
}
