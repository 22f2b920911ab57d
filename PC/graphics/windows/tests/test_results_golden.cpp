// Result windows, the status box and call-back field titles drawn with the shipped fonts,
// offscreen, into the memory display: the pictures match their goldens pixel for pixel, and an
// erased title leaves the picture as it was.
// Regenerating the goldens: QUILL_UPDATE_GOLDEN=1 ./graphics_results_test, then look at them.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>
#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/tests/goldenpicture.h"
#include "PC/graphics/windows/grresults.h"
#include "System/panelstate.h"

namespace {

class ResultsGolden : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + "results_golden.pan");
        device.Open();
        grDevice = &device;
    }
    void TearDown() override { grDevice = nullptr; }
    std::vector<std::uint8_t> Picture() const {
        std::vector<std::uint8_t> p;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) p.push_back(display.Pixel(x, y));
        return p;
    }

    MemoryDisplay display;
    GrScreenDevice device{display};
};

TEST_F(ResultsGolden, AResultWindowWithValuesTextsAndAnInverseRow) {
    const char* const labels[] = {"Rq", "Ra", "Height", "Area", "Comment", nullptr};
    const std::int16_t rect[4] = {100, 400, 14, 0};
    ResultWin window(rect, labels, 243, 240, 0);
    window.Draw();
    window.ShowDouble(0, 2.5, 0x8000, "nm");
    window.ShowDouble(1, 750.25, 0x8000, "nm");
    window.ShowInt(2, 99999, "pm");
    window.ShowFloat(3, 12.5f, 1, "~m^2");
    window.SetRowColours(4, 200, 243, 0);
    window.ShowText(4, "flat");
    window.ShowTextAt(4, 8, "ok", 3, false);
    EXPECT_TRUE(MatchesGolden(display, "result_window"));
}

TEST_F(ResultsGolden, TheStatusBoxWithItsFiveFields) {
    const std::int16_t rect[4] = {0, 0, 1020, 24};
    GrStatusBox box(rect, kGrStatusBoxEntry, 5);
    box.Draw();
    const char* const texts[] = {"Ready", "Zoom 2.0", "x 1024 y 768", "0123456789abcdef",
                                 "Table 3"};
    for (int i = 0; i < 5; ++i) box.SetEntry(i, texts[i]);
    box.SetEntry(1, "Zoom 4");  // the old text is blanked first
    EXPECT_TRUE(MatchesGolden(display, "status_box"));
}

TEST_F(ResultsGolden, ErasedTitlesLeaveTheFieldsSurroundingsAsTheyWere) {
    GrEntryField field(300, 300, 600, 500, static_cast<GrWindow::Callback>(nullptr));
    field.SetInnerMargins(40, 40, -20, -20);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) device.SetPixelValue(x, y, 240);  // the titles' background
    const auto before = Picture();
    struct Case {
        std::int32_t position, offset;
    };
    for (const Case c : {Case{2, 30}, Case{0, 10}, Case{1, 0}, Case{3, 0}}) {
        field.DrawAxisTitle("Length (nm)", c.position, c.offset);
        EXPECT_FALSE(Picture() == before) << "position " << c.position << " draws";
        field.EraseAxisTitle();
        EXPECT_TRUE(Picture() == before) << "position " << c.position << " offset " << c.offset;
    }
    field.DrawVTitle("Height (nm)");
    EXPECT_FALSE(Picture() == before);
    field.EraseVTitle();
    EXPECT_TRUE(Picture() == before) << "the vertical title";
}

}  // namespace
