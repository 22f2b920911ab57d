#include "PC/graphics/screens/screenselector.h"

#include <algorithm>

#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "PC/toolkit/window/layout.h"
#include "System/action.h"
#include "System/debug.h"
#include "System/panelstate.h"
#include "System/servicetrace.h"

ScreenSelector screenSelector;

namespace {

// Holds the panel-state lock for a batch of panels.
class StateLock {
public:
    explicit StateLock(PanelState* state) : state_(state) {
        if (state_) state_->Lock();
    }
    ~StateLock() {
        if (state_) state_->Unlock();
    }
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

private:
    PanelState* state_;
};

}  // namespace

// Frees the slot of a panel when the panel closes.
class PanelCloseAction : public Action {
public:
    PanelCloseAction(ScreenSelector* selector, int slot, const Dialog* window)
        : selector_(selector), slot_(slot), window_(window) {}
    void Do(const std::byte*, ActionValue&) override { selector_->PanelClosed(slot_, window_); }

private:
    ScreenSelector* selector_;
    int slot_;
    const Dialog* window_;
};

ScreenSelector::ScreenSelector() = default;

ScreenSelector::~ScreenSelector() {
    CloseAll();
    DeleteScreenSet();
}

void ScreenSelector::DeleteScreenSet() {
    std::vector<UI_WINDOW*> windows;
    windows.swap(joined_);
    for (UI_WINDOW* window : windows) {
        // A set of one: the gui forgets the window and takes it down without deleting it first.
        ScreenSet one;
        one.SetMainWindow(window);
        one.DeleteWindows();
    }
    screenSet_ = ScreenSet{};
}

void ScreenSelector::Init() {
    DeleteScreenSet();
    CloseAll();
    slots_.assign(static_cast<std::size_t>(std::max(count_, 0)), nullptr);
    closed_ = true;
    state_ = std::make_unique<PanelState>(panelState);
    state_->SetBaseSection(name_.c_str());
    OnInit();
}

void ScreenSelector::JoinScreenSet(UI_WINDOW* window) {
    if (window && !InScreenSet(window)) joined_.push_back(window);
}

bool ScreenSelector::InScreenSet(const UI_WINDOW* window) const {
    return std::find(joined_.begin(), joined_.end(), window) != joined_.end();
}

void ScreenSelector::Leave(const UI_WINDOW* window) {
    joined_.erase(std::remove(joined_.begin(), joined_.end(), window), joined_.end());
}

Dialog* ScreenSelector::Panel(int slot) const {
    return InRange(slot) ? slots_[static_cast<std::size_t>(slot)] : nullptr;
}

Dialog* ScreenSelector::CreateScreen(int, LayoutItem*, int) { return nullptr; }

LayoutItem* ScreenSelector::PanelLayout() const {
    UI_WINDOW_MANAGER* manager = guiObject ? guiObject->WindowManager() : nullptr;
    for (UI_OBJECT* o = manager ? manager->First() : nullptr; o;
         o = static_cast<UI_OBJECT*>(o->Next())) {
        if (std::find(slots_.begin(), slots_.end(), o) != slots_.end())
            return new (ToolkitHeap()) CascadeLayout(static_cast<UI_WINDOW*>(o));
    }
    const int cw = LayoutCellWidth();
    const int ch = LayoutCellHeight();
    return new (ToolkitHeap()) DialogLayout(cw, ch * 5 / 2, LS_FIT, LS_FIT);
}

Dialog* ScreenSelector::Make(int slot, int flag) {
    if (!InRange(slot) || Panel(slot)) return nullptr;
    StateLock lock(state_.get());
    LayoutItem* layout = PanelLayout();
    Dialog* window = CreateScreen(slot, layout, flag);
    if (!window) {
        if (layout && !layout->Object()) delete layout;
        return nullptr;
    }
    window->SetPanelState(new PanelState(*state_));
    JoinScreenSet(window);
    window->SetUserData(slot);
    window->AddCloseAction(new (ToolkitHeap()) PanelCloseAction(this, slot, window));
    return window;
}

void ScreenSelector::PanelClosed(int slot, const Dialog* window) {
    if (InRange(slot) && slots_[static_cast<std::size_t>(slot)] == window)
        slots_[static_cast<std::size_t>(slot)] = nullptr;
    Leave(window);
}

void ScreenSelector::ShowCurrent() {
    TraceServiceCall("ScreenSelector::ShowCurrent");
    if (guiObject && screenSet_.WindowCount() > 0)
        guiObject->SwitchScreen(screenSet_, 0);
    else
        ServiceNoteOnce("ScreenSelector.screenSet",
                        "ScreenSelector: this mode has no screen set; the gui's screens stay\n");
    OpenScreens(0);
}

void ScreenSelector::OpenScreens(int flag) {
    if (!closed_ || (guiObject && !guiObject->IsSetUp())) return;
    StateLock lock(state_.get());
    for (int i = 0; i < Count(); ++i) {
        Dialog* panel = Make(i, flag);
        if (!panel) continue;
        if (panel->IsStoredHidden()) {
            Leave(panel);
            delete panel;
            continue;
        }
        slots_[static_cast<std::size_t>(i)] = panel;
        if (guiObject) guiObject->PutUp(panel);
    }
    closed_ = false;
}

void ScreenSelector::CloseAll() {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Dialog* panel = slots_[i];
        if (!panel) continue;
        if (guiObject && guiObject->IsShown(panel)) {
            // Taken down from the queue; the gui runs (and other fibers with it) until the
            // panel's close action has freed the slot.
            guiObject->TakeDownLater(panel);
            while (slots_[i] == panel && guiObject->IsShown(panel)) guiObject->Run(false);
        }
        if (slots_[i] == panel) {
            // Never shown (or no gui): nothing else will close it.
            slots_[i] = nullptr;
            Leave(panel);
            delete panel;
        }
    }
}

void ScreenSelector::CloseScreens() {
    TraceServiceCall("ScreenSelector::CloseScreens");
    if (closed_) return;
    StateLock lock(state_.get());
    CloseAll();
    closed_ = true;
}

void ScreenSelector::ShowScreen(int slot) {
    if (!InRange(slot)) return;
    if (Dialog* open = Panel(slot)) {
        if (guiObject) guiObject->PutUp(open);
        return;
    }
    StateLock lock(state_.get());
    Dialog* panel = Make(slot, 0);
    if (!panel) return;
    slots_[static_cast<std::size_t>(slot)] = panel;
    if (guiObject) guiObject->PutUp(panel);
}

void ScreenSelector::Select(int slot) {
    StateLock lock(state_.get());
    for (int i = 0; i < Count(); ++i) {
        if ((slot == -1 || slot == i) && Panel(i)) Panel(i)->Event(UI_EVENT(msgRebuildItems, 0));
    }
}

void ScreenSelector::StoreScreens() {
    TraceServiceCall("ScreenSelector::StoreScreens");
    StateLock lock(state_.get());
    for (Dialog* panel : slots_) {
        if (panel) panel->Event(UI_EVENT(msgSaveState, 0));
    }
}
