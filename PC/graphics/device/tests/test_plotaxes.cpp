// Plot axes on a memory display that records the label texts: which values are labelled, where
// each label and tick goes, and that unusable spans draw nothing and keep their texts short.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/plotaxes.h"
#include "System/panelstate.h"

namespace {

struct Label {
    std::string text;
    std::int32_t x, y, angle;
    bool operator==(const Label&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Label& l) {
    return out << "\"" << l.text << "\" at (" << l.x << ", " << l.y << ") turned " << l.angle;
}

class PlotAxes : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + "plotaxes.pan");
        device.Open();
        grDevice = &device;
        display.SetRecording(true);
        display.ClearRequests();
    }
    void TearDown() override { grDevice = nullptr; }

    // The labels drawn since the last call (the display counts angles the other way round).
    std::vector<Label> Labels() {
        std::vector<Label> labels;
        for (const MemoryDisplay::SentText& t : display.Texts())
            labels.push_back(Label{t.text, t.x, t.y, (360 - t.angle) % 360});
        display.ClearRequests();
        return labels;
    }
    int Changed() {
        int n = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) n += display.Pixel(x, y) != 254;
        return n;
    }

    MemoryDisplay display;
    GrScreenDevice device{display};
};

TEST(AxisStep, StepAndCountBySpanAndRoom) {
    struct Case {
        const char* name;
        double span;
        std::int32_t count, k;
        bool centred;
        double step;
        std::int32_t labels;
    };
    const Case cases[] = {
        {"span 7, five labels asked", 7, 5, 5, false, 1.5, 5},
        {"span 30, automatic", 30, 0, 5, false, 10, 4},
        {"span 30, automatic, centred", 30, 0, 5, true, 15, 3},
        {"span 50, automatic", 50, 0, 5, false, 25, 3},
        {"span 0.995 normalises to exactly 0.1", 0.995, 0, 5, false, 0.25, 5},
        {"span 0.995 with room for three", 0.995, 0, 3, false, 0.5, 3},
        {"the two ends only", 200, 2, 2, false, 200, 2},
        {"a small span, automatic", 0.004, 0, 5, false, 0.0025, 5},
        {"a negative span steps downwards", -30, 0, 5, false, -10, 4},
        {"zero", 0, 0, 5, false, 0, 0},
        {"not a number", std::nan(""), 0, 5, false, 0, 0},
        {"infinite", std::numeric_limits<double>::infinity(), 0, 5, false, 0, 0},
        {"too large to normalise", 1e308, 0, 5, false, 0, 0},
    };
    for (const Case& c : cases) {
        const AxisStep s = ChooseAxisStep(c.span, c.count, c.k, c.centred);
        EXPECT_NEAR(s.step, c.step, std::fabs(c.step) * 1e-9) << c.name;
        if (c.step != 0) {
            EXPECT_EQ(s.count, c.labels) << c.name;
        }
    }
}

TEST_F(PlotAxes, LabelsAndTheirPlaces) {
    struct Case {
        const char* name;
        std::int32_t x1, y1, x2, y2;
        double span;
        AxisOptions options;
        std::vector<Label> expected;
    };
    AxisOptions level;
    AxisOptions origin;
    origin.labelOrigin = true;
    AxisOptions five = origin;
    five.count = 5;
    AxisOptions centred = origin;
    centred.centred = true;
    AxisOptions upright;
    upright.side = 2;
    upright.vertical = true;
    upright.labelOrigin = true;
    upright.count = 2;
    AxisOptions shifted;
    shifted.keepX = false;
    AxisOptions besides;
    besides.side = 1;
    besides.start = 100;
    const Case cases[] = {
        {"span 30 on 500 pixels",
         100,
         300,
         599,
         300,
         30,
         level,
         {{"10.0", 242, 272, 0}, {"20.0", 409, 272, 0}, {"30.0", 575, 272, 0}}},
        {"span 7 with five labels and the origin",
         100,
         300,
         599,
         300,
         7,
         five,
         {{"0", 94, 272, 0},
          {"1.50", 183, 272, 0},
          {"3.00", 290, 272, 0},
          {"4.50", 397, 272, 0},
          {"6.00", 504, 272, 0}}},
        {"span 50 on 400 pixels, the last on the end",
         100,
         300,
         499,
         300,
         50,
         level,
         {{"25.0", 276, 272, 0}, {"50.0", 475, 272, 0}}},
        {"span 200 on 100 pixels: only the far end",
         100,
         300,
         199,
         300,
         200,
         level,
         {{"200", 181, 272, 0}}},
        {"a negative span labels falling values",
         100,
         300,
         599,
         300,
         -30,
         level,
         {{"-10.0", 236, 272, 0}, {"-20.0", 403, 272, 0}, {"-30.0", 569, 272, 0}}},
        {"centred: the middle, then each way",
         100,
         300,
         599,
         300,
         30,
         centred,
         {{"0", 343, 272, 0}, {"-15.0", 70, 272, 0}, {"15.0", 575, 272, 0}}},
        {"upright labels beside a vertical axis",
         50,
         100,
         50,
         599,
         30,
         upright,
         {{"0", 38, 94, 90}, {"30.0", 38, 575, 90}}},
        {"labels moved 40 further in x",
         100,
         300,
         599,
         300,
         30,
         shifted,
         {{"10.0", 282, 272, 0}, {"20.0", 449, 272, 0}, {"30.0", 615, 272, 0}}},
        {"side 1 from a start of 100",
         100,
         300,
         599,
         300,
         30,
         besides,
         {{"110.0", 278, 292, 0}, {"120.0", 445, 292, 0}, {"130.0", 611, 292, 0}}},
    };
    for (const Case& c : cases) {
        DrawAxis(c.x1, c.y1, c.x2, c.y2, c.span, c.options);
        EXPECT_EQ(Labels(), c.expected) << c.name;
    }
}

