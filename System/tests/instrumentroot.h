// A private instrument directory for one test: a fresh temporary directory that the file layer's
// drive table points at while the helper lives. On destruction the previous root comes back, the
// drive table is reset and the directory is removed with everything the test wrote in it.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "System/filename.h"

class ScopedInstrumentRoot {
public:
    explicit ScopedInstrumentRoot(const std::string& prefix = "quill_test")
        : previous_(InstrumentRoot()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary directory: " + pattern);
        path_ = pattern;
        SetInstrumentRoot(path_.string());
        ResetDriveTableForTest();
    }
    ~ScopedInstrumentRoot() {
        SetInstrumentRoot(previous_);
        ResetDriveTableForTest();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScopedInstrumentRoot(const ScopedInstrumentRoot&) = delete;
    ScopedInstrumentRoot& operator=(const ScopedInstrumentRoot&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string String() const { return path_.string(); }
    // A path inside the directory.
    std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

private:
    std::string previous_;
    std::filesystem::path path_;
};
