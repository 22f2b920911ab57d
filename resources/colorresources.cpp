#include "resources/colorresources.h"

extern const BuiltinFile kColorFiles[];
extern const int kColorFileCount;

const BuiltinFile* BuiltinColorPar() { return kColorFileCount > 0 ? &kColorFiles[0] : nullptr; }
