#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "PC/params/systemplist.h"
#include "PC/toolkit/core/uimap.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/manager/guiimagedevice.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/tests/toolkittestkit.h"
#include "System/fatal.h"
#include "System/processman.h"
#include "System/tests/coretest.h"

using namespace tkt;
using Lines = std::vector<std::string>;

namespace {

constexpr int kF12 = 0x8600;
constexpr int kAltA = 0x1E00;  // a key no global binding uses
constexpr int kTestEvent = 20000;

const Region kA{10, 10, 209, 109};
const Region kB{100, 50, 299, 149};
const Region kBar{0, 0, 639, 19};

int aborts = 0;
void CountAbort(const char* reason) {
    EXPECT_STREQ(reason, "Abort key hit");
    ++aborts;
}

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        Destroyed() = 0;
        aborts = 0;
        GuiServiceHooks hooks;
        hooks.macroAbort = &CountAbort;
        SetGuiServiceHooks(hooks);
        gui = new Gui;
        guiObject = gui;
        gui->SetUp(0);
        manager = gui->WindowManager();
        display = static_cast<RecordingDisplay*>(gui->Display());
    }
    void TearDown() override {
        delete gui;
        EXPECT_EQ(guiObject, nullptr);
        for (LogWindow* w : kept) delete w;
        SetGuiServiceHooks(GuiServiceHooks{});
    }

    // A window the gui knows; kept windows are deleted by the test, not when taken down.
    LogWindow* Window(const char* name, const Region& r, bool keep = true,
                      std::uint32_t state = 0) {
        auto* w = new (ToolkitHeap()) LogWindow(name, r, keep ? AF_KEEP : 0, state);
        gui->RegisterWindow(w);
        if (keep) kept.push_back(w);
        return w;
    }
    int CountInQueue() { return gui->EventManager()->QueuedCount(); }
    std::vector<UI_EVENT> Queue() {
        std::vector<UI_EVENT> out;
        UI_EVENT e;
        UI_EVENT_MANAGER* events = gui->EventManager();
        for (int n = events->QueuedCount(); n > 0; --n) {
            events->Get(e, Q_NO_WAIT | Q_NO_POLL);
            out.push_back(e);
            events->Put(e, Q_END);
        }
        return out;
    }

    Gui* gui = nullptr;
    UI_WINDOW_MANAGER* manager = nullptr;
    RecordingDisplay* display = nullptr;
    std::vector<LogWindow*> kept;
};

}  // namespace

// ---- Set-up ------------------------------------------------------------------------------------

TEST_F(GuiTest, SetUpBuildsTheToolkit) {
    EXPECT_TRUE(gui->IsSetUp());
    EXPECT_EQ(windowManager, manager);
    EXPECT_EQ(eventManager, gui->EventManager());
    EXPECT_EQ(displayObject, gui->Display());
    EXPECT_EQ(ToolkitHeap(), guiHeap);
    EXPECT_STREQ(guiHeap->Name(), "gui");
    EXPECT_EQ(gui->CellWidth(), 8);
    EXPECT_EQ(gui->CellHeight(), 16);
    // Devices: the image device, then the caret (no keyboard without a display layer).
    ASSERT_NE(gui->EventManager()->First(), nullptr);
    EXPECT_EQ(gui->EventManager()->First()->type, E_MOUSE);
    EXPECT_EQ(gui->EventManager()->First()->Next()->type, E_CURSOR);
    // The gui's own bindings and the 17 global keys.
    EXPECT_EQ(gui->Bindings().LiveCount(), 3);
    EXPECT_EQ(gui->HotKeys().LiveCount(), 17);
    const int keys[] = {0xE102, 0x8600, 0x4400, 0x20D0, 0x18D0, 0x13D0, 0x2FD0, 0x2900, 0x1FD0,
                        0x14D0, 0x32D0, 0x23D0, 0x2CD0, 0x1ED0, 0xE103, 0x19D0, 0x2ED0};
    int i = 0;
    for (EventBinding* b = gui->HotKeys().First(); b; b = b->Next(), ++i)
        EXPECT_EQ(static_cast<HotKeyBinding*>(b)->KeyCode(), keys[i]);
}

