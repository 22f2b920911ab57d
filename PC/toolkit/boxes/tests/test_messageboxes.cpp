// The message window, the say box and the question boxes on a headless gui: what each shows, how
// the operator answers (keys, clicks), and that only the asking fiber waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PC/toolkit/tests/toolkittestkit.h"
#include "platform/ui/guithread.h"

using namespace tkt;

namespace {

class BoxesQuestion : public BoxesTest {};
class BoxesSay : public BoxesTest {};
class BoxesMessageWindow : public BoxesTest {};
class BoxesStringBox : public BoxesTest {};

}  // namespace

// ---- Questions ----------------------------------------------------------------------------------

TEST_F(BoxesQuestion, YesNoCancelAnsweredByTheLetterKeysAndEscape) {
    Run([&] {
        struct Case {
            UI_EVENT key;
            int expected;
        };
        const Case cases[] = {{Char('y'), 1}, {Char('n'), 0}, {Key(kEscape), -1}, {Char('c'), -1}};
        for (const Case& c : cases) {
            int answer = 99;
            Task task{[&] { answer = AskYesNoCancel("Save", "Save %s?", "scan.001"); }};
            task.Start();
            QuestionBox* box = AwaitFront<QuestionBox>();
            ASSERT_NE(box, nullptr);
            EXPECT_FALSE(task.done);  // only the asking fiber waits
            EXPECT_EQ(ButtonTexts(box), (std::vector<std::string>{"&Yes", "&No", "&Cancel"}));
            EXPECT_STREQ(box->GetTitle(), "Save");
            Post(c.key);
            ASSERT_TRUE(PumpUntil([&] { return task.done; }));
            EXPECT_EQ(answer, c.expected) << c.key.rawCode;
            EXPECT_EQ(WindowsUp(), 0);
        }
    });
}

TEST_F(BoxesQuestion, ButtonsAnswerTheirPlaceAmongTheLabelsGivenOrNot) {
    Run([&] {
        for (int value : {1, 3}) {
            int answer = 99;
            Task task{[&] {
                answer = AskBut("Pick", "Which?", nullptr, "Two", nullptr, "Four", adtButtons);
            }};
            task.Start();
            QuestionBox* box = AwaitFront<QuestionBox>();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(ButtonTexts(box), (std::vector<std::string>{"Two", "Four"}));
            PushButton* button = ButtonWithValue(box, value);
            ASSERT_NE(button, nullptr);
            Click(button);
            ASSERT_TRUE(PumpUntil([&] { return task.done; }));
            EXPECT_EQ(answer, value);
        }
    });
}

TEST_F(BoxesQuestion, ClosedWithoutAButtonTheFirstFormAnswersMinusOneTheSecondItsEscape) {
    Run([&] {
        int first = 99, second = 99;
        Task a{[&] { first = AskBut("T", "m", "A", "B", nullptr, nullptr, adtButtons); }};
        a.Start();
        ASSERT_NE(AwaitFront<QuestionBox>(), nullptr);
        Post(Key(kEscape));
        ASSERT_TRUE(PumpUntil([&] { return a.done; }));
        EXPECT_EQ(first, -1);

        Task b{[&] { second = AskBut("T", "m", 0, 3, "A", "B", nullptr, nullptr, adtButtons); }};
        b.Start();
        ASSERT_NE(AwaitFront<QuestionBox>(), nullptr);
        Post(Key(kEscape));
        ASSERT_TRUE(PumpUntil([&] { return b.done; }));
        EXPECT_EQ(second, 3);
    });
}

TEST_F(BoxesQuestion, TheDefaultButtonIsCurrentAndEnterPressesIt) {
    Run([&] {
        struct Case {
            bool noYes;
            const char* current;
            bool expected;
        };
        for (const Case& c : {Case{false, "&Yes", true}, Case{true, "&No", false}}) {
            bool answer = !c.expected;
            Task task{[&] { answer = c.noYes ? AskNoYes("T", "q") : AskYesNo("T", "q"); }};
            task.Start();
            QuestionBox* box = AwaitFront<QuestionBox>();
            ASSERT_NE(box, nullptr);
            const auto* current = dynamic_cast<PushButton*>(box->Current());
            ASSERT_NE(current, nullptr);
            EXPECT_STREQ(current->Text(), c.current);
            // The box keeps in front and takes letters without Alt.
            EXPECT_TRUE(box->woAdvancedFlags & AF_PLAIN_HOT_KEYS);
            EXPECT_TRUE(box->DialogFlags() & DF_KEEP_IN_FRONT);
            Post(Key(kEnter));
            ASSERT_TRUE(PumpUntil([&] { return task.done; }));
            EXPECT_EQ(answer, c.expected);
        }
    });
}

