// The dialog window: construction and frame, the modal wait, hiding and the event handling.
#include "PC/toolkit/dialog/dialog.h"

#include <exception>

#include "PC/toolkit/controls/frame.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/manager/bindings.h"
#include "System/debug.h"
#include "System/panelstate.h"
#include "System/processman.h"

const char* const kSystemMenuRestore = "&Restore";
const char* const kSystemMenuMove = "&Move";
const char* const kSystemMenuSize = "&Size";
const char* const kSystemMenuMinimize = "Mi&ninmize";
const char* const kSystemMenuMaximize = "Ma&ximize";
const char* const kSystemMenuClose = "&Close\tCtrl+F4";
const char* const kShowAllItemsText = "Show &all items";

DialogServiceHooks dialogServiceHooks;

namespace {

// ---- The gui's fiber --------------------------------------------------------------------------

fiber* guiFiber = nullptr;

// A binding of the gui's own list that matches nothing: it only notes the fiber that offers the
// gui's events, which is the fiber that must never wait on a dialog.
constexpr int kGuiFiberMarkerKind = 0x4447;

class GuiFiberMarker : public EventBinding {
public:
    GuiFiberMarker() : EventBinding(nullptr) {}
    // The gui goes, and with it what was known of its fiber.
    ~GuiFiberMarker() override { guiFiber = nullptr; }
    bool Matches(const ActionEvent&) const override {
        if (ProcessManager::IsCoreThread()) guiFiber = ProcessManager::Current();
        return false;
    }
    int Kind() const override { return kGuiFiberMarkerKind; }
};

void WatchGuiFiber() {
    if (!guiObject || !guiObject->IsSetUp()) return;
    EventBindingList& list = guiObject->Bindings();
    if (!list.FindKind(kGuiFiberMarkerKind)) list.Append(new (ToolkitHeap()) GuiFiberMarker());
}

// The calling fiber may park: a fiber of the core (not the idle fiber) that is not the gui's.
bool MayWaitHere() {
    if (!processman.Initialized() || !ProcessManager::IsCoreThread()) return false;
    fiber* me = ProcessManager::Current();
    return me && me != processman.IdleFiber() && me != guiFiber;
}

// ---- Scopes of the wait -------------------------------------------------------------------------

// The host-link alarm raised for as long as a fiber waits on a dialog.
class OperatorWaitAlarm {
public:
    OperatorWaitAlarm() {
        if (dialogServiceHooks.raiseAlarm)
            serial_ = dialogServiceHooks.raiseAlarm(kOperatorInterventionAlarm);
    }
    ~OperatorWaitAlarm() {
        if (serial_ != 0 && dialogServiceHooks.clearAlarm)
            dialogServiceHooks.clearAlarm(kOperatorInterventionAlarm, serial_);
    }
    OperatorWaitAlarm(const OperatorWaitAlarm&) = delete;
    OperatorWaitAlarm& operator=(const OperatorWaitAlarm&) = delete;

private:
    std::int32_t serial_ = 0;
};

// The busy display goes away while a modal dialog is up, and comes back however the wait ends.
class BusySuspension {
public:
    BusySuspension() {
        if (guiObject && guiObject->IsBusy()) {
            guiObject->SuspendBusy();
            gui_ = guiObject;
        }
    }
    ~BusySuspension() {
        if (gui_ && gui_ == guiObject) gui_->ResumeBusy();
    }
    BusySuspension(const BusySuspension&) = delete;
    BusySuspension& operator=(const BusySuspension&) = delete;

private:
    Gui* gui_ = nullptr;
};

UI_OBJECT* MakeSystemEntry(const char* text, int entryFlags) {
    if (systemMenuHooks.makeItem) return systemMenuHooks.makeItem(text, entryFlags);
    return new (ToolkitHeap()) FrameMenuItem(text, entryFlags);
}

UI_OBJECT* FirstSupportOf(const UI_WINDOW* window, std::int16_t numberID) {
    for (UI_NODE* n = const_cast<UI_WINDOW*>(window)->Support().First(); n; n = n->Next())
        if (static_cast<UI_OBJECT*>(n)->NumberID() == numberID) return static_cast<UI_OBJECT*>(n);
    return nullptr;
}

}  // namespace

fiber* Dialog::GuiFiber() { return guiFiber; }

void Dialog::WatchGuiFiber() { ::WatchGuiFiber(); }

// ---- Construction -------------------------------------------------------------------------------

Dialog::Dialog(std::uint32_t flags, std::uint32_t options)
    : UI_WINDOW(-1, -1, -1, -1, 0, AF_FRAME_COLOUR, 0, nullptr) {
    Init(nullptr, nullptr, flags, options);
}

