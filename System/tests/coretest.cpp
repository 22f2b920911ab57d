#include "System/tests/coretest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "System/actionvalue.h"
#include "System/heap.h"
#include "System/processman.h"
#include "System/sysman.h"
#include "platform/kernel/fibercontext.h"
#include "platform/kernel/sync.h"

namespace coretest {

namespace {

// A hung body still owns the caller's frame: there is no safe way back, so give up loudly.
constexpr int kJobLimitMs = 50000;

int HarnessBoot(int, char**) {
    for (;;) {
        Yield();
        if (processman.RingSize() <= 2) CoreWait();
    }
}

class Job : public CoreJob {
public:
    explicit Job(std::function<void()> body) : body_(std::move(body)) {}

    void Wait() override {
        if (!waited_) {
            if (!done_->Wait(kJobLimitMs)) {
                std::fputs("coretest: a body on the core thread did not finish in time\n", stderr);
                std::abort();
            }
            waited_ = true;
        }
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    }
    bool Done() const override { return finished_.load(); }

    static void Run(Job* job) {
        try {
            job->body_();
        } catch (...) {
            job->error_ = std::current_exception();
        }
        // The waiter may destroy the job as soon as it is released.
        const std::shared_ptr<platform::Semaphore> done = job->done_;
        job->finished_.store(true);
        done->Release();
    }

private:
    std::function<void()> body_;
    std::exception_ptr error_;
    std::shared_ptr<platform::Semaphore> done_ = std::make_shared<platform::Semaphore>(0);
    std::atomic<bool> finished_{false};
    bool waited_ = false;
};

class JobHandle : public CoreJob {
public:
    explicit JobHandle(std::unique_ptr<Job> job) : job_(std::move(job)) {}
    ~JobHandle() override {
        // The fiber still refers to the job: wait for it, but never throw from here.
        if (!job_->Done()) {
            try {
                job_->Wait();
            } catch (...) {}
        }
    }
    void Wait() override { job_->Wait(); }
    bool Done() const override { return job_->Done(); }

private:
    std::unique_ptr<Job> job_;
};

void StartFiber(Job* job) {
    const action_detail::Packed<Job*> args(job);
    new (processman.ProcessHeap()) fiber(nullptr, FnRef(&Job::Run), args.bytes, args.size);
}

}  // namespace

void StartRuntime() {
    static std::once_flag once;
    std::call_once(once, [] {
        heap::Init();
        ProcessEntry();
        MainEntryForCvWith(&HarnessBoot, 0, nullptr);
        // Settle the start-up: the core thread's first fiber (the only one without a stack of
        // its own) ends once the boot fiber is there.
        Job settle([] {
            auto firstFiberLive = [] {
                for (fiber* f = processman.fibers; f; f = static_cast<fiber*>(f->NextInList()))
                    if (f->Context()->StackHigh() == nullptr) return true;
                return false;
            };
            while (firstFiberLive()) Yield();
        });
        StartFiber(&settle);
        settle.Wait();
    });
}

std::unique_ptr<CoreJob> StartOnCore(std::function<void()> body) {
    StartRuntime();
    auto job = std::make_unique<Job>(std::move(body));
    StartFiber(job.get());
    return std::make_unique<JobHandle>(std::move(job));
}

void RunOnCore(std::function<void()> body) {
    StartRuntime();
    if (ProcessManager::IsCoreThread()) {
        body();
        return;
    }
    Job job(std::move(body));
    StartFiber(&job);
    job.Wait();
}

void RunOnThread(std::function<void()> body) {
    StartRuntime();
    Job job(std::move(body));
    const action_detail::Packed<Job*> args(&job);
    new (processman.ProcessHeap()) thread(nullptr, FnRef(&Job::Run), args.bytes, args.size);
    job.Wait();
}

}  // namespace coretest
