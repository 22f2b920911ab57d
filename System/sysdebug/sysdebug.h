// The developer menu "System Debug" and what the developer tools share: the process-wide
// switches they set, the two layout items their dialogs are built with, and a redisplay of a
// dialog's value fields. The page is reached only by the global key Alt+`; each button closes it
// and runs one tool in a fiber of its own on the core thread.
#pragma once
#include <cstddef>
#include <string>

#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/window/layout.h"
#include "System/processman.h"
#include "System/timer.h"

class UI_OBJECT;

// Set by "Enhanced Features" once its access code was accepted; never cleared during the run.
extern bool EnhancedFeaturesOn;
// While true the meter screens skip their periodic update ("Meter Disable").
extern bool MeterUpdatesDisabled;
// Flipped by "&Super HeapCheck".
extern bool SuperHeapCheck;

// A stack item right of its earlier siblings, below those it overlaps.
class LeftStackLayout : public StackLayout {
public:
    LeftStackLayout(int width, int height, int flags = 0)
        : StackLayout(LP_LEFT, LP_BELOW_OVERLAPPING, width, height, flags) {}
};
// A stack item at the previous sibling's left, below those it overlaps.
class LeftTopStackLayout : public StackLayout {
public:
    LeftTopStackLayout(int width, int height, int flags = 0)
        : StackLayout(LP_SAME_LEFT, LP_BELOW_OVERLAPPING, width, height, flags) {}
};

// A dialog's refresh loop: every `seconds` (a deadline waited for by yielding) the refresh runs,
// until stopped. One loop at a time. The dialog starts it in a fiber of its own, which may not
// have run yet when the dialog closes: Close waits for a loop owed as for one running, so that
// no fiber is left to run on a deleted dialog.
class DialogRefreshLoop {
public:
    // A fiber that will run the loop was started.
    void Owe() { owed_ = true; }
    // That fiber runs now (Run says so itself).
    void Paid() { owed_ = false; }
    template <class F>
    void Run(double seconds, F refresh) {
        owed_ = false;
        if (running_ || closing_) return;
        running_ = true;
        stop_ = false;
        while (!stop_) {
            Deadline deadline;
            deadline.Set(seconds);
            while (!deadline.Expired() && !stop_) Yield();
            if (stop_) break;
            refresh();
        }
        running_ = false;
    }
    void Stop() { stop_ = true; }
    // The dialog going: stops the loop and yields until a running or owed loop has ended.
    void Close();
    bool Running() const { return running_; }

private:
    bool owed_ = false;
    bool running_ = false;
    bool stop_ = false;
    bool closing_ = false;
};

// What the tools reach in the program's core, bound at start-up; unbound, the entries say so.
struct SysDebugServices {
    // Writes system.par; false (after its own message) when that failed.
    bool (*saveSystemPar)() = nullptr;
    // The host directory of the debug server's log files.
    const char* (*logDirectory)() = nullptr;
};
void SetSysDebugServices(const SysDebugServices& services);
const SysDebugServices& GetSysDebugServices();
// SaveSystemPar through the services; a note when unbound.
void SaveSystemParNow();

// Every parameter control inside the window shows its parameter's value again.
void RedisplayValueFields(UI_OBJECT* window);

// The page: three columns of close-on-press buttons in one group box.
class SystemDebugDialog : public Dialog {
public:
    SystemDebugDialog();
};

// The global key's routine: a new page put up, the busy indication ended, the message erased.
void ShowSystemDebug();

// The menu's own small actions.
void ToggleSuperHeapCheck();
bool ToggleMeterDisable();
void ShowQuote();
// The line ShowQuote shows for that file content and pick: empty when the content has no line
// feed or the walk runs off its end; a line longer than 1023 bytes is cut.
std::string QuoteLine(const char* data, std::size_t size, unsigned pick);
void ReadMicroscopePar();
void ForceStageReinit();
void DadiDumpEntry();
void ShowIOMap();
