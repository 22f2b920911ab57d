#include "PC/toolkit/native/instancelink.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PC/toolkit/native/imagewindow.h"
#include "PC/toolkit/native/keytranslate.h"
#include "PC/toolkit/native/nativewindow.h"
#include "System/debug.h"
#include "System/debugpipe.h"
#include "platform/ui/guithread.h"
#include "platform/ui/window.h"

extern char** environ;

namespace ui = platform::ui;

// ---------------------------------------------------------------------------------------------
// Named wait event

struct NamedWaitEvent::State {
    static constexpr std::uint32_t kMagic = 0x43575645;  // made and initialised
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    std::int32_t signalled;
    std::uint32_t magic;
};

NamedWaitEvent::~NamedWaitEvent() { Close(); }

bool NamedWaitEvent::Create(const std::string& name, bool initiallySet) {
    Close();
    const std::string object = SharedBlockObjectName(name.c_str());
    const int fd = ::shm_open(object.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid() || ::ftruncate(fd, sizeof(State)) != 0) {
        ::close(fd);
        return false;
    }
    void* view = ::mmap(nullptr, sizeof(State), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (view == MAP_FAILED) return false;
    auto* s = static_cast<State*>(view);
    pthread_mutexattr_t ma;
    pthread_mutexattr_init(&ma);
    pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&s->mutex, &ma);
    pthread_mutexattr_destroy(&ma);
    pthread_condattr_t ca;
    pthread_condattr_init(&ca);
    pthread_condattr_setpshared(&ca, PTHREAD_PROCESS_SHARED);
    pthread_condattr_setclock(&ca, CLOCK_MONOTONIC);
    pthread_cond_init(&s->cond, &ca);
    pthread_condattr_destroy(&ca);
    s->signalled = initiallySet ? 1 : 0;
    s->magic = State::kMagic;
    state_ = s;
    created_ = object;
    return true;
}

bool NamedWaitEvent::Open(const std::string& name) {
    Close();
    const std::string object = SharedBlockObjectName(name.c_str());
    const int fd = ::shm_open(object.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) return false;
    struct stat st {};
    // Only an event of our own user and of the right size is used.
    if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid() ||
        st.st_size != static_cast<off_t>(sizeof(State))) {
        ::close(fd);
        return false;
    }
    void* view = ::mmap(nullptr, sizeof(State), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (view == MAP_FAILED) return false;
    auto* s = static_cast<State*>(view);
    if (s->magic != State::kMagic) {
        ::munmap(view, sizeof(State));
        return false;
    }
    state_ = s;
    return true;
}

void NamedWaitEvent::Close() {
    if (state_ != nullptr) ::munmap(state_, sizeof(State));
    state_ = nullptr;
    if (!created_.empty()) ::shm_unlink(created_.c_str());
    created_.clear();
}

namespace {

bool LockState(pthread_mutex_t* m) {
    const int rc = pthread_mutex_lock(m);
    if (rc == EOWNERDEAD) {
        pthread_mutex_consistent(m);
        return true;
    }
    return rc == 0;
}

}  // namespace

bool NamedWaitEvent::Set() {
    if (state_ == nullptr || !LockState(&state_->mutex)) return false;
    state_->signalled = 1;
    pthread_cond_signal(&state_->cond);
    pthread_mutex_unlock(&state_->mutex);
    return true;
}

bool NamedWaitEvent::Reset() {
    if (state_ == nullptr || !LockState(&state_->mutex)) return false;
    state_->signalled = 0;
    pthread_mutex_unlock(&state_->mutex);
    return true;
}

bool NamedWaitEvent::Wait(int timeoutMs) {
    if (state_ == nullptr || !LockState(&state_->mutex)) return false;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    while (state_->signalled == 0) {
        const int rc = pthread_cond_timedwait(&state_->cond, &state_->mutex, &deadline);
        if (rc == EOWNERDEAD) pthread_mutex_consistent(&state_->mutex);
        if (rc == ETIMEDOUT) break;
    }
    const bool got = state_->signalled != 0;
    state_->signalled = 0;
    pthread_mutex_unlock(&state_->mutex);
    return got;
}

