#include "PC/toolkit/text/splitter.h"

#include <algorithm>

#include "PC/toolkit/core/uidisplay.h"
#include "PC/toolkit/window/layout.h"
#include "PC/toolkit/window/uiwindow.h"

const UI_PALETTE splitterBarPalette = {{176, 15, 127, 1, 15, 15, 1, 0, 1, 0}};

// ---- The splitter ---------------------------------------------------------------------------------

PaneSplitter::PaneSplitter(LayoutItem* item) : UI_OBJECT(0, 0, 0, 0, OF_SUPPORT) {
    SetLayout(item ? item
                   : new (ToolkitHeap())
                         LayoutItem(LP_CENTRE_X, LP_SAME_TOP, LS_OBJECT, LS_FILL, LF_NO_SPACING));
    SetFlags(OPT_NOT_SELECTABLE);
}

PaneSplitter::~PaneSplitter() {
    if (auto* drag = dynamic_cast<SplitterDrag*>(DragObject()); drag && drag->splitter == this)
        drag->Event(UI_EVENT(S_CLOSE, 0));
}

int PaneSplitter::DrawItem(const UI_EVENT& /*event*/, int code) {
    UI_DISPLAY* display = displayObject;
    if (!display || screenID == 0) return 0;
    palette = LogicalPalette(code, ID_WINDOW);
    display->Rectangle(screenID, screenRegion, palette, 0, false, false, &clip);
    const UI_PALETTE* outline = LogicalPalette(code, ID_OUTLINE);
    const Region& r = screenRegion;
    display->Line(screenID, r.left, r.top, r.left, r.bottom, outline, 1, false, &clip);
    display->Line(screenID, r.right, r.top, r.right, r.bottom, outline, 1, false, &clip);
    return 1;
}

int PaneSplitter::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_WINDOW_OBJECT);
    switch (code) {
    case S_INITIALIZE: {
        woStatus |= OS_DRAW_ON_STATE;
        const int answer = UI_OBJECT::Event(event);
        relative.right = relative.left + kWidth - 1;
        return answer;
    }
    case L_VIEW:
        if (eventManager)
            eventManager->DeviceEvent(event.type < L_LOGICAL_FIRST ? event.type : E_MOUSE,
                                      kSplitterPointer);
        return code;
    case L_BEGIN_SELECT: {
        // One drag at a time: one still running ends as if closed.
        if (DragTracker* running = DragObject()) {
            running->Event(UI_EVENT(S_CLOSE, 0));
            if (DragObject() == running) SetDragObject(nullptr);
        }
        SetDragObject(new (ToolkitHeap()) SplitterDrag(this, event));
        return code;
    }
    case L_MOVE:
        if (LayoutItem* item = Layout()) {
            item->SetX(screenRegion.left - clip.left);
            item->SetShiftX(0);
        }
        if (parent) parent->Relayout();
        return code;
    default: return UI_OBJECT::Event(event);
    }
}

// ---- The drag -------------------------------------------------------------------------------------

SplitterDrag::SplitterDrag(PaneSplitter* splitter_, const UI_EVENT& press)
    : splitter(splitter_), moving(splitter_->screenRegion), last(press.Position()) {
    minLeft = splitter->clip.left;
    maxLeft = std::max(minLeft, splitter->clip.right - splitter->screenRegion.Width() + 1);
    Bar(moving);
}

void SplitterDrag::Bar(const Region& r) const {
    // A filled polygon: the display inverts polygon fills bit by bit, so the second drawing
    // restores the screen exactly (its rectangle call turns an exclusive-or request into the
    // dotted focus frame). The display fills the inside and inverts the one-pixel outline as
    // well; where the two meet (the top and left edges) they cancel, so the polygon starts one
    // pixel above and left of the bar and the bar's right and bottom edges are outline.
    const int corners[8] = {r.left - 1, r.top - 1, r.right,    r.top - 1,
                            r.right,    r.bottom,  r.left - 1, r.bottom};
    if (UI_DISPLAY* display = displayObject)
        display->Polygon(kWholeScreen, 4, corners, &splitterBarPalette, true, true, nullptr);
}

int SplitterDrag::Event(const UI_EVENT& event) {
    const int code = splitter->LogicalEvent(event, ID_WINDOW_OBJECT);
    switch (code) {
    case L_CONTINUE_SELECT:
    case L_END_SELECT: {
        const int dx = event.Position().x - last.x;
        last = event.Position();
        const int left = std::max(std::min(moving.left + dx, maxLeft), minLeft);
        if (left != moving.left) {
            Bar(moving);
            moving.right += left - moving.left;
            moving.left = left;
            Bar(moving);
        }
        if (code == L_END_SELECT) Finish(true);
        return code;
    }
    case S_CLOSE:
    case L_CANCEL:
        // The drag is given up: the splitter stays where it was.
        Finish(false);
        return code;
    default: return code;
    }
}

void SplitterDrag::Finish(bool move) {
    if (DragObject() == this) SetDragObject(nullptr);
    Bar(moving);
    if (move && !(moving == splitter->screenRegion)) {
        splitter->screenRegion = moving;
        splitter->Event(UI_EVENT(L_MOVE, 0));
    }
    if (eventManager) eventManager->DeviceEvent(E_MOUSE, kSplitterNormalPointer);
    delete this;
}
