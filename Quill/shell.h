// The application shell on the process's first thread: the Qt application, the application
// object's start-up, its message loop and its shutdown hand-shake with the core. SIGTERM,
// SIGHUP and a line "exit" on standard input close the main frame, the program's normal close.
#pragma once

int RunShell(int argc, char** argv);
// Asks the shell to close its main frame; safe from any thread and from a signal handler.
void RequestShellClose();
