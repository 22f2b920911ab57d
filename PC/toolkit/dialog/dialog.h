// The dialog window: the program's application window. Every panel, dialog and message box is a
// Dialog or derives from one. It adds to the window container a standard frame chosen by its
// dialog flags (border, title, system button with its menu, minimize and maximize buttons), its
// registration with the gui, a fiber-modal Show that parks only the calling fiber until the
// dialog goes away, close actions, Hide (off the screen without closing), and - for dialogs with
// DF_REMEMBER - its placement, closed state and hidden items kept in the panel state per title.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PC/toolkit/window/layout.h"
#include "PC/toolkit/window/uiwindow.h"
#include "System/action.h"

class FiberSemaphore;
class PanelState;
class UI_SYSTEM_BUTTON;
class UI_TITLE;
class fiber;

// ---- Dialog flags (the window status word; the pairs are in optionwords.h) --------------------
// Readable names for the bits that the option words keep under their numbers.
constexpr std::uint32_t DF_BORDER = DF_4000;  // a sizing border
constexpr std::uint32_t DF_NO_BORDER = DF_8000;
constexpr std::uint32_t DF_KEEP_IN_FRONT = DF_100000;  // windows put up later go behind it
constexpr std::uint32_t DF_MODAL_KEYS = DF_200000;     // global keys only see what it leaves
constexpr std::uint32_t DF_OVER_MODAL = DF_400000;     // reachable behind a modal window
constexpr std::uint32_t DF_REMEMBER = DF_800000;  // placement, state and items in the panel state

// What every dialog constructor applies first (with the option word 1): a closable, movable,
// fixed-size dialog with border and system menu, no minimize or maximize button, deleted when
// closed.
constexpr std::uint32_t kDialogDefaultFlags = DF_MODAL | DF_FIXED_SIZE | DF_MOVABLE | DF_CLOSABLE |
                                              DF_NOT_MINIMIZABLE | DF_NOT_MAXIMIZABLE | DF_FRAME |
                                              DF_BORDER | DF_DELETE;

// The texts of the dialog's system menu, as the operator sees them.
extern const char* const kSystemMenuRestore;   // "&Restore"
extern const char* const kSystemMenuMove;      // "&Move"
extern const char* const kSystemMenuSize;      // "&Size"
extern const char* const kSystemMenuMinimize;  // "Mi&ninmize"
extern const char* const kSystemMenuMaximize;  // "Ma&ximize"
extern const char* const kSystemMenuClose;     // "&Close\tCtrl+F4"
extern const char* const kShowAllItemsText;    // "Show &all items"

// The user data of the separator above the entries a dialog adds to its system menu.
constexpr std::int32_t kAddedEntriesSeparator = 1000;

// The host-link alarm raised while a fiber waits on a dialog (operator intervention required).
constexpr std::int32_t kOperatorInterventionAlarm = 34;

// ---- Services of other parts of the program -------------------------------------------------

// What the dialog takes from the menus and the host link. The menu code installs its entries
// here; until then the dialog uses plain entries of its own (a toggle entry that runs its action
// and a disabled separator), which live in the frame's plain pop-up menu. An empty alarm hook
// raises nothing.
struct DialogServiceHooks {
    // A pop-up entry whose action runs when it is chosen; entry flag 1 makes it a toggle whose
    // selected state flips before the action runs. hotKey -1: from the '&' of the text.
    UI_OBJECT* (*makeActionEntry)(const char* text, Action* action, int hotKey,
                                  int entryFlags) = nullptr;
    // A separator entry of a pop-up menu.
    UI_OBJECT* (*makeSeparator)() = nullptr;
    // Raises a registered host-link alarm and answers its serial number (0: nothing raised).
    std::int32_t (*raiseAlarm)(std::int32_t alarmId) = nullptr;
    // Clears an alarm that raiseAlarm raised.
    void (*clearAlarm)(std::int32_t alarmId, std::int32_t serial) = nullptr;
};
extern DialogServiceHooks dialogServiceHooks;

// ---- Customisable items ---------------------------------------------------------------------

// One customisable item of the current item-check pass: its key in the panel state (group text,
// ": " and name, or the name alone) and whether the operator hid it.
struct CustomItem {
    std::string key;
    bool hidden = false;
};

// ---- Dialog -----------------------------------------------------------------------------------

class Dialog : public UI_WINDOW {
public:
    // Each builds the window at (-1, -1, -1, -1) (left to the layout), registers the dialog with
    // the gui and runs Init. Without a title the dialog has no title bar, system button or size
    // buttons until SetTitle is first called.
    explicit Dialog(std::uint32_t flags = 0, std::uint32_t options = 0);
    Dialog(LayoutItem* layout, std::uint32_t flags, std::uint32_t options = 0);
    Dialog(const char* title, std::uint32_t flags = 0, std::uint32_t options = 0);
    Dialog(LayoutItem* layout, const char* title, std::uint32_t flags = 0,
           std::uint32_t options = 0);
    // Releases every fiber still waiting in Show, frees the items and the panel-state holder and
    // unregisters from the gui.
    ~Dialog() override;

