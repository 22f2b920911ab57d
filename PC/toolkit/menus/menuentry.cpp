#include "PC/toolkit/menus/menuentry.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "PC/toolkit/boxes/buttonimages.h"
#include "PC/toolkit/manager/bindings.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "System/action.h"

namespace {

// The entry flags of the window-control entries, in the order they are looked at, with the
// user-data word and the command each gives its entry.
struct WindowControl {
    int flag;
    std::int32_t userData;
    std::int32_t command;  // 0: no command of its own
};
constexpr WindowControl kWindowControls[] = {
    {MNF_RESTORE, kRestoreEntry, S_RESTORE},
    {MNF_MOVE, kMoveEntry, L_MOVE},
    {MNF_SIZE, kSizeEntry, L_SIZE},
    {MNF_MINIMIZE, kMinimizeEntry, S_MINIMIZE},
    {MNF_MAXIMIZE, kMaximizeEntry, S_MAXIMIZE},
    {MNF_CLOSE, kCloseEntry, S_CLOSE},
    {MNF_SWITCH, kSwitchEntry, 0},
};

// The height of a line of text: one cell without the spacing above and below.
int LineHeight(const UI_DISPLAY* display) {
    return display ? display->cellHeight - display->preSpace - display->postSpace : 1;
}

bool IsUp(const UI_WINDOW* window) { return windowManager && windowManager->IsUp(window); }

// Takes a member menu off the screen before it goes away with its owner.
void TakeDownMember(UI_WINDOW* menu) {
    if (IsUp(menu)) windowManager->Subtract(menu, false, true);
}

// Puts a member menu up at (left, top) in pixels; its current entry loses the current mark so
// that the menu starts on its first selectable entry.
void PutUpMember(UI_POPUP_MENU& menu, UI_WINDOW* owner, int left, int top) {
    menu.parent = owner;
    menu.RegionConvert(menu.relative, true);
    const int width = menu.relative.Width();
    const int height = menu.relative.Height();
    menu.relative = Region{left, top, left + width - 1, top + height - 1};
    if (UI_OBJECT* current = menu.Current()) current->woStatus &= ~OS_CURRENT;
    windowManager->Add(&menu);
}

// ---- The pictures of the entries ----------------------------------------------------------------

constexpr int kCheckWidth = 9;
constexpr int kCheckHeight = 10;
// Rows from the top; a digit string per row would hide the shape, so the pixels are listed.
constexpr std::array<const char*, kCheckHeight> kCheckMark = {
    "........X", "........X", ".......XX", ".......X.", "......XX.",
    ".X....X..", "XXX..XX..", "..XX.X...", "...XXX...", "....X....",
};
constexpr int kArrowWidth = 5;
constexpr int kArrowHeight = 9;
constexpr std::array<const char*, kArrowHeight> kCascadeArrow = {
    "X....", "XX...", "XXX..", "XXXX.", "XXXXX", "XXXX.", "XXX..", "XX...", "X....",
};

// Draws a picture in the palette's foreground; the other pixels take its background.
template <std::size_t Rows>
void DrawPicture(UI_DISPLAY* display, int screen, int left, int top, int width,
                 const std::array<const char*, Rows>& rows, const UI_PALETTE* palette,
                 const Region* clip) {
    std::int8_t pixels[Rows * 16];
    const auto ink = static_cast<std::int8_t>(display->MapColor(palette, true));
    for (std::size_t r = 0; r < Rows; ++r)
        for (int c = 0; c < width; ++c)
            pixels[r * width + c] = rows[r][c] == 'X' ? ink : static_cast<std::int8_t>(-1);
    display->PutImage(screen, left, top, width, static_cast<int>(Rows), pixels, palette, clip,
                      nullptr, nullptr);
}

}  // namespace

// ---- UI_POPUP_ITEM: construction and requests ---------------------------------------------------

UI_POPUP_ITEM::UI_POPUP_ITEM()
    : UI_POPUP_ITEM(nullptr, MNF_SEPARATOR, BTF_NO_SHADOW, 0, nullptr, 0) {}

