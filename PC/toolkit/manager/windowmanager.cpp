#include "PC/toolkit/manager/windowmanager.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "PC/toolkit/core/uimap.h"
#include "PC/toolkit/manager/bindings.h"
#include "System/debug.h"
#include "System/processman.h"
#include "System/sysutil.h"

UI_WINDOW_MANAGER* windowManager = nullptr;
WindowManagerHooks windowManagerHooks;

namespace {

UI_OBJECT* Obj(UI_NODE* node) { return static_cast<UI_OBJECT*>(node); }

const Region kNoRegion{-1, -1, -1, -1};

void Send(UI_OBJECT* object, int type, const Region& region) {
    object->Event(UI_EVENT(type, 0, region));
}
void Send(UI_OBJECT* object, int type) { object->Event(UI_EVENT(type, 0)); }

void DeviceCommand(int device, int code) {
    if (eventManager) eventManager->DeviceEvent(device, code);
}

Region Bounding(const Region& a, const Region& b) {
    return Region{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom)};
}

}  // namespace

void ToolkitBeepNow() {
    if (windowObjectHooks.beep)
        windowObjectHooks.beep();
    else
        Beep880();
}

// ---- Construction ------------------------------------------------------------------------------

UI_WINDOW_MANAGER::UI_WINDOW_MANAGER(UI_DISPLAY* display, UI_EVENT_MANAGER* events,
                                     ExitFunction exit)
    : UI_WINDOW(0, 0, display ? display->width : 0, display ? display->height : 0, 0, 0),
      exitFunction(exit) {
    typeIDs[0] = ID_WINDOW_MANAGER;
    typeIDs[1] = ID_WINDOW;
    numberID = ID_WINDOW_MANAGER;
    screenID = kBackgroundScreen;
    if (display && !display->isText) woStatus |= OS_CONVERTED;
    SetScreenSize(display ? display->width : 0, display ? display->height : 0);
    displayObject = display;
    eventManager = events;
    windowManager = this;
    windowObjectHooks.windowManager = this;
    UI_OBJECT::ResetScreenIDs(1);
}

UI_WINDOW_MANAGER::~UI_WINDOW_MANAGER() {
    while (UI_OBJECT* w = First()) {
        UI_NODELIST::Subtract(w);
        Send(w, S_DEINITIALIZE);
        if (!(w->woAdvancedFlags & AF_KEEP)) delete w;
    }
    if (windowManagerHooks.freePasteBuffer) windowManagerHooks.freePasteBuffer();
    if (windowManager == this) windowManager = nullptr;
    if (windowObjectHooks.windowManager == this) windowObjectHooks.windowManager = nullptr;
    displayObject = nullptr;
    eventManager = nullptr;
}

void UI_WINDOW_MANAGER::SetScreenSize(int width, int height) {
    relative = Region{0, 0, width - 1, height - 1};
    screenRegion = relative;
    clip = relative;
}

Region UI_WINDOW_MANAGER::Screen() const {
    if (!displayObject) return screenRegion;
    return Region{0, 0, displayObject->width - 1, displayObject->height - 1};
}

// ---- Small queries -----------------------------------------------------------------------------

UI_WINDOW* UI_WINDOW_MANAGER::AsWindow(UI_NODE* node) {
    return node ? dynamic_cast<UI_WINDOW*>(static_cast<UI_OBJECT*>(node)) : nullptr;
}

std::uint32_t UI_WINDOW_MANAGER::StateOf(const UI_OBJECT* object) {
    const auto* window = object ? dynamic_cast<const UI_WINDOW*>(object) : nullptr;
    return window ? window->windowStatus : 0;
}

bool UI_WINDOW_MANAGER::IsUp(const void* window) const {
    if (!window) return false;
    for (UI_NODE* n = first; n; n = n->Next())
        if (static_cast<const void*>(Obj(n)) == window) return true;
    return false;
}

UI_WINDOW* UI_WINDOW_MANAGER::WindowAt(int index) const {
    if (index < 0) return nullptr;
    return AsWindow(UI_NODELIST::Get(index));
}

