// Fuzz target: the registry stand-in's file. A file that loads is walked, saved and loaded
// again: every key and value must come back as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/registry.h"

namespace {

// The file the input is written to, in a folder of this process's own (in memory where the
// system has /dev/shm), removed when the process ends.
class ScratchFile {
public:
    ScratchFile() {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "quill-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
    }
    ~ScratchFile() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string Put(const std::uint8_t* data, std::size_t size) const {
        const std::string path = (dir_ / "quill.reg").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                         static_cast<std::streamsize>(size));
        return path;
    }

private:
    std::filesystem::path dir_;
};

// Every key under `key` with its values, depth first, as one text.
void Describe(const platform::Registry& r, const std::string& key, int depth, std::string& out) {
    if (depth > 64) return;
    for (const std::string& name : r.ValueNames(key)) out += key + "|" + name + "=" + r.GetValue(key, name).value_or("?") + "\n";
    for (const std::string& sub : r.SubKeys(key)) {
        out += "[" + sub + "]\n";
        Describe(r, key.empty() ? sub : key + "\\" + sub, depth + 1, out);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile scratch;
    const std::string path = scratch.Put(data, size);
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
