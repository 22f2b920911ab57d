#include "tools/OtCvDeb/dump/crashdump.h"

#include "System/strformat.h"

#include <dirent.h>
#include <sys/ptrace.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "tools/OtCvDeb/debuglogfile.h"
#include "tools/OtCvDeb/dump/dumpfile.h"
#include "tools/OtCvDeb/dump/symbols.h"
#include "tools/OtCvDeb/mailer.h"

namespace crashdump {

namespace {

const auto kLoadTime = std::chrono::steady_clock::now();

// The routine of an object: its function reference holds the invoker first, the target next.
constexpr std::uint32_t kRoutineInFunction = 8;
// How long a thread may take to stop for us.
constexpr int kStopWaitMs = 2000;

std::uint32_t Low32(std::uint64_t v) { return static_cast<std::uint32_t>(v); }

class ProcessMemory : public RemoteMemory {
public:
    explicit ProcessMemory(int pid) : pid_(pid) {}
    void Read(std::uint64_t address, void* out, std::size_t n) override {
        if (pid_ <= 0) throw ReadError();
        iovec local{out, n};
        iovec remote{reinterpret_cast<void*>(address), n};
        const ssize_t got = ::process_vm_readv(pid_, &local, 1, &remote, 1, 0);
        if (got != static_cast<ssize_t>(n)) throw ReadError();
    }

private:
    int pid_;
};

// A thread of the program held still by tracing; let go (with any signal it was about to
// receive) when destroyed.
class StoppedThread {
public:
    // None when the thread cannot be traced or does not stop; `error` then says why.
    static std::unique_ptr<StoppedThread> Stop(int tid, int& error) {
        error = 0;
        if (tid <= 0) {
            error = ESRCH;
            return nullptr;
        }
        if (::ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0) {
            error = errno;
            return nullptr;
        }
        std::unique_ptr<StoppedThread> t(new StoppedThread(tid));
        if (::ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0) {
            error = errno;
            t->gone_ = true;
            return nullptr;
        }
        error = t->AwaitStop();
        if (error != 0) return nullptr;
        if (::ptrace(PTRACE_GETREGS, tid, nullptr, &t->regs_) != 0) {
            error = errno;
            return nullptr;
        }
        return t;
    }
    ~StoppedThread() {
        // A thread that was slow to stop gets one more chance: it cannot be let go while it runs,
        // and once stopped it would wait for us for good. (Should it still not stop, it is let
        // go when this process ends.)
        if (!stopped_ && !gone_) AwaitStop();
        if (stopped_)
            ::ptrace(PTRACE_DETACH, tid_, nullptr,
                     reinterpret_cast<void*>(static_cast<std::uintptr_t>(signal_)));
    }
    StoppedThread(const StoppedThread&) = delete;
    StoppedThread& operator=(const StoppedThread&) = delete;

    std::uint64_t FramePointer() const { return regs_.rbp; }
    std::uint64_t StackPointer() const { return regs_.rsp; }

private:
    explicit StoppedThread(int tid) : tid_(tid) {}

    // 0 once the thread stands still, else the reason.
    int AwaitStop() {
        for (int waited = 0;; ++waited) {
            int status = 0;
            const pid_t r = ::waitpid(tid_, &status, __WALL | WNOHANG);
            if (r == tid_) {
                if (!WIFSTOPPED(status)) {  // it ended meanwhile
                    gone_ = true;
                    return ESRCH;
                }
                stopped_ = true;
                // A signal on its way in stops the thread too; hand it on when we let go.
                if ((status >> 16) == 0) signal_ = WSTOPSIG(status);
                return 0;
            }
            if (r < 0 && errno != EINTR) {
                gone_ = true;
                return errno;
            }
            if (waited >= kStopWaitMs) return ETIMEDOUT;
            ::usleep(1000);
        }
    }

