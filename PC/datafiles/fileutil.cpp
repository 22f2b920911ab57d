#include "PC/datafiles/fileutil.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "PC/datafiles/capturefile.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/openfiles.h"
#include "PC/params/listset.h"
#include "System/debug.h"
#include "System/safefile.h"
#include "System/servicetrace.h"
#include "System/strformat.h"

namespace {

constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

// The name with the capture drive resolved, and its host path ("" when it has none).
std::string Resolved(FileName& name) {
    ResolveCaptureDir(name);
    return name.IsValid() && name.HasDrive() ? name.HostPath() : std::string();
}

// An open descriptor, closed with its owner.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() { return std::exchange(fd_, -1); }
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// A capture not opened yet is rewritten in text form before it leaves the capture directory.
void ConvertIfHidden(const FileName& source) {
    if (!IsHiddenCapture(source)) return;
    Debug(dtFileMan, "Converting %s\n", source.FullPath());
    filehand capture(source);
    capture.Open().GetPlists();
    capture.TakeError();
}

bool Rename(const FileName& source, const std::string& from, const FileName& destination,
            const std::string& to) {
    Debug(dtFileMan, "rename %s -> %s\n", source.FullPath(), destination.FullPath());
    ConvertIfHidden(source);
    // rename replaces an existing destination in one step: exactly the one file named.
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        Debug("dos rename failed %d\n", errno);
        return false;
    }
    return true;
}

