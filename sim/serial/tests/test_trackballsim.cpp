#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial/simline.h"
#include "platform/serial/termiosport.h"
#include "sim/serial/trackballsim.h"

namespace sim::serial {
namespace {

namespace port = ::serial;
using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Waits for a condition that another thread brings about; false when it never came.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

Bytes Joined(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::string Sent(const TrackballSim& sim) { return sim.GetTranscript().Bytes(Direction::Tx); }

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(SimTrackball, EncodesStatusButtonsAndMotionParts) {
    struct Case {
        const char* name;
        TrackballSim::Packet packet;
        Bytes bytes;
    } cases[] = {
        {"still, nothing pressed", {0, 0, 0, false}, {0x87, 0x00, 0x00, 0x00, 0x00}},
        {"all pressed, odd motion split", {3, -1, 7, false}, {0x80, 0x01, 0x00, 0x02, 0xFF}},
        {"middle pressed with bit 3, the range's ends",
         {254, -256, 2, true},
         {0x8D, 0x7F, 0x80, 0x7F, 0x80}},
        {"motion beyond one packet is cut", {300, -300, 1, false}, {0x86, 0x7F, 0x80, 0x7F, 0x80}},
    };
    for (const auto& c : cases) EXPECT_EQ(TrackballSim::Encode(c.packet), c.bytes) << c.name;
}

TEST(SimTrackball, MovesInAsFewPacketsAsTheMotionNeedsAndSendsRawBytes) {
    TrackballSim sim;
    auto program = sim.AttachSimLine();
    sim.Start();
    sim.Move(300, -10, 1);
    sim.SendRaw({0x01, 0x02});
    sim.Move(0, 0);
    ASSERT_TRUE(sim.WaitIdle(2s));
    EXPECT_EQ(Sent(sim), Text(Joined({TrackballSim::Encode({254, -10, 1, false}),
                                      TrackballSim::Encode({46, 0, 1, false}),
                                      {0x01, 0x02},
                                      TrackballSim::Encode({0, 0, 0, false})})));
}

// Over a null-modem line the program's DTR reaches the trackball as DSR and its RTS as CTS.
TEST(SimTrackball, SeesTheProgramRaiseAndDropItsLines) {
    TrackballSim sim;
    auto program = sim.AttachSimLine();
    sim.Start();
    EXPECT_FALSE(sim.Powered());
    ASSERT_TRUE(program->Escape(port::EscSetDtr));
    ASSERT_TRUE(WaitFor([&] { return sim.LineChanges().size() == 1; }));
    ASSERT_TRUE(program->Escape(port::EscSetRts));
    ASSERT_TRUE(WaitFor([&] { return sim.Powered(); }));
    ASSERT_TRUE(program->Escape(port::EscClrRts));
    ASSERT_TRUE(WaitFor([&] { return sim.LineChanges().size() == 3; }));
    ASSERT_TRUE(program->Escape(port::EscClrDtr));
    ASSERT_TRUE(WaitFor([&] { return sim.LineChanges().size() == 4; }));
    EXPECT_EQ(sim.LineChanges(),
              (std::vector<std::string>{"DTR on", "RTS on", "RTS off", "DTR off"}));
    EXPECT_FALSE(sim.Powered());
}

TEST(SimTrackball, PacketsReachTheProgramOverAPty) {
    TrackballSim sim;
    std::string slave;
    uint32_t error = 0;
    ASSERT_TRUE(sim.AttachPtyMaster(slave, error)) << error;
    auto program = port::TermiosPort::Open(slave, error);
    ASSERT_TRUE(program) << error;
    port::Timeouts quick;
    quick.readInterval = port::MaxDword;  // a read returns at once with what has arrived
    ASSERT_TRUE(program->SetTimeouts(quick));
    sim.Start();
    sim.SendRaw({0x12, 0x7F});
    sim.SendPackets({{5, -5, 4, false}});
    const Bytes expected = Joined({{0x12, 0x7F}, TrackballSim::Encode({5, -5, 4, false})});
    Bytes got;
    ASSERT_TRUE(WaitFor([&] {
        uint8_t buffer[16];
        uint32_t moved = 0;
        program->Read(buffer, sizeof buffer, moved);
        got.insert(got.end(), buffer, buffer + moved);
        return got.size() >= expected.size();
    }));
    EXPECT_EQ(got, expected);
    // A pty has no modem lines: the trackball sees no change.
    program->Escape(port::EscSetDtr);
    ASSERT_TRUE(sim.WaitIdle(2s));
    EXPECT_TRUE(sim.LineChanges().empty());
}

}  // namespace
}  // namespace sim::serial
