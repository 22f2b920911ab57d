#include "action.h"

#include <algorithm>
#include <new>

#include "abort.h"
#include "debug.h"
#include "fatal.h"
#include "platform/kernel/dynlib.h"
#include "platform/kernel/thread.h"
#include "processman.h"

namespace {

[[noreturn]] void ActionError() { sys_abort("action error"); }

void* Adjusted(void* object, const FnRef& fn) {
    return object ? static_cast<std::byte*>(object) + fn.Adjustment() : nullptr;
}

void FreePacket(void* packet) { HeapFree(packet); }

// Runs a queued call on its target thread: the arguments are copied and the packet freed before
// the callee starts; nothing is stored.
void ActionApcRoutine(std::uintptr_t value) {
    auto* packet = reinterpret_cast<FnAction::Packet*>(value);
    void* object = packet->object;
    const FnRef fn = packet->fn;
    CallWithArgs(packet, &FreePacket, object, fn, packet->args, packet->count, nullptr, 0);
    if (fn.IsNull()) HeapFree(packet);  // CallWithArgs did nothing, not even the pre-call
}

}  // namespace

void Action::Do(const std::byte*, ActionValue&) {}

// ---------------------------------------------------------------------------------------------
// FnAction

FnAction::FnAction(FnRef fn, ActionArgs args)
    : fn_(fn), tag_(args.tag), resultCode_(args.resultCode), mode_(0) {
    ResolveMode();
}

FnAction::FnAction(FnRef fn, int mode, ActionArgs args)
    : fn_(fn), tag_(args.tag), resultCode_(args.resultCode), mode_(mode) {
    ResolveMode();
}

FnAction::FnAction(FnRef fn, int mode, ActionThread target)
    : fn_(fn), target_(std::move(target)), tag_(kActionTagNone), resultCode_(acNone), mode_(mode) {
    ResolveMode();
}

FnAction::FnAction(void* object, FnRef fn, ActionArgs args)
    : object_(Adjusted(object, fn)),
      fn_(fn),
      tag_(args.tag),
      resultCode_(args.resultCode),
      mode_(0) {
    ResolveMode();
}

FnAction::FnAction(void* object, FnRef fn, int mode, ActionArgs args)
    : object_(Adjusted(object, fn)),
      fn_(fn),
      tag_(args.tag),
      resultCode_(args.resultCode),
      mode_(mode) {
    ResolveMode();
}

FnAction::FnAction(void* object, FnRef fn, int mode, ActionThread target)
    : object_(Adjusted(object, fn)),
      fn_(fn),
      target_(std::move(target)),
      tag_(kActionTagNone),
      resultCode_(acNone),
      mode_(mode) {
    ResolveMode();
}

void FnAction::ResolveMode() {
    if (mode_ == 1) {
        fiber* cur = ProcessManager::IsCoreThread() ? ProcessManager::Current() : nullptr;
        mode_ = cur && cur->isAbortable() ? 2 : 3;
    } else if (mode_ == 5 || mode_ == 6) {
        // Messages that no thread or window handles: refused where they are made.
        ActionError();
    }
}

void FnAction::Do(const std::byte* args, ActionValue& result) { Dispatch(args, 0, result); }

void FnAction::Dispatch(const std::byte* args, std::size_t n, ActionValue& result) {
    if (fn_.IsNull()) {
        result.SetType(acPointer);
        result.SetPointer(nullptr);
        return;
    }
    switch (mode_) {
    case 0:
        result.SetType(resultCode_);
        CallWithArgs(nullptr, nullptr, object_, fn_, args, n, result.Storage(), result.Size());
        return;
    case 1:
    case 2:
    case 3: {
        result.SetType(acPointer);
        fiber* f = new (processman.ProcessHeap()) fiber(object_, fn_, args, n);
        result.SetPointer(f);
        if (mode_ == 2) abortman.Register(f);
        return;
    }
    case 4: {
        if (!target_) ActionError();
        void* block = HeapNew(PacketSize(n), nullptr);
        auto* packet = new (block) Packet{object_, fn_, nullptr, static_cast<std::uint32_t>(n)};
        if (n) {
            packet->args = static_cast<std::byte*>(block) + sizeof(Packet);
            std::memcpy(packet->args, args, n);
        }
        if (!platform::QueueApc(target_, &ActionApcRoutine,
                                reinterpret_cast<std::uintptr_t>(packet))) {
            HeapFree(block);
            ActionError();
        }
        return;
    }
    default: ActionError();
    }
}

// ---------------------------------------------------------------------------------------------
// ArgFnAction and its kin

ArgFnAction::ArgFnAction(FnRef fn, ActionArgs args)
    : FnAction(fn, args), argBytes_(static_cast<std::size_t>(args.byteCount)) {}
ArgFnAction::ArgFnAction(FnRef fn, int mode, ActionArgs args)
    : FnAction(fn, mode, args), argBytes_(static_cast<std::size_t>(args.byteCount)) {}
ArgFnAction::ArgFnAction(FnRef fn, int mode, ActionThread target, ActionArgs args)
    : FnAction(fn, mode, std::move(target)), argBytes_(static_cast<std::size_t>(args.byteCount)) {}
