// The main program's side of the debug-server link: 64-byte records of kinds 256 to 266 with an
// optional text, each answered by a 64-byte reply, and two free-text pipes (console and log).
//
// Until the debug-message server process exists, records and texts go to an in-process sink
// that keeps them for inspection (DebugSink); the sender's interface is final.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum DebRecordKind : std::uint32_t {
    Deb_Identify = 256, Deb_Exit = 257, Deb_ClearConsole = 258, Deb_DebugLog = 259,
    Deb_Console = 260, Deb_FatalDump = 261, Deb_Dump = 262, Deb_Mail = 263, Deb_Header = 264,
    Deb_ProcessMap = 265, Deb_Symbols = 266,
};

struct DebRecord {
    std::uint32_t w[16] = {};
};
static_assert(sizeof(DebRecord) == 64);

// Sends one record with its optional text and waits for the reply, which overwrites the record.
void DebugServerSend(DebRecord* record, const char* text);
void WriteConsolePipe(const char* text);
void WriteLogPipe(const char* text);
void WriteConsoleText(const char* text);
void FlushDebugPipes();

// Set by the core thread once it is ready; the record senders send nothing while it is clear.
bool CoreIsRunning();
void SetCoreRunning(bool running);

// What reached the link while no server runs.
struct DebugSink {
    struct Sent {
        DebRecord record;
        std::string text;
        bool hasText = false;
    };
    static std::vector<Sent> Records();
    static std::string ConsoleText();
    static std::string LogText();
    static void Clear();
    // Echo console and log text to standard error as it arrives (the stand-in console).
    static void SetEcho(bool on);
};