UI_POPUP_ITEM::UI_POPUP_ITEM(const char* newText, int entryFlags, std::uint16_t flags,
                             std::uint16_t objectFlags, UI_USER_FUNCTION function,
                             std::int32_t value_)
    : UI_POPUP_ITEM(0, 0, 0, newText, entryFlags, flags, objectFlags, function, value_) {}

UI_POPUP_ITEM::UI_POPUP_ITEM(int left, int top, int width, const char* newText, int entryFlags,
                             std::uint16_t flags, std::uint16_t objectFlags,
                             UI_USER_FUNCTION function, std::int32_t value_)
    : UI_BUTTON(left, top, width, newText, flags, objectFlags, function, value_),
      mnFlags(static_cast<std::uint16_t>(entryFlags)),
      menu(0, 0, 0, OF_BORDER, AF_TOP_LEVEL | AF_KEEP) {
    InstallMenuHooks();
    extendedFlags |= uibEnterSelect;
    if (mnFlags & MNF_SELECTED) woStatus |= OS_SELECTED;
    UI_POPUP_ITEM::Information(I_INITIALIZE, nullptr, 0);
}

UI_POPUP_ITEM::~UI_POPUP_ITEM() { TakeDownMember(&menu); }

std::string UI_POPUP_ITEM::Label() const {
    if (!text) return {};
    const char* tab = std::strchr(text, '\t');
    return tab ? std::string(text, static_cast<std::size_t>(tab - text)) : std::string(text);
}

std::string UI_POPUP_ITEM::Accelerator() const {
    const char* tab = text ? std::strchr(text, '\t') : nullptr;
    return tab ? std::string(tab + 1) : std::string();
}

void UI_POPUP_ITEM::SetUpFromFlags() {
    if (!text || !*text) mnFlags |= MNF_SEPARATOR;
    woFlags &= static_cast<std::uint16_t>(~OF_BORDER);
    btFlags |= BTF_NO_SHADOW;
    const int low = mnFlags & 0xFF;
    if ((low != 0 && low != MNF_SEPARATOR) || (mnFlags & MNF_SEND_MESSAGE)) {
        mnFlags |= MNF_SEND_MESSAGE;
        btFlags |= BTF_SEND_MESSAGE;
    }
    for (const WindowControl& c : kWindowControls)
        if (mnFlags & c.flag) {
            userData = c.userData;
            if (c.command != 0) value = c.command;
            break;
        }
    if (mnFlags & MNF_SEPARATOR) woFlags |= OF_DISABLED;
}

void* UI_POPUP_ITEM::Information(int request, void* data, std::int16_t typeID) {
    switch (request) {
    case I_INITIALIZE: {
        const std::int16_t chain[5] = {ID_POP_UP_ITEM, ID_MENU_ITEM, ID_BUTTON, ID_WINDOW_OBJECT,
                                       ID_WINDOW_OBJECT};
        std::copy(chain, chain + 5, typeIDs);
        numberID = ID_POP_UP_ITEM;
        font = 2 | ((stateWord & OPT_LITERAL_FONT) ? kFontLiteral : 0);
        SetUpFromFlags();
        ChangedButtonFlags(ID_POP_UP_ITEM);
        return data;
    }
    case I_CHANGED_FLAGS: SetUpFromFlags(); return UI_BUTTON::Information(request, data, typeID);
    case I_FIND_USER_DATA:
    case I_FIND_STRING_ID:
        if (void* found = UI_BUTTON::Information(request, data, typeID)) return found;
        return menu.Information(request, data, 0);
    default: return UI_BUTTON::Information(request, data, typeID);
    }
}

// ---- UI_POPUP_ITEM: choosing --------------------------------------------------------------------

bool UI_POPUP_ITEM::MenuIsUp() const {
    if (!windowManager || !parent) return true;
    return windowManager->IsUp(parent->TopWindow());
}

void UI_POPUP_ITEM::OpenCascade() {
    if (!windowManager || !HasCascade() || IsUp(&menu)) return;
    const bool text = displayObject && displayObject->isText;
    if (parent) parent->woStatus &= ~OS_CURRENT;
    PutUpMember(menu, parent, screenRegion.right - (text ? 1 : 8), screenRegion.top - 1);
}

