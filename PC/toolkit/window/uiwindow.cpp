// The window container: construction, requests, children, regions, layout, drawing.
// The event handler and its parts are in uiwindowevents.cpp.
#include "PC/toolkit/window/uiwindow.h"

#include <cstring>

#include "PC/toolkit/window/layout.h"
#include "System/action.h"

namespace {

UI_OBJECT* Obj(UI_NODE* node) { return static_cast<UI_OBJECT*>(node); }

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

UI_WINDOW::UI_WINDOW(int left, int top, int width, int height, std::uint16_t flags,
                     std::uint16_t advancedFlags, std::int32_t help, UI_OBJECT* firstSupport)
    : UI_OBJECT(left, top, width, height, flags, advancedFlags) {
    helpContext = help;
    UI_OBJECT::Information(I_INITIALIZE, nullptr, 0);
    UI_WINDOW::Information(I_INITIALIZE, nullptr, 0);
    if (firstSupport) {
        firstSupport->woFlags |= OF_SUPPORT;
        AddObject(firstSupport);
    }
}

UI_WINDOW::~UI_WINDOW() {
    ownedBlock.reset();
    freeAreas.Destroy();
    vScroll = hScroll = icon = nullptr;
    support.Destroy();
    UI_NODELIST::Destroy();
}

void UI_WINDOW::InitializeWindow() {
    typeIDs[0] = ID_WINDOW;
    numberID = ID_WINDOW;
    font = 2 | ((stateWord & OPT_LITERAL_FONT) ? 0x1000 : 0);
    vScroll = hScroll = icon = nullptr;
}

void UI_WINDOW::ChangedFlags(std::int16_t typeID, bool askedAsSix) {
    if (askedAsSix) UI_OBJECT::Information(I_CHANGED_FLAGS, nullptr, typeID);
    compare = (wnFlags & WF_SORTED) ? &UI_WINDOW::CompareText : nullptr;
    if ((typeID == 0 || typeID == ID_WINDOW) && (woStatus & OS_REDRAW)) {
        Event(UI_EVENT(S_INITIALIZE, 0));
        Event(UI_EVENT(S_CREATE, 0));
    }
}

bool UI_WINDOW::IsDocumentFrame() const {
    return (woAdvancedFlags & AF_DOCUMENT) && (!parent || (woAdvancedFlags & AF_TOP_LEVEL));
}

bool UI_WINDOW::IsDocumentChild() const { return (woAdvancedFlags & AF_DOCUMENT) && parent; }

UI_WINDOW* UI_WINDOW::TopWindow() {
    UI_WINDOW* w = this;
    while (w->parent && !(w->woAdvancedFlags & AF_TOP_LEVEL)) w = w->parent;
    return w;
}

// ---- Information -------------------------------------------------------------------------------

void* UI_WINDOW::Information(int request, void* data, std::int16_t typeID) {
    const bool ownLevel = typeID == 0 || typeID == ID_WINDOW;
    switch (request) {
    case I_INITIALIZE:
        InitializeWindow();
        ChangedFlags(typeID, false);
        return data;
    case I_CHANGED_FLAGS: ChangedFlags(typeID, true); return nullptr;
    case I_FIND_USER_DATA:
    case I_FIND_STRING_ID: {
        if (void* own = UI_OBJECT::Information(request, data, typeID)) return own;
        for (UI_NODE* n = support.First(); n; n = n->Next())
            if (void* found = n->Information(request, data, 0)) return found;
        for (UI_NODE* n = first; n; n = n->Next())
            if (void* found = n->Information(request, data, 0)) return found;
        return nullptr;
    }
    case I_GET_FLAGS:
        if (!ownLevel) break;
        if (!data) return &wnFlags;
        *static_cast<std::uint16_t*>(data) = wnFlags;
        return data;
    case I_SET_FLAGS:
    case I_CLEAR_FLAGS:
        if (!ownLevel) break;
        if (!data) return nullptr;
        if (request == I_SET_FLAGS)
            wnFlags |= *static_cast<std::uint16_t*>(data);
        else
            wnFlags &= static_cast<std::uint16_t>(~*static_cast<std::uint16_t*>(data));
        return data;
    case I_GET_TEXT:
    case I_COPY_TEXT:
        for (UI_NODE* n = support.First(); n; n = n->Next())
            if (Obj(n)->IsA(ID_TITLE) || Obj(n)->IsA(ID_ICON))
                return n->Information(request, data, 0);
        return nullptr;
    case I_SET_TEXT:
        for (UI_NODE* n = support.First(); n; n = n->Next())
            if (Obj(n)->IsA(ID_TITLE) || Obj(n)->IsA(ID_ICON)) n->Information(request, data, 0);
        return nullptr;
    case I_SET_VSCROLL: vScroll = static_cast<UI_OBJECT*>(data); return data;
    case I_SET_HSCROLL: hScroll = static_cast<UI_OBJECT*>(data); return data;
    case I_CLEAR_OTHER_SELECTIONS: ClearOtherSelections(); return nullptr;
    case I_GET_CLIENT_AREA:
        if (data) {
            const RegionElement* area = freeAreas.First();
            *static_cast<Region*>(data) = area ? area->region : screenRegion;
        }
        return data;
    case I_SET_ICON: icon = static_cast<UI_OBJECT*>(data); return data;
    case I_DESTROY: Destroy(); return nullptr;
    default: break;
    }
    return UI_OBJECT::Information(request, data, typeID);
}

// ---- Children ----------------------------------------------------------------------------------

UI_OBJECT* UI_WINDOW::Insert(UI_OBJECT* object, UI_OBJECT* before) {
    if (!object) return nullptr;
    if (object == Current()) {
        object->woStatus |= OS_CURRENT;
        return object;
    }
    bool added = false;
    if (object->woFlags & OF_SUPPORT) {
        if (!support.Holds(object)) {
            if (object->parent && object->parent != this) object->parent->SubtractObject(object);
            support.Add(object);
            object->parent = this;
            added = true;
        }
    } else if (!Holds(object)) {
        // An object still held by another window leaves it first.
        if (object->parent && object->parent != this) object->parent->SubtractObject(object);
        if (before && Holds(before))
            UI_NODELIST::Insert(before, object);
        else
            UI_NODELIST::Add(object);
        object->parent = this;
        added = true;
        if ((object->woAdvancedFlags & AF_DOCUMENT) || (object->woStatus & OS_CURRENT)) {
            if (UI_OBJECT* old = Current()) old->woStatus &= ~OS_CURRENT;
            object->woStatus |= OS_CURRENT;
            current = object;
        }
    }

    if (!added) {
        // Held already: make it current.
        UI_OBJECT* old = Current();
        Region area = old ? old->screenRegion : object->screenRegion;
        if ((object->woAdvancedFlags & AF_DOCUMENT) && Holds(object)) {
            UI_NODELIST::Subtract(object);
            UI_NODELIST::Add(object);
            object->Event(UI_EVENT(S_REGION_DEFINE, 0));
            area = object->screenRegion;
        }
        const bool wasCurrent = (object->woStatus & OS_CURRENT) != 0;
        current = object;
        if (old) {
            if (woStatus & OS_BUSY)
                old->woStatus &= ~OS_CURRENT;
            else
                old->Event(UI_EVENT(S_NON_CURRENT, 0, object->screenRegion));
            if (!IsDefaultButton(object) && !IsDefaultButton(old)) {
                UI_WINDOW* top = object->parent ? object->parent->TopWindow() : this;
                for (UI_NODE* n = top->UI_NODELIST::First(); n; n = n->Next())
                    if (IsDefaultButton(Obj(n))) {
                        Obj(n)->Redisplay();
                        break;
                    }
            }
        }
        if (!wasCurrent) {
            UI_WINDOW* top = TopWindow();
            UI_WINDOW* manager = WindowManager();
            if (!(woStatus & OS_BUSY) && manager && manager->First() == top) {
                if (eventManager) eventManager->DeviceEvent(E_CURSOR, kCaretRequest);
                object->Event(UI_EVENT(S_CURRENT, 0, area));
            } else {
                object->woStatus |= OS_CURRENT;
            }
        }
        return object;
    }

    if (screenID != 0 && object->screenID == 0) {
        object->Event(UI_EVENT(S_INITIALIZE, 0));
        object->Event(UI_EVENT(S_CREATE, 0));
        if (object->woAdvancedFlags & AF_DOCUMENT) object->Event(UI_EVENT(S_REGION_DEFINE, 0));
        if (object->woFlags & OF_FILL)
            freeAreas.Split(screenID, object->screenRegion,
                            !parent || (woAdvancedFlags & AF_DOCUMENT));
    }
    return object;
}

UI_NODE* UI_WINDOW::SubtractObject(UI_OBJECT* object) {
    if (!object) return nullptr;
    UI_NODE* following = nullptr;
    if (Holds(object)) {
        following = UI_NODELIST::Subtract(object);
        object->Event(UI_EVENT(S_DEINITIALIZE, 0));
        UI_OBJECT* cur = Current();
        if (cur && cur->savedCurrent == object) {
            cur->savedCurrent = nullptr;
            for (UI_NODE* n = first; n; n = n->Next())
                if (IsSelectable(Obj(n))) {
                    Obj(n)->woStatus |= OS_CURRENT;
                    cur->savedCurrent = Obj(n);
                    break;
                }
        }
    } else if (support.Holds(object)) {
        following = support.Subtract(object);
        object->screenID = 0;
        if (current == object) current = first;
        if (vScroll == object) vScroll = nullptr;
        if (hScroll == object) hScroll = nullptr;
        if (icon == object) icon = nullptr;
    } else {
        if (object->parent == this) object->parent = nullptr;
        return object->Next();
    }
    object->parent = nullptr;
    if (woAdvancedFlags & AF_DOCUMENT) Event(UI_EVENT(S_REGION_DEFINE, 0));
    return following;
}

void UI_WINDOW::DeleteChildren() {
    while (UI_OBJECT* child = First()) {
        SubtractObject(child);
        delete child;
    }
}

void UI_WINDOW::Destroy() {
    DeleteChildren();
    if (layout) layout->DeleteChildren();
}

void UI_WINDOW::MarkCurrent(UI_OBJECT* object) {
    if (!object || object == Current()) return;
    if (UI_OBJECT* old = Current()) old->woStatus &= ~OS_CURRENT;
    object->woStatus |= OS_CURRENT;
    current = object;
}

void UI_WINDOW::SetChildState(std::int32_t value, bool on) {
    UI_OBJECT* object = FindByUserData(value);
    if (object) object->SetSelected(on);
}

void UI_WINDOW::ScrollToCurrent() {
    if (hScroll) Event(UI_EVENT(S_HSCROLL_CHECK, 0));
    if (vScroll) Event(UI_EVENT(S_VSCROLL_CHECK, 0));
}

void UI_WINDOW::ClearOtherSelections() {
    UI_OBJECT* cur = Current();
    if (!cur || !cur->IsSelected() || (wnFlags & WF_MULTI_SELECT)) return;
    for (UI_NODE* n = first; n; n = n->Next()) {
        UI_OBJECT* o = Obj(n);
        if (o == cur || !o->IsSelected()) continue;
        o->woStatus &= ~OS_SELECTED;
        o->Redisplay();
    }
}

void UI_WINDOW::AddActivateAction(Action* action) {
    if (!action) return;
    if (!windowObjectHooks.attachActivate) {
        NoteNotBuilt("event bindings are not built yet: activate actions are dropped");
        delete action;
        return;
    }
    windowObjectHooks.attachActivate(this, action);
}

int UI_WINDOW::CompareText(void* a, void* b) {
    auto* oa = static_cast<UI_OBJECT*>(static_cast<UI_NODE*>(a));
    auto* ob = static_cast<UI_OBJECT*>(static_cast<UI_NODE*>(b));
    const char* ta = static_cast<const char*>(oa->Information(I_GET_TEXT, nullptr, 0));
    const char* tb = static_cast<const char*>(ob->Information(I_GET_TEXT, nullptr, 0));
    if (!ta) return -1;
    if (!tb) return 1;
    return std::strcmp(ta, tb);
}

// ---- Regions -----------------------------------------------------------------------------------

void UI_WINDOW::RegionMax(UI_OBJECT* object) {
    if (!object) return;
    if (object == this && (!parent || (woAdvancedFlags & AF_TOP_LEVEL))) {
        screenRegion = relative;
        clip = screenRegion;
        freeAreas.Destroy();
        return;
    }
    if (!freeAreas.First()) {
        Region r = screenRegion;
        if (woFlags & OF_BORDER) r.Shrink(1);
        freeAreas.Append(screenID, r);
    }
    const bool lowest = (object->woFlags & OF_FILL) && (object->woFlags & OF_RIGHT);
    const RegionElement* chosen = freeAreas.First();
    for (const RegionElement* e = chosen->Next(); e; e = e->Next()) {
        if (lowest ? e->region.bottom > chosen->region.bottom : e->region.top < chosen->region.top)
            chosen = e;
    }
    const Region area = chosen->region;
    const UI_OBJECT* clipOwner = object->parent ? object->parent : this;
    area.Intersect(clipOwner->clip, object->clip);
    if (object->woFlags & OF_FILL)
        object->screenRegion = area;
    else if (!object->layout)
        object->screenRegion =
            Region{area.left + object->relative.left, area.top + object->relative.top,
                   area.left + object->relative.right, area.top + object->relative.bottom};
}

Region UI_WINDOW::ClientArea() const {
    const RegionElement* e = freeAreas.First();
    Region area = e ? e->region : screenRegion;
    area.Intersect(clip, area);
    return area;
}

// ---- Create, move, size ----------------------------------------------------------------------

int UI_WINDOW::Recompute(const UI_EVENT& event, int code) {
    const bool topLevel = !parent || (woAdvancedFlags & AF_TOP_LEVEL);
    if (topLevel && layout && displayObject) {
        const int ch = displayObject->cellHeight;
        const Region area{0, ch, displayObject->width - 1, displayObject->height - 1 - ch};
        if (code == S_SIZE || code == S_MOVE) {
            layout->SetX(relative.left);
            layout->SetShiftX(0);
            layout->SetY(relative.top);
            layout->SetShiftY(0);
        }
        if (code == S_MOVE) {
            layout->region = relative;
            layout->Apply(0, 0);
        } else if (code == S_SIZE) {
            layout->SetWidth(relative.Width());
            layout->SetHeight(relative.Height());
            layout->Reset();
            layout->Layout(area);
        } else if (code == S_CREATE) {
            layout->Reset();
            layout->Layout(area);
        }
    }

    if (IsMinimized() && icon) {
        if (topLevel) {
            clip = screenRegion = relative;
        } else {
            UI_OBJECT::Event(event);
        }
        icon->relative = relative;
        icon->clip = clip;
        icon->screenRegion = topLevel ? relative : screenRegion;
        icon->Event(event);
        return code;
    }

    freeAreas.Destroy();
    UI_OBJECT::Event(event);
    if (IsMaximized() && IsDocumentChild()) screenRegion = clip;

    Region inside = screenRegion;
    if (woFlags & OF_BORDER) inside.Shrink(1);
    freeAreas.Append(screenID, inside);
    const bool fallback = !parent || (woAdvancedFlags & AF_DOCUMENT);

    for (UI_NODE* n = support.First(); n; n = n->Next()) {
        UI_OBJECT* o = Obj(n);
        o->Event(event);
        if (o->woAdvancedFlags & AF_FRAME) {
            freeAreas.Destroy();
            Region r = o->screenRegion;
            r.Shrink(1);
            freeAreas.Append(screenID, r);
        } else if (o->woFlags & OF_FILL) {
            freeAreas.Split(screenID, o->screenRegion, fallback);
        }
    }
    for (UI_NODE* n = first; n; n = n->Next()) {
        UI_OBJECT* o = Obj(n);
        o->Event(event);
        if (o->woFlags & OF_FILL) freeAreas.Split(screenID, o->screenRegion, fallback);
    }
    return code;
}

void UI_WINDOW::RedefineAllWindows() {
    if (!displayObject) return;
    displayObject->DefineRegion(kBackgroundScreen, 0, 0, displayObject->width - 1,
                                displayObject->height - 1);
    UI_WINDOW* manager = WindowManager();
    if (manager)
        for (UI_NODE* n = manager->UI_NODELIST::Last(); n; n = n->Previous())
            Obj(n)->Event(UI_EVENT(S_REGION_DEFINE, 0));
    // A window the manager does not hold still claims its own area.
    if (!manager || !manager->Holds(this)) Event(UI_EVENT(S_REGION_DEFINE, 0));
}

int UI_WINDOW::Resize(const UI_EVENT& /*event*/, int /*code*/) {
    const Region old = screenRegion;
    const bool topLevel = !parent || (woAdvancedFlags & AF_TOP_LEVEL);
    if (!topLevel && layout) {
        Region area;
        int originX, originY;
        if (LayoutItem* up = layout->parent) {
            area = up->InnerRect();
            originX = up->result.left + up->insetLeft;
            originY = up->result.top + up->insetTop;
        } else {
            // Laid out in its own extent and placed at its screen corner.
            area = Region{0, 0, screenRegion.Width() - 1, screenRegion.Height() - 1};
            originX = screenRegion.left;
            originY = screenRegion.top;
        }
        layout->Reset();
        layout->Layout(area);
        layout->Apply(originX, originY);
    }
    const int answer = Event(UI_EVENT(S_CREATE, 0));
    if (screenID == 0 || !displayObject) return answer;

    if (topLevel)
        displayObject->DefineRegion(kBackgroundScreen, 0, 0, displayObject->width - 1,
                                    displayObject->height - 1);
    bool filled = false;
    Region area = old;
    if (!old.InsideOf(screenRegion)) {
        const int fillScreen = topLevel ? kBackgroundScreen : screenID;
        const UI_PALETTE* fillPalette = topLevel ? &backgroundPalette : parent->palette;
        const Region* fillClip = topLevel ? nullptr : &parent->clip;
        Region common;
        if (!old.Intersect(screenRegion, common)) {
            displayObject->Rectangle(fillScreen, old, fillPalette, 0, true, false, fillClip);
        } else {
            Region strips[4];
            int count = 0;
            if (old.top < common.top)
                strips[count++] = Region{old.left, old.top, old.right, common.top - 1};
            if (old.bottom > common.bottom)
                strips[count++] = Region{old.left, common.bottom + 1, old.right, old.bottom};
            if (old.left < common.left)
                strips[count++] = Region{old.left, common.top, common.left - 1, common.bottom};
            if (old.right > common.right)
                strips[count++] = Region{common.right + 1, common.top, old.right, common.bottom};
            for (int i = 0; i < count; ++i)
                displayObject->Rectangle(fillScreen, strips[i], fillPalette, 0, true, false,
                                         fillClip);
            if (count == 1) area = strips[0];
        }
        filled = true;
    }

    if (!topLevel) {
        Redisplay();
        return answer;
    }
    UI_WINDOW* manager = WindowManager();
    if (manager)
        for (UI_NODE* n = manager->UI_NODELIST::Last(); n; n = n->Previous())
            Obj(n)->Event(UI_EVENT(S_REGION_DEFINE, 0));
    if (!manager || !manager->Holds(this)) Event(UI_EVENT(S_REGION_DEFINE, 0));
    bool redisplayed = false;
    if (manager) {
        for (UI_NODE* n = manager->UI_NODELIST::Last(); n; n = n->Previous()) {
            UI_OBJECT* w = Obj(n);
            if (w == this) {
                Redisplay();
                redisplayed = true;
            } else if (filled && w->screenRegion.Overlaps(area)) {
                w->Event(UI_EVENT(S_REDISPLAY_REGION, 0, area));
            }
        }
    }
    if (!redisplayed) Redisplay();
    return answer;
}

// ---- Display state and drawing ---------------------------------------------------------------

void UI_WINDOW::ChooseCurrent() {
    current = nullptr;
    for (UI_NODE* n = first; n && !current; n = n->Next())
        if (Obj(n)->woStatus & OS_CURRENT) current = n;
    if (!current && (wnFlags & WF_SELECT_CURRENT))
        for (UI_NODE* n = first; n && !current; n = n->Next())
            if (Obj(n)->IsSelected() && IsSelectable(Obj(n))) current = n;
    if (!current)
        for (UI_NODE* n = first; n && !current; n = n->Next())
            if (IsSelectable(Obj(n))) current = n;
    for (UI_NODE* n = first; n; n = n->Next()) {
        UI_OBJECT* o = Obj(n);
        if (n == current) {
            o->woStatus |= OS_CURRENT;
            if (wnFlags & WF_SELECT_CURRENT) o->woStatus |= OS_SELECTED;
        } else {
            o->woStatus &= ~OS_CURRENT;
            if (wnFlags & WF_SELECT_CURRENT) o->woStatus &= ~OS_SELECTED;
        }
    }
}

int UI_WINDOW::DisplayState(const UI_EVENT& event, int code) {
    UI_EVENT e = event;
    if (LogicalPalette(code, 0) != palette) {
        Region whole = screenRegion;
        whole.Grow();
        e.data.region = whole;
    }
    UI_OBJECT::Event(e);

    if (code == S_CURRENT) {
        if (eventManager) eventManager->DeviceEvent(E_CURSOR, kCaretRequest);
        if (UI_OBJECT* cur = Current(); cur && (cur->woFlags & OF_DISABLED)) {
            cur->woStatus &= ~OS_CURRENT;
            current = nullptr;
        }
    } else if (code == S_NON_CURRENT && (!parent || (woAdvancedFlags & AF_TOP_LEVEL))) {
        UI_OBJECT* cur = Current();
        if (cur && (cur->woFlags & OF_SUPPORT) && cur->IsA(ID_PULL_DOWN_MENU) &&
            cur->savedCurrent) {
            UI_OBJECT* saved = cur->savedCurrent;
            cur->savedCurrent = nullptr;
            MarkCurrent(saved);
        }
    }

    const Region& damage = e.GetRegion();
    const bool lock =
        parent && screenRegion.Overlaps(damage) && !(stateWord & OPT_NO_LOCK) && displayObject;
    if (lock) displayObject->LockRegion(screenID, screenRegion);
    if ((woStatus & OS_REDRAW) && numberID != ID_COMBO_BOX) DrawItem(e, code);

    int currentCode = code;
    int otherCode = code;
    if (code == S_CURRENT)
        otherCode = S_DISPLAY_ACTIVE;
    else if (code == S_NON_CURRENT)
        otherCode = S_DISPLAY_INACTIVE;
    else if (code == S_DISPLAY_ACTIVE && IsDocumentChild())
        currentCode = otherCode = S_DISPLAY_INACTIVE;

    for (UI_NODE* n = support.First(); n; n = n->Next()) {
        UI_OBJECT* o = Obj(n);
        UI_EVENT sub = e;
        sub.type = (o == Current() || (o->woStatus & OS_CURRENT)) ? currentCode : otherCode;
        o->Event(sub);
    }

    if (!current && first) {
        if (woAdvancedFlags & AF_DOCUMENT) {
            for (UI_NODE* n = last; n && !current; n = n->Previous())
                if (IsSelectable(Obj(n))) current = n;
        } else {
            for (UI_NODE* n = first; n && !current; n = n->Next())
                if (IsSelectable(Obj(n))) current = n;
        }
        if (current) Current()->woStatus |= OS_CURRENT;
    }

    for (UI_NODE* n = first; n; n = n->Next()) {
        UI_OBJECT* o = Obj(n);
        UI_EVENT sub = e;
        if (n == current) {
            if (code == S_CURRENT) o->woStatus |= OS_CURRENT;
            sub.type = (o->woStatus & OS_CURRENT) ? currentCode : otherCode;
            o->Event(sub);
        } else if (o->screenRegion.Overlaps(damage)) {
            if (!(wnFlags & WF_MULTI_SELECT)) o->woStatus &= ~OS_CURRENT;
            sub.type = otherCode;
            o->Event(sub);
        }
    }

    if (lock) displayObject->ReleaseRegion(screenID);
    woStatus &= ~OS_REDRAW;
    return code;
}

int UI_WINDOW::DrawItem(const UI_EVENT& event, int code) {
    if (!displayObject) return 0;
    displayObject->LockRegion(screenID, screenRegion);
    const Region& damage = event.GetRegion();
    if ((woFlags & OF_BORDER) && screenRegion.Overlaps(damage)) {
        Region r = screenRegion;
        DrawBorder(screenID, r, false, code);
    }
    if (!support.First() && !first && !freeAreas.First()) {
        Region r = screenRegion;
        if (woFlags & OF_BORDER) r.Shrink(1);
        freeAreas.Append(screenID, r);
    }
    if (!(stateWord & WOPT_NO_BACKGROUND)) {
        for (const RegionElement* e = freeAreas.First(); e; e = e->Next()) {
            Region part;
            if (e->region.Intersect(damage, part))
                displayObject->Rectangle(screenID, part, palette, 0, true, false, &clip);
        }
    }
    displayObject->ReleaseRegion(screenID);
    return 0;
}

// ---- Layout-based adding and removing ---------------------------------------------------------

UI_WINDOW* UI_WINDOW::Add(UI_OBJECT* object) {
    if (!object) return this;
    if (object->parent)
        AddObject(object);
    else
        AddRelative(object, nullptr, nullptr);
    return this;
}

void UI_WINDOW::AddRelative(UI_OBJECT* object, UI_OBJECT* beforeObject, LayoutItem* beforeItem) {
    LayoutItem::Place(this, nullptr, nullptr, beforeItem, object, beforeObject);
}

void UI_WINDOW::AddRelative(UI_OBJECT* object, LayoutItem* beforeItem) {
    LayoutItem::Place(this, nullptr, nullptr, beforeItem, object, nullptr);
}

UI_WINDOW* UI_WINDOW::AddToLayout(LayoutItem* item) {
    LayoutItem::Place(this, nullptr, item, nullptr, nullptr, nullptr);
    return this;
}

void UI_WINDOW::AddToLayout(LayoutItem* item, LayoutItem* beforeItem, UI_OBJECT* beforeObject) {
    LayoutItem::Place(this, nullptr, item, beforeItem, nullptr, beforeObject);
}

void UI_WINDOW::AddToLayout(LayoutItem* item, UI_OBJECT* beforeObject) {
    LayoutItem::Place(this, nullptr, item, nullptr, nullptr, beforeObject);
}

UI_NODE* UI_WINDOW::Subtract(UI_OBJECT* object) {
    if (!object) return nullptr;
    if (object->layout) object->layout->Detach();
    return SubtractObject(object);
}

namespace {

void SubtractSubtree(UI_WINDOW* window, LayoutItem* item, UI_OBJECT*& lastRemoved) {
    if (!item) return;
    if (UI_OBJECT* o = item->object) {
        if (o->parent == window) {
            window->SubtractObject(o);
            lastRemoved = o;
        }
        return;  // the items below belong to that object
    }
    for (LayoutItem* c = item->FirstChild(); c; c = c->Next())
        SubtractSubtree(window, c, lastRemoved);
}

}  // namespace

UI_OBJECT* UI_WINDOW::SubtractItem(LayoutItem* item) {
    UI_OBJECT* lastRemoved = nullptr;
    SubtractSubtree(this, item, lastRemoved);
    if (item) item->Detach();
    return lastRemoved;
}