namespace {
std::string lastTitle;
int microscope = 0;
UI_DISPLAY* TitledDisplay(const char* title) {
    lastTitle = title;
    return new RecordingDisplay(800, 600);
}
UI_DISPLAY* NoDisplay(const char*) { return nullptr; }
}  // namespace

TEST(GuiSetUp, TheTitleFollowsTheMicroscopeAndAMissingDisplayIsFatal) {
    for (const int value : {19, 2}) {
        GuiServiceHooks hooks;
        hooks.makeDisplay = &TitledDisplay;
        microscope = value;
        hooks.microscope = [] { return microscope; };
        SetGuiServiceHooks(hooks);
        Gui gui;
        gui.SetUp(0);
        EXPECT_EQ(lastTitle, value == 19 ? "Series Orrin Long Range Profiler" : "Corvane Control");
        EXPECT_EQ(gui.WindowManager()->screenRegion, (Region{0, 0, 799, 599}));
    }
    GuiServiceHooks hooks;
    hooks.makeDisplay = &NoDisplay;
    SetGuiServiceHooks(hooks);
    Gui gui;
    try {
        gui.SetUp(0);
        ADD_FAILURE() << "no abort";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "Display failed to initialize");
    }
    SetGuiServiceHooks(GuiServiceHooks{});
}

// ---- The gui step ------------------------------------------------------------------------------

TEST_F(GuiTest, OneThingPerStepInOrderSwitchRedisplayEvent) {
    LogWindow* main = Window("M", kA);
    ScreenSet set;
    set.mainWindow = main;
    gui->ScheduleScreenSwitch(set, 0);
    gui->RequestRedisplay();
    gui->PostEvent(UI_EVENT(kTestEvent, 0));

    EXPECT_TRUE(gui->ProcessEvents(false));  // the switch only
    EXPECT_TRUE(gui->IsShown(main));
    EXPECT_TRUE(gui->RedisplayPending());
    EXPECT_TRUE(gui->StatusPending());  // the switch asked for it
    EXPECT_EQ(CountInQueue(), 1);
    EXPECT_EQ(tkt::CountOf("M:msgUpdate"), 1);

    EXPECT_TRUE(gui->ProcessEvents(false));  // the redisplay, which clears the status request too
    EXPECT_FALSE(gui->RedisplayPending());
    EXPECT_FALSE(gui->StatusPending());
    EXPECT_EQ(tkt::CountOf("M:msgUpdate"), 2);
    EXPECT_EQ(CountInQueue(), 1);

    EXPECT_TRUE(gui->ProcessEvents(false));  // the event
    EXPECT_EQ(CountInQueue(), 0);
    EXPECT_EQ(LinesOf("M").back(), "M:20000");

    EXPECT_FALSE(gui->ProcessEvents(false));
    EXPECT_FALSE(gui->ProcessEvents(true));

    gui->PostEvent(UI_EVENT(kTestEvent, 1));
    gui->PostEvent(UI_EVENT(kTestEvent, 2));
    EXPECT_TRUE(gui->ProcessEvents(true));
    EXPECT_EQ(CountInQueue(), 0);
    EXPECT_EQ(tkt::CountOf("M:20000"), 3);
}

TEST_F(GuiTest, UpdateReachesValueFieldsAndStatusReachesBars) {
    LogWindow* main = Window("M", kA);
    auto* field = new (ToolkitHeap()) LogWindow("F", Region{0, 0, 9, 9});
    field->numberID = idParmControl;
    main->AddObject(field);
    LogWindow* bar = Window("Bar", kBar);
    bar->numberID = idTopMenuBar;
    gui->PutUp(main).PutUp(bar);
    Log().clear();
    gui->RequestUpdate();
    gui->ProcessEvents(false);
    EXPECT_EQ(Log(), (Lines{"F:msgUpdate"}));
    Log().clear();
    gui->RequestStatusUpdate();
    gui->ProcessEvents(false);
    EXPECT_EQ(Log(), (Lines{"Bar:msgUpdate"}));
}