void* UI_WINDOW_MANAGER::Information(int request, void* data, std::int16_t /*typeID*/) {
    if (request != I_FIND_USER_DATA && request != I_FIND_STRING_ID) return nullptr;
    // Only the windows themselves are examined, not their children.
    for (UI_NODE* n = first; n; n = n->Next())
        if (void* found = Obj(n)->UI_OBJECT::Information(request, data, 0)) return found;
    return nullptr;
}

void UI_WINDOW_MANAGER::TakeDownTemporaries(bool onlyWithParent) {
    while (UI_OBJECT* front = First()) {
        if (!IsTemporary(front) || (onlyWithParent && !front->parent)) break;
        Subtract(AsWindow(front), true, true);
        // A close guard keeps it up for now: do not ask again and again.
        if (IsUp(front)) break;
    }
}

// ---- Putting up --------------------------------------------------------------------------------

UI_WINDOW* UI_WINDOW_MANAGER::Add(UI_WINDOW* window, UI_WINDOW* after) {
    if (!window) return nullptr;
    const bool temporary = IsTemporary(window);
    const bool wasUp = IsUp(window);

    if (!temporary) {
        TakeDownTemporaries();
    } else if (wasUp) {
        while (First() && First() != window) {
            UI_OBJECT* front = First();
            Subtract(AsWindow(front), true, true);
            if (IsUp(front)) break;
        }
    }
    if (First() == window && !after) return window;

    Region damage;
    if (window->screenID != 0 && !temporary) {
        if (IsUp(window)) {
            damage = Region{4095, 4095, 0, 0};
            for (UI_NODE* n = first; n && Obj(n) != window; n = n->Next())
                if (Obj(n)->screenRegion.Overlaps(window->screenRegion))
                    damage = Bounding(damage, Obj(n)->screenRegion);
        } else {
            damage = window->screenRegion;
        }
    } else {
        Send(window, S_INITIALIZE);
        if (window->screenID == 0) window->screenID = UI_OBJECT::NewScreenID();
        Send(window, S_CREATE);
        if (temporary && displayObject) {
            // Keep it inside the display.
            Region r = window->screenRegion;
            int dx = 0;
            int dy = 0;
            if (r.left < 0)
                dx = -r.left;
            else if (r.right >= displayObject->width)
                dx = displayObject->width - 1 - r.right;
            if (r.bottom >= displayObject->height && window->parent) {
                dy = window->parent->screenRegion.top - 1 - r.bottom;
                if (r.top + dy < 0) dy = -r.top;
            }
            if (dx != 0 || dy != 0) {
                window->relative.left += dx;
                window->relative.right += dx;
                window->relative.top += dy;
                window->relative.bottom += dy;
                Send(window, S_CREATE);
            }
        }
        damage = window->screenRegion;
    }

    // Where it goes: in front of after's successor, else in front of the front window.
    UI_NODE* before = after ? after->Next() : first;
    if (before == window) before = window->Next();
    const auto frontAt = [&](UI_NODE* b) {
        for (UI_NODE* n = first; n && n != b; n = n->Next())
            if (Obj(n) != window) return false;
        return true;
    };
    const std::uint32_t state = StateOf(window);
    if (frontAt(before) && !(state & (WS_ALWAYS_ON_TOP | WS_CLICK_BEHIND_MODAL)) && !temporary) {
        UI_NODE* lastOnTop = nullptr;
        for (UI_NODE* n = first; n; n = n->Next())
            if (Obj(n) != window && (StateOf(Obj(n)) & WS_ALWAYS_ON_TOP)) lastOnTop = n;
        if (lastOnTop) {
            before = lastOnTop->Next();
            if (before == window) before = window->Next();
        }
    }

    UI_OBJECT* previousFront = First();
    if (IsUp(window)) UI_NODELIST::Subtract(window);
    UI_NODELIST::Insert(before, window);
    const bool becameFront = First() == window;
    if (becameFront) DeviceCommand(E_CURSOR, DC_CARET_OFF);
    if (becameFront && previousFront && previousFront != window && !temporary)
        Send(previousFront, S_NON_CURRENT, kNoRegion);

    Send(window, S_REGION_DEFINE);
    if (becameFront) {
        Send(window, S_CURRENT, damage);
    } else {
        const Region screen = Screen();
        if (displayObject)
            displayObject->DefineRegion(kBackgroundScreen, screen.left, screen.top, screen.right,
                                        screen.bottom);
        for (UI_NODE* n = last; n; n = n->Previous()) Send(Obj(n), S_REGION_DEFINE);
        for (UI_NODE* n = last; n;) {
            UI_NODE* inFront = n->Previous();
            if (n == first)
                Send(Obj(n), S_CURRENT, damage);
            else if (Obj(n)->screenRegion.Overlaps(damage))
                Send(Obj(n), S_DISPLAY_INACTIVE, damage);
            n = inFront;
        }
    }
    DeviceCommand(E_MOUSE, DC_MOUSE_NORMAL);
    return window;
}