Dialog::Dialog(LayoutItem* layoutItem, std::uint32_t flags, std::uint32_t options)
    : UI_WINDOW(-1, -1, -1, -1, 0, AF_FRAME_COLOUR, 0, nullptr) {
    Init(layoutItem, nullptr, flags, options);
}

Dialog::Dialog(const char* title, std::uint32_t flags, std::uint32_t options)
    : UI_WINDOW(-1, -1, -1, -1, 0, AF_FRAME_COLOUR, 0, nullptr) {
    Init(nullptr, title, flags, options);
}

Dialog::Dialog(LayoutItem* layoutItem, const char* title, std::uint32_t flags,
               std::uint32_t options)
    : UI_WINDOW(-1, -1, -1, -1, 0, AF_FRAME_COLOUR, 0, nullptr) {
    Init(layoutItem, title, flags, options);
}

Dialog::~Dialog() {
    // Every fiber still waiting in Show goes on (the semaphore releases its waiters).
    closeSemaphore.reset();
    EndItemCheck();
    ownPanelState.reset();
    items.clear();
    if (registered_ && guiObject) guiObject->UnregisterWindow(this);
}

void Dialog::Init(LayoutItem* layoutItem, const char* title, std::uint32_t flags,
                  std::uint32_t options) {
    if (guiObject) {
        guiObject->RegisterWindow(this);
        registered_ = true;
        WatchGuiFiber();
    }
    closeSemaphore.reset();
    hidden = false;
    SetLayout(layoutItem ? layoutItem
                         : new (ToolkitHeap())
                               DialogLayout(LP_CENTRE_X, LP_CENTRE_Y, LS_FIT, LS_FIT, 0));
    SetStatusFlags(kDialogDefaultFlags, WOPT_MULTI_SELECT);
    if (flags || options) SetStatusFlags(flags, options);
    if (windowStatus & DF_BORDER) AddObject(new (ToolkitHeap()) UI_BORDER());
    if (title) AddFrame(title);
    placementLoaded = false;
    closed = false;
    ownPanelState.reset();
    itemCheckActive = false;
    itemCount = 0;
    showAllEntry = nullptr;
    items.clear();
}

void Dialog::AddFrame(const char* title) {
    const std::uint32_t flags = windowStatus;
    if (flags & DF_MAXIMIZABLE) AddObject(new (ToolkitHeap()) UI_MAXIMIZE_BUTTON());
    if (flags & DF_MINIMIZABLE) AddObject(new (ToolkitHeap()) UI_MINIMIZE_BUTTON());
    if (flags & DF_FRAME) {
        struct Entry {
            const char* text;
            bool wanted;
            int entryFlags;
        };
        const Entry entries[] = {
            {kSystemMenuRestore, (flags & (DF_MINIMIZABLE | DF_MAXIMIZABLE)) != 0, MNF_RESTORE},
            {kSystemMenuMove, (flags & DF_MOVABLE) != 0, MNF_MOVE},
            {kSystemMenuSize, (flags & DF_SIZEABLE) != 0, MNF_SIZE},
            {kSystemMenuMinimize, (flags & DF_MINIMIZABLE) != 0, MNF_MINIMIZE},
            {kSystemMenuMaximize, (flags & DF_MAXIMIZABLE) != 0, MNF_MAXIMIZE},
            {nullptr, (flags & DF_CLOSABLE) && (flags & (DF_MOVABLE | DF_SIZEABLE)), MNF_SEPARATOR},
            {kSystemMenuClose, (flags & DF_CLOSABLE) != 0, MNF_CLOSE},
        };
        auto* button = new (ToolkitHeap()) UI_SYSTEM_BUTTON(0);
        if (UI_WINDOW* menu = button->Menu())
            for (const Entry& e : entries)
                if (e.wanted) menu->AddObject(MakeSystemEntry(e.text, e.entryFlags));
        AddObject(button);
    }
    AddObject(new (ToolkitHeap()) UI_TITLE(title, OF_CENTRED | OF_BORDER));
}

// ---- Title and frame parts ----------------------------------------------------------------------

UI_TITLE* Dialog::TitleObject() const {
    return dynamic_cast<UI_TITLE*>(FirstSupportOf(this, ID_TITLE));
}

UI_SYSTEM_BUTTON* Dialog::SystemButton() const {
    return dynamic_cast<UI_SYSTEM_BUTTON*>(FirstSupportOf(this, ID_SYSTEM_BUTTON));
}

