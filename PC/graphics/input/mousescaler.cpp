// The motion scaling of every pointer sink (declared with the toolkit's pointer devices, which
// hand the records on): per-axis ratios, the program-wide speed and the shift factor, with the
// fractions that whole pixels cannot express carried into the next record.
#include <cmath>
#include <cstdint>
#include <limits>

#include "PC/toolkit/display/inputdevices.h"
#include "System/debug.h"

namespace {

constexpr float kTwoTo31 = 2147483648.0f;

// Whole pixels of a scaled motion, truncated toward zero; a motion beyond the 32-bit range (from
// absurd ratios) stops at its end, and one that is not a number moves nothing.
std::int32_t WholePixels(float motion) {
    if (std::isnan(motion)) return 0;
    if (motion >= kTwoTo31) return std::numeric_limits<std::int32_t>::max();
    if (motion < -kTwoTo31) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(motion);
}

// The fraction left for the next record; it keeps the sign of the motion. A motion cut at the
// range's end carries nothing.
float Carried(float motion, std::int32_t whole) {
    if (!std::isfinite(motion) || motion >= kTwoTo31 || motion < -kTwoTo31) return 0.0f;
    return motion - static_cast<float>(whole);
}

}  // namespace

void MouseScaler::Scale(PointerRecord& input) {
    const double factor = (input.rawCode & 3) ? shiftFactor : 1.0;
    const auto rx = static_cast<float>(mouseSpeed / 10.0 * xRatio * factor);
    const auto ry = static_cast<float>(mouseSpeed / 10.0 * yRatio * factor);
    Debug(dtMouse, "speed:%d xRatio:%f yRatio:%f shift:%f rx:%f ry:%f\n",
          static_cast<int>(mouseSpeed), xRatio, yRatio, factor, rx, ry);
    const float fdx = static_cast<float>(input.xMotion) * rx + xo;
    const float fdy = static_cast<float>(input.yMotion) * ry + yo;
    Debug(dtMouse, "dx:%d dy:%d xo:%f yo:%f fdx:%f fdy:%f\n", static_cast<int>(input.xMotion),
          static_cast<int>(input.yMotion), xo, yo, fdx, fdy);
    input.xMotion = WholePixels(fdx);
    input.yMotion = WholePixels(fdy);
    xo = Carried(fdx, input.xMotion);
    yo = Carried(fdy, input.yMotion);
    Debug(dtMouse, "final dx:%d dy:%d xo:%f yo:%f\n", static_cast<int>(input.xMotion),
          static_cast<int>(input.yMotion), xo, yo);
}
