// Process entry, the core thread and the boot handshake.
//
// main() runs ProcessEntry first: it prepares the process, starts the core thread (which
// initialises the process manager and waits for the boot fiber) and returns once the core
// thread runs. The shell then hands the command line over with MainEntryForCv, which creates
// the boot fiber on the core thread and returns at once; the boot fiber runs CoreMain.
#pragma once
#include <atomic>

#include "platform/kernel/thread.h"

void ProcessEntry();
void CoreThreadMain();
void MainEntryForCv(int argc, char** argv);
// What the boot fiber runs instead of CoreMain (tests start the runtime without the program).
using BootFunction = int (*)(int argc, char** argv);
void MainEntryForCvWith(BootFunction boot, int argc, char** argv);
// The program's CoreMain lives above the runtime; the program names it before ProcessEntry.
void SetCoreMain(BootFunction coreMain);
// Body of the boot fiber: CoreMain, then CoreExit with its result.
void BootFiberMain(int argc, char** argv);

// Closes the wake event (later CoreWake calls do nothing), sends the exit record to the debug
// server and clears CoreRunning.
void CoreExit(int code);
// The core's idle wait on the wake event, alertable: 1 ms while a busy-poll scope is open, else
// until the event is set or a queued call ran (a Timer falling due queues one). True when the
// event was signalled; false on time-out or when queued calls ran.
bool CoreWait();
// The time-out CoreWait uses now, in milliseconds: 1 while a busy-poll scope is open, else -1
// (no limit).
int CoreWaitMs();
// Wakes the core's idle wait; any thread.
void CoreWake();

// There is no console window to look for on this platform: always null.
void* GetConsoleHandle();

// Full path of the program file (set by ProcessEntry; empty before).
const char* ProgramPathText();
// Fatal "sysman error" for an empty path or one of 252 characters or more.
void CheckProgramPath(const char* path);

// The core thread (valid once ProcessEntry has run) and whether it has ended.
const platform::ThreadRef& CoreThreadHandle();
bool CoreThreadEnded();

// Any thread may store a fixed text here; the core stops with sys_abort of it when it next looks.
extern std::atomic<const char*> PendingAbortText;
// Set by the core thread while it waits for the boot fiber; cleared by MainEntryForCv.
extern std::atomic<bool> BootWait;
