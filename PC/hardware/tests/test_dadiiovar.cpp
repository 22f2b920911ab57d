// The IO element variants: the factory's choice, the attenuator tables, the lateral and
// fast-deflection exclusion, the drive-attenuator polarity, the switch bits of register 516,
// the feedback gains' scale and the meter inputs' AFMMode.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "PC/accessories/celerix.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiiovar.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadilang.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/tests/dadifixture.h"
#include "PC/params/equipplist.h"
#include "PC/params/parm.h"
#include "PC/realtime/engagestate.h"
#include "System/fatal.h"
#include "sim/controller/simcontroller.h"

namespace {

// The required groups with the state modes as plain modes: a mode named in `on` is
// auto-selected, every other one is never selected.
std::string Base(const std::vector<const char*>& on) {
    std::string text = daditest::kBase;
    text.resize(text.find("Mode = modeEngaged\r\n"));
    for (const char* mode : {"modeEngaged", "modeForcePlot", "modeSweep", "modeSelMain",
                             "modeSelInter", "modeInterleaveOff"}) {
        bool selected = false;
        for (const char* o : on) selected = selected || std::string(o) == mode;
        text += std::string("Mode = ") + mode + "\r\n{\r\n" +
                (selected ? "Flag = AutoSelect\r\n" : "") + "}\r\n";
    }
    return text;
}

// One description; items are separated by "|".
std::string Desc(const std::string& head, const std::string& items) {
    std::string text = head + "\r\n{\r\n";
    std::size_t start = 0;
    while (start <= items.size()) {
        const std::size_t bar = items.find('|', start);
        const std::string item =
            items.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!item.empty()) text += item + "\r\n";
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return text + "}\r\n";
}

std::string File(const std::string& body) {
    return "CorvaneConfiguration = var.iao\r\n{\r\n}\r\n" + body;
}

// A selection parameter bound to a list, reporting the member it selects.
class TestSelector : public parm, public DadiSelector {
public:
    TestSelector() : parm(nullptr) {}
    void RefreshPlace(int) override {}
    int SelectedSerial() override { return serial; }
    const char* SelectorLabel() override { return "Drive atten"; }
    int SelectorKey() override { return softDriveAttenState; }
    std::vector<DadiElt*> SelectorChoices() override { return {}; }
    int serial = 0;
};

class DadiIoVarTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim = daditest::OpenSimController();
        ASSERT_NE(sim, nullptr);
        equip.InitParms();
        saved = Pequip;
        Pequip = &equip;
        CCelerixMgr = nullptr;
    }
    void TearDown() override {
        dadi_mgr.Reset();
        Pequip = saved;
        SetEngageState(EngageState::withdrawn);
        CCelerixMgr = nullptr;
        if (DspLoIsOpen()) DspLoClose();
        DspLoSetDriver(nullptr);
    }
    void Controller(int choice) { equip.controller()->set_value(choice); }

    void LoadOk(const std::string& body, const std::vector<const char*>& on = {}) {
        ASSERT_EQ(daditest::Load({{"base.iao", Base(on)}, {"var.iao", File(body)}}), "");
    }
    // The element of that name in the default group (not one of its copies).
    static DadiElt* Named(const char* name) {
        for (DadiIter it(softDefaultGroup); it; it.Next())
            if (it.Current()->Name() && std::string(it.Current()->Name()) == name)
                return it.Current();
        return nullptr;
    }
    template <class T>
    static T* As(const char* name) {
        auto* e = dynamic_cast<T*>(Named(name));
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    // Register 516 as the controller holds it.
    int SwitchWord() const {
        return static_cast<int>(sim->RegisterWord(DadiIoSwitched::kSwitchRegister) >> 8) & 0x1F;
    }
    void SetSwitchWord(int bits) {
        sim->SetRegisterWord(DadiIoSwitched::kSwitchRegister, static_cast<std::uint32_t>(bits)
                                                                  << 8);
    }

    std::shared_ptr<sim::SimController> sim;
    equip_plist equip;
    equip_plist* saved = nullptr;
};

// ---------------------------------------------------------------------------- factory

