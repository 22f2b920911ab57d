#include "PC/plists/scan/geometry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <optional>

#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/hwlimits.h"
#include "PC/params/listclasses.h"
#include "PC/plists/scanner.h"
#include "PC/params/listkinds.h"
#include "PC/params/meas.h"
#include "PC/plists/scannerxy.h"
#include "PC/params/scanstate.h"
#include "PC/params/units.h"
#include "PC/plists/scan/listset.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scan/scanparm.h"
#include "PC/realtime/datacontext.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/scannersens.h"
#include "PC/realtime/scanspans.h"
#include "PC/toolkit/messages.h"
#include "System/servicetrace.h"

using namespace scanparm;
using scanner_xy::Axis;

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr double kPi = std::numbers::pi;
constexpr std::int32_t kPixelBlock = 512;
// "Units" of the scan list: "Volts" 0, "Metric" 1.
constexpr std::int32_t kUnitsMetric = 1;

const char* const kMainInterleave[] = {"Main", "Interleave", nullptr};
const char* const kAspectRatios[] = {"1:1",  "2:1",  "4:1",   "8:1",   "16:1",
                                     "32:1", "64:1", "128:1", "256:1", nullptr};

void (*tipSerialShow)(const char* text) = nullptr;

// ---- the lists around a parameter ----

parmlist* ListOf(const parm& p) { return dynamic_cast<parmlist*>(p.OwningList()); }

// The scan list the parameter lives in (null when it lives in another kind of list).
dadi_scan_plist* ScanOf(const parm& p) { return dynamic_cast<dadi_scan_plist*>(p.OwningList()); }

// The scanner list of the parameter's header set, else the live one. Without any, the geometry
// has no calibration: limits fall back to the value type's and volt values to 0 (said once).
scanner_plist* ScannerOf(const parm& p) {
    if (auto* scanner = dynamic_cast<scanner_plist*>(ListSet(p).Member(scanner_plist::kKind)))
        return scanner;
    if (scanner_plist* live = LiveScannerList()) return live;
    ServiceNoteOnce("scan geometry without scanner",
                    "scan geometry: no scanner list; sizes keep the value type's limits and read 0 "
                    "in volts");
    return nullptr;
}

// ---- sibling values ----

double Angle(dadi_scan_plist& scan) { return scan.rotate_ang()->get_value(1); }

double Sanitized(double v) { return std::isfinite(v) ? v : 0; }

// The mean range of the closed-loop position sensors in nm; none when the configuration has
// no such sensor.
std::optional<double> SensorRangeNm(std::initializer_list<int> softs) {
    if (!dadi_mgr.IsLoaded()) return std::nullopt;
    double sum = 0;
    int n = 0;
    for (int soft : softs) {
        auto* io = dynamic_cast<DadiIO*>(DadiGetElt(soft));
        if (io == nullptr) continue;
        sum += std::fabs(io->Range().ValueIn(Units("nm")));
        ++n;
    }
    if (n == 0) {
        ServiceNoteOnce("scan geometry without LinX",
                        "scan geometry: no position sensor element in the configuration; the "
                        "closed-loop scan is limited by the scanner's maximum scan size only");
        return std::nullopt;
    }
    return sum / n;
}

// The largest square at angle theta that fits in the square of the scanner's maximum scan size.
double RotatedMaxScanSize(scanner_plist& scanner, double theta) {
    const double m = scanner_xy::Value(scanner, scanner_xy::kMaxScanSize) * 1000 *
                     scanner_xy::RoundFactor(scanner);
    double phase = std::fmod(theta, kPi / 2);
    if (phase < 0) phase += kPi / 2;
    return m / (std::cos(kPi / 4 - phase) * std::numbers::sqrt2);
}

double ClosedLoopSpan(scanner_plist& scanner, double theta, std::initializer_list<int> softs) {
    const double m = RotatedMaxScanSize(scanner, theta);
    const std::optional<double> r = SensorRangeNm(softs);
    return r ? std::min(*r, m) : m;
}

// The drive voltage available to an axis: "X max" (V), or for an OptoXY scanner the maximum
// scan size over the offset sensitivity.
double DriveHeadroom(scanner_plist& scanner, Axis axis) {
    if (ScannerIsOptoXY(&scanner)) {
        return scanner_xy::Value(scanner, scanner_xy::kMaxScanSize) * 1000 /
               scanner_xy::OffsetSensitivity(scanner, axis);
    }
    return scanner_xy::DriveMax(scanner, axis);
}

