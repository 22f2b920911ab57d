// The data contexts and the context switcher, whose main loop runs for the life of the program.
//
// Only the plain data context exists yet: there is no real-time context and no switch into
// one (said once in the debug log by the first attempt).
#pragma once
#include <cstdint>
#include <memory>

#include "System/heap.h"

class Timer;

class DataContext : public HeapAllocated {
public:
    // Context ids; the names are those of the "Start context" item.
    enum ContextIds : std::int32_t {
        UNKNOWN = 0,
        TOP = 1,
        RTCON = 2,
        NOOL = 3,
        OL = 4,
        OL2 = 5,
        OL_CITS = 6,
        ECCON = 7,
        STSOL = 8,
        FOL = 9,
        ROL = 10,
        FOL2 = 11,
        FVOL = 12,
        SCPOL = 13,
        OLHIST = 14,
        OLTIP = 15,
        OLSEC = 16,
        OLLINE = 17,
        OLPSD = 18,
        OL1BIG = 19,
        OLPROF = 20,
    };
    static constexpr int kFlagWords = 22;
    // The family flag word of a context id (0 outside 0..21).
    static std::uint32_t FlagWord(std::int32_t id);

    explicit DataContext(std::int32_t id = UNKNOWN);
    virtual ~DataContext();
    DataContext(const DataContext&) = delete;
    DataContext& operator=(const DataContext&) = delete;

    // Leaves the context (its windows and devices are released); later calls do nothing.
    virtual void Leave();
    bool HasLeft() const { return left_ != 0; }

    // The user-interface flag: set when the user interface is up, cleared by the core shutdown;
    // the main loop polls for input while it is set.
    bool UiLoopEnabled() const { return uiLoop_ != 0; }
    void SetUiLoopEnabled(bool on) { uiLoop_ = on ? 1 : 0; }

    std::int32_t Id() const { return id_; }

    // Flag-word queries of a context id; a negative id asks about the current context (false
    // when there is none). Real time is bit 15, off-line bit 29, top level bit 30.
    static bool IsRealtime(std::int32_t id = -1);
    static bool IsOffline(std::int32_t id = -1);
    static bool IsTop(std::int32_t id = -1);

private:
    std::int32_t id_ = UNKNOWN;
    std::uint8_t uiLoop_ = 0;
    std::uint8_t left_ = 0;
};

// The current data context (null before the switcher makes the first one).
DataContext* GetDataContext();
// Makes the context current (not deleting the previous one); null allowed.
void SetDataContext(DataContext* context);

// Leaves the current data context, deletes it, and makes a new plain DataContext (in the "con"
// heap, or the default heap before that heap exists) current.
void ReplaceDataContext();

// The data-context switcher: made by the core main (main heap); makes the first, plain data
// context current when none is.
class ContextSwitcher : public HeapAllocated {
public:
    ContextSwitcher();
    ~ContextSwitcher();
    ContextSwitcher(const ContextSwitcher&) = delete;
    ContextSwitcher& operator=(const ContextSwitcher&) = delete;

    // The core's main loop, run in a fiber of its own: every pass yields, dispatches one posted
    // event, runs a user-interface step while the current context's user-interface flag is set,
    // and, when no other fiber is ready, waits on the core wake event; when a pass found nothing to do and its 2-second timer has expired it
    // validates all heaps and re-arms the timer. The first pass after the gui is set up sets the
    // current context's user-interface flag. Returns 0 after RequestStop.
    int MainLoop();

    // Asks for a switch to the context id on the main loop's next pass; a later request replaces
    // an earlier one, 0 cancels.
    void Request(std::int32_t id) { requested_ = id; }
    std::int32_t Pending() const { return requested_; }
    void RequestStop() { stop_ = true; }
    bool Running() const { return running_; }
    // Heap validations run so far.
    int HeapChecks() const { return heapChecks_; }

private:
    std::unique_ptr<Timer> timer_;
    bool stop_ = false;
    bool running_ = false;
    bool uiRaised_ = false;
    int heapChecks_ = 0;
    std::int32_t requested_ = 0;
};

// The switcher made by the core main (null before).
ContextSwitcher* GetContextSwitcher();
