#include "System/safefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "System/debug.h"
#include "System/fatal.h"
#include "System/filename.h"

namespace {

// Stored paths ("c:\\dir\\name") go through the drive table; anything else is a host path.
std::string HostPath(const char* path) {
    if (path == nullptr) return "";
    if (path[0] != '\0' && path[1] == ':' && IsDriveLetter(path[0])) return HostPathOf(path);
    return path;
}

// The directory part of a host path, with its slash ("." when there is none).
std::string DirectoryOf(const std::string& path) {
    if (path.size() < 2) return ".";
    const std::size_t slash = path.find_last_of('/', path.size() - 2);
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash + 1);
}

// Creates a new file "qvt" + six letters in `directory`, for writing only; -1 on failure.
int CreateTempFile(const std::string& directory, std::string* name) {
    static std::atomic<unsigned> counter{0};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device entropy;
    std::mt19937 generator(entropy() ^ (counter.fetch_add(1) * 2654435761u) ^
                           static_cast<unsigned>(getpid()));
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    std::string prefix = directory;
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = prefix + "qvt";
        for (int i = 0; i < 6; ++i) candidate += kLetters[pick(generator)];
        candidate += ".tmp";
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *name = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool WriteAll(int fd, const void* buffer, std::uint32_t count, std::uint32_t* written) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    *written = 0;
    while (*written < count) {
        const ssize_t n = write(fd, bytes + *written, count - *written);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        *written += static_cast<std::uint32_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void* buffer, std::uint32_t count) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::uint32_t done = 0;
    while (done < count) {
        const ssize_t n = read(fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::uint32_t>(n);
    }
    return true;
}

bool SetTimeOfFd(int fd, DosTime stamp) {
    std::time_t t = 0;
    if (!stamp.ToTimeT(&t)) return false;
    const timespec times[2] = {{t, 0}, {t, 0}};
    return futimens(fd, times) == 0;
}

// Keeps the errno of a failure for the caller across the clean-up and logging after it.
struct KeepErrno {
    int saved = errno;
    ~KeepErrno() { errno = saved; }
};

bool SyncDirectory(const std::string& directory) {
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

}  // namespace

int CreateTempFileBeside(const std::string& target, std::string* tempName) {
    return CreateTempFile(DirectoryOf(target), tempName);
}

bool SafeWriteFile(const char* path, const FilePart* parts, DosTime stamp) {
    const std::string target = HostPath(path);
    const std::string directory = DirectoryOf(target);
    std::string tempName;
    const int fd = CreateTempFile(directory, &tempName);
    if (fd < 0) {
        const KeepErrno keep;
        Debug("\nFailed writing %s:\nfailed GetTempFileName on dir %s\n", path, directory.c_str());
        return false;
    }
    const auto fail = [&](bool open) {
        if (open) close(fd);
        unlink(tempName.c_str());
        return false;
    };

    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);

    for (unsigned i = 0; parts != nullptr && parts[i].buffer != nullptr; ++i) {
        const FilePart& part = parts[i];
        if (lseek(fd, static_cast<off_t>(part.offset), SEEK_SET) == static_cast<off_t>(-1)) {
            const KeepErrno keep;
            Debug("\nFailed writing %s\n(temp file %s)\nbuffer %u: failed setting file pointer\n",
                  path, tempName.c_str(), i);
            return fail(true);
        }
        std::uint32_t written = 0;
        if (!WriteAll(fd, part.buffer, part.count, &written)) {
            const KeepErrno keep;
            Debug(
                "\nFailed writing %s\n(temp file %s)\nbuffer %u: source size = %u, written size = %u\n",
                path, tempName.c_str(), i, part.count, written);
            return fail(true);
        }
    }

    if (stamp != 0 && !SetTimeOfFd(fd, stamp)) {
        const KeepErrno keep;
        Debug("\nFailed writing %s\n(temp file %s): couldn't set time\n", path, tempName.c_str());
        return fail(true);
    }

    // The content reaches the disk before the name does, and the name before we return.
    const bool synced = fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!synced || !closed || rename(tempName.c_str(), target.c_str()) != 0) {
        const KeepErrno keep;
        Debug("\nFailed writing %s:\ncouldn't move temp file %s\n", path, tempName.c_str());
        return fail(false);
    }
    SyncDirectory(directory);
    return true;
}

bool ReadFileParts(const char* path, const FilePart* parts, DosTime* stamp) {
    const std::string host = HostPath(path);
    const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    for (unsigned i = 0; ok && parts != nullptr && parts[i].buffer != nullptr; ++i) {
        const FilePart& part = parts[i];
        ok = lseek(fd, static_cast<off_t>(part.offset), SEEK_SET) != static_cast<off_t>(-1) &&
             ReadAll(fd, const_cast<void*>(part.buffer), part.count);
    }
    if (ok && stamp != nullptr) {
        struct stat st {};
        ok = fstat(fd, &st) == 0;
        if (ok) {
            *stamp = DosTime::FromTimeT(st.st_mtime);
            ok = *stamp != 0;
        }
    }
    close(fd);
    return ok;
}

void SetFileTimeOf(const char* path, DosTime stamp) {
    const std::string host = HostPath(path);
    const int fd = open(host.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    SetTimeOfFd(fd, stamp);
    if (close(fd) != 0) sys_abort("sysman error");
}

DosTime FileTimeOf(const char* path) {
    const std::string host = HostPath(path);
    struct stat st {};
    if (host.empty() || stat(host.c_str(), &st) != 0) return DosTime(0);
    return DosTime::FromTimeT(st.st_mtime);
}

std::int32_t FileSizeOf(const char* path) {
    const std::string host = HostPath(path);
    struct stat st {};
    if (host.empty() || stat(host.c_str(), &st) != 0) return -1;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(st.st_size & 0xFFFFFFFF));
}

std::uint64_t DiskFreeBytes(const char* directory) {
    const std::string host = HostPath(directory);
    struct statvfs vfs {};
    if (host.empty() || statvfs(host.c_str(), &vfs) != 0) return 0;
    return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

const char* FindInBuffer(const char* buffer, const char* text, unsigned count) {
    if (text == nullptr || text[0] == '\0') return buffer;
    if (buffer == nullptr) return nullptr;
    const void* found = memmem(buffer, count, text, std::strlen(text));
    return static_cast<const char*>(found);
}
