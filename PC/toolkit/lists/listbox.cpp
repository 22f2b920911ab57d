#include "PC/toolkit/lists/listbox.h"

#include <algorithm>
#include <cstdlib>

#include "PC/toolkit/controls/controls.h"
#include "PC/toolkit/lists/scrollbar.h"
#include "PC/toolkit/manager/bindings.h"
#include "System/debug.h"

namespace {

UI_OBJECT* Obj(UI_NODE* node) { return static_cast<UI_OBJECT*>(node); }

UI_EVENT WithType(const UI_EVENT& event, int type) {
    UI_EVENT copy = event;
    copy.type = type;
    copy.rawCode = 0;
    return copy;
}

bool Differs(const Region& a, const Region& b) { return !(a == b); }

}  // namespace

void AttachMember(UI_OBJECT* object, Action* action) {
    if (!object || !action) return;
    if (EventBindingList* list = BindingsOf(object))
        list->Append(new (ToolkitHeap()) SelectBinding(action));
}

// ---- Construction -------------------------------------------------------------------------------

UI_LIST_BOX::UI_LIST_BOX(int width, int rowCount, int columnCount, std::uint32_t flags,
                         std::uint32_t options)
    : UI_WINDOW(0, 0, 0, 0, 0, 0) {
    Init(nullptr, width, rowCount, columnCount, nullptr, flags, options);
}

UI_LIST_BOX::UI_LIST_BOX(LayoutItem* item, int width, int rowCount, int columnCount,
                         std::uint32_t flags, std::uint32_t options)
    : UI_WINDOW(0, 0, 0, 0, 0, 0) {
    Init(item, width, rowCount, columnCount, nullptr, flags, options);
}

UI_LIST_BOX::UI_LIST_BOX(int width, int rowCount, int columnCount, Action* attachment,
                         std::uint32_t flags, std::uint32_t options)
    : UI_WINDOW(0, 0, 0, 0, 0, 0) {
    Init(nullptr, width, rowCount, columnCount, attachment, flags, options);
}

UI_LIST_BOX::UI_LIST_BOX(LayoutItem* item, int width, int rowCount, int columnCount,
                         Action* attachment, std::uint32_t flags, std::uint32_t options)
    : UI_WINDOW(0, 0, 0, 0, 0, 0) {
    Init(item, width, rowCount, columnCount, attachment, flags, options);
}

UI_LIST_BOX::~UI_LIST_BOX() { anchorItem = nullptr; }

void UI_LIST_BOX::Init(LayoutItem* item, int width, int rowCount, int columnCount,
                       Action* attachment, std::uint32_t flags, std::uint32_t options) {
    InstallControlHooks();
    listFlags = 0;
    xOffset = yOffset = 0;
    rangeSelecting = false;
    anchorItem = nullptr;
    wnFlags |= WF_NO_WRAP;
    UI_WINDOW::Information(I_INITIALIZE, nullptr, 0);
    UI_LIST_BOX::Information(I_INITIALIZE, nullptr, 0);
    if (item)
        SetLayout(item);
    else if (!(options & OPT_NO_LAYOUT))
        SetLayout(new (ToolkitHeap()) CenteredColumnLayout(LS_OBJECT, LS_OBJECT));
    AttachMember(this, attachment);
    const UI_DISPLAY* d = displayObject;
    cellHeight = d ? d->cellHeight - d->preSpace - d->postSpace : 1;
    cellWidth = width > 0 ? width * (d ? d->cellWidth : 1) : width;
    rows = rowCount;
    columns = columnCount;
    SetWindowFlags(WOPT_SELECT_CURRENT | OPT_BORDER);
    if (options) SetWindowFlags(options);
    SetListFlags(LF_WRAP_EDGE | LF_ROWS | LF_FULL_WIDTH);
    if (flags) SetListFlags(flags);
}

