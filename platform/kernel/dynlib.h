// Libraries loaded by name. "X.dll" resolves to libX.so in the program's own directory (or a
// given plug-in directory) by absolute path, never through the search path or the current
// directory.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace platform {

std::string ProgramPath();       // absolute path of the running program
std::string ProgramDirectory();  // with a trailing '/'

// The absolute path a library name resolves to: the first existing candidate in `directories`
// (the program directory when empty); empty when none exists.
std::string ResolveLibraryName(const std::string& name,
                               const std::vector<std::string>& directories = {});

class DynamicLibrary {
public:
    // Opens a library by absolute path; null (and `error` set) on failure or a relative path.
    static std::unique_ptr<DynamicLibrary> Open(const std::string& absolutePath,
                                                std::string* error = nullptr);
    ~DynamicLibrary();
    void* Symbol(const char* name) const;
    const std::string& Path() const { return path_; }

private:
    DynamicLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    void* handle_;
    std::string path_;
};

}  // namespace platform
