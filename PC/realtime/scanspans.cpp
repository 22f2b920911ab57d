#include "PC/realtime/scanspans.h"

#include <cmath>

#include "PC/params/parm.h"
#include "PC/params/parmlist.h"
#include "PC/params/scannerxy.h"

namespace {

// The scan-list parameters read here.
constexpr std::int32_t kTagScanSize = 0x2003;
constexpr std::int32_t kTagRotateAng = 0x2007;
constexpr std::int32_t kTagAspectRatio = 0x200b;

double Stored(parmlist& list, std::int32_t tag) {
    parm* p = list.search(tag, true);
    if (auto* f = dynamic_cast<parm_float*>(p)) return f->get_value(1);
    return p->AsLong();
}

double Signed(double v, double volts) { return v > 0 ? volts : -volts; }

}  // namespace

ScanVoltageSpans ScanSpans(parmlist& scan, scanner_plist& scanner) {
    using scanner_xy::Axis;
    const double s = Stored(scan, kTagScanSize);
    const double theta = Stored(scan, kTagRotateAng);
    const double omega = scanner_xy::Value(scanner, scanner_xy::kOrthogonality);
    const int aspect = static_cast<int>(Stored(scan, kTagAspectRatio));
    const bool closed = scanner_xy::ClosedLoop(scanner);
    auto slow = [&](double v) { return closed ? v : std::ldexp(v, -aspect); };

    ScanVoltageSpans spans;
    const double xf = s * std::cos(theta + omega / 2);
    const double yf = s * std::sin(omega / 2 - theta);
    spans.xFast = Signed(xf, scanner_xy::FastVoltsFor(scanner, Axis::X, std::fabs(xf)));
    spans.yFast = Signed(yf, scanner_xy::FastVoltsFor(scanner, Axis::Y, std::fabs(yf)));
    const double xs = slow(s * std::sin(theta + omega / 2));
    const double ys = slow(s * std::cos(theta - omega / 2));
    spans.xSlow = Signed(
        xs, scanner_xy::SlowVoltsFor(scanner, Axis::X, std::fabs(xs), spans.xFast, spans.yFast));
    spans.ySlow = Signed(
        ys, scanner_xy::SlowVoltsFor(scanner, Axis::Y, std::fabs(ys), spans.yFast, spans.xFast));
    return spans;
}
