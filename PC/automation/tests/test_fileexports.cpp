// The file exports over a scratch instrument directory: what they do to the files on disk, what
// they refuse, the current data file they open and name, the recipe name of the macro status
// bar, and the data-file utilities (the last captured file, the conversion of captures).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PC/automation/fileexports.h"
#include "PC/datafiles/capturefile.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/tests/datafixture.h"
#include "PC/realtime/datacontext.h"
#include "PC/toolkit/messages.h"

using namespace dftest;

namespace {

// A data file of one 8 x 8 image that starts the off-line context OL.
std::string ImageFile() {
    const std::string block = Bytes(Samples(0, 64));
    const std::string lists =
        std::string(kFileList) + kScanList + kScannerList +
        ImageList(
            8, 8,
            "\\Data offset: 40960\r\n\\Data length: " + std::to_string(block.size()) + "\r\n");
    return HeaderRegion(lists) + block;
}

// c:\data in a scratch root; every box recorded ("title: text") and answered with `answer`.
class FileExports : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        data = root / "data";
        fs::create_directories(data);
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            boxes.push_back(r.title + ": " + r.text);
            return answer;
        });
    }
    void TearDown() override {
        FileMgr::FileClose(false, false, false);
        SetMessageBoxAnswerHook({});
        SetCaptureInProgress(FileName());
        SetTeachRecipeName(nullptr);
        DataFileTest::TearDown();
    }
    void Make(const std::string& name, const std::string& bytes = "x") {
        fs::create_directories((data / name).parent_path());
        Write(data / name, bytes);
    }
    std::vector<std::string> Listing() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(data)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    using Names = std::vector<std::string>;

    fs::path data;
    std::vector<std::string> boxes;
    bool answer = true;
};

TEST_F(FileExports, DeleteCopyMoveAndRenameLeaveTheFilesTheyShould) {
    using Op = bool (*)(const FileName&, const FileName&, bool);
    const auto remove = [](const FileName& from, const FileName&, bool) {
        return FileDelete(from);
    };
    struct Case {
        const char* what;
        Op op;
        const char* from;
        const char* to;
        bool result;
        Names after;
    };
    const Case cases[] = {
        {"delete by pattern", remove, "c:\\data\\a*.dat", "", true, {"b1.dat", "sub"}},
        {"delete a directory tree",
         remove,
         "c:\\data\\sub",
         "",
         true,
         {"a1.dat", "a12.dat", "b1.dat"}},
        {"delete nothing there",
         remove,
         "c:\\data\\z*.dat",
         "",
         false,
         {"a1.dat", "a12.dat", "b1.dat", "sub"}},
        {"copy by pattern",
         &FileCopy,
         "c:\\data\\a*.dat",
         "c:\\data\\c*.dat",
         true,
         {"a1.dat", "a12.dat", "b1.dat", "c1.dat", "c12.dat", "sub"}},
        {"move into a directory",
         &FileMove,
         "c:\\data\\a1*.dat",
         "c:\\data\\sub",
         true,
         {"b1.dat", "sub"}},
        {"rename one file",
         &FileRename,
         "c:\\data\\b1.dat",
         "c:\\data\\b2.dat",
         true,
         {"a1.dat", "a12.dat", "b2.dat", "sub"}},
        {"copy onto itself",
         &FileCopy,
         "c:\\data\\b1.dat",
         "c:\\data\\b1.dat",
         false,
         {"a1.dat", "a12.dat", "b1.dat", "sub"}},
        {"copy of nothing",
         &FileCopy,
         "c:\\data\\q.dat",
         "c:\\data\\r.dat",
         false,
         {"a1.dat", "a12.dat", "b1.dat", "sub"}},
    };
    for (const Case& c : cases) {
        fs::remove_all(data);
        for (const char* n : {"a1.dat", "a12.dat", "b1.dat", "sub/s.dat"}) Make(n);
        boxes.clear();
        EXPECT_EQ(c.op(FileName(c.from), FileName(c.to), true), c.result) << c.what;
        EXPECT_EQ(Listing(), c.after) << c.what;
        EXPECT_TRUE(boxes.empty()) << c.what << ": " << (boxes.empty() ? "" : boxes.front());
    }
}