// ---------------------------------------------------------------------------------------------
// Socket peers

InstancePeers::~InstancePeers() = default;

std::string InstanceSocketPath(std::uint32_t id, const std::string& directory) {
    const std::string dir = directory.empty() ? DebugPipeDirectory() : directory;
    return dir + "/corv-link-" + std::to_string(id);
}

namespace {

constexpr int kChildHostFd = 3;  // where the second instance finds the host's pipe

void PutLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t GetLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool AddressOf(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    return true;
}

// A child process, reaped by a thread of its own; it is signalled only while not reaped, so that a
// reused process id is never hit.
struct Child {
    pid_t pid = 0;
    std::mutex mutex;
    bool exited = false;
};

std::shared_ptr<Child> Watch(pid_t pid) {
    auto child = std::make_shared<Child>();
    child->pid = pid;
    std::thread([child] {
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(child->pid), &info, WEXITED | WNOWAIT) != 0 &&
               errno == EINTR) {}
        std::lock_guard<std::mutex> lock(child->mutex);
        child->exited = true;
        ::waitpid(child->pid, nullptr, WNOHANG);
    }).detach();
    return child;
}

std::vector<std::string> EnvironmentWith(const std::string& extra) {
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        if (std::strncmp(*e, kHostPipeVariable, std::strlen(kHostPipeVariable)) == 0 &&
            (*e)[std::strlen(kHostPipeVariable)] == '=') {
            continue;
        }
        env.emplace_back(*e);
    }
    if (!extra.empty()) env.push_back(extra);
    return env;
}

pid_t Spawn(const std::string& path, const std::vector<std::string>& args,
            const std::vector<std::string>& env, posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, path.c_str(), actions, nullptr, argv.data(), envp.data()) != 0)
        return 0;
    return pid;
}

class SocketInstancePeers final : public InstancePeers {
public:
    explicit SocketInstancePeers(std::string directory) : directory_(std::move(directory)) {
        if (directory_.empty()) directory_ = DebugPipeDirectory();
        // The second instance gets the host's command pipe from the first.
        if (const char* v = std::getenv(kHostPipeVariable); v != nullptr) {
            const int fd = std::atoi(v);
            struct stat st {};
            if (fd > 2 && ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
                ::fcntl(fd, F_SETFD, FD_CLOEXEC);
                hostWriter_ = fd;
            }
            ::unsetenv(kHostPipeVariable);
        }
    }
    ~SocketInstancePeers() override {
        Close();
        if (hostWriter_ >= 0) ::close(hostWriter_);
    }

    std::uint32_t OwnId() const override { return static_cast<std::uint32_t>(::getpid()); }

