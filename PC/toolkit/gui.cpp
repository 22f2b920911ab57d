#include "PC/toolkit/gui.h"

#include <array>
#include <cstring>
#include <mutex>

#include "PC/params/systemplist.h"
#include "PC/toolkit/core/recordingdisplay.h"
#include "PC/toolkit/core/uimap.h"
#include "PC/toolkit/manager/bindings.h"
#include "PC/toolkit/manager/guiimagedevice.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/storage.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/heap.h"
#include "System/perfprofile.h"
#include "System/processman.h"
#include "System/servicetrace.h"
#include "System/sysman.h"
#include "System/sysutil.h"

Gui* guiObject = nullptr;
heap* guiHeap = nullptr;

namespace {

GuiServiceHooks serviceHooks;

UI_OBJECT* Obj(UI_NODE* node) { return static_cast<UI_OBJECT*>(node); }

// The built-in display when the program supplies none: draws nothing, records everything.
UI_DISPLAY* DefaultDisplay() {
    ServiceNoteOnce("Gui::display",
                    "Gui: no screen display is installed; the toolkit draws into a recording "
                    "display and nothing is shown\n");
    return new RecordingDisplay(640, 480);
}

}  // namespace

void SetGuiServiceHooks(const GuiServiceHooks& hooks) { serviceHooks = hooks; }
const GuiServiceHooks& GetGuiServiceHooks() { return serviceHooks; }

// ---- Screen sets -------------------------------------------------------------------------------

namespace {
std::array<ScreenSet, ScreenSet::kCount> screenSets;

// Takes a window of a screen set off the screen without deleting it and makes the gui forget it.
void ForgetScreenWindow(UI_WINDOW* window) {
    if (!guiObject) return;
    UI_WINDOW_MANAGER* manager = guiObject->WindowManager();
    if (manager && manager->IsUp(window)) {
        const std::uint16_t saved = window->woAdvancedFlags;
        window->woAdvancedFlags |= AF_KEEP;
        manager->Subtract(window, false, true);
        window->woAdvancedFlags = saved;
    }
    guiObject->UnregisterWindow(window);
    guiObject->ForgetWindowReferences(window);
}
}  // namespace

void ScreenSet::DeleteWindows() {
    TraceServiceCall("ScreenSet::DeleteWindows");
    UI_WINDOW* windows[3] = {menuBar, mainWindow, auxWindow};
    menuBar = mainWindow = auxWindow = nullptr;
    for (int i = 0; i < 3; ++i) {
        UI_WINDOW* w = windows[i];
        if (!w || (i > 0 && w == windows[0]) || (i > 1 && w == windows[1])) continue;
        ForgetScreenWindow(w);
        delete w;
    }
}

ScreenSet& GetScreenSet(int index) {
    if (index < 0 || index >= ScreenSet::kCount) index = 0;
    return screenSets[static_cast<std::size_t>(index)];
}

// ---- Construction ------------------------------------------------------------------------------

Gui::Gui() {
    TraceServiceCall("Gui::Gui");
    if (!guiHeap) guiHeap = new (heap::Main()) heap("gui");
    bindings.reset(new (guiHeap) EventBindingList());
    hotKeys.reset(new (guiHeap) EventBindingList());
    desktopColour_ = static_cast<std::uint8_t>(backgroundPalette.Background());
}

Gui::~Gui() {
    TraceServiceCall("Gui::~Gui");
    delete windowManager;
    windowManager = nullptr;
    // The event manager deletes its devices, the image device among them.
    delete eventManager;
    eventManager = nullptr;
    imageDevice = nullptr;
    delete display;
    display = nullptr;
    if (pointerReader && serviceHooks.deletePointerReader)
        serviceHooks.deletePointerReader(pointerReader);
    pointerReader = nullptr;
    if (uiStorage) {
        delete uiStorage;
        uiStorage = nullptr;
    }
    if (guiObject == this) guiObject = nullptr;
}

