#include "tools/OtCvDeb/server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "System/debserver.h"
#include "platform/kernel/fdio.h"
#include "platform/kernel/dynlib.h"
#include "tools/OtCvDeb/debuglogfile.h"
#include "tools/OtCvDeb/dump/crashdump.h"
#include "tools/OtCvDeb/dump/dumpfile.h"
#include "tools/OtCvDeb/dump/symbols.h"
#include "tools/OtCvDeb/mailer.h"

namespace {

// A text longer than this in a record is taken as a broken link rather than read.
constexpr std::uint32_t kMaxRecordText = 64u << 20;
constexpr std::size_t kPieceBytes = 128;

// ---- process-wide state ---------------------------------------------------------------------

struct Placement {
    std::uint32_t columns = 80;
    std::uint32_t rows = 1000;
    // At the right edge of the screen; there is no screen to measure, so its width is 0.
    std::int32_t left = 0, top = 0, right = 320, bottom = 240;
    bool placed = false;
};

struct ServerState {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    DebServerArgs args;
    std::atomic<bool> running{false};
    std::atomic<bool> shown{false};

    std::mutex lock;  // everything below
    std::string programPath;
    std::uint32_t consoleWindow = 0;
    std::uint32_t coreThread = 0;
    bool debuggerPresent = false;
    Placement placement;
    std::string dumpHeader;
    std::uint32_t processMap[16] = {};  // record 265 as received (word 0 unused)
    bool haveProcessMap = false;
};

ServerState& State() {
    static ServerState& state = *new ServerState;  // threads outlive the end of main
    return state;
}

// ---- console ----------------------------------------------------------------------------------

std::mutex consoleLock;
int consoleFd = 2;

void ConsoleOut(std::string_view text) {
    std::lock_guard guard(consoleLock);
    platform::WriteAll(consoleFd, text.data(), text.size());
}

bool IsNullDevice(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return true;
    return S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
}

// The console is the terminal (or whatever the main program's standard error is); without one
// the text goes to a file beside the server.
bool OpenConsole() {
    for (int fd : {2, 1}) {
        if (fcntl(fd, F_GETFD) != -1 && !IsNullDevice(fd)) {
            consoleFd = fd;
            return true;
        }
    }
    const std::string path = platform::ProgramDirectory() + "OtCvDeb.log";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    consoleFd = fd;
    return true;
}

// ---- text pipes -------------------------------------------------------------------------------

struct TextPipe {
    int fd = -1;
    bool log = false;
    std::mutex lock;  // a piece is read and written out under it, so a drain sees all or none
    bool closed = false;
    std::string rest;  // the start of an address cut by the end of the last piece
};

TextPipe consolePipe;
TextPipe logPipe;

bool Readable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR) continue;
        return r > 0 && p.revents != 0;
    }
}

void PrintPiece(TextPipe& pipe, std::string_view piece) {
    ShowConsole();
    SymbolTable& symbols = ServerSymbols();
    std::string out;
    {
        // The table stays fixed while the text is turned into names.
        std::lock_guard symbolGuard(symbols.SymbolLock());
        if (!symbols.Loaded() && pipe.rest.empty()) {
            out.assign(piece);
        } else {
            std::string text = std::move(pipe.rest);
            pipe.rest.clear();
            text.append(piece);
            const std::size_t cut = SymbolTable::PendingAddressStart(text);
            if (cut != std::string::npos && symbols.Loaded() && Readable(pipe.fd, 0)) {
                pipe.rest = text.substr(cut);
                text.resize(cut);
            }
            out = symbols.SymboliseText(text);
        }
    }
    ConsoleOut(out);  // shown above: a hide arriving meanwhile must not swallow it
    if (pipe.log && DebugLogFunction(out) == 0)
        ConsoleWrite("ERROR printing to debuglog file in PipeHandlerErr()");
}

// Reads and prints one piece; false once the pipe has ended. Caller holds pipe.lock.
bool ReadPieceLocked(TextPipe& pipe) {
    if (pipe.closed) return false;
    if (!Readable(pipe.fd, 0)) return true;
    char buffer[kPieceBytes];
    const ssize_t n = ::read(pipe.fd, buffer, sizeof buffer);
    if (n > 0) {
        PrintPiece(pipe, std::string_view(buffer, static_cast<std::size_t>(n)));
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n < 0) {
        ShowConsole();
        ConsoleWrite(std::string("PipeRead failure: ") + std::strerror(errno) + "\n");
    }
    pipe.closed = true;
    return false;
}