int UI_POPUP_ITEM::UserFunction(const UI_EVENT& event, int code) {
    if (code != L_SELECT) return UI_BUTTON::UserFunction(event, code);
    if (!MenuIsUp()) return S_UNKNOWN;
    if (HasCascade()) {
        OpenCascade();
        return code;
    }
    CloseTemporaryWindows();
    // A check-mark entry that toggles flips also in a menu whose entries share one selection.
    const bool flip = (mnFlags & MNF_CHECK_MARK) && !(btFlags & BTF_NO_TOGGLE) && IsActive() &&
                      parent && !(parent->wnFlags & WF_MULTI_SELECT) && !(woStatus & OS_BUSY);
    if (!flip) return UI_BUTTON::UserFunction(event, code);
    woStatus ^= OS_SELECTED;
    btFlags |= BTF_NO_TOGGLE;
    const int answer = UI_BUTTON::UserFunction(event, code);
    btFlags &= static_cast<std::uint16_t>(~BTF_NO_TOGGLE);
    return answer;
}

int UI_POPUP_ITEM::Arrow(int code) {
    if (!MenuIsUp()) return S_UNKNOWN;
    if (code == L_RIGHT && HasCascade()) {
        OpenCascade();
        return code;
    }
    if (code == L_LEFT && parent && parent->parent && parent->parent->IsA(ID_POP_UP_MENU)) {
        // In a cascading menu Left goes back to the menu it came from.
        if (windowManager) windowManager->Event(UI_EVENT(S_CLOSE_TEMPORARY, 0));
        return code;
    }
    if (!MenuBelongsToMenuBar(parent)) return S_UNKNOWN;
    CloseTemporaryWindows();
    PostMenuBarMove(code);
    return code;
}

// ---- UI_POPUP_ITEM: events and drawing ----------------------------------------------------------

void UI_POPUP_ITEM::Measure() {
    UI_DISPLAY* display = displayObject;
    if (!display) return;
    if (mnFlags & MNF_SEPARATOR) {
        woFlags |= OF_DISABLED;
        relative.right = relative.left - 1;
        relative.bottom = relative.top + display->cellHeight / 4 - 1;
        return;
    }
    const std::string label = Label();
    int width = display->TextWidth(label.c_str(), screenID, font);
    int height;
    if (display->isText) {
        width += 2 + (HasCascade() ? 4 : 0);
        height = LineHeight(display);
    } else {
        if (text && std::strchr(text, '\t')) width += display->TextWidth("XX", screenID, font);
        width += (mnFlags & MNF_NO_CHECK_COLUMN) ? 9 : display->cellHeight;
        if (HasCascade()) width += display->cellHeight;
        const int h = display->TextHeight(label.c_str(), screenID, font);
        const int fontNumber = FontNumber(font);
        height = h + (fontNumber == 1 ? 7 : fontNumber == 2 ? 6 : h < 9 ? 4 : 6);
    }
    relative.right = relative.left + width - 1;
    relative.bottom = relative.top + height - 1;
}

int UI_POPUP_ITEM::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_POP_UP_ITEM);
    switch (code) {
    case S_INITIALIZE: {
        const int answer = UI_BUTTON::Event(event);
        SetUpFromFlags();
        Measure();
        return answer;
    }
    case L_CONTINUE_SELECT:
        if (!IsUp(&menu)) {
            // Dragging onto an entry presses it.
            UI_EVENT press = event;
            press.type = L_BEGIN_SELECT;
            return UI_BUTTON::Event(press);
        }
        return UI_BUTTON::Event(event);
    case L_LEFT:
    case L_RIGHT: return Arrow(code);
    case S_CURRENT: {
        const int answer = UI_BUTTON::Event(event);
        // A disabled entry does not stay the current one.
        if ((woFlags & OF_DISABLED) && parent && parent->Current() == this && !movingOn_) {
            movingOn_ = true;
            parent->Event(UI_EVENT(L_DOWN, 0));
            movingOn_ = false;
        }
        return answer;
    }
    case msgUpdate: {
        const int answer = UI_BUTTON::Event(event);
        if (IsUp(&menu)) menu.Event(event);
        return answer;
    }
    default: return UI_BUTTON::Event(event);
    }
}

