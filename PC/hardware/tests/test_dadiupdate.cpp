// The mode update against the simulated controller: what it selects, the soft tables it
// builds, and the commands it sends.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/tests/dadifixture.h"
#include "PC/params/dynparm.h"
#include "PC/params/listclasses.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/params/parm.h"
#include "PC/params/scanstate.h"
#include "PC/realtime/engagestate.h"
#include "System/debug.h"
#include "System/servicetrace.h"
#include "sim/controller/simcontroller.h"

namespace {

using Words = std::vector<std::uint32_t>;

// The required groups with the state modes as plain modes, so that a test chooses which hold:
// a mode named in `on` is auto-selected, every other one is never selected.
std::string Base(std::initializer_list<const char*> on) {
    std::string text = daditest::kBase;
    const std::string tail = "Mode = modeEngaged\r\n";
    text.resize(text.find(tail));
    for (const char* mode : {"modeEngaged", "modeForcePlot", "modeSweep", "modeSelMain",
                             "modeSelInter", "modeInterleaveOff", "modeEngaging"}) {
        bool auto_ = false;
        for (const char* o : on) auto_ = auto_ || std::string(o) == mode;
        text += std::string("Mode = ") + mode + "\r\n{\r\n" +
                (auto_ ? "Flag = AutoSelect\r\n" : "") + "}\r\n";
    }
    return text;
}

std::vector<std::string> debugLines;
int CaptureDebug(DebugType, const char* format, va_list args) {
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    debugLines.emplace_back(buffer);
    return 0;
}

class DadiUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim = daditest::OpenSimController();
        ASSERT_NE(sim, nullptr);
    }
    void TearDown() override {
        dadi_mgr.Reset();
        if (DspLoIsOpen()) DspLoClose();
        DspLoSetDriver(nullptr);
    }
    std::vector<Words> Commands() const { return sim->CommandWords(); }
    // The element of that name in the default group (not one of its copies).
    static DadiElt* Named(const char* name) {
        for (DadiIter it(softDefaultGroup); it; it.Next())
            if (it.Current()->Name() && std::string(it.Current()->Name()) == name)
                return it.Current();
        return nullptr;
    }

    std::shared_ptr<sim::SimController> sim;
};

// The commands of one group's sequence: sync, begin, the opening step, (finish), run, 22.
// Only the numbers and the sequence words are compared; the finish may add its own steps.
struct Expect {
    int sequence;
    bool run;
};

// Checks the transcript of an update: sync, then each group's sequence in tree order, then the
// closing command 22 with the first sync's reply.
void CheckTranscript(const std::vector<Words>& got, const std::vector<Expect>& groups) {
    std::size_t i = 0;
    auto at = [&](std::size_t k) -> const Words& {
        static const Words none;
        return k < got.size() ? got[k] : none;
    };
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(at(i++), Words{3});
    for (const Expect& g : groups) {
        SCOPED_TRACE("sequence " + std::to_string(g.sequence));
        EXPECT_EQ(at(i++), Words{3});
        EXPECT_EQ(at(i++), (Words{32, static_cast<std::uint32_t>(g.sequence)}));
        EXPECT_EQ(at(i++), (Words{34, static_cast<std::uint32_t>(g.sequence), 1024, 0x500}));
        // Steps that the finish adds to the same sequence.
        while (i < got.size() && got[i][0] == 34 &&
               got[i][1] == static_cast<std::uint32_t>(g.sequence))
            ++i;
        if (g.run) {
            EXPECT_EQ(at(i++), (Words{33, static_cast<std::uint32_t>(g.sequence)}));
        }
        ASSERT_LT(i, got.size());
        EXPECT_EQ(got[i++][0], 22u);
    }
    ASSERT_EQ(i + 1, got.size());
    EXPECT_EQ(got[i][0], 22u);
}

