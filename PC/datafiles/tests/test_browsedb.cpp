// The browse database: the list file's layout, records updated in place, cleaning at a switch,
// record names taken only as literal names, and Get stopping after a browse file did not open.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PC/datafiles/browsedb.h"
#include "PC/datafiles/tests/datafixture.h"
#include "System/safefile.h"

using namespace dftest;

namespace {

const DosTime kTime1 = DosTime::FromFields(2004, 6, 14, 15, 7, 14);
const DosTime kTime2 = DosTime::FromFields(2004, 6, 15, 9, 30, 0);

std::string Le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

std::string ListHeader(std::uint32_t signature = BrowseDb::kSignature, std::uint32_t version = 1,
                       std::uint32_t length = 52) {
    std::string h = Le32(signature) + Le32(version) + Le32(length);
    h.resize(1024, '\0');
    return h;
}

std::string RecordBytes(const std::string& name, DosTime time, std::uint32_t type,
                        std::uint32_t size, std::uint32_t version = 1, std::size_t length = 52) {
    std::string r(36, '\0');
    std::memcpy(r.data(), name.data(), std::min<std::size_t>(name.size(), 36));
    r += Le32(time) + Le32(version) + Le32(type) + Le32(size);
    r.resize(length, 'x');
    return r;
}

class BrowseDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "data");
        fs::create_directories(root / "capture");
        SetCaptureDir(DirName("c:\\capture"));
        db.Reset();
    }
    void TearDown() override { db.Reset(); }

    // A data file of the directory with the given last-write time.
    FileName DataFile(const std::string& name, DosTime time = kTime1) {
        Write(root / "data" / name, "data of " + name);
        SetFileTimeOf((root / "data" / name).string().c_str(), time);
        return FileName(("c:\\data\\" + name).c_str());
    }
    fs::path Browse(const std::string& name = "") { return root / "data" / "browse" / name; }

    ScopedInstrumentRoot root{"quill_browsedb"};
    DebugLines debug;
    BrowseDb db;
};

TEST_F(BrowseDbTest, FirstSelectMakesTheDirectoryAndAnEmptyList) {
    EXPECT_FALSE(db.Select(DataFile("a.dat")));
    ASSERT_TRUE(fs::is_directory(Browse()));
    EXPECT_EQ(Read(Browse("browse.dat")), ListHeader());
    const void* data = nullptr;
    EXPECT_EQ(db.Get(data), BrowseDb::kNoData);
    EXPECT_EQ(data, nullptr);
}

TEST_F(BrowseDbTest, ListFileHoldsTheHeaderAndOneRecordPerFile) {
    const std::vector<std::uint8_t> thumb(128 * 128, 7);
    const char* names[] = {"scan.001", "scan.002", "force.003"};
    const int types[] = {0, 1, 4};
    for (int i = 0; i < 3; ++i) {
        db.Select(DataFile(names[i]));
        ASSERT_TRUE(db.Set(types[i], types[i] < 2 ? thumb.data() : nullptr,
                           types[i] < 2 ? thumb.size() : 0))
            << names[i];
    }
    db.Flush();
    const std::string list = Read(Browse("browse.dat"));
    ASSERT_EQ(list.size(), 1024u + 3 * 52);
    ExpectGolden("browse.dat", list);
    EXPECT_EQ(fs::file_size(Browse("scan.001")), thumb.size());
    EXPECT_FALSE(fs::exists(Browse("force.003")));

    // Read back: each record is valid while its file is unchanged.
    BrowseDb again;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(again.Select(FileName((std::string("c:\\data\\") + names[i]).c_str())));
        const void* data = nullptr;
        std::size_t size = 0;
        EXPECT_EQ(again.Get(data, &size), types[i]) << names[i];
        EXPECT_EQ(size, types[i] < 2 ? thumb.size() : 0u) << names[i];
    }
}

