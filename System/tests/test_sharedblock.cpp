#include "System/sharedblock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Test blocks get names of their own: ctest runs the cases in parallel processes.
std::string UniqueName() {
    static int counter = 0;
    return "CorvMMFTest-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// A second view of the object, made by hand, to read the bytes other processes see.
class RawView {
public:
    explicit RawView(const std::string& name) {
        fd_ = ::shm_open(SharedBlockObjectName(name.c_str()).c_str(), O_RDWR, 0);
        if (fd_ >= 0) {
            void* p = ::mmap(nullptr, kCorvMMFSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
            if (p != MAP_FAILED) bytes_ = static_cast<unsigned char*>(p);
        }
    }
    ~RawView() {
        if (bytes_ != nullptr) ::munmap(bytes_, kCorvMMFSize);
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return bytes_ != nullptr; }
    std::uint32_t Word(std::size_t offset) const {
        return bytes_[offset] | bytes_[offset + 1] << 8 | bytes_[offset + 2] << 16 |
               static_cast<std::uint32_t>(bytes_[offset + 3]) << 24;
    }
    std::string Text(std::size_t offset) const {
        return reinterpret_cast<const char*>(bytes_ + offset);
    }
    unsigned char& operator[](std::size_t offset) { return bytes_[offset]; }

private:
    int fd_ = -1;
    unsigned char* bytes_ = nullptr;
};

class SharedBlockTest : public ::testing::Test {
protected:
    SharedBlockTest() : name_(UniqueName()), block_(name_.c_str()) {}
    void SetUp() override { ASSERT_TRUE(block_.CreateAndReset()); }

    std::string name_;
    SharedBlock block_;
};

TEST(SharedBlockErrors, TextsAndCodes) {
    SharedBlock block(UniqueName().c_str());
    EXPECT_EQ(block.ErrorCode(), 0);
    const char* const expected[6] = {
        "None",
        "Shared memory file creation error",
        "Shared memory file open error",
        "Shared memory file data map error error",
        "",
        "Shared memory file access error",
    };
    for (int code = 0; code < 6; ++code)
        EXPECT_STREQ(block.ErrorText(code), expected[code]) << code;
    EXPECT_STREQ(block.ErrorText(6), "");
    EXPECT_EQ(SharedBlock().Name(), "CorvMMFStruct");
    EXPECT_EQ(SharedBlockObjectName("CorvMMFStruct"),
              "/CorvMMFStruct-" + std::to_string(::geteuid()));
}

TEST(SharedBlockErrors, OpeningAMissingBlockFailsWithCode2) {
    SharedBlock block(UniqueName().c_str());
    EXPECT_FALSE(block.OpenAndReset());
    EXPECT_EQ(block.ErrorCode(), 2);
    EXPECT_STREQ(block.ErrorText(), "Shared memory file open error");
    EXPECT_FALSE(block.IsMapped());
}

TEST(SharedBlockErrors, ABlockOfAnotherSizeIsNeverMapped) {
    const std::string name = UniqueName();
    const std::string object = SharedBlockObjectName(name.c_str());
    const int fd = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 1000), 0);

    SharedBlock opener(name.c_str());
    EXPECT_FALSE(opener.OpenAndReset());
    EXPECT_EQ(opener.ErrorCode(), 3);
    EXPECT_STREQ(opener.ErrorText(), "Shared memory file data map error error");

    SharedBlock creator(name.c_str());
    EXPECT_FALSE(creator.CreateAndReset());
    EXPECT_EQ(creator.ErrorCode(), 3);
    EXPECT_FALSE(creator.IsMapped());

    // Smaller than the layout: refused before anything is made.
    SharedBlock small(UniqueName().c_str());
    EXPECT_FALSE(small.Create(kCorvMMFSize - 1, small.Name().c_str()));
    EXPECT_EQ(small.ErrorCode(), 1);

    struct stat st;
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_size, 1000);  // the other block is left as it was
    ::close(fd);
    ::shm_unlink(object.c_str());
}

TEST_F(SharedBlockTest, ObjectIsPrivateAndOfTheLayoutSize) {
    const int fd = ::shm_open(SharedBlockObjectName(name_.c_str()).c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 79032);
    ::close(fd);
}

