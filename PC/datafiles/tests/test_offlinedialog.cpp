// The off-line dialogs: the form run modally and closed by its buttons, the check-box list with
// its separators, the forced extension of a destination, and the checks of the destination and
// import dialogs with the operator's answers scripted.
#include "PC/datafiles/offlinedialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PC/datafiles/exportdialogs.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/namedialogs.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/lists/listbox.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/tests/toolkittestkit.h"
#include "System/tests/instrumentroot.h"

namespace {

std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The questions asked while it lives, answered from a script (Yes once the script is used up).
class Questions {
public:
    explicit Questions(std::vector<bool> answers = {}) : answers_(std::move(answers)) {
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            asked.push_back(r.text);
            titles.push_back(r.title);
            if (next_ >= answers_.size()) return true;
            return static_cast<bool>(answers_[next_++]);
        });
    }
    ~Questions() { SetMessageBoxAnswerHook({}); }
    Questions(const Questions&) = delete;
    Questions& operator=(const Questions&) = delete;

    std::vector<std::string> asked, titles;

private:
    std::vector<bool> answers_;
    std::size_t next_ = 0;
};

class OfflineDialogTest : public tkt::DialogTest {
protected:
    // Runs the dialog in a fiber of its own until it is up, then the body with it in front.
    bool RunDialog(OfflineDialog* dialog, const std::function<void(OfflineDialog&)>& body) {
        bool result = true, finished = false;
        tkt::Task task{[&] {
            result = dialog->Run();
            finished = true;
        }};
        task.Start();
        OfflineDialog* front = AwaitFront<OfflineDialog>();
        EXPECT_EQ(front, dialog);
        if (front != nullptr) body(*front);
        EXPECT_TRUE(PumpUntil([&] { return finished; })) << "the dialog is still up";
        EXPECT_EQ(Front<OfflineDialog>(), nullptr);
        return result;
    }
    PushButton* Button(OfflineDialog& dialog, const std::string& text) {
        for (PushButton* b : Children<PushButton>(&dialog))
            if (b->Text() && text == b->Text()) return b;
        ADD_FAILURE() << "no button " << text;
        return nullptr;
    }
    void Press(OfflineDialog& dialog, const std::string& text) {
        if (PushButton* b = Button(dialog, text)) Click(b);
    }

    ScopedInstrumentRoot root{"offlinedialog"};
};

TEST_F(OfflineDialogTest, TheFormAnswersWhetherItWasAcceptedAndLeavesTheBuffersAsTyped) {
    for (const char* button : {"&Ok", "&Cancel"}) {
        Run([&] {
            BecomeGuiFiber();
            char name[OfflineDialog::kFieldChars + 1] = "scan.001";
            auto* dialog = new (ToolkitHeap()) OfflineDialog("Name", true, false);
            ASSERT_TRUE(dialog->AddTextField("&Name:", name));
            const bool accepted = RunDialog(dialog, [&](OfflineDialog& d) {
                std::strcpy(d.Field(0), "typed.002");
                Press(d, button);
            });
            EXPECT_EQ(accepted, std::string(button) == "&Ok") << button;
            EXPECT_STREQ(name, "typed.002") << button;
        });
    }
}

TEST_F(OfflineDialogTest, ThePendingDialogIsDeletedOnceAndForgottenWhenDeletedElsewhere) {
    Run([&] {
        BecomeGuiFiber();
        auto* shown = new (ToolkitHeap()) OfflineDialog("Pending", true, false);
        gui->PutUp(shown);
        SetPendingOfflineDialog(shown);
        DeletePendingOfflineDialog();
        EXPECT_EQ(WindowsUp(), 0);
        DeletePendingOfflineDialog();  // nothing left to delete

        auto* other = new (ToolkitHeap()) OfflineDialog("Pending", true, false);
        SetPendingOfflineDialog(other);
        delete other;
        DeletePendingOfflineDialog();  // must not touch the deleted dialog
    });
}

TEST_F(OfflineDialogTest, AFormHoldsSixteenTextFieldsAndRefusesTheSeventeenth) {
    Run([&] {
        BecomeGuiFiber();
        char buffers[17][OfflineDialog::kFieldChars + 1] = {};
        auto* dialog = new (ToolkitHeap()) OfflineDialog("Fields", true, false);
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(dialog->AddTextField("F", buffers[i])) << i;
        EXPECT_FALSE(dialog->AddTextField("F", buffers[16]));
        EXPECT_EQ(dialog->FieldCount(), 16);
        EXPECT_EQ(dialog->Field(15), buffers[15]);
        EXPECT_EQ(dialog->Field(16), nullptr);
        delete dialog;
    });
}

