#include "platform/kernel/signals.h"

#include <signal.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace platform {

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t kAltStackSize = 64 * 1024;

std::atomic<FaultHandler> gHandler{nullptr};
std::mutex gInstallMutex;

void FaultTrampoline(int sig, siginfo_t*, void*) {
    FaultHandler h = gHandler.load();
    if (h) h(sig);
    // The handler came back: let the default action end the process when the fault repeats.
    signal(sig, SIG_DFL);
}

struct AltStack {
    void* mem = nullptr;
    ~AltStack() {
        if (!mem) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(mem, kAltStackSize);
    }
};
thread_local AltStack tAltStack;

}  // namespace

FaultHandler SetFaultHandler(FaultHandler handler) {
    std::lock_guard<std::mutex> l(gInstallMutex);
    FaultHandler previous = gHandler.exchange(handler);
    if (handler) EnsureAltStack();
    for (int sig : kFaultSignals) {
        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        if (handler) {
            sa.sa_sigaction = &FaultTrampoline;
            sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        } else {
            sa.sa_handler = SIG_DFL;
        }
        sigaction(sig, &sa, nullptr);
    }
    return previous;
}

void EnsureAltStack() {
    if (tAltStack.mem) return;
    void* mem =
        mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) return;
    stack_t st{};
    st.ss_sp = mem;
    st.ss_size = kAltStackSize;
    if (sigaltstack(&st, nullptr) != 0) {
        munmap(mem, kAltStackSize);
        return;
    }
    tAltStack.mem = mem;
}

void IgnoreInterrupt() { signal(SIGINT, SIG_IGN); }

void SystemMessageBox(const char* title, const char* text) {
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    std::fflush(stderr);
}

}  // namespace platform
