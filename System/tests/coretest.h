// Test harness for code that must run on the core thread.
//
// The first call starts the runtime once per test process: the heaps and the process entry (core
// thread, process manager, idle fiber, I/O thread), with a plain loop fiber in place of the
// program's CoreMain. The loop yields, and waits on the core wake event only while it is alone
// with the idle fiber, so test fibers that yield run at full speed.
//
//   TEST(Fibers, Something) {
//       coretest::RunOnCore([] {
//           EXPECT_TRUE(ProcessManager::IsCoreThread());
//           Yield();
//       });
//   }
//
// gtest assertions work inside the body (ASSERT_* returns from the body only). An exception
// that leaves the body is carried back and rethrown on the calling thread. Never leave a fiber
// that the body created waiting on something of the body's stack frame.
//
// Death tests: use EXPECT_EXIT with the "threadsafe" death-test style, so the child process
// starts its own runtime (the forked child of the default style has no core thread).
#pragma once
#include <functional>
#include <memory>

namespace coretest {

// Starts the runtime (once; later calls do nothing).
void StartRuntime();

// Runs `body` in a new fiber on the core thread and blocks until it has finished.
void RunOnCore(std::function<void()> body);

// A body started on the core thread without waiting for it.
class CoreJob {
public:
    virtual ~CoreJob() = default;
    // Blocks until the body has finished; rethrows its exception.
    virtual void Wait() = 0;
    virtual bool Done() const = 0;
};
std::unique_ptr<CoreJob> StartOnCore(std::function<void()> body);

// Runs `body` on a new thread (a registered `thread` of the process manager), waits for it and
// rethrows its exception.
void RunOnThread(std::function<void()> body);

}  // namespace coretest
