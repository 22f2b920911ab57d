// The crash dump the debug server left in "dump.tab" beside the program, offered once at the
// next start-up.
//
// The server ends every dump with the 21-character line "@DumpSize: %08X\r\n", whose number
// is the length of the text before it that belongs to the server's last run. Taking the dump
// returns that text and removes the size line, so the same dump is never offered twice.
#pragma once
#include <string>

// The dump from "dump.tab" in the program's directory, as a text in the "default" heap (free it
// with HeapFree), or null when there is none. Any failure (no file, a short file, no size line,
// a size beyond the file, a failed read or cut) returns null and leaves the file as it was.
// A file another process keeps locked for longer than kLastDumpLockWaitMs is not waited for:
// null, `*locked` set (when given), and the file left for the next chance.
char* TakeLastDump(bool* locked = nullptr);
// The same for a dump file of the caller's choice.
char* TakeLastDumpFrom(const std::string& dumpPath, bool* locked = nullptr);

// How long a lock held by another process is waited for: a server appending a dump holds it
// for far less; anything longer is not worth stopping the start-up for.
inline constexpr int kLastDumpLockWaitMs = 250;