TEST_F(DadiIoVarTest, FactoryChoosesTheClassBySoftIdThenModifier) {
    struct Case {
        int soft;
        int modifier;
        int controller;
        const std::type_info& type;
    } cases[] = {
        {softFastDeflection, 0, 0, typeid(DadiIoFastDeflection)},
        {softLateral, 0, 0, typeid(DadiIoLateral)},
        {softCellCurrent, 0, controllerG4, typeid(DadiIoSwitched)},
        {softCellPotential, 0, controllerG4a, typeid(DadiIoSwitched)},
        {softCellCurrent, 0, controllerG3, typeid(DadiIO)},
        {softCellPotential, 0, controllerG4Emulation, typeid(DadiIO)},
        {softSPMFbIgain, 0, 0, typeid(DadiIoFbGain)},
        {softSPMFbPgain, 0, 0, typeid(DadiIoFbGain)},
        {softMeterVert, 0, 0, typeid(DadiIoMeter)},
        {softMeterSum, 0, 0, typeid(DadiIoMeter)},
        {softTRAnalog3, 0, 0, typeid(DadiIoTRAnalog3)},
        {softVDAC1Switched, 0, 0, typeid(DadiIoSwitched)},
        {softAnalog0NotSwitchedToADC4, 0, 0, typeid(DadiIoSwitched)},
        {softHFCurrent, 0, 0, typeid(DadiIO)},
        {softTndFbOffset, 0, 0, typeid(DadiIO)},
        {0, modInAtten8x, 0, typeid(DadiIoAtten8x)},
        {0, modInAttenDecade, 0, typeid(DadiIoAttenDecade)},
        {softHeight, modInAttenDecade, 0, typeid(DadiIoAttenDecade)},
        {softLateral, modInAtten8x, 0, typeid(DadiIoLateral)},
        {0, 0, 0, typeid(DadiIO)},
    };
    for (const Case& c : cases) {
        Controller(c.controller);
        DadiElt* e = DadiIoFactory("x", kindInput, c.soft, c.modifier);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(typeid(*e), c.type) << "soft " << c.soft << " modifier " << c.modifier;
    }
    // Without an equipment list the cell signals are plain.
    Pequip = nullptr;
    DadiElt* e = DadiIoFactory("x", kindInput, softCellCurrent, 0);
    EXPECT_EQ(typeid(*e), typeid(DadiIO));
}

TEST_F(DadiIoVarTest, FactoryRefusesOtherModifiers) {
    EXPECT_THROW(DadiIoFactory("x", kindInput, 0, modShutdown), GrokError);
    EXPECT_STREQ(dadi_mgr.ErrorText(), "unknown modifier");
}

TEST_F(DadiIoVarTest, CloneKeepsTheClassAndTheAddedFields) {
    LoadOk(Desc("Input = inIgain", "Soft = SPMFbIgain|DSPreg = I 0x02 16s|Range = 2") +
           Desc("Input = inDefl", "DSPreg = I 0x01 16s|Range = -10 V"));
    auto* gain = As<DadiIoFbGain>("inIgain");
    auto* defl = As<DadiIO>("inDefl");
    ASSERT_TRUE(gain && defl);
    gain->SetLinks(defl, nullptr);
    auto* copy = dynamic_cast<DadiIoFbGain*>(gain->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, gain);
    EXPECT_EQ(copy->LinkedInput(), defl);
    EXPECT_EQ(copy->LinkedOutput(), nullptr);
    EXPECT_EQ(copy->LSBFactor(), -1);
}

// --------------------------------------------------------------------------- attenuators

class DadiIoVarAttenTest : public DadiIoVarTest {
protected:
    void SetUp() override {
        DadiIoVarTest::SetUp();
        // Sensitivity 10 V for both: the range, no multiplier.
        LoadOk(Desc("Multiplier (InAttenDecade) = mDecade", "DSPreg = S MDAC0 16u|Range = 10 V") +
               Desc("Multiplier (InAtten8x) = mEight", "DSPreg = S MDAC1 16s|Range = 10 V"));
        decade = As<DadiIoAttenDecade>("mDecade");
        eight = As<DadiIoAtten8x>("mEight");
        ASSERT_TRUE(decade && eight);
    }
    static Meas V(double v) { return Meas(v, "V"); }
    DadiIoAttenDecade* decade = nullptr;
    DadiIoAtten8x* eight = nullptr;
};