TEST_F(SharedBlockTest, TwoMappingsSeeEachOthersWrites) {
    SharedBlock second(name_.c_str());
    ASSERT_TRUE(second.OpenAndReset());
    EXPECT_EQ(second.ErrorCode(), 0);

    ASSERT_TRUE(block_.SetFirstInstanceWindow(0x11));
    ASSERT_TRUE(second.SetSecondInstanceWindow(0x22));
    EXPECT_EQ(second.FirstInstanceWindow(), 0x11u);
    EXPECT_EQ(block_.SecondInstanceWindow(), 0x22u);

    // Creating a block that exists gives the existing one.
    SharedBlock display(name_.c_str());
    ASSERT_TRUE(display.Create(kCorvMMFSize, name_.c_str()));
    ASSERT_TRUE(display.SetDisplayWindow(0x33));
    EXPECT_EQ(block_.DisplayWindow(), 0x33u);
    EXPECT_EQ(display.FirstInstanceWindow(), 0x11u);

    // A mapped block stays usable after its name is gone.
    block_.Close();
    display.Close();
    EXPECT_FALSE(SharedBlock(name_.c_str()).OpenAndReset());
    EXPECT_EQ(second.DisplayWindow(), 0x33u);
}

TEST_F(SharedBlockTest, FieldsSitAtTheirOffsetsLittleEndian) {
    RawView raw(name_);
    ASSERT_TRUE(raw.ok());
    block_.SetFirstInstanceWindow(0x01020304);
    block_.SetSecondInstanceWindow(5);
    block_.SetDisplayWindow(6);
    block_.SetRunNumbers(7, 8, 9, 10);
    block_.SetRunTexts("one", "two", "three");
    block_.SetRequest(0x5A, "purge me");
    block_.SetTableRowCount(3);
    block_.SetTableRow(2, {"c1", "c2", "c3", "c4", "c5", "c6", "c7"}, 99);
    block_.SetSiteSetup("wafer", 11, 12, 13, 14);
    block_.SetDisplayText("shown");

    EXPECT_EQ(raw[0], 4);
    EXPECT_EQ(raw[3], 1);
    const std::vector<std::pair<std::size_t, std::uint32_t>> words = {
        {0, 0x01020304}, {4, 5},      {8, 6},
        {12, 7},         {16, 8},     {20, 9},
        {24, 10},        {36252, 3},  {35228 + 2 * 4, 99},
        {36384, 11},     {36388, 12}, {36392, 13},
        {36396, 14},
    };
    for (const auto& [offset, value] : words) EXPECT_EQ(raw.Word(offset), value) << offset;
    const std::vector<std::pair<std::size_t, std::string>> texts = {
        {28, "one"},
        {156, "two"},
        {284, "three"},
        {540, "purge me"},
        {2460 + 2 * 32, "c1"},
        {10652 + 2 * 24, "c2"},
        {16796 + 2 * 8, "c3"},
        {18844 + 2 * 16, "c4"},
        {22940 + 2 * 16, "c5"},
        {27036 + 2 * 16, "c6"},
        {31132 + 2 * 16, "c7"},
        {36256, "wafer"},
        {46648, "shown"},
    };
    for (const auto& [offset, value] : texts) EXPECT_EQ(raw.Text(offset), value) << offset;
    EXPECT_EQ(raw[677], 0x5A);

    // The display library writes its window id; the block reads it back.
    raw[8] = 0x78;
    raw[9] = 0x56;
    EXPECT_EQ(block_.DisplayWindow(), 0x5678u);
}

