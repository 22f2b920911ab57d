// A fiber of the core running a callable, for tests that park fibers (boxes, modal dialogs):
// `done` is set when the body returned, `killed` when a kill ended it.
#pragma once
#include <functional>

#include "System/actionvalue.h"
#include "System/processman.h"

namespace coretest {

struct FiberTask {
    std::function<void()> body;
    bool done = false;
    bool killed = false;
    fiber* self = nullptr;

    static void Run(FiberTask* task) {
        try {
            task->body();
        } catch (const ExKillThread&) {
            task->killed = true;
            task->self = nullptr;
            throw;
        }
        task->done = true;
        task->self = nullptr;
    }
    // Joins the ring right after the current fiber; starts when the ring reaches it.
    void Start() {
        const action_detail::Packed<FiberTask*> args(this);
        self = new (processman.ProcessHeap())
            fiber(nullptr, FnRef(&FiberTask::Run), args.bytes, args.size);
    }
};

}  // namespace coretest
