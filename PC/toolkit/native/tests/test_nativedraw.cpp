// The drawing requests on the screen window's backing store.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PC/toolkit/native/nativedraw.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "platform/ui/font.h"
#include "platform/ui/surface.h"

namespace pui = platform::ui;
using namespace tkt;

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRedRef = 0x0000FF;  // a colour value: red in the low byte
constexpr std::uint32_t kRedRgb = 0xFF0000;

const std::uint8_t kSolid[10] = {1, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const std::uint8_t kClear[10] = {1, 8, 0, 0, 0, 0, 0, 0, 0, 0};
const std::uint8_t kChecker[10] = {1, 8, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

RequestClip NoClip() { return RequestClip{}; }
RequestClip Clip(int l, int t, int r, int b) { return RequestClip{1, l, t, r, b}; }

class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen = MakeScreen(0, 0, 200, 150);
        ASSERT_NE(screen, nullptr);
        store = screen->DrawSurface();
        ASSERT_NE(store, nullptr);
        // A background that shows XOR damage.
        pui::Canvas c(*store);
        for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < 200; ++x)
                c.SetPixel(x, y, pui::MakeColourRef(x, y, (x * 3 + y) & 0xFF));
        }
    }
    void TearDown() override {
        store.reset();
        Destroy(screen);
    }
    int Send(RequestRecord& r) {
        r.window = screen->Handle();
        return DisplayRequest(&r);
    }
    LineRecord Line(int x1, int y1, int x2, int y2, std::uint32_t colour, int width, bool xorMode) {
        LineRecord r;
        r.code = DR_LINE;
        r.x1 = x1;
        r.y1 = y1;
        r.x2 = x2;
        r.y2 = y2;
        r.colour = colour;
        r.width = width;
        r.xorMode = xorMode;
        return r;
    }
    EllipseRecord Ellipse(int s, int e, int rx, int ry, bool fill) {
        EllipseRecord r;
        r.code = DR_ELLIPSE;
        r.centreX = 100;
        r.centreY = 75;
        r.startAngle = s;
        r.endAngle = e;
        r.radiusX = rx;
        r.radiusY = ry;
        r.colour = kRedRef;
        r.backColour = 0;
        r.fill = fill;
        r.pattern = fill ? kClear + 0 : nullptr;  // 0-bits: the colour
        return r;
    }
    std::vector<std::size_t> Changed(const std::vector<std::uint32_t>& before) const {
        const auto now = store->Snapshot();
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i] != before[i]) out.push_back(i);
        }
        return out;
    }
    ScreenWindow* screen = nullptr;
    std::shared_ptr<pui::Surface> store;
};

}  // namespace

TEST_F(DrawTest, XorLineTwiceLeavesOnlyThePlainEndPixel) {
    const auto before = store->Snapshot();
    for (int pass = 0; pass < 2; ++pass) {
        LineRecord r = Line(10, 10, 150, 90, kWhite, 1, true);
        r.clip = NoClip();
        Send(r);
    }
    const auto diff = Changed(before);
    ASSERT_EQ(diff.size(), 1u);
    EXPECT_EQ(diff[0], static_cast<std::size_t>(90 * 200 + 150));
    EXPECT_EQ(store->PixelRgb(150, 90), kWhite);
}

TEST_F(DrawTest, ClipIsInclusive) {
    LineRecord r = Line(0, 20, 199, 20, kRedRef, 1, false);
    r.clip = Clip(30, 0, 40, 149);
    Send(r);
    EXPECT_EQ(store->PixelRgb(30, 20), kRedRgb);
    EXPECT_EQ(store->PixelRgb(40, 20), kRedRgb);
    EXPECT_NE(store->PixelRgb(29, 20), kRedRgb);
    EXPECT_NE(store->PixelRgb(41, 20), kRedRgb);
}