void UI_LIST_BOX::SetListFlags(std::uint32_t flags) {
    static constexpr std::uint32_t pairs[][2] = {
        {LF_ROWS, LF_COLUMNS}, {LF_WRAP_COUNT, LF_WRAP_EDGE}, {LF_FIXED_WIDTH, LF_FULL_WIDTH}};
    for (const auto& pair : pairs) {
        if (flags & pair[0]) listFlags = (listFlags & ~pair[1]) | pair[0];
        if (flags & pair[1]) listFlags = (listFlags & ~pair[0]) | pair[1];
    }
    listFlags |= flags & (LF_ENTER_SELECTS | LF_ENTER_DOUBLE);
}

// ---- Requests -------------------------------------------------------------------------------------

void* UI_LIST_BOX::Information(int request, void* data, std::int16_t typeID) {
    const std::int16_t own = typeID == 0 ? ID_VT_LIST : typeID;
    switch (request) {
    case I_INITIALIZE:
    case I_CHANGED_FLAGS:
        if (request == I_INITIALIZE) {
            for (auto& id : typeIDs) id = ID_WINDOW_OBJECT;
            typeIDs[0] = ID_LIST;
            typeIDs[1] = ID_WINDOW;
            numberID = ID_LIST;
            font = 1 | (font & 0x1000);
        }
        UI_WINDOW::Information(I_CHANGED_FLAGS, nullptr, ID_VT_LIST);
        wnFlags |= WF_DRAG_SELECT;
        if (wnFlags & WF_LIST)
            woStatus |= OS_DRAW_ON_STATE;
        else
            woStatus &= static_cast<std::uint16_t>(~OS_DRAW_ON_STATE);
        if (own == ID_LIST && (woStatus & OS_REDRAW)) {
            Event(UI_EVENT(S_INITIALIZE, 0));
            Event(UI_EVENT(S_CREATE, 0));
        }
        return request == I_INITIALIZE ? data : nullptr;
    case I_GET_TEXT:
    case I_SET_TEXT:
    case I_GET_BITMAP_ARRAY:
    case I_SET_BITMAP_ARRAY: {
        UI_OBJECT* cur = Current();
        return cur ? cur->Information(request, data, 0) : nullptr;
    }
    case I_DESTROY:
        anchorItem = nullptr;
        rangeSelecting = false;
        DeleteChildren();
        return nullptr;
    default: return UI_WINDOW::Information(request, data, typeID);
    }
}

// ---- Events ---------------------------------------------------------------------------------------

