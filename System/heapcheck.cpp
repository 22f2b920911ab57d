// Heap validation, statistics, marks, dumps and the heap table.
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "debserver.h"
#include "debug.h"
#include "fatal.h"
#include "heap.h"
#include "strformat.h"
#include "platform/kernel/dynlib.h"
#include "platform/kernel/vmem.h"

namespace {

constexpr std::uint16_t kSignature = 0x7F7F;
constexpr const char* kVersionText = "1.0";
constexpr std::size_t kStatSlack = 16;  // what validation takes off the free figures

// Addresses in texts are printed as their low 32 bits, 8 upper-case hex digits ("%p" of the
// 32-bit program).
unsigned Low32(std::uint64_t value) { return static_cast<unsigned>(value & 0xFFFFFFFFu); }
unsigned Low32(const void* address) { return Low32(reinterpret_cast<std::uintptr_t>(address)); }

std::size_t LessSlack(std::size_t value) { return value > kStatSlack ? value - kStatSlack : 0; }

struct HeapLock {
    HeapLock() { heap::Lock(); }
    ~HeapLock() { heap::Unlock(); }
    HeapLock(const HeapLock&) = delete;
    HeapLock& operator=(const HeapLock&) = delete;
};

// Debug formats at most 4095 characters at a time; the table of 64 heaps is longer, so it goes
// out a run of whole lines at a time.
void DebugLongText(const char* text) {
    constexpr std::size_t kPiece = 3000;
    while (*text != '\0') {
        std::size_t length = std::strlen(text);
        if (length > kPiece) {
            length = kPiece;
            while (length > 0 && text[length - 1] != '\n') --length;
            if (length == 0) length = kPiece;
        }
        Debug("%.*s", static_cast<int>(length), text);
        text += length;
    }
}

void SendSymbols(bool load) {
    DebRecord record;
    record.w[0] = Deb_Symbols;
    record.w[1] = load ? 1u : 0u;  // the byte at offset 4
    DebugServerSend(&record, nullptr);
}

}  // namespace

struct HeapInternals {
    [[noreturn]] static void CheckFailure(const heap& h, const char* item, bool creatorKnown,
                                          std::uint64_t creator) {
        std::string text = "Heap check failure";
        AppendPrintf(text, ": %s", item);
        if (h.name_[0] != '\0') AppendPrintf(text, ", heap: %s", h.name_);
        if (creatorKnown) AppendPrintf(text, ", creator: @%08X", Low32(creator));
        sys_abort(text.c_str());
    }

    static void ValidateGrowable(heap& h) {
        struct Sum {
            std::size_t used = 0;
        } sum;
        h.ForEachGrowableBlock([](void* context, std::uintptr_t, std::size_t size,
                                  std::uint64_t) { static_cast<Sum*>(context)->used += size; },
                               &sum);
        h.usedBytes_ = sum.used;
        h.freeBytes_ = h.largestFreeBlock_ = h.largestFreePiece_ = 0;
        h.committedBytes_ = 0;
    }

    // One heap only; children are the caller's business.
    static void ValidateOne(heap& h) {
        if (h.flags_ & heap::NoValidate) return;
        if (h.signature_ != kSignature) CheckFailure(h, "signature", false, 0);
        if (h.IsGrowable()) {
            ValidateGrowable(h);
            return;
        }
        std::size_t used = 0, freeBytes = 0, largest = 0;
        const std::uintptr_t end = h.base_ + h.top_;
        std::uintptr_t p = h.base_ + heap::kHeaderSize;
        while (p < end) {
            const heap::BlockHeader* b = heap::HeaderOf(reinterpret_cast<void*>(p));
            if (b->creator != 0) {
                used += b->size;
            } else {
                freeBytes += b->size;
                largest = std::max<std::size_t>(largest, b->size);
            }
            const std::uintptr_t next = p + heap::RoundSize(b->size) + heap::kHeaderSize;
            if (next > end) break;  // the end check below reports it
            if (heap::HeaderOf(reinterpret_cast<void*>(next))->previous != h.Offset(p))
                CheckFailure(h, "element", b->creator != 0, b->creator);
            p = next;
        }
        h.committedBytes_ = platform::VirtualCommittedBytes(reinterpret_cast<void*>(h.SlotStart()),
                                                            heap::kSlotSize);
        if (p != end) CheckFailure(h, "end", false, 0);
        h.usedBytes_ = used;
        h.largestFreeBlock_ = LessSlack(largest);
        h.largestFreePiece_ =
            LessSlack(std::max(largest, h.limit_ > h.top_ ? h.limit_ - h.top_ : 0));
        h.freeBytes_ = LessSlack(freeBytes);
    }