TEST_F(DrawTest, FrameWidthThreeThenFillInside) {
    RectangleRecord r;
    r.code = DR_RECTANGLE;
    r.left = 10;
    r.top = 10;
    r.right = 29;
    r.bottom = 24;
    r.colour = kRedRef;
    r.backColour = 0xFF0000;  // blue
    r.frameWidth = 3;
    r.fill = 1;
    r.pattern = kClear;  // all 0-bits: the colour
    Send(r);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(store->PixelRgb(10 + i, 15), kRedRgb) << i;
        EXPECT_EQ(store->PixelRgb(29 - i, 15), kRedRgb) << i;
    }
    EXPECT_EQ(store->PixelRgb(15, 13), kRedRgb);  // inside, filled
    EXPECT_NE(store->PixelRgb(30, 15), kRedRgb);
    EXPECT_NE(store->PixelRgb(15, 25), kRedRgb);

    r.frameWidth = 0;  // no frame: only the fill, with the pattern aligned to the client origin
    r.left = 50;
    r.right = 57;
    r.top = 50;
    r.bottom = 57;
    r.pattern = kChecker;
    Send(r);
    EXPECT_EQ(store->PixelRgb(50, 50), 0x0000FFu);  // 1-bit: the background colour (blue)
    EXPECT_EQ(store->PixelRgb(51, 50), kRedRgb);
}

TEST_F(DrawTest, FocusStyleFrameRemovesItself) {
    const auto before = store->Snapshot();
    RectangleRecord r;
    r.code = DR_RECTANGLE;
    r.left = 20;
    r.top = 30;
    r.right = 80;
    r.bottom = 60;
    r.frameWidth = 1;
    r.focusStyle = 1;
    Send(r);
    EXPECT_FALSE(Changed(before).empty());
    Send(r);
    EXPECT_TRUE(Changed(before).empty());
}

TEST_F(DrawTest, EllipseFromMinus90To0DrawsTheLowerRightQuarter) {
    EllipseRecord r = Ellipse(-90, 0, 40, 30, false);
    const auto before = store->Snapshot();
    Send(r);
    EXPECT_EQ(r.startAngle, 270);
    EXPECT_EQ(r.endAngle, 360);
    const auto diff = Changed(before);
    ASSERT_GT(diff.size(), 30u);
    for (std::size_t i : diff) {
        const int x = static_cast<int>(i % 200);
        const int y = static_cast<int>(i / 200);
        EXPECT_GE(x, 99) << x << "," << y;
        EXPECT_GE(y, 74) << x << "," << y;
    }
}

TEST_F(DrawTest, RadiusZeroDrawsNothingAndFullTurnDrawsTheWholeOutline) {
    const auto before = store->Snapshot();
    EllipseRecord zero = Ellipse(0, 360, 0, 20, true);
    Send(zero);
    EXPECT_TRUE(Changed(before).empty());
    EllipseRecord full = Ellipse(0, 360, 40, 30, false);
    Send(full);
    int quadrants[4] = {};
    for (std::size_t i : Changed(before)) {
        const int x = static_cast<int>(i % 200);
        const int y = static_cast<int>(i / 200);
        quadrants[(x >= 100 ? 1 : 0) + (y >= 75 ? 2 : 0)]++;
    }
    for (int q : quadrants) EXPECT_GT(q, 10);
    EXPECT_NE(store->PixelRgb(100, 75), kRedRgb);  // an outline only
}

TEST_F(DrawTest, FilledPieStaysInItsQuarter) {
    EllipseRecord pie = Ellipse(0, 90, 40, 30, true);
    Send(pie);
    EXPECT_EQ(store->PixelRgb(115, 65), kRedRgb);  // upper right, inside
    EXPECT_NE(store->PixelRgb(85, 85), kRedRgb);   // lower left
}

TEST_F(DrawTest, EllipsePointsFromTheSineTable) {
    EXPECT_EQ(kEllipseSineTable[0], 0);
    EXPECT_EQ(kEllipseSineTable[1], 871);
    EXPECT_EQ(kEllipseSineTable[9], 7071);
    EXPECT_EQ(kEllipseSineTable[18], 10000);
    EXPECT_EQ(EllipsePoint(0, 100, 100, 50, 40), (pui::Point{150, 100}));
    EXPECT_EQ(EllipsePoint(45, 100, 100, 50, 40), (pui::Point{135, 72}));
    EXPECT_EQ(EllipsePoint(90, 100, 100, 50, 40), (pui::Point{100, 60}));
    EXPECT_EQ(EllipsePoint(135, 100, 100, 50, 40), (pui::Point{65, 72}));
    EXPECT_EQ(EllipsePoint(270, 100, 100, 50, 40), (pui::Point{100, 140}));
    // 359: T[(359 - 270) / 5] = T[17] = 9962; T[(360 - 359) / 5] = T[0].
    EXPECT_EQ(EllipsePoint(359, 100, 100, 50, 40), (pui::Point{149, 100}));
    std::int32_t s = -450, e = -20;
    NormaliseEllipseAngles(s, e);
    EXPECT_EQ(s, 270);
    EXPECT_EQ(e, 340);
    s = 400;
    e = 725;
    NormaliseEllipseAngles(s, e);
    EXPECT_EQ(s, 40);
    EXPECT_EQ(e, 5);
}