TEST_F(DadiIoVarAttenTest, DecadeMapsRatiosToTheNearestCode) {
    struct Case {
        double volts;
        double code;
    } cases[] = {
        {10, 4095},  {20, 4095}, {7.6, 4095}, {7.5, 2048}, {5, 2048},  {3, 1024}, {2.5, 1024},
        {1.8, 1024}, {1.7, 409}, {1, 409},    {0.3, 102},  {0.2, 102}, {0.1, 41}, {0, 41},
    };
    for (const Case& c : cases) EXPECT_EQ(decade->MeasToLSB(V(c.volts)), c.code) << c.volts << " V";
}

TEST_F(DadiIoVarAttenTest, DecadeReadsCodesBackAsFactors) {
    struct Case {
        double code;
        double factor;
    } cases[] = {
        {4095, 1.0},  {3072, 1.0},  {3071, 0.5}, {2048, 0.5},    {1537, 0.5},
        {1536, 0.25}, {1000, 0.25}, {717, 0.25}, {716, 0.1},     {409, 0.1},
        {102, 0.025}, {41, 0.01},   {0, 0.01},   {1536.4, 0.25}, {1536.5, 0.5},
    };
    for (const Case& c : cases) {
        const Meas m = decade->LSBToMeas(c.code);
        EXPECT_NEAR(m.Value(), 10 * c.factor, 1e-12) << "code " << c.code;
    }
}

TEST_F(DadiIoVarAttenTest, DecadeStepsAndQuantizes) {
    struct Case {
        double from;
        double up;
        double down;
        double quantized;
    } cases[] = {
        {10, 10, 5, 10},       {2.5, 5, 1, 2.5},    {3, 5, 1, 2.5},
        {0.1, 0.25, 0.1, 0.1}, {0.5, 1, 0.25, 0.5},
    };
    for (const Case& c : cases) {
        Meas m = V(c.from);
        EXPECT_TRUE(decade->StepUp(m));
        EXPECT_NEAR(m.Value(), c.up, 1e-12) << "up from " << c.from;
        m = V(c.from);
        EXPECT_TRUE(decade->StepDown(m));
        EXPECT_NEAR(m.Value(), c.down, 1e-12) << "down from " << c.from;
        m = V(c.from);
        EXPECT_TRUE(decade->Quantize(m));
        EXPECT_NEAR(m.Value(), c.quantized, 1e-12) << "quantized " << c.from;
    }
    // A plain element has no steps and leaves the value alone.
    Meas m = V(3);
    EXPECT_FALSE(static_cast<DadiIO*>(eight)->StepUp(m));
    EXPECT_EQ(m.Value(), 3);
}

