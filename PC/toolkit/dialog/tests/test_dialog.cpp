// The dialog window: its frame, Escape, the modal Show, Hide and the guard of the wait.
#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

class DialogFrame : public DialogTest {};
class DialogShow : public DialogTest {};

}  // namespace

// ---- Frame --------------------------------------------------------------------------------------

TEST_F(DialogFrame, TheDefaultDialogHasBorderTitleAndAMoveCloseMenu) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Scan Controls", 0, 0);
        EXPECT_EQ(SupportCount(d, ID_BORDER), 1);
        EXPECT_EQ(SupportCount(d, ID_TITLE), 1);
        EXPECT_EQ(SupportCount(d, ID_SYSTEM_BUTTON), 1);
        EXPECT_EQ(SupportCount(d, ID_MINIMIZE_BUTTON), 0);
        EXPECT_EQ(SupportCount(d, ID_MAXIMIZE_BUTTON), 0);
        EXPECT_EQ(MenuTexts(d), (std::vector<std::string>{"&Move", "-", "&Close\tCtrl+F4"}));
        EXPECT_STREQ(d->GetTitle(), "Scan Controls");
        // Closable, movable, fixed size, modal, deleted when closed.
        const std::uint32_t flags = d->DialogFlags();
        for (std::uint32_t f :
             {DF_MODAL, DF_FIXED_SIZE, DF_MOVABLE, DF_CLOSABLE, DF_NOT_MINIMIZABLE,
              DF_NOT_MAXIMIZABLE, DF_FRAME, DF_BORDER, DF_DELETE})
            EXPECT_TRUE(flags & f) << std::hex << f;
        EXPECT_TRUE(d->woAdvancedFlags & AF_MODAL);
        EXPECT_FALSE(d->woAdvancedFlags & AF_KEEP);
        EXPECT_TRUE(gui->IsKnownWindow(d));
        ASSERT_NE(d->Layout(), nullptr);
        EXPECT_EQ(d->Layout()->code1, LP_CENTRE_X);
        EXPECT_EQ(d->Layout()->code2, LP_CENTRE_Y);
        delete d;
    });
}

TEST_F(DialogFrame, TheFlagsChooseTheMenuEntriesAndTheButtons) {
    struct Case {
        std::uint32_t flags;
        std::vector<std::string> menu;
        int systemButtons, minimize, maximize;
    };
    const Case cases[] = {
        {DF_MINIMIZABLE | DF_MAXIMIZABLE | DF_SIZEABLE,
         {"&Restore", "&Move", "&Size", "Mi&ninmize", "Ma&ximize", "-", "&Close\tCtrl+F4"},
         1,
         1,
         1},
        {DF_MINIMIZABLE, {"&Restore", "&Move", "Mi&ninmize", "-", "&Close\tCtrl+F4"}, 1, 1, 0},
        {DF_FIXED_PLACE, {"&Close\tCtrl+F4"}, 1, 0, 0},
        {DF_NOT_CLOSABLE, {"&Move"}, 1, 0, 0},
        // Neither movable, sizeable, closable nor with size buttons: no system button at all.
        {DF_FIXED_PLACE | DF_NOT_CLOSABLE, {}, 0, 0, 0},
        {DF_NO_FRAME, {}, 0, 0, 0},
    };
    Run([&] {
        for (const Case& c : cases) {
            auto* d = new (ToolkitHeap()) Dialog("T", c.flags, 0);
            EXPECT_EQ(MenuTexts(d), c.menu) << std::hex << c.flags;
            EXPECT_EQ(SupportCount(d, ID_SYSTEM_BUTTON), c.systemButtons) << std::hex << c.flags;
            EXPECT_EQ(SupportCount(d, ID_MINIMIZE_BUTTON), c.minimize);
            EXPECT_EQ(SupportCount(d, ID_MAXIMIZE_BUTTON), c.maximize);
            EXPECT_EQ(SupportCount(d, ID_TITLE), 1);
            delete d;
        }
    });
}

