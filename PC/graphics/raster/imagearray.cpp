#include "PC/graphics/raster/imagearray.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

using I64 = std::int64_t;

std::int16_t Saturate16(I64 v) {
    return static_cast<std::int16_t>(std::clamp<I64>(v, std::numeric_limits<std::int16_t>::min(),
                                                     std::numeric_limits<std::int16_t>::max()));
}

// The plane's value at each sample in row order: visit(index, plane value).
template <class Visit>
void ForPlane(std::int32_t nx, std::int32_t ny, std::int32_t z0, std::int32_t dzx, std::int32_t dzy,
              Visit visit) {
    std::int32_t row = z0;
    std::ptrdiff_t index = 0;
    for (std::int32_t y = 0; y < ny; ++y) {
        std::int32_t value = row;
        for (std::int32_t x = 0; x < nx; ++x) {
            visit(index++, value >> 15);
            value = static_cast<std::int32_t>(I64{value} + dzx);  // a 32-bit accumulator
        }
        row = static_cast<std::int32_t>(I64{row} + dzy);
    }
}

std::int16_t Median3(std::int16_t a, std::int16_t b, std::int16_t c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

std::int16_t Median5(std::array<std::int16_t, 5> v) {
    std::nth_element(v.begin(), v.begin() + 2, v.end());
    return v[2];
}

// Five samples of a row around x (two left, one left, one right, two right, centre), or of a
// column around y with the stride of a row.
std::int16_t Median5At(const std::int16_t* centre, std::ptrdiff_t step) {
    return Median5({centre[-2 * step], centre[-step], centre[step], centre[2 * step], centre[0]});
}

std::int32_t Log2(std::int32_t v) {
    std::int32_t k = 0;
    while ((1 << (k + 1)) <= v) ++k;
    return k;
}

// One sample of a line stretched u = 2^shift times: between source samples s and next the
// fraction k / u of the way; past the last sample the last step extended (saturated).
std::int16_t Stretched(I64 s, I64 previous, I64 next, bool hasNext, std::int32_t k,
                       std::int32_t shift) {
    if (hasNext) return static_cast<std::int16_t>(s + (((next - s) * k) >> shift));
    return Saturate16(s + (((s - previous) * k) >> shift));
}

}  // namespace

std::int32_t MaxDeviationFromPlane(const std::int16_t* image, std::int32_t nx, std::int32_t ny,
                                   std::int32_t z0, std::int32_t dzx, std::int32_t dzy) {
    I64 largest = 0;
    ForPlane(nx, ny, z0, dzx, dzy, [&](std::ptrdiff_t i, std::int32_t plane) {
        const I64 d = I64{image[i]} - plane;
        largest = std::max(largest, d < 0 ? -d : d);
    });
    return static_cast<std::int32_t>(
        std::min<I64>(largest, std::numeric_limits<std::int32_t>::max()));
}

void SubtractPlaneScaled(std::int16_t* image, std::int32_t nx, std::int32_t ny, std::int32_t z0,
                         std::int32_t dzx, std::int32_t dzy, std::int32_t gain) {
    ForPlane(nx, ny, z0, dzx, dzy, [&](std::ptrdiff_t i, std::int32_t plane) {
        image[i] = static_cast<std::int16_t>(((I64{image[i]} - plane) * gain) >> 15);
    });
}

QuadrantMeanValues QuadrantMeans(const std::int16_t* image, std::int32_t w, std::int32_t h) {
    QuadrantMeanValues means;
    const std::int32_t halfW = w / 2, halfH = h / 2;
    if (halfW <= 0 || halfH <= 0) return means;
    // Row halves rounded down: a shift for the powers of two asked for, a floor division else.
    auto rowMean = [halfW](const std::int16_t* row) {
        I64 sum = 0;
        for (std::int32_t x = 0; x < halfW; ++x) sum += row[x];
        return sum >= 0 ? sum / halfW : -((-sum + halfW - 1) / halfW);
    };
    I64 sums[4] = {0, 0, 0, 0};
    for (std::int32_t y = 0; y < 2 * halfH; ++y) {
        const std::int16_t* row = image + static_cast<std::ptrdiff_t>(y) * w;
        const int quadrant = y < halfH ? 0 : 2;
        sums[quadrant] += rowMean(row);
        sums[quadrant + 1] += rowMean(row + halfW);
    }
    means.topLeft = static_cast<std::int32_t>(sums[0] / halfH);
    means.topRight = static_cast<std::int32_t>(sums[1] / halfH);
    means.bottomLeft = static_cast<std::int32_t>(sums[2] / halfH);
    means.bottomRight = static_cast<std::int32_t>(sums[3] / halfH);
    return means;
}