int Gui::SetUp(int /*mode*/) {
    TraceServiceCall("Gui::SetUp");
    if (setUp_) return 0;
    SetToolkitHeap(guiHeap);
    InstallBindingHooks();

    SaveDefaultGuiColours();
    ApplyGuiColours();

    int microscope = 0;
    if (serviceHooks.microscope)
        microscope = serviceHooks.microscope();
    else
        ServiceNoteOnce("Gui::microscope",
                        "Gui: the equipment's microscope type is not known here; the "
                        "display takes the standard title\n");
    const char* title = microscope == 19 ? "Series Orrin Long Range Profiler" : "Corvane Control";
    ownDisplay_ = !serviceHooks.makeDisplay;
    display = ownDisplay_ ? DefaultDisplay() : serviceHooks.makeDisplay(title);
    if (!display || !display->installed) {
        delete display;
        display = nullptr;
        sys_abort("Display failed to initialize");
    }
    ApplyVgaPalette();

    eventManager = new UI_EVENT_MANAGER(display, kQueueSize);
    if (serviceHooks.makePointerReader) pointerReader = serviceHooks.makePointerReader();
    imageDevice =
        serviceHooks.makeImageDevice ? serviceHooks.makeImageDevice(pointerReader) : nullptr;
    if (!imageDevice) {
        ServiceNoteOnce("Gui::imageDevice",
                        "Gui: no image device is installed; pointer input comes only from "
                        "events put into the queue\n");
        imageDevice = new (guiHeap) GuiImageDevice();
    }
    pointerTarget_ = imageDevice->InputTarget();
    if (pointerReader && serviceHooks.pointReaderAt)
        serviceHooks.pointReaderAt(pointerReader, pointerTarget_);
    UI_DEVICE* keyboard =
        serviceHooks.makeKeyboardDevice ? serviceHooks.makeKeyboardDevice() : nullptr;
    if (!keyboard)
        ServiceNoteOnce("Gui::keyboard",
                        "Gui: no keyboard device is installed; key input comes only from "
                        "events put into the queue\n");
    eventManager->Add(keyboard);
    eventManager->Add(imageDevice);
    eventManager->Add(new (guiHeap) UI_CARET_DEVICE(DC_CARET_OFF, DC_CARET_INSERT));

    windowManager = new (guiHeap) UI_WINDOW_MANAGER(display, eventManager, nullptr);
    InstallBindings();
    setUp_ = true;
    return 0;
}

// ---- The gui step ------------------------------------------------------------------------------

bool Gui::ProcessEvents(bool drain) {
    PerfProfile::Scope phase(29);
    if (switchPending) {
        switchPending = false;
        const ScreenSet next = pendingScreen;
        SwitchScreen(next, pendingSwitchFlags);
        if (!drain) return true;
    }
    if (redisplayPending) {
        RedisplayAll();
        if (!drain) return true;
    }
    if (updatePending) {
        updatePending = false;
        RefreshValueFields(windowManager);
        if (!drain) return true;
    }
    if (statusPending) {
        statusPending = false;
        if (windowManager) {
            for (UI_NODE* n = windowManager->First(); n;) {
                UI_NODE* behind = n->Next();
                const int id = Obj(n)->NumberID();
                if (id == idTopMenuBar || id == idButtonBar) Obj(n)->Event(UI_EVENT(msgUpdate, 0));
                n = behind;
            }
        }
        if (!drain) return true;
    }
    if (!eventManager) return false;

    bool handled = false;
    for (;;) {
        UI_EVENT event;
        if (eventManager->Get(event, Q_NO_WAIT) != 0) return drain && handled;
        handled = true;
        const ActionEvent ae(event);
        if (!bindings->Dispatch(ae) && !(IsBusy() && event.type == E_KEY) && windowManager) {
            UI_OBJECT* front = windowManager->First();
            const bool modal = front && (UI_WINDOW_MANAGER::StateOf(front) & WS_MODAL_KEYS);
            if (modal) {
                if (windowManager->Event(event) == S_UNKNOWN) hotKeys->Dispatch(ae);
            } else if (!hotKeys->Dispatch(ae)) {
                windowManager->Event(event);
            }
        }
        if (!drain) return true;
    }
}

