// The file manager's current data file over a scratch instrument root: which context a file
// asks for, the file being captured, the save-as retry, the recipe-teach text, and "Copy path"
// and the current file's name following moves and renames. The boxes are answered by the test;
// the context switcher only records the requests.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/filemgrops.h"
#include "PC/datafiles/tests/asciifixture.h"
#include "PC/params/systemplist.h"
#include "PC/realtime/datacontext.h"

namespace {

using namespace asciitest;
using DC = DataContext;

// The lists of a one-image file whose file list names that start context.
std::string FileStarting(const char* context) {
    std::string lists = OneImageLists(16, 4);
    const std::string from = "\\Start context: OL\r\n";
    lists.replace(lists.find(from), from.size(),
                  std::string("\\Start context: ") + context + "\r\n");
    return lists;
}

// The names the "Save As" selection hands out, in order; cancelled when none is left.
std::vector<std::string>& SaveAsNames() {
    static std::vector<std::string> names;
    return names;
}

bool ScriptedSaveAs(const char*, FileName& path, std::uint32_t) {
    if (SaveAsNames().empty()) return false;
    path = FileName(SaveAsNames().front().c_str());
    SaveAsNames().erase(SaveAsNames().begin());
    return true;
}

// A system list, an off-line context showing a file (OL) and a switcher that records requests;
// boxes recorded as "title: text" and answered from `answers` (Yes once they run out).
class CurrentFileTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        fs::create_directories(root / "data");
        system_ = std::make_unique<system_plist>();
        system_->InitParms();
        Psystem = system_.get();
        context_ = std::make_unique<DataContext>(DC::OL);
        switcher_ = std::make_unique<ContextSwitcher>();
        switcher_->Request(0);
        SaveAsNames().clear();
        FileMgrServices services;
        services.saveAsDialog = &ScriptedSaveAs;
        SetFileMgrServices(services);
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            boxes.push_back(r.title + ": " + r.text);
            if (answers.empty()) return true;
            const bool answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
    }
    void TearDown() override {
        FileMgr::FileClose(false, false, false);
        SetCaptureInProgress(FileName());
        SetTeachRecipeName(nullptr);
        SetMessageBoxAnswerHook({});
        SetEntryDialogHook({});
        SetFileMgrServices(FileMgrServices{});
        switcher_.reset();
        SetDataContext(nullptr);
        context_.reset();
        Psystem = nullptr;
        system_.reset();
        DataFileTest::TearDown();
    }
    int Pending() const { return switcher_->Pending(); }
    std::string Current() const { return FileMgr::CurrentFile().Name().FullPath(); }
    std::string OpenFileParameter() const { return system_->open_file()->GetText(); }

    std::unique_ptr<system_plist> system_;
    std::unique_ptr<DataContext> context_;
    std::unique_ptr<ContextSwitcher> switcher_;
    std::vector<std::string> boxes;
    std::vector<bool> answers;
};

