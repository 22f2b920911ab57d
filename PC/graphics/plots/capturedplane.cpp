#include "PC/graphics/plots/capturedplane.h"

#include <cmath>

void CapturedPlane::Store(double xSlope, double ySlope, double offset, const PlaneScan& scan) {
    x_ = xSlope;
    y_ = ySlope;
    offset_ = offset;
    scan_ = scan;
    valid_ = true;
}

void CapturedPlane::Follow(const PlaneScan& present, double aspect) {
    if (!valid_) return;
    // A zero divisor would turn the plane into infinities: keep it as it is then.
    if (present.zLimitV == 0 || scan_.scanSizeNm == 0 || aspect == 0) return;
    const double d = present.angleRad - scan_.angleRad;
    const double rs = present.scanSizeNm / scan_.scanSizeNm;
    const double rz = scan_.zLimitV / present.zLimitV;
    const double x = x_, y = y_;
    x_ = (x * std::cos(d) - aspect * y * std::sin(d)) * rz * rs;
    y_ = (y * std::cos(d) + x * std::sin(d) / aspect) * rz * rs;
    offset_ *= rz;
    scan_ = present;
}

CapturedPlane& TheCapturedPlane() {
    static CapturedPlane plane;
    return plane;
}
