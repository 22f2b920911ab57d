#include "PC/graphics/raster/signal.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

using I64 = std::int64_t;

// The low 32 or 16 bits (modular since C++20), where the routines keep a width without saturating.
std::int32_t Low32(I64 v) { return static_cast<std::int32_t>(v); }
std::int16_t Low16(I64 v) { return static_cast<std::int16_t>(v); }
std::int16_t Saturate16(I64 v) {
    return static_cast<std::int16_t>(std::clamp<I64>(v, std::numeric_limits<std::int16_t>::min(),
                                                     std::numeric_limits<std::int16_t>::max()));
}
// Arithmetic shift right of a 64-bit value by 0..63.
I64 Shr(I64 v, std::int32_t n) { return v >> std::clamp(n, 0, 63); }

// A 16-bit sample with the mask applied, sign-extended.
std::int32_t Masked(std::int16_t sample, std::uint16_t mask) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(sample) ^ mask);
}

// The means of the first and the second n/2 of the values produced by value(i); 0 and 0 when n/2
// is 0. The sums are 64-bit, so long lines do not wrap and the means always fit 16 bits.
template <class Value>
void HalfMeans(std::int32_t n, Value value, std::int16_t& mean1, std::int16_t& mean2) {
    const std::int32_t half = n / 2;
    if (half <= 0) {
        mean1 = mean2 = 0;
        return;
    }
    I64 first = 0, second = 0;
    for (std::int32_t i = 0; i < half; ++i) first += value(i);
    for (std::int32_t i = half; i < 2 * half; ++i) second += value(i);
    mean1 = static_cast<std::int16_t>(first / half);
    mean2 = static_cast<std::int16_t>(second / half);
}

// Visits the n ring positions (in samples) of a circular read: from startByte, 2 x step bytes
// apart, wrapped into the ring both ways.
template <class Visit>
void ForRing(std::int32_t ringBytes, std::int32_t startByte, std::int32_t n, std::int32_t step,
             Visit visit) {
    const I64 size = ringBytes / 2;  // whole samples only: an odd byte would be read half
    if (size <= 0 || n <= 0) return;
    I64 at = (startByte / 2) % size;
    if (at < 0) at += size;
    I64 advance = step % size;
    if (advance < 0) advance += size;
    for (std::int32_t i = 0; i < n; ++i) {
        visit(i, static_cast<std::size_t>(at));
        at += advance;
        if (at >= size) at -= size;
    }
}

// The linear interpolation shared by ResampleLine and ResampleLine32.
template <class T>
void Resample(T* destination, const T* source, std::int32_t nOut, std::int32_t nIn) {
    if (nOut <= 0 || nIn <= 0) return;
    if (nOut == nIn) {
        std::copy(source, source + nIn, destination);
        return;
    }
    if (nOut == 1 || nIn == 1) {
        std::fill(destination, destination + nOut, source[0]);
        return;
    }
    // 64-bit so that lines beyond 65,536 samples keep their step.
    const std::uint64_t step =
        (static_cast<std::uint64_t>(nIn - 1) << 16) / static_cast<std::uint64_t>(nOut - 1);
    std::uint64_t fraction = 0;
    const T* s = source;
    for (std::int32_t i = 0; i < nOut; ++i) {
        const I64 s0 = s[0];
        // On a whole sample the next one adds nothing: it is not read, which keeps the last
        // output from looking one past the end.
        const I64 s1 = fraction == 0 ? s0 : s[1];
        destination[i] = static_cast<T>(s0 + (((s1 - s0) * static_cast<I64>(fraction)) >> 16));
        fraction += step;
        while (fraction > 65536) {
            fraction -= 65536;
            ++s;
        }
    }
}

// The baseline of LineToColorIndex: 40 fraction bits, its upper 32 bits in 1/256 sample units.
class Baseline {
public:
    Baseline(std::int32_t n, std::int32_t offset, std::int32_t slope)
        : step_((static_cast<I64>(slope) * (I64{1} << 20) / n) * (I64{1} << 20)),
          value_(static_cast<I64>(offset - (slope >> 1)) * (I64{1} << 40) - step_ / 2) {}
    std::int32_t Next() {
        value_ += step_;
        return static_cast<std::int32_t>(value_ >> 32);
    }

private:
    I64 step_;
    I64 value_;
};

}  // namespace

std::int32_t MulShift(std::int32_t a, std::int32_t b, std::int32_t n) {
    return Low32(Shr(static_cast<I64>(a) * b, n));
}

void ScaleArrayShift(std::int32_t* values, std::int32_t count, std::int32_t b, std::int32_t n) {
    for (std::int32_t i = 0; i < count; ++i) values[i] = MulShift(values[i], b, n);
}

void ShiftArray(std::int32_t* values, std::int32_t count, std::int32_t s) {
    if (s < 0) {
        const std::int32_t left = -s;
        for (std::int32_t i = 0; i < count; ++i)
            values[i] = left >= 32 ? 0 : Low32(static_cast<std::uint32_t>(values[i]) << left);
    } else {
        const std::int32_t right = std::min(s, 31);
        for (std::int32_t i = 0; i < count; ++i) values[i] >>= right;
    }
}

