// Aborts. Subsystems that own hardware or long operations derive from AbortSyst and are asked,
// in construction order, whether an abort is acceptable and then to carry it out. Fibers that run
// abortable work register with the AbortManager; an executed abort queues a ThrowAbort into each
// of them, so every aborted fiber raises its own ExAbort the next time it runs and unwinds
// through the catch blocks that clean up.
//
// Callers stop the instrument with abortman.StartPause() followed by abortman.Execute(type),
// asking abortman.Available(type) first where a refusal must be reported. Everything here runs
// on the core thread.
#pragma once
#include <cstdint>

class fiber;

// Abort types.
enum AbortType : std::int32_t {
    abortNone = 0,
    abortRestart = 1,
    abortRecover = 2,
    abortSoft = 3,
    abortHard = 4,
};

// The exceptions thrown into aborted fibers (by value). Catch ExAbortStop for both stops, or
// ExAbort for every abort.
class ExAbort {
public:
    explicit ExAbort(std::int32_t type) : type_(type) {}
    std::int32_t Type() const { return type_; }

private:
    std::int32_t type_;
};

class ExAbortRestart : public ExAbort {
public:
    ExAbortRestart() : ExAbort(abortRestart) {}
};

class ExAbortRecover : public ExAbort {
public:
    ExAbortRecover() : ExAbort(abortRecover) {}
};

class ExAbortStop : public ExAbort {
protected:
    explicit ExAbortStop(std::int32_t type) : ExAbort(type) {}
};

class ExAbortSoft : public ExAbortStop {
public:
    ExAbortSoft() : ExAbortStop(abortSoft) {}
};

class ExAbortHard : public ExAbortStop {
public:
    ExAbortHard() : ExAbortStop(abortHard) {}
};

// A subsystem that takes part in aborts. Construction appends it to the global chain,
// destruction unlinks it. The base pauses nothing and accepts every abort.
class AbortSyst {
public:
    AbortSyst();
    virtual ~AbortSyst();
    AbortSyst(const AbortSyst&) = delete;
    AbortSyst& operator=(const AbortSyst&) = delete;

    // Bring the subsystem to a safe pause. May yield.
    virtual void Pause();
    // Whether the subsystem can take the abort type now; no side effects.
    virtual bool Available(int type);
    // Stop the hardware or operation for the type; false stops the whole abort. May yield.
    virtual bool Execute(int type);

    AbortSyst* Next() const { return next_; }

private:
    friend class AbortManager;
    AbortSyst* next_ = nullptr;
};

// One registered fiber (allocated in the "process" heap).
struct AbortableFiber {
    AbortableFiber* next = nullptr;
    fiber* proc = nullptr;
    std::int32_t count = 0;
};

class AbortManager {
public:
    constexpr AbortManager() = default;
    AbortManager(const AbortManager&) = delete;
    AbortManager& operator=(const AbortManager&) = delete;

    // Registration counts per fiber; the first registration sets the fiber's abortable flag,
    // the last unregistration clears it. Unregistering a fiber without an entry only clears a
    // stray abortable flag.
    void Register(fiber* f);
    void RegisterCurrent();
    void Unregister(fiber* f);
    void UnregisterCurrent();

    // True when the type (0 to 4) may be executed now: every system accepts it.
    bool Available(int type);
    // Runs the pause step (PauseSup) in a new fiber and returns when it is done.
    void StartPause();
    // Executes an abort: every system in chain order, then a ThrowAbort queued into every
    // abortable fiber. A refusal by a system (or an invalid type) stops it before any exception
    // is queued and returns false. Either way every suspension of the pause step is undone, so
    // an abort leaves no fiber hanging.
    bool Execute(int type);
    // The pause step: suspends every abortable fiber (except the creator, which goes on to
    // execute the abort), pauses every system, resumes the creator.
    void PauseSup(fiber* creator);

    // Inspection.
    AbortSyst* Chain() const { return chain_; }
    AbortableFiber* Entries() const { return list_; }
    // The fiber's registration count (0 without an entry).
    std::int32_t Registrations(const fiber* f) const;

private:
    friend class AbortSyst;
    struct Paused {
        Paused* next;
        fiber* proc;
    };
    AbortableFiber* Find(const fiber* f) const;
    bool TakePaused(fiber* f);
    void ResumePaused();

    AbortSyst* chain_ = nullptr;
    AbortableFiber* list_ = nullptr;
    Paused* paused_ = nullptr;  // fibers suspended by the pause step, not yet resumed
};

extern constinit AbortManager abortman;

// Queued into an aborted fiber: 0 does nothing, 1 to 4 throw ExAbortRestart, ExAbortRecover,
// ExAbortSoft, ExAbortHard; any other value is fatal.
void ThrowAbort(int type);
