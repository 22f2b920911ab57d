#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/servicetrace.h"

namespace {

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxAnswerHook({});
        ClearServiceTrace();
    }
    void TearDown() override { SetMessageBoxAnswerHook({}); }
};

TEST_F(MessagesTest, QuestionsAnswerTheirDefaultButtonWithoutAHook) {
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

TEST_F(MessagesTest, HookSeesFormattedTextTitleKindAndDefault) {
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

TEST_F(MessagesTest, StringEntryKeepsTheEditOnOkOnlyAndCutsToTheLength) {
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

TEST_F(MessagesTest, PasswordComparesWithoutCaseAndNeedsConfirmation) {
    struct Case {
        const char* typed;
        bool confirm;
        bool expected;
    };
    const Case cases[] = {{"SeCrEt", true, true}, {"secret", false, false}, {"secre", true, false},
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

TEST_F(MessagesTest, EveryBoxIsTracedByName) {
    SayMessage("a", "b");
    AskOk("a", "b");
    AskNoYes("a", "b");
    SayWarning("c");
    EXPECT_EQ(ServiceTrace(), (std::vector<std::string>{"SayMessage", "AskOk", "AskNoYes", "SayWarning"}));
    ClearServiceTrace();
    EXPECT_TRUE(ServiceTrace().empty());
}

TEST(GuiTest, HeapBusyCountAndStatusBar) {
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

    StatusBar::SetText(1, "default");
    EXPECT_EQ(StatusBar::Text(1), "default");
    StatusBar::SetText(9, "ignored");
    EXPECT_EQ(StatusBar::Text(9), "");

    DisplayRequestRecord init{kDisplayInitialize, {}, nullptr};
    EXPECT_TRUE(DisplayRequest(init));
    EXPECT_EQ(ServiceTrace(), (std::vector<std::string>{"Gui::Gui", "Gui::SetUp", "Gui::~Gui", "StatusBar::SetText",
                                                        "StatusBar::SetText", "DisplayRequest"}));
}

}  // namespace
