// The data contexts and the context switcher, whose main loop runs for the life of the program.
//
// The program is always in one data context (top level, real time, an off-line screen...). A
// switch is a request: the main loop notices it on its next pass, stops and deletes the old
// context, frees what it left in the context heap "con", builds the new one and starts it in a
// fiber of its own. The contexts are built by makers that the higher layers register per id, so
// this layer knows none of their classes.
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
    // The context's name ("UNKNOWN" ... "OLPROF"), null outside 0..20.
    static const char* Name(std::int32_t id);

    // The new context becomes the current one (the caller has deleted the previous one).
    explicit DataContext(std::int32_t id = UNKNOWN);
    virtual ~DataContext();
    DataContext(const DataContext&) = delete;
    DataContext& operator=(const DataContext&) = delete;

    // Enters the context; runs in a fiber of its own after a switch.
    virtual void Start();
    // Leaves the context before it is deleted (switch, equipment reload, shutdown).
    virtual void Stop();
    // The main loop's per-pass work: true when it did some.
    virtual bool Poll();
    virtual bool ServiceCapture();
    // The current file of the off-line file set has changed.
    virtual void OpenCurrentFile(int how);

    // Stop, unless it ran already (the shutdown stops the context before it deletes it).
    void StopOnce();
    bool Stopped() const { return stopped_ != 0; }

    std::int32_t Id() const { return id_; }
    // Set once Start has returned normally; the main loop runs the context's per-pass work only
    // then.
    bool IsActive() const { return active_ != 0; }
    void SetActive(bool on) { active_ = on ? 1 : 0; }

    // The user-interface flag of the program (it outlives context switches): set by the main
    // loop once the gui is up, cleared by the core shutdown; the gui steps only while it is set.
    static bool UiLoopEnabled() { return uiLoop_; }
    static void SetUiLoopEnabled(bool on) { uiLoop_ = on; }

    // Flag-word queries of a context id; a negative id asks about the current context (false
    // when there is none). Real time is bit 15, off-line bit 29, top level bit 30.
    static bool IsRealtime(std::int32_t id = -1);
    static bool IsOffline(std::int32_t id = -1);
    static bool IsTop(std::int32_t id = -1);

private:
    std::int32_t id_ = UNKNOWN;
    std::uint8_t active_ = 0;
    std::uint8_t stopped_ = 0;
    static inline bool uiLoop_ = false;
};

// Ids a data file may name as its start context: 4 to 20 except 6 and 17.
bool IsFileContextId(std::int32_t id);

// The current data context (null before the switcher makes the first one).
DataContext* GetDataContext();
// Makes the context current (not deleting the previous one); null allowed.
void SetDataContext(DataContext* context);
// The heap every context lives in: "con" once the core main made it, else the default heap.
heap* DataContextHeap();

// Stops the current data context, deletes it, and makes a new plain DataContext (id 0) in the
// context heap current, without a switch (equipment reload, shutdown).
void ReplaceDataContext();

// Builds the context of an id in the heap given; the constructor makes it current.
using ContextMaker = DataContext* (*)(heap* where, std::int32_t id);

// The data-context switcher: made by the core main (main heap).
class ContextSwitcher : public HeapAllocated {
public:
    // Makes the plain context (id 0) current when none is, and requests the top level.
    ContextSwitcher();
    ~ContextSwitcher();
    ContextSwitcher(const ContextSwitcher&) = delete;
    ContextSwitcher& operator=(const ContextSwitcher&) = delete;

    // The maker of an id's context (null: a plain context with that id, said once in the log).
    static void SetContextMaker(std::int32_t id, ContextMaker maker);
    // Run in each new context's fiber before its Start (the graphics layer resets its window
    // list there).
    static void SetStartPreparation(void (*prepare)());

    // The core's main loop, run in a fiber of its own. Each pass: a posted fatal text ends the
    // program; yield; a pending switch is made (unless a start is still running); while the
    // current context is active its capture work, its poll and one posted event, each ending
    // the pass when it worked; a gui step while the user-interface flag is set; and when nothing
    // was done, the 2-second heap check or, alone with the idle fiber, a wait on the core wake
    // event. The first pass after the gui is set up raises the user-interface flag. Returns 0
    // after RequestStop.
    int MainLoop();

    // Asks for a switch to the context id on the main loop's next pass; a later request replaces
    // an earlier one, 0 cancels.
    void Request(std::int32_t id) { requested_ = id; }
    std::int32_t Pending() const { return requested_; }
    // Acts on the pending request as the main loop does: id 6 is refused, ids outside 1..20 and
    // 17 build context 3; the new context starts in a fiber of its own (not waited for). While a
    // start runs the request stays pending.
    void Switch();
    // True while a new context's Start runs.
    bool Starting() const { return starting_ != 0; }

    void RequestStop() { stop_ = true; }
    bool Running() const { return running_; }
    // Heap validations run so far.
    int HeapChecks() const { return heapChecks_; }

private:
    static int StartContext();
    bool RunContextWork(bool* dispatched);

    std::unique_ptr<Timer> timer_;
    bool stop_ = false;
    bool running_ = false;
    bool uiRaised_ = false;
    int heapChecks_ = 0;
    int starting_ = 0;
    std::int32_t requested_ = 0;
};

// The switcher made by the core main (null before).
ContextSwitcher* GetContextSwitcher();
// Requests a switch through the switcher; false (logged) when there is none.
bool RequestContext(std::int32_t id);