    bool Open(Deliver deliver, Accept accept) override {
        if (fd_ >= 0) return true;
        if (!DebugPipePrepareDirectory(directory_)) return false;
        const std::string path = InstanceSocketPath(OwnId(), directory_);
        sockaddr_un addr{};
        if (!AddressOf(path, addr)) return false;
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return false;
        ::unlink(path.c_str());  // left by an earlier process of this id
        const int on = 1;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::chmod(path.c_str(), 0600) != 0 ||
            ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
            ::close(fd);
            ::unlink(path.c_str());
            return false;
        }
        fd_ = fd;
        path_ = path;
        deliver_ = std::move(deliver);
        accept_ = std::move(accept);
        watch_ = ui::WatchFd(fd_, [this] { Receive(); });
        return true;
    }

    void Close() override {
        if (watch_ != 0) ui::UnwatchFd(watch_);
        watch_ = 0;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!path_.empty()) ::unlink(path_.c_str());
        path_.clear();
    }

    bool Post(std::uint32_t peer, std::uint32_t message, std::uint32_t word,
              std::uint32_t param) override {
        if (peer == 0) return false;
        sockaddr_un addr{};
        if (!AddressOf(InstanceSocketPath(peer, directory_), addr)) return false;
        std::uint8_t packet[12];
        PutLe32(packet, message);
        PutLe32(packet + 4, word);
        PutLe32(packet + 8, param);
        std::lock_guard<std::mutex> lock(sendMutex_);
        if (sendFd_ < 0) sendFd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (sendFd_ < 0) return false;
        const ssize_t n = ::sendto(sendFd_, packet, sizeof packet, MSG_DONTWAIT | MSG_NOSIGNAL,
                                   reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        return n == static_cast<ssize_t>(sizeof packet);
    }

    bool PostHost(std::uint32_t host, std::uint32_t command) override {
        if (host == 0 || hostWriter_ < 0) return false;
        const std::string line = std::to_string(command) + "\n";
        // A host that has gone must not end this process with SIGPIPE.
        sigset_t block, old;
        sigemptyset(&block);
        sigaddset(&block, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &block, &old);
        sigset_t pendingBefore;
        sigpending(&pendingBefore);
        const ssize_t n = ::write(hostWriter_, line.data(), line.size());
        if (n < 0 && errno == EPIPE && !sigismember(&pendingBefore, SIGPIPE)) {
            const timespec zero{0, 0};
            sigtimedwait(&block, nullptr, &zero);
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        return n == static_cast<ssize_t>(line.size());
    }

    bool Launch(const std::string& program, bool debug) override {
        if (program.empty() || program[0] != '/') return false;
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
        const int reader = pipeFds[0];
        const int writer = pipeFds[1];

        std::vector<std::string> args = {program, "-n2", "-ssystem.par"};
        if (debug) args.emplace_back("-d");
        posix_spawn_file_actions_t second;
        posix_spawn_file_actions_init(&second);
        // Nothing else of ours is inherited.
        posix_spawn_file_actions_adddup2(&second, writer, kChildHostFd);
        posix_spawn_file_actions_addclosefrom_np(&second, kChildHostFd + 1);
        const pid_t secondPid = Spawn(
            program, args,
            EnvironmentWith(std::string(kHostPipeVariable) + "=" + std::to_string(kChildHostFd)),
            &second);
        posix_spawn_file_actions_destroy(&second);
        if (secondPid != 0) secondChild_ = Watch(secondPid);

        // The display host is launched whether or not the second instance started.
        const std::string host = program.substr(0, program.rfind('/') + 1) + "Lumari";
        posix_spawn_file_actions_t hostActions;
        posix_spawn_file_actions_init(&hostActions);
        posix_spawn_file_actions_adddup2(&hostActions, reader, STDIN_FILENO);
        posix_spawn_file_actions_addclosefrom_np(&hostActions, STDERR_FILENO + 1);
        const pid_t hostPid = Spawn(host, {host}, EnvironmentWith({}), &hostActions);
        posix_spawn_file_actions_destroy(&hostActions);
        ::close(reader);
        if (hostPid != 0) hostChild_ = Watch(hostPid);
        if (hostWriter_ >= 0) ::close(hostWriter_);
        hostWriter_ = writer;
        return secondPid != 0 && hostPid != 0;
    }

    void EndHost() override {
        if (!hostChild_) return;
        std::lock_guard<std::mutex> lock(hostChild_->mutex);
        if (!hostChild_->exited) ::kill(hostChild_->pid, SIGTERM);
    }

private:
    void Receive() {
        for (;;) {
            std::uint8_t packet[16];
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
            iovec iov{packet, sizeof packet};
            msghdr msg{};
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(fd_, &msg, MSG_DONTWAIT);
            if (n < 0) return;
            const ucred* cred = nullptr;
            for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                    cred = reinterpret_cast<const ucred*>(CMSG_DATA(c));
                }
            }
            // Only our own user and only the peer the shared block records.
            if (n != 12 || cred == nullptr || cred->uid != ::getuid()) continue;
            if (!accept_ || !accept_(static_cast<std::uint32_t>(cred->pid))) continue;
            if (deliver_) deliver_(GetLe32(packet), GetLe32(packet + 4), GetLe32(packet + 8));
        }
    }

    std::string directory_;
    std::string path_;
    int fd_ = -1;
    int watch_ = 0;
    std::mutex sendMutex_;
    int sendFd_ = -1;
    int hostWriter_ = -1;
    Deliver deliver_;
    Accept accept_;
    std::shared_ptr<Child> secondChild_;
    std::shared_ptr<Child> hostChild_;
};

