#include "Quill/shell.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "System/action.h"
#include "System/coremain.h"
#include "System/debug.h"
#include "System/processman.h"
#include "System/sysman.h"
#include "platform/kernel/thread.h"

namespace {

constexpr int kLoopWaitMs = 50;
constexpr int kCoreEndLimitMs = 5000;

std::atomic<bool> closeRequested{false};

void OnCloseSignal(int) { closeRequested.store(true); }

void InstallCloseSignals() {
    struct sigaction sa {};
    sa.sa_handler = &OnCloseSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

// A line "exit" on standard input closes the program; the end of the input does not.
void ReadStandardInput() {
    std::string line;
    char c;
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "exit") {
            RequestShellClose();
            return;
        }
        line.clear();
    }
}

}  // namespace

void RequestShellClose() { closeRequested.store(true); }

int RunShell(int argc, char** argv) {
    InstallCloseSignals();
    std::thread(&ReadStandardInput).detach();

    MainEntryForCv(argc, argv);

    // Calls that the core queues to this thread run in these waits.
    while (!closeRequested.load()) platform::AlertableWait(nullptr, kLoopWaitMs);

    Debug("Shell: closing.\n");
    semaphore done(0);
    ArgFnAction shutdown(FnRef(&CoreShutdown), 1, ActionArgs::List(acNone, acPointer));
    ActionCall(&shutdown, &done);
    done.wait();

    // Let the core thread finish ending before the process tears its statics down.
    for (int waited = 0; !CoreThreadEnded() && waited < kCoreEndLimitMs; waited += 5) platform::SleepMs(5);
    return 0;
}