// The present X (or Y) drive element, null when the configuration has none.
DadiIO* SizeElement(Axis axis) {
    if (!dadi_mgr.IsLoaded()) return nullptr;
    return dynamic_cast<DadiIO*>(DadiGetElt(axis == Axis::X ? softXsize : softYsize));
}

// Value in nm or um by magnitude, with the units index of the kind set to match.
float Metric(parm_float& p, float value, int selector, float threshold) {
    if (std::fabs(value) >= threshold) {
        p.SetUnitsIndex(uMicron, selector);
        return value / 1000;
    }
    p.SetUnitsIndex(uNm, selector);
    return value;
}

bool UnitsAreMetric(const parm& p) {
    dadi_scan_plist* scan = ScanOf(p);
    return scan == nullptr || scan->units()->get_value() == kUnitsMetric;
}

// "<number> nm": true with the value and the cursor past it.
bool ReadNanometres(const char*& cursor, float& value) {
    char copy[100];
    std::snprintf(copy, sizeof copy, "%s", cursor);
    float number = 0;
    char word[3] = {};
    int used = 0;
    if (std::sscanf(copy, "%f %2s%n", &number, word, &used) == 2 && std::strcmp(word, "nm") == 0) {
        value = number;
        cursor += used;
        return true;
    }
    return false;
}

bool EmitNanometres(char*& cursor, const char* end, float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g nm", static_cast<double>(value));
    const std::size_t n = std::strlen(text);
    if (cursor >= end) return false;
    const std::size_t room = static_cast<std::size_t>(end - cursor) - 1;
    const std::size_t take = std::min(n, room);
    std::memcpy(cursor, text, take);
    cursor += take;
    *cursor = '\0';
    return take == n;
}

// The open-loop X (or Y) limit of a rotated scan: the fast drive v that the cubic of the
// scanner's law gives for the available drive a, converted to nm along the scan direction.
double RotatedAxisLimit(scanner_plist& scanner, Axis axis, double a, double h, double u, double k,
                        double directionCos) {
    const double s1 = scanner_xy::FastSensitivity(scanner, axis);
    const double d1 = scanner_xy::FastDerate(scanner, axis);
    const double s2 = scanner_xy::SlowSensitivity(scanner, axis);
    const double d2 = scanner_xy::SlowDerate(scanner, axis);
    const double c = scanner_xy::SameCoupling(scanner, axis);
    const double e = scanner_xy::SameCouplingDerating(scanner, axis);
    const double v = scan_size_scan::SolveCubic(
        e, (d2 - c) - e * a - d1 * u, (2 * d1 * a + s1) * u + s2 + c * a, -(d1 * a + s1) * a * u);
    const double w = std::min((a - v) * k, h);
    // No drive left for the scan: nothing fits.
    if (!(w > 0)) return 0;
    return std::max(0.0, scanner_xy::FastNmFor(scanner, axis, w) / std::fabs(directionCos));
}

}  // namespace

// ---- plain classes ----

aspect_ratio_base::aspect_ratio_base(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Aspect ratio", nullptr, kAspectRatios, 0});
}

parameter_select_scan::parameter_select_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Parameter select", "Display", kMainInterleave, 0});
}

scan_line_shift_scan::scan_line_shift_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Scan line shift", nullptr, uNone, 0, -5, 5, {.abs = 0.1f}});
}

// ---- tip serial number ----

tip_serial_number_scan::tip_serial_number_scan(pi_list* list) : parm_text(list, kLength) {
    Texts(*this, "Tip serial number", nullptr);
}

void tip_serial_number_scan::SetStatusShow(void (*show)(const char* text)) { tipSerialShow = show; }

void tip_serial_number_scan::SetText(const char* text) {
    parm_text::SetText(text);
    if (tipSerialShow == nullptr || !DataContext::IsRealtime()) return;
    char shown[32];
    std::snprintf(shown, sizeof shown, "Tip#: %s", GetText());
    tipSerialShow(shown);
}

void tip_serial_number_scan::Accept(const char* text) {
    if (text != nullptr) SetText(text);
}

