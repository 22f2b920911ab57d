// Fuzz target support: readers that take a file name read the input from a file under a private
// instrument root, made once per process (in memory where the system has /dev/shm: the readers
// write and sync files, and a disk would make each run take milliseconds) and removed when it
// ends.
#pragma once
#include "System/filename.h"
#include "tools/fuzzdriver/scratchdir.h"

namespace fuzz {

// A scratch folder made the instrument root for the process.
class InstrumentRootDir : public ScratchDir {
public:
    InstrumentRootDir() { SetInstrumentRoot(Path().string()); }
};

// The process's root, made at the first use.
inline const InstrumentRootDir& Root() {
    static const InstrumentRootDir root;
    return root;
}

}  // namespace fuzz
