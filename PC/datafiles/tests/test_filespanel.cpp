// The Files window over a headless gui: the stored place and sorts, the Sort menu on the capture
// drive, the status line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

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

// A panel of its own over the scratch root, recording the files it opens.
class PanelTest : public FilesWindow {
protected:
    void Make(const char* at, int sort = kSortName) {
        panel.reset(new (ToolkitHeap()) FilesPanel(
            nullptr, -1, [this](const FileName& f) { opened.emplace_back(f.FullPath()); }));
        panel->SetSort(sort);
        panel->GoTo(FileName(at), true);
    }
    void TearDown() override { panel.reset(); }
    static void Touch(const fs::path& p, int minutes) {
        std::ofstream(p) << "x";
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::minutes(minutes));
    }
    std::unique_ptr<FilesPanel> panel;
    std::vector<std::string> opened;
};

TEST_F(PanelTest, ExtensionAndDateOrders) {
    fs::create_directories(root.Path() / "sorts");
    const std::pair<const char*, int> files[] = {
        {"b.txt", 30}, {"a.txt", 10}, {"c.dat", 20}, {"a.1", 40}};
    for (const auto& [name, age] : files) Touch(root.Path() / "sorts" / name, age);
    Run([&] {
        Make("c:\\sorts\\x.x", kSortExtension);
        EXPECT_EQ(panel->Names(), (std::vector<std::string>{"a.1", "c.dat", "a.txt", "b.txt"}));
        panel->SetSortForCurrent(kSortDate);
        EXPECT_EQ(panel->Names(), (std::vector<std::string>{"a.txt", "c.dat", "b.txt", "a.1"}));
        // Added by name: before all others in date order, even when it is the oldest on disk.
        Touch(root.Path() / "sorts" / "old.1", 600);
        panel->AddFile(FileName("c:\\sorts\\old.1"));
        panel->AddFile(FileName("c:\\sorts\\OLD.1"));  // the same item, whatever its case
        EXPECT_EQ(panel->Names(),
                  (std::vector<std::string>{"old.1", "a.txt", "c.dat", "b.txt", "a.1"}));
        panel->AddFile(FileName("c:\\sorts\\none.1"));  // not on disk
        EXPECT_EQ(panel->Names().size(), 5u);
    });
}

TEST_F(PanelTest, DeletingTheOpenFileWithFollowOpensTheNextOrThePrevious) {
    fs::create_directories(root.Path() / "del");
    for (const char* n : {"a.1", "b.1", "c.1"}) Touch(root.Path() / "del" / n, 1);
    struct Step {
        const char* remove;
        bool follow;
        const char* opens;  // "" none
    };
    const Step steps[] = {{"b.1", true, "c:\\del\\c.1"},
                          {"c.1", true, "c:\\del\\a.1"},  // the last: the one before
                          {"a.1", false, ""}};
    Run([&] {
        Make("c:\\del\\b.1");
        panel->SetOpenFile(FileName("c:\\del\\b.1"));
        for (const Step& s : steps) {
            opened.clear();
            fs::remove(root.Path() / "del" / s.remove);
            const std::string path = std::string("c:\\del\\") + s.remove;
            panel->FileRemoved(FileSpec(FileName(path.c_str())), false, s.follow);
            EXPECT_EQ(opened.empty() ? "" : opened.front(), std::string(s.opens)) << s.remove;
            if (!opened.empty()) panel->SetOpenFile(FileName(opened.front().c_str()));
        }
        EXPECT_TRUE(panel->Names().empty());
        EXPECT_STREQ(panel->CurrentFile().FullPath(), "c:\\del");
    });
}

TEST_F(PanelTest, AMoveOutOfTheListedDirectoryRereadsItACopyDoesNot) {
    fs::create_directories(root.Path() / "src");
    fs::create_directories(root.Path() / "dst");
    for (const char* n : {"x.1", "y.1"}) Touch(root.Path() / "src" / n, 1);
    Run([&] {
        Make("c:\\src\\x.1");
        fs::rename(root.Path() / "src" / "y.1", root.Path() / "dst" / "y.1");
        const FileSpec request(FileName("c:\\src\\y.1"));
        panel->FilesChanged(request, FileName("c:\\dst\\"), kOpCopy, false, true, false, true,
                            true);
        EXPECT_EQ(panel->Names(), (std::vector<std::string>{"x.1", "y.1"}));
        panel->FilesChanged(request, FileName("c:\\dst\\"), kOpMove, false, true, false, true,
                            true);
        EXPECT_EQ(panel->Names(), (std::vector<std::string>{"x.1"}));
    });
}

TEST_F(PanelTest, TheTreeFollowsDrivesAndDropsARemovedDirectoryOnRefresh) {
    fs::create_directories(root.Path() / "data" / "run1");
    fs::create_directories(root.Path() / "other" / "w");
    Touch(root.Path() / "data" / "run1" / "r.1", 1);
    SetDriveRoot('d', (root.Path() / "other").string());
    Run([&] {
        Make("c:\\data\\run1\\r.1");
        EXPECT_EQ(panel->DriveLetters().substr(0, 4), "!abc");
        EXPECT_EQ(panel->TreeItems()[0], "c:\\");
        EXPECT_STREQ(panel->TreeDirectory().Str(), "c:\\data\\run1");
        panel->OnDrive('d');
        EXPECT_EQ(panel->TreeItems(), (std::vector<std::string>{"d:\\", "  w"}));
        EXPECT_EQ(panel->CurrentDriveLetter(), 'd');
        panel->OnTreeDirectory(DirName("d:\\w"));
        EXPECT_STREQ(panel->ListedDirectory().Str(), "d:\\w");
        panel->GoTo(FileName("c:\\data\\run1\\r.1"), false);
        EXPECT_EQ(panel->TreeItems()[0], "c:\\");
        fs::remove_all(root.Path() / "data" / "run1");
        panel->Refresh();
        const std::vector<std::string> items = panel->TreeItems();
        EXPECT_EQ(std::find(items.begin(), items.end(), "    run1"), items.end());
        EXPECT_STREQ(panel->TreeDirectory().Str(), "c:\\data");
        EXPECT_STREQ(panel->ListedDirectory().Str(), "c:\\data");
    });
}

}  // namespace