TEST_F(BoxesQuestion, TheMessageAboveTheButtonsIsALabelOrAViewOnlyText) {
    Run([&] {
        auto* oneLine =
            new (ToolkitHeap()) QuestionBox("T", "A & B", 0, "&Ok", nullptr, nullptr, nullptr);
        ASSERT_EQ(Children<Label>(oneLine).size(), 1u);
        EXPECT_STREQ(Children<Label>(oneLine)[0]->Text(), "A & B");
        EXPECT_TRUE(Children<Label>(oneLine)[0]->font & kFontLiteral);
        delete oneLine;

        std::string thirty = "line 1";
        for (int i = 2; i <= 30; ++i) thirty += "\nline " + std::to_string(i);
        const std::string thirtyOne = thirty + "\nline 31";
        auto* fits = new (ToolkitHeap())
            QuestionBox("T", thirty.c_str(), 0, "&Ok", nullptr, nullptr, nullptr);
        ASSERT_EQ(Children<MessageText>(fits).size(), 1u);
        MessageText* text = Children<MessageText>(fits)[0];
        EXPECT_EQ(text->LineCount(), 30);
        EXPECT_FALSE(text->Scrolls());
        EXPECT_TRUE(text->woAdvancedFlags & AF_NEVER_CURRENT);
        delete fits;

        // One line more scrolls, and the text takes the focus before the buttons.
        int answer = 99;
        Task task{[&] {
            answer = AskBut("T", thirtyOne.c_str(), "&Ok", nullptr, nullptr, nullptr, adtOk);
        }};
        task.Start();
        QuestionBox* box = AwaitFront<QuestionBox>();
        ASSERT_NE(box, nullptr);
        MessageText* scrolling = Children<MessageText>(box).at(0);
        EXPECT_EQ(scrolling->LineCount(), 31);
        EXPECT_EQ(scrolling->VisibleLines(), 30);
        EXPECT_TRUE(scrolling->Scrolls());
        EXPECT_EQ(box->Current(), scrolling);
        EXPECT_EQ(scrolling->relative.Height(), 30 * (display->cellHeight - 4) + 4);
        Post(Key(kDown));
        Pump();
        EXPECT_EQ(scrolling->TopLine(), 1);
        Post(Key(kPgDn));
        Pump();
        EXPECT_EQ(scrolling->TopLine(), 1);  // the last line is already in view
        EXPECT_TRUE(Drew("line 31"));
        EXPECT_FALSE(Drew("line 1\n"));
        Post(Char('o'));
        ASSERT_TRUE(PumpUntil([&] { return task.done; }));
        EXPECT_EQ(answer, 0);
    });
}

TEST_F(BoxesQuestion, OnTheGuisOwnFiberAQuestionAnswersItsDefaultWithoutABox) {
    Run([&] {
        DebugLog log;
        EXPECT_FALSE(AskNoYes("T", "q"));
        EXPECT_TRUE(AskOkCancel("T", "q"));
        EXPECT_EQ(WindowsUp(), 0);
    });
}

TEST_F(BoxesQuestion, SeveralFibersAskAtOnceEachOnItsOwnBox) {
    Run([&] {
        int a = 99, b = 99;
        Task first{[&] { a = AskBut("A", "first", "&One", "&Two", nullptr, nullptr, adtButtons); }};
        Task second{
            [&] { b = AskBut("B", "second", "&One", "&Two", nullptr, nullptr, adtButtons); }};
        first.Start();
        second.Start();
        ASSERT_TRUE(PumpUntil([&] { return WindowsUp() == 2; }));
        // The box in front answers first; the other keeps waiting.
        QuestionBox* front = Front<QuestionBox>();
        ASSERT_NE(front, nullptr);
        const bool firstInFront = std::string(front->GetTitle()) == "A";
        Post(Char('t'));
        ASSERT_TRUE(PumpUntil([&] { return first.done || second.done; }));
        EXPECT_EQ(firstInFront ? first.done : second.done, true);
        EXPECT_EQ(firstInFront ? second.done : first.done, false);
        Post(Char('o'));
        ASSERT_TRUE(PumpUntil([&] { return first.done && second.done; }));
        EXPECT_EQ(firstInFront ? a : b, 1);
        EXPECT_EQ(firstInFront ? b : a, 0);
    });
}

