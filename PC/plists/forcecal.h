// The force calibration list (`force_cal_plist`, kind 50 "Force cal. list", the force category of
// a header set): the force list of a force calibration file. It holds the force list's plain
// entries and, in place of the entries bound to the signal configuration, three plain ones for
// the Z ramp: "Scan Start", "Scan Size" (label "Z scan size") and "Sample period". Its live
// build is the force list's.
//
// The Z ramp entries hold counts of the Z piezo's converter and convert through the header set's
// controller list ("Z max" in V per count) and microscope list ("Z sensitivity" in nm/V). The
// scan start is held as the negative of the number its file line carries, so that a positive
// editing step moves the shown position up.
#pragma once
#include <optional>
#include <cstdint>
#include <span>

#include "PC/plists/force.h"

class force_cal_plist : public dadi_force_plist {
public:
    static constexpr std::int32_t kKind = 50;
    static constexpr std::int32_t kTagScanStart = 0x10005000;
    static constexpr std::int32_t kTagScanSize = 0x10005004;
    static constexpr std::int32_t kTagSamplePeriod = 0x1000500f;
    static constexpr int kCount = kPlainCount + 3;

    explicit force_cal_plist(parmlist* parent = nullptr);
    ~force_cal_plist() override;

    // The force list's plain entries, then the three Z ramp entries.
    void InitParms() override;

    // The Z ramp rows, for the goldens.
    static std::span<const plrows::Row> RampRows();
};

// The Z ramp's converter counts in volts, nm and µm through a header set's hardware lists.
class ZRampCountsParm : public parm_float {
public:
    explicit ZRampCountsParm(pi_list* list) : parm_float(list) {}
    // "n" nm, "u" µm, "v" V become the stored units.
    int CutUnits(char* text) override;

protected:
    // Volts per count and nm per volt; 0 (logged once per reading) without the lists.
    double VoltsPerCount() const;
    double NmPerVolt() const;
    // The automatic kinds: nm (µm from 1000 nm on) when asked for the display units or the file
    // is metric, else V; the units chosen are recorded.
    float Automatic(int kind, double volts);
    // A value in `kind` units as counts (a position held negated: `sign` -1); none, said in the
    // debug log under `what`, when the lists give no factor to convert by.
    std::optional<double> CountsFrom(float value, int kind, double sign, const char* what);
};

// "Scan Start": a Z position held as -(the file's number).
class ZScanStartCalParm : public ZRampCountsParm {
public:
    explicit ZScanStartCalParm(pi_list* list) : ZRampCountsParm(list) {}
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    // 32767 less the ramp size of the set's first data list.
    float Max() override;
    float Increment() override { return -increment_; }
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
};

// "Scan Size" (label "Z scan size"): a Z span.
class ZScanSizeCalParm : public ZRampCountsParm {
public:
    explicit ZScanSizeCalParm(pi_list* list) : ZRampCountsParm(list) {}
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    // Half the stored maximum less the list's scan start.
    float Max() override;
};
