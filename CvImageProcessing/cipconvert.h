// Conversions inside the library that the language leaves undefined for some inputs.
#pragma once
#include <cmath>
#include <limits>

// Float to int by truncation toward zero; NaN gives 0 and values beyond the int range saturate
// (a plain cast of those is undefined).
inline int cipTruncToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (v < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
