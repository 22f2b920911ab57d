// Group windows of the dialog controls: the group box with its titled frame, the radio group and
// the row group.
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/manager/bindings.h"

namespace {

// The state-word bit that says a group box has a title (and so a GroupBorder).
constexpr std::uint32_t kTitled = OPT_BORDER;
constexpr int kTopLevelHotKey = 255;  // the group is offered every key first

void SetGroupIdentity(UI_WINDOW* window) {
    window->typeIDs[0] = ID_GROUP;
    window->typeIDs[1] = ID_WINDOW;
    window->numberID = ID_GROUP;
}

}  // namespace

// ---- GroupBox -----------------------------------------------------------------------------------

GroupBox::GroupBox(NoInit) : UI_WINDOW(0, 0, 0, 0, 0, 0) { SetGroupIdentity(this); }

GroupBox::GroupBox(LayoutItem* layout, std::uint32_t options) : GroupBox(NoInit{}) {
    Init(layout, nullptr, nullptr, options);
}
GroupBox::GroupBox(std::uint32_t options) : GroupBox(NoInit{}) {
    Init(nullptr, nullptr, nullptr, options);
}
GroupBox::GroupBox(LayoutItem* layout, const char* title, std::uint32_t options)
    : GroupBox(NoInit{}) {
    Init(layout, title, nullptr, options);
}
GroupBox::GroupBox(const char* title, std::uint32_t options) : GroupBox(NoInit{}) {
    Init(nullptr, title, nullptr, options);
}
GroupBox::GroupBox(LayoutItem* layout, const char* title, Action* action, std::uint32_t options)
    : GroupBox(NoInit{}) {
    Init(layout, title, action, options);
}
GroupBox::GroupBox(const char* title, Action* action, std::uint32_t options) : GroupBox(NoInit{}) {
    Init(nullptr, title, action, options);
}
GroupBox::GroupBox(LayoutItem* layout, Action* action, std::uint32_t options) : GroupBox(NoInit{}) {
    Init(layout, nullptr, action, options);
}
GroupBox::GroupBox(Action* action, std::uint32_t options) : GroupBox(NoInit{}) {
    Init(nullptr, nullptr, action, options);
}

GroupBox::~GroupBox() = default;

void GroupBox::Init(LayoutItem* layoutItem, const char* title, Action* action,
                    std::uint32_t options) {
    if (action) BindingsOf(this)->Append(new (ToolkitHeap()) SelectBinding(action));
    if (HotKeyFromText(title) == 0) hotKey = kTopLevelHotKey;
    SetFlags(WOPT_SINGLE_SELECT | (title ? kTitled : 0));
    if (options) SetFlags(options);
    if (layoutItem)
        SetLayout(layoutItem);
    else if (!Layout() && !(stateWord & OPT_NO_LAYOUT))
        SetLayout(new (ToolkitHeap()) CenteredStackLayout(LS_FIT, LS_FIT, 0));
    if (stateWord & kTitled) AddObject(new (ToolkitHeap()) GroupBorder(title));
}

void GroupBox::SetFlags(std::uint32_t options) {
    SetWindowFlags(options);
    woFlags &= static_cast<std::uint16_t>(~OF_BORDER);
}

int GroupBox::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_GROUP);
    switch (code) {
    case L_UP:
    case L_DOWN: {
        // Arrows move between the group's own children.
        UI_EVENT step = event;
        step.type = code == L_UP ? L_PREVIOUS : L_NEXT;
        step.rawCode = 0;
        return UI_WINDOW::Event(step);
    }
    case L_PREVIOUS:
    case L_NEXT:
        // The tab keys leave the group: the parent moves on.
        return S_UNKNOWN;
    default: return UI_WINDOW::Event(event);
    }
}

GroupBorder* GroupBox::Border() const {
    for (UI_NODE* n = const_cast<GroupBox*>(this)->Support().First(); n; n = n->Next())
        if (static_cast<UI_OBJECT*>(n)->NumberID() == idGroupBorder)
            return static_cast<GroupBorder*>(n);
    return nullptr;
}

