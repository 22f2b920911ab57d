// The directory tree and the drive bar's letters over a scratch instrument root.
#include <gtest/gtest.h>

#include <filesystem>

#include "PC/datafiles/dirtree.h"
#include "System/tests/instrumentroot.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Shown(const DirTree& tree) {
    std::vector<std::string> out;
    for (const DirTreeItem& i : tree.Items())
        out.push_back(std::string(2 * static_cast<std::size_t>(i.depth), ' ') + i.text);
    return out;
}

class DirTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* d : {"t/b/x", "t/a/y", "t/a/z", "t/browse", "u"})
            fs::create_directories(root.Path() / d);
    }
    ScopedInstrumentRoot root{"quill_dirtree"};
};

TEST_F(DirTreeTest, ExpandsTowardsTheCurrentDirectoryInNameOrder) {
    DirTree tree;
    tree.SetDirectory(DirName("c:\\t\\a"), true);
    // The current directory's own level stays closed.
    EXPECT_EQ(Shown(tree), (std::vector<std::string>{"c:\\", "  t", "    a", "    b", "  u"}));
    EXPECT_EQ(tree.CurrentIndex(), 2);
    EXPECT_STREQ(tree.ItemPath(4).Str(), "c:\\u");
    EXPECT_EQ(tree.FindDirItem(DirName("c:\\t\\b")), 3);
    EXPECT_EQ(tree.FindDirItem(DirName("c:\\t\\b\\x")), -1);  // not expanded
    tree.debugMode = true;
    tree.RebuildFromRoot();
    EXPECT_EQ(tree.FindDirItem(DirName("c:\\t\\browse")), 4);
}

TEST_F(DirTreeTest, TreeLinesRunDownToTheLastSiblingOfEachLevel) {
    DirTree tree;
    tree.SetDirectory(DirName("c:\\t\\a\\y"), true);
    // rows: c:\ t a y z b u
    const unsigned masks[] = {0b0, 0b1, 0b11, 0b111, 0b011, 0b01, 0b0};
    ASSERT_EQ(tree.Items().size(), std::size(masks));
    for (std::size_t i = 0; i < std::size(masks); ++i)
        EXPECT_EQ(tree.Items()[i].lineMask, masks[i]) << Shown(tree)[i];
}

TEST_F(DirTreeTest, ARemovedDirectoryGoesAtTheNextRefreshAndItsParentBecomesCurrent) {
    DirTree tree;
    std::vector<std::string> reported;
    tree.onNotify = [&](const DirName& d) { reported.emplace_back(d.Str()); };
    tree.SetDirectory(DirName("c:\\t\\a\\y"), true);
    fs::remove_all(root.Path() / "t" / "a" / "y");
    fs::create_directories(root.Path() / "t" / "c");
    tree.RebuildFromRoot();
    EXPECT_EQ(Shown(tree), (std::vector<std::string>{"c:\\", "  t", "    a", "      z", "    b",
                                                     "    c", "  u"}));
    EXPECT_STREQ(tree.Directory().Str(), "c:\\t\\a");
    EXPECT_EQ(tree.CurrentIndex(), 2);
    EXPECT_TRUE(reported.empty());
}

TEST_F(DirTreeTest, AnotherDriveClearsTheWholeTree) {
    fs::create_directories(root.Path() / "other" / "w");
    SetDriveRoot('d', (root.Path() / "other").string());
    DirTree tree;
    tree.SetDirectory(DirName("c:\\t\\a"), true);
    tree.SetDirectory(DirName("d:\\w"), false);
    EXPECT_EQ(Shown(tree), (std::vector<std::string>{"d:\\", "  w"}));
    EXPECT_EQ(tree.CurrentIndex(), 1);
}

TEST_F(DirTreeTest, CollapsingOverTheCurrentDirectoryReportsTheCollapsedItem) {
    DirTree tree;
    std::vector<std::string> reported;
    tree.onNotify = [&](const DirName& d) { reported.emplace_back(d.Str()); };
    tree.SetDirectory(DirName("c:\\t\\a\\z"), true);
    tree.Activate(1);  // "t" is expanded: it collapses
    EXPECT_EQ(Shown(tree), (std::vector<std::string>{"c:\\", "  t", "  u"}));
    EXPECT_EQ(reported, (std::vector<std::string>{"c:\\t"}));
    tree.Activate(1);
    EXPECT_EQ(tree.Items().size(), 5u);  // a, b (and browse is hidden)
    tree.RemoveDirectory(DirName("c:\\t"), true);
    EXPECT_EQ(Shown(tree), (std::vector<std::string>{"c:\\", "  u"}));
    EXPECT_EQ(reported.back(), "c:\\");
}

TEST_F(DirTreeTest, TheCaptureButtonShowsOnlyWhileTheCaptureDirectoryExists) {
    fs::create_directories(root.Path() / "capture");
    SetCaptureDir(DirName("c:\\capture"));
    struct Case {
        bool withCapture, exists;
        bool shown;
    };
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        if (c.exists)
            fs::create_directories(root.Path() / "capture");
        else
            fs::remove_all(root.Path() / "capture");
        const std::vector<DriveEntry> drives = DriveBarEntries(c.withCapture);
        ASSERT_FALSE(drives.empty());
        EXPECT_EQ(drives.front().letter == '!', c.shown) << c.withCapture << c.exists;
        if (c.shown) {
            EXPECT_EQ(drives.front().kind, kDriveKindCapture);
        }
        EXPECT_EQ(drives.back().letter, 'z');
        EXPECT_EQ(drives.back().kind, kDriveKindFixed);
    }
}

}  // namespace