// ---- Taking down -------------------------------------------------------------------------------

UI_OBJECT* UI_WINDOW_MANAGER::Subtract(UI_WINDOW* window, bool askFirst, bool redraw) {
    if (!window) return nullptr;
    if (!IsUp(window)) return window;
    if (DragTracker* drag = tracker) drag->Event(UI_EVENT(S_CLOSE, 0));
    if (!IsUp(window)) return window;
    if (!IsTemporary(window)) TakeDownTemporaries();

    window->woStatus &= ~OS_CURRENT;
    UI_OBJECT* successor = Obj(window->Next());
    UI_OBJECT* newFront = First() == window ? successor : nullptr;

    if (askFirst && window->bindings && window->bindings->FindKind(BK_CAN_CLOSE)) {
        StartCloseGuard(window);
        return window;
    }

    Send(window, S_NON_CURRENT, kNoRegion);
    if (newFront) DeviceCommand(E_CURSOR, DC_CARET_OFF);

    std::vector<Region> areas;
    if (redraw && displayObject)
        for (RegionElement* e = displayObject->FirstRegion(); e; e = e->Next())
            if (e->screenID == window->screenID) areas.push_back(e->region);
    redraw = !areas.empty();

    const Region screen = Screen();
    if (displayObject)
        displayObject->DefineRegion(kBackgroundScreen, screen.left, screen.top, screen.right,
                                    screen.bottom);
    for (UI_NODE* n = last; n; n = n->Previous())
        if (Obj(n) != window) Send(Obj(n), S_REGION_DEFINE);

    if (redraw) {
        for (const Region& area : areas) {
            displayObject->Rectangle(kBackgroundScreen, area, &backgroundPalette, 0, true, false,
                                     nullptr);
            for (UI_NODE* n = last; n; n = n->Previous()) {
                UI_OBJECT* w = Obj(n);
                if (w == window) continue;
                if (w == newFront) {
                    Send(w, S_CURRENT, area);
                    break;
                }
                if (!w->screenRegion.Overlaps(area)) continue;
                UI_NODE* inFront = n->Previous();
                if (inFront && Obj(inFront) == window) inFront = inFront->Previous();
                const bool behindTemporary = inFront && IsTemporary(Obj(inFront));
                Send(w, IsTemporary(w) || behindTemporary ? S_CURRENT : S_DISPLAY_INACTIVE, area);
            }
        }
    }

    UI_NODELIST::Subtract(window);
    Send(window, S_DEINITIALIZE);
    if (!(window->woAdvancedFlags & AF_KEEP)) delete window;
    DeviceCommand(E_MOUSE, DC_MOUSE_NORMAL);
    return successor;
}

void UI_WINDOW_MANAGER::StartCloseGuard(UI_WINDOW* window) {
    if (!processman.Initialized()) {
        // No fibers to ask in (a process without the core runtime): ask at once.
        NoteNotBuilt(
            "no core runtime: a close guard is asked at once instead of in a fiber of its own");
        CloseGuardFiber(this, window);
        return;
    }
    action_detail::Packed<UI_WINDOW_MANAGER*, UI_WINDOW*> block(this, window);
    new (processman.ProcessHeap())
        fiber(nullptr, FnRef(&UI_WINDOW_MANAGER::CloseGuardFiber), block.bytes, block.size);
}