bool Gui::Run(bool drain) {
    ++steps_;
    runResult = false;
    ProcessEvents(drain);
    if (serviceHooks.flushDrawing) serviceHooks.flushDrawing();
    if (ownDisplay_ && display) static_cast<RecordingDisplay*>(display)->Clear();
    while (CountResumedFibers() > 0) {
        Yield();
        if (!drain) break;
        ProcessEvents(true);
    }
    return runResult;
}

void Gui::RedisplayAll() {
    redisplayPending = updatePending = statusPending = false;
    if (windowManager) windowManager->Event(UI_EVENT(msgUpdate, 0));
}

void Gui::RefreshValueFields(UI_OBJECT* object) {
    if (!object) return;
    if (object->NumberID() == idParmControl) {
        object->Event(UI_EVENT(msgUpdate, 0));
        return;
    }
    auto* window = dynamic_cast<UI_WINDOW*>(object);
    if (!window) return;
    for (UI_OBJECT* child = window->First(); child;) {
        auto* following = static_cast<UI_OBJECT*>(child->Next());
        if (child->IsA(ID_WINDOW)) RefreshValueFields(child);
        child = following;
    }
}

void Gui::PostEvent(const UI_EVENT& event) {
    if (eventManager) eventManager->Put(event, Q_END);
}

int Gui::CellWidth() const { return display ? display->cellWidth : 0; }
int Gui::CellHeight() const { return display ? display->cellHeight : 0; }

// ---- The gui's own bindings --------------------------------------------------------------------

int Gui::OnTakeDownEvent(ActionEvent* ae) {
    if (ae) TakeDownImpl(static_cast<UI_WINDOW*>(ae->event.Pointer()));
    return msgRemoveWindow;
}

int Gui::OnRunResult(ActionEvent*) {
    runResult = true;
    return msgRunResult;
}

int Gui::OnAltKey(ActionEvent*) {
    OnAltKeyNow();
    return S_ALT_KEY;
}

namespace {

UI_OBJECT* FirstNonTemporary(UI_WINDOW_MANAGER* manager) {
    if (!manager) return nullptr;
    UI_NODE* n = manager->First();
    while (n && UI_WINDOW_MANAGER::IsTemporary(Obj(n))) n = n->Next();
    return Obj(n);
}

UI_WINDOW* MenuBarBehind(UI_OBJECT* front) {
    for (UI_NODE* n = front->Next(); n; n = n->Next())
        if (Obj(n)->NumberID() == idTopMenuBar) return UI_WINDOW_MANAGER::AsWindow(n);
    return nullptr;
}

}  // namespace

void Gui::OnAltKeyNow() {
    UI_OBJECT* front = FirstNonTemporary(windowManager);
    if (!front) return;
    if (front->NumberID() == idTopMenuBar) {
        windowManager->Event(UI_EVENT(L_PREVIOUS_WINDOW, 0));
        return;
    }
    ActivateMenuBar();
}

void Gui::ActivateMenuBar() {
    UI_OBJECT* front = FirstNonTemporary(windowManager);
    if (!front || (UI_WINDOW_MANAGER::StateOf(front) & DF_NO_MENU_BAR)) return;
    if (UI_WINDOW* bar = MenuBarBehind(front)) PutUp(bar);
}

// ---- Windows -----------------------------------------------------------------------------------

Gui& Gui::PutUp(UI_WINDOW* window) {
    PutUpImpl(window);
    return *this;
}

void Gui::PutUpImpl(UI_WINDOW* window) {
    if (!window) {
        Debug("Attempted to put up NULL window\n");
        return;
    }
    if (!IsKnownWindow(window)) {
        Debug("Attempted to put up invalid window\n");
        return;
    }
    if (windowManager) windowManager->Add(window);
}

void Gui::PutUpBehind(UI_WINDOW* window, UI_WINDOW* after) {
    if (!window || !IsKnownWindow(window)) {
        Debug("***Attempted to put up invalid window %x***\n",
              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(window)));
        return;
    }
    if (windowManager) windowManager->Add(window, after);
}

Gui& Gui::TakeDown(UI_WINDOW* window) {
    TakeDownImpl(window);
    return *this;
}