void PipeReaderThread(TextPipe* pipe) {
    for (;;) {
        Readable(pipe->fd, -1);
        std::lock_guard guard(pipe->lock);
        if (!ReadPieceLocked(*pipe)) return;
    }
}

// Prints what is waiting in the pipe now (and notes its end once the writer is gone); what
// arrives meanwhile is left to the reader, so a busy writer cannot hold the caller here.
void DrainPipe(TextPipe& pipe) {
    std::lock_guard guard(pipe.lock);
    int waiting = 0;
    if (::ioctl(pipe.fd, FIONREAD, &waiting) != 0 || waiting < 0) waiting = 0;
    std::size_t pieces = static_cast<std::size_t>(waiting) / kPieceBytes + 2;
    while (pieces-- > 0 && !pipe.closed && Readable(pipe.fd, 0)) ReadPieceLocked(pipe);
}

void DrainTextPipes() {
    DrainPipe(consolePipe);
    DrainPipe(logPipe);
}

// ---- end of the server --------------------------------------------------------------------------

std::atomic<bool> ending{false};

[[noreturn]] void EndServer(int code) {
    if (ending.exchange(true)) {
        for (;;) pause();  // the other ending thread ends the process
    }
    DrainTextPipes();
    DebugLogShutdown();  // closes (and so flushes) the log file
    _exit(code);
}

// ---- records ----------------------------------------------------------------------------------

// The text that follows a record (word 2 gives its length); none when it cannot be read.
std::optional<std::string> ReadRecordText(const DebRecord& record) {
    const std::uint32_t length = record.w[2];
    if (length > kMaxRecordText) return std::nullopt;
    std::string text(length, '\0');
    if (length > 0 && platform::ReadExact(State().args.commandRead, text.data(), length) != 1)
        return std::nullopt;
    return text;
}

void PlaceConsole(const DebRecord& record) {
    ServerState& s = State();
    std::lock_guard guard(s.lock);
    const std::uint32_t columns = record.w[2] & 0xFFFFu;
    const std::uint32_t rows = record.w[3] & 0xFFFFu;
    // A buffer without columns or rows cannot be set, and then the window is not placed.
    if (columns == 0 || rows == 0) return;
    Placement& p = s.placement;
    p.columns = columns;
    p.rows = rows;
    p.left = static_cast<std::int32_t>(record.w[4]);
    p.top = static_cast<std::int32_t>(record.w[5]);
    p.right = static_cast<std::int32_t>(record.w[4] + record.w[6]);
    p.bottom = static_cast<std::int32_t>(record.w[5] + record.w[7]);
    p.placed = true;
}

void QueryConsole(DebRecord& record) {
    ServerState& s = State();
    std::lock_guard guard(s.lock);
    const Placement& p = s.placement;
    record.w[2] = p.columns;
    record.w[3] = p.rows;
    record.w[4] = static_cast<std::uint32_t>(p.left);
    record.w[5] = static_cast<std::uint32_t>(p.top);
    record.w[6] = static_cast<std::uint32_t>(p.right - p.left);
    record.w[7] = static_cast<std::uint32_t>(p.bottom - p.top);
}

// ---- threads of the server --------------------------------------------------------------------

void ProcessWatchThread() {
    ServerState& s = State();
    const int pid = s.args.quillPid;
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidFd >= 0) {
        Readable(pidFd, -1);
        ::close(pidFd);
    } else {
        while (::kill(pid, 0) == 0 || errno == EPERM)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Whatever the program wrote last comes before the notice.
    DrainTextPipes();
    ShowConsole();
    ConsoleWrite("Process terminated\n");
    bool debugger = false;
    {
        std::lock_guard guard(s.lock);
        debugger = s.debuggerPresent;
    }
    if (debugger) EndServer(0);
    s.running.store(false);
    for (;;) pause();
}

// Ctrl+C dumps; Ctrl+\ (the nearest to Ctrl+Break) dumps while serving and ends the server; a
// hang-up of the terminal only hides the console while serving.
void SignalThread(sigset_t set) {
    ServerState& s = State();
    for (;;) {
        int sig = 0;
        if (sigwait(&set, &sig) != 0) continue;
        if (sig == SIGINT) {
            AutoDump(nullptr);
        } else if (sig == SIGQUIT) {
            if (s.running.load()) AutoDump(nullptr);
            EndServer(0);
        } else if (sig == SIGHUP) {
            if (!s.running.load()) EndServer(0);
            HideConsole();
        }
    }
}

