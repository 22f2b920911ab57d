#include "resources/instrumentresources.h"

extern const BuiltinFile kInstrumentFiles[];
extern const int kInstrumentFileCount;

int InstrumentBuiltinFileCount() { return kInstrumentFileCount; }

const BuiltinFile* InstrumentBuiltinFile(int i) {
    return i >= 0 && i < kInstrumentFileCount ? &kInstrumentFiles[i] : nullptr;
}
