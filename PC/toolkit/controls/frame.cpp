#include "PC/toolkit/controls/frame.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "PC/toolkit/controls/controls.h"
#include "PC/toolkit/controls/tracker.h"
#include "PC/toolkit/core/uitime.h"
#include "System/processman.h"

SystemMenuHooks systemMenuHooks;

namespace {

// ---- Glyphs -------------------------------------------------------------------------------------

namespace ink {
constexpr std::uint8_t X = 0x00;  // glyph colour
constexpr std::uint8_t o = 0xFF;  // transparent
}  // namespace ink
using ink::o;
using ink::X;

constexpr std::uint8_t kSystemGlyph[2 + 7 * 3] = {
    7, 3, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
};
constexpr std::uint8_t kMinimizeGlyph[2 + 7 * 5] = {
    7, 5, o, o, o, o, o, o, o, X, X, X, X, X, X, X, o, X, X,
    X, X, X, o, o, o, X, X, X, o, o, o, o, o, X, o, o, o,
};
constexpr std::uint8_t kMaximizeGlyph[2 + 7 * 5] = {
    7, 5, o, o, o, X, o, o, o, o, o, X, X, X, o, o, o, X, X,
    X, X, X, o, X, X, X, X, X, X, X, o, o, o, o, o, o, o,
};
constexpr std::uint8_t kRestoreGlyph[2 + 7 * 11] = {
    7, 11, o, o, o, o, o, o, o, o, o, o, X, o, o, o, o, o, X, X, X, o, o, o, X, X, X,
    X, X,  o, X, X, X, X, X, X, X, o, o, o, o, o, o, o, o, o, o, o, o, o, o, X, X, X,
    X, X,  X, X, o, X, X, X, X, X, o, o, o, X, X, X, o, o, o, o, o, X, o, o, o,
};

const std::uint8_t* Template(FrameGlyph glyph) {
    switch (glyph) {
    case FrameGlyph::System: return kSystemGlyph;
    case FrameGlyph::Minimize: return kMinimizeGlyph;
    case FrameGlyph::Maximize: return kMaximizeGlyph;
    case FrameGlyph::Restore: return kRestoreGlyph;
    }
    return kSystemGlyph;
}

// The pixels the buttons draw: shared by all buttons and recoloured in place before each draw.
std::int8_t* WorkingPixels(FrameGlyph glyph) {
    static std::array<std::int8_t, 7 * 11> pixels[4];
    static bool made = false;
    if (!made) {
        for (int g = 0; g < 4; ++g) {
            const std::uint8_t* t = Template(static_cast<FrameGlyph>(g));
            for (int i = 0; i < t[0] * t[1]; ++i) pixels[g][i] = static_cast<std::int8_t>(t[2 + i]);
        }
        made = true;
    }
    return pixels[static_cast<int>(glyph)].data();
}

void Recolour(FrameGlyph glyph, const UI_PALETTE* palette) {
    if (!displayObject) return;
    const int colour = displayObject->MapColor(palette, true);
    const std::uint8_t* t = Template(glyph);
    std::int8_t* pixels = WorkingPixels(glyph);
    for (int i = 0; i < t[0] * t[1]; ++i)
        pixels[i] =
            t[2 + i] == ink::o ? static_cast<std::int8_t>(-1) : static_cast<std::int8_t>(colour);
}

void ShowGlyph(UI_BUTTON* button, FrameGlyph glyph) {
    const std::uint8_t* t = Template(glyph);
    button->SetBitmap(t[0], t[1], WorkingPixels(glyph));
}

FrameGlyph ShownGlyph(const UI_BUTTON* button) {
    for (FrameGlyph g :
         {FrameGlyph::System, FrameGlyph::Minimize, FrameGlyph::Maximize, FrameGlyph::Restore})
        if (button->bitmapArray == WorkingPixels(g)) return g;
    return FrameGlyph::System;
}

// ---- Shared helpers -----------------------------------------------------------------------------

void SetIdentity(UI_OBJECT* object, std::int16_t typeID, bool isButton, std::int32_t userData,
                 const char* name) {
    object->typeIDs[0] = typeID;
    if (isButton) object->typeIDs[1] = ID_BUTTON;
    object->numberID = typeID;
    object->userData = userData;
    std::strncpy(object->stringID, name, sizeof object->stringID - 1);
    object->woAdvancedFlags |= AF_NEVER_CURRENT;
}

// The height of a line of text: one cell without the spacing above and below.
int LineHeight() {
    const UI_DISPLAY* d = displayObject;
    return d ? d->cellHeight - d->preSpace - d->postSpace : 1;
}

bool IsMaximizedChild(const UI_WINDOW* window) {
    return window && window->parent && (window->woAdvancedFlags & AF_DOCUMENT) &&
           (window->woStatus & OS_MAXIMIZED);
}

UI_WINDOW* Manager() { return windowObjectHooks.windowManager; }

// Takes events until the release (L_END_SELECT for typeID) arrives; program events go to the
// window manager, the others to handle (when given). Yields while the queue is empty, so a held
// button never stops the other fibers.
template <class Handle>
void TakeEventsUntilRelease(const UI_OBJECT* object, std::int16_t typeID, Handle handle) {
    if (!eventManager) return;
    for (;;) {
        UI_EVENT next;
        if (eventManager->Get(next, Q_NO_WAIT) != 0) {
            Yield();
            continue;
        }
        const int code = object->LogicalEvent(next, typeID);
        if (next.type >= msgCommand) {
            if (UI_WINDOW* manager = Manager()) manager->Event(next);
        } else {
            handle(next);
        }
        if (code == L_END_SELECT) return;
    }
}

// Draws a frame button after its display state changed: the glyph takes the palette's
// foreground first.
int DrawFrameButton(UI_BUTTON* button, const UI_EVENT& event, int code, int answer) {
    Recolour(ShownGlyph(button), button->palette);
    if (button->woStatus & OS_REDRAW) {
        button->DrawItem(event, code);
        button->woStatus &= ~OS_REDRAW;
    }
    return answer;
}

// Last presses on titles and system buttons, for double clicks.
struct PressMemory {
    UI_TIME time{UI_TIME::kNoTime};
    bool set = false;
};
PressMemory titlePress;
PressMemory systemPress;

// ---- Menus --------------------------------------------------------------------------------------

UI_WINDOW* MakeMenu() {
    if (systemMenuHooks.makeMenu) return systemMenuHooks.makeMenu();
    NoteNotBuilt("pop-up menus are not built yet: the system menu is the frame's plain menu");
    return new (ToolkitHeap()) FrameMenu();
}

UI_OBJECT* MakeItem(const char* text, int entryFlags) {
    if (systemMenuHooks.makeItem) return systemMenuHooks.makeItem(text, entryFlags);
    return new (ToolkitHeap()) FrameMenuItem(text, entryFlags);
}

UI_WINDOW* genericMenus[2] = {nullptr, nullptr};  // top-level, child
int genericUses[2] = {0, 0};

UI_WINDOW* BuildGenericMenu() {
    UI_WINDOW* menu = MakeMenu();
    static constexpr struct {
        const char* text;
        int flags;
    } kEntries[] = {
        {"&Restore", MNF_RESTORE},   {"&Move", MNF_MOVE},         {"&Size", MNF_SIZE},
        {"Mi&nimize", MNF_MINIMIZE}, {"Ma&ximize", MNF_MAXIMIZE}, {nullptr, MNF_SEPARATOR},
        {"&Close", MNF_CLOSE},
    };
    for (const auto& entry : kEntries) menu->AddObject(MakeItem(entry.text, entry.flags));
    return menu;
}

// Takes a menu off the screen (it is kept: menus are not deleted by the window manager).
void TakeDown(UI_WINDOW* menu) {
    UI_WINDOW* manager = Manager();
    if (menu && manager && manager->Holds(menu))
        manager->Event(
            UI_EVENT(S_SUBTRACT_OBJECT, 0, static_cast<void*>(static_cast<UI_OBJECT*>(menu))));
}

bool HasSupport(UI_WINDOW* window, std::int16_t numberID) {
    for (UI_NODE* n = window->Support().First(); n; n = n->Next())
        if (static_cast<UI_OBJECT*>(n)->NumberID() == numberID) return true;
    return false;
}

}  // namespace

