// The data-file handle on a private instrument directory: the file a save writes and reads back,
// the handle's chain of operations, undo, the file heap and the refusals of a read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <thread>

#include "PC/accessories/ecplots.h"
#include "PC/datafiles/capturefile.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/openfiles.h"
#include "PC/datafiles/tests/datafixture.h"
#include "PC/params/listkinds.h"
#include "PC/params/parm.h"
#include "System/filespec.h"
#include "System/safefile.h"

namespace {

using namespace dftest;

constexpr std::size_t kImageBytes = 256 * 64 * 2;

// A new file of the lists with a block of the sample pattern for each data list; the handle's
// io-error flag after the save (true: it failed).
bool SaveNew(const char* name, const std::string& lists, std::vector<std::size_t> blocks) {
    ListSet* set = ReadSet(lists);
    if (set == nullptr) return true;
    filehand out{FileName(name)};
    out.Clear().SetPlists(set);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        out.SelectList(set->DataList(static_cast<int>(i)))
            .SetData(HeapBlock(Bytes(Samples(static_cast<int>(i), blocks[i] / 2))));
    return out.Save().TakeFailed();
}

std::int64_t Number(parmlist* list, std::int32_t tag) {
    parm* p = list != nullptr ? list->search(tag, false) : nullptr;
    return p != nullptr ? p->AsLong() : -1;
}

void SetNumber(parmlist* list, std::int32_t tag, std::int32_t value) {
    list->search(tag, true)->SetLong(value);
}

// ---- the format ----------------------------------------------------------------------------------

TEST_F(DataFileTest, TwoImagesSaveAsTheGoldenFileAndReadBackEqual) {
    ASSERT_FALSE(SaveNew("c:\\two.001", TwoImageLists(), {kImageBytes, kImageBytes}))
        << DebugLines::Take();
    const std::string file = Read(root / "two.001");
    ASSERT_EQ(file.size(), 106496u);
    EXPECT_EQ(file.rfind("\\*File list\r\n", 0), 0u);
    const std::size_t end = file.find("\\*File list end\r\n\x1a");
    ASSERT_NE(end, std::string::npos);
    const std::size_t zeros = end + 18;
    EXPECT_EQ(file.find_first_not_of('\0', zeros), 40960u) << "zeros up to the first block";
    EXPECT_EQ(file.substr(40960, kImageBytes), Bytes(Samples(0, kImageBytes / 2)));
    EXPECT_EQ(file.substr(73728, kImageBytes), Bytes(Samples(1, kImageBytes / 2)));
    ExpectGolden("two_images.dat", file);

    filehand in(FileName("c:\\two.001"));
    ListSet* back = in.Open().GetPlists();
    ASSERT_NE(back, nullptr) << DebugLines::Take();
    ListSet* written = ReadSet(TwoImageLists());
    ASSERT_EQ(back->ListCount(), written->ListCount());
    EXPECT_EQ(Number(back->DataList(0), 0x2000), 40960);
    EXPECT_EQ(Number(back->DataList(1), 0x2000), 73728);
    for (int i = 0; i < back->Count(); ++i) {
        EXPECT_EQ(Number(back->DataList(i), 0x2001), static_cast<std::int64_t>(kImageBytes));
        EXPECT_EQ(std::string(static_cast<const char*>(in.ImageBlock(i)), kImageBytes),
                  Bytes(Samples(i, kImageBytes / 2)))
            << "block " << i;
    }
    // The lists read back write the header that was read.
    std::string again(kDataFileHeaderSize, '\0');
    char* cursor = again.data();
    ASSERT_EQ(back->WriteHeaderText(cursor, again.data(), again.data() + again.size()), 0);
    EXPECT_EQ(again, file.substr(0, kDataFileHeaderSize));
    EXPECT_TRUE(in.TakeError());
    FreeSet(written);
}

TEST_F(DataFileTest, AValidWindowIsStoredCroppedAndWrittenFromTheOrigin) {
    const std::string lists = std::string(kFileList) + kScanList + kScannerList +
                              ImageList(32, 16,
                                        "\\Valid data start X: 4\r\n\\Valid data start Y: 2\r\n"
                                        "\\Valid data len X: 16\r\n\\Valid data len Y: 8\r\n");
    ListSet* set = ReadSet(lists);
    ASSERT_NE(set, nullptr) << DebugLines::Take();
    const std::vector<std::int16_t> frame = Samples(0, 32 * 16);
    filehand out(FileName("c:\\window.001"));
    out.Clear().SetPlists(set).SelectList(set->DataList(0)).SetData(HeapBlock(Bytes(frame)));
    ASSERT_TRUE(out.Save().TakeError()) << DebugLines::Take();

    std::string rows;
    for (int r = 0; r < 8; ++r)
        rows += Bytes(std::vector<std::int16_t>(frame.begin() + (2 + r) * 32 + 4,
                                                frame.begin() + (2 + r) * 32 + 20));
    const std::string file = Read(root / "window.001");
    ASSERT_EQ(file.size(), 40960u + 256u);
    EXPECT_EQ(file.substr(40960), rows);
    EXPECT_NE(file.find("\\Data length: 256\r\n"), std::string::npos);
    EXPECT_NE(file.find("\\Valid data start X: 0\r\n\\Valid data start Y: 0\r\n"),
              std::string::npos);
    EXPECT_NE(file.find("\\Samps/line: 32\r\n"), std::string::npos);
    parmlist* image = out.GetPlists()->DataList(0);
    EXPECT_EQ(Number(image, 0x2018), 4) << "memory keeps the window where it was";
    EXPECT_EQ(Number(image, 0x2019), 2);

    // The cropped file reads, and saves again as it is.
    filehand in(FileName("c:\\window.001"));
    ASSERT_NE(in.Open().GetPlists(), nullptr) << DebugLines::Take();
    EXPECT_EQ(std::string(static_cast<const char*>(in.ImageBlock(0)), 256), rows);
    in.SetFileName(FileName("c:\\window.002"));
    ASSERT_TRUE(in.Save().TakeError()) << DebugLines::Take();
    EXPECT_EQ(Read(root / "window.002"), file);
}

TEST_F(DataFileTest, TheVersionIsWrittenAsThisProgramsOrTheOldFormats) {
    struct Case {
        const char* read;
        const char* written;
    };
    const Case cases[] = {
        {"0x04100000", "0x04240000"}, {"0x04000000", "0x04240000"}, {"0x042FFFFF", "0x04240000"},
        {"0x04300000", "0x05310001"}, {"0x05000000", "0x05310001"}, {"0x0531FF03", "0x05310001"},
    };
    for (const Case& c : cases) {
        std::string lists = TwoImageLists();
        lists.replace(lists.find("0x05310001"), 10, c.read);
        ASSERT_FALSE(SaveNew("c:\\version.001", lists, {kImageBytes, kImageBytes})) << c.read;
        const std::string file = Read(root / "version.001");
        EXPECT_NE(file.find(std::string("\\Version: ") + c.written + "\r\n"), std::string::npos)
            << c.read;
    }
}

// ---- reading -------------------------------------------------------------------------------------

// The header's image lists with their blocks laid out one after the other from 40,960.
std::string LaidOut(std::string lists, std::size_t bytes = kImageBytes) {
    static constexpr char kImage[] = "\\*Dadi image list\r\n";
    std::size_t offset = kDataFileHeaderSize;
    for (std::size_t at = lists.find(kImage); at != std::string::npos;
         at = lists.find(kImage, at + 1)) {
        lists.insert(at + std::strlen(kImage),
                     StringPrintf("\\Data offset: %zu\r\n\\Data length: %zu\r\n", offset, bytes));
        offset += bytes;
    }
    return lists;
}

std::string With(std::string lists, const char* from, const char* to) {
    lists.replace(lists.find(from), std::strlen(from), to);
    return lists;
}

TEST_F(DataFileTest, AReadFailsWithTheReasonAndLeavesNoListSet) {
    struct Case {
        const char* what;
        std::string header;  // the header region
        std::size_t blockBytes;
        const char* logged;
    };
    const std::string good = LaidOut(TwoImageLists());
    const std::size_t blocks = 2 * kImageBytes;
    const std::string legacy = "Data_File 3\r\nold header";
    const Case cases[] = {
        {"a header longer than the region",
         HeaderRegion(With(good, "Data length: 40960", "Data length: 41000")), blocks,
         "Header too large!\n"},
        {"a later major version", HeaderRegion(With(good, "0x05310001", "0x06000000")), blocks,
         "made by later version of program!\n"},
        {"a later minor version", HeaderRegion(With(good, "0x05310001", "0x05320000")), blocks,
         "made by later version of program!\n"},
        {"a stage list first", HeaderRegion("\\*Stage list\r\n" + good), blocks,
         "type=STAGE!\nget_header failed!\n"},
        {"no data list", HeaderRegion(std::string(kFileList) + kScanList + kScannerList), 0,
         "File list: no data list\n"},
        {"no block length", HeaderRegion(TwoImageLists()), blocks, "bad size in data plist #0\n"},
        {"a block past the end", HeaderRegion(good), kImageBytes,
         "data plist #1: its block lies past the end of the file\n"},
        {"a window past its block",
         HeaderRegion(With(good, "Number of lines: 64", "Number of lines: 65")), blocks,
         "parms imply read past end of buffer\n"},
        {"a legacy header", legacy + std::string(kDataFileHeaderSize - legacy.size(), '\0'), 0,
         "legacy data file (Data_File 3): its header is not converted yet\n"},
    };
    for (const Case& c : cases) {
        Write(root / "bad.001", c.header + std::string(c.blockBytes, 'x'));
        DebugLines::Text().clear();
        filehand in(FileName("c:\\bad.001"));
        EXPECT_EQ(in.Open().GetPlists(), nullptr) << c.what;
        EXPECT_TRUE(in.TakeFailed()) << c.what;
        const std::string log = DebugLines::Take();
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ":\n" << log;
        EXPECT_NE(log.find("error opening file c:\\bad.001\n"), std::string::npos) << c.what;
    }
}

TEST_F(DataFileTest, OpenAndPlainReads) {
    Write(root / "text.txt", std::string("one\x1atwo", 7));
    Write(root / "plain.txt", "plain");
    Write(root / "limit.bin", std::string(filehand::kMaxPlainBytes, 'x'));
    Write(root / "over.bin", std::string(filehand::kMaxPlainBytes + 1, 'x'));
    struct Case {
        const char* what;
        const char* name;
        std::uint32_t kind;
        bool opens;
        const char* logged;
        std::size_t size;  // of the plain content; 0: not read
        bool modified;
    };
    const Case cases[] = {
        {"an empty name", "", 0, false, "invalid path \n", 0, false},
        {"a missing file", "c:\\none.txt", 0, false, "file doesn't exist\n", 0, false},
        {"a text cut at Ctrl-Z", "c:\\text.txt", filehand::kText, true, "", 3, true},
        {"a whole text", "c:\\plain.txt", filehand::kText, true, "", 5, false},
        {"2 MiB", "c:\\limit.bin", 0, true, "", filehand::kMaxPlainBytes, false},
        {"a byte over 2 MiB", "c:\\over.bin", 0, true, "", 0, false},
    };
    for (const Case& c : cases) {
        DebugLines::Text().clear();
        filehand h(*c.name != '\0' ? FileName(c.name) : FileName(), c.kind);
        h.Open();
        EXPECT_EQ(h.IsOpen(), c.opens) << c.what;
        EXPECT_EQ(h.TakeError(), c.opens) << c.what;
        EXPECT_EQ(DebugLines::Take(), c.logged) << c.what;
        if (!c.opens) continue;
        h.Open();
        EXPECT_TRUE(h.TakeFailed()) << c.what << ": open twice";
        EXPECT_EQ(DebugLines::Take(), "already open\n") << c.what;
        void* data = h.GetData();
        EXPECT_EQ(data != nullptr, c.size != 0) << c.what;
        EXPECT_EQ(h.DataSize(), c.size) << c.what;
        if (data == nullptr) continue;
        EXPECT_EQ(h.IsModified(), c.modified) << c.what;
        if ((c.kind & filehand::kText) != 0) {
            EXPECT_EQ(static_cast<const char*>(data)[c.size], '\0') << c.what;
        }
    }
}

TEST_F(DataFileTest, WithoutItsListsADataFileReadsAsPlainContent) {
    ASSERT_FALSE(SaveNew("c:\\two.001", TwoImageLists(), {kImageBytes, kImageBytes}));
    filehand h(FileName("c:\\two.001"));
    void* data = h.Open().GetData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(h.DataSize(), 106496u);
    EXPECT_EQ(std::string(static_cast<const char*>(data), h.DataSize()), Read(root / "two.001"));
    EXPECT_EQ(h.GetPlists(), nullptr) << "a plain content is not read again as a data file";
    EXPECT_EQ(DebugLines::Take(), "not open\n");
}

TEST_F(DataFileTest, AFileDatedBefore1980Reads) {
    ASSERT_FALSE(SaveNew("c:\\old.001", TwoImageLists(), {kImageBytes, kImageBytes}));
    const timespec epoch[2] = {{0, 0}, {0, 0}};  // 1 January 1970
    ASSERT_EQ(::utimensat(AT_FDCWD, (root / "old.001").c_str(), epoch, 0), 0);
    filehand h(FileName("c:\\old.001"));
    EXPECT_NE(h.Open().GetPlists(), nullptr) << DebugLines::Take();
    EXPECT_EQ(h.FileTime(), 0u) << "no packed form: none";
}

// ---- selecting and setting -----------------------------------------------------------------------

class LoadedFile : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        ASSERT_FALSE(SaveNew("c:\\two.001", TwoImageLists(), {kImageBytes, kImageBytes}));
        set = file.Open().GetPlists();
        ASSERT_NE(set, nullptr) << DebugLines::Take();
    }
    filehand file{FileName("c:\\two.001")};
    ListSet* set = nullptr;
};

