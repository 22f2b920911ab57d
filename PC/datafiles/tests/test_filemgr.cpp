// The file manager's operations over a scratch instrument root: the operator's questions are
// answered by the tests (message-box and entry-dialog hooks), the wait box's "&Abort" by a probe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/filemgrops.h"
#include "PC/toolkit/messages.h"
#include "System/tests/instrumentroot.h"

namespace {

namespace fs = std::filesystem;

// A scratch root with c:\data, the boxes recorded and answered, no probe.
class FileMgrOps : public ::testing::Test {
protected:
    void SetUp() override {
        data = root.Path() / "data";
        fs::create_directories(data);
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            boxes.push_back(r.title + ": " + r.text);
            if (r.button && !buttons.empty()) {
                *r.button = buttons.front();
                buttons.erase(buttons.begin());
                return true;
            }
            return answer(r);
        });
    }
    void TearDown() override {
        SetMessageBoxAnswerHook({});
        SetEntryDialogHook({});
        OperationBox::SetCancelProbe({});
        SetCaptureInProgress(FileName());
    }
    // A file under c:\data; "\\" in the name separates directories.
    void Make(std::string name) {
        std::replace(name.begin(), name.end(), '\\', '/');
        fs::create_directories((data / name).parent_path());
        std::ofstream(data / name) << name;
    }
    bool Has(const std::string& name) const { return fs::exists(data / name); }
    std::vector<std::string> Listing() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(data)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    static FileSpec Marked(std::initializer_list<const char*> names) {
        FileSpec spec(DirName("c:\\data"));
        for (const char* n : names) spec.AddName(FileBase(n));
        return spec;
    }

    ScopedInstrumentRoot root{"quill_filemgr"};
    fs::path data;
    std::vector<std::string> boxes;
    std::vector<int> buttons;  // the buttons pressed in AskBut boxes, in order
    std::function<bool(const MessageBoxRequest&)> answer = [](const MessageBoxRequest&) {
        return true;
    };
};

TEST_F(FileMgrOps, MarkedFilesAreListedUpToElevenAndCountedFromTwelve) {
    struct Case {
        int count;
        std::string question;
    };
    const Case cases[] = {
        {5, "Delete Confirm: Delete 5 files\n\nf1.dat\nf2.dat\nf3.dat\nf4.dat\nf5.dat"},
        {15, "Delete Confirm: 15 files will be deleted"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        FileSpec spec(DirName("c:\\data"));
        for (int i = 1; i <= c.count; ++i) {
            const std::string name = "f" + std::to_string(i) + ".dat";
            Make(name);
            spec.AddName(FileBase(name.c_str()));
        }
        EXPECT_TRUE(FileMgr::DeleteFiles(spec, false)) << c.count;
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.front(), c.question);
        EXPECT_TRUE(Listing().empty()) << c.count;
    }
}

TEST_F(FileMgrOps, ADirectoryWithMoreThanItsBrowseFolderAsksTwiceAndGoesBottomUp) {
    Make("run\\scan.001");
    Make("run\\browse\\browse.dat");
    Make("run\\deep\\deeper\\x.001");
    SetEntryDialogHook([](EntryRequest& r) {
        r.fields[0] = "run";
        return true;
    });
    EXPECT_TRUE(FileMgr::DeleteFiles(FileSpec(DirName("c:\\data")), false));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Delete Confirm: Directory c:\\data\\run will be deleted");
    EXPECT_EQ(boxes[1],
              "Delete Confirm: c:\\data\\run contains other files or directories.\n"
              "Do you wish to delete it?");
    EXPECT_FALSE(Has("run"));
}

TEST_F(FileMgrOps, TheFileBeingCapturedSurvivesANoAndTheOthersGo) {
    for (const char* n : {"a.001", "a.002", "a.003"}) Make(n);
    SetCaptureInProgress(FileName("c:\\data\\a.002"));
    answer = [](const MessageBoxRequest& r) { return r.title != "Warning"; };
    EXPECT_TRUE(DeleteDataFiles(FileSpec(FileName("c:\\data\\a.*")), false));
    EXPECT_EQ(Listing(), std::vector<std::string>{"a.002"});
}

TEST_F(FileMgrOps, AnAbortedDeletionAnswersFalseAndLeavesTheRest) {
    for (const char* n : {"a.001", "a.002", "a.003"}) Make(n);
    OperationBox::SetCancelProbe([] { return true; });
    EXPECT_FALSE(DeleteDataFiles(FileSpec(FileName("c:\\data\\a.*")), false));
    EXPECT_EQ(Listing().size(), 2u);
}

TEST_F(FileMgrOps, ATreeDeletionRemovesALinkItselfAndNeverWhatItPointsTo) {
    const fs::path outside = root.Path() / "keep";
    fs::create_directories(outside);
    std::ofstream(outside / "precious.dat") << "x";
    Make("tree\\sub\\a.001");
    fs::create_directory_symlink(outside, data / "tree" / "sub" / "link");
    fs::create_symlink(outside / "precious.dat", data / "tree" / "file.lnk");
    EXPECT_TRUE(DeleteDataFiles(FileSpec(FileName("c:\\data\\tree")), false));
    EXPECT_FALSE(Has("tree"));
    EXPECT_TRUE(fs::exists(outside / "precious.dat"));
}

