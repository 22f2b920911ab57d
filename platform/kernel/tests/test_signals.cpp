#include <sys/mman.h>
#include "platform/kernel/signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

using namespace platform;

void ExitWith255(int sig) {
    // Async-signal-safe report, then the fatal exit code.
    char msg[] = "fault signal 00\n";
    msg[13] = static_cast<char>('0' + sig / 10);
    msg[14] = static_cast<char>('0' + sig % 10);
    ssize_t n = write(2, msg, sizeof msg - 1);
    (void)n;
    _exit(255);
}

// Overflows the stack so that only an alternate stack can run the handler.
int Recurse(volatile int* p) {
    volatile char pad[4096];
    pad[0] = static_cast<char>(*p);
    if (*p == 0) return 0;  // never: keeps the recursion from looking endless to the compiler
    return Recurse(p) + pad[0];
}

TEST(KernelSignalsDeathTest, FaultHandlerCatchesSegv) {
    EXPECT_EXIT(
        {
            SetFaultHandler(&ExitWith255);
            // A page with no access (a null store would be caught earlier by UBSan builds).
            void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            volatile int* bad = static_cast<volatile int*>(page);
            *bad = 1;
        },
        ::testing::ExitedWithCode(255), "fault signal 11");
}

TEST(KernelSignalsDeathTest, StackOverflowReachesHandlerOnAltStack) {
    EXPECT_EXIT(
        {
            SetFaultHandler(&ExitWith255);
            volatile int seed = 1;
            Recurse(&seed);
        },
        ::testing::ExitedWithCode(255), "fault signal 11");
}

TEST(KernelSignalsDeathTest, RestoredDefaultsDieBySignal) {
    EXPECT_EXIT(
        {
            SetFaultHandler(&ExitWith255);
            EXPECT_EQ(SetFaultHandler(nullptr), &ExitWith255);
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

TEST(KernelSignals, SetFaultHandlerReturnsPrevious) {
    FaultHandler before = SetFaultHandler(&ExitWith255);
    EXPECT_EQ(SetFaultHandler(before), &ExitWith255);
}

TEST(KernelSignals, AltStackIsInstalledOnce) {
    EnsureAltStack();
    stack_t first{};
    ASSERT_EQ(sigaltstack(nullptr, &first), 0);
    EXPECT_EQ(first.ss_flags & SS_DISABLE, 0);
    EXPECT_GE(first.ss_size, 64u * 1024);
    EnsureAltStack();
    stack_t second{};
    ASSERT_EQ(sigaltstack(nullptr, &second), 0);
    EXPECT_EQ(second.ss_sp, first.ss_sp);
}

TEST(KernelSignalsDeathTest, InterruptIgnored) {
    EXPECT_EXIT(
        {
            IgnoreInterrupt();
            std::raise(SIGINT);
            std::fputs("still here\n", stderr);
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "still here");
}

TEST(KernelSignals, MessageBoxWritesTitleAndTextToStandardError) {
    ::testing::internal::CaptureStderr();
    SystemMessageBox("Quill", "Out of memory");
    SystemMessageBox(nullptr, "x");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Quill: Out of memory\n: x\n");
}

}  // namespace
