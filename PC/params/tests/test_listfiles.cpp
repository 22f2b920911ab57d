// List blocks, data-file headers and settings files.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/params/listfiles.h"
#include "PC/params/listkinds.h"
#include "System/debug.h"
#include "System/filename.h"
#include "System/heap.h"
#include "System/tests/instrumentroot.h"

namespace {

std::string gLog;

int Capture(DebugType, const char* format, va_list args) {
    char text[1024];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    gLog += text;
    return n;
}

class ListFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        SetDebugOutputHook(Capture);
    }
    void TearDown() override { SetDebugOutputHook(nullptr); }
};

std::vector<char> Buffer(const std::string& text, std::size_t size = 0) {
    std::vector<char> b(text.begin(), text.end());
    b.resize(std::max(size, text.size() + 1), '\0');
    return b;
}

// Bytes that end right before an inaccessible region larger than a data-file header: a read or
// write past their end faults instead of passing unseen.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::string& bytes) : size_(bytes.size()) {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t front = (size_ / page + 1) * page;
        const std::size_t guard = (kDataFileHeaderSize / page + 1) * page;
        span_ = front + guard;
        void* map =
            ::mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) throw std::runtime_error("mmap");
        base_ = static_cast<char*>(map);
        if (::mprotect(base_ + front, guard, PROT_NONE) != 0) throw std::runtime_error("mprotect");
        begin_ = base_ + front - size_;
        std::memcpy(begin_, bytes.data(), size_);
    }
    ~GuardedBytes() { ::munmap(base_, span_); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    char* begin() const { return begin_; }
    char* end() const { return begin_ + size_; }

private:
    std::size_t size_;
    std::size_t span_ = 0;
    char* base_ = nullptr;
    char* begin_ = nullptr;
};

// ---- ReadListBlock ----

using ListFileBlock = ListFileTest;

TEST_F(ListFileBlock, TextBlockIsReadUpToTheNextHeader) {
    auto b = Buffer(
        "\\*Equipment list\r\n\\Description: Lab one\r\n\\Robot: Equipe\r\n\\*System list\r\n");
    char* cursor = b.data();
    std::unique_ptr<parmlist> list(
        ReadListBlock(nullptr, cursor, b.data(), b.data() + b.size(), nullptr));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Kind(), 72);
    auto* equip = dynamic_cast<equip_plist*>(list.get());
    ASSERT_NE(equip, nullptr);
    EXPECT_STREQ(equip->GetDescription(), "Lab one");
    EXPECT_EQ(equip->GetRobot(), 2);
    EXPECT_EQ(std::string(cursor), "\\*System list\r\n");
    EXPECT_EQ(gLog, "");
}

TEST_F(ListFileBlock, RefusalsLeaveTheCursorAndLog) {
    const struct {
        std::string text;
        const char* log;
    } rows[] = {
        {"Description: no header at all here", "no list prefix found! (Description: no head)\n"},
        {"\\*File list end\r\n\x1a", "type=19,UNKNOWN!\n"},
        {std::string("\\&\x63\0\0\0", 6), "type=99,UNKNOWN!\n"},
        {"\\*Stage list\r\n", "type=STAGE!\n"},
        {"\\*File STS list\r\n", ""},
        {"\\*No such list\r\n", "type=0,UNKNOWN!\n"},
    };
    for (const auto& row : rows) {
        gLog.clear();
        auto b = Buffer(row.text);
        char* cursor = b.data();
        EXPECT_EQ(ReadListBlock(nullptr, cursor, b.data(), b.data() + b.size(), nullptr), nullptr);
        EXPECT_EQ(cursor, b.data());
        EXPECT_EQ(gLog, row.log);
    }
}

TEST_F(ListFileBlock, FirstCtrlZEndsTheText) {
    auto b = Buffer("\\*Equipment list\r\n\\Description: A\r\n\x1a\\Robot: Genmark\r\n\x1a");
    char* cursor = b.data();
    std::unique_ptr<parmlist> list(
        ReadListBlock(nullptr, cursor, b.data(), b.data() + b.size(), nullptr));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(static_cast<equip_plist*>(list.get())->GetRobot(), robotNone);
    const std::size_t z = std::strlen("\\*Equipment list\r\n\\Description: A\r\n");
    EXPECT_EQ(b[z], '\0');
    EXPECT_EQ(cursor, b.data() + z);
    // Only the first one.
    EXPECT_EQ(b[b.size() - 2], '\x1a');
}

