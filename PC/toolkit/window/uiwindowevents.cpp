// The window container's event handler: focus, hot keys, menu bar, pointer routing, size state,
// interactive move and size, document forwarding and scrolling.
#include <cctype>

#include "PC/toolkit/core/spytrace.h"
#include "PC/toolkit/window/layout.h"
#include "PC/toolkit/window/uiwindow.h"
#include "System/sysutil.h"

namespace {

UI_OBJECT* Obj(UI_NODE* node) { return static_cast<UI_OBJECT*>(node); }

UI_EVENT WithType(const UI_EVENT& event, int type) {
    UI_EVENT copy = event;
    copy.type = type;
    return copy;
}

void Beep() {
    if (windowObjectHooks.beep)
        windowObjectHooks.beep();
    else
        Beep880();
}

void PointerDevice(int code) {
    if (eventManager) eventManager->DeviceEvent(E_MOUSE, code);
}

void CaretDevice(int code) {
    if (eventManager) eventManager->DeviceEvent(E_CURSOR, code);
}

Region Bounding(const Region& a, const Region& b) {
    return Region{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom)};
}

}  // namespace

bool UI_WINDOW::ForOtherObject(const UI_EVENT& event) const {
    return event.type != E_KEY && event.rawCode == 0 && event.data.data != nullptr &&
           event.data.data != static_cast<const void*>(static_cast<const UI_OBJECT*>(this));
}

int UI_WINDOW::Event(const UI_EVENT& event) {
    const SpyScope spy(this, numberID, event.type);
    const int c = LogicalEvent(event, ID_WINDOW);

    if (IsMinimized() && icon) {
        const bool altKey = event.type == E_KEY && (event.Word(0) & kShiftAlt);
        if (!(c == S_CREATE || c == L_MOVE || c == S_RESTORE || c == S_MAXIMIZE ||
              c == S_MINIMIZE || altKey))
            return icon->Event(event);
    }

    switch (c) {
    case S_INITIALIZE:
    case S_DEINITIALIZE:
    case S_RESET_DISPLAY:
    case msgUpdate:
        UI_OBJECT::Event(event);
        for (UI_NODE* n = support.First(); n; n = n->Next()) Obj(n)->Event(event);
        for (UI_NODE* n = first; n; n = n->Next()) Obj(n)->Event(event);
        return c;
    case S_REDISPLAY:
    case S_REDISPLAY_REGION:
    case S_REDISPLAY_SCROLL:
    case msgSelect: UI_OBJECT::Event(event); return c;
    case S_CURRENT:
    case S_DISPLAY_ACTIVE:
    case S_DISPLAY_INACTIVE:
    case S_NON_CURRENT: return screenID != 0 ? DisplayState(event, c) : c;
    case S_FIND_CURRENT: ChooseCurrent(); return c;
    case S_CREATE: ChooseCurrent(); return Recompute(event, c);
    case S_MOVE:
    case S_SIZE: return Recompute(event, c);
    case S_RESIZE: return Resize(event, c);
    case S_REGION_DEFINE: return RegionDefine(event, c);
    case S_MINIMIZE:
    case S_MAXIMIZE:
    case S_RESTORE: return SizeState(event, c);
    case L_MOVE:
    case L_SIZE: return MoveSize(event, c);
    case S_MDI_RESTORE:
    case S_MDI_MAXIMIZE:
    case S_MDI_MINIMIZE:
    case L_MDI_MOVE:
    case L_MDI_SIZE: return Document(event, c);
    case S_MDI_CLOSE: return CloseDocument(event, c);
    case S_VSCROLL:
    case S_HSCROLL:
    case S_VSCROLL_CHECK:
    case S_HSCROLL_CHECK:
    case S_SCROLL_TOP: return Scroll(event, c);
    case S_ADD_OBJECT: AddObject(static_cast<UI_OBJECT*>(event.Pointer())); return c;
    case S_SUBTRACT_OBJECT: Subtract(static_cast<UI_OBJECT*>(event.Pointer())); return c;
    case L_HELP: return Help(event, c);
    case L_FIRST:
    case L_LAST: return FocusEnds(event, c);
    case L_PREVIOUS:
    case L_NEXT: return FocusStep(event, c);
    case L_MDI_NEXT_WINDOW: return IsDocumentFrame() ? FocusStep(event, L_NEXT) : S_UNKNOWN;
    case S_ALT_KEY:
    case L_CANCEL: return MenuBar(event, c);
    case L_ENTER: return Enter(event, c);
    case L_VIEW:
    case L_BEGIN_SELECT:
    case L_CONTINUE_SELECT:
    case L_END_SELECT:
    case L_BEGIN_ESCAPE:
    case L_CONTINUE_ESCAPE:
    case L_END_ESCAPE:
    case E_MOUSE: return Pointer(event, c);
    case msgItemName:
        for (UI_NODE* n = support.First(); n; n = n->Next()) Obj(n)->Event(event);
        for (UI_NODE* n = first; n; n = n->Next())
            if (Obj(n)->screenRegion.Contains(event.Word(0), event.Word(1))) Obj(n)->Event(event);
        return c;
    default: break;
    }
    if (c == E_KEY && event.type == E_KEY &&
        ((event.Word(0) & kShiftAlt) || (woAdvancedFlags & AF_PLAIN_HOT_KEYS))) {
        bool taken = false;
        const int answer = HotKeys(event, c, taken);
        if (taken) return answer;
    }
    return DefaultPath(event, c);
}

