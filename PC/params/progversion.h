// The program's version word (the one data-file headers carry) and the questions asked of it.
#pragma once
#include <cstdint>

// The program's version word.
std::uint32_t ProgramVersion();
// The version word's major number (bits 24 to 27) is 6.
bool IsProgramVersion6();