TEST_F(ListFileBlock, OldTagIsRenamedInTheRestOfTheBuffer) {
    const std::string text =
        "\\*Dadi scan list\r\n\\@Sens. Zsens: V 1\r\n\\*Dadi scan list\r\n\\Sens. Zsens: 2\r\n";
    auto b = Buffer("junk Sens. Zsens\r\n" + text);
    char* cursor = b.data() + 18;
    std::unique_ptr<parmlist> list(
        ReadListBlock(nullptr, cursor, b.data(), b.data() + b.size(), nullptr));
    ASSERT_NE(list, nullptr);
    const std::string after(b.data());
    EXPECT_EQ(after.substr(0, 18), "junk Sens. Zsens\r\n");  // before the cursor: untouched
    EXPECT_EQ(after.find("Sens. Zsens", 18), std::string::npos);
    EXPECT_NE(after.find("\\@Sens. Zscan: V 1"), std::string::npos);
    EXPECT_NE(after.find("\\Sens. Zscan: 2"), std::string::npos);
    EXPECT_EQ(std::string(cursor), "\\*Dadi scan list\r\n\\Sens. Zscan: 2\r\n");
}

TEST_F(ListFileBlock, BinaryBlockRoundTrip) {
    parmlist::SetTimeStampForTest(DosTime(0x12345678));
    equip_plist source;
    source.InitParms();
    source.robot()->set_value(1);
    std::vector<char> b(20000, '\0');
    char* w = b.data();
    ASSERT_EQ(source.WriteBinary(w, b.data(), b.data() + b.size()), 0);
    const auto length = static_cast<std::size_t>(w - b.data());
    EXPECT_EQ(ListKindOfHeader(b.data()), 72);

    char* cursor = b.data();
    std::unique_ptr<parmlist> list(
        ReadListBlock(nullptr, cursor, b.data(), b.data() + length, nullptr));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(cursor, b.data() + length);
    EXPECT_EQ(static_cast<equip_plist*>(list.get())->GetRobot(), 1);

    // Cut short, or from another program file: refused with the kind's name.
    cursor = b.data();
    EXPECT_EQ(ReadListBlock(nullptr, cursor, b.data(), b.data() + 8, nullptr), nullptr);
    EXPECT_EQ(gLog, "Equipment list::get_buf_header failed\n");
    EXPECT_EQ(cursor, b.data());
    parmlist::UseProgramTimeStamp();
}

// ---- ReadFileHeader ----

std::string FileListBlock(const std::string& version, const std::string& length) {
    return "\\*File list\r\n\\Version: " + version + "\r\n\\Data length: " + length + "\r\n";
}

const std::string kSubLists =
    "\\*Dadi scan list\r\n\\Lines: 5\r\n"
    "\\*Equipment list\r\n\\Description: Head\r\n"
    "\\*Controller list\r\n\\Z max: 110\r\n"
    "\\*Dadi image list\r\n"
    "\\*Scope image STM list\r\n"
    "\\*File list end\r\n\x1a";

using ListFileHeader = ListFileTest;

