#include "PC/toolkit/window/uiobject.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "PC/toolkit/window/layout.h"
#include "PC/toolkit/window/uiwindow.h"
#include "System/debug.h"

WindowObjectHooks windowObjectHooks;

namespace {

// The last screen ID handed out; 1 is the background screen.
int lastScreenID = 1;

bool IsPointerCode(int code) {
    return code == L_BEGIN_SELECT || code == L_CONTINUE_SELECT || code == L_END_SELECT;
}

}  // namespace

void NoteNotBuilt(const char* what) {
    static std::set<std::string> noted;
    if (noted.insert(what).second) Debug("window toolkit: %s\n", what);
}

UI_WINDOW* WindowManager() {
    if (!windowObjectHooks.windowManager)
        NoteNotBuilt(
            "the window manager is not built yet: windows repaint without their neighbours");
    return windowObjectHooks.windowManager;
}

bool IsDefaultButton(const UI_OBJECT* object) {
    if (!object || !object->IsA(ID_BUTTON)) return false;
    if (!windowObjectHooks.isDefaultButton) {
        NoteNotBuilt("buttons are not built yet: no object is a default button");
        return false;
    }
    return windowObjectHooks.isDefaultButton(object);
}

int UI_OBJECT::NewScreenID() { return ++lastScreenID; }
void UI_OBJECT::ResetScreenIDs(int last) { lastScreenID = last; }

// ---- Construction ------------------------------------------------------------------------------

UI_OBJECT::UI_OBJECT(int left, int top, int width, int height, std::uint16_t flags,
                     std::uint16_t advancedFlags)
    : woFlags(flags), woAdvancedFlags(advancedFlags) {
    // Placeholders (negative positions, no size) stay as given.
    const int right = (left >= 0 && width > 0) ? left + width - 1 : width;
    const int bottom = (top >= 0 && height > 0) ? top + height - 1 : height;
    relative = Region{left, top, right, bottom};
    screenRegion = relative;
    UI_OBJECT::Information(I_INITIALIZE, nullptr, 0);
}

UI_OBJECT::~UI_OBJECT() {
    if (layout) {
        LayoutItem* item = layout;
        layout = nullptr;
        item->object = nullptr;
        if (!item->parent) delete item;
    }
    if (bindings) {
        if (windowObjectHooks.deleteBindings) windowObjectHooks.deleteBindings(bindings);
        bindings = nullptr;
    }
    // The registration link unlinks itself; the owned blocks free themselves.
}

void UI_OBJECT::InitializeObject() {
    for (auto& id : typeIDs) id = ID_WINDOW_OBJECT;
    numberID = ID_WINDOW_OBJECT;
    screenID = 0;
    parent = nullptr;
    palette = nullptr;
    hotKey = 0;
    woStatus = 0;
    if (woFlags & OF_STATUS_20) woStatus |= OS_FLAG_20;
    if (woFlags & OF_STATUS_10) woStatus |= OS_FLAG_10;
    font = 1 | ((stateWord & OPT_LITERAL_FONT) ? 0x1000 : 0);
    if (!eventMap) eventMap = eventMapTable;
    if (!hotKeyMap) hotKeyMap = hotKeyMapTable;
    if (!paletteMap) paletteMap = paletteMapTable;
}

// ---- Information -------------------------------------------------------------------------------

void* UI_OBJECT::Information(int request, void* data, std::int16_t typeID) {
    const bool ownLevel = typeID == 0 || typeID == ID_WINDOW_OBJECT;
    switch (request) {
    case I_INITIALIZE: InitializeObject(); [[fallthrough]];
    case I_CHANGED_FLAGS:
        if (screenID != 0)
            woStatus |= OS_REDRAW;
        else
            woStatus &= ~OS_REDRAW;
        return request == I_INITIALIZE ? data : nullptr;
    case I_FIND_USER_DATA:
        return (data && *static_cast<std::int32_t*>(data) == userData) ? this : nullptr;
    case I_FIND_STRING_ID:
        return (data && strcasecmp(static_cast<const char*>(data), stringID) == 0) ? this : nullptr;
    case I_GET_FLAGS:
    case I_GET_STATUS: {
        if (!ownLevel) return nullptr;
        std::uint16_t& word = request == I_GET_FLAGS ? woFlags : woStatus;
        if (!data) return &word;
        *static_cast<std::uint16_t*>(data) = word;
        return data;
    }
    case I_SET_FLAGS:
    case I_CLEAR_FLAGS:
    case I_SET_STATUS:
    case I_CLEAR_STATUS: {
        if (!ownLevel || !data) return nullptr;
        const std::uint16_t value = *static_cast<std::uint16_t*>(data);
        std::uint16_t& word =
            (request == I_SET_FLAGS || request == I_CLEAR_FLAGS) ? woFlags : woStatus;
        if (request == I_SET_FLAGS || request == I_SET_STATUS)
            word |= value;
        else
            word &= static_cast<std::uint16_t>(~value);
        return data;
    }
    case I_REDISPLAY: Redisplay(); return nullptr;
    default: return nullptr;
    }
}

