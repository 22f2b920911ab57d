// The built-in mode classes: the state modes answer from the program's state (equipment, scan
// lists, engage, tune, extender, shutdown), the switched-input test, and the technique modes'
// hand-over of the Z mode to the stage.
#include <gtest/gtest.h>

#include <typeinfo>

#include <cstring>
#include <string>
#include <vector>

#include "PC/accessories/extender.h"
#include "PC/datafiles/captureset.h"
#include "PC/params/listset.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadimodes.h"
#include "PC/hardware/dsp.h"
#include "PC/hardware/tests/dadifixture.h"
#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/plists/scanner.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/params/parm.h"
#include "PC/params/progversion.h"
#include "PC/params/scanstate.h"
#include "PC/realtime/engagestate.h"
#include "PC/stage/stage.h"
#include "PC/tune/tunestate.h"

namespace {

// The dynamic type of an object given by an expression (clang would warn of the expression's
// side effects inside typeid).
template <class T>
const std::type_info& TypeOf(T& object) {
    return typeid(object);
}

// A stage that keeps the command codes it is handed, oldest first.
class RecordingStage : public Stage {
public:
    void Command(int code) override { commands_.push_back(code); }
    const std::vector<int>& Commands() const { return commands_; }
    void ClearCommands() { commands_.clear(); }

private:
    std::vector<int> commands_;
};

DadiElt* Find(const char* name) {
    for (DadiElt* e : dadi_mgr.serialTable)
        if (e != nullptr && e->Origin() == e && e->Name() != nullptr &&
            std::string(e->Name()) == name)
            return e;
    return nullptr;
}

std::string Desc(const std::string& name, const std::string& items) {
    return "Mode = " + name + "\r\n{\r\n" + items + "}\r\n";
}

// One mode per soft word, named "m" + the word.
std::string ModesFor(const std::vector<const char*>& softs) {
    std::string text = "CorvaneConfiguration = modes.iao\r\n{\r\n}\r\n";
    for (const char* s : softs)
        text += Desc(std::string("m") + s, std::string("Soft = ") + s + "\r\n");
    return text;
}

bool Holds(const char* soft) {
    DadiElt* e = Find((std::string("m") + soft).c_str());
    EXPECT_NE(e, nullptr) << soft;
    return e != nullptr && e->IsSelected();
}

// A list holding integer parameters under the given tags (a selection takes the index as it
// is, also one outside its items).
template <class List>
void Put(List& list, std::int32_t tag, std::int32_t value) {
    if (parm* p = list.search(tag, false)) {
        if (auto* select = dynamic_cast<parm_select*>(p))
            select->SetIndexRaw(value);
        else
            static_cast<parm_long*>(p)->SetValueRaw(value);
        return;
    }
    auto* p = new parm_long(&list);
    p->SetValueRaw(value);
    list.pi_insert(tag, p, false);
}

const std::vector<const char*> kEquipModes = {
    "IsBasicPolymount", "HasLinearize", "HasCARP",           "HasKOVA",         "ECMode",
    "ECSTMMode",        "ECAFMMode",    "HasThermal",        "HasOldThermal",   "HasCapacitance",
    "HasOldSCM",        "HasMSM",       "HasSSRM",           "HasHFMFM",        "HasHFMSM",
    "HasPiezoResp",     "HasCorvPot",   "HasTorsion",        "HasBasicTorsion", "HasTRKova",
    "HasFourPtProbe",   "HasUnivPot",   "HasClimara",        "HasAttenSwitch",  "CvG1",
    "HasActiveTip",     "HasSECPM",     "HasOptoXYFeedback", "TRTappingTune",   "TRTorsionTune"};
const std::vector<const char*> kScanModes = {"ImageMode",     "ForcePlotMode", "SweepMode",
                                             "SelMainMode",   "SelInterMode",  "LinearizeOffMode",
                                             "LinearizeMode", "DriveFeedback"};
const std::vector<const char*> kOtherModes = {
    "WithdrawnMode", "EngagingMode", "EngagedMode", "QControl",        "CelerixSwitchedOff",
    "HasTndmodXY",   "Version6",     "Has4xDSP",    "IsOptoXYFeedback"};

int optoXY = -1;

class DadiBuiltinModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        equip.InitParms();
        saved = Pequip;
        Pequip = &equip;
        EquipServiceHooks hooks;
        hooks.currentScannerOptoXY = [] { return optoXY; };
        SetEquipServiceHooks(hooks);
        optoXY = -1;
        SetCaptureSet(nullptr);
        SetCurrentScannerList(nullptr);
        SetEngageState(EngageState::withdrawn);
        TuneState::SetQControlMode(0);
        TuneState::SetTorsionTuneKind(0);
        TuneState::SetCelerixSwitchedOff(false);
        Cextender = nullptr;
        Cstage = nullptr;
        SetStageModeNumber(0);
    }
    void TearDown() override {
        dadi_mgr.Reset();
        Pequip = saved;
        SetEquipServiceHooks(EquipServiceHooks{});
        SetCaptureSet(nullptr);
        SetCurrentScannerList(nullptr);
        Cextender = nullptr;
        Cstage = nullptr;
        SetStageModeNumber(0);
        SetEngageState(EngageState::withdrawn);
        TuneState::SetQControlMode(0);
        TuneState::SetTorsionTuneKind(0);
    }
    void LoadAll(const std::string& extra = "") {
        std::vector<const char*> all = kEquipModes;
        all.insert(all.end(), kScanModes.begin(), kScanModes.end());
        all.insert(all.end(), kOtherModes.begin(), kOtherModes.end());
        ASSERT_EQ(
            daditest::Load({{"base.iao", daditest::kBase}, {"modes.iao", ModesFor(all) + extra}}),
            "");
    }
    // Equipment choices; -1 leaves a choice as it is.
    void Equip(int controller, int microscope, int sensor, int ecPot = 0, int extender = 0,
               int analog2 = 1) {
        equip.controller()->set_value(controller);
        equip.microscope()->set_value(microscope);
        equip.sensor()->set_value(sensor);
        equip.ec_pot()->set_value(ecPot);
        equip.extender()->set_value(extender);
        equip.analog_2()->set_value(analog2);
    }

    equip_plist equip;
    equip_plist* saved = nullptr;
};

