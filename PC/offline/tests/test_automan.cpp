// The auto-program engine's run interface: without a program runner nothing is loaded and no
// run begins; with one (recording) the engine begins, runs, stops and finishes as the runner
// answers. The re-bind of the off-line views when a file of the same context becomes current.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/tests/datafixture.h"
#include "PC/offline/offline.h"
#include "PC/offline/tests/recordingrunner.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/messages.h"

using namespace dftest;

namespace {

class AutomanTest : public DataFileTest {
protected:
    void TearDown() override {
        SetAutoProgramRunner(nullptr);
        DataFileTest::TearDown();
    }
    void Install(RecordingRunner::Script script) {
        SetAutoProgramRunner(std::make_unique<RecordingRunner>(log, std::move(script)));
    }
    std::vector<std::string> log;
};

TEST_F(AutomanTest, WithoutARunnerNoProgramIsLoadedAndNoRunBegins) {
    Automan engine;
    engine.Start();
    EXPECT_FALSE(engine.PrepareProgram());
    EXPECT_FALSE(engine.ProgramLoaded());
    debug.Take();
    EXPECT_FALSE(engine.ExecuteOnFile(FileName("c:\\data\\a.001"), "12312359.res", "", true,
                                      nullptr, true, true));
    EXPECT_NE(debug.Take().find("c:\\data\\a.001: no auto program is loaded"), std::string::npos);
    engine.SetDataFile(FileName("c:\\data\\a.001"));
    engine.ExecuteFile();
    engine.FinishExecute();
    engine.FreeReport();
    EXPECT_FALSE(engine.Executing());
}

TEST_F(AutomanTest, TheRunnerDecidesWhetherAProgramIsLoadedAndWhereItCanStart) {
    struct Case {
        bool loaded;
        const char* file;
        bool begins;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {false, "a.001", false, {"prepare"}},
        {true, "a.001", false, {"prepare", "begin a.001 out.res"}},
        {true, "b.001", true, {"prepare", "begin b.001 out.res"}},
    };
    for (const Case& c : cases) {
        log.clear();
        Install({c.loaded, {"b.001"}, "", false});
        Automan engine;
        EXPECT_EQ(engine.PrepareProgram(), c.loaded) << c.file;
        const FileName file((std::string("c:\\data\\") + c.file).c_str());
        EXPECT_EQ(engine.ExecuteOnFile(file, "out.res", "a note", true, nullptr, true, true),
                  c.begins)
            << c.file;
        EXPECT_EQ(log, c.log) << c.file;
        EXPECT_STREQ(engine.Note(), "a note");
    }
}

TEST_F(AutomanTest, ARunIsExecutingPerFileAndAStopHoldsUntilTheCountsAreReset) {
    Install({true, {"a.001"}, "b.001", false});
    Automan engine;
    ASSERT_TRUE(engine.PrepareProgram());
    ASSERT_TRUE(engine.ExecuteOnFile(FileName("c:\\data\\a.001"), std::string(90, 'r').c_str(),
                                     nullptr, true, nullptr, true, true));
    EXPECT_EQ(std::string(engine.OutputName()), std::string(80, 'r'));
    for (const char* name : {"c:\\data\\a.001", "c:\\data\\b.001", "c:\\data\\c.001"}) {
        engine.SetDataFile(FileName(name));
        engine.ExecuteFile();
        EXPECT_FALSE(engine.Executing());
        EXPECT_FALSE(Automan::AnyExecuting());
    }
    EXPECT_TRUE(engine.Stopped());
    engine.ResetCounts(true);
    engine.ExecuteFile();
    engine.FinishExecute();
    const std::vector<std::string> expected = {"prepare",   "begin a.001 " + std::string(80, 'r'),
                                               "run a.001", "run b.001",
                                               "run c.001", "finish"};
    EXPECT_EQ(log, expected);
}

TEST_F(AutomanTest, RecipeProgramsAreUsedWhileTheMainEngineHasItsRecipeFlag) {
    EXPECT_FALSE(Automan::UseRecipeProgram()) << "no main engine";
    automan = new Automan;
    EXPECT_FALSE(Automan::UseRecipeProgram());
    automan->SetRecipe(true);
    EXPECT_TRUE(Automan::UseRecipeProgram());
    Automan other;
    other.SetRecipe(false);
    EXPECT_TRUE(Automan::UseRecipeProgram()) << "only the main engine's flag counts";
    delete automan;
    EXPECT_STREQ(Automan::ResultDir().Str(), "c:\\auto\\result");
}

// A data file of one 8 x 8 image whose "Start context" is given.
std::string ImageFile(const char* context) {
    const std::string block = Bytes(Samples(0, 64));
    std::string fileList = kFileList;
    fileList.replace(fileList.find("Start context: OL"), 17,
                     std::string("Start context: ") + context);
    const std::string lists =
        fileList + kScanList + kScannerList +
        ImageList(
            8, 8,
            "\\Data offset: 40960\r\n\\Data length: " + std::to_string(block.size()) + "\r\n");
    return HeaderRegion(lists) + block;
}

TEST_F(AutomanTest, AFileOfTheSameContextReBindsTheOffLineViews) {
    fs::create_directories(root / "data");
    Write(root / "data" / "a.001", ImageFile("OL"));
    Write(root / "data" / "b.001", ImageFile("OL"));
    Write(root / "data" / "f.001", ImageFile("FOL"));
    FileMgrServices services;
    services.rebindViews = &RebindOfflineViews;
    SetFileMgrServices(services);
    OfflineContext context(DataContext::OL);
    struct Case {
        const char* file;
        bool bound;
    };
    const Case cases[] = {{"a.001", true}, {"f.001", false}, {"b.001", true}};
    for (const Case& c : cases) {
        parmlist* const before = context.BoundImage();
        ASSERT_TRUE(
            FileMgr::SwitchFile(FileName((std::string("c:\\data\\") + c.file).c_str()), false))
            << c.file;
        parmlist* image = nullptr;
        FileMgr::CurrentFile().GetImage(image);
        ASSERT_NE(image, nullptr) << c.file;
        EXPECT_EQ(context.BoundImage(), c.bound ? image : before) << c.file;
        FileMgr::FileClose(false, false, false);
    }
    SetFileMgrServices(FileMgrServices{});
}

// A runner whose program modifies the current file and ends as the views do: save or revert.
class RevertingRunner : public RecordingRunner {
public:
    using RecordingRunner::RecordingRunner;
    void Run(Automan& engine) override {
        RecordingRunner::Run(engine);
        FileMgr::CurrentFile().SetData(HeapBlock(Bytes(Samples(1, 64))));
        FileMgr::SaveOrRevert();
    }
};

TEST_F(AutomanTest, AModifiedFileIsRevertedUnaskedWhileAProgramRunsOnIt) {
    fs::create_directories(root / "data");
    Write(root / "data" / "a.001", ImageFile("OL"));
    const std::string before = Read(root / "data" / "a.001");
    FileMgrServices services;
    services.executingOnFile = &Automan::AnyExecuting;
    SetFileMgrServices(services);
    std::vector<std::string> asked;
    SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
        asked.push_back(r.title + ": " + r.text);
        return false;
    });
    const FileName file("c:\\data\\a.001");
    ASSERT_TRUE(FileMgr::SwitchFile(file, false));
    SetAutoProgramRunner(std::make_unique<RevertingRunner>(log, RecordingRunner::Script{}));
    Automan engine;
    ASSERT_TRUE(engine.PrepareProgram());
    engine.SetDataFile(file);
    engine.ExecuteFile();
    EXPECT_TRUE(asked.empty()) << asked.front();
    EXPECT_FALSE(FileMgr::CurrentFile().IsModified());

    // Outside a run the operator is asked.
    FileMgr::CurrentFile().SetData(HeapBlock(Bytes(Samples(1, 64))));
    FileMgr::SaveOrRevert();
    EXPECT_EQ(asked, std::vector<std::string>{"Save: Current file has been modified, save it?"});
    EXPECT_EQ(Read(root / "data" / "a.001"), before);
    FileMgr::FileClose(false, false, false);
    SetMessageBoxAnswerHook({});
    SetFileMgrServices(FileMgrServices{});
}

TEST_F(AutomanTest, TheTeachWindowNamesTheRecipeProgramInRecipeMode) {
    system_plist system;
    system.InitParms();
    Psystem = &system;
    system.auto_analysis_file()->SetText("plain.prg");
    system.recipe_auto_analysis_file()->SetText("recipe.prg");
    FileMgrServices services;
    services.recipeMode = &Automan::UseRecipeProgram;
    SetFileMgrServices(services);
    automan = new Automan;
    for (const bool recipe : {false, true}) {
        automan->SetRecipe(recipe);
        const std::string expected = recipe ? "recipe.prg" : "plain.prg";
        EXPECT_NE(RecipeTeachText().find("autoprogram\n\n" + expected + "\n"), std::string::npos)
            << recipe;
    }
    delete automan;
    SetFileMgrServices(FileMgrServices{});
    Psystem = nullptr;
}

}  // namespace