TEST_F(CurrentFileTest, AFileAsksForItsStartContextAndAnythingElseForTheContextWithoutData) {
    SaveDataFile("c:\\data\\ol2.001", FileStarting("OL2"), {128});
    SaveDataFile("c:\\data\\ol.001", FileStarting("OL"), {128});
    SaveDataFile("c:\\data\\line.001", FileStarting("OLLINE"), {128});
    SaveDataFile("c:\\data\\cits.001", FileStarting("OL_CITS"), {128});
    Write(root / "data" / "text.001", "not a data file\r\n");
    struct Case {
        const char* name;
        bool ok;
        int pending;  // the context requested (0: none)
        const char* box;
    };
    const Case cases[] = {
        {"c:\\data\\ol2.001", true, DC::OL2, nullptr},
        {"c:\\data\\ol.001", true, 0, nullptr},  // the context shown already: no switch
        {"c:\\data\\line.001", false, DC::NOOL, "Not a Corvane file"},
        {"c:\\data\\cits.001", false, DC::NOOL, "Not a Corvane file"},
        {"c:\\data\\text.001", false, DC::NOOL, "Not a Corvane file"},
        {"c:\\data\\gone.001", false, DC::NOOL, nullptr},  // silently
    };
    for (const Case& c : cases) {
        switcher_->Request(0);
        boxes.clear();
        EXPECT_EQ(OpenDataFile(FileName(c.name), true), c.ok) << c.name;
        EXPECT_EQ(Pending(), c.pending) << c.name;
        EXPECT_EQ(FileMgr::CurrentFile().IsOpen(), c.ok) << c.name;
        EXPECT_EQ(Current(), c.ok ? c.name : "") << c.name;
        EXPECT_EQ(FileMgr::StatusText(), "Open File:   " + Current()) << c.name;
        if (c.box) {
            EXPECT_EQ(boxes, std::vector<std::string>{std::string("Error: ") + c.box}) << c.name;
        } else {
            EXPECT_TRUE(boxes.empty()) << c.name << ": " << boxes.front();
        }
    }
    // A file opened from a directory becomes the file manager's directory.
    EXPECT_TRUE(OpenDataFile(FileName("c:\\data\\ol2.001"), true));
    EXPECT_STREQ(system_->current_dos_path()->GetText(), "c:\\data");
    EXPECT_EQ(OpenFileParameter(), "c:\\data\\ol2.001");
}

TEST_F(CurrentFileTest, TheFileBeingCapturedBecomesCurrentByNameOnly) {
    SaveDataFile("c:\\capture\\cap.001", FileStarting("OL2"), {128});
    system_->current_dos_path()->SetText("c:\\data");
    SetCaptureInProgress(FileName("!:\\cap.001"));
    EXPECT_TRUE(OpenDataFile(FileName("!:\\cap.001"), true));
    EXPECT_FALSE(FileMgr::CurrentFile().IsOpen()) << "nothing of it is read";
    EXPECT_EQ(FileMgr::CurrentListSet(), nullptr);
    EXPECT_EQ(Pending(), DC::NOOL);
    EXPECT_EQ(FileMgr::StatusText(), std::string("Open File:   ") + Current());
    EXPECT_TRUE(FileName(Current().c_str()).Compare(FileName("!:\\cap.001"))) << Current();
    EXPECT_STREQ(system_->current_dos_path()->GetText(), "c:\\data") << "the capture drive is not";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CurrentFileTest, ASaveThatFailsAsksToTryAgainAndKeepsTheNameGiven) {
    SaveDataFile("c:\\data\\in.001", FileStarting("OL"), {128});
    ASSERT_TRUE(OpenDataFile(FileName("c:\\data\\in.001"), true));
    // A directory in the file's place: the write cannot replace it, as on a full or locked disk.
    fs::create_directories(root / "data" / "blocked.001");
    const std::string question = "Error: Could not save.  Disk may be full.  Try again?";

    SaveAsNames() = {"c:\\data\\blocked.001", "c:\\data\\saved.001"};
    EXPECT_TRUE(SaveDataFile(nullptr, true, true, nullptr));
    EXPECT_EQ(boxes, std::vector<std::string>{question});
    EXPECT_TRUE(fs::is_regular_file(root / "data" / "saved.001"));
    EXPECT_EQ(Current(), "c:\\data\\saved.001");
    EXPECT_EQ(OpenFileParameter(), "c:\\data\\saved.001");

    // No ends the retries: false, and the file keeps the name it was given.
    boxes.clear();
    answers = {false};
    SaveAsNames() = {"c:\\data\\blocked.001"};
    EXPECT_FALSE(SaveDataFile(nullptr, true, true, nullptr));
    EXPECT_EQ(boxes, std::vector<std::string>{question});
    EXPECT_EQ(Current(), "c:\\data\\blocked.001");
    EXPECT_EQ(OpenFileParameter(), "c:\\data\\saved.001");

    // A save under a given name tells once.
    boxes.clear();
    EXPECT_FALSE(SaveDataFile(nullptr, true, true, "blocked.001"));
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Error: Could not save file c:\\data\\blocked.001\n  Disk may be full."});
    EXPECT_TRUE(fs::is_directory(root / "data" / "blocked.001"));
}

