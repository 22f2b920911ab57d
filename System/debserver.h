// The main program's side of the debug-server link: 64-byte records of kinds 256 to 266 with an
// optional text, each answered by a 64-byte reply, and two free-text pipes (console and log).
//
// Until the debug-message server process exists, records and texts go to an in-process sink
// that keeps them for inspection (DebugSink); the sender's interface is final.
#pragma once
#include <cstddef>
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

// Record 259: the server keeps its log files in `directory`, rotated at `fileSizeKB` kilobytes
// and `numFiles` files. A null directory is logged as a program error and sends nothing.
void SetDebugLogFilePath(const char* directory, int numFiles, int fileSizeKB);

// Record 263. Null fields count as empty. With no subject and no body the first four fields
// replace the server's mail settings; otherwise a mail is sent with them overriding the stored
// ones.
void MailRecord(const char* host, const char* recipient, const char* senderAddress,
                const char* senderName, const char* subject, const char* body);
void MailConfigure(const char* host, const char* recipient, const char* senderAddress,
                   const char* senderName);
void MailSend(const char* subject, const char* body);
void MailSendTo(const char* recipient, const char* subject, const char* body);
// The text of record 263: the six fields joined by line feeds, with every body line that is a
// lone full stop made a blank (the mail transport would take it as its end of data).
std::string MailRecordText(const char* host, const char* recipient, const char* senderAddress,
                           const char* senderName, const char* subject, const char* body);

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
    // Forgets the records and texts (not the console geometry).
    static void Clear();
    // Echo console and log text, and the texts of dump requests, to standard error as they
    // arrive (the stand-in console).
    static void SetEcho(bool on);
    // What is kept: the newest texts and records only.
    static constexpr std::size_t kMaxTextBytes = 2u << 20;   // console and log, each
    static constexpr std::size_t kMaxRecords = 4096;
    static constexpr std::size_t kMaxRecordTextBytes = 1u << 20;
};
