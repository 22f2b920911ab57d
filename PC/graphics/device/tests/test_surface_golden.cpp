// The pseudo-3-D views of the virtual instrument's sample as pictures, offscreen with the
// shipped fonts: the shaded surface at 30 degrees with its frame and axes, and the line plot at
// 60 degrees with its frame.
// Regenerating the goldens: QUILL_UPDATE_GOLDEN=1 ./graphics_surface_golden_test, then look.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <algorithm>
#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/plotaxes.h"
#include "PC/graphics/device/surfaceview.h"
#include "PC/graphics/device/tests/goldenpicture.h"
#include "System/panelstate.h"
#include "sim/model/samplesurface.h"

namespace {

constexpr double kField = 50.0;  // µm across the image
// ScaleLineToDisplay's gain 65536: the frame takes the corner heights as they are.
constexpr std::int32_t kUnitScale = 1 << 20;

// n x n heights of the sample over the field, scaled into -4096..4064; the height span in nm.
std::vector<std::int16_t> SampleImage(int n, double& heightSpan) {
    const sim::model::SampleSurface sample;
    std::vector<double> nm(static_cast<std::size_t>(n * n));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            nm[static_cast<std::size_t>(j * n + i)] = sample.Height(
                -kField / 2 + kField * i / (n - 1), -kField / 2 + kField * j / (n - 1));
    const auto [low, high] = std::minmax_element(nm.begin(), nm.end());
    heightSpan = *high - *low;
    std::vector<std::int16_t> image(nm.size());
    for (std::size_t k = 0; k < nm.size(); ++k)
        image[k] = static_cast<std::int16_t>(-4096 + (nm[k] - *low) / heightSpan * 8160);
    return image;
}

class SurfaceGolden : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + "surface_golden.pan");
        device.Open();
        grDevice = &device;
        // A copper ramp for the image colours.
        for (int i = 0; i < 240; ++i)
            device.SetPaletteEntry(i, RGBColor{std::min(255, i * 5 / 4), i * 3 / 4, i / 2});
    }
    void TearDown() override { grDevice = nullptr; }

    MemoryDisplay display;
    GrScreenDevice device{display};
};

TEST_F(SurfaceGolden, ShadedSurfaceAt30Degrees) {
    ASSERT_NE(QGuiApplication::instance(), nullptr);
    double heightSpan = 0;
    const std::vector<std::int16_t> image = SampleImage(512, heightSpan);
    ASSERT_TRUE(RenderSurface(image.data(), 512, 1, 30, false));
    const FrameCorners corners =
        SurfaceFrameCorners(image.data(), 512, 512, 0, kUnitScale, 30, plotPort);
    DrawPlotFrame(corners, 30, kField, heightSpan, "nm", "~m");
    EXPECT_TRUE(MatchesGolden(display, "surface30"));
}

TEST_F(SurfaceGolden, LinePlotAt60Degrees) {
    ASSERT_NE(QGuiApplication::instance(), nullptr);
    double heightSpan = 0;
    const std::vector<std::int16_t> image = SampleImage(256, heightSpan);
    ASSERT_TRUE(RenderLinePlot(image.data(), 256, 60, true, 4));
    const FrameCorners corners =
        SurfaceFrameCorners(image.data(), 256, 256, 0, kUnitScale, 60, plotPort);
    DrawPlotFrame(corners, 60, kField, heightSpan, "nm", "~m");
    EXPECT_TRUE(MatchesGolden(display, "lineplot60"));
}

}  // namespace
