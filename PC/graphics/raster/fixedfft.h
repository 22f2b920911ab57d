// The fixed-point spectra of the analysis numerics: an in-place radix-2 transform of complex
// 32-bit values with 24 fraction bits in its factors, the split that turns the transform of 2n
// real values packed as n complex ones into their spectrum, the peak bin and magnitudes through a
// square-root table.
//
// Products are formed in 64 bits and shifted right by 24 (arithmetic); sums keep 32 bits. The
// routines allocate nothing; FftStageFactors builds the factor table once for a size.
#pragma once
#include <cstdint>
#include <vector>

struct FixedComplex {
    std::int32_t re = 0, im = 0;
    bool operator==(const FixedComplex&) const = default;
};

// One in 24 fraction bits.
constexpr std::int32_t kFftOne = 1 << 24;

// The factor of each span m = 1, 2, 4, ... below n: e^(-i pi / m) for the forward transform,
// e^(+i pi / m) for the inverse, in 24 fraction bits.
std::vector<FixedComplex> FftStageFactors(std::int32_t n, bool inverse);
// The factor RealFFTSplit starts from for n packed values: e^(-i pi / n) forward.
FixedComplex RealSplitFactor(std::int32_t n, bool inverse);

// In place over n complex values (n a power of two, else nothing happens): the bit-reversal
// permutation, then the butterflies of each span with the twiddle stepped by that span's factor.
void FixedFFT(FixedComplex* data, const FixedComplex* factors, std::int32_t n);
// After FixedFFT of n complex values holding 2n real ones: bins 0..n-1 of their spectrum, with
// bin 0 real and the bin n (also real) in data[0].im. sign > 0 with the forward factor.
void RealFFTSplit(FixedComplex* data, FixedComplex factor, std::int32_t n, std::int32_t sign);
// The index of the largest re^2 + im^2 among the first n/2 values; the earliest on a tie.
std::int32_t PeakBin(const FixedComplex* data, std::int32_t n);
// |z| of n values through a table of 1,024 entries round(sqrt(i) x 1024) (SqrtTable1024);
// saturated to 32 bits.
void MagnitudeByTable(std::int32_t* destination, const FixedComplex* data, std::int32_t n,
                      const std::uint16_t* sqrtTable);