TEST_F(DialogFrame, WithoutATitleTheFrameComesWithSetTitle) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog(DF_MAXIMIZABLE, 0);
        EXPECT_EQ(SupportCount(d, ID_BORDER), 1);
        EXPECT_EQ(SupportCount(d, ID_TITLE), 0);
        EXPECT_EQ(d->SystemButton(), nullptr);
        EXPECT_EQ(d->GetTitle(), nullptr);
        d->SetTitle("Later");
        EXPECT_STREQ(d->GetTitle(), "Later");
        EXPECT_EQ(SupportCount(d, ID_MAXIMIZE_BUTTON), 1);
        EXPECT_NE(d->SystemButton(), nullptr);
        d->SetTitle("Again");
        EXPECT_STREQ(d->GetTitle(), "Again");
        EXPECT_EQ(SupportCount(d, ID_TITLE), 1);
        auto* plain = new (ToolkitHeap()) Dialog(DF_NO_BORDER, 0);
        EXPECT_EQ(SupportCount(plain, ID_BORDER), 0);
        delete plain;
        delete d;
    });
}

TEST_F(DialogFrame, AGivenLayoutItemIsKept) {
    Run([&] {
        auto* item = new (ToolkitHeap()) LayoutItem(40, 30, LS_FIT, LS_FIT);
        auto* d = new (ToolkitHeap()) Dialog(item, "Placed", 0, 0);
        EXPECT_EQ(d->Layout(), item);
        delete d;
    });
}

// ---- Escape -------------------------------------------------------------------------------------

TEST_F(DialogFrame, EscapeClosesOnlyAClosableModalDialog) {
    struct Case {
        std::uint32_t flags;
        bool closes;
    };
    const Case cases[] = {{0, true}, {DF_MODELESS, false}, {DF_NOT_CLOSABLE, false}};
    Run([&] {
        for (const Case& c : cases) {
            auto* d = new (ToolkitHeap()) Dialog("Esc", c.flags | DF_KEEP, 0);
            gui->PutUp(d);
            ASSERT_TRUE(gui->IsShown(d));
            Post(Key(kEscape));
            Pump();
            EXPECT_EQ(gui->IsShown(d), !c.closes) << std::hex << c.flags;
            if (gui->IsShown(d)) gui->TakeDown(d);
            delete d;
        }
    });
}

namespace {
// A child that uses Escape itself.
class EscapeTaker : public UI_OBJECT {
public:
    EscapeTaker() : UI_OBJECT(0, 0, 10, 1) {}
    int Event(const UI_EVENT& event) override {
        if (LogicalEvent(event) == L_CANCEL) {
            ++taken;
            return L_CANCEL;
        }
        return UI_OBJECT::Event(event);
    }
    int taken = 0;
};
}  // namespace

TEST_F(DialogFrame, AChildThatUsesEscapeKeepsTheDialogUp) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Esc", DF_KEEP, 0);
        auto* child = new (ToolkitHeap()) EscapeTaker();
        d->Add(child);
        gui->PutUp(d);
        ASSERT_EQ(d->Current(), child);
        Post(Key(kEscape));
        Pump();
        EXPECT_EQ(child->taken, 1);
        EXPECT_TRUE(gui->IsShown(d));
        gui->TakeDown(d);
        delete d;
    });
}

// ---- Show ---------------------------------------------------------------------------------------

TEST_F(DialogShow, AFiberWaitsUntilTheDialogIsTakenDownWhileTheGuiGoesOn) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Modal", DF_KEEP, 0);
        Task waiter{[&] { d->Show(); }};
        waiter.Start();
        EXPECT_TRUE(PumpUntil([&] { return gui->IsShown(d); }));
        Pump(5);
        EXPECT_FALSE(waiter.done);
        ASSERT_NE(d->CloseSemaphore(), nullptr);
        EXPECT_NE(d->CloseSemaphore()->FirstWaiter(), nullptr);
        // The gui dispatches while the fiber waits.
        int updates = 0;
        BindingsOf(d)->AddEventBinding(Counter(updates), 20001, 0, -1, -1, nullptr);
        d->Event(UI_EVENT(20001, 0));
        EXPECT_EQ(updates, 1);
        gui->TakeDown(d);
        EXPECT_TRUE(PumpUntil([&] { return waiter.done; }));
        EXPECT_FALSE(gui->IsShown(d));
        delete d;
    });
}

