// The potentiostat ramp program and the electrochemistry plot lists. A program is one program
// list (kind 8) and up to 20 segment lists (kind 9), each segment saying what the potential does
// for a while; a program file holds them block after block, up to the first "End" segment. The
// plot lists (kinds 43-48) are the header lists of the voltammetry and temporal plots: line lists
// that also carry the plot's range, window and function entries of the potentiostat list.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "PC/params/parmlist.h"
#include "PC/plists/imagelist.h"
#include "PC/plists/rows.h"

class ec_program_plist : public parmlist {
public:
    static constexpr std::int32_t kKind = 8;
    explicit ec_program_plist(parmlist* parent = nullptr);
    ~ec_program_plist() override;
    void InitParms() override;
    // The whole current program: this list's block, then the segments up to the first "End".
    int WriteFile(char*& cursor, const char* start, const char* end) override;
    // Reads the whole current program from consecutive blocks; "Total segments" counts them.
    int ReadFile(const char*& cursor, const char* start, const char* end) override;

    parm* segment_number() { return search(0x4023, true); }
    parm* total_segments() { return search(0x4024, true); }
    parm* volt_range() { return search(0x4025, true); }
    parm* time_start() { return search(0x4026, true); }
    parm* time_end() { return search(0x4027, true); }

    static std::span<const plrows::Row> Rows();
    static std::span<const plrows::AccessorTag> Accessors();
};

class ec_segment_plist : public parmlist {
public:
    static constexpr std::int32_t kKind = 9;
    explicit ec_segment_plist(parmlist* parent = nullptr);
    ~ec_segment_plist() override;
    void InitParms() override;
    bool IsEnd();

    parm* e_start() { return search(0x4028, true); }
    parm* e_end() { return search(0x4029, true); }
    parm* ramp_rate() { return search(0x402a, true); }
    parm* time_1() { return search(0x402b, true); }
    parm* time_2() { return search(0x402c, true); }
    parm* segment_time() { return search(0x402d, true); }
    parm* number_frames() { return search(0x402e, true); }
    parm* segment_number() { return search(0x402f, true); }
    parm* segment_type() { return search(0x4030, true); }
    parm* capture() { return search(0x4031, true); }
    parm* back_to() { return search(0x4032, true); }
    parm* repeat_count() { return search(0x4033, true); }

    static std::span<const plrows::Row> Rows();
    static std::span<const plrows::AccessorTag> Accessors();
};

// The current ramp program: element 0 the program list, 1..20 its segments; an empty element
// ends it. The program owns its lists.
class RampProgramLists {
public:
    static constexpr int kMaxSegments = 20;
    parmlist* At(int i) const { return lists_.at(static_cast<std::size_t>(i)).get(); }
    void Put(int i, std::unique_ptr<parmlist> list) {
        lists_.at(static_cast<std::size_t>(i)) = std::move(list);
    }
    // Frees every element from i on.
    void ClearFrom(int i);

private:
    std::array<std::unique_ptr<parmlist>, kMaxSegments + 1> lists_;
};
RampProgramLists& CurrentRampProgram();

// The plot lists: temporal (kinds 43, 45, 46) and voltammetry (44, 47, 48).
class ec_plot_plist : public line_plist {
public:
    ec_plot_plist(parmlist* parent, std::int32_t kind);
    ~ec_plot_plist() override;
    bool IsTemporal() const;
    // The 17 entries as objects of their own.
    void InitParms() override;
    // The 17 entries, the potentiostat entries shared with the current potentiostat list.
    void InitParmsRealtime() override;
    // The formatted value of the current potentiostat list's function entry.
    std::string Banner();

    static std::span<const plrows::Row> TemporalRows();
    static std::span<const plrows::Row> VoltammetryRows();
};
