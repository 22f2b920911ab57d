// The developer menu's controller tests: "Ramp XY" and "Ramp XY Lin" move the X and Y set points
// to typed hexadecimal values by a five-step ramp run as one controller sequence; "Sample In1c"
// samples input In1a with the input multiplexer switched, at once and after 200 ms.
#pragma once
#include <cstdint>

void RampXY();
void RampXYLin();
void SampleIn1cTest();

// How a typed text is read: "%lX" or "%ld"; a text that cannot be read gives 0.
std::int32_t ReadHexEntry(const char* text);
std::int32_t ReadDecimalEntry(const char* text);