TEST_F(CurrentFileTest, TheRecipeTeachWindowNamesTheRecipeOfTheMacroStatusLine) {
    system_->auto_analysis_file()->SetText("c:\\auto\\tip.aut");
    struct Case {
        const char* statusField;  // field 0 of the macro status bar; null: never shown
        const char* recipe;
    };
    const Case cases[] = {
        {nullptr, "Unknown"},
        {"Recipe: wafer7.rcp", "wafer7.rcp"},
        {"Recipe:", "Unknown"},
    };
    for (const Case& c : cases) {
        SetTeachRecipeName(nullptr);
        if (c.statusField) KeepMacroStatusRecipe(c.statusField);
        boxes.clear();
        FileMgr::Start(0);
        ASSERT_EQ(boxes.size(), 2u) << c.recipe;
        EXPECT_EQ(boxes[0], std::string(": You are currently\nteaching recipe\n\n") + c.recipe +
                                "\n\nand teaching autoprogram\n\nc:\\auto\\tip.aut\n\nSelect "
                                "'Done With Teach'\nwhen you have finished");
        EXPECT_EQ(boxes[1], "Teach Complete?: Return to recipe teach?");
    }
    // In recipe mode the auto program taught is the recipe's.
    system_->recipe_auto_analysis_file()->SetText("c:\\auto\\recipe.aut");
    FileMgrServices services;
    services.recipeMode = [] { return true; };
    SetFileMgrServices(services);
    EXPECT_NE(RecipeTeachText().find("autoprogram\n\nc:\\auto\\recipe.aut\n"), std::string::npos)
        << RecipeTeachText();
    // The name is kept up to 128 characters.
    KeepMacroStatusRecipe(("Recipe: " + std::string(200, 'r')).c_str());
    EXPECT_NE(RecipeTeachText().find(std::string(128, 'r') + "\n"), std::string::npos);
}

TEST_F(CurrentFileTest, AModifiedFileIsRevertedWithoutAskingWhileAProgramRunsOnIt) {
    SaveDataFile("c:\\data\\in.001", FileStarting("OL"), {128});
    for (bool executing : {false, true}) {
        ASSERT_TRUE(OpenDataFile(FileName("c:\\data\\in.001"), true));
        FileMgrServices services;
        services.saveAsDialog = &ScriptedSaveAs;
        services.executingOnFile = executing ? +[] { return true; } : +[] { return false; };
        SetFileMgrServices(services);
        FileMgr::CurrentListSet()->start_context()->MarkChanged();
        ASSERT_TRUE(FileMgr::CurrentFile().IsModified());
        boxes.clear();
        answers = {false};  // the operator, when asked, reverts as well
        FileMgr::SaveOrRevert();
        const std::vector<std::string> asked =
            executing ? std::vector<std::string>{}
                      : std::vector<std::string>{"Save: Current file has been modified, save it?"};
        EXPECT_EQ(boxes, asked) << executing;
        EXPECT_TRUE(FileMgr::CurrentFile().IsOpen()) << executing;
        EXPECT_FALSE(FileMgr::CurrentFile().IsModified()) << "read again from disk " << executing;
    }
}

// ---- "Copy path" and the current file's name after moves and renames ---------------------------

