#include "System/debugpipe.h"

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <set>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

#include "System/debug.h"
#include "platform/kernel/thread.h"

namespace {

// Packets are message-sized (SOCK_SEQPACKET), so a message arrives whole or not at all.
constexpr int kSocketType = SOCK_SEQPACKET;

struct PipeState {
    std::mutex m;
    std::condition_variable clientsEnded;
    bool running = false;
    int listenFd = -1;
    int wakeFd = -1;  // eventfd that stops the listener
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    platform::ThreadRef listener;
    std::set<int> clients;  // sockets of the clients being served
};

// Lives for the whole process: detached client threads may still touch it at exit.
PipeState& State() {
    static PipeState* state = new PipeState;
    return *state;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

int ConnectTo(const std::string& path) {
    sockaddr_un address;
    if (!FillAddress(path, address)) return -1;
    const int fd = ::socket(AF_UNIX, kSocketType | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// The category a selection message names, or 0 when it names none (Never cannot be chosen).
int CategoryByName(const char* name) {
    for (int n = 1; n < kDebugTypeCount; ++n) {
        const char* candidate = DebugTypeName(n);
        if (candidate != nullptr && ::strcasecmp(candidate, name) == 0) return n;
    }
    return 0;
}

void ClientEnded(int fd) {
    PipeState& s = State();
    std::lock_guard<std::mutex> lock(s.m);
    s.clients.erase(fd);
    ::close(fd);
    s.clientsEnded.notify_all();
}

// Serves one client until it disconnects, a read fails or a message is too long.
void DebugPipeClient(int fd) {
    DebugType current = dtAlways;
    char buffer[kDebugPipeMaxMessage + 4];
    for (;;) {
        // MSG_TRUNC makes recv report the packet's full length, so an oversized one shows.
        const ssize_t n = ::recv(fd, buffer, kDebugPipeMaxMessage + 1, MSG_TRUNC);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || static_cast<std::size_t>(n) > kDebugPipeMaxMessage) break;
        buffer[n] = '\0';
        if (buffer[0] == kDebugPipeEscape) {
            if (const int category = CategoryByName(buffer + 1); category != 0) {
                current = static_cast<DebugType>(category);
            }
            continue;
        }
        // Plain text only: what a client sends is never a format.
        Debug(current, "%s", buffer);
    }
    ClientEnded(fd);
}

// Accepts clients until stopped.
void DebugPipeListener(int listenFd, int wakeFd) {
    PipeState& s = State();
    for (;;) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            Debug("\nNamedPipeHandler died");
            return;
        }
        if (fds[1].revents != 0) return;
        if (fds[0].revents == 0) continue;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                platform::SleepMs(50);  // out of descriptors for now: let clients end first
                continue;
            }
            Debug("\nNamedPipeHandler died");
            return;
        }
        ucred peer{};
        socklen_t length = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
            !DebugPipePeerAllowed(peer.uid)) {
            ::close(fd);
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(s.m);
            if (static_cast<int>(s.clients.size()) >= kDebugPipeMaxClients) {
                ::close(fd);
                continue;
            }
            s.clients.insert(fd);
        }
        platform::ThreadRef client = platform::StartThread([fd] { DebugPipeClient(fd); });
        if (!client) {
            ClientEnded(fd);
            Debug("\nNamedPipeHandler failed to CreateThread");
            return;
        }
        platform::DetachThread(client);
    }
}

