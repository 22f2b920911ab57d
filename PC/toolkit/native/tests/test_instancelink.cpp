// The instance link: attach, watchdogs, run and purge with the wait event, results in the key
// ring; the real sockets, the wait event and the launch of both programs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

#include "PC/toolkit/native/instancelink.h"
#include "PC/toolkit/native/keytranslate.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "platform/ui/window.h"

namespace pui = platform::ui;
using namespace tkt;

namespace {

constexpr std::uint32_t kOwn = 4242;

struct PeerLog {
    std::mutex mutex;
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>
        posts;  // peer, message, word
    std::vector<std::pair<std::uint32_t, std::uint32_t>> hostPosts;
    std::set<std::uint32_t> alive;
    std::vector<std::pair<std::string, bool>> launches;
    int hostEnded = 0;
    InstancePeers::Deliver deliver;
    InstancePeers::Accept accept;

    int Posts(std::uint32_t peer, std::uint32_t word) {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto& p : posts) n += std::get<0>(p) == peer && std::get<2>(p) == word;
        return n;
    }
    // A message arriving from a sender, through the acceptance check.
    void Arrive(std::uint32_t sender, std::uint32_t message, std::uint32_t word) {
        if (accept && accept(sender) && deliver) deliver(message, word, 0);
    }
};

class FakePeers : public InstancePeers {
public:
    explicit FakePeers(std::shared_ptr<PeerLog> log) : log_(std::move(log)) {}
    std::uint32_t OwnId() const override { return kOwn; }
    bool Open(Deliver deliver, Accept accept) override {
        log_->deliver = std::move(deliver);
        log_->accept = std::move(accept);
        return true;
    }
    void Close() override {}
    bool Post(std::uint32_t peer, std::uint32_t message, std::uint32_t word,
              std::uint32_t) override {
        std::lock_guard<std::mutex> lock(log_->mutex);
        if (log_->alive.count(peer) == 0) return false;
        log_->posts.emplace_back(peer, message, word);
        return true;
    }
    bool PostHost(std::uint32_t host, std::uint32_t command) override {
        std::lock_guard<std::mutex> lock(log_->mutex);
        log_->hostPosts.emplace_back(host, command);
        return true;
    }
    bool Launch(const std::string& program, bool debug) override {
        std::lock_guard<std::mutex> lock(log_->mutex);
        log_->launches.emplace_back(program, debug);
        return true;
    }
    void EndHost() override { ++log_->hostEnded; }

private:
    std::shared_ptr<PeerLog> log_;
};

int counter = 0;

class InstanceLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        config.blockName =
            "CorvLinkTest-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        config.eventName = config.blockName + "-event";
        config.eventWaitMs = 150;
        config.watchdogMs = 60000;  // the tests fire the watchdogs themselves
        SetInstanceLinkConfig(config);
        log = std::make_shared<PeerLog>();
        SetInstancePeersFactory([l = log] { return std::make_unique<FakePeers>(l); });
        screen = MakeScreen();
        ASSERT_NE(screen, nullptr);
        Spin(10);
        DrainKeys(screen->Keys());
    }
    void TearDown() override {
        Destroy(screen);
        SetInstancePeersFactory(nullptr);
        SetInstanceLinkConfig(InstanceLinkConfig{});
        SetHostSettingsDialog(nullptr);
    }
    InstanceRecord Request(int request, int instance, SharedBlock** out = nullptr) {
        InstanceRecord r;
        r.code = DR_INSTANCE;
        r.window = screen->Handle();
        r.instance = instance;
        r.request = request;
        r.program = "/opt/corvane/Quill";
        r.debug = 1;
        DisplayRequest(&r);
        if (out != nullptr) *out = r.sharedBlockOut;
        return r;
    }
    void Timer(int id) {
        pui::SendMessage(screen->Handle(), pui::msgTimer, static_cast<std::uintptr_t>(id), 0);
    }
    std::vector<KeyEntry> Commands() {
        std::vector<KeyEntry> out;
        for (const KeyEntry& k : DrainKeys(screen->Keys())) {
            if (k.keyCode == KEY_COMMAND || k.keyCode == KEY_CLOSE) out.push_back(k);
        }
        return out;
    }

    InstanceLinkConfig config;
    std::shared_ptr<PeerLog> log;
    ScreenWindow* screen = nullptr;
};

