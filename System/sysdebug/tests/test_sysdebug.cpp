// The developer tools' pieces that need no screen: the quote pick, the bug-report record, the
// register entries, and what the register writes, ramps and input samples do on the virtual
// controller (its command transcript and registers).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PC/hardware/dsp.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "System/sysdebug/bugreport.h"
#include "System/sysdebug/ramptests.h"
#include "System/sysdebug/registers.h"
#include "System/sysdebug/sysdebug.h"
#include "platform/kernel/thread.h"
#include "sim/controller/simcontroller.h"

namespace {

TEST(Quote, PicksAWholeLineOrNothing) {
    struct Case {
        const char* what;
        std::string data;
        unsigned pick;
        std::string expected;
    };
    const std::string longLine(1500, 'x');
    const Case cases[] = {
        {"first of three", "one\r\ntwo\r\nthree\r\n", 0, "one"},
        {"second of three", "one\r\ntwo\r\nthree\r\n", 1, "two"},
        {"pick wraps at the count", "one\r\ntwo\r\nthree\r\n", 5, "three"},
        {"no line feed: nothing", "just one line", 7, ""},
        {"empty file", "", 0, ""},
        {"unterminated last line is never picked", "a\nb", 1, "a"},
        {"a long line is cut to 1023", longLine + "\n", 0, std::string(1023, 'x')},
        {"stops at a zero byte", std::string("ab\0cd\n", 6), 0, "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteLine(c.data.data(), c.data.size(), c.pick), c.expected) << c.what;
}

BugReportContext FixedContext() {
    BugReportContext c;
    c.version = "1.0";
    c.today = DosTime::FromFields(2024, 3, 7, 10, 20, 30);
    c.programStamp = DosTime::FromFields(2023, 12, 25, 8, 9, 10);
    c.hasComputerName = true;
    c.computerName = "bench7";
    return c;
}

TEST(BugReport, RecordsAreByteExact) {
    struct Case {
        const char* what;
        std::string name;
        std::string description;
        bool feature;
        const char* dump;
        std::string expected;
    };
    const Case cases[] = {
        {"three words, a quote", "Given Second van Family", "it said \"no\"", false, nullptr,
         "TBP,1.0,03/07/2024,Family,Given Second van,, Computer name: bench7\r\n\"it said 'no'"
         "\r\n\r\nReport Version 1.0 12/25/2023 08:09:10\r\n\r\n\"\r\n"},
        {"one word, trailing blanks, feature", "Single  ", "wish", true, nullptr,
         "Feature,1.0,03/07/2024,Single,,, Computer name: bench7\r\n\"wish\r\n\r\nReport "
         "Version 1.0 12/25/2023 08:09:10\r\n\r\n\"\r\n"},
        {"with a dump: always TBP", "A B", "crash", true, "stack\r\n",
         "TBP,1.0,03/07/2024,B,A,, Computer name: bench7\r\n\"crash\r\n\r\nAbortDump: "
         "stack\r\n\r\n\"\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BugReportRecord(c.name, c.description, c.feature, c.dump, FixedContext()),
                  c.expected)
            << c.what;
    BugReportContext noHost = FixedContext();
    noHost.hasComputerName = false;
    EXPECT_EQ(BugReportRecord("Single", "x", false, nullptr, noHost).substr(0, 30),
              "TBP,1.0,03/07/2024,Single,,,\r\n");
}

TEST(RegisterEntry, HexTextsAreSixteenBitWords) {
    struct Case {
        const char* typed;
        std::int32_t maximum;
        std::int32_t start;
        std::int32_t expected;
        const char* shown;
    };
    const Case cases[] = {
        {"8000", 0x7FFF, 5, -32768, "8000"}, {"FFFF", 0xFFFF, 5, -1, "FFFF"},
        {"1234", 0x7FFF, 5, 0x1234, "1234"}, {"zz", 0x7FFF, 5, 5, "5"},
        {"00ff", 0xFFFF, 0, 0xFF, "FF"},     {"ABC", 0xFFF, 0, 0xABC, "ABC"},
    };
    for (const Case& c : cases) {
        HexRegisterParm p("R", c.maximum);
        p.SetValueRaw(c.start);
        p.Accept(c.typed);
        EXPECT_EQ(p.StoredValue(), c.expected) << c.typed;
        char shown[kParmTextSize];
        p.FormatValue(shown, p.StoredValue());
        EXPECT_STREQ(shown, c.shown) << c.typed;
    }
}

TEST(RampEntry, UnreadableTextsGiveZero) {
    EXPECT_EQ(ReadHexEntry("3000"), 0x3000);
    EXPECT_EQ(ReadHexEntry(""), 0);
    EXPECT_EQ(ReadHexEntry("xyz"), 0);
    EXPECT_EQ(ReadDecimalEntry("20"), 20);
    EXPECT_EQ(ReadDecimalEntry("-"), 0);
}

// ---- On the virtual controller ---------------------------------------------------------------

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        DspLoSetDriver(controller);
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        controller->SetRegisterWord(518, 256 << 8);
        controller->ClearRecords();
    }
    void TearDown() override {
        if (DspLoIsOpen()) DspLoClose();
        DspLoSetDriver(nullptr);
    }
    std::vector<std::vector<std::uint32_t>> Commands(std::uint32_t number) {
        std::vector<std::vector<std::uint32_t>> out;
        for (const auto& c : controller->CommandWords())
            if (!c.empty() && c[0] == number) out.push_back(c);
        return out;
    }
    std::shared_ptr<sim::SimController> controller = std::make_shared<sim::SimController>();
};

TEST_F(ControllerTest, RegisterWritesSignExtendAllButTheWordRegisters) {
    // "9ABC" typed into "Yoff" and "Ymdac".
    WriteControllerRegister(0x211, static_cast<std::int16_t>(0x9ABC));
    WriteControllerRegister(0x213, static_cast<std::int16_t>(0x9ABC));
    // A signed register takes the negative value; a word register the plain 16 bits.
    EXPECT_EQ(DspReadRegister(0x211), static_cast<std::int16_t>(0x9ABC));
    EXPECT_EQ(DspReadRegister(0x213) & 0xFFFF, 0x9ABC);
    const auto writes = Commands(35);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0][2], 0x211u);
    EXPECT_EQ(writes[1][2], 0x213u);
    controller->ClearRecords();
    WriteControllerRegister(0, 5);
    EXPECT_TRUE(controller->CommandWords().empty());
}

