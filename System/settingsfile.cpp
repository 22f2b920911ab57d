#include "System/settingsfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char kLockBase[] = "quill";

}  // namespace

void DropByteOrderMark(std::string& text) {
    if (std::string_view(text).substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.erase(0, kByteOrderMark.size());
}

std::string NormalizeSettingsText(std::string text) {
    DropByteOrderMark(text);
    // Most files are already in the program's own form.
    bool plain = true;
    for (std::size_t i = 0; i < text.size() && plain; ++i) {
        if (text[i] == '\r')
            plain = i + 1 < text.size() && text[i + 1] == '\n';
        else if (text[i] == '\n')
            plain = i > 0 && text[i - 1] == '\r';
    }
    if (plain) return text;
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

bool SettingsFileTooLarge(const std::string& hostPath) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(hostPath, ec);
    return !ec && size > kSettingsFileSizeLimit;
}

std::string KeepUnreadableFile(const std::string& hostPath) {
    std::error_code ec;
    for (int n = 0; n < 1000; ++n) {
        const std::string candidate =
            hostPath + ".bad" + (n == 0 ? std::string() : std::to_string(n));
        if (fs::exists(fs::symlink_status(candidate, ec))) continue;
        // A hard link and an unlink, so that an existing name is never replaced.
        if (link(hostPath.c_str(), candidate.c_str()) != 0) {
            if (errno == EEXIST) continue;
            // Some file systems have no hard links: the rename checked above must do.
            if (rename(hostPath.c_str(), candidate.c_str()) != 0) return {};
            return candidate;
        }
        if (unlink(hostPath.c_str()) != 0) {
            const int error = errno;
            unlink(candidate.c_str());
            errno = error;
            return {};
        }
        return candidate;
    }
    errno = EEXIST;
    return {};
}

namespace {

bool AllOf(const std::string& text, std::size_t from, std::size_t count, bool upperToo) {
    for (std::size_t i = from; i < from + count; ++i) {
        const char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              (upperToo && c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

}  // namespace

bool IsOwnTempFileName(const std::string& name) {
    // "qvt" + six letters or digits + ".tmp", as SafeWriteFile makes them.
    if (name.size() == 13 && name.compare(0, 3, "qvt") == 0 && name.compare(9, 4, ".tmp") == 0)
        return AllOf(name, 3, 6, false);
    // "quill.reg." + six letters or digits, the registry's (mkstemp).
    return name.size() == 16 && name.compare(0, 10, "quill.reg.") == 0 && AllOf(name, 10, 6, true);
}

int RemoveStaleTempFiles(const std::string& hostDir, const timespec& before) {
    const auto older = [&before](const timespec& t) {
        return t.tv_sec < before.tv_sec ||
               (t.tv_sec == before.tv_sec && t.tv_nsec < before.tv_nsec);
    };
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(hostDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsOwnTempFileName(it->path().filename().string())) continue;
        struct stat st {};
        if (lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !older(st.st_mtim))
            continue;
        if (unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

bool HoldsOnlyLeftovers(const std::string& hostDir) {
    std::error_code ec;
    if (!fs::is_directory(hostDir, ec)) return false;
    for (fs::directory_iterator it(hostDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsOwnTempFileName(name)) continue;
        if (name == InstrumentDirLock::FileName(0) || name == InstrumentDirLock::FileName(2))
            continue;
        return false;
    }
    return !ec;
}

std::string InstrumentDirLock::FileName(int instance) {
    return std::string(kLockBase) + (instance == 2 ? "-2" : "") + ".lock";
}

bool InstrumentDirLock::Take(const std::string& hostDir, int instance) {
    Release();
    holder_ = 0;
    path_ = (fs::path(hostDir) / FileName(instance)).string();
    const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        holder_ = -1;
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        char buffer[32] = {};
        const ssize_t n = pread(fd, buffer, sizeof buffer - 1, 0);
        if (n > 0) holder_ = std::strtol(buffer, nullptr, 10);
        close(fd);
        if (error != EWOULDBLOCK) holder_ = -1;
        errno = error;
        return false;
    }
    // Without the id the lock still holds; a refused second start then names no process.
    const std::string pid = std::to_string(getpid()) + "\n";
    idWritten_ = ftruncate(fd, 0) == 0 &&
                 pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
    fd_ = fd;
    return true;
}

void InstrumentDirLock::Release() {
    if (fd_ < 0) return;
    // The file stays: removing it would race with a start that has just opened it.
    close(fd_);
    fd_ = -1;
}