void Median3x3(std::int16_t* destination, const std::int16_t* source, std::int32_t n) {
    if (n <= 0) return;
    const std::ptrdiff_t w = n;
    auto borderRow = [&](std::int32_t y) {
        const std::int16_t* in = source + y * w;
        std::int16_t* out = destination + y * w;
        out[0] = in[0];
        out[n - 1] = in[n - 1];
        for (std::int32_t x = 1; x < n - 1; ++x) out[x] = Median3(in[x - 1], in[x], in[x + 1]);
    };
    borderRow(0);
    borderRow(n - 1);
    for (std::int32_t y = 1; y < n - 1; ++y) {
        const std::int16_t* in = source + y * w;
        std::int16_t* out = destination + y * w;
        out[0] = Median3(in[-w], in[0], in[w]);
        out[n - 1] = Median3(in[n - 1 - w], in[n - 1], in[n - 1 + w]);
        for (std::int32_t x = 1; x < n - 1; ++x) {
            const std::int16_t* c = in + x;
            out[x] = Median3(Median3(c[-w - 1], c[-w], c[-w + 1]), Median3(c[-1], c[0], c[1]),
                             Median3(c[w - 1], c[w], c[w + 1]));
        }
    }
}

void Median5x5(std::int16_t* destination, const std::int16_t* source, std::int32_t n) {
    if (n <= 0) return;
    const std::ptrdiff_t w = n;
    auto borderRow = [&](std::int32_t y) {
        const std::int16_t* in = source + y * w;
        std::int16_t* out = destination + y * w;
        for (std::int32_t x = 0; x < std::min(n, 2); ++x) {
            out[x] = in[x];
            out[n - 1 - x] = in[n - 1 - x];
        }
        for (std::int32_t x = 2; x < n - 2; ++x) out[x] = Median5At(in + x, 1);
    };
    for (std::int32_t y : {0, 1, n - 2, n - 1})
        if (y >= 0 && y < n) borderRow(y);
    for (std::int32_t y = 2; y < n - 2; ++y) {
        const std::int16_t* in = source + y * w;
        std::int16_t* out = destination + y * w;
        for (std::int32_t x : {0, 1, n - 2, n - 1}) out[x] = Median5At(in + x, w);
        for (std::int32_t x = 2; x < n - 2; ++x) {
            const std::int16_t* c = in + x;
            out[x] = Median5({Median5At(c - 2 * w, 1), Median5At(c - w, 1), Median5At(c + w, 1),
                              Median5At(c + 2 * w, 1), Median5At(c, 1)});
        }
    }
}

std::int32_t MeanSquare(const std::int16_t* image, std::int32_t n) {
    if (n <= 0) return 0;
    const I64 count = I64{n} * n;
    I64 sum = 0;
    for (I64 i = 0; i < count; ++i) sum += I64{image[i]} * image[i];
    return static_cast<std::int32_t>(sum / count);
}

bool ResizeRotateSquare(std::int16_t* destination, const std::int16_t* source, std::int32_t n,
                        std::int32_t nOut, std::int32_t angle) {
    if (n != 128 && n != 256 && n != 512) return false;
    if (nOut != n && nOut != n / 2 && nOut != n / 4 && nOut != 2 * n && nOut != 4 * n) return false;
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270) return false;
    const std::ptrdiff_t w = n;

    // The resized image's sample at (row, column) before the turn.
    auto resized = [&](std::int32_t r, std::int32_t c) -> std::int16_t {
        if (nOut <= n) {
            const std::int32_t d = n / nOut, shift = 2 * Log2(d);
            I64 sum = 0;
            for (std::int32_t i = 0; i < d; ++i)
                for (std::int32_t j = 0; j < d; ++j) sum += source[(r * d + i) * w + c * d + j];
            return static_cast<std::int16_t>(sum >> shift);
        }
        const std::int32_t shift = Log2(nOut / n), u = nOut / n;
        const std::int32_t sr = r / u, kr = r % u, sc = c / u, kc = c % u;
        auto alongRow = [&](std::int32_t y) -> I64 {
            const std::int16_t* row = source + y * w;
            return Stretched(row[sc], sc > 0 ? row[sc - 1] : row[sc], sc + 1 < n ? row[sc + 1] : 0,
                             sc + 1 < n, kc, shift);
        };
        const I64 here = alongRow(sr);
        const I64 above = sr > 0 ? alongRow(sr - 1) : here;
        const I64 below = sr + 1 < n ? alongRow(sr + 1) : 0;
        return Stretched(here, above, below, sr + 1 < n, kr, shift);
    };

    const std::int32_t last = nOut - 1;
    for (std::int32_t r = 0; r < nOut; ++r) {
        std::int16_t* out = destination + static_cast<std::ptrdiff_t>(r) * nOut;
        for (std::int32_t c = 0; c < nOut; ++c) {
            switch (angle) {
            case 0: out[c] = resized(r, c); break;
            case 90: out[c] = resized(last - c, r); break;
            case 180: out[c] = resized(last - r, last - c); break;
            default: out[c] = resized(c, last - r); break;
            }
        }
    }
    return true;
}