int UI_LIST_BOX::Event(const UI_EVENT& event) {
    int code = LogicalEvent(event, ID_LIST);
    UI_OBJECT* before = Current();
    const bool extended = (stateWord & LOPT_EXTENDED_SELECT) != 0;
    bool keyMove = false;
    bool placed = false;
    int answer = code;

    // Control and Shift with the arrows move the current item without changing the selection.
    if (code >= L_CTRL_UP && code <= L_SHIFT_LEFT) {
        if (code <= L_CTRL_LEFT) {
            rangeSelecting = false;
            if (extended) MultipleMode();
        } else if (extended) {
            TakeAnchor();
            MultipleMode();
        }
        static constexpr int directions[4] = {L_UP, L_DOWN, L_RIGHT, L_LEFT};
        code = directions[(code - L_CTRL_UP) % 4];
        answer = code;
    } else if (code == L_BEGIN_SELECT || (code >= L_UP && code <= L_RIGHT)) {
        rangeSelecting = false;
        if (extended)
            wnFlags = static_cast<std::uint16_t>((wnFlags & ~WF_MULTI_SELECT) | WF_SELECT_CURRENT);
    }

    switch (code) {
    case L_BEGIN_SELECT: answer = UI_WINDOW::Event(event); break;
    case L_CTRL_BEGIN_SELECT:
    case L_CTRL_CONTINUE_SELECT:
    case L_CTRL_END_SELECT:
    case L_SHIFT_BEGIN_SELECT:
    case L_SHIFT_CONTINUE_SELECT:
    case L_SHIFT_END_SELECT: {
        if (!extended) break;
        Debug("ccode %d\n", code);
        if (code <= L_CTRL_END_SELECT)
            rangeSelecting = false;
        else
            TakeAnchor();
        MultipleMode();
        UI_EVENT plain = event;
        plain.rawCode &= ~7;
        UI_WINDOW::Event(plain);
        if (rangeSelecting) ApplyRange();
        break;
    }
    case L_SELECT:
    case L_CTRL_SELECT:
        rangeSelecting = false;
        answer = UI_WINDOW::Event(event);
        break;
    case L_ENTER:
        if (listFlags & LF_ENTER_SELECTS)
            answer = UI_WINDOW::Event(WithType(event, L_SELECT));
        else if (listFlags & LF_ENTER_DOUBLE)
            answer = UI_WINDOW::Event(WithType(event, L_DOUBLE_CLICK));
        else
            answer = UI_WINDOW::Event(event);
        break;
    case L_LEFT:
    case L_RIGHT:
        keyMove = true;
        MoveAcross(code);
        if (rangeSelecting) ApplyRange();
        break;
    case L_UP:
    case L_DOWN:
        keyMove = true;
        MoveAlong(code);
        if (rangeSelecting) ApplyRange();
        break;
    case L_FIRST:
    case L_LAST:
        keyMove = true;
        MoveToEnd(code);
        break;
    case L_PGUP:
    case L_PGDN:
        keyMove = true;
        MovePage(code);
        break;
    case L_PREVIOUS:
    case L_NEXT: return S_UNKNOWN;  // Tab leaves the list
    case S_ADD_OBJECT: {
        auto* object = static_cast<UI_OBJECT*>(event.Pointer());
        if (!object) break;
        bool held = false;
        for (UI_NODE* n = first; n && !held; n = n->Next()) held = n == object;
        if (!held) {
            if (!parent) object->relative.left = 0;
            object->relative.right = object->relative.left + screenRegion.Width() - 1;
        }
        AddObject(object);
        break;
    }
    case S_VSCROLL:
    case S_HSCROLL:
    case S_VSCROLL_CHECK:
    case S_HSCROLL_CHECK:
        answer = UI_WINDOW::Event(event);
        if (UI_OBJECT* head = First()) {
            yOffset = head->screenRegion.top - head->clip.top;
            xOffset = head->screenRegion.left - head->clip.left;
        }
        break;
    case S_CREATE:
    case S_MOVE:
    case S_SIZE:
        answer = Geometry(event, code);
        placed = true;
        break;
    case S_REDISPLAY:
    case S_REDISPLAY_SCROLL:
        if (screenID != 0) {
            PlaceGrid(event, code);
            placed = true;
        }
        break;
    case S_INITIALIZE: answer = SizeToItems(event, code); break;
    default: answer = UI_WINDOW::Event(event); break;
    }

    UI_OBJECT* now = Current();
    const bool changed = now != before;
    if (keyMove && changed && now && Shown() && (wnFlags & WF_SELECT_CURRENT) &&
        !(woStatus & OS_BUSY))
        now->Event(WithType(event, L_SELECT));
    if ((changed && code != S_INITIALIZE && event.type != E_MOUSE) || code == S_CREATE ||
        code == S_SIZE || code == S_REDISPLAY_SCROLL)
        SyncScrollBars(placed);
    if ((code == S_REDISPLAY || code == S_REDISPLAY_SCROLL) && screenID != 0)
        UI_OBJECT::Event(event);
    if ((woAdvancedFlags & AF_TOP_LEVEL) && parent && Current() != before && code != S_INITIALIZE)
        parent->Information(I_SHOW_CHOICE, Current(), 0);
    return answer;
}

void UI_LIST_BOX::MultipleMode() {
    wnFlags = static_cast<std::uint16_t>((wnFlags | WF_MULTI_SELECT) & ~WF_SELECT_CURRENT);
}

void UI_LIST_BOX::TakeAnchor() {
    if (!rangeSelecting) anchorItem = Current();
    rangeSelecting = true;
}

void UI_LIST_BOX::MakeCurrent(UI_OBJECT* item) {
    if (item && item != Current()) AddObject(item);
}