// ---- equipment

TEST_F(DadiBuiltinModeTest, EquipmentModesFollowTheEquipmentList) {
    struct Case {
        int c, m, s, p, x, a;
        std::vector<const char*> holding;  // every other equipment mode must not hold
    } cases[] = {
        {2, 0, 0, 0, 0, 0, {"HasPiezoResp"}},
        {2, 0, 0, 0, 0, 1, {"HasPiezoResp", "HasAttenSwitch"}},
        {0, 4, 0, 0, 0, 0, {"HasPiezoResp", "IsBasicPolymount", "CvG1"}},
        {7, 7, 7, 0, 0, 0, {"HasPiezoResp", "HasLinearize", "HasCARP", "HasClimara"}},
        {8, 3, 5, 0, 0, 0, {"HasPiezoResp", "HasLinearize", "HasKOVA", "HasSECPM"}},
        {4, 2, 6, 1, 0, 0, {"HasPiezoResp", "HasActiveTip", "HasKOVA", "ECMode", "ECAFMMode"}},
        {5,
         1,
         3,
         3,
         0,
         0,
         {"HasPiezoResp", "HasActiveTip", "HasThermal", "ECMode", "ECSTMMode", "HasUnivPot"}},
        {6, 5, 1, 2, 0, 0, {"HasPiezoResp", "HasOldSCM", "ECMode", "ECSTMMode"}},
        {1, 0, 2, 0, 0, 0, {"HasPiezoResp", "HasCapacitance"}},
        {1, 0, 4, 0, 0, 0, {"HasPiezoResp", "HasMSM"}},
        {1, 0, 8, 0, 0, 0, {"HasPiezoResp", "HasSSRM"}},
        {1, 0, 9, 0, 0, 0, {"HasPiezoResp", "HasHFMFM"}},
        {1, 0, 10, 0, 0, 0, {"HasPiezoResp", "HasMSM", "HasHFMFM", "HasHFMSM"}},
        {1, 0, 11, 0, 0, 0, {"HasPiezoResp", "HasCorvPot"}},
        {1, 0, 12, 0, 0, 0, {"HasPiezoResp", "HasTorsion", "HasBasicTorsion"}},
        {1, 0, 13, 0, 0, 0, {"HasPiezoResp", "HasTorsion", "HasTRKova", "HasKOVA"}},
        {1, 0, 14, 0, 0, 0, {"HasPiezoResp", "HasTorsion", "HasTRKova", "HasKOVA"}},
        {1, 0, 15, 0, 0, 0, {"HasPiezoResp", "HasFourPtProbe"}},
    };
    LoadAll();
    for (const auto& c : cases) {
        Equip(c.c, c.m, c.s, c.p, c.x, c.a);
        for (const char* mode : kEquipModes) {
            bool expected = false;
            for (const char* h : c.holding) expected = expected || std::strcmp(h, mode) == 0;
            EXPECT_EQ(Holds(mode), expected)
                << mode << " with C" << c.c << " M" << c.m << " S" << c.s << " P" << c.p;
        }
    }
}

