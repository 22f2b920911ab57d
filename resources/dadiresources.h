// The built-in signal-configuration files (resources/dadi/*.iao), registered as built-in files
// under their upper-case names, so that "&:\dadi.iao" in a configuration's file list reaches
// them. Calling DadiBuiltinFileCount makes sure their registrations are linked into the program.
#pragma once
#include "System/binfile.h"

// Number of built-in signal-configuration files registered.
int DadiBuiltinFileCount();
// The i-th built-in signal-configuration file (in name order), 0 <= i < DadiBuiltinFileCount();
// null outside that range.
const BuiltinFile* DadiBuiltinFile(int i);
