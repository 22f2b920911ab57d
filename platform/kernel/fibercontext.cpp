#include "platform/kernel/fibercontext.h"

#include <sys/mman.h>
#include <unistd.h>

#include <boost/context/detail/fcontext.hpp>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace platform {

namespace bcd = boost::context::detail;

struct FiberContext::Impl {
    bcd::fcontext_t ctx = nullptr;  // saved context while not running
    void* mapBase = nullptr;        // whole mapping, guard page first
    std::size_t mapSize = 0;
    Entry entry = nullptr;
    void* arg = nullptr;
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
    return f;
}

FiberContext::FiberContext(Entry entry, void* arg, std::size_t stackSize) : impl_(new Impl()) {
    const std::size_t page = SystemPageSize();
    if (stackSize < 4 * page) stackSize = 4 * page;
    stackSize = (stackSize + page - 1) / page * page;
    const std::size_t mapSize = stackSize + page;
    void* base = mmap(nullptr, mapSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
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
    bcd::transfer_t t = bcd::jump_fcontext(to->impl_->ctx, &rec);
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