const std::uint8_t* FrameGlyphData(FrameGlyph glyph) { return Template(glyph); }

int FrameGlyphBytes(FrameGlyph glyph) {
    const std::uint8_t* t = Template(glyph);
    return 2 + t[0] * t[1];
}

// ---- FrameMenu ----------------------------------------------------------------------------------

FrameMenu::FrameMenu()
    : UI_WINDOW(0, 0, 0, 0, OF_BORDER, AF_TOP_LEVEL | AF_KEEP | AF_PLAIN_HOT_KEYS) {
    const std::int16_t chain[5] = {ID_POP_UP_MENU, ID_MENU, ID_WINDOW, ID_WINDOW_OBJECT,
                                   ID_WINDOW_OBJECT};
    std::copy(chain, chain + 5, typeIDs);
    numberID = ID_POP_UP_MENU;
    wnFlags = WF_DRAG_SELECT;
}

int FrameMenu::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_POP_UP_MENU);
    if ((code == S_CREATE || code == S_SIZE) && displayObject) {
        // One column: as wide as the widest entry, as high as all of them, inside the border.
        int width = 0;
        int height = 0;
        for (UI_OBJECT* item = First(); item; item = static_cast<UI_OBJECT*>(item->Next())) {
            width = std::max(width, item->relative.Width());
            height += item->relative.Height();
        }
        relative.right = relative.left + width + 1;
        relative.bottom = relative.top + height + 1;
        const int overRight = relative.right - (displayObject->width - 1);
        if (overRight > 0) {
            relative.left -= overRight;
            relative.right -= overRight;
        }
        const int overBottom = relative.bottom - (displayObject->height - 1);
        if (overBottom > 0) {
            relative.top -= overBottom;
            relative.bottom -= overBottom;
        }
        int y = 0;
        for (UI_OBJECT* item = First(); item; item = static_cast<UI_OBJECT*>(item->Next())) {
            const int h = item->relative.Height();
            item->relative = Region{0, y, width - 1, y + h - 1};
            y += h;
        }
    }
    return UI_WINDOW::Event(event);
}

