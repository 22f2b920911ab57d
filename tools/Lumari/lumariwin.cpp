// Our stand-in for the display-window library that Lumari hosts. It has no window: it opens the
// shared block, publishes a window id in the block's display-window word, and forwards the
// commands posted to its "window" to the host's status call-back. Commands arrive as decimal
// numbers, one a line, on the host's standard input.
//
// LUMARIWIN_BLOCK_NAME, when set, names the block in place of "CorvMMFStruct" (tests run beside
// a live system).
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

#include "System/sharedblock.h"

namespace {

using StatusCallback = void (*)(int status);

struct Display {
    std::unique_ptr<SharedBlock> block;
    std::thread thread;
    int stopFd = -1;
};

std::mutex displayMutex;
std::unique_ptr<Display> display;

// Runs the commands posted to the window until stopped or the input ends.
void DisplayThread(StatusCallback status, int stopFd) {
    std::string line;
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        if (fds[0].revents == 0) continue;
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // No more commands: wait for the stop alone.
            pollfd stop{stopFd, POLLIN, 0};
            while (::poll(&stop, 1, -1) < 0 && errno == EINTR) {}
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                line += buffer[i];
                continue;
            }
            char* end = nullptr;
            const long code = std::strtol(line.c_str(), &end, 10);
            if (end != line.c_str() && status != nullptr) status(static_cast<int>(code));
            line.clear();
        }
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) SharedBlock* DispInitThread(
    StatusCallback status) {
    std::lock_guard<std::mutex> lock(displayMutex);
    if (display) return display->block.get();
    auto d = std::make_unique<Display>();
    const char* name = std::getenv("LUMARIWIN_BLOCK_NAME");
    d->block =
        std::make_unique<SharedBlock>(name != nullptr && name[0] != '\0' ? name : kCorvMMFName);
    if (d->block->Open(kCorvMMFName)) {
        // The window id: the process id stands for the window.
        d->block->SetDisplayWindow(static_cast<std::uint32_t>(::getpid()));
    } else if (status != nullptr) {
        if (d->block->ErrorCode() == 2) status(6002);
        if (d->block->ErrorCode() == 3) status(6003);
    }
    d->stopFd = ::eventfd(0, EFD_CLOEXEC);
    if (d->stopFd >= 0) {
        const int stopFd = d->stopFd;
        d->thread = std::thread([status, stopFd] { DisplayThread(status, stopFd); });
    }
    display = std::move(d);
    return display->block.get();
}

extern "C" __attribute__((visibility("default"))) void DispKillThread() {
    std::lock_guard<std::mutex> lock(displayMutex);
    if (!display) return;
    if (display->stopFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(display->stopFd, &one, sizeof one);
    }
    if (display->thread.joinable()) display->thread.join();
    if (display->stopFd >= 0) ::close(display->stopFd);
    // The window is gone: its id leaves the block.
    if (display->block->IsMapped()) display->block->SetDisplayWindow(0);
    display.reset();
}