TEST_F(DialogShow, HideReleasesNoFiberAndTwoShowsShareOneSemaphore) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Twice", DF_KEEP, 0);
        int closes = 0;
        d->AddCloseAction(Counter(closes));
        Task first{[&] { d->Show(); }};
        first.Start();
        ASSERT_TRUE(PumpUntil([&] { return gui->IsShown(d); }));
        FiberSemaphore* semaphore = d->CloseSemaphore();
        ASSERT_NE(semaphore, nullptr);

        d->Hide();
        Pump(5);
        EXPECT_FALSE(gui->IsShown(d));
        EXPECT_TRUE(d->IsHidden());
        EXPECT_FALSE(first.done);
        EXPECT_EQ(closes, 0);
        EXPECT_EQ(d->CloseSemaphore(), semaphore);

        gui->PutUp(d);
        EXPECT_FALSE(d->IsHidden());
        gui->TakeDown(d);
        ASSERT_TRUE(PumpUntil([&] { return first.done; }));
        EXPECT_EQ(closes, 1);

        Task second{[&] { d->Show(); }};
        second.Start();
        ASSERT_TRUE(PumpUntil([&] { return gui->IsShown(d); }));
        Pump(3);
        EXPECT_FALSE(second.done);
        EXPECT_EQ(d->CloseSemaphore(), semaphore);
        gui->TakeDown(d);
        EXPECT_TRUE(PumpUntil([&] { return second.done; }));
        EXPECT_EQ(closes, 2);
        delete d;
    });
}

TEST_F(DialogShow, HidingKeepsADeletedOnCloseDialogAndSkipsTheCanCloseGuard) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Hidden", 0, 0);
        int asked = 0;
        int closes = 0;
        AttachCanClose(d, Counter(asked));
        d->AddCloseAction(Counter(closes));
        gui->PutUp(d);
        d->Hide();
        Pump();
        EXPECT_TRUE(gui->IsKnownWindow(d));  // not deleted
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(closes, 0);
        EXPECT_TRUE(d->DialogFlags() & DF_DELETE);
        EXPECT_FALSE(d->woAdvancedFlags & AF_KEEP);
        // Both bindings are back, newest last as before.
        ASSERT_NE(d->bindings, nullptr);
        EXPECT_EQ(d->bindings->Last()->Kind(), BK_CAN_CLOSE);
        EXPECT_EQ(d->bindings->LiveCount(), 2);
        // Hiding a dialog that is not shown only marks it.
        d->Hide();
        EXPECT_TRUE(d->IsHidden());
        delete d;
    });
}

TEST_F(DialogShow, DeletingTheDialogReleasesItsWaiters) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Gone", DF_KEEP, 0);
        Task a{[&] { d->Show(); }};
        Task b{[&] { d->WaitClosed(); }};
        a.Start();
        ASSERT_TRUE(PumpUntil([&] { return gui->IsShown(d); }));
        b.Start();
        Pump(3);
        EXPECT_FALSE(a.done);
        EXPECT_FALSE(b.done);
        d->SignalClosed();  // one of the two
        ASSERT_TRUE(PumpUntil([&] { return a.done || b.done; }));
        EXPECT_NE(a.done, b.done);
        gui->TakeDown(d);
        delete d;
        EXPECT_TRUE(PumpUntil([&] { return a.done && b.done; }));
    });
}