    static void Mark(heap& h) {
        if (!h.IsGrowable()) {
            const std::uintptr_t end = h.base_ + h.top_;
            for (std::uintptr_t p = h.base_ + heap::kHeaderSize; p < end;) {
                heap::BlockHeader* b = heap::HeaderOf(reinterpret_cast<void*>(p));
                if (b->creator != 0) b->creator = heap::kMarked;
                p += heap::RoundSize(b->size) + heap::kHeaderSize;
            }
        }
        for (heap* c = h.firstChild_; c != nullptr; c = c->nextSibling_) Mark(*c);
    }

    static void DumpBlocks(heap& h) {
        ValidateOne(h);
        Debug("%s\n\n", h.name_);
        if (h.IsGrowable()) {
            h.ForEachGrowableBlock(
                [](void*, std::uintptr_t address, std::size_t size, std::uint64_t) {
                    Debug("%08X:(%8d)\n", Low32(address), static_cast<int>(size));
                },
                nullptr);
        } else {
            const std::uintptr_t end = h.base_ + h.top_;
            for (std::uintptr_t p = h.base_ + heap::kHeaderSize; p < end;) {
                const heap::BlockHeader* b = heap::HeaderOf(reinterpret_cast<void*>(p));
                if (b->creator != 0 && b->creator != heap::kMarked)
                    Debug("%08X:(%8d) @%08X\n", Low32(p), static_cast<int>(b->size),
                          Low32(b->creator));
                p += heap::RoundSize(b->size) + heap::kHeaderSize;
            }
        }
        Debug("\n\n");
        for (heap* c = h.firstChild_; c != nullptr; c = c->nextSibling_) DumpBlocks(*c);
    }

    struct Totals {
        std::size_t used = 0;
        std::size_t committed = 0;
    };

    static void ReportLines(const heap& h, unsigned level, std::string& out, Totals& totals) {
        if (h.IsGrowable()) {
            struct Busy {
                std::size_t total = 0;
                std::size_t largest = 0;
            } busy;
            h.ForEachGrowableBlock(
                [](void* context, std::uintptr_t, std::size_t size, std::uint64_t) {
                    auto* b = static_cast<Busy*>(context);
                    b->total += size;
                    b->largest = std::max(b->largest, size);
                },
                &busy);
            AppendPrintf(out, "%*s %1u %8X          %9u          %9u\n", 12, h.name_, level,
                         Low32(&h), static_cast<unsigned>(busy.total),
                         static_cast<unsigned>(busy.largest));
        } else {
            AppendPrintf(
                out, "%*s %1u %8X %8X %9u %8u %9u %8u %8u\n", 12, h.name_, level, Low32(&h),
                Low32(h.base_), static_cast<unsigned>(h.top_), static_cast<unsigned>(h.freeBytes_),
                static_cast<unsigned>(h.largestFreeBlock_), static_cast<unsigned>(h.usedBytes_),
                static_cast<unsigned>(h.committedBytes_));
            totals.used += h.usedBytes_;
            totals.committed += h.committedBytes_;
        }
        for (const heap* c = h.firstChild_; c != nullptr; c = c->nextSibling_)
            ReportLines(*c, level + 1, out, totals);
    }

