// Started by the crash-dump tests: the core runtime with a known set of fibers and threads.
// Prints "MAP" and the 15 words of its process-manager record, "PID", "CORE" (the core thread's
// id), then "READY", and sleeps until it is killed (or gives up after a minute).
#include <cstdio>

#include "System/debserver.h"
#include "System/processman.h"
#include "System/sysman.h"
#include "System/tests/coretest.h"
#include "platform/kernel/thread.h"

#include <unistd.h>

namespace {

FiberSemaphore* gate = nullptr;

// Work after the wait keeps each routine's own frame on the stack (no tail call).
__attribute__((noinline)) void WaitingFiberMain() {
    gate->Wait();
    asm volatile("");
}

__attribute__((noinline)) void AbortableFiberMain() {
    processman.cur->setAbortable(true);
    gate->Wait();
    asm volatile("");
}

__attribute__((noinline)) void SleepingThreadMain() {
    for (;;) platform::SleepMs(1000);
}

}  // namespace

int main() {
    coretest::StartRuntime();
    coretest::RunOnCore([] {
        gate = new FiberSemaphore(0);
        new (processman.ProcessHeap()) fiber(&WaitingFiberMain);
        new (processman.ProcessHeap()) fiber(&AbortableFiberMain);
    });
    // Both fibers have reached their wait once the semaphore counts them.
    for (int i = 0; i < 5000; ++i) {
        int count = 0;
        coretest::RunOnCore([&] { count = gate->Count(); });
        if (count == -2) break;
        platform::SleepMs(1);
    }
    new (processman.ProcessHeap()) thread(&SleepingThreadMain);

    for (const DebugSink::Sent& s : DebugSink::Records()) {
        if (s.record.w[0] != Deb_ProcessMap) continue;
        std::printf("MAP");
        for (int i = 1; i < 16; ++i) std::printf(" %u", s.record.w[i]);
        std::printf("\n");
    }
    std::printf("PID %d\nCORE %u\nREADY\n", static_cast<int>(::getpid()),
                platform::ThreadIdOf(CoreThreadHandle()));
    std::fflush(stdout);
    for (int i = 0; i < 60; ++i) platform::SleepMs(1000);
    return 0;
}