TEST_F(DialogShow, ASignalWithNobodyWaitingIsNotKeptForTheNextShow) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Stray", DF_KEEP, 0);
        d->SignalClosed();  // no semaphore yet: nothing
        EXPECT_EQ(d->CloseSemaphore(), nullptr);
        Task first{[&] { d->Show(); }};
        first.Start();
        ASSERT_TRUE(PumpUntil([&] { return gui->IsShown(d); }));
        gui->TakeDown(d);
        ASSERT_TRUE(PumpUntil([&] { return first.done; }));
        // Shown and closed without anybody waiting.
        gui->PutUp(d);
        gui->TakeDown(d);
        d->SignalClosed();
        Task second{[&] { d->Show(); }};
        second.Start();
        ASSERT_TRUE(PumpUntil([&] { return gui->IsShown(d); }));
        Pump(3);
        EXPECT_FALSE(second.done);
        gui->TakeDown(d);
        EXPECT_TRUE(PumpUntil([&] { return second.done; }));
        delete d;
    });
}

TEST_F(DialogShow, OnTheGuisOwnFiberShowDoesNotWait) {
    Run([&] {
        DebugText debug;
        auto* d = new (ToolkitHeap()) Dialog("Own fiber", DF_KEEP, 0);
        BecomeGuiFiber();
        EXPECT_EQ(Dialog::GuiFiber(), ProcessManager::Current());
        EXPECT_EQ(d->Show(), 0);
        EXPECT_TRUE(gui->IsShown(d));
        EXPECT_NE(DebugText::Text().find("Dialog::Show on the gui's own fiber: not waiting\n"),
                  std::string::npos);
        gui->TakeDown(d);
        delete d;
    });
}

TEST_F(DialogShow, AnAbortedWaitTakesTheDialogDown) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Aborted", DF_KEEP, 0);
        Task waiter{[&] { d->Show(); }};
        waiter.Start();
        ASSERT_TRUE(PumpUntil([&] { return gui->IsShown(d); }));
        fiber* f = waiter.self;
        ASSERT_NE(f, nullptr);
        f->Kill();
        f->resume();
        EXPECT_TRUE(PumpUntil([&] { return waiter.killed; }));
        EXPECT_FALSE(gui->IsShown(d));
        EXPECT_TRUE(gui->IsKnownWindow(d));
        delete d;
    });
}

TEST_F(DialogShow, AnAbortedWaitOnAHiddenDialogDeletesADeleteOnCloseDialog) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Hidden abort", 0, 0);
        Task waiter{[&] { d->Show(); }};
        Task other{[&] { d->WaitClosed(); }};
        waiter.Start();
        ASSERT_TRUE(PumpUntil([&] { return gui->IsShown(d); }));
        other.Start();
        Pump(2);
        d->Hide();
        ASSERT_TRUE(gui->IsKnownWindow(d));
        fiber* f = waiter.self;
        f->Kill();
        f->resume();
        EXPECT_TRUE(PumpUntil([&] { return waiter.killed; }));
        // Deleted, and the other waiter released with it.
        EXPECT_FALSE(gui->IsKnownWindow(d));
        EXPECT_TRUE(PumpUntil([&] { return other.done; }));
    });
}

TEST_F(DialogShow, TheWaitRaisesTheOperatorAlarmAndSuspendsTheBusyDisplay) {
    static std::vector<std::string> calls;
    calls.clear();
    Run([&] {
        dialogServiceHooks.raiseAlarm = [](std::int32_t id) {
            calls.push_back("set " + std::to_string(id));
            return 7;
        };
        dialogServiceHooks.clearAlarm = [](std::int32_t id, std::int32_t serial) {
            calls.push_back("clear " + std::to_string(id) + " " + std::to_string(serial));
        };
        gui->BeginBusy();
        ASSERT_TRUE(gui->IsBusy());
        auto* d = new (ToolkitHeap()) Dialog("Busy", DF_KEEP, 0);
        Task waiter{[&] { d->Show(); }};
        waiter.Start();
        ASSERT_TRUE(PumpUntil([&] { return gui->IsShown(d); }));
        EXPECT_FALSE(gui->IsBusy());
        EXPECT_EQ(calls, (std::vector<std::string>{"set 34"}));
        gui->TakeDown(d);
        ASSERT_TRUE(PumpUntil([&] { return waiter.done; }));
        EXPECT_TRUE(gui->IsBusy());
        EXPECT_EQ(calls, (std::vector<std::string>{"set 34", "clear 34 7"}));
        gui->EndBusy(true);
        delete d;
    });
}
