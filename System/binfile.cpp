#include "System/binfile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "System/debug.h"
#include "System/filename.h"
#include "System/heap.h"
#include "platform/kernel/dynlib.h"

namespace {

std::string Lower(const char* text) {
    std::string out = text != nullptr ? text : "";
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct Builtins {
    std::mutex mutex;
    std::vector<BuiltinFile> files;
};

Builtins& TheBuiltins() {
    // Never destroyed: registrations happen during static construction, lookups may happen late.
    static Builtins& builtins = *new Builtins;
    return builtins;
}

struct LocalList {
    std::mutex mutex;
    std::optional<std::string> names;  // cleared at exit with this object
};
LocalList localList;

bool IsLocalBinFile(const std::string& name) {
    std::lock_guard lock(localList.mutex);
    return localList.names && localList.names->find(name) != std::string::npos;
}

// Stored paths ("c:\dir\name") go through the drive table; anything else is a host path.
std::string HostPathFor(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':' && IsDriveLetter(path[0]))
        return HostPathOf(path.c_str());
    return path;
}

// The whole file in a new block of the default heap, or null.
void* ReadWholeFile(const std::string& hostPath) {
    if (hostPath.empty()) return nullptr;
    const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* block = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        block = HeapNew(size, nullptr);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = read(fd, static_cast<char*>(block) + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (done < size) {
            HeapFree(block);
            block = nullptr;
        }
    }
    close(fd);
    return block;
}

}  // namespace

void RegisterBuiltinFile(const char* name, const void* data, std::size_t size) {
    if (name == nullptr) return;
    Builtins& b = TheBuiltins();
    std::lock_guard lock(b.mutex);
    for (BuiltinFile& f : b.files) {
        if (strcasecmp(f.name, name) == 0) {
            f = {name, data, size};
            return;
        }
    }
    b.files.push_back({name, data, size});
}

void UnregisterBuiltinFile(const char* name) {
    if (name == nullptr) return;
    Builtins& b = TheBuiltins();
    std::lock_guard lock(b.mutex);
    std::erase_if(b.files, [name](const BuiltinFile& f) { return strcasecmp(f.name, name) == 0; });
}

const BuiltinFile* FindBuiltinFile(const char* name) {
    if (name == nullptr) return nullptr;
    Builtins& b = TheBuiltins();
    std::lock_guard lock(b.mutex);
    for (const BuiltinFile& f : b.files) {
        if (strcasecmp(f.name, name) == 0) return &f;
    }
    return nullptr;
}

void SetLocalBinFiles(const char* list) {
    std::lock_guard lock(localList.mutex);
    if (list == nullptr) {
        localList.names.reset();
    } else {
        localList.names = Lower(list);
    }
}

BinFile::BinFile(const char* name) : name_(Lower(name)), given_(name != nullptr ? name : "") {}

BinFile::~BinFile() { Unload(); }

void BinFile::SetName(const char* name) {
    name_ = Lower(name);
    given_ = name != nullptr ? name : "";
}

std::size_t BinFile::Size() const { return image_ != nullptr ? HeapBlockSize(image_) : 0; }

void BinFile::Unload() {
    HeapFree(image_);
    image_ = nullptr;
}

void BinFile::Load() {
    if (image_ != nullptr) return;
    std::string name = name_;
    // A built-in file given with a path.
    if (!name.empty() && name[0] == '&') {
        const std::size_t slash = name.find_last_of('\\');
        if (slash != std::string::npos) name = name.substr(slash + 1);
    }
    if (name.find_first_of("\\/") != std::string::npos) {
        image_ = ReadWholeFile(HostPathFor(given_));
        return;
    }
    if (IsLocalBinFile(name)) {
        Debug("Local bin files in use\n");
        // From the instrument directory (beside the program without one), by absolute path:
        // never whatever the current directory holds. Which image runs is worth a line.
        std::string dir = InstrumentRoot();
        dir = dir.empty() ? platform::ProgramDirectory() : dir + "/";
        const std::string path = dir + name;
        image_ = ReadWholeFile(path);
        if (image_ != nullptr)
            Debug("Local bin file %s read from %s\n", name.c_str(), path.c_str());
        return;
    }
    const BuiltinFile* builtin = FindBuiltinFile(name.c_str());
    if (builtin == nullptr || builtin->data == nullptr || builtin->size == 0) return;
    image_ = HeapNew(builtin->size, nullptr);
    std::memcpy(image_, builtin->data, builtin->size);
}
