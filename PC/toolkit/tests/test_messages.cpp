#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PC/params/systemplist.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/servicetrace.h"

namespace {

// What reached the debug log while it lives, with the type of each piece.
class DebugLog {
public:
    DebugLog() {
        Pieces().clear();
        SetDebugOutputHook(&Hook);
    }
    ~DebugLog() { SetDebugOutputHook(nullptr); }
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;
    static std::vector<std::pair<DebugType, std::string>>& Pieces() {
        static std::vector<std::pair<DebugType, std::string>> pieces;
        return pieces;
    }
    static std::string All() {
        std::string all;
        for (const auto& p : Pieces()) all += p.second;
        return all;
    }
    static std::vector<std::string> OfType(DebugType type) {
        std::vector<std::string> out;
        for (const auto& p : Pieces())
            if (p.first == type) out.push_back(p.second);
        return out;
    }

private:
    static int Hook(DebugType type, const char* format, va_list args) {
        char buffer[8192];
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        Pieces().emplace_back(type, buffer);
        return n;
    }
};

class BoxesMessages : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxAnswerHook({});
        SetMessageBoxServices(MessageBoxServices{});
        ClearServiceTrace();
    }
    void TearDown() override {
        SetMessageBoxAnswerHook({});
        SetMessageBoxServices(MessageBoxServices{});
    }
};

TEST_F(BoxesMessages, QuestionsAnswerTheirDefaultButtonWithoutAHook) {
    EXPECT_TRUE(AskYesNo("T", "q"));
    EXPECT_FALSE(AskNoYes("T", "q"));
    EXPECT_TRUE(AskOkCancel("T", "q"));
    EXPECT_FALSE(AskCancelOk("T", "q"));
    AskOk("T", "q");
    // Nobody types a password: access is never granted by default.
    EXPECT_FALSE(AskPassword("Service", "secret"));
    char buffer[16] = "keep";
    EXPECT_TRUE(AskStringOkCancel("T", "Name:", buffer, 15));
    EXPECT_STREQ(buffer, "keep");
}

TEST_F(BoxesMessages, HookSeesFormattedTextTitleKindAndDefault) {
    std::vector<MessageBoxRequest> seen;
    SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
        seen.push_back(r);
        return !r.defaultAnswer;
    });
    SayError("code %d: %s", 7, "bad");
    SayWarning("w");
    SayMessage("Debug Mode", "System is in Debug mode,\nStage is disabled.");
    EXPECT_TRUE(AskNoYes("Warning", "Missing %s\nContinue with defaults?", "system.par"));
    EXPECT_FALSE(AskOkCancel("Warning", "Capture in progress.  Abort, withdraw, and exit?"));
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].kind, MessageBoxKind::Say);
    EXPECT_EQ(seen[0].title, "Error");
    EXPECT_EQ(seen[0].text, "code 7: bad");
    EXPECT_EQ(seen[1].title, "Warning");
    EXPECT_EQ(seen[2].title, "Debug Mode");
    EXPECT_EQ(seen[2].text, "System is in Debug mode,\nStage is disabled.");
    EXPECT_EQ(seen[3].kind, MessageBoxKind::NoYes);
    EXPECT_FALSE(seen[3].defaultAnswer);
    EXPECT_EQ(seen[3].text, "Missing system.par\nContinue with defaults?");
    EXPECT_EQ(seen[4].kind, MessageBoxKind::OkCancel);
    EXPECT_TRUE(seen[4].defaultAnswer);
    EXPECT_EQ(CurrentSayTitle(), "Debug Mode");
}

TEST_F(BoxesMessages, StringEntryKeepsTheEditOnOkOnlyAndCutsToTheLength) {
    SetMessageBoxAnswerHook([](const MessageBoxRequest& r) {
        EXPECT_EQ(r.kind, MessageBoxKind::StringEntry);
        EXPECT_EQ(*r.entry, "old");
        *r.entry = "a much longer text";
        return true;
    });
    char buffer[8] = "old";
    EXPECT_TRUE(AskStringOkCancelShort("T", "Name:", buffer, 1, 2, 5));
    EXPECT_STREQ(buffer, "a muc");

    SetMessageBoxAnswerHook([](const MessageBoxRequest& r) {
        *r.entry = "changed";
        return false;
    });
    char kept[8] = "old";
    EXPECT_FALSE(AskStringOkCancel("T", "Name:", kept, 7));
    EXPECT_STREQ(kept, "old");
}

