#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/serial/simline.h"
#include "platform/serial/termiosport.h"
#include "sim/serial/echodevice.h"
#include "sim/serial/ptymaster.h"
#include "sim/serial/serialdevicesim.h"

namespace sim::serial {
namespace {

namespace port = ::serial;
using namespace std::chrono_literals;

// Reads one CR-terminated reply, "" when none comes within ms.
std::string ReadReply(port::Port& p, int ms = 1000) {
    port::Timeouts t;
    t.readInterval = port::MaxDword;
    t.readTotalMultiplier = port::MaxDword;
    t.readTotalConstant = 20;
    p.SetTimeouts(t);
    std::string reply;
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        char c;
        uint32_t moved = 0;
        if (!p.Read(&c, 1, moved)) std::this_thread::sleep_for(5ms);
        if (moved == 0) continue;
        reply += c;
        if (c == '\r') return reply;
    }
    return reply;
}

void Put(port::Port& p, const std::string& text) {
    uint32_t moved = 0;
    ASSERT_TRUE(p.Write(text.data(), static_cast<uint32_t>(text.size()), moved)) << p.LastError();
    ASSERT_EQ(moved, text.size());
}

std::string Ask(port::Port& p, const std::string& cmd, int ms = 1000) {
    Put(p, cmd + "\r");
    return ReadReply(p, ms);
}

TEST(SimSerialTranscript, EscapesBytes) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"AB 1", "AB 1"},           {"\r\n", "\\r\\n"},
        {"\\\"", "\\\\\\\""},       {std::string("\0\x1b", 2), "\\x00\\x1B"},
        {"\x7f\xff", "\\x7F\\xFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(Transcript::Escape(c.in), c.out) << c.out;
}

TEST(SimSerialTranscript, MergesRunsAndStampsTimes) {
    Transcript t;
    auto rec = [&](Direction d, std::string s) {
        t.Record(d, reinterpret_cast<const uint8_t*>(s.data()), s.size());
    };
    rec(Direction::Rx, "PI");
    rec(Direction::Rx, "NG\r");
    rec(Direction::Tx, "");  // nothing moved: no entry
    rec(Direction::Tx, "PONG\r");
    EXPECT_EQ(t.Entries().size(), 3u);
    EXPECT_EQ(t.Format(), "RX \"PING\\r\"\nTX \"PONG\\r\"\n");
    EXPECT_EQ(t.Format(false, false), "RX \"PI\"\nRX \"NG\\r\"\nTX \"PONG\\r\"\n");
    EXPECT_EQ(t.Bytes(Direction::Rx), "PING\r");
    std::string timed = t.Format(true);
    EXPECT_EQ(timed.rfind("+0.0", 0), 0u) << timed;
    EXPECT_NE(timed.find(" RX \"PING\\r\"\n+0."), std::string::npos) << timed;
    t.Clear();
    EXPECT_EQ(t.Format(), "");
}

class SimSerialSimLine : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = dev_.AttachSimLine();
        ASSERT_TRUE(program_);
        dev_.Start();
        ASSERT_TRUE(dev_.Running());
    }
    EchoDevice dev_;
    std::unique_ptr<port::SimPort> program_;
};

TEST_F(SimSerialSimLine, AnswersCommandsAndKeepsGoldenTranscript) {
    EXPECT_EQ(Ask(*program_, "PING"), "PONG\r");
    EXPECT_EQ(Ask(*program_, "ECHO hi there"), "hi there\r");
    EXPECT_EQ(Ask(*program_, "BAD"), "ERR\r");
    // A command split across writes is still one command.
    Put(*program_, "PI");
    ASSERT_TRUE(dev_.WaitIdle(1s));
    EXPECT_EQ(Ask(*program_, "NG"), "PONG\r");
    ASSERT_TRUE(dev_.WaitIdle(1s));
    EXPECT_EQ(dev_.Commands(), 4);
    EXPECT_EQ(dev_.Replies(), 4u);
    EXPECT_EQ(dev_.GetTranscript().Format(),
              "RX \"PING\\r\"\n"
              "TX \"PONG\\r\"\n"
              "RX \"ECHO hi there\\r\"\n"
              "TX \"hi there\\r\"\n"
              "RX \"BAD\\r\"\n"
              "TX \"ERR\\r\"\n"
              "RX \"PING\\r\"\n"
              "TX \"PONG\\r\"\n");
}

TEST_F(SimSerialSimLine, DropsGarblesAndSilencesScriptedReplies) {
    dev_.ScriptFault(2, {Fault::Kind::Drop});
    dev_.ScriptFault(3, {Fault::Kind::Garble, 0ms, 1, 0x20});
    dev_.ScriptFault(5, {Fault::Kind::Silent});
    EXPECT_EQ(Ask(*program_, "PING"), "PONG\r");
    EXPECT_EQ(Ask(*program_, "PING", 100), "");
    EXPECT_EQ(Ask(*program_, "PING"), "PoNG\r");
    EXPECT_EQ(Ask(*program_, "ECHO x"), "x\r");
    EXPECT_EQ(Ask(*program_, "PING", 100), "");
    EXPECT_TRUE(dev_.Silent());
    EXPECT_EQ(Ask(*program_, "PING", 100), "");
    dev_.SetSilent(false);
    EXPECT_EQ(Ask(*program_, "PING"), "PONG\r");
    ASSERT_TRUE(dev_.WaitIdle(1s));
    EXPECT_EQ(dev_.Replies(), 7u);
    // What never went out is not on the wire.
    EXPECT_EQ(dev_.GetTranscript().Bytes(Direction::Tx), "PONG\rPoNG\rx\rPONG\r");
}

