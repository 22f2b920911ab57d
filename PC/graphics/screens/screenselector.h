// The panel windows of a mode (real-time imaging, tuning, force, force volume): a selector owns
// one slot per panel, makes a panel on demand through its derived class, puts the set up and takes
// it down together, and sends the panels the program events that make them re-read
// (msgRebuildItems) or store (msgSaveState) their placement in the panel state under the
// selector's name. Every batch holds the panel-state lock so the file is read once and written
// once.
//
// Panels are dialogs of the gui that are deleted when they close: a panel the operator closes
// frees its slot through the close action the selector gives it, and is made anew when next
// needed.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "PC/toolkit/gui.h"

class Dialog;
class LayoutItem;
class PanelState;

class ScreenSelector {
public:
    ScreenSelector();
    // Closes the panels, removes the selector's windows from the gui and deletes them.
    virtual ~ScreenSelector();
    ScreenSelector(const ScreenSelector&) = delete;
    ScreenSelector& operator=(const ScreenSelector&) = delete;

    // (Re)builds the selector for its current count and name: removes and deletes its windows,
    // closes the panels, empties the slots, takes a fresh copy of the program's panel state.
    virtual void Init();
    // The older name of Init used by the hardware profiles.
    void Rebuild() { Init(); }
    // Switches the gui to the selector's screen set and opens its panels.
    void ShowCurrent();
    // Creates and puts up every panel that can be made and is not marked hidden, once.
    void OpenScreens(int flag = 0);
    // Takes every open panel down, letting the gui run until each is gone.
    void CloseScreens();
    // Puts up the panel of one slot, making it when needed (also when marked hidden).
    void ShowScreen(int slot);
    // Sends msgRebuildItems to one open panel, or to every open panel with -1.
    void Select(int slot = -1);
    // Sends msgSaveState to every open panel.
    void StoreScreens();

    const std::string& Name() const { return name_; }
    int Count() const { return static_cast<int>(slots_.size()); }
    bool IsClosed() const { return closed_; }
    Dialog* Panel(int slot) const;
    PanelState* State() const { return state_.get(); }
    // The menu bar and main window the mode shows (filled by the derived class).
    ScreenSet& Screens() { return screenSet_; }
    // Makes the window one of the selector's own: taken off the gui and deleted when the
    // selector is set up again or destroyed (unless it closed before).
    void JoinScreenSet(UI_WINDOW* window);
    bool InScreenSet(const UI_WINDOW* window) const;

    // Where a new panel goes: relative to the first panel of this selector from the front window
    // backwards, else one cell from the left and two and a half lines from the top.
    LayoutItem* PanelLayout() const;

protected:
    // Called at the end of Init.
    virtual void OnInit() {}
    // Makes the panel of a slot placed by the layout item (taken over), or null when the slot
    // has none (the selector then deletes the item).
    virtual Dialog* CreateScreen(int slot, LayoutItem* layout, int flag);

    std::string name_ = "Bogus";
    int count_ = 0;

private:
    friend class PanelCloseAction;
    bool InRange(int slot) const { return slot >= 0 && slot < Count(); }
    Dialog* Make(int slot, int flag);
    void CloseAll();
    void DeleteScreenSet();
    void Leave(const UI_WINDOW* window);
    // The close action of the panel of a slot.
    void PanelClosed(int slot, const Dialog* window);

    std::vector<Dialog*> slots_;
    std::unique_ptr<PanelState> state_;
    bool closed_ = true;
    ScreenSet screenSet_;
    std::vector<UI_WINDOW*> joined_;  // the windows of the selector's own set
};

// The selector of the current mode. No mode has panels yet: it has no slots.
extern ScreenSelector screenSelector;
