#include "resources/helpresources.h"

extern const BuiltinFile kHelpFiles[];
extern const int kHelpFileCount;

const BuiltinFile* BuiltinHelpFile() { return kHelpFileCount > 0 ? &kHelpFiles[0] : nullptr; }
