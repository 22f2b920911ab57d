// The drawing device's primitives as a picture: the frame buffer, turned through the palette
// into an RGB image, compared pixel for pixel with the golden PNG. Overlay graphics are drawn
// over an underlay ramp, and one strip is erased with the overlay background (the graphics
// there become background, the ramp beside them stays).
// Regenerating the golden: QUILL_UPDATE_GOLDEN=1 ./graphics_device_golden_test, then look at it.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <string>
#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/tests/goldenpicture.h"
#include "System/panelstate.h"

namespace {

// A glyph of the letter A, bit 0 the leftmost pixel, the first row at the bottom.
constexpr std::uint16_t kGlyphA[16] = {0x0000, 0x0000, 0x0603, 0x0603, 0x0603, 0x07FF,
                                       0x07FF, 0x0603, 0x0306, 0x0306, 0x018C, 0x018C,
                                       0x00D8, 0x0070, 0x0020, 0x0000};

void DrawScene(GrDevice& device) {
    // The image colours: a grey ramp.
    for (int i = 0; i < 240; ++i) device.SetPaletteEntry(i, RGBColor{i, i, i});
    // Underlay: a ramp of samples over the left half.
    device.SetMode(1);
    std::vector<std::int16_t> ramp(512 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
            ramp[y * 512 + x] =
                static_cast<std::int16_t>((x - 256) * 120 / 256 + (y / 32) * 4 - 16);
    device.SamplesToBlock(0, 400, ramp.data(), 512, 256, 1 << 16);

    // Overlay graphics over it and beside it.
    device.SetMode(0);
    device.SetOperation(0);
    device.SetColor(241);
    device.Line(10, 410, 500, 650, 0);
    device.SetColor(242);
    device.SetLinePattern(0xAAAA);
    device.Line(10, 650, 500, 410, GrPattern);
    device.SetDashPattern(10, 5);
    device.Line(600, 700, 1000, 700, GrPattern | GrNoLast);
    device.SetColor(243);
    device.Rectangle(600, 420, 760, 520, 0);
    const GrPoint star[] = {{800, 420}, {880, 600}, {960, 420}, {780, 540}, {980, 540}};
    device.Polygon(star, 5, GrFill);
    device.SetColor(241);
    device.Ellipse(680, 600, 60, 40, GrFill);
    device.SetColor(242);
    device.Circle(680, 600, 70, 0);
    device.SetBackground(240);
    device.SetColor(243);
    for (int i = 0; i < 4; ++i) device.Glyph(40 + i * 14, 300, kGlyphA, 1, 0);
    device.Glyph(200, 300, kGlyphA, 3, 0);
    device.Glyph(300, 300, kGlyphA, 1, 90);
    // Exclusive or over the ramp and the graphics.
    device.SetOperation(3);
    device.SetColor(241);
    device.Rectangle(200, 380, 320, 700, GrFill);
    // Erasing with the overlay background takes the graphics away and leaves the ramp.
    device.SetOperation(0);
    device.EraseRect(400, 400, 450, 655);
    const std::int16_t trace[] = {0, 20, 35, 20, 0, -20, -35, -20, 0, 20, 35};
    device.SetColor(242);
    device.Trace(trace, 600, 200, 40, 11, 0);
}

TEST(PrimitivesGolden, OverlayOverAnUnderlayRampMatchesThePicture) {
    panelState.SetPath(::testing::TempDir() + "primitives_golden.pan");
    MemoryDisplay display;
    GrScreenDevice device(display);
    device.Open();
    DrawScene(device);
    EXPECT_TRUE(MatchesGolden(display, GRAPHICS_GOLDEN_DIR, "primitives"));
}

}  // namespace