TEST_F(DadiBuiltinModeTest, WithoutEquipmentListOnlyPiezoRespHolds) {
    LoadAll();
    Pequip = nullptr;
    for (const char* mode : kEquipModes)
        EXPECT_EQ(Holds(mode), std::strcmp(mode, "HasPiezoResp") == 0) << mode;
}

TEST_F(DadiBuiltinModeTest, OptoXYFeedbackModes) {
    LoadAll();
    Equip(4, 2, 0);
    optoXY = 1;
    EXPECT_TRUE(Holds("HasOptoXYFeedback"));
    Equip(2, 2, 0);
    EXPECT_FALSE(Holds("HasOptoXYFeedback"));

    // IsOptoXYFeedback asks the current scanner list: its "OptoXY Scanner" and its parent's loop.
    EXPECT_FALSE(Holds("IsOptoXYFeedback"));
    dadi_scan_plist scan;
    scan.InitParms();
    scanner_plist scanner(&scan);
    SetCurrentScannerList(&scanner);
    Put(scanner, kTagOptoXYScanner, 1);
    EXPECT_FALSE(Holds("IsOptoXYFeedback"));
    Put(scan, kTagXYClosedLoop, 1);
    EXPECT_TRUE(Holds("IsOptoXYFeedback"));
    Put(scanner, kTagOptoXYScanner, 0);
    EXPECT_FALSE(Holds("IsOptoXYFeedback"));
}

// ---- scan lists

TEST_F(DadiBuiltinModeTest, ScanListModes) {
    LoadAll(Desc("mDriveGated", "Soft = DriveFeedback\r\nMode = mGate\r\n") + Desc("mGate", ""));
    // No capture set: none of them holds.
    for (const char* mode : kScanModes) EXPECT_FALSE(Holds(mode)) << mode;

    dadi_scan_plist realtime;
    realtime.InitParms();
    ListSet set;
    set.Place(&realtime);
    SetCaptureSet(&set);
    dadi_scan_plist scan;
    scan.InitParms();
    scanner_plist scanner(&scan);
    SetCurrentScannerList(&scanner);

    struct Case {
        int op, sel, drive, lin;
        std::vector<const char*> holding;
    } cases[] = {
        {2, 0, 0, 0, {"ImageMode", "SelMainMode", "LinearizeOffMode"}},
        {1, 1, 1, 1, {"ImageMode", "SelInterMode", "DriveFeedback", "LinearizeMode"}},
        {5, 0, 0, 2, {"ForcePlotMode", "SelMainMode", "LinearizeMode"}},
        {6, 1, 0, 0, {"ForcePlotMode", "SelInterMode", "LinearizeOffMode"}},
        {4, 0, 1, 0, {"SweepMode", "SelMainMode", "DriveFeedback", "LinearizeOffMode"}},
        {0, 2, 0, 0, {"LinearizeOffMode"}},
    };
    for (const auto& c : cases) {
        Put(realtime, kTagOperatingMode, c.op);
        Put(realtime, kTagParameterSelect, c.sel);
        Put(realtime, kTagDriveFeedback, c.drive);
        Put(scanner, kTagLinearizationLoop, c.lin);
        for (const char* mode : kScanModes) {
            bool expected = false;
            for (const char* h : c.holding) expected = expected || std::strcmp(h, mode) == 0;
            EXPECT_EQ(Holds(mode), expected) << mode << " with op " << c.op << " sel " << c.sel;
        }
    }
    // DriveFeedback also needs its own Mode to hold.
    Put(realtime, kTagDriveFeedback, 1);
    EXPECT_FALSE(Find("mDriveGated")->IsSelected());
    Find("mGate")->Select(true);
    EXPECT_TRUE(Find("mDriveGated")->IsSelected());
    Find("mGate")->Select(false);

    SetCaptureSet(nullptr);
    for (const char* mode : kScanModes) EXPECT_FALSE(Holds(mode)) << mode;
}