TEST_F(BoxesMessages, PasswordComparesWithoutCaseAndNeedsConfirmation) {
    struct Case {
        const char* typed;
        bool confirm;
        bool expected;
    };
    const Case cases[] = {{"SeCrEt", true, true},
                          {"secret", false, false},
                          {"secre", true, false},
                          {"secretsecretx", true, false}};
    for (const Case& c : cases) {
        SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
            EXPECT_EQ(r.kind, MessageBoxKind::Password);
            EXPECT_EQ(r.text, "Password:");
            EXPECT_EQ(r.maxLength, 10);
            *r.entry = c.typed;
            return c.confirm;
        });
        EXPECT_EQ(AskPassword("Service", "secret"), c.expected) << c.typed;
    }
}

TEST_F(BoxesMessages, EveryBoxIsTracedByName) {
    SayMessage("a", "b");
    AskOk("a", "b");
    AskNoYes("a", "b");
    SayWarning("c");
    EXPECT_EQ(ServiceTrace(),
              (std::vector<std::string>{"SayMessage", "AskOk", "AskNoYes", "SayWarning"}));
    ClearServiceTrace();
    EXPECT_TRUE(ServiceTrace().empty());
}

// ---- Automation -------------------------------------------------------------------------------

bool Yes() { return true; }
bool No() { return false; }

TEST_F(BoxesMessages,
       UnderAutomationWithTheHostOnLineRemoteQuestionsAnswerTheirDefaultWithoutABox) {
    MessageBoxServices services;
    services.automationStartup = &Yes;
    services.gemOnlineRemote = &Yes;
    SetMessageBoxServices(services);
    int shown = 0;
    SetMessageBoxAnswerHook([&](const MessageBoxRequest&) {
        ++shown;
        return false;
    });
    DebugLog log;
    EXPECT_TRUE(AskOkCancel("Warning", "Capture %s?", "now"));
    EXPECT_EQ(
        DebugLog::All(),
        "\nAskBut Automation:\n    Title: Warning\n    Msg: Capture now?\n    &Ok is default.\n");
    EXPECT_FALSE(AskNoYes("T", "q"));
    EXPECT_TRUE(AskYesNo("T", "q"));
    EXPECT_FALSE(AskCancelOk("T", "q"));
    EXPECT_EQ(AskYesNoCancel("T", "q"), 1);
    EXPECT_EQ(AskBut("T", "m", nullptr, "B", nullptr, "D", adtButtons), 0);
    DebugLog::Pieces().clear();
    EXPECT_EQ(AskBut("T", "m", 7, 1, "A", "B", nullptr, nullptr, adtButtons), 7);
    EXPECT_EQ(DebugLog::All(),
              "\nAskBut Automation:\n    Title: T\n    Msg: m\n    invalid is default.\n");
    EXPECT_EQ(shown, 0);

    // Off-line, or without a host link object, the box is shown after all.
    services.gemOnlineRemote = &No;
    SetMessageBoxServices(services);
    EXPECT_FALSE(AskOkCancel("T", "q"));
    services.gemOnlineRemote = nullptr;
    SetMessageBoxServices(services);
    DebugLog::Pieces().clear();
    EXPECT_FALSE(AskOkCancel("T", "q"));
    EXPECT_EQ(DebugLog::Pieces().at(0).second, "IsGemOnlineRemote warning, no gemobject\n");
    EXPECT_EQ(shown, 2);
    // Text entry never takes the automation path.
    services.gemOnlineRemote = &Yes;
    SetMessageBoxServices(services);
    char buffer[8] = "x";
    EXPECT_FALSE(AskStringOkCancel("T", "p", buffer, 7));
    EXPECT_EQ(shown, 3);
}

// ---- The shell ----------------------------------------------------------------------------------

struct ShellLog {
    static std::vector<GuiMessageBoxRecord>& Records() {
        static std::vector<GuiMessageBoxRecord> records;
        return records;
    }
    static std::vector<bool>& Posted() {
        static std::vector<bool> posted;
        return posted;
    }
    static int& Answer() {
        static int answer = 0;
        return answer;
    }
    static int Box(const GuiMessageBoxRecord& record, bool post) {
        Records().push_back(record);
        Posted().push_back(post);
        return Answer();
    }
};