TEST_F(LoadedFile, SelectingListsAndTheHeader) {
    EXPECT_EQ(file.Index(), 1) << "a read selects the first data list";
    EXPECT_EQ(file.CurrentList(), set->DataList(0));
    file.SelectList(nullptr);
    EXPECT_EQ(file.Index(), 3) << "the first free index after two data lists";
    EXPECT_EQ(file.CurrentList(), nullptr);
    file.SelectList(set->DataList(1));
    EXPECT_EQ(file.Index(), 2);
    parmlist* image = nullptr;
    file.GetImage(image);
    EXPECT_EQ(image, set->DataList(1));
    EXPECT_TRUE(file.TakeError());
    file.SelectList(set->ListOfCategory(6));
    EXPECT_TRUE(file.TakeFailed()) << "a list that is not a data list of the set";
    file.SelectHeader(set);
    EXPECT_EQ(file.Index(), 0);
    ListSet other;
    file.SelectHeader(&other);
    EXPECT_TRUE(file.TakeFailed());
}

TEST_F(LoadedFile, SetDataCopiesWhatItCannotAdopt) {
    // A block of another heap is copied into the file heap, and the given block freed.
    heap other("other blocks", heap::Growable);
    void* foreign = HeapNew(kImageBytes, &other);
    std::memset(foreign, 7, kImageBytes);
    file.SelectList(set->DataList(0)).SetData(foreign);
    void* held = file.GetData();
    EXPECT_NE(held, foreign);
    EXPECT_EQ(heap::Owner(held), FileHeap());
    EXPECT_EQ(heap::UsedBytes(&other), 0u) << "the given block was freed";
    EXPECT_EQ(static_cast<const char*>(held)[kImageBytes - 1], 7);

    // A block another open handle holds is copied; a free block of the file heap is adopted.
    filehand second(FileName("c:\\two.001"));
    ASSERT_NE(second.Open().GetPlists(), nullptr);
    void* shared = second.ImageBlock(1);
    file.SelectList(set->DataList(1)).SetData(shared);
    EXPECT_NE(file.GetData(), shared);
    EXPECT_EQ(second.ImageBlock(1), shared);
    void* loose = FileHeapAlloc(kImageBytes);
    file.SetData(loose);
    EXPECT_EQ(file.GetData(), loose);
    EXPECT_TRUE(file.IsModified());
    EXPECT_TRUE(file.TakeError());
}

