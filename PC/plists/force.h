// The force-curve parameter list (`dadi_force_plist`, kind 51 "Dadi force list", the force
// category of a header set): every setting of force-curve (ramp) acquisition and of force-volume
// imaging - ramp rate and velocities, samples per curve, trigger and plot window, start and end
// modes, indentation and scratch, the force-volume grid, the cantilever tip factor, the force
// accessory's loop - and, in the live list, the Z ramp and trigger entries bound to the signal
// configuration.
//
// Two builds: the plain one (46 entries, tags 0x1000-0x1020 and 0x1022-0x102e; a list read from
// a file or a header) and the live one (the plain entries, then the bound entries 0x10005000 to
// 0x10005010 with their per-channel entries; the real-time start-up's). A plain list that takes
// dynamic parameters files a bound name of a file under its fixed tag, a soft-channel name under
// 0x10001000 + its id and anything else from 0x10005011 up; a live list creates none.
//
// A plain line whose key the list lacks is read into the scan or microscope list of the same
// header set. The parameter classes read the set's scan list ("Operating mode", "Units",
// "Parameter select", "Samps/line", "Scan rate", the offsets) and its first data lists.
//
// The force calibration list (kind 50, forcecal.h) derives from this class: it shares the find,
// the dynamic tags, the live build and the accessors, and has a plain build of its own.
#pragma once
#include <cstdint>
#include <span>

#include "PC/params/parmlist.h"
#include "PC/plists/rows.h"

class ListSet;
class parm_float;
class parm_long;
class parm_select;
class ParmSelect;

// The names of the bound tags 0x10005000 + index, in tag order.
constexpr int kForceBoundTagCount = 17;
extern const char* const force_bound_tag_names[kForceBoundTagCount];

// Accessors: name, tag, type. The bound entries (0x10005000 on) exist only in live lists, or as
// dynamic parameters read from a file.
#define QUILL_FORCE_ACCESSORS(X)              \
    X(scan_rate, 0x1000, parm_float)          \
    X(forward_vel, 0x1001, parm_float)        \
    X(reverse_vel, 0x1002, parm_float)        \
    X(samps_line, 0x1003, parm_long)          \
    X(ave_lines, 0x1004, parm_long)           \
    X(display_mode, 0x1005, parm_select)      \
    X(trigger_mode, 0x1006, parm_select)      \
    X(trig_slope, 0x1007, parm_select)        \
    X(plot_start, 0x1008, parm_float)         \
    X(plot_end, 0x1009, parm_float)           \
    X(auto_start, 0x100a, parm_select)        \
    X(auto_offset, 0x100b, parm_select)       \
    X(start_mode, 0x100c, parm_select)        \
    X(end_mode, 0x100d, parm_select)          \
    X(user_mode, 0x100e, parm_select)         \
    X(ramp_delay, 0x100f, parm_float)         \
    X(reverse_delay, 0x1010, parm_float)      \
    X(indent_setpoint, 0x1011, parm_float)    \
    X(x_rotate, 0x1012, parm_float)           \
    X(scratch_length, 0x1013, parm_float)     \
    X(scratch_rate, 0x1014, parm_float)       \
    X(scratch_angle, 0x1015, parm_float)      \
    X(size_linked, 0x1016, parm_select)       \
    X(lift_height, 0x1017, parm_float)        \
    X(drop_height, 0x1018, parm_float)        \
    X(columns, 0x1019, parm_long)             \
    X(rows, 0x101a, parm_long)                \
    X(column_step, 0x101b, parm_float)        \
    X(row_step, 0x101c, parm_float)           \
    X(capture, 0x101d, parm_select)           \
    X(volume_offset, 0x101e, parm_float)      \
    X(force_line, 0x101f, parm_long)          \
    X(samples_line, 0x1020, parm_long)        \
    X(z_direction, 0x1022, parm_select)       \
    X(z_position, 0x1023, parm_float)         \
    X(center_plot, 0x1024, parm_select)       \
    X(fv_scan_rate, 0x1025, parm_float)       \
    X(tip_factor, 0x1026, parm_float)         \
    X(true_resonance, 0x1027, parm_float)     \
    X(tip_type, 0x1028, parm_select)          \
    X(fennix_pgain, 0x1029, parm_float)       \
    X(fennix_itime, 0x102a, parm_float)       \
    X(linearization, 0x102b, parm_select)     \
    X(closed_loop, 0x102c, parm_select)       \
    X(feedback_type, 0x102d, parm_select)     \
    X(feedback_counts, 0x102e, parm_long)     \
    X(z_scan_start, 0x10005000, parm_float)   \
    X(z_scan_size, 0x10005001, parm_float)    \
    X(z_step_size, 0x10005002, parm_float)    \
    X(ramp_size, 0x10005004, parm_float)      \
    X(ramp_offset, 0x10005005, parm_float)    \
    X(ramp_begin, 0x10005006, parm_float)     \
    X(ramp_end, 0x10005007, parm_float)       \
    X(trig_threshold, 0x1000500a, parm_float) \
    X(trig_channel, 0x1000500b, parm_select)  \
    X(threshold_step, 0x1000500d, parm_float) \
    X(feedback_value, 0x1000500e, parm_float) \
    X(sample_period, 0x1000500f, parm_float)  \
    X(z_display, 0x10005010, parm_float)

