#include "platform/serial/fdio.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/serial/serialport.h"

namespace {

// A non-blocking pipe: reads from [0], writes to [1].
struct Pipe {
    Pipe() { EXPECT_EQ(::pipe2(fd, O_NONBLOCK | O_CLOEXEC), 0); }
    ~Pipe() {
        for (int f : fd)
            if (f >= 0) ::close(f);
    }
    void CloseWriter() {
        ::close(fd[1]);
        fd[1] = -1;
    }
    int fd[2] = {-1, -1};
};

TEST(SerialFdIo, EmptyDescriptorMovesNothingWithoutFailing) {
    Pipe p;
    uint8_t buffer[4];
    size_t got = 99;
    EXPECT_EQ(serial::ReadNow(p.fd[0], buffer, sizeof buffer, got), 0);
    EXPECT_EQ(got, 0u);
    bool ready = true;
    EXPECT_EQ(serial::WaitFd(p.fd[0], POLLIN, 0, ready), 0u);
    EXPECT_FALSE(ready);
}

TEST(SerialFdIo, WrittenBytesAreReadBack) {
    Pipe p;
    const uint8_t out[3] = {1, 2, 3};
    size_t put = 0;
    EXPECT_EQ(serial::WriteNow(p.fd[1], out, sizeof out, put), 0);
    EXPECT_EQ(put, 3u);
    bool ready = false;
    EXPECT_EQ(serial::WaitFd(p.fd[0], POLLIN, 1000, ready), 0u);
    EXPECT_TRUE(ready);
    uint8_t in[8] = {};
    size_t got = 0;
    EXPECT_EQ(serial::ReadNow(p.fd[0], in, sizeof in, got), 0);
    ASSERT_EQ(got, 3u);
    EXPECT_EQ(in[2], 3);
}

TEST(SerialFdIo, FailuresAnswerTheirErrnoAndAHangUpIsNoDevice) {
    uint8_t buffer[4];
    size_t moved = 99;
    EXPECT_EQ(serial::ReadNow(-1, buffer, sizeof buffer, moved), EBADF);
    EXPECT_EQ(moved, 0u);
    EXPECT_EQ(serial::WriteNow(-1, buffer, sizeof buffer, moved), EBADF);
    Pipe p;
    p.CloseWriter();
    bool ready = true;
    // A pipe whose writer has gone polls as hung up, not readable.
    EXPECT_EQ(serial::WaitFd(p.fd[0], POLLOUT, 1000, ready), serial::ErrorDeviceNotConnected);
    EXPECT_FALSE(ready);
}

}  // namespace