TEST_F(OfflineDialogTest, AChoiceListSetsItsResultAtOnceAndCancelKeepsIt) {
    Run([&] {
        BecomeGuiFiber();
        static const char* const kFormats[] = {"Ascii", "Spreadsheet", "Binary", nullptr};
        int results[2] = {-1, -1};
        auto* dialog = new (ToolkitHeap()) OfflineTextDialog("Export", results, true);
        ASSERT_TRUE(dialog->AddChoiceList("Format", kFormats, 2));
        EXPECT_EQ(results[0], 2);
        EXPECT_EQ(dialog->Choice(0), 2);
        EXPECT_EQ(dialog->Choice(1), -1);
        EXPECT_FALSE(RunDialog(dialog, [&](OfflineDialog& d) { Press(d, "&Cancel"); }));
        EXPECT_EQ(results[0], 2);
    });
}

TEST_F(OfflineDialogTest, TheListShowsSeparatorsOfColumnsTimesTheLongestTextLessOne) {
    Run([&] {
        BecomeGuiFiber();
        struct Case {
            std::vector<const char*> texts;
            std::vector<short> flags;
            int columns;
            std::vector<std::string> shown;
        };
        const Case cases[] = {
            {{"ab", "c", "defg"}, {2, 0, 0}, 3, {"ab", "-----------", "c", "defg"}},
            {{"a", "bbb", "cc"}, {2, 0, 0}, 2, {"a", "-----", "bbb", "cc"}},
            {{"a", "bbb"}, {1, 3}, 1, {"a", "bbb", "--"}},
        };
        for (const Case& c : cases) {
            std::vector<const char*> texts = c.texts;
            texts.push_back(nullptr);
            auto* dialog = new (ToolkitHeap()) OfflineListDialog(
                "Pick", texts.data(), c.flags.data(), 8, c.columns, nullptr, true);
            EXPECT_EQ(dialog->Shown(), c.shown) << c.texts.front() << " columns " << c.columns;
            for (std::size_t i = 0; i < c.flags.size(); ++i)
                EXPECT_EQ(dialog->SelectItem(static_cast<int>(i)), (c.flags[i] & 1) != 0)
                    << "item " << i;
            EXPECT_FALSE(dialog->SelectItem(static_cast<int>(c.texts.size())));
            EXPECT_FALSE(dialog->SelectItem(-1));
            dialog->CheckAllItems();
            dialog->UncheckItem(0);
            EXPECT_FALSE(dialog->SelectItem(0));
            EXPECT_TRUE(dialog->SelectItem(1));
            dialog->SetAllItemsFlag();
            EXPECT_FALSE(dialog->SelectItem(1));
            delete dialog;
        }
    });
}

int chosenItem = -1;
int NoteChosen(std::int32_t index) {
    chosenItem = index;
    return 0;
}

TEST_F(OfflineDialogTest, ChoosingAListItemRunsTheCallBackWithItsIndex) {
    Run([&] {
        BecomeGuiFiber();
        static const char* const kTexts[] = {"ab", "c", "defg", nullptr};
        const short flags[] = {2, 0, 0};
        chosenItem = -1;
        auto* dialog = new (ToolkitHeap()) OfflineListDialog(
            "Pick", kTexts, flags, 8, 3,
            new (ToolkitHeap()) ArgFnAction(FnRef(&NoteChosen), 0, ActionArgs::List(acInt, acInt)),
            true);
        gui->PutUp(dialog);
        Pump();
        std::vector<CheckBox*> items;
        for (UI_LIST_BOX* list : Children<UI_LIST_BOX>(dialog)) items = Children<CheckBox>(list);
        ASSERT_EQ(items.size(), 3u);
        Click(items[2]);
        EXPECT_TRUE(PumpUntil([&] { return chosenItem == 2; })) << chosenItem;
        // Left up: the gui deletes it with the windows still up.
    });
}

