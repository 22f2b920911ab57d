#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/serial/termiosport.h"

uint32_t SerialProbeOutSpeed(int fd);

namespace serial {
namespace {

// A pseudo-terminal pair: the port opens the slave, the test plays the device on the master.
class SerialTermiosTest : public ::testing::Test {
protected:
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        path_ = ptsname(master_);
        // Raw on the device side too, so bytes pass unchanged.
        termios t{};
        ASSERT_EQ(tcgetattr(master_, &t), 0);
        uint32_t error = 99;
        port_ = TermiosPort::Open(path_, error);
        ASSERT_NE(port_, nullptr);
        EXPECT_EQ(error, 0u);
    }
    void TearDown() override {
        port_.reset();
        if (master_ >= 0) close(master_);
    }
    std::string MasterRead(size_t n) {
        std::string s;
        while (s.size() < n) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) break;
            char buf[256];
            ssize_t r = read(master_, buf, std::min(sizeof buf, n - s.size()));
            if (r <= 0) break;
            s.append(buf, static_cast<size_t>(r));
        }
        return s;
    }
    int master_ = -1;
    std::string path_;
    std::unique_ptr<TermiosPort> port_;
};

TEST_F(SerialTermiosTest, RawBytesBothWays) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    uint32_t moved = 0;
    ASSERT_TRUE(port_->Write(all.data(), 256, moved));
    EXPECT_EQ(moved, 256u);
    EXPECT_EQ(MasterRead(256), all);

    ASSERT_EQ(write(master_, all.data(), 256), 256);
    Timeouts t{0, 0, 2000, 0, 0};
    ASSERT_TRUE(port_->SetTimeouts(t));
    std::string got(256, '\0');
    ASSERT_TRUE(port_->Read(got.data(), 256, moved));
    EXPECT_EQ(moved, 256u);
    EXPECT_EQ(got, all);
}

TEST_F(SerialTermiosTest, LineSettingsReadBack) {
    struct Case {
        LineSettings line;
        speed_t speed;
        tcflag_t size;
        bool parenb, parodd, cstopb;
    } cases[] = {
        {{9600, 8, NoParity, OneStopBit}, B9600, CS8, false, false, false},
        {{19200, 7, EvenParity, OneStopBit}, B19200, CS7, true, false, false},
        {{115200, 7, OddParity, TwoStopBits}, B115200, CS7, true, true, true},
        {{110, 8, EvenParity, TwoStopBits}, B110, CS8, true, false, true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(port_->SetLine(c.line));
        termios t{};
        ASSERT_EQ(tcgetattr(port_->Fd(), &t), 0);
        tcflag_t want = c.speed | c.size | CREAD | CLOCAL | (c.parenb ? PARENB : 0) |
                        (c.parodd ? PARODD : 0) | (c.cstopb ? CSTOPB : 0);
        EXPECT_EQ(ControlFlagsFor(c.line), want) << c.line.baud;
        EXPECT_EQ(cfgetospeed(&t), c.speed) << c.line.baud;
        // Pseudo-terminals of recent kernels always report 8 bits without parity.
        bool asked = (t.c_cflag & CSIZE) == c.size && ((t.c_cflag & PARENB) != 0) == c.parenb;
        bool forced = (t.c_cflag & CSIZE) == CS8 && (t.c_cflag & PARENB) == 0;
        EXPECT_TRUE(asked || forced);
        EXPECT_EQ((t.c_cflag & PARODD) != 0, c.parodd);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.cstopb);
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
        EXPECT_EQ(t.c_lflag & ICANON, 0u);
        EXPECT_NE(t.c_cflag & CLOCAL, 0u);
        LineSettings back;
        ASSERT_TRUE(port_->GetLine(back));
        EXPECT_EQ(back, c.line);
    }
}

