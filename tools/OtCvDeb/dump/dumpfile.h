// "dump.tab": every dump of a server run is appended to the file beside the main program,
// followed by the size line "\r\n@DumpSize: %08X\r\n". The number counts every character this
// server run has written to the file before that line, plus the line's own leading CR LF, so the
// file always ends with a 21-character line from which the main program finds the whole output
// of the last run (and then removes the line).
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

class DumpFile {
public:
    static constexpr const char* kFileName = "dump.tab";
    static constexpr std::size_t kSizeLineLength = 21;  // "@DumpSize: XXXXXXXX\r\n"

    // Where failures are reported (the server's debug log by default).
    using Reporter = std::function<void(std::string_view)>;

    DumpFile();
    explicit DumpFile(Reporter report);
    DumpFile(const DumpFile&) = delete;
    DumpFile& operator=(const DumpFile&) = delete;

    // "dump.tab" in the directory of the program path; empty when the path has no directory.
    static std::string DumpPathFor(const std::string& programPath);

    // Appends one dump beside the program: from the second dump of this run on, first
    // "Dump continues below (n):\r\n"; then the text, then the size line. False when the file
    // could not be opened or a write failed (reported; the file is closed).
    bool AppendDump(const std::string& programPath, std::string_view text);
    // The same on a file of the caller's choice.
    bool AppendDumpTo(const std::string& dumpPath, std::string_view text);

    // This run's counters: dumps started and characters written.
    int DumpCount() const;
    std::uint64_t CharsWritten() const;
    // A new run (tests start afresh).
    void Reset();

private:
    mutable std::mutex lock_;
    Reporter report_;
    int dumps_ = 0;
    std::uint64_t chars_ = 0;
};

// The server's dump file (one per process).
DumpFile& ServerDumpFile();