TEST(ForceExtension, ReplacesWhatFollowsTheFirstDotUnlessItIsTheExtension) {
    const struct {
        const char* typed;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"shot.tif", "jpg", "shot.jpg"},
        {"shot", "jpg", "shot.jpg"},
        {"x.y.z", "jpg", "x.jpg"},
        {"shot.JPG", "jpg", "shot.JPG"},
        {"scan.001", "tif", "scan.tif"},
        {"scan", "tif", "scan.tif"},
        {"scan.TIF", "tif", "scan.TIF"},
        {"a.b.c", "tif", "a.tif"},
        {"", "txt", ".txt"},
    };
    for (const auto& c : cases) {
        char text[OfflineDialog::kFieldChars + 1];
        std::strcpy(text, c.typed);
        ForceExtension(text, sizeof text, c.extension);
        EXPECT_STREQ(text, c.expected) << c.typed << " with " << c.extension;
    }
    // A full buffer is cut, never overrun.
    char small[6] = "abcde";
    ForceExtension(small, sizeof small, "jpg");
    EXPECT_STREQ(small, "abcde");
    char tight[8] = "abcd";
    ForceExtension(tight, sizeof tight, "jpg");
    EXPECT_STREQ(tight, "abcd.jp");
}

TEST_F(OfflineDialogTest, TheDestinationTakesTheForcedExtensionIntoTheTypedName) {
    Run([&] {
        BecomeGuiFiber();
        Questions questions;
        FileName destination;
        char dir[OfflineDialog::kFieldChars + 1] = "c:\\shots";
        char file[OfflineDialog::kFieldChars + 1] = "shot.tif";
        auto* dialog = new (ToolkitHeap()) DestinationDialog(destination, "JPEG Export", "jpg");
        dialog->AddTextField("Destination &Directory:", dir);
        dialog->AddTextField("Destination &File:", file);
        dialog->Accept();
        EXPECT_TRUE(dialog->Accepted());
        EXPECT_STREQ(file, "shot.jpg");
        EXPECT_STREQ(destination.FullPath(), "c:\\shots\\shot.jpg");
        EXPECT_TRUE(questions.asked.empty());
        delete dialog;
    });
}

TEST_F(OfflineDialogTest, AnExistingDestinationAnsweredNoKeepsTheDialogOpenAndAsksAgain) {
    Run([&] {
        BecomeGuiFiber();
        std::ofstream(root / "old.jpg") << "x";
        Questions questions({false, false});
        FileName destination;
        char dir[OfflineDialog::kFieldChars + 1] = "c:\\";
        char file[OfflineDialog::kFieldChars + 1] = "old";
        auto* dialog = new (ToolkitHeap()) DestinationDialog(destination, "JPEG Export", "jpg");
        dialog->AddTextField("Destination &Directory:", dir);
        dialog->AddTextField("Destination &File:", file);
        dialog->Accept();
        dialog->Accept();
        EXPECT_FALSE(dialog->Closing());
        EXPECT_FALSE(dialog->Accepted());
        ASSERT_EQ(questions.asked.size(), 2u);
        EXPECT_EQ(questions.asked[1], "c:\\old.jpg exists, overwrite?");
        EXPECT_EQ(questions.titles[1], "JPEG Export");
        EXPECT_TRUE(destination.IsEmpty());
        dialog->Accept();  // Yes
        EXPECT_TRUE(dialog->Accepted());
        EXPECT_STREQ(destination.FullPath(), "c:\\old.jpg");
        delete dialog;
    });
}

TEST_F(OfflineDialogTest, ADestinationOntoTheOpenFileIsRefusedAndNoGivesUp) {
    Run([&] {
        BecomeGuiFiber();
        std::ofstream(root / "scan.001") << "data";
        FileMgr::CurrentFile().SetFileName(FileName("c:\\scan.001"));
        Questions questions({false});
        FileName destination;
        char dir[OfflineDialog::kFieldChars + 1] = "c:\\";
        char file[OfflineDialog::kFieldChars + 1] = "scan.001";
        auto* dialog = new (ToolkitHeap()) DestinationDialog(destination, "Export", nullptr);
        dialog->AddTextField("Destination &Directory:", dir);
        dialog->AddTextField("Destination &File:", file);
        const bool accepted = RunDialog(dialog, [&](OfflineDialog& d) { Press(d, "&Ok"); });
        EXPECT_FALSE(accepted);
        EXPECT_EQ(questions.asked, std::vector<std::string>{"Cannot copy onto itself, try again?"});
        EXPECT_EQ(Read(root / "scan.001"), "data");
        FileMgr::CurrentFile().SetFileName(FileName());
    });
}

// The dialog's fields are buffers of the caller: the test keeps them beside the dialog.
struct ImportFields {
    char text[4][OfflineDialog::kFieldChars + 1] = {};
};

