#include "tools/OtCvDeb/dump/crashdump.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "System/actionvalue.h"
#include "tools/OtCvDeb/dump/dumpfile.h"
#include "tools/OtCvDeb/dump/symbols.h"

namespace fs = std::filesystem;
using namespace crashdump;

namespace {

// ---- Memory of a made-up program ----------------------------------------------------------

class FakeMemory : public RemoteMemory {
public:
    std::map<std::uint64_t, std::uint64_t> words;
    void Read(std::uint64_t address, void* out, std::size_t n) override {
        const auto it = words.find(address);
        if (it == words.end() || n > 8) throw ReadError();
        std::memcpy(out, &it->second, n);
    }
};

constexpr std::uint64_t kStackLow = 0x7F0000010000;
constexpr std::uint64_t kStackHigh = 0x7F0000020000;
constexpr std::uint64_t kObject = 0x5500001000;

ObjectLayout FakeLayout() {
    ObjectLayout l;
    l.link = 0x10;
    l.ring = 0x18;
    l.function = 0x20;
    l.marker = 0x30;
    l.savedFp = 0x38;
    l.flags = 0x40;
    l.threadBit = 1;
    l.abortBit = 4;
    l.endMarker = 0;
    return l;
}

class DumpFiberTest : public ::testing::Test {
protected:
    void SetUp() override {
        maps = {Mapping{kStackLow, kStackHigh, "[stack]"}};
        mem.words[kObject + layout.flags] = 0;
        mem.words[kObject + layout.marker] = kStackHigh - 0x100;
        mem.words[kObject + layout.function + 8] = 0x5566778899AABBCCull;
    }
    // A chain of frames from `first`, each `step` bytes above the last, returning to 0xC0DE0000+i.
    void Chain(std::uint64_t first, int frames, std::uint64_t step) {
        mem.words[kObject + layout.savedFp] = first;
        for (int i = 0; i < frames; ++i) {
            const std::uint64_t fp = first + static_cast<std::uint64_t>(i) * step;
            mem.words[fp] = i + 1 < frames ? fp + step : 0;
            mem.words[fp + 8] = 0xC0DE0000u + static_cast<std::uint64_t>(i);
        }
    }
    std::string Dump(bool inRing = false, std::uint64_t current = 0,
                     std::optional<std::uint64_t> fp = std::nullopt) {
        BoundedText out(1 << 20);
        DumpFiber(mem, layout, maps, kObject, current, inRing, fp, true, out);
        return std::move(out).Finish();
    }
    static int CountLines(const std::string& s) {
        int n = 0;
        for (char c : s) n += c == '\n';
        return n;
    }

