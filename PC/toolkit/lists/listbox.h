// The list box: a window whose children are its items (any window objects) placed in a grid of
// equal cells, row by row or column by column. It sizes itself from a number of rows and
// columns (negative: as many as the items need, up to a limit, with a scroll bar beyond), moves
// the current item by cell, page, first and last, selects single items, toggles them with
// Control and extends ranges with Shift, and keeps its scroll bars in step with the current item.
#pragma once
#include <cstdint>

#include "PC/toolkit/window/layout.h"
#include "PC/toolkit/window/uiwindow.h"

class Action;

// ---- List flags -------------------------------------------------------------------------------
// 1/2, 4/8 and 16/32 are pairs: setting one clears its partner.
constexpr std::uint32_t LF_ROWS = 0x01;           // place items row by row
constexpr std::uint32_t LF_COLUMNS = 0x02;        // place items column by column
constexpr std::uint32_t LF_WRAP_COUNT = 0x04;     // a new row (column) after columns (rows) items
constexpr std::uint32_t LF_WRAP_EDGE = 0x08;      // a new row (column) at the client edge
constexpr std::uint32_t LF_FIXED_WIDTH = 0x10;    // the cell width stays as it is
constexpr std::uint32_t LF_FULL_WIDTH = 0x20;     // cell width = client width / columns
constexpr std::uint32_t LF_ENTER_SELECTS = 0x40;  // Enter acts as L_SELECT
constexpr std::uint32_t LF_ENTER_DOUBLE = 0x80;   // Enter acts as L_DOUBLE_CLICK

// The list's own logical codes (Control and Shift with the pointer, Space and the arrows).
constexpr int L_CTRL_BEGIN_SELECT = 1016;
constexpr int L_CTRL_CONTINUE_SELECT = 1017;
constexpr int L_CTRL_END_SELECT = 1018;
constexpr int L_SHIFT_BEGIN_SELECT = 1019;
constexpr int L_SHIFT_CONTINUE_SELECT = 1020;
constexpr int L_SHIFT_END_SELECT = 1021;
constexpr int L_CTRL_SELECT = 1022;
constexpr int L_SHIFT_SELECT = 1023;
constexpr int L_CTRL_UP = 1024;
constexpr int L_CTRL_DOWN = 1025;
constexpr int L_CTRL_RIGHT = 1026;
constexpr int L_CTRL_LEFT = 1027;
constexpr int L_SHIFT_UP = 1028;
constexpr int L_SHIFT_DOWN = 1029;
constexpr int L_SHIFT_RIGHT = 1030;
constexpr int L_SHIFT_LEFT = 1031;

// What a drop-down list (AF_TOP_LEVEL, with its owner as parent) asks its owner when its current
// item changed: show this item (the data) as the choice.
constexpr int I_SHOW_CHOICE = 512;

// Window options the list reads (UI_WINDOW::SetWindowFlags).
constexpr std::uint32_t LOPT_VSCROLL = 16;            // a vertical scroll bar
constexpr std::uint32_t LOPT_NO_VSCROLL = 32;         // never a vertical scroll bar
constexpr std::uint32_t LOPT_HSCROLL = 64;            // a horizontal scroll bar
constexpr std::uint32_t LOPT_NO_HSCROLL = 128;        // never a horizontal scroll bar
constexpr std::uint32_t LOPT_EXTENDED_SELECT = 1024;  // Control and Shift selection

// Binds the action to msgSelect on the object (the object's select binding): it runs whenever
// the object reports a selection. Null does nothing.
void AttachMember(UI_OBJECT* object, Action* action);

class UI_LIST_BOX : public UI_WINDOW {
public:
    // cellWidth: positive in display cells, negative a minimum in display cells; rows and
    // columns non-zero, negative: at most that many.
    UI_LIST_BOX(int cellWidth, int rows, int columns, std::uint32_t listFlags = 0,
                std::uint32_t options = 0);
    UI_LIST_BOX(LayoutItem* layoutItem, int cellWidth, int rows, int columns,
                std::uint32_t listFlags = 0, std::uint32_t options = 0);
    UI_LIST_BOX(int cellWidth, int rows, int columns, Action* attachment, std::uint32_t listFlags,
                std::uint32_t options);
    UI_LIST_BOX(LayoutItem* layoutItem, int cellWidth, int rows, int columns, Action* attachment,
                std::uint32_t listFlags, std::uint32_t options);
    ~UI_LIST_BOX() override;

    // Type ID 0 stands for vt_list (1010). 11, 12, 263 and 264 go to the current item; 142
    // destroys every item.
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;
    void SetWindowFlags(std::uint32_t options) { UI_WINDOW::SetWindowFlags(options); }

    // Merges flags into the list flags (a flag of a pair clears its partner).
    void SetListFlags(std::uint32_t flags);

    // ---- Fields ----
    std::uint32_t listFlags = 0;
    std::int32_t cellHeight = 0;
    std::int32_t cellWidth = 0;  // negative: minus the minimum width in cells, until S_INITIALIZE
    std::int32_t rows = 0;       // negative: at most minus this many, until S_INITIALIZE
    std::int32_t columns = 0;
    std::int32_t xOffset = 0;
    std::int32_t yOffset = 0;
    bool rangeSelecting = false;
    UI_OBJECT* anchorItem = nullptr;

protected:
    void Init(LayoutItem* layoutItem, int cellWidth, int rows, int columns, Action* attachment,
              std::uint32_t listFlags, std::uint32_t options);

    // ---- Steps of the event handler ----
    int Geometry(const UI_EVENT& event, int code);
    void PlaceGrid(const UI_EVENT& event, int code);
    int SizeToItems(const UI_EVENT& event, int code);
    int MoveAcross(int code);
    int MoveAlong(int code);
    int MoveToEnd(int code);
    int MovePage(int code);
    void ApplyRange();
    void TakeAnchor();
    void MultipleMode();
    void SyncScrollBars(bool afterPlacement);
    void MakeCurrent(UI_OBJECT* item);
    bool Shown() const { return screenID != 0; }
};
