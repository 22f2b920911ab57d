// The XY calibration entries of the scanner list that the scan list's geometry reads (drive
// maxima, sensitivities, deratings and couplings, rounding, offset sensitivities, the loop and
// rotation switches, the scan-size bounds and the OptoXY selections), and the conversions between
// a displacement in nm and a piezo drive voltage built on them.
//
// A piezo axis moves S V + D V^2 nm for a drive of V volts (S the sensitivity in nm/V, D its
// derating in nm/V^2); the fast axis's derating acts as D / F over the part of the sweep the
// rounding leaves linear (F = (2 - 2R) / (2 - R), R the "X round" value). The slow axis is further
// coupled to the fast motion of both axes. An OptoXY scanner measures its position, so its
// deratings and couplings read 0 and its fitted sensitivities serve both roles.
//
// Values are read as stored (the small-signal calibration), not interpolated to the present
// scan rate.
#pragma once
#include <cstdint>

class scanner_plist;

namespace scanner_xy {

enum Tag : std::int32_t {
    kAllowRotation = 0x6009,
    kXMax = 0x600b,
    kYMax = 0x600c,
    kXSensitivity = 0x6014,
    kXDerate = 0x6015,
    kXRound = 0x601a,
    kOrthogonality = 0x601b,
    kYSensitivity = 0x601c,
    kYDerate = 0x601d,
    kXSlowSensitivity = 0x6022,
    kXSlowDerate = 0x6023,
    kYFastSensitivity = 0x6024,
    kYFastDerate = 0x6025,
    kXSlowFastCoupling = 0x6026,
    kXSlowFastCouplingDerating = 0x6027,
    kYSlowFastCoupling = 0x6028,
    kYSlowFastCouplingDerating = 0x6029,
    kXsYfCoupling = 0x602c,
    kXsYfCouplingDerating = 0x602d,
    kYsXfCoupling = 0x602e,
    kYsXfCouplingDerating = 0x602f,
    kXOffsetSens = 0x6030,
    kYOffsetSens = 0x6031,
    kLinearizationLoop = 0x6033,
    kMaxScanSize = 0x6042,
    kMinScanSize = 0x6043,
    kOptoXYScanner = 0x605a,
    kOptoXYXSensitivity = 0x605b,
    kOptoXYYSensitivity = 0x605c,
    kOptoXYXSensFitted = 0x605e,
    kOptoXYYSensFitted = 0x605f,
    kOptoXYScanAngleCor = 0x6061,
};

// Inserts the entries, in tag order, allocated beside the list (the scanner list's builder).
void AddParms(scanner_plist& list);

enum class Axis { X, Y };

// The stored value of an entry; a list without it is fatal (the list's search abort).
double Value(scanner_plist& list, std::int32_t tag);

// "X max" or "Y max" in V.
double DriveMax(scanner_plist& list, Axis axis);
// F = (2 - 2R) / (2 - R).
double RoundFactor(scanner_plist& list);
// "Linearization loop" is not its first item.
bool ClosedLoop(scanner_plist& list);
// "Allow rotation" is "Allow".
bool RotationAllowed(scanner_plist& list);
// The sensitivity of the fast ("X sensitivity", "Y fast sensitivity") and of the slow role ("X
// slow sensitivity", "Y sensitivity"); an OptoXY scanner's fitted one for both roles.
double FastSensitivity(scanner_plist& list, Axis axis);
double SlowSensitivity(scanner_plist& list, Axis axis);
// "X derate" / "Y fast derate" and "X slow derate" / "Y derate" (0 for an OptoXY scanner).
double FastDerate(scanner_plist& list, Axis axis);
double SlowDerate(scanner_plist& list, Axis axis);
// The slow role's same-axis coupling ("X slow-fast coupling") and its derating, and the cross
// coupling ("Xs-Yf coupling") and its derating (0 for an OptoXY scanner).
double SameCoupling(scanner_plist& list, Axis axis);
double SameCouplingDerating(scanner_plist& list, Axis axis);
double CrossCoupling(scanner_plist& list, Axis axis);
double CrossCouplingDerating(scanner_plist& list, Axis axis);
// "OptoXY x sensitivity" for an OptoXY scanner, else "X offset sens" (Y likewise), nm/V.
double OffsetSensitivity(scanner_plist& list, Axis axis);

// Fast role: the drive in V for a displacement in nm, and back (never negative).
double FastVoltsFor(scanner_plist& list, Axis axis, double nm);
double FastNmFor(scanner_plist& list, Axis axis, double volts);
// Slow role, given the fast drive of the same axis and of the other axis in V.
double SlowNmFor(scanner_plist& list, Axis axis, double volts, double sameFast, double crossFast);
double SlowVoltsFor(scanner_plist& list, Axis axis, double nm, double sameFast, double crossFast);

}  // namespace scanner_xy
