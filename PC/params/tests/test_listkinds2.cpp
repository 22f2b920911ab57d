// The list-kind factory and the header goldens.
#include <gtest/gtest.h>

#include <typeinfo>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/plists/microscope.h"
#include "PC/plists/scanner.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/params/listfiles.h"
#include "PC/params/listkinds.h"
#include "System/debug.h"
#include "System/heap.h"

namespace {

// The dynamic type of an object given by an expression (clang would warn of the expression's
// side effects inside typeid).
template <class T>
const std::type_info& TypeOf(T& object) {
    return typeid(object);
}

std::string gLog;

int Capture(DebugType, const char* format, va_list args) {
    char text[1024];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    gLog += text;
    return n;
}

struct LogCapture {
    LogCapture() {
        gLog.clear();
        SetDebugOutputHook(Capture);
    }
    ~LogCapture() { SetDebugOutputHook(nullptr); }
};

// What the factory gives for every kind: the kind of the list made (-1: none) and its log line.
struct FactoryRow {
    std::int32_t kind;
    std::int32_t made;
    const char* log;
};

std::vector<FactoryRow> FactoryTable() {
    std::vector<FactoryRow> rows;
    auto same = [&](std::int32_t k) { rows.push_back({k, k, ""}); };
    auto unknown = [&](std::int32_t k) { rows.push_back({k, -1, nullptr}); };
    auto refused = [&](std::int32_t k, const char* line) { rows.push_back({k, -1, line}); };
    auto silent = [&](std::int32_t k) { rows.push_back({k, -1, ""}); };
    auto as = [&](std::int32_t k, std::int32_t made) { rows.push_back({k, made, ""}); };
    unknown(-1);
    unknown(0);
    refused(1, "type=PARMLIST!\n");
    for (std::int32_t k = 2; k <= 17; ++k) same(k);
    refused(18, "type=FILE_BASE!\n");
    unknown(19);
    same(20);
    same(21);
    silent(22);
    same(23);
    same(24);
    for (std::int32_t k = 25; k <= 32; ++k) same(k);
    refused(33, "type=DATA!\n");
    for (std::int32_t k = 34; k <= 37; ++k) same(k);
    for (std::int32_t k = 38; k <= 42; ++k) as(k, 34);
    for (std::int32_t k = 43; k <= 56; ++k) same(k);
    for (std::int32_t k = 57; k <= 59; ++k) as(k, 55);
    for (std::int32_t k = 60; k <= 63; ++k) silent(k);
    refused(64, "type=OFFLINE!\n");
    refused(65, "type=STAGE!\n");
    for (std::int32_t k = 66; k <= 69; ++k) same(k);
    unknown(70);
    unknown(71);
    same(72);
    same(73);
    as(74, 73);
    for (std::int32_t k = 75; k <= 79; ++k) unknown(k);
    for (std::int32_t k = 80; k <= 83; ++k) same(k);
    unknown(84);
    unknown(INT32_MIN);
    return rows;
}

TEST(ListKindFactory, EveryKindMakesItsListOrItsLogLine) {
    const auto rows = FactoryTable();
    ASSERT_EQ(rows.size(), 87u);
    for (const auto& row : rows) {
        LogCapture capture;
        std::unique_ptr<parmlist> list(MakeListOfKind(row.kind, nullptr, nullptr));
        const std::string expectedLog = row.log != nullptr
                                            ? std::string(row.log)
                                            : "type=" + std::to_string(row.kind) + ",UNKNOWN!\n";
        EXPECT_EQ(gLog, expectedLog) << "kind " << row.kind;
        if (row.made < 0) {
            EXPECT_EQ(list, nullptr) << "kind " << row.kind;
            continue;
        }
        ASSERT_NE(list, nullptr) << "kind " << row.kind;
        EXPECT_EQ(list->Kind(), row.made) << "kind " << row.kind;
        EXPECT_EQ(list->Category(), ListKindCategory(row.made)) << "kind " << row.kind;
        EXPECT_EQ(list->ItemCount(), 0) << "a new list is empty, kind " << row.kind;
    }
}

TEST(ListKindFactory, ClassesBehindTheKinds) {
    std::unique_ptr<parmlist> scan(MakeListOfKind(12, nullptr, nullptr));
    EXPECT_NE(dynamic_cast<old_scan_plist*>(scan.get()), nullptr);
    EXPECT_EQ(scan->Category(), 6);
    std::unique_ptr<parmlist> micro(MakeListOfKind(74, nullptr, nullptr));
    EXPECT_EQ(TypeOf(*micro), typeid(scanner_plist));
    InstallMicroscopeKind();
    std::unique_ptr<parmlist> old(MakeListOfKind(3, nullptr, nullptr));
    EXPECT_NE(dynamic_cast<scanner_plist*>(old.get()), nullptr);
    EXPECT_EQ(TypeOf(*old), typeid(microscope_plist));
    std::unique_ptr<parmlist> section(MakeListOfKind(31, nullptr, nullptr));
    // Without the data-file library's classes a file list is a plain header set of its kind.
    EXPECT_NE(dynamic_cast<ListSet*>(section.get()), nullptr);
    EXPECT_EQ(section->Kind(), 31);
}

TEST(ListKindFactory, ListsAreMadeInTheGivenHeapWithTheParent) {
    heap h("listkind test", std::size_t{1} << 20, 0);
    ListSet parent;
    parmlist* list = MakeListOfKind(35, &h, &parent);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Parent(), &parent);
    EXPECT_EQ(list->Kind(), 35);
    EXPECT_EQ(heap::Owner(list), &h);  // also with the heaps mapped onto malloc
    delete list;
}

// ---- header goldens ----

std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        switch (c) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 'x':
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
            break;
        default: out += c; break;
        }
    }
    return out;
}

struct HeaderRow {
    std::int32_t kind;
    int skip;
    std::string text;
};

std::vector<HeaderRow> HeaderGolden() {
    std::ifstream in(std::string(PARAMS_GOLDEN_DIR) + "list_headers.txt", std::ios::binary);
    std::vector<HeaderRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string kind, skip;
        std::getline(fields, kind, '\t');
        std::getline(fields, skip, '\t');
        std::string text;
        std::getline(fields, text);
        rows.push_back(
            {static_cast<std::int32_t>(std::stoll(kind)), std::stoi(skip), Unescape(text)});
    }
    return rows;
}

TEST(ListKindHeaders, GoldenKindsAndSkips) {
    const auto rows = HeaderGolden();
    ASSERT_GE(rows.size(), 25u);
    for (const auto& row : rows) {
        std::string buffer = row.text;
        buffer.append(8, '\0');  // room past a binary kind
        EXPECT_EQ(ListKindOfHeader(buffer.c_str()), row.kind) << row.text;
        EXPECT_EQ(ListCategoryOfHeader(buffer.c_str()), ListKindCategory(row.kind)) << row.text;
        const char* cursor = buffer.c_str();
        SkipListHeader(cursor);
        EXPECT_EQ(cursor - buffer.c_str(), row.skip) << row.text;
        char* writable = buffer.data();
        SkipListHeader(writable);
        EXPECT_EQ(writable - buffer.data(), row.skip) << row.text;
    }
}

}  // namespace
