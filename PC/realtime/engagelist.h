// The engage list ("Engage list", kind 75): the operator's settings of engage, the intermittent
// contact pre-engage check and sewing, the short withdraw and the post-engage move. One list,
// made at the real-time start-up and reached through Pengage (engagers.h); the engage code, the
// engage and ramp menus, the head motor and the short-withdraw exports read its entries.
//
// Entries whose use depends on the configuration answer HasValue false while inactive: the
// PeckMode flag of the signal configuration, "Engage delta setpoint" not 0 (at least 5e-7 in
// magnitude), and "Sew tip" set to "Triggered".
#pragma once
#include <cstdint>
#include <span>

#include "PC/params/parm.h"
#include "PC/params/parmlist.h"
#include "PC/plists/rows.h"

// Accessor, class and tag of every entry, in insertion order (0x1015 after 0x1017).
#define ENGAGE_PLIST_ACCESSORS(X)                      \
    X(parm_float, set_z_center, 0x1000)                \
    X(parm_float, post_engage_move, 0x1001)            \
    X(parm_float, offset_gain, 0x1002)                 \
    X(parm_select, show_engage_menu, 0x1003)           \
    X(parm_float, minimum_bias, 0x1004)                \
    X(parm_float, maximum_bias, 0x1005)                \
    X(parm_float, engage_base_threshold, 0x1006)       \
    X(parm_float, engage_change_in_threshold, 0x1007)  \
    X(parm_long, engage_filter_periods, 0x1008)        \
    X(parm_long, engage_slew_rate, 0x1009)             \
    X(parm_float, engage_delta_setpoint, 0x100a)       \
    X(parm_float, engage_final_delta_setpoint, 0x100b) \
    X(parm_float, engage_test_threshold, 0x100c)       \
    X(parm_long, engage_min_setpt, 0x100d)             \
    X(parm_float, tm_engage_gain, 0x100e)              \
    X(parm_select, sew_tip, 0x100f)                    \
    X(parm_long, sewing_trigger, 0x1010)               \
    X(parm_long, pre_engage_setpoint, 0x1011)          \
    X(parm_float, min_rms, 0x1012)                     \
    X(parm_float, negative_limit, 0x1013)              \
    X(parm_float, trigger_safety, 0x1014)              \
    X(parm_float, scan_rate, 0x1016)                   \
    X(parm_float, ramp_sample_period, 0x1017)          \
    X(parm_float, ramp_step, 0x1015)                   \
    X(parm_float, short_withdraw, 0x1018)              \
    X(parm_float, backlash_removal, 0x1019)

class engage_plist : public parmlist {
public:
    static constexpr std::int32_t kKind = 75;
    static constexpr int kEntryCount = 26;

    explicit engage_plist(parmlist* parent = nullptr) : parmlist(parent) { SetKind(kKind); }
    ~engage_plist() override;

    void InitParms() override;

#define ENGAGE_PLIST_DECLARE(type, name, tag) type* name();
    ENGAGE_PLIST_ACCESSORS(ENGAGE_PLIST_DECLARE)
#undef ENGAGE_PLIST_DECLARE

    // "Engage delta setpoint" is not 0; "Sew tip" is "Triggered" with the check on.
    bool DeltaSetpointOn();
    bool SewTriggered();

    static std::span<const plrows::Row> Rows();
    static std::span<const plrows::AccessorTag> Accessors();

private:
    template <class T>
    T* Entry(std::int32_t tag);
};

// Lets the list factory make engage lists (kind 75).
void InstallEngageListKind();
