// What a scan parameter's conversions read outside the parameter itself: the other lists of its
// list set, its sibling parameters, the modes of the signal configuration, and the window
// layer's redisplay.
//
// A list read from a file sits in a header set (the global ListSet) with the scanner, controller and
// equipment lists of the same file; its conversions read those. The live list has no header set:
// it reads the scanner file in use and the equipment in force. Where a set has no controller
// list, the limits a new controller list holds stand in.
#pragma once
#include <cstdint>

class equip_plist;
class parm;
class parmlist;
class scanner_plist;

namespace scanparm {

class ListSet {
public:
    explicit ListSet(const parm& p);

    // The list that holds the parameter; null for a parameter outside a list.
    parmlist* Own() const { return own_; }
    // The header set of a list read from a file (a global ListSet, which files that use this
    // namespace name as ::ListSet); null for the live list.
    parmlist* Header() const { return header_; }
    // The set's lists take dynamic children (a data-file header); a list without a set asks
    // itself.
    bool DynamicChildren() const;
    // The list lies in a data-file header: its parent takes dynamic children.
    bool InHeader() const;

    // The member of a header set, or for the live list the one in force; null without it.
    scanner_plist* Scanner() const;
    equip_plist* Equipment() const;
    // A header set's controller list, else the limits a new controller list holds (never null).
    parmlist& Controller() const;

    // The header set's member of the list kind's category; null for the live list or without it.
    parmlist* Member(std::int32_t kind) const;

private:
    parmlist* own_ = nullptr;
    parmlist* parent_ = nullptr;
    parmlist* header_ = nullptr;
};

// A controller limit in the units ("Sample max" in µs, the others in V, or either per count).
double ControllerLimit(const parm& p, std::int32_t tag, int units);

// The signal configuration is loaded and the element of a mode (a soft keyword id) is selected.
bool DadiModeSelected(int soft);

// Asks the window layer to show every value field again at its next step.
void RedisplayValueFields();

}  // namespace scanparm