TEST_F(GuiTest, WhileBusyKeysAreDroppedAndPointerEventsPass) {
    LogWindow* a = Window("A", kA);
    gui->PutUp(a);
    int keys = 0;
    gui->AddHotKey(kAltA, Lambda([&](ActionEvent*) { return ++keys; }));
    gui->BeginBusy();
    EXPECT_TRUE(gui->IsBusy());
    Log().clear();
    gui->PostEvent(Key(kAltA, 0, 0));
    gui->PostEvent(Key(0x2062, 0, 0));
    gui->PostEvent(At(E_MOUSE, 20, 20, 0x1100));
    EXPECT_TRUE(gui->ProcessEvents(true));
    EXPECT_EQ(keys, 0);
    EXPECT_EQ(LinesOf("A"), (Lines{"A:E_MOUSE"}));

    // The gui's own bindings still see every key.
    int seen = 0;
    gui->Bindings().AddEventBinding(Lambda([&](ActionEvent*) { return ++seen; }), 0, E_KEY, -1, -1,
                                    nullptr);
    gui->PostEvent(Key(kAltA, 0, 0));
    gui->ProcessEvents(true);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(keys, 0);

    // Suspended (a modal dialog runs): keys go through again.
    gui->Bindings().RemoveKind(BK_FILTER);
    gui->SuspendBusy();
    EXPECT_FALSE(gui->IsBusy());
    gui->PostEvent(Key(kAltA, 0, 0));
    gui->ProcessEvents(true);
    EXPECT_EQ(keys, 1);
    gui->ResumeBusy();
    EXPECT_TRUE(gui->IsBusy());
}

TEST_F(GuiTest, BusyCountNeverGoesNegative) {
    GuiImageDevice* device = gui->GetImageDevice();
    gui->BeginBusy();
    gui->BeginBusy();
    gui->BeginBusy();
    EXPECT_EQ(device->BusyCount(), 1);
    EXPECT_EQ(device->Image(), DC_MOUSE_BUSY);
    gui->EndBusy(false);
    EXPECT_EQ(gui->BusyCount(), 2);
    EXPECT_TRUE(gui->IsBusy());
    gui->EndBusy(true);
    EXPECT_EQ(gui->BusyCount(), 0);
    EXPECT_FALSE(gui->IsBusy());
    EXPECT_EQ(device->BusyCount(), 0);
    EXPECT_EQ(device->Image(), DC_CARET_INSERT);
    gui->EndBusy(false);
    EXPECT_EQ(gui->BusyCount(), 0);
}

TEST_F(GuiTest, GlobalKeysActBeforeTheWindowManagerUnlessTheFrontWindowIsModal) {
    LogWindow* a = Window("A", kA);
    gui->PutUp(a);
    int keys = 0;
    gui->AddHotKey(kAltA, Lambda([&](ActionEvent*) { return ++keys; }));
    Log().clear();
    gui->PostEvent(Key(kAltA, 0, 0));
    gui->ProcessEvents(false);
    EXPECT_EQ(keys, 1);
    EXPECT_TRUE(LinesOf("A").empty());

    // Modal for keys: the window first; the keys see only what it leaves.
    a->windowStatus |= WS_MODAL_KEYS;
    gui->PostEvent(Key(kAltA, 0, 0));
    gui->ProcessEvents(false);
    EXPECT_EQ(LinesOf("A"), (Lines{"A:E_KEY"}));
    EXPECT_EQ(keys, 2);
    a->answerType = E_KEY;
    a->answer = L_SELECT;
    gui->PostEvent(Key(kAltA, 0, 0));
    gui->ProcessEvents(false);
    EXPECT_EQ(LinesOf("A").size(), 2u);
    EXPECT_EQ(keys, 2);
}