bool CopyBytes(int in, int out, std::uint64_t size) {
    std::uint64_t done = 0;
    // The kernel copies without a trip through user memory where it can.
    while (done < size) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::uint64_t>(n);
    }
    if (done == size) return true;
    std::vector<char> buffer(kCopyChunk);
    while (done < size) {
        const ssize_t got =
            ::pread(in, buffer.data(), std::min<std::uint64_t>(buffer.size(), size - done),
                    static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        for (ssize_t put = 0; put < got;) {
            const ssize_t n =
                ::pwrite(out, buffer.data() + put, static_cast<std::size_t>(got - put),
                         static_cast<off_t>(done) + put);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            put += n;
        }
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}

// The source streamed into a temporary file beside the destination, which then replaces it.
bool StreamCopy(const std::string& from, const std::string& to, int& error) {
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!in.Valid() || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = errno ? errno : EISDIR;
        return false;
    }
    const std::size_t slash = to.rfind('/');
    std::string temp =
        (slash == std::string::npos ? std::string() : to.substr(0, slash + 1)) + ".quillcopyXXXXXX";
    Fd out(::mkostemp(temp.data(), O_CLOEXEC));
    if (!out.Valid()) {
        error = errno;
        return false;
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    const bool written = CopyBytes(in.Get(), out.Get(), static_cast<std::uint64_t>(st.st_size)) &&
                         ::fchmod(out.Get(), st.st_mode & 0777) == 0 &&
                         ::futimens(out.Get(), times) == 0 && ::fsync(out.Get()) == 0;
    error = errno;
    const int fd = out.Release();
    if (::close(fd) != 0 && written) error = errno;
    if (!written || ::rename(temp.c_str(), to.c_str()) != 0) {
        if (written) error = errno;
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool Copy(const FileName& source, const std::string& from, const FileName& destination,
          const std::string& to) {
    Debug(dtFileMan, "copy %s -> %s\n", source.FullPath(), destination.FullPath());
    ConvertIfHidden(source);
    if (CaptureLockHeld(from)) {
        Debug("open failed %d\n", EBUSY);
        return false;
    }
    int error = 0;
    errno = 0;
    Fd probe(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!probe.Valid()) {
        Debug("open failed %d\n", errno);
        return false;
    }
    probe.Reset();
    if (!StreamCopy(from, to, error)) {
        Debug("copy failed %d\n", error ? error : EIO);
        return false;
    }
    return true;
}

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

std::tm LocalNow() {
    const std::time_t t = DataFileNow();
    std::tm now{};
    localtime_r(&t, &now);
    return now;
}

const char* Formatted(char (&buffer)[32], const char* format) {
    const std::tm now = LocalNow();
    if (CLocale() == nullptr || strftime_l(buffer, sizeof buffer, format, &now, CLocale()) == 0)
        buffer[0] = '\0';
    return buffer;
}

FileSpec DirSpec(const char* dir) {
    return FileSpec(DirName(dir != nullptr ? dir : ""), FileBase("*.*"));
}

}  // namespace

// ---- existence ----

bool FileNameExists(const FileSpec& specIn) {
    FileSpec spec = specIn;
    ResolveCaptureDir(spec);
    if (!spec.Name().IsValid()) return false;
    if (spec.HasWildcards() || spec.Count() > 1) {
        file_iter it(spec, FileAttrHidden);
        return it.Next().IsValid();
    }
    FileName name = spec.Name();
    const std::string host = Resolved(name);
    struct stat st {};
    return !host.empty() && ::stat(host.c_str(), &st) == 0;
}

// ---- removal ----

bool RemoveFile(const FileName& nameIn) {
    FileName name = nameIn;
    const std::string host = Resolved(name);
    if (IsFileBeingCaptured(name)) {
        Debug("remove failed %s %d\n", name.FullPath(), EBUSY);
        return false;
    }
    if (host.empty() || ::unlink(host.c_str()) != 0) {
        Debug("remove failed %s %d\n", name.FullPath(), host.empty() ? EINVAL : errno);
        return false;
    }
    return true;
}

bool RemoveFiles(const FileName& nameIn) {
    if (nameIn.IsEmpty()) return true;
    FileName name = nameIn;
    ResolveCaptureDir(name);
    if (!name.File().HasWildcards()) return RemoveFile(name);
    // The matches are taken first: the search does not see its own removals.
    std::vector<FileName> matches;
    for (file_iter it(FileSpec(name), FileAttrHidden); it.Next().IsValid();)
        if (!it.IsDirectory()) matches.push_back(it.Current());
    bool removed = true;
    for (const FileName& match : matches)
        if (!(removed = RemoveFile(match))) break;
    return removed;
}

bool RemovePath(const FileName& nameIn) {
    FileName name = nameIn;
    const std::string host = Resolved(name);
    struct stat st {};
    if (!host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        DirName dir;
        dir.Set(name.FullPath());
        return RemoveDir(dir);
    }
    return RemoveFiles(name);
}

// ---- copy, move, rename ----

bool file_copy(const FileName& sourceName, const FileName& destinationName, bool move) {
    TraceServiceCall("file_copy");
    FileName source = sourceName;
    FileName destination = destinationName;
    const std::string from = Resolved(source);
    const std::string to = Resolved(destination);
    if (destination.File().HasWildcards() || source.File().HasWildcards()) {
        Debug("file_copy: %s -> %s: a name with wildcards is not one file\n", source.FullPath(),
              destination.FullPath());
        return false;
    }
    if (from.empty() || to.empty() || destination.File().IsEmpty()) {
        Debug("open failed %d\n", EINVAL);
        return false;
    }
    if (move && source.Drive() == destination.Drive()) return Rename(source, from, destination, to);
    if (!Copy(source, from, destination, to)) return false;
    if (move && ::unlink(from.c_str()) != 0) {
        Debug("file_copy: remove failed %s %d\n", source.FullPath(), errno);
        return false;
    }
    return true;
}

bool RenameDir(const FileName& sourceName, const FileName& destinationName) {
    FileName source = sourceName;
    FileName destination = destinationName;
    const std::string from = Resolved(source);
    const std::string to = Resolved(destination);
    Debug(dtFileMan, "rename dir %s -> %s\n", source.FullPath(), destination.FullPath());
    // A directory is never put in the place of something that exists.
    if (from.empty() || to.empty() ||
        ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        Debug("rename dir failed %d\n", from.empty() || to.empty() ? EINVAL : errno);
        return false;
    }
    return true;
}

bool MakeDir(const DirName& dir) {
    if (!dir.IsValid() || dir.Drive() == '!') return false;
    const std::string host = dir.HostPath();
    if (host.empty() || ::mkdir(host.c_str(), 0777) != 0) {
        Debug("mkdir failed %s %d\n", dir.Str(), host.empty() ? EINVAL : errno);
        return false;
    }
    return true;
}

bool RemoveDir(const DirName& dir) {
    if (!dir.IsValid() || dir.Drive() == '!') return false;
    const std::string host = dir.HostPath();
    if (host.empty() || ::rmdir(host.c_str()) != 0) {
        Debug("rmdir failed %s %d\n", dir.Str(), host.empty() ? EINVAL : errno);
        return false;
    }
    return true;
}

DosTime FileTimeOfName(const FileName& nameIn) {
    FileName name = nameIn;
    const std::string host = Resolved(name);
    return host.empty() ? DosTime() : FileTimeOf(host.c_str());
}

// ---- dates, counts ----

const char* FormatDateMDY() {
    static char buffer[32];
    return Formatted(buffer, "%m-%d-%Y");
}

const char* FormatTimeHMS() {
    static char buffer[32];
    return Formatted(buffer, "%H:%M:%S");
}

int CountFiles(const char* dir) {
    int count = 0;
    for (file_iter it(DirSpec(dir)); it.Next().IsValid();) ++count;
    return count;
}

bool DirectoryIsEmpty(const char* dir) {
    file_iter it(DirSpec(dir));
    return !it.Next().IsValid();
}

// ---- the table of open handles ----

std::string FileHandleTable(const std::tm& now) {
    std::string out =
        StringPrintf("Clock time %02d-%02d-%04d %02d:%02d:%02d \n", now.tm_mday, now.tm_mon + 1,
                     now.tm_year + 1900, now.tm_hour, now.tm_min, now.tm_sec);
    AppendPrintf(out, "%8s%10s%10s%6s \n", "Handle", "Modified", "Error", "Sub");
    AppendPrintf(out, "%8s%10s%10s%6s \n", "------", "--------", "-----", "---");
    for (const OpenFileRow& row : OpenFileListRows()) {
        out += row.path + "\n";
        AppendPrintf(out, "%8X%10s%10s  %4d \n", row.id,
                     row.capture    ? "cap"
                     : row.modified ? "mod"
                                    : "",
                     row.error ? "error" : "", row.index);
    }
    return out;
}

void DumpFileHandles(char* buffer, std::size_t size) {
    TraceServiceCall("DumpFileHandles");
    if (buffer == nullptr || size == 0) return;
    const std::string table = FileHandleTable(LocalNow());
    const std::size_t n = std::min(table.size(), size - 1);
    std::memcpy(buffer, table.data(), n);
    buffer[n] = '\0';
}