TEST_F(LoadedFile, AMovedBlockIsFollowedIntoEveryOpenHandle) {
    void* block = file.ImageBlock(0);
    void* moved = HeapRealloc(block, 2 * kImageBytes);
    ASSERT_NE(moved, block);
    EXPECT_EQ(file.ImageBlock(0), moved);
    EXPECT_EQ(std::string(static_cast<const char*>(moved), kImageBytes),
              Bytes(Samples(0, kImageBytes / 2)));
}

// ---- saving --------------------------------------------------------------------------------------

std::time_t FixedNow() {
    std::tm t{};
    t.tm_year = 2021 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST_F(LoadedFile, AnUnmodifiedSaveKeepsTheFileTimeAChangedOneTakesTheClocks) {
    SetDataFileClock(&FixedNow);
    const DosTime old = DosTime::FromFields(2010, 3, 4, 5, 6, 8);
    SetFileTimeOf((root / "two.001").c_str(), old);
    filehand again(FileName("c:\\two.001"));
    ASSERT_NE(again.Open().GetPlists(), nullptr);
    ASSERT_TRUE(again.Save().TakeError()) << DebugLines::Take();
    EXPECT_EQ(FileTimeOf((root / "two.001").c_str()), old);

    again.SelectList(again.GetPlists()->DataList(0)).SetData(FileHeapAlloc(kImageBytes));
    ASSERT_TRUE(again.Save().TakeError()) << DebugLines::Take();
    EXPECT_EQ(FileTimeOf((root / "two.001").c_str()), DosTime::FromTimeT(FixedNow()));
    EXPECT_FALSE(again.IsModified());
    SetDataFileClock(nullptr);
}

// A save that fails leaves the old file whole and no temporary file beside it.
void ExpectUnchanged(const fs::path& dir, const std::string& before, const char* what) {
    EXPECT_TRUE(Read(dir / "two.001") == before) << what << ": the old file changed";
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".tmp") << what << ": a temporary file was left";
}