TEST_F(BrowseDbTest, ATouchedFileIsUpdatedInPlace) {
    const std::vector<std::uint8_t> thumb(64, 1);
    db.Select(DataFile("a.dat"));
    db.Set(0, thumb.data(), thumb.size());
    db.Select(DataFile("b.dat"));
    db.Set(0, thumb.data(), thumb.size());
    db.Flush();

    DataFile("a.dat", kTime2);
    EXPECT_FALSE(db.Select(FileName("c:\\data\\a.dat")));
    EXPECT_NE(debug.Take().find("out of date"), std::string::npos);
    const std::vector<std::uint8_t> other(32, 2);
    ASSERT_TRUE(db.Set(0, other.data(), other.size()));
    db.Flush();
    EXPECT_EQ(db.RecordCount(), 2u);
    const std::string list = Read(Browse("browse.dat"));
    ASSERT_EQ(list.size(), 1024u + 2 * 52);
    EXPECT_EQ(list.substr(1024, 5), std::string("a.dat", 5));
    EXPECT_EQ(list.substr(1024 + 36, 4), Le32(kTime2));
    EXPECT_EQ(list.substr(1024 + 48, 4), Le32(32));
    EXPECT_TRUE(db.Select(FileName("c:\\data\\a.dat")));
}

TEST_F(BrowseDbTest, StrayFilesAndRecordsOfMissingFilesVanishAtTheNextSwitch) {
    const std::vector<std::uint8_t> thumb(16, 3);
    const FileName kept = DataFile("kept.dat");
    const FileName gone = DataFile("gone.dat");
    for (const FileName* f : {&kept, &gone}) {
        db.Select(*f);
        db.Set(0, thumb.data(), thumb.size());
    }
    db.Flush();
    fs::remove(root / "data" / "gone.dat");
    Write(Browse("stray.dat"), "left over");
    fs::create_directories(root / "other");
    Write(root / "other" / "x.dat", "x");

    db.Select(FileName("c:\\other\\x.dat"));  // away ...
    db.Select(kept);                          // ... and back: the list is read and cleaned
    EXPECT_TRUE(fs::exists(Browse("kept.dat")));
    EXPECT_FALSE(fs::exists(Browse("gone.dat")));
    EXPECT_FALSE(fs::exists(Browse("stray.dat")));
    EXPECT_TRUE(fs::exists(Browse("browse.dat")));
    EXPECT_EQ(db.RecordCount(), 1u);
    const std::string log = debug.Take();
    EXPECT_NE(log.find("missing data file gone.dat"), std::string::npos);
    EXPECT_NE(log.find("superfluous browse file stray.dat"), std::string::npos);
}

TEST_F(BrowseDbTest, RecordNamesAreOnlyEverLiteralNamesOfOneBrowseFile) {
    DataFile("keep.dat");
    Write(root / "data" / "victim.dat", "must survive");
    fs::create_directories(Browse());
    Write(Browse("keep.dat"), std::string(8, 'k'));
    const std::string longName(33, 'n');
    const std::string list =
        ListHeader() + RecordBytes("keep.dat", kTime1, 0, 8) + RecordBytes("*", kTime1, 0, 8) +
        RecordBytes("..", kTime1, 0, 8) + RecordBytes("..\\victim.dat", kTime1, 0, 8) +
        RecordBytes("../victim.dat", kTime1, 0, 8) + RecordBytes(longName, kTime1, 0, 8);
    Write(Browse("browse.dat"), list);

    db.Select(FileName("c:\\data\\keep.dat"));
    EXPECT_TRUE(fs::exists(root / "data" / "victim.dat"));
    EXPECT_TRUE(fs::exists(Browse("keep.dat")));
    EXPECT_EQ(db.RecordCount(), 1u);

    struct Case {
        const char* name;
        bool literal;
    } cases[] = {{"a.dat", true},
                 {"*.dat", false},
                 {"a?.dat", false},
                 {"..", false},
                 {".", false},
                 {"a\\b", false},
                 {"a/b", false},
                 {"c:x", false},
                 {"", false},
                 {"12345678901234567890123456789012", true},
                 {"123456789012345678901234567890123", false}};
    for (const Case& c : cases)
        EXPECT_EQ(BrowseRecordNameIsLiteral(c.name), c.literal) << "'" << c.name << "'";
}

TEST_F(BrowseDbTest, GetStopsWhenTheBrowseFileDoesNotOpen) {
    const std::vector<std::uint8_t> thumb(100, 5);
    const FileName f = DataFile("a.dat");
    db.Select(f);
    db.Set(0, thumb.data(), thumb.size());
    db.Flush();
    fs::remove(Browse("a.dat"));
    ASSERT_TRUE(db.Select(f));
    debug.Take();
    const void* data = nullptr;
    EXPECT_EQ(db.Get(data), BrowseDb::kNoData);
    EXPECT_EQ(data, nullptr);
    const std::string log = debug.Take();
    EXPECT_NE(log.find("error opening browse file"), std::string::npos) << log;
    EXPECT_EQ(log.find("error reading browse file"), std::string::npos) << log;
}