// Settings and hooks.
std::mutex configMutex;
InstanceLinkConfig linkConfig;
std::function<std::unique_ptr<InstancePeers>()> peersFactory;
std::atomic<HostSettingsDialogFunction> hostDialog{nullptr};

int NoHostSettingsDialog(NativeHandle) {
    static std::once_flag noted;
    std::call_once(noted, [] {
        Debug("The host-link driver settings dialog is not available in this build\n");
    });
    return 0;
}

}  // namespace

std::unique_ptr<InstancePeers> MakeSocketInstancePeers(const std::string& directory) {
    return std::make_unique<SocketInstancePeers>(directory);
}

void SetInstanceLinkConfig(const InstanceLinkConfig& config) {
    std::lock_guard<std::mutex> lock(configMutex);
    linkConfig = config;
}

void SetInstancePeersFactory(std::function<std::unique_ptr<InstancePeers>()> factory) {
    std::lock_guard<std::mutex> lock(configMutex);
    peersFactory = std::move(factory);
}

void SetHostSettingsDialog(HostSettingsDialogFunction dialog) { hostDialog.store(dialog); }

// ---------------------------------------------------------------------------------------------
// The link of a screen window

namespace {

InstanceLinkConfig CurrentConfig() {
    std::lock_guard<std::mutex> lock(configMutex);
    return linkConfig;
}

std::unique_ptr<InstancePeers> MakePeers() {
    std::function<std::unique_ptr<InstancePeers>()> factory;
    {
        std::lock_guard<std::mutex> lock(configMutex);
        factory = peersFactory;
    }
    return factory ? factory() : MakeSocketInstancePeers();
}

}  // namespace

InstanceLink::InstanceLink(ScreenWindow& window)
    : window_(window),
      config_(CurrentConfig()),
      block_(config_.blockName.c_str()),
      peers_(MakePeers()) {}

InstanceLink::~InstanceLink() {
    JoinWaiter();
    peers_->Close();
    waitEvent_.Close();
}

void InstanceLink::JoinWaiter() {
    if (waiter_.joinable()) waiter_.join();
}

bool InstanceLink::IsFirstInstanceWindow() const {
    const std::uint32_t own = peers_->OwnId();
    return own != 0 && block_.IsMapped() && block_.FirstInstanceWindow() == own;
}

bool InstanceLink::IsSecondInstanceWindow() const {
    const std::uint32_t own = peers_->OwnId();
    return own != 0 && block_.IsMapped() && block_.SecondInstanceWindow() == own;
}

bool InstanceLink::HandlesCommand(std::uint32_t id) const {
    switch (id) {
    case kInstanceSelector:
    case kHostSettingsCommand:
    case kCommandPing:
    case kCommandFinished:
    case kCommandRun:
    case kCommandPurge:
    case kCommandE109:
    case kCommandAutoProgram:
    case KEY_FORWARDED: return true;
    default: return false;
    }
}

