// The colour bar editor as the operator first sees it, offscreen: the graphic screen (menu bar,
// canvas with table 4's curves and cursors, colour bar, status box) and the screen window with
// the "Color Table" list, each against its golden.
// Regenerating the goldens: QUILL_UPDATE_GOLDEN=1 ./graphics_coloreditor_shot_test, then look.
#include <gtest/gtest.h>

#include <QApplication>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "PC/graphics/coloredit/colorbareditor.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/tests/goldenpicture.h"
#include "PC/graphics/windows/gwinlist.h"
#include "PC/offline/offline.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"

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

}  // namespace

TEST(ColorBarEditorShot, TheEditorWithItsTableList) {
    const std::string oldRoot = InstrumentRoot();
    std::string pattern = ::testing::TempDir() + "coloreditorshot_XXXXXX";
    const std::string root = mkdtemp(pattern.data());
    SetInstrumentRoot(root);
    std::ofstream(root + "/color.par", std::ios::binary) << FormatColorPar(CurveTables());

    MemoryDisplay display;
    GrScreenDevice device{display};
    device.Open();
    device.ClearAll(254);
    grDevice = &device;
    QImage screen;
    {
        tkt::ScreenToolkit kit(640, 480);
        ASSERT_TRUE(kit.Ready());
        ColorTables tables(FileName("c:\\color.par"));
        colorTables = &tables;
        OfflineContext context(DataContext::OL);
        SetDataContext(&context);
        GwinList list;
        gwinList = &list;
        // Off the core's fibers the dialog goes up and the command returns at once.
        ColorBarEditor::Open();
        ASSERT_NE(ColorBarEditor::Current(), nullptr);
        kit.Redisplay();
        screen = kit.Image();
        EXPECT_TRUE(MatchesGolden(display, COLOREDIT_GOLDEN_DIR, "coloreditor_screen"));
        ColorBarEditor::Current()->Quit();
        gwinList = nullptr;
        SetDataContext(nullptr);
        colorTables = nullptr;
    }
    grDevice = nullptr;
    SetInstrumentRoot(oldRoot);
    std::filesystem::remove_all(root);
    EXPECT_TRUE(tkt::MatchesScreenGolden(screen, COLOREDIT_GOLDEN_DIR, COLOREDIT_OUTPUT_DIR,
                                         "coloreditor_tablelist"));
}
