#include "platform/kernel/fibercontext.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::FiberContext;

// Two fibers and the converted thread pass control around a ring, recording the order.
struct Ring {
    FiberContext* main = nullptr;
    std::unique_ptr<FiberContext> a, b;
    std::string trace;
};

void EntryA(void* p) {
    auto* r = static_cast<Ring*>(p);
    int local = 1;  // lives on A's stack across switches
    for (int round = 0; round < 3; ++round) {
        r->trace += "a" + std::to_string(local++);
        FiberContext::Switch(r->a.get(), r->b.get());
    }
    FiberContext::Switch(r->a.get(), r->main);
    std::abort();  // never resumed
}

void EntryB(void* p) {
    auto* r = static_cast<Ring*>(p);
    int local = 10;
    for (;;) {
        r->trace += "b" + std::to_string(local++);
        FiberContext::Switch(r->b.get(), r->main);
    }
}

TEST(KernelFiber, SwitchOrderAndIndependentStacks) {
    Ring r;
    std::unique_ptr<FiberContext> self(FiberContext::ConvertCurrentThread());
    r.main = self.get();
    r.a = std::make_unique<FiberContext>(&EntryA, &r);
    r.b = std::make_unique<FiberContext>(&EntryB, &r);
    EXPECT_EQ(self->StackLow(), nullptr);
    EXPECT_EQ(self->StackHigh(), nullptr);

    for (int i = 0; i < 3; ++i) {
        r.trace += "m";
        FiberContext::Switch(r.main, r.a.get());
    }
    r.trace += "m";
    FiberContext::Switch(r.main, r.a.get());  // A's last round returns straight to main
    EXPECT_EQ(r.trace, "ma1b10ma2b11ma3b12m");
}

struct StackProbe {
    FiberContext* back = nullptr;
    FiberContext* self = nullptr;
    const void* address = nullptr;
};

void ProbeEntry(void* p) {
    auto* probe = static_cast<StackProbe*>(p);
    char local[64] = {};
    probe->address = local;
    FiberContext::Switch(probe->self, probe->back);
    std::abort();
}

TEST(KernelFiber, RunsOnItsOwnMappedStack) {
    std::unique_ptr<FiberContext> self(FiberContext::ConvertCurrentThread());
    StackProbe probe;
    probe.back = self.get();
    FiberContext fiber(&ProbeEntry, &probe, 64 * 1024);
    probe.self = &fiber;
    ASSERT_NE(fiber.StackLow(), nullptr);
    const auto low = static_cast<const char*>(fiber.StackLow());
    const auto high = static_cast<const char*>(fiber.StackHigh());
    EXPECT_GE(high - low, 64 * 1024);
    FiberContext::Switch(self.get(), &fiber);
    const auto at = static_cast<const char*>(probe.address);
    EXPECT_GE(at, low);
    EXPECT_LT(at, high);
}

// Many fibers, each resumed in turn several times, each keeping its own counter on its stack.
struct Crowd {
    FiberContext* main = nullptr;
    std::vector<std::unique_ptr<FiberContext>> fibers;
    std::vector<long> sums;
    int current = 0;
};

void CrowdEntry(void* p) {
    auto* c = static_cast<Crowd*>(p);
    const int me = c->current;
    long sum = 0;
    for (int step = 1;; ++step) {
        sum += step * (me + 1);
        c->sums[me] = sum;
        FiberContext::Switch(c->fibers[me].get(), c->main);
    }
}

TEST(KernelFiber, ManyFibersKeepTheirOwnState) {
    constexpr int kFibers = 200;
    constexpr int kRounds = 5;
    Crowd c;
    std::unique_ptr<FiberContext> self(FiberContext::ConvertCurrentThread());
    c.main = self.get();
    c.sums.assign(kFibers, 0);
    for (int i = 0; i < kFibers; ++i)
        c.fibers.push_back(std::make_unique<FiberContext>(&CrowdEntry, &c, 32 * 1024));
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kFibers; ++i) {
            c.current = i;
            FiberContext::Switch(c.main, c.fibers[i].get());
        }
    }
    for (int i = 0; i < kFibers; ++i) EXPECT_EQ(c.sums[i], 15L * (i + 1)) << i;  // 1+2+3+4+5
}

// A switch to oneself must leave the saved context alone: a fiber switching back afterwards
// still lands here, with this frame's locals intact.
TEST(KernelFiber, SwitchToSelfLeavesTheContextUsable) {
    std::unique_ptr<FiberContext> self(FiberContext::ConvertCurrentThread());
    int marker = 42;
    FiberContext::Switch(self.get(), self.get());
    EXPECT_EQ(marker, 42);
    StackProbe probe;
    probe.back = self.get();
    FiberContext fiber(&ProbeEntry, &probe, 64 * 1024);
    probe.self = &fiber;
    FiberContext::Switch(self.get(), &fiber);
    EXPECT_NE(probe.address, nullptr);  // the fiber ran
    EXPECT_EQ(marker, 42);
}

void OverflowEntry(void* p) {
    // Recurse until the guard page stops us.
    struct R {
        static int Deep(int n) {
            volatile char pad[1024];
            pad[0] = static_cast<char>(n);
            if (n < 0) return 0;  // never: keeps the recursion from looking endless to the compiler
            return Deep(n + 1) + pad[0];
        }
    };
    (void)p;
    R::Deep(0);
    std::abort();
}

TEST(KernelFiberDeathTest, StackOverflowHitsGuardPage) {
    EXPECT_EXIT(
        {
            std::unique_ptr<FiberContext> self(FiberContext::ConvertCurrentThread());
            FiberContext fiber(&OverflowEntry, nullptr, 16 * 1024);
            FiberContext::Switch(self.get(), &fiber);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

void ReturningEntry(void*) {}

TEST(KernelFiberDeathTest, ReturningEntryAborts) {
    EXPECT_DEATH(
        {
            std::unique_ptr<FiberContext> self(FiberContext::ConvertCurrentThread());
            FiberContext fiber(&ReturningEntry, nullptr);
            FiberContext::Switch(self.get(), &fiber);
        },
        "fiber entry returned");
}

}  // namespace
