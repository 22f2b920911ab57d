// The core main: what the boot fiber runs, the core's main loop and the shutdown step.
//
// For now CoreMain only starts the main loop (yield, dispatch posted events, idle wait on the
// core wake event, heap validation after every 2 seconds of idle waiting) and ends the boot
// fiber. CoreShutdown stops the loop, tells the debug server to exit, releases the shell's
// semaphore and ends the core thread.
#pragma once

class semaphore;

int CoreMain(int argc, char** argv);
// Runs once on the core thread (later calls do nothing); `done` (may be null) is released
// before the core thread ends.
void CoreShutdown(semaphore* done);
bool CoreShuttingDown();
// Whether the main loop runs (started by CoreMain, stopped by CoreShutdown).
bool CoreMainLoopRunning();