// ---- Focus -------------------------------------------------------------------------------------

int UI_WINDOW::FocusEnds(const UI_EVENT& event, int c) {
    if (IsMinimized()) return S_UNKNOWN;
    if (UI_OBJECT* cur = Current(); cur && cur->Event(event) != S_UNKNOWN) return c;
    if (c == L_FIRST) {
        for (UI_NODE* n = first; n; n = n->Next())
            if (IsSelectable(Obj(n))) {
                AddObject(Obj(n));
                return c;
            }
    } else {
        for (UI_NODE* n = last; n; n = n->Previous())
            if (IsSelectable(Obj(n))) {
                AddObject(Obj(n));
                return c;
            }
    }
    return S_UNKNOWN;
}

int UI_WINDOW::FocusStep(const UI_EVENT& event, int c) {
    if (IsMinimized()) return S_UNKNOWN;
    const bool forward = c == L_NEXT;
    int answer = S_UNKNOWN;
    UI_OBJECT* cur = Current();
    if (!cur) {
        if (UI_NODE* end = forward ? first : last) AddObject(Obj(end));
    } else {
        if (cur->Event(event) != S_UNKNOWN) return c;  // a nested window moved its own focus
        if (cur->woFlags & OF_SUPPORT) {
            Beep();
            return answer;
        }
        if ((wnFlags & WF_NO_WRAP) && cur == (forward ? Last() : First())) return S_UNKNOWN;
        UI_NODE* n = forward ? cur->Next() : cur->Previous();
        while (n != cur) {
            if (!n) {
                if (wnFlags & WF_NO_WRAP) break;
                n = forward ? first : last;
                continue;
            }
            if (IsSelectable(Obj(n))) {
                AddObject(Obj(n));
                answer = c;
                break;
            }
            n = forward ? n->Next() : n->Previous();
        }
    }
    if (UI_OBJECT* now = Current(); now && (now->woFlags & OF_DISABLED)) current = nullptr;
    if (UI_OBJECT* now = Current();
        now && screenID != 0 && (wnFlags & WF_SELECT_CURRENT) && !(woStatus & OS_BUSY))
        now->Event(WithType(event, L_SELECT));
    return answer;
}

// ---- Hot keys ----------------------------------------------------------------------------------