// The command pipe has ended: the program is gone (the watch says so) or dropped the link.
void CommandPipeEnded() {
    ServerState& s = State();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (s.running.load() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (s.running.exchange(false)) ConsoleWrite("PipeRead failure\n");
}

[[noreturn]] void RecordLoop() {
    ServerState& s = State();
    for (;;) {
        DebRecord record;
        const int got = platform::ReadExact(s.args.commandRead, &record, sizeof record);
        if (got != 1) {
            CommandPipeEnded();
        } else {
            if (!DebDebug(record)) ConsoleWrite("DebDebug failure\n");
            // The program goes on once answered: what it wrote before must be out by then.
            if (!s.running.load()) DrainTextPipes();
            if (!platform::WriteAll(s.args.replyWrite, &record, sizeof record))
                ConsoleWrite("PipeWrite failure\n");
        }
        if (!s.running.load()) {
            ShowConsole();
            EndServer(0);
        }
    }
}

}  // namespace

// ---- interfaces ----------------------------------------------------------------------------------

std::optional<DebServerArgs> ParseDebServerArgs(int argc, const char* const* argv) {
    if (argc != 7 || argv == nullptr) return std::nullopt;
    unsigned int words[6] = {};
    for (int i = 0; i < 6; ++i) {
        if (argv[i + 1] == nullptr || std::sscanf(argv[i + 1], "%X", &words[i]) != 1)
            return std::nullopt;
    }
    if (words[0] != kDebServerVersion) return std::nullopt;
    DebServerArgs args;
    args.version = words[0];
    args.quillPid = static_cast<int>(words[1]);
    args.commandRead = static_cast<int>(words[2]);
    args.replyWrite = static_cast<int>(words[3]);
    args.consoleRead = static_cast<int>(words[4]);
    args.logRead = static_cast<int>(words[5]);
    return args;
}

void ShowConsole() { State().shown.store(true); }

void HideConsole() { State().shown.store(false); }

void ConsoleWrite(std::string_view text) {
    if (State().shown.load()) ConsoleOut(text);
}

void ReadMapFile() {
    ServerState& s = State();
    std::string programPath;
    std::uint32_t baseRegistration = 0;
    {
        std::lock_guard guard(s.lock);
        programPath = s.programPath;
        baseRegistration = s.processMap[crashdump::ProcessMap::kBaseRegistration];
    }
    if (!ServerSymbols().ReadMapFile(programPath, baseRegistration))
        ConsoleWrite("No symbols loaded from " + SymbolTable::MapPathFor(programPath) + "\n");
}

void ReleaseSymbols() { ServerSymbols().ReleaseSymbols(); }

void ResetDumpCounters() { ServerDumpFile().Reset(); }

bool AppendDumpTo(const std::string& path, std::string_view text) {
    return ServerDumpFile().AppendDumpTo(path, text);
}

void AutoDump(const char* message) {
    ServerState& s = State();
    // What the program wrote before it asked for the dump comes first.
    DrainTextPipes();
    crashdump::DumpTarget target;
    target.pid = s.args.quillPid;
    {
        std::lock_guard guard(s.lock);
        target.coreThreadId = static_cast<int>(s.coreThread);
        target.programPath = s.programPath;
        if (!s.dumpHeader.empty()) target.header = s.dumpHeader;
        if (s.haveProcessMap)
            target.processMap = crashdump::ProcessMap::FromRecordWords(s.processMap);
    }
    crashdump::DumpSinks sinks;
    sinks.showConsole = &ShowConsole;
    sinks.console = &ConsoleWrite;
    crashdump::DumpOptions options;
    options.serverStart = s.start;
    // A dump names its routines even when no heap dump has loaded the map.
    SymbolTable& symbols = ServerSymbols();
    std::lock_guard symbolGuard(symbols.SymbolLock());
    const bool loadedHere =
        !symbols.Loaded() && target.processMap &&
        symbols.ReadMapFile(target.programPath,
                            target.processMap->w[crashdump::ProcessMap::kBaseRegistration]);
    crashdump::AutoDump(message, target, symbols, ServerDumpFile(), sinks, options);
    if (loadedHere) symbols.ReleaseSymbols();
}

