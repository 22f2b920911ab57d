// Plot base and plot window on a memory display: cursor kinds and units, the click states, the
// measuring labels and their placement, and the picture of a plot window over an image.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "PC/graphics/device/colortables.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/tests/goldenpicture.h"
#include "PC/graphics/plots/plotbase.h"
#include "PC/graphics/plots/plotdata.h"
#include "PC/graphics/plots/plothooks.h"
#include "PC/offline/cursors/boxcursors.h"
#include "PC/offline/cursors/crosscursors.h"
#include "PC/offline/cursors/zoomcursors.h"
#include "System/fatal.h"
#include "System/panelstate.h"

namespace {

// A data list of a square scan: `nmPerPlot` nanometres across the plot.
class FakeData : public PlotDataList {
public:
    explicit FakeData(double nmPerPlot) : nm_(nmPerPlot) {}
    double Scale(std::int32_t unit) const override {
        return unit == 6 ? nm_ : unit == 5 ? nm_ / 1000 : 0;
    }
    std::string ScanSizeText() const override { return "4.00 ~m"; }
    std::string DataTypeName() const override { return "Height"; }
    std::int32_t DataType() const override { return 0; }
    std::string ZRangeText() const override { return "120.0"; }
    std::string ZRangeUnit() const override { return "nm"; }
    std::int32_t SamplesPerLine() const override { return samples; }
    double ZScale() const override { return zScale; }
    std::vector<std::int16_t> Samples() const override {
        std::vector<std::int16_t> s(static_cast<std::size_t>(samples * samples));
        for (int y = 0; y < samples; ++y)
            for (int x = 0; x < samples; ++x)
                s[static_cast<std::size_t>(y * samples + x)] =
                    static_cast<std::int16_t>((x * 7 + y * 5) % 240 * 100 - 12000);
        return s;
    }

    std::int32_t samples = 256;
    double zScale = 1.0;

private:
    double nm_;
};

class PlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + "plotbase.pan");
        device.Open();
        grDevice = &device;
        measuredAngle = -1;
        GrCursor::ResetMoveCarries();
    }
    void TearDown() override { grDevice = nullptr; }

    static void Click(std::int16_t x, std::int16_t y, bool left = true) {
        GrEventState = GrEventRecord{x, y, left ? kGrLeftChanged : kGrRightChanged, 0, 0};
    }

    MemoryDisplay display;
    GrScreenDevice device{display};
};

// Plot area (100, 100) to (500, 500): 400 pixels each way.
const std::int16_t kRect[4] = {100, 100, 500, 500};

