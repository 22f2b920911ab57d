#include "PC/toolkit/menus/menubar.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "PC/toolkit/gui.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "PC/toolkit/window/optionwords.h"

namespace {

UI_OBJECT* Obj(UI_NODE* node) { return static_cast<UI_OBJECT*>(node); }

constexpr int kMaxBlanks = 63;

int LineHeight() {
    const UI_DISPLAY* display = displayObject;
    return display ? display->cellHeight - display->preSpace - display->postSpace : 1;
}

}  // namespace

UI_MENU_BAR::UI_MENU_BAR(int blankCount, std::uint16_t objectFlags, std::uint16_t advancedFlags)
    : UI_WINDOW(0, 0, 0, 0, static_cast<std::uint16_t>(objectFlags | OF_SUPPORT), advancedFlags),
      blanks(blankCount) {
    InstallMenuHooks();
    UI_MENU_BAR::Information(I_INITIALIZE, nullptr, 0);
}

UI_MENU_BAR::UI_MENU_BAR(int blankCount, const MenuItemSpec* items)
    : UI_WINDOW(0, 0, 0, 0, OF_SUPPORT | OF_BORDER | OF_FILL, 0), blanks(blankCount) {
    InstallMenuHooks();
    UI_MENU_BAR::Information(I_INITIALIZE, nullptr, 0);
    for (const MenuItemSpec* r = items; r && r->text; ++r)
        AddObject(new (ToolkitHeap()) UI_PULL_DOWN_ITEM(
            r->text, static_cast<std::uint16_t>(r->flags), r->userFunction, r->value));
}

void UI_MENU_BAR::InitializeBar() {
    const std::int16_t chain[5] = {ID_PULL_DOWN_MENU, ID_MENU, ID_WINDOW, ID_WINDOW_OBJECT,
                                   ID_WINDOW_OBJECT};
    std::copy(chain, chain + 5, typeIDs);
    numberID = ID_PULL_DOWN_MENU;
    font = 2 | ((stateWord & OPT_LITERAL_FONT) ? kFontLiteral : 0);
    hotKey = 0xFF;  // the bar sees every key its window offers to hot keys
    wnFlags |= WF_DRAG_SELECT;
    woFlags |= OF_SUPPORT;
    blanks = std::clamp(blanks, 0, kMaxBlanks);
    if (blanks > 0 && !spacerAdded_) {
        const std::string spaces(static_cast<std::size_t>(blanks), ' ');
        auto* spacer = new (ToolkitHeap()) UI_PULL_DOWN_ITEM(spaces.c_str(), 0);
        spacer->woFlags |= OF_DISABLED;
        Insert(spacer, First());
        spacerAdded_ = true;
    }
}

void* UI_MENU_BAR::Information(int request, void* data, std::int16_t typeID) {
    switch (request) {
    case I_INITIALIZE: InitializeBar(); return data;
    case I_CHANGED_FLAGS:
        if (screenID != 0 && (typeID == 0 || typeID == ID_PULL_DOWN_MENU) && parent)
            parent->Information(I_CHANGED_FLAGS, nullptr, 0);
        return nullptr;
    default: return UI_WINDOW::Information(request, data, typeID == 0 ? ID_PULL_DOWN_MENU : typeID);
    }
}

int UI_MENU_BAR::HotKeyEntry(const UI_EVENT& event) {
    const int key = std::tolower(event.Word(1) & 0xFF);
    if (key == 0) return S_UNKNOWN;
    for (UI_NODE* n = first; n; n = n->Next()) {
        UI_OBJECT* entry = Obj(n);
        if (entry->hotKey != key || (entry->woFlags & OF_DISABLED)) continue;
        AddObject(entry);
        UI_EVENT select = event;
        select.type = L_SELECT;
        return entry->Event(select);
    }
    return S_UNKNOWN;
}