    int tid_;
    bool stopped_ = false;
    bool gone_ = false;
    int signal_ = 0;
    user_regs_struct regs_{};
};

std::vector<int> TaskIds(int pid) {
    std::vector<int> ids;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return ids;
    while (dirent* e = ::readdir(d)) {
        char* end = nullptr;
        const long id = std::strtol(e->d_name, &end, 10);
        if (end != e->d_name && *end == '\0' && id > 0) ids.push_back(static_cast<int>(id));
    }
    ::closedir(d);
    return ids;
}

bool SameMapping(const Mapping* a, const Mapping* b) { return a && b && a->start == b->start; }

std::string ComputerName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return std::string();
    std::string s(name);
    if (s.size() > 15) s.resize(15);
    return s;
}

void Walk(RemoteMemory& memory, const ObjectLayout& layout, const std::vector<Mapping>& maps,
          const Mapping* home, std::uint64_t fp, BoundedText& out) {
    int lines = 0;
    bool tooDeep = false;
    while (fp != 0) {
        if (lines == kMaxFrames) {
            tooDeep = true;
            break;
        }
        if (fp % 8 != 0) break;
        const std::uint64_t slot = fp + 8;
        const std::uint64_t ret = memory.Word(slot);
        if (ret == layout.endMarker) break;
        out.Printf("%08X @%08X\r\n", Low32(slot), Low32(ret));
        ++lines;
        // The chain climbs its own stack; it may enter that stack from another (a signal
        // stack), never leave it, and never go down or stand still.
        const std::uint64_t next = memory.Word(fp);
        if (next == 0) break;
        const Mapping* here = FindMapping(maps, fp);
        const Mapping* there = FindMapping(maps, next);
        if (!there) break;
        const bool hereHome = SameMapping(here, home);
        const bool thereHome = SameMapping(there, home);
        if (hereHome && (!thereHome || next <= fp)) break;
        if (!hereHome && !thereHome && (!SameMapping(here, there) || next <= fp)) break;
        fp = next;
    }
    if (tooDeep) out.Add("Dump terminated: nesting too deep\r\n");
}

}  // namespace

// ---------------------------------------------------------------------------------------------

ProcessMap ProcessMap::FromRecordWords(const std::uint32_t* words16) {
    ProcessMap m;
    for (int i = 1; i < 16; ++i) m.w[i] = words16[i];
    return m;
}

std::vector<Mapping> ReadMappings(int pid) {
    std::vector<Mapping> maps;
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string range, perms, offset, dev, inode;
        if (!(ls >> range >> perms >> offset >> dev >> inode)) continue;
        const std::size_t dash = range.find('-');
        if (dash == std::string::npos) continue;
        Mapping m;
        m.start = std::strtoull(range.c_str(), nullptr, 16);
        m.end = std::strtoull(range.c_str() + dash + 1, nullptr, 16);
        std::getline(ls >> std::ws, m.path);
        maps.push_back(std::move(m));
    }
    return maps;
}

const Mapping* FindMapping(const std::vector<Mapping>& maps, std::uint64_t address) {
    for (const Mapping& m : maps)
        if (address >= m.start && address < m.end) return &m;
    return nullptr;
}

