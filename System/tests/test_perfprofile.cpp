// The timing profile: phase names, nesting, the trace and "profile.dat".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "heap.h"
#include "perfprofile.h"
#include "platform/kernel/clock.h"

namespace {

// Each test starts and ends with the profile off, in a scratch current directory.
class PerfProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        PerfProfile::Enable(false);
        PerfProfile::EnableTrace(false);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir_ = cwd;
        char pattern[] = "/tmp/perfprofile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        PerfProfile::Enable(false);
        PerfProfile::EnableTrace(false);
        std::remove((dir_ + "/profile.dat").c_str());
        EXPECT_EQ(chdir(oldDir_.c_str()), 0);
        rmdir(dir_.c_str());
    }

    static std::vector<unsigned char> ReadTrace() {
        std::ifstream in("profile.dat", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static unsigned Code(const std::vector<unsigned char>& t, std::size_t record) {
        return t[record * 6] | (t[record * 6 + 1] << 8);
    }
    static std::uint32_t Stamp(const std::vector<unsigned char>& t, std::size_t record) {
        const unsigned char* b = &t[record * 6 + 2];
        return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
    }

    static void Spin() {
        const std::uint64_t start = platform::TimeStampCounter();
        while (platform::TimeStampCounter() - start < 20000) {}
    }

    std::string oldDir_;
    std::string dir_;
};

TEST_F(PerfProfileTest, PhaseNames) {
    const char* const names[PerfProfile::kPhaseCount] = {"Total",
                                                         "Misc",
                                                         "RTStart",
                                                         "ScnCheck",
                                                         "DadiInit",
                                                         "RTStartPlists",
                                                         "CallInit",
                                                         "PiezoZero",
                                                         "MiscRTGUI",
                                                         "CapFileInit",
                                                         "RTStartScreen",
                                                         "PanelManInit",
                                                         "NewPlists",
                                                         "SelectParms",
                                                         "GetDosFile",
                                                         "PutDosFile",
                                                         "ParmBagRead",
                                                         "DadiReset",
                                                         "CheckMaxMin",
                                                         "DadiParmC",
                                                         "RTStaticParmInit",
                                                         "RTDadiParmInit",
                                                         "PIInsert",
                                                         "DataDadiParmInit",
                                                         "ImageStaticParmInit",
                                                         "ImageSelectParms",
                                                         "Meas",
                                                         "New",
                                                         "Delete",
                                                         "Quelt",
                                                         "Win32Gen",
                                                         "Win32Gui",
                                                         "Win32Dsp",
                                                         "Win32Dll"};
    for (int i = 0; i < PerfProfile::kPhaseCount; ++i)
        EXPECT_STREQ(PerfProfile::PhaseName(i), names[i]) << i;
    EXPECT_EQ(PerfProfile::PhaseName(34), nullptr);
    EXPECT_EQ(PerfProfile::PhaseName(-1), nullptr);
    EXPECT_STREQ(PerfProfile::PhaseName(PerfProfile::kPhaseNew), "New");
    EXPECT_STREQ(PerfProfile::PhaseName(PerfProfile::kPhaseDelete), "Delete");
}

TEST_F(PerfProfileTest, NestedEntriesCountOnlyTheOuterSpan) {
    EXPECT_EQ(PerfProfile::PhaseTime(5), 0.0);  // no table yet
    PerfProfile::Enable(true);
    EXPECT_TRUE(PerfProfile::IsEnabled());
    const std::uint64_t before = platform::TimeStampCounter();
    PerfProfile::Enter(5);
    Spin();
    PerfProfile::Enter(5);
    Spin();
    PerfProfile::Leave(5);
    EXPECT_EQ(PerfProfile::PhaseTime(5), 0.0);  // still inside the outer entry
    Spin();
    PerfProfile::Leave(5);
    const std::uint64_t after = platform::TimeStampCounter();
    const double spent = PerfProfile::PhaseTime(5);
    EXPECT_GE(spent, 3 * 20000.0);
    EXPECT_LE(spent, static_cast<double>(after - before));

    // A second span adds to the first; an unmatched leave is ignored.
    PerfProfile::Enter(5);
    Spin();
    PerfProfile::Leave(5);
    PerfProfile::Leave(5);
    EXPECT_GT(PerfProfile::PhaseTime(5), spent);

    PerfProfile::Reset();
    EXPECT_EQ(PerfProfile::PhaseTime(5), 0.0);
    PerfProfile::Enable(false);
    EXPECT_FALSE(PerfProfile::IsEnabled());
    EXPECT_EQ(PerfProfile::PhaseTime(5), 0.0);
}

TEST_F(PerfProfileTest, DisabledProfileCountsNothing) {
    PerfProfile::Enable(true);
    PerfProfile::SetEnabled(false);
    PerfProfile::Enter(7);
    Spin();
    PerfProfile::Leave(7);
    EXPECT_EQ(PerfProfile::PhaseTime(7), 0.0);
    PerfProfile::SetEnabled(true);
    PerfProfile::Enter(7);
    Spin();
    PerfProfile::Leave(7);
    EXPECT_GT(PerfProfile::PhaseTime(7), 0.0);
}

TEST_F(PerfProfileTest, ThreeRecordsMakeAnEighteenByteFile) {
    PerfProfile::EnableTrace(true);
    PerfProfile::Enter(3);
    PerfProfile::Mark(3);
    PerfProfile::Leave(3);
    PerfProfile::WriteTrace();
    const std::vector<unsigned char> t = ReadTrace();
    ASSERT_EQ(t.size(), 18u);
    EXPECT_EQ(t[0], 0x03);
    EXPECT_EQ(t[1], 0x00);
    EXPECT_EQ(t[6], 0x03);
    EXPECT_EQ(t[7], 0x40);
    EXPECT_EQ(t[12], 0x03);
    EXPECT_EQ(t[13], 0x80);
    // Cycle stamps run forward (modulo 2^32).
    EXPECT_LT(static_cast<std::uint32_t>(Stamp(t, 1) - Stamp(t, 0)), 0x80000000u);
    EXPECT_LT(static_cast<std::uint32_t>(Stamp(t, 2) - Stamp(t, 1)), 0x80000000u);

    // Writing restarts the trace and keeps the profile enabled.
    EXPECT_TRUE(PerfProfile::IsEnabled());
    PerfProfile::WriteTrace();
    EXPECT_TRUE(ReadTrace().empty());
}

TEST_F(PerfProfileTest, CodesOutsideThePhaseTableAreTracedNotTimed) {
    PerfProfile::Enable(true);
    PerfProfile::EnableTrace(true);  // its buffer comes from the heap, inside phase 27
    PerfProfile::Reset();
    PerfProfile::Enter(40);
    Spin();
    PerfProfile::Leave(40);
    PerfProfile::Mark(0x123);
    EXPECT_EQ(PerfProfile::PhaseTime(40), 0.0);
    for (int i = 0; i < PerfProfile::kPhaseCount; ++i)
        EXPECT_EQ(PerfProfile::PhaseTime(i), 0.0) << i;
    PerfProfile::WriteTrace();
    const std::vector<unsigned char> t = ReadTrace();
    ASSERT_EQ(t.size(), 18u);
    EXPECT_EQ(Code(t, 0), 40u);
    EXPECT_EQ(Code(t, 1), 0x8000u | 40u);
    EXPECT_EQ(Code(t, 2), 0x4000u | 0x123u);
}

TEST_F(PerfProfileTest, FullTraceDropsFurtherRecords) {
    PerfProfile::EnableTrace(true);
    for (int i = 0; i < 70000; ++i) PerfProfile::Mark(1);
    PerfProfile::WriteTrace();
    EXPECT_EQ(ReadTrace().size(),
              66666u * 6u);  // the last record must end 4 bytes short of 400,000
}

TEST_F(PerfProfileTest, TraceOffRecordsNothingAndMarkNeedsATrace) {
    PerfProfile::Enable(true);
    PerfProfile::Mark(2);
    PerfProfile::EnableTrace(true);
    PerfProfile::EnableTrace(false);  // clears the shared flag too
    EXPECT_FALSE(PerfProfile::IsEnabled());
    PerfProfile::WriteTrace();  // creates an empty file and starts a new trace
    EXPECT_TRUE(ReadTrace().empty());
    PerfProfile::Mark(2);  // the flag stayed off
    PerfProfile::SetEnabled(true);
    PerfProfile::Mark(2);
    PerfProfile::WriteTrace();
    const std::vector<unsigned char> t = ReadTrace();
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(Code(t, 0), 0x4002u);
}

TEST_F(PerfProfileTest, AllocatorRunsInsideNewAndDelete) {
    heap h("profiled");
    PerfProfile::Enable(true);
    PerfProfile::EnableTrace(true);
    void* p = HeapNew(64, &h);
    HeapFree(p);
    PerfProfile::WriteTrace();
    const std::vector<unsigned char> t = ReadTrace();
    ASSERT_EQ(t.size(), 24u);
    EXPECT_EQ(Code(t, 0), 27u);
    EXPECT_EQ(Code(t, 1), 0x8000u | 27u);
    EXPECT_EQ(Code(t, 2), 28u);
    EXPECT_EQ(Code(t, 3), 0x8000u | 28u);
    EXPECT_GT(PerfProfile::PhaseTime(PerfProfile::kPhaseNew), 0.0);
    EXPECT_GT(PerfProfile::PhaseTime(PerfProfile::kPhaseDelete), 0.0);
}

}  // namespace