TEST(RotationTest, MatricesOfTheRightAngles) {
    const pui::Transform t0 = RotationTransform(0, 3, 4);
    EXPECT_EQ(t0.m11, 1);
    EXPECT_EQ(t0.m12, 0);
    EXPECT_TRUE(std::signbit(t0.m21));
    EXPECT_EQ(t0.m22, 1);
    EXPECT_EQ(t0.dx, 3);
    EXPECT_EQ(t0.dy, 4);
    const pui::Transform t90 = RotationTransform(90, 0, 0);
    EXPECT_EQ(t90.m11, 0);
    EXPECT_EQ(t90.m12, 1);
    EXPECT_EQ(t90.m21, -1);
    EXPECT_EQ(t90.m22, 0);
    const pui::Transform t180 = RotationTransform(180, 0, 0);
    EXPECT_EQ(t180.m11, -1);
    EXPECT_EQ(t180.m22, -1);
    const pui::Transform t270 = RotationTransform(270, 0, 0);
    EXPECT_EQ(t270.m12, -1);
    EXPECT_EQ(t270.m21, 1);
    const pui::Transform t30 = RotationTransform(30, 0, 0);
    EXPECT_NEAR(t30.m11, std::sqrt(3.0) / 2, 1e-12);
    EXPECT_NEAR(t30.m12, 0.5, 1e-12);
    EXPECT_NEAR(t30.m21, -0.5, 1e-12);
}

TEST_F(DrawTest, DrawingOverTheCaretLeavesItIntact) {
    CaretRecord c;
    c.code = DR_CARET;
    c.show = 1;
    c.x = 60;
    c.y = 40;
    c.width = 2;
    c.height = 10;
    const auto before = store->Snapshot();
    Send(c);
    EXPECT_TRUE(screen->CaretShown());
    const auto withCaret = store->Snapshot();
    EXPECT_EQ(withCaret[45 * 200 + 60] & 0xFFFFFF, ~before[45 * 200 + 60] & 0xFFFFFF);
    // A line right through the caret.
    LineRecord l = Line(50, 45, 80, 45, kRedRef, 1, false);
    Send(l);
    const auto drawn = store->Snapshot();
    EXPECT_EQ(drawn[45 * 200 + 60] & 0xFFFFFF, ~kRedRgb & 0xFFFFFF);  // the caret over the line
    EXPECT_EQ(drawn[41 * 200 + 59], withCaret[41 * 200 + 59]);        // the caret's other rows kept
    c.show = 0;
    Send(c);
    EXPECT_FALSE(screen->CaretShown());
    EXPECT_EQ(store->PixelRgb(60, 45), kRedRgb);
    EXPECT_EQ(store->Snapshot()[41 * 200 + 59], before[41 * 200 + 59]);
}

TEST_F(DrawTest, PutImageOfNinePixelRowsTakesEightBytesARow) {
    // Row 0: colours 1..9; row 1: 9..1.
    const std::uint8_t packed[16] = {0x12, 0x34, 0x56, 0x78, 0x90, 0, 0, 0,
                                     0x98, 0x76, 0x54, 0x32, 0x10, 0, 0, 0};
    std::uint32_t palette[16];
    for (int i = 0; i < 16; ++i) palette[i] = static_cast<std::uint32_t>(i * 10);  // red only
    PutImageRecord r;
    r.code = DR_PUT_IMAGE;
    r.x = 5;
    r.y = 7;
    r.width = 9;
    r.height = 2;
    r.pixels = packed;
    r.palette = palette;
    Send(r);
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(store->PixelRgb(5 + c, 7), static_cast<std::uint32_t>((c + 1) % 10 * 10) << 16)
            << c;
        EXPECT_EQ(store->PixelRgb(5 + c, 8), static_cast<std::uint32_t>(9 - c) * 10 << 16) << c;
    }
}

