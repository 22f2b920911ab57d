#include "PC/toolkit/controls/tracker.h"

#include <algorithm>

#include "PC/toolkit/core/uidisplay.h"
#include "PC/toolkit/window/uiwindow.h"

namespace {
DragTracker* keptDragObject = nullptr;
}  // namespace

void SetDragObject(DragTracker* tracker) {
    keptDragObject = tracker;
    if (windowManager)
        windowManager->SetTracker(tracker);
    else if (tracker)
        NoteNotBuilt("there is no window manager: a drag gets no input of its own");
}

DragTracker* DragObject() { return windowManager ? windowManager->Tracker() : keptDragObject; }

// ---- Construction -------------------------------------------------------------------------------

MoveSizeTracker::MoveSizeTracker(UI_OBJECT* object_, const UI_EVENT& startEvent)
    : object(object_),
      pending(),
      newRegion(object_->screenRegion),
      oldRegion(object_->screenRegion),
      edges(static_cast<std::uint16_t>(startEvent.rawCode)),
      start(startEvent.Position()),
      mode(L_SIZE) {
    lastPosition_ = start;
    if (startEvent.type == L_MOVE || object->IsA(ID_ICON)) {
        edges = EDGE_ALL;
        mode = L_MOVE;
    } else if (startEvent.rawCode == 0) {
        edges = EDGE_RIGHT | EDGE_BOTTOM;
    }

    UI_DISPLAY* display = displayObject;
    const int cellWidth = display ? display->cellWidth : 1;
    const int cellHeight = display ? display->cellHeight : 1;
    if (object->parent)
        limits = object->clip;
    else
        limits =
            display ? Region{0, 0, display->width - 1, display->height - 1} : object->screenRegion;

    const bool isWindow = object->IsA(ID_WINDOW);
    minHeight = cellHeight;
    if (object->parent && (!isWindow || object->IsA(ID_LIST)))
        minHeight -= display ? display->preSpace + display->postSpace : 0;
    else
        minHeight += 2 * kFrameBorderWidth;
    minWidth = 2 * cellWidth;
    if (isWindow && !object->IsA(ID_SCROLL_BAR) && !object->IsA(ID_LIST) && !object->IsA(ID_GROUP))
        minWidth *= 5;

    if (mode == L_SIZE) {
        if (object->IsA(ID_BUTTON)) {
            std::uint16_t buttonFlags = 0;
            object->Information(I_GET_FLAGS, &buttonFlags, ID_BUTTON);
            if (buttonFlags & (0x0020 | 0x0080 | 0x0100))
                edges &= static_cast<std::uint16_t>(~(EDGE_TOP | EDGE_BOTTOM));
        } else if ((!isWindow || object->IsA(ID_COMBO_BOX)) && object->NumberID() < 3000) {
            edges &= static_cast<std::uint16_t>(~(EDGE_TOP | EDGE_BOTTOM));
        } else if (object->IsA(ID_SCROLL_BAR)) {
            std::uint16_t scrollFlags = 0;
            object->Information(I_GET_FLAGS, &scrollFlags, ID_SCROLL_BAR);
            if (!(scrollFlags & 0x0002)) {
                minHeight = object->screenRegion.Height();
                edges &= static_cast<std::uint16_t>(~(EDGE_TOP | EDGE_BOTTOM));
            }
            if (!(scrollFlags & 0x0004)) {
                minWidth = object->screenRegion.Width();
                edges &= static_cast<std::uint16_t>(~(EDGE_LEFT | EDGE_RIGHT));
            }
            // The corner piece between two bars: nothing to size, so no outline either.
            if (edges == 0) return;
        }
    }

    xStep = cellWidth;
    yStep = cellHeight;
    savedXor = xorPalette;
    xorPalette = &rubberBandPalette;
    outlined_ = true;
    Outline(newRegion);
}

void MoveSizeTracker::Outline(const Region& r) {
    if (UI_DISPLAY* display = displayObject)
        display->Rectangle(kWholeScreen, r, xorPalette, 1, false, true, nullptr);
}

// ---- Events -------------------------------------------------------------------------------------

void MoveSizeTracker::ApplyDeltas() {
    const Region& o = object->screenRegion;
    if (edges == EDGE_ALL) {
        // A move keeps the object's size.
        newRegion = Region{o.left + xDelta, o.top + yDelta, o.right + xDelta, o.bottom + yDelta};
        return;
    }
    const bool enforce = !(object->woStatus & OS_MINIMIZED);
    Region& r = newRegion;
    if (edges & EDGE_LEFT) {
        r.left = o.left + xDelta;
        if (enforce && r.right - r.left + 1 < minWidth) r.left = r.right - minWidth + 1;
    }
    if (edges & EDGE_TOP) {
        r.top = o.top + yDelta;
        if (enforce && r.bottom - r.top + 1 < minHeight) r.top = r.bottom - minHeight + 1;
    }
    if (edges & EDGE_RIGHT) {
        r.right = o.right + xDelta;
        if (enforce && r.right - r.left + 1 < minWidth) r.right = r.left + minWidth - 1;
    }
    if (edges & EDGE_BOTTOM) {
        r.bottom = o.bottom + yDelta;
        if (enforce && r.bottom - r.top + 1 < minHeight) r.bottom = r.top + minHeight - 1;
    }
}

