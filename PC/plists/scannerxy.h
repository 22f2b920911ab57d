// The XY calibration model of the scanner list: a piezo axis moves S V + D V^2 nm for a drive of
// V volts (S the sensitivity in nm/V, D its derating in nm/V^2), measured at two drive
// frequencies, the fast and the slow calibration frequency; the slow axis is further coupled to
// the fast motion of both axes. The entries answer several units views: the stored small-signal
// value, the value over a full-voltage sweep (units 2), and the value interpolated on a log
// frequency scale to the frequency the axis is driven at in the present scan (units 36, 37).
//
// An entry reads its companions through its own list and that list's header set: the scan list
// of the set gives "Scan rate", "Lines" and the interleave switch. Without a set the rate views
// answer the stored value and the drive operations use it.
//
// Also here: the scan geometry's reading of the model (scanner_xy), the conversions it and the
// real-time code use.
#pragma once
#include <cstdint>

#include "PC/params/parm.h"
#include "PC/params/scanstate.h"

class parmlist;
class scanner_plist;

namespace scanner_xy {

enum Tag : std::int32_t {
    kPiezoSize = 0x6002,
    kClimaraAtten = 0x6006,
    kAllowRotation = 0x6009,
    kPiezoCal = 0x600a,
    kXMax = 0x600b,
    kYMax = 0x600c,
    kZMin = 0x600d,
    kZMax = 0x600e,
    kZZMin = 0x600f,
    kZZMax = 0x6010,
    kXSensitivity = 0x6014,
    kXDerate = 0x6015,
    kXMag = 0x6016,
    kXMag1 = 0x6017,
    kXArg = 0x6018,
    kFastArgDerate = 0x6019,
    kXRound = 0x601a,
    kOrthogonality = 0x601b,
    kYSensitivity = 0x601c,
    kYDerate = 0x601d,
    kYMag = 0x601e,
    kYMag1 = 0x601f,
    kYArg = 0x6020,
    kSlowArgDerate = 0x6021,
    kXSlowSensitivity = 0x6022,
    kXSlowDerate = 0x6023,
    kYFastSensitivity = 0x6024,
    kYFastDerate = 0x6025,
    kXSlowFastCoupling = 0x6026,
    kXSlowFastCouplingDerating = 0x6027,
    kYSlowFastCoupling = 0x6028,
    kYSlowFastCouplingDerating = 0x6029,
    kFastCalFreq = 0x602a,
    kSlowCalFreq = 0x602b,
    kXsYfCoupling = 0x602c,
    kXsYfCouplingDerating = 0x602d,
    kYsXfCoupling = 0x602e,
    kYsXfCouplingDerating = 0x602f,
    kXOffsetSens = 0x6030,
    kYOffsetSens = 0x6031,
    kLinearizationLoop = 0x6033,
    kLinearizationTable = 0x6034,
    kMaxScanSize = 0x6042,
    kMinScanSize = 0x6043,
    kOptoXYScanner = 0x605a,
    kOptoXYXSensitivity = 0x605b,
    kOptoXYYSensitivity = 0x605c,
    kOptoXYOrthogonality = 0x605d,
    kOptoXYXSensFitted = 0x605e,
    kOptoXYYSensFitted = 0x605f,
    kOptoXYOrthogFitted = 0x6060,
    kOptoXYScanAngleCor = 0x6061,
    kOptoXYPgainIgain = 0x6062,
    kOptoXYFitVersion = 0x6063,
    kOptoZScanner = 0x608a,
};

// The scan-list entries the scanner entries read.
enum ScanTag : std::int32_t {
    kScanParameterSelect = 0x2000,
    kScanSize = 0x2003,
    kScanXOffset = 0x2004,
    kScanYOffset = 0x2005,
    kScanLines = 0x2009,
    kScanRate = 0x200e,
    kScanXYClosedLoop = 0x209f,
    kScanInterleaveList = 0x100010D1,
};
// The Dadi keyword of "InterleaveList" that means interleave off.
constexpr std::int32_t kInterleaveOffMode = 234;

using Axis = ScannerCalibration::Axis;

// The four calibrated roles of the two axes.
enum class Role { XFast, YFast, XSlow, YSlow };

// ---- the list set an entry reads ----

// The scanner list that owns an entry (null for an entry outside one).
scanner_plist* ScannerOf(parm& p);
// The scan list of a scanner list's header set; a scanner list made directly under a scan list
// takes that one. Null without either.
parmlist* ScanListOf(scanner_plist& list);
// The header set's member of a list kind (null without a header set or member).
parmlist* SetMember(scanner_plist& list, std::int32_t kind);
// Re-limits the scan list's "Scan size" (and "Scan rate" when asked) after a calibration change;
// skipped without a header set and when the set's child lists take dynamic parameters.
void RelimitScan(scanner_plist& list, bool rate);
// The number of lines the slow axis moves through per frame: "Lines", doubled with interleave.
std::int32_t SlowAxisLineCount(parmlist& scan);

// ---- the entry classes ----

// A real entry of the scanner list whose units arguments are checked.
class ScannerReal : public parm_float {
public:
    explicit ScannerReal(pi_list* list) : parm_float(list) {}

protected:
    scanner_plist* Scanner() { return ScannerOf(*this); }
    // Raises "parm: Unimplemented (%s, %s)".
    [[noreturn]] void Refuse() { UnimplementedUnits(-1); }
};

// "X sensitivity", "Y fast sensitivity" (fast roles) and "Y sensitivity", "X slow sensitivity"
// (slow roles); the OptoXY sensitivities are fast-role entries of their axis.
class SensParm : public ScannerReal {
public:
    SensParm(pi_list* list, Role role) : ScannerReal(list), role_(role) {}
    float get_value(int units) override;
    void set_value(float value, int units, int clamp) override;

protected:
    Role role_;
};
class FastSensParm : public SensParm {
public:
    FastSensParm(pi_list* list, Role role) : SensParm(list, role) {}
};
class SlowSensParm : public SensParm {
public:
    SlowSensParm(pi_list* list, Role role) : SensParm(list, role) {}
};

class DerateParm : public ScannerReal {
public:
    DerateParm(pi_list* list, Role role) : ScannerReal(list), role_(role) {}
    float get_value(int units) override;
    void set_value(float value, int units, int clamp) override;
    float Max() override;
    void Accept(const char* text) override;

protected:
    Role role_;
};

class FastDerateParm : public DerateParm {
public:
    FastDerateParm(pi_list* list, Role role) : DerateParm(list, role) {}
    // The drive in V of the fast role for a displacement in nm, and back (never negative).
    double VoltsFor(double nm);
    double NmFor(double volts);
};

class SlowDerateParm : public DerateParm {
public:
    SlowDerateParm(pi_list* list, Role role) : DerateParm(list, role) {}
    // The slow role, given the fast drives of the same and of the other axis in V.
    double VoltsFor(double nm, double sameFast, double crossFast);
    double NmFor(double volts, double sameFast, double crossFast);
};

// The linearisation terms: an OptoXY scanner reads its mags and arg deratings as 0 and its args
// as 0.1.
class ScanTermParm : public ScannerReal {
public:
    explicit ScanTermParm(pi_list* list) : ScannerReal(list) {}
    float get_value(int units) override;
};

class RoundingParm : public ScannerReal {
public:
    explicit RoundingParm(pi_list* list) : ScannerReal(list) {}
    void set_value(float value, int units, int clamp) override;
    // F = (2 - 2r) / (2 - r).
    double LinearFactor();
};

// Stored in radians, shown in degrees.
class OrthogonalityParm : public ScannerReal {
public:
    explicit OrthogonalityParm(pi_list* list) : ScannerReal(list) {}
    float get_value(int units) override;
    void set_value(float value, int units, int clamp) override;
};

class CouplingParm : public ScannerReal {
public:
    explicit CouplingParm(pi_list* list) : ScannerReal(list) {}
    float get_value(int units) override;
    void set_value(float value, int units, int clamp) override;
};

// Stored in nm/V^3, shown in pm/V^3; its maximum keeps it at or below its coupling and the slow
// derate of its axis, over the axis maximum.
class CouplingDerateParm : public ScannerReal {
public:
    CouplingDerateParm(pi_list* list, Axis axis, std::int32_t coupling)
        : ScannerReal(list), axis_(axis), coupling_(coupling) {}
    float get_value(int units) override;
    void set_value(float value, int units, int clamp) override;
    float Max() override;

private:
    Axis axis_;
    std::int32_t coupling_;
};

// Stored in mHz; also read and set in Hz.
class SlowCalFreqParm : public ScannerReal {
public:
    explicit SlowCalFreqParm(pi_list* list) : ScannerReal(list) {}
    float get_value(int units) override;
    void set_value(float value, int units, int clamp) override;
};

// Newton's method on V (S + D V + sqrt(q0 + q1 V + q2 V^2)) = x from `start`, at most 100 steps;
// the closed form of the fast role when the coupling terms are all 0. Stops with the V it has
// when a step would divide by 0.
struct SlowDriveTerms {
    double x, b, c, s, d, kp, kx, kdp, kdx;
};
double SolveSlowDrive(const SlowDriveTerms& t, double tolerance, double start);

// ---- the scan geometry's view of the model ----

// The value of an entry with units 1 (a choice: its index); the list's search abort without it.
double Value(scanner_plist& list, std::int32_t tag);
// "X max" or "Y max" in V.
double DriveMax(scanner_plist& list, Axis axis);
double RoundFactor(scanner_plist& list);
bool ClosedLoop(scanner_plist& list);
bool RotationAllowed(scanner_plist& list);
// The selected sensitivities and the deratings and couplings in force, stored values.
double FastSensitivity(scanner_plist& list, Axis axis);
double SlowSensitivity(scanner_plist& list, Axis axis);
double FastDerate(scanner_plist& list, Axis axis);
double SlowDerate(scanner_plist& list, Axis axis);
double SameCoupling(scanner_plist& list, Axis axis);
double SameCouplingDerating(scanner_plist& list, Axis axis);
double CrossCoupling(scanner_plist& list, Axis axis);
double CrossCouplingDerating(scanner_plist& list, Axis axis);
// "OptoXY x sensitivity" on an OptoXY scanner, else "X offset sens" (Y likewise), nm/V.
double OffsetSensitivity(scanner_plist& list, Axis axis);
// The drive operations of the fast and slow derate entries.
double FastVoltsFor(scanner_plist& list, Axis axis, double nm);
double FastNmFor(scanner_plist& list, Axis axis, double volts);
double SlowNmFor(scanner_plist& list, Axis axis, double volts, double sameFast, double crossFast);
double SlowVoltsFor(scanner_plist& list, Axis axis, double nm, double sameFast, double crossFast);

}  // namespace scanner_xy

using scanner_xy::CouplingDerateParm;
using scanner_xy::CouplingParm;
using scanner_xy::FastDerateParm;
using scanner_xy::FastSensParm;
using scanner_xy::OrthogonalityParm;
using scanner_xy::RoundingParm;
using scanner_xy::ScanTermParm;
using scanner_xy::SlowCalFreqParm;
using scanner_xy::SlowDerateParm;
using scanner_xy::SlowSensParm;