TEST_F(OfflineDialogTest, TheImportChecksComeInTheirOrder) {
    std::ofstream(root / "in.txt") << "1 2 3";
    std::ofstream(root / "out.001") << "old";
    const struct {
        const char* fields[4];
        const char* question;
    } cases[] = {
        {{"c:\\", "", "c:\\", "out.002"}, "Invalid source name, try again?"},
        {{"c:\\", "in.txt", "c:\\", ""}, "Invalid destination name, try again?"},
        // The capture directory is refused before the source is looked at.
        {{"c:\\", "none.txt", "!:\\", "out.002"}, "Cannot import to cature directory, try again?"},
        // Onto itself even when the file does not exist.
        {{"c:\\", "none.txt", "c:\\", "none.txt"}, "Cannot copy onto itself, try again?"},
        {{"c:\\", "none.txt", "c:\\", "out.002"}, "Source file does not exist, try again?"},
        {{"c:\\", "in.txt", "c:\\", "out.001"}, "c:\\out.001 exists, overwrite?"},
    };
    Run([&] {
        BecomeGuiFiber();
        for (const auto& c : cases) {
            Questions questions({false});
            FileName source, destination;
            ImportFields fields;
            auto* dialog = new (ToolkitHeap()) ImportDialog(source, destination, "Ascii Import");
            for (int i = 0; i < 4; ++i) {
                std::strcpy(fields.text[i], c.fields[i]);
                dialog->AddTextField("F", fields.text[i]);
            }
            dialog->Accept();
            EXPECT_EQ(questions.asked, std::vector<std::string>{c.question}) << c.question;
            EXPECT_FALSE(dialog->Accepted()) << c.question;
            EXPECT_TRUE(source.IsEmpty()) << c.question;
            delete dialog;
        }
        // Accepted: both names given back.
        Questions questions;
        FileName source, destination;
        ImportFields fields;
        const char* texts[] = {"c:\\", "in.txt", "c:\\", "out.002"};
        auto* dialog = new (ToolkitHeap()) ImportDialog(source, destination, "Ascii Import");
        for (int i = 0; i < 4; ++i) {
            std::strcpy(fields.text[i], texts[i]);
            dialog->AddTextField("F", fields.text[i]);
        }
        dialog->Accept();
        EXPECT_TRUE(dialog->Accepted());
        EXPECT_TRUE(questions.asked.empty());
        EXPECT_STREQ(source.FullPath(), "c:\\in.txt");
        EXPECT_STREQ(destination.FullPath(), "c:\\out.002");
        delete dialog;
    });
}

TEST_F(OfflineDialogTest, APictureExportSetsItsExtensionOnlyOnANameWithoutADot) {
    Run([&] {
        BecomeGuiFiber();
        static const char* const kBackground[] = {"Normal", "Reverse", nullptr};
        const struct {
            const char* typed;
            const char* destination;
        } cases[] = {{"shot", "c:\\shot.jpg"}, {"shot.tif", "c:\\shot.tif"}};
        for (const auto& c : cases) {
            Questions questions;
            int results[1] = {-1};
            FileName destination("c:\\old.jpg");
            auto* dialog = new (ToolkitHeap())
                PictureExportDialog("JPEG Export", results, destination, FileName(), "jpg");
            dialog->AddChoiceList("Background", kBackground, 1);
            dialog->AddDestinationFields();
            EXPECT_STREQ(dialog->Field(0), "c:\\") << c.typed;
            EXPECT_STREQ(dialog->Field(1), "old.jpg") << c.typed;
            std::strcpy(dialog->Field(1), c.typed);
            results[0] = -1;
            dialog->Accept();
            EXPECT_TRUE(dialog->Accepted()) << c.typed;
            EXPECT_STREQ(destination.FullPath(), c.destination);
            EXPECT_EQ(results[0], 1) << "the choice is handed back at OK";
            EXPECT_TRUE(questions.asked.empty()) << c.typed;
            delete dialog;
        }
    });
}

TEST_F(OfflineDialogTest, APictureExportOntoTheExportedFileAnsweredNoIsCancelled) {
    Run([&] {
        BecomeGuiFiber();
        Questions questions({false});
        int results[1] = {};
        FileName destination("c:\\scan.jpg");
        auto* dialog = new (ToolkitHeap()) PictureExportDialog("TIFF Export", results, destination,
                                                               FileName("c:\\scan.jpg"), "tif");
        dialog->AddDestinationFields();
        EXPECT_FALSE(RunDialog(dialog, [&](OfflineDialog& d) { Press(d, "&Ok"); }));
        EXPECT_EQ(questions.asked, std::vector<std::string>{"Cannot copy onto itself, try again?"});
        EXPECT_EQ(questions.titles, std::vector<std::string>{"TIFF Export"});
    });
}