// A socket already at `path`: a stale one (nobody listens) is removed; anything else stays.
bool ClearStaleSocket(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISSOCK(st.st_mode)) return false;
    const int fd = ConnectTo(path);
    if (fd >= 0) {
        ::close(fd);  // another process serves it
        return false;
    }
    if (errno != ECONNREFUSED) return false;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool OpenListener(PipeState& s, const std::string& directory) {
    if (!DebugPipePrepareDirectory(directory)) return false;
    const std::string path = DebugPipePath(directory);
    sockaddr_un address;
    if (!FillAddress(path, address) || !ClearStaleSocket(path)) return false;
    const int fd = ::socket(AF_UNIX, kSocketType | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    struct stat st;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::lstat(path.c_str(), &st) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return false;
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC);
    if (wake < 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    s.listenFd = fd;
    s.wakeFd = wake;
    s.path = path;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    return true;
}

void CloseListener(PipeState& s) {
    struct stat st;
    // Remove the socket only while it is still the one we bound.
    if (!s.path.empty() && ::lstat(s.path.c_str(), &st) == 0 && st.st_dev == s.dev &&
        st.st_ino == s.ino) {
        ::unlink(s.path.c_str());
    }
    if (s.listenFd >= 0) ::close(s.listenFd);
    if (s.wakeFd >= 0) ::close(s.wakeFd);
    s.listenFd = s.wakeFd = -1;
    s.path.clear();
}

}  // namespace

std::string DebugPipeDirectory() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && runtime[0] == '/') {
        return runtime;
    }
    return "/tmp/quill-" + std::to_string(::geteuid());
}

std::string DebugPipePath(const std::string& directory) {
    std::string path = directory.empty() ? DebugPipeDirectory() : directory;
    if (path.back() != '/') path += '/';
    return path + kDebugPipeName;
}

bool DebugPipePrepareDirectory(const std::string& directory) {
    const std::string dir = directory.empty() ? DebugPipeDirectory() : directory;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

bool DebugPipePeerAllowed(uid_t peerUid) { return peerUid == ::geteuid(); }

bool StartDebugPipe(const std::string& directory) {
    PipeState& s = State();
    std::unique_lock<std::mutex> lock(s.m);
    if (s.running) return true;
    if (!OpenListener(s, directory)) {
        lock.unlock();
        Debug("\nNamedPipeHandler died");
        return false;
    }
    const int listenFd = s.listenFd;
    const int wakeFd = s.wakeFd;
    s.listener = platform::StartThread([listenFd, wakeFd] { DebugPipeListener(listenFd, wakeFd); });
    if (!s.listener) {
        CloseListener(s);
        lock.unlock();
        Debug("\nNamedPipeHandler died");
        return false;
    }
    s.running = true;
    return true;
}

void StopDebugPipe() {
    PipeState& s = State();
    std::unique_lock<std::mutex> lock(s.m);
    if (!s.running) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(s.wakeFd, &one, sizeof one);
    platform::ThreadRef listener = std::move(s.listener);
    lock.unlock();
    platform::JoinThread(listener);
    lock.lock();
    CloseListener(s);
    // Waking the clients: their reads end, they close their sockets and leave the set.
    for (int fd : s.clients) ::shutdown(fd, SHUT_RDWR);
    s.clientsEnded.wait(lock, [&] { return s.clients.empty(); });
    s.running = false;
}

bool DebugPipeRunning() {
    PipeState& s = State();
    std::lock_guard<std::mutex> lock(s.m);
    return s.running;
}

int DebugPipeClientCount() {
    PipeState& s = State();
    std::lock_guard<std::mutex> lock(s.m);
    return static_cast<int>(s.clients.size());
}

DebugPipeConnection::~DebugPipeConnection() { Close(); }

DebugPipeConnection::DebugPipeConnection(DebugPipeConnection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

DebugPipeConnection& DebugPipeConnection::operator=(DebugPipeConnection&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool DebugPipeConnection::Connect(const std::string& directory) {
    Close();
    fd_ = ConnectTo(DebugPipePath(directory));
    return fd_ >= 0;
}

bool DebugPipeConnection::Send(std::string_view message) {
    if (fd_ < 0 || message.size() > kDebugPipeMaxMessage) return false;
    if (message.empty()) return true;  // an empty packet would end the connection
    for (;;) {
        const ssize_t n = ::send(fd_, message.data(), message.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        return n == static_cast<ssize_t>(message.size());
    }
}

bool DebugPipeConnection::SelectCategory(std::string_view name) {
    std::string message(1, kDebugPipeEscape);
    message += name;
    return Send(message);
}

void DebugPipeConnection::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool DebugPipeSend(std::string_view message, const std::string& directory) {
    DebugPipeConnection connection;
    return connection.Connect(directory) && connection.Send(message);
}