std::intptr_t InstanceLink::OnCommand(std::uint32_t id, std::intptr_t param) {
    KeyRing& keys = window_.Keys();
    switch (id) {
    case kInstanceSelector:
        if (auto* call = reinterpret_cast<Call*>(param); call != nullptr && call->record != nullptr)
            Request(*call);
        return 0;
    case kHostSettingsCommand: {
        if (param != 7001) return 0;
        HostSettingsDialogFunction dialog = hostDialog.load();
        const int end = (dialog != nullptr ? dialog : &NoHostSettingsDialog)(window_.Handle());
        if (end == 1) keys.PutCommand(kHostSettingsCommand, 7003);
        if (end == 2) keys.PutCommand(kHostSettingsCommand, 7005);
        if (end == 3) keys.PutCommand(kHostSettingsCommand, 7004);
        return 0;
    }
    case kCommandRun:
        waitEvent_.Reset();
        if (IsSecondInstanceWindow()) keys.PutCommand(kInstanceSelector, kResultRun);
        return 0;
    case kCommandPurge:
        if (IsSecondInstanceWindow()) keys.PutCommand(kInstanceSelector, kResultPurge);
        return 0;
    case kCommandFinished:
        if (IsFirstInstanceWindow()) keys.PutCommand(kInstanceSelector, kResultFinished);
        return 0;
    case kCommandPing: return 0;
    case kCommandE109:
    case kCommandAutoProgram:
        keys.PutCommand(static_cast<std::uint16_t>(id & 0xFFFF),
                        static_cast<std::uint16_t>(param & 0xFFFF));
        return 0;
    case KEY_FORWARDED:
        keys.PutForwarded(static_cast<std::uint16_t>(TranslateKey(static_cast<int>(param)) >> 16),
                          ShiftState());
        return 0;
    default: return 0;
    }
}

void InstanceLink::Request(Call& call) {
    InstanceRecord& r = *call.record;
    switch (r.request) {
    case kRequestAttach: Attach(r); break;
    case kRequestStop:
        peers_->EndHost();
        if ((r.instance & 0xF) == 1) {
            if (const std::uint32_t second = block_.SecondInstanceWindow(); second != 0)
                peers_->Post(second, ui::msgClose, 0, 0);
        }
        block_.Close();
        break;
    case kRequestRun:
        if (((r.instance >> 4) & 0xF) != 0) waitEvent_.Set();
        RunOrPurge(call, kCommandRun);
        break;
    case kRequestPurge: RunOrPurge(call, kCommandPurge); break;
    case kRequestFinished:
        if (const std::uint32_t first = block_.FirstInstanceWindow(); first != 0) {
            peers_->Post(first, ui::msgCommand, kCommandFinished, 0);
        }
        if (const std::uint32_t host = block_.DisplayWindow(); host != 0)
            peers_->PostHost(host, kCommandFinished);
        waitEvent_.Set();
        break;
    default: break;
    }
}

void InstanceLink::Attach(InstanceRecord& r) {
    KeyRing& keys = window_.Keys();
    auto deliver = [this](std::uint32_t message, std::uint32_t word, std::uint32_t param) {
        // Another instance may only ping, report, run, purge or close us.
        if (message == ui::msgClose) {
            ui::SendMessage(window_.Handle(), ui::msgClose, 0, 0);
            return;
        }
        if (message != ui::msgCommand) return;
        if (word == kCommandPing || word == kCommandFinished || word == kCommandRun ||
            word == kCommandPurge) {
            ui::SendMessage(window_.Handle(), ui::msgCommand, word, param);
        }
    };
    auto accept = [this](std::uint32_t sender) {
        if (sender == 0 || !block_.IsMapped()) return false;
        if (role_ == 1) return sender == block_.SecondInstanceWindow();
        if (role_ == 2) return sender == block_.FirstInstanceWindow();
        return false;
    };
    const int role = r.instance & 0xF;
    if (role == 1) {
        role_ = 1;
        if (!block_.CreateAndReset()) {
            keys.PutCommand(kInstanceSelector, kResultNoBlock);
        } else {
            waitEvent_.Create(config_.eventName, true);
            r.sharedBlockOut = &block_;
            peers_->Open(deliver, accept);
            block_.SetFirstInstanceWindow(peers_->OwnId());
            peers_->Launch(r.program != nullptr ? r.program : "", r.debug != 0);
        }
        StartWatchdog(kFirstWatchdogTimer);
    } else if (role == 2) {
        role_ = 2;
        if (!block_.OpenAndReset()) {
            keys.PutCommand(kInstanceSelector, kResultBlockNotOpened);
        } else {
            waitEvent_.Open(config_.eventName);
            r.sharedBlockOut = &block_;
            peers_->Open(deliver, accept);
            block_.SetSecondInstanceWindow(peers_->OwnId());
            ui::ShowWindow(window_.Handle(), ui::ShowCommand::hide);
            if (ImageWindow* image = ImageWindowObject())
                ui::ShowWindow(image->Handle(), ui::ShowCommand::hide);
            keys.PutCommand(kInstanceSelector, kResultAttached);
        }
        StartWatchdog(kSecondWatchdogTimer);
    }
}