TEST_F(ControllerTest, ARampGoesInFiveStepsOfThePeriodAndNotAtAllWhenThere) {
    DspSeqBegin(768);
    DspSeqRamp(768, 513, 0x3000, 0x3000 / 5.0, 20);
    DspSeqRamp(768, 514, 0, 0, 20);
    DspSeqRamp(768, 514, 0x100, 0x100 / 5.0, 3);
    DspSeqRun(768);
    const auto ramps = Commands(36);
    ASSERT_EQ(ramps.size(), 2u);
    EXPECT_EQ(ramps[0][2], 5u);   // steps
    EXPECT_EQ(ramps[0][3], 20u);  // samples per step
    EXPECT_EQ(ramps[0][4], 513u);
    EXPECT_EQ(ramps[1][3], 7u) << "a period below 7 counts as 7";
    // Five increments of a fifth whose fraction was cut to 24 bits still end on the target.
    EXPECT_EQ(DspReadRegister(513), 0x3000);
}

TEST_F(ControllerTest, InputsFollowTheirSourceAndRegister257TheMultiplexer) {
    sim::SimController::InputSignals in;
    in.in0 = 100;
    in.inDig = 0x55;
    in.in1 = {11, 22, 33, 44};
    controller->SetInputSource([&] { return in; });
    const std::pair<int, std::int32_t> expected[] = {{256, 100}, {257, 11}, {258, 0x55},
                                                     {259, 22},  {261, 33}, {263, 44}};
    for (const auto& [reg, value] : expected) EXPECT_EQ(DspReadRegisterSynced(reg), value) << reg;
    DspWriteRegisterSeq(1038, 2);
    EXPECT_EQ(DspReadRegisterSynced(257), 33);
    in.in0 = -7;
    EXPECT_EQ(DspReadRegisterSynced(256), -7);
    controller->SetInputSource(nullptr);
}

TEST_F(ControllerTest, StatusWordsAreWrittenOnlyInTheirArea) {
    EXPECT_TRUE(controller->WriteStatusWord(0x1F6A, 0x1234));
    EXPECT_EQ(DualPortReadWord(0x1F6A), 0x1234);
    EXPECT_FALSE(controller->WriteStatusWord(0x1F70, 1));
    EXPECT_FALSE(controller->WriteStatusWord(0x1F5E, 1));
    EXPECT_FALSE(controller->WriteStatusWord(0x1F61, 1));
}

}  // namespace
