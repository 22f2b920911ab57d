#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "PC/graphics/input/pointermotion.h"
#include "PC/toolkit/display/inputdevices.h"
#include "System/debug.h"

namespace {

std::string mouseLog;

int CaptureMouse(DebugType type, const char* format, va_list args) {
    if (type != dtMouse) return 0;
    char text[512];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    mouseLog += text;
    return n;
}

// A scaler that only scales: what a device's input handler would see.
class PlainScaler : public MouseScaler {
public:
    void OnPointerInput(PointerRecord* input) override { Scale(*input); }
};

// Restores the process-wide speed and the debug hook after each case.
class MouseScaling : public ::testing::Test {
protected:
    void SetUp() override {
        mouseLog.clear();
        SetDebugOutputHook(CaptureMouse);
    }
    void TearDown() override {
        MouseScaler::SetSpeed(10);
        SetDebugOutputHook(nullptr);
    }
};

PointerRecord Motion(std::int32_t dx, std::int32_t dy, std::int32_t rawCode = 0) {
    return {0, 0, dx, dy, rawCode, 1};
}

TEST_F(MouseScaling, RatiosSpeedShiftAndCarriedFractions) {
    struct Case {
        const char* name;
        float xRatio;
        float yRatio;
        std::int32_t speed;
        float shift;
        std::int32_t rawCode;
        std::vector<std::int32_t> in;   // dx of each input; dy is its negative
        std::vector<std::int32_t> out;  // dx after scaling
    } cases[] = {
        {"ratio 1, speed 10: whole motion unchanged",
         1.0f,
         -1.0f,
         10,
         1.0f,
         0,
         {5, -3, 0, 120},
         {5, -3, 0, 120}},
        {"ratio 0.5 carries the half", 0.5f, -1.0f, 10, 1.0f, 0, {1, 1}, {0, 1}},
        {"ratio 0.5 backwards", 0.5f, -1.0f, 10, 1.0f, 0, {-1, -1}, {0, -1}},
        {"ratio 0.25: four moves of 1", 0.25f, -1.0f, 10, 1.0f, 0, {1, 1, 1, 1}, {0, 0, 0, 1}},
        {"speed 15 is 1.5 times", 1.0f, -1.0f, 15, 1.0f, 0, {1, 1, 2}, {1, 2, 3}},
        {"shift factor while a Shift bit is set", 1.0f, -1.0f, 10, 3.0f, 2, {2}, {6}},
        {"shift factor unused without a Shift bit",
         1.0f,
         -1.0f,
         10,
         3.0f,
         PR_LEFT_DOWN | 4,
         {2},
         {2}},
        {"the fraction keeps the sign of the motion", 0.75f, -1.0f, 10, 1.0f, 0, {-1, -1}, {0, -1}},
    };
    for (const auto& c : cases) {
        PlainScaler scaler;
        scaler.SetRatios(c.xRatio, c.yRatio);
        scaler.shiftFactor = c.shift;
        MouseScaler::SetSpeed(c.speed);
        for (std::size_t i = 0; i < c.in.size(); ++i) {
            PointerRecord r = Motion(c.in[i], -c.in[i], c.rawCode);
            scaler.OnPointerInput(&r);
            EXPECT_EQ(r.xMotion, c.out[i]) << c.name << ", input " << i;
            EXPECT_EQ(r.yMotion, -c.out[i]) << c.name << ", input " << i;
        }
    }
}

TEST_F(MouseScaling, AxesScaleApartAndTheLogTellsEachStep) {
    PlainScaler scaler;
    scaler.SetRatios(2.0f, 0.5f);
    EXPECT_EQ(scaler.xRatio, 2.0f);
    EXPECT_EQ(scaler.yRatio, 0.5f);
    PointerRecord r = Motion(3, 3);
    scaler.OnPointerInput(&r);
    EXPECT_EQ(r.xMotion, 6);
    EXPECT_EQ(r.yMotion, 1);
    EXPECT_EQ(scaler.yo, 0.5f);
    EXPECT_EQ(mouseLog,
              "speed:10 xRatio:2.000000 yRatio:0.500000 shift:1.000000 rx:2.000000 ry:0.500000\n"
              "dx:3 dy:3 xo:0.000000 yo:0.000000 fdx:6.000000 fdy:1.500000\n"
              "final dx:6 dy:1 xo:0.000000 yo:0.500000\n");
}

// Ratios no device would set still give a motion in range and carry nothing absurd.
TEST_F(MouseScaling, MotionBeyondTheRangeStopsAtItsEnd) {
    PlainScaler scaler;
    scaler.SetRatios(1e30f);
    PointerRecord r = Motion(5, -5);
    scaler.OnPointerInput(&r);
    EXPECT_EQ(r.xMotion, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(r.yMotion, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(scaler.xo, 0.0f);
    EXPECT_EQ(scaler.yo, 0.0f);
    scaler.SetRatios(std::numeric_limits<float>::quiet_NaN());
    r = Motion(5, 5);
    scaler.OnPointerInput(&r);
    EXPECT_EQ(r.xMotion, 0);
    EXPECT_EQ(r.yMotion, 0);
    EXPECT_EQ(scaler.xo, 0.0f);
}

// Motion for the graphic windows: scaled, y turned upward, handed to the list.
class RecordingSink : public GraphicMotionSink {
public:
    void MouseMove(std::int32_t dx, std::int32_t dy, std::int32_t buttons) override {
        moves.push_back({dx, dy, buttons});
    }
    struct Move {
        std::int32_t dx, dy, buttons;
        bool operator==(const Move&) const = default;
    };
    std::vector<Move> moves;
};

TEST_F(MouseScaling, GraphicPointerMotionReachesTheInstalledSinkWithYUp) {
    RecordingSink sink;
    SetGraphicMotionSink(&sink);
    GraphicPointerScaler scaler;
    scaler.SetRatios(0.25f);
    for (int i = 0; i < 4; ++i) {
        PointerRecord r = Motion(1, 1, PR_LEFT_DOWN);
        scaler.OnPointerInput(&r);
    }
    SetGraphicMotionSink(nullptr);
    const std::vector<RecordingSink::Move> expected{
        {0, 0, PR_LEFT_DOWN}, {0, 0, PR_LEFT_DOWN}, {0, 0, PR_LEFT_DOWN}, {1, -1, PR_LEFT_DOWN}};
    EXPECT_EQ(sink.moves, expected);
}

TEST_F(MouseScaling, WithoutAGraphicWindowListTheMotionIsLoggedAsNotDelivered) {
    auto& standIn = dynamic_cast<GraphicMotionStandIn&>(CurrentGraphicMotionSink());
    const int before = standIn.Dropped();
    GraphicPointerScaler scaler;
    PointerRecord r = Motion(4, 2, PR_RIGHT_DOWN);
    mouseLog.clear();
    scaler.OnPointerInput(&r);
    EXPECT_EQ(standIn.Dropped(), before + 1);
    EXPECT_NE(
        mouseLog.find("no graphic window list yet: motion dx:4 dy:-2 buttons:200 not delivered\n"),
        std::string::npos)
        << mouseLog;
}

}  // namespace