bool IsResult(const KeyEntry& k, int selector, int value) {
    return k.keyCode == KEY_COMMAND && k.shift == selector && k.character == value;
}

}  // namespace

TEST_F(InstanceLinkTest, FirstInstanceMakesTheBlockLaunchesAndWatches) {
    SharedBlock* out = nullptr;
    Request(kRequestAttach, 1, &out);
    InstanceLink& link = screen->Link();
    EXPECT_EQ(out, &link.Block());
    EXPECT_EQ(link.Role(), 1);
    ASSERT_TRUE(link.Block().IsMapped());
    EXPECT_EQ(link.Block().FirstInstanceWindow(), kOwn);
    EXPECT_TRUE(link.IsFirstInstanceWindow());
    ASSERT_EQ(log->launches.size(), 1u);
    EXPECT_EQ(log->launches[0], (std::pair<std::string, bool>{"/opt/corvane/Quill", true}));
    EXPECT_EQ(link.WatchdogTimer(), kFirstWatchdogTimer);
    EXPECT_TRUE(link.WaitEvent().IsOpen());
    EXPECT_TRUE(Commands().empty());
}

TEST_F(InstanceLinkTest, MissingSecondInstanceIsReportedOnce) {
    Request(kRequestAttach, 1);
    DebugCapture debug;
    for (int i = 0; i < 3; ++i) Timer(kFirstWatchdogTimer);
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_TRUE(IsResult(commands[0], kInstanceSelector, kResultSecondLost));
    EXPECT_EQ(debug.Count("Second instance watchdog failed\n"), 3);
    EXPECT_TRUE(screen->Link().WatchdogReported());

    // A live second instance is pinged and nothing is said.
    screen->Link().Block().SetSecondInstanceWindow(777);
    log->alive.insert(777);
    Timer(kFirstWatchdogTimer);
    EXPECT_EQ(log->Posts(777, kCommandPing), 1);
    EXPECT_EQ(debug.Count("Second instance watchdog failed\n"), 3);
}

TEST_F(InstanceLinkTest, RunWaitsForTheEventAndDropsTheCommandOnTimeOut) {
    Request(kRequestAttach, 1);
    screen->Link().Block().SetSecondInstanceWindow(777);
    log->alive.insert(777);
    DebugCapture debug;
    Request(kRequestRun, 1);  // the event starts set
    EXPECT_EQ(log->Posts(777, kCommandRun), 1);
    const auto start = std::chrono::steady_clock::now();
    Request(kRequestRun, 1);  // no report in between: times out
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    EXPECT_GE(waited.count(), 140);
    EXPECT_EQ(log->Posts(777, kCommandRun), 1);
    EXPECT_EQ(debug.Count("Autoprogram has timed out."), 1);
    // A number in bits 4..7 sets the event first.
    Request(kRequestRun, 0x31);
    EXPECT_EQ(log->Posts(777, kCommandRun), 2);
    // Not the first instance's role: nothing.
    Request(kRequestRun, 0x12);
    EXPECT_EQ(log->Posts(777, kCommandRun), 2);
}