    FakeMemory mem;
    ObjectLayout layout = FakeLayout();
    std::vector<Mapping> maps;
};

TEST_F(DumpFiberTest, StatusLineColumnsForEachKindOfObject) {
    struct Case {
        std::uint64_t flags;
        bool inRing;
        std::uint64_t current;
        const char* line;
    } cases[] = {
        {0, false, 0, "  00001000   waiting      fore   noabort\r\n"},
        {4, true, 0, "  00001000  runnable      fore     abort\r\n"},
        {0, true, kObject, "  00001000   running      fore   noabort\r\n"},
        {1, false, 0, "  00001000                back   noabort\r\n"},
        {5, false, 0, "  00001000                back     abort\r\n"},
    };
    for (const Case& c : cases) {
        mem.words[kObject + layout.flags] = c.flags;
        mem.words[kObject + layout.savedFp] = 0;
        EXPECT_EQ(Dump(c.inRing, c.current), std::string(c.line) + "0001FF00 @99AABBCC\r\n")
            << c.flags;
    }
}

TEST_F(DumpFiberTest, SavedFramePointerStraightToTheEndMarkerShowsOnlyStatusAndLastLine) {
    Chain(kStackLow + 0x800, 1, 0x40);
    mem.words[kStackLow + 0x808] = 0;  // the end marker
    EXPECT_EQ(Dump(), "  00001000   waiting      fore   noabort\r\n0001FF00 @99AABBCC\r\n");
}

TEST_F(DumpFiberTest, FramesGiveTheSlotAndTheReturnAddress) {
    Chain(kStackLow + 0x800, 3, 0x40);
    EXPECT_EQ(Dump(),
              "  00001000   waiting      fore   noabort\r\n"
              "00010808 @C0DE0000\r\n"
              "00010848 @C0DE0001\r\n"
              "00010888 @C0DE0002\r\n"
              "0001FF00 @99AABBCC\r\n");
}

TEST_F(DumpFiberTest, MoreThanAHundredFramesEndWithNestingTooDeep) {
    Chain(kStackLow + 0x100, 150, 0x20);
    const std::string text = Dump();
    EXPECT_EQ(CountLines(text), 1 + kMaxFrames + 1 + 1);
    EXPECT_NE(
        text.find(
            "00010D68 @C0DE0063\r\nDump terminated: nesting too deep\r\n0001FF00 @99AABBCC\r\n"),
        std::string::npos)
        << text;
}

TEST_F(DumpFiberTest, ExactlyAHundredFramesEndingNormallyAreNotTooDeep) {
    Chain(kStackLow + 0x100, kMaxFrames, 0x20);
    const std::string text = Dump();
    EXPECT_EQ(CountLines(text), 1 + kMaxFrames + 1);
    EXPECT_EQ(text.find("nesting"), std::string::npos);
}

TEST_F(DumpFiberTest, AFailedReadEndsTheObjectWithTheExceptionLineAndTheLastLine) {
    Chain(kStackLow + 0x800, 3, 0x40);
    mem.words.erase(kStackLow + 0x848);  // the second return address cannot be read
    EXPECT_EQ(Dump(),
              "  00001000   waiting      fore   noabort\r\n"
              "00010808 @C0DE0000\r\n"
              "Dump terminated: exception\r\n"
              "0001FF00 @99AABBCC\r\n");
}

TEST_F(DumpFiberTest, AFailedReadOfTheLastLineIsAnExceptionOfTheWholePart) {
    mem.words[kObject + layout.savedFp] = 0;
    mem.words.erase(kObject + layout.function + 8);
    BoundedText out(4096);
    EXPECT_THROW(DumpFiber(mem, layout, maps, kObject, 0, false, std::nullopt, true, out),
                 ReadError);
}

TEST_F(DumpFiberTest, TheWalkStopsWhenTheChainGoesDownOrLeavesTheStack) {
    // Frame 2 points back down to frame 1: a loop that must not be followed.
    Chain(kStackLow + 0x800, 3, 0x40);
    mem.words[kStackLow + 0x840] = kStackLow + 0x800;
    std::string text = Dump();
    EXPECT_EQ(CountLines(text), 1 + 2 + 1) << text;
    // Frame 1 points out of the object's stack.
    Chain(kStackLow + 0x800, 3, 0x40);
    mem.words[kStackLow + 0x800] = kStackHigh + 0x40;
    mem.words[kStackHigh + 0x40] = 0;
    mem.words[kStackHigh + 0x48] = 0xBAD;
    text = Dump();
    EXPECT_EQ(CountLines(text), 1 + 1 + 1) << text;
}

TEST_F(DumpFiberTest, RegisterFramePointerMayEnterTheStackFromASignalStack) {
    // A thread stopped in a signal handler: its first frame lies on the signal stack.
    constexpr std::uint64_t kAlt = 0x7F0000100000;
    maps.push_back(Mapping{kAlt, kAlt + 0x10000, ""});
    Chain(kStackLow + 0x800, 2, 0x40);
    mem.words[kAlt + 0x100] = kStackLow + 0x800;
    mem.words[kAlt + 0x108] = 0xA17;
    const std::string text = Dump(false, 0, kAlt + 0x100);
    EXPECT_EQ(text,
              "  00001000   waiting      fore   noabort\r\n"
              "00100108 @00000A17\r\n"
              "00010808 @C0DE0000\r\n"
              "00010848 @C0DE0001\r\n"
              "0001FF00 @99AABBCC\r\n");
}

TEST_F(DumpFiberTest, WithoutStacksOnlyStatusAndLastLine) {
    Chain(kStackLow + 0x800, 3, 0x40);
    BoundedText out(4096);
    DumpFiber(mem, layout, maps, kObject, 0, false, std::nullopt, false, out);
    EXPECT_EQ(std::move(out).Finish(),
              "  00001000   waiting      fore   noabort\r\n0001FF00 @99AABBCC\r\n");
}

// ---- Addresses, limits ---------------------------------------------------------------------

__attribute__((noinline)) void SomeRoutine() { asm volatile(""); }

TEST(CrashDumpAddresses, WideningUsesTheImageBase) {
    EXPECT_EQ(WidenAddress(0x00401000, 0x555500400000ull), 0x555500401000ull);
    EXPECT_EQ(WidenAddress(0x00001000, 0x5555FFFF0000ull),
              0x555600001000ull);  // image over 4 GiB line
    EXPECT_EQ(WidenAddress(0xFFFF8000, 0x5555FFFF0000ull), 0x5555FFFF8000ull);
}

TEST(CrashDumpAddresses, OwnRoutineAndGlobalsWidenBackToTheirAddress) {
    const auto maps = ReadMappings(::getpid());
    ASSERT_FALSE(maps.empty());
    const std::uint64_t base = ImageBase(::getpid(), maps);
    ASSERT_NE(base, 0u);
    const auto routine = reinterpret_cast<std::uint64_t>(&SomeRoutine);
    EXPECT_EQ(WidenAddress(static_cast<std::uint32_t>(routine), base), routine);
    static int global = 0;
    const auto data = reinterpret_cast<std::uint64_t>(&global);
    EXPECT_EQ(WidenAddress(static_cast<std::uint32_t>(data), base), data);
    ASSERT_NE(FindMapping(maps, routine), nullptr);
    EXPECT_EQ(FindMapping(maps, 0), nullptr);
}

void Target(int) {}

TEST(CrashDumpAddresses, RoutineOfAFunctionReferenceIsItsSecondWord) {
    // The dump reads an object's routine one word into its function reference.
    const FnRef ref(&Target);
    std::uint64_t words[2];
    std::memcpy(words, &ref, sizeof words);
    EXPECT_EQ(words[1], reinterpret_cast<std::uint64_t>(&Target));
}

TEST(CrashDumpText, CutEndsWithTheMarkerWithinTheLimit) {
    EXPECT_EQ(CutText("short", 100), "short");
    const std::string cut = CutText(std::string(500, 'x'), 100);
    EXPECT_EQ(cut.size(), 100u);
    EXPECT_EQ(cut, std::string(100 - kCutMarker.size(), 'x') + std::string(kCutMarker));
    EXPECT_EQ(kCutMarker, "\r\n[dump cut]\r\n");

    BoundedText bt(50);
    for (int i = 0; i < 20; ++i) bt.Printf("line %d\r\n", i);
    EXPECT_TRUE(bt.Cut());
    const std::string t = std::move(bt).Finish();
    EXPECT_EQ(t.size(), 50u);
    EXPECT_EQ(t.substr(0, 16), "line 0\r\nline 1\r\n");
    EXPECT_EQ(t.substr(t.size() - kCutMarker.size()), kCutMarker);
}

// ---- AutoDump without a program ------------------------------------------------------------

class AutoDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("autodump_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        target.programPath = (dir / "Quill").string();
        sinks.console = [this](std::string_view t) { console += t; };
        sinks.showConsole = [this] { ++shown; };
        sinks.debugLog = [this](std::string_view t) {
            log += t;
            return logWorks;
        };
        sinks.mail = [this](const std::string& s, const std::string& b) {
            subject = s;
            body = b;
        };
        options.serverStart =
            std::chrono::steady_clock::now() - std::chrono::seconds(3 * 3600 + 25 * 60 + 7);
        options.allowTrace = false;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string DumpTab() {
        std::ifstream in(dir / "dump.tab", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path dir;
    DumpTarget target;
    DumpSinks sinks;
    DumpOptions options;
    SymbolTable symbols;
    DumpFile file{[](std::string_view) {}};
    std::string console, log, subject, body;
    int shown = 0;
    bool logWorks = true;
};

TEST_F(AutoDumpTest, HeaderPartAndWhereTheDumpGoes) {
    target.header = "Quill 1.0 identity\r\n";
    const std::string text = AutoDump("boom", target, symbols, file, sinks, options);
    EXPECT_EQ(text.rfind("FATAL ERROR: boom\r\nQuill 1.0 identity\r\nRunning 03:25:07\r\n", 0), 0u)
        << text;
    // Without a process (no record 265) the process part can only report the failed reads.
    EXPECT_EQ(text.substr(text.size() - 32), "\nDump exception\n\nDump exception\n");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(console, text);
    EXPECT_EQ(log, text);
    EXPECT_EQ(body, text);
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_EQ(subject, "Crash dump from " + std::string(host).substr(0, 15));
    char size[32];
    std::snprintf(size, sizeof size, "\r\n@DumpSize: %08X\r\n",
                  static_cast<unsigned>(text.size() + 2));
    EXPECT_EQ(DumpTab(), text + size);
}

TEST_F(AutoDumpTest, ACtrlCDumpHasNoFatalLineAndALogFailureIsReported) {
    logWorks = false;
    const std::string text = AutoDump(nullptr, target, symbols, file, sinks, options);
    EXPECT_EQ(text.rfind("Running 03:25:07\r\n", 0), 0u) << text;
    EXPECT_EQ(text.find("FATAL ERROR"), std::string::npos);
    EXPECT_NE(console.find("ERROR printing to debuglog file in AutoDump()"), std::string::npos);
}

TEST_F(AutoDumpTest, ALongDumpIsCutAtTheLimitEverywhere) {
    options.textLimit = 300;
    const std::string message(1000, 'm');
    const std::string text = AutoDump(message.c_str(), target, symbols, file, sinks, options);
    EXPECT_EQ(text.size(), 300u);
    EXPECT_EQ(text.substr(text.size() - kCutMarker.size()), kCutMarker);
    EXPECT_EQ(body, text);
    EXPECT_EQ(DumpTab().substr(0, text.size()), text);
}

// ---- A real program ------------------------------------------------------------------------

// The child program, started with its output on a pipe; killed when the test ends.
class DumpChild {
public:
    DumpChild() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execl(DUMP_CHILD_PATH, DUMP_CHILD_PATH, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (out.find("READY\n") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            char buf[512];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        std::istringstream in(out);
        std::string key;
        while (in >> key) {
            if (key == "MAP") {
                for (int i = 1; i < 16; ++i) in >> words[i];
                hasMap = true;
            } else if (key == "PID") {
                in >> childPid;
            } else if (key == "CORE") {
                in >> coreTid;
            } else if (key == "READY") {
                ready = true;
            }
        }
    }
    ~DumpChild() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    DumpChild(const DumpChild&) = delete;
    DumpChild& operator=(const DumpChild&) = delete;

    DumpTarget Target() const {
        DumpTarget t;
        t.pid = childPid;
        t.coreThreadId = coreTid;
        t.programPath = DUMP_CHILD_PATH;
        t.processMap = ProcessMap::FromRecordWords(words);
        return t;
    }

    bool ready = false;
    bool hasMap = false;
    int childPid = 0;
    int coreTid = 0;
    std::uint32_t words[16] = {};

private:
    pid_t pid_ = -1;
};

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// The status lines of the dump: "  XXXXXXXX" followed by the three columns.
std::vector<std::string> StatusLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.size() == 41 && line.compare(0, 2, "  ") == 0) lines.push_back(line);
    return lines;
}

void ExpectStatusLines(const std::string& text) {
    const auto lines = StatusLines(text);
    int running = 0, runnable = 0, waiting = 0, back = 0, abort = 0;
    for (const std::string& l : lines) {
        running += l.find("   running      fore") != std::string::npos;
        runnable += l.find("  runnable      fore") != std::string::npos;
        waiting += l.find("   waiting      fore") != std::string::npos;
        back += l.find("                back") != std::string::npos;
        abort += l.find("     abort\r") != std::string::npos;
    }
    EXPECT_EQ(running, 1) << text;
    EXPECT_GE(runnable, 1) << text;  // the idle fiber
    EXPECT_EQ(waiting, 2) << text;   // the two fibers of the child
    EXPECT_GE(back, 2) << text;      // the I/O thread and the sleeping thread
    EXPECT_EQ(abort, 1) << text;
    EXPECT_EQ(running + runnable + waiting + back, static_cast<int>(lines.size()));
}

TEST(CrashDumpOfAProgram, TracedDumpListsEveryFiberAndThreadWithNamedStacks) {
    DumpChild child;
    ASSERT_TRUE(child.ready && child.hasMap);
    const DumpTarget target = child.Target();

    DumpOptions options;
    const std::string raw = ProcessPart(target, options);
    ExpectStatusLines(raw);
    if (raw.find("Stacks not shown") != std::string::npos) {
        GTEST_SKIP() << "this system does not let us trace the child:\n" << raw;
    }
    // The waiting fibers show frames beyond their last line.
    EXPECT_EQ(raw.find("Dump exception"), std::string::npos) << raw;
    EXPECT_GT(Count(raw, " @"), static_cast<int>(StatusLines(raw).size()) + 4) << raw;

    SymbolTable symbols;
    ASSERT_TRUE(symbols.ReadMapFile(DUMP_CHILD_PATH, child.words[ProcessMap::kBaseRegistration]));
    const std::string named = symbols.SymboliseText(raw);
    EXPECT_EQ(Count(named, "WaitingFiberMain"), 2) << named;  // the fiber's routine and its frame
    EXPECT_GE(Count(named, "AbortableFiberMain"), 2) << named;
    EXPECT_GE(Count(named, "FiberSemaphore::Wait"), 2) << named;
    EXPECT_GE(Count(named, "SleepingThreadMain"), 2)
        << named;  // its routine and a frame of its stack
}

TEST(CrashDumpOfAProgram, UntracedDumpListsTheObjectsWithoutStacksAndSaysSo) {
    DumpChild child;
    ASSERT_TRUE(child.ready && child.hasMap);
    DumpOptions options;
    options.allowTrace = false;
    const std::string raw = ProcessPart(child.Target(), options);
    EXPECT_EQ(raw.rfind("Stacks not shown: the program cannot be traced", 0), 0u) << raw;
    ExpectStatusLines(raw);
    // Each object: its status line and its last line only.
    EXPECT_EQ(Count(raw, " @"), static_cast<int>(StatusLines(raw).size())) << raw;
}

TEST(CrashDumpOfAProgram, AutoDumpOfTheProgramWritesNamedDumpBesideIt) {
    DumpChild child;
    ASSERT_TRUE(child.ready && child.hasMap);
    const fs::path dir =
        fs::temp_directory_path() / ("autodump_child_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    DumpTarget target = child.Target();
    target.programPath = (dir / "otcvdeb_dumpchild").string();
    fs::copy_file(std::string(DUMP_CHILD_PATH) + ".map", target.programPath + ".map");
    SymbolTable symbols;
    ASSERT_TRUE(
        symbols.ReadMapFile(target.programPath, child.words[ProcessMap::kBaseRegistration]));
    DumpFile file([](std::string_view) {});
    DumpSinks sinks;
    std::string console;
    sinks.console = [&](std::string_view t) { console += t; };
    sinks.debugLog = [](std::string_view) { return true; };
    sinks.mail = [](const std::string&, const std::string&) {};
    const std::string text = AutoDump("from the test", target, symbols, file, sinks);
    EXPECT_EQ(text.rfind("FATAL ERROR: from the test\r\n", 0), 0u);
    EXPECT_NE(text.find("WaitingFiberMain"), std::string::npos) << text;
    EXPECT_EQ(console, text);
    std::ifstream in(dir / "dump.tab", std::ios::binary);
    const std::string tab((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(tab.substr(0, text.size()), text);
    EXPECT_EQ(tab.size(), text.size() + 23);
    fs::remove_all(dir);
}

}  // namespace
