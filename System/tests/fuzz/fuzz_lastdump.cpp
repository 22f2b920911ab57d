// Fuzz target: the crash-dump file ("dump.tab") and its size line, taken as the program takes
// the last dump at start-up.
#include <cstdint>
#include <string>

#include "System/heap.h"
#include "System/lastdump.h"
#include "tools/fuzzdriver/fuzzfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::Root().Put("dump.tab", data, size);
    for (int take = 0; take < 2; ++take) {  // the second finds the size line gone
        char* text = TakeLastDumpFrom(path);
        if (text == nullptr) break;
        HeapFree(text);
    }
    return 0;
}