ArgFnAction::ArgFnAction(void* object, FnRef fn, ActionArgs args)
    : FnAction(object, fn, args), argBytes_(static_cast<std::size_t>(args.byteCount)) {}
ArgFnAction::ArgFnAction(void* object, FnRef fn, int mode, ActionArgs args)
    : FnAction(object, fn, mode, args), argBytes_(static_cast<std::size_t>(args.byteCount)) {}
ArgFnAction::ArgFnAction(void* object, FnRef fn, int mode, ActionThread target, ActionArgs args)
    : FnAction(object, fn, mode, std::move(target)),
      argBytes_(static_cast<std::size_t>(args.byteCount)) {}

void ArgFnAction::Do(const std::byte* args, ActionValue& result) {
    Dispatch(args, argBytes_, result);
}

void ArgFnAction::Invoke(std::intptr_t word, ActionValue& result) {
    std::byte block[8];
    const std::int64_t w = word;
    std::memcpy(block, &w, sizeof block);
    Dispatch(block, std::min(argBytes_, sizeof block), result);
}

namespace {
ActionArgs OneAddress(std::int32_t resultCode) { return ActionArgs::List(resultCode, acPointer); }
}  // namespace

OneArgFnAction::OneArgFnAction(FnRef fn, std::int32_t resultCode)
    : ArgFnAction(fn, OneAddress(resultCode)) {}
OneArgFnAction::OneArgFnAction(FnRef fn, int mode, std::int32_t resultCode)
    : ArgFnAction(fn, mode, OneAddress(resultCode)) {}
OneArgFnAction::OneArgFnAction(void* object, FnRef fn, std::int32_t resultCode)
    : ArgFnAction(object, fn, OneAddress(resultCode)) {}
OneArgFnAction::OneArgFnAction(void* object, FnRef fn, int mode, std::int32_t resultCode)
    : ArgFnAction(object, fn, mode, OneAddress(resultCode)) {}

FakeMembArgFnAction::FakeMembArgFnAction(FnRef fn, ActionArgs args) : ArgFnAction(fn, args) {}
FakeMembArgFnAction::FakeMembArgFnAction(FnRef fn, int mode, ActionArgs args)
    : ArgFnAction(fn, mode, args) {}

void FakeMembArgFnAction::Do(const std::byte* args, ActionValue& result) {
    void* object;
    std::memcpy(&object, args, sizeof object);
    object_ = Adjusted(object, fn_);
    Dispatch(args + sizeof object, argBytes_, result);
}

BoundArgFnAction::BoundArgFnAction(void* object, FnRef fn, int mode, ActionArgs args,
                                   std::uint32_t word1)
    : ArgFnAction(object, fn, mode, args), words_{word1, 0} {}
BoundArgFnAction::BoundArgFnAction(void* object, FnRef fn, int mode, ActionArgs args,
                                   std::uint32_t word1, std::uint32_t word2)
    : ArgFnAction(object, fn, mode, args), words_{word1, word2} {}

void BoundArgFnAction::Do(const std::byte*, ActionValue& result) {
    std::byte block[sizeof words_];
    std::memcpy(block, words_, sizeof block);
    Dispatch(block, std::min(argBytes_, sizeof block), result);
}

// ---------------------------------------------------------------------------------------------
// Logical actions

LogicalPairAction::LogicalPairAction(Action* first, Action* second, bool deciding)
    : first_(first), second_(second), deciding_(deciding) {}

LogicalPairAction::~LogicalPairAction() {
    first_.reset();
    second_.reset();
}

void LogicalPairAction::Do(const std::byte* args, ActionValue& result) {
    if (first_) first_->Do(args, result);
    bool t = result.AsBool();
    if (t != deciding_ && second_) {
        second_->Do(args, result);
        t = result.AsBool();
    }
    result.SetType(acInt);
    result.SetInt(t ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Library functions

Win32CFunction::Win32CFunction(const char* library, const char* entry, int mode,
                               std::int32_t resultCode, std::size_t argBytes, std::int32_t tag)
    : ArgFnAction(FnRef(), mode, ActionArgs{resultCode, static_cast<std::int32_t>(argBytes), tag}) {
    if (!library) library = "";
    if (!entry) entry = "";
    const std::string path = platform::ResolveLibraryName(library);
    if (!path.empty()) library_ = platform::DynamicLibrary::Open(path);
    if (!library_) {
        Debug("failed to load dll: %s\n", library);
        return;
    }
    entry_ = library_->Symbol(entry);
    if (!entry_) Debug("GetProcAddress failed: %s\n", entry);
}

Win32CFunction::~Win32CFunction() {
    fn_ = FnRef();
    entry_ = nullptr;
    library_.reset();
}

bool Win32CFunction::IsLoaded() const { return library_ && entry_; }

Win32CFunction* NewWin32CFunction(heap* h, const char* library, const char* entry, int mode,
                                  std::int32_t resultCode, std::size_t argBytes, std::int32_t tag) {
    auto* f = new (h ? h : heap::Default())
        Win32CFunction(library, entry, mode, resultCode, argBytes, tag);
    if (f->IsLoaded()) return f;
    delete f;
    return nullptr;
}