// ---- engage, tune, extender, version, controller model, shutdown

TEST_F(DadiBuiltinModeTest, EngageModes) {
    LoadAll();
    const struct {
        EngageState state;
        bool w, g, e;
    } cases[] = {{EngageState::withdrawn, true, false, false},
                 {EngageState::engaging, false, true, false},
                 {EngageState::engaged, false, false, true}};
    for (const auto& c : cases) {
        SetEngageState(c.state);
        EXPECT_EQ(Holds("WithdrawnMode"), c.w);
        EXPECT_EQ(Holds("EngagingMode"), c.g);
        EXPECT_EQ(Holds("EngagedMode"), c.e);
    }
}

TEST_F(DadiBuiltinModeTest, TuneModes) {
    LoadAll();
    for (int q : {0, 1, 2, 3}) {
        TuneState::SetQControlMode(q);
        EXPECT_EQ(Holds("QControl"), q == 1 || q == 2) << q;
    }
    Equip(4, 2, sensorTorsion);
    TuneState::SetTorsionTuneKind(1);
    EXPECT_TRUE(Holds("TRTappingTune"));
    EXPECT_FALSE(Holds("TRTorsionTune"));
    TuneState::SetTorsionTuneKind(2);
    EXPECT_FALSE(Holds("TRTappingTune"));
    EXPECT_TRUE(Holds("TRTorsionTune"));
    Equip(4, 2, sensorThermal);
    EXPECT_FALSE(Holds("TRTorsionTune"));

    EXPECT_FALSE(Holds("CelerixSwitchedOff"));
    TuneState::SetCelerixSwitchedOff(true);
    EXPECT_TRUE(Holds("CelerixSwitchedOff"));
    TuneState::SetCelerixSwitchedOff(false);
}

TEST_F(DadiBuiltinModeTest, ExtenderVersionAndControllerModel) {
    LoadAll();
    EXPECT_FALSE(Holds("HasTndmodXY"));
    tndext_extender extender;
    Cextender = &extender;
    EXPECT_FALSE(Holds("HasTndmodXY"));
    extender.SetWord(1, 7);  // another word does not count
    EXPECT_FALSE(Holds("HasTndmodXY"));
    extender.SetWord(0, 0x8000);
    EXPECT_TRUE(Holds("HasTndmodXY"));
    auto* clone = dynamic_cast<DadiExtenderWordMode*>(Find("mHasTndmodXY")->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Index(), 0);
    EXPECT_TRUE(clone->IsSelected());

    // The program is version 5.
    EXPECT_FALSE(IsProgramVersion6());
    EXPECT_FALSE(Holds("Version6"));
    // The four-DSP model is the fourth of the model names; nothing identified it here.
    EXPECT_NE(DspModelNameIndex(), 3);
    EXPECT_FALSE(Holds("Has4xDSP"));
}

TEST_F(DadiBuiltinModeTest, ShutdownModeHoldsBetweenShutdownAndReset) {
    ASSERT_EQ(daditest::Load({{"base.iao", daditest::kBase},
                              {"modes.iao",
                               "CorvaneConfiguration = modes.iao\r\n{\r\n}\r\n"
                               "Mode (Shutdown) = modeShutdown\r\n{\r\n}\r\n"}}),
              "");
    DadiElt* s = Find("modeShutdown");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->IsSelected());
    dadi_mgr.shutdown();
    EXPECT_TRUE(s->IsSelected());
    dadi_mgr.update();
    EXPECT_TRUE(s->IsSelected());
    dadi_mgr.reset();
    EXPECT_FALSE(s->IsSelected());
    dadi_mgr.shuttingDown = true;
    EXPECT_TRUE(s->IsSelected());
    DadiForceUpdateModes();
    EXPECT_FALSE(s->IsSelected());
}

// ---- switched inputs

