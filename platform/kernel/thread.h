// Threads with queued calls (APCs) and alertable waits, suspension, priorities.
// Every thread that can be alerted owns a queue and an eventfd; an alertable wait polls that
// fd together with the waited event and then runs the queued calls on the waiting thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class Event;

using ApcRoutine = void (*)(std::uintptr_t value);

// Per-thread state, created on first use for any thread (so every thread can be a target).
class ThreadState;
using ThreadRef = std::shared_ptr<ThreadState>;

ThreadRef CurrentThread();
std::uint32_t CurrentThreadId();  // kernel thread id
std::uint32_t ThreadIdOf(const ThreadRef& t);

// Queues a call to run on `target` at its next alertable wait. False when the thread has ended.
bool QueueApc(const ThreadRef& target, ApcRoutine routine, std::uintptr_t value);
bool QueueApc(const ThreadRef& target, std::function<void()> call);

enum class WaitResult { Signalled, Timeout, ApcRan, Failed };

// Waits on `event` (may be null) for at most `timeoutMs` (-1: no limit, 0: poll), alertably:
// queued calls of the calling thread run during the wait and end it with ApcRan (unless the
// event was already signalled).
WaitResult AlertableWait(Event* event, int timeoutMs);
// Alertable sleep: ends early with ApcRan when queued calls ran.
WaitResult AlertableSleep(int timeoutMs);
// Runs the queued calls of the calling thread now; returns how many ran.
int RunQueuedCalls();
// The descriptor that becomes readable when a call is queued to `t` (-1 for none), for an event
// loop that sleeps on it instead of polling; it is `t`'s own and stays open while `t` exists.
int CallQueueFd(const ThreadRef& t);
// For such a loop when the descriptor became readable: takes the wake-up (a readable descriptor
// whose calls already ran would keep waking the loop) and runs the queued calls.
int RunQueuedCallsOnWake();

// Starts a thread running `body`. The new thread's state exists when this returns.
ThreadRef StartThread(std::function<void()> body);
// Waits for the end of the thread (any thread, not only those started here).
void JoinThread(const ThreadRef& t);
void DetachThread(const ThreadRef& t);
bool IsThreadRunning(const ThreadRef& t);
// Stops another thread at its next cancellation point (pthread_cancel): a thread that never
// reaches one (a pure computing loop, a suspended thread until resumed) keeps running. Its
// stack unwinds, so destructors run. Last resort only.
bool TerminateThread(const ThreadRef& t);
// Suspension of another thread by signal (SIGRTMIN+6, reserved for this); counts nest like the
// Win32 calls. Return the previous count, or -1 on failure. SuspendThread returns once the
// target stands still. Suspending the calling thread itself blocks until another resumes it.
int SuspendThread(const ThreadRef& t);
int ResumeThread(const ThreadRef& t);
// Best effort; false when the system refuses.
bool SetThreadTimeCritical(const ThreadRef& t);
void YieldTimeSlice();
void SleepMs(int ms);

bool DebuggerAttached();

}  // namespace platform