// ---- scan size ----

scan_size_scan::scan_size_scan(pi_list* list) : parm_float(list) {
    // The upper limit is the value type's: the real one is computed (Max).
    Configure(*this, Real{"Scan size", nullptr, uVolt, 0, 0, 1000000, {.rel = 0.1f, .min = 2}});
}

double scan_size_scan::SolveCubic(double a, double b, double c, double d) {
    if (a == 0 && b == 0) return c == 0 ? 0 : -d / c;
    if (a == 0) {
        const double disc = c * c - 4 * b * d;
        // Complex roots: no drive solves the quadratic.
        if (disc < 0) return kNoPositiveRoot;
        return (std::sqrt(disc) - c) / (2 * b);
    }
    b /= a;
    c /= a;
    d /= a;
    const double q = (3 * c - b * b) / 9;
    const double r = (9 * b * c - 27 * d - 2 * b * b * b) / 54;
    const double disc = q * q * q + r * r;
    if (disc < 0) {
        const double phi = std::acos(r / std::sqrt(-q * q * q));
        double best = kNoPositiveRoot;
        bool found = false;
        for (int j = 0; j < 3; ++j) {
            const double root = 2 * std::sqrt(-q) * std::cos(phi / 3 + 2 * kPi * j / 3) - b / 3;
            if (root > 0 && (!found || root < best)) {
                best = root;
                found = true;
            }
        }
        return best;
    }
    const double s = std::sqrt(disc);
    return std::cbrt(r + s) + std::cbrt(r - s) - b / 3;
}

void scan_size_scan::ConvertRaw() {
    raw_ = false;
    auto* controller = ListSet(*this).Member(controller_plist::kKind);
    scanner_plist* scanner = ScannerOf(*this);
    if (controller == nullptr || scanner == nullptr) {
        ServiceNoteOnce("scan size raw counts",
                        "scan size: a value in drive counts without the file's controller and "
                        "scanner lists; read as 0");
        value_ = 0;
        return;
    }
    const double volts =
        value_ *
        controller_limits::x_max(*controller)->get_value(ControllerLimitParm::kUnitsVoltsPerLsb);
    value_ = static_cast<float>(scanner_xy::FastNmFor(*scanner, Axis::X, volts));
}

float scan_size_scan::get_value(int selector) {
    if (raw_) ConvertRaw();
    switch (selector) {
    case 1:
    case uNm: return value_;
    case uMicron: return value_ / 1000;
    case uVolt: {
        scanner_plist* scanner = ScannerOf(*this);
        dadi_scan_plist* scan = ScanOf(*this);
        if (scanner == nullptr) return 0;
        const double theta = scan != nullptr ? Angle(*scan) : 0;
        const double p =
            scanner_xy::FastVoltsFor(*scanner, Axis::X, std::fabs(std::cos(theta) * value_));
        const double q =
            scanner_xy::FastVoltsFor(*scanner, Axis::Y, std::fabs(std::sin(theta) * value_));
        return static_cast<float>(std::hypot(p, q));
    }
    case 2:
        if (!UnitsAreMetric(*this)) {
            SetUnitsIndex(uVolt, 2);
            return get_value(uVolt);
        }
        [[fallthrough]];
    case 3: return Metric(*this, value_, selector, 1000 - MinStep() / 2);
    default: UnimplementedUnits(selector);
    }
}

void scan_size_scan::set_value(float value, int selector, int clamp) {
    raw_ = false;
    const int units = selector == 2 ? UnitsIndexA() : selector;
    float nm = 0;
    switch (units) {
    case 1:
    case uNm: nm = value; break;
    case uMicron: nm = value * 1000; break;
    case uVolt: {
        scanner_plist* scanner = ScannerOf(*this);
        dadi_scan_plist* scan = ScanOf(*this);
        if (scanner == nullptr) return;
        const double theta = scan != nullptr ? Angle(*scan) : 0;
        const double nx = scanner_xy::FastNmFor(*scanner, Axis::X, std::cos(theta) * value);
        const double ny = scanner_xy::FastNmFor(*scanner, Axis::Y, std::sin(theta) * value);
        nm = static_cast<float>(std::hypot(nx, ny));
        break;
    }
    default: UnimplementedUnits(selector);
    }
    parm_float::set_value(nm, selector, clamp);
}

