// Stand-in application shell until the window toolkit arrives: the process's first thread hands
// the command line to the core, then serves the calls queued to it until asked to close
// (SIGTERM, SIGHUP, or a line "exit" on standard input), shuts the core down and returns the
// exit code.
#pragma once

int RunShell(int argc, char** argv);
// Asks the shell loop to close; safe from any thread and from a signal handler.
void RequestShellClose();
