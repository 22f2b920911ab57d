// Fuzz target: the registry stand-in's file. A file that loads is walked, saved and loaded
// again: every key and value must come back as it was.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/kernel/registry.h"
#include "tools/fuzzdriver/scratchdir.h"

namespace {

// Every key under `key` with its values, depth first, as one text.
void Describe(const platform::Registry& r, const std::string& key, int depth, std::string& out) {
    if (depth > 64) return;
    for (const std::string& name : r.ValueNames(key))
        out += key + "|" + name + "=" + r.GetValue(key, name).value_or("?") + "\n";
    for (const std::string& sub : r.SubKeys(key)) {
        out += "[" + sub + "]\n";
        Describe(r, key.empty() ? sub : key + "\\" + sub, depth + 1, out);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchDir scratch;
    const std::string path = scratch.Put("quill.reg", data, size);
    platform::Registry first(path);
    if (!first.Load()) return 0;
    std::string before;
    Describe(first, "", 0, before);
    if (!first.Save()) return 0;
    platform::Registry again(path);
    if (!again.Load()) std::abort();  // what the registry wrote must load
    std::string after;
    Describe(again, "", 0, after);
    if (after != before) std::abort();
    return 0;
}