TEST_F(SimSerialSimLine, GarbleIndexPastTheEndHitsTheLastByte) {
    dev_.ScriptNextFault({Fault::Kind::Garble, 0ms, 99, 0x01});
    EXPECT_EQ(Ask(*program_, "PING", 200), "PONG\x0c");
}

TEST_F(SimSerialSimLine, DelayHoldsTheReplyAndWhatFollows) {
    dev_.ScriptNextFault({Fault::Kind::Delay, 150ms});
    auto t0 = Clock::now();
    Put(*program_, "ECHO a\rECHO b\r");
    EXPECT_EQ(ReadReply(*program_), "a\r");
    EXPECT_EQ(ReadReply(*program_), "b\r");
    auto took = Clock::now() - t0;
    EXPECT_GE(took, 140ms);
    auto entries = dev_.GetTranscript().Entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries.back().dir, Direction::Tx);
    EXPECT_GE(entries.back().at - entries.front().at, 140ms);
}

TEST_F(SimSerialSimLine, ModemLinesReachBothSides) {
    EXPECT_EQ(Ask(*program_, "DSR?"), "DSR 0\r");
    ASSERT_TRUE(program_->Escape(port::EscSetDtr));
    ASSERT_TRUE(dev_.WaitIdle(1s));
    EXPECT_EQ(Ask(*program_, "DSR?"), "DSR 1\r");

    uint32_t status = 0;
    ASSERT_TRUE(program_->GetModemStatus(status));
    EXPECT_EQ(status & port::MsCtsOn, 0u);
    ASSERT_TRUE(dev_.Escape(port::EscSetRts));
    ASSERT_TRUE(program_->GetModemStatus(status));
    EXPECT_NE(status & port::MsCtsOn, 0u);
}

TEST_F(SimSerialSimLine, UnsolicitedLinesAndStop) {
    std::thread other([&] { dev_.Announce("READY"); });
    other.join();
    EXPECT_EQ(ReadReply(*program_), "READY\r");
    dev_.Stop();
    EXPECT_FALSE(dev_.Running());
    // A stopped device reads nothing.
    EXPECT_EQ(Ask(*program_, "PING", 60), "");
    dev_.Stop();
}

TEST(SimSerialLifecycle, StartWithoutLineDoesNothing) {
    EchoDevice dev;
    EXPECT_FALSE(dev.Attached());
    dev.Start();
    EXPECT_FALSE(dev.Running());
    EXPECT_FALSE(dev.Escape(port::EscSetDtr));
}

TEST(SimSerialPty, DeviceOnMasterProgramOnSlave) {
    EchoDevice dev;
    std::string slave;
    uint32_t error = 0;
    ASSERT_TRUE(dev.AttachPtyMaster(slave, error)) << error;
    EXPECT_EQ(slave.rfind("/dev/pts/", 0), 0u) << slave;
    // The device runs before anyone holds the slave.
    dev.Start();
    std::this_thread::sleep_for(20ms);
    auto program = port::TermiosPort::Open(slave, error);
    ASSERT_TRUE(program) << error;
    EXPECT_EQ(Ask(*program, "PING"), "PONG\r");
    EXPECT_EQ(Ask(*program, std::string("ECHO \x01\xfe")), "\x01\xfe\r");
    ASSERT_TRUE(dev.WaitIdle(1s));
    EXPECT_EQ(dev.GetTranscript().Format(),
              "RX \"PING\\r\"\nTX \"PONG\\r\"\nRX \"ECHO \\x01\\xFE\\r\"\nTX \"\\x01\\xFE\\r\"\n");
}

TEST(SimSerialPty, TwoPairsAtOnce) {
    EchoDevice a, b;
    std::string pa, pb;
    uint32_t error = 0;
    ASSERT_TRUE(a.AttachPtyMaster(pa, error)) << error;
    ASSERT_TRUE(b.AttachPtyMaster(pb, error)) << error;
    EXPECT_NE(pa, pb);
}

TEST(SimSerialPty, DeviceOnSlaveProgramOnMaster) {
    EchoDevice dev;
    uint32_t error = 0;
    auto program = dev.AttachPtySlave(error);
    ASSERT_TRUE(program) << error;
    dev.Start();
    EXPECT_EQ(Ask(*program, "ECHO via slave"), "via slave\r");
}

TEST(SimSerialPty, SlaveOpenedTwiceIsRefused) {
    std::string slave;
    uint32_t error = 0;
    auto master = PtyMasterPort::Open(slave, error);
    ASSERT_TRUE(master) << error;
    auto first = port::TermiosPort::Open(slave, error);
    ASSERT_TRUE(first) << error;
    auto second = port::TermiosPort::Open(slave, error);
    EXPECT_FALSE(second);
    EXPECT_EQ(error, port::ErrorAccessDenied);
}

}  // namespace
}  // namespace sim::serial
