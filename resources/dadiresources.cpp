#include "resources/dadiresources.h"

// The generated table (dadifiles.cpp, made from resources/dadi at build time).
extern const BuiltinFile kDadiFiles[];
extern const int kDadiFileCount;

int DadiBuiltinFileCount() { return kDadiFileCount; }

const BuiltinFile* DadiBuiltinFile(int i) {
    if (i < 0 || i >= kDadiFileCount) return nullptr;
    return &kDadiFiles[i];
}