class BoxesMessagesShell : public BoxesMessages {
protected:
    void SetUp() override {
        BoxesMessages::SetUp();
        ShellLog::Records().clear();
        ShellLog::Posted().clear();
        ShellLog::Answer() = 0;
        MessageBoxServices services;
        services.shellShowsBoxes = &Yes;
        services.shellMessageBox = &ShellLog::Box;
        SetMessageBoxServices(services);
        SetMessageBoxAnswerHook([](const MessageBoxRequest& r) -> bool {
            ADD_FAILURE() << "the hook saw " << r.text;
            return false;
        });
    }
};

TEST_F(BoxesMessagesShell, EachQuestionHandsItsTypeLabelsDefaultAndEscapeToTheShell) {
    struct Case {
        const char* name;
        std::function<int()> ask;  // the answer as an int
        int type;
        const char* labels[4];
        int defaultButton;
        int escapeButton;
        int answers[3];  // the result for the shell's answers 0, 1, 2
    };
    const Case cases[] = {
        {"AskOkCancel",
         [] { return int(AskOkCancel("T", "m")); },
         1,
         {"&Ok", "&Cancel", "", ""},
         0,
         1,
         {1, 0, 0}},
        {"AskCancelOk",
         [] { return int(AskCancelOk("T", "m")); },
         2,
         {"&Ok", "&Cancel", "", ""},
         1,
         1,
         {1, 0, 0}},
        {"AskYesNo",
         [] { return int(AskYesNo("T", "m")); },
         3,
         {"&Yes", "&No", "", ""},
         0,
         1,
         {1, 0, 0}},
        {"AskNoYes",
         [] { return int(AskNoYes("T", "m")); },
         4,
         {"&Yes", "&No", "", ""},
         1,
         1,
         {1, 0, 0}},
        {"AskYesNoCancel",
         [] { return AskYesNoCancel("T", "m"); },
         5,
         {"&Yes", "&No", "&Cancel", ""},
         0,
         2,
         {1, 0, -1}},
        {"AskOk",
         [] {
             AskOk("T", "m");
             return 0;
         },
         6,
         {"&Ok", "", "", ""},
         0,
         -1,
         {0, 0, 0}},
        {"AskCancel",
         [] {
             AskCancel("T", "m");
             return 0;
         },
         7,
         {"&Cancel", "", "", ""},
         0,
         -1,
         {0, 0, 0}},
        {"AskQuit",
         [] {
             AskQuit("T", "m");
             return 0;
         },
         8,
         {"&Quit", "", "", ""},
         0,
         -1,
         {0, 0, 0}},
        {"AskBut",
         [] { return AskBut("T", "m", "A", nullptr, "C", nullptr, adtButtons); },
         9,
         {"A", "", "C", ""},
         0,
         -1,
         {0, 1, 2}},
        {"AskBut 2",
         [] { return AskBut("T", "m", 2, 3, "A", "B", "C", "D", adtButtons); },
         9,
         {"A", "B", "C", "D"},
         2,
         3,
         {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int answer = 0; answer < 3; ++answer) {
            ShellLog::Records().clear();
            ShellLog::Answer() = answer;
            EXPECT_EQ(c.ask(), c.answers[answer]);
            ASSERT_EQ(ShellLog::Records().size(), 1u);
            const GuiMessageBoxRecord& r = ShellLog::Records()[0];
            EXPECT_FALSE(ShellLog::Posted()[0]);
            EXPECT_STREQ(r.title, "T");
            EXPECT_STREQ(r.text, "m");
            EXPECT_EQ(r.type, c.type);
            for (int i = 0; i < 4; ++i) EXPECT_STREQ(r.labels[i], c.labels[i]) << i;
            EXPECT_EQ(r.defaultButton, c.defaultButton);
            EXPECT_EQ(r.escapeButton, c.escapeButton);
            ShellLog::Posted().clear();
        }
    }
}

TEST_F(BoxesMessagesShell, SaysAndMessagesArePostedAndTextEntryStaysWithTheToolkit) {
    SayError("x=%d", 42);
    ShowMessage("Stage", "Moving %s", "home");
    ASSERT_EQ(ShellLog::Records().size(), 2u);
    EXPECT_TRUE(ShellLog::Posted()[0]);
    EXPECT_TRUE(ShellLog::Posted()[1]);
    EXPECT_STREQ(ShellLog::Records()[0].title, "Error");
    EXPECT_STREQ(ShellLog::Records()[0].text, "x=42");
    EXPECT_EQ(ShellLog::Records()[0].type, adtMessage);
    EXPECT_EQ(ShellLog::Records()[0].escapeButton, -1);
    EXPECT_STREQ(ShellLog::Records()[1].text, "Moving home");
    EXPECT_EQ(LastSayMessage::Title(), "Error");
    EXPECT_EQ(LastSayMessage::Text(), "x=42");
    // A posted box answers 0 whatever the shell says.
    ShellLog::Answer() = 5;
    EXPECT_EQ(GuiMessageBox("T", "m", adtMessage, nullptr, nullptr, nullptr, nullptr, 0, -1), 0);

    // Text entry and passwords are the toolkit's own.
    SetMessageBoxAnswerHook([](const MessageBoxRequest&) { return false; });
    ShellLog::Records().clear();
    char buffer[8] = "keep";
    EXPECT_FALSE(AskStringOkCancel("T", "p", buffer, 7));
    EXPECT_FALSE(AskPassword("T", "pw"));
    EXPECT_TRUE(ShellLog::Records().empty());
}

TEST_F(BoxesMessagesShell, TheShellRecordCutsEveryTextToItsField) {
    const std::string title(100, 't'), text(300, 'x'), label(40, 'l');
    GuiMessageBox(title.c_str(), text.c_str(), adtButtons, label.c_str(), nullptr, "B", nullptr, 1,
                  3);
    ASSERT_EQ(ShellLog::Records().size(), 1u);
    const GuiMessageBoxRecord& r = ShellLog::Records()[0];
    EXPECT_EQ(std::string(r.title), std::string(79, 't'));
    EXPECT_EQ(std::string(r.text), std::string(255, 'x'));
    EXPECT_EQ(std::string(r.labels[0]), std::string(31, 'l'));
    EXPECT_STREQ(r.labels[1], "");
    EXPECT_STREQ(r.labels[2], "B");
    EXPECT_EQ(r.type, 9);
    EXPECT_EQ(r.defaultButton, 1);
    EXPECT_EQ(r.escapeButton, 3);
    EXPECT_EQ(sizeof r.title, 80u);
    EXPECT_EQ(sizeof r.text, 256u);
    EXPECT_EQ(sizeof r.labels, 128u);
}

// ---- Scripted answers ----------------------------------------------------------------------------

TEST_F(BoxesMessages, ButtonIndicesCountTheLabelsNotGiven) {
    int press = 1;
    std::vector<MessageBoxRequest> seen;
    SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
        seen.push_back(r);
        if (press != kButtonFromAnswer) *r.button = press;
        return true;
    });
    EXPECT_EQ(AskBut("T", "m", nullptr, "Two", nullptr, "Four", adtButtons), 1);
    press = 3;
    EXPECT_EQ(AskBut("T", "m", nullptr, "Two", nullptr, "Four", adtButtons), 3);
    press = -1;
    EXPECT_EQ(AskBut("T", "m", nullptr, "Two", nullptr, "Four", adtButtons), -1);
    // Pressing "the first button" presses the first one given.
    press = kButtonFromAnswer;
    EXPECT_EQ(AskBut("T", "m", nullptr, "Two", nullptr, "Four", adtButtons), 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].kind, MessageBoxKind::Buttons);
    EXPECT_EQ(seen[0].labels[0], nullptr);
    EXPECT_STREQ(seen[0].labels[1], "Two");
    EXPECT_STREQ(seen[0].labels[3], "Four");
    EXPECT_EQ(seen[0].defaultButton, 0);
    EXPECT_EQ(seen[0].escapeButton, -1);
}