TEST_F(BoxesQuestion, AVerticalButtonBoxStacksItsButtonsInTheMenuFont) {
    Run([&] {
        auto* box = new (ToolkitHeap()) ButtonBox("Choose");
        PushButton* a = box->AddButton(nullptr, "&Alpha", 5, uibClose, false);
        PushButton* b = box->AddButton(nullptr, "&Beta", 6, uibClose | uibDefault, false);
        EXPECT_EQ(a->font, 4);
        EXPECT_EQ(b->font, 4);
        EXPECT_NE(dynamic_cast<TightLayout*>(box->ButtonRow()), nullptr);
        int answer = 99;
        Task task{[&] { answer = box->Show(); }};
        task.Start();
        ASSERT_EQ(AwaitFront<ButtonBox>(), box);
        EXPECT_EQ(a->screenRegion.left, b->screenRegion.left);
        EXPECT_GT(b->screenRegion.top, a->screenRegion.bottom);
        EXPECT_EQ(a->screenRegion.Width(), b->screenRegion.Width());
        Click(a);
        ASSERT_TRUE(PumpUntil([&] { return task.done; }));
        EXPECT_EQ(answer, 5);
    });
}

// ---- Text entry -----------------------------------------------------------------------------------

TEST_F(BoxesStringBox, TheEnteredTextComesBackOnOkAndTheBufferStaysOnCancel) {
    Run([&] {
        char buffer[16] = "scan";
        bool ok = false;
        Task task{[&] { ok = AskStringOkCancel("Name", "File name:", buffer, 15); }};
        task.Start();
        StringBox* box = AwaitFront<StringBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Current(), box->Field());
        EXPECT_STREQ(box->Text(), "scan");
        EXPECT_EQ(box->Field()->widthChars, 30);
        ASSERT_EQ(Children<Label>(box).size(), 1u);
        EXPECT_STREQ(Children<Label>(box)[0]->Text(), "File name:");
        for (char c : std::string("01")) Post(Char(c));
        Pump();
        EXPECT_STREQ(box->Text(), "01");  // the whole text was marked on entry
        Click(ButtonWithValue(box, 0));
        ASSERT_TRUE(PumpUntil([&] { return task.done; }));
        EXPECT_TRUE(ok);
        EXPECT_STREQ(buffer, "01");

        Task cancel{[&] { ok = AskStringOkCancel("Name", "File name:", 12, buffer, 15); }};
        cancel.Start();
        box = AwaitFront<StringBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Field()->widthChars, 12);
        Post(Char('x'));
        Pump();
        Post(Key(kEscape));
        ASSERT_TRUE(PumpUntil([&] { return cancel.done; }));
        EXPECT_FALSE(ok);
        EXPECT_STREQ(buffer, "01");
    });
}

TEST_F(BoxesStringBox, APasswordIsHiddenStartsAsCancelAndComparesWithoutCase) {
    Run([&] {
        struct Case {
            const char* typed;
            bool ok;  // pressed "&Ok" (else the box is closed)
            bool expected;
        };
        const Case cases[] = {
            {"SeCrEt", true, true}, {"secret", false, false}, {"secre", true, false}};
        for (const Case& c : cases) {
            bool granted = !c.expected;
            Task task{[&] { granted = AskPassword("Service", "secret"); }};
            task.Start();
            StringBox* box = AwaitFront<StringBox>();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->Result(), 1);
            EXPECT_TRUE(box->Field()->IsHidden());
            EXPECT_EQ(box->Field()->widthChars, 10);
            EXPECT_EQ(box->Field()->maxLength, 10);
            EXPECT_STREQ(Children<Label>(box).at(0)->Text(), "Password:");
            for (const char* p = c.typed; *p; ++p) Post(Char(*p));
            Pump();
            EXPECT_STREQ(box->Text(), c.typed);
            EXPECT_FALSE(Drew(c.typed));
            if (c.ok)
                Click(ButtonWithValue(box, 0));
            else
                Post(Key(kEscape));
            ASSERT_TRUE(PumpUntil([&] { return task.done; }));
            EXPECT_EQ(granted, c.expected) << c.typed;
        }
    });
}