FrameMenuItem::FrameMenuItem(const char* text, int flags)
    : UI_BUTTON(0, 0, 0, text, BTF_NO_SHADOW | BTF_NO_TOGGLE, 0, nullptr, 0), entryFlags(flags) {
    const std::int16_t chain[5] = {ID_MENU_ITEM, ID_BUTTON, ID_WINDOW_OBJECT, ID_WINDOW_OBJECT,
                                   ID_WINDOW_OBJECT};
    std::copy(chain, chain + 5, typeIDs);
    numberID = ID_MENU_ITEM;
    extendedFlags = uibEnterSelect;
    if (!text || !*text) entryFlags = MNF_SEPARATOR;
    static constexpr struct {
        int flag;
        std::int32_t userData;
        std::int32_t command;
    } kCommands[] = {
        {MNF_RESTORE, kRestoreEntry, S_RESTORE},
        {MNF_MOVE, kMoveEntry, L_MOVE},
        {MNF_SIZE, kSizeEntry, L_SIZE},
        {MNF_MINIMIZE, kMinimizeEntry, S_MINIMIZE},
        {MNF_MAXIMIZE, kMaximizeEntry, S_MAXIMIZE},
        {MNF_CLOSE, kCloseEntry, S_CLOSE},
    };
    for (const auto& c : kCommands)
        if (entryFlags & c.flag) {
            userData = c.userData;
            value = c.command;
            break;
        }
    if ((entryFlags & 0xFF) != 0 && (entryFlags & 0xFF) != MNF_SEPARATOR) {
        btFlags |= BTF_SEND_MESSAGE;
        UI_BUTTON::Information(I_CHANGED_FLAGS, nullptr, 0);
    }
    if (entryFlags == MNF_SEPARATOR) {
        woFlags |= OF_DISABLED;
        woAdvancedFlags |= AF_NEVER_CURRENT;
    }
}

int FrameMenuItem::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_MENU_ITEM);
    if (code != S_INITIALIZE) return UI_BUTTON::Event(event);
    const int answer = UI_BUTTON::Event(event);
    if (UI_DISPLAY* display = displayObject) {
        const int width =
            entryFlags == MNF_SEPARATOR ? 0 : display->TextWidth(text, screenID, font);
        const int height = entryFlags == MNF_SEPARATOR ? 4 : LineHeight();
        relative = Region{0, 0, width + 2 * display->cellWidth - 1, height - 1};
    }
    return answer;
}

// ---- UI_BORDER ----------------------------------------------------------------------------------

UI_BORDER::UI_BORDER(int width_)
    : UI_OBJECT(0, 0, 0, 0, OF_SUPPORT | OF_FILL, AF_FRAME | AF_NEVER_CURRENT),
      width(static_cast<std::int16_t>(width_)) {
    InstallControlHooks();
    UI_BORDER::Information(I_INITIALIZE, nullptr, 0);
}

void* UI_BORDER::Information(int request, void* data, std::int16_t typeID) {
    if (request == I_INITIALIZE) {
        SetIdentity(this, ID_BORDER, false, 0xFFFF, "NUMID_BORDER");
        return data;
    }
    return UI_OBJECT::Information(request, data, typeID == 0 ? ID_BORDER : typeID);
}