TEST_F(CurrentFileTest, TheCopyDialogStartsAtTheLastDestinationElsewhere) {
    Write(root / "data" / "a.001", "a");
    fs::create_directories(root / "out");
    struct Case {
        const char* copyPath;
        int op;
        const char* to;  // the "&To:" text the dialog starts with
    };
    const Case cases[] = {
        {"c:\\out", kOpCopy, "c:\\out"},
        {"c:\\out", kOpMove, "c:\\out"},
        {"c:\\data", kOpCopy, ""},        // the selection's own directory
        {"", kOpCopy, ""},                // none remembered
        {"c:\\out", kOpRename, "a.001"},  // a rename starts from the name
    };
    for (const Case& c : cases) {
        system_->copy_path()->SetText(c.copyPath);
        EntryRequest shown;
        SetEntryDialogHook([&](EntryRequest& r) {
            shown = r;
            return false;
        });
        EXPECT_FALSE(FileMgr::MoveCopyRename(FileSpec(FileName("c:\\data\\a.001")), c.op, true));
        ASSERT_FALSE(shown.fields.empty()) << c.copyPath;
        EXPECT_EQ(shown.fields.back(), c.to) << c.copyPath << " op " << c.op;
    }
}

TEST_F(CurrentFileTest, CopyPathFollowsTheLastDestinationOfAnotherDirectory) {
    for (const char* n : {"a.001", "b.001", "c.001"}) Write(root / "data" / n, n);
    fs::create_directories(root / "out");
    fs::create_directories(root / "far");
    system_->copy_path()->SetText("c:\\old");
    struct Case {
        const char* source;
        const char* dest;
        int op;
        const char* copyPath;  // afterwards
    };
    const Case cases[] = {
        {"c:\\data\\a.001", "c:\\out", kOpCopy, "c:\\out"},
        {"c:\\data\\a.001", "c:\\data\\d.001", kOpCopy, "c:\\out"},  // same directory: kept
        {"c:\\data\\b.001", "c:\\data\\e.001", kOpRename, "c:\\out"},
        {"c:\\data\\c.001", "c:\\far\\c.002", kOpMove, "c:\\far"},
        {"c:\\data\\a.001", "c:\\out\\a.002", kOpCopy, "c:\\out"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(MoveCopyRenameFiles(FileSpec(FileName(c.source)), FileName(c.dest), c.op, false,
                                        false, false))
            << c.source << " to " << c.dest;
        EXPECT_STREQ(system_->copy_path()->GetText(), c.copyPath) << c.source << " to " << c.dest;
    }
}

TEST_F(CurrentFileTest, TheCurrentFilesNameFollowsAMoveOrRenameOfIt) {
    fs::create_directories(root / "data" / "run");
    fs::create_directories(root / "out");
    SaveDataFile("c:\\data\\run\\scan.001", FileStarting("OL"), {128});
    ASSERT_TRUE(OpenDataFile(FileName("c:\\data\\run\\scan.001"), true));
    struct Case {
        const char* source;
        const char* dest;
        int op;
        const char* current;  // the current file's name afterwards
    };
    const Case cases[] = {
        {"c:\\data\\run\\scan.001", "c:\\data\\run\\scan.002", kOpRename,
         "c:\\data\\run\\scan.002"},
        {"c:\\data\\run\\scan.002", "c:\\out", kOpMove, "c:\\out\\scan.002"},
        {"c:\\out\\scan.002", "c:\\data\\run", kOpCopy, "c:\\out\\scan.002"},  // a copy: stays
        {"c:\\out\\scan.002", "c:\\data\\run\\s.*", kOpMove, "c:\\data\\run\\s.002"},
        {"c:\\data\\run", "c:\\data\\runs", kOpRename, "c:\\data\\runs\\s.002"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(MoveCopyRenameFiles(FileSpec(FileName(c.source)), FileName(c.dest), c.op, false,
                                        false, false))
            << c.source << " to " << c.dest;
        EXPECT_EQ(Current(), c.current) << c.source << " to " << c.dest;
        EXPECT_EQ(FileMgr::StatusText(), std::string("Open File:   ") + c.current);
        EXPECT_EQ(OpenFileParameter(), c.current);
    }
}

}  // namespace