void UI_WINDOW_MANAGER::CloseGuardFiber(UI_WINDOW_MANAGER* manager, UI_WINDOW* window) {
    // The window may have gone while the fiber waited for its turn.
    if (windowManager != manager || !manager || !manager->IsUp(window)) return;
    EventBindingList* list = window->bindings;
    if (!list) return;
    const ActionEvent ae(window, UI_EVENT(msgCanClose, 0), msgCanClose);
    if (!list->Dispatch(ae)) return;
    if (windowManager != manager || !manager->IsUp(window) || window->bindings != list) return;
    if (list->result != 0) manager->Subtract(window, false, true);
}

// ---- Events ------------------------------------------------------------------------------------

void UI_WINDOW_MANAGER::RepaintAll() {
    if (displayObject)
        displayObject->Rectangle(screenID, screenRegion, &backgroundPalette, 0, true, false,
                                 nullptr);
    for (UI_NODE* n = last; n;) {
        UI_NODE* inFront = n->Previous();
        Send(Obj(n), n == first ? S_CURRENT : S_DISPLAY_INACTIVE, Obj(n)->screenRegion);
        n = inFront;
    }
}

int UI_WINDOW_MANAGER::Event(const UI_EVENT& event) {
    const SpyScope spy(this, numberID, event.type);
    if (tracker && (event.type == E_KEY || event.type == E_MOUSE)) return tracker->Event(event);

    const int code = LogicalEvent(event, ID_WINDOW_MANAGER);
    UI_OBJECT* front = First();
    if (!front) {
        if (code == L_EXIT) return L_EXIT;
        if (code != L_EXIT_FUNCTION) return S_NO_OBJECT;
    }

    switch (code) {
    case S_CASCADE: {
        const Region screen = Screen();
        if (displayObject)
            displayObject->DefineRegion(kBackgroundScreen, screen.left, screen.top, screen.right,
                                        screen.bottom);
        const int cellW = displayObject ? displayObject->cellWidth : 1;
        const int cellH = displayObject ? displayObject->cellHeight : 1;
        const int height = displayObject ? displayObject->height : screen.Height();
        int x = 0;
        int y = 0;
        for (UI_NODE* n = last; n; n = n->Previous()) {
            UI_OBJECT* w = Obj(n);
            const int wWidth = w->screenRegion.Width();
            const int wHeight = w->screenRegion.Height();
            if (y + wHeight >= height) y = 0;
            w->relative = Region{x, y, x + wWidth - 1, y + wHeight - 1};
            Send(w, S_CREATE);
            Send(w, S_REGION_DEFINE);
            x += 3 * cellW;
            y += (3 * cellH) / 2;
        }
        RepaintAll();
        return code;
    }
    case S_REDISPLAY: RepaintAll(); return code;
    case S_REDISPLAY_REGION:
        if (displayObject)
            displayObject->Rectangle(screenID, event.GetRegion(), &backgroundPalette, 0, true,
                                     false, nullptr);
        for (UI_NODE* n = last; n;) {
            UI_NODE* inFront = n->Previous();
            Obj(n)->Event(event);
            n = inFront;
        }
        return code;
    case S_RESET_DISPLAY: ResetDisplay(event); return code;
    case S_CLOSE_TEMPORARY:
        if (IsTemporary(front))
            Subtract(AsWindow(front), true, true);
        else if (event.type != S_CLOSE_TEMPORARY)
            front->Event(event);
        return code;
    case S_MINIMIZE:
    case S_MAXIMIZE:
    case S_RESTORE:
    case S_CLOSE:
    case L_MOVE:
    case L_SIZE: return WindowCommand(event, code);
    case L_EXIT_FUNCTION: return ExitRule(L_EXIT_FUNCTION);
    case L_EXIT: return L_EXIT;
    case L_NEXT_WINDOW:
    case L_PREVIOUS_WINDOW: return CycleWindows(code);
    case L_VIEW:
    case L_BEGIN_SELECT: return PointerSelect(event, code);
    case L_CONTINUE_SELECT: return ContinueSelect(event, code);
    case L_HELP:
        if (::LogicalEvent(eventMapTable, event, ID_WINDOW_OBJECT, ID_WINDOW_OBJECT,
                           ID_WINDOW_OBJECT, ID_WINDOW_OBJECT, ID_WINDOW_OBJECT) == L_HELP) {
            UI_EVENT help = event;
            help.type = L_HELP;
            front->Event(help);
        }
        return code;
    case S_ADD_OBJECT: Add(static_cast<UI_WINDOW*>(event.Pointer())); return code;
    case S_SUBTRACT_OBJECT:
        Subtract(static_cast<UI_WINDOW*>(event.Pointer()), true, true);
        return code;
    case msgUpdate:
        for (UI_NODE* n = first; n;) {
            UI_NODE* behind = n->Next();
            Obj(n)->Event(event);
            n = behind;
        }
        return code;
    case msgOnlineHelp:
        if (windowManagerHooks.onlineHelp) {
            UI_EVENT copy = event;
            copy.type = msgOnlineHelp;
            return windowManagerHooks.onlineHelp(copy);
        }
        return code;
    case msgItemName:
        for (UI_NODE* n = first; n; n = n->Next())
            if (Obj(n)->screenRegion.Contains(event.Word(0), event.Word(1)))
                return Obj(n)->Event(event);
        return code;
    default: break;
    }

    const int answer = front->Event(event);
    if (answer == S_UNKNOWN && event.type == E_KEY && (event.Word(0) & kShiftAlt) && IsUp(front) &&
        !IsModal(front) && !front->IsA(ID_PULL_DOWN_MENU))
        AltLetter(event);
    return answer;
}