TEST_F(OfflineDialogTest, TheAsciiExportRefusesWithAnErrorAndStaysOpen) {
    std::ofstream(root / "old.txt") << "x";
    const struct {
        const char* columns;
        const char* file;
        const char* error;  // null: accepted
    } cases[] = {
        {"3", "out.txt", "Number of columns must be power of 2"},
        {"1024", "out.txt", "Number of columns must be power of 2"},
        {"many", "out.txt", "Number of columns must be power of 2"},
        {"8", "", "Invalid destination name"},
        {"8", "scan.001", "Cannot copy onto itself, try again?"},
        {"8", "old.txt", "c:\\old.txt exists, overwrite?"},
        {"8", "out.txt", nullptr},
    };
    Run([&] {
        BecomeGuiFiber();
        for (const auto& c : cases) {
            Questions questions({false});
            int results[1] = {};
            int columns = 1;
            FileName destination("c:\\x.txt");
            auto* dialog = new (ToolkitHeap()) AsciiExportDialog(
                "Ascii Export", results, destination, FileName("c:\\scan.001"), columns);
            dialog->AddColumnsField();
            dialog->AddDestinationFields();
            EXPECT_STREQ(dialog->Field(0), "1");
            std::strcpy(dialog->Field(0), c.columns);
            std::strcpy(dialog->Field(2), c.file);
            dialog->Accept();
            const std::string label = std::string(c.columns) + " " + c.file;
            if (c.error == nullptr) {
                EXPECT_TRUE(dialog->Accepted()) << label;
                EXPECT_EQ(columns, 8);
                EXPECT_STREQ(destination.FullPath(), "c:\\out.txt");
            } else {
                EXPECT_EQ(questions.asked, std::vector<std::string>{c.error}) << label;
                EXPECT_FALSE(dialog->Closing()) << label;
                EXPECT_EQ(columns, 1) << label;
            }
            delete dialog;
        }
    });
}

}  // namespace

namespace {

class RecipeTeachTest : public OfflineDialogTest {
protected:
    // The labels of a window, in order.
    static std::vector<std::string> LabelTexts(UI_WINDOW* window) {
        std::vector<std::string> out;
        for (Label* l : Children<Label>(window)) out.push_back(l->Text() ? l->Text() : "");
        return out;
    }
};

TEST_F(RecipeTeachTest, TheWindowNamesTheRecipeAndStaysUntilTeachingIsComplete) {
    Questions questions({false, true});  // "Return to recipe teach?": Cancel, then OK
    SetTeachRecipeName(nullptr);
    KeepMacroStatusRecipe("Recipe: wafer7.rcp");
    Run([&] {
        BecomeGuiFiber();
        bool finished = false;
        tkt::Task task{[&] {
            FileMgr::Start(0);
            finished = true;
        }};
        task.Start();
        auto* window = AwaitFront<Dialog>();
        ASSERT_NE(window, nullptr);
        EXPECT_STREQ(window->GetTitle(), "Recipe Teach");
        const std::vector<std::string> labels = LabelTexts(window);
        EXPECT_NE(std::find(labels.begin(), labels.end(), "wafer7.rcp"), labels.end())
            << testing::PrintToString(labels);
        EXPECT_EQ(labels.back(), "") << "an empty line above the button";
        auto press = [&] {
            for (PushButton* b : Children<PushButton>(window))
                if (b->Text() && std::string(b->Text()) == "Done With Teach") Click(b);
        };
        press();
        ASSERT_TRUE(PumpUntil([&] { return questions.asked.size() == 1; }));
        EXPECT_EQ(questions.titles[0], "Teach Complete?");
        EXPECT_EQ(questions.asked[0], "Return to recipe teach?");
        EXPECT_FALSE(finished) << "Cancel keeps teaching";
        EXPECT_EQ(Front<Dialog>(), window);
        press();
        EXPECT_TRUE(PumpUntil([&] { return finished; })) << "the window is still up";
        FileMgr::Close();
    });
    SetTeachRecipeName(nullptr);
}

}  // namespace