TEST_F(PlotTest, CursorKindsMakeTheirCursors) {
    struct Case {
        std::int32_t kind;
        bool cross, span, resize, twin, box;
        bool shown;
    };
    const Case cases[] = {
        {1, true, false, false, false, false, true},  {2, false, false, true, false, false, true},
        {3, false, false, false, true, false, true},  {4, false, false, false, false, true, false},
        {6, false, false, false, false, true, false}, {7, false, false, false, false, true, false},
        {8, true, true, false, false, false, true},   {9, true, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        PlotBase plot(kRect);
        plot.setCursorKind(c.kind);
        GrCursor* cursor = plot.cursorObject();
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(dynamic_cast<GrCrossCursor*>(cursor) != nullptr, c.cross);
        EXPECT_EQ(dynamic_cast<GrSpanCursor*>(cursor) != nullptr, c.span);
        EXPECT_EQ(dynamic_cast<GrResizeCursor*>(cursor) != nullptr, c.resize);
        EXPECT_EQ(dynamic_cast<GrTwinLineCursor*>(cursor) != nullptr, c.twin);
        EXPECT_EQ(dynamic_cast<GrBoxCursor*>(cursor) != nullptr, c.box);
        EXPECT_EQ(cursor->isDrawn(), c.shown);
        std::int16_t lx1, ly1, lx2, ly2;
        cursor->limits(lx1, ly1, lx2, ly2);
        EXPECT_EQ(lx1, 101);
        EXPECT_EQ(ly2, 499);
        double x = 0, y = 0;
        plot.cursorPos(x, y, kUnitsScreen);
        EXPECT_EQ(x, 300);
        EXPECT_EQ(y, 300);
        plot.setCursorKind(c.kind);
        EXPECT_EQ(plot.cursorObject(), cursor) << "the same kind keeps the cursor";
        plot.setCursorKind(0);
        EXPECT_EQ(plot.cursorObject(), nullptr);
        EXPECT_EQ(plot.cursorKind(), 0);
    }
}

TEST_F(PlotTest, BoxAndBandStartAHundredPixelsWide) {
    PlotBase plot(kRect);
    plot.setCursorKind(2);
    double x1, y1, x2, y2;
    plot.cursorRect(x1, y1, x2, y2, kUnitsWindow);
    EXPECT_NEAR(x2 - x1, 100, 1);
    EXPECT_NEAR((x1 + x2) / 2, 200, 1);
    plot.setCursorKind(3);
    plot.cursorRect(x1, y1, x2, y2, kUnitsWindow);
    EXPECT_EQ(x1, 150);
    EXPECT_EQ(x2, 250);
    EXPECT_EQ(y1, 200) << "the band's y is half the plot height";
}

TEST_F(PlotTest, CursorPositionsInEveryUnit) {
    FakeData data(4000);  // 10 nm per pixel
    PlotWindow plot(nullptr, &data, kRect);
    ASSERT_EQ(plot.plotWidth(), 400);
    plot.setCursorKind(1);
    struct Case {
        std::int32_t units;
        double x, y;  // set in the unit
        double screenX, screenY;
    };
    const Case cases[] = {
        {kUnitsScreen, 350, 220, 350, 220},      {kUnitsWindow, 50, 20, 150, 120},
        {kUnitsFraction, 0.25, -0.25, 400, 200}, {kUnitsNanometre, 1000, -500, 400, 250},
        {kUnitsMicrometre, -1.0, 1.5, 200, 450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        plot.setCursorPos(c.x, c.y, c.units);
        double x = 0, y = 0;
        plot.cursorPos(x, y, kUnitsScreen);
        EXPECT_EQ(x, c.screenX);
        EXPECT_EQ(y, c.screenY);
        plot.cursorPos(x, y, c.units);
        EXPECT_NEAR(x, c.x, 1e-9);
        EXPECT_NEAR(y, c.y, 1e-9);
    }
    for (std::int32_t units : {0, 3, 4, 7, 45, 47}) {
        SCOPED_TRACE(units);
        double x = 0, y = 0;
        try {
            plot.cursorPos(x, y, units);
            ADD_FAILURE() << "an unknown unit code goes on";
        } catch (const SysAbortError& e) {
            EXPECT_STREQ(e.what(), "units unknown");
        }
        EXPECT_THROW(plot.setCursorPos(1, 1, units), SysAbortError);
    }
    PlotBase plain(kRect);
    plain.setCursorKind(1);
    double x = 0, y = 0;
    EXPECT_THROW(plain.cursorPos(x, y, kUnitsNanometre), SysAbortError)
        << "a plain plot has no physical units";
}

TEST_F(PlotTest, AZeroSizedPlotReadsFractionsWithoutDividingByZero) {
    const std::int16_t flat[4] = {100, 100, 100, 300};
    PlotBase plot(flat);
    ASSERT_EQ(plot.plotWidth(), 0);
    plot.setCursorKind(8);
    double x = 7, y = 7;
    plot.cursorPos(x, y, kUnitsFraction);
    EXPECT_TRUE(std::isfinite(x));
    EXPECT_TRUE(std::isfinite(y));
}

TEST_F(PlotTest, ClicksStepTheCursorStates) {
    struct Case {
        std::int32_t kind;
        std::vector<std::int32_t> states;  // after each left click
    };
    const Case cases[] = {
        {1, {2, 0, 2, 0}}, {8, {2, 0, 2}}, {2, {1, 0, 1, 0}},
        {3, {1, 0, 1}},    {4, {3, 3, 3}}, {5, {3, 4, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        PlotBase plot(kRect);
        plot.setCursorKind(c.kind);
        for (std::int32_t expected : c.states) {
            Click(250, 250);
            EXPECT_TRUE(plot.OnSelect());
            EXPECT_EQ(plot.cursorState(), expected);
            if (c.kind == 2 || c.kind == 3) {
                // Resizing the cursor is not grabbed (it grows); moving it is.
                EXPECT_EQ(plot.cursorTrack()->Selected(), expected == 0);
                EXPECT_EQ(trackedCursor, plot.cursorTrack());
            }
        }
        Click(250, 250, false);
        EXPECT_TRUE(plot.OnSelect());
        EXPECT_EQ(plot.cursorState(), 0);
        EXPECT_NE(trackedCursor, plot.cursorTrack()) << "a right click stops the cursor following";
        Click(50, 50);
        EXPECT_FALSE(plot.OnSelect()) << "outside the plot";
    }
    PlotBase none(kRect);
    Click(250, 250);
    EXPECT_FALSE(none.OnSelect()) << "no cursor";
}

TEST_F(PlotTest, AMeasurementIsLabelledWithDistanceAndAngle) {
    struct Case {
        const char* name;
        std::int16_t ax, ay, fx, fy;
        const char* distance;
        const char* angle;
    };
    const Case cases[] = {
        {"2500 nm across", 150, 300, 400, 300, " 2.50 ~m", "0.0\x0c"},
        {"straight up", 300, 200, 300, 400, " 2.00 ~m", "90.0\x0c"},
        {"down to the right", 200, 300, 300, 200, " 1.41 ~m", "315.0\x0c"},
        {"under a micrometre", 200, 300, 290, 300, "900.00 nm", "0.0\x0c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeData data(4000);
        PlotWindow plot(nullptr, &data, kRect);
        plot.setCursorKind(6);
        Click(c.ax, c.ay);
        plot.OnSelect();
        ASSERT_EQ(plot.cursorState(), 3);
        plot.cursorObject()->setPos(c.fx, c.fy);  // the pointer moved the free end
        Click(c.fx, c.fy);
        plot.OnSelect();
        ASSERT_EQ(plot.cursorState(), 4);
        EXPECT_EQ(plot.labelText(0), c.distance);
        EXPECT_EQ(plot.labelText(1), c.angle);
        EXPECT_NEAR(measuredAngle, std::atof(c.angle), 1e-4);
        plot.clearLabels();
        EXPECT_EQ(measuredAngle, -1);
        EXPECT_EQ(plot.labelText(0), "");
    }
}

TEST_F(PlotTest, LabelsKeepInsideThePlotAndOffTheLine) {
    FakeData data(4000);
    PlotWindow plot(nullptr, &data, kRect);
    plot.setCursorKind(6);
    plot.setCursorRect(110, 300, 110, 450, kUnitsScreen);  // a vertical line near the left edge
    plot.placeLabel(0, 110, 300, "12.34 nm");
    const std::int32_t w = 8 * 12 + 4;
    // Candidate 0 would stick out on the left; candidate 1 lies to the right of the point.
    const GrRect box = plot.labelBox(0);
    EXPECT_EQ(box.x1, 110 - w / 2 + w / 2 + 1 + 2 - 100);
    EXPECT_EQ(box.y1, 300 + 1 - 10 - 1 + 2 - 100);
    EXPECT_EQ(plot.labelText(0), "12.34 nm");

    // The second label on top of the first is not drawn.
    plot.placeLabel(1, 110, 300, "90.0");
    EXPECT_EQ(plot.labelText(1), "");
    plot.placeLabel(1, 300, 200, "90.0");
    EXPECT_EQ(plot.labelText(1), "90.0");

    // A text too wide for every candidate beside a vertical line gets no label.
    plot.clearLabels();
    plot.placeLabel(0, 110, 300, "a text far too wide for this plot's four hundred");
    EXPECT_EQ(plot.labelText(0), "");

    // Only the measuring kind draws labels.
    plot.setCursorKind(5);
    plot.placeLabel(0, 300, 300, "x");
    EXPECT_EQ(plot.labelText(0), "");
}

TEST_F(PlotTest, ALabelWithNoFreeCandidateSlidesAlongTheLineToTheCorner) {
    FakeData data(4000);
    PlotWindow plot(nullptr, &data, kRect);
    plot.setCursorKind(6);
    // From (400, 200) up to the top-left corner: every candidate is outside or on the line.
    plot.setCursorRect(400, 200, 150, 490, kUnitsScreen);
    plot.placeLabel(0, 150, 490, "1.00 nm");
    ASSERT_EQ(plot.labelText(0), "1.00 nm");
    // Along the top edge: d = 500 - 20, N = (d - b0) / m with m = -1.16, b0 = 664.
    const GrRect box = plot.labelBox(0);
    EXPECT_EQ(box.x1, 158 + 2 - 100);
    EXPECT_EQ(box.y1, 480 + 2 - 100);
    EXPECT_EQ(box.x2 - box.x1, 7 * 12 + 4);
}

TEST_F(PlotTest, AZeroPhysicalScaleReadsTheCentre) {
    FakeData data(0);
    PlotWindow plot(nullptr, &data, kRect);
    plot.setCursorKind(1);
    plot.setCursorPos(1000, -1000, kUnitsNanometre);
    double x = 0, y = 0;
    plot.cursorPos(x, y, kUnitsScreen);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 300);
    plot.cursorPos(x, y, kUnitsNanometre);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(PlotTest, ARedrawnRegionUnderALabelBecomesItsBackground) {
    FakeData data(4000);
    PlotWindow plot(nullptr, &data, kRect);
    plot.setCursorKind(6);
    plot.setCursorRect(200, 300, 400, 300, kUnitsScreen);
    plot.placeLabel(0, 400, 300, " 2.00 ~m");
    ASSERT_NE(plot.labelText(0), "");
    for (int y = 290; y <= 340; ++y)
        for (int x = 330; x <= 470; ++x) device.SetPixelValue(x, y, 77);  // the owner redraws
    plot.regionRedrawn(330, 290, 470, 340);
    int label = 0;
    for (int y = 290; y <= 340; ++y)
        for (int x = 330; x <= 470; ++x) label += display.Pixel(x, y) == 242;
    EXPECT_GT(label, 0) << "the label is written again";
    plot.clearLabels();
    for (int y = 290; y <= 340; ++y)
        for (int x = 330; x <= 470; ++x) ASSERT_EQ(display.Pixel(x, y), 77) << x << ", " << y;
}

TEST_F(PlotTest, ClearingLabelsPutsBackThePixelsUnderThem) {
    for (int y = 100; y <= 500; ++y)
        for (int x = 100; x <= 500; ++x) device.SetPixelValue(x, y, (x + y) % 200);
    std::vector<std::uint8_t> before;
    for (int y = 100; y <= 500; ++y)
        for (int x = 100; x <= 500; ++x) before.push_back(display.Pixel(x, y));
    FakeData data(4000);
    PlotWindow plot(nullptr, &data, kRect);
    plot.setCursorKind(6);
    plot.setCursorRect(200, 300, 400, 300, kUnitsScreen);
    plot.placeLabel(0, 400, 300, " 2.00 ~m");
    int changed = 0;
    for (int y = 100, i = 0; y <= 500; ++y)
        for (int x = 100; x <= 500; ++x, ++i)
            changed += display.Pixel(x, y) != before[static_cast<std::size_t>(i)];
    EXPECT_GT(changed, 0) << "the label is written";
    plot.clearLabels();
    for (int y = 100, i = 0; y <= 500; ++y)
        for (int x = 100; x <= 500; ++x, ++i)
            ASSERT_EQ(display.Pixel(x, y), before[static_cast<std::size_t>(i)]) << x << ", " << y;
}

TEST_F(PlotTest, PlotWindowsOverAnImageWithCrossHairAndMeasurement) {
    ColorTables tables{FileName("c:\\nowhere\\color.par")};
    tables.Select(1, 0, 0);
    FakeData data(2560);  // 10 nm per pixel
    const std::int16_t left[4] = {100, 200, 356, 456};
    PlotWindow crossHair(std::make_unique<SquareImageHooks>(nullptr, 256, 256), &data, left);
    crossHair.dataChanged(0);
    crossHair.redraw();
    crossHair.setCursorKind(1);
    crossHair.setCursorPos(-0.25, 0.25, kUnitsFraction);

    const std::int16_t right[4] = {600, 200, 856, 456};
    PlotWindow measuring(std::make_unique<SquareImageHooks>(nullptr, 256, 256), &data, right);
    measuring.dataChanged(0);
    measuring.redraw();
    measuring.setCursorKind(6);
    Click(640, 260);
    measuring.OnSelect();
    measuring.cursorObject()->moveTo(800, 400);  // the pointer drags the free end
    Click(800, 400);
    measuring.OnSelect();
    EXPECT_EQ(measuring.labelText(0), " 2.13 ~m");
    EXPECT_EQ(measuring.labelText(1), "41.2\x0c");
    EXPECT_TRUE(MatchesGolden(display, "plotwindow"));
}

}  // namespace