int UI_WINDOW::HotKeys(const UI_EVENT& event, int c, bool& taken) {
    taken = true;
    int key;
    if ((woAdvancedFlags & AF_PLAIN_HOT_KEYS) && !(event.Word(0) & kShiftAlt)) {
        key = event.Word(1) & 0xFF;
    } else {
        key =
            ::LogicalEvent(hotKeyMap ? hotKeyMap : hotKeyMapTable, event, ID_WINDOW_OBJECT,
                           ID_WINDOW_OBJECT, ID_WINDOW_OBJECT, ID_WINDOW_OBJECT, ID_WINDOW_OBJECT);
        if (key == E_KEY) key = 0;  // the map has no hot key for it
    }
    key = std::tolower(key & 0xFF);

    for (UI_NODE* n = support.First(); n; n = n->Next()) {
        UI_OBJECT* o = Obj(n);
        if (o->hotKey == 0xFF) {
            if (IsMinimized()) continue;
            UI_OBJECT* before = Current();
            if (o->Event(event) != S_UNKNOWN) {
                if (before != o) o->savedCurrent = before;
                AddObject(o);
                return c;
            }
            continue;
        }
        if (key != 0 && o->hotKey == key && !(o->woFlags & OF_DISABLED)) {
            if (o->IsA(ID_BUTTON) || o->IsA(ID_ICON)) return o->Event(WithType(event, L_SELECT));
            return c;
        }
    }
    if (IsMinimized()) return S_UNKNOWN;
    for (UI_NODE* n = first; n; n = n->Next()) {
        UI_OBJECT* o = Obj(n);
        if (o->hotKey == 0xFF) {
            if (o->Event(event) != S_UNKNOWN) {
                AddObject(o);
                return c;
            }
            continue;
        }
        if (key != 0 && o->hotKey == key && !(o->woFlags & OF_DISABLED)) {
            if (!(o->woAdvancedFlags & AF_NEVER_CURRENT)) {
                if (numberID == ID_PULL_DOWN_MENU && Current() == o) {
                    o->woStatus &= ~OS_CURRENT;
                    current = nullptr;  // the menu opens again
                }
                AddObject(o);
            }
            if (o->IsA(ID_BUTTON) || o->IsA(ID_ICON)) return o->Event(WithType(event, L_SELECT));
            return c;
        }
    }
    taken = false;
    return S_UNKNOWN;
}

// ---- Menu bar, Enter, help ----------------------------------------------------------------------

int UI_WINDOW::MenuBar(const UI_EVENT& event, int c) {
    UI_OBJECT* menu = nullptr;
    if (!IsMinimized())
        for (UI_NODE* n = support.Last(); n && !menu; n = n->Previous())
            if (Obj(n)->IsA(ID_PULL_DOWN_MENU)) menu = Obj(n);
    if (menu) {
        if (Current() == menu) {
            if (UI_OBJECT* saved = menu->savedCurrent) {
                menu->savedCurrent = nullptr;
                AddObject(saved);
            } else {
                menu->woStatus &= ~OS_CURRENT;
                current = nullptr;
                menu->Event(UI_EVENT(S_NON_CURRENT, 0, menu->screenRegion));
            }
            return c;
        }
        if (c == S_ALT_KEY) {
            menu->savedCurrent = Current();
            AddObject(menu);
            return c;
        }
    }
    UI_OBJECT* cur = Current();
    return cur ? cur->Event(event) : S_UNKNOWN;
}

int UI_WINDOW::Enter(const UI_EVENT& event, int c) {
    int answer = S_UNKNOWN;
    if (UI_OBJECT* cur = Current()) answer = cur->Event(event);
    if (answer != S_UNKNOWN) return answer;
    for (UI_NODE* n = first; n; n = n->Next()) {
        if (!IsDefaultButton(Obj(n))) continue;
        AddObject(Obj(n));
        answer = Obj(n)->Event(event);
    }
    (void)c;
    return answer;
}

int UI_WINDOW::Help(const UI_EVENT& event, int c) {
    if (!IsMinimized())
        if (UI_OBJECT* cur = Current(); cur && cur->Event(event) != S_UNKNOWN) return L_HELP;
    if (parent && helpContext == 0) return S_UNKNOWN;
    return c;
}

// ---- Pointer ------------------------------------------------------------------------------------