TEST_F(InstanceLinkTest, PurgeTimeOutGoesToStandardOutput) {
    Request(kRequestAttach, 1);
    screen->Link().Block().SetSecondInstanceWindow(777);
    log->alive.insert(777);
    screen->Link().WaitEvent().Reset();
    ::testing::internal::CaptureStdout();
    Request(kRequestPurge, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Autoprogram has timed out.");
    EXPECT_EQ(log->Posts(777, kCommandPurge), 0);
}

TEST_F(InstanceLinkTest, TheWaitDoesNotHoldTheGuiThread) {
    // A longer wait, so that a loaded machine still shows the order.
    config.eventWaitMs = 600;
    SetInstanceLinkConfig(config);
    Destroy(screen);
    screen = MakeScreen();
    ASSERT_NE(screen, nullptr);
    Request(kRequestAttach, 1);
    screen->Link().Block().SetSecondInstanceWindow(777);
    log->alive.insert(777);
    screen->Link().WaitEvent().Reset();
    std::atomic<bool> done{false};
    std::thread core([&] {
        InstanceRecord r;
        r.code = DR_INSTANCE;
        r.window = screen->Handle();
        r.instance = 1;
        r.request = kRequestRun;
        DisplayRequest(&r);
        done = true;
    });
    // While the core waits, the GUI thread keeps handling messages.
    Spin(30);
    pui::PostMessage(screen->Handle(), pui::msgCommand, kCommandE109, 5);
    bool relayed = false;
    EXPECT_TRUE(SpinUntil([&] {
        for (const KeyEntry& k : DrainKeys(screen->Keys()))
            relayed = relayed || IsResult(k, kCommandE109, 5);
        return relayed;
    }));
    EXPECT_FALSE(done.load());
    EXPECT_TRUE(SpinUntil([&] { return done.load(); }));
    core.join();
}

TEST_F(InstanceLinkTest, SecondInstanceAttachesHidesAndAnswers) {
    SharedBlock first(config.blockName.c_str());
    ASSERT_TRUE(first.CreateAndReset());
    first.SetFirstInstanceWindow(555);
    first.SetDisplayWindow(888);
    NamedWaitEvent event;
    ASSERT_TRUE(event.Create(config.eventName, false));

    Request(kRequestAttach, 2);
    InstanceLink& link = screen->Link();
    EXPECT_EQ(link.Role(), 2);
    EXPECT_EQ(first.SecondInstanceWindow(), kOwn);
    EXPECT_TRUE(link.IsSecondInstanceWindow());
    EXPECT_FALSE(pui::IsWindowVisible(screen->Handle()));
    EXPECT_EQ(link.WatchdogTimer(), kSecondWatchdogTimer);
    auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_TRUE(IsResult(commands[0], kInstanceSelector, kResultAttached));

    // Run commands from the recorded first instance only.
    event.Set();
    log->Arrive(556, pui::msgCommand, kCommandRun);
    EXPECT_TRUE(Commands().empty());
    log->Arrive(555, pui::msgCommand, kCommandRun);
    commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_TRUE(IsResult(commands[0], kInstanceSelector, kResultRun));
    EXPECT_FALSE(event.Wait(0));  // reset by the run command
    log->Arrive(555, pui::msgCommand, kCommandPurge);
    commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_TRUE(IsResult(commands[0], kInstanceSelector, kResultPurge));

    // Finished: to the first instance and the host, and the event is set.
    log->alive.insert(555);
    Request(kRequestFinished, 2);
    EXPECT_EQ(log->Posts(555, kCommandFinished), 1);
    ASSERT_EQ(log->hostPosts.size(), 1u);
    EXPECT_EQ(log->hostPosts[0], (std::pair<std::uint32_t, std::uint32_t>{888, kCommandFinished}));
    EXPECT_TRUE(event.Wait(0));

    // Closing the second instance's window.
    pui::SendMessage(screen->Handle(), pui::msgClose, 0, 0);
    commands = Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_TRUE(IsResult(commands[0], kInstanceSelector, kResultClosing));
    EXPECT_EQ(commands[1].keyCode, KEY_CLOSE);
    EXPECT_EQ(link.WatchdogTimer(), 0);
}

TEST_F(InstanceLinkTest, SecondInstanceShutsDownWhenTheFirstIsGone) {
    SharedBlock first(config.blockName.c_str());
    ASSERT_TRUE(first.CreateAndReset());
    first.SetFirstInstanceWindow(555);
    first.SetDisplayWindow(888);
    NamedWaitEvent event;
    ASSERT_TRUE(event.Create(config.eventName, false));
    Request(kRequestAttach, 2);
    Commands();
    DebugCapture debug;
    Timer(kSecondWatchdogTimer);  // 555 does not answer
    EXPECT_EQ(debug.Count("First instance watchdog failed - shutting down\n"), 1);
    ASSERT_EQ(log->hostPosts.size(), 1u);
    EXPECT_EQ(log->hostPosts[0].second, kCommandShutDown);
    std::vector<KeyEntry> commands;
    EXPECT_TRUE(SpinUntil([&] {
        for (const KeyEntry& k : Commands()) commands.push_back(k);
        return commands.size() >= 2;
    }));
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_TRUE(IsResult(commands[0], kInstanceSelector, kResultClosing));
    EXPECT_EQ(commands[1].keyCode, KEY_CLOSE);
}

TEST_F(InstanceLinkTest, SecondInstanceWithoutABlockSaysSo) {
    Request(kRequestAttach, 2);
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_TRUE(IsResult(commands[0], kInstanceSelector, kResultBlockNotOpened));
    EXPECT_EQ(screen->Link().WatchdogTimer(), kSecondWatchdogTimer);
}

TEST_F(InstanceLinkTest, FirstInstanceHearsTheFinishedReportAndStops) {
    Request(kRequestAttach, 1);
    screen->Link().Block().SetSecondInstanceWindow(777);
    log->alive.insert(777);
    log->Arrive(777, pui::msgCommand, kCommandFinished);
    log->Arrive(777, pui::msgCommand, 0xE10A);  // not a link command
    auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_TRUE(IsResult(commands[0], kInstanceSelector, kResultFinished));

    Request(kRequestStop, 1);
    EXPECT_EQ(log->hostEnded, 1);
    EXPECT_EQ(log->Posts(777, pui::msgClose), 0);  // the close is a message of its own
    {
        std::lock_guard<std::mutex> lock(log->mutex);
        ASSERT_FALSE(log->posts.empty());
        EXPECT_EQ(std::get<1>(log->posts.back()), pui::msgClose);
    }
    EXPECT_FALSE(screen->Link().Block().IsMapped());
}

TEST_F(InstanceLinkTest, RelayedCommandsAndForwardedKeys) {
    pui::SendMessage(screen->Handle(), pui::msgCommand, kCommandAutoProgram, 1);
    pui::SendMessage(screen->Handle(), pui::msgCommand, KEY_FORWARDED, pui::vk::up);
    const auto keys = DrainKeys(screen->Keys());
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_TRUE(IsResult(keys[0], kCommandAutoProgram, 1));
    EXPECT_EQ(keys[1].keyCode, KEY_FORWARDED);
    EXPECT_EQ(keys[1].character, 0x48E0);
}

TEST_F(InstanceLinkTest, HostSettingsResultsGoToTheRing) {
    static int answer = 0;
    SetHostSettingsDialog([](NativeHandle) { return answer; });
    const int expected[5] = {0, 7003, 7005, 7004, 0};
    for (answer = 1; answer <= 4; ++answer) {
        HostSettingsRecord r;
        r.code = DR_HOST_SETTINGS;
        r.window = screen->Handle();
        r.request = 7001;
        DisplayRequest(&r);
        Spin(10);
        const auto commands = Commands();
        if (expected[answer] == 0) {
            EXPECT_TRUE(commands.empty()) << answer;
        } else {
            ASSERT_EQ(commands.size(), 1u) << answer;
            EXPECT_TRUE(IsResult(commands[0], kHostSettingsCommand, expected[answer])) << answer;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Real pieces

namespace {

std::string MakePrivateDir() {
    std::string pattern = std::string(::testing::TempDir()) + "corvlinkXXXXXX";
    char* dir = ::mkdtemp(pattern.data());
    return dir != nullptr ? std::string(dir) : std::string();
}

// A child process that sends one packet to the path and ends; with a go pipe it waits for a byte
// on it first (so that the parent can record its id before).
pid_t SendFromChild(const std::string& path, std::uint32_t word, int goFd = -1) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (goFd >= 0) {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(goFd, &c, 1);
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    std::uint8_t packet[12] = {0x11, 0x01, 0, 0};
    for (int i = 0; i < 4; ++i) packet[4 + i] = static_cast<std::uint8_t>(word >> (8 * i));
    ::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::_exit(0);
}

}  // namespace

TEST(SocketPeersTest, OnlyTheAcceptedSenderIsHeard) {
    const std::string dir = MakePrivateDir();
    ASSERT_FALSE(dir.empty());
    auto peers = MakeSocketInstancePeers(dir);
    EXPECT_EQ(peers->OwnId(), static_cast<std::uint32_t>(::getpid()));
    std::vector<std::uint32_t> words;
    std::atomic<std::uint32_t> accepted{0};
    ASSERT_TRUE(peers->Open(
        [&](std::uint32_t m, std::uint32_t w, std::uint32_t) {
            if (m == pui::msgCommand) words.push_back(w);
        },
        [&](std::uint32_t sender) { return sender == accepted.load(); }));
    const std::string path = InstanceSocketPath(peers->OwnId(), dir);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A sender that the block does not record is dropped.
    const pid_t stranger = SendFromChild(path, 6004);
    ::waitpid(stranger, nullptr, 0);
    Spin(50);
    EXPECT_TRUE(words.empty());

    // The recorded one is heard.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = SendFromChild(path, 5006, go[0]);
    accepted = static_cast<std::uint32_t>(child);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    EXPECT_TRUE(SpinUntil([&] { return !words.empty(); }, 2000));
    ::waitpid(child, nullptr, 0);
    ::close(go[0]);
    ::close(go[1]);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0], 5006u);

    // Posting to an instance that does not exist fails.
    EXPECT_FALSE(peers->Post(999999, pui::msgCommand, kCommandPing, 0));
    EXPECT_FALSE(peers->Post(0, pui::msgCommand, kCommandPing, 0));
    EXPECT_TRUE(
        peers->Post(peers->OwnId(), pui::msgCommand, kCommandPing, 0));  // sent; not accepted
    Spin(30);
    EXPECT_EQ(words.size(), 1u);
    peers->Close();
    EXPECT_NE(::stat(path.c_str(), &st), 0);
    ::rmdir(dir.c_str());
}

TEST(NamedWaitEventTest, AutoResetAcrossHandles) {
    const std::string name = "CorvEventTest-" + std::to_string(::getpid());
    NamedWaitEvent made;
    ASSERT_TRUE(made.Create(name, true));
    NamedWaitEvent opened;
    ASSERT_TRUE(opened.Open(name));
    EXPECT_TRUE(opened.Wait(0));
    EXPECT_FALSE(made.Wait(0));  // consumed
    made.Set();
    made.Set();
    EXPECT_TRUE(opened.Wait(0));
    EXPECT_FALSE(opened.Wait(0));  // one signal, however often set
    made.Set();
    made.Reset();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(opened.Wait(60));
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count(),
              50);
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        made.Set();
    });
    EXPECT_TRUE(opened.Wait(2000));
    setter.join();
    made.Close();
    NamedWaitEvent gone;
    EXPECT_FALSE(gone.Open(name));
}