void Gui::TakeDownImpl(UI_WINDOW* window) {
    // Compared by address first: a window queued for removal may have gone meanwhile.
    if (!window || !windowManager || !windowManager->IsUp(window)) return;
    window->Event(UI_EVENT(msgTakeDown, 0));
    windowManager->Subtract(window, true, true);
}

void Gui::TakeDownLater(UI_WINDOW* window) {
    if (eventManager)
        eventManager->Put(UI_EVENT(msgRemoveWindow, 0, static_cast<void*>(window)), Q_FRONT);
}

bool Gui::IsShown(const UI_WINDOW* window) const {
    return windowManager && windowManager->IsUp(window);
}

bool Gui::ModalWindowUp() const {
    if (!windowManager) return false;
    for (UI_NODE* n = windowManager->First(); n; n = n->Next())
        if (UI_WINDOW_MANAGER::IsModal(Obj(n))) return true;
    return false;
}

void Gui::RegisterWindow(UI_WINDOW* window) {
    if (!window) return;
    if (window->link.Owner()) window->link.Remove(true);
    knownWindows.InsertAfter(nullptr, &window->link);
}

void Gui::UnregisterWindow(UI_WINDOW* window) {
    if (!window) return;
    if (window->link.Owner() == &knownWindows) window->link.Remove(true);
    if (switchPending && (pendingScreen.menuBar == window || pendingScreen.mainWindow == window ||
                          pendingScreen.auxWindow == window)) {
        Debug("Deleted a next bar\n");
        switchPending = false;
    }
}

bool Gui::IsKnownWindow(const UI_WINDOW* window) {
    if (!window) return false;
    DLlistIter it(&knownWindows);
    for (DLlistElt* e = it.First(); e; e = it.Next())
        if (static_cast<ObjectLink*>(e)->object == static_cast<const UI_OBJECT*>(window))
            return true;
    return false;
}

void Gui::ForgetWindowReferences(const UI_WINDOW* window) {
    for (ScreenSet* set : {&currentScreen, &pendingScreen}) {
        if (set->menuBar == window) set->menuBar = nullptr;
        if (set->mainWindow == window) set->mainWindow = nullptr;
        if (set->auxWindow == window) set->auxWindow = nullptr;
    }
}

// ---- Screens -----------------------------------------------------------------------------------

void Gui::ScheduleScreenSwitch(const ScreenSet& set, int flags) {
    pendingScreen = set;
    pendingSwitchFlags = flags;
    switchPending = true;
}

void Gui::Replace(UI_WINDOW* old, UI_WINDOW* replacement) {
    if (!old || !windowManager) {
        PutUp(replacement);
        return;
    }
    UI_WINDOW* inFront =
        windowManager->IsUp(old) ? UI_WINDOW_MANAGER::AsWindow(old->Previous()) : nullptr;
    windowManager->Subtract(old, true, false);
    // Taking the old one down may have taken temporary windows in front of it down too.
    if (!windowManager->IsUp(inFront)) inFront = nullptr;
    windowManager->Add(replacement, inFront);
}

