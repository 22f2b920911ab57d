// Trace plots on a memory display: the gridded frame in its colours, the trace palette's masks,
// which data changes redraw, cursor positions in physical units, and two traces crossing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/tests/goldenpicture.h"
#include "PC/graphics/plots/plotdata.h"
#include "PC/graphics/plots/plothooks.h"
#include "PC/graphics/plots/traceplot.h"
#include "System/fatal.h"
#include "System/panelstate.h"

namespace {

// A trace: `across` nanometres over the plot width, `up` over its height.
class TraceScales : public PlotDataList {
public:
    TraceScales(double across, double up) : across_(across), up_(up) {}
    double Scale(std::int32_t unit) const override {
        return unit == 6 ? across_ : unit == 5 ? across_ / 1000 : 0;
    }
    double SecondScale(std::int32_t unit) const override {
        return unit == 6 ? up_ : unit == 5 ? up_ / 1000 : 0;
    }
    std::string ScanSizeText() const override { return ""; }
    std::string DataTypeName() const override { return ""; }
    std::int32_t DataType() const override { return 0; }
    std::string ZRangeText() const override { return ""; }
    std::string ZRangeUnit() const override { return ""; }
    std::int32_t SamplesPerLine() const override { return 0; }
    double ZScale() const override { return 0; }

private:
    double across_, up_;
};

// Hooks that count the changes passed to them and answer yes.
class CountingHooks : public TraceData {
public:
    CountingHooks() : TraceData(0, 0) {}
    bool dataChanged(std::int32_t type) override {
        seen.push_back(type);
        return true;
    }
    std::vector<std::int32_t> seen;
};

class TracePlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + "traceplot.pan");
        device.Open();
        grDevice = &device;
    }
    void TearDown() override { grDevice = nullptr; }

    // The pixel at plot coordinates (x, y).
    std::uint8_t At(const PlotBase& plot, int x, int y) const {
        std::int16_t ox = 0, oy = 0;
        plot.PortOrigin(ox, oy);
        return display.Pixel(ox + x, oy + y);
    }

    // Colours of a column between the grid rows, and of a row between the grid columns, of the
    // 300 x 120 plot: a dashed line shows its colour and the background.
    std::set<int> Column(const PlotBase& plot, int x) const {
        std::set<int> seen;
        for (int y = 1; y < 120; ++y)
            if (y % 12 != 0) seen.insert(At(plot, x, y));
        return seen;
    }
    std::set<int> Row(const PlotBase& plot, int y) const {
        std::set<int> seen;
        for (int x = 1; x < 300; ++x)
            if (x % 15 != 0) seen.insert(At(plot, x, y));
        return seen;
    }

    MemoryDisplay display;
    GrScreenDevice device{display};
};

// 300 x 120 inside.
const std::int16_t kRect[4] = {100, 100, 400, 220};

TEST_F(TracePlotTest, APlotIsGriddedInTwentiethsAcrossAndTenthsDown) {
    GrTracePlot plot(nullptr, nullptr, kRect, nullptr, 2, 0);
    ASSERT_EQ(plot.plotWidth(), 300);
    ASSERT_EQ(plot.plotHeight(), 120);
    plot.dataChanged(0);
    auto column = [&](int x) { return Column(plot, x); };
    auto row = [&](int y) { return Row(plot, y); };
    for (int x = 1; x < 300; ++x) {
        SCOPED_TRACE(x);
        const std::set<int> want = x == 150      ? std::set<int>{242, 254}
                                   : x % 15 == 0 ? std::set<int>{241, 254}
                                                 : std::set<int>{254};
        EXPECT_EQ(column(x), want);
    }
    for (int y = 1; y < 120; ++y) {
        SCOPED_TRACE(y);
        const std::set<int> want = y == 60       ? std::set<int>{242, 254}
                                   : y % 12 == 0 ? std::set<int>{241, 254}
                                                 : std::set<int>{254};
        EXPECT_EQ(row(y), want);
    }
    EXPECT_EQ(At(plot, -1, -1), 242) << "outline";
    EXPECT_EQ(At(plot, 301, 121), 242);
}