int UI_WINDOW::Pointer(const UI_EVENT& event, int c) {
    const int x = event.Position().x;
    const int y = event.Position().y;
    UI_OBJECT* cur = Current();

    if (!screenRegion.Contains(x, y)) {
        if (c == L_BEGIN_SELECT) return S_UNKNOWN;
        if (cur) return cur->Event(event);
        PointerDevice(kPointerRequest);
        return S_UNKNOWN;
    }
    if (UI_OBJECT* hit = static_cast<UI_OBJECT*>(support.Current());
        hit && !hit->screenRegion.Contains(x, y)) {
        support.SetCurrent(nullptr);
        hit->Event(event);
    }
    if ((c == L_END_SELECT || c == L_END_ESCAPE) && cur && !cur->screenRegion.Contains(x, y)) {
        cur->Event(event);
        if (cur->woAdvancedFlags & AF_NEVER_CURRENT) {
            current = nullptr;
            for (UI_NODE* n = first; n && !current; n = n->Next())
                if (Obj(n)->woStatus & OS_CURRENT) current = n;
        }
        cur = Current();
    }
    const std::uint32_t raw = static_cast<std::uint32_t>(event.rawCode);
    if (raw != 0 && !(raw & 0x7000) && cur &&
        !(c == L_CONTINUE_SELECT && (wnFlags & WF_DRAG_SELECT))) {
        cur->Event(event);
        return c;
    }

    const auto hits = [&](const UI_OBJECT* o) {
        if (o->woFlags & OF_DISABLED) return false;
        if (o->woAdvancedFlags & AF_FRAME) return !o->screenRegion.Contains(x, y);
        return o->screenRegion.Contains(x, y);
    };
    UI_OBJECT* hit = nullptr;
    for (UI_NODE* n = support.First(); n && !hit; n = n->Next())
        if (hits(Obj(n))) hit = Obj(n);
    for (UI_NODE* n = last; n && !hit; n = n->Previous())
        if (hits(Obj(n))) hit = Obj(n);

    if (!hit) {
        woStatus &= ~OS_POINTER;
        PointerDevice(kPointerRequest);
        UI_OBJECT::Event(event);
        return c;
    }
    const bool isSupport = (hit->woFlags & OF_SUPPORT) != 0;
    if (IsMinimized() && !(isSupport && hit->IsA(ID_BUTTON))) return S_UNKNOWN;
    if ((hit->woAdvancedFlags & AF_NEVER_CURRENT) && !isSupport) {
        if (c == L_BEGIN_SELECT) {
            current = hit;
        } else if (c == L_END_SELECT) {
            current = nullptr;
            for (UI_NODE* n = first; n && !current; n = n->Next())
                if (Obj(n)->woStatus & OS_CURRENT) current = n;
        }
    } else if (!(hit->woAdvancedFlags & AF_NEVER_CURRENT) &&
               (c == L_BEGIN_SELECT || (c == L_CONTINUE_SELECT && (wnFlags & WF_DRAG_SELECT)))) {
        if (isSupport && hit != cur) hit->savedCurrent = cur;
        AddObject(hit);
    }
    if (raw != 0 && isSupport) support.SetCurrent(hit);
    hit->Event(event);
    return c;
}

// ---- Default path ------------------------------------------------------------------------------

int UI_WINDOW::DefaultPath(const UI_EVENT& event, int /*c*/) {
    if (IsMinimized()) return S_UNKNOWN;
    UI_OBJECT* cur = Current();
    const int answer = cur ? cur->Event(event) : S_UNKNOWN;
    DispatchBindings(event, answer);
    return answer;
}

// ---- Display region ----------------------------------------------------------------------------

int UI_WINDOW::RegionDefine(const UI_EVENT& event, int c) {
    Region area = screenRegion;
    if (parent) area.Intersect(clip, area);
    if (UI_OBJECT* cur = Current()) cur->woStatus |= OS_REDRAW;
    if (displayObject)
        displayObject->DefineRegion(screenID, area.left, area.top, area.right, area.bottom);
    if (IsDocumentFrame())
        for (UI_NODE* n = first; n; n = n->Next())
            if (Obj(n)->woAdvancedFlags & AF_DOCUMENT) Obj(n)->Event(event);
    return c;
}

// ---- Size state --------------------------------------------------------------------------------

