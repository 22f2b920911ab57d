#include "PC/realtime/scanspans.h"

#include <cmath>

#include "PC/params/parm.h"
#include "PC/params/parmlist.h"
#include "PC/params/scanstate.h"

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

ScanVoltageSpans ScanSpans(parmlist& scan, ScannerCalibration& scanner) {
    using Axis = ScannerCalibration::Axis;
    const double s = Stored(scan, kTagScanSize);
    const double theta = Stored(scan, kTagRotateAng);
    const double omega = scanner.OrthogonalityInForce();
    const int aspect = static_cast<int>(Stored(scan, kTagAspectRatio));
    const bool closed = scanner.IsLinearizationLoopClosed();
    auto slow = [&](double v) { return closed ? v : std::ldexp(v, -aspect); };

    ScanVoltageSpans spans;
    const double xf = s * std::cos(theta + omega / 2);
    const double yf = s * std::sin(omega / 2 - theta);
    spans.xFast = Signed(xf, scanner.FastVoltsFor(Axis::X, std::fabs(xf)));
    spans.yFast = Signed(yf, scanner.FastVoltsFor(Axis::Y, std::fabs(yf)));
    const double xs = slow(s * std::sin(theta + omega / 2));
    const double ys = slow(s * std::cos(theta - omega / 2));
    spans.xSlow =
        Signed(xs, scanner.SlowVoltsFor(Axis::X, std::fabs(xs), spans.xFast, spans.yFast));
    spans.ySlow =
        Signed(ys, scanner.SlowVoltsFor(Axis::Y, std::fabs(ys), spans.yFast, spans.xFast));
    return spans;
}