// ---- Say box ---------------------------------------------------------------------------------------

TEST_F(BoxesSay, SayErrorShowsErrorAndTheTextLogsItAndStaysUntilAKey) {
    Run([&] {
        DebugLog log;
        SayError("x=%d", 42);
        EXPECT_EQ(DebugLog::OfType(dtSayError), (std::vector<std::string>{"x=42\n"}));
        MessageWindow* box = CurrentSayBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Front<MessageWindow>(), box);
        EXPECT_STREQ(box->GetTitle(), "Error");
        ASSERT_NE(dynamic_cast<Label*>(box->TextObject()), nullptr);
        EXPECT_STREQ(static_cast<Label*>(box->TextObject())->Text(), "x=42");
        EXPECT_TRUE(IsMessageBoxUp());
        EXPECT_TRUE(box->Closable());
        // No system button: a plain title.
        EXPECT_EQ(box->SystemButton(), nullptr);
        Pump();
        EXPECT_TRUE(IsMessageBoxUp());
        Post(Char('q'));
        Pump();
        EXPECT_FALSE(IsMessageBoxUp());
        EXPECT_EQ(WindowsUp(), 0);
        EXPECT_EQ(LastSayMessage::Title(), "Error");
        EXPECT_EQ(LastSayMessage::Text(), "x=42");

        // SayWarning writes nothing to the SayError log.
        SayWarning("careful");
        EXPECT_EQ(DebugLog::OfType(dtSayError).size(), 1u);
        EXPECT_STREQ(CurrentSayBox()->GetTitle(), "Warning");
        RemoveSayBox();
        EXPECT_FALSE(IsMessageBoxUp());
        EXPECT_EQ(WindowsUp(), 0);
    });
}

TEST_F(BoxesSay, AClickInsideDismissesTheSayBoxAndANewSayReplacesTheOld) {
    Run([&] {
        SayMessage("Note", "first");
        MessageWindow* first = CurrentSayBox();
        ASSERT_NE(first, nullptr);
        SayMessage("Note", "second");
        EXPECT_EQ(WindowsUp(), 1);
        MessageWindow* second = CurrentSayBox();
        ASSERT_NE(second, nullptr);
        EXPECT_STREQ(static_cast<Label*>(second->TextObject())->Text(), "second");
        Click(second);
        Pump();
        EXPECT_FALSE(IsMessageBoxUp());
        EXPECT_EQ(WindowsUp(), 0);
    });
}

TEST_F(BoxesSay, ASayBoxAndTheMessageWindowAreIndependent) {
    Run([&] {
        ShowMessage("Stage", "Moving");
        EXPECT_FALSE(IsMessageBoxUp());
        SayMessage("Note", "done");
        EXPECT_TRUE(IsMessageBoxUp());
        EXPECT_EQ(WindowsUp(), 2);
        RemoveSayBox();
        EXPECT_NE(CurrentMessageWindow(), nullptr);
        SayMessage("Note", "again");
        EraseMessage();
        EXPECT_TRUE(IsMessageBoxUp());
        EXPECT_EQ(CurrentMessageWindow(), nullptr);
        RemoveSayBox();
    });
}

// ---- Message window ---------------------------------------------------------------------------------

TEST_F(BoxesMessageWindow, ClicksAndKeysLeaveItAndEraseMessageTakesItDown) {
    Run([&] {
        EraseMessage();  // none up: nothing happens
        ShowMessage("Loader", "Moving wafer %d", 3);
        MessageWindow* window = CurrentMessageWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->Closable());
        EXPECT_STREQ(static_cast<Label*>(window->TextObject())->Text(), "Moving wafer 3");
        Click(window);
        Post(Char('x'));
        Post(Key(kEscape));
        Pump();
        EXPECT_EQ(CurrentMessageWindow(), window);
        EXPECT_EQ(WindowsUp(), 1);
        EXPECT_EQ(window->Event(
                      Pointer(kPress, window->screenRegion.left + 2, window->screenRegion.top + 2)),
                  S_UNKNOWN);

        ShowMessage("Loader", "Moving wafer %d", 4);
        EXPECT_EQ(WindowsUp(), 1);
        ASSERT_NE(CurrentMessageWindow(), nullptr);
        EXPECT_STREQ(static_cast<Label*>(CurrentMessageWindow()->TextObject())->Text(),
                     "Moving wafer 4");
        EraseMessage();
        EXPECT_EQ(CurrentMessageWindow(), nullptr);
        EXPECT_EQ(WindowsUp(), 0);
        {
            ScopedMessage scoped("Tip", "Exchanging");
            EXPECT_NE(CurrentMessageWindow(), nullptr);
        }
        EXPECT_EQ(CurrentMessageWindow(), nullptr);
    });
}

