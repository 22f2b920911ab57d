#include "System/sysman.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "System/actionvalue.h"
#include "System/debserver.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/heap.h"
#include "System/processman.h"
#include "System/sysutil.h"
#include "System/timer.h"
#include "platform/kernel/dynlib.h"
#include "platform/kernel/signals.h"
#include "platform/kernel/sync.h"

std::atomic<const char*> PendingAbortText{nullptr};
std::atomic<bool> BootWait{false};

namespace {

constexpr const char* kSysmanError = "sysman error";

// Never destroyed: other threads may still wake the core while the process ends.
std::atomic<platform::Event*> coreWakeEvent{nullptr};
std::atomic<bool> wakeClosed{false};
platform::ThreadRef* coreThread = nullptr;
std::atomic<bool> coreEnded{false};
const char* programPath = "";

struct BootRecord {
    BootFunction boot;
};

void BootFiberWith(BootRecord record, int argc, char** argv) { CoreExit(record.boot(argc, argv)); }

void CoreThreadBody(platform::Semaphore* start) {
    start->Wait(-1);
    try {
        CoreThreadMain();
    } catch (const ExKillThread&) {
        // ExitCoreThread: the thread ends here.
    } catch (const std::exception& e) {
        FatalFromStandardException(e.what(), true);
    } catch (...) {
        FatalFromUnknownException(true);
    }
    coreEnded.store(true);
}

}  // namespace

void CheckProgramPath(const char* path) {
    const std::size_t length = path ? std::strlen(path) : 0;
    if (length == 0 || length >= 252) sys_abort(kSysmanError);
}

const char* ProgramPathText() { return programPath; }

void* GetConsoleHandle() { return nullptr; }

const platform::ThreadRef& CoreThreadHandle() {
    static const platform::ThreadRef none;
    return coreThread ? *coreThread : none;
}

bool CoreThreadEnded() { return coreEnded.load(); }

void ProcessEntry() {
    if (CoreIsRunning()) return;
    if (std::getenv("tz") && unsetenv("tz") != 0) sys_abort(kSysmanError);
    heap::Init();
    DebugFilterInit();

    const std::string path = platform::ProgramPath();
    CheckProgramPath(path.c_str());
    programPath = StrDup(path.c_str());

    platform::IgnoreInterrupt();
    if (!platform::DebuggerAttached()) InstallFatalFaultHandler();

    auto* wake = new platform::Event(false, false);
    if (wake->Fd() < 0) sys_abort(kSysmanError);
    coreWakeEvent.store(wake);

    // The core thread is created blocked, and let go once the debug server runs.
    auto* start = new platform::Semaphore(0);
    coreThread = new platform::ThreadRef(platform::StartThread([start] { CoreThreadBody(start); }));
    if (!*coreThread) sys_abort(kSysmanError);
    platform::DetachThread(*coreThread);

    // The main program runs beside its debug-message server; test programs of the runtime keep
    // the in-memory sink.
    if (DebugServerWanted()) {
        // Nothing above the entry catches its failure: it ends as an unhandled exception.
        try {
            StartDebugServer();
        } catch (const SysAbortError&) {
            FatalUnhandled();
        }
    } else {
        Debug("ProcessEntry: no debug-message server is started; its records stay in memory\n");
    }
    Debug("ProcessEntry: no console window, process handle or error mode on this platform\n");

    if (!start->Release()) sys_abort(kSysmanError);
    while (!CoreIsRunning()) platform::SleepMs(0);
}

void CoreThreadMain() {
    processman.initialize();
    // Nothing is sent while CoreRunning is clear; texts set later send all five.
    SendSystemIdentity();
    if (const char* text = PendingAbortText.load()) sys_abort(text);
    // Set before CoreRunning: MainEntryForCv may clear it as soon as CoreRunning is seen.
    BootWait.store(true);
    SetCoreRunning(true);
    while (BootWait.load()) {
        Yield();
        platform::SleepMs(0);
    }
    Yield();
    processman.cur->exit();
}

void MainEntryForCvWith(BootFunction boot, int argc, char** argv) {
    const action_detail::Packed<BootRecord, int, char**> args(BootRecord{boot}, argc, argv);
    new (processman.ProcessHeap()) fiber(nullptr, FnRef(&BootFiberWith), args.bytes, args.size);
    BootWait.store(false);
}

namespace {
BootFunction coreMainEntry = nullptr;

int NoCoreMain(int, char**) { sys_abort("sysman error"); }
}  // namespace

void SetCoreMain(BootFunction coreMain) { coreMainEntry = coreMain; }

void MainEntryForCv(int argc, char** argv) {
    MainEntryForCvWith(coreMainEntry ? coreMainEntry : &NoCoreMain, argc, argv);
}

void BootFiberMain(int argc, char** argv) {
    CoreExit((coreMainEntry ? coreMainEntry : &NoCoreMain)(argc, argv));
}

void CoreExit(int /*code*/) {
    if (wakeClosed.exchange(true)) return;
    DebRecord record;
    record.w[0] = Deb_Exit;
    DebugServerSend(&record, nullptr);
    SetCoreRunning(false);
}

// Idle, nothing but a wake, a queued call or a timer (which queues its call) brings work.
int CoreWaitMs() { return BusyPollActive() ? 1 : -1; }

bool CoreWait() {
    platform::Event* wake = coreWakeEvent.load();
    if (!wake) sys_abort(kSysmanError);
    const int ms = CoreWaitMs();
    Deadline limit;
    limit.Set(ms / 1000.0);
    for (;;) {
        switch (platform::AlertableWait(wake, ms)) {
        case platform::WaitResult::Signalled: return true;
        case platform::WaitResult::ApcRan: return false;
        case platform::WaitResult::Failed: sys_abort(kSysmanError);
        case platform::WaitResult::Timeout: break;
        }
        // A wait rounded to whole milliseconds may end a little early: wait out the rest.
        if (limit.Expired()) return false;
    }
}

void CoreWake() {
    if (wakeClosed.load()) return;
    platform::Event* wake = coreWakeEvent.load();
    if (!wake || !wake->Set()) sys_abort(kSysmanError);
}