int UI_BORDER::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_BORDER);
    UI_WINDOW* window = parent;
    switch (code) {
    case S_INITIALIZE: {
        const int answer = UI_OBJECT::Event(event);
        relative =
            Region{kFrameBorderWidth, kFrameBorderWidth, kFrameBorderWidth, kFrameBorderWidth};
        return answer;
    }
    case S_CREATE:
    case S_MOVE:
    case S_SIZE: {
        const int answer = UI_OBJECT::Event(event);
        // The border's region is the inner edge of the frame.
        if (IsMaximizedChild(window))
            screenRegion.Grow();
        else
            screenRegion.Shrink(kFrameBorderWidth - 1);
        return answer;
    }
    case S_DISPLAY_ACTIVE:
    case S_DISPLAY_INACTIVE: {
        UI_EVENT copy = event;
        copy.type = code;
        // A document child drawn inactive while its frame is current shows active when it is
        // the front child.
        if (code == S_DISPLAY_INACTIVE && window && (window->woAdvancedFlags & AF_DOCUMENT) &&
            window->parent && (window->parent->woStatus & OS_CURRENT)) {
            auto* following = static_cast<UI_OBJECT*>(window->Next());
            if (!following || !(following->woAdvancedFlags & AF_DOCUMENT))
                copy.type = S_DISPLAY_ACTIVE;
        }
        const int answer = UI_OBJECT::Event(copy);
        if (window && window->screenRegion.Overlaps(event.GetRegion())) woStatus |= OS_REDRAW;
        if (woStatus & OS_REDRAW) {
            DrawItem(copy, code);
            woStatus &= ~OS_REDRAW;
        }
        return answer;
    }
    case L_VIEW:
    case L_BEGIN_SELECT: {
        const bool sizeable = window && !(window->woAdvancedFlags & AF_NO_SIZE) &&
                              !(window->woStatus & (OS_MAXIMIZED | OS_MINIMIZED));
        if (!sizeable) {
            if (eventManager) eventManager->DeviceEvent(E_MOUSE, DC_CARET_INSERT);
            return code;
        }
        Region inner = screenRegion;
        inner.Shrink(displayObject ? displayObject->cellHeight : 1);
        const int x = event.Position().x;
        const int y = event.Position().y;
        std::uint16_t edges = 0;
        if (x <= inner.left)
            edges |= EDGE_LEFT;
        else if (x >= inner.right)
            edges |= EDGE_RIGHT;
        if (y <= inner.top)
            edges |= EDGE_TOP;
        else if (y >= inner.bottom)
            edges |= EDGE_BOTTOM;
        if (code == L_BEGIN_SELECT) {
            UI_EVENT size(L_SIZE, edges);
            size.data.position = event.Position();
            window->Event(size);
            return code;
        }
        int image = 1296;  // arrow
        const bool left = edges & EDGE_LEFT, right = edges & EDGE_RIGHT;
        const bool top = edges & EDGE_TOP, bottom = edges & EDGE_BOTTOM;
        if ((left && top) || (right && bottom))
            image = 1302;
        else if ((left && bottom) || (right && top))
            image = 1303;
        else if (left || right)
            image = 1300;
        else if (top || bottom)
            image = 1301;
        if (eventManager) eventManager->DeviceEvent(E_MOUSE, image);
        return code;
    }
    default: return UI_OBJECT::Event(event);
    }
}