class dadi_force_plist : public parmlist {
public:
    static constexpr std::int32_t kKind = 51;
    static constexpr std::int32_t kBoundTagBase = 0x10005000;
    static constexpr std::int32_t kSoftChannelTagBase = 0x10001000;
    // Where a plain list numbers the dynamic parameters that are not bound names.
    static constexpr std::int32_t kFirstPlainDynamicTag = 0x10005011;
    static constexpr std::int32_t kTagRampChannel = 0x10005003;
    static constexpr int kPlainCount = 46;

    explicit dadi_force_plist(parmlist* parent = nullptr);
    ~dadi_force_plist() override;

    // The list itself, then the set's scan list, then its microscope list.
    parm* find(const char* tag, std::int32_t index) override;
    // A plain line's key the list lacks: the set's scan list, then its microscope list.
    parm* FindForRead(const char* tag) override;
    // A soft-channel name: 0x10001000 + its id; a bound name (any case): 0x10005000 + its
    // place; else, or when that tag is taken already, 0.
    std::int32_t DynamicTag(const char* tag) override;
    // The plain build; dynamic parameters from kFirstPlainDynamicTag on.
    void InitParms() override;
    // The live build: the plain entries and the bound ones; no dynamic parameters.
    void InitParmsRealtime() override;
    void InitAllParms() { InitParmsRealtime(); }

    // The header set the list belongs to, and its members; null without them.
    ListSet* Set() const;
    parmlist* SetScanList() const;
    parmlist* SetMicroscopeList() const;
    // The set's data list `index` (0 the first), null without it.
    parmlist* SetDataList(int index) const;

    // The signal-configuration groups of the bound build (0 before it ran).
    int MainGroup() const { return mainGroup_; }
    int InterGroup() const { return interGroup_; }

#define QUILL_FORCE_ACCESSOR(name, tag, type) type* name();
    QUILL_FORCE_ACCESSORS(QUILL_FORCE_ACCESSOR)
#undef QUILL_FORCE_ACCESSOR
    // The ramp channel selection; null when the list holds none (a plain list, or a file's list
    // without its line).
    ParmSelect* ramp_channel();

    // The plain rows and the accessor names, for the goldens and the name check.
    static std::span<const plrows::Row> Rows();
    static std::span<const plrows::AccessorTag> Accessors();

protected:
    // The 46 plain entries in tag order.
    void BuildPlain();
    // The entries bound to the loaded signal configuration (forcebound.cpp).
    void BuildBound();

private:
    int mainGroup_ = 0;
    int interGroup_ = 0;
};

// Lets the list factory make the force lists (kinds 50 and 51).
void InstallForceListKinds();