TEST_F(SharedBlockTest, AnalysisSlotsAndTheirValidBytes) {
    RawView raw(name_);
    ASSERT_TRUE(raw.ok());
    struct Expect {
        SharedAnalysis kind;
        std::size_t offset;
        std::size_t size;
    };
    const Expect slots[] = {
        {SharedAnalysis::AutoStep, 2204, 256},  {SharedAnalysis::Bearing, 680, 80},
        {SharedAnalysis::Depth, 760, 16},       {SharedAnalysis::GrainSize, 776, 48},
        {SharedAnalysis::Roughness, 824, 196},  {SharedAnalysis::Section, 1020, 96},
        {SharedAnalysis::StepHeight, 1116, 4},  {SharedAnalysis::Width, 1120, 20},
        {SharedAnalysis::Profiler, 1140, 1064},
    };
    for (int k = 0; k < kSharedAnalysisCount; ++k) {
        const Expect& e = slots[k];
        SCOPED_TRACE(k);
        ASSERT_EQ(SharedAnalysisSize(e.kind), e.size);
        std::vector<unsigned char> out(e.size, 0xEE);
        EXPECT_FALSE(block_.GetAnalysis(e.kind, out.data(), out.size()));
        EXPECT_EQ(out, std::vector<unsigned char>(e.size, 0xEE));  // untouched

        std::vector<unsigned char> record(e.size);
        for (std::size_t i = 0; i < e.size; ++i) record[i] = static_cast<unsigned char>(k * 31 + i);
        EXPECT_FALSE(block_.SetAnalysis(e.kind, record.data(), e.size + 1));  // wrong size
        EXPECT_EQ(raw[668 + static_cast<std::size_t>(k)], 0);
        ASSERT_TRUE(block_.SetAnalysis(e.kind, record.data(), e.size));
        EXPECT_EQ(raw[668 + static_cast<std::size_t>(k)], 1);
        EXPECT_EQ(std::memcmp(&raw[e.offset], record.data(), e.size), 0);
        ASSERT_TRUE(block_.GetAnalysis(e.kind, out.data(), out.size()));
        EXPECT_EQ(out, record);
    }

    struct StepHeightRecord {
        float height;
    } typed{1.5f}, back{0};
    ASSERT_TRUE(block_.SetAnalysis(SharedAnalysis::StepHeight, typed));
    ASSERT_TRUE(block_.GetAnalysis(SharedAnalysis::StepHeight, back));
    EXPECT_EQ(back.height, 1.5f);

    // Reset clears the valid bytes, the row count and the reserved word, nothing else.
    block_.SetTableRowCount(5);
    std::memset(&raw[36400], 0xFF, 4);
    block_.SetFirstInstanceWindow(42);
    block_.Reset();
    for (int k = 0; k < kSharedAnalysisCount; ++k)
        EXPECT_FALSE(block_.AnalysisValid(static_cast<SharedAnalysis>(k)));
    EXPECT_EQ(block_.TableRowCount(), 0);
    EXPECT_EQ(block_.ReservedWord(), 0u);
    EXPECT_EQ(block_.FirstInstanceWindow(), 42u);
    EXPECT_EQ(raw[2204], 0);  // AutoStep record bytes stay: only the flag went
    EXPECT_EQ(raw[2205], 1);
}

TEST_F(SharedBlockTest, TableRowCountIsLimited) {
    struct Case {
        std::int32_t set;
        std::int32_t stored;
        bool inRange;
    };
    for (const Case& c : {Case{300, 256, false}, Case{-1, 0, false}, Case{0, 0, true},
                          Case{256, 256, true}, Case{17, 17, true}, Case{257, 256, false}}) {
        EXPECT_EQ(block_.SetTableRowCount(c.set), c.inRange) << c.set;
        EXPECT_EQ(block_.TableRowCount(), c.stored) << c.set;
    }
}

TEST_F(SharedBlockTest, TableRowsAreCutToTheirColumnsAndReadBelowTheCount) {
    const std::string longText(40, 'L');
    ASSERT_TRUE(block_.SetTableRow(
        255, {longText, longText, longText, longText, longText, longText, longText}, -5));
    EXPECT_FALSE(block_.SetTableRow(256, {}, 0));
    EXPECT_FALSE(block_.SetTableRow(-1, {}, 0));

    std::array<std::string, 7> texts;
    texts.fill("untouched");
    std::int32_t number = 1234;
    block_.SetTableRowCount(255);
    EXPECT_FALSE(block_.GetTableRow(255, texts, number));  // at the count
    EXPECT_EQ(texts[0], "untouched");
    EXPECT_EQ(number, 1234);

    block_.SetTableRowCount(256);
    ASSERT_TRUE(block_.GetTableRow(255, texts, number));
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(texts[c], std::string(SharedBlock::kTableWidths[c] - 1, 'L')) << c;
    EXPECT_EQ(number, -5);
    // The cut left the neighbouring row alone.
    ASSERT_TRUE(block_.GetTableRow(254, texts, number));
    EXPECT_EQ(texts[0], "");
}

