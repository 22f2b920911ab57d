#include "System/debserver.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

#include "System/debug.h"
#include "System/debugpipe.h"
#include "System/fatal.h"
#include "System/sysman.h"
#include "platform/kernel/fdio.h"
#include "platform/kernel/dynlib.h"
#include "platform/kernel/thread.h"

namespace {

// Stands in for the debug-message server until it exists: keeps what the link carries and
// answers every record the way the server would (the record unchanged, or the console geometry
// for a query).
class Sink {
public:
    void Exchange(DebRecord& record, const char* text, std::size_t length) {
        std::lock_guard link(linkMutex_);
        Keep(record, text, length);
        if (record.w[0] == Deb_Console) {
            if (record.w[1] == 1) {
                // The server applies the buffer size as 16-bit values.
                columns_ = record.w[2] & 0xFFFFu;
                rows_ = record.w[3] & 0xFFFFu;
                for (int i = 0; i < 4; ++i) rect_[i] = record.w[4 + i];
            } else {
                record.w[2] = columns_;
                record.w[3] = rows_;
                for (int i = 0; i < 4; ++i) record.w[4 + i] = rect_[i];
            }
        }
    }

    void Text(std::string& into, const char* text, std::size_t length) {
        std::lock_guard lock(dataMutex_);
        Append(into, text, length);
        if (echo_) std::fwrite(text, 1, length, stderr);
    }

    std::string& Console() { return console_; }
    std::string& Log() { return log_; }
    std::mutex& DataMutex() { return dataMutex_; }
    const std::deque<DebugSink::Sent>& Records() const { return records_; }

    void Clear() {
        std::lock_guard lock(dataMutex_);
        records_.clear();
        recordTextBytes_ = 0;
        console_.clear();
        log_.clear();
    }

    void SetEcho(bool on) {
        std::lock_guard lock(dataMutex_);
        echo_ = on;
    }
    bool Echo() {
        std::lock_guard lock(dataMutex_);
        return echo_;
    }

private:
    static void Append(std::string& into, const char* text, std::size_t length) {
        const std::size_t cap = DebugSink::kMaxTextBytes;
        if (length >= cap) {
            into.assign(text + (length - cap / 2), cap / 2);
            return;
        }
        if (into.size() + length > cap) {
            // Drop the oldest quarter at a time so that a full buffer is not shifted per write.
            const std::size_t target = cap - cap / 4;
            const std::size_t keep = target > length ? target - length : 0;
            into.erase(0, into.size() > keep ? into.size() - keep : 0);
        }
        into.append(text, length);
    }

    void Keep(const DebRecord& record, const char* text, std::size_t length) {
        std::lock_guard lock(dataMutex_);
        DebugSink::Sent sent;
        sent.record = record;
        if (text != nullptr) {
            sent.hasText = true;
            sent.text.assign(text, length);
        }
        recordTextBytes_ += sent.text.size();
        records_.push_back(std::move(sent));
        while (!records_.empty() && (records_.size() > DebugSink::kMaxRecords ||
                                     recordTextBytes_ > DebugSink::kMaxRecordTextBytes)) {
            recordTextBytes_ -= records_.front().text.size();
            records_.pop_front();
        }
        if (echo_ && text != nullptr && (record.w[0] == Deb_Dump || record.w[0] == Deb_FatalDump)) {
            std::fprintf(stderr, "%s: %.*s\n", record.w[0] == Deb_FatalDump ? "Fatal dump" : "Dump",
                         static_cast<int>(length), text);
        }
    }

