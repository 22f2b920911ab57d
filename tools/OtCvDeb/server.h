// The debug-message server: serves the records of the main program's link (command and reply
// pipes), copies the console and log text pipes to its console (the log text also into the
// rotating debug log), watches the main program's process and writes dumps.
//
// Command line: OtCvDeb <version> <pid> <command read> <reply write> <console read> <log read>,
// each word a hexadecimal number; the version must be 5. The descriptors are inherited.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct DebRecord;

inline constexpr std::uint32_t kDebServerVersion = 5;

struct DebServerArgs {
    std::uint32_t version = 0;
    int quillPid = 0;
    int commandRead = -1;
    int replyWrite = -1;
    int consoleRead = -1;
    int logRead = -1;
};

// The six words after the program name, each read as hexadecimal; none when the count is not
// six, a word does not scan or the version is not 5.
std::optional<DebServerArgs> ParseDebServerArgs(int argc, const char* const* argv);

// The whole server: start-up, threads, record loop. Returns the exit code (255 for a bad command
// line, 5 when a thread cannot be started, 0 at the end of the link).
int DebServerMain(int argc, char** argv);

// Handles one record (the text, if any, is read from the command pipe first). True when handled.
bool DebDebug(DebRecord& record);

// Writes a dump with an optional fatal message: to the console, to the end of "dump.tab" beside
// the program path of record 256, and to the debug log.
void AutoDump(const char* message);

// The dump file's tail logic, on its own for tests: appends `text` to the file at `path`,
// preceded by "Dump continues below (n):" from the second dump of this server run, followed by
// the size line. False when the file could not be opened or written.
bool AppendDumpTo(const std::string& path, std::string_view text);
// Forgets the dump counters of this run (tests start afresh).
void ResetDumpCounters();

// Symbols of the program's map file: not read yet; both say so on the console.
void ReadMapFile();
void ReleaseSymbols();

// The console (the terminal shared with the main program, or a log file when there is none).
void ShowConsole();
void HideConsole();
// Writes only while the console is shown.
void ConsoleWrite(std::string_view text);
