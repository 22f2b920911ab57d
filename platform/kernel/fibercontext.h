// Machine-level fibers: a stack and a saved register set, switched explicitly.
// Stand-in for the operating system fibers the core runtime was designed on.
#pragma once
#include <cstddef>

namespace platform {

class FiberContext {
public:
    using Entry = void (*)(void* arg);
    static constexpr std::size_t kDefaultStackSize = 256 * 1024;

    // Wraps the calling thread's own stack, so that it can be switched away from and back to.
    // The caller owns the result (delete it once nothing will switch back to it).
    static FiberContext* ConvertCurrentThread();

    // A new fiber with its own mmap'd stack (guard page below). The entry must never return:
    // it ends by switching away for good.
    FiberContext(Entry entry, void* arg, std::size_t stackSize = kDefaultStackSize);
    ~FiberContext();  // frees the stack; the fiber must not be running
    FiberContext(const FiberContext&) = delete;
    FiberContext& operator=(const FiberContext&) = delete;

    // Saves the running context into `from` and resumes `to`. Returns when something switches
    // back to `from`. Switching to oneself does nothing.
    static void Switch(FiberContext* from, FiberContext* to);

    // Stack bounds (null for a converted thread).
    void* StackLow() const;
    void* StackHigh() const;

private:
    friend struct FiberAccess;
    FiberContext() = default;
    struct Impl;
    Impl* impl_ = nullptr;
};

}  // namespace platform
