#include "platform/serial/fdio.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "platform/serial/serialport.h"
#include "platform/serial/termiosport.h"

namespace serial {

namespace {

// Runs one read or write until it is not interrupted; a blocked descriptor moved nothing.
template <class Transfer>
int TransferNow(size_t& moved, Transfer transfer) {
    moved = 0;
    for (;;) {
        ssize_t n = transfer();
        if (n >= 0) {
            moved = static_cast<size_t>(n);
            return 0;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return errno;
    }
}

}  // namespace

int ReadNow(int fd, uint8_t* buffer, size_t count, size_t& got) {
    return TransferNow(got, [&] { return ::read(fd, buffer, count); });
}

int WriteNow(int fd, const uint8_t* buffer, size_t count, size_t& put) {
    return TransferNow(put, [&] { return ::write(fd, buffer, count); });
}

uint32_t WaitFd(int fd, short events, int ms, bool& ready) {
    ready = false;
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, ms);
    if (r < 0) return errno == EINTR ? 0 : ErrorFromErrno(errno);
    if (r == 0) return 0;
    if (p.revents & events) {
        ready = true;
        return 0;
    }
    // Hung up or failed without data: the device has gone.
    return ErrorDeviceNotConnected;
}

}  // namespace serial