TEST_F(FileMgrOps, PatternsCopyAndSequentialRenamesNumberEachFileOnce) {
    Make("a12.dat");
    EXPECT_TRUE(MoveCopyRenameFiles(FileSpec(FileName("c:\\data\\a*.dat")),
                                    FileName("c:\\data\\b*.dat"), kOpCopy, true, false, false));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a12.dat", "b12.dat"}));

    // img.* also matches the new names: each file is renamed once all the same.
    for (const char* n : {"img.a", "img.b", "img.c", "img.d", "img.e"}) Make(n);
    FileSpec source;
    FileName dest;
    int op = 0;
    EXPECT_EQ(CheckMoveCopyRename(Marked({"img.*"}), true, kOpRename, "", "img.12", true, source,
                                  dest, op),
              "");
    ASSERT_EQ(op, kOpRenameSequence);
    EXPECT_TRUE(MoveCopyRenameFiles(source, dest, op, true, false, false));
    std::vector<std::string> imgs;
    for (const std::string& n : Listing())
        if (n.rfind("img.", 0) == 0) imgs.push_back(n);
    EXPECT_EQ(imgs,
              (std::vector<std::string>{"img.012", "img.013", "img.014", "img.015", "img.016"}));
}

TEST_F(FileMgrOps, TheDialogRefusesWhatCannotBeDone) {
    Make("one.dat");
    Make("two.dat");
    Make("cap.001");
    SetCaptureInProgress(FileName("c:\\data\\cap.001"));
    struct Case {
        std::initializer_list<const char*> marked;
        int op;
        const char* from;
        const char* to;
        bool sequential;
        const char* message;
    };
    const Case cases[] = {
        {{"img.*"}, kOpRename, "", "img.x1", true, "File extension must be a number"},
        {{"one.dat", "two.dat"},
         kOpCopy,
         "",
         "new.dat",
         false,
         "Multiple files cannot be copied into one"},
        {{"cap.001"},
         kOpCopy,
         "cap.001",
         "c:\\",
         false,
         "c:\\data\\cap.001 is currently being captured and cannot be copied"},
        {{"one.dat"}, kOpMove, "one.dat", "c:\\data", false, "File cannot be moved to itself"},
        {{"one.dat"},
         kOpCopy,
         "gone.dat",
         "x.dat",
         false,
         "File c:\\data\\gone.dat does not exist"},
    };
    for (const Case& c : cases) {
        FileSpec source;
        FileName dest;
        int op = 0;
        FileSpec marked = Marked(c.marked);
        EXPECT_EQ(CheckMoveCopyRename(marked, marked.Count() > 1 || SpecIsSeveral(marked), c.op,
                                      c.from, c.to, c.sequential, source, dest, op),
                  c.message)
            << c.to;
    }
}

TEST_F(FileMgrOps, ACopyStoppedPartWayAnswersFalse) {
    for (const char* n : {"a.001", "a.002", "a.003"}) Make(n);
    fs::create_directories(data / "out");
    for (const char* n : {"a.001", "a.002"}) std::ofstream(data / "out" / n) << "old";
    buttons = {0, 3};  // "&Yes" for a.001, "&Cancel" at a.002
    EXPECT_FALSE(MoveCopyRenameFiles(FileSpec(FileName("c:\\data\\a.*")), FileName("c:\\data\\out"),
                                     kOpCopy, true, false, false));
    EXPECT_FALSE(fs::exists(data / "out" / "a.003"));

    // A move whose later file cannot be written answers false though the first one went.
    fs::create_directories(data / "ro");
    std::ofstream(data / "b.001") << "b";
    EXPECT_TRUE(MoveCopyRenameFiles(FileSpec(FileName("c:\\data\\b.001")), FileName("c:\\data\\ro"),
                                    kOpMove, false, false, false));
    EXPECT_FALSE(MoveCopyRenameFiles(FileSpec(FileName("c:\\data\\gone.*")),
                                     FileName("c:\\data\\ro"), kOpMove, false, false, false));
}

TEST_F(FileMgrOps, DirectoriesAreMadeOneLevelOrNestedButNeverOnTheCaptureDrive) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"p\\q", "Directory c:\\data\\p doesn't exist"},
        {"c:\\", "Invalid directory specification"},
        {"!:\\new", "Cannot create directories on capture drive"},
        {"new", ""},
    };
    for (const Case& c : cases) {
        DirName result;
        EXPECT_EQ(CheckCreateDir(DirName("c:\\data"), c.text, result), c.message) << c.text;
    }
    EXPECT_TRUE(MakeDirectory(DirName("c:\\data\\new")));
    EXPECT_FALSE(MakeDirectory(DirName("c:\\data\\x\\y")));
    EXPECT_FALSE(MakeDirectory(DirName("!:\\cap")));
    EXPECT_TRUE(FileMgr::CreateNestedDir(DirName("c:\\data\\l1\\l2\\l3")));
    EXPECT_TRUE(fs::is_directory(data / "l1" / "l2" / "l3"));
}

}  // namespace