int UI_BORDER::DrawItem(const UI_EVENT& /*event*/, int code) {
    UI_DISPLAY* display = displayObject;
    UI_WINDOW* window = parent;
    if (!display || !window || screenID == 0 || IsMaximizedChild(window)) return code;
    Region outer = window->screenRegion;
    const Region inner = screenRegion;
    const UI_PALETTE* outline = LogicalPalette(code, ID_OUTLINE);
    display->Rectangle(screenID, outer, outline, 1, false, false, &clip);
    display->Rectangle(screenID, inner, outline, 1, false, false, &clip);
    outer.Shrink(1);
    if (code == S_DISPLAY_ACTIVE && (window->woAdvancedFlags & AF_FRAME_COLOUR)) {
        std::int16_t ids[5];
        SearchIds(typeIDs, ID_BORDER, ids);
        palette = MapTableFind(paletteMap ? paletteMap : paletteMapTable, PM_FRAME, ids);
    }
    display->Rectangle(screenID, outer.left, outer.top, outer.right, inner.top - 1, palette, 0,
                       true, false, &clip);
    display->Rectangle(screenID, outer.left, inner.bottom + 1, outer.right, outer.bottom, palette,
                       0, true, false, &clip);
    display->Rectangle(screenID, outer.left, inner.top, inner.left - 1, inner.bottom, palette, 0,
                       true, false, &clip);
    display->Rectangle(screenID, inner.right + 1, inner.top, outer.right, inner.bottom, palette, 0,
                       true, false, &clip);
    if (!(window->woAdvancedFlags & AF_NO_SIZE)) {
        // Lines that mark off the corners: a press there sizes two edges at once.
        outer.Grow();
        const int h = display->cellHeight;
        display->Rectangle(screenID, inner.left + h, outer.top, inner.right - h, inner.top, outline,
                           1, false, false, &clip);
        display->Rectangle(screenID, inner.left + h, inner.bottom, inner.right - h, outer.bottom,
                           outline, 1, false, false, &clip);
        display->Rectangle(screenID, outer.left, inner.top + h, inner.left, inner.bottom - h,
                           outline, 1, false, false, &clip);
        display->Rectangle(screenID, inner.right, inner.top + h, outer.right, inner.bottom - h,
                           outline, 1, false, false, &clip);
    }
    return code;
}

// ---- UI_TITLE -----------------------------------------------------------------------------------

void UI_TITLE::ResetPressMemory() { titlePress = PressMemory{}; }

UI_TITLE::UI_TITLE(const char* newText, std::uint16_t objectFlags)
    : UI_BUTTON(0, 0, 0, newText, BTF_NO_TOGGLE | BTF_DOWN_CLICK | BTF_NO_SHADOW,
                static_cast<std::uint16_t>(objectFlags | OF_SUPPORT | OF_FILL | OF_BORDER), nullptr,
                0) {
    UI_TITLE::Information(I_INITIALIZE, nullptr, 0);
}

void UI_TITLE::SetText(const char* newText) {
    AssignText(newText);
    if (parent && parent->screenID != 0) Event(UI_EVENT(S_REDISPLAY, 0));
}

void* UI_TITLE::Information(int request, void* data, std::int16_t typeID) {
    switch (request) {
    case I_INITIALIZE:
        SetIdentity(this, ID_TITLE, true, 0xFFFB, "NUMID_TITLE");
        HotKeyFromText(text);
        font = 0x1002;
        depth = 0;
        return data;
    case I_GET_TEXT:
    case I_SET_TEXT:
    case I_COPY_TEXT: return TextRequest(*this, request, data);
    default: return UI_BUTTON::Information(request, data, typeID == 0 ? ID_TITLE : typeID);
    }
}

int UI_TITLE::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_TITLE);
    UI_WINDOW* window = parent;
    switch (code) {
    case S_INITIALIZE: {
        const int answer = UI_OBJECT::Event(event);
        if (UI_DISPLAY* display = displayObject)
            relative = Region{0, 0, display->TextWidth(text, screenID, 1) + 21, LineHeight() - 1};
        return answer;
    }
    case S_CREATE:
    case S_MOVE:
    case S_SIZE: {
        value = (window && (window->woStatus & OS_MAXIMIZED)) ? S_RESTORE : S_MAXIMIZE;
        const int answer = UI_OBJECT::Event(event);
        screenRegion.left -= 1;
        screenRegion.right += 1;
        screenRegion.top -= 1;
        screenRegion.bottom = screenRegion.top + LineHeight();
        return answer;
    }
    case S_REDISPLAY:
    case S_DISPLAY_ACTIVE:
    case S_DISPLAY_INACTIVE: {
        int answer = code;
        if (code != S_REDISPLAY) answer = UI_OBJECT::Event(event);
        if ((code == S_REDISPLAY || (woStatus & OS_REDRAW)) && screenID != 0) {
            Region region = screenRegion;
            if (woFlags & OF_BORDER) DrawBorder(screenID, region, false, code);
            DrawText(screenID, region, text, palette, true, code);
            woStatus &= ~OS_REDRAW;
        }
        return answer;
    }
    case L_BEGIN_SELECT: {
        const UI_TIME now;
        const std::int32_t elapsed =
            titlePress.set ? std::abs(now.Difference(titlePress.time)) : kDoubleClickInterval + 1;
        if (window) {
            if (elapsed > kDoubleClickInterval && !(window->woAdvancedFlags & AF_NO_MOVE) &&
                !(window->woStatus & OS_MAXIMIZED)) {
                UI_EVENT move(L_MOVE, 1);
                move.data.position = event.Position();
                window->Event(move);
            } else if (!(window->woAdvancedFlags & AF_NO_SIZE) && elapsed < kDoubleClickInterval &&
                       eventManager) {
                eventManager->Put(
                    UI_EVENT(value, 0, static_cast<void*>(static_cast<UI_OBJECT*>(window))), Q_END);
            }
        }
        titlePress.time = now;
        titlePress.set = true;
        return code;
    }
    default: return UI_BUTTON::Event(event);
    }
}