void InstanceLink::StartWatchdog(int id) {
    StopWatchdog();
    if (ui::SetWindowTimer(window_.Handle(), id, config_.watchdogMs)) watchdogTimer_ = id;
}

void InstanceLink::StopWatchdog() {
    if (watchdogTimer_ != 0) ui::KillWindowTimer(window_.Handle(), watchdogTimer_);
    watchdogTimer_ = 0;
}

void InstanceLink::RunOrPurge(Call& call, std::uint32_t command) {
    const InstanceRecord& r = *call.record;
    if (block_.SecondInstanceWindow() == 0 || (r.instance & 0xF) != 1) return;
    // The wait for the second instance runs on a helper thread; the core waits by yielding.
    JoinWaiter();
    call.pending = true;
    std::shared_ptr<CoreCompletion> done = call.completion;
    const int waitMs = config_.eventWaitMs;
    waiter_ = std::thread([this, done, command, waitMs] {
        if (waitEvent_.Wait(waitMs)) {
            peers_->Post(block_.SecondInstanceWindow(), ui::msgCommand, command, 0);
        } else if (command == kCommandRun) {
            Debug("%s", kAutoprogramTimedOut);
        } else {
            std::fputs(kAutoprogramTimedOut, stdout);
            std::fflush(stdout);
        }
        if (done) done->Complete();
    });
}

bool InstanceLink::OnTimer(int id) {
    if (id == kFirstWatchdogTimer) {
        FirstWatchdog();
        return true;
    }
    if (id == kSecondWatchdogTimer) {
        SecondWatchdog();
        return true;
    }
    return false;
}

void InstanceLink::FirstWatchdog() {
    const std::uint32_t second = block_.SecondInstanceWindow();
    if (second != 0 && peers_->Post(second, ui::msgCommand, kCommandPing, 0)) return;
    Debug("%s", kSecondWatchdogFailed);
    if (!watchdogReported_) {
        window_.Keys().PutCommand(kInstanceSelector, kResultSecondLost);
        watchdogReported_ = true;
    }
}

void InstanceLink::SecondWatchdog() {
    const std::uint32_t first = block_.FirstInstanceWindow();
    if (first != 0 && peers_->Post(first, ui::msgCommand, kCommandPing, 0)) return;
    Debug("%s", kFirstWatchdogFailed);
    if (const std::uint32_t host = block_.DisplayWindow(); host != 0)
        peers_->PostHost(host, kCommandShutDown);
    ui::PostMessage(window_.Handle(), ui::msgClose, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// The request on the core side

int NativeWindow::SendInstanceCommand(RequestRecord* record) {
    InstanceLink::Call call;
    call.record = static_cast<InstanceRecord*>(record);
    call.completion = std::make_shared<CoreCompletion>();
    ui::SendMessage(hwnd_, ui::msgCommand, kInstanceSelector,
                    reinterpret_cast<std::intptr_t>(&call));
    if (call.pending) call.completion->Wait();
    return 0;
}