TEST_F(DadiUpdateTest, ForcedUpdateWritesEverySelectedGroupsSequence) {
    // Engaged with interleave: both image groups are selected at the same depth.
    ASSERT_EQ(daditest::Load({{"u.iao", Base({"modeEngaged"})}}), "");
    DadiGroup* main = DadiRequiredGroup(softImageMainGroup);
    DadiGroup* inter = DadiRequiredGroup(softImageInterGroup);
    ASSERT_TRUE(main->IsSelected());
    ASSERT_TRUE(inter->IsSelected());
    EXPECT_FALSE(DadiRequiredGroup(softForceMainGroup)->IsSelected());

    sim->ClearRecords();
    DadiForceUpdateModes();
    const std::vector<Words> got = Commands();
    // Default and system groups use the program sequence and run it; the image groups build
    // theirs and leave the running to the DSP.
    CheckTranscript(got, {{769, true}, {769, true}, {770, false}, {771, false}});
    // In full: each sequence opens with 0x500 and is closed by the finish; command 22 carries
    // the sync reply (256 from the simulator).
    const std::uint32_t w = got[0].size() == 1 ? sim->Commands()[0].replies.at(0) : 0;
    auto group = [&](std::uint32_t seq, bool run) {
        std::vector<Words> out = {
            {3}, {32, seq}, {34, seq, 1024, 0x500}, {34, seq, 1024, 0x501}, {34, seq, 1024, 0x504}};
        if (run) out.push_back({33, seq});
        out.push_back({22, w});
        return out;
    };
    std::vector<Words> expected = {{3}};
    for (auto [seq, run] : {std::pair{769u, true}, {769u, true}, {770u, false}, {771u, false}}) {
        const std::vector<Words> part = group(seq, run);
        expected.insert(expected.end(), part.begin(), part.end());
    }
    expected.push_back({22, w});
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(dadi_mgr.forced);

    // Nothing changed: only the groups with another selected group at their depth write.
    sim->ClearRecords();
    DadiUpdateModes();
    CheckTranscript(Commands(), {{770, false}, {771, false}});
}

TEST_F(DadiUpdateTest, ALoneSequenceGroupRunsItsOwnSequence) {
    ASSERT_EQ(daditest::Load({{"u.iao", Base({"modeSelMain", "modeInterleaveOff"})}}), "");
    ASSERT_TRUE(DadiRequiredGroup(softImageMainGroup)->IsSelected());
    ASSERT_FALSE(DadiRequiredGroup(softImageInterGroup)->IsSelected());
    sim->ClearRecords();
    DadiForceUpdateModes();
    CheckTranscript(Commands(), {{769, true}, {769, true}, {770, true}});
    // Unforced and unchanged: the sync and command 22 only.
    sim->ClearRecords();
    DadiUpdateModes();
    const std::vector<Words> got = Commands();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], Words{3});
    EXPECT_EQ(got[1][0], 22u);
}

TEST_F(DadiUpdateTest, AFailedConfigurationWritesNothing) {
    EXPECT_NE(daditest::Load({{"bad.iao", Base({}) + "Mode = broken\r\n{\r\nMode = a b\r\n}\r\n"}}),
              "");
    ASSERT_TRUE(dadi_mgr.HasError());
    sim->ClearRecords();
    DadiUpdateModes();
    DadiForceUpdateModes();
    DadiRefreshAll();
    EXPECT_TRUE(sim->Commands().empty());
    EXPECT_TRUE(sim->Requests().empty());
    // And nothing after a reset either.
    dadi_mgr.Reset();
    DadiForceUpdateModes();
    EXPECT_TRUE(sim->Requests().empty());
}

TEST_F(DadiUpdateTest, TwoSubGroupsSupplyingDifferentElementsLeaveTheIdUndefinedUpwards) {
    // A user input with Soft Height is copied into every image, force and sweep group.
    const std::string text =
        Base({"modeEngaged"}) + "Input = hgt\r\n{\r\nSoft = Height\r\nClass = User\r\n}\r\n";
    ASSERT_EQ(daditest::Load({{"h.iao", text}}), "");
    DadiGroup* system = DadiRequiredGroup(softSystemDefaultGroup);
    DadiGroup* main = DadiRequiredGroup(softImageMainGroup);
    DadiGroup* inter = DadiRequiredGroup(softImageInterGroup);
    DadiGroup* force = DadiRequiredGroup(softForceMainGroup);
    DadiElt* original = Named("hgt");
    ASSERT_NE(original, nullptr);
    ASSERT_NE(main->Elt(softHeight), nullptr);
    ASSERT_NE(inter->Elt(softHeight), nullptr);
    EXPECT_NE(main->Elt(softHeight), inter->Elt(softHeight));
    EXPECT_EQ(main->Elt(softHeight)->Origin(), original);
    // Both selected: undefined in the system group and the default group.
    EXPECT_EQ(system->Elt(softHeight), nullptr);
    EXPECT_EQ(dadi_mgr.defaultGroup->Elt(softHeight), nullptr);
    EXPECT_EQ(DadiGetElt(softHeight), nullptr);
    EXPECT_FALSE(DadiDefined(softHeight));
    // An unselected group keeps its own copy.
    ASSERT_NE(force->Elt(softHeight), nullptr);
    EXPECT_EQ(force->Elt(softHeight)->Origin(), original);

    // With one image group selected its copy is the answer everywhere above it.
    ASSERT_EQ(daditest::Load(
                  {{"h.iao", Base({"modeSelMain", "modeInterleaveOff"}) +
                                 "Input = hgt\r\n{\r\nSoft = Height\r\nClass = User\r\n}\r\n"}}),
              "");
    main = DadiRequiredGroup(softImageMainGroup);
    ASSERT_NE(main->Elt(softHeight), nullptr);
    EXPECT_EQ(DadiGetElt(softHeight), main->Elt(softHeight));
    EXPECT_EQ(DadiRequiredGroup(softSystemDefaultGroup)->Elt(softHeight), main->Elt(softHeight));
}

