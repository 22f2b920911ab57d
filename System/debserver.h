// The main program's side of the debug-server link: 64-byte records of kinds 256 to 266 with an
// optional text, each answered by a 64-byte reply, and two free-text pipes (console and log).
//
// StartDebugServer starts the debug-message server "OtCvDeb" from the program's directory and
// joins it by four pipes (command, reply, console text, log text). While no server was started
// (the runtime's test programs), and after the server has ended, records and texts go to an
// in-process sink that keeps them for inspection (DebugSink).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum DebRecordKind : std::uint32_t {
    Deb_Identify = 256,
    Deb_Exit = 257,
    Deb_ClearConsole = 258,
    Deb_DebugLog = 259,
    Deb_Console = 260,
    Deb_FatalDump = 261,
    Deb_Dump = 262,
    Deb_Mail = 263,
    Deb_Header = 264,
    Deb_ProcessMap = 265,
    Deb_Symbols = 266,
};

struct DebRecord {
    std::uint32_t w[16] = {};
};
static_assert(sizeof(DebRecord) == 64);

// Starts the server beside the program, sends the identification record and starts the named
// debug pipe. Any failure to start it is fatal ("sysman error").
void StartDebugServer();
// The same with the server looked up beside `programPath`, which record 256 also carries; no
// named pipe (for test drivers).
void StartDebugServerFrom(const std::string& programPath);
// Whether the program starts the server at its entry: the main program does, the runtime's test
// programs keep the in-memory sink.
bool DebugServerWanted();
// True from the server's start until its exit record was answered or the link broke.
bool DebugServerRunning();
// The server's process id (-1 before it was started).
int DebugServerProcessId();

// The protocol version on the server's command line.
inline constexpr std::uint32_t kDebugServerVersion = 5;
// The server's command line as separate words: the server's path (the directory of
// `programPath` and "OtCvDeb"), then the version, the program's process id and the four
// descriptors the server inherits, each as exactly eight upper-case hexadecimal digits.
// A program path of 252 characters or more, or one without a directory, is fatal
// ("sysman error").
std::vector<std::string> DebugServerCommandLine(const std::string& programPath,
                                                std::uint32_t processId, int commandRead,
                                                int replyWrite, int consoleRead, int logRead);

// Sends one record with its optional text and waits for the reply, which overwrites the record.
// Only records of the kinds that carry a text send one; word 2 is set to its length. Record 261
// has no reply: the server ends after its dump, and the program then exits with 255.
// A server found gone while the program runs (a write into its pipe fails, its reply pipe ends;
// also on the text pipes) is named on standard error and started once more, identified and
// given the log, mail and console settings the lost one had; the record or text goes to it. A
// second loss, a failed restart, or a loss found by the exit record (257) leaves the program
// going on with the in-memory sink.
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
    static constexpr std::size_t kMaxTextBytes = 2u << 20;  // console and log, each
    static constexpr std::size_t kMaxRecords = 4096;
    static constexpr std::size_t kMaxRecordTextBytes = 1u << 20;
};