int UI_MENU_BAR::Place(const UI_EVENT& event, int code) {
    const bool redisplay = code == S_REDISPLAY;
    if (redisplay && screenID == 0) return code;
    if (!redisplay) UI_OBJECT::Event(event);

    const int line = LineHeight();
    int entryHeight;
    if (parent) {
        // Inside a window the bar sits on the window's frame line and takes one line.
        woFlags |= OF_BORDER;
        if (!redisplay) {
            screenRegion.left -= 1;
            screenRegion.right += 1;
            screenRegion.top -= 1;
        }
        screenRegion.bottom = screenRegion.top + line + 1;
        relative.right = screenRegion.right - screenRegion.left - 1;
        relative.bottom = screenRegion.bottom - screenRegion.top - 1;
        entryHeight = line;
    } else {
        entryHeight = relative.Height() - 1;
        if (code == S_CREATE) UI_OBJECT::Event(event);
    }

    int x = 0;
    for (UI_NODE* n = first; n; n = n->Next()) {
        UI_OBJECT* entry = Obj(n);
        const int width = entry->relative.Width();
        entry->relative = Region{x, 0, x + width - 1, entryHeight - 1};
        x += width;
    }

    freeAreas.Destroy();
    Region inside = screenRegion;
    if (woFlags & OF_BORDER) inside.Shrink(1);
    freeAreas.Append(screenID, inside);

    UI_EVENT each = event;
    if (redisplay) {
        each.type = S_CREATE;
        each.rawCode = 0;
    }
    for (UI_NODE* n = first; n; n = n->Next()) Obj(n)->Event(each);
    if (redisplay) return UI_WINDOW::Event(event);
    return code;
}

int UI_MENU_BAR::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_PULL_DOWN_MENU);
    switch (code) {
    case L_BEGIN_SELECT:
    case L_CONTINUE_SELECT:
    case L_END_SELECT: return UI_WINDOW::Event(event);
    case L_UP:
    case L_DOWN: {
        UI_OBJECT* entry = Current();
        return entry ? entry->Event(event) : S_UNKNOWN;
    }
    case L_LEFT:
    case L_RIGHT: {
        UI_EVENT step = event;
        step.type = code == L_LEFT ? L_PREVIOUS : L_NEXT;
        return UI_WINDOW::Event(step);
    }
    case L_PREVIOUS:
    case L_NEXT: return S_UNKNOWN;
    case S_INITIALIZE: {
        const int answer = UI_WINDOW::Event(event);
        relative.bottom = relative.top + LineHeight() - 1;
        return answer;
    }
    case S_CREATE:
    case S_MOVE:
    case S_SIZE:
    case S_REDISPLAY: return Place(event, code);
    case E_KEY:
        if (event.type == E_KEY && !(event.Word(0) & kShiftAlt)) return HotKeyEntry(event);
        return UI_WINDOW::Event(event);
    default: return UI_WINDOW::Event(event);
    }
}

// ---- MenuBar, ScreenMenuBar -------------------------------------------------------------------

MenuBar::MenuBar(UI_USER_FUNCTION /*exitFunction*/) : UI_MENU_BAR(0, 548, 0) {}

int MenuBar::DrawItem(const UI_EVENT& event, int code) {
    const int answer = UI_WINDOW::DrawItem(event, code);
    if (UI_DISPLAY* display = displayObject; display && screenID != 0) {
        const Region& r = screenRegion;
        display->Line(screenID, r.left, r.bottom, r.right, r.bottom,
                      LogicalPalette(code, ID_OUTLINE), 1, false, &clip);
    }
    return answer;
}

ScreenMenuBar::ScreenMenuBar(UI_USER_FUNCTION exitFunction) : MenuBar(exitFunction) {
    numberID = idTopMenuBar;
    woAdvancedFlags |= AF_NO_SIZE | AF_NO_MOVE | AF_NO_CLOSE | AF_KEEP;
    woFlags &= static_cast<std::uint16_t>(~OF_BORDER);
    windowStatus |= DF_NO_CYCLE;
    if (guiObject) guiObject->RegisterWindow(this);
}

ScreenMenuBar::~ScreenMenuBar() {
    if (guiObject) guiObject->UnregisterWindow(this);
}

int ScreenMenuBar::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_PULL_DOWN_MENU);
    switch (code) {
    case S_INITIALIZE:
    case S_RESET_DISPLAY: {
        // After the bar's own sizing, which counts in cells.
        const int answer = UI_MENU_BAR::Event(event);
        if (displayObject) {
            relative.left = 0;
            relative.right = displayObject->width - 1;
        }
        return answer;
    }
    case L_CANCEL:
        return windowManager ? windowManager->Event(UI_EVENT(L_PREVIOUS_WINDOW, 0)) : S_UNKNOWN;
    default: return UI_MENU_BAR::Event(event);
    }
}