TEST_F(DadiUpdateTest, TwoSubGroupsSupplyingTheSameElementKeepIt) {
    const std::string text = Base({"modeEngaged"}) + "Input = h2\r\n{\r\nSoft = Height\r\n}\r\n";
    ASSERT_EQ(daditest::Load({{"h.iao", text}}), "");
    DadiElt* h2 = Named("h2");
    ASSERT_NE(h2, nullptr);
    EXPECT_EQ(DadiGetElt(softHeight), h2);
    // Both image groups list the very same element.
    DadiRequiredGroup(softImageMainGroup)->AppendMember(h2);
    DadiRequiredGroup(softImageInterGroup)->AppendMember(h2);
    DadiForceUpdateModes();
    EXPECT_EQ(DadiRequiredGroup(softImageMainGroup)->Elt(softHeight), h2);
    EXPECT_EQ(DadiRequiredGroup(softSystemDefaultGroup)->Elt(softHeight), h2);
    EXPECT_EQ(DadiGetElt(softHeight), h2);
}

TEST_F(DadiUpdateTest, SoftTableSweepsPreferTheOnlyThenSelectedThenHolding) {
    // Two alternatives for Clock: the one whose mode holds is the answer; a third, selected
    // through AutoSelect, takes precedence over a merely holding one.
    const std::string text =
        Base({"modeEngaged"}) +
        "Output = dspClock\r\n{\r\nSoft = Clock\r\n}\r\n"
        "Output\r\n{\r\nSoft = Clock\r\nConnect = dspClock\r\nMode = modeSweep\r\n}\r\n"
        "Output = holds\r\n{\r\nSoft = Clock\r\nMode = modeEngaged\r\n}\r\n"
        "Output = auto\r\n{\r\nSoft = Clock\r\nFlag = AutoSelect AutoUpdate\r\nMode = modeEngaged\r\n}\r\n"
        "Output = only\r\n{\r\nSoft = Xscan\r\nMode = modeSweep\r\n}\r\n";
    ASSERT_EQ(daditest::Load({{"c.iao", text}}), "");
    EXPECT_EQ(DadiGetElt(softClock), Named("auto"));
    // The only element of its id is taken even though its mode does not hold.
    EXPECT_EQ(DadiGetElt(softXscan), Named("only"));
}

TEST_F(DadiUpdateTest, AutoSelectedElementsCountAsSelectedWithoutACount) {
    const std::string text =
        Base({"modeEngaged"}) +
        "Mode = modeAuto\r\n{\r\nFlag = AutoSelect\r\nMode = modeEngaged\r\n}\r\n"
        "Mode = modeUser\r\n{\r\nMode = modeAuto && !modeSweep\r\n}\r\n";
    ASSERT_EQ(daditest::Load({{"a.iao", text}}), "");
    DadiElt* autoMode = Named("modeAuto");
    ASSERT_NE(autoMode, nullptr);
    // The reset pass leaves every count at 0; AutoSelect and the holding mode keep it selected.
    dadi_mgr.defaultGroup->ResetSelections();
    EXPECT_EQ(autoMode->SelectCount(), 0);
    EXPECT_TRUE(autoMode->IsSelected());
    EXPECT_TRUE(Named("modeUser")->ModeHolds());
    EXPECT_FALSE(Named("modeSweep")->IsSelected());
}

TEST_F(DadiUpdateTest, ChangeDetectionRebuildsOnlyWhenAStateChanged) {
    ASSERT_EQ(daditest::Load({{"u.iao", Base({"modeSelMain", "modeInterleaveOff"}) +
                                            "Mode = modeX\r\n{\r\n}\r\n"}}),
              "");
    DadiElt* x = Named("modeX");
    ASSERT_NE(x, nullptr);
    EXPECT_FALSE(x->IsSelected());
    // A selection made outside the update changes the state bits: the next update rebuilds,
    // which resets the count again.
    x->Select(true);
    sim->ClearRecords();
    DadiUpdateModes();
    EXPECT_EQ(x->SelectCount(), 0);
    CheckTranscript(Commands(), {{769, true}, {769, true}, {770, true}});
}

