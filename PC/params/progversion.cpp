#include "PC/params/progversion.h"

#include "PC/params/listfiles.h"

std::uint32_t ProgramVersion() { return kProgramVersion; }

bool IsProgramVersion6() { return ((ProgramVersion() >> 24) & 0xF) == 6; }