// ---- UI_SYSTEM_BUTTON ---------------------------------------------------------------------------

void UI_SYSTEM_BUTTON::ResetPressMemory() { systemPress = PressMemory{}; }

UI_WINDOW* UI_SYSTEM_BUTTON::GenericMenu(bool child) { return genericMenus[child ? 1 : 0]; }
int UI_SYSTEM_BUTTON::GenericMenuUses(bool child) { return genericUses[child ? 1 : 0]; }

UI_SYSTEM_BUTTON::UI_SYSTEM_BUTTON(std::uint16_t systemFlags)
    : UI_BUTTON(0, 0, 0, nullptr, BTF_STATIC_BITMAP, OF_SUPPORT | OF_FILL | OF_BORDER | OF_CENTRED,
                nullptr, 0),
      syFlags(systemFlags) {
    menu_ = MakeMenu();
    UI_SYSTEM_BUTTON::Information(I_INITIALIZE, nullptr, 0);
}

UI_SYSTEM_BUTTON::~UI_SYSTEM_BUTTON() {
    ReleaseGeneric();
    TakeDown(menu_);
    if (menu_ && menu_->parent == parent) menu_->parent = nullptr;
    delete menu_;
    menu_ = nullptr;
    bitmapArray = nullptr;  // the glyphs are static
    DropText();
}

void UI_SYSTEM_BUTTON::ReleaseGeneric() {
    if (heldKind_ < 0) return;
    const int kind = heldKind_;
    heldKind_ = -1;
    UI_WINDOW*& menu = genericMenus[kind];
    if (menu && menu->parent == parent && !(Manager() && Manager()->Holds(menu)))
        menu->parent = nullptr;
    if (--genericUses[kind] > 0) return;
    genericUses[kind] = 0;
    TakeDown(menu);
    delete menu;
    menu = nullptr;
}

void* UI_SYSTEM_BUTTON::Information(int request, void* data, std::int16_t typeID) {
    switch (request) {
    case I_INITIALIZE:
        SetIdentity(this, ID_SYSTEM_BUTTON, true, 0xFFFC, "NUMID_SYSTEM");
        hotKey = 254;
        depth = 1;
        return data;
    case I_FIND_USER_DATA:
    case I_FIND_STRING_ID:
        if (void* found = UI_OBJECT::Information(request, data, typeID)) return found;
        return menu_ ? menu_->Information(request, data, 0) : nullptr;
    case I_GET_FLAGS:
    case I_SET_FLAGS:
    case I_CLEAR_FLAGS:
        if (typeID != 0 && typeID != ID_SYSTEM_BUTTON) break;
        if (request == I_GET_FLAGS) {
            if (!data) return &syFlags;
            *static_cast<std::uint16_t*>(data) = syFlags;
        } else if (data) {
            const std::uint16_t bits = *static_cast<std::uint16_t*>(data);
            if (request == I_SET_FLAGS)
                syFlags |= bits;
            else
                syFlags &= static_cast<std::uint16_t>(~bits);
        }
        return data;
    case 128:
    case 129: return menu_ ? menu_->Information(request, data, typeID) : nullptr;
    default: break;
    }
    return UI_BUTTON::Information(request, data, typeID == 0 ? ID_SYSTEM_BUTTON : typeID);
}