TEST_F(ListFileHeader, ReadsTheFileListWithItsSubLists) {
    heap h("header test", heap::Growable);
    auto b = Buffer(FileListBlock("0x05310001", "40960") + kSubLists, kDataFileHeaderSize);
    b[kDataFileHeaderSize - 1] = 'x';
    char* cursor = b.data();
    ListSet* list = ReadFileHeader(&h, cursor, b.data(), b.data() + kDataFileHeaderSize);
    ASSERT_NE(list, nullptr) << gLog;
    EXPECT_EQ(gLog, "");
    EXPECT_EQ(list->Version(), 0x05310001u);
    EXPECT_EQ(list->DataLength(), 40960);
    ASSERT_NE(list->ListOfCategory(6), nullptr);
    EXPECT_EQ(list->ListOfCategory(6)->Kind(), 6);
    EXPECT_EQ(list->ListOfCategory(6)->Parent(), list);
    ASSERT_NE(list->ListOfCategory(4), nullptr);
    EXPECT_STREQ(static_cast<equip_plist*>(list->ListOfCategory(4))->GetDescription(), "Head");
    ASSERT_NE(list->ListOfCategory(3), nullptr);
    EXPECT_EQ(list->ListOfCategory(3)->ItemCount(), 10);
    ASSERT_EQ(list->DataListCount(), 2);
    EXPECT_EQ(list->DataList(0)->Kind(), 35);
    EXPECT_EQ(list->DataList(1)->Kind(), 55);
    EXPECT_EQ(b[kDataFileHeaderSize - 1], '\0');
    EXPECT_EQ(*cursor, '\0');  // past the terminator, on the former Ctrl-Z
}

// The header's heap is freed without destructors: the texts of its parameters must be in it.
TEST_F(ListFileHeader, ParameterTextsLiveInTheHeadersHeap) {
    heap h("header test", heap::Growable);
    auto b = Buffer(FileListBlock("0x05310001", "40960") + kSubLists, kDataFileHeaderSize);
    char* cursor = b.data();
    ListSet* list = ReadFileHeader(&h, cursor, b.data(), b.data() + kDataFileHeaderSize);
    ASSERT_NE(list, nullptr) << gLog;
    auto* equip = dynamic_cast<equip_plist*>(list->ListOfCategory(4));
    ASSERT_NE(equip, nullptr);
    parm* p = equip->motor_sensitivity();
    ASSERT_NE(p->Label(), nullptr);
    EXPECT_GT(std::strlen(p->Label()), 15u);  // longer than a string keeps inside itself
    EXPECT_EQ(heap::Owner(p->Label()), &h);
    ASSERT_NE(p->Tag(), nullptr);
    EXPECT_EQ(heap::Owner(p->Tag()), &h);
}

TEST_F(ListFileHeader, VersionAndLengthLimits) {
    const struct {
        const char* version;
        const char* length;
        bool accepted;
        const char* log;
    } rows[] = {
        {"0x05310001", "40960", true, ""},
        {"87097345", "100", true, ""},  // the same version in decimal
        {"0x0531ffff", "40960", true, ""},
        {"0x00010000", "40960", true, ""},
        {"0x05320000", "40960", false, "made by later version of program!\n"},
        {"0xffff0000", "40960", false, "made by later version of program!\n"},
        {"0x05310001", "40961", false, "Header too large!\n"},
        {"0x05310001", "-1", true, ""},
    };
    for (const auto& row : rows) {
        gLog.clear();
        heap h("header test", heap::Growable);
        auto b = Buffer(FileListBlock(row.version, row.length) + kSubLists, kDataFileHeaderSize);
        char* cursor = b.data();
        ListSet* list = ReadFileHeader(&h, cursor, b.data(), b.data() + kDataFileHeaderSize);
        EXPECT_EQ(list != nullptr, row.accepted) << row.version << " " << row.length;
        EXPECT_EQ(gLog, row.log) << row.version << " " << row.length;
    }
}

TEST_F(ListFileHeader, Refusals) {
    const struct {
        std::string text;
        const char* log;
    } rows[] = {
        {"\\*Dadi scan list\r\n\\Lines: 5\r\n" + kSubLists, "bad file plist!\n"},
        {"garbage", "no list prefix found! (garbage)\nget_header failed!\n"},
        {"\\*File list end\r\n", "type=19,UNKNOWN!\nget_header failed!\n"},
        {FileListBlock("1", "2") + "\\*Dadi scan list\r\n\\*System list\r\n\\*File list end\r\n",
         "unknown plist type for System list\ncouldn't read sub plists!\n"},
    };
    for (const auto& row : rows) {
        gLog.clear();
        heap h("header test", heap::Growable);
        auto b = Buffer(row.text, kDataFileHeaderSize);
        char* cursor = b.data();
        EXPECT_EQ(ReadFileHeader(&h, cursor, b.data(), b.data() + kDataFileHeaderSize), nullptr)
            << row.text;
        EXPECT_EQ(gLog, row.log) << row.text;
    }
}