TEST_F(BoxesMessageWindow, SeveralLinesShowInAViewOnlyText) {
    Run([&] {
        ShowMessage("Status", "Line one\nLine two");
        auto* text = dynamic_cast<MessageText*>(CurrentMessageWindow()->TextObject());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->LineCount(), 2);
        EXPECT_TRUE(Drew("Line two"));
        EraseMessage();
        EXPECT_EQ(CountLines(""), 0);
        EXPECT_EQ(CountLines(nullptr), 0);
        EXPECT_EQ(CountLines("a"), 1);
        EXPECT_EQ(CountLines("a\n"), 2);
        EXPECT_EQ(CountLines("a\nb\nc"), 3);
    });
}

// ---- Where a box goes -------------------------------------------------------------------------------

TEST_F(BoxesQuestion, AScriptedAnswerOrAStoppedMainLoopShowsNoWindow) {
    Run([&] {
        int asked = 0;
        SetMessageBoxAnswerHook([&](const MessageBoxRequest&) {
            ++asked;
            return false;
        });
        bool answer = true;
        Task task{[&] { answer = AskYesNo("T", "q"); }};
        task.Start();
        ASSERT_TRUE(PumpUntil([&] { return task.done; }));
        EXPECT_FALSE(answer);
        SayMessage("T", "said");
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(WindowsUp(), 0);
        SetMessageBoxAnswerHook({});

        // While the program's main loop does not run, nobody could answer: the default, no box.
        MessageBoxServices services;
        services.guiLoopRunning = [] { return false; };
        SetMessageBoxServices(services);
        Task stopped{[&] { answer = AskNoYes("T", "q"); }};
        answer = true;
        stopped.Start();
        ASSERT_TRUE(PumpUntil([&] { return stopped.done; }));
        EXPECT_FALSE(answer);
        EXPECT_EQ(WindowsUp(), 0);
        // A say needs no answer: it shows all the same.
        SayMessage("T", "shown");
        EXPECT_TRUE(IsMessageBoxUp());
        RemoveSayBox();
        SetMessageBoxServices(MessageBoxServices{});
    });
}

TEST_F(BoxesQuestion, TwoMessagesStandOneUnderTheOtherAboveTheButtons) {
    Run([&] {
        auto* box = new (ToolkitHeap()) TwoMessageBox("Recipe", "Wafer 3 failed", "Site 1\nSite 2",
                                                      1, "&Retry", "&Skip", nullptr, nullptr);
        ASSERT_EQ(Children<Label>(box).size(), 1u);
        ASSERT_EQ(Children<MessageText>(box).size(), 1u);
        // The text of several lines never takes the focus, however long.
        EXPECT_TRUE(Children<MessageText>(box)[0]->woAdvancedFlags & AF_NEVER_CURRENT);
        int answer = 99;
        Task task{[&] { answer = box->Show(); }};
        task.Start();
        ASSERT_EQ(AwaitFront<TwoMessageBox>(), box);
        Label* first = Children<Label>(box)[0];
        MessageText* second = Children<MessageText>(box)[0];
        PushButton* skip = ButtonWithValue(box, 1);
        ASSERT_NE(skip, nullptr);
        EXPECT_GT(second->screenRegion.top, first->screenRegion.bottom);
        EXPECT_GT(skip->screenRegion.top, second->screenRegion.bottom);
        EXPECT_EQ(box->Current(), skip);
        Post(Char('r'));
        ASSERT_TRUE(PumpUntil([&] { return task.done; }));
        EXPECT_EQ(answer, 0);
    });
}