// ---- Maps --------------------------------------------------------------------------------------

int UI_OBJECT::LogicalEvent(const UI_EVENT& event, std::int16_t typeID) const {
    std::int16_t ids[5];
    SearchIds(typeIDs, typeID, ids);
    return ::LogicalEvent(eventMap ? eventMap : eventMapTable, event, ids);
}

const UI_PALETTE* UI_OBJECT::LogicalPalette(int code, std::int16_t typeID) const {
    std::uint32_t state = 0;
    if (woFlags & OF_DISABLED)
        state = PM_NON_SELECTABLE;
    else if (code == S_CURRENT && (woStatus & OS_CURRENT))
        state = PM_CURRENT;
    else if (code == S_CURRENT || code == S_DISPLAY_ACTIVE || code == S_NON_CURRENT ||
             (parent && (parent->woStatus & OS_CURRENT)))
        state = PM_ACTIVE;
    if (woStatus & OS_SELECTED) state |= PM_SELECTED;
    if (typeID == ID_HOT_KEY) {
        state |= PM_HOT_KEY;
        typeID = 0;
    }
    std::int16_t ids[5];
    SearchIds(typeIDs, typeID, ids);
    return MapTableFind(paletteMap ? paletteMap : paletteMapTable, state, ids);
}

// ---- Geometry ----------------------------------------------------------------------------------

void UI_OBJECT::RegionConvert(Region& region, bool noSpacing) {
    if (!displayObject) return;
    if (!(woStatus & OS_CONVERTED)) {
        displayObject->CellsToPixels(region, (woFlags & OF_MINI_CELLS) != 0, noSpacing);
        woStatus |= OS_CONVERTED;
    } else {
        displayObject->AdjustConverted(region, IsA(ID_BUTTON));
    }
}

void UI_OBJECT::RegionMax(UI_OBJECT* object) {
    if (object) object->screenRegion = relative;
}

UI_OBJECT* UI_OBJECT::Root() {
    UI_OBJECT* object = this;
    while (object->parent) object = object->parent;
    return object;
}

bool UI_OBJECT::IsA(std::int16_t typeID) const {
    for (const auto id : typeIDs)
        if (id == typeID) return true;
    return false;
}

bool UI_OBJECT::IsCurrentChild() const { return parent && parent->Current() == this; }

// ---- Small operations --------------------------------------------------------------------------

void UI_OBJECT::Redisplay() {
    const UI_EVENT event(S_REDISPLAY, 0);
    Event(event);
}

void UI_OBJECT::Relayout() {
    const UI_EVENT event(S_RESIZE, 0);
    Event(event);
}

void UI_OBJECT::SetLayout(LayoutItem* item) {
    layout = item;
    if (item) item->object = this;
}

void UI_OBJECT::Enable(bool on) {
    if (IsEnabled() && !on)
        SetFlags(OPT_DISABLED);
    else if (!IsEnabled() && on)
        SetFlags(OPT_ENABLED);
    else
        return;
    Redisplay();
}

void UI_OBJECT::SetChangedMark(bool on) {
    if (on)
        woStatus |= OS_CHANGED;
    else
        woStatus &= ~OS_CHANGED;
}

int UI_OBJECT::HotKey(int key) {
    if (key != 0) hotKey = key;
    return hotKey;
}

int UI_OBJECT::HotKeyFromText(const char* text) {
    hotKey = 0;
    if (!text) return 0;
    for (const char* p = std::strchr(text, '&'); p; p = std::strchr(p, '&')) {
        if (p[1] == '&') {
            p += 2;  // a literal ampersand
            continue;
        }
        if (p[1] != '\0') hotKey = std::tolower(static_cast<unsigned char>(p[1]));
        break;
    }
    return hotKey;
}

