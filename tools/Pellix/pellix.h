// The exports of the monitor library (libPellix.so), by name: a captioned, always-on-top window
// of up to ten lines that keeps live readings visible over every other window. The window
// belongs to a thread of the library's own; the setters only store and ask for a repaint, so
// any thread may call them, with or without a window.
#pragma once

#define PELLIX_EXPORT __attribute__((visibility("default")))

extern "C" {

// Clears the values of the first `lines` lines (at most 10), sets the title to "Monitor",
// starts the window thread and waits until the window exists. Writes "PELLIX: InitThread -
// window handle %x" to the standard output and answers the window's 32-bit id; 0 when there
// is no window system. With a window already up it answers that window's id.
PELLIX_EXPORT int MonitorInitThread(int lines);
// Ends the window and its thread and answers 1; 0 when there is no window.
PELLIX_EXPORT int MonitorKillThread();
// Hide the window, or show it without activating it; 1 when it was visible before, 0 when not
// or when there is no window.
PELLIX_EXPORT int HideMonitor();
PELLIX_EXPORT int ShowMonitor();

// Lines 0..9; other lines store nothing but still repaint. Texts keep 19 characters; a null
// label or units counts as empty; a null or empty free text clears it.
PELLIX_EXPORT void SetValue(double value, int line);
PELLIX_EXPORT void SetLabel(const char* text, int line);
PELLIX_EXPORT void SetUnits(const char* text, int line);
PELLIX_EXPORT void SetString(const char* text, int line);
// The caption changes at the next paint.
PELLIX_EXPORT void SetTitle(const char* text);

// 0.0 outside 0..9.
PELLIX_EXPORT double GetValue(int line);
// The line's free text, null outside 0..9; valid until the next GetString of that line.
PELLIX_EXPORT const char* GetString(int line);
}