TEST_F(BoxesSay, APressThatEndsAfterTheBoxStoppedBeingClosableBeeps) {
    Run([&] {
        static int beeps = 0;
        beeps = 0;
        void (*saved)() = windowObjectHooks.beep;
        windowObjectHooks.beep = [] { ++beeps; };
        SayMessage("Note", "text");
        MessageWindow* box = CurrentSayBox();
        ASSERT_NE(box, nullptr);
        const Region r = box->screenRegion;
        EXPECT_EQ(box->Event(Pointer(kPress, r.left + 3, r.top + 3)), L_BEGIN_SELECT);
        EXPECT_EQ(box->pressed, 1);
        box->SetStatusFlags(DF_NOT_CLOSABLE, 0);
        box->Event(Pointer(kRelease, r.left + 3, r.top + 3));
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(box->pressed, 0);
        // A release without a press does nothing.
        box->Event(Pointer(kRelease, r.left + 3, r.top + 3));
        EXPECT_EQ(beeps, 1);
        Pump();
        EXPECT_TRUE(IsMessageBoxUp());
        windowObjectHooks.beep = saved;
        RemoveSayBox();
    });
}

TEST_F(BoxesQuestion, KillingTheAskingFiberTakesItsBoxDownAndDeletesIt) {
    Run([&] {
        int answer = 99;
        Task task{[&] { answer = AskYesNo("T", "q") ? 1 : 0; }};
        task.Start();
        QuestionBox* box = AwaitFront<QuestionBox>();
        ASSERT_NE(box, nullptr);
        ASSERT_NE(task.self, nullptr);
        fiber* asking = task.self;
        asking->Kill();
        asking->resume();  // the kill takes effect when the parked fiber runs again
        ASSERT_TRUE(PumpUntil([&] { return task.killed; }));
        Pump();
        EXPECT_EQ(answer, 99);
        EXPECT_EQ(WindowsUp(), 0);
        EXPECT_FALSE(gui->IsKnownWindow(box));
        // The next question works as before.
        Task next{[&] { answer = AskYesNo("T", "q") ? 1 : 0; }};
        next.Start();
        ASSERT_NE(AwaitFront<QuestionBox>(), nullptr);
        Post(Char('y'));
        ASSERT_TRUE(PumpUntil([&] { return next.done; }));
        EXPECT_EQ(answer, 1);
    });
}

// ---- Questions asked while the program starts ---------------------------------------------------

namespace {
bool startupLoopRuns = false;
}  // namespace

// Asked before the gui's main loop has run: the question waits for it and is then shown and
// answered by the operator, instead of taking its default unseen.
TEST_F(BoxesQuestion, AStartUpQuestionWaitsForTheMainLoopAndIsShown) {
    Run([&] {
        startupLoopRuns = false;
        MessageBoxServices services;
        services.guiLoopRunning = [] { return startupLoopRuns; };
        SetMessageBoxServices(services);
        bool shown = false;
        bool answer = false;
        Task task{[&] {
            shown = AwaitQuestionBoxes(100000);
            answer = AskNoYes("Warning", "Missing system.par\nContinue with defaults?");
        }};
        task.Start();
        Pump(10);
        EXPECT_FALSE(task.done);
        EXPECT_EQ(WindowsUp(), 0);
        startupLoopRuns = true;
        QuestionBox* box = AwaitFront<QuestionBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(shown);
        EXPECT_STREQ(box->GetTitle(), "Warning");
        EXPECT_EQ(ButtonTexts(box), (std::vector<std::string>{"&Yes", "&No"}));
        EXPECT_TRUE(Drew("Missing system.par"));
        Post(Char('y'));
        ASSERT_TRUE(PumpUntil([&] { return task.done; }));
        EXPECT_TRUE(answer);  // the operator's answer, not the default (No)
        SetMessageBoxServices(MessageBoxServices{});
    });
}

// Without box windows (no display) nothing waits: the question goes to the debug log with its
// default answer.
TEST(StartupQuestions, WithoutBoxWindowsTheDefaultAnswerIsLogged) {
    coretest::RunOnCore([] {
        SetMessageBoxWindows(MessageBoxWindows{});
        SetMessageBoxAnswerHook({});
        DebugLog log;
        EXPECT_FALSE(AwaitQuestionBoxes(100000));
        EXPECT_FALSE(AskNoYes("Warning", "Missing system.par\nContinue with defaults?"));
        std::string all;
        for (const auto& piece : DebugLog::Pieces()) all += piece.second;
        EXPECT_NE(
            all.find("no/yes box \"Warning\": Missing system.par\nContinue with defaults? -> &No"),
            std::string::npos)
            << all;
    });
    // Qt's offscreen platform reaches no operator.
    EXPECT_FALSE(platform::ui::DisplayAttached());
}