int UI_LIST_BOX::MoveAcross(int code) {
    UI_OBJECT* cur = Current();
    if (!cur) return code;
    const bool back = code == L_LEFT;
    const int row = cur->screenRegion.top;
    UI_OBJECT* found = nullptr;
    UI_OBJECT* above = nullptr;
    for (UI_NODE* n = back ? cur->Previous() : cur->Next(); n;
         n = back ? n->Previous() : n->Next()) {
        UI_OBJECT* o = Obj(n);
        if (!IsSelectable(o)) continue;
        if (o->screenRegion.top == row) {
            found = o;
            break;
        }
        if (o->screenRegion.top < row) above = o;
    }
    MakeCurrent(found ? found : above);
    return code;
}

int UI_LIST_BOX::MoveAlong(int code) {
    UI_OBJECT* cur = Current();
    if (!cur) return code;
    const bool back = code == L_UP;
    const int column = cur->screenRegion.left;
    for (UI_NODE* n = back ? cur->Previous() : cur->Next(); n;
         n = back ? n->Previous() : n->Next()) {
        UI_OBJECT* o = Obj(n);
        if (IsSelectable(o) && o->screenRegion.left == column) {
            MakeCurrent(o);
            break;
        }
    }
    return code;
}

int UI_LIST_BOX::MoveToEnd(int code) {
    rangeSelecting = false;
    const bool fromStart = code == L_FIRST;
    for (UI_NODE* n = fromStart ? first : last; n; n = fromStart ? n->Next() : n->Previous())
        if (IsSelectable(Obj(n))) {
            MakeCurrent(Obj(n));
            break;
        }
    return code;
}

int UI_LIST_BOX::MovePage(int code) {
    UI_OBJECT* start = Current();
    if (!first || !start) return code;
    rangeSelecting = false;
    const bool back = code == L_PGUP;
    const Region client = ClientArea();
    int remaining = client.bottom - client.top + 1;
    const int column = start->screenRegion.left;
    // Walk from the current item itself: each item of its column takes the height of the one
    // accepted before it from what is left of the page.
    UI_OBJECT* accepted = start;
    for (UI_NODE* n = start; n; n = back ? n->Previous() : n->Next()) {
        UI_OBJECT* o = Obj(n);
        if (o->screenRegion.left != column) continue;
        remaining -= accepted->screenRegion.Height();
        if (remaining < 0) break;
        accepted = o;
    }
    UI_OBJECT* target = accepted;
    while (target != start && !IsSelectable(target))
        target = Obj(back ? target->Next() : target->Previous());
    if (target == start) return code;
    const int difference = target->screenRegion.top - start->screenRegion.top;
    if (difference != 0) {
        UI_EVENT scroll(S_VSCROLL, 0);
        scroll.data.words[4] = difference;
        UI_WINDOW::Event(scroll);
        if (UI_OBJECT* head = First()) {
            yOffset = head->screenRegion.top - head->clip.top;
            xOffset = head->screenRegion.left - head->clip.left;
        }
    }
    MakeCurrent(target);
    return code;
}

void UI_LIST_BOX::ApplyRange() {
    UI_OBJECT* cur = Current();
    int anchorAt = -1;
    int currentAt = -1;
    int index = 0;
    for (UI_NODE* n = first; n; n = n->Next(), ++index) {
        if (n == anchorItem) anchorAt = index;
        if (n == cur) currentAt = index;
    }
    if (anchorAt < 0 || currentAt < 0) return;
    const int from = std::min(anchorAt, currentAt);
    const int to = std::max(anchorAt, currentAt);
    index = 0;
    for (UI_NODE* n = first; n;) {
        UI_NODE* following = n->Next();
        Obj(n)->SetSelected(index >= from && index <= to);
        n = following;
        ++index;
    }
}

// ---- Geometry -------------------------------------------------------------------------------------