TEST_F(DrawTest, CopyAreaScrollsWithinTheStore) {
    const auto before = store->Snapshot();
    CopyAreaRecord r;
    r.code = DR_COPY_AREA;
    r.left = 10;
    r.top = 10;
    r.right = 59;
    r.bottom = 39;
    r.newLeft = 20;
    r.newTop = 15;
    Send(r);
    const auto after = store->Snapshot();
    for (int y = 10; y <= 39; y += 7) {
        for (int x = 10; x <= 59; x += 9)
            EXPECT_EQ(after[(y + 5) * 200 + x + 10], before[y * 200 + x]) << x << "," << y;
    }
}

TEST_F(DrawTest, PolygonFilledAndOpen) {
    const std::int32_t pts[8] = {20, 20, 60, 20, 60, 50, 20, 50};
    PolygonRecord r;
    r.code = DR_POLYGON;
    r.points = pts;
    r.count = 4;
    r.colour = kRedRef;
    r.fill = 1;
    r.pattern = kClear;
    Send(r);
    EXPECT_EQ(store->PixelRgb(40, 35), kRedRgb);
    const auto before = store->Snapshot();
    PolygonRecord open = r;
    open.fill = 0;
    open.colour = kWhite;
    open.xorMode = 1;
    Send(open);
    Send(open);
    EXPECT_TRUE(Changed(before).empty());
    Send(open);
    EXPECT_EQ(store->PixelRgb(40, 20), 0x00FFFFu);  // the open line inverts the top side...
    EXPECT_EQ(store->PixelRgb(20, 35), kRedRgb);  // ...but never joins the last point to the first
    EXPECT_EQ(store->PixelRgb(40, 35), kRedRgb);
}

TEST_F(DrawTest, TextOpaqueAndMnemonics) {
    FontCreateRecord f;
    f.code = DR_FONT_CREATE;
    f.height = 13;
    DisplayRequest(&f);
    DrawTextRecord t;
    t.code = DR_DRAW_TEXT;
    t.text = "&Ok";
    t.length = 3;
    t.font = f.window;
    t.x = 10;
    t.y = 10;
    t.textColour = kWhite;
    t.backColour = 0;
    t.opaque = 1;
    Send(t);
    const auto mnemonic = store->Snapshot();
    t.literal = 1;
    Send(t);
    const auto literal = store->Snapshot();
    EXPECT_NE(mnemonic, literal);
    DrawTextRecord none = t;
    none.text = nullptr;
    EXPECT_EQ(Send(none), 1);
    RequestRecord del;
    del.code = DR_FONT_DELETE;
    del.window = f.window;
    DisplayRequest(&del);
}

TEST_F(DrawTest, FilledXorRectangleInvertsAndRemovesItself) {
    const auto before = store->Snapshot();
    const std::uint32_t under = store->PixelRgb(55, 40);
    RectangleRecord r;
    r.code = DR_RECTANGLE;
    r.left = 50;
    r.top = 30;
    r.right = 57;
    r.bottom = 90;
    r.colour = kWhite;
    r.backColour = kWhite;
    r.frameWidth = 0;
    r.fill = 1;
    r.pattern = kSolid;
    r.focusStyle = 1;
    Send(r);
    // Every pixel of the bar is inverted, none outside it is touched.
    EXPECT_EQ(store->PixelRgb(55, 40), (under ^ kWhite) & 0xFFFFFFu);
    EXPECT_EQ(Changed(before).size(), static_cast<std::size_t>(8 * 61));
    Send(r);
    EXPECT_TRUE(Changed(before).empty());

    // With a frame: the dotted frame and the inverted inside both go away on the second drawing.
    r.frameWidth = 1;
    Send(r);
    EXPECT_FALSE(Changed(before).empty());
    Send(r);
    EXPECT_TRUE(Changed(before).empty());
}
