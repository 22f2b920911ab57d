// The pseudo-3-D renderers on a memory display: the projection and light tables, the frame's
// corner heights, hidden profiles in the line plot, shading against the light, and the key
// check (first, then before every line whose number is divisible by 8) that stops a rendering.
#include <gtest/gtest.h>

#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/plotaxes.h"
#include "PC/graphics/device/surfaceview.h"
#include "PC/toolkit/core/recordingdisplay.h"
#include "PC/toolkit/core/uievent.h"
#include "System/panelstate.h"

namespace {

// A keyboard that counts its polls and queues a key on the one asked for.
class CountingKeyboard : public UI_DEVICE {
public:
    explicit CountingKeyboard(int keyOnPoll) : UI_DEVICE(E_KEY, 0), keyOnPoll_(keyOnPoll) {}
    int Event(const UI_EVENT&) override { return 0; }
    void Poll() override {
        if (++polls == keyOnPoll_ && eventManager)
            eventManager->Put(UI_EVENT(E_KEY, 0x1C0D), Q_END);
    }
    int polls = 0;

private:
    int keyOnPoll_;
};

class SurfaceView : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + "surfaceview.pan");
        device.Open();
        grDevice = &device;
    }
    void TearDown() override { grDevice = nullptr; }

    static std::vector<std::int16_t> Image(int n, std::int16_t (*height)(int column, int line)) {
        std::vector<std::int16_t> image(static_cast<std::size_t>(n * n));
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) image[static_cast<std::size_t>(j * n + i)] = height(i, j);
        return image;
    }
    // Pixels that are no longer the cleared picture's 254, and the sum of their values.
    int Changed(long* sum = nullptr, int onlyRow = -1) {
        int n = 0;
        if (sum) *sum = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                const std::uint8_t p = display.Pixel(x, y);
                if (p == 254 || (onlyRow >= 0 && y != onlyRow)) continue;
                ++n;
                if (sum) *sum += p;
            }
        return n;
    }

    MemoryDisplay display;
    GrScreenDevice device{display};
};

TEST(SurfaceProjection, HalfPixelsFromThePortOrigin) {
    struct Case {
        std::int32_t x, y, z, angle;
        Projected expected;
    };
    const Case cases[] = {
        {0, 0, 4064, 30, {222, 0}},  // (4064 - 508) >> 4
        {0, 0, 4064, 60, {127, 0}},  // 2032 >> 4
        {0, 0, -4096, 30, {-224, 0}},
        {0, 0, -4096, 60, {-128, 0}},
        {32 * 511, 0, 0, 30, {-128, 958}},
        {32 * 511, 0, 0, 60, {0, 1022}},
        {0, 32 * 511, 0, 30, {495, 255}},
        {0, 32 * 511, 0, 45, {894, 0}},  // any angle but 30 is the 60-degree view
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectPoint(c.x, c.y, c.z, c.angle), c.expected)
            << "(" << c.x << ", " << c.y << ", " << c.z << ") at " << c.angle;
    EXPECT_EQ(LightDirection(0), (LightVector{0, 0, 245760}))
        << "type 0 lights from straight above";
    EXPECT_EQ(LightDirection(1), (LightVector{-3840, 0, 245760}));
    EXPECT_EQ(LightDirection(2), (LightVector{0, -3840, 245760}));
    EXPECT_EQ(LightDirection(3), (LightVector{3840, 0, 245760}));
    EXPECT_EQ(LightDirection(4), (LightVector{0, 3840, 245760}));
    EXPECT_EQ(LightDirection(9), (LightVector{0, 0, 245760}));
}

TEST_F(SurfaceView, AWaitingKeyStopsEveryRenderer) {
    RecordingDisplay uiDisplay;
    UI_EVENT_MANAGER events(&uiDisplay, 10);
    const std::vector<std::int16_t> image =
        Image(64, [](int i, int j) { return static_cast<std::int16_t>(i * j); });
    events.Put(UI_EVENT(E_MOUSE, 0), Q_END);
    events.Put(UI_EVENT(E_KEY, 'q'), Q_END);
    EXPECT_FALSE(RenderSurface(image.data(), 64, 0, 30, false));
    EXPECT_FALSE(RenderSurface(image.data(), 64, 0, 60, true));
    EXPECT_FALSE(RenderLinePlot(image.data(), 64, 60, false, 1));
    EXPECT_FALSE(RenderShadedTopSquare(image.data(), 64, 0, true, plotPort));
    EXPECT_EQ(Changed(), 0) << "nothing drawn";
    EXPECT_EQ(events.QueuedCount(), 2) << "the key stays for its reader";
    EXPECT_TRUE(RenderShadedTopSquare(image.data(), 64, 0, false, plotPort))
        << "the top view may ignore keys";
    EXPECT_GT(Changed(), 0);
}