float scan_size_scan::Min() {
    scanner_plist* scanner = ListSet(*this).InHeader() ? nullptr : ScannerOf(*this);
    if (scanner == nullptr || !scanner_xy::ClosedLoop(*scanner)) return min_;
    return static_cast<float>(scanner_xy::Value(*scanner, scanner_xy::kMinScanSize) * 1000);
}

float scan_size_scan::Max() {
    dadi_scan_plist* scan = ScanOf(*this);
    if (scan == nullptr || ListSet(*this).InHeader()) return max_;
    scanner_plist* scanner = ScannerOf(*this);
    if (scanner == nullptr) return max_;
    const double theta = Angle(*scan);
    const double k = scanner_xy::RoundFactor(*scanner);
    double limit;
    if (scanner_xy::ClosedLoop(*scanner)) {
        const double ox = std::fabs(scan->x_offset()->get_value(1));
        const double oy = std::fabs(scan->y_offset()->get_value(1));
        limit = ClosedLoopSpan(*scanner, theta, {softLinX, softLinY}) - 2 * std::max(ox, oy);
    } else {
        const double hx = DriveHeadroom(*scanner, Axis::X);
        const double hy = DriveHeadroom(*scanner, Axis::Y);
        const double ax = std::max(0.0, hx - 2 * std::fabs(scan->x_offset()->get_value(uVolt)));
        const double ay = std::max(0.0, hy - 2 * std::fabs(scan->y_offset()->get_value(uVolt)));
        const double s = std::sin(theta);
        const double c = std::cos(theta);
        if (std::fabs(s) < 0.001) {
            const double t = ax * k;
            limit = std::min(scanner_xy::FastNmFor(*scanner, Axis::X, t),
                             scanner_xy::SlowNmFor(*scanner, Axis::Y, ay, 0, t));
        } else if (std::fabs(c) < 0.001) {
            const double t = ay * k;
            limit = std::min(scanner_xy::SlowNmFor(*scanner, Axis::X, ax, 0, t),
                             scanner_xy::FastNmFor(*scanner, Axis::Y, t));
        } else {
            const double tangent = std::fabs(s / c);
            limit = std::min(RotatedAxisLimit(*scanner, Axis::X, ax, hx, tangent * k, k, c),
                             RotatedAxisLimit(*scanner, Axis::Y, ay, hy, k / tangent, k, s));
        }
    }
    return static_cast<float>(std::max(0.0, Sanitized(limit)));
}

int scan_size_scan::CutUnits(char* text) { return CutAtUnitsLetter(text, kLengthLetters); }

bool scan_size_scan::WriteValue(char*& cursor, const char* end) {
    if (raw_) ConvertRaw();
    return EmitNanometres(cursor, end, value_);
}

void scan_size_scan::ReadValue(const char*& cursor) {
    refresh_ = false;
    if (ReadNanometres(cursor, value_)) {
        raw_ = false;
        set_ = true;
        return;
    }
    parm_float::ReadValue(cursor);
    raw_ = true;
}

bool scan_size_scan::SaveState(char*& cursor, const char* end) {
    if (raw_) ConvertRaw();
    char* start = cursor;
    const std::size_t need = 4 + kUnitsFieldSize + kBaseRecordSize;
    if (end - cursor < static_cast<std::ptrdiff_t>(need)) return false;
    std::uint32_t bits;
    std::memcpy(&bits, &value_, 4);
    for (int i = 0; i < 4; ++i) *cursor++ = static_cast<char>((bits >> (8 * i)) & 0xFF);
    std::memset(cursor, 0, kUnitsFieldSize);
    std::memcpy(cursor, "nm", 2);
    cursor += kUnitsFieldSize;
    if (!SaveBase(cursor, end)) {
        cursor = start;
        return false;
    }
    return true;
}

bool scan_size_scan::RestoreState(const char*& cursor, const char* end) {
    const std::size_t need = 4 + kUnitsFieldSize + kBaseRecordSize;
    if (end - cursor < static_cast<std::ptrdiff_t>(need)) return false;
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(*cursor++)) << (8 * i);
    std::memcpy(&value_, &bits, 4);
    cursor += kUnitsFieldSize;
    raw_ = false;
    return RestoreBase(cursor, end);
}