TEST_F(DadiUpdateTest, ForcedUpdateClearsTheShuttingDownFlag) {
    const std::string text = Base({}) + "Mode (Shutdown) = modeShutdown\r\n{\r\n}\r\n";
    ASSERT_EQ(daditest::Load({{"s.iao", text}}), "");
    DadiElt* shutdown = Named("modeShutdown");
    ASSERT_NE(shutdown, nullptr);
    dadi_mgr.shuttingDown = true;
    DadiUpdateModes();
    EXPECT_TRUE(dadi_mgr.shuttingDown);
    DadiForceUpdateModes();
    EXPECT_FALSE(dadi_mgr.shuttingDown);
    EXPECT_FALSE(shutdown->IsSelected());
    dadi_mgr.shuttingDown = true;
    DadiRefreshAll();
    EXPECT_FALSE(dadi_mgr.shuttingDown);
}

// The Z hand-over's conditions: engaged, a scan list asking for the retract update, a Zscan
// output. Its sensitivity decides whether it may run.
class DadiUpdateZHandOverTest : public DadiUpdateTest {
protected:
    void SetUp() override {
        DadiUpdateTest::SetUp();
        scan.InitParms();
        scan.parm_update_retract()->SetIndexRaw(1);
        SetCurrentScanList(&scan);
        SetEngageState(EngageState::engaged);
        SetEngagerStatus(0);
        ResetServiceNotes();
        debugLines.clear();
    }
    void TearDown() override {
        SetDebugOutputHook(nullptr);
        SetCurrentScanList(nullptr);
        SetEngageState(EngageState::withdrawn);
        DadiUpdateTest::TearDown();
    }
    void Load(const char* zscanItems) {
        const std::string text = std::string(daditest::kBase) +
                                 "Mode = modeEngaging\r\n{\r\nSoft = EngagingMode\r\n}\r\n"
                                 "SoftSensitivity = zSens\r\n{\r\n}\r\n"
                                 "Output = zOut\r\n{\r\nSoft = Zscan\r\n" +
                                 zscanItems + "}\r\n";
        ASSERT_EQ(daditest::Load({{"z.iao", text}}), "");
    }
    // Runs a forced update and answers whether a debug line holds the text.
    bool UpdateLogs(const char* text) {
        debugLines.clear();
        SetDebugOutputHook(&CaptureDebug);
        sim->ClearRecords();
        DadiForceUpdateModes();
        SetDebugOutputHook(nullptr);
        for (const std::string& line : debugLines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    bool NoHalt() const {
        for (const Words& w : Commands())
            if (w[0] == 5u) return false;
        return true;
    }

    dadi_scan_plist scan;
};

TEST_F(DadiUpdateZHandOverTest, SkippedWithoutASensitivityParameter) {
    Load("");
    EXPECT_TRUE(UpdateLogs("Z hand-over skipped: no parameter bound to the Zscan sensitivity"));
    EXPECT_TRUE(NoHalt());
    // Not engaged, or the engager moving: the hand-over is not even considered.
    SetEngagerStatus(2);
    EXPECT_FALSE(UpdateLogs("Z hand-over skipped"));
    SetEngagerStatus(0);
    SetEngageState(EngageState::withdrawn);
    EXPECT_FALSE(UpdateLogs("Z hand-over skipped"));
    SetEngageState(EngageState::engaging);
    EXPECT_TRUE(UpdateLogs("Z hand-over skipped"));
    SetCurrentScanList(nullptr);
    EXPECT_FALSE(UpdateLogs("Z hand-over skipped"));
}

TEST_F(DadiUpdateZHandOverTest, SkippedWithAZeroSensitivity) {
    Load("SoftSensitivity = zSens\r\n");
    auto* zscan = dynamic_cast<DadiIO*>(DadiGetElt(softZscan));
    ASSERT_NE(zscan, nullptr);
    ASSERT_NE(zscan->SoftSens(), nullptr);
    ParmValue sens("Zsens", nullptr, nullptr);
    sens.SetNumber(0, "nm/V");
    zscan->SoftSens()->SetParm(&sens);
    EXPECT_TRUE(UpdateLogs("Z hand-over skipped: the Zscan sensitivity is 0"));
    EXPECT_TRUE(NoHalt());
    // A real sensitivity passes the check: the hand-over runs and ends with a scan halt.
    sens.SetNumber(50, "nm/V");
    EXPECT_FALSE(UpdateLogs("Z hand-over skipped"));
    EXPECT_FALSE(NoHalt());
    zscan->SoftSens()->SetParm(nullptr);
}

TEST_F(DadiUpdateTest, PassesTouchTheWhatIfAndForcedFlags) {
    ASSERT_EQ(daditest::Load({{"u.iao", Base({"modeEngaged"})}}), "");
    dadi_mgr.whatIf = true;
    DadiUpdateModes();
    EXPECT_FALSE(dadi_mgr.whatIf);
    EXPECT_FALSE(dadi_mgr.forced);
    EXPECT_EQ(dadi_mgr.Engage(), 0);
}

}  // namespace
