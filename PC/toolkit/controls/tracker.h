// Drag objects: short-lived objects that the window manager hands every key and pointer event
// while the operator drags something. MoveSizeTracker drags the outline of a window object (a
// rubber band drawn with exclusive-or in the rubber-band palette) and moves or sizes the object
// when the drag ends.
#pragma once
#include <cstdint>

#include "PC/toolkit/core/uievent.h"
#include "PC/toolkit/core/uilist.h"
#include "PC/toolkit/core/uimap.h"
#include "PC/toolkit/core/uiregion.h"
#include "PC/toolkit/manager/windowmanager.h"

class UI_OBJECT;

// The base of the toolkit's drag objects (the move-and-size outline here, the scroll-bar thumb
// and the pane splitter): the window manager's drag tracker.
class ItemNode : public DragTracker {
public:
    ItemNode() = default;
    ~ItemNode() override = default;
};

// Hands the drag object to the window manager (null: none). Without a window manager it is only
// kept here and gets no events but those its caller hands it.
void SetDragObject(DragTracker* tracker);
// The drag object in place: the window manager's, else the one kept here.
DragTracker* DragObject();

// Edge flags of a move or size.
constexpr std::uint16_t EDGE_LEFT = 0x1000;
constexpr std::uint16_t EDGE_TOP = 0x0800;
constexpr std::uint16_t EDGE_RIGHT = 0x2000;
constexpr std::uint16_t EDGE_BOTTOM = 0x8000;
constexpr std::uint16_t EDGE_ALL = 0xB800;

class MoveSizeTracker : public ItemNode {
public:
    // start: L_MOVE, or L_SIZE with the edge flags in the raw code (0: right and bottom).
    // Draws the outline and puts the rubber-band palette in place of the XOR palette, except
    // for a scroll-bar piece that has no edge to size (Outlined() is then false).
    MoveSizeTracker(UI_OBJECT* object, const UI_EVENT& start);
    ~MoveSizeTracker() override = default;

    // The logical code of the event; ends the drag (Finish) on release, select, Enter, cancel
    // and close. The tracker is deleted when it ends.
    int Event(const UI_EVENT& event) override;
    // Erases the outline, restores the XOR palette, applies the new region unless the drag was
    // cancelled or closed, and deletes the tracker.
    void Finish(int code);

    bool Outlined() const { return outlined_; }

    UI_OBJECT* object;
    UI_EVENT pending;  // the last drag event as L_VIEW, put back when the drag ends
    Region newRegion;  // the outline as it now stands
    Region oldRegion;  // the outline last drawn
    std::uint16_t edges;
    UI_POSITION start;
    int mode;  // L_MOVE or L_SIZE
    Region limits;
    int minHeight;
    int minWidth;
    int xStep;
    int yStep;
    int xDelta = 0;
    int yDelta = 0;
    const UI_PALETTE* savedXor = nullptr;

private:
    void Outline(const Region& r);
    void ApplyDeltas();

    bool outlined_ = false;
    UI_POSITION lastPosition_{0, 0};
};

// Starts an interactive move or size of the object: ends a drag still running, builds the
// tracker in the toolkit heap and hands it to the window manager. A tracker with nothing to
// size is dropped at once.
void StartMoveSizeTracker(UI_OBJECT* object, const UI_EVENT& event);