TEST(GuiKeys, ABarrierHidesF12AndClearHotKeysBringsItBack) {
    coretest::RunOnCore([] {
        aborts = 0;
        GuiServiceHooks hooks;
        hooks.macroAbort = &CountAbort;
        SetGuiServiceHooks(hooks);
        Gui* gui = new Gui;
        guiObject = gui;
        gui->SetUp(0);
        const auto press = [&](int key) {
            gui->PostEvent(Key(key, 0, 0));
            gui->ProcessEvents(true);
            for (int i = 0; i < 5; ++i) Yield();  // F12 aborts in a fiber of its own
        };
        press(kF12);
        EXPECT_EQ(aborts, 1);

        gui->EnableHotKeys(false);
        press(kF12);
        EXPECT_EQ(aborts, 1);
        int own = 0;
        gui->AddHotKey(kAltA, Lambda([&](ActionEvent*) { return ++own; }));
        press(kAltA);
        EXPECT_EQ(own, 1);
        gui->RemoveHotKey(kF12);  // below the barrier: nothing removed
        EXPECT_EQ(gui->HotKeys().LiveCount(), 19);

        gui->ClearHotKeys();
        press(kF12);
        EXPECT_EQ(aborts, 2);
        press(kAltA);
        EXPECT_EQ(own, 1);

        // A layer keeps the global keys active beside it.
        gui->EnableHotKeys(true);
        gui->AddHotKey(kAltA, Lambda([&](ActionEvent*) { return ++own; }));
        press(kF12);
        press(kAltA);
        EXPECT_EQ(aborts, 3);
        EXPECT_EQ(own, 2);
        gui->ClearHotKeys();
        EXPECT_EQ(gui->HotKeys().LiveCount(), 17);

        // Removing a key that is not hidden works; ResetHotKeys leaves an empty layer under a barrier.
        gui->RemoveHotKey(kF12);
        EXPECT_EQ(gui->HotKeys().LiveCount(), 16);
        gui->ResetHotKeys();
        EXPECT_EQ(gui->HotKeys().Last()->Kind(), BK_BARRIER);
        delete gui;
        SetGuiServiceHooks(GuiServiceHooks{});
    });
}

TEST_F(GuiTest, AltAloneTogglesBetweenTheMenuBarAndTheWindowUnderIt) {
    LogWindow* bar = Window("Bar", kBar);
    bar->numberID = idTopMenuBar;
    LogWindow* a = Window("A", kA);
    gui->PutUp(bar).PutUp(a);
    gui->PostEvent(UI_EVENT(S_ALT_KEY, 0));
    gui->ProcessEvents(false);
    EXPECT_EQ(manager->Front(), bar);
    gui->PostEvent(UI_EVENT(S_ALT_KEY, 0));
    gui->ProcessEvents(false);
    EXPECT_EQ(manager->Front(), a);
    // A window that keeps the menu bar away (state bit 1).
    a->windowStatus |= 1;
    gui->ActivateMenuBar();
    EXPECT_EQ(manager->Front(), a);
}

// ---- Putting up and taking down ----------------------------------------------------------------

TEST_F(GuiTest, OnlyKnownWindowsArePutUp) {
    DebugCatcher debug;
    gui->PutUp(nullptr);
    auto* stranger = new (ToolkitHeap()) LogWindow("S", kA);
    gui->PutUp(stranger);
    gui->PutUpBehind(stranger, nullptr);
    gui->PutUpBehind(nullptr, nullptr);
    char expected[256];
    std::snprintf(
        expected, sizeof expected,
        "Attempted to put up NULL window\nAttempted to put up invalid window\n"
        "***Attempted to put up invalid window %x***\n***Attempted to put up invalid window 0***\n",
        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(stranger)));
    EXPECT_EQ(DebugCatcher::Text(), expected);
    EXPECT_EQ(manager->WindowCount(), 0);
    delete stranger;

    LogWindow* a = Window("A", kA);
    gui->PutUp(a);
    EXPECT_TRUE(gui->IsShown(a));
    gui->UnregisterWindow(a);
    EXPECT_FALSE(gui->IsKnownWindow(a));
}

TEST_F(GuiTest, TakeDownLaterGoesToTheFrontOfTheQueue) {
    LogWindow* a = Window("A", kA, false);
    LogWindow* b = Window("B", kB);
    gui->PutUp(b).PutUp(a);
    gui->PostEvent(UI_EVENT(kTestEvent, 1));
    gui->PostEvent(UI_EVENT(kTestEvent, 2));
    gui->TakeDownLater(a);
    gui->PostEvent(UI_EVENT(kTestEvent, 3));
    Log().clear();
    gui->ProcessEvents(false);
    EXPECT_FALSE(gui->IsShown(a));
    EXPECT_EQ(Destroyed(), 1);
    EXPECT_EQ(Log().front(), "A:10035");  // msgTakeDown, sent before it goes
    EXPECT_EQ(CountInQueue(), 3);
    // Queued again for a window that is gone: nothing happens.
    gui->TakeDownLater(a);
    gui->ProcessEvents(true);
    EXPECT_TRUE(gui->IsShown(b));
}

