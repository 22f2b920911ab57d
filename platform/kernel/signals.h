// Hardware faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL) end in a fatal handler that runs on an
// alternate stack; no signal becomes a C++ exception.
#pragma once

namespace platform {

using FaultHandler = void (*)(int signal);

// Installs `handler` for the fault signals process-wide (null restores the defaults) and
// returns the previous one.
FaultHandler SetFaultHandler(FaultHandler handler);
// Gives the calling thread an alternate signal stack (once per thread).
void EnsureAltStack();
// Ignores Ctrl+C (SIGINT) for the process; other console events keep their default.
void IgnoreInterrupt();

// Shows a message box with no owner window. Without a display it writes to standard error.
void SystemMessageBox(const char* title, const char* text);

}  // namespace platform