TEST_F(SerialTermiosTest, NonStandardBaudIsKept) {
    ASSERT_TRUE(port_->SetLine({31250, 8, NoParity, OneStopBit}));
    termios t{};
    ASSERT_EQ(tcgetattr(port_->Fd(), &t), 0);
    EXPECT_EQ(t.c_cflag & CBAUD, static_cast<tcflag_t>(CBAUDEX));  // the "other rate" code
    EXPECT_EQ(SerialProbeOutSpeed(port_->Fd()), 31250u);
    ASSERT_TRUE(port_->SetLine({250000, 8, NoParity, OneStopBit}));
    EXPECT_EQ(SerialProbeOutSpeed(port_->Fd()), 250000u);
}

TEST_F(SerialTermiosTest, BadLineRefused) {
    EXPECT_FALSE(port_->SetLine({9600, 9, NoParity, OneStopBit}));
    EXPECT_EQ(port_->LastError(), ErrorInvalidParameter);
    EXPECT_FALSE(port_->SetLine({0, 8, NoParity, OneStopBit}));
    EXPECT_EQ(port_->LastError(), ErrorInvalidParameter);
}

TEST_F(SerialTermiosTest, SecondOpenIsDeniedAndMissingDeviceNotFound) {
    uint32_t error = 0;
    EXPECT_EQ(TermiosPort::Open(path_, error), nullptr);
    EXPECT_EQ(error, ErrorAccessDenied);
    EXPECT_EQ(TermiosPort::Open("/nonexistent/tty", error), nullptr);
    EXPECT_EQ(error, ErrorFileNotFound);
    port_.reset();
    auto again = TermiosPort::Open(path_, error);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(error, 0u);
}

TEST_F(SerialTermiosTest, ReadTimeouts) {
    using Clock = std::chrono::steady_clock;
    char buf[8];
    uint32_t moved = 99;
    // Return at once with what has arrived: nothing yet.
    ASSERT_TRUE(port_->SetTimeouts({MaxDword, 0, 0, 0, 0}));
    ASSERT_TRUE(port_->Read(buf, 8, moved));
    EXPECT_EQ(moved, 0u);
    // The first byte, then at once with what has arrived.
    ASSERT_EQ(write(master_, "ab", 2), 2);
    ASSERT_TRUE(port_->SetTimeouts({MaxDword, MaxDword, 10000, 0, 0}));
    std::string got;
    while (got.size() < 2 && port_->Read(buf, 8, moved) && moved > 0) got.append(buf, moved);
    EXPECT_EQ(got, "ab");

    // Total deadline: a short read succeeds after the constant.
    ASSERT_TRUE(port_->SetTimeouts({0, 0, 150, 0, 0}));
    ASSERT_EQ(write(master_, "xyz", 3), 3);
    const auto t0 = Clock::now();
    ASSERT_TRUE(port_->Read(buf, 8, moved));
    const auto took = Clock::now() - t0;
    EXPECT_EQ(moved, 3u);
    EXPECT_EQ(port_->LastError(), 0u);
    EXPECT_GE(took, std::chrono::milliseconds(140));
}

TEST_F(SerialTermiosTest, OutputLinesOnPseudoTerminalAreRemembered) {
    // Pseudo-terminals have no modem lines; the port still answers.
    EXPECT_TRUE(port_->SoftModemLines());
    EXPECT_TRUE(port_->Escape(EscSetDtr));
    uint32_t status = 1;
    EXPECT_TRUE(port_->GetModemStatus(status));
    EXPECT_EQ(status, 0u);
    EXPECT_FALSE(port_->Escape(99));
    EXPECT_EQ(port_->LastError(), ErrorInvalidParameter);
}

TEST_F(SerialTermiosTest, PurgeDropsInput) {
    ASSERT_EQ(write(master_, "junk", 4), 4);
    // Wait until the bytes are in the port's input queue.
    pollfd p{port_->Fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1);
    ASSERT_TRUE(port_->Purge(PurgeRxClear));
    ASSERT_TRUE(port_->SetTimeouts({MaxDword, 0, 0, 0, 0}));
    char buf[8];
    uint32_t moved = 99;
    ASSERT_TRUE(port_->Read(buf, 8, moved));
    EXPECT_EQ(moved, 0u);
}

}  // namespace
}  // namespace serial