    std::mutex linkMutex_;  // one record exchange at a time
    std::mutex dataMutex_;  // what is kept
    std::deque<DebugSink::Sent> records_;
    std::size_t recordTextBytes_ = 0;
    std::string console_;
    std::string log_;
    bool echo_ = false;
    std::uint32_t columns_ = 80;
    std::uint32_t rows_ = 50;
    std::uint32_t rect_[4] = {};
};

// Never destroyed: Debug is called from static destructors and exit paths.
Sink& TheSink() {
    static Sink& sink = *new Sink;
    return sink;
}

std::atomic<bool> coreRunning{false};
std::atomic<bool> sinkNoted{false};

constexpr const char* kSysmanError = "sysman error";
constexpr const char* kServerName = "OtCvDeb";

// A record the server keeps as a setting, sent again to a server started in place of a lost one.
struct KeptRecord {
    DebRecord record;
    std::string text;
};
enum KeptSlot { kKeptLogPath, kKeptMail, kKeptConsole, kKeptSlots };

// The link to the running server. Its descriptors stay open once made: a text writer on another
// thread may still hold one when the link ends. A server started in place of a lost one takes
// over the same descriptor numbers.
struct Link {
    std::mutex mutex;  // one exchange (record, text, reply) or server replacement at a time
    std::atomic<bool> up{false};
    int command = -1;  // write ends ...
    int console = -1;
    int log = -1;
    int reply = -1;  // ... and the read end
    std::atomic<pid_t> server{-1};
    std::string program;                  // the path the server was started for
    bool replaced = false;                // a lost server is started again once only
    std::atomic<unsigned> generation{0};  // counts the servers lost
    std::array<std::optional<KeptRecord>, kKeptSlots> kept;
};

Link& TheLink() {
    static Link& link = *new Link;
    return link;
}

bool CarriesText(std::uint32_t kind) {
    switch (kind) {
    case Deb_Identify:
    case Deb_DebugLog:
    case Deb_FatalDump:
    case Deb_Dump:
    case Deb_Mail:
    case Deb_Header: return true;
    default: return false;
    }
}

// A write to a pipe whose reader has gone fails instead of raising SIGPIPE; only the calling
// thread's signal mask is touched, so the process keeps its default disposition.
bool WritePipe(int fd, const void* data, std::size_t length) {
    sigset_t pipeSignal;
    sigset_t old;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    const bool ok = platform::WriteAll(fd, data, length);
    const int error = errno;
    if (!ok && error == EPIPE && !sigismember(&old, SIGPIPE)) {
        const timespec none{};
        sigtimedwait(&pipeSignal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return ok;
}

bool ReadAll(int fd, void* data, std::size_t length) {
    char* p = static_cast<char*>(data);
    while (length > 0) {
        const ssize_t n = ::read(fd, p, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

// From here on the sink takes what the link would have carried.
void DropLink() { TheLink().up.store(false); }

// One record, its text and the reply over the link; false when the server is gone (a write into
// its pipe fails or its reply pipe ends). Called with the link's mutex held.
bool Exchange(Link& link, DebRecord& record, const char* text) {
    const bool withText = CarriesText(record.w[0]);
    const std::size_t length = withText && text != nullptr ? std::strlen(text) : 0;
    if (withText) record.w[2] = static_cast<std::uint32_t>(length);
    return WritePipe(link.command, &record, sizeof record) &&
           (length == 0 || WritePipe(link.command, text, length)) &&
           ReadAll(link.reply, &record, sizeof record);
}

// A mail record that only stores the mail settings: no subject and no body.
bool IsMailSettings(const std::string& text) {
    std::size_t lineFeeds = 0;
    for (char c : text) lineFeeds += c == '\n' ? 1 : 0;
    return lineFeeds == 5 && text.size() >= 2 && text.compare(text.size() - 2, 2, "\n\n") == 0;
}

// Keeps the records that set something in the server, for a replacement server.
void KeepSetting(Link& link, const DebRecord& record, const char* text) {
    std::optional<KeptSlot> slot;
    const std::string body = text != nullptr && CarriesText(record.w[0]) ? text : "";
    if (record.w[0] == Deb_DebugLog) slot = kKeptLogPath;
    if (record.w[0] == Deb_Mail && IsMailSettings(body)) slot = kKeptMail;
    if (record.w[0] == Deb_Console && record.w[1] == 1) slot = kKeptConsole;
    if (slot) link.kept[*slot] = KeptRecord{record, body};
}

// Ends what is left of a lost server (it may have closed its pipes without ending) and reaps it.
// Only a child not yet reaped is signalled: its process id cannot have been reused.
void ReapServer(pid_t pid) {
    if (pid <= 0) return;
    pid_t r;
    while ((r = ::waitpid(pid, nullptr, WNOHANG)) < 0 && errno == EINTR) {}
    if (r != 0) return;  // reaped now, or by someone else before
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
}

[[noreturn]] void EndAfterFatalDump() {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(255);
}

void CloseAll(std::initializer_list<int> fds) {
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
}

bool ServerLost(Link& link, bool closing);

// Sends a text to a text pipe of the link; false when no link runs or the write failed. A server
// found gone is started again once (see ServerLost), and the text goes to the new one.
bool SendText(int Link::*end, const char* text, std::size_t length) {
    Link& link = TheLink();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!link.up.load(std::memory_order_acquire)) return false;
        const unsigned generation = link.generation.load();
        if (length == 0 || WritePipe(link.*end, text, length)) return true;
        if (errno != EPIPE) return false;
        std::lock_guard lock(link.mutex);
        // Another thread may have found the loss first.
        if (link.up.load() && link.generation.load() == generation) ServerLost(link, false);
    }
    return false;
}

std::uint32_t AddressWord(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

void SendWithText(DebRecordKind kind, const std::string& text) {
    DebRecord record;
    record.w[0] = kind;
    record.w[1] = AddressWord(text.c_str());
    record.w[2] = static_cast<std::uint32_t>(text.size());
    DebugServerSend(&record, text.c_str());
}

}  // namespace

std::vector<std::string> DebugServerCommandLine(const std::string& programPath,
                                                std::uint32_t processId, int commandRead,
                                                int replyWrite, int consoleRead, int logRead) {
    const std::size_t slash = programPath.rfind('/');
    if (programPath.size() >= 252 || slash == std::string::npos) sys_abort(kSysmanError);
    std::vector<std::string> words;
    words.push_back(programPath.substr(0, slash + 1) + kServerName);
    for (std::uint32_t value :
         {kDebugServerVersion, processId, static_cast<std::uint32_t>(commandRead),
          static_cast<std::uint32_t>(replyWrite), static_cast<std::uint32_t>(consoleRead),
          static_cast<std::uint32_t>(logRead)}) {
        char word[16];
        std::snprintf(word, sizeof word, "%08X", value);
        words.emplace_back(word);
    }
    return words;
}

bool DebugServerWanted() {
    const std::string path = platform::ProgramPath();
    const std::size_t slash = path.rfind('/');
    return path.substr(slash == std::string::npos ? 0 : slash + 1) == "Quill";
}

bool DebugServerRunning() { return TheLink().up.load(); }

int DebugServerProcessId() { return TheLink().server; }

namespace {

// Replaces `target` by `fd` (the same number stays in use), or takes `fd` where none was open.
void TakeDescriptor(int& target, int fd) {
    if (target < 0) {
        target = fd;
        return;
    }
    ::dup3(fd, target, O_CLOEXEC);
    ::close(fd);
}

// Starts the server for `programPath` joined by four pipes and puts their ends into the link.
// False when a pipe, the fork or the start of the server failed (nothing is left open then).
bool SpawnServer(Link& link, const std::string& programPath) {
    // command, reply, console, log: [0] read end, [1] write end
    int pipes[4][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
    int status[2] = {-1, -1};
    auto closeAll = [&] {
        for (auto& p : pipes) CloseAll({p[0], p[1]});
        CloseAll({status[0], status[1]});
    };
    for (auto& p : pipes) {
        if (pipe2(p, O_CLOEXEC) != 0) {
            closeAll();
            return false;
        }
    }
    const int childEnds[4] = {pipes[0][0], pipes[1][1], pipes[2][0], pipes[3][0]};
    std::vector<std::string> words;
    try {
        words = DebugServerCommandLine(programPath, static_cast<std::uint32_t>(getpid()),
                                       childEnds[0], childEnds[1], childEnds[2], childEnds[3]);
    } catch (...) {
        closeAll();
        throw;
    }
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The child reports a failed exec through this pipe; it closes by itself on success.
    if (pipe2(status, O_CLOEXEC) != 0) {
        closeAll();
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        for (int fd : childEnds) fcntl(fd, F_SETFD, 0);
        // The program ignores Ctrl+C; the server wants it (and SIGPIPE at its default).
        signal(SIGINT, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv(argv[0], argv.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t n = ::write(status[1], &error, sizeof error);
        _exit(127);
    }
    if (pid < 0) {
        closeAll();
        return false;
    }
    ::close(status[1]);
    status[1] = -1;
    int error = 0;
    ssize_t n;
    do {
        n = ::read(status[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    if (n != 0) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        closeAll();
        return false;
    }
    CloseAll({status[0], childEnds[0], childEnds[1], childEnds[2], childEnds[3]});
    // The server alone may read this process for its dumps.
    prctl(PR_SET_PTRACER, static_cast<unsigned long>(pid), 0, 0, 0);

    TakeDescriptor(link.command, pipes[0][1]);
    TakeDescriptor(link.reply, pipes[1][0]);
    TakeDescriptor(link.console, pipes[2][1]);
    TakeDescriptor(link.log, pipes[3][1]);
    link.server.store(pid);
    link.program = programPath;
    return true;
}

DebRecord IdentifyRecord(const std::string& programPath) {
    DebRecord identify;
    identify.w[0] = Deb_Identify;
    identify.w[1] = AddressWord(programPath.c_str());
    identify.w[3] = 0;  // no console window of our own
    identify.w[4] = 0;  // no module handle
    identify.w[5] = platform::ThreadIdOf(CoreThreadHandle());
    identify.w[6] = platform::DebuggerAttached() ? 1u : 0u;
    return identify;
}

// A replacement server: identified, then given the settings the lost one had.
bool StartReplacement(Link& link) {
    const std::string program = link.program;
    if (!SpawnServer(link, program)) return false;
    DebRecord identify = IdentifyRecord(program);
    bool ok = Exchange(link, identify, program.c_str());
    for (auto& kept : link.kept) {
        if (!ok || !kept) continue;
        DebRecord record = kept->record;
        ok = Exchange(link, record, kept->text.c_str());
    }
    if (!ok) ReapServer(link.server.load());
    return ok;
}

// The server has gone while the program runs (a write into its pipe failed, or its reply pipe
// ended). Says so on standard error, and starts it once more unless the program is closing or
// it was started again before. True when a new server runs. Called with the link's mutex held;
// writes nothing to the debug log (that would come back here).
bool ServerLost(Link& link, bool closing) {
    const pid_t lost = link.server.load();
    ReapServer(lost);
    link.generation.fetch_add(1);
    if (!closing && !link.replaced) {
        link.replaced = true;
        if (StartReplacement(link)) {
            std::fprintf(stderr,
                         "The debug-message server %s (process %d) has ended: started it again "
                         "(process %d)\n",
                         kServerName, static_cast<int>(lost), static_cast<int>(link.server.load()));
            return true;
        }
        std::fprintf(stderr,
                     "The debug-message server %s (process %d) has ended and could not be "
                     "started again: going on without it\n",
                     kServerName, static_cast<int>(lost));
    } else {
        std::fprintf(stderr,
                     "The debug-message server %s (process %d) has ended: going on without it\n",
                     kServerName, static_cast<int>(lost));
    }
    DropLink();
    return false;
}

}  // namespace

void StartDebugServerFrom(const std::string& programPath) {
    Link& link = TheLink();
    if (link.up.load()) return;
    if (!SpawnServer(link, programPath)) sys_abort(kSysmanError);
    link.replaced = false;
    for (auto& kept : link.kept) kept.reset();
    sinkNoted.store(true);  // the in-memory records are no longer where they go
    link.up.store(true, std::memory_order_release);

    DebRecord identify = IdentifyRecord(programPath);
    DebugServerSend(&identify, programPath.c_str());
}

void StartDebugServer() {
    const char* path = ProgramPathText();
    StartDebugServerFrom(path != nullptr && *path != '\0' ? std::string(path)
                                                          : platform::ProgramPath());
    // Its failure is written to the debug log; the program goes on without the named pipe.
    StartDebugPipe();
}

void DebugServerSend(DebRecord* record, const char* text) {
    if (record == nullptr) return;
    Link& link = TheLink();
    if (link.up.load(std::memory_order_acquire)) {
        std::unique_lock lock(link.mutex);
        if (link.up.load()) {
            const std::uint32_t kind = record->w[0];
            const DebRecord sent = *record;
            bool ok = Exchange(link, *record, text);
            // The server ends the program after a fatal dump: it writes no reply and ends, which
            // closes the reply pipe, and that is the signal to exit with 255.
            if (kind == Deb_FatalDump) EndAfterFatalDump();
            if (!ok) {
                // A lost server is started again once and gets the record; at the close there is
                // nothing left to tell it.
                *record = sent;
                ok = ServerLost(link, kind == Deb_Exit) && Exchange(link, *record, text);
                if (!ok) *record = sent;
            }
            if (ok) {
                KeepSetting(link, sent, text);
                // The server has answered its last record and ends now.
                if (kind == Deb_Exit) DropLink();
                return;
            }
            // Gone for good: the sink answers from here on.
            if (link.up.load()) {
                ReapServer(link.server.load());
                std::fprintf(stderr, "The debug-message server %s has ended: going on without it\n",
                             kServerName);
                DropLink();
            }
            if (kind == Deb_Exit) return;
        }
    }
    if (!sinkNoted.exchange(true)) {
        Debug("No debug server is running yet: its records are kept in memory\n");
    }
    TheSink().Exchange(*record, text, text != nullptr ? std::strlen(text) : 0);
}

void WriteConsolePipe(const char* text) {
    if (text == nullptr) return;
    const std::size_t length = std::strlen(text);
    if (SendText(&Link::console, text, length)) return;
    TheSink().Text(TheSink().Console(), text, length);
}

void WriteLogPipe(const char* text) {
    if (text == nullptr) return;
    const std::size_t length = std::strlen(text);
    if (SendText(&Link::log, text, length)) return;
    TheSink().Text(TheSink().Log(), text, length);
}

void WriteConsoleText(const char* text) { WriteConsolePipe(text); }

void FlushDebugPipes() {
    // The pipes are written unbuffered; only the sink's echo may hold text.
    if (TheSink().Echo()) std::fflush(stderr);
}

bool CoreIsRunning() { return coreRunning.load(std::memory_order_acquire); }

void SetCoreRunning(bool running) { coreRunning.store(running, std::memory_order_release); }

void SetDebugLogFilePath(const char* directory, int numFiles, int fileSizeKB) {
    if (directory == nullptr) {
        Debug("Program Error in SetDebugLogFilePath(). _logDir is invalid\n");
        return;
    }
    DebRecord record;
    record.w[0] = Deb_DebugLog;
    record.w[1] = AddressWord(directory);
    record.w[2] = static_cast<std::uint32_t>(std::strlen(directory));  // pathLength
    record.w[3] = static_cast<std::uint32_t>(fileSizeKB);
    record.w[4] = static_cast<std::uint32_t>(numFiles);
    DebugServerSend(&record, directory);
}

std::string MailRecordText(const char* host, const char* recipient, const char* senderAddress,
                           const char* senderName, const char* subject, const char* body) {
    std::string text;
    // A line feed inside a heading field would shift the fields the server splits out.
    for (const char* field : {host, recipient, senderAddress, senderName, subject}) {
        for (const char* p = field; p != nullptr && *p != '\0'; ++p) text += *p == '\n' ? ' ' : *p;
        text += '\n';
    }
    const std::size_t bodyStart = text.size();
    if (body != nullptr) text += body;
    // A line holding a lone full stop would end the mail's data early, the last line included
    // (the server appends its own end line after the body).
    for (std::size_t i = bodyStart; i < text.size(); ++i) {
        const bool lineStart = i == bodyStart || text[i - 1] == '\n';
        const bool lineEnd = i + 1 == text.size() || text[i + 1] == '\n';
        if (lineStart && lineEnd && text[i] == '.') text[i] = ' ';
    }
    return text;
}

void MailRecord(const char* host, const char* recipient, const char* senderAddress,
                const char* senderName, const char* subject, const char* body) {
    SendWithText(Deb_Mail,
                 MailRecordText(host, recipient, senderAddress, senderName, subject, body));
}

void MailConfigure(const char* host, const char* recipient, const char* senderAddress,
                   const char* senderName) {
    MailRecord(host, recipient, senderAddress, senderName, nullptr, nullptr);
}

void MailSend(const char* subject, const char* body) {
    MailRecord(nullptr, nullptr, nullptr, nullptr, subject, body);
}

void MailSendTo(const char* recipient, const char* subject, const char* body) {
    MailRecord(nullptr, recipient, nullptr, nullptr, subject, body);
}

std::vector<DebugSink::Sent> DebugSink::Records() {
    std::lock_guard lock(TheSink().DataMutex());
    return {TheSink().Records().begin(), TheSink().Records().end()};
}

std::string DebugSink::ConsoleText() {
    std::lock_guard lock(TheSink().DataMutex());
    return TheSink().Console();
}

std::string DebugSink::LogText() {
    std::lock_guard lock(TheSink().DataMutex());
    return TheSink().Log();
}

void DebugSink::Clear() { TheSink().Clear(); }

void DebugSink::SetEcho(bool on) { TheSink().SetEcho(on); }
