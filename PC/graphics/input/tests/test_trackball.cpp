#include "PC/graphics/input/trackball.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PC/hardware/comport.h"
#include "PC/hardware/rs232.h"
#include "PC/hardware/rs232plist.h"
#include "PC/params/parmlist.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/tests/instrumentroot.h"
#include "platform/serial/comtable.h"
#include "platform/serial/simline.h"
#include "sim/serial/trackballsim.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::serial::TrackballSim;
using namespace std::chrono_literals;

std::string debugLog;

int CaptureDebug(DebugType type, const char* format, va_list args) {
    if (type != dtAlways) return 0;
    char text[512];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    debugLog += text;
    return n;
}

class DebugCapture {
public:
    DebugCapture() {
        debugLog.clear();
        SetDebugOutputHook(CaptureDebug);
    }
    ~DebugCapture() { SetDebugOutputHook(nullptr); }
};

// ---- The packet decoder over a scripted line --------------------------------------------------

// Bytes waiting on the line, and read failures to report before them.
struct ScriptedLine {
    std::deque<std::uint8_t> waiting;
    std::deque<std::uint32_t> failures;

    std::uint32_t Read(std::uint8_t* buffer, int& count) {
        if (!failures.empty()) {
            const std::uint32_t status = failures.front();
            failures.pop_front();
            count = 0;
            return status;
        }
        const int asked = count;
        count = 0;
        while (count < asked && !waiting.empty()) {
            buffer[count++] = waiting.front();
            waiting.pop_front();
        }
        return count < asked ? TrackballPackets::kShortRead : 0;
    }
};

Bytes Packet(std::uint8_t status, int dx1, int dy1, int dx2, int dy2) {
    auto b = [](int v) { return static_cast<std::uint8_t>(static_cast<std::int8_t>(v)); };
    return {status, b(dx1), b(dy1), b(dx2), b(dy2)};
}