TEST_F(GuiTest, RunReportsTheRunResult) {
    EXPECT_FALSE(gui->Run(true));
    gui->PostEvent(UI_EVENT(msgRunResult, 0));
    EXPECT_TRUE(gui->Run(true));
    EXPECT_FALSE(gui->Run(true));
    EXPECT_EQ(gui->Steps(), 3u);
}

TEST_F(GuiTest, ModalWindowUp) {
    LogWindow* modal = Window("M", kA);
    EXPECT_FALSE(gui->ModalWindowUp());
    modal->woAdvancedFlags |= AF_MODAL;
    gui->PutUp(modal);
    EXPECT_TRUE(gui->ModalWindowUp());
}

// ---- Screens -----------------------------------------------------------------------------------

TEST_F(GuiTest, SwitchingToTheSameSetRedisplaysAndFlushesNothing) {
    LogWindow* bar = Window("Bar", kBar);
    LogWindow* main = Window("M", kA);
    LogWindow* aux = Window("X", kB);
    ScreenSet set;
    set.menuBar = bar;
    set.mainWindow = main;
    set.auxWindow = aux;
    gui->SwitchScreen(set, 0);
    EXPECT_TRUE(gui->IsShown(bar) && gui->IsShown(main) && gui->IsShown(aux));
    EXPECT_EQ(gui->Current().mainWindow, main);

    gui->PostEvent(At(E_MOUSE, 5, 5, 0x0100));
    Log().clear();
    gui->SwitchScreen(set, 0);
    // (The relayout of the main window has every window claim its region again.)
    Lines sent;
    for (const auto& line : Log())
        if (line.find("S_REGION_DEFINE") == std::string::npos) sent.push_back(line);
    EXPECT_EQ(sent, (Lines{"X:S_REDISPLAY", "M:S_RESIZE", "Bar:S_REDISPLAY"}));
    EXPECT_EQ(manager->WindowCount(), 3);
    EXPECT_EQ(CountInQueue(), 1);
    EXPECT_TRUE(gui->StatusPending());

    // Flag 1: windows that stay are left alone.
    Log().clear();
    gui->SwitchScreen(set, kSwitchKeepSame);
    EXPECT_TRUE(Log().empty());
}

TEST_F(GuiTest, ASwitchReplacesInPlaceAndFlushesStalePointerInput) {
    LogWindow* main = Window("M", kA);
    LogWindow* other = Window("N", kB);
    ScreenSet first;
    first.mainWindow = main;
    gui->SwitchScreen(first, 0);
    gui->PostEvent(At(E_MOUSE, 5, 5, 0x1100));  // a button state: stale
    gui->PostEvent(At(E_MOUSE, 6, 6, 0));       // a plain move: kept
    gui->PostEvent(Key(kAltA, 0, 0));
    ScreenSet second;
    second.mainWindow = other;
    gui->SwitchScreen(second, 0);
    EXPECT_FALSE(gui->IsShown(main));
    EXPECT_TRUE(gui->IsShown(other));
    EXPECT_EQ(gui->Current().mainWindow, other);
    const auto queue = Queue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].type, E_MOUSE);
    EXPECT_EQ(queue[0].rawCode, 0);
    EXPECT_EQ(queue[1].type, E_KEY);

    // Hiding the main window takes it down.
    ScreenSet hide;
    hide.hideMain = true;
    gui->SwitchScreen(hide, 0);
    EXPECT_FALSE(gui->IsShown(other));
    EXPECT_EQ(gui->Current().mainWindow, nullptr);
}

