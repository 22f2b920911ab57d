#include "System/sysutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "System/debserver.h"
#include "System/sysman.h"
#include "platform/kernel/dynlib.h"

namespace {

TEST(DosTime, PacksFieldsAsDosDateAndTime) {
    const DosTime t = DosTime::FromFields(2003, 7, 14, 9, 30, 45);
    EXPECT_EQ(static_cast<std::uint32_t>(t), 0x2EEE4BD6u);  // date 0x2EEE, time 0x4BD6
    EXPECT_EQ(t.Date(), 0x2EEE);
    EXPECT_EQ(t.Time(), 0x4BD6);
    EXPECT_EQ(t.Year(), 2003u);
    EXPECT_EQ(t.Month(), 7u);
    EXPECT_EQ(t.Day(), 14u);
    EXPECT_EQ(t.Hours(), 9u);
    EXPECT_EQ(t.Minutes(), 30u);
    EXPECT_EQ(t.Seconds(), 44u);  // two-second steps

    EXPECT_EQ(DosTime(0).Year(), 1980u);
    for (std::uint32_t v : {0u, 1u, 0xFFFFFFFFu, 0x12345677u})
        EXPECT_EQ(DosTime(v).Seconds() % 2, 0u);

    DosTime edited = t;
    edited.SetTime(0x0021);  // 00:01:02
    EXPECT_EQ(static_cast<std::uint32_t>(edited), 0x2EEE0021u);
    edited.SetDate(0x0021);  // 1980-01-01
    EXPECT_EQ(static_cast<std::uint32_t>(edited), 0x00210021u);
    edited.Clear();
    EXPECT_EQ(static_cast<std::uint32_t>(edited), 0u);
}

TEST(DosTime, FieldsOutsideTheFormGiveZero) {
    EXPECT_EQ(DosTime::FromFields(1979, 12, 31, 23, 59, 59), 0u);
    EXPECT_EQ(DosTime::FromFields(2108, 1, 1, 0, 0, 0), 0u);
    EXPECT_EQ(DosTime::FromFields(2000, 13, 1, 0, 0, 0), 0u);
    EXPECT_EQ(DosTime::FromFields(2000, 1, 0, 0, 0, 0), 0u);
    EXPECT_EQ(DosTime::FromFields(2000, 1, 1, 24, 0, 0), 0u);
    EXPECT_NE(DosTime::FromFields(2107, 12, 31, 23, 59, 59), 0u);

    std::time_t t = 0;
    EXPECT_FALSE(DosTime(0).ToTimeT(&t));
    EXPECT_FALSE(DosTime::FromFields(2001, 2, 30, 0, 0, 0).ToTimeT(&t));  // no 30 February
    const DosTime leap = DosTime::FromFields(2004, 2, 29, 12, 0, 0);
    ASSERT_TRUE(leap.ToTimeT(&t));
    EXPECT_EQ(DosTime::FromTimeT(t), leap);
}

TEST(DosTime, NowIsTheLocalTime) {
    const std::time_t before = std::time(nullptr);
    std::time_t now = 0;
    ASSERT_TRUE(DosTime::Now().ToTimeT(&now));
    EXPECT_LE(std::abs(static_cast<long>(now - before)), 3);
}

TEST(SmallRoutines, HexToText8) {
    const struct {
        unsigned value;
        const char* text;
    } cases[] = {
        {5, "00000005"}, {0, "00000000"}, {0xABCDEF12u, "ABCDEF12"}, {0xFFFFFFFFu, "FFFFFFFF"}};
    for (const auto& c : cases) {
        char out[10];
        std::memset(out, '#', sizeof out);
        HexToText8(out, c.value);
        EXPECT_STREQ(out, c.text);
        EXPECT_EQ(out[9], '#');
    }
}

TEST(SmallRoutines, BitsAreCountedLeastSignificantFirst) {
    unsigned char bytes[3] = {0, 0, 0xFF};
    BitSetInBytes(bytes, 9, true);
    BitSetInBytes(bytes, 0, true);
    BitSetInBytes(bytes, 16, false);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x02);
    EXPECT_EQ(bytes[2], 0xFE);
    EXPECT_TRUE(BitTest(bytes, 9));
    EXPECT_FALSE(BitTest(bytes, 8));
    EXPECT_FALSE(BitTest(bytes, 16));
    EXPECT_TRUE(BitTest(bytes, 23));
    BitSetInBytes(bytes, 9, false);
    EXPECT_EQ(bytes[1], 0x00);
}