int UI_WINDOW_MANAGER::ExitRule(int stayCode) {
    if (IsModal(First())) return stayCode;
    if (!exitFunction) return L_EXIT;
    return exitFunction(displayObject, eventManager, this) == L_EXIT ? L_EXIT : stayCode;
}

int UI_WINDOW_MANAGER::WindowCommand(const UI_EVENT& event, int code) {
    TakeDownTemporaries(true);
    UI_OBJECT* front = First();
    if (!front) return S_NO_OBJECT;
    if (code != S_CLOSE) return front->Event(event);
    if (front->screenID == screenID) return ExitRule(S_CLOSE);
    if (!(front->woAdvancedFlags & AF_NO_CLOSE)) {
        Subtract(AsWindow(front), true, true);
        if (!First() && eventManager) eventManager->Put(UI_EVENT(S_NO_OBJECT, 0), Q_END);
    }
    return code;
}

int UI_WINDOW_MANAGER::CycleWindows(int code) {
    UI_NODE* front = first;
    while (front && IsTemporary(Obj(front))) front = front->Next();
    if (!front || IsModal(Obj(front)) || front == last) return code;
    const auto passedOver = [](UI_NODE* n) {
        return (Obj(n)->woFlags & OF_DISABLED) || (StateOf(Obj(n)) & WS_NO_CYCLE);
    };
    UI_NODE* candidate = nullptr;
    if (code == L_NEXT_WINDOW) {
        for (UI_NODE* n = last; n && n != front; n = n->Previous())
            if (!passedOver(n)) {
                candidate = n;
                break;
            }
    } else {
        for (UI_NODE* n = front->Next(); n; n = n->Next())
            if (!passedOver(n)) {
                candidate = n;
                break;
            }
    }
    if (candidate) Add(AsWindow(candidate));
    return code;
}

bool UI_WINDOW_MANAGER::MenuChain(const UI_OBJECT* window, int x, int y) const {
    UI_OBJECT* front = First();
    if (!front || !IsTemporary(front) || Obj(window->Previous()) != front) return false;
    if (window->woStatus & OS_MINIMIZED) return false;
    for (const UI_OBJECT* p = front->parent; p; p = p->parent)
        if (p->screenRegion.Contains(x, y)) return p == window;
    return false;
}