TEST_F(GuiTest, UnderTheMenuLockOnlyTheAuxiliaryWindowChanges) {
    LogWindow* main = Window("M", kA);
    LogWindow* aux = Window("X", kB);
    gui->SetMenuLock(true);
    ScreenSet set;
    set.mainWindow = main;
    set.auxWindow = aux;
    gui->SwitchScreen(set, 0);
    EXPECT_TRUE(gui->IsShown(aux));
    EXPECT_FALSE(gui->IsShown(main));
    EXPECT_FALSE(gui->StatusPending());
    gui->SwitchScreen(set, kSwitchIgnoreLock);
    EXPECT_TRUE(gui->IsShown(main));
    UnlockMenu();
    EXPECT_FALSE(gui->MenuLocked());
}

TEST_F(GuiTest, UnregisteringAPendingWindowCancelsTheSwitch) {
    DebugCatcher debug;
    LogWindow* bar = Window("Bar", kBar);
    ScreenSet set;
    set.menuBar = bar;
    gui->ScheduleScreenSwitch(set, 1);
    gui->UnregisterWindow(bar);
    EXPECT_EQ(DebugCatcher::Text(), "Deleted a next bar\n");
    EXPECT_FALSE(gui->SwitchPending());
    gui->ProcessEvents(true);
    EXPECT_FALSE(gui->IsShown(bar));
}

TEST_F(GuiTest, TakeDownScreenAndDeleteWindows) {
    ScreenSet& set = GetScreenSet(1);
    set.menuBar = Window("Bar", kBar, false);
    set.mainWindow = Window("M", kA, false);
    gui->SwitchScreen(set, 0);
    set.DeleteWindows();  // takes them down first, deletes each once
    EXPECT_EQ(Destroyed(), 2);
    EXPECT_EQ(manager->WindowCount(), 0);
    EXPECT_EQ(gui->Current().menuBar, nullptr);
    EXPECT_EQ(set.WindowCount(), 0);
    gui->TakeDownScreen();
}

// ---- Pointer routing ---------------------------------------------------------------------------

TEST_F(GuiTest, RoutedPointerEventsGoToTheActionUntilResumed) {
    LogWindow* a = Window("A", kA);
    gui->PutUp(a);
    int routed = 0;
    gui->RoutePointerEvents(Lambda([&](ActionEvent* ae) {
        EXPECT_EQ(ae->event.type, E_MOUSE);
        return ++routed;
    }));
    Log().clear();
    gui->PostEvent(At(E_MOUSE, 20, 20, 0x1100));
    gui->ProcessEvents(true);
    EXPECT_EQ(routed, 1);
    EXPECT_TRUE(LinesOf("A").empty());
    gui->ResumeImageDevice();
    gui->PostEvent(At(E_MOUSE, 20, 20, 0x1100));
    gui->ProcessEvents(true);
    EXPECT_EQ(routed, 1);
    EXPECT_EQ(LinesOf("A"), (Lines{"A:E_MOUSE"}));

    int target = 0;
    gui->CapturePointer(&target);
    EXPECT_EQ(gui->PointerTarget(), &target);
    EXPECT_EQ(gui->GetImageDevice()->deviceState, DC_CARET_HIDDEN);
    gui->ResumeImageDevice();
    EXPECT_EQ(gui->PointerTarget(), gui->GetImageDevice()->InputTarget());
    EXPECT_EQ(gui->GetImageDevice()->deviceState, DC_CARET_ON);
}

// ---- Colours and the menu lock -----------------------------------------------------------------

TEST_F(GuiTest, ColourSlotsReadAndWriteThePaletteMap) {
    EXPECT_EQ(gui->GetGuiColour(23), 0);
    EXPECT_EQ(gui->GetGuiColour(-1), 0);
    EXPECT_EQ(gui->GetGuiColour(0), backgroundPalette.Background());
    EXPECT_STREQ(Gui::GuiColourLabel(13), "Button Face");
    EXPECT_STREQ(Gui::GuiColourLabel(22), "Cursor Text");

    gui->SetGuiColour(13, 9);
    EXPECT_EQ(gui->GetGuiColour(13), 9);
    for (const UI_PALETTE_MAP* row = paletteMapTable; row->objectID != ID_END; ++row) {
        if (row->objectID != ID_BUTTON) continue;
        if (row->stateMask & PM_CURRENT) {
            EXPECT_NE(row->palette.Background(), 9);
        } else {
            EXPECT_EQ(row->palette.Background(), 9);
        }
    }
    gui->SetGuiColour(22, 14);
    for (const UI_PALETTE_MAP* row = paletteMapTable; row->objectID != ID_END; ++row) {
        if (row->stateMask & PM_CURRENT) {
            EXPECT_EQ(row->palette.Foreground(), 14);
        }
    }
    gui->SetGuiColour(23, 1);  // outside: no change
    std::memcpy(paletteMapTable, paletteMapDefaults,
                sizeof(UI_PALETTE_MAP) * (kPaletteMapRows + 1));
}