TEST_F(LoadedFile, MoreDataListsThanBlocksWriteNothing) {
    const std::string before = Read(root / "two.001");
    parmlist* image = MakeListOfKind(35, heap::Owner(set), set);
    image->InitParms();
    ASSERT_TRUE(set->Place(image));
    DebugLines::Text().clear();
    EXPECT_TRUE(file.Save().TakeFailed());
    EXPECT_EQ(DebugLines::Take(), "c:\\two.001: 3 data lists but 2 data blocks; nothing written\n");
    ExpectUnchanged(root.Path(), before, "three lists");
}

TEST_F(LoadedFile, AHeaderOverItsRegionFailsTheSaveAndKeepsTheOldFile) {
    const std::string before = Read(root / "two.001");
    // The scan list's dynamic entries and texts of line breaks (each written as CR LF).
    std::string lists = TwoImageLists();
    std::string extra;
    for (int i = 0; i < 1500; ++i) extra += StringPrintf("\\@X%04d: V 1\r\n", i);
    lists.insert(lists.find("\\*Scanner list"), extra);
    ListSet* big = ReadSet(lists);
    ASSERT_NE(big, nullptr) << DebugLines::Take();
    const std::string breaks(1024, '\n');
    for (std::int32_t tag = ListSet::kTagText; tag <= ListSet::kTagEngageY; ++tag)
        big->search(tag, true)->SetString(breaks.c_str());
    filehand out(FileName("c:\\two.001"));
    out.Clear().SetPlists(big);
    for (int i = 0; i < 2; ++i)
        out.SelectList(big->DataList(i)).SetData(FileHeapAlloc(kImageBytes));
    DebugLines::Text().clear();
    EXPECT_TRUE(out.Save().TakeFailed());
    EXPECT_EQ(DebugLines::Take().rfind(
                  "c:\\two.001: the header does not fit 40960 bytes; nothing written\n", 0),
              0u);
    ExpectUnchanged(root.Path(), before, "a long header");
    EXPECT_EQ(out.GetPlists(), big) << "the lists stay as they were";
}