// ---- offsets ----

x_offset_scan::x_offset_scan(pi_list* list) : scan_offset_base(list, false) {
    // The limits are the value type's: the real ones are computed (Max, Min).
    Configure(*this, Real{"X offset", nullptr, uNm, 0, -1000000, 1000000, {.min = 1}});
}

y_offset_scan::y_offset_scan(pi_list* list) : scan_offset_base(list, true) {
    Configure(*this, Real{"Y offset", nullptr, uNm, 0, -1000000, 1000000, {.min = 1}});
}

namespace {

// The present scan size of the offset's axis in V: the scan list's in a data-file header, else
// what the drive element holds now (the scan list's when the configuration has none).
double PresentSizeVolts(scan_offset_base& p, Axis axis) {
    if (!ListSet(p).InHeader()) {
        if (DadiIO* io = SizeElement(axis)) return io->GetMeas().Value();
    }
    dadi_scan_plist* scan = ScanOf(p);
    return scan != nullptr ? scan->scan_size()->get_value(uVolt) : 0;
}

// nm per V of offset drive: K + D X.
double OffsetNmPerVolt(scanner_plist& scanner, Axis axis, double sizeVolts) {
    return scanner_xy::SlowDerate(scanner, axis) * sizeVolts +
           scanner_xy::OffsetSensitivity(scanner, axis);
}

}  // namespace

float scan_offset_base::get_value(int selector) {
    const Axis axis = yAxis_ ? Axis::Y : Axis::X;
    switch (selector) {
    case 1:
    case uNm: return value_;
    case uMicron: return value_ / 1000;
    case uVolt:
    case uCounts: {
        scanner_plist* scanner = ScannerOf(*this);
        if (scanner == nullptr) return 0;
        const double perVolt = OffsetNmPerVolt(*scanner, axis, PresentSizeVolts(*this, axis));
        const double volts = perVolt != 0 ? value_ / perVolt : 0;
        if (selector == uVolt) return static_cast<float>(volts);
        DadiIO* io = SizeElement(axis);
        const double sens = io != nullptr ? io->LSBSens().Value() : 0;
        if (sens == 0) return 0;
        return static_cast<float>(std::clamp(-volts / sens, -32768.0, 32767.0));
    }
    case 2:
        if (!UnitsAreMetric(*this)) {
            SetUnitsIndex(uVolt, 2);
            return get_value(uVolt);
        }
        [[fallthrough]];
    case 3: return Metric(*this, value_, selector, 1000 - MinStep());
    default: UnimplementedUnits(selector);
    }
}

void scan_offset_base::set_value(float value, int selector, int clamp) {
    const Axis axis = yAxis_ ? Axis::Y : Axis::X;
    const int units = selector == 2 ? UnitsIndexA() : selector;
    float nm = 0;
    switch (units) {
    case 1:
    case uNm: nm = value; break;
    case uMicron: nm = value * 1000; break;
    case uVolt:
    case uCounts: {
        scanner_plist* scanner = ScannerOf(*this);
        if (scanner == nullptr) return;
        double volts = value;
        if (units == uCounts) {
            DadiIO* io = SizeElement(axis);
            if (io == nullptr) return;
            volts = -value * io->LSBSens().Value();
        }
        nm = static_cast<float>(OffsetNmPerVolt(*scanner, axis, PresentSizeVolts(*this, axis)) *
                                volts);
        break;
    }
    default: UnimplementedUnits(selector);
    }
    parm_float::set_value(nm, selector, clamp);
    ScannerSensUpdate();
}

float scan_offset_base::Max() {
    dadi_scan_plist* scan = ScanOf(*this);
    if (scan == nullptr || ListSet(*this).InHeader()) return max_;
    scanner_plist* scanner = ScannerOf(*this);
    if (scanner == nullptr) return max_;
    const Axis axis = yAxis_ ? Axis::Y : Axis::X;
    double limit;
    if (scanner_xy::ClosedLoop(*scanner)) {
        const double s = scan->scan_size()->get_value(1);
        const double r = ClosedLoopSpan(*scanner, Angle(*scan), {yAxis_ ? softLinY : softLinX});
        limit = (r - s) / 2;
    } else {
        const double h = DriveHeadroom(*scanner, axis);
        const double k = scanner_xy::RoundFactor(*scanner);
        const ScanVoltageSpans spans = ScanSpans(*scan, *scanner);
        const double fast = yAxis_ ? spans.yFast : spans.xFast;
        const double slow = yAxis_ ? spans.ySlow : spans.xSlow;
        const double t = std::clamp(((h - std::fabs(fast) / k) - std::fabs(slow)) / 2, 0.0, h / 2);
        limit = scanner_xy::OffsetSensitivity(*scanner, axis) * t;
    }
    return static_cast<float>(std::max(0.0, Sanitized(limit)));
}