TEST_F(BrowseDbTest, ShortAndLongBrowseFilesGiveNoData) {
    const std::vector<std::uint8_t> thumb(100, 5);
    const FileName f = DataFile("a.dat");
    struct Case {
        std::size_t bytes;
        const char* message;
    } cases[] = {{50, "error reading browse file"}, {150, "is too long"}};
    for (const Case& c : cases) {
        db.Select(f);
        db.Set(0, thumb.data(), thumb.size());
        Write(Browse("a.dat"), std::string(c.bytes, 'z'));
        ASSERT_TRUE(db.Select(f));
        debug.Take();
        const void* data = nullptr;
        EXPECT_EQ(db.Get(data), BrowseDb::kNoData) << c.bytes;
        EXPECT_NE(debug.Take().find(c.message), std::string::npos) << c.bytes;
    }
}

TEST_F(BrowseDbTest, LongerRecordsKeepTheirLengthAndPartialRecordsAreIgnored) {
    DataFile("a.dat");
    DataFile("b.dat");
    fs::create_directories(Browse());
    const std::string list = ListHeader(BrowseDb::kSignature, 1, 60) +
                             RecordBytes("a.dat", kTime1, 2, 0, 1, 60) +
                             RecordBytes("b.dat", kTime1, 3, 0, 1, 60) + std::string(30, 'p');
    Write(Browse("browse.dat"), list);
    EXPECT_TRUE(db.Select(FileName("c:\\data\\b.dat")));
    EXPECT_EQ(db.RecordCount(), 2u);
    const void* data = nullptr;
    EXPECT_EQ(db.Get(data), 3);
    db.Set(3, nullptr, 0);
    db.Flush();
    const std::string written = Read(Browse("browse.dat"));
    ASSERT_EQ(written.size(), 1024u + 2 * 60);
    EXPECT_EQ(written.substr(1024 + 52, 8), std::string(8, 'x'));
}

TEST_F(BrowseDbTest, RefusedRecordsAndBadListsAreNotUsed) {
    DataFile("a.dat");
    struct Case {
        const char* what;
        std::string list;
        bool valid;
        const char* message;
    } cases[] = {
        {"good", ListHeader() + RecordBytes("a.dat", kTime1, 0, 0), true, "valid"},
        {"record version 100", ListHeader() + RecordBytes("a.dat", kTime1, 0, 0, 100), false,
         "incompatable record version"},
        {"type 12", ListHeader() + RecordBytes("a.dat", kTime1, 12, 0), false, "invalid type"},
        {"signature", ListHeader(0x87654321) + RecordBytes("a.dat", kTime1, 0, 0), false,
         "browse signature doesn't match"},
        {"list version", ListHeader(BrowseDb::kSignature, 100) + RecordBytes("a.dat", kTime1, 0, 0),
         false, "browse version is incompatible"},
        {"record length 0", ListHeader(BrowseDb::kSignature, 1, 0), false,
         "bad browse record size"},
        {"short header", std::string(100, '\0'), false, "No initial browse record"},
    };
    for (const Case& c : cases) {
        db.Reset();
        fs::create_directories(Browse());
        Write(Browse("browse.dat"), c.list);
        debug.Take();
        EXPECT_EQ(db.Select(FileName("c:\\data\\a.dat")), c.valid) << c.what;
        EXPECT_NE(debug.Take().find(c.message), std::string::npos) << c.what;
        if (!c.valid && std::string(c.message).find("browse") != std::string::npos) {
            // A bad list is replaced by an empty one at once.
            EXPECT_EQ(Read(Browse("browse.dat")), ListHeader()) << c.what;
        }
    }
}

TEST_F(BrowseDbTest, SetWithoutDataRemovesTheBrowseFile) {
    const std::vector<std::uint8_t> thumb(10, 1);
    const FileName f = DataFile("a.dat");
    db.Select(f);
    db.Set(0, thumb.data(), thumb.size());
    ASSERT_TRUE(fs::exists(Browse("a.dat")));
    db.Select(f);
    db.Set(2, nullptr, 0);
    EXPECT_FALSE(fs::exists(Browse("a.dat")));
    ASSERT_TRUE(db.Select(f));
    const void* data = &thumb;
    EXPECT_EQ(db.Get(data), 2);
    EXPECT_EQ(data, nullptr);
}

}  // namespace