// ---- undo ----------------------------------------------------------------------------------------

TEST_F(LoadedFile, UndoRestoresTheStateOfSaveUndoTwice) {
    file.SelectList(set->DataList(0));
    file.SaveUndo();
    const bool modifiedAtSave = file.IsModified();
    for (int round = 0; round < 2; ++round) {
        // Two changes of the block and one of the lists.
        file.SetData(HeapBlock(std::string(kImageBytes, 'a')));
        file.SetData(HeapBlock(std::string(kImageBytes, 'b')));
        SetNumber(file.CurrentList(), 0x200e, 128);
        EXPECT_TRUE(file.IsModified());
        file.undo();
        ASSERT_NE(file.GetPlists(), nullptr) << "round " << round;
        EXPECT_EQ(std::string(static_cast<const char*>(file.GetData()), kImageBytes),
                  Bytes(Samples(0, kImageBytes / 2)))
            << "round " << round;
        EXPECT_EQ(Number(file.CurrentList(), 0x200e), 256) << "round " << round;
        EXPECT_EQ(file.CurrentList(), file.GetPlists()->DataList(0));
        EXPECT_EQ(file.IsModified(), modifiedAtSave) << "round " << round;
    }
    EXPECT_TRUE(file.TakeError());
}

TEST_F(DataFileTest, TheElectrochemistryPlotsOfAFileAreForgottenWhenItCloses) {
    const std::string plot = "\\*EC plot I vs. T list\r\n";
    const std::string lists = std::string("\\*EC File list\r\n") + kScanList + kScannerList +
                              "\\*EC Potentio list\r\n" + ImageList(8, 8) + plot + plot;
    ASSERT_FALSE(SaveNew("c:\\ec.001", lists, {128, 64, 64})) << DebugLines::Take();
    SetCurrentEcPlotLists(nullptr, nullptr);
    {
        filehand ec(FileName("c:\\ec.001"));
        ListSet* set = ec.Open().GetPlists();
        ASSERT_NE(set, nullptr) << DebugLines::Take();
        EXPECT_EQ(CurrentEcPlotList(0), set->DataList(1));
        EXPECT_EQ(CurrentEcPlotList(1), set->DataList(2));
    }
    EXPECT_EQ(CurrentEcPlotList(0), nullptr);
    EXPECT_EQ(CurrentEcPlotList(1), nullptr);
}

