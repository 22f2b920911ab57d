#include "PC/params/scannerxy.h"

#include <cmath>
#include <iterator>

#include "PC/params/listclasses.h"
#include "PC/params/parm.h"
#include "PC/params/scanstate.h"
#include "System/heap.h"

namespace scanner_xy {

namespace {

// Units indices of the entries.
constexpr int kUnitsMicron = 5;
constexpr int kUnitsVolt = 22;
constexpr int kUnitsDegree = 30;
constexpr int kUnitsNmPerVolt = 34;
constexpr int kUnitsNmPerVolt2 = 35;
constexpr int kUnitsNmPerVolt3 = 47;
constexpr int kUnitsHertz = 42;
constexpr int kUnitsMilliHertz = 51;

const char* const kDisallowAllow[] = {"Disallow", "Allow", nullptr};
const char* const kOpenClosed[] = {"Open", "Closed", nullptr};
const char* const kNoYes[] = {"No", "Yes", nullptr};

struct RealRow {
    std::int32_t tag;
    const char* key;
    const char* label;  // null: the key
    int units;
    float min;
    float max;
    float value;
    std::int16_t counts;
    std::int32_t digits;
};

// Table order, which is tag order for these entries.
const RealRow kRealRows[] = {
    {kXMax, "X max", nullptr, kUnitsVolt, 0, 440, 440, 1, 3},
    {kYMax, "Y max", nullptr, kUnitsVolt, 0, 440, 440, 1, 3},
    {kXSensitivity, "X sensitivity", "X fast sens", kUnitsNmPerVolt, 0.1f, 1000, 2, 1, 4},
    {kXDerate, "X derate", "X fast derate", kUnitsNmPerVolt2, 0, 10, 0, 1, 4},
    {kXRound, "X round", "Rounding", 1, 0, 0.5f, 0, 50, 3},
    {kOrthogonality, "Orthogonality", nullptr, kUnitsDegree, -0.17453292f, 0.17453292f, 0, 10, 3},
    {kYSensitivity, "Y sensitivity", "Y slow sens", kUnitsNmPerVolt, 0.1f, 1000, 2, 1, 4},
    {kYDerate, "Y derate", "Y slow derate", kUnitsNmPerVolt2, 0, 10, 0, 1, 4},
    {kXSlowSensitivity, "X slow sensitivity", "X slow sens", kUnitsNmPerVolt, 0.1f, 1000, 2, 1, 4},
    {kXSlowDerate, "X slow derate", nullptr, kUnitsNmPerVolt2, 0, 10, 0, 1, 4},
    {kYFastSensitivity, "Y fast sensitivity", "Y fast sens", kUnitsNmPerVolt, 0.1f, 1000, 2, 1, 4},
    {kYFastDerate, "Y fast derate", nullptr, kUnitsNmPerVolt2, 0, 10, 0, 1, 4},
    {kXSlowFastCoupling, "X slow-fast coupling", "Xs-Xf coupling", kUnitsNmPerVolt2, 0, 10, 0, 1,
     4},
    {kXSlowFastCouplingDerating, "X slow-fast coupling derating", "Xs-Xf coup der",
     kUnitsNmPerVolt3, -1, 10, 0, 1, 4},
    {kYSlowFastCoupling, "Y slow-fast coupling", "Ys-Yf coupling", kUnitsNmPerVolt2, 0, 10, 0, 1,
     4},
    {kYSlowFastCouplingDerating, "Y slow-fast coupling derating", "Ys-Yf coup der",
     kUnitsNmPerVolt3, -1, 10, 0, 1, 4},
    {0x602a, "Fast cal freq", nullptr, kUnitsHertz, 0.1f, 244, 2.44f, 20, 3},
    {0x602b, "Slow cal freq", nullptr, kUnitsMilliHertz, 0.09765625f, 953.125f, 4.765625f, 20, 3},
    {kXsYfCoupling, "Xs-Yf coupling", nullptr, kUnitsNmPerVolt2, -10, 10, 0, 1, 4},
    {kXsYfCouplingDerating, "Xs-Yf coupling derating", "Xs-Yf coup der", kUnitsNmPerVolt3, -10, 10,
     0, 1, 4},
    {kYsXfCoupling, "Ys-Xf coupling", nullptr, kUnitsNmPerVolt2, -10, 10, 0, 1, 4},
    {kYsXfCouplingDerating, "Ys-Xf coupling derating", "Ys-Xf coup der", kUnitsNmPerVolt3, -10, 10,
     0, 1, 4},
    // The key is written cut at its colon.
    {kXOffsetSens, "X offset sens: ", "X offset sens", kUnitsNmPerVolt, 1, 1000, 100, 1, 4},
    {kYOffsetSens, "Y offset sens: ", "Y offset sens", kUnitsNmPerVolt, 1, 1000, 100, 1, 4},
    {kMaxScanSize, "Max scan size", nullptr, kUnitsMicron, 0, 32767, 100, 20, 3},
    {kMinScanSize, "Min scan size", nullptr, kUnitsMicron, 0, 32767, 0, 20, 3},
    {kOptoXYXSensitivity, "OptoXY x sensitivity", "X sens. at (0,0) offset", kUnitsNmPerVolt, 0.1f,
     1000, 2, 1, 4},
    {kOptoXYYSensitivity, "OptoXY y sensitivity", "Y sens. at (0,0) offset", kUnitsNmPerVolt, 0.1f,
     1000, 2, 1, 4},
    {kOptoXYXSensFitted, "OptoXY x sens fitted", nullptr, kUnitsNmPerVolt, 0.1f, 1000, 2, 1, 4},
    {kOptoXYYSensFitted, "OptoXY y sens fitted", nullptr, kUnitsNmPerVolt, 0.1f, 1000, 2, 1, 4},
    // Radians, shown in degrees.
    {kOptoXYScanAngleCor, "OptoXY scan angle cor", "Scan angle correction", kUnitsDegree,
     -0.34906585f, 0.34906585f, 0, 1, 3},
};

struct SelectRow {
    std::int32_t tag;
    const char* key;
    const char* const* items;
};

const SelectRow kSelectRows[] = {
    {kAllowRotation, "Allow rotation", kDisallowAllow},
    {kLinearizationLoop, "Linearization loop", kOpenClosed},
    {kOptoXYScanner, "OptoXY Scanner", kNoYes},
};

void Insert(scanner_plist& list, const RealRow& row) {
    auto* p = new (Near(&list)) parm_float(&list);
    p->SetLabelText(row.label != nullptr ? row.label : row.key);
    p->SetTagText(row.key);
    p->SetUnitsIndex(row.units, 2);
    p->SetUnitsIndex(row.units, 3);
    p->SetStepDivisor(row.counts);
    p->SetLimits(row.min, row.max);
    p->SetValueRaw(row.value);
    p->SetDigits(row.digits);
    list.pi_insert(row.tag, p, false);
}

void Insert(scanner_plist& list, const SelectRow& row) {
    auto* p = new (Near(&list)) parm_select(&list);
    p->SetLabelText(row.key);
    p->SetTagText(row.key);
    p->SetItems(row.items);
    list.pi_insert(row.tag, p, false);
}

bool IsOptoXY(scanner_plist& list) { return ScannerIsOptoXY(&list); }

// Deratings and couplings of a scanner that measures its position read 0.
double Uncalibrated(scanner_plist& list, std::int32_t tag) {
    return IsOptoXY(list) ? 0 : Value(list, tag);
}

std::int32_t Pick(Axis axis, std::int32_t x, std::int32_t y) { return axis == Axis::X ? x : y; }

// Positive root V of k V^2 + S V = x.
double QuadraticDrive(double x, double s, double k) {
    if (k == 0) return s != 0 ? x / s : 0;
    return (std::sqrt(s * s + 4 * k * x) - s) / (2 * k);
}

}  // namespace

void AddParms(scanner_plist& list) {
    // Merge the two tables by tag so that the lines of a written file follow tag order.
    const RealRow* real = std::begin(kRealRows);
    const SelectRow* select = std::begin(kSelectRows);
    while (real != std::end(kRealRows) || select != std::end(kSelectRows)) {
        if (select == std::end(kSelectRows) ||
            (real != std::end(kRealRows) && real->tag < select->tag))
            Insert(list, *real++);
        else
            Insert(list, *select++);
    }
}

double Value(scanner_plist& list, std::int32_t tag) {
    parm* p = list.search(tag, true);
    if (auto* f = dynamic_cast<parm_float*>(p)) return f->get_value(1);
    return p->AsLong();
}

double DriveMax(scanner_plist& list, Axis axis) { return Value(list, Pick(axis, kXMax, kYMax)); }

double RoundFactor(scanner_plist& list) {
    const double r = Value(list, kXRound);
    return (2 - 2 * r) / (2 - r);
}

bool ClosedLoop(scanner_plist& list) { return Value(list, kLinearizationLoop) != 0; }

bool RotationAllowed(scanner_plist& list) { return Value(list, kAllowRotation) != 0; }

double FastSensitivity(scanner_plist& list, Axis axis) {
    if (IsOptoXY(list)) return Value(list, Pick(axis, kOptoXYXSensFitted, kOptoXYYSensFitted));
    return Value(list, Pick(axis, kXSensitivity, kYFastSensitivity));
}

double SlowSensitivity(scanner_plist& list, Axis axis) {
    if (IsOptoXY(list)) return Value(list, Pick(axis, kOptoXYXSensFitted, kOptoXYYSensFitted));
    return Value(list, Pick(axis, kXSlowSensitivity, kYSensitivity));
}

double FastDerate(scanner_plist& list, Axis axis) {
    return Uncalibrated(list, Pick(axis, kXDerate, kYFastDerate));
}

double SlowDerate(scanner_plist& list, Axis axis) {
    return Uncalibrated(list, Pick(axis, kXSlowDerate, kYDerate));
}

double SameCoupling(scanner_plist& list, Axis axis) {
    return Uncalibrated(list, Pick(axis, kXSlowFastCoupling, kYSlowFastCoupling));
}

double SameCouplingDerating(scanner_plist& list, Axis axis) {
    return Uncalibrated(list, Pick(axis, kXSlowFastCouplingDerating, kYSlowFastCouplingDerating));
}

double CrossCoupling(scanner_plist& list, Axis axis) {
    return Uncalibrated(list, Pick(axis, kXsYfCoupling, kYsXfCoupling));
}

double CrossCouplingDerating(scanner_plist& list, Axis axis) {
    return Uncalibrated(list, Pick(axis, kXsYfCouplingDerating, kYsXfCouplingDerating));
}

double OffsetSensitivity(scanner_plist& list, Axis axis) {
    if (IsOptoXY(list)) return Value(list, Pick(axis, kOptoXYXSensitivity, kOptoXYYSensitivity));
    return Value(list, Pick(axis, kXOffsetSens, kYOffsetSens));
}

double FastVoltsFor(scanner_plist& list, Axis axis, double nm) {
    const double k = FastDerate(list, axis) / RoundFactor(list);
    return QuadraticDrive(nm, FastSensitivity(list, axis), k);
}

double FastNmFor(scanner_plist& list, Axis axis, double volts) {
    const double k = FastDerate(list, axis) / RoundFactor(list);
    const double v = std::fabs(volts);
    return v * (FastSensitivity(list, axis) + k * v);
}

namespace {

// The slow role's terms: x = V (S + D V + sqrt(Q(V))), Q(V) = q0 + q1 V + q2 V^2.
struct SlowTerms {
    double s, d, b, c, kp, kx, kdp, kdx;
    double Q(double v) const {
        const double same = (kp - kdp * v) * b;
        const double cross = (kx - kdx * v) * c;
        return same * same + cross * cross;
    }
};

SlowTerms Terms(scanner_plist& list, Axis axis, double sameFast, double crossFast) {
    const double f = RoundFactor(list);
    return {SlowSensitivity(list, axis),      SlowDerate(list, axis),
            std::fabs(sameFast) / f,          std::fabs(crossFast) / f,
            SameCoupling(list, axis),         CrossCoupling(list, axis),
            SameCouplingDerating(list, axis), CrossCouplingDerating(list, axis)};
}

}  // namespace

double SlowNmFor(scanner_plist& list, Axis axis, double volts, double sameFast, double crossFast) {
    const SlowTerms t = Terms(list, axis, sameFast, crossFast);
    const double a = std::fabs(volts);
    return a * (t.s + t.d * a + std::sqrt(t.Q(a)));
}

double SlowVoltsFor(scanner_plist& list, Axis axis, double nm, double sameFast, double crossFast) {
    if (!(nm > 0)) return 0;
    const SlowTerms t = Terms(list, axis, sameFast, crossFast);
    if (t.Q(0) == 0 && t.Q(1) == 0 && t.Q(-1) == 0) return QuadraticDrive(nm, t.s, t.d);
    // Newton's method from the linear estimate, at most 100 steps.
    double v = std::fmin(nm / t.s, DriveMax(list, axis));
    const double tolerance = nm / 1000;
    for (int i = 0; i < 100; ++i) {
        const double q = t.Q(v);
        const double root = std::sqrt(q);
        const double g = t.s + t.d * v + root;
        const double f = v * g - nm;
        if (std::fabs(f) < tolerance) break;
        // dQ/dV = -2 (kp - kdp V) kdp b^2 - 2 (kx - kdx V) kdx c^2
        const double dq = -2 * (t.kp - t.kdp * v) * t.kdp * t.b * t.b -
                          2 * (t.kx - t.kdx * v) * t.kdx * t.c * t.c;
        const double slope = g + v * (t.d + (root > 0 ? dq / (2 * root) : 0));
        if (slope == 0) break;
        v -= f / slope;
    }
    return v;
}

}  // namespace scanner_xy
