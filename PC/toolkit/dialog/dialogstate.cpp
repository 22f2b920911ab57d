// The dialog's remembered state: placement and closed state in the panel state, the customisable
// items the operator can hide, and the entries a dialog adds to its system menu.
#include <algorithm>
#include <string>

#include "PC/toolkit/controls/frame.h"
#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/manager/bindings.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "System/panelstate.h"

namespace {

constexpr const char* kItemSection = "Check items";

// The plain menu entry a dialog adds to its system menu while the menu code has none: a flat
// button that, when chosen, flips its selected state (a toggle), closes the menu and runs its
// action.
class DialogMenuEntry : public UI_BUTTON {
public:
    DialogMenuEntry(const char* text, Action* action, int hot, bool toggle)
        : UI_BUTTON(0, 0, 0, text, BTF_NO_SHADOW | BTF_NO_TOGGLE, 0, nullptr, 0),
          action_(action),
          toggle_(toggle) {
        const std::int16_t chain[5] = {ID_MENU_ITEM, ID_BUTTON, ID_WINDOW_OBJECT, ID_WINDOW_OBJECT,
                                       ID_WINDOW_OBJECT};
        std::copy(chain, chain + 5, typeIDs);
        numberID = ID_MENU_ITEM;
        extendedFlags = uibEnterSelect;
        if (hot != -1) hotKey = hot;
    }
    ~DialogMenuEntry() override { delete action_; }

    int Event(const UI_EVENT& event) override {
        const int code = LogicalEvent(event, ID_MENU_ITEM);
        const int answer = UI_BUTTON::Event(event);
        if (code == S_INITIALIZE && displayObject) {
            const int width = displayObject->TextWidth(text, screenID, font);
            relative = Region{0, 0, width + 2 * displayObject->cellWidth - 1,
                              displayObject->cellHeight - 1};
        }
        return answer;
    }

    int UserFunction(const UI_EVENT& /*event*/, int code) override {
        if (code != L_SELECT || (woStatus & OS_BUSY)) return code;
        woStatus |= OS_BUSY;
        if (toggle_) woStatus ^= OS_SELECTED;
        if (UI_WINDOW* manager = windowObjectHooks.windowManager)
            manager->Event(UI_EVENT(S_CLOSE_TEMPORARY, 0));
        woStatus &= static_cast<std::uint16_t>(~OS_BUSY);
        if (action_) ActionCall(action_);
        return code;
    }

private:
    Action* action_;
    bool toggle_;
};

UI_OBJECT* MakeActionEntry(const char* text, Action* action) {
    if (dialogServiceHooks.makeActionEntry)
        return dialogServiceHooks.makeActionEntry(text, action, -1, 1);
    return new (ToolkitHeap()) DialogMenuEntry(text, action, -1, true);
}

UI_OBJECT* MakeSeparator() {
    if (dialogServiceHooks.makeSeparator) return dialogServiceHooks.makeSeparator();
    return new (ToolkitHeap()) FrameMenuItem(nullptr, MNF_SEPARATOR);
}

// The item's answer to msgItemName or msgItemGroup (null when it gives none).
const char* AskItem(UI_OBJECT* item, int message) {
    const char* answer = nullptr;
    UI_EVENT event(message, 0);
    SetTextAnswer(event, &answer);
    item->Event(event);
    return answer;
}

}  // namespace

// ---- Sections -----------------------------------------------------------------------------------

PanelState& Dialog::State() {
    if (!ownPanelState) ownPanelState = std::make_unique<PanelState>(panelState);
    return *ownPanelState;
}

void Dialog::SetPanelState(PanelState* state) { ownPanelState.reset(state); }

void Dialog::EnterSection() {
    PanelState& state = State();
    state.Lock();
    const char* title = GetTitle();
    state.SelectSection(title ? title : "");
}

void Dialog::LeaveSection() {
    PanelState& state = State();
    state.SelectSection(nullptr);
    state.Unlock();
}

void Dialog::EnterItemSection() { State().SelectSection(kItemSection); }

void Dialog::LeaveItemSection() { State().SelectSection(nullptr); }

// ---- Placement ----------------------------------------------------------------------------------

void Dialog::LoadPlacement() {
    if (!placementLoaded && (windowStatus & DF_REMEMBER)) {
        PanelState& state = State();
        state.Lock();
        EnterSection();
        Placement placement;
        placement.Clear();
        if (state.ReadPlacement(placement)) {
            closed = placement.State.Test(psfHide);
            if (LayoutItem* item = Layout()) {
                item->SetX(placement.X);
                item->SetY(placement.Y);
                if (windowStatus & DF_SIZEABLE) {
                    item->SetWidth(placement.Xs);
                    item->SetHeight(placement.Ys);
                }
                item->Reset();
            }
        }
        LeaveSection();
        BuildItems();
        EndItemCheck();
        state.Unlock();
    }
    placementLoaded = true;
}

bool Dialog::IsStoredHidden() {
    LoadPlacement();
    return closed;
}