// ---- captures not opened yet ---------------------------------------------------------------------

// A capture as the capture file writes it: the binary header, then the blocks.
void WriteBinaryCapture(const fs::path& path) {
    ListSet* set = ReadSet(TwoImageLists());
    ASSERT_NE(set, nullptr);
    for (int i = 0; i < 2; ++i) {
        SetNumber(set->DataList(i), 0x2000, 40960 + i * static_cast<std::int32_t>(kImageBytes));
        SetNumber(set->DataList(i), 0x2001, static_cast<std::int32_t>(kImageBytes));
    }
    std::string header(kDataFileHeaderSize, '\0');
    char* cursor = header.data();
    ASSERT_EQ(set->WriteHeaderBinary(cursor, header.data(), header.data() + header.size()), 0);
    Write(path, header + Bytes(Samples(0, kImageBytes / 2)) + Bytes(Samples(1, kImageBytes / 2)));
    FreeSet(set);
}

TEST_F(DataFileTest, ACaptureIsConvertedToTheTextFormWhenFirstOpened) {
    struct Case {
        const char* what;
        bool plain;  // opened for its plain content
    };
    // The capture's binary form, with the fixture's stamp of the program build.
    WriteBinaryCapture(root / "capture" / "12312359.001");
    ExpectGolden("two_images_capture.dat", Read(root / "capture" / "12312359.001"));
    for (const Case c : {Case{"a read of its lists", false}, Case{"a plain read", true}}) {
        WriteBinaryCapture(root / "capture" / "12312359.001");
        const FileName name("!:\\12312359.001");
        EXPECT_TRUE(IsHiddenCapture(name)) << c.what;
        filehand h(name);
        h.Open();
        if (c.plain) {
            ASSERT_NE(h.GetData(), nullptr) << c.what << DebugLines::Take();
        } else {
            ASSERT_NE(h.GetPlists(), nullptr) << c.what << DebugLines::Take();
            EXPECT_EQ(h.GetPlists()->Count(), 2) << c.what;
        }
        EXPECT_FALSE(IsHiddenCapture(name)) << c.what;
        const std::string file = Read(root / "capture" / "12312359.001");
        EXPECT_EQ(file.rfind("\\*File list\r\n", 0), 0u) << c.what;
        EXPECT_EQ(file.size(), 106496u) << c.what;
        EXPECT_EQ(file.substr(73728), Bytes(Samples(1, kImageBytes / 2))) << c.what;
    }
}

