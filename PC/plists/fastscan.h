// The fast-scan gain list ("Celerix list", kind 80): the settings of the fast-scan board that the
// operator or a procedure changes - the fast feedback gains, the X and Y closed-loop gains and
// the XY threshold, the preamplifier, the three filters, the phase shift, the Q-control gains,
// the interleave, lift and closed-loop modes, and the gain and rate limits of the engage
// procedure. Its text form writes 0x1000-0x1008, 0x100e-0x1025, then 0x1009-0x100d.
//
// Five of its entry classes (XY threshold, X and Y I and P gains) also make the scanner list's
// "ClosedLoop" entries. On an instrument with the optical closed-loop XY scanner those are the
// gains in force, and a P gain follows its I gain at the scanner's "OptoXY pgain/igain" ratio
// (and an I gain its P gain). The board is not reached from here yet: values are stored, not
// sent.
#pragma once
#include <cstdint>
#include <span>

#include "PC/params/parm.h"
#include "PC/params/parmlist.h"
#include "PC/params/scanstate.h"
#include "PC/plists/rows.h"

class fast_scan_plist;

namespace fast_scan {

using Axis = ScannerCalibration::Axis;

// The fast-scan gain list of an entry's list set: the set's member, or the live one for a list
// outside a header set. Null without one.
fast_scan_plist* GainListOf(parmlist& own);

// A real sent to the board when it changes.
class BoardRealParm : public parm_float {
public:
    explicit BoardRealParm(pi_list* list) : parm_float(list) {}
    void set_value(float value, int units, int clamp) override;

protected:
    void Send();
};

// "X IGain", "Y IGain": on a coupled instrument a change brings the matching P gain in force to
// the ratio times the new value.
class IntegralGainParm : public BoardRealParm {
public:
    IntegralGainParm(pi_list* list, Axis axis) : BoardRealParm(list), axis_(axis) {}
    void set_value(float value, int units, int clamp) override;

private:
    Axis axis_;
};

// "X PGain", "Y PGain": coupled, the matching I gain in force follows at value / ratio, and the
// maximum is the I gain's maximum times the ratio.
class ProportionalGainParm : public BoardRealParm {
public:
    ProportionalGainParm(pi_list* list, Axis axis) : BoardRealParm(list), axis_(axis) {}
    void set_value(float value, int units, int clamp) override;
    float Max() override;

private:
    Axis axis_;
};

// The gains in force for an entry and the ratio that couples them: true when the entry's set
// holds a gain list and a scanner list and the equipment has the optical closed-loop XY scanner.
bool Coupling(parm& p, fast_scan_plist*& gains, double& ratio);

}  // namespace fast_scan

// Accessor, class and tag of every entry, in tag order.
#define QUILL_FAST_SCAN_ACCESSORS(X)                       \
    X(parm_long, phase_shift, 0x1000)                      \
    X(parm_float, fast_integral_gain, 0x1001)              \
    X(parm_float, fast_proportional_gain, 0x1002)          \
    X(parm_float, fast_interleave_igain, 0x1003)           \
    X(parm_float, fast_interleave_pgain, 0x1004)           \
    X(parm_long, contact_gain, 0x1005)                     \
    X(parm_long, q_control_gain, 0x1006)                   \
    X(parm_long, qc_interleave_gain, 0x1007)               \
    X(parm_long, qc_lift_gain, 0x1008)                     \
    X(parm_float, xy_threshold, 0x1009)                    \
    X(parm_float, x_igain, 0x100a)                         \
    X(parm_float, x_pgain, 0x100b)                         \
    X(parm_float, y_igain, 0x100c)                         \
    X(parm_float, y_pgain, 0x100d)                         \
    X(parm_float, spare_igain, 0x100e)                     \
    X(parm_float, spare_pgain, 0x100f)                     \
    X(parm_long, preamp_gain, 0x1010)                      \
    X(parm_long, preamp_offset, 0x1011)                    \
    X(parm_long, high_pass_filter, 0x1012)                 \
    X(parm_long, low_pass_filter, 0x1013)                  \
    X(parm_long, all_pass_filter, 0x1014)                  \
    X(parm_select, interleave_mode, 0x1015)                \
    X(parm_select, lift_mode, 0x1016)                      \
    X(parm_select, qc_interleave_mode, 0x1017)             \
    X(parm_select, qc_lift_mode, 0x1018)                   \
    X(parm_select, closed_loop, 0x1019)                    \
    X(parm_float, tapping_engage_fast_i_gain, 0x101a)      \
    X(parm_float, tapping_engage_fast_p_gain, 0x101b)      \
    X(parm_float, contact_engage_fast_i_gain, 0x101c)      \
    X(parm_float, contact_engage_fast_p_gain, 0x101d)      \
    X(parm_float, tapping_minimum_scanning_i_gain, 0x101e) \
    X(parm_float, tapping_minimum_scanning_p_gain, 0x101f) \
    X(parm_float, contact_minimum_scanning_i_gain, 0x1020) \
    X(parm_float, contact_minimum_scanning_p_gain, 0x1021) \
    X(parm_float, tapping_maximum_scan_rate, 0x1022)       \
    X(parm_float, contact_maximum_scan_rate, 0x1023)       \
    X(parm_select, determine_contact_gain, 0x1024)         \
    X(parm_select, check_for_active_tip, 0x1025)

class fast_scan_plist : public parmlist {
public:
    static constexpr std::int32_t kKind = 80;
    static constexpr int kEntryCount = 38;

    explicit fast_scan_plist(parmlist* parent = nullptr) : parmlist(parent) { SetKind(kKind); }
    ~fast_scan_plist() override;

    void InitParms() override;

    // The set holds an equipment list with the optical closed-loop XY scanner and a scanner
    // list: the scanner's "ClosedLoop" entries are the gains in force.
    bool UsesScannerClosedLoopGains();
    parm_float* active_xy_threshold();
    parm_float* active_x_igain();
    parm_float* active_x_pgain();
    parm_float* active_y_igain();
    parm_float* active_y_pgain();

#define QUILL_FAST_SCAN_DECLARE(type, name, tag) type* name();
    QUILL_FAST_SCAN_ACCESSORS(QUILL_FAST_SCAN_DECLARE)
#undef QUILL_FAST_SCAN_DECLARE

    // The rows in insertion order and the accessors with their tags.
    static std::span<const plrows::Row> Rows();
    static std::span<const plrows::AccessorTag> Accessors();

    // The classes the scanner list makes its closed-loop entries of.
    static parm* MakeThreshold(pi_list* list);
    static parm* MakeXIntegral(pi_list* list);
    static parm* MakeXProportional(pi_list* list);
    static parm* MakeYIntegral(pi_list* list);
    static parm* MakeYProportional(pi_list* list);

private:
    parm_float* ScannerGain(std::int32_t scannerTag, std::int32_t ownTag);
};

// The live instrument's gain list (null until the real-time start-up makes one). Not owned.
fast_scan_plist* CurrentFastScanList();
void SetCurrentFastScanList(fast_scan_plist* list);

// Lets the list factory make gain lists (kind 80).
void InstallFastScanListKind();