    static std::int64_t StartTime() { return heap::StartTime(); }
    static std::uint64_t SecondsRunning() { return heap::SecondsRunning(); }
};

// ---- validation and statistics ------------------------------------------------------------

void heap::Validate() {
    HeapLock lock;
    HeapInternals::ValidateOne(*this);
    for (heap* c = firstChild_; c != nullptr; c = c->nextSibling_) c->Validate();
}

void heap::Check() {
    heap* m = Main();
    HeapLock lock;
    m->Validate();
}

std::size_t heap::UsedBytes(heap* h) {
    if (h == nullptr) h = Default();
    HeapLock lock;
    h->Validate();
    return h->usedBytes_;
}

std::size_t heap::FreeBytes(heap* h) {
    if (h == nullptr) h = Default();
    HeapLock lock;
    h->Validate();
    return h->freeBytes_;
}

std::size_t heap::LargestFree(heap* h) {
    if (h == nullptr) h = Default();
    HeapLock lock;
    h->Validate();
    return h->largestFreePiece_;
}

// ---- marks, dumps and the table -----------------------------------------------------------

void HeapMark() {
    heap* m = heap::Main();
    HeapLock lock;
    HeapInternals::Mark(*m);
}

char* HeapReport() {
    heap* m = heap::Main();
    HeapLock lock;
    heap::Check();

    auto localTime = [](std::time_t t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        return tm;
    };
    struct stat st {};
    const std::tm built =
        localTime(stat(platform::ProgramPath().c_str(), &st) == 0 ? st.st_mtime : 0);
    const std::tm started = localTime(static_cast<std::time_t>(HeapInternals::StartTime()));
    const std::uint64_t running = HeapInternals::SecondsRunning();

    std::string out;
    out.reserve(200 + 90 * static_cast<std::size_t>(heap::kMaxHeaps));
    AppendPrintf(out, "Version %s %02u/%02u/%04u %02u:%02u:%02u\n", kVersionText,
                 unsigned(built.tm_mon + 1), unsigned(built.tm_mday),
                 unsigned(built.tm_year + 1900), unsigned(built.tm_hour), unsigned(built.tm_min),
                 unsigned(built.tm_sec));
    AppendPrintf(out, "Run time %02u/%02u/%04u %02u:%02u:%02u + %02u:%02u:%02u\n",
                 unsigned(started.tm_mon + 1), unsigned(started.tm_mday),
                 unsigned(started.tm_year + 1900), unsigned(started.tm_hour),
                 unsigned(started.tm_min), unsigned(started.tm_sec), unsigned(running / 3600),
                 unsigned(running / 60 % 60), unsigned(running % 60));
    AppendPrintf(out, "%*s%2s%9s%9s%10s%9s%10s%9s%9s\n", 12, "", "L", "Handle", "Address", "Size",
                 "Free", "Largest", "Used", "Real");
    AppendPrintf(out, "%*s%2s%9s%9s%10s%9s%10s%9s%9s\n", 12, "", "-", "------", "-------", "----",
                 "----", "-------", "----", "----");
    HeapInternals::Totals totals;
    HeapInternals::ReportLines(*m, 0, out, totals);
    AppendPrintf(out, "%*s%2s%9s%9s%9s%9s%9s %8u %8u\n", 12, "Total", "", "", "", "", "", "",
                 static_cast<unsigned>(totals.used), static_cast<unsigned>(totals.committed));

    // The whole table, however many heaps there are.
    char* text = static_cast<char*>(HeapNew(out.size() + 1, nullptr));
    std::memcpy(text, out.c_str(), out.size() + 1);
    return text;
}

void HeapDump() {
    heap* m = heap::Main();
    SendSymbols(true);
    {
        HeapLock lock;
        heap::Check();
        char* text = HeapReport();
        DebugLongText(text);
        Debug("\n\n");
        HeapFree(text);
        HeapInternals::DumpBlocks(*m);
    }
    FlushDebugPipes();
    SendSymbols(false);
}
