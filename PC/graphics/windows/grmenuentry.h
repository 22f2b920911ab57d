// The static tables that build the graphic menus of the analysis and live screens (and, with
// kinds of their own, call-back fields, the status box and result lists). A table is an array
// of entries ended by one of kind 0. The first header of a table (root set) starts the bar; its
// items are the kind-1 entries that follow it. Each item whose sub-menu kind is set owns one of
// the later group headers, given out in table order by PairMenuEntries, and that group's items
// are the kind-1 entries after its header. The tables live in memory only; the entry keeps the
// field order of the 20-byte record of the original 32-bit tables.
#pragma once
#include <cstdint>

// A menu item's record: its text, its command (or none) and its colour.
struct GrMenuItemData {
    const char* label = nullptr;
    int (*action)() = nullptr;
    std::uint16_t colour = 243;
};

enum GrMenuEntryKind : std::int32_t {
    kGrEntryEnd = 0,
    kGrEntryItem = 1,
    kGrEntryBar = 13,   // header of a horizontal bar
    kGrEntryList = 14,  // header of a vertical list
};

struct GrMenuEntry {
    std::int32_t kind = kGrEntryEnd;
    std::int32_t root = 0;        // 2 in a table's first header
    GrMenuEntry* link = nullptr;  // an item's sub-menu group header, set by PairMenuEntries
    std::int32_t subKind = 0;     // an item's sub-menu: 0 none, 13 horizontal, 14 vertical
    void* data = nullptr;         // an item's GrMenuItemData, or the record of another kind

    const GrMenuItemData* Item() const { return static_cast<const GrMenuItemData*>(data); }
};

// Gives each item with a sub-menu kind the next group header not yet given out and clears the
// links of every other entry. An item left without a group is a broken table: fatal.
void PairMenuEntries(GrMenuEntry* table);

// The number of kind-1 entries that directly follow the header.
int MenuGroupSize(const GrMenuEntry* header);
