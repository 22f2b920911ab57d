// The Files window over a headless gui: the stored place and sorts, the Sort menu on the capture
// drive, the status line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/filespanel.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/tests/toolkittestkit.h"
#include "System/tests/instrumentroot.h"

namespace {

namespace fs = std::filesystem;

class FilesWindow : public tkt::DialogTest {
protected:
    void SetUp() override {
        fs::create_directories(root.Path() / "data");
        for (const char* n : {"b.001", "a.002", "c.000"})
            std::ofstream(root.Path() / "data" / n) << n;
        fs::create_directories(root.Path() / "capture");
        SetCaptureDir(DirName("c:\\capture"));
    }
    ScopedInstrumentRoot root{"quill_fileswindow"};
};

TEST_F(FilesWindow, TheStoredPlaceAndSortsOpenItOnlyWithAValidSection) {
    struct Case {
        const char* section;
        bool placed;
    };
    const Case cases[] = {{"2", true}, {"x", false}};
    for (const Case& c : cases) {
        Run([&] {
            Store("Offline file manager:", "X", "40");
            Store("Offline file manager:", "Y", "30");
            Store("Offline file manager:", "Xs", "400");
            Store("Offline file manager:", "Ys", "200");
            Store("Offline file manager:", "Section", c.section);
            Store("Offline file manager:", "Sort", "Extension");
            Store("Offline file manager:", "Capture sort", "Name");
            FileMgr::ShowWindow(FileName("c:\\data\\a.002"));
            FilesPanel* panel = FileMgr::Panel();
            ASSERT_NE(panel, nullptr);
            Pump();
            EXPECT_EQ(panel->Sort(), kSortExtension) << c.section;
            EXPECT_EQ(panel->CaptureSort(), kSortName) << c.section;
            EXPECT_EQ(panel->SplitterPosition(), c.placed ? 2 : 175) << c.section;
            EXPECT_EQ(panel->screenRegion.left == 40, c.placed) << c.section;
            EXPECT_EQ(panel->Names(), (std::vector<std::string>{"c.000", "b.001", "a.002"}));
            FileMgr::CloseWindow();
            EXPECT_EQ(Stored("Offline file manager:", "Sort"), "Extension");
        });
    }
}

TEST_F(FilesWindow, SortOnTheCaptureDriveChangesOnlyTheCaptureSort) {
    Run([&] {
        FileMgr::ShowWindow(FileName("!:\\"));
        FilesPanel* panel = FileMgr::Panel();
        ASSERT_NE(panel, nullptr);
        const int sort = panel->Sort();
        FileMgr::SortCommand(kSortDate);
        EXPECT_EQ(panel->CaptureSort(), kSortDate);
        EXPECT_EQ(panel->Sort(), sort);
        FileMgr::SetOpenFileName(FileName("c:\\data\\b.001"));
        EXPECT_STREQ(FileMgr::StatusText(), "Open File:   c:\\data\\b.001");
        FileMgr::CloseWindow();
        EXPECT_EQ(Stored("Offline file manager:", "Capture sort"), "Date");
    });
}

TEST_F(FilesWindow, AClosedWindowLeavesNoScreenSetHoldingIt) {
    Run([&] {
        FileMgr::ShowWindow(FileName("c:\\data\\a.002"));
        ScreenSet& offline = GetScreenSet(2);
        offline.SetWindow(FileMgr::Window());
        ASSERT_NE(offline.AuxWindow(), nullptr);
        FileMgr::CloseWindow();
        EXPECT_EQ(offline.AuxWindow(), nullptr);
        offline.DeleteWindows();  // deleted once, by the file manager
    });
}

}  // namespace
