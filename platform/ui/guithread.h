// The GUI thread: the process's first thread, where the Qt application object lives and its event
// loop runs. Every native window belongs to it; other threads reach it through these calls.
#pragma once
#include <functional>

namespace platform::ui {

// A Qt application object exists (windows, fonts and printing need one).
bool GuiAvailable();
// Windows reach an operator: a GUI application on a window system, not on Qt's offscreen or
// minimal platform (test and headless runs).
bool DisplayAttached();
// The calling thread is the GUI thread.
bool OnGuiThread();
// Runs `call` on the GUI thread and waits until it has run; on the GUI thread itself it runs at
// once. False, with nothing run, when there is no application object. The GUI thread must be
// running its event loop (or be the caller).
bool RunOnGuiThread(const std::function<void()>& call);
// Queues `call` to run on the GUI thread later (also when called there); false without an
// application object.
bool PostToGuiThread(std::function<void()> call);
// Runs the GUI thread's pending events (GUI thread only; tests and modal helpers).
void ProcessGuiEvents();

// Watches a file descriptor for input on the GUI thread: `onReadable` runs there each time the
// descriptor has data. GUI thread only. Returns an id for UnwatchFd, 0 on failure.
int WatchFd(int fd, std::function<void()> onReadable);
void UnwatchFd(int id);

// A repeating timer on the GUI thread; GUI thread only. Returns an id for StopTimer, 0 on failure.
int StartTimer(int periodMs, std::function<void()> onTick);
void StopTimer(int id);

}  // namespace platform::ui