TEST_F(SurfaceView, KeysAreLookedForFirstAndOnEveryEighthLine) {
    RecordingDisplay uiDisplay;
    UI_EVENT_MANAGER events(&uiDisplay, 10);
    const std::vector<std::int16_t> image =
        Image(64, [](int i, int j) { return static_cast<std::int16_t>(40 * (i - j)); });
    auto* quiet = new CountingKeyboard(0);
    events.Add(quiet);
    // First, then lines 0, 8, ..., 56; a spacing of 4 draws lines 0, 4, 8, ... yet looks as often.
    EXPECT_TRUE(RenderLinePlot(image.data(), 64, 30, true, 4));
    EXPECT_EQ(quiet->polls, 9);
    quiet->polls = 0;
    EXPECT_TRUE(RenderSurface(image.data(), 64, 1, 30, false));
    EXPECT_EQ(quiet->polls, 9);
    events.Subtract(quiet);
    delete quiet;

    // A key that arrives with the look before line 8: lines 0 to 7 are drawn, then it stops.
    auto* keyboard = new CountingKeyboard(3);
    events.Add(keyboard);
    device.ClearAll(254);
    EXPECT_FALSE(RenderSurface(image.data(), 64, 1, 30, false));
    EXPECT_EQ(keyboard->polls, 3);
    const int partial = Changed();
    UI_EVENT taken;
    EXPECT_EQ(events.Get(taken, Q_NO_WAIT), 0);
    EXPECT_EQ(taken.type, E_KEY);
    EXPECT_GT(partial, 0);
    device.ClearAll(254);
    EXPECT_TRUE(RenderSurface(image.data(), 64, 1, 30, false));
    EXPECT_GT(Changed(), partial);
    events.Subtract(keyboard);
    delete keyboard;
}

TEST_F(SurfaceView, ProfilesBehindAHigherOneStayHidden) {
    // A ridge along the front line, everything behind it flat and lower on the screen.
    const std::vector<std::int16_t> ridge =
        Image(64, [](int, int j) { return static_cast<std::int16_t>(j == 0 ? 4064 : 0); });
    ASSERT_TRUE(RenderLinePlot(ridge.data(), 64, 60, false, 1));
    // Row (16 x 4064 + 2 x 224 x 512 + 512) >> 10 = 288, columns 48 onward.
    const int onRidge = Changed(nullptr, 288);
    EXPECT_GE(onRidge, 60);
    EXPECT_EQ(Changed(), onRidge) << "every profile behind the ridge is hidden";
    EXPECT_EQ(display.Pixel(48, 288), 255) << "unshaded profiles are white";

    device.ClearAll(254);
    const std::vector<std::int16_t> flat = Image(64, [](int, int) { return std::int16_t{0}; });
    ASSERT_TRUE(RenderLinePlot(flat.data(), 64, 60, false, 1));
    EXPECT_GT(Changed(), 3 * onRidge) << "flat profiles each rise above the one before";
}

TEST_F(SurfaceView, ShadingFollowsTheLight) {
    const std::vector<std::int16_t> flat = Image(64, [](int, int) { return std::int16_t{100}; });
    ASSERT_TRUE(RenderSurface(flat.data(), 64, 0, 60, false));
    long sum = 0;
    const int drawn = Changed(&sum);
    ASSERT_GT(drawn, 0);
    EXPECT_EQ(sum, 239L * drawn) << "a flat surface under a light from above is at full brightness";

    // A slope rising along x: the light with a positive x part (type 3) shows it brighter than
    // the one from the other side (type 1).
    const std::vector<std::int16_t> slope =
        Image(64, [](int i, int) { return static_cast<std::int16_t>(16 * i - 512); });
    device.ClearAll(254);
    ASSERT_TRUE(RenderSurface(slope.data(), 64, 3, 60, false));
    long fromRight = 0;
    const int right = Changed(&fromRight);
    device.ClearAll(254);
    ASSERT_TRUE(RenderSurface(slope.data(), 64, 1, 60, false));
    long fromLeft = 0;
    const int left = Changed(&fromLeft);
    ASSERT_GT(right, 0);
    ASSERT_GT(left, 0);
    EXPECT_GT(fromRight / right, fromLeft / left + 20);

    // Coloured by height: a surface on its baseline takes the middle colour.
    device.ClearAll(254);
    const std::vector<std::int16_t> zero = Image(64, [](int, int) { return std::int16_t{0}; });
    ASSERT_TRUE(RenderSurface(zero.data(), 64, 0, 30, true));
    const int coloured = Changed(&sum);
    ASSERT_GT(coloured, 0);
    EXPECT_EQ(sum, 120L * coloured);
}