TEST_F(DadiBuiltinModeTest, Input2SwitchedHoldsThroughEitherImageGroup) {
    // Interleave selected, main not: parameter select "Interleave", imaging, withdrawn.
    dadi_scan_plist realtime;
    realtime.InitParms();
    ListSet set;
    set.Place(&realtime);
    SetCaptureSet(&set);
    Put(realtime, kTagOperatingMode, opModeImage);
    Put(realtime, kTagParameterSelect, parmSelectInterleave);
    ASSERT_EQ(
        daditest::Load(
            {{"base.iao", daditest::kBase},
             {"modes.iao",
              "CorvaneConfiguration = modes.iao\r\n{\r\n}\r\n" +
                  Desc("modeAux",
                       "Soft = SwitchedAuxBoard\r\nFlag = AutoSelect\r\nMode = modeAuxOn\r\n") +
                  Desc("modeAuxOn", "") + Desc("modeIn2", "Soft = Input2Switched\r\n") +
                  Desc("modeSw2", "Soft = Input2SwitchedMode\r\n") +
                  Desc("modeSw1", "Soft = Input1SwitchedMode\r\n")}}),
        "");
    DadiGroup* main = DadiRequiredGroup(softImageMainGroup);
    DadiGroup* inter = DadiRequiredGroup(softImageInterGroup);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(inter, nullptr);
    ASSERT_TRUE(inter->IsSelected());
    ASSERT_FALSE(main->IsSelected());
    ASSERT_EQ(DadiGetElt(softSwitchedAuxBoard), Find("modeAux"));

    DadiElt* in2 = Find("modeIn2");
    main->SoftEntry(softInput2Switched) = in2;
    inter->SoftEntry(softInput2Switched) = nullptr;
    // The sweep and force groups inherit the default group's entry; take it away for now.
    for (int g : {softSweepMainGroup, softSweepInterGroup, softForceMainGroup, softForceInterGroup})
        DadiRequiredGroup(g)->SoftEntry(softInput2Switched) = nullptr;
    DadiElt* sw2 = Find("modeSw2");
    DadiElt* aux = Find("modeAuxOn");

    in2->Select(true);
    EXPECT_FALSE(sw2->IsSelected());  // no switched aux board
    aux->Select(true);
    EXPECT_TRUE(sw2->IsSelected());
    EXPECT_FALSE(Find("modeSw1")->IsSelected());  // another switched element
    in2->Select(false);
    EXPECT_FALSE(sw2->IsSelected());
    in2->Select(true);
    // With neither image group selected the image groups are not asked.
    Put(realtime, kTagOperatingMode, opModeForce);
    EXPECT_FALSE(inter->IsSelected());
    EXPECT_FALSE(sw2->IsSelected());
    // A selected force group with the element selected is enough.
    DadiGroup* forceInter = DadiRequiredGroup(softForceInterGroup);
    ASSERT_TRUE(forceInter->IsSelected());
    forceInter->SoftEntry(softInput2Switched) = in2;
    EXPECT_TRUE(sw2->IsSelected());
    in2->Select(false);
    aux->Select(false);
}

TEST_F(DadiBuiltinModeTest, CellCurrentIsSwitchedOnlyOnFourthGenerationAndNeverHolds) {
    Equip(controllerG4, 2, 0);
    ASSERT_EQ(
        daditest::Load(
            {{"base.iao", daditest::kBase},
             {"modes.iao", "CorvaneConfiguration = modes.iao\r\n{\r\n}\r\n" +
                               Desc("modeAux", "Soft = SwitchedAuxBoard\r\nFlag = AutoSelect\r\n") +
                               Desc("modeCell", "Soft = CellCurrent\r\n") +
                               Desc("modePot", "Soft = CellPotential\r\n")}}),
        "");
    DadiElt* cell = Find("modeCell");
    EXPECT_EQ(typeid(*cell), typeid(DadiSwitchedInputMode));
    EXPECT_EQ(TypeOf(*Find("modePot")), typeid(DadiSwitchedInputMode));
    cell->Select(true);
    EXPECT_FALSE(cell->IsSelected());
    cell->Select(false);

    Equip(controllerVARE, 2, 0);
    ASSERT_EQ(daditest::Load({{"base.iao", daditest::kBase},
                              {"modes.iao", "CorvaneConfiguration = modes.iao\r\n{\r\n}\r\n" +
                                                Desc("modeCell", "Soft = CellCurrent\r\n")}}),
              "");
    EXPECT_EQ(TypeOf(*Find("modeCell")), typeid(DadiMode));
}

// ---- techniques and the stage

