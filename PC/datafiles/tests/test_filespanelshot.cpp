// One offscreen screenshot of the Files window over a scratch instrument root, kept for review
// (golden/files_window.png; regenerate with QUILL_UPDATE_GOLDEN=1).
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>

#include "PC/datafiles/filemgr.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "System/tests/instrumentroot.h"

TEST(FilesWindowScreenshot, MatchesTheGolden) {
    namespace fs = std::filesystem;
    ScopedInstrumentRoot root{"quill_filesshot"};
    // One drive besides the capture drive keeps the drive bar short.
    for (char letter = 'a'; letter <= 'z'; ++letter)
        if (letter != 'c') SetDriveRoot(letter, "");
    fs::create_directories(root.Path() / "capture");
    SetCaptureDir(DirName("c:\\capture"));
    fs::create_directories(root.Path() / "data" / "run1");
    for (const char* n : {"scan.001", "scan.002", "tip.003", "notes.txt"})
        std::ofstream(root.Path() / "data" / n) << n;
    QImage render;
    {
        tkt::ScreenToolkit kit(640, 480);
        ASSERT_TRUE(kit.Ready());
        FileMgr::ShowWindow(FileName("c:\\data\\scan.002"));
        kit.Redisplay();
        render = kit.Image();
        FileMgr::CloseWindow();
    }
    ASSERT_EQ(render.size(), QSize(640, 480));
    EXPECT_TRUE(
        tkt::MatchesScreenGolden(render, FILES_GOLDEN_DIR, FILES_OUTPUT_DIR, "files_window"));
}