UI_OBJECT* UI_OBJECT::FindByUserData(std::int32_t value) {
    return static_cast<UI_OBJECT*>(Information(I_FIND_USER_DATA, &value, 0));
}

bool UI_OBJECT::DispatchBindings(const UI_EVENT& event, int code) {
    if (!windowObjectHooks.dispatchBindings) {
        NoteNotBuilt(
            "event bindings are not built yet: window objects offer events to no bindings");
        return false;
    }
    return windowObjectHooks.dispatchBindings(this, event, code);
}

void UI_OBJECT::StartMoveSize(const UI_EVENT& event) {
    if (parent && (woFlags & OF_FILL)) return;
    if (event.type == L_SIZE && IsA(ID_ICON)) return;
    if (!windowObjectHooks.startMoveSize) {
        NoteNotBuilt("the move-and-size tracker is not built yet: L_MOVE and L_SIZE move nothing");
        return;
    }
    windowObjectHooks.startMoveSize(this, event);
}

// ---- Base event handler ------------------------------------------------------------------------

int UI_OBJECT::Event(const UI_EVENT& event) {
    int c = LogicalEvent(event, ID_WINDOW_OBJECT);
    switch (c) {
    case S_CREATE:
    case S_MOVE:
    case S_SIZE:
        woStatus |= OS_REDRAW;
        if (screenID == 0) {
            if (!parent || (woAdvancedFlags & (AF_TOP_LEVEL | AF_DOCUMENT)))
                screenID = NewScreenID();
            else
                screenID = parent->screenID;
        }
        if (!parent || (woAdvancedFlags & AF_TOP_LEVEL))
            RegionMax(this);
        else
            parent->RegionMax(this);
        if (parent && parent->IsA(ID_GROUP) && displayObject) {
            int raise = displayObject->cellHeight / 4;
            // The raise takes back the group's inner margin; a placed object in a group without
            // that margin (an untitled row) would otherwise lose its top edge to the clip.
            if (!(woFlags & OF_FILL)) raise = std::clamp(screenRegion.top - clip.top, 0, raise);
            screenRegion.top -= raise;
            screenRegion.bottom -= raise;
        }
        break;
    case S_INITIALIZE: RegionConvert(relative, !parent || (woFlags & OF_FILL)); break;
    case S_RESET_DISPLAY:
        if ((woStatus & OS_CONVERTED) && displayObject) {
            displayObject->PixelsToCells(relative, (woFlags & OF_MINI_CELLS) != 0);
            woStatus &= ~OS_CONVERTED;
            woStatus |= OS_REDRAW;
        }
        screenRegion = relative;
        screenID = 0;
        break;
    case S_DEINITIALIZE: screenID = 0; break;
    case S_REGION_DEFINE:
        if (displayObject)
            displayObject->DefineRegion(screenID, screenRegion.left, screenRegion.top,
                                        screenRegion.right, screenRegion.bottom);
        break;
    case S_ADD_OBJECT:
    case S_SUBTRACT_OBJECT:
        if (parent) parent->Event(event);
        break;
    case S_REDISPLAY:
    case S_REDISPLAY_SCROLL:
    case S_REDISPLAY_REGION: {
        if (screenID == 0) break;
        const Region area = c == S_REDISPLAY_REGION ? event.GetRegion() : screenRegion;
        int type = (woStatus & OS_CURRENT) ? S_CURRENT : S_DISPLAY_ACTIVE;
        for (UI_OBJECT* p = parent; p; p = p->parent)
            if (!(p->woStatus & OS_CURRENT)) type = S_DISPLAY_ACTIVE;
        if (!(Root()->woStatus & OS_CURRENT)) type = S_DISPLAY_INACTIVE;
        const UI_EVENT state(type, 0, area);
        if (c == S_REDISPLAY) woStatus |= OS_REDRAW;
        const bool wasBusy = (woStatus & OS_BUSY) != 0;
        woStatus |= OS_BUSY;
        Event(state);
        if (!wasBusy) woStatus &= ~OS_BUSY;
        break;
    }
    case S_CURRENT:
    case S_NON_CURRENT:
    case S_DISPLAY_ACTIVE:
    case S_DISPLAY_INACTIVE: {
        if (c == S_CURRENT) {
            if (parent && (parent->woStatus & OS_REDRAW)) woStatus |= OS_REDRAW;
            if (!(woStatus & OS_CURRENT) && !(stateWord & STATE_KEEP_ON_CURRENT))
                woStatus |= OS_REDRAW;
            woStatus |= OS_CURRENT;
        } else if (c == S_NON_CURRENT) {
            if ((woStatus & OS_CURRENT) && !(stateWord & STATE_KEEP_ON_CURRENT))
                woStatus |= OS_REDRAW;
            woStatus &= ~OS_CURRENT;
        }
        const UI_PALETTE* p = LogicalPalette(c, 0);
        if ((woStatus & OS_REDRAW) || p != palette ||
            (c != S_NON_CURRENT && screenRegion.Overlaps(event.GetRegion()))) {
            woStatus |= OS_REDRAW;
            palette = p;
        }
        if (!(woStatus & OS_BUSY) && (c == S_CURRENT || c == S_NON_CURRENT))
            c = UserFunction(event, c);
        if ((woStatus & OS_REDRAW) && (woStatus & OS_DRAW_ON_STATE)) {
            const bool lock = !(stateWord & OPT_NO_LOCK) && displayObject;
            if (lock) displayObject->LockRegion(screenID, screenRegion);
            if (DrawItem(event, c)) woStatus &= ~OS_REDRAW;
            if (lock) displayObject->ReleaseRegion(screenID);
        }
        break;
    }
    case L_VIEW:
        if (screenRegion.Contains(event.Position().x, event.Position().y) && eventManager)
            eventManager->DeviceEvent(E_MOUSE, kPointerRequest);
        break;
    case L_SELECT: c = UserFunction(event, L_SELECT); break;
    case L_DOUBLE_CLICK: UserFunction(event, L_DOUBLE_CLICK); break;
    case L_HELP:
        if (parent && helpContext == 0) c = S_UNKNOWN;
        break;
    default:
        if (IsPointerCode(c)) {
            const int x = event.Position().x;
            const int y = event.Position().y;
            if (!(screenRegion.Contains(x, y) && clip.Contains(x, y))) c = S_UNKNOWN;
        } else {
            c = S_UNKNOWN;
        }
        break;
    }
    DispatchBindings(event, c);
    return c;
}