int UI_SYSTEM_BUTTON::Event(const UI_EVENT& event) {
    if (!systemPress.set) {
        systemPress.time.SetNow();
        systemPress.set = true;
    }
    const int code = LogicalEvent(event, ID_SYSTEM_BUTTON);
    UI_WINDOW* window = parent;
    switch (code) {
    case S_INITIALIZE: {
        if ((syFlags & SYF_GENERIC) && heldKind_ < 0) {
            const int kind =
                (window && (window->woAdvancedFlags & AF_DOCUMENT) && window->parent) ? 1 : 0;
            heldKind_ = kind;
            ++genericUses[kind];
            if (!genericMenus[kind]) genericMenus[kind] = BuildGenericMenu();
        }
        const int answer = UI_BUTTON::Event(event);
        const int side = LineHeight() - 1;
        relative = Region{0, 0, side, side};
        return answer;
    }
    case S_DEINITIALIZE: ReleaseGeneric(); return UI_BUTTON::Event(event);
    case S_CREATE:
    case S_MOVE:
    case S_SIZE: {
        const int answer = UI_OBJECT::Event(event);
        DropText();
        ShowGlyph(this, FrameGlyph::System);
        screenRegion.top -= 1;
        screenRegion.left -= 1;
        screenRegion.right = screenRegion.left + LineHeight();
        screenRegion.bottom = screenRegion.top + LineHeight();
        return answer;
    }
    case S_DISPLAY_ACTIVE:
    case S_DISPLAY_INACTIVE: return DrawFrameButton(this, event, code, UI_OBJECT::Event(event));
    case S_ADD_OBJECT:
    case S_SUBTRACT_OBJECT: return menu_ ? menu_->Event(event) : code;
    case S_RESET_DISPLAY: {
        const int answer = UI_BUTTON::Event(event);
        if (menu_) menu_->Event(event);
        return answer;
    }
    case L_BEGIN_SELECT: {
        const UI_TIME now;
        if (std::abs(now.Difference(systemPress.time)) < kDoubleClickInterval) {
            // A double click closes the window once the button is released.
            TakeEventsUntilRelease(this, ID_SYSTEM_BUTTON, [](const UI_EVENT&) {});
            if (window && window->parent && (window->woAdvancedFlags & AF_DOCUMENT)) {
                if (UI_WINDOW* manager = Manager()) manager->Event(UI_EVENT(S_CLOSE_TEMPORARY, 0));
                if (eventManager) eventManager->Put(UI_EVENT(S_MDICHILD_EVENT + S_CLOSE, 0), Q_END);
            } else if (eventManager) {
                eventManager->Put(UI_EVENT(S_CLOSE, 0), Q_END);
            }
            return code;
        }
        systemPress.time = now;
        return OpenMenu(event, code);
    }
    case L_SELECT: return OpenMenu(event, code);
    default: return UI_BUTTON::Event(event);
    }
}

int UI_SYSTEM_BUTTON::OpenMenu(const UI_EVENT& event, int code) {
    const bool generic = (syFlags & SYF_GENERIC) != 0;
    if (!generic && (!menu_ || !menu_->First())) return UI_BUTTON::Event(event);
    UI_WINDOW* window = parent;
    UI_WINDOW* menu = generic ? genericMenus[heldKind_ < 0 ? 0 : heldKind_] : menu_;
    UI_WINDOW* manager = Manager();
    if (!menu || !window) return code;
    if (manager && manager->Holds(menu)) return code;

    // The menu opens under the button (under the icon of a minimized window). Its region is in
    // pixels from here on. Its parent is the button's window: a window object's parent is a
    // window, and the window is where the menu's commands go.
    menu->parent = window;
    menu->RegionConvert(menu->relative, true);
    const bool minimized = (window->woStatus & OS_MINIMIZED) != 0;
    const int left = minimized ? window->screenRegion.left : screenRegion.left;
    const int top = minimized ? window->screenRegion.bottom : screenRegion.bottom;
    menu->relative =
        Region{left, top, left + menu->relative.Width() - 1, top + menu->relative.Height() - 1};
    menu->screenRegion = menu->relative;

    if (UI_OBJECT* current = menu->Current()) {
        current->woStatus &= ~OS_CURRENT;
        menu->SetCurrent(nullptr);
    }
    const bool sized = (window->woStatus & (OS_MINIMIZED | OS_MAXIMIZED)) != 0;
    const bool maximized = (window->woStatus & OS_MAXIMIZED) != 0;
    const std::uint16_t advanced = window->woAdvancedFlags;
    for (UI_OBJECT* item = menu->First(); item; item = static_cast<UI_OBJECT*>(item->Next())) {
        bool enabled;
        switch (item->UserData()) {
        case kRestoreEntry: enabled = sized; break;
        case kMoveEntry: enabled = !(advanced & AF_NO_MOVE) && !maximized; break;
        case kSizeEntry: enabled = !(advanced & AF_NO_SIZE) && !sized; break;
        case kMaximizeEntry: enabled = !sized && HasSupport(window, ID_MAXIMIZE_BUTTON); break;
        case kMinimizeEntry: enabled = !sized && HasSupport(window, ID_MINIMIZE_BUTTON); break;
        case kCloseEntry:
            enabled = !(window->parent && !(advanced & AF_DOCUMENT)) && !(advanced & AF_NO_CLOSE);
            break;
        default: continue;
        }
        if (enabled)
            item->woFlags &= ~OF_DISABLED;
        else
            item->woFlags |= OF_DISABLED;
    }
    if (!menu->Current())
        for (UI_OBJECT* item = menu->First(); item; item = static_cast<UI_OBJECT*>(item->Next()))
            if (!(item->woFlags & OF_DISABLED)) {
                menu->MarkCurrent(item);
                break;
            }

    if (manager)
        manager->Event(
            UI_EVENT(S_ADD_OBJECT, 0, static_cast<void*>(static_cast<UI_OBJECT*>(menu))));
    else
        NoteNotBuilt("there is no window manager: the system menu is not shown");
    return code;
}

