// Lumari: the console host of the display window of automated runs. It loads the display-window
// library, prints the events the library reports and ends on the shutdown command.
//
// Console events: Ctrl+C (SIGINT) is ignored; Ctrl+Break (SIGQUIT) and closing the console
// (SIGHUP) stop the display and end the host by the signal's default action.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>

#include "System/sharedblock.h"
#include "platform/kernel/dynlib.h"

namespace {

using StatusCallback = void (*)(int status);
using DispInitThreadFn = SharedBlock* (*)(StatusCallback status);
using DispKillThreadFn = void (*)();

std::atomic<bool> running{true};
std::atomic<SharedBlock*> displayBlock{nullptr};
std::atomic<bool> initReturned{false};
std::unique_ptr<platform::DynamicLibrary> library;
DispInitThreadFn dispInitThread = nullptr;
DispKillThreadFn dispKillThread = nullptr;

void Print(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// Called by the library, possibly from its own thread.
void LumariStatus(int status) {
    switch (status) {
    case 5006:
        // The library's thread may report before its start-up call has handed us the block.
        for (int waited = 0; !initReturned.load() && waited < 2000; waited += 5) usleep(5000);
        if (SharedBlock* block = displayBlock.load(); block != nullptr && block->IsMapped()) {
            const std::string text = block->DisplayText() + "\n";
            Print(text.c_str());
        }
        break;
    case 5007:
        running.store(false);
        Print("Shutting down display application\n");
        break;
    case 6002: Print("Unable to open shared memory block\n\n"); break;
    case 6003: Print("Unable to map a view of the shared memory block\n\n"); break;
    default: break;
    }
}

// Stops the display and releases the library; true when a library was released.
bool StopDisplay() {
    displayBlock.store(nullptr);
    if (dispKillThread != nullptr) dispKillThread();
    dispInitThread = nullptr;
    dispKillThread = nullptr;
    const bool released = library != nullptr;
    library.reset();
    return released;
}

// Ctrl+Break or console close: stop the display, then leave the event to its default action.
[[noreturn]] void LumariCtrlHandler(int signalNumber) {
    StopDisplay();
    std::signal(signalNumber, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signalNumber);
    _exit(128 + signalNumber);
}

// The console events come through a signalfd that the main loop polls; -1 on failure.
int SetUpConsoleEvents() {
    bool ok = std::signal(SIGINT, SIG_IGN) != SIG_ERR;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGQUIT);
    sigaddset(&set, SIGHUP);
    // Blocked before any thread starts, so every thread leaves them to the signalfd.
    ok = pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0 && ok;
    const int fd = ::signalfd(-1, &set, SFD_CLOEXEC);
    if (!ok || fd < 0) Print("SetConsoleCtrlHandler failure\n");
    return fd;
}

void LoadDisplayLibrary() {
    const std::string path = platform::ResolveLibraryName("Lumariwin.dll");
    if (!path.empty()) library = platform::DynamicLibrary::Open(path);
    if (!library) {
        Print("Unable to load the Lumariwin DLL\n");
        return;
    }
    Print("Lumariwin DLL loaded successfully\n");
    dispInitThread = reinterpret_cast<DispInitThreadFn>(library->Symbol("DispInitThread"));
    if (dispInitThread == nullptr) Print("GetProcAddress failed loading DispInitThread\n");
    dispKillThread = reinterpret_cast<DispKillThreadFn>(library->Symbol("DispKillThread"));
    if (dispKillThread == nullptr) Print("GetProcAddress failed loading DispKillThread\n");
}

int LumariMain() {
    const int consoleEvents = SetUpConsoleEvents();
    LoadDisplayLibrary();
    if (dispInitThread != nullptr) displayBlock.store(dispInitThread(&LumariStatus));
    initReturned.store(true);

    while (running.load()) {
        if (consoleEvents < 0) {
            sleep(1);
            continue;
        }
        pollfd event{consoleEvents, POLLIN, 0};
        if (::poll(&event, 1, 1000) > 0) {
            signalfd_siginfo info;
            if (::read(consoleEvents, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                LumariCtrlHandler(static_cast<int>(info.ssi_signo));
            }
        }
    }
    return StopDisplay() ? 1 : 0;
}

}  // namespace

int main() { return LumariMain(); }