int UI_WINDOW::SizeState(const UI_EVENT& event, int c) {
    if (ForOtherObject(event)) {
        UI_OBJECT* cur = Current();
        return cur ? cur->Event(event) : S_UNKNOWN;
    }
    const Region old = screenRegion;
    const bool minimized = IsMinimized();
    const bool maximized = IsMaximized();
    const bool topLevel = !parent || (woAdvancedFlags & AF_TOP_LEVEL);
    const int screenWidth = displayObject ? displayObject->width : 0;
    const int screenHeight = displayObject ? displayObject->height : 0;

    if ((c == S_RESTORE && (minimized || maximized)) || (c == S_MINIMIZE && minimized) ||
        (c == S_MAXIMIZE && maximized)) {
        relative = savedRegion;
        woStatus &= ~(OS_MAXIMIZED | OS_MINIMIZED);
    } else if (c == S_MINIMIZE && !maximized && (windowStatus & WS_MINIMIZABLE)) {
        savedRegion = relative;
        if (!icon) {
            const int cw = displayObject ? displayObject->cellWidth : 1;
            const int ch = displayObject ? displayObject->cellHeight : 1;
            const int pre = displayObject ? displayObject->preSpace : 0;
            const int post = displayObject ? displayObject->postSpace : 0;
            const int width = 14 * cw;
            const int height = ch - 2 - pre - post + 2 * kFrameBorderWidth;
            int left = relative.left;
            int top = relative.top;
            if (left + width > screenWidth) left = screenWidth - width;
            if (top + height > screenHeight) top = screenHeight - height;
            if (left < 0) left = 0;
            if (top < 0) top = 0;
            relative = Region{left, top, left + width - 1, top + height - 1};
            if (topLevel) screenRegion = relative;
        } else if (parent) {
            relative = icon->relative;
        } else {
            relative = screenRegion = icon->screenRegion;
        }
        woStatus |= OS_MINIMIZED;
    } else if (c == S_MAXIMIZE && !minimized && (windowStatus & WS_MAXIMIZABLE)) {
        savedRegion = relative;
        if (parent && !(woAdvancedFlags & AF_TOP_LEVEL))
            relative = Region{0, 0, parent->relative.right - parent->relative.left,
                              parent->relative.bottom - parent->relative.top};
        else
            relative = Region{0, 0, screenWidth - 1, screenHeight - 1};
        woStatus |= OS_MAXIMIZED;
    } else {
        return S_UNKNOWN;
    }

    Event(UI_EVENT(S_CREATE, 0));
    CaretDevice(kCaretRequest);
    PointerDevice(kPointerRequest);

    if (topLevel) {
        RedefineAllWindows();
        if (displayObject)
            displayObject->Rectangle(kBackgroundScreen, old, &backgroundPalette, 0, true, false,
                                     nullptr);
        bool sent = false;
        if (UI_WINDOW* manager = WindowManager()) {
            for (UI_NODE* n = manager->UI_NODELIST::Last(); n; n = n->Previous()) {
                UI_OBJECT* w = Obj(n);
                if (w == this) {
                    Event(UI_EVENT(S_CURRENT, 0, screenRegion));
                    sent = true;
                } else if (w->screenRegion.Overlaps(old)) {
                    w->Event(UI_EVENT(S_DISPLAY_INACTIVE, 0, old));
                }
            }
        }
        if (!sent) Event(UI_EVENT(S_CURRENT, 0, screenRegion));
    } else {
        const Region area = Bounding(old, screenRegion);
        if (IsDocumentChild()) parent->Event(UI_EVENT(S_REGION_DEFINE, 0));
        parent->Event(UI_EVENT(S_CURRENT, 0, area));
    }
    return c;
}

// ---- Interactive move and size -----------------------------------------------------------------

int UI_WINDOW::MoveSize(const UI_EVENT& event, int c) {
    if (ForOtherObject(event)) {
        UI_OBJECT* cur = Current();
        return cur ? cur->Event(event) : S_UNKNOWN;
    }
    bool allowed;
    if (c == L_MOVE)
        allowed = !IsMaximized() && (!(woAdvancedFlags & AF_NO_MOVE) || IsMinimized());
    else
        allowed = !IsMaximized() && !IsMinimized() && !(woAdvancedFlags & AF_NO_SIZE);
    if (allowed) {
        UI_EVENT copy = event;
        if (copy.type != c) {
            copy.type = c;
            copy.rawCode = 0;
        }
        StartMoveSize(copy);
    }
    return c;
}

// ---- Documents ---------------------------------------------------------------------------------

int UI_WINDOW::Document(const UI_EVENT& event, int c) {
    UI_EVENT copy = event;
    copy.type = (c == L_MDI_MOVE || c == L_MDI_SIZE) ? c - 500 : c + 500;
    copy.rawCode = 0;
    if (IsDocumentFrame()) {
        UI_OBJECT* cur = Current();
        return cur ? cur->Event(copy) : S_UNKNOWN;
    }
    if (IsDocumentChild()) return Event(copy);
    return S_UNKNOWN;
}

int UI_WINDOW::CloseDocument(const UI_EVENT& /*event*/, int c) {
    UI_OBJECT* child = Current();
    if (!IsDocumentFrame() || !child) return S_UNKNOWN;
    if ((child->woFlags & OF_SUPPORT) && child->savedCurrent) child = child->savedCurrent;
    const Region uncovered = child->screenRegion;
    Subtract(child);
    Event(UI_EVENT(S_REGION_DEFINE, 0));
    Event(UI_EVENT(S_CURRENT, 0, uncovered));
    if (!(child->woAdvancedFlags & AF_KEEP)) delete child;
    return c;
}