bool DebDebug(DebRecord& record) {
    ServerState& s = State();
    switch (record.w[0]) {
    case Deb_Identify: {
        s.running.store(true);
        const auto path = ReadRecordText(record);
        if (!path) return false;
        std::lock_guard guard(s.lock);
        s.programPath = *path;
        s.consoleWindow = record.w[3];
        // Word 4, the program's instance, is of no use here.
        s.coreThread = record.w[5];
        s.debuggerPresent = record.w[6] != 0;
        return true;
    }
    case Deb_Exit: s.running.store(false); return true;
    case Deb_ClearConsole:
        // The terminal is shared with the program: it is not wiped, only marked hidden.
        HideConsole();
        return true;
    case Deb_DebugLog: {
        if (record.w[2] == 0) return false;
        const auto directory = ReadRecordText(record);
        if (!directory) {
            ConsoleWrite("Error in OtCvDeb !PipeRead(buf, xact)");
            return false;
        }
        return DebugLogSetup(*directory, static_cast<std::int32_t>(record.w[3]),
                             static_cast<std::int32_t>(record.w[4]));
    }
    case Deb_Console:
        if (record.w[1] != 0)
            PlaceConsole(record);
        else
            QueryConsole(record);
        return true;
    case Deb_FatalDump: {
        const auto message = ReadRecordText(record);
        if (!message) return false;
        ShowConsole();
        AutoDump(message->c_str());
        s.running.store(false);
        // No reply: the program sees its reply pipe end and exits with 255 itself.
        EndServer(0);
    }
    case Deb_Dump: {
        const auto message = ReadRecordText(record);
        if (!message) return false;
        ShowConsole();
        AutoDump(message->c_str());
        return true;
    }
    case Deb_Mail: {
        const auto text = ReadRecordText(record);
        if (!text) return false;
        MailRecordHandler(*text);
        return true;
    }
    case Deb_Header: {
        const auto text = ReadRecordText(record);
        if (!text) return false;
        std::lock_guard guard(s.lock);
        s.dumpHeader = *text;
        return true;
    }
    case Deb_ProcessMap: {
        std::lock_guard guard(s.lock);
        for (int i = 1; i < 16; ++i) s.processMap[i] = record.w[i];
        s.haveProcessMap = true;
        return true;
    }
    case Deb_Symbols:
        if ((record.w[1] & 0xFFu) != 0)
            ReadMapFile();
        else
            ReleaseSymbols();
        return true;
    default: return false;
    }
}

int DebServerMain(int argc, char** argv) {
    ServerState& s = State();
    s.start = std::chrono::steady_clock::now();
    const auto args = ParseDebServerArgs(argc, argv);
    if (!args) {
        std::fprintf(stderr, "Failed: %s\n", argc > 0 && argv[0] ? argv[0] : "");
        return 255;
    }
    s.args = *args;
    consolePipe.fd = args->consoleRead;
    logPipe.fd = args->logRead;
    logPipe.log = true;

    // The program may have gone while we write: a failed write must not end the server.
    ::signal(SIGPIPE, SIG_IGN);
    if (!OpenConsole()) {
        std::fputs("CreateFile failure\n", stderr);
        return 255;
    }
    // The program ignores Ctrl+C and its children inherit that: take it back, on a thread of
    // its own.
    sigset_t controls;
    sigemptyset(&controls);
    sigaddset(&controls, SIGINT);
    sigaddset(&controls, SIGQUIT);
    sigaddset(&controls, SIGHUP);
    ::signal(SIGINT, SIG_DFL);
    if (pthread_sigmask(SIG_BLOCK, &controls, nullptr) != 0) {
        std::fputs("SetConsoleCtrlHandler failure\n", stderr);
        return 255;
    }
    try {
        std::thread(SignalThread, controls).detach();
    } catch (const std::system_error&) {
        std::fputs("SetConsoleCtrlHandler failure\n", stderr);
        return 255;
    }
    SetServerConsoleSink([](std::string_view text) { ConsoleWrite(text); });

    try {
        std::thread(PipeReaderThread, &consolePipe).detach();
        std::thread(PipeReaderThread, &logPipe).detach();
        std::thread(ProcessWatchThread).detach();
    } catch (const std::system_error&) {
        ShowConsole();
        ConsoleWrite("CreateThread failure\n");
        _exit(5);
    }
    RecordLoop();
}
