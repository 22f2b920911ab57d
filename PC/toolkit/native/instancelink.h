// The link between the first and the second program instance and the display host. Each program
// instance's screen window handles the link's commands on the GUI thread; results reach the core
// as KEY_COMMAND entries of the key ring (selector 5000, or 7000 for the host-link settings).
//
// Instances are known by their process ids, which stand for their windows in the shared block.
// Each instance receives on a datagram socket of its own in the user's private runtime directory
// and takes a message only from the peer the shared block records, as the kernel reports the
// sender. The display host reads its commands as lines on its standard input, a pipe that the
// first instance keeps and passes on to the second. The named wait event lives in a small shared
// memory object of the user's own.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PC/toolkit/native/corewait.h"
#include "PC/toolkit/native/displayrequest.h"
#include "System/sharedblock.h"

class ScreenWindow;

// Commands and results of the link.
constexpr std::uint16_t kInstanceSelector = 5000;  // DR_INSTANCE's command, the results' selector
constexpr std::uint16_t kHostSettingsCommand =
    7000;  // DR_HOST_SETTINGS's command, its results' selector
enum InstanceRequest : std::int32_t {
    kRequestAttach = 5001,
    kRequestStop = 5002,
    kRequestFinished = 5006,
    kRequestRun = 6004,
    kRequestPurge = 6005,
};
enum InstanceCommand : std::uint32_t {
    kCommandPing = 5005,
    kCommandFinished = 5006,
    kCommandShutDown = 5007,
    kCommandRun = 6004,
    kCommandPurge = 6005,
};
enum InstanceResult : std::uint16_t {
    kResultAttached = 6000,
    kResultNoBlock = 6001,
    kResultBlockNotOpened = 6002,
    kResultRun = 6004,
    kResultPurge = 6005,
    kResultFinished = 6006,
    kResultSecondLost = 6007,
    kResultClosing = 6008,
};
constexpr int kFirstWatchdogTimer = 6051;
constexpr int kSecondWatchdogTimer = 6052;
inline constexpr char kWaitEventName[] = "CorvWaitEvent";
inline constexpr char kAutoprogramTimedOut[] = "Autoprogram has timed out.";
inline constexpr char kSecondWatchdogFailed[] = "Second instance watchdog failed\n";
inline constexpr char kFirstWatchdogFailed[] = "First instance watchdog failed - shutting down\n";
// The environment variable that hands the display host's command pipe to the second instance.
inline constexpr char kHostPipeVariable[] = "QUILL_DISPLAY_HOST_FD";

// The named auto-reset event between the instances: a shared-memory object of the user's own
// (mode 0600) holding a process-shared mutex, condition and flag.
class NamedWaitEvent {
public:
    NamedWaitEvent() = default;
    ~NamedWaitEvent();
    NamedWaitEvent(const NamedWaitEvent&) = delete;
    NamedWaitEvent& operator=(const NamedWaitEvent&) = delete;

    // The first instance makes it (set or not); the second opens it.
    bool Create(const std::string& name, bool initiallySet);
    bool Open(const std::string& name);
    void Close();
    bool IsOpen() const { return state_ != nullptr; }
    bool Set();
    bool Reset();
    // True when the event came within the time; it is then reset.
    bool Wait(int timeoutMs);

private:
    struct State;
    State* state_ = nullptr;
    std::string created_;  // the object this one made; removed at close
};

// How the instances and the display host reach each other and are started.
class InstancePeers {
public:
    using Deliver =
        std::function<void(std::uint32_t message, std::uint32_t word, std::uint32_t param)>;
    using Accept = std::function<bool(std::uint32_t sender)>;

    virtual ~InstancePeers();
    // The id that stands for this instance's window in the shared block.
    virtual std::uint32_t OwnId() const = 0;
    // Starts receiving on the GUI thread: messages whose sender `accept` takes go to `deliver`.
    virtual bool Open(Deliver deliver, Accept accept) = 0;
    virtual void Close() = 0;
    // Posts a message to another instance; false when it cannot be delivered.
    virtual bool Post(std::uint32_t peer, std::uint32_t message, std::uint32_t word,
                      std::uint32_t param) = 0;
    // Posts a command to the display host; false when it cannot be delivered.
    virtual bool PostHost(std::uint32_t host, std::uint32_t command) = 0;
    // Starts the second instance ("-n2 -ssystem.par", "-d" with debug), then the display host
    // (Lumari beside the program). False when the program path is not absolute.
    virtual bool Launch(const std::string& program, bool debug) = 0;
    virtual void EndHost() = 0;
};

// The real peers: datagram sockets, a command pipe to the host, processes from argument vectors.
std::unique_ptr<InstancePeers> MakeSocketInstancePeers(const std::string& directory = {});
// The socket path of an instance id in the directory (the default directory when empty).
std::string InstanceSocketPath(std::uint32_t id, const std::string& directory = {});

struct InstanceLinkConfig {
    std::string blockName = kCorvMMFName;
    std::string eventName = kWaitEventName;
    int eventWaitMs = 10000;
    int watchdogMs = 5000;
};
// Tests set these before the screen window is made.
void SetInstanceLinkConfig(const InstanceLinkConfig& config);
void SetInstancePeersFactory(std::function<std::unique_ptr<InstancePeers>()> factory);

// The host-link driver settings dialog (owner window) answering its end code; the system's
// dialog belongs to the host link, which is not built yet.
using HostSettingsDialogFunction = int (*)(NativeHandle owner);
void SetHostSettingsDialog(HostSettingsDialogFunction dialog);

class InstanceLink {
public:
    // What SendInstanceCommand hands the screen window: the request, and whether the answer
    // comes later (a wait for the event runs on a helper thread meanwhile).
    struct Call {
        InstanceRecord* record = nullptr;
        std::shared_ptr<CoreCompletion> completion;
        bool pending = false;
    };

    explicit InstanceLink(ScreenWindow& window);
    ~InstanceLink();
    InstanceLink(const InstanceLink&) = delete;
    InstanceLink& operator=(const InstanceLink&) = delete;

    bool HandlesCommand(std::uint32_t id) const;
    std::intptr_t OnCommand(std::uint32_t id, std::intptr_t param);
    bool OnTimer(int id);
    void StopWatchdog();

    bool IsFirstInstanceWindow() const;
    bool IsSecondInstanceWindow() const;
    int Role() const { return role_; }
    bool WatchdogReported() const { return watchdogReported_; }
    int WatchdogTimer() const { return watchdogTimer_; }
    SharedBlock& Block() { return block_; }
    NamedWaitEvent& WaitEvent() { return waitEvent_; }
    InstancePeers& Peers() { return *peers_; }

private:
    void Request(Call& call);
    void Attach(InstanceRecord& r);
    void StartWatchdog(int id);
    void RunOrPurge(Call& call, std::uint32_t command);
    void FirstWatchdog();
    void SecondWatchdog();
    void JoinWaiter();

    ScreenWindow& window_;
    InstanceLinkConfig config_;
    SharedBlock block_;
    NamedWaitEvent waitEvent_;
    std::unique_ptr<InstancePeers> peers_;
    int watchdogTimer_ = 0;
    int role_ = 0;
    bool watchdogReported_ = false;
    std::thread waiter_;
};
