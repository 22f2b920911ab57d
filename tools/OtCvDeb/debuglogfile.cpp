#include "tools/OtCvDeb/debuglogfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

// ---- console ------------------------------------------------------------------------------

namespace {

std::mutex& ConsoleSinkMutex() {
    static std::mutex m;
    return m;
}

ServerConsoleSink& ConsoleSinkSlot() {
    static ServerConsoleSink sink;
    return sink;
}

}  // namespace

void SetServerConsoleSink(ServerConsoleSink sink) {
    std::lock_guard lock(ConsoleSinkMutex());
    ConsoleSinkSlot() = std::move(sink);
}

// The sink runs under the lock, so a replaced sink is never called afterwards; it must not print
// through ServerConsolePrint itself.
void ServerConsolePrint(std::string_view text) {
    std::lock_guard lock(ConsoleSinkMutex());
    if (ConsoleSinkSlot()) {
        ConsoleSinkSlot()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// ---- DebugLogFile ---------------------------------------------------------------------------

DebugLogFile::DebugLogFile() = default;

DebugLogFile::~DebugLogFile() { Close(); }

void DebugLogFile::Path(const char* path) {
    if (path == nullptr) {
        ServerConsolePrint("Error: _path is NULL in DebugLogFile::Path(const char* _path)\n");
        return;
    }
    path_ = path;
    hasPath_ = true;
    DetermineCurrentFileName();
}

void DebugLogFile::SetFileRotation(std::int64_t maxBytes, int maxFileNumber) {
    maxSize_ = std::max<std::int64_t>(maxBytes, 0);
    // More than three digits cannot be named; no files at all would make every rotation
    // delete the file just written.
    maxFileNumber_ = std::clamp(maxFileNumber, 1, kMaxFileNumber);
}

bool DebugLogFile::Open(const char* path, bool append, const char* header, bool stamp) {
    if (path == nullptr) {
        ServerConsolePrint("Error: _path is NULL in DebugLogFile::Open(...)\n");
        return false;
    }
    Path(path);
    return Open(append, header, stamp);
}

bool DebugLogFile::Open(bool append, const char* header, bool stamp) {
    append_ = append;
    stamp_ = stamp;
    hasHeader_ = header != nullptr;
    header_ = header != nullptr ? header : "";
    return OpenLow();
}

bool DebugLogFile::OpenLow() {
    if (!hasPath_) {
        ServerConsolePrint("DebugLogFile::OpenLow() path is null\n");
        return false;
    }
    Close();
    std::error_code ec;
    const bool existed = fs::exists(fs::path(path_), ec);
    file_.reset(std::fopen(path_.c_str(), append_ ? "a" : "w"));
    if (!file_) {
        const int err = errno;
        ServerConsolePrint(std::string("DebugLogFile::OpenLow() failed to open file ") +
                           std::strerror(err) + "\n");
        return false;
    }
    if (hasHeader_ && !(existed && append_)) std::fputs(header_.c_str(), file_.get());
    if (stamp_) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char when[64];
        std::strftime(when, sizeof when, "%m/%d/%Y %H:%M:%S", &local);
        std::fprintf(file_.get(), "\n\nStarted:  %s\n", when);
    }
    std::fflush(file_.get());
    return true;
}

void DebugLogFile::Close() { file_.reset(); }

int DebugLogFile::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vprintf(format, args);
    va_end(args);
    return n;
}

int DebugLogFile::vprintf(const char* format, va_list args) {
    if (!enabled_ || !file_ || format == nullptr) return 0;
    va_list probe;
    va_copy(probe, args);
    const int len = std::vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    if (len <= 0) return 0;
    std::string text(static_cast<std::size_t>(len) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(len));
    return Write(text);
}

int DebugLogFile::Write(std::string_view text) {
    if (!enabled_ || !file_) return 0;
    const std::size_t written = std::fwrite(text.data(), 1, text.size(), file_.get());
    std::fflush(file_.get());
    if (maxSize_ != 0) {
        const long pos = std::ftell(file_.get());
        if (pos >= 0 && pos >= maxSize_) IncrementFileName();
    }
    return static_cast<int>(std::min<std::size_t>(written, INT32_MAX));
}

void DebugLogFile::SetFileNumberStr(std::string& path, std::string_view numStr) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart) dot = path.size();
    const std::size_t stemLen = dot - nameStart;
    const std::size_t cut = std::min<std::size_t>(stemLen, 3);
    std::string numbered = path.substr(0, dot - cut);
    numbered.append(numStr);
    numbered.append(".log");
    path = std::move(numbered);
}