std::int32_t MaxAbs(const std::int32_t* values, std::int32_t count) {
    std::int32_t largest = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t v = values[i];
        if (v == std::numeric_limits<std::int32_t>::min()) continue;
        largest = std::max(largest, v < 0 ? -v : v);
    }
    return largest;
}

// Element by element through memcpy: the two arrays may be one buffer seen as two types.
void ShortToIntArray(std::int32_t* destination, const std::int16_t* samples, std::int32_t n) {
    for (std::int32_t i = n - 1; i >= 0; --i) {
        std::int16_t s;
        std::memcpy(&s, samples + i, sizeof s);
        const std::int32_t v = s;
        std::memcpy(destination + i, &v, sizeof v);
    }
}

void IntToShortArray(std::int16_t* destination, const std::int32_t* values, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t v;
        std::memcpy(&v, values + i, sizeof v);
        const std::int16_t s = Low16(v);
        std::memcpy(destination + i, &s, sizeof s);
    }
}

void ByteToSample(std::int16_t* destination, const std::uint8_t* bytes, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) destination[i] = Low16((bytes[i] ^ 0x80) << 8);
}

void SampleToByte(std::uint8_t* destination, const std::int16_t* samples, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        destination[i] = static_cast<std::uint8_t>(((samples[i] + 32767) & 0xffff) >> 8);
}

void ScaleLineToDisplay(std::int16_t* destination, const std::int16_t* samples, std::int32_t n,
                        std::int32_t offset, std::int32_t slope, std::int32_t gain,
                        std::int32_t min, std::int32_t max) {
    if (n <= 0) return;
    Baseline baseline(n, offset, slope);
    for (std::int32_t i = 0; i < n; ++i) {
        const I64 v = ((static_cast<I64>(samples[i]) * 256 - baseline.Next()) * gain) >> 24;
        // Not std::clamp: a caller's min above its max must not be undefined.
        destination[i] = Low16(std::max<I64>(std::min<I64>(v, max), min));
    }
}

void ReflectLine(std::int16_t* destination, const std::int16_t* a, const std::int16_t* b,
                 std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) destination[i] = Low16(2 * I64{b[i]} - a[i]);
}

void TakeEveryOther(std::int16_t* destination, const std::int16_t* source, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        destination[i] = source[2 * static_cast<std::ptrdiff_t>(i)];
}

void ReplicateBytes(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t count,
                    std::uint16_t factor) {
    for (std::uint32_t i = 0; i < count; ++i)
        destination = std::fill_n(destination, factor, source[i]);
}

void ScatterShorts(std::int16_t* destination, const std::int16_t* source, std::int32_t n,
                   std::int32_t stride) {
    for (std::int32_t i = 0; i < n; ++i)
        destination[static_cast<std::ptrdiff_t>(i) * stride] = source[i];
}

void CopyStridedSamples(std::int16_t* destination, const std::int16_t* source, std::int32_t n,
                        std::int32_t stride, std::uint16_t mask, std::int16_t& mean1,
                        std::int16_t& mean2) {
    for (std::int32_t i = 0; i < n; ++i)
        destination[i] = static_cast<std::int16_t>(
            Masked(source[static_cast<std::ptrdiff_t>(i) * stride], mask));
    HalfMeans(
        n, [destination](std::int32_t i) { return destination[i]; }, mean1, mean2);
}

void CopyAbsSamples(std::int16_t* destination, const std::int16_t* source, std::int32_t n,
                    std::int32_t stride, std::int16_t& mean1, std::int16_t& mean2) {
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t s = source[static_cast<std::ptrdiff_t>(i) * stride];
        destination[i] = static_cast<std::int16_t>(s <= 0 ? -s - 1 : s);
    }
    HalfMeans(
        n, [destination](std::int32_t i) { return destination[i]; }, mean1, mean2);
}

void GatherPairs(std::int32_t* destination, const std::int32_t* source, std::int32_t stride,
                 std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t* pair = source + static_cast<std::ptrdiff_t>(i) * stride;
        destination[2 * i] = pair[0];
        destination[2 * i + 1] = pair[1];
    }
}

void CopyPairsStrided(std::int32_t* destination, const std::int32_t* source, std::int32_t stride,
                      std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t* pair = destination + static_cast<std::ptrdiff_t>(i) * stride;
        pair[0] = source[2 * i];
        pair[1] = source[2 * i + 1];
    }
}

void CircularCopyXor(std::int16_t* destination, const std::int16_t* ring, std::int32_t ringBytes,
                     std::int32_t startByte, std::int32_t n, std::int32_t step,
                     std::uint16_t mask) {
    ForRing(ringBytes, startByte, n, step, [&](std::int32_t i, std::size_t at) {
        destination[i] = static_cast<std::int16_t>(Masked(ring[at], mask));
    });
}