TEST_F(FileExports, TheCallerDecidesWhetherAnOverwriteIsAsked) {
    struct Case {
        bool ask;
        bool answer;
        bool result;
        std::string content;
        std::size_t questions;
    };
    const Case cases[] = {{false, false, true, "new", 0},
                          {true, true, true, "new", 1},
                          {true, false, false, "old", 1}};
    for (const Case& c : cases) {
        Make("a.dat", "new");
        Make("b.dat", "old");
        boxes.clear();
        answer = c.answer;
        EXPECT_EQ(FileCopy(FileName("c:\\data\\a.dat"), FileName("c:\\data\\b.dat"), c.ask),
                  c.result)
            << c.ask << c.answer;
        EXPECT_EQ(Read(data / "b.dat"), c.content) << c.ask << c.answer;
        EXPECT_EQ(boxes.size(), c.questions) << c.ask << c.answer;
    }
}

TEST_F(FileExports, TheFileBeingCapturedIsNeitherMovedNorDeletedUnasked) {
    Make("cap.001", "frame");
    SetCaptureInProgress(FileName("c:\\data\\cap.001"));
    EXPECT_FALSE(FileMove(FileName("c:\\data\\cap.001"), FileName("c:\\data\\cap.002"), false));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "Warning: c:\\data\\cap.001 is currently being captured and cannot be moved");
    answer = false;
    EXPECT_TRUE(FileDelete(FileName("c:\\data\\cap.001")));  // a No is not a failure
    EXPECT_EQ(Listing(), Names{"cap.001"});
}

TEST_F(FileExports, DirectoriesAreMadeOneLevelOrAllLevels) {
    struct Case {
        const char* what;
        bool (*make)(const FileName&);
        const char* path;
        bool result;
        const char* made;   // relative to the root, null: nothing
        const char* error;  // null: none
    };
    const Case cases[] = {
        {"one level", &CreateDir, "c:\\data\\new", true, "data/new", nullptr},
        {"parent missing", &CreateDir, "c:\\data\\p\\q", false, nullptr,
         "Error: Error creating c:\\data\\p\\q"},
        {"capture drive", &CreateDir, "!:\\x", false, nullptr, "Error: Error creating !:\\x"},
        {"three levels", &CreateNestedDir, "c:\\data\\a\\b\\c", true, "data/a/b/c", nullptr},
        {"already there", &CreateNestedDir, "c:\\data", true, "data", nullptr},
    };
    for (const Case& c : cases) {
        boxes.clear();
        EXPECT_EQ(c.make(FileName(c.path)), c.result) << c.what;
        if (c.made) {
            EXPECT_TRUE(fs::is_directory(root / c.made)) << c.what;
        }
        if (c.error) {
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes[0], c.error) << c.what;
        } else {
            EXPECT_TRUE(boxes.empty()) << c.what;
        }
    }
    EXPECT_FALSE(fs::exists(root / "data" / "p"));
}

// The program off-line in context OL with its user interface running.
class OffLineContext {
public:
    OffLineContext() : context_(DataContext::OL) {
        context_.SetActive(true);
        DataContext::SetUiLoopEnabled(true);
    }
    ~OffLineContext() { DataContext::SetUiLoopEnabled(false); }

private:
    DataContext context_;
};

TEST_F(FileExports, AnImageFileOpensOnlyOffLineAndWhenItExists) {
    Write(data / "scan.001", ImageFile());
    Make("notes.txt", "not a data file");
    const FileName scan("c:\\data\\scan.001");
    EXPECT_FALSE(OpenImageFile(scan)) << "not off-line";
    FileName open;
    OpenFile(open);
    EXPECT_TRUE(open.IsEmpty());

    const OffLineContext offLine;
    EXPECT_FALSE(OpenImageFile(FileName("c:\\data\\missing.001")));
    EXPECT_TRUE(boxes.empty()) << "a missing file fails silently";
    EXPECT_FALSE(OpenImageFile(FileName("c:\\data\\notes.txt")));
    EXPECT_EQ(boxes, Names{"Error: Not a Corvane file"});
    ASSERT_TRUE(OpenImageFile(scan));
    OpenFile(open);
    EXPECT_TRUE(open.Compare(scan)) << open.FullPath();
    FileName highlighted("c:\\stale");
    CurrentFile(highlighted);
    EXPECT_TRUE(highlighted.IsEmpty()) << "no Files window";

    // Deleting the current file closes it first; its name stays shown.
    EXPECT_TRUE(FileDelete(scan));
    EXPECT_FALSE(FileMgr::CurrentFile().IsOpen());
    EXPECT_FALSE(fs::exists(data / "scan.001"));
}