// ---- UI_MINIMIZE_BUTTON, UI_MAXIMIZE_BUTTON -----------------------------------------------------

FrameSizeButton::FrameSizeButton(std::int16_t typeID, std::int32_t command)
    : UI_BUTTON(0, 0, 0, nullptr, BTF_STATIC_BITMAP | BTF_SEND_MESSAGE | BTF_NO_TOGGLE,
                OF_SUPPORT | OF_FILL | OF_BORDER | OF_CENTRED, nullptr, command),
      kind_(typeID),
      command_(command) {
    FrameSizeButton::Information(I_INITIALIZE, nullptr, 0);
}

UI_MINIMIZE_BUTTON::UI_MINIMIZE_BUTTON() : FrameSizeButton(ID_MINIMIZE_BUTTON, S_MINIMIZE) {}
UI_MAXIMIZE_BUTTON::UI_MAXIMIZE_BUTTON() : FrameSizeButton(ID_MAXIMIZE_BUTTON, S_MAXIMIZE) {}

void* FrameSizeButton::Information(int request, void* data, std::int16_t typeID) {
    if (request == I_INITIALIZE) {
        const bool minimize = kind_ == ID_MINIMIZE_BUTTON;
        SetIdentity(this, kind_, true, minimize ? 0xFFFD : 0xFFFE,
                    minimize ? "NUMID_MINIMIZE" : "NUMID_MAXIMIZE");
        btFlags |= BTF_SEND_MESSAGE | BTF_NO_TOGGLE;
        hotKey = minimize ? 253 : 252;
        depth = 1;
        return data;
    }
    return UI_BUTTON::Information(request, data, typeID == 0 ? kind_ : typeID);
}

int FrameSizeButton::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, kind_);
    UI_WINDOW* window = parent;
    const bool minimize = kind_ == ID_MINIMIZE_BUTTON;
    if (minimize && window && (window->woStatus & OS_MAXIMIZED) &&
        (code == L_BEGIN_SELECT || code == L_CONTINUE_SELECT || code == L_END_SELECT))
        return S_UNKNOWN;
    switch (code) {
    case S_INITIALIZE: {
        const int answer = UI_BUTTON::Event(event);
        const int side = LineHeight();
        relative = Region{0, 0, side - 1, side - 1};
        return answer;
    }
    case S_CREATE:
    case S_MOVE:
    case S_SIZE: {
        const bool on = window && (window->woStatus & (minimize ? OS_MINIMIZED : OS_MAXIMIZED));
        if (on) {
            woStatus |= OS_SELECTED;
            value = S_RESTORE;
        } else {
            woStatus &= ~OS_SELECTED;
            value = command_;
        }
        const int answer = UI_OBJECT::Event(event);
        DropText();
        ShowGlyph(this, on         ? FrameGlyph::Restore
                        : minimize ? FrameGlyph::Minimize
                                   : FrameGlyph::Maximize);
        screenRegion.top -= 1;
        screenRegion.right += 1;
        screenRegion.bottom = screenRegion.top + LineHeight();
        screenRegion.left = screenRegion.right - LineHeight();
        return answer;
    }
    case S_DISPLAY_ACTIVE:
    case S_DISPLAY_INACTIVE: return DrawFrameButton(this, event, code, UI_OBJECT::Event(event));
    case L_BEGIN_SELECT: {
        // The button keeps the pointer until the release, which selects it and so posts the
        // command for the window.
        const int answer = UI_BUTTON::Event(event);
        TakeEventsUntilRelease(this, kind_,
                               [this](const UI_EVENT& next) { UI_BUTTON::Event(next); });
        return answer;
    }
    default: return UI_BUTTON::Event(event);
    }
}