TEST(LaunchTest, BothProgramsStartFromArgumentVectors) {
    const std::string dir = MakePrivateDir();
    ASSERT_FALSE(dir.empty());
    const std::string program = dir + "/Quill with space";
    {
        std::ofstream s(program);
        s << "#!/bin/sh\nopen=$( [ -p /proc/$$/fd/3 ] && echo y || echo n )\n"
          << "echo \"$# $1 $2 $3 fd=$" << kHostPipeVariable << " pipe=$open\" > \"" << dir
          << "/second.out\"\n";
    }
    {
        std::ofstream s(dir + "/Lumari");
        s << "#!/bin/sh\nexec cat > \"" << dir << "/host.out\"\n";
    }
    ::chmod(program.c_str(), 0700);
    ::chmod((dir + "/Lumari").c_str(), 0700);

    auto peers = MakeSocketInstancePeers(dir);
    EXPECT_FALSE(peers->Launch("relative/Quill", false));
    ASSERT_TRUE(peers->Launch(program, true));
    auto read = [&](const std::string& name) {
        std::ifstream in(dir + "/" + name);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_TRUE(SpinUntil([&] { return !read("second.out").empty(); }, 3000));
    EXPECT_EQ(read("second.out"), "3 -n2 -ssystem.par -d fd=3 pipe=y\n");
    EXPECT_TRUE(peers->PostHost(1, kCommandFinished));
    EXPECT_FALSE(peers->PostHost(0, kCommandFinished));  // the host's window is not known
    EXPECT_TRUE(SpinUntil([&] { return read("host.out") == "5006\n"; }, 3000));
    peers->EndHost();
    Spin(50);
    for (const char* f : {"second.out", "host.out", "Lumari"}) ::unlink((dir + "/" + f).c_str());
    ::unlink(program.c_str());
    ::rmdir(dir.c_str());
}
