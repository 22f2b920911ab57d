// The two-pass layout manager. Each window object may own a LayoutItem that says where it goes
// relative to its parent and its earlier siblings (placement codes) and how large it is (size
// codes or pixels); items without an object group others. Pass 1 computes sizes from the leaves
// up and a provisional position; pass 2 settles centring, right and bottom alignment and
// stretching from the root down; Apply copies the rectangles into the window objects.
#pragma once
#include <cstdint>

#include "PC/toolkit/core/uilist.h"
#include "PC/toolkit/core/uiregion.h"

class UI_OBJECT;
class UI_WINDOW;
class LayoutItem;

// ---- Placement codes (above -2001: an absolute coordinate) ----------------------------------
constexpr int LP_UNSET = -2001;
constexpr int LP_BELOW_OVERLAPPING = -2004;  // y: below earlier siblings it overlaps horizontally
constexpr int LP_BELOW = -2005;              // y: below every earlier sibling
constexpr int LP_BOTTOM = -2006;             // y: bottom-aligned
constexpr int LP_LEFT = -2007;               // x: right of earlier siblings it overlaps vertically
constexpr int LP_RIGHT = -2008;              // x: right-aligned
constexpr int LP_FLOW = -2009;               // x and y: flowing, wrapping at the right edge
constexpr int LP_SAME_TOP = -2010;           // y: the previous sibling's top
constexpr int LP_SAME_BOTTOM = -2011;        // y: bottom flush with the previous sibling's
constexpr int LP_SAME_LEFT = -2012;          // x: the previous sibling's left
constexpr int LP_AFTER = -2013;              // x: right after the previous sibling
constexpr int LP_CENTRE_X = -2014;           // x: centred
constexpr int LP_CENTRE_Y = -2015;           // y: centred

// ---- Size codes (otherwise pixels) -----------------------------------------------------------
constexpr int LS_OBJECT = -3002;    // the object's current size
constexpr int LS_FILL = -3003;      // fill the area (at least what the children need)
constexpr int LS_FIT = -3004;       // what the children need
constexpr int LS_PREVIOUS = -3005;  // the previous sibling's size
constexpr int LS_STRETCH = -3006;   // the object's size, stretched to the next sibling in pass 2

// Item flags.
constexpr int LF_NO_SPACING = 1;
constexpr int LF_NO_MARGINS = 2;

// The child items of an item; destroying the list also empties the window the item places.
class LayoutItemList : public UI_NODELIST {
public:
    explicit LayoutItemList(LayoutItem* owner) : owner_(owner) {}
    ~LayoutItemList() override;
    void Destroy() override;

private:
    LayoutItem* owner_;
};

class LayoutItem : public UI_NODE {
public:
    LayoutItem(int code1, int code2, int widthCode, int heightCode, int flags = 0);
    // Clears the object's link to the item (deleting an object that has no parent window),
    // then deletes the child items.
    ~LayoutItem() override;

    // ---- Virtual operations, after the node's ----
    // Pass1, Pass2, Apply (0, 0); answers result.
    virtual Region Layout(const Region& area);
    virtual Region Pass1(const Region& area);
    virtual Region Pass2(const Region& area);

    // Copies the codes into the working values, for the whole subtree.
    void Reset();
    // {0, 0, width - insets - 1, height - insets - 1}: the area handed to the children.
    Region InnerRect() const;
    // result := region shifted by the origin; the object's regions follow; children are applied
    // at the inner origin.
    void Apply(int originX, int originY);
    void Move(int dx, int dy);
    // Lays the item out again (an item with an object has the object relayout itself).
    void Relayout();

    // ---- Tree ----
    static void Place(UI_WINDOW* window, LayoutItem* parentItem, LayoutItem* childItem,
                      LayoutItem* beforeItem, UI_OBJECT* object, UI_OBJECT* beforeObject);
    LayoutItem* Add(UI_OBJECT* object);
    void Add(UI_OBJECT* object, UI_OBJECT* beforeObject, LayoutItem* beforeItem);
    void Add(UI_OBJECT* object, LayoutItem* beforeItem);
    void AddItem(LayoutItem* item, LayoutItem* beforeItem, UI_OBJECT* beforeObject);
    void AddItem(LayoutItem* item, UI_OBJECT* beforeObject);
    void AddItem(LayoutItem* item, LayoutItem* beforeItem, UI_OBJECT* object,
                 UI_OBJECT* beforeObject);
    void RemoveItem(LayoutItem* item);
    void Subtract(UI_OBJECT* object);
    // Removes and deletes the child items one by one.
    void DeleteChildren();
    // Takes the item out of its parent item (nothing without one).
    void Detach();
    // The window of the nearest item from this one up that places a window (null when none).
    UI_WINDOW* NearestWindow() const;

    LayoutItem* FirstChild() const { return static_cast<LayoutItem*>(children.First()); }
    LayoutItem* Next() const { return static_cast<LayoutItem*>(next); }
    LayoutItem* Previous() const { return static_cast<LayoutItem*>(previous); }
    LayoutItem* Parent() const { return parent; }
    UI_OBJECT* Object() const { return object; }
    void SetObject(UI_OBJECT* newObject) { object = newObject; }