void Dialog::SaveState() {
    if (!placementLoaded || !(windowStatus & DF_REMEMBER)) return;
    PanelState& state = State();
    EnterSection();
    Placement placement;
    placement.X = screenRegion.left;
    placement.Y = screenRegion.top;
    placement.Xs = screenRegion.right - screenRegion.left + 1;
    placement.Ys = screenRegion.bottom - screenRegion.top + 1;
    placement.State.Set(psfHide, closed);
    state.WritePlacement(placement);
    EnterItemSection();
    for (const CustomItem& item : items) {
        NamedFlags flags;
        flags.InitItemAttributes();
        flags.Set(iafHide, item.hidden);
        state.WriteFlags(item.key.c_str(), flags);
    }
    LeaveItemSection();
    LeaveSection();
}

// ---- Item customisation -------------------------------------------------------------------------

void Dialog::BeginItemCheck() {
    if (itemCheckActive) return;
    if (!showAllEntry) {
        if (SystemButton()) {
            auto* action = new (ToolkitHeap())
                FnAction(this, FnRef(&Dialog::ShowAllItems), 0, ActionArgs::List(acInt));
            showAllEntry = MakeActionEntry(kShowAllItemsText, action);
            AddToSystemMenu(showAllEntry);
        }
    } else {
        SaveState();
    }
    itemCount = 0;
    items.clear();
    itemCheckActive = true;
    EnterSection();
    EnterItemSection();
}

void Dialog::EndItemCheck() {
    if (!itemCheckActive) return;
    itemCheckActive = false;
    LeaveItemSection();
    LeaveSection();
}

UI_OBJECT* Dialog::LookupItem(UI_OBJECT* item, bool& showAll, int& index, bool& itemHidden) {
    showAll = false;
    index = -1;
    itemHidden = false;
    if (!item) return nullptr;
    BeginItemCheck();
    showAll = showAllEntry && (showAllEntry->woStatus & OS_SELECTED);
    const char* name = AskItem(item, msgItemName);
    const char* group = AskItem(item, msgItemGroup);
    // An item without a name has no key to be remembered by: it is simply not customisable.
    if (!name || !*name) return item;
    index = itemCount++;
    std::string key = group && *group ? std::string(group) + ": " + name : std::string(name);
    NamedFlags flags;
    flags.InitItemAttributes();
    State().ReadFlags(key.c_str(), flags);
    itemHidden = flags.Test(iafHide);
    items.push_back(CustomItem{std::move(key), itemHidden});
    if (!showAll && itemHidden) {
        delete item;
        return nullptr;
    }
    return item;
}

UI_OBJECT* Dialog::AddCustomItem(UI_OBJECT* item) {
    bool showAll = false;
    bool itemHidden = false;
    int index = -1;
    UI_OBJECT* found = LookupItem(item, showAll, index, itemHidden);
    if (!found || !showAll || index < 0) return found;

    // The row: a check box that hides or shows the item, the item's group, the item.
    auto* row = new (ToolkitHeap())
        GroupBox(new (ToolkitHeap()) EdgeLayout(LS_FILL, LS_FIT, 0), WOPT_MULTI_SELECT);
    auto* toggle = new (ToolkitHeap()) AdapterAction(
        AdapterKind::DataObjectUserData,
        new (ToolkitHeap())
            ArgFnAction(this, FnRef(&Dialog::ToggleItem), 0, ActionArgs::List(acNone, acInt)));
    auto* box = new (ToolkitHeap())
        CheckBox(new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT, 0),
                 static_cast<const char*>(nullptr), toggle, index, uibNone, OPT_LEFT);
    box->SetSelected(!itemHidden);
    row->Add(box);
    if (const char* group = AskItem(found, msgItemGroup); group && *group) {
        const std::string text = std::string(group) + ",";
        row->Add(new (ToolkitHeap())
                     Label(new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT, 0), text.c_str()));
    }
    if (LayoutItem* item = found->Layout()) {
        item->code1 = LP_LEFT;
        item->code2 = LP_SAME_TOP;
        item->Reset();
    }
    row->Add(found);
    return row;
}

void Dialog::ToggleItem(int index) {
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    items[static_cast<std::size_t>(index)].hidden = !items[static_cast<std::size_t>(index)].hidden;
}

int Dialog::ShowAllItems() {
    PanelState& state = State();
    state.Lock();
    SaveState();
    Event(UI_EVENT(msgRebuildItems, 0));
    state.Unlock();
    return 0;
}

// ---- The system menu ----------------------------------------------------------------------------

void Dialog::AddToSystemMenu(UI_OBJECT* entry) {
    if (!entry) return;
    UI_SYSTEM_BUTTON* button = SystemButton();
    UI_WINDOW* menu = button ? button->Menu() : nullptr;
    if (!menu) {
        // Nowhere to show it: the entry was handed over, so it goes.
        delete entry;
        return;
    }
    std::int32_t key = kAddedEntriesSeparator;
    auto* separator = static_cast<UI_OBJECT*>(menu->Information(I_FIND_USER_DATA, &key, 0));
    if (!separator) {
        separator = MakeSeparator();
        menu->AddRelative(separator, menu->First(), nullptr);
        separator->SetUserData(kAddedEntriesSeparator);
        menu->SetFlags(WOPT_MULTI_SELECT);
    }
    menu->AddRelative(entry, separator, nullptr);
}
