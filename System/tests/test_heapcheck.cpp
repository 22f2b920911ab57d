// Heap validation, statistics, marks, dumps and the heap table.
#include "System/tests/testsupport.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "debserver.h"
#include "debug.h"
#include "fatal.h"
#include "heap.h"

namespace {

#if defined(QUILL_PLAIN_HEAPS) && QUILL_PLAIN_HEAPS
constexpr bool kPlain = true;
#else
constexpr bool kPlain = false;
#endif
#define SLOT_HEAPS_ONLY() \
    if (kPlain) GTEST_SKIP() << "every heap is growable in this build"

std::uintptr_t U(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
heap::BlockHeader& Hdr(const void* user) { return *heap::HeaderOf(user); }
unsigned Low32(std::uint64_t v) { return static_cast<unsigned>(v & 0xFFFFFFFFu); }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

__attribute__((noinline)) void* NewFromHere(std::size_t n, heap* h) {
    void* p = HeapNew(n, h);
    asm volatile("" ::: "memory");
    return p;
}

int SlotHeapsIn(const heap* h) {
    int n = (h->Flags() & heap::Growable) ? 0 : 1;
    for (const heap* c = h->FirstChild(); c != nullptr; c = c->NextSibling()) n += SlotHeapsIn(c);
    return n;
}
bool SlotHeapsInUseBelowMax() { return SlotHeapsIn(heap::Main()) < heap::kMaxHeaps; }

// The lines that a dump wrote for one heap.
std::vector<std::string> DumpSection(const std::string& dump, const std::string& name) {
    const std::string head = "\n" + name + "\n\n";
    const std::size_t at = dump.find(head);
    if (at == std::string::npos) return {"<no section>"};
    const std::size_t from = at + head.size();
    const std::size_t to = dump.find("\n\n", from);
    return Lines(dump.substr(from, to == std::string::npos ? std::string::npos : to - from + 1));
}

// ---- validation ---------------------------------------------------------------------------

TEST(HeapValidate, StatisticsOfASlotHeap) {
    SLOT_HEAPS_ONLY();
    heap h("stats");
    void* a = h.Alloc(100);  // 112
    void* b = h.Alloc(10);   // 16
    h.Alloc(30);             // 32
    h.deallocator(b);
    EXPECT_EQ(heap::UsedBytes(&h), 130u);
    EXPECT_EQ(heap::FreeBytes(&h), 0u);  // one free block of 16: reported as none
    EXPECT_EQ(h.LargestFreeBlock(), 0u);
    EXPECT_EQ(heap::LargestFree(&h), h.Limit() - h.Top() - 16);
    EXPECT_GE(h.CommittedBytes(), 4096u);
    h.deallocator(a);  // merges with b: 112 + 16 + 16
    EXPECT_EQ(heap::FreeBytes(&h), 144u - 16u);
    EXPECT_EQ(h.LargestFreeBlock(), 128u);
    EXPECT_EQ(heap::UsedBytes(&h), 30u);
}

TEST(HeapValidate, BrokenChainNamesTheBlockAndItsCreator) {
    SLOT_HEAPS_ONLY();
    heap h("chk");
    NewFromHere(8, &h);
    void* b = NewFromHere(24, &h);
    void* c = NewFromHere(8, &h);
    const std::uint32_t good = Hdr(c).previous;
    Hdr(c).previous = 0;  // c no longer names b
    const std::string expected =
        Format("Heap check failure: element, heap: chk, creator: @%08X", Low32(Hdr(b).creator));
    EXPECT_EQ(SysAbortText([] { heap::Check(); }), expected);
    EXPECT_EQ(SysAbortText([&] { h.Validate(); }), expected);
    EXPECT_EQ(SysAbortText([&] { heap::UsedBytes(&h); }), expected);

    // A marked block reports all ones, and so does one allocated with no caller recorded.
    HeapMark();
    EXPECT_EQ(SysAbortText([&] { h.Validate(); }),
              "Heap check failure: element, heap: chk, creator: @FFFFFFFF");
    Hdr(c).previous = good;
    void* d = h.Alloc(16);
    EXPECT_EQ(Hdr(d).creator, heap::kMarked);
    auto& endMarker = *heap::HeaderOf(reinterpret_cast<void*>(h.Base() + h.Top()));
    const std::uint32_t endGood = endMarker.previous;
    endMarker.previous = 0;  // the end no longer names d
    EXPECT_EQ(SysAbortText([&] { h.Validate(); }),
              "Heap check failure: element, heap: chk, creator: @FFFFFFFF");
    endMarker.previous = endGood;
    EXPECT_NO_THROW(heap::Check());
}

TEST(HeapValidate, FreeBlockAndEndFailures) {
    SLOT_HEAPS_ONLY();
    heap h("ends");
    void* a = h.Alloc(32);
    void* b = h.Alloc(32);
    h.Alloc(32);
    h.deallocator(a);
    const std::uint32_t good = Hdr(b).previous;
    Hdr(b).previous = 999;
    EXPECT_EQ(SysAbortText([&] { h.Validate(); }), "Heap check failure: element, heap: ends");
    Hdr(b).previous = good;

    // The last block claims more than lies below the top.
    void* last = h.Alloc(200);
    Hdr(last).size = 100000;
    EXPECT_EQ(SysAbortText([&] { h.Validate(); }), "Heap check failure: end, heap: ends");
    Hdr(last).size = 200;
    EXPECT_NO_THROW(h.Validate());

    heap unnamed(4096);
    void* x = unnamed.Alloc(16);
    Hdr(x).size = 5000;
    EXPECT_EQ(SysAbortText([&] { unnamed.Validate(); }), "Heap check failure: end");
    Hdr(x).size = 16;
}

TEST(HeapValidate, NoValidateHeapPassesButItsChildrenAreChecked) {
    SLOT_HEAPS_ONLY();
    heap nv("nv", heap::NoValidate);
    void* a = nv.Alloc(16);
    nv.Alloc(16);
    heap* child = new (&nv) heap("nvchild");
    Hdr(a).size = 100000;  // corrupt
    EXPECT_NO_THROW(nv.Validate());
    EXPECT_NO_THROW(heap::Check());

    void* c = child->Alloc(16);
    child->Alloc(16);
    Hdr(c).size = 100000;
    EXPECT_EQ(SysAbortText([&] { nv.Validate(); }), "Heap check failure: end, heap: nvchild");
    Hdr(c).size = 16;
    Hdr(a).size = 16;
}

// ---- marks and dumps ----------------------------------------------------------------------

TEST(HeapDumpTest, ListsOnlyBlocksAllocatedAfterTheMark) {
    SLOT_HEAPS_ONLY();
    heap h("dumped");
    void* before = NewFromHere(8, &h);
    void* reused = NewFromHere(24, &h);
    HeapMark();
    EXPECT_EQ(Hdr(before).creator, heap::kMarked);
    EXPECT_EQ(Hdr(reused).creator, heap::kMarked);
    void* after = NewFromHere(40, &h);
    HeapFree(reused);
    void* again = NewFromHere(24, &h);
    EXPECT_EQ(again, reused);

    DebugSink::Clear();
    std::string dump;
    {
        DebugCapture capture;
        HeapDump();
        dump = capture.Text();
    }
    const std::vector<std::string> section = DumpSection(dump, "dumped");
    const std::vector<std::string> expected = {
        Format("%08X:(%8d) @%08X", Low32(U(again)), 24, Low32(Hdr(again).creator)),
        Format("%08X:(%8d) @%08X", Low32(U(after)), 40, Low32(Hdr(after).creator)),
    };
    EXPECT_EQ(section, expected);
    EXPECT_EQ(dump.find(Format("%08X:(", Low32(U(before)))), std::string::npos);

    // The table comes first, then each heap's section; "main" and "default" are listed.
    const std::size_t version = dump.find("Version ");
    ASSERT_NE(version, std::string::npos);
    EXPECT_TRUE(version == 0 || dump[version - 1] == '\n');
    EXPECT_LT(version, dump.find("\nmain\n\n"));
    EXPECT_NE(dump.find("\nmain\n\n"), std::string::npos);
    EXPECT_NE(dump.find("\ndefault\n\n"), std::string::npos);

    // The debug server loads the symbol map before and releases it after.
    std::vector<std::uint32_t> symbols;
    for (const auto& sent : DebugSink::Records())
        if (sent.record.w[0] == Deb_Symbols) symbols.push_back(sent.record.w[1] & 0xFF);
    EXPECT_EQ(symbols, (std::vector<std::uint32_t>{1, 0}));
}

TEST(HeapDumpTest, GrowableHeapsListEveryBusyEntry) {
    heap g("dumpgrow", heap::Growable);
    void* a = g.Alloc(12);
    HeapMark();  // does not touch growable heaps
    std::string dump;
    {
        DebugCapture capture;
        HeapDump();
        dump = capture.Text();
    }
    EXPECT_EQ(DumpSection(dump, "dumpgrow"),
              (std::vector<std::string>{Format("%08X:(%8d)", Low32(U(a)), 12)}));
}

// ---- the heap table -----------------------------------------------------------------------

const char* const kColumns =
    "             L   Handle  Address      Size     Free   Largest     Used     Real";
const char* const kDashes =
    "             -   ------  -------      ----     ----   -------     ----     ----";

void SumSlotHeaps(const heap* h, std::size_t& used, std::size_t& committed) {
    if (!(h->Flags() & heap::Growable)) {
        used += h->UsedBytesStat();
        committed += h->CommittedBytes();
    }
    for (const heap* c = h->FirstChild(); c != nullptr; c = c->NextSibling())
        SumSlotHeaps(c, used, committed);
}

TEST(HeapReportTest, HeaderRowsAndTotal) {
    heap r("report");
    r.Alloc(100);
    heap* g = new (&r) heap("rgrow", heap::Growable);
    g->Alloc(10);
    g->Alloc(30);

    char* text = HeapReport();
    const std::string report = text;
    HeapFree(text);
    const std::vector<std::string> lines = Lines(report);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(report.back(), '\n');
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(R"(Version 1\.0 \d\d/\d\d/\d{4} \d\d:\d\d:\d\d)")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(
        lines[1], std::regex(R"(Run time \d\d/\d\d/\d{4} \d\d:\d\d:\d\d \+ \d\d:[0-5]\d:[0-5]\d)")))
        << lines[1];
    EXPECT_EQ(lines[2], kColumns);
    EXPECT_EQ(lines[3], kDashes);
    EXPECT_EQ(lines[4].rfind("        main 0 ", 0), 0u) << lines[4];
    EXPECT_EQ(lines[5].rfind("     default 1 ", 0), 0u) << lines[5];

    std::string rLine, gLine;
    for (const auto& line : lines) {
        if (line.rfind("      report", 0) == 0) rLine = line;
        if (line.rfind("       rgrow", 0) == 0) gLine = line;
    }
    if (!kPlain) {
        EXPECT_EQ(rLine,
                  Format("%*s %1u %8X %8X %9u %8u %9u %8u %8u", 12, "report", 1u, Low32(U(&r)),
                         Low32(r.Base()), static_cast<unsigned>(r.Top()),
                         static_cast<unsigned>(r.FreeBytesStat()),
                         static_cast<unsigned>(r.LargestFreeBlock()),
                         static_cast<unsigned>(100 + sizeof(heap)),  // the block and rgrow's object
                         static_cast<unsigned>(r.CommittedBytes())));
    }
    EXPECT_EQ(gLine, Format("%*s %1u %8X          %9u          %9u", 12, "rgrow", 2u, Low32(U(g)),
                            40u, 30u));

    std::size_t used = 0, committed = 0;
    SumSlotHeaps(heap::Main(), used, committed);
    EXPECT_EQ(lines.back(),
              Format("%*s%2s%9s%9s%9s%9s%9s %8u %8u", 12, "Total", "", "", "", "", "", "",
                     static_cast<unsigned>(used), static_cast<unsigned>(committed)));
}

TEST(HeapReportTest, SixtyFourHeapsAreListedWhole) {
    SLOT_HEAPS_ONLY();
    auto* parent = new heap("all");
    std::vector<std::string> names;
    for (int i = 0; SlotHeapsInUseBelowMax(); ++i) {
        names.push_back(Format("slot%02d", i));
        new (parent) heap(names.back().c_str());
    }
    char* text = HeapReport();
    const std::string report = text;
    HeapFree(text);
    EXPECT_GT(report.size(), 4096u);
    for (const auto& name : names)
        EXPECT_NE(report.find(Format("%12s ", name.c_str())), std::string::npos) << name;
    EXPECT_EQ(Lines(report).back().rfind("       Total", 0), 0u);

    // The dump carries the whole table too.
    std::string dump;
    {
        DebugCapture capture;
        HeapDump();
        dump = capture.Text();
    }
    const std::string table = report.substr(report.find(kColumns));
    EXPECT_NE(dump.find(table), std::string::npos);
    delete parent;
}

}  // namespace
