// The rows of the stage list, shared by its two sources: the common entries (stage.cpp) and the
// axis groups and chamber Z motors (stageaxes.cpp). A stage row is a list row with the flags the
// stage list adds: whether the entry holds its default as a value from the start (written to the
// stage file before any file gave it), whether it exists only on equipment with the servo
// set-up, and a variant for the polar stage.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "PC/params/parm.h"
#include "PC/plists/rows.h"

class stage_plist;

namespace stage_rows {

// A text entry of a fixed length.
template <std::int32_t N>
class StageText : public parm_string {
public:
    explicit StageText(pi_list* list) : parm_string(list, N) {}
};

// An integer whose every read goes through get_value (the value type's plain reads take the
// stored value).
class ComputedLong : public parm_long {
public:
    explicit ComputedLong(pi_list* list) : parm_long(list) {}
    std::int32_t AsLong() override { return get_value(accessSelector_); }
    std::int32_t AsInt() override { return get_value(accessSelector_); }
    void GetLong(std::int32_t& out) override { out = get_value(accessSelector_); }
    void GetInt(std::int32_t& out) override { out = get_value(accessSelector_); }
};

struct Entry {
    plrows::Row row;
    bool set = false;              // holds its default as a value from the start
    bool servo = false;            // only with the servo set-up (Microscope choice 14 and above)
    bool noLabel = false;          // no display label of its own
    const Entry* polar = nullptr;  // what the entry is on the polar stage, when it differs

    constexpr Entry Label(const char* text) const {
        Entry e = *this;
        e.row.label = text;
        return e;
    }
    constexpr Entry NoLabel() const {
        Entry e = *this;
        e.noLabel = true;
        return e;
    }
    constexpr Entry Set() const {
        Entry e = *this;
        e.set = true;
        return e;
    }
    constexpr Entry Units(int units) const {
        Entry e = *this;
        e.row.units = units;
        return e;
    }
    constexpr Entry Knob(plrows::Knob knob) const {
        Entry e = *this;
        e.row.knob = knob;
        return e;
    }
    constexpr Entry Class(parm* (*make)(pi_list*)) const {
        Entry e = *this;
        e.row.make = make;
        return e;
    }
    constexpr Entry Polar(const Entry* variant) const {
        Entry e = *this;
        e.polar = variant;
        return e;
    }
};

// The widest 32-bit integer limits, and the reals' wide limits (2^31).
constexpr double kLongMin = -2147483648.0;
constexpr double kLongMax = 2147483647.0;
constexpr double kWide = 2147483648.0;

// Units indices of the units table.
constexpr int kMicrons = 5;
constexpr int kDegrees = 30;

constexpr Entry Long(std::int32_t tag, const char* key, double value, double min, double max) {
    return {.row = {tag, plrows::Type::Integer, key, nullptr, 1, min, max, value}};
}
constexpr Entry Real(std::int32_t tag, const char* key, double value, double min, double max) {
    return {.row = {tag, plrows::Type::Real, key, nullptr, 1, min, max, value}};
}
constexpr Entry Choice(std::int32_t tag, const char* key, const char* const* items) {
    return {.row = {tag, plrows::Type::Choice, key, nullptr, 1, 0, 0, 0, {}, items}};
}

// The entries of the common block, in creation order.
std::span<const Entry> CommonEntries();

enum class Group : std::uint8_t { X, Y, Optics, Spm, Aux, Tilt, Deskew };
// An axis group's entries in insertion order, the servo entries marked.
const std::vector<Entry>& AxisGroup(Group group);
// The chamber stage's three Z motors, then its tilts and safety distance.
const std::vector<Entry>& ChamberEntries();

// Makes and inserts the entries, owned by the list; servo entries only with `servo`, the polar
// variant where the equipment has the polar stage.
void Insert(stage_plist& list, std::span<const Entry> entries, bool servo);

// The stage list an entry reads its companions in: the published one (`Pstage`), or the
// entry's own list before a list is published.
stage_plist* StageOf(const parm& p);

// A real as a 32-bit integer toward zero, held within the integer's range (NaN reads 0).
std::int32_t TruncatedToLong(double value);

}  // namespace stage_rows
