// Resampling of a line of 16-bit samples by linear interpolation in 16.16 fixed point, the
// signal primitives' ResampleLine. It lives here until the signal module joins the tree (the
// sample ring's rescaling is its only user so far) and then gives way to it.
#pragma once
#include <cstdint>

namespace plots {

// nOut samples from nIn: equal lengths copy; otherwise the fraction steps by
// ((nIn - 1) x 65536) / (nOut - 1) from 0, each output s0 + (((s1 - s0) x fraction) >> 16) and
// the source advancing while the fraction exceeds 65536. A single output, or a single source
// sample, repeats the first source sample (the step would divide by zero or read past the end).
void ResampleLine(std::int16_t* destination, const std::int16_t* source, std::int32_t nOut,
                  std::int32_t nIn);

}  // namespace plots