float scan_offset_base::Min() {
    dadi_scan_plist* scan = ScanOf(*this);
    if (scan == nullptr || ListSet(*this).InHeader()) return min_;
    return -Max();
}

float scan_offset_base::Increment() {
    dadi_scan_plist* scan = ScanOf(*this);
    return scan != nullptr ? 0.1f * scan->scan_size()->get_value(1) : increment_;
}

void scan_offset_base::FormatValue(char* buffer, float value) {
    std::snprintf(buffer, kParmTextSize, "%.*f", 3, static_cast<double>(value));
}

int scan_offset_base::CutUnits(char* text) { return CutAtUnitsLetter(text, kLengthLetters); }

bool scan_offset_base::WriteValue(char*& cursor, const char* end) {
    return EmitNanometres(cursor, end, value_);
}

void scan_offset_base::ReadValue(const char*& cursor) {
    refresh_ = false;
    if (ReadNanometres(cursor, value_)) {
        set_ = true;
        return;
    }
    // An offset without its units word has no known scale.
    parm_float::ReadValue(cursor);
    value_ = 0;
}

// ---- scan angle ----

scan_angle_base::scan_angle_base(pi_list* list) : parm_float(list) {}

namespace {

bool RotationDisallowed(parm& p) {
    scanner_plist* scanner = ScannerOf(p);
    return scanner != nullptr && !scanner_xy::RotationAllowed(*scanner);
}

float Degrees(float radians) { return static_cast<float>(radians * 180 / kPi); }

}  // namespace

float scan_angle_base::get_value(int selector) {
    if (RotationDisallowed(*this)) {
        value_ = 0;
        return 0;
    }
    switch (selector) {
    case 1:
    case uCounts:
    case uRadian: return value_;
    case 2:
    case 3:
        SetUnitsIndex(uDegree, 2);
        SetUnitsIndex(uDegree, 3);
        return Degrees(value_);
    case uDegree: return Degrees(value_);
    default: UnimplementedUnits(selector);
    }
}

void scan_angle_base::set_value(float value, int selector, int clamp) {
    if (RotationDisallowed(*this)) {
        value_ = 0;
        return;
    }
    float radians = 0;
    switch (selector) {
    case 2:
    case uDegree: radians = static_cast<float>(value / 180 * kPi); break;
    case 1:
    case uRadian: radians = value; break;
    default: UnimplementedUnits(selector);
    }
    if (radians >= Max())
        radians = std::fmod(radians, kTwoPi);
    else if (radians < Min())
        radians = std::fmod(radians, kTwoPi) + kTwoPi;
    parm_float::set_value(radians, selector, clamp);
    // The size and centre limits depend on the angle.
    if (dadi_scan_plist* scan = ScanOf(*this)) {
        scan->y_offset()->CheckLimits();
        scan->x_offset()->CheckLimits();
        scan->scan_size()->CheckLimits();
    }
}

void scan_angle_base::TempStep(std::int32_t steps) {
    if (!temporary_) {
        temporary_ = true;
        temp_ = value_;
    }
    float t = std::fmod(static_cast<float>(steps) * Increment() + temp_, kTwoPi);
    if (std::fabs(t) < 0.01f) t = 0;
    if (t < Min()) t += kTwoPi;
    temp_ = t;
}

void scan_angle_base::Accept(const char* text) {
    parm_float::Accept(text);
    RedisplayValueFields();
}

int scan_angle_base::CutUnits(char* text) {
    if (CutAtLetter(text) == 'd') SetUnitsIndex(uDegree, 2);
    return 0;
}

