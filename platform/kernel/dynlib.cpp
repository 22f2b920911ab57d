#include "platform/kernel/dynlib.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cctype>

namespace platform {

std::string ProgramPath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string ProgramDirectory() {
    std::string p = ProgramPath();
    auto slash = p.rfind('/');
    if (slash == std::string::npos) return "/";
    return p.substr(0, slash + 1);
}

namespace {

bool EndsWithNoCase(const std::string& s, const char* suffix) {
    std::string suf(suffix);
    if (s.size() < suf.size()) return false;
    for (std::size_t i = 0; i < suf.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[s.size() - suf.size() + i])) != suf[i])
            return false;
    }
    return true;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string ResolveLibraryName(const std::string& name,
                               const std::vector<std::string>& directories) {
    if (name.empty()) return {};
    std::string file;
    if (EndsWithNoCase(name, ".dll")) {
        file = "lib" + name.substr(0, name.size() - 4) + ".so";
    } else if (EndsWithNoCase(name, ".so")) {
        file = name;
    } else {
        return {};
    }
    // A name with a directory part is never looked up beside the program.
    if (file.find('/') != std::string::npos) {
        return file.front() == '/' && IsRegularFile(file) ? file : std::string();
    }
    std::vector<std::string> dirs = directories;
    if (dirs.empty()) dirs.push_back(ProgramDirectory());
    for (std::string dir : dirs) {
        if (dir.empty() || dir.front() != '/') continue;  // relative directories are refused
        if (dir.back() != '/') dir += '/';
        std::string candidate = dir + file;
        if (IsRegularFile(candidate)) return candidate;
    }
    return {};
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::string& absolutePath,
                                                     std::string* error) {
    if (absolutePath.empty() || absolutePath.front() != '/') {
        if (error) *error = "not an absolute path: " + absolutePath;
        return nullptr;
    }
    dlerror();
    void* h = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        if (error) {
            const char* e = dlerror();
            *error = e ? e : "cannot open " + absolutePath;
        }
        return nullptr;
    }
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(h, absolutePath));
}

DynamicLibrary::~DynamicLibrary() {
    if (handle_) dlclose(handle_);
}

void* DynamicLibrary::Symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

}  // namespace platform
