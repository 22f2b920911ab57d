#include "sim/serial/ptymaster.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "platform/serial/fdio.h"
#include "platform/serial/termiosport.h"

namespace sim::serial {

namespace port = ::serial;

namespace {

// The port error for a transfer's errno value; EIO on the master means no slave is open (yet or
// any more).
uint32_t MasterError(int err) {
    if (err == 0) return 0;
    if (err == EIO) return port::ErrorDeviceNotConnected;
    return port::ErrorFromErrno(err);
}

}  // namespace

std::unique_ptr<PtyMasterPort> PtyMasterPort::Open(std::string& slavePath, uint32_t& error) {
    error = 0;
    slavePath.clear();
    int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0) {
        error = port::ErrorFromErrno(errno);
        return nullptr;
    }
    std::unique_ptr<PtyMasterPort> p(new PtyMasterPort(fd));
    char path[128];
    if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || ::ptsname_r(fd, path, sizeof path) != 0 ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0 ||
        ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        error = port::ErrorFromErrno(errno);
        return nullptr;
    }
    port::LineSettings line;
    if (uint32_t e = p->DoSetLine(line)) {
        error = e;
        return nullptr;
    }
    p->InitLine(line);
    p->slavePath_ = path;
    slavePath = path;
    return p;
}

PtyMasterPort::~PtyMasterPort() {
    if (fd_ >= 0) ::close(fd_);
}

uint32_t PtyMasterPort::DoSetLine(const port::LineSettings& /*line*/) {
    // A pty moves bytes at no rate; only keep its line discipline raw so nothing is translated
    // or echoed before the slave side sets its own line.
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) return port::ErrorFromErrno(errno);
    ::cfmakeraw(&tio);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0) return port::ErrorFromErrno(errno);
    return 0;
}

uint32_t PtyMasterPort::DoReadSome(uint8_t* buffer, size_t count, size_t& got) {
    return MasterError(port::ReadNow(fd_, buffer, count, got));
}

uint32_t PtyMasterPort::DoWriteSome(const uint8_t* buffer, size_t count, size_t& put) {
    return MasterError(port::WriteNow(fd_, buffer, count, put));
}

uint32_t PtyMasterPort::DoWaitReadable(int ms, bool& ready) {
    return port::WaitFd(fd_, POLLIN, ms, ready);
}
uint32_t PtyMasterPort::DoWaitWritable(int ms, bool& ready) {
    return port::WaitFd(fd_, POLLOUT, ms, ready);
}

uint32_t PtyMasterPort::DoEscape(uint32_t function) {
    bool raise = function == port::EscSetDtr || function == port::EscSetRts;
    if (function == port::EscSetDtr || function == port::EscClrDtr)
        dtr_ = raise;
    else
        rts_ = raise;
    return 0;
}

uint32_t PtyMasterPort::DoModemStatus(uint32_t& status) {
    status = 0;
    return 0;
}

uint32_t PtyMasterPort::DoPurge(uint32_t flags) {
    bool rx = flags & (port::PurgeRxClear | port::PurgeRxAbort);
    bool tx = flags & (port::PurgeTxClear | port::PurgeTxAbort);
    if (!rx && !tx) return 0;
    if (::tcflush(fd_, rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH) != 0)
        return port::ErrorFromErrno(errno);
    return 0;
}

}  // namespace sim::serial