int MoveSizeTracker::Event(const UI_EVENT& event) {
    int code = object->LogicalEvent(event, ID_WINDOW_OBJECT);
    const bool pointer = event.type == E_MOUSE || code == L_BEGIN_SELECT ||
                         code == L_CONTINUE_SELECT || code == L_END_SELECT;
    if (pointer) lastPosition_ = event.Position();
    const Region& o = object->screenRegion;

    if (code == L_BEGIN_SELECT) {
        if (!newRegion.Contains(event.Position().x, event.Position().y)) {
            code = L_END_SELECT;  // a press outside the outline ends the drag as a release
        } else {
            start = event.Position();
        }
    }
    switch (code) {
    case L_BEGIN_SELECT:
    case L_CONTINUE_SELECT: {
        pending = event;
        pending.type = L_VIEW;
        const int x =
            std::clamp(event.Position().x, limits.left, std::max(limits.left, limits.right));
        const int y =
            std::clamp(event.Position().y, limits.top, std::max(limits.top, limits.bottom));
        xDelta = x - start.x;
        yDelta = y - start.y;
        break;
    }
    case L_UP:
    case L_DOWN: {
        const int step = code == L_UP ? -yStep : yStep;
        yDelta += step;
        if (o.bottom + yDelta < limits.top || o.top + yDelta > limits.bottom) yDelta -= step;
        break;
    }
    case L_LEFT:
    case L_RIGHT: {
        const int step = code == L_LEFT ? -xStep : xStep;
        xDelta += step;
        if (o.right + xDelta < limits.left || o.left + xDelta > limits.right) xDelta -= step;
        break;
    }
    default: break;
    }

    ApplyDeltas();
    if (!(newRegion == oldRegion)) {
        if (UI_DISPLAY* display = displayObject) display->MoveXorRectangle(oldRegion, newRegion);
        oldRegion = newRegion;
    }
    if (code == L_END_SELECT || code == L_SELECT || code == L_CANCEL || code == L_ENTER ||
        code == S_CLOSE)
        Finish(code);  // deletes the tracker
    return code;
}

void MoveSizeTracker::Finish(int code) {
    if (DragObject() == this || keptDragObject == this) SetDragObject(nullptr);
    if (outlined_) {
        Outline(newRegion);
        xorPalette = savedXor;
        outlined_ = false;
    }
    if (code == L_END_SELECT && eventManager) {
        UI_EVENT release(L_END_SELECT, 0);
        release.data.position = lastPosition_;
        eventManager->Put(release, Q_END);
    }
    if (code == S_CLOSE || code == L_CANCEL || newRegion == object->screenRegion) {
        delete this;
        return;
    }

    UI_OBJECT* o = object;
    UI_DISPLAY* display = displayObject;
    const Region old = o->screenRegion;
    o->relative.left += newRegion.left - old.left;
    o->relative.top += newRegion.top - old.top;
    o->relative.right += newRegion.right - old.right;
    o->relative.bottom += newRegion.bottom - old.bottom;

    if (o->woStatus & OS_MINIMIZED) {
        o->Event(UI_EVENT(S_CREATE, 0));
    } else {
        const bool sameSize =
            o->relative.Width() == old.Width() && o->relative.Height() == old.Height();
        o->Root()->Event(UI_EVENT(sameSize ? S_MOVE : S_SIZE, 0));
    }

    const bool wasBusy = (o->woStatus & OS_BUSY) != 0;
    o->woStatus |= OS_BUSY;
    if (UI_WINDOW* parent = o->parent) {
        if (o->woAdvancedFlags & AF_DOCUMENT) parent->Event(UI_EVENT(S_REGION_DEFINE, 0));
        const Region& now = o->screenRegion;
        const Region damage{std::min(old.left, now.left), std::min(old.top, now.top),
                            std::max(old.right, now.right), std::max(old.bottom, now.bottom)};
        o->woStatus |= OS_REDRAW;
        parent->Event(UI_EVENT(S_CURRENT, 0, damage));
    } else {
        if (display)
            display->DefineRegion(kBackgroundScreen, 0, 0, display->width, display->height);
        UI_WINDOW* manager = windowObjectHooks.windowManager;
        if (manager)
            for (UI_NODE* n = manager->UI_NODELIST::Last(); n; n = n->Previous())
                static_cast<UI_OBJECT*>(n)->Event(UI_EVENT(S_REGION_DEFINE, 0));
        if (display)
            display->Rectangle(kBackgroundScreen, old, &backgroundPalette, 0, true, false, nullptr);
        bool sent = false;
        if (manager) {
            for (UI_NODE* n = manager->UI_NODELIST::Last(); n; n = n->Previous()) {
                auto* w = static_cast<UI_OBJECT*>(n);
                if (w == o) {
                    w->Event(UI_EVENT(S_CURRENT, 0, w->screenRegion));
                    sent = true;
                } else if (w->screenRegion.Overlaps(old)) {
                    w->Event(UI_EVENT(S_DISPLAY_INACTIVE, 0, old));
                }
            }
        }
        if (!sent) o->Event(UI_EVENT(S_CURRENT, 0, o->screenRegion));
    }
    if (!wasBusy) o->woStatus &= ~OS_BUSY;

    if (pending.type != 0 && eventManager) eventManager->Put(pending, Q_FRONT);
    delete this;
}

void StartMoveSizeTracker(UI_OBJECT* object, const UI_EVENT& event) {
    if (!object) return;
    // One drag at a time: a drag still running ends as if closed.
    if (DragTracker* running = DragObject()) {
        running->Event(UI_EVENT(S_CLOSE, 0));
        if (DragObject() == running) SetDragObject(nullptr);
    }
    auto* tracker = new (ToolkitHeap()) MoveSizeTracker(object, event);
    if (!tracker->Outlined()) {
        delete tracker;
        return;
    }
    SetDragObject(tracker);
}
