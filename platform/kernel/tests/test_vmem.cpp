#include "platform/kernel/vmem.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

using namespace platform;

class KernelVmem : public ::testing::Test {
protected:
    void SetUp() override {
        page = PageSize();
        base = static_cast<char*>(VirtualReserve(kPages * page));
        ASSERT_NE(base, nullptr);
    }
    void TearDown() override { VirtualRelease(base, kPages * page); }

    static constexpr std::size_t kPages = 16;
    std::size_t page = 0;
    char* base = nullptr;
};

TEST_F(KernelVmem, ReservedMemoryCountsNothing) {
    EXPECT_EQ(page % 4096, 0u);
    EXPECT_EQ(VirtualCommittedBytes(base, kPages * page), 0u);
}

TEST_F(KernelVmem, CommitCoversTouchedPagesAndCounts) {
    // One byte before a page boundary to one byte after: two pages.
    ASSERT_TRUE(VirtualCommit(base + 3 * page - 1, 2));
    EXPECT_EQ(VirtualCommittedBytes(base, kPages * page), 2 * page);
    EXPECT_EQ(VirtualCommittedBytes(base + 2 * page, 1), page);
    EXPECT_EQ(VirtualCommittedBytes(base + 4 * page, page), 0u);
    std::memset(base + 2 * page, 0x5A, 2 * page);  // writable
    // Committing again keeps the contents and does not double count.
    ASSERT_TRUE(VirtualCommit(base + 2 * page, 2 * page));
    EXPECT_EQ(base[2 * page + 17], 0x5A);
    EXPECT_EQ(VirtualCommittedBytes(base, kPages * page), 2 * page);
}

TEST_F(KernelVmem, DecommitOnlyWholePagesAndRecommitReadsZeros) {
    ASSERT_TRUE(VirtualCommit(base, 4 * page));
    std::memset(base, 0x77, 4 * page);
    // From mid page 0 to mid page 3: only pages 1 and 2 lie wholly inside.
    ASSERT_TRUE(VirtualDecommit(base + page / 2, 3 * page));
    EXPECT_EQ(VirtualCommittedBytes(base, 4 * page), 2 * page);
    EXPECT_EQ(base[page - 1], 0x77);
    EXPECT_EQ(base[3 * page], 0x77);
    ASSERT_TRUE(VirtualCommit(base + page, 2 * page));
    for (std::size_t i = page; i < 3 * page; ++i) ASSERT_EQ(base[i], 0) << i;
    EXPECT_EQ(VirtualCommittedBytes(base, 4 * page), 4 * page);
    // A range holding no whole page changes nothing.
    ASSERT_TRUE(VirtualDecommit(base + 10, page));
    EXPECT_EQ(VirtualCommittedBytes(base, 4 * page), 4 * page);
}

TEST_F(KernelVmem, RangesOutsideAReservationAreRefused) {
    int onStack = 0;
    EXPECT_FALSE(VirtualCommit(&onStack, sizeof onStack));
    EXPECT_FALSE(VirtualCommit(base + (kPages - 1) * page, 2 * page));  // runs past the end
    EXPECT_EQ(VirtualCommittedBytes(&onStack, 4), 0u);
}

TEST_F(KernelVmem, DecommittedPagesAreInaccessible) {
    ASSERT_TRUE(VirtualCommit(base, page));
    base[0] = 1;
    ASSERT_TRUE(VirtualDecommit(base, page));
    EXPECT_EXIT({ base[0] = 2; }, ::testing::KilledBySignal(SIGSEGV), "");
}

TEST(KernelVmemRelease, ReleaseForgetsTheReservation) {
    const std::size_t page = PageSize();
    char* p = static_cast<char*>(VirtualReserve(3 * page));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(VirtualCommit(p, 3 * page));
    VirtualRelease(p, 3 * page);
    EXPECT_EQ(VirtualCommittedBytes(p, 3 * page), 0u);
    EXPECT_FALSE(VirtualCommit(p, page));
    EXPECT_EQ(VirtualReserve(0), nullptr);
}

}  // namespace
