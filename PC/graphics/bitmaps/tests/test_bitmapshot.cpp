// The tool-button pictures on the real display (an offscreen screen window): a dialog with the
// off-line tool bar's buttons in a row, and one with real-time buttons of three images, the
// last ones disabled, each compared pixel by pixel with its golden in golden/.
//
// Regenerating the golden: QUILL_UPDATE_GOLDEN=1 ctest -R GraphicsBitmapsScreenshot, then look
// at the new image before it is kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <iterator>

#include "PC/graphics/bitmaps/bitmaps.h"
#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"

using namespace tkt;

namespace {

const char* const kOfflineRow[] = {
    "&Browse",  "&Top View",       "&Surface Plot",      "&Section", "&Bearing", "&Roughness",
    "&Flatten", "&Plane Fit Auto", "&Auto Program File", "&Print",   "Realtime"};
const char* const kRealtimeRow[] = {"Engage",        "Withdraw",   "Image Mode", "Scope Mode",
                                    "Frame Up",      "Frame Down", "Force Mode", "Capture",
                                    "Capture Abort", "Locate Tip", "Load Wafer"};
constexpr int kDisabledFrom = 7;  // "Capture" and after are shown disabled

// Puts up a dialog holding one row of the buttons and compares the screen with the golden.
void ExpectRowMatchesGolden(const char* name, const char* const* texts, int count,
                            int disabledFrom) {
    ScreenToolkit kit(480, 120);
    ASSERT_TRUE(kit.Ready());
    auto* d = new (ToolkitHeap()) Dialog("Tool buttons", DF_KEEP, 0);
    auto* row = new (ToolkitHeap()) RowGroup(0u);
    d->Add(row);
    for (int i = 0; i < count; ++i) {
        const ButtonImages* images = ToolButtonImages(texts[i]);
        EXPECT_NE(images, nullptr) << texts[i];
        auto* button = new (ToolkitHeap()) PushButton(images, i, uibNone, 0u);
        if (i >= disabledFrom) button->woFlags |= OF_DISABLED;
        row->Add(button);
    }
    kit.gui->PutUp(d);
    kit.Redisplay();
    const QImage render = kit.Image();
    ASSERT_EQ(render.size(), QSize(480, 120));
    EXPECT_TRUE(d->screenRegion.left >= 0 && d->screenRegion.right < 480) << name;
    EXPECT_TRUE(MatchesScreenGolden(render, BITMAPS_GOLDEN_DIR, BITMAPS_OUTPUT_DIR, name));
}

}  // namespace

TEST(GraphicsBitmapsScreenshot, OfflineToolBarRow) {
    ExpectRowMatchesGolden("offline_tool_buttons", kOfflineRow,
                           static_cast<int>(std::size(kOfflineRow)), 100);
}

TEST(GraphicsBitmapsScreenshot, RealtimeButtonsWithDisabledOnes) {
    ExpectRowMatchesGolden("realtime_tool_buttons", kRealtimeRow,
                           static_cast<int>(std::size(kRealtimeRow)), kDisabledFrom);
}