rotate_ang_scan::rotate_ang_scan(pi_list* list) : scan_angle_base(list) {
    Configure(*this,
              Real{"Rotate Ang.", "Scan angle", uDegree, 0, 0, kTwoPi, {.abs = kTwoPi / 72}, 10});
}

float rotate_ang_scan::get_value(int selector) {
    const float angle = scan_angle_base::get_value(selector);
    if (selector == 2 || selector == 3 || RotationDisallowed(*this)) return angle;
    scanner_plist* scanner = ScannerOf(*this);
    if (scanner == nullptr || !ScannerIsOptoXY(scanner)) return angle;
    const double correction = scanner_xy::Value(*scanner, scanner_xy::kOptoXYScanAngleCor);
    return static_cast<float>(angle + (selector == uDegree ? correction * 180 / kPi : correction));
}

// ---- samples and lines ----

pixel_count_base::pixel_count_base(pi_list* list) : parm_long(list) { SetStepDivisor(50); }

void pixel_count_base::set_value(std::int32_t value, int selector, int clamp) {
    std::int32_t n;
    if (value >= kPixelBlock) {
        n = value / kPixelBlock * kPixelBlock;
    } else {
        n = Max();
        const std::int32_t minimum = Min();
        while (n > minimum && n > value) n /= 2;
    }
    parm_long::set_value(n, selector, clamp);
    // Every line must hold at least two samples per aspect step.
    dadi_scan_plist* scan = ScanOf(*this);
    if (scan == nullptr) return;
    const std::int32_t samples = scan->samps_line()->StoredValue();
    aspect_ratio_scan* aspect = scan->aspect_ratio();
    if ((std::int64_t{2} << aspect->StoredIndex()) > samples) {
        std::int32_t halvings = 0;
        for (std::int32_t s = samples / 2; s > 1; s /= 2) ++halvings;
        aspect->parm_select::set_value(halvings);
    }
}

void pixel_count_base::TempStep(std::int32_t steps) {
    if (!temporary_) {
        temporary_ = true;
        temp_ = value_;
    }
    if (steps > 0) {
        const std::int64_t up =
            temp_ < kPixelBlock ? std::int64_t{temp_} * 2 : std::int64_t{temp_} + kPixelBlock;
        temp_ = static_cast<std::int32_t>(std::min<std::int64_t>(up, Max()));
    } else if (steps < 0) {
        const std::int32_t down = temp_ <= kPixelBlock ? temp_ / 2 : temp_ - kPixelBlock;
        temp_ = std::max(down, Min());
    }
}

void pixel_count_base::Accept(const char* text) {
    parm_long::Accept(text);
    RedisplayValueFields();
}

samps_line_scan::samps_line_scan(pi_list* list) : pixel_count_base(list) {
    Configure(*this, Integer{"Samps/line", "Samples/line", uNone, 512, 128, 512, {}, 50});
}

void samps_line_scan::set_value(std::int32_t value, int selector, int clamp) {
    dadi_scan_plist* scan = ScanOf(*this);
    if (scan == nullptr) {
        pixel_count_base::set_value(value, selector, clamp);
        return;
    }
    const float size = scan->scan_size()->get_value(1);
    const std::int32_t lines = scan->lines()->get_value(1);
    const std::int32_t ratio = std::max<std::int32_t>(1, lines > 0 ? value_ / lines : 1);
    pixel_count_base::set_value(value, selector, clamp);
    // The rate limits depend on the samples per line.
    scan_rate_scan* rate = scan->scan_rate();
    rate->set_value(rate->get_value(uHertz), uHertz, 1);
    scan->lines()->set_value(value_ / ratio, 1, 1);
    scan->scan_size()->set_value(size, 1, 1);
}

lines_scan::lines_scan(pi_list* list) : pixel_count_base(list) {
    // The upper limit is computed (Max).
    Configure(*this, Integer{"Lines", nullptr, uNone, 512, 2, 65536, {}, 50});
}

std::int32_t lines_scan::Max() {
    dadi_scan_plist* scan = ScanOf(*this);
    if (scan == nullptr) return max_;
    return scan->samps_line()->StoredValue() >> scan->aspect_ratio()->StoredIndex();
}

std::int32_t lines_scan::get_value(int selector) {
    CheckLimits();
    return parm_long::get_value(selector);
}