TEST_F(DataFileTest, ConvertDataFilesConvertsOnlyTheHiddenCaptures) {
    WriteBinaryCapture(root / "capture" / "12312359.001");
    WriteBinaryCapture(root / "capture" / "12312359.002");
    ASSERT_FALSE(SaveNew("!:\\12312359.003", TwoImageLists(), {kImageBytes, kImageBytes}));
    WriteBinaryCapture(root / "elsewhere.001");
    const DosTime old = DosTime::FromFields(2010, 3, 4, 5, 6, 8);
    SetFileTimeOf((root / "capture" / "12312359.003").c_str(), old);
    // A directory search of the capture directory says which are hidden: nothing else is kept.
    std::string hidden;
    FileSpec spec(FileName("!:\\*.*"));
    for (file_iter it(spec); it.Next().IsValid();)
        if ((it.Attributes() & FileAttrHidden) != 0)
            hidden += it.Current().File().Name() + std::string(" ");
    EXPECT_EQ(hidden, "12312359.001 12312359.002 ");
    ConvertDataFiles();
    const std::string log = DebugLines::Take();
    for (const char* name : {"12312359.001", "12312359.002", "12312359.003"})
        EXPECT_EQ(Read(root / "capture" / name).rfind("\\*File list\r\n", 0), 0u) << name;
    EXPECT_EQ(log.find("12312359.003"), std::string::npos) << "a converted one is left alone";
    EXPECT_EQ(FileTimeOf((root / "capture" / "12312359.003").c_str()), old);
    EXPECT_EQ(Read(root / "elsewhere.001").rfind("\\&", 0), 0u) << "only the capture directory";
}

// ---- the file heap's limit -----------------------------------------------------------------------

TEST_F(DataFileTest, AFileLargerThanTheFileHeapIsRefusedBeforeItIsRead) {
    // A sparse file: no block of it is ever written or read.
    Write(root / "huge.001", HeaderRegion(TwoImageLists()));
    fs::resize_file(root / "huge.001", kFileHeapLimit + 1);
    filehand h(FileName("c:\\huge.001"));
    EXPECT_EQ(h.Open().GetPlists(), nullptr);
    EXPECT_TRUE(h.TakeFailed());
    const std::string log = DebugLines::Take();
    EXPECT_NE(log.find("c:\\huge.001: 1073741825 bytes do not fit the file heap\n"),
              std::string::npos)
        << log;
}

// ---- the open list -------------------------------------------------------------------------------

TEST_F(DataFileTest, CaptureThreadsCloseWhileTheCoreWalksTheOpenList) {
    // The capture's worker closes its handle while the core opens others and walks the list.
    Write(root / "a.txt", "a");
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&stop, w] {
            for (int i = 0; i < 200 && !stop; ++i) {
                CaptureFile capture(FileName(StringPrintf("!:\\w%d.%03d", w, i).c_str()));
                capture.Create();
                capture.Close();
            }
        });
    std::size_t walks = 0;
    for (int i = 0; i < 400; ++i) {
        filehand h(FileName("c:\\a.txt"));
        h.Open().GetData();
        walks += OpenFileListRows().size();
        OpenFileListMoveBlock(nullptr, nullptr);
        EXPECT_FALSE(OpenFileListHolds(&walks));
    }
    stop = true;
    for (std::thread& t : workers) t.join();
    EXPECT_GE(walks, 400u);
    EXPECT_TRUE(OpenFileListRows().empty());
}

}  // namespace
