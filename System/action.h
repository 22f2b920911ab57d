// Actions: call objects that carry commands, call-backs and requests between fibers and threads.
// Mode 0 calls at once; modes 2 and 3 run the call in a new fiber on the core thread (2 also
// registers it as abortable) and give code -991 with the fiber's address; mode 1 becomes 2 (on
// the core thread inside an abortable fiber) or 3 at construction; mode 4 queues the call to a
// thread as a queued call and leaves the result alone. Modes 5 and 6 (thread and window
// messages) do not exist here: like any other mode they are fatal ("action error"). An action
// without a function gives code -991 with a null address in every mode and calls nothing.
//
// Argument blocks follow the slot rules of actionvalue.h; ActionCall packs them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "actionvalue.h"
#include "heap.h"

namespace platform {
class ThreadState;
class DynamicLibrary;
}  // namespace platform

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

    // The queued form of a call (mode 4): header and argument copy in one block from "default",
    // freed by the routine that runs it before the callee starts.
    struct Packet {
        void* object;
        FnRef fn;
        std::byte* args;  // just behind the header, or null with a count of 0
        std::uint32_t count;
    };
    static std::size_t PacketSize(std::size_t n) { return sizeof(Packet) + n; }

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
    // Do with a one-word block holding `word` (one 8-byte slot: an address or, in its low half,
    // a 32-bit word).
    void Invoke(std::intptr_t word, ActionValue& result);
    std::size_t ArgBytes() const { return argBytes_; }

protected:
    std::size_t argBytes_ = 0;
};

// One address argument (8 argument bytes, tag -1998).
class OneArgFnAction : public ArgFnAction {
public:
    OneArgFnAction(FnRef fn, std::int32_t resultCode);
    OneArgFnAction(FnRef fn, int mode, std::int32_t resultCode);
    OneArgFnAction(void* object, FnRef fn, std::int32_t resultCode);
    OneArgFnAction(void* object, FnRef fn, int mode, std::int32_t resultCode);
};

// The object pointer comes as the first (8-byte address) slot of every call's block; the
// descriptor counts the member function's own arguments behind it. Not for two threads at once:
// every call stores its object.
class FakeMembArgFnAction : public ArgFnAction {
public:
    FakeMembArgFnAction(FnRef fn, ActionArgs args);
    FakeMembArgFnAction(FnRef fn, int mode, ActionArgs args);
    void Do(const std::byte* args, ActionValue& result) override;
};

// Runs with one or two 32-bit words stored at construction instead of the caller's block (two
// words in a row also make one 64-bit slot, low word first).
class BoundArgFnAction : public ArgFnAction {
public:
    BoundArgFnAction(void* object, FnRef fn, int mode, ActionArgs args, std::uint32_t word1);
    BoundArgFnAction(void* object, FnRef fn, int mode, ActionArgs args, std::uint32_t word1,
                     std::uint32_t word2);
    void Do(const std::byte* args, ActionValue& result) override;

private:
    std::uint32_t words_[2] = {0, 0};
};

// Own both actions; the second runs only when the first does not decide the answer. The result
// is code -995 with 0 or 1. A missing action counts as one that leaves the result as it was.
class LogicalPairAction : public Action {
public:
    ~LogicalPairAction() override;  // the first action goes first
    void Do(const std::byte* args, ActionValue& result) override;

protected:
    // deciding: the first action's answer that decides alone (false for "and", true for "or").
    LogicalPairAction(Action* first, Action* second, bool deciding);

private:
    std::unique_ptr<Action> first_;
    std::unique_ptr<Action> second_;
    bool deciding_;
};

class LogicalAndAction : public LogicalPairAction {
public:
    LogicalAndAction(Action* first, Action* second) : LogicalPairAction(first, second, false) {}
};

class LogicalOrAction : public LogicalPairAction {
public:
    LogicalOrAction(Action* first, Action* second) : LogicalPairAction(first, second, true) {}
};

// An ArgFnAction bound to a function exported by a library loaded by name ("X.dll" resolves
// to libX.so beside the program, an absolute "/dir/libX.so" is taken as it is; never through the
// search path or the current directory). Failures write "failed to load dll: <name>" or
// "GetProcAddress failed: <entry>" to the debug log and leave the object not loaded.
//
// The entry's signature is not in the library: until SetTarget gives it, the loaded entry calls
// nothing (a null target). NewWin32CFunctionOf<Signature> does both at once.
class Win32CFunction : public ArgFnAction {
public:
    Win32CFunction(const char* library, const char* entry, int mode, std::int32_t resultCode,
                   std::size_t argBytes, std::int32_t tag);
    ~Win32CFunction() override;
    // Both the library and the entry were found.
    bool IsLoaded() const;
    void* EntryAddress() const { return entry_; }
    // Gives the entry its signature; the argument only carries the type (null is fine).
    template <class R, class... A>
    void SetTarget(R (*)(A...)) {
        if (entry_) fn_ = FnRef(reinterpret_cast<R (*)(A...)>(entry_));
    }

private:
    std::unique_ptr<platform::DynamicLibrary> library_;
    void* entry_ = nullptr;
};
// A new Win32CFunction in `h` ("default" when null), or null (nothing left behind) when it did
// not load.
Win32CFunction* NewWin32CFunction(heap* h, const char* library, const char* entry, int mode,
                                  std::int32_t resultCode, std::size_t argBytes, std::int32_t tag);
// The same with the entry's signature, e.g. NewWin32CFunctionOf<int(int, double)>(...): the
// argument byte count comes from the signature.
template <class Signature>
Win32CFunction* NewWin32CFunctionOf(heap* h, const char* library, const char* entry, int mode,
                                    std::int32_t resultCode, std::int32_t tag) {
    const std::size_t bytes = FnRef(static_cast<Signature*>(nullptr)).ArgBytes();
    Win32CFunction* f = NewWin32CFunction(h, library, entry, mode, resultCode, bytes, tag);
    if (f) f->SetTarget(static_cast<Signature*>(nullptr));
    return f;
}

// Runs an Action with arguments laid out by the slot rules and returns its result. Arguments
// are taken by value, so arrays (string literals) pass as addresses.
template <class... A>
ActionValue ActionCall(Action* action, A... args) {
    ActionValue local;
    action_detail::Packed<A...> block(args...);
    action->Do(block.bytes, local);
    return local;
}