TEST_F(TracePlotTest, FrameColoursFollowLayerAndOperation) {
    struct Case {
        std::int32_t layer, operation;
        int background, grid, outline;
    };
    const Case cases[] = {{0, 0, 254, 241, 242},
                          {2, 0, 254, 241, 242},
                          {1, 0, 127, 248, 250},
                          {0, 2, 254, 95, 63},
                          {1, 3, 127, 95, 63}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer * 10 + c.operation);
        const TraceFrameColours colours = TraceFrameColoursFor(c.layer, c.operation);
        EXPECT_EQ(colours.background, c.background);
        EXPECT_EQ(colours.grid, c.grid);
        EXPECT_EQ(colours.outline, c.outline);
    }
}

TEST_F(TracePlotTest, AndMasksOverTheDarkBackgroundShowTheirOrder) {
    const RGBColor unchanged{1, 2, 3};
    device.SetPaletteEntry(2, unchanged);
    device.SetPaletteEntry(129, unchanged);
    InstallTracePalette();
    const RGBColor white{255, 255, 255}, yellow{255, 255, 0}, red{255, 0, 0}, green{0, 255, 0},
        black{0, 0, 0};
    int whites = 0, yellows = 0;
    for (int i = 1; i <= 127; i += 2) {
        whites += device.GetPaletteEntry(i) == white;
        yellows += device.GetPaletteEntry(i) == yellow;
    }
    EXPECT_EQ(whites, 48);
    EXPECT_EQ(yellows, 12);
    for (int i : {125, 123, 121}) EXPECT_EQ(device.GetPaletteEntry(i), white) << i;
    for (int i : {119, 111, 103}) EXPECT_EQ(device.GetPaletteEntry(i), yellow) << i;
    EXPECT_EQ(device.GetPaletteEntry(95), red);
    EXPECT_EQ(device.GetPaletteEntry(63), green);
    EXPECT_EQ(device.GetPaletteEntry(31), green);
    EXPECT_EQ(device.GetPaletteEntry(127), black);
    EXPECT_EQ(device.GetPaletteEntry(2), unchanged);
    EXPECT_EQ(device.GetPaletteEntry(129), unchanged);

    GrTracePlot plot(nullptr, nullptr, kRect, nullptr, 1, 2);
    plot.dataChanged(0);
    EXPECT_EQ(Column(plot, 16), std::set<int>{127}) << "background";
    EXPECT_EQ(Column(plot, 15), (std::set<int>{95, 127})) << "grid";
    EXPECT_EQ(At(plot, -1, 50), 63) << "outline";
    // The centre lines lie on grid lines here: "and" of red and green leaves green 31.
    EXPECT_EQ(Row(plot, 60), (std::set<int>{31, 127})) << "grid under the centre cross";
    EXPECT_EQ(Column(plot, 150), (std::set<int>{31, 127})) << "grid under the centre cross";
}

TEST_F(TracePlotTest, OnlyFullAndDataChangesRedrawButHooksHearEveryChange) {
    auto hooks = std::make_unique<CountingHooks>();
    CountingHooks* seen = hooks.get();
    GrTracePlot plot(std::move(hooks), nullptr, kRect, nullptr, 2, 0);
    for (std::int32_t type : {4, 7, 1}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(plot.dataChanged(type));
        EXPECT_EQ(Column(plot, 15), std::set<int>{254}) << "no frame without a full change";
    }
    EXPECT_TRUE(plot.dataChanged(0));
    EXPECT_EQ(Column(plot, 15), (std::set<int>{241, 254}));
    EXPECT_EQ(seen->seen, (std::vector<std::int32_t>{4, 7, 1, 0}));
}