// ---- Scrolling ---------------------------------------------------------------------------------

int UI_WINDOW::Scroll(const UI_EVENT& event, int c) {
    UI_OBJECT* cur = Current();
    if (!cur) return S_UNKNOWN;
    const Region client = ClientArea();
    int dx = 0;
    int dy = 0;
    switch (c) {
    case S_VSCROLL_CHECK:
        if (cur->screenRegion.bottom > client.bottom) {
            UI_NODE* n = cur;
            while (n && Obj(n)->screenRegion.bottom > client.bottom) n = n->Previous();
            while (n && n != cur && Obj(n)->screenRegion.top < client.top) n = n->Next();
            if (n) dy = Obj(n)->screenRegion.bottom - cur->screenRegion.bottom;
        } else if (cur->screenRegion.top < client.top) {
            dy = client.top - cur->screenRegion.top;
        }
        break;
    case S_HSCROLL_CHECK:
        if (cur->screenRegion.right > client.right) {
            UI_NODE* n = cur;
            while (n && Obj(n)->screenRegion.right > client.right) n = n->Previous();
            while (n && n != cur && Obj(n)->screenRegion.left < client.left) n = n->Next();
            if (n) dx = Obj(n)->screenRegion.right - cur->screenRegion.right;
        } else if (cur->screenRegion.left < client.left) {
            dx = client.left - cur->screenRegion.left;
        }
        break;
    case S_VSCROLL:
        if (vScroll) vScroll->Event(event);
        dy = -event.Word(4);
        break;
    case S_HSCROLL:
        if (hScroll) hScroll->Event(event);
        dx = -event.Word(4);
        break;
    case S_SCROLL_TOP: {
        UI_OBJECT* head = First();
        if (!head) return S_UNKNOWN;
        const int toTop = head->screenRegion.top - head->clip.top;
        const int toLeft = head->screenRegion.left - head->clip.left;
        if (toTop != 0) {
            UI_EVENT v(S_VSCROLL, 0);
            v.data.words[4] = toTop;
            Event(v);
        }
        if (toLeft != 0) {
            UI_EVENT h(S_HSCROLL, 0);
            h.data.words[4] = toLeft;
            Event(h);
        }
        return c;
    }
    default: return S_UNKNOWN;
    }

    if (UI_OBJECT* head = First(); head && dx != 0) {
        UI_OBJECT* tail = Last();
        if (head->screenRegion.left + dx > client.left)
            dx = client.left - head->screenRegion.left;
        else if (tail->screenRegion.left + dx < client.left)
            dx = client.left - tail->screenRegion.left;
    }
    if (UI_OBJECT* head = First(); head && dy != 0) {
        UI_OBJECT* tail = Last();
        if (head->screenRegion.top + dy > client.top)
            dy = client.top - head->screenRegion.top;
        else if (tail->screenRegion.top + dy < client.top)
            dy = client.top - tail->screenRegion.top;
    }
    if (dx == 0 && dy == 0) return S_UNKNOWN;

    for (UI_NODE* n = first; n; n = n->Next()) {
        UI_OBJECT* o = Obj(n);
        if (o->woFlags & OF_FILL) continue;
        o->screenRegion.left += dx;
        o->screenRegion.right += dx;
        o->screenRegion.top += dy;
        o->screenRegion.bottom += dy;
    }
    if (woStatus & OS_BUSY) return c;

    Region redraw = client;
    const bool onScreen =
        displayObject &&
        screenRegion.InsideOf(Region{0, 0, displayObject->width - 1, displayObject->height - 1});
    if (onScreen && (dx == 0 || dy == 0) && std::abs(dx) < client.Width() &&
        std::abs(dy) < client.Height()) {
        // Move what stays visible and redraw only the uncovered strip.
        Region source = client;
        if (dy < 0) {
            source.top -= dy;
            redraw.top = client.bottom + dy + 1;
        } else if (dy > 0) {
            source.bottom -= dy;
            redraw.bottom = client.top + dy - 1;
        } else if (dx < 0) {
            source.left -= dx;
            redraw.left = client.right + dx + 1;
        } else {
            source.right -= dx;
            redraw.right = client.left + dx - 1;
        }
        displayObject->MoveArea(source, source.left + dx, source.top + dy);
    }
    Event(UI_EVENT(S_REDISPLAY_REGION, 0, redraw));
    return c;
}
