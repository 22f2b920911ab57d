#include "PC/toolkit/menus/popupmenu.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "PC/toolkit/controls/frame.h"
#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "PC/toolkit/menus/menuentry.h"

namespace {

UI_OBJECT* Obj(UI_NODE* node) { return static_cast<UI_OBJECT*>(node); }

// The system menus of the window frames: a bordered, temporary menu kept when taken down, and
// flat entries without a function of their own.
UI_WINDOW* MakeSystemMenu() {
    return new (ToolkitHeap()) UI_POPUP_MENU(0, 0, 0, OF_BORDER, AF_TOP_LEVEL | AF_KEEP);
}

UI_OBJECT* MakeSystemMenuItem(const char* text, int entryFlags) {
    return new (ToolkitHeap()) UI_POPUP_ITEM(text, entryFlags, BTF_NO_SHADOW, 0, nullptr, 0);
}

// The dialog's own system-menu entries: "Show all items" (identifier -1, a hot key other than
// -1 set apart) and the separator above the entries a dialog adds.
UI_OBJECT* MakeActionEntry(const char* text, Action* action, int hotKey, int entryFlags) {
    auto* entry =
        new (ToolkitHeap()) MenuItem(text, action, -1, static_cast<std::uint32_t>(entryFlags));
    if (hotKey != -1) entry->HotKey(hotKey);
    return entry;
}

UI_OBJECT* MakeSeparator() { return new (ToolkitHeap()) MenuSeparator(); }

}  // namespace

void InstallMenuHooks() {
    if (!systemMenuHooks.makeMenu) systemMenuHooks.makeMenu = &MakeSystemMenu;
    if (!systemMenuHooks.makeItem) systemMenuHooks.makeItem = &MakeSystemMenuItem;
    if (!dialogServiceHooks.makeActionEntry) dialogServiceHooks.makeActionEntry = &MakeActionEntry;
    if (!dialogServiceHooks.makeSeparator) dialogServiceHooks.makeSeparator = &MakeSeparator;
}

void CloseTemporaryWindows() {
    UI_WINDOW_MANAGER* manager = windowManager;
    if (!manager) return;
    while (UI_WINDOW* front = manager->Front()) {
        if (!UI_WINDOW_MANAGER::IsTemporary(front)) break;
        manager->Event(UI_EVENT(S_CLOSE_TEMPORARY, 0));
        // A close guard may keep it up for now: do not ask again and again.
        if (manager->Front() == front) break;
    }
}

// ---- Construction ------------------------------------------------------------------------------

UI_POPUP_MENU::UI_POPUP_MENU(int left, int top, std::uint16_t flags, std::uint16_t objectFlags,
                             std::uint16_t advancedFlags)
    : UI_WINDOW(left, top, 0, 0, objectFlags, advancedFlags) {
    InstallMenuHooks();
    wnFlags = flags;
    if (wnFlags & WF_SORTED) UI_WINDOW::Information(I_INITIALIZE, nullptr, 0);
    UI_POPUP_MENU::Information(I_INITIALIZE, nullptr, 0);
}

UI_POPUP_MENU::UI_POPUP_MENU(int left, int top, std::uint16_t flags, const MenuItemSpec* items)
    : UI_WINDOW(left, top, 0, 0, OF_BORDER, 0) {
    InstallMenuHooks();
    wnFlags = flags;
    // The window's initialisation (which keeps the entries sorted) would reset the identity.
    if (wnFlags & WF_SORTED) UI_WINDOW::Information(I_INITIALIZE, nullptr, 0);
    UI_POPUP_MENU::Information(I_INITIALIZE, nullptr, 0);
    for (const MenuItemSpec* r = items; r && r->text; ++r)
        AddObject(new (ToolkitHeap()) UI_POPUP_ITEM(r->text, r->flags, BTF_NO_SHADOW, 0,
                                                    r->userFunction, r->value));
}

void UI_POPUP_MENU::InitializeMenu() {
    const std::int16_t chain[5] = {ID_POP_UP_MENU, ID_MENU, ID_WINDOW, ID_WINDOW_OBJECT,
                                   ID_WINDOW_OBJECT};
    std::copy(chain, chain + 5, typeIDs);
    numberID = ID_POP_UP_MENU;
    font = 2 | ((stateWord & OPT_LITERAL_FONT) ? kFontLiteral : 0);
    wnFlags |= WF_DRAG_SELECT;
}

void* UI_POPUP_MENU::Information(int request, void* data, std::int16_t typeID) {
    if (request == I_INITIALIZE) {
        InitializeMenu();
        return data;
    }
    return UI_WINDOW::Information(request, data, typeID == 0 ? ID_POP_UP_MENU : typeID);
}

// ---- Sizing ------------------------------------------------------------------------------------

