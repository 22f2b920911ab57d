#include "System/coremain.h"

#include <atomic>
#include <cstdint>

#include "System/debug.h"
#include "System/event.h"
#include "System/heap.h"
#include "System/processman.h"
#include "System/sysman.h"
#include "System/timer.h"

namespace {

constexpr std::uint64_t kHeapCheckIdleUs = 2000000;

bool shuttingDown = false;
bool stopLoop = false;
std::atomic<bool> loopRunning{false};

void CoreMainLoop() {
    loopRunning.store(true);
    std::uint64_t idleUs = 0;
    while (!stopLoop) {
        Yield();
        g_event_manager.Dispatch();
        const std::uint64_t before = timer_us_large_int();
        CoreWait();
        idleUs += timer_us_large_int() - before;
        if (idleUs >= kHeapCheckIdleUs) {
            idleUs = 0;
            heap::Check();
        }
    }
    loopRunning.store(false);
}

}  // namespace

int CoreMain(int /*argc*/, char** /*argv*/) {
    // The debug console is on until the debug settings exist.
    DebugSettings(true);
    Debug("CoreMain called.\n");
    Debug("CoreMain: not done yet: identity texts, command line, system.par, instrument, capture and log "
          "directories, color.par, debug window, controller firmware, heaps perm/con/cap, equipment, "
          "serial ports, mail settings, user interface, offline.par, real-time start, start-up script\n");
    new (processman.ProcessHeap()) fiber(&CoreMainLoop);
    // The boot fiber ends itself; the main loop goes on.
    ProcessManager::Current()->Kill();
    return 0;
}

void CoreShutdown(semaphore* done) {
    if (shuttingDown) return;
    shuttingDown = true;
    Debug("CoreShutdown called.\n");
    Debug("CoreShutdown: not done yet: capture, tip withdraw, Q control, host link, recipes, data contexts, "
          "illumination, colour tables, user interface, serial ports, current directories, system.par, "
          "debug settings\n");
    stopLoop = true;
    DebugSettings(false);
    CoreExit(0);
    if (done) done->release();
    ExitCoreThread();
}

bool CoreShuttingDown() { return shuttingDown; }

bool CoreMainLoopRunning() { return loopRunning.load(); }
