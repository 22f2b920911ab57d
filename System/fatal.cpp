#include "System/fatal.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "System/debserver.h"
#include "System/debug.h"
#include "platform/kernel/signals.h"
#include "platform/kernel/thread.h"

namespace {

constexpr const char* kBoxTitle = "Corvane Internal Error";
constexpr int kAbortBufferSize = 32768;

constinit std::atomic<const char*> fatalMessage{nullptr};
constinit std::atomic<bool> secondCallMark{false};
constinit std::atomic<bool> quietFlag{false};
std::atomic<std::thread::id> fatalThread{};

[[noreturn]] void EndProcess() {
    std::fflush(stdout);
    FlushDebugPipes();
    std::fflush(stderr);
    _exit(255);
}

[[noreturn]] void SleepForever() {
    for (;;) pause();
}

void SendTextRecord(DebRecordKind kind, const char* text) {
    if (text == nullptr) text = "";
    if (!CoreIsRunning()) {
        WriteConsolePipe(text);
        return;
    }
    DebRecord record;
    record.w[0] = kind;
    record.w[1] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(text));
    record.w[2] = static_cast<std::uint32_t>(std::strlen(text));
    DebugServerSend(&record, text);
}

void FaultSignalHandler(int /*signal*/) {
    platform::SystemMessageBox(kBoxTitle,
                               "An internal error occurred.\n"
                               "The program will now exit.\n");
    FatalExit("SEtranslator Fault");
}

}  // namespace

void sys_abort(const char* text) {
    if (text == nullptr) text = "";
    Debug("sys_abort called: %s\n", text);
    SendDumpRequest(text);
    throw SysAbortError(text);
}

void sys_abortv(const char* format, va_list args) {
    char buffer[kAbortBufferSize];
    buffer[0] = '\0';
    if (format != nullptr) std::vsnprintf(buffer, sizeof buffer, format, args);
    sys_abort(buffer);
}

void sys_abortf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    try {
        sys_abortv(format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
}

void sys_abortvQuiet(const char* format, va_list args) {
    quietFlag.store(true);
    sys_abortv(format, args);
}

void sys_abortfQuiet(const char* format, ...) {
    va_list args;
    va_start(args, format);
    try {
        sys_abortvQuiet(format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
}

std::string DoubleFatalText(const char* storedMessage) {
    std::string text = "Double";
    // A stored message shorter than the marker leaves nothing of it to keep.
    if (storedMessage != nullptr && std::strlen(storedMessage) > 6) text += storedMessage + 6;
    return text;
}

void FatalExit(const char* text) {
    const char* message = text != nullptr ? text : "Aborted";
    const char* stored = nullptr;
    if (!fatalMessage.compare_exchange_strong(stored, message)) {
        // Entered again while the first call ends the process: one extra dump at most.
        if (!secondCallMark.exchange(true)) {
            const std::string doubled = DoubleFatalText(stored);
            SendFatalDump(doubled.c_str());
        }
        // Re-entered on the thread that is ending the process (a fault on the fatal path):
        // nobody else will end it.
        if (fatalThread.load() == std::this_thread::get_id()) EndProcess();
        SleepForever();
    }
    fatalThread.store(std::this_thread::get_id());

    if (!quietFlag.load()) {
        // The server would end the process here; with no server, the process ends itself.
        SendFatalDump(message);
    } else if (*message != '\0') {
        std::fputs(message, stdout);
        std::fputs("\n", stdout);
        WriteConsolePipe("\n");
    }
    EndProcess();
}

void FatalExitQuiet(const char* text) {
    quietFlag.store(true);
    FatalExit(text != nullptr ? text : "");
}

void SendDumpRequest(const char* text) { SendTextRecord(Deb_Dump, text); }

void SendFatalDump(const char* text) { SendTextRecord(Deb_FatalDump, text); }

void FatalFromStandardException(const char* what, bool onThread) {
    if (what == nullptr) what = "";
    std::string box = "An internal error occurred:\n";
    if (onThread) {
        Debug("ERROR: in fiber::init_boot. Exception caught: %s\n", what);
        box += "     processman error\n";
    } else {
        Debug("error in fiber::init_boot. Exception caught: %s\n", what);
    }
    box += "     ";
    box += what;
    box += "\n\nThe program will now exit.\n";
    platform::SystemMessageBox(kBoxTitle, box.c_str());
    FatalExit(what);
}

void FatalFromUnknownException(bool onThread) {
    if (onThread) {
        Debug("ERROR: in fiber::init_boot: Default exception caught\n");
        platform::SystemMessageBox(kBoxTitle,
                                   "An internal error occurred:\n"
                                   "     processman error\n"
                                   "\n"
                                   "The program will now exit.\n");
        FatalExit("processman error");
    }
    Debug("ERROR: in fiber::init_boot. Default exception caught.\n");
    platform::SystemMessageBox(kBoxTitle,
                               "An internal error occurred.\n"
                               "The program will now exit.\n");
    FatalExit("ERROR: in fiber::init_boot. Default exception caught.");
}

void FatalUnhandled() {
    platform::SystemMessageBox(kBoxTitle,
                               "An internal error occurred.\n"
                               "The program will now exit.\n"
                               "Consider removing critical samples, tips, etc.\n");
    FatalExit("SEhandler: unhandled exception");
}

void InstallFatalFaultHandler() {
    if (platform::DebuggerAttached()) return;
    platform::EnsureAltStack();
    platform::SetFaultHandler(&FaultSignalHandler);
}