void lines_scan::set_value(std::int32_t value, int selector, int clamp) {
    dadi_scan_plist* scan = ScanOf(*this);
    if (scan == nullptr) {
        pixel_count_base::set_value(value, selector, clamp);
        return;
    }
    const float size = scan->scan_size()->get_value(1);
    pixel_count_base::set_value(value, selector, clamp);
    scan->scan_size()->set_value(size, 1, 1);
}

// ---- aspect ratio ----

aspect_ratio_scan::aspect_ratio_scan(pi_list* list) : aspect_ratio_base(list) {}

void aspect_ratio_scan::set_value(std::int32_t index) {
    dadi_scan_plist* scan = ScanOf(*this);
    if (scan == nullptr) {
        aspect_ratio_base::set_value(index);
        return;
    }
    const std::int32_t samples = scan->samps_line()->get_value(1);
    const std::int32_t lines = scan->lines()->get_value(1);
    std::int32_t ratio = lines < 1 ? 1 : (samples >> index_) / lines;
    if (ratio == 0) ratio = 1;
    aspect_ratio_base::set_value(index);
    scan->lines()->set_value((samples >> index_) / ratio, 1, 1);
}

void aspect_ratio_scan::TempStep(std::int32_t steps) {
    if (!temporary_) {
        temporary_ = true;
        tempIndex_ = index_;
    }
    if (steps == 0) return;
    dadi_scan_plist* scan = ScanOf(*this);
    const std::int32_t samples = scan != nullptr ? scan->samps_line()->get_value(1) : 512;
    std::int32_t highest;
    switch (samples) {
    case 128: highest = 6; break;
    case 256: highest = 7; break;
    case 512: highest = 8; break;
    default:
        SayError("Error in aspect_ratio_scan::incr_tmp invalid number of pixels: %d\n",
                 static_cast<int>(samples));
        return;
    }
    if (steps > 0)
        tempIndex_ = tempIndex_ >= highest ? 0 : tempIndex_ + 1;
    else
        tempIndex_ = tempIndex_ <= 0 ? highest : tempIndex_ - 1;
}

void aspect_ratio_scan::Accept(const char* text) {
    aspect_ratio_base::Accept(text);
    RedisplayValueFields();
}

// ---- bidirectional scan ----

bidirectional_scan_scan::bidirectional_scan_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Bidirectional scan", nullptr, kDisabledEnabled, 0});
}

void bidirectional_scan_scan::Accept(const char* text) {
    parm_select::Accept(text);
    RedisplayValueFields();
}

// ---- AFM mode and line direction (old-format lists) ----

namespace {

const char* const kAfmModes[] = {"Contact", "Tapping", "Forcemod", nullptr};
const char* const kTraceRetrace[] = {"Trace", "Retrace", nullptr};

}  // namespace

afm_mode_scan::afm_mode_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"AFM mode", nullptr, kAfmModes, 0});
}

bool afm_mode_scan::HasValue() const { return TipIsWithdrawn(); }

line_direction_scan::line_direction_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Line direction", nullptr, kTraceRetrace, 0});
}

void line_direction_scan::ReadValue(const char*& cursor) {
    // The glyph forms: "Trace -" with the right arrow (0x10), "Retrace " with the left (0x11).
    static constexpr char kTraceGlyph[] = "Trace -\x10";
    static constexpr char kRetraceGlyph[] = "Retrace \x11-";
    const struct {
        const char* text;
        std::size_t length;
        std::int32_t index;
    } forms[] = {{kTraceGlyph, 8, 0}, {kRetraceGlyph, 10, 1}};
    for (const auto& f : forms) {
        if (std::strncmp(cursor, f.text, f.length) != 0) continue;
        SetIndexRaw(f.index);
        MarkSet(true);
        cursor += f.length;
        return;
    }
    parm_select::ReadValue(cursor);
}

bool line_direction_scan::HasValue() const {
    // The data-type test of the image lists does not apply to a scan list.
    auto* list = ListOf(*this);
    auto* bidirectional =
        list != nullptr ? dynamic_cast<parm_select*>(list->search(0x200c, false)) : nullptr;
    if (bidirectional != nullptr && bidirectional->StoredIndex() != 0) return false;
    return !DadiModeSelected(softRetHoverMode);
}
