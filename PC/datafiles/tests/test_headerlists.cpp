// The header list sets: the file list's own parameters (version, date, start context), the lists
// each kind of file list requires, and the set's tables as a header reads and writes them.
#include <gtest/gtest.h>

#include <cstring>

#include "PC/accessories/ecplots.h"
#include "PC/datafiles/headerlists.h"
#include "PC/datafiles/tests/datafixture.h"
#include "PC/params/parm.h"

namespace {

using namespace dftest;

// Reads a header text into its own heap; the set (null when refused) and the debug lines.
struct Read {
    explicit Read(const std::string& lists) : region(HeaderRegion(lists)) {
        DebugLines::Text().clear();
        char* cursor = region.data();
        set = ReadFileHeader(&h, cursor, region.data(), region.data() + region.size());
        log = DebugLines::Take();
    }
    ~Read() { DeleteHeaderLists(set); }
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
    heap h{"header test", heap::Growable};
    std::string region;
    ListSet* set = nullptr;
    std::string log;
};

using HeaderLists = DataFileTest;

TEST_F(HeaderLists, TheVersionShowsMajorMinorReleaseKindAndNumber) {
    struct Case {
        std::uint32_t version;
        const char* shown;
    };
    const Case cases[] = {
        {0x05310001, "v5.31r1"}, {0x05310000, "v5.31r"}, {0x05310203, "v5.31a3"},
        {0x05310905, "v5.31?5"}, {0x04240200, "v4.24r"}, {0x04240000, "v4.24a"},
        {0x04200100, "v4.20b"},  {0x042F0300, "v4.2F?"}, {0x04300000, "v4.30r"},
    };
    ListSet set;
    set.InitParms();
    for (const Case& c : cases) {
        char text[kParmTextSize];
        static_cast<parm_long*>(set.version())->SetValueRaw(static_cast<std::int32_t>(c.version));
        set.version()->Format(text, 1, nullptr, nullptr);
        EXPECT_STREQ(text, c.shown) << std::hex << c.version;
    }
}

TEST_F(HeaderLists, TheVersionIsReadWithAnyBaseAndNeverBelowTheOldest) {
    struct Case {
        const char* text;
        std::uint32_t read;
    };
    const Case cases[] = {
        {"0x05310001", 0x05310001}, {"87097345", 0x05310001}, {"0500000000", 0x05000000},
        {"0x00010000", 0x04000000}, {"12", 0x04000000},       {"0xffffffff", 0xffffffff},
    };
    for (const Case& c : cases) {
        Read r(std::string("\\*File list\r\n\\Version: ") + c.text + "\r\n" + kScanList +
               kScannerList + ImageList(8, 8));
        if (c.read > 0x0531FFFF) {
            EXPECT_EQ(r.set, nullptr) << c.text;
            EXPECT_EQ(r.log, "made by later version of program!\n") << c.text;
            continue;
        }
        ASSERT_NE(r.set, nullptr) << c.text << ": " << r.log;
        EXPECT_EQ(r.set->Version(), c.read) << c.text;
    }
}

TEST_F(HeaderLists, TheDateParsesItsTwelveHourClock) {
    struct Case {
        const char* text;
        int hour, minute, day, month, weekday, year;
    };
    const Case cases[] = {
        {"11:59:00 PM Fri Dec 31 2021", 23, 59, 31, 11, 5, 121},
        {"12:05:00 AM Sun Jan 04 2004", 0, 5, 4, 0, 0, 104},
        {"12:05:00 PM Sun Jan 04 2004", 12, 5, 4, 0, 0, 104},
        {"01:05:00 pm mon jun 14 2004", 13, 5, 14, 5, 1, 104},
        {"03:07:15 AM Xyz Abc 14 2004", 3, 7, 14, 12, 7, 104},
    };
    ListSet set;
    set.InitParms();
    auto* date = static_cast<DateParm*>(set.date());
    for (const Case& c : cases) {
        date->SetText(c.text);
        const std::tm& t = date->Parse();
        EXPECT_EQ(t.tm_hour, c.hour) << c.text;
        EXPECT_EQ(t.tm_min, c.minute) << c.text;
        EXPECT_EQ(t.tm_mon, c.month) << c.text;
        EXPECT_EQ(t.tm_wday, c.weekday) << c.text;
        EXPECT_EQ(t.tm_year, c.year) << c.text;
        EXPECT_EQ(t.tm_mday, c.day) << c.text;
    }
}

std::time_t LastMinuteOf2021() {
    std::tm t{};
    t.tm_year = 121;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST_F(HeaderLists, SetNowWritesTheClocksLocalTime) {
    SetDataFileClock(&LastMinuteOf2021);
    ListSet set;
    set.InitParms();
    auto* date = static_cast<DateParm*>(set.date());
    date->ClearChanged();
    date->SetNow();
    EXPECT_STREQ(date->GetText(), "11:59:00 PM Fri Dec 31 2021");
    EXPECT_TRUE(date->IsChanged());
    EXPECT_EQ(date->Time().tm_hour, 23);
    SetDataFileClock(nullptr);
}

TEST_F(HeaderLists, EachKindOfFileListRequiresItsLists) {
    const std::string scan = kScanList;
    const std::string scanner = kScannerList;
    const std::string image = ImageList(16, 16);
    auto file = [](const char* kind, const char* context = "OL") {
        return std::string("\\*") + kind +
               "\r\n\\Version: 0x05310001\r\n\\Start context: " + context + "\r\n";
    };
    const std::string force = "\\*Dadi force list\r\n";
    const std::string sweep = "\\*Sweep list\r\n";
    const std::string ec = "\\*EC Potentio list\r\n";
    const std::string ecPlot = "\\*EC plot I vs. T list\r\n";
    struct Case {
        const char* what;
        std::string lists;
        const char* refusal;  // null: read
    };
    const Case cases[] = {
        {"a file list", file("File list") + scan + scanner + image, nullptr},
        {"a file list without its scan list", file("File list") + scanner + image,
         "File list: no scan list\n"},
        {"a file list without its scanner", file("File list") + scan + image,
         "File list: no microscope or scanner list\n"},
        {"a file list without data", file("File list") + scan + scanner,
         "File list: no data list\n"},
        {"a force file", file("Force file list") + scan + scanner + force + image, nullptr},
        {"a force file without its force list", file("Force file list") + scan + scanner + image,
         "Force file list: no force list\n"},
        {"a sweep file", file("File sweep list") + scan + scanner + sweep + image, nullptr},
        {"a sweep file without its sweep list", file("File sweep list") + scan + scanner + image,
         "File sweep list: no sweep list\n"},
        {"an EC file with three plots",
         file("EC File list") + scan + scanner + ec + image + ecPlot + ecPlot, nullptr},
        {"an EC file with one data list", file("EC File list") + scan + scanner + ec + image,
         "EC File list: 1 data lists, 3 needed\n"},
        {"an EC file of SCPOL with one",
         file("EC File list", "SCPOL") + scan + scanner + ec + image, nullptr},
        {"an EC file without its potentiostat",
         file("EC File list") + scan + scanner + image + image + image,
         "EC File list: no electrochemistry list\n"},
        {"a stage list first", "\\*Stage list\r\n" + scan, "type=STAGE!\nget_header failed!\n"},
        {"a system list", file("File list") + scan + "\\*System list\r\n" + scanner + image,
         "unknown plist type for System list\n"},
    };
    for (const Case& c : cases) {
        SetCurrentEcPlotLists(nullptr, nullptr);
        Read r(c.lists);
        if (c.refusal == nullptr) {
            EXPECT_NE(r.set, nullptr) << c.what << ":\n" << r.log;
            continue;
        }
        EXPECT_EQ(r.set, nullptr) << c.what;
        const bool subLists = std::strstr(c.refusal, "get_header") == nullptr;
        EXPECT_EQ(r.log, std::string(c.refusal) + (subLists ? "couldn't read sub plists!\n" : ""))
            << c.what;
    }
}

TEST_F(HeaderLists, AnEcFileMakesItsSecondAndThirdDataListsTheCurrentPlots) {
    SetCurrentEcPlotLists(nullptr, nullptr);
    const std::string plot = "\\*EC plot I vs. T list\r\n";
    Read r(std::string("\\*EC File list\r\n") + kScanList + kScannerList +
           "\\*EC Potentio list\r\n" + ImageList(8, 8) + plot + plot);
    ASSERT_NE(r.set, nullptr) << r.log;
    EXPECT_EQ(CurrentEcPlotList(0), r.set->DataList(1));
    EXPECT_EQ(CurrentEcPlotList(1), r.set->DataList(2));
    SetCurrentEcPlotLists(nullptr, nullptr);
}

TEST_F(HeaderLists, AHeaderWithoutTheEndLineReadsWhenItHoldsItsLists) {
    std::string region = std::string(kFileList) + kScanList + kScannerList + ImageList(8, 8);
    region.resize(kDataFileHeaderSize, '\0');
    heap h("header test", heap::Growable);
    char* cursor = region.data();
    ListSet* set = ReadFileHeader(&h, cursor, region.data(), region.data() + region.size());
    ASSERT_NE(set, nullptr) << DebugLines::Take();
    EXPECT_EQ(set->Count(), 1);
    DeleteHeaderLists(set);
}

TEST_F(HeaderLists, AFileListWithoutAStartContextIsOffline) {
    Read without(std::string("\\*File list\r\n") + kScanList + kScannerList + ImageList(8, 8));
    ASSERT_NE(without.set, nullptr) << without.log;
    EXPECT_EQ(without.set->start_context()->AsLong(), 4);
    EXPECT_TRUE(without.set->start_context()->IsSet());
    Read with(std::string("\\*File list\r\n\\Start context: FVOL\r\n") + kScanList + kScannerList +
              ImageList(8, 8));
    ASSERT_NE(with.set, nullptr) << with.log;
    EXPECT_EQ(with.set->start_context()->AsLong(), 12);
}

TEST_F(HeaderLists, ElevenListsReadATwelfthIsRefused) {
    std::string lists = std::string(kFileList) + kScanList + kScannerList;
    for (int i = 0; i < 8; ++i) lists += ImageList(8, 8);
    Read eleven(lists);
    ASSERT_NE(eleven.set, nullptr) << eleven.log;
    EXPECT_EQ(eleven.set->ListCount(), 11);
    EXPECT_EQ(eleven.set->Count(), 8);
    for (const std::string& twelfth : {std::string("\\*Controller list\r\n"), ImageList(8, 8)}) {
        Read twelve(lists + twelfth);
        EXPECT_EQ(twelve.set, nullptr) << twelfth;
        EXPECT_EQ(twelve.log, "max number of plists read in\ncouldn't read sub plists!\n")
            << twelfth;
    }
}

TEST_F(HeaderLists, ALaterListOfACategoryReplacesTheEarlier) {
    Read r(std::string(kFileList) + kScanList + kScannerList +
           "\\*Dadi scan list\r\n\\Samps/line: 128\r\n" + ImageList(8, 8));
    ASSERT_NE(r.set, nullptr) << r.log;
    EXPECT_EQ(r.set->ListCount(), 5) << "both stay in the set";
    EXPECT_EQ(r.set->ListOfCategory(6), r.set->List(3));
    EXPECT_EQ(r.set->ListOfCategory(6)->search(0x2008, true)->AsLong(), 128);
}

TEST_F(HeaderLists, AddLeavesTheGivenListAsTheOnlyDataList) {
    Read r(std::string(kFileList) + kScanList + kScannerList + ImageList(8, 8) + ImageList(4, 4));
    ASSERT_NE(r.set, nullptr) << r.log;
    parmlist* first = r.set->DataList(0);
    parmlist* second = r.set->DataList(1);
    EXPECT_EQ(r.set->Add(first), first);
    EXPECT_EQ(r.set->Count(), 1);
    EXPECT_EQ(r.set->DataList(0), first);
    EXPECT_EQ(r.set->ListCount(), 4);
    EXPECT_EQ(r.set->List(3), first) << "at the end of the set";
    delete second;  // out of the set: its owner frees it
}

TEST_F(HeaderLists, ADataListOutOfTheFileIsNotWritten) {
    Read r(std::string(kFileList) + kScanList + kScannerList + ImageList(8, 8, "\\Note: kept\r\n") +
           ImageList(4, 4, "\\Note: left out\r\n"));
    ASSERT_NE(r.set, nullptr) << r.log;
    r.set->SetInFile(r.set->DataList(1), false);
    for (int binary = 0; binary < 2; ++binary) {
        std::string out(kDataFileHeaderSize, '\0');
        char* cursor = out.data();
        const int written =
            binary ? r.set->WriteHeaderBinary(cursor, out.data(), out.data() + out.size())
                   : r.set->WriteHeaderText(cursor, out.data(), out.data() + out.size());
        ASSERT_EQ(written, 0);
        EXPECT_NE(out.find("kept"), std::string::npos) << binary;
        EXPECT_EQ(out.find("left out"), std::string::npos) << binary;
    }
}

TEST_F(HeaderLists, TheHeaderTextEndsWithItsLineCtrlZAndZeros) {
    Read r(std::string(kFileList) + kScanList + kScannerList + ImageList(8, 8));
    ASSERT_NE(r.set, nullptr) << r.log;
    std::string out(kDataFileHeaderSize, 'x');
    char* cursor = out.data();
    ASSERT_EQ(r.set->WriteHeaderText(cursor, out.data(), out.data() + out.size()), 0);
    const std::size_t end = out.find("\\*File list end\r\n\x1a");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(out.find_first_not_of('\0', end + 18), std::string::npos);
    // Too small a region: refused, not cut.
    std::string small(end + 17, '\0');
    cursor = small.data();
    EXPECT_EQ(r.set->WriteHeaderText(cursor, small.data(), small.data() + small.size()), 1);
}

}  // namespace