TEST_F(SharedBlockTest, TextsAreCutToTheirFields) {
    RawView raw(name_);
    ASSERT_TRUE(raw.ok());
    // The purge name never reaches the valid bytes behind it.
    block_.SetAnalysis(SharedAnalysis::AutoStep, std::vector<unsigned char>(256).data(), 256);
    ASSERT_TRUE(block_.SetRequest(1, std::string(200, 'p')));
    std::string name;
    EXPECT_EQ(block_.Request(name), 1);
    EXPECT_EQ(name, std::string(127, 'p'));
    EXPECT_TRUE(block_.AnalysisValid(SharedAnalysis::AutoStep));
    EXPECT_EQ(raw[669], 0);

    ASSERT_TRUE(block_.SetRunTexts(std::string(300, 'a'), "", std::string(300, 'c')));
    std::string t1, t2, t3;
    ASSERT_TRUE(block_.RunTexts(t1, t2, t3));
    EXPECT_EQ(t1, std::string(127, 'a'));
    EXPECT_EQ(t2, "");
    EXPECT_EQ(t3, std::string(255, 'c'));
    EXPECT_STREQ(block_.RunTextPointer(2), "");
    EXPECT_EQ(block_.RunTextPointer(3), t3);
    EXPECT_EQ(block_.RunTextPointer(4), nullptr);

    ASSERT_TRUE(block_.SetDisplayText(std::string(40000, 'd')));
    EXPECT_EQ(block_.DisplayText(), std::string(79032 - 46648 - 1, 'd'));

    ASSERT_TRUE(block_.SetSiteSetup(nullptr, 1, 2, 3, 4));
    std::int32_t numbers[4] = {};
    std::string site = "x";
    ASSERT_TRUE(block_.SiteSetup(site, numbers));
    EXPECT_EQ(site, "");
    EXPECT_EQ(numbers[3], 4);
    ASSERT_TRUE(block_.SetSiteSetup("wafer 7", 1, 2, 3, 4));
    EXPECT_EQ(block_.SiteSetupText(), "wafer 7");
}

TEST(SharedBlockClosed, EveryAccessorGivesItsEmptyResult) {
    SharedBlock block(UniqueName().c_str());
    ASSERT_TRUE(block.CreateAndReset());
    block.SetFirstInstanceWindow(9);
    block.Close();
    EXPECT_FALSE(block.IsMapped());

    EXPECT_EQ(block.FirstInstanceWindow(), 0u);
    EXPECT_EQ(block.SecondInstanceWindow(), 0u);
    EXPECT_EQ(block.DisplayWindow(), 0u);
    EXPECT_FALSE(block.SetFirstInstanceWindow(1));
    EXPECT_FALSE(block.SetSecondInstanceWindow(1));
    EXPECT_FALSE(block.SetDisplayWindow(1));
    std::int32_t numbers[4] = {5, 5, 5, 5};
    EXPECT_FALSE(block.RunNumbers(numbers));
    EXPECT_EQ(numbers[0], 5);
    EXPECT_EQ(block.RunFirstNumber() | block.RunCassette() | block.RunSlot() | block.RunSite(), 0);
    EXPECT_FALSE(block.SetRunNumbers(1, 2, 3, 4));
    EXPECT_EQ(block.RunTextPointer(1), nullptr);
    std::string name = "kept";
    EXPECT_EQ(block.Request(name), 0);
    EXPECT_EQ(name, "kept");
    EXPECT_FALSE(block.SetRequest(1, "x"));
    unsigned char record[4] = {7, 7, 7, 7};
    EXPECT_FALSE(block.SetAnalysis(SharedAnalysis::StepHeight, record, 4));
    EXPECT_FALSE(block.GetAnalysis(SharedAnalysis::StepHeight, record, 4));
    EXPECT_EQ(record[0], 7);
    EXPECT_EQ(block.TableRowCount(), 0);
    EXPECT_FALSE(block.SetTableRowCount(3));
    EXPECT_FALSE(block.SetTableRow(0, {}, 0));
    std::array<std::string, 7> texts;
    std::int32_t number = 0;
    EXPECT_FALSE(block.GetTableRow(0, texts, number));
    std::string site;
    EXPECT_FALSE(block.SiteSetup(site, numbers));
    EXPECT_FALSE(block.SetSiteSetup("w", 1, 2, 3, 4));
    EXPECT_EQ(block.SiteSetupText(), "");
    EXPECT_EQ(block.ReservedWord(), 0u);
    EXPECT_EQ(block.DisplayText(), "");
    block.Reset();
    EXPECT_EQ(block.ErrorCode(), 0);

    // Only the run texts and the display-text setter report the access error.
    std::string a, b, c;
    EXPECT_FALSE(block.RunTexts(a, b, c));
    EXPECT_EQ(block.ErrorCode(), 5);
    EXPECT_STREQ(block.ErrorText(), "Shared memory file access error");
    SharedBlock other(UniqueName().c_str());
    EXPECT_FALSE(other.SetRunTexts("a", "b", "c"));
    EXPECT_EQ(other.ErrorCode(), 5);
    SharedBlock third(UniqueName().c_str());
    EXPECT_FALSE(third.SetDisplayText("t"));
    EXPECT_EQ(third.ErrorCode(), 5);
}

}  // namespace
