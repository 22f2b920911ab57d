// Broken invariants and fatal errors.
// sys_abort logs the text, asks the debug server for a dump and throws a standard exception
// carrying the text; the program ends only when that exception reaches the top of a fiber or
// thread (FatalExit, exit code 255).
#pragma once
#include <cstdarg>
#include <stdexcept>
#include <string>

// The exception sys_abort throws; what() is the text.
class SysAbortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void sys_abort(const char* text);
[[noreturn]] void sys_abortf(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void sys_abortv(const char* format, va_list args);
[[noreturn]] void sys_abortfQuiet(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void sys_abortvQuiet(const char* format, va_list args);

[[noreturn]] void FatalExit(const char* text);
[[noreturn]] void FatalExitQuiet(const char* text);

void SendDumpRequest(const char* text);
void SendFatalDump(const char* text);

// The fatal boxes: a system message box titled "Corvane Internal Error", then FatalExit.
[[noreturn]] void FatalFromStandardException(const char* what, bool onThread);
[[noreturn]] void FatalFromUnknownException(bool onThread);

// The unhandled-exception end of the process: the box that asks to remove critical samples and
// tips, then FatalExit("SEhandler: unhandled exception").
[[noreturn]] void FatalUnhandled();

// Installs the handler that turns a hardware fault into the fatal path ("SEtranslator Fault");
// nothing when a debugger is attached, so that it sees the fault. Also gives the calling thread
// an alternate signal stack.
void InstallFatalFaultHandler();

// The text of the extra dump that a second fatal error sends: "Double" in place of the first
// six characters of the stored message ("Double" alone when the message is shorter).
std::string DoubleFatalText(const char* storedMessage);