void GroupBox::SetTitle(const char* text) {
    GroupBorder* border = Border();
    if (!border) return;
    if (HotKeyFromText(text) == 0) hotKey = kTopLevelHotKey;
    border->SetTitle(text);
}

const char* GroupBox::Title() const {
    const GroupBorder* border = Border();
    return border ? border->title : nullptr;
}

UI_OBJECT* GroupBox::SelectedChild(const UI_WINDOW* window) {
    if (!window) return nullptr;
    for (UI_OBJECT* child = window->First(); child; child = static_cast<UI_OBJECT*>(child->Next()))
        if (child->IsSelected()) return child;
    return nullptr;
}

// ---- RadioGroup ---------------------------------------------------------------------------------

RadioGroup::RadioGroup(LayoutItem* layout, std::uint32_t options) : GroupBox(layout, options) {
    InitRadioGroup(options);
}
RadioGroup::RadioGroup(std::uint32_t options) : GroupBox(options) { InitRadioGroup(options); }
RadioGroup::RadioGroup(LayoutItem* layout, const char* title, std::uint32_t options)
    : GroupBox(layout, title, options) {
    InitRadioGroup(options);
}
RadioGroup::RadioGroup(const char* title, std::uint32_t options) : GroupBox(title, options) {
    InitRadioGroup(options);
}
RadioGroup::RadioGroup(LayoutItem* layout, const char* title, Action* action, std::uint32_t options)
    : GroupBox(layout, title, action, options) {
    InitRadioGroup(options);
}
RadioGroup::RadioGroup(const char* title, Action* action, std::uint32_t options)
    : GroupBox(title, action, options) {
    InitRadioGroup(options);
}
RadioGroup::RadioGroup(LayoutItem* layout, Action* action, std::uint32_t options)
    : GroupBox(layout, action, options) {
    InitRadioGroup(options);
}
RadioGroup::RadioGroup(Action* action, std::uint32_t options) : GroupBox(action, options) {
    InitRadioGroup(options);
}

RadioGroup::~RadioGroup() = default;

void RadioGroup::InitRadioGroup(std::uint32_t options) {
    std::uint32_t word = 0;
    if (!(options & WOPT_MULTI_SELECT)) word |= WOPT_SINGLE_SELECT;
    if (!(options & WOPT_SELECT_FREE)) word |= WOPT_SELECT_CURRENT;
    if (word) SetFlags(word);
}

// ---- RowGroup -----------------------------------------------------------------------------------

namespace {

LayoutItem* RowItem(LayoutItem* given) {
    return given ? given : new (ToolkitHeap()) StackLayout(LP_LEFT, LP_SAME_TOP, LS_FIT, LS_FIT, 0);
}

}  // namespace

RowGroup::RowGroup(std::uint32_t options) : GroupBox(NoInit{}) {
    Init(RowItem(nullptr), nullptr, nullptr, options | WOPT_SELECT_FREE);
}
RowGroup::RowGroup(LayoutItem* layout, std::uint32_t options) : GroupBox(NoInit{}) {
    Init(RowItem(layout), nullptr, nullptr, options | WOPT_SELECT_FREE);
}
RowGroup::RowGroup(const char* title, std::uint32_t options) : GroupBox(NoInit{}) {
    Init(RowItem(nullptr), title, nullptr, options | WOPT_SELECT_FREE);
}
RowGroup::RowGroup(LayoutItem* layout, const char* title, std::uint32_t options)
    : GroupBox(NoInit{}) {
    Init(RowItem(layout), title, nullptr, options | WOPT_SELECT_FREE);
}

RowGroup::~RowGroup() = default;

// ---- GroupBorder --------------------------------------------------------------------------------

GroupBorder::GroupBorder(const char* text)
    : UI_OBJECT(0, 0, 0, 0, OF_SUPPORT | OF_FILL, AF_FRAME | AF_NEVER_CURRENT), title(text) {
    GroupBorder::Information(I_INITIALIZE, nullptr, 0);
}

GroupBorder::~GroupBorder() = default;

