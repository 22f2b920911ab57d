// The pane splitter: a thin vertical bar between two panes of a window. The operator drags it
// sideways; while dragging only an exclusive-or bar follows the pointer, kept inside the
// splitter's clip rectangle; at the release the splitter takes its new place in its layout item
// and has its window lay itself out again.
#pragma once
#include <cstdint>

#include "PC/toolkit/controls/tracker.h"
#include "PC/toolkit/window/uiobject.h"

class LayoutItem;

// Pointer images the splitter asks of the mouse device: the sideways-size pointer while over
// it, the normal pointer after a drag.
constexpr int kSplitterPointer = 1305;
constexpr int kSplitterNormalPointer = DC_MOUSE_NORMAL;

// The bar drawn while dragging: pattern 1, colour 15 on 15, drawn with exclusive-or.
extern const UI_PALETTE splitterBarPalette;

class PaneSplitter : public UI_OBJECT {
public:
    static constexpr int kWidth = 6;

    // Without an item: centred across, at the top of the previous sibling, its own width, the
    // full height, no spacing.
    explicit PaneSplitter(LayoutItem* item = nullptr);
    // Ends a drag of this splitter that is still running.
    ~PaneSplitter() override;

    int Event(const UI_EVENT& event) override;
    int DrawItem(const UI_EVENT& event, int code) override;
};

// The drag: from the press on the splitter to the release (or a cancel).
class SplitterDrag : public ItemNode {
public:
    SplitterDrag(PaneSplitter* splitter, const UI_EVENT& press);
    ~SplitterDrag() override = default;

    // Deletes itself at the end of the drag.
    int Event(const UI_EVENT& event) override;

    PaneSplitter* splitter;
    Region moving;  // the bar as it now stands
    int minLeft;    // the bar's left edge stays within these
    int maxLeft;
    UI_POSITION last;  // the pointer position last seen

private:
    // Draws (or, drawn again, erases) the bar over the rectangle.
    void Bar(const Region& r) const;
    // Erases the bar, hands the tracker back and deletes the drag; with move, the splitter
    // takes the bar's place first.
    void Finish(bool move);
};
