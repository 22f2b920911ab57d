// One offscreen screenshot of the file selection dialog over a scratch instrument root, kept for
// review (golden/fileselect_dialog.png; regenerate with QUILL_UPDATE_GOLDEN=1).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "PC/graphics/dialogs/fileselect.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

TEST(FileSelectScreenshot, MatchesTheGolden) {
    const std::string name = "fileselect_dialog";
    const fs::path root =
        fs::path(::testing::TempDir()) / ("fileselectshot-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "images" / "2026" / "march" / "week2" / "tipa" / "run1");
    fs::create_directories(root / "images" / "2026" / "march" / "week2" / "tipa" / "run2");
    for (const char* file : {"scan01.ins", "scan02.ins", "probe.ins", "notes.txt"})
        std::ofstream(root / "images" / "2026" / "march" / "week2" / "tipa" / file) << "x";
    const std::string oldRoot = InstrumentRoot();
    ResetDriveTableForTest();
    SetInstrumentRoot(root.string());

    QImage render;
    {
        tkt::ScreenToolkit kit(640, 480);
        ASSERT_TRUE(kit.Ready());
        auto* d = new (ToolkitHeap())
            FileSelectDialog("Save As", FileName("c:\\images\\2026\\march\\week2\\tipa\\probe.ins"),
                             fpbOverwriteWarn | fpbCreateDir, FileBase("*.ins"));
        kit.gui->PutUp(d);
        kit.Redisplay();
        render = kit.Image();
        kit.gui->TakeDown(d);
        delete d;
    }
    SetInstrumentRoot(oldRoot);
    ResetDriveTableForTest();
    fs::remove_all(root);
    ASSERT_EQ(render.size(), QSize(640, 480));

    EXPECT_TRUE(
        tkt::MatchesScreenGolden(render, FILESELECT_GOLDEN_DIR, FILESELECT_OUTPUT_DIR, name));
}
