// The panel windows of a mode (real-time imaging, tuning, force, force volume): a selector owns
// one slot per panel, makes a panel on demand through its derived class, puts the set up and takes
// it down together, and sends the panels the program events that make them re-read (10031) or
// store (10036) their placement in the panel state under the selector's name. Every batch holds
// the panel-state lock so the file is read once and written once.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "System/panelstate.h"

// Program events a panel answers.
constexpr int kPanelEventSelect = 10031;  // re-read placement and item attributes, lay out again
constexpr int kPanelEventStore = 10036;   // write placement and item attributes

// One panel window of a selector. The window system behind it is the derived class's business.
class ScreenPanel {
public:
    virtual ~ScreenPanel() = default;
    // Puts the window up (again).
    virtual void Show() = 0;
    // Takes the window down.
    virtual void Close() = 0;
    // A program event (kPanelEventSelect, kPanelEventStore).
    virtual void Event(int programEvent) = 0;
    // True when its panel-state record marks it as not shown.
    virtual bool MarkedHidden() const { return false; }
};

class ScreenSelector {
public:
    ScreenSelector();
    // Closes the panels still open. A derived class whose panels call back into it closes them
    // in its own destructor (CloseScreens).
    virtual ~ScreenSelector();
    ScreenSelector(const ScreenSelector&) = delete;
    ScreenSelector& operator=(const ScreenSelector&) = delete;

    // (Re)builds the selector for its current count and name: closes the panels, empties the
    // slots, takes a fresh copy of the program's panel state.
    virtual void Init();
    // The older name of Init used by the hardware profiles.
    void Rebuild() { Init(); }
    // Switches to the selector's screen set and opens its panels.
    void ShowCurrent();
    // Creates and puts up every panel that can be made, unless already open.
    void OpenScreens(int flag = 0);
    // Takes every open panel down.
    void CloseScreens();
    // Puts up the panel of one slot, making it when needed.
    void ShowScreen(int slot);
    // Sends kPanelEventSelect to one open panel, or to every open panel with -1.
    void Select(int slot = -1);
    // Sends kPanelEventStore to every open panel.
    void StoreScreens();
    // A panel closed by the operator frees its slot.
    void PanelClosed(int slot);

    const std::string& Name() const { return name_; }
    int Count() const { return static_cast<int>(slots_.size()); }
    bool IsClosed() const { return closed_; }
    ScreenPanel* Panel(int slot) const;
    PanelState* State() const { return state_.get(); }

protected:
    // Called at the end of Init.
    virtual void OnInit() {}
    // Makes the panel of a slot, or null when the slot has none.
    virtual std::unique_ptr<ScreenPanel> CreateScreen(int slot, int flag);

    std::string name_ = "Bogus";
    int count_ = 0;

private:
    bool InRange(int slot) const { return slot >= 0 && slot < Count(); }
    void CloseAll();
    std::unique_ptr<ScreenPanel> Make(int slot, int flag);

    std::vector<std::unique_ptr<ScreenPanel>> slots_;
    std::unique_ptr<PanelState> state_;
    bool closed_ = true;
};

// The selector of the current mode. No mode has panels yet: it has no slots.
extern ScreenSelector screenSelector;
