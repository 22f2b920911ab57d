// The capture file on a private instrument directory: names made of the capture date, the block
// table, the binary form a worker thread writes, the lock held while it is written, and the first
// opening and the bulk conversion that turn a capture into a text-header file.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "PC/datafiles/capturefile.h"
#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/fileutil.h"
#include "PC/datafiles/openfiles.h"
#include "PC/datafiles/tests/datafixture.h"
#include "PC/params/parm.h"
#include "System/filespec.h"

namespace {

using namespace dftest;

constexpr std::size_t kImageBytes = 256 * 64 * 2;

std::time_t LocalTime(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

std::time_t clockNow = 0;

std::int64_t Number(parmlist* list, std::int32_t tag) {
    parm* p = list != nullptr ? list->search(tag, false) : nullptr;
    return p != nullptr ? p->AsLong() : -1;
}

class CaptureTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        ResetCaptureNaming();
        FileName none;
        LastCapturedFile(none);
        clockNow = LocalTime(2021, 12, 31, 23, 59);
        SetDataFileClock([] { return clockNow; });
        set = ReadSet(TwoImageLists());
        ASSERT_NE(set, nullptr);
        blocks = {HeapBlock(Bytes(Samples(0, kImageBytes / 2))),
                  HeapBlock(Bytes(Samples(1, kImageBytes / 2)))};
    }
    void TearDown() override {
        for (void* b : blocks) HeapFree(b);
        FreeSet(set);
        SetDataFileClock(nullptr);
        DataFileTest::TearDown();
    }
    // A capture of both images as a screen makes one, dated now unless told not to; the name it
    // was given ("" when it failed).
    std::string Capture(CaptureFile& capture, bool dateNow = true) {
        if (dateNow) static_cast<DateParm*>(set->date())->SetNow();
        capture.ResetBlocks().SetHeader(set);
        for (int i = 0; i < 2; ++i) capture.SelectList(set->DataList(i)).AddBlock(blocks[i]);
        capture.Create();
        if (capture.Error()) return "";
        // The worker thread writes and closes.
        std::thread([&capture] { capture.WriteBlocks().Close(); }).join();
        return capture.TakeError() ? capture.Name().File().Name() : "";
    }
    ListSet* set = nullptr;
    std::vector<void*> blocks;
};

TEST_F(CaptureTest, NamesComeFromTheDateAndNeverReplaceAFile) {
    struct Step {
        const char* what;
        std::time_t when;
        const char* existing;  // a file there before the capture, or null
        const char* expected;
    };
    const Step steps[] = {
        {"the first in a minute", LocalTime(2021, 12, 31, 23, 59), nullptr, "12312359.001"},
        {"the next in that minute", LocalTime(2021, 12, 31, 23, 59), nullptr, "12312359.002"},
        {"a taken number is skipped", LocalTime(2021, 12, 31, 23, 59), "12312359.003",
         "12312359.004"},
        {"a new minute starts at 1", LocalTime(2022, 1, 1, 0, 0), nullptr, "01010000.001"},
        {"the clock set back: taken names are skipped", LocalTime(2021, 12, 31, 23, 59), nullptr,
         "12312359.005"},
    };
    for (const Step& s : steps) {
        clockNow = s.when;
        if (s.existing) Write(root / "capture" / s.existing, "kept");
        CaptureFile capture;
        EXPECT_EQ(Capture(capture), s.expected) << s.what << ": " << DebugLines::Take();
        if (s.existing) {
            EXPECT_EQ(Read(root / "capture" / s.existing), "kept") << s.what;
        }
    }
    EXPECT_EQ(Read(root / "capture" / "12312359.003"), "kept");
}

TEST_F(CaptureTest, ASetNameIsUsedAsItIsAndRefusedWhenItExists) {
    CaptureFile named(FileBase("scan.007"));
    EXPECT_EQ(Capture(named), "scan.007") << DebugLines::Take();
    EXPECT_STREQ(named.Name().FullPath(), "c:\\capture\\scan.007");

    const std::string before = Read(root / "capture" / "scan.007");
    CaptureFile again(FileName("!:\\scan.007"));
    EXPECT_EQ(Capture(again), "");
    EXPECT_NE(DebugLines::Take().find("scan.007 exists; it is not replaced"), std::string::npos);
    EXPECT_EQ(Read(root / "capture" / "scan.007"), before);
    EXPECT_TRUE(OpenFileListRows().empty());

    CaptureFile pattern(FileBase("scan.*"));
    EXPECT_EQ(Capture(pattern), "");
    EXPECT_NE(DebugLines::Take().find("not the name of one file"), std::string::npos);

    SetCaptureDir(DirName());
    CaptureFile nowhere;
    EXPECT_EQ(Capture(nowhere), "");
    EXPECT_EQ(DebugLines::Take(), "No capture directory\n");
}