void UI_POPUP_MENU::Size() {
    UI_DISPLAY* display = displayObject;
    if (!display) return;
    acceleratorColumn = 0;
    int widest = 0;
    int widestAccelerator = 0;
    int height = 0;
    for (UI_NODE* n = first; n; n = n->Next()) {
        UI_OBJECT* entry = Obj(n);
        const int w = entry->relative.Width();
        const auto* button = dynamic_cast<const UI_BUTTON*>(entry);
        if (const char* tab =
                button && button->Text() ? std::strchr(button->Text(), '\t') : nullptr) {
            acceleratorColumn = std::max(acceleratorColumn, w);
            widestAccelerator =
                std::max(widestAccelerator, display->TextWidth(tab + 1, screenID, font));
        }
        widest = std::max(widest, w);
        height += entry->relative.Height();
    }
    widest = std::max(widest, acceleratorColumn + widestAccelerator);
    acceleratorColumn = widest - widestAccelerator - 6;

    relative.right = relative.left + widest - 1;
    relative.bottom = relative.top + height - 1;
    if ((woFlags & OF_BORDER) && (!display->isText || (woAdvancedFlags & AF_TOP_LEVEL))) {
        relative.right += 2;
        relative.bottom += 2;
    }

    // A menu of its own on the screen stays there: moved left or up, never made smaller.
    if (!parent || (woAdvancedFlags & AF_TOP_LEVEL)) {
        if (relative.right >= display->width) {
            const int shift = relative.right - (display->width - 1);
            relative.left -= shift;
            relative.right -= shift;
        }
        if (relative.bottom >= display->height) {
            const int shift = relative.bottom - (display->height - 1);
            relative.top -= shift;
            relative.bottom -= shift;
        }
    }

    int y = 0;
    for (UI_NODE* n = first; n; n = n->Next()) {
        UI_OBJECT* entry = Obj(n);
        const int h = entry->relative.Height();
        entry->relative = Region{0, y, widest - 1, y + h - 1};
        y += h;
    }
}

// ---- Events ------------------------------------------------------------------------------------

namespace {

// True for a menu that drops from a menu bar, directly or through cascades: the arrow keys then
// move along the bar.
bool BelongsToMenuBar(const UI_WINDOW* menu) {
    while (menu && menu->parent && menu->parent->IsA(ID_POP_UP_MENU)) menu = menu->parent;
    return menu && menu->parent && menu->parent->IsA(ID_PULL_DOWN_MENU);
}

}  // namespace

void PostMenuBarMove(int code) {
    if (!eventManager) return;
    UI_EVENT move(code, 0);
    move.modifiers = 2;
    eventManager->Put(move, Q_END);
    UI_EVENT open(L_DOWN, 0);
    open.modifiers = 2;
    eventManager->Put(open, Q_END);
}

bool MenuBelongsToMenuBar(const UI_WINDOW* menu) { return BelongsToMenuBar(menu); }

int UI_POPUP_MENU::HotKeyEntry(const UI_EVENT& event) {
    const int key = std::tolower(event.Word(1) & 0xFF);
    for (UI_NODE* n = first; n; n = n->Next()) {
        UI_OBJECT* entry = Obj(n);
        if (key == 0 || entry->hotKey != key || (entry->woFlags & OF_DISABLED)) continue;
        AddObject(entry);
        UI_EVENT select = event;
        select.type = L_SELECT;
        return entry->Event(select);
    }
    ToolkitBeepNow();
    return E_KEY;
}

int UI_POPUP_MENU::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_POP_UP_MENU);
    switch (code) {
    case L_UP:
    case L_DOWN: {
        UI_EVENT step = event;
        step.type = code == L_UP ? L_PREVIOUS : L_NEXT;
        return UI_WINDOW::Event(step);
    }
    case L_PREVIOUS:
    case L_NEXT: return S_UNKNOWN;
    case L_LEFT:
    case L_RIGHT: {
        const int answer = UI_WINDOW::Event(event);
        if (answer != S_UNKNOWN || !BelongsToMenuBar(this)) return answer;
        CloseTemporaryWindows();
        PostMenuBarMove(code);
        return code;
    }
    case L_END_SELECT: {
        // The release of the press that opened the menu (on its owner) leaves it open.
        const int x = event.Position().x;
        const int y = event.Position().y;
        if (!screenRegion.Contains(x, y) && parent && parent->screenRegion.Contains(x, y))
            return code;
        return UI_WINDOW::Event(event);
    }
    case S_CREATE:
    case S_SIZE: Size(); return UI_WINDOW::Event(event);
    case E_KEY:
        if (event.type == E_KEY && !(event.Word(0) & kShiftAlt)) return HotKeyEntry(event);
        return UI_WINDOW::Event(event);
    default: return UI_WINDOW::Event(event);
    }
}