TEST(SurfaceFrame, CornerHeightsAveragedOrExtrapolated) {
    // A 512-sample image in a 128-pixel frame: the mean of 4 x 4 samples at each corner.
    std::vector<std::int16_t> big(512 * 512, 16);
    big[511] = 32;              // in the right-front block (line 0, last column)
    big[511 * 512 + 511] = 48;  // in the far block
    auto [front, far] = FrameCornerHeights(big.data(), 512, 128, 0);
    EXPECT_EQ(front, (15 * 16 + 32) >> 4);
    EXPECT_EQ(far, (15 * 16 + 48) >> 4);

    struct Case {
        const char* name;
        std::int32_t n, frame, rotation;
        std::pair<std::int32_t, std::int32_t> expected;
    };
    // Sample value = 10 x line + column, so corners and their inward neighbours are known.
    const Case cases[] = {
        {"same size: the samples", 128, 128, 0, {127, 1270 + 127}},
        {"same size, turned 90", 128, 128, 90, {0, 127}},
        {"same size, turned 180", 128, 128, 180, {1270, 0}},
        {"same size, turned 270", 128, 128, 270, {1397, 1270}},
        {"128 in 512: (7c - 3q) / 4",
         128,
         512,
         0,
         {(7 * 127 - 3 * 126) >> 2, (7 * 1397 - 3 * 1396) >> 2}},
        {"256 in 512: (3c - q) / 2", 256, 512, 0, {(3 * 255 - 254) >> 1, (3 * 2805 - 2804) >> 1}},
        {"256 in 128: 2 x 2 means",
         256,
         128,
         0,
         {(254 + 255 + 264 + 265) >> 2, (2794 + 2795 + 2804 + 2805) >> 2}},
    };
    for (const Case& c : cases) {
        std::vector<std::int16_t> image(static_cast<std::size_t>(c.n * c.n));
        for (int j = 0; j < c.n; ++j)
            for (int i = 0; i < c.n; ++i)
                image[static_cast<std::size_t>(j * c.n + i)] =
                    static_cast<std::int16_t>(10 * j + i);
        EXPECT_EQ(FrameCornerHeights(image.data(), c.n, c.frame, c.rotation), c.expected) << c.name;
    }
}

TEST(SurfaceFrame, CornersOnTheScreen) {
    const std::vector<std::int16_t> image(128 * 128, 0);
    // The near post at 30 degrees: (0, 0, 4064) is 222 half pixels above the doubled origin.
    const FrameCorners oblique = SurfaceFrameCorners(image.data(), 128, 128, 0, 2048, 30, plotPort);
    EXPECT_EQ(oblique[0], (GrPoint{48, (2 * 368 + 222) >> 1}));
    EXPECT_EQ(oblique[1], (GrPoint{48, (2 * 368 - 224) >> 1}));
    const FrameCorners steep = SurfaceFrameCorners(image.data(), 128, 128, 0, 2048, 60, plotPort);
    EXPECT_EQ(steep[0], (GrPoint{48, (2 * 224 + 127) >> 1}));
    EXPECT_EQ(steep[3], (GrPoint{48 + (32 * 127 >> 4 >> 1), (2 * 224 - 128) >> 1}));
    // Any other angle: the square around the top view.
    const GrPort top(100, 200);
    const FrameCorners flat = SurfaceFrameCorners(image.data(), 128, 256, 0, 2048, 0, top);
    const FrameCorners expected = {GrPoint{99, 456},  GrPoint{99, 199},  GrPoint{356, 456},
                                   GrPoint{356, 199}, GrPoint{356, 456}, GrPoint{356, 199}};
    EXPECT_EQ(flat, expected);
}

}  // namespace