int UI_POPUP_ITEM::DrawItem(const UI_EVENT& /*event*/, int code) {
    UI_DISPLAY* display = displayObject;
    if (!display || screenID == 0) return code;
    const int screen = screenID;
    Region region = screenRegion;
    display->LockRegion(screen, region);

    if (mnFlags & MNF_SEPARATOR) {
        const int y = (region.top + region.bottom) / 2;
        display->Line(screen, region.left, y, region.right, y,
                      LogicalPalette(S_DISPLAY_ACTIVE, ID_OUTLINE), 1, false, &clip);
        display->ReleaseRegion(screen);
        return code;
    }

    palette = LogicalPalette(code, 0);
    display->Rectangle(screen, region, palette, 0, true, false, &clip);
    const bool checked = (mnFlags & MNF_CHECK_MARK) && (woStatus & OS_SELECTED);
    if (display->isText) {
        if (checked)
            display->DrawText(screen, region.left, region.top, "*", palette, -1, false, false,
                              &clip, font);
        if (HasCascade()) {
            const char mark[2] = {0x10, 0};
            display->DrawText(screen, region.right, region.top, mark, palette, -1, false, false,
                              &clip, font);
        }
        region.left += 1;
    } else {
        region.left += 4;
        if (!(mnFlags & MNF_NO_CHECK_COLUMN)) {
            if (checked)
                DrawPicture(display, screen, region.left,
                            region.top + (region.Height() - kCheckHeight) / 2, kCheckWidth,
                            kCheckMark, palette, &clip);
            region.left += 2 * display->cellWidth;
        }
        if (HasCascade())
            DrawPicture(display, screen, screenRegion.right - 8 - (kArrowWidth - 1),
                        region.top + (region.Height() - kArrowHeight) / 2, kArrowWidth,
                        kCascadeArrow, palette, &clip);
    }

    const std::string label = Label();
    Region labelArea = region;
    DrawText(screen, labelArea, label.c_str(), palette, false, code);
    const std::string accelerator = Accelerator();
    if (!accelerator.empty()) {
        const auto* owner = dynamic_cast<const UI_POPUP_MENU*>(parent);
        Region acceleratorArea = screenRegion;
        acceleratorArea.left =
            owner ? screenRegion.left + owner->acceleratorColumn
                  : screenRegion.right - display->TextWidth(accelerator.c_str(), screen, font) - 6;
        DrawText(screen, acceleratorArea, accelerator.c_str(), palette, false, code);
    }
    display->ReleaseRegion(screen);
    return code;
}

// ---- UI_PULL_DOWN_ITEM --------------------------------------------------------------------------

UI_PULL_DOWN_ITEM::UI_PULL_DOWN_ITEM(const char* newText, std::uint16_t menuFlags,
                                     UI_USER_FUNCTION function, std::int32_t value_)
    : UI_BUTTON(0, 0, StrLen0(newText), newText, BTF_NO_TOGGLE | BTF_DOWN_CLICK | BTF_NO_SHADOW,
                OF_CENTRED, function, value_),
      menu(0, 0, menuFlags, OF_BORDER, AF_TOP_LEVEL | AF_KEEP) {
    InstallMenuHooks();
    extendedFlags |= uibEnterSelect;
    InitializeItem();
}

UI_PULL_DOWN_ITEM::UI_PULL_DOWN_ITEM(const char* newText, std::uint16_t menuFlags,
                                     const MenuItemSpec* items)
    : UI_PULL_DOWN_ITEM(newText, menuFlags, nullptr, 0) {
    for (const MenuItemSpec* r = items; r && r->text; ++r)
        menu.AddObject(new (ToolkitHeap()) UI_POPUP_ITEM(r->text, r->flags, BTF_NO_SHADOW, 0,
                                                         r->userFunction, r->value));
}