// ---- Selection and notification ---------------------------------------------------------------

int UI_OBJECT::UserFunction(const UI_EVENT& event, int c) {
    if (woStatus & OS_BUSY) return 0;
    woStatus |= OS_BUSY;
    if (c == L_SELECT && IsActive()) {
        std::uint16_t buttonFlags = 0;
        Information(I_GET_FLAGS, &buttonFlags, ID_BUTTON);
        if (!(buttonFlags & 0x0001) && parent) {
            std::uint16_t windowFlags = 0;
            parent->Information(I_GET_FLAGS, &windowFlags, ID_WINDOW);
            if (windowFlags & WF_MULTI_SELECT)
                woStatus ^= OS_SELECTED;
            else
                woStatus |= OS_SELECTED;
        }
    }
    int r = c;
    if (userFunction) {
        UI_EVENT copy = event;
        r = userFunction(this, copy, c);
    } else if (c != S_CURRENT) {
        DefaultAction(1);
    }
    woStatus &= ~OS_BUSY;
    if (c == L_SELECT && parent) parent->Information(I_CLEAR_OTHER_SELECTIONS, nullptr, 0);
    if (r == L_SELECT && IsActive()) {
        if (userData != -1 && eventManager)
            eventManager->Put(UI_EVENT(msgCommand, userData, static_cast<void*>(this)), Q_END);
        const UI_EVENT select(msgSelect, userData, static_cast<void*>(this));
        Event(select);
        if (parent) parent->Event(select);
    }
    if (r == L_DOUBLE_CLICK && parent) {
        const UI_EVENT twice(msgDoubleClick, userData, static_cast<void*>(this));
        parent->Event(twice);
    }
    return r;
}

