// The text writer with the shipped fonts, drawn offscreen into the memory display: each text
// lands inside the box the writer computes for it (alignments 0 to 2, level and upright, with
// exponents, micro signs and cubes), and the picture, turned through the palette into an RGB
// image, matches the golden PNG pixel for pixel.
// Regenerating the golden: QUILL_UPDATE_GOLDEN=1 ./graphics_text_golden_test, then look at it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/tests/goldenpicture.h"
#include "PC/graphics/device/grpen.h"
#include "PC/graphics/device/grtext.h"
#include "System/panelstate.h"

namespace {

struct Label {
    const char* text;
    std::int16_t x, y, alignment, angle;
};

// Each label in a colour of its own (image colours 10, 20, ...), so its pixels can be found.
const Label kLabels[] = {
    {"Left 10 um^", 120, 650, 0, 0},   {"Centred ~m", 512, 650, 1, 0},
    {"Right 2.5 nm`", 900, 650, 2, 0}, {"s^-1 and a^b c", 120, 560, 0, 0},
    {"Height (nm)", 200, 120, 0, 90},  {"Centred up", 300, 300, 1, 90},
    {"Phase ~rad^2", 400, 120, 2, 90}, {"Angle 180", 800, 300, 0, 180},
    {"Down 270", 900, 400, 0, 270},
};

class TextGolden : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + "text_golden.pan");
        device.Open();
        grDevice = &device;
        for (int i = 0; i < 240; ++i)
            device.SetPaletteEntry(i, RGBColor{i, 255 - i, (i * 7) % 256});
    }
    void TearDown() override { grDevice = nullptr; }

    MemoryDisplay display;
    GrScreenDevice device{display};
};

TEST_F(TextGolden, EveryTextLandsInsideItsBoxAndThePictureMatches) {
    ASSERT_NE(QGuiApplication::instance(), nullptr);
    GrPort port(0, 0);
    std::vector<GrRect> boxes;
    std::int16_t colour = 10;
    for (const Label& label : kLabels) {
        GrText writer(port, label.alignment, colour, 9, 16, label.angle, 0, 254);
        boxes.push_back(writer.TextBox(label.text, label.x, label.y, label.alignment));
        writer.Draw(label.x, label.y, label.alignment, label.text);
        colour = static_cast<std::int16_t>(colour + 10);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const std::uint8_t c = static_cast<std::uint8_t>(10 + 10 * i);
        int count = 0, outside = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                if (display.Pixel(x, y) != c) continue;
                ++count;
                const GrRect& b = boxes[i];
                outside += x < b.x1 || x >= b.x2 || y < b.y1 || y >= b.y2;
            }
        EXPECT_GT(count, 20) << "\"" << kLabels[i].text << "\" drew nothing";
        EXPECT_EQ(outside, 0) << "\"" << kLabels[i].text << "\" has pixels outside its box";
    }
    // The boxes themselves, for the eye.
    GrPen frame(port, 241, 0, 0);
    for (const GrRect& b : boxes) frame.Rectangle(b.x1 - 1, b.y1 - 1, b.x2, b.y2);
    // A proportional writer paints its box in its background.
    GrText opaque(port, 0, 243, 9, 16, 0);
    opaque.SetColors(243, 252);
    opaque.Draw(600, 120, 0, "Opaque ~m^2");

    EXPECT_TRUE(MatchesGolden(display, GRAPHICS_GOLDEN_DIR, "text"));
}

}  // namespace
