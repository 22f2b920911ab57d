#include "System/lastdump.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "System/heap.h"
#include "System/sysman.h"
#include "platform/kernel/dynlib.h"

namespace {

constexpr std::size_t kSizeLine = 21;
constexpr std::string_view kSizeKey = "@DumpSize: ";

bool ReadAt(int fd, void* out, std::size_t n, off_t at) {
    auto* p = static_cast<char*>(out);
    while (n > 0) {
        const ssize_t got = ::pread(fd, p, n, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
        at += got;
    }
    return true;
}

// The size after the key: hexadecimal digits, then only the line end.
bool ParseSizeLine(const char* line, std::size_t& size) {
    const std::string_view s(line, kSizeLine);
    if (s.substr(0, kSizeKey.size()) != kSizeKey) return false;
    std::size_t i = kSizeKey.size();
    std::uint64_t value = 0;
    const std::size_t first = i;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else
            break;
        if (i - first >= 8) return false;
        value = value * 16 + static_cast<std::uint64_t>(v);
    }
    if (i == first) return false;
    for (; i < s.size(); ++i)
        if (s[i] != '\r' && s[i] != '\n') return false;
    size = static_cast<std::size_t>(value);
    return true;
}

// The dump file, open and locked. A server still writing holds the lock for a moment; a lock
// held longer (another instance's server, a stuck process) is not waited out.
class OpenFile {
public:
    explicit OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
        if (fd_ >= 0 && !Lock()) {
            locked_ = errno == EWOULDBLOCK;
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int Fd() const { return fd_; }
    // True when the file is held under another's lock.
    bool Locked() const { return locked_; }

private:
    bool Lock() const {
        constexpr int kStepMs = 5;
        for (int waited = 0;; waited += kStepMs) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK || waited >= kLastDumpLockWaitMs) return false;
            ::usleep(kStepMs * 1000);
        }
    }

    int fd_;
    bool locked_ = false;
};

}  // namespace

char* TakeLastDumpFrom(const std::string& dumpPath, bool* locked) {
    OpenFile file(dumpPath);
    if (locked != nullptr) *locked = file.Locked();
    if (file.Fd() < 0) return nullptr;
    struct stat st {};
    if (::fstat(file.Fd(), &st) != 0 || st.st_size < static_cast<off_t>(kSizeLine)) return nullptr;
    const off_t lineAt = st.st_size - static_cast<off_t>(kSizeLine);
    char line[kSizeLine];
    if (!ReadAt(file.Fd(), line, kSizeLine, lineAt)) return nullptr;
    std::size_t size = 0;
    if (!ParseSizeLine(line, size) || static_cast<off_t>(size) > lineAt) return nullptr;

    heap::Init();
    auto* text = static_cast<char*>(HeapNew(size + 1, nullptr));
    if (!ReadAt(file.Fd(), text, size, lineAt - static_cast<off_t>(size))) {
        HeapFree(text);
        return nullptr;
    }
    text[size] = '\0';
    if (::ftruncate(file.Fd(), lineAt) != 0) {
        HeapFree(text);
        return nullptr;
    }
    return text;
}

char* TakeLastDump(bool* locked) {
    const char* known = ProgramPathText();
    const std::string program =
        known != nullptr && *known != '\0' ? std::string(known) : platform::ProgramPath();
    const std::size_t slash = program.find_last_of('/');
    if (locked != nullptr) *locked = false;
    if (slash == std::string::npos) return nullptr;
    return TakeLastDumpFrom(program.substr(0, slash + 1) + "dump.tab", locked);
}