void UI_OBJECT::SetSelected(bool on) {
    if (on) {
        if (parent && !(parent->wnFlags & WF_MULTI_SELECT)) {
            for (UI_OBJECT* o = parent->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
                if (o != this) o->Deselect();
        }
        if (woStatus & OS_SELECTED) return;
        woStatus |= OS_SELECTED;
        if (parent && (parent->wnFlags & WF_SELECT_CURRENT)) {
            parent->AddObject(this);
            UI_WINDOW* manager = WindowManager();
            if (!manager || Root() != manager->First()) Redisplay();
        } else {
            Redisplay();
        }
    } else if (woStatus & OS_SELECTED) {
        woStatus &= ~OS_SELECTED;
        Redisplay();
    }
}

// ---- Drawing helpers ---------------------------------------------------------------------------

void UI_OBJECT::DrawBorder(int screen, Region& region, bool fill, int code) {
    if (!displayObject) return;
    const UI_PALETTE* outline = LogicalPalette(code, ID_OUTLINE);
    displayObject->Rectangle(screen, region, outline, 1, false, false, &clip);
    region.Shrink(1);
    if (fill) displayObject->Rectangle(screen, region, palette, 0, true, false, &clip);
}

void UI_OBJECT::DrawShadow(int screen, Region& region, int depth, bool fill, int code) {
    if (depth == 0 || !displayObject) return;
    const bool raised = depth > 0;
    const UI_PALETTE* topLeft = LogicalPalette(code, raised ? ID_WHITE_SHADOW : ID_DARK_SHADOW);
    const UI_PALETTE* bottomRight = LogicalPalette(code, raised ? ID_DARK_SHADOW : ID_LIGHT_SHADOW);
    for (int i = raised ? depth : -depth; i > 0; --i) {
        const Region& r = region;
        displayObject->Line(screen, r.right, r.top, r.right, r.bottom, bottomRight, 1, false,
                            &clip);
        displayObject->Line(screen, r.left, r.bottom, r.right - 1, r.bottom, bottomRight, 1, false,
                            &clip);
        displayObject->Line(screen, r.left, r.top, r.right - 1, r.top, topLeft, 1, false, &clip);
        displayObject->Line(screen, r.left, r.top + 1, r.left, r.bottom - 1, topLeft, 1, false,
                            &clip);
        region.Shrink(1);
    }
    if (fill && region.Height() > 1)
        displayObject->Rectangle(screen, region, palette, 0, true, false, &clip);
}

void UI_OBJECT::DrawText(int screen, Region& region, const char* text,
                         const UI_PALETTE* textPalette, bool fill, int /*code*/) {
    if (!displayObject) return;
    if (!textPalette) textPalette = palette;
    displayObject->LockRegion(screen, region);
    if (fill) displayObject->Rectangle(screen, region, textPalette, 0, true, false, &clip);
    if (text && *text) {
        // A backspace splits the text: the part after it is drawn right-aligned on the line.
        const std::string whole(text);
        const std::size_t split = whole.find('\b');
        const std::string head = whole.substr(0, split);
        const std::string tail =
            split == std::string::npos ? std::string() : whole.substr(split + 1);

        const int width = displayObject->TextWidth(head.c_str(), screen, font);
        const int height = displayObject->TextHeight(head.c_str(), screen, font);
        int x = region.left;
        if (woFlags & OF_RIGHT)
            x = region.right - width;
        else if (woFlags & OF_CENTRED)
            x = region.left + (region.right - region.left + 2 - width) / 2;
        if (x > region.left) region.left = x;
        const int y = region.top + (region.Height() - height) / 2;
        if (y > region.top) region.top = y;
        Region cut;
        region.Intersect(clip, cut);
        if (!head.empty())
            displayObject->DrawText(screen, x, y, head.c_str(), textPalette, -1, false, false, &cut,
                                    font);
        if (!tail.empty()) {
            const int tailWidth = displayObject->TextWidth(tail.c_str(), screen, font);
            displayObject->DrawText(screen, region.right - tailWidth, y, tail.c_str(), textPalette,
                                    -1, false, false, &cut, font);
        }
    }
    displayObject->ReleaseRegion(screen);
}

void UI_OBJECT::FillBackground() {
    if (screenID == 0 || !displayObject) return;
    if (!parent)
        displayObject->Rectangle(kBackgroundScreen, screenRegion, &backgroundPalette, 0, true,
                                 false, nullptr);
    else
        displayObject->Rectangle(parent->screenID, screenRegion, parent->palette, 0, true, false,
                                 &parent->clip);
}
