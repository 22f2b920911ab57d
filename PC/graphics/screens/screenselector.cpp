#include "PC/graphics/screens/screenselector.h"

#include "System/debug.h"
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

ScreenSelector::ScreenSelector() = default;

ScreenSelector::~ScreenSelector() { CloseAll(); }

void ScreenSelector::Init() {
    CloseAll();
    slots_.clear();
    slots_.resize(static_cast<std::size_t>(count_ > 0 ? count_ : 0));
    closed_ = true;
    state_ = std::make_unique<PanelState>(panelState);
    state_->SetBaseSection(name_.c_str());
    OnInit();
}

ScreenPanel* ScreenSelector::Panel(int slot) const {
    return InRange(slot) ? slots_[static_cast<std::size_t>(slot)].get() : nullptr;
}

std::unique_ptr<ScreenPanel> ScreenSelector::CreateScreen(int, int) { return nullptr; }

std::unique_ptr<ScreenPanel> ScreenSelector::Make(int slot, int flag) {
    if (!InRange(slot) || Panel(slot)) return nullptr;
    return CreateScreen(slot, flag);
}

void ScreenSelector::ShowCurrent() {
    TraceServiceCall("ScreenSelector::ShowCurrent");
    ServiceNoteOnce(
        "ScreenSelector.screenSet",
        "ScreenSelector: no mode screen sets yet; the gui's screens stay as they are\n");
    OpenScreens(0);
}

void ScreenSelector::OpenScreens(int flag) {
    if (!closed_) return;
    StateLock lock(state_.get());
    for (int i = 0; i < Count(); ++i) {
        std::unique_ptr<ScreenPanel> panel = Make(i, flag);
        if (!panel || panel->MarkedHidden()) continue;
        panel->Show();
        slots_[static_cast<std::size_t>(i)] = std::move(panel);
    }
    closed_ = false;
}

void ScreenSelector::CloseAll() {
    for (auto& panel : slots_) {
        if (!panel) continue;
        std::unique_ptr<ScreenPanel> gone = std::move(panel);
        gone->Close();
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
    if (ScreenPanel* open = Panel(slot)) {
        open->Show();
        return;
    }
    StateLock lock(state_.get());
    std::unique_ptr<ScreenPanel> panel = Make(slot, 0);
    if (!panel) return;
    panel->Show();
    slots_[static_cast<std::size_t>(slot)] = std::move(panel);
}

void ScreenSelector::Select(int slot) {
    StateLock lock(state_.get());
    for (int i = 0; i < Count(); ++i) {
        if ((slot == -1 || slot == i) && Panel(i)) Panel(i)->Event(kPanelEventSelect);
    }
}

void ScreenSelector::StoreScreens() {
    TraceServiceCall("ScreenSelector::StoreScreens");
    StateLock lock(state_.get());
    for (auto& panel : slots_) {
        if (panel) panel->Event(kPanelEventStore);
    }
}

void ScreenSelector::PanelClosed(int slot) {
    if (InRange(slot)) slots_[static_cast<std::size_t>(slot)].reset();
}
