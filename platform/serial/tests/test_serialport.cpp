// The port's time-out rules on a backend with a clock of its own: bytes arrive at set times, a
// wait moves the clock to the next arrival or by the time it was given, so the tests read exact
// end times instead of measuring wall-clock time.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/serial/serialport.h"

namespace serial {
namespace {

class ManualClockPort : public Port {
public:
    // Bytes that arrive `ms` after the start.
    void Arrive(int ms, const std::string& bytes) { arrivals_[ms] += bytes; }
    // The peer takes this many bytes and then stops reading.
    void SetOutputRoom(size_t room) { room_ = room; }
    int Elapsed() const { return now_; }
    const std::string& Sent() const { return sent_; }
    std::vector<int> waits;  // every wait asked for, in ms

protected:
    uint32_t DoSetLine(const LineSettings&) override { return 0; }
    uint32_t DoReadSome(uint8_t* buffer, size_t count, size_t& got) override {
        Deliver();
        got = std::min(count, input_.size());
        std::memcpy(buffer, input_.data(), got);
        input_.erase(0, got);
        return 0;
    }
    uint32_t DoWaitReadable(int ms, bool& ready) override {
        waits.push_back(ms);
        Deliver();
        ready = !input_.empty();
        if (ready) return 0;
        const auto next = arrivals_.begin();
        if (next != arrivals_.end() && (ms < 0 || next->first <= now_ + ms)) {
            now_ = next->first;
            ready = true;
        } else if (ms >= 0) {
            now_ += ms;
        } else {
            ADD_FAILURE() << "a wait without a limit and nothing left to arrive";
        }
        return 0;
    }
    uint32_t DoWriteSome(const uint8_t* buffer, size_t count, size_t& put) override {
        put = std::min(count, room_ - sent_.size());
        sent_.append(reinterpret_cast<const char*>(buffer), put);
        return 0;
    }
    uint32_t DoWaitWritable(int ms, bool& ready) override {
        waits.push_back(ms);
        ready = false;
        if (ms >= 0) now_ += ms;
        return 0;
    }
    uint32_t DoEscape(uint32_t) override { return 0; }
    uint32_t DoModemStatus(uint32_t&) override { return 0; }
    uint32_t DoPurge(uint32_t) override { return 0; }
    Clock::time_point Now() const override {
        return Clock::time_point{} + std::chrono::milliseconds(now_);
    }

private:
    void Deliver() {
        while (!arrivals_.empty() && arrivals_.begin()->first <= now_) {
            input_ += arrivals_.begin()->second;
            arrivals_.erase(arrivals_.begin());
        }
    }
    std::map<int, std::string> arrivals_;
    std::string input_;
    std::string sent_;
    size_t room_ = 1u << 20;
    int now_ = 0;
};

struct ReadCase {
    const char* name;
    Timeouts timeouts;
    std::vector<std::pair<int, std::string>> arrivals;
    uint32_t count;
    std::string read;
    int endsAt;  // ms on the port's clock
};

TEST(SerialPortTimeouts, ReadsEndWhenTheirLimitPasses) {
    const ReadCase cases[] = {
        {"at once with what has arrived",
         {MaxDword, 0, 0, 0, 0},
         {{0, "ab"}, {10, "c"}},
         8,
         "ab",
         0},
        {"at once with nothing", {MaxDword, 0, 0, 0, 0}, {{10, "c"}}, 8, "", 0},
        {"all zero waits for the full count",
         {0, 0, 0, 0, 0},
         {{0, "hel"}, {30, "lo"}},
         5,
         "hello",
         30},
        {"total is multiplier x count + constant", {0, 20, 40, 0, 0}, {}, 3, "", 100},
        {"total ends a short read", {0, 0, 150, 0, 0}, {{0, "xyz"}}, 8, "xyz", 150},
        {"total cuts a trickle", {0, 0, 50, 0, 0}, {{0, "a"}, {40, "b"}, {60, "c"}}, 8, "ab", 50},
        {"interval ends once bytes stop", {30, 0, 5000, 0, 0}, {{0, "ab"}}, 10, "ab", 30},
        {"interval restarts at each byte",
         {30, 0, 5000, 0, 0},
         {{0, "a"}, {20, "b"}, {60, "c"}},
         10,
         "ab",
         50},
        {"interval waits for the first byte", {30, 0, 0, 0, 0}, {{500, "a"}}, 10, "a", 530},
        {"first byte, then at once",
         {MaxDword, MaxDword, 2000, 0, 0},
         {{30, "z"}, {31, "y"}},
         10,
         "z",
         30},
        {"first byte that never comes", {MaxDword, MaxDword, 2000, 0, 0}, {}, 10, "", 2000},
        {"something waiting is taken at once",
         {MaxDword, MaxDword, 2000, 0, 0},
         {{0, "q"}},
         10,
         "q",
         0},
    };
    for (const ReadCase& c : cases) {
        ManualClockPort port;
        for (const auto& [at, bytes] : c.arrivals) port.Arrive(at, bytes);
        ASSERT_TRUE(port.SetTimeouts(c.timeouts)) << c.name;
        char buffer[16] = {};
        uint32_t moved = 99;
        EXPECT_TRUE(port.Read(buffer, c.count, moved)) << c.name;
        EXPECT_EQ(std::string(buffer, moved), c.read) << c.name;
        EXPECT_EQ(port.Elapsed(), c.endsAt) << c.name;
    }
}

TEST(SerialPortTimeouts, WritesEndWhenThePeerStopsTakingBytes) {
    struct Case {
        const char* name;
        Timeouts timeouts;
        size_t room;
        uint32_t moved;
        int endsAt;
    } cases[] = {
        {"total is multiplier x count + constant", {0, 0, 0, 10, 50}, 4, 4, 150},
        {"everything taken needs no wait", {0, 0, 0, 10, 50}, 100, 10, 0},
        {"constant only", {0, 0, 0, 0, 70}, 0, 0, 70},
    };
    for (const Case& c : cases) {
        ManualClockPort port;
        port.SetOutputRoom(c.room);
        ASSERT_TRUE(port.SetTimeouts(c.timeouts)) << c.name;
        uint32_t moved = 99;
        EXPECT_TRUE(port.Write("0123456789", 10, moved)) << c.name;
        EXPECT_EQ(moved, c.moved) << c.name;
        EXPECT_EQ(port.Sent(), std::string("0123456789", c.moved)) << c.name;
        EXPECT_EQ(port.Elapsed(), c.endsAt) << c.name;
    }
}

// A wait is asked for the time left, never past a limit.
TEST(SerialPortTimeouts, WaitsAskForTheTimeLeft) {
    ManualClockPort port;
    port.Arrive(10, "a");
    ASSERT_TRUE(port.SetTimeouts({0, 0, 100, 0, 0}));
    char buffer[4];
    uint32_t moved = 0;
    EXPECT_TRUE(port.Read(buffer, 4, moved));
    EXPECT_EQ(port.waits, (std::vector<int>{100, 90}));
}

}  // namespace
}  // namespace serial