TEST_F(BoxesMessages, YesNoCancelMapsItsThreeButtonsAndTheEscape) {
    int press = 0;
    SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
        EXPECT_EQ(r.kind, MessageBoxKind::YesNoCancel);
        EXPECT_EQ(r.escapeButton, 2);
        *r.button = press;
        return true;
    });
    const int expected[] = {1, 0, -1};
    for (press = 0; press < 3; ++press)
        EXPECT_EQ(AskYesNoCancel("T", "q"), expected[press]) << press;
    press = 2;  // the cancel key leaves the escape index
    EXPECT_EQ(AskYesNoCancel("T", "q"), -1);
}

TEST_F(BoxesMessages, TheFirstFormClosedAnswersMinusOneTheSecondItsEscape) {
    SetMessageBoxAnswerHook([](const MessageBoxRequest&) { return false; });
    EXPECT_EQ(AskBut("T", "m", "A", "B", nullptr, nullptr, adtButtons), -1);
    EXPECT_EQ(AskBut("T", "m", 0, 1, "A", "B", nullptr, nullptr, adtButtons), 1);
    EXPECT_TRUE(AskTwoButtonsUntitled("m", 0, 0, "A", "B"));
    SetMessageBoxAnswerHook([](const MessageBoxRequest&) { return true; });
    EXPECT_FALSE(AskTwoButtonsUntitled("m", 0, 0, "A", "B"));
}