TEST_F(TracePlotTest, PhysicalUnitsScaleXAndYApart) {
    TraceScales scales(3000, 50);
    GrTracePlot plot(nullptr, &scales, kRect, nullptr, 2, 0);
    plot.setCursorKind(1);
    plot.setCursorPos(0.5, 0.25, kUnitsFraction);
    double fx = 0, fy = 0;
    plot.cursorPos(fx, fy, kUnitsFraction);
    double x = 0, y = 0;
    plot.cursorPos(x, y, kUnitsNanometre);
    EXPECT_DOUBLE_EQ(x, fx * 3000);
    EXPECT_DOUBLE_EQ(y, fy * 50);
    plot.cursorPos(x, y, kUnitsMicrometre);
    EXPECT_DOUBLE_EQ(x, fx * 3);
    EXPECT_DOUBLE_EQ(y, fy * 0.05);
    double x1, y1, x2, y2, f1, g1, f2, g2;
    plot.cursorRect(f1, g1, f2, g2, kUnitsFraction);
    plot.cursorRect(x1, y1, x2, y2, kUnitsNanometre);
    EXPECT_DOUBLE_EQ(x1, f1 * 3000);
    EXPECT_DOUBLE_EQ(y2, g2 * 50);
    EXPECT_THROW(plot.cursorPos(x, y, 3), SysAbortError);
    EXPECT_THROW(plot.cursorRect(x1, y1, x2, y2, 7), SysAbortError);
}

TEST_F(TracePlotTest, ZeroScalesAndTinyPlotsStayFinite) {
    TraceScales none(0, 0);
    const std::int16_t tiny[4] = {100, 100, 101, 101};
    const std::int16_t empty[4] = {100, 100, 100, 100};
    const std::int16_t inverted[4] = {200, 200, 100, 100};
    for (const std::int16_t* rect : {kRect, tiny, empty, inverted}) {
        GrTracePlot plot(nullptr, &none, rect, nullptr, 1, 2);
        plot.dataChanged(0);  // a plot without room for a grid step must not loop
        plot.setCursorKind(1);
        double x = -1, y = -1;
        plot.cursorPos(x, y, kUnitsNanometre);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
    GrTracePlot noData(nullptr, nullptr, kRect, nullptr, 1, 2);
    noData.setCursorKind(1);
    double x = -1, y = -1;
    noData.cursorPos(x, y, kUnitsMicrometre);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(TracePlotTest, TracesTooShortToRepaintUnderTheBandAreLeftAlone) {
    GrTracePlot plot(nullptr, nullptr, kRect, nullptr, 1, 2);
    plot.dataChanged(0);
    plot.setCursorKind(3);
    const std::vector<std::uint8_t> before(display.Pixels(), display.Pixels() + 1024 * 768);
    const std::int16_t values[2] = {40, 80};
    struct Case {
        std::int16_t step, n;
    };
    for (const Case& c : {Case{1, 0}, Case{1, 1}, Case{0, 2}}) {
        SCOPED_TRACE(c.n);
        plot.traceDrawn(values, 0, 0, c.step, c.n, 125, 2);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), display.Pixels()));
    }
}

TEST_F(TracePlotTest, TwoTracesCrossOnTheTracePalette) {
    InstallTracePalette();
    GrTracePlot plot(nullptr, nullptr, kRect, nullptr, 1, 2);
    plot.dataChanged(0);
    GrPort port;
    std::int16_t ox = 0, oy = 0;
    plot.PortOrigin(ox, oy);
    port.Set(ox, oy);
    GrPen white(port, 125, 2, 1), yellow(port, 119, 2, 1);
    auto sine = [](int x) {
        return static_cast<std::int16_t>(60 - 45 * std::sin(x * 2 * M_PI / 150));
    };
    auto triangle = [](int x) {
        return static_cast<std::int16_t>(10 + std::abs(x % 100 - 50) * 2);
    };
    for (int x = 0; x + 2 <= 300; x += 2) {
        white.Line(static_cast<std::int16_t>(x), sine(x), static_cast<std::int16_t>(x + 2),
                   sine(x + 2));
        yellow.Line(static_cast<std::int16_t>(x), triangle(x), static_cast<std::int16_t>(x + 2),
                    triangle(x + 2));
    }
    EXPECT_TRUE(MatchesGolden(display, "traceplot"));
}

}  // namespace