TEST_F(FileExports, SaveFileWritesTheCurrentFileOnlyWhenItWasModified) {
    Write(data / "scan.001", ImageFile());
    const OffLineContext offLine;
    ASSERT_TRUE(OpenImageFile(FileName("c:\\data\\scan.001")));
    const std::string before = Read(data / "scan.001");
    fs::remove(data / "scan.001");
    SaveFile();
    EXPECT_FALSE(fs::exists(data / "scan.001")) << "unmodified: nothing written";

    FileMgr::CurrentFile().SetData(HeapBlock(Bytes(Samples(1, 64))));
    SaveFile();
    ASSERT_TRUE(fs::exists(data / "scan.001"));
    const std::string after = Read(data / "scan.001");
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(after.size() - 128), Bytes(Samples(1, 64)));
    EXPECT_FALSE(FileMgr::CurrentFile().IsModified());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileExports, FieldZeroOfTheMacroStatusBarNamesTheTaughtRecipe) {
    const std::string longName(200, 'r');
    struct Case {
        int field;
        std::string text;
        std::string recipe;  // shown in the recipe-teach window
    };
    const Case cases[] = {
        {0, "Recipe: wafer7.rcp", "wafer7.rcp"},
        {1, "Cassette: c1", "wafer7.rcp"},  // other fields keep it
        {5, "Recipe: beyond", "wafer7.rcp"},
        {-1, "Recipe: neg", "wafer7.rcp"},
        {0, "Recipe: ", "Unknown"},
        {0, "Rec", "Unknown"},  // nothing read past the text
        {0, "Recipe: " + longName, longName.substr(0, 128)},
        {0, "", "Unknown"},
    };
    for (const Case& c : cases) {
        SetMacroStatusBar(c.field, c.text.c_str());
        EXPECT_NE(RecipeTeachText().find("teaching recipe\n\n" + c.recipe + "\n\n"),
                  std::string::npos)
            << c.field << " " << c.text;
    }
    SetMacroStatusBar(0, nullptr);
    EXPECT_NE(RecipeTeachText().find("recipe\n\nUnknown\n"), std::string::npos);
}

TEST_F(FileExports, OffLineTeachShowsTheRecipeUntilTheOperatorIsDone) {
    SetMacroStatusBar(0, "Recipe: etch.rcp");
    int asked = 0;
    SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
        boxes.push_back(r.title + ": " + r.text);
        return r.title != "Teach Complete?" || ++asked > 1;  // the first "Cancel" goes back
    });
    OffLineTeach();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_NE(boxes[0].find("teaching recipe\n\netch.rcp\n\n"), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[1], "Teach Complete?: Return to recipe teach?");
    EXPECT_EQ(boxes[2], boxes[0]);
    EXPECT_EQ(FileMgr::StartForm(), 0);
}

TEST_F(FileExports, TheLastCapturedFileIsReportedOnce) {
    FileName name("c:\\stale");
    LastCapturedFileName(name);
    EXPECT_TRUE(name.IsEmpty()) << "none captured yet";

    CaptureFile capture(FileName("!:\\12312359.001"));
    capture.Create();
    capture.Close();
    ASSERT_TRUE(capture.TakeError());
    LastCapturedFileName(name);
    EXPECT_STREQ(name.FullPath(), "!:\\12312359.001");
    LastCapturedFileName(name);
    EXPECT_TRUE(name.IsEmpty());
}

TEST_F(FileExports, ConvertFilesLeavesFilesInTextFormAlone) {
    Write(root / "capture" / "a.001", "\\*File list\r\n");
    ConvertFiles();
    EXPECT_EQ(Read(root / "capture" / "a.001"), "\\*File list\r\n");
}

}  // namespace