TEST_F(DadiIoVarAttenTest, EightTimesAttenuatorIsInOrOut) {
    EXPECT_EQ(eight->MeasToLSB(V(4)), 0);
    EXPECT_EQ(eight->MeasToLSB(V(4.999)), 0);
    EXPECT_EQ(eight->MeasToLSB(V(5)), -24576);
    EXPECT_EQ(eight->MeasToLSB(V(10)), -24576);
    struct Case {
        double lsb;
        double volts;
    } cases[] = {{0, 1.25}, {-24576, 10}, {-12288, 1.25}, {-12289, 10}, {12288, 1.25}, {12289, 10}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(eight->LSBToMeas(c.lsb).Value(), c.volts) << c.lsb;
    EXPECT_EQ(eight->FullScale(), 1.0);
    EXPECT_EQ(eight->MinValue(), eight->HalfRange());
    // A signed value reads back through the polarity-free conversion: in and out round-trip.
    EXPECT_EQ(eight->MeasToLSB(eight->LSBToMeas(-24576)), -24576);
    EXPECT_EQ(eight->MeasToLSB(eight->LSBToMeas(0)), 0);
}

// --------------------------------------------------------------- lateral / fast deflection

class DadiIoVarPathTest : public DadiIoVarTest {
protected:
    static std::string Body(bool activeTip) {
        return Desc("Input = inLateral",
                    "Soft = Lateral|Class = User|DSPreg = I 0x03 16s|Range = 10 V") +
               Desc("Input = inFast",
                    "Soft = FastDeflection|Class = User|DSPreg = I 0x04 16s|Range = 10 V") +
               Desc("Mode = modeActiveTip",
                    std::string("Soft = ActiveTipMode") + (activeTip ? "|Flag = AutoSelect" : "")) +
               Desc("Mode = modeWithdrawn", "Soft = WithdrawnMode");
    }
    // Selects the group's copy of the element with the soft id.
    static void SelectIn(int group, int soft) {
        DadiGroup* g = DadiRequiredGroup(group);
        ASSERT_NE(g, nullptr);
        DadiElt* e = g->Elt(soft);
        ASSERT_NE(e, nullptr) << "group " << group << " soft " << soft;
        e->Select(true);
        ASSERT_TRUE(e->IsSelected());
    }
};

TEST_F(DadiIoVarPathTest, LateralHoldsOnlyWhileFastDeflectionIsNotInUse) {
    struct Case {
        const char* what;
        std::vector<const char*> on;  // state modes: which groups are selected
        int controller;
        bool activeTip;
        int fastIn;  // group whose fast-deflection copy is selected, 0 none
        bool holds;
    } cases[] = {
        {"image main uses fast deflection",
         {"modeSelMain"},
         controllerG4,
         true,
         softImageMainGroup,
         false},
        {"other controller", {"modeSelMain"}, controllerG3, true, softImageMainGroup, true},
        {"active tip off", {"modeSelMain"}, controllerG4, false, softImageMainGroup, true},
        {"image main without it", {"modeSelMain"}, controllerG4, true, 0, true},
        {"image inter uses it", {"modeSelInter"}, controllerG4, true, softImageInterGroup, false},
        {"no image group selected", {}, controllerG4, true, 0, false},
        {"sweep group without it", {"modeSelMain", "modeSweep"}, controllerG4, true, 0, true},
        {"sweep group uses it",
         {"modeSelMain", "modeSweep"},
         controllerG4,
         true,
         softSweepMainGroup,
         false},
        {"force group without it", {"modeSelInter", "modeForcePlot"}, controllerG4, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Controller(c.controller);
        LoadOk(Body(c.activeTip), c.on);
        if (c.fastIn != 0) SelectIn(c.fastIn, softFastDeflection);
        auto* lateral = As<DadiIoLateral>("inLateral");
        ASSERT_NE(lateral, nullptr);
        EXPECT_EQ(lateral->ModeHolds(), c.holds);
        dadi_mgr.Reset();
    }
}

TEST_F(DadiIoVarPathTest, FastDeflectionHoldsOnlyWhileLateralIsNotInUse) {
    struct Case {
        const char* what;
        std::vector<const char*> on;
        int controller;
        int lateralIn;
        bool holds;
    } cases[] = {
        // No controller or active-tip test for this one.
        {"image main uses lateral", {"modeSelMain"}, controllerG3, softImageMainGroup, false},
        {"image main without it", {"modeSelMain"}, controllerG3, 0, true},
        {"no image group selected", {}, controllerG4, 0, false},
        {"force group without it", {"modeSelMain", "modeForcePlot"}, controllerG3, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Controller(c.controller);
        LoadOk(Body(false), c.on);
        if (c.lateralIn != 0) SelectIn(c.lateralIn, softLateral);
        auto* fast = As<DadiIoFastDeflection>("inFast");
        ASSERT_NE(fast, nullptr);
        EXPECT_EQ(fast->ModeHolds(), c.holds);
        dadi_mgr.Reset();
    }
}

TEST_F(DadiIoVarPathTest, ApplyingRoutesInput1AOfTheFastScanAccessory) {
    struct Case {
        const char* what;
        bool installed, active, selected, withdrawn;
        bool normalAlready;
        int normalCalls, fastCalls;
    } cases[] = {
        {"routes both", true, true, true, false, false, 1, 1},
        {"normal already set", true, true, true, false, true, 0, 1},
        {"withdrawn", true, true, true, true, false, 0, 0},
        {"inactive", true, false, true, false, false, 0, 0},
        {"not selected", true, true, false, false, false, 0, 0},
        {"no accessory", false, true, true, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadOk(Body(false), {"modeSelMain"});
        CelerixMgr celerix;
        celerix.SetActive(c.active);
        CCelerixMgr = c.installed ? &celerix : nullptr;
        auto* lateral = As<DadiIoLateral>("inLateral");
        auto* fast = As<DadiIoFastDeflection>("inFast");
        ASSERT_TRUE(lateral && fast);
        // WithdrawnMode answers from the engage state.
        SetEngageState(c.withdrawn ? EngageState::withdrawn : EngageState::engaged);
        ASSERT_EQ(Named("modeWithdrawn")->IsSelected(), c.withdrawn);
        if (c.selected) {
            lateral->Select(true);
            fast->Select(true);
        }
        // The lateral input asks first; the routing it sets is what the fast input then sees.
        celerix.SetIN1AState(c.normalAlready, false);
        lateral->ApplyNow();
        EXPECT_EQ(celerix.SetNormalCount(), c.normalCalls);
        celerix.SetIN1AState(false, false);
        fast->ApplyNow();
        EXPECT_EQ(celerix.SetFastErrorCount(), c.fastCalls);
        // Once routed, a second apply sends nothing.
        fast->ApplyNow();
        EXPECT_EQ(celerix.SetFastErrorCount(), c.fastCalls);
        CCelerixMgr = nullptr;
        dadi_mgr.Reset();
    }
}

// ------------------------------------------------------------------------------ TRAnalog3

TEST_F(DadiIoVarTest, TRAnalog3PolarityFollowsTheDriveAttenuator) {
    struct Case {
        int microscope, sensor;
        bool bound;
        const char* chosen;
        int polarity;
    } cases[] = {
        {microscopePolymount, sensorTorsion, true, "modeAttenOn", -1},
        {microscopePolymount, sensorTRKOVA, true, "modeAttenOn", -1},
        {microscopePolymount, sensorTorsion, true, "modeAttenOff", 1},
        {microscopePolymount, sensorTorsion, false, "modeAttenOn", 1},
        {microscopeAFM, sensorTorsion, true, "modeAttenOn", 1},
        {microscopePolymount, sensorKOVA, true, "modeAttenOn", 1},
    };
    for (const Case& c : cases) {
        LoadOk(Desc("Input = inTR3", "Soft = TRAnalog3|DSPreg = I 0x05 16s|Range = 10 V") +
               Desc("Input = inTR3neg", "Soft = TRAnalog3|DSPreg = I 0x06 16s|Range = -10 V") +
               Desc("Mode = modeAttenOff", "Soft = DriveAttenOff") +
               Desc("Mode = modeAttenOn", "Soft = DriveAttenOn") +
               Desc("List = lstAtten", "Soft = DriveAttenState|Member = modeAttenOff modeAttenOn"));
        equip.microscope()->set_value(c.microscope);
        equip.sensor()->set_value(c.sensor);
        TestSelector selector;
        selector.serial = Named(c.chosen)->SerialNo();
        if (c.bound) Named("lstAtten")->BindParm(&selector);
        auto* tr = As<DadiIoTRAnalog3>("inTR3");
        auto* neg = As<DadiIoTRAnalog3>("inTR3neg");
        ASSERT_TRUE(tr && neg);
        EXPECT_EQ(tr->LSBFactor(), c.polarity)
            << c.microscope << "/" << c.sensor << " " << c.chosen;
        EXPECT_EQ(neg->LSBFactor(), -c.polarity);
        dadi_mgr.Reset();
    }
}

// ------------------------------------------------------------------------------- switched

class DadiIoVarSwitchTest : public DadiIoVarTest {
protected:
    void SetUp() override {
        DadiIoVarTest::SetUp();
        Controller(controllerG4);
        std::string body;
        for (int soft : {softCellCurrent, softCellPotential}) body += Element(soft);
        for (int soft = softVDAC1Switched; soft <= softAnalog0NotSwitchedToADC4; ++soft)
            body += Element(soft);
        LoadOk(body, {"modeSelMain"});
    }
    static std::string Element(int soft) {
        return Desc(
            std::string("Input = sw") + std::to_string(soft),
            std::string("Soft = ") + DadiKeywordName(soft) + "|DSPreg = I 0x07 16s|Range = 10 V");
    }
    static DadiIoSwitched* Switched(int soft) {
        return dynamic_cast<DadiIoSwitched*>(Named(("sw" + std::to_string(soft)).c_str()));
    }
    int MaskedWrites() const {
        int n = 0;
        for (const sim::DspCommandRecord& c : sim->Commands())
            if (c.number == 35 && c.words.size() >= 2 && c.words[1] == 516u) ++n;
        return n;
    }
};

// The "on" setting of every switched signal, connected in a sequence from two starting
// states, and the restore that follows.
TEST_F(DadiIoVarSwitchTest, SequenceConnectSetsTheBitsAndRestorePutsThemBack) {
    struct Case {
        int soft;
        int setMask;    // bits turned on
        int clearMask;  // bits turned off
    } cases[] = {
        {softCellCurrent, 0x05, 0},
        {softCellPotential, 0x18, 0},
        {softVDAC1Switched, 0, 0x02},
        {softVDAC2Switched, 0, 0x10},
        {softVDAC3Switched, 0, 0x01},
        {softInput1Switched, 0x02, 0},
        {softInput2Switched, 0x18, 0},
        {softInput3Switched, 0x05, 0},
        {softXsensSwitched, 0x01, 0x04},
        {softYsensSwitched, 0x10, 0x08},
        {softAnalog0SwitchedToADC3, 0, 0x10},
        {softAnalog2SwitchedToADC3, 0, 0x10},
        {softAnalog0SwitchedToADC4, 0, 0x01},
        {softAnalog2SwitchedToADC4, 0, 0x01},
        {softAnalog0NotSwitchedToADC3, 0x18, 0},
        {softAnalog0NotSwitchedToADC4, 0x05, 0},
    };
    for (const Case& c : cases) {
        DadiIoSwitched* e = Switched(c.soft);
        ASSERT_NE(e, nullptr) << c.soft;
        for (int start : {0x00, 0x1F, 0x0A, 0x15}) {
            SCOPED_TRACE(std::string(DadiKeywordName(c.soft)) + " from " + std::to_string(start));
            SetSwitchWord(start);
            e->ConnectRegs(true);
            EXPECT_EQ(SwitchWord(), (start | c.setMask) & ~c.clearMask);
            e->RestoreRegs(true);
            EXPECT_EQ(SwitchWord(), start);
            EXPECT_EQ(e->SwitchBitA(), -1);
            EXPECT_EQ(e->SwitchBitB(), -1);
        }
    }
}

TEST_F(DadiIoVarSwitchTest, OnlyBitsInTheWrongStateAreWritten) {
    DadiIoSwitched* e = Switched(softXsensSwitched);  // bit 2 off, then bit 0 on
    ASSERT_NE(e, nullptr);
    SetSwitchWord(0x01);
    sim->ClearRecords();
    e->ConnectRegs(true);
    EXPECT_EQ(SwitchWord(), 0x01);
    EXPECT_EQ(MaskedWrites(), 0);
    e->RestoreRegs(true);
    EXPECT_EQ(MaskedWrites(), 0);

    SetSwitchWord(0x04);
    sim->ClearRecords();
    e->ConnectRegs(true);
    EXPECT_EQ(SwitchWord(), 0x01);
    EXPECT_EQ(MaskedWrites(), 2);
}

// Sampling an unselected switched input switches it for the read only.
TEST_F(DadiIoVarSwitchTest, SamplingAnUnselectedInputSwitchesOnlyForTheRead) {
    DadiIoSwitched* e = Switched(softAnalog0SwitchedToADC4);
    ASSERT_NE(e, nullptr);
    ASSERT_FALSE(e->IsSelected());
    sim->SetRegisterWord(256 + 7, 321u << 8);
    SetSwitchWord(0x01);
    sim->ClearRecords();
    EXPECT_EQ(e->SampleLSBint(), 321);
    EXPECT_EQ(SwitchWord(), 0x01);
    EXPECT_EQ(MaskedWrites(), 2);  // bit 0 off for the read, then back on
}

TEST_F(DadiIoVarSwitchTest, ConnectOutsideASequenceLeavesTheBitsToTheApply) {
    DadiIoSwitched* e = Switched(softAnalog0SwitchedToADC4);
    ASSERT_NE(e, nullptr);
    SetSwitchWord(0x01);
    e->ConnectRegs(false);
    EXPECT_EQ(SwitchWord(), 0x01);
    e->RestoreRegs(false);
    EXPECT_EQ(SwitchWord(), 0x01);
}

// Selected in a selected group, the apply sets the bits; the last deselection puts them back
// (also for the signals whose bits a connection in a sequence would not have recorded).
TEST_F(DadiIoVarSwitchTest, ApplyWhileSelectedAndDeselectionRestores) {
    for (int soft :
         {softVDAC3Switched, softAnalog0SwitchedToADC4, softYsensSwitched, softCellCurrent}) {
        SCOPED_TRACE(DadiKeywordName(soft));
        DadiIoSwitched* e = Switched(soft);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->Owner()->IsSelected());
        SetSwitchWord(0x0B);
        e->ApplyNow();  // not selected: nothing
        EXPECT_EQ(SwitchWord(), 0x0B);
        e->Select(true);
        e->Select(true);
        e->ApplyNow();
        const int on = SwitchWord();
        EXPECT_NE(on, 0x0B);
        e->ApplyNow();  // again: the states from before the first apply stay recorded
        e->Select(false);
        EXPECT_EQ(SwitchWord(), on);
        e->Select(false);
        EXPECT_EQ(SwitchWord(), 0x0B);
    }
}

// ----------------------------------------------------------------------- feedback gains

class DadiIoVarGainTest : public DadiIoVarTest {
protected:
    void SetUp() override {
        DadiIoVarTest::SetUp();
        LoadOk(
            Desc("Input = inDefl", "DSPreg = I 0x01 16s|Range = 10 V") +
            Desc("Input = inNeg", "DSPreg = I 0x02 16s|Range = -10 V") +
            Desc("Multiplier = mZ", "DSPreg = S MDAC0 16u|Range = 20 V") +
            Desc("Output = outZ", "DSPreg = O 0x00 16s|Range = 20 V|Multiplier = mZ") +
            Desc("Output = fbI", "Soft = SPMFbIgain|DSPreg = S SPMFbIgain 16s|Range = 2") +
            Desc("Output = fbP", "Soft = SPMFbPgain|DSPreg = S SPMFbPgain 16s|Range = 2") +
            Desc("SPMFeedback = fbLoop", "Input = inDefl|Output = outZ|Igain = fbI|Pgain = fbP"));
        gainI = As<DadiIoFbGain>("fbI");
        gainP = As<DadiIoFbGain>("fbP");
        defl = As<DadiIO>("inDefl");
        outZ = As<DadiIO>("outZ");
        mZ = As<DadiIO>("mZ");
        ASSERT_TRUE(gainI && gainP && defl && outZ && mZ);
        // The Z multiplier stands at half its range.
        mZ->StoreRaw(mZ->MeasToLSB(Meas(10.0, "V")));
    }
    DadiIoFbGain* gainI = nullptr;
    DadiIoFbGain* gainP = nullptr;
    DadiIO* defl = nullptr;
    DadiIO* outZ = nullptr;
    DadiIO* mZ = nullptr;
};

TEST_F(DadiIoVarGainTest, ScaleIsTheInputsRatioOverTheOutputs) {
    // Unlinked: the plain conversion.
    EXPECT_EQ(gainI->GainScale(), 1.0);
    EXPECT_DOUBLE_EQ(gainI->MeasToLSB(Meas(0.25)), 8192);
    ASSERT_DOUBLE_EQ(outZ->MultiplierRatio(), 0.5);
    gainI->SetLinks(defl, outZ);
    EXPECT_DOUBLE_EQ(gainI->GainScale(), 2.0);
    EXPECT_DOUBLE_EQ(gainI->MeasToLSB(Meas(0.25)), gainI->DadiIO::MeasToLSB(Meas(0.5)));
    EXPECT_DOUBLE_EQ(gainI->MeasToLSB(Meas(0.25)), 16384);
    EXPECT_DOUBLE_EQ(gainI->LSBToMeas(16384).Value(), 0.25);
    // The input side multiplies: the output as input gives 0.5 x (1 / 0.5).
    gainI->SetLinks(outZ, outZ);
    EXPECT_DOUBLE_EQ(gainI->GainScale(), 1.0);
    // An output multiplier at 0 leaves the scale alone instead of dividing by zero.
    mZ->StoreRaw(0);
    gainI->SetLinks(defl, outZ);
    EXPECT_DOUBLE_EQ(gainI->GainScale(), 1.0);
    EXPECT_TRUE(std::isfinite(gainI->LSBToMeas(100).Value()));
}

TEST_F(DadiIoVarGainTest, PolarityIsTheProductOfTheLinkedPolarities) {
    auto* neg = As<DadiIO>("inNeg");
    ASSERT_NE(neg, nullptr);
    EXPECT_EQ(gainI->LSBFactor(), 1);
    gainI->SetLinks(neg, outZ);
    EXPECT_EQ(gainI->LSBFactor(), -1);
    gainI->SetLinks(neg, neg);
    EXPECT_EQ(gainI->LSBFactor(), 1);
    gainI->SetLinks(nullptr, neg);
    EXPECT_EQ(gainI->LSBFactor(), -1);
}

TEST_F(DadiIoVarGainTest, SelectingTheFeedbackElementLinksItsGains) {
    auto* fb = dynamic_cast<DadiSPMFeedback*>(Named("fbLoop"));
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(gainI->LinkedInput(), nullptr);
    fb->Select(true);
    for (DadiIoFbGain* g : {gainI, gainP}) {
        EXPECT_EQ(g->LinkedInput(), fb->Input());
        EXPECT_EQ(g->LinkedOutput(), fb->Output());
        EXPECT_EQ(g->LinkedInput(), defl);
        EXPECT_EQ(g->LinkedOutput(), outZ);
        EXPECT_DOUBLE_EQ(g->MeasToLSB(Meas(0.25)), 16384);
    }
    // Deselection keeps the links.
    fb->Select(false);
    EXPECT_EQ(gainP->LinkedOutput(), outZ);
}

// --------------------------------------------------------------------------------- meters

class DadiIoVarMeterTest : public DadiIoVarTest {
protected:
    void SetUp() override {
        DadiIoVarTest::SetUp();
        LoadOk(
            Desc("Input = inVert",
                 "Soft = MeterVert|Flag = OstSelAFM|DSPreg = I 0x02 16s|Range = 10 V") +
            Desc("Input = inHorz", "Soft = MeterHorz|DSPreg = I 0x03 16s|Range = 10 V") +
            Desc(
                "Input = inSum",
                "Soft = MeterSum|Flag = OstSelAFM|DSPreg = I 0x04 16s|Range = 10 V|Virtual = VDAC") +
            Desc("Output = VDAC0", "Class = Virtual|DSPreg = S VMux0 16s|Range = 10 V") +
            Desc("Mode = modeAFM", "Soft = AFMMode"));
        vert = As<DadiIoMeter>("inVert");
        horz = As<DadiIoMeter>("inHorz");
        afm = Named("modeAFM");
        ASSERT_TRUE(vert && horz && afm);
    }
    DadiIoMeter* vert = nullptr;
    DadiIoMeter* horz = nullptr;
    DadiElt* afm = nullptr;
};

// Records what the AFMMode count was while the sample connected the registers.
class ProbeMeter : public DadiIoMeter {
public:
    explicit ProbeMeter(const DadiIoMeter& m) : DadiIoMeter(m) {}
    void ConnectRegs(bool inSequence) override {
        afmCountSeen = DadiGetElt(softAFMMode)->SelectCount();
        DadiIoMeter::ConnectRegs(inSequence);
    }
    int afmCountSeen = -1;
};

TEST_F(DadiIoVarMeterTest, SelectionHoldsAFMModeWithTheFirstCount) {
    vert->Select(true);
    EXPECT_EQ(afm->SelectCount(), 1);
    vert->Select(true);
    EXPECT_EQ(afm->SelectCount(), 1);
    vert->Select(false);
    EXPECT_EQ(afm->SelectCount(), 1);
    vert->Select(false);
    EXPECT_EQ(afm->SelectCount(), 0);
    EXPECT_EQ(vert->SelectCount(), 0);
    // Without the flag AFMMode is left alone.
    horz->Select(true);
    EXPECT_EQ(afm->SelectCount(), 0);
    horz->Select(false);
}

TEST_F(DadiIoVarMeterTest, SamplingHoldsAFMModeAroundTheRead) {
    sim->SetRegisterWord(256 + 2, 1234u << 8);
    ProbeMeter probe(*vert);
    EXPECT_EQ(probe.SampleLSBint(), 1234);
    EXPECT_EQ(probe.afmCountSeen, 1);
    EXPECT_EQ(afm->SelectCount(), 0);
    // A sample that fails lets AFMMode go too.
    auto* sum = As<DadiIoMeter>("inSum");
    ASSERT_NE(sum, nullptr);
    try {
        sum->SampleLSBint();
        ADD_FAILURE() << "sampling an unselected virtual input must fail";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(
            e.what(),
            "DadiIO::SampleLSBint: sampling unselected inputs dependent on virtuals is inherently unsafe!");
    }
    EXPECT_EQ(afm->SelectCount(), 0);
}

}  // namespace