void CircularAddXor(std::int32_t* destination, const std::int16_t* ring, std::int32_t ringBytes,
                    std::int32_t startByte, std::int32_t n, std::int32_t step, std::uint16_t mask) {
    ForRing(ringBytes, startByte, n, step, [&](std::int32_t i, std::size_t at) {
        destination[i] = Low32(I64{destination[i]} + Masked(ring[at], mask));
    });
}

void FilterLine(std::int16_t* destination, const std::int16_t* source, std::int32_t n,
                std::int32_t stride, std::uint16_t mask, FilterState& state, std::int32_t k1,
                std::int32_t k2, std::int16_t& mean1, std::int16_t& mean2) {
    // The accumulators keep 32 bits as they do between lines; the steps are taken in 64.
    std::int32_t s1 = state.s1, s2 = state.s2, s3 = state.s3;
    const std::int32_t h = std::clamp(k1, 0, 31), l = std::clamp(k2, 0, 31);
    I64 sums[2] = {0, 0};
    const std::int32_t half = n / 2;
    for (std::int32_t i = 0; i < n; ++i) {
        I64 x = Masked(source[i], mask);
        s1 = Low32(I64{s1} - (s1 >> h) + x);
        x -= s1 >> h;
        s2 = Low32(I64{s2} - (s2 >> h) + x);
        x -= s2 >> h;
        s3 = Low32(I64{s3} - (s3 >> l) + x);
        const std::int16_t y = static_cast<std::int16_t>(std::clamp(s3 >> l, -32767, 32767));
        destination[static_cast<std::ptrdiff_t>(i) * stride] = y;
        if (i < 2 * half) sums[i < half ? 0 : 1] += y;
    }
    state = {s1, s2, s3};
    if (half <= 0) {
        mean1 = mean2 = 0;
        return;
    }
    const bool backwards = stride < 0;
    mean1 = static_cast<std::int16_t>(sums[backwards ? 1 : 0] / half);
    mean2 = static_cast<std::int16_t>(sums[backwards ? 0 : 1] / half);
}

void ResampleLine(std::int16_t* destination, const std::int16_t* source, std::int32_t nOut,
                  std::int32_t nIn) {
    Resample(destination, source, nOut, nIn);
}

void ResampleLine32(std::int32_t* destination, const std::int32_t* source, std::int32_t nOut,
                    std::int32_t nIn) {
    Resample(destination, source, nOut, nIn);
}

void ResampleLineOffset(std::int16_t* destination, const std::int16_t* source, std::int32_t nOut,
                        std::int32_t nIn, std::uint32_t startFraction) {
    if (nOut <= 0 || nIn <= 0) return;
    if (nIn == 1) {
        std::fill(destination, destination + nOut, source[0]);
        return;
    }
    const std::uint64_t step =
        (static_cast<std::uint64_t>(nIn) << 16) / static_cast<std::uint64_t>(nOut);
    std::uint64_t fraction = startFraction;
    std::int32_t at = 0;
    for (std::int32_t i = 0; i < nOut; ++i) {
        const I64 s0 = source[at], s1 = source[at + 1];
        destination[i] = Saturate16(s0 + (((s1 - s0) * static_cast<I64>(fraction) + 32768) >> 16));
        fraction += step;
        while (fraction >= 65536 && at + 2 < nIn) {
            fraction -= 65536;
            ++at;
        }
    }
}

void BlendLines(std::int16_t* destination, const std::int16_t* a, const std::int16_t* b,
                std::int32_t n, std::int32_t weight, std::int32_t weightStep) {
    I64 w = weight;
    for (std::int32_t i = 0; i < n; ++i) {
        destination[i] = Saturate16((a[i] * (65536 - w) + b[i] * w) >> 16);
        w += weightStep;
    }
}

void Smooth3(std::int16_t* destination, const std::int16_t* source, std::int32_t n) {
    if (n <= 0) return;
    if (n == 1) {
        destination[0] = source[0];
        return;
    }
    // Left to right with the previous source sample kept, so the destination may be the source.
    std::int32_t previous = source[0];
    destination[0] = static_cast<std::int16_t>((source[0] + source[1]) >> 1);
    for (std::int32_t i = 1; i < n - 1; ++i) {
        const std::int32_t centre = source[i];
        destination[i] = static_cast<std::int16_t>((previous + 2 * centre + source[i + 1]) >> 2);
        previous = centre;
    }
    destination[n - 1] = static_cast<std::int16_t>((previous + source[n - 1]) >> 1);
}

void Upsample2(std::int16_t* destination, const std::int16_t* source, std::int32_t n) {
    const std::int32_t m = n / 2;
    if (m <= 0) return;
    const std::int32_t last = source[m - 1];
    const std::int32_t before = m > 1 ? source[m - 2] : last;
    destination[2 * m - 1] = Saturate16(2 * I64{last} - ((I64{before} + last) >> 1));
    destination[2 * m - 2] = static_cast<std::int16_t>(last);
    for (std::int32_t i = m - 2; i >= 0; --i) {
        const std::int32_t s = source[i], next = source[i + 1];
        destination[2 * i + 1] = static_cast<std::int16_t>((s + next) >> 1);
        destination[2 * i] = static_cast<std::int16_t>(s);
    }
}