TEST_F(DadiBuiltinModeTest, TechniqueStageModeTable) {
    struct Case {
        const char* soft;
        int extender, sensor, expected;
    } cases[] = {
        {"STMMode", 0, 0, 1},         {"SECPMMode", 0, 0, 1},
        {"AFMMode", 1, 0, 0},         {"SSRMMode", 0, 0, 0},
        {"CARPMode", 0, 0, 0},        {"KOVAMode", 0, 0, 0},
        {"FourPtProbeMode", 0, 0, 0}, {"TMMode", 1, 0, 0},
        {"TMMode", 0, 0, 2},          {"TMMode", 1, 13, 2},
        {"TMMode", 1, 14, 2},         {"TMMode", 1, 12, 0},
        {"SCMMode", 1, 0, 0},         {"SCMMode", 0, 0, 2},
        {"MSMMode", 0, 0, 2},         {"HFMFMMode", 1, 0, 0},
        {"HFMSMMode", 0, 0, 2},       {"TappingTRMode", 1, 0, 2},
        {"TRPeckMode", 0, 0, 2},      {"DynamicFrictionMode", 0, 0, 2},
        {"TRKovaMode", 1, 0, 2},      {"TRTRMode", 0, 0, 7},
        {"ThermalMode", 0, 0, 7},     {"PiezoRespMode", 1, 0, 7},
        {"CorvPotMode", 0, 0, 7},
    };
    for (const auto& c : cases) {
        Equip(4, 2, c.sensor, 0, c.extender);
        EXPECT_EQ(DadiTechniqueStageMode(DadiSoftId(c.soft), 7), c.expected)
            << c.soft << " x" << c.extender << " s" << c.sensor;
    }
}

TEST_F(DadiBuiltinModeTest, TechniqueHandsItsZModeToTheStageAndBack) {
    std::vector<const char*> techniques = {"STMMode",
                                           "AFMMode",
                                           "TMMode",
                                           "TappingTRMode",
                                           "TRPeckMode",
                                           "TRTRMode",
                                           "DynamicFrictionMode",
                                           "TRKovaMode",
                                           "ThermalMode",
                                           "SCMMode",
                                           "MSMMode",
                                           "SSRMMode",
                                           "CARPMode",
                                           "KOVAMode",
                                           "HFMFMMode",
                                           "HFMSMMode",
                                           "PiezoRespMode",
                                           "CorvPotMode",
                                           "FourPtProbeMode",
                                           "SECPMMode"};
    ASSERT_EQ(daditest::Load({{"base.iao", daditest::kBase}, {"modes.iao", ModesFor(techniques)}}),
              "");
    for (const char* t : techniques)
        EXPECT_EQ(TypeOf(*Find((std::string("m") + t).c_str())), typeid(DadiTechniqueMode)) << t;

    RecordingStage stage;
    Cstage = &stage;
    SetStageModeNumber(1);
    DadiElt* afm = Find("mAFMMode");
    afm->Select(true);
    EXPECT_EQ(stage.Commands(), std::vector<int>{0});
    EXPECT_EQ(StageModeNumber(), 0);
    afm->Select(true);  // already selected: nothing
    afm->Select(false);
    EXPECT_EQ(stage.Commands(), std::vector<int>{0});
    afm->Select(false);
    EXPECT_EQ(stage.Commands(), (std::vector<int>{0, 1}));
    EXPECT_EQ(StageModeNumber(), 1);

    // TMMode: 0 with an extender (sensor not 13/14), 2 without.
    stage.ClearCommands();
    DadiElt* tm = Find("mTMMode");
    Equip(4, 2, 0, 0, 1);
    tm->Select(true);
    tm->Select(false);
    Equip(4, 2, 0, 0, 0);
    tm->Select(true);
    tm->Select(false);
    EXPECT_EQ(stage.Commands(), (std::vector<int>{0, 1, 2, 1}));

    // While a list tries a choice the mode is shadowed: no hand-over.
    stage.ClearCommands();
    dadi_mgr.whatIf = true;
    tm->Select(true);
    tm->Select(false);
    dadi_mgr.whatIf = false;
    EXPECT_TRUE(stage.Commands().empty());
    EXPECT_EQ(StageModeNumber(), 1);

    // Without a stage nothing changes.
    Cstage = nullptr;
    Find("mSTMMode")->Select(true);
    EXPECT_EQ(StageModeNumber(), 1);
    Find("mSTMMode")->Select(false);
}

}  // namespace
