// The program's own rotating text logs (host link, robot, tip qualification, vision): numbered
// files "stem.001", "stem.002", ... that move on to the next number at a size limit, wrap to 1
// after the highest number, and continue in the most recently written file at start-up. Every
// entry is also passed to the debug log under the log's debug type.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "System/debug.h"
#include "System/filename.h"

class LogFile {
public:
    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // A size limit of 0 turns rotation off.
    void SetRotation(std::uint32_t sizeLimit, int highestNumber);
    void SetFileName(const FileName& name);
    void Open(const FileName& name, bool append, const char* header, bool startStamp);
    void SetOptions(bool append, const char* header, bool startStamp);
    void OpenFile();
    void Close();
    bool IsClosed() const { return stream_ == nullptr; }

    // While disabled, entries only reach the debug log.
    void SetEnabled(bool on) { enabled_ = on; }
    bool IsEnabled() const { return enabled_; }
    void SetDebugType(DebugType type) { debugType_ = type; }
    DebugType GetDebugType() const { return debugType_; }

    int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int vprintf(const char* format, va_list args);

    const FileName& Name() const { return name_; }
    int CurrentNumber() const { return currentNumber_; }

private:
    struct CloseFile {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    void DetermineCurrentFileName();
    void IncrementFileName();

    FileName name_;
    std::unique_ptr<std::FILE, CloseFile> stream_;
    bool enabled_ = true;
    DebugType debugType_ = dtNever;
    std::optional<std::string> header_;
    bool append_ = true;
    bool startStamp_ = false;
    std::uint32_t sizeLimit_ = 0;
    int highestNumber_ = 999;
    int currentNumber_ = 1;
};