TEST_F(BoxesMessages, UntitledFormsShowTheirTextLiterally) {
    std::vector<MessageBoxRequest> seen;
    SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
        seen.push_back(r);
        return true;
    });
    AskOkUntitled("100%d done");
    EXPECT_TRUE(AskYesNoUntitled("sure %s?"));
    EXPECT_TRUE(AskOkCancelUntitled("go"));
    AskButtonUntitled("pick", 1, 2, "&Go");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].title, "");
    EXPECT_EQ(seen[0].text, "100%d done");
    EXPECT_EQ(seen[0].kind, MessageBoxKind::Ok);
    EXPECT_EQ(seen[1].text, "sure %s?");
    EXPECT_EQ(seen[1].kind, MessageBoxKind::YesNo);
    EXPECT_EQ(seen[3].kind, MessageBoxKind::Buttons);
    EXPECT_STREQ(seen[3].labels[0], "&Go");
}

TEST_F(BoxesMessages, AskStringCopiesTheEntryBackOnlyForTheFirstButton) {
    int press = 0;
    SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
        EXPECT_EQ(r.kind, MessageBoxKind::StringEntry);
        *r.entry = "typed";
        *r.button = press;
        return true;
    });
    char buffer[16] = "old";
    EXPECT_EQ(AskString("T", "Name:", 20, buffer, 15, "&Ok", "&Cancel", nullptr, nullptr), 0);
    EXPECT_STREQ(buffer, "typed");
    std::strcpy(buffer, "old");
    press = 1;
    EXPECT_EQ(AskString("T", "Name:", buffer, 15, 0, 1, "&Ok", "&Cancel", nullptr, nullptr), 1);
    EXPECT_STREQ(buffer, "old");
    press = -1;
    EXPECT_EQ(AskString("T", "Name:", buffer, 15, "&Ok", "&Cancel", nullptr, nullptr), -1);
    EXPECT_STREQ(buffer, "old");
    EXPECT_FALSE(AskStringOkCancel("T", "Name:", 12, buffer, 15));
    EXPECT_STREQ(buffer, "old");
}

// ---- Say ------------------------------------------------------------------------------------------

void SayErrorThroughAList(const char* format, ...) {
    va_list args;
    va_start(args, format);
    SayErrorV(format, args);
    va_end(args);
}

TEST_F(BoxesMessages, SayErrorShowsTheTextTitledErrorAndLogsItWithALineFeed) {
    std::vector<MessageBoxRequest> seen;
    SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
        seen.push_back(r);
        return true;
    });
    DebugLog log;
    SayError("x=%d", 42);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "Error");
    EXPECT_EQ(seen[0].text, "x=42");
    EXPECT_EQ(DebugLog::OfType(dtSayError), (std::vector<std::string>{"x=42\n"}));
    // The argument list is read once: the logged text has the arguments, not stale stack words.
    SayErrorThroughAList("%s at %d of %s", "fault", 7, "scan");
    EXPECT_EQ(seen.back().text, "fault at 7 of scan");
    EXPECT_EQ(DebugLog::OfType(dtSayError).back(), "fault at 7 of scan\n");
    SayWarning("w=%d", 1);
    EXPECT_EQ(seen.back().title, "Warning");
    EXPECT_EQ(DebugLog::OfType(dtSayError).size(), 2u);
    EXPECT_EQ(LastSayMessage::Title(), "Warning");
    EXPECT_EQ(LastSayMessage::Text(), "w=1");
}

