// The browser's "Auto" over a recording program runner: its refusals, the report question, the
// walk from the first selected file the program can start on, and the restart after a stop.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PC/datafiles/browsescreen.h"
#include "PC/offline/autooutput.h"
#include "PC/offline/tests/recordingrunner.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/tests/toolkittestkit.h"
#include "System/tests/instrumentroot.h"

namespace {

// The file manager's side over a fixed list of names in c:\data.
class ListedFiles : public BrowseFiles {
public:
    explicit ListedFiles(std::vector<std::string> names) : names_(std::move(names)) {}
    DirName CurrentDir() override { return DirName("c:\\data"); }
    std::vector<FileName> Files() override {
        std::vector<FileName> out;
        for (const std::string& n : names_) out.emplace_back(("c:\\data\\" + n).c_str());
        return out;
    }
    void ReopenCurrent() override {}

private:
    std::vector<std::string> names_;
};

using Lines = std::vector<std::string>;

class BrowseAutoTest : public tkt::DialogTest {
protected:
    void TearDown() override {
        delete BrowseScreen::Current();
        SetBrowseFiles(nullptr);
        SetAutoProgramRunner(nullptr);
        SetMessageBoxAnswerHook({});
    }
    // A browse screen over the names with all of them selected; boxes recorded and answered
    // from `answers` (Yes once they are used up).
    BrowseScreen* Browse(const Lines& names) {
        SetBrowseFiles(std::make_unique<ListedFiles>(names));
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            boxes.push_back(r.title + ": " + r.text);
            if (answers.empty()) return true;
            const bool a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
        auto* screen = new BrowseScreen;
        screen->SelectAll();
        return screen;
    }
    void Install(RecordingRunner::Script script) {
        SetAutoProgramRunner(std::make_unique<RecordingRunner>(log, std::move(script)));
    }
    // Runs "Auto" in a fiber of its own; the report question is answered with the name, or
    // cancelled when it is null. Answers whether "Auto" returned.
    bool RunAuto(BrowseScreen* screen, const char* reportName) {
        bool finished = false;
        tkt::Task task{[&] {
            screen->AutoOffline();
            finished = true;
        }};
        task.Start();
        OutputFileDialog* dialog = AwaitFront<OutputFileDialog>();
        EXPECT_NE(dialog, nullptr) << "no report question";
        if (dialog) {
            if (reportName) {
                std::strcpy(dialog->Field(0), reportName);
                dialog->Accept();
            } else {
                dialog->Cancel();
            }
        }
        return PumpUntil([&] { return finished; });
    }

    ScopedInstrumentRoot root{"browseauto"};
    Lines log, boxes;
    std::vector<bool> answers;
};

Lines Names(int count) {
    Lines names;
    for (int i = 0; i < count; ++i) names.push_back("f" + std::to_string(i) + ".001");
    return names;
}

TEST_F(BrowseAutoTest, RefusalsKeepTheBrowser) {
    struct Case {
        const char* what;
        int files;
        bool select;
        bool runner;
        Lines boxes;
        Lines log;
    };
    const Case cases[] = {
        {"nothing selected", 3, false, true, {"Error: There are no selected files"}, {}},
        {"1001 files", 1001, true, true, {"Error: Can't handle more than 1000 files"}, {}},
        {"1000 files, no program runner",
         1000,
         true,
         false,
         {"Error: Invalid or no auto program loaded"},
         {}},
        {"no program loaded",
         2,
         true,
         true,
         {"Error: Invalid or no auto program loaded"},
         {"prepare"}},
    };
    for (const Case& c : cases) {
        Run([&] {
            BecomeGuiFiber();
            log.clear();
            boxes.clear();
            if (c.runner) Install({false, {}, "", false});
            BrowseScreen* screen = Browse(Names(c.files));
            if (!c.select) screen->SelectNone();
            screen->AutoOffline();
            EXPECT_EQ(boxes, c.boxes) << c.what;
            EXPECT_EQ(log, c.log) << c.what;
            EXPECT_EQ(BrowseScreen::Current(), screen) << c.what;
            EXPECT_FALSE(screen->Busy()) << c.what;
            delete screen;
            SetAutoProgramRunner(nullptr);
        });
    }
}

TEST_F(BrowseAutoTest, CancellingTheReportQuestionKeepsTheBrowser) {
    Run([&] {
        BecomeGuiFiber();
        Install({true, {"a.001"}, "", false});
        BrowseScreen* screen = Browse({"a.001"});
        ASSERT_TRUE(RunAuto(screen, nullptr));
        EXPECT_EQ(BrowseScreen::Current(), screen);
        EXPECT_FALSE(screen->Busy());
        EXPECT_EQ(log, Lines{"prepare"});
        EXPECT_TRUE(boxes.empty());
    });
}

TEST_F(BrowseAutoTest, TheProgramRunsFromTheFirstFileItCanStartOn) {
    struct Case {
        const char* what;
        RecordingRunner::Script script;
        std::vector<bool> answers;
        Lines log;
        Lines boxes;
    };
    const Case cases[] = {
        {"starts on the second",
         {true, {"b.001", "c.001"}, "", false},
         {},
         {"prepare", "begin a.001 run1.res", "begin b.001 run1.res", "run b.001", "run c.001",
          "finish"},
         {"Auto Program: Auto program complete"}},
        {"starts nowhere",
         {true, {}, "", false},
         {},
         {"prepare", "begin a.001 run1.res", "begin b.001 run1.res", "begin c.001 run1.res"},
         {"Warning: Unable to run auto on files selected"}},
        {"stopped, restarted once",
         {true, {"a.001", "b.001", "c.001"}, "b.001", false},
         {true, false},
         {"prepare", "begin a.001 run1.res", "run a.001", "run b.001", "finish",
          "begin a.001 run1.res", "run a.001", "run b.001", "finish"},
         {"Auto Offline: Want to restart auto offline?",
          "Auto Offline: Want to restart auto offline?", "Auto Program: Auto program complete"}},
    };
    for (const Case& c : cases) {
        Run([&] {
            BecomeGuiFiber();
            log.clear();
            boxes.clear();
            answers = c.answers;
            Install(c.script);
            BrowseScreen* screen = Browse({"a.001", "b.001", "c.001"});
            ASSERT_TRUE(RunAuto(screen, "run1")) << c.what;
            EXPECT_EQ(log, c.log) << c.what;
            EXPECT_EQ(boxes, c.boxes) << c.what;
            EXPECT_EQ(BrowseScreen::Current(), nullptr) << c.what << ": the browser ends";
            SetAutoProgramRunner(nullptr);
        });
    }
}

}  // namespace
