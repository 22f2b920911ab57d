#include "platform/kernel/fibercontext.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <boost/context/detail/fcontext.hpp>

#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define QUILL_FIBER_ASAN 1
#endif

namespace platform {

namespace bcd = boost::context::detail;

namespace {

// AddressSanitizer must be told about every stack switch, or it takes the new stack for an
// overflow of the old one.
inline void AsanStartSwitch([[maybe_unused]] void** fakeStack, [[maybe_unused]] const void* bottom,
                            [[maybe_unused]] std::size_t size) {
#ifdef QUILL_FIBER_ASAN
    __sanitizer_start_switch_fiber(fakeStack, bottom, size);
#endif
}

inline void AsanFinishSwitch([[maybe_unused]] void* fakeStack) {
#ifdef QUILL_FIBER_ASAN
    const void* oldBottom = nullptr;
    std::size_t oldSize = 0;
    __sanitizer_finish_switch_fiber(fakeStack, &oldBottom, &oldSize);
#endif
}

}  // namespace

struct FiberContext::Impl {
    bcd::fcontext_t ctx = nullptr;  // saved context while not running
    void* mapBase = nullptr;        // whole mapping, guard page first
    std::size_t mapSize = 0;
    Entry entry = nullptr;
    void* arg = nullptr;
    const void* stackBottom = nullptr;  // lowest usable address, for the sanitizer
    std::size_t stackSize = 0;
};

namespace {

// Lives on the switching side's stack for the duration of the jump: the side that resumes
// learns from it whose context to store.
struct SwitchRecord {
    FiberContext* from;
    FiberContext* to;
};

std::size_t SystemPageSize() {
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

}  // namespace

// Saves the jumper's context. Kept out of the class so that the record type stays private.
struct FiberAccess {
    static void StoreJumper(const bcd::transfer_t& t) {
        auto* rec = static_cast<SwitchRecord*>(t.data);
        rec->from->impl_->ctx = t.fctx;
    }
    static void Trampoline(bcd::transfer_t t) noexcept {
        AsanFinishSwitch(nullptr);
        StoreJumper(t);
        FiberContext* self = static_cast<SwitchRecord*>(t.data)->to;
        Entry(self);
    }
    static void Entry(FiberContext* self) noexcept {
        try {
            self->impl_->entry(self->impl_->arg);
        } catch (...) {
            std::fputs("fiber entry ended with an exception\n", stderr);
            std::abort();
        }
        std::fputs("fiber entry returned\n", stderr);
        std::abort();
    }
    static FiberContext* MakeConverted() { return new FiberContext(); }
};

FiberContext* FiberContext::ConvertCurrentThread() {
    FiberContext* f = FiberAccess::MakeConverted();
    f->impl_ = new Impl();
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* bottom = nullptr;
        std::size_t size = 0;
        if (pthread_attr_getstack(&attr, &bottom, &size) == 0) {
            f->impl_->stackBottom = bottom;
            f->impl_->stackSize = size;
        }
        pthread_attr_destroy(&attr);
    }
    return f;
}

FiberContext::FiberContext(Entry entry, void* arg, std::size_t stackSize) : impl_(new Impl()) {
    const std::size_t page = SystemPageSize();
    if (stackSize < 4 * page) stackSize = 4 * page;
    stackSize = (stackSize + page - 1) / page * page;
    const std::size_t mapSize = stackSize + page;
    void* base = mmap(nullptr, mapSize, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (base == MAP_FAILED) {
        delete impl_;
        impl_ = nullptr;
        throw std::bad_alloc();
    }
    // Lowest page traps a stack overflow.
    mprotect(base, page, PROT_NONE);
    impl_->mapBase = base;
    impl_->mapSize = mapSize;
    impl_->entry = entry;
    impl_->arg = arg;
    impl_->stackBottom = static_cast<char*>(base) + page;
    impl_->stackSize = stackSize;
    void* top = static_cast<char*>(base) + mapSize;
    impl_->ctx = bcd::make_fcontext(top, stackSize, &FiberAccess::Trampoline);
}

FiberContext::~FiberContext() {
    if (!impl_) return;
    if (impl_->mapBase) munmap(impl_->mapBase, impl_->mapSize);
    delete impl_;
}

void FiberContext::Switch(FiberContext* from, FiberContext* to) {
    if (from == to) return;
    SwitchRecord rec{from, to};
    void* fakeStack = nullptr;
    AsanStartSwitch(&fakeStack, to->impl_->stackBottom, to->impl_->stackSize);
    bcd::transfer_t t = bcd::jump_fcontext(to->impl_->ctx, &rec);
    AsanFinishSwitch(fakeStack);
    // Back on `from`: whoever jumped here parked its own context.
    FiberAccess::StoreJumper(t);
}

void* FiberContext::StackLow() const {
    if (!impl_ || !impl_->mapBase) return nullptr;
    return static_cast<char*>(impl_->mapBase) + SystemPageSize();
}

void* FiberContext::StackHigh() const {
    if (!impl_ || !impl_->mapBase) return nullptr;
    return static_cast<char*>(impl_->mapBase) + impl_->mapSize;
}

}  // namespace platform
