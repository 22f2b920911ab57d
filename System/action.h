// Actions: call objects that carry commands, call-backs and requests between fibers and threads.
// Mode 0 calls at once; modes 2 and 3 run the call in a new fiber on the core thread (2 also
// registers it as abortable); mode 1 becomes 2 or 3 at construction; mode 4 queues the call to a
// thread as a queued call.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "actionvalue.h"
#include "heap.h"

namespace platform {
class ThreadState;
class DynamicLibrary;
}

class Action : public HeapAllocated {
public:
    virtual ~Action() = default;
    virtual void Do(const std::byte* args, ActionValue& result);
};

// The target of mode 4: a thread that can take queued calls.
using ActionThread = std::shared_ptr<platform::ThreadState>;

class FnAction : public Action {
public:
    FnAction(FnRef fn, ActionArgs args);
    FnAction(FnRef fn, int mode, ActionArgs args);
    FnAction(FnRef fn, int mode, ActionThread target);
    FnAction(void* object, FnRef fn, ActionArgs args);
    FnAction(void* object, FnRef fn, int mode, ActionArgs args);
    FnAction(void* object, FnRef fn, int mode, ActionThread target);
    void Do(const std::byte* args, ActionValue& result) override;

    int Mode() const { return mode_; }
    std::int32_t ResultCode() const { return resultCode_; }
    std::int32_t Tag() const { return tag_; }
    void* Object() const { return object_; }
    const FnRef& Function() const { return fn_; }

protected:
    void ResolveMode();
    // The dispatch shared by the family: runs fn_ on object_ with n bytes of args in mode_.
    void Dispatch(const std::byte* args, std::size_t n, ActionValue& result);

    void* object_ = nullptr;
    FnRef fn_;
    ActionThread target_;
    std::int32_t tag_ = kActionTagNone;
    std::int32_t resultCode_ = acNone;
    int mode_ = 0;
};

class ArgFnAction : public FnAction {
public:
    ArgFnAction(FnRef fn, ActionArgs args);
    ArgFnAction(FnRef fn, int mode, ActionArgs args);
    ArgFnAction(FnRef fn, int mode, ActionThread target, ActionArgs args);
    ArgFnAction(void* object, FnRef fn, ActionArgs args);
    ArgFnAction(void* object, FnRef fn, int mode, ActionArgs args);
    ArgFnAction(void* object, FnRef fn, int mode, ActionThread target, ActionArgs args);
    void Do(const std::byte* args, ActionValue& result) override;
    // Do with a one-word block holding `word`.
    void Invoke(std::intptr_t word, ActionValue& result);
    std::size_t ArgBytes() const { return argBytes_; }

protected:
    std::size_t argBytes_ = 0;
};

// One address argument.
class OneArgFnAction : public ArgFnAction {
public:
    OneArgFnAction(FnRef fn, std::int32_t resultCode);
    OneArgFnAction(FnRef fn, int mode, std::int32_t resultCode);
    OneArgFnAction(void* object, FnRef fn, std::int32_t resultCode);
    OneArgFnAction(void* object, FnRef fn, int mode, std::int32_t resultCode);
};

// The object pointer comes as the first (address) slot of every call's block.
class FakeMembArgFnAction : public ArgFnAction {
public:
    FakeMembArgFnAction(FnRef fn, ActionArgs args);
    FakeMembArgFnAction(FnRef fn, int mode, ActionArgs args);
    void Do(const std::byte* args, ActionValue& result) override;
};

// Runs with one or two 32-bit words stored at construction instead of the caller's block.
class BoundArgFnAction : public ArgFnAction {
public:
    BoundArgFnAction(void* object, FnRef fn, int mode, ActionArgs args, std::uint32_t word1);
    BoundArgFnAction(void* object, FnRef fn, int mode, ActionArgs args, std::uint32_t word1, std::uint32_t word2);
    void Do(const std::byte* args, ActionValue& result) override;

private:
    std::uint32_t words_[2] = {0, 0};
};

class LogicalAndAction : public Action {
public:
    LogicalAndAction(Action* first, Action* second);
    ~LogicalAndAction() override;
    void Do(const std::byte* args, ActionValue& result) override;

private:
    Action* first_;
    Action* second_;
};

class LogicalOrAction : public Action {
public:
    LogicalOrAction(Action* first, Action* second);
    ~LogicalOrAction() override;
    void Do(const std::byte* args, ActionValue& result) override;

private:
    Action* first_;
    Action* second_;
};

// An ArgFnAction bound to a function exported by a library loaded by name ("X.dll" resolves
// to libX.so beside the program, by absolute path).
class Win32CFunction : public ArgFnAction {
public:
    Win32CFunction(const char* library, const char* entry, int mode, std::int32_t resultCode,
                   std::size_t argBytes, std::int32_t tag);
    ~Win32CFunction() override;
    bool IsLoaded() const;
    // The entry's address; the caller gives it its signature with SetTarget.
    void* EntryAddress() const { return entry_; }
    template <class R, class... A> void SetTarget(R (*)(A...)) {
        if (entry_) fn_ = FnRef(reinterpret_cast<R (*)(A...)>(entry_));
    }

private:
    std::unique_ptr<platform::DynamicLibrary> library_;
    void* entry_ = nullptr;
};
Win32CFunction* NewWin32CFunction(heap* h, const char* library, const char* entry, int mode,
                                  std::int32_t resultCode, std::size_t argBytes, std::int32_t tag);

// Runs an Action with arguments laid out by the slot rules and returns its result.
template <class... A> ActionValue ActionCall(Action* action, const A&... args) {
    ActionValue local;
    action_detail::Packed<A...> block(args...);
    action->Do(block.bytes, local);
    return local;
}