int UI_LIST_BOX::Geometry(const UI_EVENT& event, int code) {
    const bool topLevel = !parent || (woAdvancedFlags & AF_TOP_LEVEL);
    if (topLevel && layout && displayObject) {
        const int ch = displayObject->cellHeight;
        const Region area{0, ch, displayObject->width - 1, displayObject->height - 1 - ch};
        if (code == S_MOVE || code == S_SIZE) {
            layout->SetX(relative.left);
            layout->SetShiftX(0);
            layout->SetY(relative.top);
            layout->SetShiftY(0);
        }
        if (code == S_MOVE) {
            layout->region = relative;
            layout->Apply(0, 0);
        } else {
            if (code == S_SIZE) {
                layout->SetWidth(relative.Width());
                layout->SetHeight(relative.Height());
            }
            layout->Reset();
            layout->Layout(area);
        }
    }
    freeAreas.Destroy();
    UI_OBJECT::Event(event);
    Region inside = screenRegion;
    if (woFlags & OF_BORDER) inside.Shrink(1);
    freeAreas.Append(screenID, inside);
    for (UI_NODE* n = support.First(); n; n = n->Next()) {
        UI_OBJECT* o = Obj(n);
        o->Event(event);
        if (o->woAdvancedFlags & AF_FRAME) {
            freeAreas.Destroy();
            Region r = o->screenRegion;
            r.Shrink(1);
            freeAreas.Append(screenID, r);
        } else if (o->woFlags & OF_FILL) {
            freeAreas.Split(screenID, o->screenRegion, false);
        }
    }
    if ((listFlags & LF_FULL_WIDTH) && columns > 0) cellWidth = ClientArea().Width() / columns;
    PlaceGrid(event, code);
    return code;
}

void UI_LIST_BOX::PlaceGrid(const UI_EVENT& event, int code) {
    if (screenID == 0 && code != S_CREATE) return;
    if (!Current()) {
        UI_WINDOW::Event(UI_EVENT(S_FIND_CURRENT, 0));
        xOffset = yOffset = 0;
    }
    const Region client = ClientArea();
    const bool redisplay = code == S_REDISPLAY || code == S_REDISPLAY_SCROLL;
    Region cell{0, 0, cellWidth - 1, cellHeight - 1};
    int counter = 0;
    bool changedSeen = false;
    for (UI_NODE* n = first; n; n = n->Next()) {
        UI_OBJECT* o = Obj(n);
        bool changed = false;
        if (code != S_MOVE) {
            if (counter != 0) {
                bool wrap = false;
                if (listFlags & LF_ROWS) {
                    wrap = ((listFlags & LF_WRAP_EDGE) && client.Width() < cell.left + cellWidth) ||
                           ((listFlags & LF_WRAP_COUNT) && counter >= columns);
                    if (wrap)
                        cell = Region{0, cell.top + cellHeight, cellWidth - 1,
                                      cell.bottom + cellHeight};
                } else if (listFlags & LF_COLUMNS) {
                    wrap =
                        ((listFlags & LF_WRAP_EDGE) && client.Height() < cell.top + cellHeight) ||
                        ((listFlags & LF_WRAP_COUNT) && counter >= rows);
                    if (wrap)
                        cell = Region{cell.left + cellWidth, 0, cell.right + cellWidth,
                                      cellHeight - 1};
                }
                if (wrap) counter = 0;
            }
            if (Differs(o->relative, cell)) {
                o->relative = cell;
                changed = true;
            }
            if (listFlags & LF_ROWS) {
                cell.left += cellWidth;
                cell.right += cellWidth;
            } else if (listFlags & LF_COLUMNS) {
                cell.top += cellHeight;
                cell.bottom += cellHeight;
            }
        }
        changedSeen = changedSeen || changed;
        if (!redisplay) {
            o->Event(event);
        } else if (changedSeen) {
            o->Event(UI_EVENT(S_CREATE, 0));
        } else {
            ++counter;
            continue;
        }
        o->screenRegion.left += xOffset;
        o->screenRegion.right += xOffset;
        o->screenRegion.top += yOffset;
        o->screenRegion.bottom += yOffset;
        ++counter;
    }
}

