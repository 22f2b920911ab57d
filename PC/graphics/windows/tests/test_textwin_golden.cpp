// A text window and a text canvas drawn with the shipped fonts,
// offscreen, into the memory display: the picture matches its golden pixel for pixel.
// Regenerating: QUILL_UPDATE_GOLDEN=1 ./graphics_results_test, then look at the picture.
#include <gtest/gtest.h>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/tests/goldenpicture.h"
#include "PC/graphics/windows/grtextwin.h"
#include "System/panelstate.h"

namespace {

class TextWinGolden : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + "textwin_golden.pan");
        device.Open();
        grDevice = &device;
    }
    void TearDown() override { grDevice = nullptr; }

    MemoryDisplay display;
    GrScreenDevice device{display};
};

TEST_F(TextWinGolden, ATextWindowAndATextCanvas) {
    const char* const names[] = {"scan001.spm", "scan002.spm", "scan003.spm", "trench.spm",
                                 "steps.spm",   "grains.spm",  "psd.spm",     "flat.spm",
                                 "rough.spm",   nullptr};
    TextWin list(40, 420, 600, 560, names);
    list.Draw();
    TextCanvas canvas(40, 200, 500, 380);
    canvas.Draw();
    canvas.AddString(10, 140, "Legend", 20, 20, -1, 243, 1);
    canvas.AddString(10, 110, "trace", 20, 20, -1, 243, 0);
    const int i = canvas.AddString(10, 80, "retrace", 20, 20, -1, 243, 1);
    GrTextBox* box = canvas.Box(i);
    box->SetCapacity(60);
    *box << "Rq " << 1.25 << "nm";
    canvas.Redraw();
    EXPECT_TRUE(MatchesGolden(display, "text_window"));
}

}  // namespace
