// What the data-file tests share: a private instrument directory with a capture directory, every
// list kind installed, the debug lines written while a test runs, and header sets and data files
// made from header texts.
#pragma once
#include <gtest/gtest.h>

#include <cstdarg>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PC/datafiles/datafiles.h"
#include "PC/params/listfiles.h"
#include "PC/params/listset.h"
#include "PC/params/parmlist.h"
#include "PC/plists/install.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scanner.h"
#include "System/debug.h"
#include "System/filename.h"
#include "System/heap.h"
#include "System/strformat.h"
#include "System/tests/instrumentroot.h"

namespace dftest {

namespace fs = std::filesystem;

// The debug lines written while it lives.
class DebugLines {
public:
    DebugLines() {
        Text().clear();
        SetDebugOutputHook(&Hook);
    }
    ~DebugLines() { SetDebugOutputHook(nullptr); }
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;
    static std::string& Text() {
        static std::string text;
        return text;
    }
    static std::string Take() {
        std::string t;
        t.swap(Text());
        return t;
    }

private:
    static int Hook(DebugType, const char* format, va_list args) {
        AppendPrintfV(Text(), format, args);
        return 0;
    }
};

inline void InstallListKinds() {
    InstallScanListKinds();
    InstallScannerListKinds();
    InstallDataListKinds();
    DataFileLayerInit();
}

inline std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The lists of a small instrument's header, as text.
constexpr char kFileList[] =
    "\\*File list\r\n\\Version: 0x05310001\r\n\\Date: 03:07:15 PM Mon Jun 14 2004\r\n"
    "\\Start context: OL\r\n\\Data length: 40960\r\n\\Text: two images\r\n";
constexpr char kScanList[] =
    "\\*Dadi scan list\r\n\\Samps/line: 256\r\n\\Lines: 64\r\n\\Scan size: 5000 nm\r\n";
constexpr char kScannerList[] = "\\*Scanner list\r\n\\@Sens. Zscan: V 18.46 nm/V\r\n";
constexpr char kEndLine[] = "\\*File list end\r\n";

// A "Dadi image list" of a frame, with its Z scale, and any further lines.
inline std::string ImageList(int samples, int lines, const std::string& more = "") {
    return "\\*Dadi image list\r\n\\Bytes/pixel: 2\r\n\\Samps/line: " + std::to_string(samples) +
           "\r\n\\Number of lines: " + std::to_string(lines) + "\r\n" + more +
           "\\@2:Z scale: V [Sens. Zscan] (0.006714 V/LSB) 8 V\r\n";
}

// The header of a data file: the texts, the end line, Ctrl-Z and zeros to 40,960 bytes.
inline std::string HeaderRegion(const std::string& lists) {
    std::string header = lists + kEndLine + '\x1a';
    header.resize(kDataFileHeaderSize, '\0');
    return header;
}

// A header set read from its text into a heap of its own (for a handle to adopt); null when the
// text does not read.
inline ListSet* ReadSet(const std::string& lists, const char* heapName = "test set") {
    std::string header = HeaderRegion(lists);
    heap* h = new (heap::Default()) heap(heapName, heap::Growable);
    char* cursor = header.data();
    ListSet* set = ReadFileHeader(h, cursor, header.data(), header.data() + header.size());
    if (set == nullptr) delete h;
    return set;
}

// Frees a set that ReadSet made: its lists (through their destructors) and its heap.
inline void FreeSet(ListSet* set) {
    heap* h = heap::Owner(set);
    DeleteHeaderLists(set);
    delete h;
}

// Sample k of the block b: a pattern that tells blocks and positions apart.
inline std::vector<std::int16_t> Samples(int b, std::size_t count) {
    std::vector<std::int16_t> out(count);
    for (std::size_t k = 0; k < count; ++k)
        out[k] = static_cast<std::int16_t>(1000 * (b + 1) + static_cast<int>(k % 4096) - 2048);
    return out;
}

inline std::string Bytes(const std::vector<std::int16_t>& samples) {
    return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
}

// A block of the default heap holding the bytes (for SetData, which copies it).
inline void* HeapBlock(const std::string& bytes) {
    void* block = HeapNew(bytes.size(), heap::Default());
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(block));
    return block;
}

// Compares bytes with a golden file of tests/golden; QUILL_UPDATE_GOLDEN=1 writes the golden
// instead (then look at it).
inline void ExpectGolden(const char* name, const std::string& bytes) {
    const fs::path path = fs::path(DATAFILES_GOLDEN_DIR) / name;
    const char* update = std::getenv("QUILL_UPDATE_GOLDEN");
    if (update != nullptr && *update == '1') {
        Write(path, bytes);
        return;
    }
    ASSERT_TRUE(fs::exists(path)) << name << " is missing (QUILL_UPDATE_GOLDEN=1 writes it)";
    const std::string golden = Read(path);
    ASSERT_EQ(bytes.size(), golden.size()) << name;
    const auto diff = std::mismatch(bytes.begin(), bytes.end(), golden.begin());
    EXPECT_TRUE(diff.first == bytes.end())
        << name << " differs at byte " << (diff.first - bytes.begin());
}

// The lists of the golden file: file, scan and scanner lists and two 256 x 64 image lists.
inline std::string TwoImageLists() {
    return std::string(kFileList) + kScanList + kScannerList + ImageList(256, 64) +
           ImageList(256, 64, "\\Note: second\r\n");
}

class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallListKinds();
        fs::create_directories(root / "capture");
        SetCaptureDir(DirName("c:\\capture"));
        parmlist::SetTimeStampForTest(DosTime::FromFields(2021, 12, 31, 23, 59, 0));
    }
    void TearDown() override { parmlist::UseProgramTimeStamp(); }
    ScopedInstrumentRoot root{"quill_datafile"};
    DebugLines debug;
};

}  // namespace dftest