TEST(GuiMenuLock, WithoutAGuiTheExportsSayNoGuiObject) {
    std::vector<std::string> said;
    auto old = SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
        said.push_back(r.text);
        return true;
    });
    Gui* saved = guiObject;
    guiObject = nullptr;
    LockMenu(true);
    UnlockMenu();
    guiObject = saved;
    SetMessageBoxAnswerHook(old);
    EXPECT_EQ(said, (std::vector<std::string>{"No gui object\n", "No gui object\n"}));
}

// ---- The system parameters ---------------------------------------------------------------------

TEST(GuiParameters, ColoursAndPaletteFollowTheSystemParameters) {
    auto list = std::make_unique<system_plist>();
    list->InitParms();
    Psystem = list.get();
    SetGuiServiceHooks(GuiServiceHooks{});
    {
        Gui gui;
        gui.SetUp(0);
        sys_gui_colors_parm* colours = Psystem->gui_colors();
        // Unset: the parameter takes the built-in scheme as its defaults and holds it.
        EXPECT_FALSE(colours->IsSet());
        for (int slot = 0; slot < Gui::kColourSlots; ++slot)
            EXPECT_EQ(colours->entry(slot), gui.GetGuiColour(slot));
        const int face = gui.GetGuiColour(13);

        gui.SetGuiColour(13, 9);
        EXPECT_EQ(colours->entry(13), 9);
        EXPECT_TRUE(colours->IsChanged());
        gui.ResetGuiColours();
        EXPECT_EQ(colours->entry(13), face);
        EXPECT_EQ(gui.GetGuiColour(13), face);

        // The VGA palette goes to the display at set-up and on request.
        auto* display = static_cast<RecordingDisplay*>(gui.Display());
        EXPECT_EQ(display->Palette()[3 * 15], 63);
        Psystem->vga_palette()->set_entry(0, sys_palette_parm::Entry{63, 1, 2});
        gui.ApplyVgaPalette();
        EXPECT_EQ(display->Palette()[0], 63);
        EXPECT_EQ(display->Palette()[1], 1);
        gui.ResetVgaPalette();
        EXPECT_EQ(display->Palette()[0], 0);
    }
    Psystem = nullptr;
    std::memcpy(paletteMapTable, paletteMapDefaults,
                sizeof(UI_PALETTE_MAP) * (kPaletteMapRows + 1));
}

// ---- Actions and timers the gui serves ---------------------------------------------------------

TEST_F(GuiTest, AScreenSwitchActionSchedulesItsSet) {
    LogWindow* main = Window("M", kA);
    ScreenSet set;
    set.mainWindow = main;
    ScreenSwitchAction action(&set);
    ActionCall(&action);
    EXPECT_TRUE(gui->SwitchPending());
    gui->ProcessEvents(false);
    EXPECT_TRUE(gui->IsShown(main));
}

TEST(GuiTimers, APointerIdleTimerRearmsOnActivityUntilDestroyed) {
    coretest::RunOnCore([] {
        SetGuiServiceHooks(GuiServiceHooks{});
        Gui* gui = new Gui;
        guiObject = gui;
        gui->SetUp(0);
        GuiImageDevice* device = gui->GetImageDevice();
        {
            PointerIdleTimer timer(nullptr, 30.0);
            EXPECT_EQ(device->Activity().LiveCount(), 1);
            device->NoteActivity(UI_EVENT(E_MOUSE, 0));  // re-arms: runs nothing visible
            EXPECT_FALSE(timer.Expired());
        }
        EXPECT_EQ(device->Activity().LiveCount(), 0);
        delete gui;
    });
}
