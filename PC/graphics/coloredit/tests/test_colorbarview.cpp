// The colour bar editor's picture: canvas, frame, dashed ramp, the three curves and the bar;
// a curve drawn a second time gives back the pixels beneath it.
// Regenerating the golden: QUILL_UPDATE_GOLDEN=1 ./graphics_coloredit_test, then look at it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PC/graphics/coloredit/colorbarview.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/tests/goldenpicture.h"
#include "System/panelstate.h"

using namespace coloredit;

namespace {

ColorFileTables CurveTables() {
    ColorFileTables tables{};
    for (auto& t : tables)
        for (int e = 0; e < kColorEntries; ++e) {
            t[e * 3 + 0] = static_cast<std::int16_t>(e * 255 / 239);
            t[e * 3 + 1] = static_cast<std::int16_t>(e < 120 ? e * 2 : 239 - (e - 120) * 2);
            t[e * 3 + 2] = static_cast<std::int16_t>(255 - e);
            for (int c = 0; c < 3; ++c)
                if (e == 0 || e == 120 || e == 239)
                    t[e * 3 + c] = static_cast<std::int16_t>(t[e * 3 + c] | kEditPointBit);
        }
    return tables;
}

std::vector<std::uint8_t> Pixels(const MemoryDisplay& display) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) pixels.push_back(display.Pixel(x, y));
    return pixels;
}

class ColorBarViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + "coloredit_view.pan");
        device_.Open();
        for (int i = 0; i < 240; ++i) device_.SetPaletteEntry(i, RGBColor{i, 255 - i, i / 2});
        device_.ClearAll(254);
    }
    MemoryDisplay display_;
    GrScreenDevice device_{display_};
};

TEST_F(ColorBarViewTest, EditorPictureMatchesTheGolden) {
    ColorBarModel model(CurveTables());
    ASSERT_TRUE(model.Load(4));
    DrawEditor(device_, model);
    EXPECT_TRUE(MatchesGolden(display_, COLOREDIT_GOLDEN_DIR, "coloreditor"));
}

TEST_F(ColorBarViewTest, DrawingACurveTwiceRestoresThePixels) {
    ColorBarModel model(CurveTables());
    ASSERT_TRUE(model.Load(4));
    DrawCanvas(device_);
    const auto before = Pixels(display_);
    DrawCurve(device_, model.Row(1), RowColorCode(1));
    EXPECT_NE(Pixels(display_), before);
    DrawCurve(device_, model.Row(1), RowColorCode(1));
    EXPECT_EQ(Pixels(display_), before);
}

}  // namespace
