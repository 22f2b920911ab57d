// Fuzz target: the mount table text the drive kinds are read from, against a few host paths.
#include <cstdint>
#include <string>

#include "System/filename.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* path : {"/", "/tmp/a b", "/mnt/share/x", ""}) {
        const HostMount mount = MountOf(text, path);
        (void)IsRemoteFsType(mount.fsType);
    }
    return 0;
}