UI_PULL_DOWN_ITEM::~UI_PULL_DOWN_ITEM() { TakeDownMember(&menu); }

void UI_PULL_DOWN_ITEM::InitializeItem() {
    const std::int16_t chain[5] = {ID_PULL_DOWN_ITEM, ID_MENU_ITEM, ID_BUTTON, ID_WINDOW_OBJECT,
                                   ID_WINDOW_OBJECT};
    std::copy(chain, chain + 5, typeIDs);
    numberID = ID_PULL_DOWN_ITEM;
    font = 2 | ((stateWord & OPT_LITERAL_FONT) ? kFontLiteral : 0);
}

void* UI_PULL_DOWN_ITEM::Information(int request, void* data, std::int16_t typeID) {
    switch (request) {
    case I_INITIALIZE: InitializeItem(); return data;
    case I_FIND_USER_DATA:
    case I_FIND_STRING_ID:
        if (void* found = UI_BUTTON::Information(request, data, typeID)) return found;
        return menu.Information(request, data, 0);
    default: return UI_BUTTON::Information(request, data, typeID);
    }
}

void UI_PULL_DOWN_ITEM::OpenMenu() {
    if (!menu.First() || !windowManager || IsUp(&menu)) return;
    // Another entry's menu goes first.
    CloseTemporaryWindows();
    PutUpMember(menu, parent, screenRegion.left, screenRegion.bottom + 1);
}

int UI_PULL_DOWN_ITEM::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_PULL_DOWN_ITEM);
    switch (code) {
    case S_INITIALIZE: {
        woStatus |= OS_DRAW_ON_STATE;
        const int answer = UI_BUTTON::Event(event);
        if (UI_DISPLAY* display = displayObject) {
            relative.right = relative.left + display->TextWidth(text, screenID, font) +
                             2 * display->cellWidth - 1;
            relative.bottom = relative.top + LineHeight(display) - 1;
        }
        return answer;
    }
    case S_RESET_DISPLAY: {
        const int answer = UI_BUTTON::Event(event);
        menu.Event(event);
        return answer;
    }
    case S_ADD_OBJECT:
    case S_SUBTRACT_OBJECT: return menu.Event(event);
    case L_SELECT:
    case L_BEGIN_SELECT:
    case L_CONTINUE_SELECT:
    case L_ENTER: {
        UI_EVENT copy = event;
        // Dragging along the bar presses each entry.
        if (code == L_CONTINUE_SELECT && menu.First() && !IsUp(&menu)) copy.type = L_BEGIN_SELECT;
        const int answer = UI_BUTTON::Event(copy);
        if (answer == L_SELECT) OpenMenu();
        return answer;
    }
    case L_UP:
    case L_DOWN: OpenMenu(); return code;
    default: return UI_BUTTON::Event(event);
    }
}

int UI_PULL_DOWN_ITEM::DrawItem(const UI_EVENT& /*event*/, int code) {
    UI_DISPLAY* display = displayObject;
    if (!display || screenID == 0) return code;
    const int screen = screenID;
    Region region = screenRegion;
    display->LockRegion(screen, region);
    if (woFlags & OF_BORDER) DrawBorder(screen, region, false, code);
    palette = LogicalPalette(code, 0);
    display->Rectangle(screen, region, palette, 0, true, false, &clip);
    if (!display->isText) region.left += 4;
    DrawText(screen, region, text, palette, false, code);
    display->ReleaseRegion(screen);
    return code;
}

// ---- MenuItem -----------------------------------------------------------------------------------

MenuItem::MenuItem(const char* newText, std::int32_t identifier, std::uint32_t flags)
    : UI_POPUP_ITEM(newText, MNF_CHECK_MARK) {
    InitializeMenuItem(nullptr, nullptr, identifier, flags);
}

MenuItem::MenuItem(const char* newText, Action* action, std::int32_t identifier,
                   std::uint32_t flags)
    : UI_POPUP_ITEM(newText, MNF_CHECK_MARK) {
    InitializeMenuItem(action, nullptr, identifier, flags);
}

