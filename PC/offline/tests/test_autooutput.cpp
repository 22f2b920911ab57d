// The "Auto Output File" dialog's check of the report name, with the operator's answers
// scripted: only names of the "res" kind are accepted, ".res" is added to a bare name, and an
// existing report is replaced only after a Yes.
#include "PC/offline/autooutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
