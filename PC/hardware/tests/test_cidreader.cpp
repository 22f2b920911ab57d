#include "PC/hardware/cidreader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "PC/hardware/comport.h"
#include "PC/hardware/rs232plist.h"
#include "PC/params/parmlist.h"
#include "System/debug.h"
#include "System/filename.h"
#include "System/tests/instrumentroot.h"
#include "platform/serial/comtable.h"
#include "platform/serial/simline.h"
#include "sim/serial/cidreadersim.h"

namespace {

using sim::serial::CidReaderSim;

std::string alwaysLog;

int CaptureAlways(DebugType type, const char* format, va_list args) {
    if (type != dtAlways) return 0;
    char text[512];
    int n = std::vsnprintf(text, sizeof text, format, args);
    alwaysLog += text;
    return n;
}

const char* ParameterPath() { return "c:\\par"; }

// Unit A on COM1, unit B on COM2, each wired to its own simulated unit.
class CidReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        instrument_.emplace("cidreader_test");
        root_ = instrument_->Path();
        std::filesystem::create_directories(root_ / "par");
        parmlist::SetMainParameterPathSource(&ParameterPath);
        ComLoSetTable(serial::ComTable());
        alwaysLog.clear();
        SetDebugOutputHook(CaptureAlways);
        oldTimeout_ = IdReaderCharTimeout();
        IdReaderSetCharTimeout(0.25);
        for (int com = 1; com <= 2; ++com) {
            sims_[com - 1] = std::make_unique<CidReaderSim>();
            serial::SetComPortFactory(com, [this, com](uint32_t&) -> std::unique_ptr<serial::Port> {
                CidReaderSim& sim = *sims_[com - 1];
                sim.Stop();
                sim.ResetInput();
                auto [near, far] = serial::MakeSimLine();
                sim.AttachPort(std::move(far));
                sim.Start();
                return std::move(near);
            });
        }
    }
    void TearDown() override {
        IdReaderDestroyAll();
        manager_.reset();
        for (auto& s : sims_) s.reset();
        IdReaderSetCharTimeout(oldTimeout_);
        SetDebugOutputHook(nullptr);
        serial::ClearComPortFactories();
        parmlist::SetMainParameterPathSource(nullptr);
        instrument_.reset();
    }
    void Assign(int comA, int comB) {
        rs232_plist list;
        list.InitParms();
        if (comA) list.Port(comA, kRs232EquipType)->set_value(kSerialEquipCarrierIdA);
        if (comB) list.Port(comB, kRs232EquipType)->set_value(kSerialEquipCarrierIdB);
        ASSERT_EQ(list.Save(rs232_plist::kFileName), 0);
        manager_.reset(new Win32CommManager);
    }
    CidReaderSim& Unit(int unit) { return *sims_[unit]; }

    std::unique_ptr<CidReaderSim> sims_[2];
    std::unique_ptr<RS232Manager> manager_;
    std::optional<ScopedInstrumentRoot> instrument_;
    std::filesystem::path root_;
    double oldTimeout_ = 2.0;
};

std::string Received(CidReaderSim& sim) {
    return sim.GetTranscript().Bytes(sim::serial::Direction::Rx);
}

TEST(CidReaderFrame, FramesAreByteExact) {
    EXPECT_EQ(CidReaderSim::Frame('N', ""), std::string("S02N0\r2240"));
    EXPECT_EQ(CidReaderSim::Frame('X', "01"), std::string("S04X001\r33AD"));
}

TEST_F(CidReaderTest, CreateSetsUpAndTalksToTheRightUnit) {
    Assign(1, 2);
    IdReaderCreate(7, 0);
    IdReaderCreate(7, 1);
    EXPECT_FALSE(IdReaderOpenFailed(0));
    EXPECT_FALSE(IdReaderOpenFailed(1));
    EXPECT_EQ(IdReaderOf(0)->EquipType(), 12);
    EXPECT_EQ(IdReaderOf(1)->EquipType(), 13);
    // Set-up first, then the reset frame exactly.
    ASSERT_FALSE(IdReaderReset(0));
    EXPECT_EQ(Received(Unit(0)), CidReaderSim::Frame('P', "401") + "S02N0\r2240");
    EXPECT_EQ(Unit(1).Commands(), std::vector<std::string>{"P401"});

    Unit(1).SetCarrierId(0xBEEF);
    unsigned id = 0;
    EXPECT_FALSE(IdReaderReadCarrierId(1, &id));
    EXPECT_EQ(id, 0xBEEFu);
    EXPECT_EQ(IdReaderFailureCode(1), '0');
    EXPECT_TRUE(alwaysLog.empty());
}