MenuItem::MenuItem(const char* newText, Action* action, Action* enableCondition,
                   std::int32_t identifier, std::uint32_t flags)
    : UI_POPUP_ITEM(newText, MNF_CHECK_MARK) {
    InitializeMenuItem(action, enableCondition, identifier, flags);
}

MenuItem::MenuItem(const char* newText, MenuFunction function, std::int32_t identifier,
                   std::uint32_t flags)
    : UI_POPUP_ITEM(newText, MNF_CHECK_MARK) {
    // The command runs in a fiber of its own, so that it may show dialogs and wait.
    Action* action = function ? new (ToolkitHeap())
                                    FnAction(FnRef(function), 1, ActionArgs::List(acInt))
                              : nullptr;
    InitializeMenuItem(action, nullptr, identifier, flags);
}

void MenuItem::InitializeMenuItem(Action* action, Action* enableCondition, std::int32_t identifier,
                                  std::uint32_t flags) {
    numberID = idPopUpItem;
    mnFlags |= MNF_CHECK_MARK;
    userData = identifier;
    if (action) BindingsOf(this)->Append(new (ToolkitHeap()) SelectBinding(action));
    if (enableCondition) BindingsOf(this)->AddEnableCondition(enableCondition);
    MenuItem::SetFlags(2);
    if (flags != 0) MenuItem::SetFlags(flags);
    if (enableCondition) DispatchBindings(UI_EVENT(msgUpdate, 1), msgUpdate);
}

void MenuItem::SetFlags(std::uint32_t options) {
    if (options & 1) {
        stateWord = (stateWord | 1u) & ~2u;
        btFlags &= static_cast<std::uint16_t>(~BTF_NO_TOGGLE);
    }
    if (options & 2) {
        stateWord = (stateWord | 2u) & ~1u;
        btFlags |= BTF_NO_TOGGLE;
    }
    if (options & 4) {
        stateWord |= 4u;
        mnFlags |= MNF_SEPARATOR;
    }
    std::uint32_t menuOptions = 0;
    if (options & 16) menuOptions |= 2;
    if (options & 32) menuOptions |= 1;
    if (options & 64) menuOptions |= 4;
    if (options & 128) menuOptions |= 8;
    if (menuOptions) menu.SetWindowFlags(menuOptions);
    UI_OBJECT::SetFlags(options);
}

int MenuItem::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_POP_UP_ITEM);
    switch (code) {
    case S_CURRENT:
    case S_NON_CURRENT:
    case S_DISPLAY_ACTIVE:
    case S_DISPLAY_INACTIVE:
        // The enable condition is looked at again before the entry draws itself.
        DispatchBindings(UI_EVENT(msgUpdate, 1), msgUpdate);
        return UI_POPUP_ITEM::Event(event);
    default: return UI_POPUP_ITEM::Event(event);
    }
}

// ---- MenuSeparator ------------------------------------------------------------------------------

MenuSeparator::MenuSeparator()
    : UI_POPUP_ITEM(nullptr, MNF_SEPARATOR, BTF_NO_SHADOW, 0, nullptr, 0) {}

// ---- PullDownItem -------------------------------------------------------------------------------

PullDownItem::PullDownItem(const char* newText, std::int32_t identifier, std::uint32_t flags)
    : UI_PULL_DOWN_ITEM(newText, 0) {
    InitializePullDown(nullptr, nullptr, identifier, flags);
}

PullDownItem::PullDownItem(const char* newText, Action* action, std::int32_t identifier,
                           std::uint32_t flags)
    : UI_PULL_DOWN_ITEM(newText, 0) {
    InitializePullDown(action, nullptr, identifier, flags);
}

PullDownItem::PullDownItem(const char* newText, Action* action, Action* enableCondition,
                           std::int32_t identifier, std::uint32_t flags)
    : UI_PULL_DOWN_ITEM(newText, 0) {
    InitializePullDown(action, enableCondition, identifier, flags);
}

PullDownItem::PullDownItem(const ButtonImages* images, std::int32_t identifier, std::uint32_t flags)
    : UI_PULL_DOWN_ITEM(nullptr, 0), images_(images) {
    InitializePullDown(nullptr, nullptr, identifier, flags);
}

