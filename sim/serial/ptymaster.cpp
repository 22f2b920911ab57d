#include "sim/serial/ptymaster.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "platform/serial/termiosport.h"

namespace sim::serial {

namespace port = ::serial;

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
  got = 0;
  for (;;) {
    ssize_t n = ::read(fd_, buffer, count);
    if (n >= 0) {
      got = static_cast<size_t>(n);
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    // No slave open (yet or any more).
    if (errno == EIO) return port::ErrorDeviceNotConnected;
    return port::ErrorFromErrno(errno);
  }
}

uint32_t PtyMasterPort::DoWriteSome(const uint8_t* buffer, size_t count, size_t& put) {
  put = 0;
  for (;;) {
    ssize_t n = ::write(fd_, buffer, count);
    if (n >= 0) {
      put = static_cast<size_t>(n);
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    if (errno == EIO) return port::ErrorDeviceNotConnected;
    return port::ErrorFromErrno(errno);
  }
}

uint32_t PtyMasterPort::Wait(short events, int ms, bool& ready) {
  ready = false;
  pollfd p{fd_, events, 0};
  int r = ::poll(&p, 1, ms);
  if (r < 0) return errno == EINTR ? 0 : port::ErrorFromErrno(errno);
  if (r == 0) return 0;
  if (p.revents & events) {
    ready = true;
    return 0;
  }
  return port::ErrorDeviceNotConnected;
}

uint32_t PtyMasterPort::DoWaitReadable(int ms, bool& ready) { return Wait(POLLIN, ms, ready); }
uint32_t PtyMasterPort::DoWaitWritable(int ms, bool& ready) { return Wait(POLLOUT, ms, ready); }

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