void Gui::SwitchScreen(const ScreenSet& requested, int flags) {
    const ScreenSet set = requested;  // the argument may be one of the gui's own sets
    UI_WINDOW* front = windowManager ? windowManager->Front() : nullptr;
    bool switched = false;
    const bool keepSame = (flags & kSwitchKeepSame) != 0;
    const auto takeDown = [&](UI_WINDOW* window) {
        if (window == front) front = nullptr;
        if (windowManager) windowManager->Subtract(window, true, true);
    };
    const auto exchange = [&](UI_WINDOW*& current, UI_WINDOW* next) {
        Replace(current, next);
        if (front == current) front = next;
        current = next;
        switched = true;
    };

    currentScreen.hideAux = set.hideAux;
    if (set.hideAux && currentScreen.auxWindow) {
        takeDown(currentScreen.auxWindow);
        currentScreen.auxWindow = nullptr;
    }
    if (set.auxWindow) {
        if (set.auxWindow != currentScreen.auxWindow)
            exchange(currentScreen.auxWindow, set.auxWindow);
        else if (!keepSame)
            set.auxWindow->Event(UI_EVENT(S_REDISPLAY, 0));
    }

    if (menuLocked && !(flags & kSwitchIgnoreLock)) return;

    currentScreen.hideMain = set.hideMain;
    if (set.hideMain) {
        if (currentScreen.mainWindow) {
            takeDown(currentScreen.mainWindow);
            currentScreen.mainWindow = nullptr;
        }
    } else if (set.mainWindow) {
        if (set.mainWindow != currentScreen.mainWindow) {
            exchange(currentScreen.mainWindow, set.mainWindow);
            set.mainWindow->Event(UI_EVENT(msgUpdate, 0));
        } else if (!keepSame) {
            set.mainWindow->Event(UI_EVENT(S_RESIZE, 0));
        }
    }

    if (set.menuBar) {
        if (set.menuBar != currentScreen.menuBar) {
            exchange(currentScreen.menuBar, set.menuBar);
            set.menuBar->Event(UI_EVENT(msgUpdate, 0));
        } else if (!keepSame) {
            set.menuBar->Event(UI_EVENT(S_REDISPLAY, 0));
        }
    }

    if (switched) {
        FlushStalePointerInput();
        if (front && windowManager && windowManager->IsUp(front)) windowManager->Add(front);
    }
    RequestStatusUpdate();
}

void Gui::FlushStalePointerInput() {
    if (!eventManager) return;
    UI_EVENT event;
    eventManager->Get(event, Q_NO_WAIT | Q_PEEK);  // also polls every device once
    // Every queued event passes once; button-state pointer events are left out, the others go
    // back in their order.
    for (int n = eventManager->QueuedCount(); n > 0; --n) {
        if (eventManager->Get(event, Q_NO_WAIT | Q_NO_POLL) != 0) break;
        if (event.type == E_MOUSE && event.rawCode != 0) continue;
        eventManager->Put(event, Q_END);
    }
}

void ScreenSwitchAction::Do(const std::byte*, ActionValue& result) {
    result.SetType(acNone);
    if (guiObject && set) guiObject->ScheduleScreenSwitch(*set, kSwitchKeepSame);
}

void Gui::TakeDownScreen() {
    TraceServiceCall("Gui::TakeDownScreen");
    if (windowManager) {
        windowManager->Subtract(currentScreen.mainWindow, true, true);
        windowManager->Subtract(currentScreen.auxWindow, true, true);
        windowManager->Subtract(currentScreen.menuBar, true, true);
    }
    currentScreen.mainWindow = currentScreen.auxWindow = currentScreen.menuBar = nullptr;
}

void Gui::RemoveScreen(const ScreenSet& set) {
    for (UI_WINDOW** current :
         {&currentScreen.mainWindow, &currentScreen.auxWindow, &currentScreen.menuBar}) {
        UI_WINDOW* w = *current;
        if (!w || (w != set.mainWindow && w != set.auxWindow && w != set.menuBar)) continue;
        if (windowManager) windowManager->Subtract(w, true, true);
        *current = nullptr;
    }
}

void Gui::EnableScreen(bool on) {
    const std::uint32_t option = on ? OPT_ENABLED : OPT_DISABLED;
    if (currentScreen.menuBar) currentScreen.menuBar->SetFlags(option);
    if (currentScreen.mainWindow) currentScreen.mainWindow->SetFlags(option);
}

// ---- Busy indication and menu lock -------------------------------------------------------------

void Gui::EnterBusyState() {
    if (imageDevice) imageDevice->EnterBusy();
}

void Gui::LeaveBusyState(bool force) {
    if (imageDevice) imageDevice->LeaveBusy(force);
}

void Gui::BeginBusy() {
    if (busyCount++ == 0 && busySuspended == 0) EnterBusyState();
}

void Gui::EndBusy(bool force) {
    if (!force && --busyCount > 0) return;
    busyCount = 0;
    if (busySuspended == 0) LeaveBusyState(force);
}