TEST(SmallRoutines, ComputerNameIsCutToTheBuffer) {
    char name[64];
    ComputerName(name, sizeof name);
    EXPECT_GT(std::strlen(name), 0u);
    char small[3] = {'#', '#', '#'};
    ComputerName(small, sizeof small);
    EXPECT_EQ(std::strlen(small), std::strlen(name) < 2 ? std::strlen(name) : 2u);
}

std::string Stamp(const char* label, DosTime t) {
    char line[600];
    std::snprintf(line, sizeof line, "%s %02u/%02u/%04u %02u:%02u:%02u", label, t.Month(), t.Day(),
                  t.Year(), t.Hours(), t.Minutes(), t.Seconds());
    return line;
}

class IdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetCoreRunning(false);
        for (int i = 0; i < kIdentityCount; ++i) SetIdentityString(i, nullptr);
        DebugSink::Clear();
    }
    void TearDown() override {
        SetCoreRunning(false);
        for (int i = 0; i < kIdentityCount; ++i) SetIdentityString(i, nullptr);
        DebugSink::Clear();
    }
    static std::string ProgramLine() {
        const char* path = ProgramPathText();
        const std::string p = path != nullptr && path[0] != '\0' ? path : platform::ProgramPath();
        return Stamp(p.c_str(), ProgramFileStamp()) + "\r\n";
    }
    static std::string RunLine() { return Stamp("Run", ProcessStartTime()) + ", "; }
};

TEST_F(IdentityTest, TextsAreCutTo80Characters) {
    const std::string longText(100, 'q');
    SetUserName(longText.c_str());
    EXPECT_EQ(std::string(IdentityString(IdentityUser)), longText.substr(0, 80));
    SetUserName(nullptr);
    EXPECT_STREQ(IdentityString(IdentityUser), "");
    SetIdentityString(7, "ignored");
    EXPECT_STREQ(IdentityString(7), "");
}

TEST_F(IdentityTest, NothingIsSentBeforeTheCoreRunsThenEverythingIs) {
    SetProductName("Quill");
    SetVersionText("7.20");
    SetUserName("operator");
    SetEquipmentDescription("Stage 300 (Head B)");
    EXPECT_TRUE(DebugSink::Records().empty());
    char report[256];
    std::memset(report, '#', sizeof report);
    ProcessReport(report, sizeof report);
    EXPECT_EQ(report[0], '#');

    SetCoreRunning(true);
    SetDataFilePath("c:\\data\\sample.001");
    const auto records = DebugSink::Records();
    ASSERT_EQ(records.size(), 1u);
    const std::string expected = ProgramLine() + "Quill " + "7.20\r\n" + "Stage 300 (Head B), " +
                                 "operator \r\n" + "c:\\data\\sample.001\r\n" + RunLine();
    EXPECT_EQ(records[0].record.w[0], static_cast<std::uint32_t>(Deb_Header));
    EXPECT_EQ(records[0].record.w[2], expected.size());
    ASSERT_TRUE(records[0].hasText);
    EXPECT_EQ(records[0].text, expected);

    char buffer[kIdentityBufferSize];
    ProcessReport(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), expected);
    char small[8];
    ProcessReport(small, sizeof small);
    EXPECT_EQ(std::string(small), expected.substr(0, 7));
}

TEST_F(IdentityTest, EmptyTextsAreLeftOutWithTheirSeparators) {
    SetCoreRunning(true);
    SetVersionText("1.0");
    SetUserName(nullptr);
    const auto records = DebugSink::Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, ProgramLine() + "1.0\r\n" + RunLine());
    EXPECT_EQ(records[1].text, ProgramLine() + "1.0\r\n" + RunLine());
    SetVersionText("");
    EXPECT_EQ(DebugSink::Records().back().text, ProgramLine() + RunLine());
}

}  // namespace