std::uint64_t ImageBase(int pid, const std::vector<Mapping>& maps) {
    char buf[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return 0;
    std::string exe(buf, static_cast<std::size_t>(n));
    constexpr std::string_view kDeleted = " (deleted)";
    if (exe.size() > kDeleted.size() &&
        exe.compare(exe.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        exe.resize(exe.size() - kDeleted.size());
    std::uint64_t base = 0;
    for (const Mapping& m : maps) {
        std::string p = m.path;
        if (p.size() > kDeleted.size() &&
            p.compare(p.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
            p.resize(p.size() - kDeleted.size());
        if (p == exe && (base == 0 || m.start < base)) base = m.start;
    }
    return base;
}

std::uint64_t WidenAddress(std::uint32_t low, std::uint64_t imageBase) {
    std::uint64_t a = (imageBase & ~std::uint64_t{0xFFFFFFFF}) | low;
    if (a < imageBase) a += std::uint64_t{1} << 32;
    return a;
}

std::uint64_t RemoteMemory::Word(std::uint64_t address) {
    std::uint64_t v = 0;
    Read(address, &v, sizeof v);
    return v;
}

std::uint32_t RemoteMemory::Word32(std::uint64_t address) {
    std::uint32_t v = 0;
    Read(address, &v, sizeof v);
    return v;
}

void BoundedText::Add(std::string_view piece) {
    if (cut_) return;
    if (text_.size() + piece.size() > limit_) {
        text_.append(piece.substr(0, limit_ - text_.size()));
        cut_ = true;
        return;
    }
    text_.append(piece);
}

void BoundedText::Printf(const char* format, ...) {
    std::string piece;
    va_list args;
    va_start(args, format);
    AppendPrintfV(piece, format, args);
    va_end(args);
    if (!piece.empty()) Add(piece);
}

std::string BoundedText::Finish() && {
    if (cut_) {
        // Room for the marker at the end, within the limit.
        if (text_.size() + kCutMarker.size() > limit_) text_.resize(limit_ - kCutMarker.size());
        text_.append(kCutMarker);
    }
    return std::move(text_);
}

std::string CutText(std::string text, std::size_t limit) {
    if (limit < kCutMarker.size()) limit = kCutMarker.size();
    if (text.size() <= limit) return text;
    text.resize(limit - kCutMarker.size());
    text.append(kCutMarker);
    return text;
}

ObjectLayout ObjectLayout::From(const ProcessMap& map, std::uint64_t imageBase) {
    ObjectLayout l;
    l.threads = WidenAddress(map.w[ProcessMap::kThreads], imageBase);
    l.fibers = WidenAddress(map.w[ProcessMap::kFibers], imageBase);
    l.cur = WidenAddress(map.w[ProcessMap::kCur], imageBase);
    l.link = map.w[ProcessMap::kListLink];
    l.ring = map.w[ProcessMap::kRingLink];
    l.function = map.w[ProcessMap::kFunction];
    l.marker = map.w[ProcessMap::kStackMarker];
    l.savedFp = map.w[ProcessMap::kSavedFramePointer];
    l.flags = map.w[ProcessMap::kFlags];
    l.threadBit = map.w[ProcessMap::kThreadBit];
    l.abortBit = map.w[ProcessMap::kAbortableBit];
    l.endMarker = map.w[ProcessMap::kEndMarker];
    return l;
}

void DumpFiber(RemoteMemory& memory, const ObjectLayout& layout, const std::vector<Mapping>& maps,
               std::uint64_t object, std::uint64_t current, bool inRing,
               std::optional<std::uint64_t> contextFp, bool stacks, BoundedText& out) {
    try {
        const std::uint32_t flags = memory.Word32(object + layout.flags);
        const bool isThread = (flags & layout.threadBit) != 0;
        const char* state = isThread            ? ""
                            : object == current ? "running"
                            : inRing            ? "runnable"
                                                : "waiting";
        out.Printf("  %08X%10s%10s%10s\r\n", Low32(object), state, isThread ? "back" : "fore",
                   (flags & layout.abortBit) != 0 ? "abort" : "noabort");
        if (stacks) {
            std::uint64_t fp = 0;
            if (contextFp)
                fp = *contextFp;
            else if (!isThread)
                fp = memory.Word(object + layout.savedFp);
            const Mapping* home = FindMapping(maps, memory.Word(object + layout.marker));
            if (!home) home = FindMapping(maps, fp);
            Walk(memory, layout, maps, home, fp, out);
        }
    } catch (const ReadError&) {
        out.Add("Dump terminated: exception\r\n");
    }
    const std::uint64_t marker = memory.Word(object + layout.marker);
    const std::uint64_t routine = memory.Word(object + layout.function + kRoutineInFunction);
    out.Printf("%08X @%08X\r\n", Low32(marker), Low32(routine));
}

// ---------------------------------------------------------------------------------------------

namespace {

class ProcessDumper {
public:
    ProcessDumper(const DumpTarget& target, const DumpOptions& options, BoundedText& out)
        : target_(target), options_(options), memory_(target.pid), out_(out) {}

    void Run() {
        if (target_.pid > 0) maps_ = ReadMappings(target_.pid);
        const bool known = target_.processMap.has_value() && target_.pid > 0;
        if (known) layout_ = ObjectLayout::From(*target_.processMap, ImageBase(target_.pid, maps_));
        FiberPart(known);
        ThreadPart(known);
    }

private:
    bool FiberInRing(std::uint64_t object) {
        const std::uint64_t start = memory_.Word(layout_.cur);
        std::uint64_t f = start;
        for (int i = 0; f != 0 && i < kMaxObjects; ++i) {
            if (f == object) return true;
            f = memory_.Word(f + layout_.ring);
            if (f == start) return false;
        }
        return false;
    }

    void FiberPart(bool known) {
        // The core thread stands still while its fibers are read (let go at the end of this part).
        std::unique_ptr<StoppedThread> core;
        int error = 0;
        if (options_.allowTrace && known)
            core = StoppedThread::Stop(target_.coreThreadId, error);
        else
            error = EPERM;
        stacks_ = core != nullptr;
        if (known && !stacks_)
            out_.Printf("Stacks not shown: the program cannot be traced (%s)\r\n",
                        std::strerror(error));
        try {
            if (!known) throw ReadError();
            const std::uint64_t current = memory_.Word(layout_.cur);
            std::uint64_t f = current;
            for (int i = 0; f != 0 && i < kMaxObjects; ++i) {
                std::optional<std::uint64_t> fp;
                if (f == current && core) fp = core->FramePointer();
                DumpFiber(memory_, layout_, maps_, f, current, true, fp, stacks_, out_);
                f = memory_.Word(f + layout_.ring);
                if (f == current) break;
            }
            f = memory_.Word(layout_.fibers);
            for (int i = 0; f != 0 && i < kMaxObjects; ++i) {
                if (!FiberInRing(f))
                    DumpFiber(memory_, layout_, maps_, f, current, false, std::nullopt, stacks_,
                              out_);
                f = memory_.Word(f + layout_.link);
            }
        } catch (const ReadError&) {
            out_.Add("\nDump exception\n");
        }
    }

    void ThreadPart(bool known) {
        // Every other thread stands still while the thread list and the stacks are read; each
        // thread object is matched to its system thread by the stack its marker lies on.
        std::vector<std::unique_ptr<StoppedThread>> stopped;
        if (stacks_) {
            for (int tid : TaskIds(target_.pid)) {
                if (tid == target_.coreThreadId) continue;
                int error = 0;
                if (auto t = StoppedThread::Stop(tid, error)) stopped.push_back(std::move(t));
            }
        }
        try {
            if (!known) throw ReadError();
            std::uint64_t t = memory_.Word(layout_.threads);
            for (int i = 0; t != 0 && i < kMaxObjects; ++i) {
                std::optional<std::uint64_t> fp;
                const Mapping* stack = FindMapping(maps_, memory_.Word(t + layout_.marker));
                for (const auto& s : stopped) {
                    if (stack && SameMapping(stack, FindMapping(maps_, s->StackPointer()))) {
                        fp = s->FramePointer();
                        break;
                    }
                }
                DumpFiber(memory_, layout_, maps_, t, 0, false, fp, stacks_, out_);
                t = memory_.Word(t + layout_.link);
            }
        } catch (const ReadError&) {
            out_.Add("\nDump exception\n");
        }
    }

    const DumpTarget& target_;
    const DumpOptions& options_;
    ProcessMemory memory_;
    BoundedText& out_;
    std::vector<Mapping> maps_;
    ObjectLayout layout_;
    bool stacks_ = false;
};

}  // namespace

std::string ProcessPart(const DumpTarget& target, const DumpOptions& options) {
    BoundedText out(options.textLimit);
    ProcessDumper(target, options, out).Run();
    return std::move(out).Finish();
}

std::string AutoDump(const char* message, const DumpTarget& target, SymbolTable& symbols,
                     DumpFile& dumpFile, const DumpSinks& sinks, const DumpOptions& options) {
    // One dump at a time (the record loop and the console's control handler may both ask):
    // a thread can have only one tracer.
    static std::mutex dumping;
    std::lock_guard<std::mutex> one(dumping);
    auto console = [&](std::string_view text) {
        if (sinks.console)
            sinks.console(text);
        else
            ServerConsolePrint(text);
    };
    if (sinks.showConsole) sinks.showConsole();

    BoundedText head(options.textLimit);
    auto addHead = [&](std::string_view piece) {
        head.Add(piece);
        console(piece);
    };
    if (message) {
        addHead("FATAL ERROR: ");
        addHead(message);
        addHead("\r\n");
    }
    if (target.header) addHead(*target.header);
    const auto start = options.serverStart.value_or(kLoadTime);
    const auto secs = static_cast<unsigned long long>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count());
    char running[64];
    std::snprintf(running, sizeof running, "Running %02llu:%02llu:%02llu\r\n", secs / 3600,
                  secs / 60 % 60, secs % 60);
    addHead(running);

    const std::string raw = ProcessPart(target, options);
    std::string named;
    {
        std::lock_guard<std::recursive_mutex> l(symbols.SymbolLock());
        named = symbols.SymboliseText(raw);
    }
    const std::string headText = std::move(head).Finish();
    const std::string whole = CutText(headText + named, options.textLimit);
    console(std::string_view(whole).substr(std::min(headText.size(), whole.size())));

    dumpFile.AppendDump(target.programPath, whole);
    const bool logged =
        sinks.debugLog ? sinks.debugLog(whole) : DebugLogFunction(std::string_view(whole)) > 0;
    if (!logged) console("ERROR printing to debuglog file in AutoDump()\n");

    const std::string subject = "Crash dump from " + ComputerName();
    if (sinks.mail)
        sinks.mail(subject, whole);
    else
        SmtpSendMail(nullptr, nullptr, nullptr, nullptr, subject.c_str(), whole.c_str());
    return whole;
}

}  // namespace crashdump