    // ---- Accessors ----
    int MarginLeft() const { return marginLeft; }
    int MarginRight() const { return marginRight; }
    int MarginTop() const { return marginTop; }
    int MarginBottom() const { return marginBottom; }
    int HSpacing() const { return hSpacing; }
    int HSpacingRight() const { return hSpacingRight; }
    int VSpacing() const { return vSpacing; }
    int VSpacingBottom() const { return vSpacingBottom; }
    void SetMargins(int n) { marginLeft = marginRight = marginTop = marginBottom = n; }
    void SetSpacing1(int n) { hSpacing = n; }
    void SetSpacing2(int n) { hSpacingRight = n; }
    void SetMargin1(int n) { marginLeft = n; }
    void SetMargin2(int n) { marginRight = n; }
    void SetX(int x) { code1 = curCode1 = x; }
    void SetY(int y) { code2 = curCode2 = y; }
    void SetWidth(int w) { widthCode = width = w; }
    void SetHeight(int h) { heightCode = height = h; }
    void SetShiftX(int dx) { shiftX = dx; }
    void SetShiftY(int dy) { shiftY = dy; }

    // Writes "%d size %d %d %d %d" (trace id, left, top, width, height) and, with children,
    // "child\n", their dumps and "end\n" to the debug log.
    void Dump() const;

    // The pass traces go to this hook; without one they are not written.
    using TraceHook = void (*)(const char* format, ...);
    static TraceHook traceHook;

    // ---- Fields ----
    LayoutItemList children{this};
    UI_OBJECT* object = nullptr;
    LayoutItem* parent = nullptr;
    int code1, code2;
    int shiftX = 0, shiftY = 0;
    int widthCode, heightCode;
    int flags;
    int curCode1 = LP_UNSET, curCode2 = LP_UNSET, width = 0, height = 0;
    Region region{};
    Region result{};
    int insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;
    int marginLeft, marginRight, marginTop, marginBottom;
    int hSpacing, hSpacingRight;
    int vSpacing, vSpacingBottom;
    int traceId = 0;

protected:
    // Pass 1 position code on one axis (x when forX); updates x or y.
    void ApplyPass1Code(int code, const Region& area, int& x, int& y, int& sweepCode) const;
    void Frame(int& minWidth, int& minHeight);
};

class SpacedLayout : public LayoutItem {
public:
    SpacedLayout(int code1, int code2, int width, int height, int flags = 0);
};
class TightLayout : public LayoutItem {
public:
    TightLayout(int code1, int code2, int width, int height, int flags = 0);
};
class PlainLayout : public LayoutItem {
public:
    PlainLayout(int code1, int code2, int width, int height, int flags = 0)
        : LayoutItem(code1, code2, width, height, flags) {}
};
// The default item of a dialog: centred, as large as its children need.
class DialogLayout : public LayoutItem {
public:
    DialogLayout(int code1 = LP_CENTRE_X, int code2 = LP_CENTRE_Y, int width = LS_FIT,
                 int height = LS_FIT, int flags = 0)
        : LayoutItem(code1, code2, width, height, flags) {}
};
class CenteredColumnLayout : public LayoutItem {
public:
    CenteredColumnLayout(int width, int height, int flags = 0)
        : LayoutItem(LP_CENTRE_X, LP_BELOW, width, height, flags) {}
};
class SpacedCenteredColumnLayout : public LayoutItem {
public:
    SpacedCenteredColumnLayout(int width, int height, int flags = 0);
};
class ColumnLayout : public LayoutItem {
public:
    ColumnLayout(int width, int height, int flags = 0)
        : LayoutItem(LP_BELOW, LP_LEFT, width, height, flags) {}
};
class RowLayout : public LayoutItem {
public:
    RowLayout(int width, int height, int flags = 0)
        : LayoutItem(LP_LEFT, LP_SAME_TOP, width, height, flags) {}
};
// Without a border option on its object, a stack keeps two cells from its earlier siblings and
// has no inner margins.
class StackLayout : public LayoutItem {
public:
    StackLayout(int code1, int code2, int width, int height, int flags = 0)
        : LayoutItem(code1, code2, width, height, flags) {}
    Region Pass1(const Region& area) override;
};
class CenteredStackLayout : public StackLayout {
public:
    CenteredStackLayout(int width, int height, int flags = 0)
        : StackLayout(LP_CENTRE_X, LP_BELOW, width, height, flags) {}
};
class EdgeLayout : public StackLayout {
public:
    EdgeLayout(int width, int height, int flags = 0)
        : StackLayout(LP_BELOW, LP_LEFT, width, height, flags) {}
};
// A top-level window that opens near the front window, shifted down and to the right of it.
class CascadeLayout : public LayoutItem {
public:
    explicit CascadeLayout(UI_WINDOW* referenceWindow = nullptr)
        : LayoutItem(LP_UNSET, LP_UNSET, LS_FIT, LS_FIT), reference(referenceWindow) {}
    Region Layout(const Region& area) override;

    UI_WINDOW* reference;
};

// The display's cell size (1 x 1 without a display).
int LayoutCellWidth();
int LayoutCellHeight();
