#include "System/logfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "System/filespec.h"

namespace {

bool HostFileExists(const std::string& host) {
    struct stat st {};
    return !host.empty() && stat(host.c_str(), &st) == 0;
}

bool AllDigits(const char* text) {
    if (text[0] == '\0') return false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (std::strchr("0123456789", *p) == nullptr) return false;
    }
    return true;
}

bool NotOlder(const timespec& a, const timespec& b) {
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

}  // namespace

LogFile::~LogFile() { Close(); }

void LogFile::SetRotation(std::uint32_t sizeLimit, int highestNumber) {
    sizeLimit_ = sizeLimit;
    highestNumber_ = highestNumber;
    if (name_.IsValid()) DetermineCurrentFileName();
}

void LogFile::SetFileName(const FileName& name) {
    name_ = name;
    DetermineCurrentFileName();
}

void LogFile::Open(const FileName& name, bool append, const char* header, bool startStamp) {
    SetFileName(name);
    SetOptions(append, header, startStamp);
}

void LogFile::SetOptions(bool append, const char* header, bool startStamp) {
    append_ = append;
    startStamp_ = startStamp;
    header_.reset();
    if (header != nullptr) header_ = header;
    OpenFile();
}

void LogFile::Close() { stream_.reset(); }

void LogFile::DetermineCurrentFileName() {
    if (sizeLimit_ == 0) return;
    name_.SetExt("*");
    Debug(dtNever, "search for %s\n", name_.FullPath());

    // The numbered files of the stem; the most recently written one wins, and among equal times
    // the last one found. The search's stamps have two-second steps, so the host's own times
    // decide: rotations within the same two seconds must still tell their files apart.
    FileBase chosen;
    bool found = false;
    timespec newest{};
    file_iter files(FileSpec(name_), 0);
    for (files.Next(); files.Valid(); files.Next()) {
        const FileName& file = files.Current();
        if (!AllDigits(file.File().Ext())) continue;
        Debug(dtNever, "checking %s %x\n", file.FullPath(), files.WriteTime());
        struct stat st {};
        const std::string host = file.HostPath();
        if (host.empty() || stat(host.c_str(), &st) != 0) continue;  // gone meanwhile
        const timespec written = st.st_mtim;
        if (!found || NotOlder(written, newest)) {
            found = true;
            chosen = file.File();
            newest = written;
            Debug(dtNever, "newest %s\n", file.FullPath());
        }
    }
    if (found) name_.SetFile(chosen);

    currentNumber_ = found ? std::atoi(chosen.Ext()) : 0;
    if (currentNumber_ == 0 || currentNumber_ > highestNumber_) {
        Debug(dtNever, "Forcing logfile to 1\n");
        currentNumber_ = 1;
        name_.SetExt("001");
    }
    Debug(dtNever, "current log name %s\n", name_.FullPath());
}

void LogFile::OpenFile() {
    Close();
    if (name_.IsEmpty() || !name_.IsValid()) return;
    Debug(dtNever, "opening %s\n", name_.FullPath());
    const std::string host = name_.HostPath();
    const bool existed = HostFileExists(host);
    stream_.reset(host.empty() ? nullptr : std::fopen(host.c_str(), append_ ? "ab" : "wb"));
    if (!stream_) return;
    if (header_ && !(existed && append_)) std::fputs(header_->c_str(), stream_.get());
    if (startStamp_) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::fprintf(stream_.get(), "\nStarted: %02u/%02u/%04u %02u:%02u:%02u\r\n",
                     static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday),
                     static_cast<unsigned>(local.tm_year + 1900),
                     static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
                     static_cast<unsigned>(local.tm_sec));
    }
    std::fflush(stream_.get());
}

int LogFile::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vprintf(format, args);
    va_end(args);
    return n;
}

int LogFile::vprintf(const char* format, va_list args) {
    va_list forDebug;
    va_copy(forDebug, args);
    DebugOutput(debugType_, format, forDebug);
    va_end(forDebug);

    int n = 0;
    if (enabled_ && stream_) {
        n = std::vfprintf(stream_.get(), format, args);
        std::fflush(stream_.get());
    }
    if (sizeLimit_ != 0 && stream_) {
        const long position = std::ftell(stream_.get());
        if (position >= 0) {
            Debug(dtNever, "file size %d >= %d\n", static_cast<int>(position),
                  static_cast<int>(sizeLimit_));
            if (static_cast<unsigned long>(position) >= sizeLimit_) IncrementFileName();
        }
    }
    return n;
}

void LogFile::IncrementFileName() {
    Close();
    currentNumber_ = currentNumber_ < highestNumber_ ? currentNumber_ + 1 : 1;
    char ext[16];
    std::snprintf(ext, sizeof ext, "%03d", currentNumber_);
    name_.SetExt(ext);
    Debug(dtNever, "new log name %s\n", name_.FullPath());
    const std::string host = name_.HostPath();
    if (HostFileExists(host)) {
        Debug(dtNever, "deleting existing file\n");
        unlink(host.c_str());
    }
    OpenFile();
}