void Dialog::SetTitle(const char* text) {
    if (UI_TITLE* title = TitleObject())
        title->SetText(text);
    else
        AddFrame(text);
}

const char* Dialog::GetTitle() const {
    const UI_TITLE* title = TitleObject();
    return title ? title->Text() : nullptr;
}

void Dialog::AddCloseAction(Action* action) {
    if (action) BindingsOf(this)->Append(new (ToolkitHeap()) CloseBinding(action));
}

// ---- Showing ------------------------------------------------------------------------------------

int Dialog::Show() {
    BusySuspension busy;
    if (guiObject) guiObject->PutUp(this);
    if (MayWaitHere())
        WaitClosed();  // the dialog may be gone from here on
    else
        Debug("Dialog::Show on the gui's own fiber: not waiting\n");
    return 0;
}

void Dialog::WaitClosed() {
    if (!MayWaitHere()) {
        Debug("Dialog::WaitClosed on the gui's own fiber: not waiting\n");
        return;
    }
    if (!closeSemaphore) closeSemaphore = std::make_unique<FiberSemaphore>(0);
    FiberSemaphore* semaphore = closeSemaphore.get();
    OperatorWaitAlarm alarm;
    ShowGuard guard(this);
    semaphore->Wait();
    // Released: the dialog may have been deleted meanwhile, so nothing of it is touched here.
    guard.Clear();
}

void Dialog::SignalClosed() {
    // Only a waiting fiber is released: a signal kept for later would let the next Show return
    // before its dialog went away.
    if (closeSemaphore && closeSemaphore->FirstWaiter()) closeSemaphore->Signal();
}

ShowGuard::~ShowGuard() {
    Dialog* dialog = dialog_;
    if (!dialog || !guiObject || !guiObject->IsKnownWindow(dialog)) return;
    try {
        if (dialog->hidden) {
            dialog->SignalClosed();
            if (dialog->windowStatus & DF_DELETE) delete dialog;
        } else {
            guiObject->TakeDown(dialog);
        }
    } catch (...) {
        // Already unwinding: a second exception must not end the program here.
        Debug("ShowGuard: exception while taking the dialog down\n");
    }
}

void Dialog::Hide() {
    if (guiObject && guiObject->IsShown(this)) {
        const bool keepWhileHidden = (windowStatus & DF_DELETE) != 0;
        if (keepWhileHidden) SetStatusFlags(DF_KEEP, 0);
        EventBindingList* list = bindings;
        EventBinding* canClose = nullptr;
        EventBinding* closeAction = nullptr;
        if (list) {
            if (EventBinding* b = list->FindKind(BK_CAN_CLOSE)) canClose = list->Detach(b);
            if (EventBinding* b = list->FindKind(BK_CLOSE)) closeAction = list->Detach(b);
        }
        std::unique_ptr<FiberSemaphore> semaphore = std::move(closeSemaphore);
        guiObject->TakeDown(this);
        if (list) {
            if (closeAction) list->Append(closeAction);
            if (canClose) list->Append(canClose);
        }
        closeSemaphore = std::move(semaphore);
        if (keepWhileHidden) SetStatusFlags(DF_DELETE, 0);
    }
    hidden = true;
}

// ---- Events -------------------------------------------------------------------------------------

int Dialog::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_WINDOW);
    switch (code) {
    case L_CANCEL: {
        const int answer = UI_WINDOW::Event(event);
        if (answer == S_UNKNOWN && (windowStatus & DF_MODAL) && (windowStatus & DF_CLOSABLE)) {
            if (guiObject) guiObject->TakeDownLater(this);
            return L_CANCEL;
        }
        return answer;
    }
    case msgRebuildItems:
        if (placementLoaded) {
            BuildItems();
            EndItemCheck();
            if (screenID != 0) Relayout();
        }
        return code;
    case msgTakeDown:
        SaveState();
        closed = true;
        return code;
    case msgSaveState: SaveState(); return code;
    case S_DEINITIALIZE: {
        const int answer = UI_WINDOW::Event(event);
        SignalClosed();
        if (!closed) {
            closed = true;
            SaveState();
        }
        return answer;
    }
    case S_NON_CURRENT:
        if (closed) return code;
        return UI_WINDOW::Event(event);
    case S_CREATE: {
        const int answer = UI_WINDOW::Event(event);
        hidden = false;
        return answer;
    }
    case S_INITIALIZE: {
        LoadPlacement();
        const int answer = UI_WINDOW::Event(event);
        closed = false;
        return answer;
    }
    default: return UI_WINDOW::Event(event);
    }
}
