// The electrochemistry lists: potentiostat entries and channel tags, the destructor's reset of
// the current list's temporal window, the ramp program read and written whole.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PC/params/listfiles.h"
#include "PC/params/listkinds.h"
#include "PC/plists/ecparms.h"
#include "PC/plists/ecpotentio.h"
#include "PC/plists/ecprogram.h"
#include "PC/plists/install.h"

namespace {

std::string Written(parmlist& list) {
    std::vector<char> out(1 << 16);
    char* c = out.data();
    EXPECT_EQ(list.WriteFile(c, out.data(), out.data() + out.size()), 0);
    return std::string(out.data(), c);
}

std::string Segment(const char* type, const char* time1) {
    return std::string("\\*EC Segment list\r\n\\Time 1: ") + time1 + "\r\n\\Segment type: " + type +
           "\r\n";
}

}  // namespace

TEST(EcPotentio, EntryCountsOfTheThreeKinds) {
    InstallDataListKinds();
    struct Case {
        std::int32_t kind;
        int count;
    };
    for (const Case c : {Case{7, 24}, Case{10, 35}, Case{11, 27}}) {
        std::unique_ptr<parmlist> list(MakeListOfKind(c.kind, nullptr, nullptr));
        ASSERT_NE(list, nullptr);
        list->InitParms();
        EXPECT_EQ(list->ItemCount(), c.count) << c.kind;
        EXPECT_EQ(list->NextDynamicTag(), 0x10007007) << c.kind;
    }
}

TEST(EcPotentio, ChannelNamesInAnyCaseGetTheirTags) {
    ec_potentio_plist list;
    EXPECT_EQ(list.DynamicTag("ec galv output"), 0x10007003);
    EXPECT_EQ(list.DynamicTag("EC POT OUTPUT"), 0x10007002);
    EXPECT_EQ(list.DynamicTag("SECPM Tip"), 0x10007006);
    EXPECT_EQ(list.DynamicTag("no channel"), 0);
}

TEST(EcPotentio, CurrentRangesStartAt32767ForEveryFunction) {
    ec_potentio_plist list;
    list.InitParms();
    auto* range = static_cast<CurrentRangeParm*>(list.voltam_current_range());
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(range->ValueOfItem(i), 32767) << i;
    static_cast<parm_select*>(list.voltam_function())->set_value(2);
    range->set_value(100, 1, 1);
    EXPECT_FLOAT_EQ(range->ValueOfItem(2), 100);
    EXPECT_FLOAT_EQ(range->ValueOfItem(0), 32767);
}

TEST(EcPotentio, DestroyingTheCurrentListClearsTheGlobal) {
    auto current = std::make_unique<ec_potentio_stm_plist>();
    current->InitParms();
    SetCurrentPotentioList(current.get());
    static_cast<parm_float*>(current->temporal_time_range())->set_value(50, 1, 1);
    static_cast<parm_float*>(current->temporal_time_start())->set_value(20, 1, 1);
    {
        ec_potentio_plist other;  // any list's end resets the current window
    }
    EXPECT_FLOAT_EQ(static_cast<parm_float*>(current->temporal_time_start())->get_value(1), 0);
    EXPECT_FLOAT_EQ(static_cast<parm_float*>(current->temporal_time_end())->get_value(1), 50);
    current.reset();
    EXPECT_EQ(CurrentPotentioList(), nullptr);
    ec_potentio_plist after;  // no write through a stale pointer
}

TEST(EcPotentio, RampingAndCVoltamSetEachOtherOnce) {
    ec_potentio_plist live;
    live.InitParms();
    SetCurrentPotentioList(&live);
    static_cast<parm_select*>(live.ramping())->set_value(1);   // "CV Dec"
    EXPECT_EQ(live.c_voltam()->AsLong(), 1);                   // "Decrease"
    static_cast<parm_select*>(live.c_voltam())->set_value(0);  // "Increase"
    EXPECT_EQ(live.ramping()->AsLong(), 0);                    // "CV Inc"
    static_cast<parm_select*>(live.ramping())->set_value(4);   // "Hold"
    EXPECT_EQ(live.c_voltam()->AsLong(), 2);                   // "Off"
    SetCurrentPotentioList(nullptr);
}

TEST(EcProgram, WholeProgramReadAndWrittenUpToTheEnd) {
    InstallDataListKinds();
    std::string text = "\\*EC Program list\r\n\\Volt range: 2\r\n";
    for (const char* t : {"Ramp", "Hold", "Step", "Go to"}) text += Segment(t, "1.5");
    text += Segment("End", "99999");
    text += Segment("Hold", "3");  // after the end: not part of the program
    ec_program_plist program;
    program.InitParms();
    const char* cursor = text.c_str();
    ASSERT_EQ(program.ReadFile(cursor, text.c_str(), text.c_str() + text.size()), 0);
    RampProgramLists& lists = CurrentRampProgram();
    ASSERT_NE(lists.At(0), nullptr);
    EXPECT_EQ(static_cast<ec_program_plist*>(lists.At(0))->total_segments()->AsLong(), 5);
    EXPECT_NE(lists.At(5), nullptr);
    EXPECT_EQ(lists.At(6), nullptr);
    // The "End" segment is not clamped.
    EXPECT_FLOAT_EQ(static_cast<ec_segment_plist*>(lists.At(5))->time_1()->AsFloat(), 99999);

    const std::string written = Written(program);
    std::ifstream in(std::string(PLISTS_GOLDEN_DIR) + "ec_program.txt", std::ios::binary);
    std::stringstream golden;
    golden << in.rdbuf();
    if (golden.str().empty()) {
        std::ofstream(std::string(PLISTS_GOLDEN_DIR) + "ec_program.txt", std::ios::binary)
            << written;
        GTEST_SKIP() << "golden written";
    }
    EXPECT_EQ(written, golden.str());

    // A second read replaces (and frees) the segments of the first.
    const std::string shorter =
        "\\*EC Program list\r\n" + Segment("Ramp", "1") + Segment("End", "0");
    cursor = shorter.c_str();
    ASSERT_EQ(program.ReadFile(cursor, shorter.c_str(), shorter.c_str() + shorter.size()), 0);
    EXPECT_EQ(static_cast<ec_program_plist*>(lists.At(0))->total_segments()->AsLong(), 2);
    EXPECT_EQ(lists.At(3), nullptr);
    lists.ClearFrom(0);
}

TEST(EcProgram, TimesKeepTheirResolution) {
    ec_segment_plist segment;
    segment.InitParms();
    auto* t1 = static_cast<parm_float*>(segment.time_1());
    t1->set_value(7.26f, 1, 1);
    EXPECT_NEAR(t1->get_value(1), 7.3f, 1e-4);
    ec_program_plist program;
    program.InitParms();
    static_cast<parm_float*>(program.time_end())->set_value(100, 1, 1);
    auto* start = static_cast<parm_float*>(program.time_start());
    start->set_value(14, 1, 1);
    EXPECT_FLOAT_EQ(start->get_value(1), 10);
    start->set_value(16, 1, 1);
    EXPECT_FLOAT_EQ(start->get_value(1), 20);
}