TEST_F(CaptureTest, TheBlockTableLaysTheListsOutAndHoldsSixteenBlocks) {
    CaptureFile capture;
    capture.ResetBlocks().SetHeader(set);
    EXPECT_EQ(Number(set, ListSet::kTagDataLength), 40960);
    const std::string a(512, 'a'), b(1536, 'b'), c(100, 'c');
    BlockList two(a.data(), 512);
    ASSERT_TRUE(two.Append(b.data(), 1536));
    capture.SelectList(set->DataList(0)).SetBlockTable(two);
    capture.SelectList(set->DataList(1)).SetBlockTable(BlockList(c.data(), 100));
    EXPECT_FALSE(capture.Error()) << DebugLines::Take();
    EXPECT_EQ(Number(set->DataList(0), 0x2000), 40960);
    EXPECT_EQ(Number(set->DataList(0), 0x2001), 2048);
    EXPECT_EQ(Number(set->DataList(1), 0x2000), 40960 + 2048);
    EXPECT_EQ(Number(set->DataList(1), 0x2001), 100);

    // Header and 15 blocks fill the table; the seventeenth entry is refused and changes nothing.
    for (int i = capture.Blocks().Count(); i < CaptureFile::kMaxBlocks; ++i)
        capture.SetBlockTable(BlockList(c.data(), 100));
    EXPECT_FALSE(capture.TakeFailed());
    EXPECT_EQ(capture.Blocks().Count(), 16);
    const std::int64_t length = Number(set->DataList(1), 0x2001);
    capture.SetBlockTable(BlockList(c.data(), 100));
    EXPECT_TRUE(capture.TakeFailed());
    EXPECT_EQ(capture.Blocks().Count(), 16);
    EXPECT_EQ(Number(set->DataList(1), 0x2001), length);
    EXPECT_NE(DebugLines::Take().find("more than 16 blocks"), std::string::npos);

    // A list not in the set, or another set's header, is refused.
    capture.SelectList(nullptr);
    EXPECT_TRUE(capture.TakeFailed());
    ListSet* other = ReadSet(TwoImageLists());
    capture.SelectList(other->DataList(0));
    EXPECT_TRUE(capture.TakeFailed());
    capture.SelectHeader(other);
    EXPECT_TRUE(capture.TakeFailed());
    FreeSet(other);
}

TEST_F(CaptureTest, TheWrittenCaptureIsTheBinaryGoldenAndHidden) {
    // The date of the lists is kept: the name is that of 03:07 PM on 14 June.
    CaptureFile capture;
    ASSERT_EQ(Capture(capture, false), "06141507.001") << DebugLines::Take();
    ExpectGolden("two_images_capture.dat", Read(root / "capture" / "06141507.001"));
    const FileName name("!:\\06141507.001");
    EXPECT_TRUE(IsHiddenCapture(name));
    std::string hidden;
    for (file_iter it(FileSpec(FileName("!:\\*.*"))); it.Next().IsValid();)
        if ((it.Attributes() & FileAttrHidden) != 0) hidden += it.Current().File().Name();
    EXPECT_EQ(hidden, "06141507.001");

    FileName last;
    ASSERT_TRUE(LastCapturedFile(last));
    EXPECT_STREQ(last.FullPath(), "!:\\06141507.001");
    EXPECT_FALSE(LastCapturedFile(last)) << "each capture is reported once";

    // The first opening rewrites it with a text header; the samples stay.
    filehand h(name);
    ListSet* back = h.Open().GetPlists();
    ASSERT_NE(back, nullptr) << DebugLines::Take();
    EXPECT_EQ(std::memcmp(h.ImageBlock(1), blocks[1], kImageBytes), 0);
    h.Close();
    EXPECT_FALSE(IsHiddenCapture(name));
    const std::string file = Read(root / "capture" / "06141507.001");
    EXPECT_EQ(file.rfind("\\*File list\r\n", 0), 0u);
    EXPECT_EQ(file.substr(40960 + kImageBytes), Bytes(Samples(1, kImageBytes / 2)));
}

TEST_F(CaptureTest, ACaptureBeingWrittenIsLeftAloneByReaders) {
    CaptureFile capture;
    static_cast<DateParm*>(set->date())->SetNow();
    capture.ResetBlocks().SetHeader(set);
    capture.SelectList(set->DataList(0)).AddBlock(blocks[0]);
    capture.SelectList(set->DataList(1)).AddBlock(blocks[1]);
    capture.Create().WriteBlocks();
    ASSERT_FALSE(capture.Error()) << DebugLines::Take();
    const FileName name("!:\\12312359.001");
    EXPECT_TRUE(IsFileBeingCaptured(name));
    EXPECT_TRUE(IsFileBeingCaptured(FileName("C:\\CAPTURE\\12312359.001")));

    // Neither a reader, nor the bulk conversion, nor a copy or removal touches it.
    filehand reader(name);
    EXPECT_EQ(reader.Open().GetPlists(), nullptr);
    EXPECT_NE(DebugLines::Take().find("is being captured"), std::string::npos);
    reader.Close();
    ConvertDataFiles();
    EXPECT_FALSE(file_copy(name, FileName("c:\\copy.001")));
    EXPECT_FALSE(RemoveFile(name));
    EXPECT_TRUE(IsHiddenCapture(name));

    capture.Close();
    EXPECT_FALSE(IsFileBeingCaptured(name));
    EXPECT_TRUE(file_copy(name, FileName("c:\\copy.001"))) << DebugLines::Take();
    EXPECT_EQ(Read(root / "copy.001").rfind("\\*File list\r\n", 0), 0u)
        << "a capture is converted before it is copied";
}

TEST_F(CaptureTest, ConvertDataFilesConvertsOnlyTheCapturesNotOpenedYet) {
    CaptureFile first, second;
    ASSERT_EQ(Capture(first), "12312359.001");
    ASSERT_EQ(Capture(second), "12312359.002");
    filehand opened(FileName("!:\\12312359.001"));
    ASSERT_NE(opened.Open().GetPlists(), nullptr);
    opened.Close();
    const DosTime stamp = FileTimeOfName(FileName("!:\\12312359.001"));
    DebugLines::Take();
    ConvertDataFiles();
    const std::string log = DebugLines::Take();
    EXPECT_NE(log.find("Converting c:\\capture\\12312359.002"), std::string::npos) << log;
    EXPECT_EQ(log.find("12312359.001"), std::string::npos) << log;
    EXPECT_EQ(Read(root / "capture" / "12312359.002").rfind("\\*File list\r\n", 0), 0u);
    EXPECT_EQ(FileTimeOfName(FileName("!:\\12312359.001")), stamp);
}

}  // namespace