int UI_LIST_BOX::SizeToItems(const UI_EVENT& event, int code) {
    const int count = Count();
    if (rows < 0) {
        const int across = columns > 0 ? columns : std::max(1, std::abs(columns));
        const int need = (count + across - 1) / across;
        const int most = -rows;
        if (need > most) {
            if (!(stateWord & LOPT_NO_VSCROLL)) SetWindowFlags(LOPT_VSCROLL | OPT_BORDER);
            rows = most;
        } else {
            rows = std::max(need, 1);  // an empty list keeps one line
        }
    }
    if (columns < 0) {
        const int down = std::max(rows, 1);
        const int need = (count + down - 1) / down;
        const int most = -columns;
        if (need > most) {
            if (!(stateWord & LOPT_NO_HSCROLL)) SetWindowFlags(LOPT_HSCROLL | OPT_BORDER);
            columns = most;
        } else {
            columns = std::max(need, 1);
        }
    }
    if ((stateWord & LOPT_VSCROLL) && !vScroll) {
        if ((stateWord & LOPT_HSCROLL) && !hScroll)
            AddObject(new (ToolkitHeap())
                          UI_SCROLL_BAR(0, 0, 0, 0, SBF_CORNER, kScrollBarObjectFlags));
        AddObject(new (ToolkitHeap())
                      UI_SCROLL_BAR(0, 0, 0, 0, SBF_VERTICAL, kScrollBarObjectFlags));
    }
    if ((stateWord & LOPT_HSCROLL) && !hScroll)
        AddObject(new (ToolkitHeap())
                      UI_SCROLL_BAR(0, 0, 0, 0, SBF_HORIZONTAL, kScrollBarObjectFlags));

    UI_WINDOW::Event(event);

    const UI_DISPLAY* d = displayObject;
    if (cellWidth < 0) {
        cellWidth = -cellWidth * (d ? d->cellWidth : 1);
        for (UI_NODE* n = first; n; n = n->Next())
            cellWidth = std::max(cellWidth, Obj(n)->relative.Width());
    }
    int width = cellWidth * std::max(columns, 0);
    int height = cellHeight * std::max(rows, 0);
    if ((stateWord & LOPT_VSCROLL) && d) width += 3 * d->cellHeight / 4;
    if (stateWord & OPT_BORDER) {
        width += 2;
        height += 2;
    }
    relative.right = relative.left + width - 1;
    relative.bottom = relative.top + height - 1;
    return code;
}

void UI_LIST_BOX::SyncScrollBars(bool afterPlacement) {
    const std::uint16_t savedStatus = woStatus;
    if (afterPlacement) woStatus |= OS_BUSY;
    if ((listFlags & LF_ROWS) || (listFlags & LF_WRAP_COUNT)) Event(UI_EVENT(S_VSCROLL_CHECK, 0));
    if ((listFlags & LF_COLUMNS) || (listFlags & LF_WRAP_COUNT))
        Event(UI_EVENT(S_HSCROLL_CHECK, 0));
    woStatus = static_cast<std::uint16_t>((woStatus & ~OS_BUSY) | (savedStatus & OS_BUSY));

    const Region client = ClientArea();
    UI_OBJECT* head = First();
    UI_OBJECT* tail = Last();
    UI_OBJECT* cur = Current() ? Current() : head;
    const auto record = [&](bool vertical) {
        ScrollInfo info{0, 0, 0, 0, 1};
        if (!head) return info;
        if (vertical) {
            info.minimum = head->relative.top;
            info.maximum = tail->relative.top;
            info.current = cur->relative.top - cur->screenRegion.top + client.top;
            info.delta = cur->relative.Height();
        } else {
            info.minimum = head->relative.left;
            info.maximum = tail->relative.left;
            info.current = cur->relative.left - cur->screenRegion.left + client.left;
            info.delta = cur->relative.Width();
        }
        if (info.delta <= 0) info.delta = 1;
        int pages = (vertical ? client.Height() : client.Width()) / info.delta;
        if (pages > 1) --pages;
        info.showing = pages * info.delta;
        return info;
    };
    if (vScroll) vScroll->Event(ScrollSetEvent(S_VSCROLL_SET, record(true)));
    if (hScroll) hScroll->Event(ScrollSetEvent(S_HSCROLL_SET, record(false)));
}
