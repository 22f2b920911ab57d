// Integer routines over lines of 16-bit samples and 32-bit values, for the paths that move
// measurement data at display rate: taking one channel out of the controller's interleaved data
// blocks, the live screens' line filter, resampling a line to another length, blending two lines
// and the fixed-point scalings and conversions between sample widths.
//
// They work in place or between the caller's buffers and allocate nothing; sizes and strides are
// the caller's. Products are formed in 64 bits and a shift right is an arithmetic shift of that
// product, its low 32 bits the result. A mask is XORed into every sample taken from controller
// data (0x8000 turns offset binary into two's complement); strides count elements.
//
// Counts too small for a routine's division (a mean over n/2 samples with n < 2, a resampling
// to one sample or from one) give a neutral answer rather than dividing by zero: means of 0,
// every output the first source sample.
#pragma once
#include <cstdint>

// (a x b) >> n, n in 0..31.
std::int32_t MulShift(std::int32_t a, std::int32_t b, std::int32_t n);
// Each value := (value x b) >> n.
void ScaleArrayShift(std::int32_t* values, std::int32_t count, std::int32_t b, std::int32_t n);
// s < 0: each value shifted left by -s; else arithmetic shift right by s.
void ShiftArray(std::int32_t* values, std::int32_t count, std::int32_t s);
// The largest absolute value, from 0; a value whose negation overflows is passed over.
std::int32_t MaxAbs(const std::int32_t* values, std::int32_t count);
// Sign-extends n samples, last to first, so the destination may overlay the source.
void ShortToIntArray(std::int32_t* destination, const std::int16_t* samples, std::int32_t n);
// The low 16 bits of n values, first to last (may overlay).
void IntToShortArray(std::int16_t* destination, const std::int32_t* values, std::int32_t n);
// A camera line widened: sample = (byte XOR 0x80) x 256.
void ByteToSample(std::int16_t* destination, const std::uint8_t* bytes, std::int32_t n);
// byte = ((sample + 32767) AND 0xffff) >> 8.
void SampleToByte(std::uint8_t* destination, const std::int16_t* samples, std::int32_t n);
// As LineToColorIndex (same baseline, gain with 16 fraction bits) but the result is
// clamp(((sample x 256 - baseline) x gain) >> 24, min, max), stored as a sample.
void ScaleLineToDisplay(std::int16_t* destination, const std::int16_t* samples, std::int32_t n,
                        std::int32_t offset, std::int32_t slope, std::int32_t gain,
                        std::int32_t min, std::int32_t max);
// destination[i] = 2 b[i] - a[i], kept to 16 bits without saturation.
void ReflectLine(std::int16_t* destination, const std::int16_t* a, const std::int16_t* b,
                 std::int32_t n);
// destination[i] = source[2i].
void TakeEveryOther(std::int16_t* destination, const std::int16_t* source, std::int32_t n);
// Every source byte written factor times in a row.
void ReplicateBytes(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t count,
                    std::uint16_t factor);
// destination[i x stride] = source[i].
void ScatterShorts(std::int16_t* destination, const std::int16_t* source, std::int32_t n,
                   std::int32_t stride);

// destination[i] = source[i x stride] XOR mask; mean1 and mean2 are the means of the first n/2
// and the next n/2 outputs.
void CopyStridedSamples(std::int16_t* destination, const std::int16_t* source, std::int32_t n,
                        std::int32_t stride, std::uint16_t mask, std::int16_t& mean1,
                        std::int16_t& mean2);
// As CopyStridedSamples without mask, each sample s <= 0 replaced by -s - 1.
void CopyAbsSamples(std::int16_t* destination, const std::int16_t* source, std::int32_t n,
                    std::int32_t stride, std::int16_t& mean1, std::int16_t& mean2);
// destination[2i], [2i + 1] = source[i x stride], [i x stride + 1].
void GatherPairs(std::int32_t* destination, const std::int32_t* source, std::int32_t stride,
                 std::int32_t count);
// destination[i x stride], [i x stride + 1] = source[2i], [2i + 1].
void CopyPairsStrided(std::int32_t* destination, const std::int32_t* source, std::int32_t stride,
                      std::int32_t count);

// n samples out of a ring of ringBytes bytes, from startByte on, 2 x step bytes apart (step may
// be negative), the read position wrapping both ways; each sample XOR mask. The ring is given by
// its first sample rather than found from an aligned address.
void CircularCopyXor(std::int16_t* destination, const std::int16_t* ring, std::int32_t ringBytes,
                     std::int32_t startByte, std::int32_t n, std::int32_t step, std::uint16_t mask);
// The same, adding each sign-extended sample into 32-bit destinations.
void CircularAddXor(std::int32_t* destination, const std::int16_t* ring, std::int32_t ringBytes,
                    std::int32_t startByte, std::int32_t n, std::int32_t step, std::uint16_t mask);

// The live screens' line filter: two first-order high-pass stages of time constant 2^k1 samples,
// then a low-pass stage of 2^k2. The three accumulators carry over from line to line in state.
// Outputs are saturated to -32767..32767 and stored at destination[i x stride] (a negative
// stride writes backwards, and then the two half means are exchanged).
struct FilterState {
    std::int32_t s1 = 0, s2 = 0, s3 = 0;
};
void FilterLine(std::int16_t* destination, const std::int16_t* source, std::int32_t n,
                std::int32_t stride, std::uint16_t mask, FilterState& state, std::int32_t k1,
                std::int32_t k2, std::int16_t& mean1, std::int16_t& mean2);

// nOut samples from nIn by linear interpolation in 16.16 fractions, the first output on the first
// source sample and the last on the last (or short of it by the step's cut fraction): equal
// lengths copy; one output, or one source sample, gives the first source sample.
void ResampleLine(std::int16_t* destination, const std::int16_t* source, std::int32_t nOut,
                  std::int32_t nIn);
void ResampleLine32(std::int32_t* destination, const std::int32_t* source, std::int32_t nOut,
                    std::int32_t nIn);
// nOut samples over nIn source samples (a step of nIn / nOut) from a start fraction (16.16),
// rounded, never reading past the last source sample; beyond it the last pair is extended,
// saturated to 16 bits.
void ResampleLineOffset(std::int16_t* destination, const std::int16_t* source, std::int32_t nOut,
                        std::int32_t nIn, std::uint32_t startFraction);
// (a x (65536 - w) + b x w) >> 16, w a 16.16 weight growing by weightStep per sample; saturated.
void BlendLines(std::int16_t* destination, const std::int16_t* a, const std::int16_t* b,
                std::int32_t n, std::int32_t weight, std::int32_t weightStep);

// Ends: the mean of the two samples at that end; inside (s[i-1] + 2 s[i] + s[i+1]) >> 2.
void Smooth3(std::int16_t* destination, const std::int16_t* source, std::int32_t n);
// n/2 samples to n, backwards (the destination may overlay the source): even outputs copy, odd
// ones the mean of their neighbours, the last extrapolated as 2 s - mean (saturated).
void Upsample2(std::int16_t* destination, const std::int16_t* source, std::int32_t n);
