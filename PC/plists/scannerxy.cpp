#include "PC/plists/scannerxy.h"

#include <cmath>

#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/listkinds.h"
#include "PC/params/parmlist.h"
#include "PC/plists/scanner.h"
#include "System/fatal.h"

namespace scanner_xy {

namespace {

constexpr int kUnitsVolt = 22;
constexpr int kUnitsDegree = 30;
constexpr int kUnitsRadian = 31;
constexpr int kUnitsNmPerVolt = 34;
constexpr int kUnitsNmPerVolt2 = 35;
constexpr int kUnitsRateSens = 36;
constexpr int kUnitsRateDerate = 37;
constexpr int kUnitsHertz = 42;
constexpr int kUnitsNmPerVolt3 = 47;
constexpr int kUnitsPmPerVolt3 = 48;
constexpr int kUnitsMilliHertz = 51;
constexpr std::int32_t kScanListKind = 6;
constexpr double kPi = 3.14159265358979323846;

struct RoleTags {
    std::int32_t sens;
    std::int32_t derate;
    Axis axis;
    Role twin;
    bool fast;
};

const RoleTags& Tags(Role role) {
    static const RoleTags tags[] = {
        {kXSensitivity, kXDerate, Axis::X, Role::XSlow, true},
        {kYFastSensitivity, kYFastDerate, Axis::Y, Role::YSlow, true},
        {kXSlowSensitivity, kXSlowDerate, Axis::X, Role::XFast, false},
        {kYSensitivity, kYDerate, Axis::Y, Role::YFast, false},
    };
    return tags[static_cast<int>(role)];
}

parm_float& Real(scanner_plist& list, std::int32_t tag) {
    parm* p = list.search(tag, true);
    auto* f = dynamic_cast<parm_float*>(p);
    if (f == nullptr)
        sys_abortf("scanner_plist: entry @%08X is not a real", static_cast<unsigned>(tag));
    return *f;
}

// The sensitivity selected for a role: an OptoXY scanner's fitted one for both roles of an axis.
parm_float& Selected(scanner_plist& list, Role role) {
    if (list.IsOptoXY())
        return Real(list, Tags(role).axis == Axis::X ? kOptoXYXSensFitted : kOptoXYYSensFitted);
    return Real(list, Tags(role).sens);
}

double AxisMax(scanner_plist& list, Axis axis) {
    return Real(list, axis == Axis::X ? kXMax : kYMax).get_value(kUnitsVolt);
}

double FloatOf(parm* p, int units) {
    if (auto* f = dynamic_cast<parm_float*>(p)) return f->get_value(units);
    return p != nullptr ? p->AsLong() : 0;
}

// The frequency the role's axis is driven at in the present scan; 0 when there is no scan list.
double DriveFrequency(scanner_plist& list, bool fast) {
    parmlist* scan = ScanListOf(list);
    if (scan == nullptr) return 0;
    const double rate = FloatOf(scan->search(kScanRate, false), kUnitsHertz);
    if (fast) return rate;
    const std::int32_t lines = SlowAxisLineCount(*scan);
    return lines > 0 ? rate / (2.0 * lines) : 0;
}

// The value of a role at the present drive frequency, on a log frequency scale between the fast
// calibration (fc) and the slow one (fs), extrapolated outside. `own` is the role's value, `twin`
// the other role's. Without a scan rate, or with equal calibration frequencies, `own`.
double RateView(scanner_plist& list, bool fast, double own, double twin) {
    const double fc = Real(list, kFastCalFreq).get_value(1);
    const double fs = Real(list, kSlowCalFreq).get_value(kUnitsHertz);
    const double f = DriveFrequency(list, fast);
    if (!(fc > 0) || !(fs > 0) || !(f > 0)) return own;
    const double span = std::log(fc / fs);
    if (span == 0 || !std::isfinite(span)) return own;
    const double t = std::log(fc / f) / span;
    if (!std::isfinite(t)) return own;
    // The fast-calibrated value holds at fc, the slow-calibrated one at fs.
    const double atFast = fast ? own : twin;
    const double atSlow = fast ? twin : own;
    return atFast - (atFast - atSlow) * t;
}

// Positive root V of k V^2 + s V = x.
double QuadraticDrive(double x, double s, double k) {
    if (k == 0) return s != 0 ? x / s : 0;
    const double disc = s * s + 4 * k * x;
    if (disc < 0) return s != 0 ? x / s : 0;
    return (std::sqrt(disc) - s) / (2 * k);
}

}  // namespace

// ---- the list set ----

scanner_plist* ScannerOf(parm& p) { return dynamic_cast<scanner_plist*>(p.OwningList()); }

parmlist* SetMember(scanner_plist& list, std::int32_t kind) {
    auto* set = dynamic_cast<ListSet*>(list.Parent());
    return set != nullptr ? set->ListOfCategory(ListKindCategory(kind)) : nullptr;
}

parmlist* ScanListOf(scanner_plist& list) {
    if (parmlist* scan = SetMember(list, kScanListKind)) return scan;
    parmlist* parent = list.Parent();
    if (parent != nullptr && parent != &list &&
        parent->Category() == ListKindCategory(kScanListKind))
        return parent;
    return nullptr;
}

void RelimitScan(scanner_plist& list, bool rate) {
    auto* set = dynamic_cast<ListSet*>(list.Parent());
    if (set == nullptr || set->DynamicChildren()) return;
    parmlist* scan = SetMember(list, kScanListKind);
    if (scan == nullptr) return;
    auto again = [scan](std::int32_t tag) {
        if (auto* p = dynamic_cast<parm_float*>(scan->search(tag, false)))
            p->set_value(p->get_value(1), 1, 1);
    };
    again(kScanSize);
    if (rate) again(kScanRate);
}

std::int32_t SlowAxisLineCount(parmlist& scan) {
    parm* lines = scan.search(kScanLines, false);
    std::int32_t n = lines != nullptr ? lines->AsLong() : 0;
    bool interleave = false;
    if (parm* mode = scan.search(kScanInterleaveList, false))
        interleave = mode->AsLong() != kInterleaveOffMode;
    else if (parm* select = scan.search(kScanParameterSelect, false))
        interleave = select->AsLong() != 0;
    return interleave ? 2 * n : n;
}

// ---- sensitivities ----

float SensParm::get_value(int units) {
    scanner_plist* list = Scanner();
    switch (units) {
    case 1:
    case kUnitsNmPerVolt: return parm_float::get_value(1);
    case 2:
    case 3: {
        if (list == nullptr) return parm_float::get_value(1);
        const Axis axis = Tags(role_).axis;
        const double d = Real(*list, Tags(role_).derate).get_value(kUnitsNmPerVolt2);
        return static_cast<float>(parm_float::get_value(1) + d * AxisMax(*list, axis));
    }
    case kUnitsRateSens: {
        const double own = parm_float::get_value(1);
        if (list == nullptr) return static_cast<float>(own);
        const double twin = Selected(*list, Tags(role_).twin).get_value(kUnitsNmPerVolt);
        return static_cast<float>(RateView(*list, Tags(role_).fast, own, twin));
    }
    default: Refuse();
    }
}

void SensParm::set_value(float value, int units, int clamp) {
    scanner_plist* list = Scanner();
    double s = value;
    switch (units) {
    case 1:
    case kUnitsNmPerVolt: break;
    case 2:
        if (list != nullptr)
            s = value - AxisMax(*list, Tags(role_).axis) *
                            Real(*list, Tags(role_).derate).get_value(kUnitsNmPerVolt2);
        break;
    default: Refuse();
    }
    parm_float::set_value(static_cast<float>(s), units, clamp);
    if (list != nullptr) RelimitScan(*list, false);
}

// ---- deratings ----

float DerateParm::get_value(int units) {
    scanner_plist* list = Scanner();
    const bool opto = list != nullptr && list->IsOptoXY();
    switch (units) {
    case 1:
    case 2:
    case 3:
    case kUnitsNmPerVolt2: return opto ? 0.0f : parm_float::get_value(1);
    case kUnitsRateDerate: {
        if (opto) return 0;
        const double own = parm_float::get_value(1);
        if (list == nullptr) return static_cast<float>(own);
        const double twin = Real(*list, Tags(Tags(role_).twin).derate).get_value(kUnitsNmPerVolt2);
        return static_cast<float>(RateView(*list, Tags(role_).fast, own, twin));
    }
    default: Refuse();
    }
}

void DerateParm::set_value(float value, int units, int clamp) {
    scanner_plist* list = Scanner();
    if (units == 2 && list != nullptr) {
        // Keeps the role's full-sweep sensitivity.
        parm_float& sens = Selected(*list, role_);
        const float sweep = sens.get_value(2);
        parm_float::set_value(value, 2, clamp);
        sens.set_value(sweep, 2, 1);
    } else {
        parm_float::set_value(value, units, clamp);
    }
    if (list != nullptr) RelimitScan(*list, false);
}

float DerateParm::Max() {
    scanner_plist* list = Scanner();
    if (list == nullptr) return max_;
    const double vmax = AxisMax(*list, Tags(role_).axis);
    if (!(vmax > 0)) return 0;
    parm_float& sens = Selected(*list, role_);
    double m = (sens.get_value(2) - sens.Min()) / vmax;
    if (!(m > min_)) m = min_;
    if (m > max_) m = max_;
    return static_cast<float>(m);
}

void DerateParm::Accept(const char* text) {
    scanner_plist* list = Scanner();
    if (list == nullptr || text == nullptr) {
        parm_float::Accept(text);
        return;
    }
    parm_float& sens = Selected(*list, role_);
    const float sweep = sens.get_value(2);
    parm_float::Accept(text);
    sens.set_value(sweep, 2, 1);
}

double FastDerateParm::VoltsFor(double nm) {
    scanner_plist* list = Scanner();
    if (list == nullptr) return 0;
    const double s = Selected(*list, role_).get_value(kUnitsRateSens);
    const double k = get_value(kUnitsRateDerate) / list->x_round()->LinearFactor();
    return QuadraticDrive(nm, s, k);
}

double FastDerateParm::NmFor(double volts) {
    scanner_plist* list = Scanner();
    if (list == nullptr) return 0;
    const double s = Selected(*list, role_).get_value(kUnitsRateSens);
    const double k = get_value(kUnitsRateDerate) / list->x_round()->LinearFactor();
    const double v = std::fabs(volts);
    return v * (s + k * v);
}

namespace {

struct SlowTerms {
    double s, d, b, c, kp, kx, kdp, kdx;
};

SlowTerms Terms(scanner_plist& list, Role role, float rateDerate, double sameFast,
                double crossFast) {
    const double f = list.x_round()->LinearFactor();
    const bool x = Tags(role).axis == Axis::X;
    const std::int32_t same = x ? kXSlowFastCoupling : kYSlowFastCoupling;
    const std::int32_t cross = x ? kXsYfCoupling : kYsXfCoupling;
    return {Selected(list, role).get_value(kUnitsRateSens),
            rateDerate,
            std::fabs(sameFast) / f,
            std::fabs(crossFast) / f,
            Real(list, same).get_value(kUnitsNmPerVolt2),
            Real(list, cross).get_value(kUnitsNmPerVolt2),
            Real(list, same + 1).get_value(kUnitsNmPerVolt3),
            Real(list, cross + 1).get_value(kUnitsNmPerVolt3)};
}

}  // namespace

double SlowDerateParm::NmFor(double volts, double sameFast, double crossFast) {
    scanner_plist* list = Scanner();
    if (list == nullptr) return 0;
    const SlowTerms t = Terms(*list, role_, get_value(kUnitsRateDerate), sameFast, crossFast);
    const double a = std::fabs(volts);
    const double same = (t.kp - t.kdp * a) * t.b;
    const double cross = (t.kx - t.kdx * a) * t.c;
    return a * (t.s + t.d * a + std::sqrt(same * same + cross * cross));
}

double SlowDerateParm::VoltsFor(double nm, double sameFast, double crossFast) {
    scanner_plist* list = Scanner();
    if (list == nullptr || !(nm > 0)) return 0;
    const SlowTerms t = Terms(*list, role_, get_value(kUnitsRateDerate), sameFast, crossFast);
    double start = t.s != 0 ? nm / t.s : 0;
    const double vmax = AxisMax(*list, Tags(role_).axis);
    if (start > vmax) start = vmax;
    return SolveSlowDrive({nm, t.b, t.c, t.s, t.d, t.kp, t.kx, t.kdp, t.kdx}, nm / 1000, start);
}

double SolveSlowDrive(const SlowDriveTerms& t, double tolerance, double start) {
    const double b2 = t.b * t.b;
    const double c2 = t.c * t.c;
    const double q0 = t.kp * t.kp * b2 + t.kx * t.kx * c2;
    const double q1 = -2 * (b2 * t.kp * t.kdp + c2 * t.kx * t.kdx);
    const double q2 = b2 * t.kdp * t.kdp + c2 * t.kdx * t.kdx;
    const bool uncoupled = t.kp * t.kp * b2 == 0 && t.kx * t.kx * c2 == 0 &&
                           b2 * t.kp * t.kdp == 0 && c2 * t.kx * t.kdx == 0 &&
                           b2 * t.kdp * t.kdp == 0 && c2 * t.kdx * t.kdx == 0;
    if (uncoupled) return QuadraticDrive(t.x, t.s, t.d);
    double v = start;
    for (int i = 0; i < 100; ++i) {
        const double q = q0 + q1 * v + q2 * v * v;
        if (!(q > 0)) break;
        const double root = std::sqrt(q);
        const double g = t.s + t.d * v + root;
        const double f = v * g - t.x;
        if (std::fabs(f) < tolerance) break;
        const double slope = g + v * (t.d + (q1 + 2 * q2 * v) / (2 * root));
        if (slope == 0 || !std::isfinite(slope)) break;
        v -= f / slope;
    }
    return v;
}

// ---- linearisation terms, rounding, orthogonality ----

float ScanTermParm::get_value(int units) {
    scanner_plist* list = Scanner();
    if (list != nullptr && list->IsOptoXY()) {
        const std::int32_t tag = list->search(this, false);
        return tag == kXArg || tag == kYArg ? 0.1f : 0.0f;
    }
    return parm_float::get_value(units);
}

void RoundingParm::set_value(float value, int units, int clamp) {
    parm_float::set_value(value, units, clamp);
    if (scanner_plist* list = Scanner()) RelimitScan(*list, true);
}

double RoundingParm::LinearFactor() {
    const double r = parm_float::get_value(1);
    return (2 - 2 * r) / (2 - r);
}

float OrthogonalityParm::get_value(int units) {
    const double radians = parm_float::get_value(1);
    switch (units) {
    case 2:
    case 3:
        SetUnitsIndex(kUnitsDegree, 2);
        SetUnitsIndex(kUnitsDegree, 3);
        return static_cast<float>(radians * 180 / kPi);
    case kUnitsDegree: return static_cast<float>(radians * 180 / kPi);
    case 1:
    case 4:
    case kUnitsRadian: return static_cast<float>(radians);
    default: Refuse();
    }
}

void OrthogonalityParm::set_value(float value, int units, int clamp) {
    double stored = value;
    switch (units) {
    case 2:
    case kUnitsDegree: stored = value / 180.0 * kPi; break;
    case 1:
    case kUnitsRadian: break;
    default: Refuse();
    }
    parm_float::set_value(static_cast<float>(stored), units, clamp);
}

// ---- couplings ----

float CouplingParm::get_value(int units) {
    scanner_plist* list = Scanner();
    if (list != nullptr && list->IsOptoXY()) return 0;
    return parm_float::get_value(units);
}

void CouplingParm::set_value(float value, int units, int clamp) {
    parm_float::set_value(value, units, clamp);
    if (scanner_plist* list = Scanner()) RelimitScan(*list, false);
}

float CouplingDerateParm::get_value(int units) {
    scanner_plist* list = Scanner();
    const bool opto = list != nullptr && list->IsOptoXY();
    switch (units) {
    case 1:
    case kUnitsNmPerVolt3: return opto ? 0.0f : parm_float::get_value(1);
    case 2:
    case 3:
    case kUnitsPmPerVolt3: return opto ? 0.0f : parm_float::get_value(1) * 1000;
    default: Refuse();
    }
}

void CouplingDerateParm::set_value(float value, int units, int clamp) {
    double stored = value;
    switch (units) {
    case 1:
    case kUnitsNmPerVolt3: break;
    case 2:
    case kUnitsPmPerVolt3: stored = value / 1000.0; break;
    default: Refuse();
    }
    parm_float::set_value(static_cast<float>(stored), units, clamp);
    if (scanner_plist* list = Scanner()) RelimitScan(*list, false);
}

float CouplingDerateParm::Max() {
    scanner_plist* list = Scanner();
    if (list == nullptr) return max_;
    const double vmax = AxisMax(*list, axis_);
    if (!(vmax > 0)) return 0;
    const double ds =
        Real(*list, axis_ == Axis::X ? kXSlowDerate : kYDerate).get_value(kUnitsNmPerVolt2);
    const double k = Real(*list, coupling_).get_value(kUnitsNmPerVolt2);
    double m = ds - k;
    if (m < 0) m = 0;
    return static_cast<float>((ds - m) / vmax);
}

// ---- slow calibration frequency ----

float SlowCalFreqParm::get_value(int units) {
    switch (units) {
    case 1:
    case 2:
    case kUnitsMilliHertz: return parm_float::get_value(1);
    case kUnitsHertz: return parm_float::get_value(1) / 1000;
    default: Refuse();
    }
}

void SlowCalFreqParm::set_value(float value, int units, int clamp) {
    double stored = value;
    switch (units) {
    case 1:
    case 2:
    case kUnitsMilliHertz: break;
    case kUnitsHertz: stored = value * 1000.0; break;
    default: Refuse();
    }
    parm_float::set_value(static_cast<float>(stored), kUnitsMilliHertz, clamp);
}

// ---- the scan geometry's view ----

double Value(scanner_plist& list, std::int32_t tag) {
    parm* p = list.search(tag, true);
    if (auto* f = dynamic_cast<parm_float*>(p)) return f->get_value(1);
    if (auto* s = dynamic_cast<parm_select*>(p)) return s->get_value();
    return p->AsLong();
}

double DriveMax(scanner_plist& list, Axis axis) { return AxisMax(list, axis); }

double RoundFactor(scanner_plist& list) { return list.x_round()->LinearFactor(); }

bool ClosedLoop(scanner_plist& list) { return list.IsLinearizationLoopClosed(); }

bool RotationAllowed(scanner_plist& list) { return Value(list, kAllowRotation) != 0; }

double FastSensitivity(scanner_plist& list, Axis axis) {
    return Selected(list, axis == Axis::X ? Role::XFast : Role::YFast).get_value(1);
}

double SlowSensitivity(scanner_plist& list, Axis axis) {
    return Selected(list, axis == Axis::X ? Role::XSlow : Role::YSlow).get_value(1);
}

double FastDerate(scanner_plist& list, Axis axis) {
    return Real(list, axis == Axis::X ? kXDerate : kYFastDerate).get_value(1);
}

double SlowDerate(scanner_plist& list, Axis axis) {
    return Real(list, axis == Axis::X ? kXSlowDerate : kYDerate).get_value(1);
}

double SameCoupling(scanner_plist& list, Axis axis) {
    return Real(list, axis == Axis::X ? kXSlowFastCoupling : kYSlowFastCoupling).get_value(1);
}

double SameCouplingDerating(scanner_plist& list, Axis axis) {
    return Real(list, axis == Axis::X ? kXSlowFastCouplingDerating : kYSlowFastCouplingDerating)
        .get_value(1);
}

double CrossCoupling(scanner_plist& list, Axis axis) {
    return Real(list, axis == Axis::X ? kXsYfCoupling : kYsXfCoupling).get_value(1);
}

double CrossCouplingDerating(scanner_plist& list, Axis axis) {
    return Real(list, axis == Axis::X ? kXsYfCouplingDerating : kYsXfCouplingDerating).get_value(1);
}

double OffsetSensitivity(scanner_plist& list, Axis axis) {
    return (axis == Axis::X ? list.CurrentXOffsetSens() : list.CurrentYOffsetSens())->get_value(1);
}

double FastVoltsFor(scanner_plist& list, Axis axis, double nm) {
    return (axis == Axis::X ? list.x_derate() : list.y_fast_derate())->VoltsFor(nm);
}

double FastNmFor(scanner_plist& list, Axis axis, double volts) {
    return (axis == Axis::X ? list.x_derate() : list.y_fast_derate())->NmFor(volts);
}

double SlowNmFor(scanner_plist& list, Axis axis, double volts, double sameFast, double crossFast) {
    return (axis == Axis::X ? list.x_slow_derate() : list.y_derate())
        ->NmFor(volts, sameFast, crossFast);
}

double SlowVoltsFor(scanner_plist& list, Axis axis, double nm, double sameFast, double crossFast) {
    return (axis == Axis::X ? list.x_slow_derate() : list.y_derate())
        ->VoltsFor(nm, sameFast, crossFast);
}

}  // namespace scanner_xy