void Gui::SuspendBusy() {
    if (busySuspended++ == 0 && busyCount != 0) LeaveBusyState(false);
}

void Gui::ResumeBusy() {
    if (--busySuspended > 0) return;
    busySuspended = 0;
    if (busyCount != 0) EnterBusyState();
}

void LockMenu(bool lock) {
    if (!guiObject) {
        SayError("No gui object\n");
        return;
    }
    guiObject->SetMenuLock(lock);
}

void UnlockMenu() {
    if (!guiObject) {
        SayError("No gui object\n");
        return;
    }
    guiObject->ClearMenuLock();
}

// ---- Pointer and image device ------------------------------------------------------------------

namespace {
void PointerCaptureRequest(int on) {
    if (GetGuiServiceHooks().capturePointer) {
        GetGuiServiceHooks().capturePointer(on != 0);
        return;
    }
    DisplayRequestRecord request{};
    request.code = kDisplayPointerCapture;
    request.args[0] = on;
    DisplayRequest(request);
}
}  // namespace

void Gui::RoutePointerEvents(Action* action) {
    ResumeImageDevice();
    bindings->Append(new (guiHeap) PointerCaptureBinding(action));
}

void Gui::CapturePointer(void* target) {
    if (imageDevice) imageDevice->Event(UI_EVENT(DC_CARET_HIDDEN, 0));
    pointerTarget_ = target;
    if (pointerReader && serviceHooks.pointReaderAt)
        serviceHooks.pointReaderAt(pointerReader, target);
    PointerCaptureRequest(1);
}

void Gui::ResumeImageDevice() {
    PointerCaptureRequest(0);
    bindings->RemoveKind(BK_POINTER_CAPTURE);
    pointerTarget_ = imageDevice ? imageDevice->InputTarget() : nullptr;
    if (pointerReader && serviceHooks.pointReaderAt)
        serviceHooks.pointReaderAt(pointerReader, pointerTarget_);
    if (imageDevice) {
        imageDevice->Event(UI_EVENT(DC_MOUSE_NORMAL, 0));
        imageDevice->Event(UI_EVENT(DC_CARET_ON, 0));
    }
}

void Gui::AddActivityAction(Action* action) {
    if (imageDevice) imageDevice->Activity().AddActivity(action);
}

void Gui::RemoveActivityAction(Action* action) {
    if (imageDevice) imageDevice->Activity().RemoveAction(action);
}

void Gui::SetImageWindowMode(int mode) {
    imageMode_ = mode;
    if (imageDevice) imageDevice->SetMode(mode);
}

PointerIdleTimer::PointerIdleTimer(Action* action, double seconds) : Timer(action, seconds) {
    if (!guiObject || !guiObject->GetImageDevice()) return;
    armAction_ = new (guiHeap)
        FnAction(static_cast<Timer*>(this), FnRef(&Timer::Arm), ActionArgs::List(acNone));
    guiObject->AddActivityAction(armAction_);
}

PointerIdleTimer::~PointerIdleTimer() {
    // The activity list deletes the action with its binding.
    if (armAction_ && guiObject) guiObject->RemoveActivityAction(armAction_);
}

// ---- Start-up services -------------------------------------------------------------------------

namespace {
DisplayDriverHook displayDriverHook = nullptr;
}  // namespace

void SetDisplayDriverHook(DisplayDriverHook hook) { displayDriverHook = hook; }

bool DisplayRequest(DisplayRequestRecord& request) {
    TraceServiceCall("DisplayRequest");
    if (displayDriverHook) return displayDriverHook(request);
    switch (request.code) {
    case kDisplayInitialize:
        ServiceNoteOnce("DisplayRequest",
                        "DisplayRequest: no display driver yet; the display needs no "
                        "initialisation and the main window handle is not kept\n");
        return true;
    case kDisplayMainWindow: return true;
    case kDisplayPointerCapture:
        ServiceNoteOnce("DisplayRequest790",
                        "DisplayRequest: no display driver yet; the pointer is not "
                        "captured in the screen window\n");
        return true;
    default: Debug("DisplayRequest: unknown request %d\n", request.code); return false;
    }
}