Bytes Join(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// What arrives before one poll, a read failure first if set, and the packets the poll counts.
struct PollStep {
    Bytes arriving;
    int packets;
    std::uint32_t failure = 0;
};

struct DecoderCase {
    const char* name;
    std::vector<PollStep> polls;
    std::int32_t buttons;
    std::int32_t totalX;
    std::int32_t totalY;
    int fill;
    const char* log;
};

TEST(TrackballPackets, SyncSplitPacketsButtonsAndReadErrors) {
    const DecoderCase cases[] = {
        {"one packet: its two parts added", {{Packet(0x87, 1, 2, 3, 4), 1}}, 0, 4, 6, 0, ""},
        {"junk before a sync byte is dropped; the packet completes on the next poll",
         {{Join({{0x12, 0x7F}, Packet(0x87, 1, 2, 3, 4)}), 0}, {{}, 1}},
         0,
         4,
         6,
         0,
         ""},
        {"bytes without a sync byte", {{{0x01, 0x02, 0x03}, 0}}, 7, 0, 0, 0, "\n0: no sync"},
        {"a packet split over three polls",
         {{{0x86, 1}, 0}, {{2}, 0}, {{3, 4}, 1}},
         1,
         4,
         6,
         0,
         ""},
        {"a sync-like byte completing a packet is motion",
         {{{0x87, 1}, 0}, {{0x85, 0, 0}, 1}},
         0,
         1,
         -123,
         0,
         ""},
        {"a partial packet waits", {{{0x87, 1, 2}, 0}}, 0, 0, 0, 3, ""},
        {"a button change drops the motion read before it in the poll",
         {{Join({Packet(0x87, 1, 0, 1, 0), Packet(0x87, 2, 0, 2, 0), Packet(0x86, 5, 1, 5, 1),
                 Packet(0x86, 1, 0, 0, 0)}),
           2}},
         1,
         11,
         2,
         0,
         ""},
        {"0x82 gives buttons 5 before bit 3 was seen",
         {{Packet(0x82, 0, 0, 0, 0), 1}},
         5,
         0,
         0,
         0,
         ""},
        {"0x80 gives 7", {{Packet(0x80, 0, 0, 0, 0), 1}}, 7, 0, 0, 0, ""},
        {"after a status with bit 3, 0x87 gives 2",
         {{Packet(0x8F, 0, 0, 0, 0), 1}, {Packet(0x87, 0, 0, 0, 0), 1}},
         2,
         0,
         0,
         0,
         ""},
        {"a quiet line keeps the last buttons",
         {{Packet(0x85, 1, 1, 1, 1), 1}, {{}, 0}},
         2,
         2,
         2,
         0,
         ""},
        {"the range of one packet", {{Packet(0x87, 127, -128, 127, -128), 1}}, 0, 254, -256, 0, ""},
        {"a read error at a packet's start",
         {{Packet(0x87, 1, 1, 1, 1), 0, 31}},
         7,
         0,
         0,
         0,
         "\n0:status = 31 (1fH)"},
        {"a read error inside a packet drops the partial packet",
         {{{0x87, 9}, 0}, {{}, 0, 1117}, {Packet(0x86, 1, 0, 0, 0), 1}},
         1,
         1,
         0,
         0,
         "\n1:status = 1117 (45dH)"},
    };
    for (const auto& c : cases) {
        DebugCapture capture;
        ScriptedLine line;
        TrackballPackets packets([&line](std::uint8_t* b, int& n) { return line.Read(b, n); });
        for (std::size_t i = 0; i < c.polls.size(); ++i) {
            const PollStep& step = c.polls[i];
            line.waiting.insert(line.waiting.end(), step.arriving.begin(), step.arriving.end());
            if (step.failure) line.failures.push_back(step.failure);
            EXPECT_EQ(packets.Poll(), step.packets) << c.name << ", poll " << i;
        }
        EXPECT_EQ(packets.Buttons(), c.buttons) << c.name;
        EXPECT_EQ(packets.TotalX(), c.totalX) << c.name;
        EXPECT_EQ(packets.TotalY(), c.totalY) << c.name;
        EXPECT_EQ(packets.Fill(), c.fill) << c.name;
        EXPECT_EQ(debugLog, c.log) << c.name;
    }
}

TEST(TrackballPackets, ErrorsLeaveNoMotionAndTotalsWrap) {
    ScriptedLine line;
    TrackballPackets packets([&line](std::uint8_t* b, int& n) { return line.Read(b, n); });
    const Bytes moving = Packet(0x87, 3, 4, 0, 0);
    line.waiting.assign(moving.begin(), moving.end());
    ASSERT_EQ(packets.Poll(), 1);
    EXPECT_EQ(packets.PacketDx(), 3);
    line.failures.push_back(5);
    EXPECT_EQ(packets.Poll(), 0);
    EXPECT_EQ(packets.PacketDx(), 0);
    EXPECT_EQ(packets.PacketDy(), 0);
    EXPECT_EQ(packets.PollDx(), 0);

    packets.SetTotals(std::numeric_limits<std::int32_t>::max(), -7);
    line.waiting.assign(moving.begin(), moving.end());
    ASSERT_EQ(packets.Poll(), 1);
    EXPECT_EQ(packets.TotalX(), std::numeric_limits<std::int32_t>::min() + 2);
    EXPECT_EQ(packets.TotalY(), -3);
}

// A line that never goes quiet still lets the poll return; the rest waits for the next one.
TEST(TrackballPackets, APollTakesABoundedNumberOfPackets) {
    ScriptedLine line;
    TrackballPackets packets([&line](std::uint8_t* b, int& n) { return line.Read(b, n); });
    const int sent = TrackballPackets::kMaxPacketsPerPoll + 6;
    for (int i = 0; i < sent; ++i) {
        const Bytes p = Packet(0x87, 1, 0, 0, 0);
        line.waiting.insert(line.waiting.end(), p.begin(), p.end());
    }
    EXPECT_EQ(packets.Poll(), TrackballPackets::kMaxPacketsPerPoll);
    EXPECT_EQ(packets.Poll(), 6);
    EXPECT_EQ(packets.TotalX(), sent);
}

TEST(TrackballRate, MeanMotionAsAPercentageOfMaxCount) {
    struct Case {
        std::int32_t moved;
        int packets;
        std::int32_t maxCount;
        std::int32_t rate;
    } cases[] = {
        {3, 1, 128, 2},
        {200, 1, 128, 100},
        {-200, 1, 128, -100},
        {-3, 1, 128, -2},
        {15, 1, 64, 23},
        {30, 2, 64, 23},
        {7, 2, 10, 30},
        {0, 0, 64, 0},
        {5, 0, 64, 0},
        {-254, 1, 1, -100},
        {std::numeric_limits<std::int32_t>::max(), 1, std::numeric_limits<std::int32_t>::max(),
         100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrackballRate(c.moved, c.packets, c.maxCount), c.rate)
            << c.moved << " in " << c.packets << " of " << c.maxCount;
}

// ---- The trackball on its port ------------------------------------------------------------------

const char* ParameterPath() { return "c:\\par"; }

// An instrument directory with rs232.par giving "Track Ball" to a COM port, and the port manager.
class TrackballPort : public ::testing::Test {
protected:
    void SetUp() override {
        instrument_.emplace("trackball_test");
        std::filesystem::create_directories(instrument_->Path() / "par");
        parmlist::SetMainParameterPathSource(&ParameterPath);
        ComLoSetTable(serial::ComTable());
    }
    void TearDown() override {
        Trackball::DeletePort();
        manager_.reset();
        sim_.reset();
        serial::ClearComPortFactories();
        parmlist::SetMainParameterPathSource(nullptr);
        instrument_.reset();
    }
    // com 0: no port carries the trackball. The port's line is the mouse's 1200 baud, 7 bits,
    // even parity, two stop bits (as no default has it).
    void Assign(int com) {
        rs232_plist list;
        list.InitParms();
        if (com) {
            list.Port(com, kRs232EquipType)->set_value(kSerialEquipTrackBall);
            list.Port(com, kRs232Baud)->set_value(4);
            list.Port(com, kRs232Parity)->set_value(1);
            list.Port(com, kRs232WordSize)->set_value(0);
            list.Port(com, kRs232StopBits)->set_value(1);
        }
        ASSERT_EQ(list.Save(rs232_plist::kFileName), 0);
        manager_.reset();  // the first manager made is the one in use
        manager_.reset(new Win32CommManager);
    }
    // The trackball simulator on a pty, reached as COM2 through the COM table.
    void OnPty() {
        sim_ = std::make_unique<TrackballSim>();
        std::string slave;
        std::uint32_t error = 0;
        ASSERT_TRUE(sim_->AttachPtyMaster(slave, error)) << error;
        sim_->Start();
        ComLoSetTable(serial::ComTable::Parse("COM2 = " + slave + "\n"));
        Assign(2);
    }
    // The simulator on a null-modem line inside the process, as COM1.
    void OnSimLine() {
        sim_ = std::make_unique<TrackballSim>();
        serial::SetComPortFactory(1, [this](std::uint32_t&) -> std::unique_ptr<serial::Port> {
            sim_->Stop();
            auto line = serial::MakeSimLine();
            sim_->AttachPort(std::move(line.second));
            sim_->Start();
            return std::move(line.first);
        });
        Assign(1);
    }

    std::unique_ptr<TrackballSim> sim_;
    std::unique_ptr<RS232Manager> manager_;
    std::optional<ScopedInstrumentRoot> instrument_;
};

// Polls until the condition holds (the bytes cross the pty in their own time).
bool PollUntil(Trackball& ball, const std::function<bool(int packets)>& done) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end) {
        if (done(ball.Poll())) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

TEST_F(TrackballPort, DecodesTheSimulatorOverAPty) {
    OnPty();
    Trackball ball(64);
    ASSERT_TRUE(ball.IsOpen());
    EXPECT_EQ(ball.PortIndex(), 1);
    EXPECT_EQ(ball.MaxCount(), 64);

    // Junk, then a packet: only the packet moves.
    sim_->SendRaw({0x33, 0x01});
    sim_->SendPackets({{15, -4, 0, false}});
    ASSERT_TRUE(PollUntil(ball, [&](int) { return ball.Packets().TotalX() == 15; }));
    EXPECT_EQ(ball.Packets().TotalY(), -4);
    EXPECT_EQ(ball.Buttons(), 0);

    // A packet split in two: the first part waits in the packet buffer.
    const Bytes split = TrackballSim::Encode({4, -6, 1, false});
    sim_->SendRaw({split.begin(), split.begin() + 2});
    ASSERT_TRUE(PollUntil(ball, [&](int n) { return n == 0 && ball.Packets().Fill() == 2; }));
    sim_->SendRaw({split.begin() + 2, split.end()});
    ASSERT_TRUE(PollUntil(ball, [&](int n) { return n == 1; }));
    std::int32_t x = 0, y = 0;
    ball.GetTotals(x, y);
    EXPECT_EQ(x, 19);
    EXPECT_EQ(y, -10);
    EXPECT_EQ(ball.Buttons(), 1);

    // 0x82 before any status with bit 3: buttons 5; after one, 0x87 gives 2.
    sim_->SendRaw({0x82, 0, 0, 0, 0});
    ASSERT_TRUE(PollUntil(ball, [&](int n) { return n == 1; }));
    EXPECT_EQ(ball.Buttons(), 5);
    EXPECT_FALSE(ball.Packets().Bit3Latched());
    sim_->SendPackets({{0, 0, 0, true}});
    ASSERT_TRUE(PollUntil(ball, [&](int n) { return n == 1; }));
    EXPECT_TRUE(ball.Packets().Bit3Latched());
    sim_->SendRaw({0x87, 0, 0, 0, 0});
    ASSERT_TRUE(PollUntil(ball, [&](int n) { return n == 1; }));
    EXPECT_EQ(ball.Buttons(), 2);

    // Max count 64 and a mean motion of 15 per packet: a rate of 23, whichever polls the packets
    // fall into; a quiet line gives 0, 0.
    ball.SetTotals(0, 0);
    sim_->SendPackets({{15, -15, 0, true}, {15, -15, 0, true}});
    std::vector<std::int32_t> rates;
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (ball.Packets().TotalX() < 30 && std::chrono::steady_clock::now() < end) {
        ball.GetRate(x, y);
        if (x != 0 || y != 0) {
            rates.push_back(x);
            rates.push_back(y);
        }
    }
    ASSERT_EQ(ball.Packets().TotalX(), 30);
    ASSERT_FALSE(rates.empty());
    for (std::size_t i = 0; i < rates.size(); i += 2) {
        EXPECT_EQ(rates[i], 23);
        EXPECT_EQ(rates[i + 1], -23);
    }
    ASSERT_TRUE(sim_->WaitIdle(2s));
    ball.GetRate(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ball.GetDelta(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(ball.Buttons(), 0);
    // The trackball is never written to.
    EXPECT_TRUE(sim_->GetTranscript().Bytes(sim::serial::Direction::Rx).empty());
}

TEST_F(TrackballPort, GetDeltaGivesTheMotionOfThatPoll) {
    OnPty();
    Trackball ball(128);
    ball.SetTotals(100, 100);
    sim_->Move(-20, 7, 0);
    std::int32_t dx = 0, dy = 0, sumX = 0, sumY = 0;
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (sumX != -20 && std::chrono::steady_clock::now() < end) {
        ball.GetDelta(dx, dy);
        sumX += dx;
        sumY += dy;
    }
    EXPECT_EQ(sumX, -20);
    EXPECT_EQ(sumY, 7);
    std::int32_t x = 0, y = 0;
    ball.GetTotals(x, y);
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 107);
}

// The trackball is powered from DTR and RTS: raised at start-up, dropped at the end.
TEST_F(TrackballPort, RaisesAndDropsItsLines) {
    OnSimLine();
    {
        Trackball ball(64);
        ASSERT_TRUE(ball.IsOpen());
        // The line as the assignment list gives it; the trackball sets none of its own.
        serial::LineSettings line;
        ASSERT_TRUE(manager_->Port(0)->Handle()->GetLine(line));
        EXPECT_EQ(line, (serial::LineSettings{1200, 7, serial::EvenParity, serial::TwoStopBits}));
        ASSERT_TRUE(sim_->WaitIdle(2s));
        EXPECT_TRUE(sim_->Powered());
        EXPECT_EQ(sim_->LineChanges(), (std::vector<std::string>{"DTR on", "RTS on"}));
        // Motion after start-up arrives.
        sim_->Move(3, 0, 0);
        ASSERT_TRUE(PollUntil(ball, [&](int n) { return n == 1; }));
        EXPECT_EQ(ball.Packets().TotalX(), 3);
    }
    ASSERT_TRUE(sim_->WaitIdle(2s));
    EXPECT_EQ(sim_->LineChanges(),
              (std::vector<std::string>{"DTR on", "RTS on", "RTS off", "DTR off"}));
    EXPECT_EQ(manager_->OpenPortCount(), 0);
}

TEST_F(TrackballPort, APortThatDoesNotOpenIsToldAndPollsFindNothing) {
    struct Case {
        const char* name;
        int assignedCom;
        const char* text;
    } cases[] = {
        {"no port carries the trackball", 0,
         "Error opening trackball port COM0\nPlease verify configuration."},
        {"the assigned port has no device", 2,
         "Error opening trackball port COM2\nPlease verify configuration."},
    };
    for (const auto& c : cases) {
        Assign(c.assignedCom);
        Trackball ball(64);
        EXPECT_FALSE(ball.IsOpen()) << c.name;
        EXPECT_EQ(CurrentSayText(), c.text) << c.name;
        EXPECT_EQ(ball.PortIndex(), c.assignedCom - 1) << c.name;
        ball.SetTotals(5, 6);
        std::int32_t x = -1, y = -1;
        ball.GetRate(x, y);
        EXPECT_EQ(x, 0) << c.name;
        EXPECT_EQ(y, 0) << c.name;
        ball.GetTotals(x, y);
        EXPECT_EQ(x, 5) << c.name;
        EXPECT_EQ(y, 6) << c.name;
        EXPECT_EQ(ball.Poll(), 0) << c.name;
    }
}

// The serial handle belongs to the newest trackball: an older one going away leaves it open.
TEST_F(TrackballPort, ANewTrackballTakesTheHandleOver) {
    OnSimLine();
    auto first = std::make_unique<Trackball>(64);
    ASSERT_TRUE(first->IsOpen());
    auto second = std::make_unique<Trackball>(64);
    EXPECT_TRUE(second->IsOpen());
    EXPECT_FALSE(first->IsOpen());
    first.reset();
    EXPECT_TRUE(second->IsOpen());
    sim_->Move(2, 2, 0);
    EXPECT_TRUE(PollUntil(*second, [&](int n) { return n == 1; }));
}

TEST_F(TrackballPort, AMaxCountBelowOneIsTakenAsOne) {
    Assign(0);
    DebugCapture capture;
    Trackball ball(0);
    EXPECT_EQ(ball.MaxCount(), 1);
    EXPECT_NE(debugLog.find("max count 0 taken as 1"), std::string::npos) << debugLog;
}

}  // namespace