void* GroupBorder::Information(int request, void* data, std::int16_t typeID) {
    switch (request) {
    case I_INITIALIZE:
        typeIDs[0] = idGroupBorder;
        numberID = idGroupBorder;
        return data;
    case I_GET_TEXT:
        if (data) *static_cast<const char**>(data) = title;
        return const_cast<char*>(title);
    default: return UI_OBJECT::Information(request, data, typeID);
    }
}

int GroupBorder::TopMargin() const {
    UI_DISPLAY* display = displayObject;
    if (!title || !*title || !display) return groupFrameWidth;
    return display->TextHeight("X", screenID, font) + groupFrameWidth + display->preSpace - 1;
}

int GroupBorder::SideMargin() const { return groupFrameWidth; }

int GroupBorder::MinWidth() const {
    UI_DISPLAY* display = displayObject;
    if (!title || !*title || !display) return 0;
    return display->TextWidth(title, screenID, font) + 5 * display->cellWidth;
}

int GroupBorder::Event(const UI_EVENT& event) {
    const int type = event.type;
    switch (type) {
    case S_INITIALIZE: {
        UI_OBJECT::Event(event);
        const int side = SideMargin();
        relative = Region{side, TopMargin(), side, side};
        break;
    }
    case S_CREATE:
    case S_MOVE:
    case S_SIZE: {
        UI_OBJECT::Event(event);
        const int top = TopMargin();
        const int side = SideMargin();
        screenRegion.top += top - 1;
        screenRegion.bottom -= side - 1;
        screenRegion.left += side - 1;
        screenRegion.right -= side - 1;
        break;
    }
    case S_CURRENT:
    case S_DISPLAY_INACTIVE:
    case S_DISPLAY_ACTIVE:
    case S_NON_CURRENT:
        UI_OBJECT::Event(event);
        if (woStatus & OS_REDRAW) {
            DrawItem(event, type);
            woStatus &= static_cast<std::uint16_t>(~OS_REDRAW);
        }
        break;
    default: UI_OBJECT::Event(event); break;
    }
    return type;
}

int GroupBorder::DrawItem(const UI_EVENT& /*event*/, int code) {
    UI_DISPLAY* display = displayObject;
    if (!display || screenID == 0 || !parent) return code;
    const Region P = parent->screenRegion;
    const Region R = screenRegion;
    const int screen = screenID;
    if (code == S_DISPLAY_ACTIVE && (parent->woAdvancedFlags & AF_FRAME_COLOUR))
        palette =
            MapTableFind(paletteMap ? paletteMap : paletteMapTable, PM_FRAME, ID_WINDOW_OBJECT,
                         ID_WINDOW_OBJECT, ID_WINDOW_OBJECT, ID_WINDOW_OBJECT, ID_WINDOW_OBJECT);
    if (!palette) palette = LogicalPalette(code, 0);
    display->Rectangle(screen, P.left, P.top, P.right, R.top, palette, 0, true, false, &clip);
    display->Rectangle(screen, P.left, R.bottom, P.right, P.bottom, palette, 0, true, false, &clip);
    display->Rectangle(screen, P.left, R.top, R.left, R.bottom, palette, 0, true, false, &clip);
    display->Rectangle(screen, R.right, R.top, P.right, R.bottom, palette, 0, true, false, &clip);

    const int cell = display->cellWidth;
    const bool titled = title && *title;
    const int titleWidth = titled ? display->TextWidth(title, screen, font) + 2 * cell : 0;
    palette = LogicalPalette(code, ID_PROMPT);
    if (titled)
        display->DrawText(screen, P.left + 3 * cell, P.top, title, palette, -1, false, false, &clip,
                          font);

    const int h = titled ? P.top + TopMargin() / 2 : P.top;
    const int points[12] = {P.left + 2 * cell + titleWidth,
                            h,
                            P.right,
                            h,
                            P.right,
                            P.bottom,
                            P.left,
                            P.bottom,
                            P.left,
                            h,
                            P.left + 2 * cell,
                            h};
    display->Polygon(screen, 6, points, LogicalPalette(code, ID_OUTLINE), false, false, &clip);
    return code;
}

void GroupBorder::SetTitle(const char* text) {
    title = text;
    if (screenID != 0) Event(UI_EVENT(S_REDISPLAY, 0));
}
