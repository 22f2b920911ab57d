// The built-in colour tables (resources/color/color.par), registered as the built-in file
// COLOR.PAR: eighteen tables of our own, every component a few straight pieces whose ends are
// marked as edit points for the colour bar editor. A new instrument directory starts with them.
#pragma once
#include "System/binfile.h"

// The built-in color.par (never null once linked).
const BuiltinFile* BuiltinColorPar();
