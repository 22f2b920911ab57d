// Pass/fail limits of the analyses' results. Each result that an analysis grades has a limit
// record of four offline-list entries: a minimum, a maximum, a percentage and a flag that says
// whether the limits were derived from the percentage. An analysis gathers its records into a
// limit table (one item per result, named as the analysis names the result); the auto programs'
// limits dialog shows one row per item and derives the limits from a current result.
//
// The tables hold the entries themselves, taken from the offline list each time a table is
// asked for, so a value set through one path is seen by all. While there is no list the items
// hold no entries, and a row made from one changes nothing.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

class parm_float;
class parm_long;

struct LimitEntry {
    const char* name = nullptr;  // the result's name
    std::int16_t index = 0;      // the result's index in its analysis
    parm_float* min = nullptr;
    parm_float* max = nullptr;
    parm_float* percent = nullptr;
    parm_long* usePercent = nullptr;
};

// The tables of the roughness (16 items), depth (1), width and trench (10), section and
// magnetic-force (1) and bump (9) analyses.
std::span<const LimitEntry> RoughnessLimits();
std::span<const LimitEntry> PeakToPeakLimits();
std::span<const LimitEntry> WidthLimits();
std::span<const LimitEntry> SectionRmaxLimits();
std::span<const LimitEntry> BumpLimits();

// One row of the limits dialog.
class LimitRow {
public:
    explicit LimitRow(const LimitEntry& entry) : entry_(&entry) {}

    // With the percentage asked for and a current result v, the limits become
    // v x (1 - p/100) and v x (1 + p/100), swapped when v is not above 0, held to the entries'
    // limits. In every case the row then reads the limits back and records in the flag whether
    // the percentage was asked for (whether or not there was a result).
    void Apply(bool usePercent, std::optional<double> result);

    const char* Name() const { return entry_->name; }
    double Min() const { return min_; }
    double Max() const { return max_; }
    bool UsesPercent() const { return usePercent_; }

private:
    const LimitEntry* entry_;
    double min_ = 0;
    double max_ = 0;
    bool usePercent_ = false;
};
