#include "abort.h"

#include <new>

#include "debug.h"
#include "fatal.h"
#include "heap.h"
#include "processman.h"

constinit AbortManager abortman;

namespace {

// "%x" of an entry prints the low 32 bits of its address.
unsigned Low32(const void* p) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)); }

void ThrowAbortQueued(std::uintptr_t type) { ThrowAbort(static_cast<int>(type)); }

}  // namespace

void ThrowAbort(int type) {
    switch (type) {
    case abortNone: return;
    case abortRestart: throw ExAbortRestart();
    case abortRecover: throw ExAbortRecover();
    case abortSoft: throw ExAbortSoft();
    case abortHard: throw ExAbortHard();
    default: sys_abort("");
    }
}

// ---------------------------------------------------------------------------------------------
// AbortSyst

AbortSyst::AbortSyst() {
    AbortSyst** link = &abortman.chain_;
    while (*link) link = &(*link)->next_;
    *link = this;
}

AbortSyst::~AbortSyst() {
    for (AbortSyst** link = &abortman.chain_; *link; link = &(*link)->next_) {
        if (*link == this) {
            *link = next_;
            break;
        }
    }
}

void AbortSyst::Pause() {}
bool AbortSyst::Available(int) { return true; }
bool AbortSyst::Execute(int) { return true; }

// ---------------------------------------------------------------------------------------------
// Registration

AbortableFiber* AbortManager::Find(const fiber* f) const {
    for (AbortableFiber* p = list_; p; p = p->next) {
        if (p->proc == f) return p;
    }
    return nullptr;
}

std::int32_t AbortManager::Registrations(const fiber* f) const {
    const AbortableFiber* p = Find(f);
    return p ? p->count : 0;
}

void AbortManager::Register(fiber* f) {
    if (!f) return;
    AbortableFiber* p = Find(f);
    if (!p) {
        p = new (HeapNew(sizeof(AbortableFiber), processman.ProcessHeap()))
            AbortableFiber{list_, f, 0};
        list_ = p;
        f->setAbortable(true);
    }
    ++p->count;
}

void AbortManager::RegisterCurrent() { Register(ProcessManager::Current()); }

void AbortManager::Unregister(fiber* f) {
    if (!f) return;
    AbortableFiber** link = &list_;
    while (*link && (*link)->proc != f) link = &(*link)->next;
    AbortableFiber* p = *link;
    if (!p) {
        // A flag without an entry would keep an ending fiber unregistering forever.
        if (f->isAbortable()) f->setAbortable(false);
        return;
    }
    if (--p->count > 0) return;
    *link = p->next;
    f->setAbortable(false);
    HeapFree(p);
}

void AbortManager::UnregisterCurrent() { Unregister(ProcessManager::Current()); }

// ---------------------------------------------------------------------------------------------
// Pause and execution

bool AbortManager::Available(int type) {
    if (type < abortNone || type > abortHard) return false;
    for (AbortSyst* s = chain_; s; s = s->next_) {
        if (!s->Available(type)) return false;
    }
    for (AbortableFiber* p = list_; p; p = p->next) {
        if (!p->proc) {
            Debug("Error in AbortManager::Available(int a) !p->proc. p: %x\n", Low32(p));
        } else if (!p->proc->isAbortable()) {
            Debug("Error in AbortManager::Available(int a) !p->proc->is_abortable(). p: %x\n",
                  Low32(p));
        }
    }
    return true;
}

void AbortManager::StartPause() {
    fiber* creator = ProcessManager::Current();
    action_detail::Packed<fiber*> args(creator);
    fiber* pause = new (processman.ProcessHeap())
        fiber(this, FnRef(&AbortManager::PauseSup), args.bytes, args.size);
    SwitchFiber(pause);
    // The pause step resumed the creator as its last act; this cancels that out.
    creator->suspend();
}

void AbortManager::PauseSup(fiber* creator) {
    for (AbortableFiber* p = list_; p; p = p->next) {
        if (!p->proc) {
            Debug("Error in AbortManager::PauseSup(fiber* creator) !p->proc. p: %x\n", Low32(p));
        } else if (!p->proc->isAbortable()) {
            Debug(
                "Error in AbortManager::PauseSup(fiber* creator) !p->proc->is_abortable(). p: %x\n",
                Low32(p));
        } else if (p->proc != creator) {
            // An abortable creator stays in the ring: it goes on to execute the abort.
            paused_ =
                new (HeapNew(sizeof(Paused), processman.ProcessHeap())) Paused{paused_, p->proc};
            p->proc->suspend();
        }
    }
    for (AbortSyst* s = chain_; s; s = s->next_) s->Pause();
    creator->resume();
}

// Takes one pause record of `f` off the list; true when there was one.
bool AbortManager::TakePaused(fiber* f) {
    for (Paused** link = &paused_; *link; link = &(*link)->next) {
        if ((*link)->proc == f) {
            Paused* q = *link;
            *link = q->next;
            HeapFree(q);
            return true;
        }
    }
    return false;
}

// Undoes every suspension of the pause step that is still in force.
void AbortManager::ResumePaused() {
    while (Paused* q = paused_) {
        paused_ = q->next;
        fiber* f = q->proc;
        HeapFree(q);
        if (processman.IsLive(f) && f->SuspendCount() < 0) f->resume();
    }
}

bool AbortManager::Execute(int type) {
    if (!Available(type)) {
        ResumePaused();
        return false;
    }
    for (AbortSyst* s = chain_; s;) {
        AbortSyst* next = s->next_;
        if (!s->Execute(type)) {
            ResumePaused();
            return false;
        }
        s = next;
    }
    for (AbortableFiber* p = list_; p;) {
        AbortableFiber* next = p->next;
        if (!p->proc) {
            Debug("Error in AbortManager::Execute(int a) !p->proc. p: %x\n", Low32(p));
        } else if (!p->proc->isAbortable()) {
            Debug("Error in AbortManager::Execute(int a) !p->proc->is_abortable(). p: %x\n",
                  Low32(p));
        } else {
            p->proc->queue(&ThrowAbortQueued, static_cast<std::uintptr_t>(type));
            // Only a suspension of the pause step is undone; a fiber that was never paused
            // runs its queued call when the ring reaches it.
            if (TakePaused(p->proc) && p->proc->SuspendCount() < 0) p->proc->resume();
        }
        p = next;
    }
    ResumePaused();
    return true;
}
