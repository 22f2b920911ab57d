// The questions before an auto run, with the operator's answers scripted: the "Auto Output
// File" dialog accepts only names of the "res" kind, adds ".res" to a bare name and replaces an
// existing report only after a Yes; "Auto File Save" names saved data files by the time or by a
// prefix.
#include "PC/offline/autooutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PC/offline/tests/recordingrunner.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/tests/toolkittestkit.h"
#include "System/tests/instrumentroot.h"

namespace {

class OutputFileDialogTest : public tkt::DialogTest {
protected:
    ScopedInstrumentRoot root{"autooutput"};
};

TEST_F(OutputFileDialogTest, OnlyReportNamesAreAcceptedAndAnExistingReportNeedsAYes) {
    std::filesystem::create_directories(root.Path() / "auto" / "result");
    std::ofstream(root.Path() / "auto" / "result" / "old.res") << "report";
    struct Case {
        const char* typed;
        bool answer;  // to the question asked, if any
        bool accepted;
        bool closing;
        const char* name;      // the buffer afterwards
        const char* question;  // null: none
    };
    const Case cases[] = {
        {"12312359.res", true, true, true, "12312359.res", nullptr},
        {"12312359.RES", true, true, true, "12312359.RES", nullptr},
        {"run7", true, true, true, "run7.res", nullptr},
        {"old", false, false, false, "old.res", "Run: Overwrite existing file?"},
        {"old", true, true, true, "old.res", "Run: Overwrite existing file?"},
        {"run7.txt", true, false, false, "run7.txt", "Run: Invalid name, try again"},
        {"run7.txt", false, false, true, "run7.txt", "Run: Invalid name, try again"},
        {"run7.", true, false, false, "run7.", "Run: Invalid name, try again"},
        {"a*b", true, false, false, "a*b", "Run: Invalid name, try again"},
    };
    for (const Case& c : cases) {
        Run([&] {
            BecomeGuiFiber();
            std::vector<std::string> asked;
            SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
                asked.push_back(r.title + ": " + r.text);
                return c.answer;
            });
            char name[OfflineDialog::kFieldChars + 1] = "";
            char note[77] = "";
            int results[OfflineTextDialog::kMaxChoices] = {};
            auto* dialog = new (ToolkitHeap()) OutputFileDialog("Run", results, note, 76);
            dialog->AddTextField("File name: ", name);
            std::strcpy(dialog->Field(0), c.typed);
            dialog->Accept();
            EXPECT_EQ(dialog->Accepted(), c.accepted) << c.typed << c.answer;
            EXPECT_EQ(dialog->Closing(), c.closing) << c.typed << c.answer;
            EXPECT_STREQ(name, c.name) << c.typed;
            EXPECT_EQ(asked, c.question ? std::vector<std::string>{c.question}
                                        : std::vector<std::string>{})
                << c.typed << c.answer;
            delete dialog;
            SetMessageBoxAnswerHook({});
        });
    }
}

}  // namespace

namespace {

// The radio button of that text anywhere in the window (null when none).
RadioButton* FindRadio(UI_WINDOW* window, const std::string& text) {
    for (UI_OBJECT* o = window->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
        auto* radio = dynamic_cast<RadioButton*>(o);
        if (radio && radio->Text() && text == radio->Text()) return radio;
        if (auto* inner = dynamic_cast<UI_WINDOW*>(o))
            if (RadioButton* found = FindRadio(inner, text)) return found;
    }
    return nullptr;
}

TEST_F(OutputFileDialogTest, SavedDataFilesAreNamedByTimestampOrByAPrefix) {
    struct Case {
        const char* choice;  // null: the program saves no data, nothing is asked
        const char* prefix;  // typed in the prefix question; null: cancelled
        bool generated;
        const char* stem;
    };
    const Case cases[] = {
        {"Timestamp", nullptr, true, "keep.001"}, {"Prefix", "wafer", false, "wafer.000"},
        {"Prefix", "lot.5", false, "lot.5"},      {"Prefix", nullptr, false, "keep.001"},
        {nullptr, nullptr, false, "keep.001"},
    };
    std::vector<std::string> log;
    for (const Case& c : cases) {
        Run([&] {
            BecomeGuiFiber();
            SetAutoProgramRunner(std::make_unique<RecordingRunner>(
                log, RecordingRunner::Script{true, {}, "", c.choice != nullptr}));
            SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
                if (!c.prefix || !r.entry) return false;
                *r.entry = c.prefix;
                return true;
            });
            Automan engine;
            ASSERT_TRUE(engine.PrepareProgram());
            engine.SetOutputName("keep.001", false);
            bool finished = false;
            tkt::Task task{[&] {
                engine.AskDataFileNaming();
                finished = true;
            }};
            task.Start();
            if (c.choice) {
                auto* dialog = AwaitFront<OfflineTextDialog>();
                ASSERT_NE(dialog, nullptr) << c.choice;
                EXPECT_STREQ(dialog->GetTitle(), "Auto File Save");
                RadioButton* radio = FindRadio(dialog, c.choice);
                ASSERT_NE(radio, nullptr) << c.choice;
                Click(radio);
                const int wanted = std::strcmp(c.choice, "Prefix") == 0 ? 1 : 0;
                PumpUntil([&] { return dialog->Choice(0) == wanted; });
                dialog->Accept();
            }
            EXPECT_TRUE(PumpUntil([&] { return finished; }));
            EXPECT_EQ(engine.GeneratedNames(), c.generated) << (c.choice ? c.choice : "none");
            EXPECT_STREQ(Automan::OutputStem().Name(), c.stem) << (c.prefix ? c.prefix : "");
            SetMessageBoxAnswerHook({});
            SetAutoProgramRunner(nullptr);
        });
    }
}

}  // namespace
