#include "System/debugpipe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "System/debug.h"

namespace {

using namespace std::chrono_literals;

struct Record {
    DebugType type;
    std::string text;
    bool operator==(const Record&) const = default;
};

void PrintTo(const Record& r, std::ostream* os) {
    *os << "{" << r.type << ", \"" << r.text << "\"}";
}

// What reaches the debug log, from any thread.
class LogRecorder {
public:
    static void Clear() {
        std::lock_guard<std::mutex> l(m_);
        records_.clear();
    }
    // Waits until at least `n` records arrived (at most 3 s); returns them.
    static std::vector<Record> WaitFor(std::size_t n) {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait_for(l, 3s, [&] { return records_.size() >= n; });
        return records_;
    }
    static std::vector<Record> Now() {
        std::lock_guard<std::mutex> l(m_);
        return records_;
    }
    static int Hook(DebugType type, const char* format, va_list args) {
        char buffer[4096];
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        std::lock_guard<std::mutex> l(m_);
        records_.push_back({type, buffer});
        cv_.notify_all();
        return n;
    }

private:
    static inline std::mutex m_;
    static inline std::condition_variable cv_;
    static inline std::vector<Record> records_;
};

template <class Pred>
bool WaitUntil(Pred pred) {
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// True when the server closed the connection (a read sees the end).
bool ClosedByServer(int fd) {
    timeval tv{3, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char c;
    return ::recv(fd, &c, 1, 0) == 0;
}

std::string Esc(const std::string& name) { return std::string(1, kDebugPipeEscape) + name; }

class DebugPipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/debugpipe-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        DebugFilterInit();
        LogRecorder::Clear();
        SetDebugOutputHook(&LogRecorder::Hook);
    }
    void TearDown() override {
        StopDebugPipe();
        SetDebugOutputHook(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    void Start() { ASSERT_TRUE(StartDebugPipe(dir_)); }
    DebugPipeConnection Connect() {
        DebugPipeConnection c;
        EXPECT_TRUE(c.Connect(dir_));
        return c;
    }

    std::string dir_;
};

TEST_F(DebugPipeTest, PlainMessagesGoToTheLogUnderAlways) {
    Start();
    ASSERT_TRUE(DebugPipeSend("hello from a library", dir_));
    EXPECT_EQ(LogRecorder::WaitFor(1), (std::vector<Record>{{dtAlways, "hello from a library"}}));
}

TEST_F(DebugPipeTest, EscapeAndNameSelectTheCategoryOfLaterMessages) {
    Start();
    DebugPipeConnection c = Connect();
    const std::vector<std::string> sent = {
        "before",          Esc("stage"), "a",  // any case
        Esc("Never"),      "b",                // category 0 cannot be chosen
        Esc("NoSuchType"), "c",                // unknown names change nothing
        Esc("QCONTROL"),   "d",          Esc("6811"), "e", Esc("always"), "f",
    };
    for (const auto& m : sent) ASSERT_TRUE(c.Send(m));
    const std::vector<Record> expected = {
        {dtAlways, "before"}, {dtStage, "a"}, {dtStage, "b"},  {dtStage, "c"},
        {dtQControl, "d"},    {dt6811, "e"},  {dtAlways, "f"},
    };
    EXPECT_EQ(LogRecorder::WaitFor(expected.size()), expected);

    // Each client starts at Always.
    LogRecorder::Clear();
    ASSERT_TRUE(DebugPipeSend("other client", dir_));
    EXPECT_EQ(LogRecorder::WaitFor(1), (std::vector<Record>{{dtAlways, "other client"}}));
}

TEST_F(DebugPipeTest, MessagesAreNeverUsedAsFormats) {
    Start();
    const std::string text = "100% done: %s %d %n %08X %%";
    ASSERT_TRUE(DebugPipeSend(text, dir_));
    EXPECT_EQ(LogRecorder::WaitFor(1), (std::vector<Record>{{dtAlways, text}}));
}

TEST_F(DebugPipeTest, MessagesUpTo1024BytesPassLongerOnesEndTheConnection) {
    Start();
    DebugPipeConnection c = Connect();
    const std::string longest(kDebugPipeMaxMessage, 'x');
    ASSERT_TRUE(c.Send(longest));
    EXPECT_EQ(LogRecorder::WaitFor(1), (std::vector<Record>{{dtAlways, longest}}));

    EXPECT_FALSE(c.Send(longest + "y"));  // the client refuses it
    const std::string tooLong(kDebugPipeMaxMessage + 1, 'z');
    ASSERT_EQ(::send(c.Fd(), tooLong.data(), tooLong.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(tooLong.size()));
    EXPECT_TRUE(ClosedByServer(c.Fd()));
    EXPECT_EQ(LogRecorder::Now().size(), 1u);
}

TEST_F(DebugPipeTest, DirectoryAndSocketArePrivate) {
    const std::string dir = dir_ + "/run";
    ASSERT_TRUE(StartDebugPipe(dir));
    struct stat st;
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(DebugPipePath(dir).c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(DebugPipePath(dir), dir + "/cvDebugPipe");

    StopDebugPipe();
    EXPECT_NE(::lstat(DebugPipePath(dir).c_str(), &st), 0);  // removed at stop
}

TEST_F(DebugPipeTest, RefusesDirectoriesOthersCanReach) {
    const std::string open = dir_ + "/open";
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
    EXPECT_FALSE(DebugPipePrepareDirectory(open));

    const std::string link = dir_ + "/link";
    const std::string target = dir_ + "/target";
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_FALSE(DebugPipePrepareDirectory(link));
    EXPECT_TRUE(DebugPipePrepareDirectory(target));

    EXPECT_FALSE(StartDebugPipe(open));
    EXPECT_EQ(LogRecorder::Now(), (std::vector<Record>{{dtAlways, "\nNamedPipeHandler died"}}));
    EXPECT_FALSE(DebugPipeRunning());
}

TEST_F(DebugPipeTest, OnlyOurOwnUserIsServed) {
    EXPECT_TRUE(DebugPipePeerAllowed(::geteuid()));
    EXPECT_FALSE(DebugPipePeerAllowed(::geteuid() + 1));
    EXPECT_FALSE(DebugPipePeerAllowed(::geteuid() == 0 ? 65534 : 0));
}

TEST_F(DebugPipeTest, ClientsBeyondTheCapAreClosedAndLaterOnesServed) {
    Start();
    std::vector<DebugPipeConnection> clients;
    for (int i = 0; i < kDebugPipeMaxClients; ++i) clients.push_back(Connect());
    ASSERT_TRUE(WaitUntil([] { return DebugPipeClientCount() == kDebugPipeMaxClients; }));

    DebugPipeConnection extra = Connect();
    EXPECT_TRUE(ClosedByServer(extra.Fd()));

    clients.front().Close();
    ASSERT_TRUE(WaitUntil([] { return DebugPipeClientCount() == kDebugPipeMaxClients - 1; }));
    ASSERT_TRUE(DebugPipeSend("served again", dir_));
    EXPECT_EQ(LogRecorder::WaitFor(1), (std::vector<Record>{{dtAlways, "served again"}}));
}

TEST_F(DebugPipeTest, StopEndsConnectedClientsAndACleanRestartWorks) {
    Start();
    DebugPipeConnection c = Connect();
    ASSERT_TRUE(WaitUntil([] { return DebugPipeClientCount() == 1; }));
    StopDebugPipe();
    EXPECT_FALSE(DebugPipeRunning());
    EXPECT_EQ(DebugPipeClientCount(), 0);
    EXPECT_TRUE(ClosedByServer(c.Fd()));
    EXPECT_FALSE(DebugPipeSend("nobody listens", dir_));

    Start();
    ASSERT_TRUE(DebugPipeSend("back", dir_));
    EXPECT_EQ(LogRecorder::WaitFor(1), (std::vector<Record>{{dtAlways, "back"}}));
}

// A socket that a live process serves is left alone; one left behind by an ended process is
// replaced.
TEST_F(DebugPipeTest, LiveSocketIsKeptStaleSocketReplaced) {
    const std::string path = DebugPipePath(dir_);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const int other = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    ASSERT_EQ(::bind(other, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(other, 4), 0);

    EXPECT_FALSE(StartDebugPipe(dir_));
    EXPECT_EQ(LogRecorder::Now(), (std::vector<Record>{{dtAlways, "\nNamedPipeHandler died"}}));

    ::close(other);  // the socket file stays behind, stale
    LogRecorder::Clear();
    Start();
    ASSERT_TRUE(DebugPipeSend("replaced", dir_));
    EXPECT_EQ(LogRecorder::WaitFor(1), (std::vector<Record>{{dtAlways, "replaced"}}));
}

TEST(DebugPipeDefaults, DirectoryIsPerUser) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        EXPECT_EQ(DebugPipeDirectory(), runtime);
    } else {
        EXPECT_EQ(DebugPipeDirectory(), "/tmp/quill-" + std::to_string(::geteuid()));
    }
    EXPECT_EQ(DebugPipePath(), DebugPipeDirectory() + "/cvDebugPipe");
}

}  // namespace
