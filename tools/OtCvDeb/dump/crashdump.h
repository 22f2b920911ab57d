// Crash dumps of the main program's fibers and threads, taken from outside its process.
//
// The server calls crashdump::AutoDump with what it learnt from the program's records: the
// process and core thread (record 256), the identity header (264) and the process-manager map
// (265). The dump reads the program's memory (process_vm_readv) and, where the system lets us
// trace it, stops the core thread while its fibers are read and each other thread while its
// stack is read (ptrace seize/interrupt), taking frame pointers from their registers. Without
// tracing the dump still lists every fiber and thread, without stacks, and says so in a first
// line "Stacks not shown: the program cannot be traced (<reason>)".
//
// Layout of one object's part:
//   "  %08X%10s%10s%10s\r\n"   object, running/runnable/waiting (empty for a thread),
//                              fore (fiber) / back (thread), abort / noabort
//   "%08X @%08X\r\n"           per frame: the stack slot of the return address, the address
//   "%08X @%08X\r\n"           last: the object's stack marker and its routine
// Addresses print as their low 32 bits; the '@' addresses become routine names when the
// program's map file is loaded.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SymbolTable;
class DumpFile;

namespace crashdump {

// Words 1 to 15 of record 265 (w[0] unused): the addresses' low 32 bits and the layout of the
// program's `thread` and `fiber` objects.
struct ProcessMap {
    std::uint32_t w[16] = {};
    enum Word {
        kMutex = 1,
        kThreads = 2,
        kFibers = 3,
        kListLink = 4,
        kCur = 5,
        kRingLink = 6,
        kHandle = 7,
        kFunction = 8,
        kStackMarker = 9,
        kSavedFramePointer = 10,
        kFlags = 11,
        kThreadBit = 12,
        kAbortableBit = 13,
        kBaseRegistration = 14,
        kEndMarker = 15,
    };
    // From the 16 words of the record as received.
    static ProcessMap FromRecordWords(const std::uint32_t* words16);
};

// Everything the server knows of the program.
struct DumpTarget {
    int pid = 0;                           // the program's process
    int coreThreadId = 0;                  // record 256, word 5 (kernel thread id)
    std::string programPath;               // record 256: "dump.tab" goes beside it
    std::optional<std::string> header;     // record 264
    std::optional<ProcessMap> processMap;  // record 265
};

// Where the pieces go. Empty members take the server's own: no console showing, the console
// print of the server's log module, DebugLogFunction, SmtpSendMail with the stored settings.
struct DumpSinks {
    std::function<void()> showConsole;
    std::function<void(std::string_view)> console;
    std::function<bool(std::string_view)> debugLog;  // true when written
    std::function<void(const std::string& subject, const std::string& body)> mail;
};

inline constexpr std::size_t kDefaultTextLimit = 512 * 1024;
inline constexpr std::string_view kCutMarker = "\r\n[dump cut]\r\n";
inline constexpr int kMaxFrames = 100;
inline constexpr int kMaxObjects = 4096;  // bound of every list walk (a broken list loops)

struct DumpOptions {
    // The whole text (header and symbolised process part) never exceeds this; a longer text is
    // cut and ends with kCutMarker.
    std::size_t textLimit = kDefaultTextLimit;
    // Base of the "Running" time; default: when this library was loaded (the server's start).
    std::optional<std::chrono::steady_clock::time_point> serverStart;
    // False: never trace (the form the dump takes where the system refuses it).
    bool allowTrace = true;
};

// The server's entry point for every dump (records 261 and 262 with their message, Ctrl+C and
// Ctrl+Break with none): shows the console, writes the header part, the process part turned
// into routine names, appends the whole to "dump.tab" beside the program, writes it to the
// debug log ("ERROR printing to debuglog file in AutoDump()" on the console when that fails)
// and mails it ("Crash dump from " and the computer's name). Returns the whole text.
std::string AutoDump(const char* message, const DumpTarget& target, SymbolTable& symbols,
                     DumpFile& dumpFile, const DumpSinks& sinks = {},
                     const DumpOptions& options = {});

// The process part alone, before routine names (for tests and tools).
std::string ProcessPart(const DumpTarget& target, const DumpOptions& options = {});

// ---- The pieces below are exposed for tests. ----

struct Mapping {
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // exclusive
    std::string path;
};
// /proc/<pid>/maps; empty when it cannot be read.
std::vector<Mapping> ReadMappings(int pid);
const Mapping* FindMapping(const std::vector<Mapping>& maps, std::uint64_t address);
// The lowest address mapped from the program's own file (/proc/<pid>/exe); 0 when unknown.
std::uint64_t ImageBase(int pid, const std::vector<Mapping>& maps);
// A record's 32-bit address made whole: the image is far smaller than 4 GiB, so the address is
// the one with these low bits at or above the image base, within 4 GiB of it.
std::uint64_t WidenAddress(std::uint32_t low, std::uint64_t imageBase);

// Reads of the program's memory; a failed or short read throws ReadError.
struct ReadError {};
class RemoteMemory {
public:
    virtual ~RemoteMemory() = default;
    virtual void Read(std::uint64_t address, void* out, std::size_t n) = 0;
    std::uint64_t Word(std::uint64_t address);
    std::uint32_t Word32(std::uint64_t address);
};

// Text with an upper bound: once the bound is reached further pieces are dropped, and Finish
// leaves the text cut with kCutMarker.
class BoundedText {
public:
    explicit BoundedText(std::size_t limit)
        : limit_(limit < kCutMarker.size() ? kCutMarker.size() : limit) {}
    void Add(std::string_view piece);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Cut() const { return cut_; }
    const std::string& Text() const { return text_; }
    std::string Finish() &&;

private:
    std::string text_;
    std::size_t limit_;
    bool cut_ = false;
};
// Cuts `text` to at most `limit` characters, ending in kCutMarker when it had to.
std::string CutText(std::string text, std::size_t limit);

// The object layout of record 265 with the list addresses made whole.
struct ObjectLayout {
    std::uint64_t threads = 0, fibers = 0, cur = 0;
    std::uint32_t link = 0, ring = 0, function = 0, marker = 0, savedFp = 0, flags = 0;
    std::uint32_t threadBit = 0, abortBit = 0;
    std::uint64_t endMarker = 0;
    static ObjectLayout From(const ProcessMap& map, std::uint64_t imageBase);
};

// One object's part (status line, frames, last line). `contextFp`: the frame pointer from the
// thread's registers (a thread, or the current fiber); without it a fiber starts from its saved
// frame pointer and a thread shows no frames. `stacks` false: no frames at all. A failed read
// inside ends the object with "Dump terminated: exception"; a failed read of its last line
// throws ReadError.
void DumpFiber(RemoteMemory& memory, const ObjectLayout& layout, const std::vector<Mapping>& maps,
               std::uint64_t object, std::uint64_t current, bool inRing,
               std::optional<std::uint64_t> contextFp, bool stacks, BoundedText& out);

}  // namespace crashdump