TEST_F(PlotAxes, TicksInThePlotColourBelowEachLabel) {
    DrawAxis(100, 300, 599, 300, 30, 0, 0, 0, 0, 0, 0.0, 1);
    for (const int x : {266, 433, 599}) {
        for (int y = 292; y < 300; ++y) EXPECT_EQ(display.Pixel(x, y), 243) << x << ", " << y;
        EXPECT_EQ(display.Pixel(x, 300), 254) << "the tick ends short of the axis at " << x;
    }
    EXPECT_EQ(display.Pixel(100, 295), 254) << "an unlabelled origin has no tick";
    EXPECT_EQ(Changed(), 3 * 8);
}

TEST_F(PlotAxes, UnusableSpansDrawNothingAndTextsStayShort) {
    for (const double span : {0.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        DrawAxis(100, 300, 599, 300, span, 0, 0, 0, 1, 0, 0.0, 1);
        EXPECT_TRUE(Labels().empty()) << span;
    }
    EXPECT_EQ(Changed(), 0);
    struct Case {
        const char* name;
        double span, start;
        std::int32_t count;
    };
    const Case cases[] = {
        {"a tiny span", 1e-300, 0, 0},         {"a huge span", 1e300, 0, 0},
        {"a huge span, counted", 1e300, 0, 7}, {"a huge start", 10, 1e300, 0},
        {"many labels asked", 30, 0, 100000},
    };
    for (const Case& c : cases) {
        AxisOptions o;
        o.labelOrigin = true;
        o.count = c.count;
        o.start = c.start;
        DrawAxis(100, 300, 599, 300, c.span, o);
        DrawAxis(50, 100, 50, 700, c.span, o);
        const std::vector<Label> labels = Labels();
        EXPECT_FALSE(labels.empty()) << c.name;
        EXPECT_LE(labels.size(), 1100u) << c.name;
        for (const Label& l : labels)
            EXPECT_LE(l.text.size(), kAxisLabelLength) << c.name << ": " << l;
    }
}

TEST_F(PlotAxes, LabelAndPlotTextsInThePlotColour) {
    DrawLabelText(10, 20, "nm", 90);
    DrawPlotText("um^", 30, 40);
    const std::vector<MemoryDisplay::SentText>& texts = display.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "nm");
    EXPECT_EQ(texts[0].colour, 243);
    EXPECT_EQ(texts[0].background, 240);
    EXPECT_EQ(texts[0].angle, 270);
    EXPECT_EQ(texts[1].text, "um");
    EXPECT_EQ(texts[1].colour, 243);
    EXPECT_EQ(texts[1].angle, 0);
    EXPECT_EQ(texts[2].text, "2");
}

TEST(SqrtTable1024, RoundedRootsTimes1024) {
    const std::uint16_t* table = SqrtTable1024();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table, SqrtTable1024()) << "built once";
    const std::pair<int, int> cases[] = {{0, 0},    {1, 1024}, {2, 1448},
                                         {4, 2048}, {3, 1774}, {1023, 32752}};
    for (const auto& [i, v] : cases) EXPECT_EQ(table[i], v) << i;
}

}  // namespace