void PullDownItem::InitializePullDown(Action* action, Action* enableCondition,
                                      std::int32_t identifier, std::uint32_t flags) {
    numberID = idPullDownItem;
    // Press and release are told apart in Event: a menu opens on the press, a command runs on
    // the release.
    btFlags &= static_cast<std::uint16_t>(~BTF_DOWN_CLICK);
    userData = identifier;
    if (action) BindingsOf(this)->Append(new (ToolkitHeap()) SelectBinding(action));
    if (enableCondition) BindingsOf(this)->AddEnableCondition(enableCondition);
    PullDownItem::SetFlags(1 | 32);
    if (flags != 0) PullDownItem::SetFlags(flags);
    if (enableCondition) DispatchBindings(UI_EVENT(msgUpdate, 1), msgUpdate);
}

PullDownItem* PullDownItem::Add(UI_POPUP_ITEM* entry) {
    if (entry) menu.AddObject(entry);
    return this;
}

void PullDownItem::SetFlags(std::uint32_t options) {
    if (options & 1) {
        stateWord = (stateWord | 1u) & ~2u;
        btFlags &= static_cast<std::uint16_t>(~BTF_NO_TOGGLE);
    }
    if (options & 2) {
        stateWord = (stateWord | 2u) & ~1u;
        btFlags |= BTF_NO_TOGGLE;
    }
    std::uint32_t menuOptions = 0;
    if (options & 16) menuOptions |= 2;
    if (options & 32) menuOptions |= 1;
    if (options & 64) menuOptions |= 4;
    if (options & 128) menuOptions |= 8;
    if (menuOptions) menu.SetWindowFlags(menuOptions);
    UI_OBJECT::SetFlags(options);
}

int PullDownItem::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_PULL_DOWN_ITEM);
    switch (code) {
    case S_INITIALIZE: {
        const int answer = UI_PULL_DOWN_ITEM::Event(event);
        if (images_ && displayObject)
            relative.right = relative.left + images_->Width() + 2 * displayObject->cellWidth - 1;
        return answer;
    }
    case S_CURRENT:
    case S_NON_CURRENT:
    case S_DISPLAY_ACTIVE:
    case S_DISPLAY_INACTIVE:
        DispatchBindings(UI_EVENT(msgUpdate, 1), msgUpdate);
        return UI_PULL_DOWN_ITEM::Event(event);
    case msgUpdate: {
        // A refresh re-evaluates the entries of the open menu too.
        const int answer = UI_PULL_DOWN_ITEM::Event(event);
        if (windowManager && windowManager->IsUp(&menu)) menu.Event(event);
        return answer;
    }
    case L_BEGIN_SELECT:
    case L_END_SELECT:
        if ((code == L_BEGIN_SELECT) == (menu.First() != nullptr)) {
            UI_EVENT copy = event;
            copy.type = L_SELECT;
            return UI_PULL_DOWN_ITEM::Event(copy);
        }
        return UI_PULL_DOWN_ITEM::Event(event);
    default: return UI_PULL_DOWN_ITEM::Event(event);
    }
}

int PullDownItem::DrawItem(const UI_EVENT& event, int code) {
    const UI_BITMAP* image =
        images_ ? images_->Pick((woStatus & OS_SELECTED) != 0, code == S_CURRENT,
                                (btStatus & BTS_DEPRESSED) != 0, (woFlags & OF_DISABLED) != 0)
                : nullptr;
    UI_DISPLAY* display = displayObject;
    if (!image || image->Empty() || !display || screenID == 0)
        return UI_PULL_DOWN_ITEM::DrawItem(event, code);
    const int screen = screenID;
    Region region = screenRegion;
    display->LockRegion(screen, region);
    palette = LogicalPalette(code, 0);
    display->Rectangle(screen, region, palette, 0, true, false, &clip);
    display->PutImage(screen, region.left + 4, region.top + (region.Height() - image->height) / 2,
                      image->width, image->height, image->pixels, palette, &clip, nullptr, nullptr);
    display->ReleaseRegion(screen);
    return code;
}
