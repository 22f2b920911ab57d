// The closed-loop scanner's parts in the model: the trim converters decoding the clocked
// register, and the position sensors settling on where the piezo was sent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/model/positionsensors.h"
#include "sim/model/scannertrims.h"

namespace {

using sim::model::PositionSensors;
using sim::model::ScannerTrims;
using sim::model::TrimLatch;

constexpr std::uint32_t kClock = ScannerTrims::kClock, kData = ScannerTrims::kData;

// Clocks the bits in (most significant first), then latches them with `address`.
void Send(ScannerTrims& t, const std::vector<int>& bits, std::uint32_t address) {
    for (int b : bits) {
        const std::uint32_t d = b != 0 ? kData : 0;
        t.Write(d);
        t.Write(d | kClock);
    }
    t.Write(0);
    t.Write(address);
    t.Write(address | kClock);
    t.Write(0);
}

}  // namespace

TEST(SimScannerTrims, OnlyARisingClockEdgeShiftsOrLatches) {
    ScannerTrims t;
    Send(t, {1, 0, 0, 0, 0, 0, 0, 0, 1, 1}, 2);
    EXPECT_EQ(t.Channel(2), 0x203u);
    // Data that changes while the clock stays high is not taken; a held clock latches once.
    t.Write(kClock);
    t.Write(kClock | kData);
    t.Write(kClock | 5);
    EXPECT_EQ(t.Latches().size(), 1u);
    EXPECT_EQ(t.Latches()[0], (TrimLatch{2, 0x203, 10}));
    EXPECT_FALSE(t.Channel(5).has_value());
}

TEST(SimScannerTrims, LatchesRecordTheirBitCountAndKeepTheLastTenBits) {
    ScannerTrims t;
    Send(t, {1, 1, 1}, 1);                             // a short word
    Send(t, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 6);  // twelve bits: the first two fall out
    Send(t, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0}, 9);        // no such channel: recorded only
    const std::vector<TrimLatch> expected = {{1, 7, 3}, {6, 1, 12}, {9, 0x2AA, 10}};
    EXPECT_EQ(t.Latches(), expected);
    EXPECT_EQ(t.Channel(1), 7u);
    EXPECT_EQ(t.Channel(6), 1u);
    EXPECT_FALSE(t.Channel(0).has_value());
    EXPECT_FALSE(t.Channel(7).has_value());
    t.ClearLatches();
    EXPECT_TRUE(t.Latches().empty());
    EXPECT_EQ(t.Channel(6), 1u) << "clearing the record keeps the values";
}

TEST(SimPositionSensors, TheAxesSettleOnWhereTheyWereSent) {
    PositionSensors s;
    s.Displace(2.0, -1.0);
    EXPECT_DOUBLE_EQ(s.Read().x, 2.0 * PositionSensors::kCountsPerMicron);
    // Sent to (1, 1) um with the loop holding -100 counts on X: X settles at 1 um + 100 counts.
    s.SetLoopSetpoints(-100, 0);
    const double tx = PositionSensors::kCountsPerMicron + 100,
                 ty = PositionSensors::kCountsPerMicron;
    double before = std::fabs(s.Read().x - tx);
    for (int i = 0; i < 60; ++i) {
        s.Follow(1.0, 1.0);
        const double now = std::fabs(s.Read().x - tx);
        EXPECT_LT(now, before) << "tick " << i;
        before = now;
    }
    EXPECT_NEAR(s.Read().x, tx, 1e-3);
    EXPECT_NEAR(s.Read().y, ty, 1e-3);
}

TEST(SimPositionSensors, ANeverSettlingScannerRingsAboutItsPlace) {
    PositionSensors s;
    s.SetNeverSettles(true);
    for (int i = 0; i < 20; ++i) {
        s.Follow(0, 0);
        EXPECT_DOUBLE_EQ(std::fabs(s.Read().x), PositionSensors::kRingCounts) << i;
        EXPECT_DOUBLE_EQ(std::fabs(s.Read().y), PositionSensors::kRingCounts) << i;
    }
}