TEST_F(CidReaderTest, PagesReadAndWriteWithTwoDigitNumbers) {
    Assign(1, 0);
    IdReaderCreate(0, 0);
    auto* reader = static_cast<CarrierIdReader*>(IdReaderOf(0));
    Unit(0).SetPage(1, "LOT-0001-ABCDEFG");
    char page[17];
    ASSERT_FALSE(IdReaderReadPage(0, page, 1));
    EXPECT_STREQ(page, "LOT-0001-ABCDEFG");
    EXPECT_EQ(std::string(reader->SendBuffer()), "S04X001\r33AD");

    ASSERT_FALSE(IdReaderWritePage(0, "0123456789abcdefEXTRA", 17));
    EXPECT_EQ(Unit(0).Page(17), "0123456789abcdef");
    ASSERT_FALSE(IdReaderReadPage(0, page, 17));
    EXPECT_STREQ(page, "0123456789abcdef");
    EXPECT_EQ(Unit(0).Commands(),
              (std::vector<std::string>{"P401", "X01", "W170123456789abcdef", "X17"}));
}

TEST_F(CidReaderTest, BadArgumentsFailWithoutSending) {
    Assign(1, 0);
    IdReaderCreate(0, 0);
    Unit(0).FailNext('7', 3);
    EXPECT_TRUE(IdReaderReset(0));
    ASSERT_EQ(IdReaderFailureCode(0), '7');
    ASSERT_TRUE(Unit(0).WaitIdle(std::chrono::milliseconds(500)));
    std::string before = Received(Unit(0));
    char page[17];
    EXPECT_TRUE(IdReaderReadPage(0, page, 18));
    EXPECT_TRUE(IdReaderReadPage(0, page, -1));
    EXPECT_TRUE(IdReaderReadPage(0, nullptr, 1));
    EXPECT_TRUE(IdReaderWritePage(0, "0123456789abcdef", 18));
    EXPECT_TRUE(IdReaderWritePage(0, nullptr, 1));
    EXPECT_TRUE(IdReaderReadCarrierId(0, nullptr));
    EXPECT_EQ(Received(Unit(0)), before);
    EXPECT_EQ(IdReaderFailureCode(0), '7');  // a refused call leaves the code alone
}

TEST_F(CidReaderTest, ErrorAnswerSetsTheFailureCodeUntilTheNextExchange) {
    Assign(1, 0);
    IdReaderCreate(0, 0);
    Unit(0).FailNext('4', 3);
    char page[17];
    EXPECT_TRUE(IdReaderReadPage(0, page, 3));
    EXPECT_EQ(IdReaderFailureCode(0), '4');
    // An error answer is an answer: retried like any failure, the unit now answers properly.
    EXPECT_EQ(Unit(0).Commands().size(), 4u);
    EXPECT_FALSE(IdReaderReset(0));
    EXPECT_EQ(IdReaderFailureCode(0), '0');
}