TEST_F(ListFileHeader, NothingAtOrPastTheEndIsReadOrWritten) {
    const struct {
        std::string text;
        bool accepted;
        const char* log;
    } rows[] = {
        // Shorter than a whole header: the last byte given becomes the terminator.
        {FileListBlock("1", "2") + kSubLists + "!", true, ""},
        // A binary header whose kind would lie past the end.
        {"\\&!", false, "type=0,UNKNOWN!\nget_header failed!\n"},
        {"\\*File list", false, "type=0,UNKNOWN!\nget_header failed!\n"},
        {"!", false, "no list prefix found! ()\nget_header failed!\n"},
    };
    for (const auto& row : rows) {
        gLog.clear();
        heap h("header test", heap::Growable);
        GuardedBytes b(row.text);
        char* cursor = b.begin();
        ListSet* list = ReadFileHeader(&h, cursor, b.begin(), b.end());
        EXPECT_EQ(list != nullptr, row.accepted) << row.text;
        EXPECT_EQ(gLog, row.log) << row.text;
        EXPECT_LE(cursor, b.end()) << row.text;
    }
}

TEST(ListKindHeaderBounds, BoundedFormsStopAtTheEnd) {
    const struct {
        std::string text;
        std::int32_t kind;
        std::ptrdiff_t skip;
    } rows[] = {
        {"", 0, 0},
        {"\\", 0, 0},
        {"\\&", 0, 0},
        {std::string("\\&H\0\0", 5), 0, 0},
        {std::string("\\&H\0\0\0", 6), 72, 6},
        {"\\*Scan list", 0, 0},
        {"\\*Scan list\r", 0, 0},
        {"\\*Scan list\r\n", 5, 13},
        {std::string("\\*Scan\0list\r\n", 14), 0, 0},  // a zero byte ends the name
    };
    for (const auto& row : rows) {
        GuardedBytes b(row.text);
        EXPECT_EQ(ListKindOfHeader(b.begin(), b.end()), row.kind) << row.text;
        const char* cursor = b.begin();
        SkipListHeader(cursor, b.end());
        EXPECT_EQ(cursor - b.begin(), row.skip) << row.text;
        char* writable = b.begin();
        SkipListHeader(writable, b.end());
        EXPECT_EQ(writable - b.begin(), row.skip) << row.text;
        char* block = b.begin();
        std::unique_ptr<parmlist> list(ReadListBlock(nullptr, block, b.begin(), b.end(), nullptr));
        EXPECT_LE(block, b.end()) << row.text;
    }
}

ListSet* gLegacyList = nullptr;

TEST_F(ListFileHeader, LegacyHeadersGoToTheirReader) {
    ListSet legacy;
    gLegacyList = &legacy;
    SetLegacyHeaderReader([](heap*, char* buffer) -> ListSet* {
        return std::strncmp(buffer, "Data_File", 9) == 0 ? gLegacyList : nullptr;
    });
    heap h("header test", heap::Growable);
    auto b = Buffer("Data_File old header", kDataFileHeaderSize);
    char* cursor = b.data();
    EXPECT_EQ(ReadFileHeader(&h, cursor, b.data(), b.data() + kDataFileHeaderSize), &legacy);
    auto c = Buffer(FileListBlock("1", "2") + kSubLists, kDataFileHeaderSize);
    cursor = c.data();
    ListSet* list = ReadFileHeader(&h, cursor, c.data(), c.data() + kDataFileHeaderSize);
    EXPECT_NE(list, nullptr);
    EXPECT_NE(list, &legacy);
    SetLegacyHeaderReader(nullptr);
}

// ---- settings files ----