    int Event(const UI_EVENT& event) override;

    // Puts the dialog up and parks the calling fiber until the dialog goes away (taken down,
    // closed, SignalClosed or deleted); the gui's own fiber goes on dispatching events. On the
    // gui's own fiber (or off the core's fibers) the dialog is put up and the call returns at once
    // without waiting: waiting there would stop the very loop that can close it. Answers 0.
    virtual int Show();
    // Builds the customisable items (AddCustomItem); called at the first S_INITIALIZE of a
    // remembered dialog and on msgRebuildItems. Empty here.
    virtual void BuildItems() {}

    // The waiting half of Show; releases one waiting fiber.
    void WaitClosed();
    void SignalClosed();
    // Takes the dialog off the screen without running its close actions, asking its can-close
    // bindings, releasing a fiber waiting in Show or deleting it; a later Gui::PutUp shows it.
    void Hide();

    // The title: a new text for the title object, or the frame built now with this title.
    void SetTitle(const char* text);
    const char* GetTitle() const;
    UI_TITLE* TitleObject() const;
    // The system button (null without one) and an entry added to its menu below its own entries'
    // separator (user data kAddedEntriesSeparator).
    UI_SYSTEM_BUTTON* SystemButton() const;
    void AddToSystemMenu(UI_OBJECT* entry);

    // A close binding: the action runs when the dialog receives S_DEINITIALIZE.
    void AddCloseAction(Action* action);

    // ---- Item customisation ----
    // Looks the item up (see LookupItem) and, while "Show all items" is selected, answers a row
    // with a check box (cleared for a hidden item), the item's group text and the item itself;
    // otherwise the item, or null when the item is hidden (it is then deleted).
    UI_OBJECT* AddCustomItem(UI_OBJECT* item);
    // Reads the item's name and group (msgItemName, msgItemGroup) and its hidden flag, and
    // appends it to the items of the pass. Null for a null item, and for a hidden item while
    // "Show all items" is clear (the item is deleted).
    UI_OBJECT* LookupItem(UI_OBJECT* item, bool& showAll, int& index, bool& hidden);
    // Flips the hidden flag of the item at that index of the pass (nothing past the end).
    void ToggleItem(int index);
    // The action of "Show all items": writes the choices and rebuilds the items.
    int ShowAllItems();
    void BeginItemCheck();
    void EndItemCheck();

    // ---- Panel state ----
    // Replaces the dialog's own holder (the dialog owns the given one).
    void SetPanelState(PanelState* state);
    // Loads the placement (once) and answers whether the dialog was stored closed.
    bool IsStoredHidden();
    void LoadPlacement();
    void SaveState();

    // ---- State ----
    std::uint32_t DialogFlags() const { return windowStatus; }
    bool IsHidden() const { return hidden; }
    bool IsClosed() const { return closed; }
    bool PlacementLoaded() const { return placementLoaded; }
    bool ItemCheckActive() const { return itemCheckActive; }
    int ItemCount() const { return itemCount; }
    const std::vector<CustomItem>& Items() const { return items; }
    UI_OBJECT* ShowAllEntry() const { return showAllEntry; }
    FiberSemaphore* CloseSemaphore() const { return closeSemaphore.get(); }
    PanelState* OwnPanelState() const { return ownPanelState.get(); }

    // The fiber that dispatches the gui's events (the last one seen doing so; null before).
    static fiber* GuiFiber();
    // From now on the gui notes its fiber at each event it dispatches (Dialog::Init does this
    // for the first dialog).
    static void WatchGuiFiber();

protected:
    void Init(LayoutItem* layout, const char* title, std::uint32_t flags, std::uint32_t options);
    void AddFrame(const char* title);
    // The dialog's section (by its title) in its holder, under a lock of its own; and back.
    void EnterSection();
    void LeaveSection();
    // The "Check items" subsection of the dialog's section; and back.
    void EnterItemSection();
    void LeaveItemSection();
    // The dialog's holder, made from the program's panel state when it has none.
    PanelState& State();

private:
    friend class ShowGuard;

    std::unique_ptr<FiberSemaphore> closeSemaphore;
    bool hidden = false;
    bool itemCheckActive = false;
    int itemCount = 0;
    UI_OBJECT* showAllEntry = nullptr;  // owned by the system menu
    std::vector<CustomItem> items;
    bool placementLoaded = false;
    bool closed = false;
    std::unique_ptr<PanelState> ownPanelState;
    bool registered_ = false;
};

// Held by Dialog::WaitClosed while the fiber waits: when the wait is left by an exception (an
// abort or kill of the fiber), a hidden dialog releases its waiters and is deleted when it is
// deleted-on-close; any other is taken down through the gui. Nothing after a normal return.
class ShowGuard {
public:
    explicit ShowGuard(Dialog* dialog) : dialog_(dialog) {}
    ~ShowGuard();
    ShowGuard(const ShowGuard&) = delete;
    ShowGuard& operator=(const ShowGuard&) = delete;
    // The wait returned normally: nothing to do.
    void Clear() { dialog_ = nullptr; }

private:
    Dialog* dialog_;
};
