// The debug-message server's log: "debuglog.log" in the directory that Quill names, continued in
// numbered files (debug001.log, debug002.log, ...) whose numbers cycle through a fixed count once
// a size limit is set. Also the server's console output, which the log and the mailer report to.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Where the server's console texts go. The server installs its console writer; without one
// the texts go to standard output.
using ServerConsoleSink = std::function<void(std::string_view)>;
void SetServerConsoleSink(ServerConsoleSink sink);
void ServerConsolePrint(std::string_view text);

// One rotating log. Not synchronised: the server's log below serialises its writers.
class DebugLogFile {
public:
    static constexpr int kMaxFileNumber = 999;  // three digits in the numbered names

    DebugLogFile();
    ~DebugLogFile();
    DebugLogFile(const DebugLogFile&) = delete;
    DebugLogFile& operator=(const DebugLogFile&) = delete;

    // Takes the path of the log (a copy) and resumes the newest numbered file when rotating.
    void Path(const char* path);
    // The current file's path: the unnumbered name until a numbered file is used.
    const std::string& CurrentPath() const { return path_; }

    // maxBytes 0: no rotation. maxFileNumber is kept within 1 to 999.
    void SetFileRotation(std::int64_t maxBytes, int maxFileNumber);

    bool Open(const char* path, bool append, const char* header, bool stamp);
    bool Open(bool append, const char* header, bool stamp);
    bool OpenLow();
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // Write and rotate; the number of characters written, 0 while disabled or closed.
    int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int vprintf(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    int Write(std::string_view text);

    // The number text takes the place of the last three characters of the file name's stem;
    // the extension becomes ".log".
    static void SetFileNumberStr(std::string& path, std::string_view numStr);
    // Numbers 0 to the maximum file number; any other is reported and leaves the path as is.
    bool SetFileNumber(std::string& path, int num) const;

    void DetermineCurrentFileName();
    void IncrementFileName();

    int CurrentFileNumber() const { return curFileNumber_; }
    int MaxFileNumber() const { return maxFileNumber_; }
    std::int64_t MaxSize() const { return maxSize_; }
    void SetEnabled(bool on) { enabled_ = on; }
    bool IsEnabled() const { return enabled_; }

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    std::string path_;
    bool hasPath_ = false;
    std::unique_ptr<std::FILE, FileCloser> file_;
    bool enabled_ = true;
    std::string header_;
    bool hasHeader_ = false;
    bool append_ = false;
    bool stamp_ = false;
    std::int64_t maxSize_ = 0;
    int maxFileNumber_ = kMaxFileNumber;
    int curFileNumber_ = 1;
    int firstFileNumber_ = 1;
};

// The server's log. Every entry takes one lock, so the log-pipe reader and a dump may write at
// the same time.

// Writes one log text unchanged (never as a format), opening "debuglog.log" in the log directory
// on first use. The number of characters written, 0 when the log could not be opened.
int DebugLogFunction(std::string_view text);
int DebugLogFunction(const char* text);

// Record 259: the log directory and the rotation (fileSizeKB kilobytes, numFiles files). Refused
// (false, nothing changed) for an empty directory, a negative number or a size whose byte count
// does not fit a signed 32-bit number. The file already open stays; only its rotation changes.
bool DebugLogSetup(std::string_view directory, std::int64_t fileSizeKB, std::int64_t numFiles);

// The log's state, for the server and its tests.
bool DebugLogIsOpen();
std::string DebugLogDirectory();
std::string DebugLogCurrentPath();
// Closes the log and forgets its directory and rotation (server end; tests start afresh).
void DebugLogShutdown();
