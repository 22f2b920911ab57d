// Fuzz target: a data file's header, read from its 40,960-byte buffer (the bytes at its front,
// zeros after them) into a heap of its own, as the data-file reader does.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "PC/params/listfiles.h"
#include "PC/params/systemplist.h"
#include "System/heap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A system list block stores a password: one hashing round keeps the runs fast.
    static const bool cheap = (system_plist::SetPasswordHashRounds(1), true);
    (void)cheap;
    std::vector<char> buffer(kDataFileHeaderSize, '\0');
    std::copy_n(data, std::min(size, buffer.size()), buffer.begin());
    heap h("fuzz header", heap::Growable);
    char* cursor = buffer.data();
    ReadFileHeader(&h, cursor, buffer.data(), buffer.data() + buffer.size());
    return 0;
}