class ListFileSettings : public ListFileTest {
protected:
    void SetUp() override {
        ListFileTest::SetUp();
        instrument_.emplace("listfiles_test");
        root_ = instrument_->Path();
        std::filesystem::create_directories(root_ / "par");
    }
    void TearDown() override {
        instrument_.reset();
        ListFileTest::TearDown();
    }
    std::string Text(const char* name) {
        std::ifstream in(root_ / "par" / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Put(const char* name, const std::string& text) {
        std::ofstream(root_ / "par" / name, std::ios::binary) << text;
    }
    std::filesystem::path root_;
    std::optional<ScopedInstrumentRoot> instrument_;
};

TEST_F(ListFileSettings, WrittenAndReadBack) {
    // A header set writes its own lists after its parameters and ends with the end line.
    equip_plist equip;
    equip.InitParms();
    equip.robot()->set_value(2);
    ListSet file;
    file.InitParms();
    file.search(ListSet::kTagVersion, true)->SetLong(0x05310001);
    file.AddOwnFileList(&equip);
    const FileName name("c:\\par\\rt.set");
    ASSERT_TRUE(WriteListsToFile(name, {&file}));
    const std::string text = Text("rt.set");
    EXPECT_EQ(text, file.TextForm() + equip.TextForm() + "\\*File list end\r\n");
    EXPECT_EQ(text.find('\0'), std::string::npos);

    equip_plist equip2;
    equip2.InitParms();
    ListSet file2;
    file2.InitParms();
    file2.Place(&equip2);
    parmlist* const lists[] = {&file2, nullptr};
    ASSERT_TRUE(ReadListsFromFile(name, lists));
    EXPECT_EQ(equip2.GetRobot(), 2);
    EXPECT_EQ(file2.Version(), 0x05310001u);
}

TEST_F(ListFileSettings, EmptyFileReadsAndChangesNothing) {
    Put("empty.set", std::string());
    Put("zero.set", std::string("\0\\*Equipment list\r\n\\Robot: Equipe\r\n", 36));
    equip_plist equip;
    equip.InitParms();
    EXPECT_TRUE(ReadListsFromFile(FileName("c:\\par\\empty.set"), {&equip}));
    EXPECT_TRUE(ReadListsFromFile(FileName("c:\\par\\zero.set"), {&equip}));
    EXPECT_EQ(equip.GetRobot(), robotNone);
    EXPECT_FALSE(ReadListsFromFile(FileName("c:\\par\\missing.set"), {&equip}));
}

TEST_F(ListFileSettings, PartialReadKeepsTheFirstListAndFails) {
    Put("two.set", "\\*Equipment list\r\n\\Robot: Equipe\r\n\\*Dadi force list\r\n\\X: 1\r\n");
    equip_plist equip;
    equip.InitParms();
    sweep_plist other;
    EXPECT_FALSE(ReadListsFromFile(FileName("c:\\par\\two.set"), {&other, &equip}));
    EXPECT_EQ(equip.GetRobot(), 2);
    // A block with no kind at all.
    Put("junk.set", "\\*Equipment list\r\n\\Robot: Genmark\r\n\\*Nothing list\r\n");
    EXPECT_FALSE(ReadListsFromFile(FileName("c:\\par\\junk.set"), {&equip}));
    EXPECT_EQ(equip.GetRobot(), 1);
}

// A list that writes more than its share.
class HugeList : public parmlist {
public:
    HugeList() { SetKind(66); }
    int WriteFile(char*& cursor, const char*, const char* end) override {
        const std::size_t room = static_cast<std::size_t>(end - cursor);
        const std::size_t n = std::min(room, kSettingsBytesPerList + 1);
        std::memset(cursor, 'x', n);
        cursor += n;
        if (n == kSettingsBytesPerList + 1) return 0;
        *--cursor = '\0';
        return 1;
    }
};

TEST_F(ListFileSettings, FailedWriteKeepsTheOldFile) {
    Put("keep.set", "old");
    HugeList huge;
    // 163,840 bytes per list: a single list that writes more does not fit.
    EXPECT_FALSE(WriteListsToFile(FileName("c:\\par\\keep.set"), {&huge}));
    EXPECT_EQ(Text("keep.set"), "old");
    // With a second list there is room for it.
    equip_plist equip;
    equip.InitParms();
    EXPECT_TRUE(WriteListsToFile(FileName("c:\\par\\keep.set"), {&huge, &equip}));
    EXPECT_EQ(Text("keep.set").size(), kSettingsBytesPerList + 1 + equip.TextForm().size());
    EXPECT_FALSE(WriteListsToFile(FileName("c:\\par\\nodir\\x.set"), {&equip}));
}

}  // namespace

// ---- old real-time settings files ----

namespace {

// Remembers where each read began.
class ReadRecorder : public dadi_scan_plist {
public:
    int ReadText(const char*& cursor, const char* start, const char* end) override {
        starts.emplace_back(cursor,
                            std::min<std::size_t>(static_cast<std::size_t>(end - cursor), 14));
        return dadi_scan_plist::ReadText(cursor, start, end);
    }
    std::vector<std::string> starts;
};

ReadRecorder* gRealtime = nullptr;
ReadRecorder* gData[3] = {};
std::vector<std::pair<std::int32_t, int>> gTransfers;
int gUpdates = 0;

void InstallRecorders(ReadRecorder* realtime, ReadRecorder* data) {
    gRealtime = realtime;
    for (int i = 0; i < 3; ++i) gData[i] = data ? &data[i] : nullptr;
    gTransfers.clear();
    gUpdates = 0;
    OldRtSettingsServices s;
    s.realtimeScanList = [] { return static_cast<dadi_scan_plist*>(gRealtime); };
    s.dataList = [](int i) { return static_cast<parmlist*>(gData[i]); };
    s.transferOldImage = [](parmlist* l, int i) { gTransfers.emplace_back(l->Kind(), i); };
    s.requestUpdate = [] { ++gUpdates; };
    SetOldRtSettingsServices(s);
}

const std::string kOldImages =
    "\\*Image list\r\n\\Data type: 1\r\n"
    "\\*STM image list\r\n\\Data type: 2\r\n"
    "\\*Image list\r\n\\Data type: 3\r\n";

}  // namespace

using OldRtSettings = ListFileSettings;

TEST_F(OldRtSettings, ScanAndThreeImageBlocksGoToTheCaptureLists) {
    ReadRecorder realtime;
    ReadRecorder data[3];
    InstallRecorders(&realtime, data);
    Put("old.rt", "\\*Stm list\r\n\\Scan size: 1\r\n" + kOldImages + "\x1a junk");
    EXPECT_TRUE(ReadOldRtSettings(FileName("c:\\par\\old.rt"))) << gLog;
    ASSERT_EQ(realtime.starts.size(), 1u);
    EXPECT_EQ(realtime.starts[0], "\\*Stm list\r\n\\S");
    const char* blocks[3] = {"\\*Image list\r\n", "\\*STM image li", "\\*Image list\r\n"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(data[i].starts.size(), 1u);
        EXPECT_EQ(data[i].starts[0], blocks[i]);
    }
    const std::vector<std::pair<std::int32_t, int>> transfers = {{34, 0}, {34, 1}, {34, 2}};
    EXPECT_EQ(gTransfers, transfers);
    EXPECT_EQ(gUpdates, 1);
    SetOldRtSettingsServices({});
}

TEST_F(OldRtSettings, RefusedFilesChangeNothingFurther) {
    ReadRecorder realtime;
    InstallRecorders(&realtime, nullptr);  // data lists absent: still read
    const struct {
        const char* name;
        std::string text;
        std::size_t transfers;
    } cases[] = {
        {"image first", "\\*Dadi image list\r\n" + kOldImages, 0},
        {"no header", "\\Scan size: 1\r\n", 0},
        {"two images", "\\*Afm list\r\n\\*Image list\r\n\\*Image list\r\n", 2},
    };
    for (const auto& c : cases) {
        Put("bad.rt", c.text);
        gTransfers.clear();
        EXPECT_FALSE(ReadOldRtSettings(FileName("c:\\par\\bad.rt"))) << c.name;
        EXPECT_EQ(gTransfers.size(), c.transfers) << c.name;
        EXPECT_EQ(gUpdates, 0) << c.name;
    }
    EXPECT_FALSE(ReadOldRtSettings(FileName("c:\\par\\missing.rt")));
    SetOldRtSettingsServices({});
    gLog.clear();
    Put("old.rt", "\\*Stm list\r\n" + kOldImages);
    EXPECT_FALSE(ReadOldRtSettings(FileName("c:\\par\\old.rt")));
    EXPECT_EQ(gLog, "ReadOldRtSettings: no capture set to read into\n");
}
