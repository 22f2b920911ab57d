#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/serial/simline.h"

namespace serial {
namespace {

using Clock = std::chrono::steady_clock;

class SerialSimLineTest : public ::testing::Test {
protected:
    void SetUp() override { std::tie(a_, b_) = MakeSimLine(); }
    void Send(SimPort& p, const std::string& s) {
        uint32_t moved = 0;
        ASSERT_TRUE(p.Write(s.data(), static_cast<uint32_t>(s.size()), moved));
        ASSERT_EQ(moved, s.size());
    }
    std::unique_ptr<SimPort> a_, b_;
};

TEST_F(SerialSimLineTest, NullModemWiring) {
    uint32_t status = 0;
    ASSERT_TRUE(b_->GetModemStatus(status));
    EXPECT_EQ(status, 0u);
    ASSERT_TRUE(a_->Escape(EscSetDtr));
    ASSERT_TRUE(b_->GetModemStatus(status));
    EXPECT_EQ(status, MsDsrOn | MsRlsdOn);
    ASSERT_TRUE(a_->Escape(EscSetRts));
    ASSERT_TRUE(b_->GetModemStatus(status));
    EXPECT_EQ(status, MsDsrOn | MsRlsdOn | MsCtsOn);
    EXPECT_TRUE(a_->DtrOn());
    EXPECT_TRUE(a_->RtsOn());
    ASSERT_TRUE(a_->Escape(EscClrDtr));
    ASSERT_TRUE(b_->GetModemStatus(status));
    EXPECT_EQ(status, MsCtsOn);
    b_->ForceInput(MsRingOn, true);
    ASSERT_TRUE(b_->GetModemStatus(status));
    EXPECT_EQ(status, MsCtsOn | MsRingOn);
    // The other end sees none of it.
    ASSERT_TRUE(a_->GetModemStatus(status));
    EXPECT_EQ(status, 0u);
    // A closed end drops its lines.
    a_.reset();
    ASSERT_TRUE(b_->GetModemStatus(status));
    EXPECT_EQ(status, MsRingOn);
}

TEST_F(SerialSimLineTest, ScriptedShortWriteEndsEarly) {
    ASSERT_TRUE(a_->SetTimeouts({0, 0, 0, 0, 1000}));
    a_->ScriptShortWrite(3);
    uint32_t moved = 0;
    ASSERT_TRUE(a_->Write("abcdefg", 7, moved));
    EXPECT_EQ(moved, 3u);
    EXPECT_EQ(a_->LastError(), 0u);
    EXPECT_EQ(b_->Pending(), 3u);
    // Only that one call was short.
    ASSERT_TRUE(a_->Write("defg", 4, moved));
    EXPECT_EQ(moved, 4u);
    char buf[8];
    ASSERT_TRUE(b_->SetTimeouts({MaxDword, 0, 0, 0, 0}));
    ASSERT_TRUE(b_->Read(buf, 8, moved));
    EXPECT_EQ(std::string(buf, moved), "abcdefg");
}

TEST_F(SerialSimLineTest, WriteTimeoutWhenPeerStopsReading) {
    b_->SetInputCapacity(4);
    ASSERT_TRUE(a_->SetTimeouts({0, 0, 0, 10, 50}));
    uint32_t moved = 0;
    auto t0 = Clock::now();
    ASSERT_TRUE(a_->Write("0123456789", 10, moved));
    auto took = Clock::now() - t0;
    EXPECT_EQ(moved, 4u);
    EXPECT_GE(took, std::chrono::milliseconds(140));  // 10 x 10 + 50
}

TEST_F(SerialSimLineTest, FaultsFailOnceWithTheirError) {
    struct Case {
        SimPort::Op op;
        uint32_t error;
    } cases[] = {
        {SimPort::Op::Read, ErrorGenFailure},        {SimPort::Op::Write, ErrorIoDevice},
        {SimPort::Op::Escape, ErrorInvalidFunction}, {SimPort::Op::ModemStatus, ErrorNotReady},
        {SimPort::Op::Purge, ErrorGenFailure},       {SimPort::Op::SetLine, ErrorInvalidParameter}};
    for (const auto& c : cases) {
        a_->FailNext(c.op, c.error);
        auto run = [&] {
            char buf[4] = {};
            uint32_t moved = 0, status = 0;
            switch (c.op) {
            case SimPort::Op::Read: return a_->Read(buf, 1, moved);
            case SimPort::Op::Write: return a_->Write(buf, 1, moved);
            case SimPort::Op::Escape: return a_->Escape(EscSetDtr);
            case SimPort::Op::ModemStatus: return a_->GetModemStatus(status);
            case SimPort::Op::Purge: return a_->Purge(PurgeRxClear);
            case SimPort::Op::SetLine: return a_->SetLine({4800, 7, EvenParity, TwoStopBits});
            }
            return true;
        };
        ASSERT_TRUE(a_->SetTimeouts({MaxDword, 0, 0, 0, 0}));
        EXPECT_FALSE(run());
        EXPECT_EQ(a_->LastError(), c.error);
        EXPECT_TRUE(run());
        EXPECT_EQ(a_->LastError(), 0u);
    }
    EXPECT_EQ(a_->AppliedLine(), (LineSettings{4800, 7, EvenParity, TwoStopBits}));
}

TEST_F(SerialSimLineTest, ReadTimeoutModes) {
    char buf[16];
    uint32_t moved = 0;
    // Wait for the full count: all zero.
    ASSERT_TRUE(b_->SetTimeouts({0, 0, 0, 0, 0}));
    std::thread writer([&] {
        Send(*a_, "hel");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Send(*a_, "lo");
    });
    ASSERT_TRUE(b_->Read(buf, 5, moved));
    writer.join();
    EXPECT_EQ(std::string(buf, moved), "hello");

    // Total = multiplier x count + constant.
    ASSERT_TRUE(b_->SetTimeouts({0, 20, 40, 0, 0}));
    auto t0 = Clock::now();
    ASSERT_TRUE(b_->Read(buf, 3, moved));
    auto took = Clock::now() - t0;
    EXPECT_EQ(moved, 0u);
    EXPECT_GE(took, std::chrono::milliseconds(95));

    // Interval: ends once bytes stop coming, long before the total.
    ASSERT_TRUE(b_->SetTimeouts({30, 0, 5000, 0, 0}));
    Send(*a_, "ab");
    t0 = Clock::now();
    ASSERT_TRUE(b_->Read(buf, 10, moved));
    took = Clock::now() - t0;
    EXPECT_EQ(std::string(buf, moved), "ab");
    EXPECT_GE(took, std::chrono::milliseconds(25));

    // MaxDword interval and multiplier: at once when something waits, else the first byte.
    ASSERT_TRUE(b_->SetTimeouts({MaxDword, MaxDword, 2000, 0, 0}));
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Send(*a_, "z");
    });
    ASSERT_TRUE(b_->Read(buf, 10, moved));
    late.join();
    EXPECT_EQ(std::string(buf, moved), "z");
    EXPECT_FALSE(b_->SetTimeouts({MaxDword, MaxDword, MaxDword, 0, 0}));
    EXPECT_EQ(b_->LastError(), ErrorInvalidParameter);
}

TEST_F(SerialSimLineTest, PurgeClearsOnlyThisEndsInput) {
    Send(*a_, "xx");
    Send(*b_, "yy");
    ASSERT_TRUE(b_->Purge(PurgeRxClear));
    EXPECT_EQ(b_->Pending(), 0u);
    EXPECT_EQ(a_->Pending(), 2u);
}

}  // namespace
}  // namespace serial
