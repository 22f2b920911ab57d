#include "PC/graphics/raster/fixedfft.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace {

using I64 = std::int64_t;

std::int32_t Low32(I64 v) { return static_cast<std::int32_t>(v); }

// w x z with the >> 24 rule on each 64-bit part.
FixedComplex Times(FixedComplex w, FixedComplex z) {
    return {Low32((I64{w.re} * z.re - I64{w.im} * z.im) >> 24),
            Low32((I64{w.re} * z.im + I64{w.im} * z.re) >> 24)};
}

FixedComplex Unit(double angle) {
    return {static_cast<std::int32_t>(std::lround(std::cos(angle) * kFftOne)),
            static_cast<std::int32_t>(std::lround(std::sin(angle) * kFftOne))};
}

bool PowerOfTwo(std::int32_t n) {
    return n > 0 && std::has_single_bit(static_cast<std::uint32_t>(n));
}

void BitReverse(FixedComplex* data, std::int32_t n) {
    for (std::int32_t i = 0, j = 0; i < n; ++i) {
        if (i < j) std::swap(data[i], data[j]);
        std::int32_t bit = n >> 1;
        while (bit > 0 && (j & bit)) {
            j ^= bit;
            bit >>= 1;
        }
        j |= bit;
    }
}

}  // namespace

std::vector<FixedComplex> FftStageFactors(std::int32_t n, bool inverse) {
    std::vector<FixedComplex> factors;
    const double sign = inverse ? 1.0 : -1.0;
    for (std::int32_t m = 1; m > 0 && m < n; m *= 2)
        factors.push_back(Unit(sign * std::numbers::pi / m));
    return factors;
}

FixedComplex RealSplitFactor(std::int32_t n, bool inverse) {
    return Unit((inverse ? 1.0 : -1.0) * std::numbers::pi / std::max(n, 1));
}

void FixedFFT(FixedComplex* data, const FixedComplex* factors, std::int32_t n) {
    if (!PowerOfTwo(n) || n < 2) return;
    BitReverse(data, n);
    for (std::int32_t m = 1, stage = 0; m < n; m *= 2, ++stage) {
        const FixedComplex c = factors[stage];
        FixedComplex w{kFftOne, 0};
        for (std::int32_t k = 0; k < m; ++k) {
            for (std::int32_t i = k; i < n; i += 2 * m) {
                FixedComplex& a = data[i];
                FixedComplex& b = data[i + m];
                const FixedComplex t = Times(w, b);
                b = {Low32(I64{a.re} - t.re), Low32(I64{a.im} - t.im)};
                a = {Low32(I64{a.re} + t.re), Low32(I64{a.im} + t.im)};
            }
            w = Times(w, c);
        }
    }
}

void RealFFTSplit(FixedComplex* data, FixedComplex factor, std::int32_t n, std::int32_t sign) {
    if (n <= 0) return;
    FixedComplex w = factor;
    for (std::int32_t i = 1; i <= n / 2; ++i) {
        FixedComplex& x = data[i];
        FixedComplex& y = data[n - i];
        I64 a = -I64{x.im} - y.im, b = I64{x.re} - y.re;
        if (sign > 0) {
            a = -a;
            b = -b;
        }
        const I64 tr = (w.re * a - w.im * b) >> 24;
        const I64 ti = (w.re * b + w.im * a) >> 24;
        const I64 sum = I64{x.re} + y.re, d = I64{x.im} - y.im;
        x.re = Low32((sum + tr) >> 1);
        y.re = Low32((sum - tr) >> 1);
        x.im = Low32((d + ti) >> 1);
        y.im = Low32((ti - d) >> 1);
        w = Times(w, factor);
    }
    const FixedComplex first = data[0];
    data[0] = {Low32(I64{first.re} + first.im), Low32(I64{first.re} - first.im)};
}

std::int32_t PeakBin(const FixedComplex* data, std::int32_t n) {
    std::int32_t peak = 0;
    std::uint64_t largest = 0;
    for (std::int32_t i = 0; i < n / 2; ++i) {
        const std::uint64_t m = static_cast<std::uint64_t>(I64{data[i].re} * data[i].re) +
                                static_cast<std::uint64_t>(I64{data[i].im} * data[i].im);
        if (i == 0 || m > largest) {
            largest = m;
            peak = i;
        }
    }
    return peak;
}

void MagnitudeByTable(std::int32_t* destination, const FixedComplex* data, std::int32_t n,
                      const std::uint16_t* sqrtTable) {
    for (std::int32_t i = 0; i < n; ++i) {
        const FixedComplex z = data[i];
        if (z.re == 0 && z.im == 0) {
            destination[i] = 0;
            continue;
        }
        std::uint64_t m = static_cast<std::uint64_t>(I64{z.re} * z.re) +
                          static_cast<std::uint64_t>(I64{z.im} * z.im);
        std::int32_t scale = 0;
        if (const auto upper = static_cast<std::uint32_t>(m >> 32); upper != 0) {
            const std::int32_t e = (std::bit_width(upper) - 1 + 2) & ~1;
            m >>= e;
            scale = e / 2;
        }
        while (m >= 1024) {
            m >>= 2;
            ++scale;
        }
        const std::uint64_t v = (std::uint64_t{sqrtTable[m]} << scale) >> 10;
        destination[i] = static_cast<std::int32_t>(
            std::min<std::uint64_t>(v, std::numeric_limits<std::int32_t>::max()));
    }
}