int UI_WINDOW_MANAGER::PointerSelect(const UI_EVENT& event, int code) {
    const int x = event.Position().x;
    const int y = event.Position().y;
    bool blocked = false;
    int result = code;
    bool reachedEnd = true;
    for (UI_NODE* n = first; n;) {
        UI_OBJECT* w = Obj(n);
        UI_NODE* behind = n->Next();
        const bool hit = !(w->woFlags & OF_DISABLED) && w->screenRegion.Contains(x, y);
        if (hit && (!blocked || (StateOf(w) & WS_CLICK_BEHIND_MODAL))) {
            if (code == L_BEGIN_SELECT && w != First()) {
                if (MenuChain(w, x, y)) return w->Event(event);
                Add(AsWindow(w));
            }
            const int answer = w->Event(event);
            if (answer != S_UNKNOWN) return answer;
        } else if (IsModal(w) && !blocked) {
            const int answer = w->Event(event);
            if (answer != S_UNKNOWN) {
                result = answer;
                reachedEnd = false;
                break;
            }
            if (code == L_BEGIN_SELECT) blocked = true;
        }
        n = behind;
    }
    if (reachedEnd && blocked) ToolkitBeepNow();
    if (code == L_BEGIN_SELECT && reachedEnd) TakeDownTemporaries();
    DeviceCommand(E_MOUSE, DC_CARET_INSERT);
    return result;
}

int UI_WINDOW_MANAGER::ContinueSelect(const UI_EVENT& event, int code) {
    UI_OBJECT* front = First();
    if (!front->IsA(ID_POP_UP_MENU)) return front->Event(event);
    const int x = event.Position().x;
    const int y = event.Position().y;
    for (UI_NODE* n = first; n;) {
        UI_OBJECT* w = Obj(n);
        UI_NODE* behind = n->Next();
        const bool temporary = IsTemporary(w);
        if ((temporary || w->IsA(ID_PULL_DOWN_MENU)) && !(w->woFlags & OF_DISABLED) &&
            w->screenRegion.Contains(x, y)) {
            int answer;
            if (w == First()) {
                answer = w->Event(event);
            } else if (MenuChain(w, x, y)) {
                return w->Event(event);
            } else {
                Add(AsWindow(w));
                answer = w->Event(event);
            }
            if (answer != S_UNKNOWN) return answer;
        }
        if (!temporary) break;
        n = behind;
    }
    return code;
}

void UI_WINDOW_MANAGER::AltLetter(const UI_EVENT& event) {
    UI_WINDOW* bar = nullptr;
    for (UI_NODE* n = first; n && !bar; n = n->Next())
        if (Obj(n)->IsA(ID_PULL_DOWN_MENU)) bar = AsWindow(n);
    if (!bar) return;
    std::int16_t ids[5];
    SearchIds(typeIDs, 0, ids);
    int key = ::LogicalEvent(hotKeyMap ? hotKeyMap : hotKeyMapTable, event, ids);
    if (key == E_KEY || key <= 0) return;
    key = std::tolower(key & 0xFF);
    for (UI_OBJECT* item = bar->First(); item; item = static_cast<UI_OBJECT*>(item->Next())) {
        if (item->hotKey != key || (item->woFlags & OF_DISABLED) ||
            (item->woAdvancedFlags & AF_NEVER_CURRENT))
            continue;
        Add(bar);
        bar->Event(event);
        return;
    }
}

void UI_WINDOW_MANAGER::ResetDisplay(const UI_EVENT& event) {
    UI_OBJECT* remembered = nullptr;
    if (screenID != kBackgroundScreen)
        for (UI_NODE* n = first; n && !remembered; n = n->Next())
            if (Obj(n)->screenID == screenID) remembered = Obj(n);
    TakeDownTemporaries();

    auto* display = static_cast<UI_DISPLAY*>(event.Pointer());
    if (!display) {
        woStatus &= ~OS_CONVERTED;
        for (UI_NODE* n = first; n;) {
            UI_NODE* behind = n->Next();
            Obj(n)->Event(event);
            n = behind;
        }
        return;
    }
    displayObject = display;
    if (!display->isText) woStatus |= OS_CONVERTED;
    SetScreenSize(display->width, display->height);
    std::vector<UI_WINDOW*> backToFront;
    for (UI_NODE* n = last; n; n = n->Previous()) backToFront.push_back(AsWindow(n));
    while (UI_NODE* n = first) UI_NODELIST::Subtract(n);
    screenID = kBackgroundScreen;
    UI_OBJECT::ResetScreenIDs(1);
    for (UI_WINDOW* w : backToFront) Add(w);
    if (remembered) screenID = remembered->screenID;
    if (eventManager) eventManager->Put(UI_EVENT(S_REDISPLAY, 0), Q_END);
}