TEST_F(CidReaderTest, WrongCheckIsRetriedAndNoiseIsSkipped) {
    Assign(1, 0);
    IdReaderCreate(0, 0);
    sim::serial::Fault garble;
    garble.kind = sim::serial::Fault::Kind::Garble;
    garble.byteIndex = 1000;  // the last check digit
    garble.mask = 0x01;
    Unit(0).ScriptNextFault(garble);
    unsigned id = 0;
    EXPECT_FALSE(IdReaderReadCarrierId(0, &id));
    EXPECT_EQ(id, 0x1234u);
    EXPECT_EQ(Unit(0).Commands(), (std::vector<std::string>{"P401", "H", "H"}));

    // Three garbled answers in a row: the letter is right, the operation still fails.
    for (int i = 0; i < 3; ++i) Unit(0).ScriptFault(Unit(0).Replies() + 1 + i, garble);
    EXPECT_TRUE(IdReaderReset(0));
    EXPECT_EQ(Unit(0).Commands().size(), 6u);
    EXPECT_EQ(IdReaderFailureCode(0), '0');

    Unit(0).SetNoiseBeforeNext("\r\nxx?");
    EXPECT_FALSE(IdReaderReset(0));
    EXPECT_EQ(Unit(0).Commands().size(), 7u);
    EXPECT_TRUE(alwaysLog.empty());
}

TEST_F(CidReaderTest, SilentUnitTimesOutThreeTimes) {
    Assign(1, 0);
    IdReaderCreate(0, 0);
    IdReaderSetCharTimeout(0.05);
    Unit(0).SetSilent(true);
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(IdReaderReset(0));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, 0.14);
    EXPECT_EQ(
        alwaysLog,
        "ID port timed out, port 0.\nID port timed out, port 0.\nID port timed out, port 0.\n");
    EXPECT_EQ(IdReaderFailureCode(0), '0');
    EXPECT_EQ(Unit(0).Commands().size(), 4u);  // set-up and three attempts
}

TEST_F(CidReaderTest, UnassignedUnitFailsToOpenAndSendsNothing) {
    Assign(0, 2);
    IdReaderSetCharTimeout(0.02);
    IdReaderCreate(0, 0);
    EXPECT_TRUE(IdReaderOpenFailed(0));
    EXPECT_TRUE(IdReaderReset(0));
    EXPECT_TRUE(Received(Unit(0)).empty());
    // Units without a reader fail every call.
    IdReaderDestroyAll();
    EXPECT_EQ(IdReaderOf(0), nullptr);
    EXPECT_TRUE(IdReaderReset(1));
    EXPECT_TRUE(IdReaderOpenFailed(1));
    EXPECT_EQ(IdReaderFailureCode(1), '0');
    IdReaderCreate(0, 5);  // no such unit
    EXPECT_EQ(IdReaderOf(5), nullptr);
}

TEST_F(CidReaderTest, RecreatingAUnitReopensItsPort) {
    Assign(0, 2);
    IdReaderCreate(0, 1);
    IdReaderCreate(0, 1);
    EXPECT_NE(IdReaderOf(1), nullptr);
    EXPECT_FALSE(IdReaderOpenFailed(1));
    EXPECT_FALSE(IdReaderReset(1));
    EXPECT_EQ(Unit(1).Commands(), (std::vector<std::string>{"P401", "P401", "N"}));
}

}  // namespace

// The same exchange through the COM table to a pty whose other end the simulator holds: the
// program opens the device path as it would a real port.
TEST_F(CidReaderTest, ReadsAndWritesOverAPtyThroughTheComTable) {
    serial::ClearComPortFactories();
    CidReaderSim unit;
    std::string slave;
    std::uint32_t error = 0;
    ASSERT_TRUE(unit.AttachPtyMaster(slave, error)) << error;
    unit.Start();
    ComLoSetTable(serial::ComTable::Parse("COM3 = " + slave + "\n"));
    Assign(3, 0);
    IdReaderCreate(0, 0);
    ASSERT_FALSE(IdReaderOpenFailed(0));

    unit.SetCarrierId(0x1234);
    unsigned id = 0;
    EXPECT_FALSE(IdReaderReadCarrierId(0, &id));
    EXPECT_EQ(id, 0x1234u);
    ASSERT_FALSE(IdReaderWritePage(0, "PTY-PAGE-0000001", 2));
    EXPECT_EQ(unit.Page(2), "PTY-PAGE-0000001");
    char page[17];
    ASSERT_FALSE(IdReaderReadPage(0, page, 2));
    EXPECT_STREQ(page, "PTY-PAGE-0000001");
    EXPECT_EQ(IdReaderFailureCode(0), '0');
    IdReaderDestroyAll();
    unit.Stop();
}
