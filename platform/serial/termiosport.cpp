// Uses the kernel's own termios2 record (any baud rate through BOTHER), so the C library's
// termios header stays out of this file.
#include "platform/serial/termiosport.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <utility>

#include "platform/serial/fdio.h"

namespace serial {

namespace {

struct BaudCode {
    uint32_t rate;
    unsigned code;
};

constexpr BaudCode kBaudCodes[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

int Ioctl(int fd, unsigned long request, void* arg) {
    int r;
    do r = ::ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

bool NoModemLines(int err) { return err == ENOTTY || err == EINVAL; }

}  // namespace

unsigned ControlFlagsFor(const LineSettings& line) {
    static constexpr unsigned kSizes[] = {CS5, CS6, CS7, CS8};
    unsigned flags = CREAD | CLOCAL;
    if (line.byteSize >= 5 && line.byteSize <= 8) flags |= kSizes[line.byteSize - 5];
    if (line.parity != NoParity) flags |= PARENB;
    if (line.parity == OddParity) flags |= PARODD;
    if (line.stopBits == TwoStopBits) flags |= CSTOPB;
    unsigned code = BOTHER;
    for (const auto& b : kBaudCodes)
        if (b.rate == line.baud) code = b.code;
    return flags | code;
}

uint32_t ErrorFromErrno(int err) {
    switch (err) {
    case 0: return ErrorSuccess;
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV: return ErrorFileNotFound;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EWOULDBLOCK:
    case EROFS: return ErrorAccessDenied;
    case ENOTTY:
    case EINVAL: return ErrorInvalidFunction;
    case EIO: return ErrorIoDevice;
    default: return ErrorGenFailure;
    }
}

std::unique_ptr<TermiosPort> TermiosPort::Open(const std::string& path, uint32_t& error) {
    error = 0;
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = ErrorFromErrno(errno);
        return nullptr;
    }
    // No sharing: the lock keeps out every other opener (TIOCEXCL alone does not hold back a
    // privileged one).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? ErrorAccessDenied : ErrorFromErrno(errno);
        ::close(fd);
        return nullptr;
    }
    termios2 tio{};
    if (Ioctl(fd, TCGETS2, &tio) != 0) {
        // Not a terminal: no such port.
        error = ErrorFileNotFound;
        ::close(fd);
        return nullptr;
    }
    Ioctl(fd, TIOCEXCL, nullptr);
    std::unique_ptr<TermiosPort> port(new TermiosPort(fd));
    LineSettings line;
    if (uint32_t e = port->DoSetLine(line)) {
        error = e;
        return nullptr;
    }
    port->InitLine(line);
    // The kernel raises DTR and RTS on open; the program drives them itself.
    int bits = TIOCM_DTR | TIOCM_RTS;
    if (Ioctl(fd, TIOCMBIC, &bits) != 0 && NoModemLines(errno)) port->softModem_ = true;
    return port;
}

TermiosPort::~TermiosPort() {
    if (fd_ >= 0) ::close(fd_);
}

uint32_t TermiosPort::DoSetLine(const LineSettings& line) {
    termios2 tio{};
    if (Ioctl(fd_, TCGETS2, &tio) != 0) return ErrorFromErrno(errno);
    tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                     IXANY | INPCK | IGNPAR | IUCLC | IMAXBEL);
    if (line.parity != NoParity) tio.c_iflag |= INPCK;
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL | CBAUD | CIBAUD | CMSPAR);
    tio.c_cflag |= ControlFlagsFor(line);
    tio.c_ispeed = tio.c_ospeed = line.baud;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (Ioctl(fd_, TCSETS2, &tio) != 0) return ErrorFromErrno(errno);
    return 0;
}

uint32_t TermiosPort::DoReadSome(uint8_t* buffer, size_t count, size_t& got) {
    const int err = ReadNow(fd_, buffer, count, got);
    return err == 0 ? 0 : ErrorFromErrno(err);
}

uint32_t TermiosPort::DoWriteSome(const uint8_t* buffer, size_t count, size_t& put) {
    const int err = WriteNow(fd_, buffer, count, put);
    return err == 0 ? 0 : ErrorFromErrno(err);
}

uint32_t TermiosPort::DoWaitReadable(int ms, bool& ready) { return WaitFd(fd_, POLLIN, ms, ready); }
uint32_t TermiosPort::DoWaitWritable(int ms, bool& ready) {
    return WaitFd(fd_, POLLOUT, ms, ready);
}

uint32_t TermiosPort::DoEscape(uint32_t function) {
    int bits = (function == EscSetDtr || function == EscClrDtr) ? TIOCM_DTR : TIOCM_RTS;
    bool raise = function == EscSetDtr || function == EscSetRts;
    if (softModem_) {
        softLines_ = raise ? (softLines_ | bits) : (softLines_ & ~bits);
        return 0;
    }
    if (Ioctl(fd_, raise ? TIOCMBIS : TIOCMBIC, &bits) != 0) return ErrorFromErrno(errno);
    return 0;
}

uint32_t TermiosPort::DoModemStatus(uint32_t& status) {
    status = 0;
    if (softModem_) return 0;
    int bits = 0;
    if (Ioctl(fd_, TIOCMGET, &bits) != 0) return ErrorFromErrno(errno);
    if (bits & TIOCM_CTS) status |= MsCtsOn;
    if (bits & TIOCM_DSR) status |= MsDsrOn;
    if (bits & TIOCM_RNG) status |= MsRingOn;
    if (bits & TIOCM_CAR) status |= MsRlsdOn;
    return 0;
}

uint32_t TermiosPort::DoPurge(uint32_t flags) {
    bool rx = flags & (PurgeRxClear | PurgeRxAbort);
    bool tx = flags & (PurgeTxClear | PurgeTxAbort);
    if (!rx && !tx) return 0;
    long which = rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH;
    if (::ioctl(fd_, TCFLSH, which) != 0) return ErrorFromErrno(errno);
    return 0;
}

}  // namespace serial
