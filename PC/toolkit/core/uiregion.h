// Screen rectangles and lists of non-overlapping rectangles: a window's free client area and
// the display's record of which screen owns which part of the display.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

#include "PC/toolkit/core/uilist.h"

// Four inclusive pixel coordinates; empty when left > right or top > bottom.
struct Region {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool IsEmpty() const { return left > right || top > bottom; }
    bool Overlaps(const Region& o) const {
        return std::max(left, o.left) <= std::min(right, o.right) &&
               std::max(top, o.top) <= std::min(bottom, o.bottom);
    }
    // result := the common part; true when it is not empty. result may be this or other.
    bool Intersect(const Region& o, Region& result) const {
        const Region r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                       std::min(bottom, o.bottom)};
        result = r;
        return !r.IsEmpty();
    }
    bool Contains(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }
    bool InsideOf(const Region& o) const {
        return left >= o.left && top >= o.top && right <= o.right && bottom <= o.bottom;
    }
    void Grow() { Shrink(-1); }
    void Shrink(int n = 1) {
        left += n;
        top += n;
        right -= n;
        bottom -= n;
    }
    friend bool operator==(const Region&, const Region&) = default;
};

// "(l,t,r,b)", for traces and test messages.
std::string RegionText(const Region& r);

// One rectangle of a region list and the screen that owns it.
class RegionElement : public UI_NODE {
public:
    RegionElement(int screenID, const Region& r) : screenID(screenID), region(r) {}
    RegionElement(int screenID, int left, int top, int right, int bottom)
        : screenID(screenID), region{left, top, right, bottom} {}

    RegionElement* Next() const { return static_cast<RegionElement*>(next); }
    RegionElement* Previous() const { return static_cast<RegionElement*>(previous); }

    std::int32_t screenID;
    Region region;
};

class UI_REGION_LIST : public UI_NODELIST {
public:
    UI_REGION_LIST() : UI_NODELIST(nullptr) {}

    RegionElement* First() const { return static_cast<RegionElement*>(first); }
    RegionElement* Last() const { return static_cast<RegionElement*>(last); }

    // Appends a new element for the screen (allocated in the toolkit heap).
    RegionElement* Append(int screenID, const Region& r);
    // Cuts r out of every element; with fallback, a list left empty gets the strip
    // (r.left, r.bottom + 10, r.right, r.bottom + 20) for the screen.
    void Split(int screenID, const Region& r, bool fallback);
    // Ownership of a display width x height: a rectangle covering the whole display makes the
    // screen its only owner; any other non-empty rectangle is cut out of all owners and given to
    // the screen; an empty one changes nothing.
    void DefineOwner(int screenID, const Region& r, int width, int height);
};

// The heap in which the toolkit's nodes are allocated (null: "default"). The gui sets its heap.
heap* ToolkitHeap();
void SetToolkitHeap(heap* h);
