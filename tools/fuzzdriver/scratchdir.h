// Fuzz target support: a folder of this process's own for the input files of readers that take
// a file name, made once (in memory where the system has /dev/shm: the readers write and sync
// files, and a disk would make each run take milliseconds) and removed when the process ends.
//
//   static const fuzz::ScratchDir dir;
//   const std::string path = dir.Put("name.ext", data, size);   // the input as a file
//   dir.Clear("folder");                                         // empty a folder under it
//
// Needs nothing but the standard library; fuzzfiles.h makes one the instrument root.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

class ScratchDir {
public:
    ScratchDir() {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "quill-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Writes the bytes to `relative` (folders made as needed) and returns its host path.
    std::string Put(const std::string& relative, const std::uint8_t* data, std::size_t size) const {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return file.string();
    }

    // Empties a folder under it (what a reader wrote beside its input).
    void Clear(const std::string& relative) const {
        std::error_code ec;
        std::filesystem::remove_all(path_ / relative, ec);
        std::filesystem::create_directories(path_ / relative, ec);
    }

private:
    std::filesystem::path path_;
};

}  // namespace fuzz