bool DebugLogFile::SetFileNumber(std::string& path, int num) const {
    if (num < 0 || num > maxFileNumber_) {
        ServerConsolePrint("Program error: Debug log file extension number is invalid. _num: " +
                           std::to_string(num) + "\n");
        return false;
    }
    char numStr[16];
    std::snprintf(numStr, sizeof numStr, "%03d", num);
    SetFileNumberStr(path, numStr);
    return true;
}

void DebugLogFile::DetermineCurrentFileName() {
    if (!hasPath_) {
        ServerConsolePrint("Error: path is NULL in DebugLogFile::DetermineCurrentFileName()\n");
        return;
    }
    if (maxSize_ == 0) return;
    int newest = -1;
    std::string newestPath;
    fs::file_time_type newestTime{};
    for (int n = firstFileNumber_; n <= maxFileNumber_; ++n) {
        std::string candidate = path_;
        if (!SetFileNumber(candidate, n)) continue;
        std::error_code ec;
        const fs::file_time_type t = fs::last_write_time(fs::path(candidate), ec);
        if (ec) continue;
        // A later number wins a tie.
        if (newest < 0 || t >= newestTime) {
            newest = n;
            newestTime = t;
            newestPath = std::move(candidate);
        }
    }
    if (newest >= 0) {
        path_ = std::move(newestPath);
        curFileNumber_ = newest;
    } else if (curFileNumber_ <= 0 || curFileNumber_ > maxFileNumber_) {
        curFileNumber_ = firstFileNumber_;
        SetFileNumber(path_, curFileNumber_);
    }
}

void DebugLogFile::IncrementFileName() {
    Close();
    curFileNumber_ = curFileNumber_ + 1 > maxFileNumber_ ? 1 : curFileNumber_ + 1;
    SetFileNumber(path_, curFileNumber_);
    ServerConsolePrint("new log name: " + path_ + "\n");
    std::error_code ec;
    if (fs::exists(fs::path(path_), ec)) {
        if (!fs::remove(fs::path(path_), ec) || ec)
            ServerConsolePrint(
                "Error in DebugLogFile::IncrementFileName() DeleteFile failed. path: " + path_ +
                "\n");
    }
    OpenLow();
}

// ---- the server's log -----------------------------------------------------------------------

namespace {

constexpr const char* kLogHeader =
    "Debug Log. (Contents determined by filters set in debug box.)\n";
constexpr const char* kNoDirectory = "empty";

struct ServerLog {
    std::mutex lock;
    std::unique_ptr<DebugLogFile> file = std::make_unique<DebugLogFile>();
    bool open = false;
    std::string directory = kNoDirectory;
};

ServerLog& TheLog() {
    static ServerLog log;
    return log;
}

}  // namespace

int DebugLogFunction(std::string_view text) {
    ServerLog& log = TheLog();
    std::lock_guard guard(log.lock);
    if (!log.open) {
        const std::string path = (fs::path(log.directory) / "debuglog.log").string();
        log.open = log.file->Open(path.c_str(), true, kLogHeader, true);
    }
    if (!log.open) {
        ServerConsolePrint("OtCvDeb DebugLog file was not be opened\n");
        return 0;
    }
    return log.file->Write(text);
}

int DebugLogFunction(const char* text) {
    return DebugLogFunction(text != nullptr ? std::string_view(text) : std::string_view());
}

bool DebugLogSetup(std::string_view directory, std::int64_t fileSizeKB, std::int64_t numFiles) {
    if (directory.empty() || fileSizeKB < 0 || numFiles < 0 || fileSizeKB > INT32_MAX / 1024)
        return false;
    ServerLog& log = TheLog();
    std::lock_guard guard(log.lock);
    log.directory.assign(directory);
    log.file->SetFileRotation(fileSizeKB * 1024,
                              static_cast<int>(std::min<std::int64_t>(numFiles, INT32_MAX)));
    return true;
}

bool DebugLogIsOpen() {
    ServerLog& log = TheLog();
    std::lock_guard guard(log.lock);
    return log.open;
}

std::string DebugLogDirectory() {
    ServerLog& log = TheLog();
    std::lock_guard guard(log.lock);
    return log.directory;
}

std::string DebugLogCurrentPath() {
    ServerLog& log = TheLog();
    std::lock_guard guard(log.lock);
    return log.file->CurrentPath();
}

void DebugLogShutdown() {
    ServerLog& log = TheLog();
    std::lock_guard guard(log.lock);
    log.file = std::make_unique<DebugLogFile>();
    log.open = false;
    log.directory = kNoDirectory;
}