TEST_F(BoxesMessages, TextsAreCutToTheBuffer) {
    std::vector<MessageBoxRequest> seen;
    SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
        seen.push_back(r);
        return true;
    });
    const std::string longText(5000, 'a');
    SayMessage("T", "%s", longText.c_str());
    EXPECT_EQ(seen.back().text.size(), 4095u);
    AskOk("T", "%s", longText.c_str());
    EXPECT_EQ(seen.back().text.size(), 4095u);
    // No hook and no windows: the texts go to the log.
    SetMessageBoxAnswerHook({});
    DebugLog log;
    SayMessage("Note", "n=%d", 3);
    ShowMessage("Stage", "moving");
    EXPECT_NE(DebugLog::All().find("say box \"Note\": n=3\n"), std::string::npos);
    EXPECT_NE(DebugLog::All().find("message box \"Stage\": moving\n"), std::string::npos);
    EXPECT_FALSE(IsMessageBoxUp());
}

// ---- Passwords -----------------------------------------------------------------------------------

TEST_F(BoxesMessages, PasswordTextsMatchWithoutRegardToCase) {
    struct Case {
        const char* typed;
        const char* expected;
        bool match;
    };
    const Case cases[] = {
        {"SeCrEt", "secret", true},
        {"secret", "SECRET", true},
        {"secre", "secret", false},
        {"secrets", "secret", false},
        {"", "", true},
        {nullptr, "", true},
        {"x", nullptr, false},
        {"\xC4rger", "\xE4RGER", true},
        {"secret", "secreu", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordTextsMatch(c.typed, c.expected), c.match)
            << (c.typed ? c.typed : "(null)");
}

TEST_F(BoxesMessages, APasswordSettingIsCheckedThroughItsHash) {
    auto list = std::make_unique<system_plist>();
    list->InitParms();
    system_plist* saved = Psystem;
    Psystem = list.get();
    const std::uint32_t rounds = system_plist::PasswordHashRounds();
    system_plist::SetPasswordHashRounds(2);
    Psystem->SetPassword(Psystem->service_password(), "Probe");

    struct Case {
        const char* typed;
        bool confirm;
        bool expected;
    };
    const Case cases[] = {
        {"pRoBe", true, true}, {"probe", false, false}, {"prob", true, false}, {"", true, false}};
    for (const Case& c : cases) {
        SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
            EXPECT_EQ(r.kind, MessageBoxKind::Password);
            EXPECT_EQ(r.text, "Password:");
            EXPECT_EQ(r.escapeButton, 1);
            *r.entry = c.typed;
            return c.confirm;
        });
        EXPECT_EQ(AskPassword("Service", Psystem->service_password()), c.expected) << c.typed;
    }
    // Without a password set only an empty entry would match; a null setting never does.
    SetMessageBoxAnswerHook([](const MessageBoxRequest& r) {
        *r.entry = "";
        return true;
    });
    EXPECT_FALSE(AskPassword("Service", static_cast<sys_password_parm*>(nullptr)));
    system_plist::SetPasswordHashRounds(rounds);
    Psystem = saved;
}

TEST(BoxesGuiObject, HeapAndBusyCount) {
    ClearServiceTrace();
    auto* gui = new Gui;
    ASSERT_NE(gui->GuiHeap(), nullptr);
    EXPECT_STREQ(gui->GuiHeap()->Name(), "gui");
    EXPECT_EQ(gui->SetUp(0), 0);
    gui->BeginBusy();
    gui->BeginBusy();
    gui->EndBusy(false);
    EXPECT_EQ(gui->BusyCount(), 1);
    gui->EndBusy(true);
    EXPECT_EQ(gui->BusyCount(), 0);
    gui->EndBusy(false);
    EXPECT_EQ(gui->BusyCount(), 0);
    gui->RequestUpdate();
    gui->Run(1);
    EXPECT_FALSE(gui->UpdatePending());
    delete gui;

    DisplayRequestRecord init{kDisplayInitialize, {}, nullptr};
    EXPECT_TRUE(DisplayRequest(init));
    EXPECT_EQ(ServiceTrace(),
              (std::vector<std::string>{"Gui::Gui", "Gui::SetUp", "Gui::~Gui", "DisplayRequest"}));
}

}  // namespace
