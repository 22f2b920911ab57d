// Runs the built Lumari (with and without its display library) as a child process: commands go
// to its standard input (where the stand-in library reads the commands posted to its window),
// its console output is read from a pipe.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "System/sharedblock.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string UniqueName() {
    static int counter = 0;
    return "LumariTest-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

class Host {
public:
    // Starts `program` with LUMARIWIN_BLOCK_NAME set to `blockName`.
    Host(const std::string& program, const std::string& blockName) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        const std::string env = "LUMARIWIN_BLOCK_NAME=" + blockName;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
            char* const envp[] = {const_cast<char*>(env.c_str()), nullptr};
            ::execve(program.c_str(), argv, envp);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
    }
    ~Host() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (stdin_ >= 0) ::close(stdin_);
        if (stdout_ >= 0) ::close(stdout_);
    }
    bool Started() const { return pid_ > 0; }
    void Send(const std::string& command) {
        const std::string line = command + "\n";
        ASSERT_EQ(::write(stdin_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    // Reads output until it ends with `tail` (at most 3 s); everything read so far.
    const std::string& ReadUntil(const std::string& tail) {
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (!EndsWith(tail) && std::chrono::steady_clock::now() < end) {
            pollfd p{stdout_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buffer[512];
            const ssize_t n = ::read(stdout_, buffer, sizeof buffer);
            if (n <= 0) break;
            output_.append(buffer, static_cast<std::size_t>(n));
        }
        return output_;
    }
    // Waits for the end (at most `limit`); the wait status, or -1 when it did not end.
    int WaitEnd(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return status;
            }
            if (std::chrono::steady_clock::now() > end) return -1;
            std::this_thread::sleep_for(5ms);
        }
    }
    void Signal(int signalNumber) { ::kill(pid_, signalNumber); }

private:
    bool EndsWith(const std::string& tail) const {
        return output_.size() >= tail.size() &&
               output_.compare(output_.size() - tail.size(), tail.size(), tail) == 0;
    }

    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    bool ended_ = false;
    std::string output_;
};

const std::string kProgram = std::string(LUMARI_BIN_DIR) + "Lumari";
constexpr char kLoaded[] = "Lumariwin DLL loaded successfully\n";
constexpr char kShutdown[] = "Shutting down display application\n";

bool WaitUntil(const std::function<bool()>& pred) {
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(Lumari, WithoutItsLibraryItSaysSoAndWaitsForTheConsole) {
    // A copy of the program in a directory without the library.
    const fs::path dir = fs::temp_directory_path() / UniqueName();
    fs::create_directories(dir);
    const fs::path program = dir / "Lumari";
    fs::copy_file(kProgram, program);
    {
        Host host(program.string(), UniqueName());
        ASSERT_TRUE(host.Started());
        EXPECT_EQ(host.ReadUntil("DLL\n"), "Unable to load the Lumariwin DLL\n");
        host.Send("5007");    // no library, nobody hears it
        host.Signal(SIGINT);  // Ctrl+C is ignored
        EXPECT_EQ(host.WaitEnd(300ms), -1);
        host.Signal(SIGHUP);  // the console closes
        const int status = host.WaitEnd(3s);
        ASSERT_NE(status, -1);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP);
    }
    fs::remove_all(dir);
}

TEST(Lumari, ShowsTheDisplayTextAndEndsOnTheShutdownCommand) {
    const std::string name = UniqueName();
    SharedBlock block(name.c_str());
    ASSERT_TRUE(block.CreateAndReset());
    ASSERT_TRUE(block.SetDisplayText("Site 3 of 9: 12.5 nm"));

    Host host(kProgram, name);
    ASSERT_TRUE(host.Started());
    EXPECT_EQ(host.ReadUntil(kLoaded), kLoaded);
    // The library publishes its window in the block.
    ASSERT_TRUE(WaitUntil([&] { return block.DisplayWindow() != 0; }));

    host.Send("5006");
    host.Send("1234");  // other codes print nothing
    host.Send("5006");
    const std::string shown = std::string(kLoaded) + "Site 3 of 9: 12.5 nm\n";
    EXPECT_EQ(host.ReadUntil("Site 3 of 9: 12.5 nm\nSite 3 of 9: 12.5 nm\n"),
              shown + "Site 3 of 9: 12.5 nm\n");

    host.Send("5007");
    EXPECT_EQ(host.ReadUntil(kShutdown), shown + "Site 3 of 9: 12.5 nm\n" + kShutdown);
    const int status = host.WaitEnd(3s);
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);     // the library was released
    EXPECT_EQ(block.DisplayWindow(), 0u);  // the library stopped its window first
}

TEST(Lumari, BlockErrorsOfTheLibraryArePrinted) {
    // No block at all: open error.
    {
        Host host(kProgram, UniqueName());
        ASSERT_TRUE(host.Started());
        const std::string expected =
            std::string(kLoaded) + "Unable to open shared memory block\n\n";
        EXPECT_EQ(host.ReadUntil("block\n\n"), expected);
        host.Send("5006");  // no mapped block: nothing
        host.Send("5007");
        EXPECT_EQ(host.ReadUntil(kShutdown), expected + kShutdown);
        EXPECT_NE(host.WaitEnd(3s), -1);
    }
    // A block of the wrong size: view error.
    const std::string name = UniqueName();
    const std::string object = SharedBlockObjectName(name.c_str());
    const int fd = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 4096), 0);
    {
        Host host(kProgram, name);
        ASSERT_TRUE(host.Started());
        EXPECT_EQ(host.ReadUntil("block\n\n"),
                  std::string(kLoaded) + "Unable to map a view of the shared memory block\n\n");
    }
    ::close(fd);
    ::shm_unlink(object.c_str());
}

TEST(Lumari, CtrlBreakStopsTheDisplayBeforeTheEnd) {
    const std::string name = UniqueName();
    SharedBlock block(name.c_str());
    ASSERT_TRUE(block.CreateAndReset());
    Host host(kProgram, name);
    ASSERT_TRUE(host.Started());
    EXPECT_EQ(host.ReadUntil(kLoaded), kLoaded);
    ASSERT_TRUE(WaitUntil([&] { return block.DisplayWindow() != 0; }));
    host.Signal(SIGQUIT);
    const int status = host.WaitEnd(3s);
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT);
    EXPECT_EQ(block.DisplayWindow(), 0u);
}

}  // namespace
