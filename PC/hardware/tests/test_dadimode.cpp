// Modes of the signal configuration: the warning, engage and select items, resolution through
// Connect, binding, counted selection with values, the dump, and the mode factory.
#include <gtest/gtest.h>

#include <typeinfo>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>
#include <string>

#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadilang.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadimode.h"
#include "PC/hardware/dadimodes.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/tests/dadifixture.h"
#include "System/fatal.h"
#include "sim/controller/simcontroller.h"
#include "sim/controller/siminstrument.h"

namespace {

// The dynamic type of an object given by an expression (clang would warn of the expression's
// side effects inside typeid).
template <class T>
const std::type_info& TypeOf(T& object) {
    return typeid(object);
}

// Every test of this executable runs against one simulated controller.
class SimEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        inst = sim::InstallSimInstrument();
        DspLoOpen();
    }
    std::shared_ptr<sim::SimInstrument> inst;
};
SimEnvironment* const kEnv =
    static_cast<SimEnvironment*>(::testing::AddGlobalTestEnvironment(new SimEnvironment));

// The original (not a clone) of the element with that name.
DadiElt* Find(const char* name) {
    for (DadiElt* e : dadi_mgr.serialTable)
        if (e != nullptr && e->Origin() == e && e->Name() != nullptr &&
            std::string(e->Name()) == name)
            return e;
    return nullptr;
}
DadiMode* FindMode(const char* name) { return dynamic_cast<DadiMode*>(Find(name)); }

std::string Desc(const std::string& kind, const std::string& name, const std::string& items) {
    return kind + " = " + name + "\r\n{\r\n" + items + "}\r\n";
}
std::string Header(const char* file) {
    return std::string("CorvaneConfiguration = ") + file + "\r\n{\r\n}\r\n";
}

// Loads the base and one file made of the descriptions; the error text ("" on success).
std::string LoadModes(const std::string& descriptions) {
    return daditest::Load(
        {{"base.iao", daditest::kBase}, {"modes.iao", Header("modes.iao") + descriptions}});
}

// The dump line that starts with the label.
std::string DumpLine(DadiElt* e, const char* label) {
    std::string text;
    e->Dump(text);
    std::string head = std::string(16 - std::string(label).size(), ' ') + label + ": ";
    const auto at = text.find(head);
    if (at == std::string::npos) return "<none>";
    return text.substr(at, text.find('\n', at) - at + 1);
}

// Four plain target modes and four outputs that can hold raw values.
const std::string kTargets =
    Desc("Mode", "SetTMMuxes", "") + Desc("Mode", "SetAuxA", "") + Desc("Mode", "SetAuxB", "") +
    Desc("Output", "SetDAC4", "") + Desc("Output", "SetSamplingRate0", "") +
    Desc("Output", "SetSamplingRate1", "") + Desc("Output", "SetMainLockin", "") +
    Desc("Output", "SetAuxLockin", "");

class DadiModeTest : public ::testing::Test {
protected:
    void TearDown() override { dadi_mgr.Reset(); }
};

// ---- Select lists

TEST_F(DadiModeTest, SelectLinesAddUpInOrderWithValues) {
    ASSERT_EQ(LoadModes(kTargets + Desc("Mode", "modeTM",
                                        "Select = SetTMMuxes SetDAC4(0)\r\n"
                                        "Select = SetSamplingRate0(80) SetSamplingRate1(0)\r\n")),
              "");
    DadiMode* m = FindMode("modeTM");
    ASSERT_NE(m, nullptr);
    const char* names[] = {"SetTMMuxes", "SetDAC4", "SetSamplingRate0", "SetSamplingRate1"};
    const bool hasValue[] = {false, true, true, true};
    const double values[] = {0, 0, 80, 0};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(m->SelectElt(i), nullptr) << i;
        EXPECT_STREQ(m->SelectElt(i)->Name(), names[i]);
        EXPECT_EQ(m->SelectHasValue(i), hasValue[i]) << i;
        if (hasValue[i]) {
            EXPECT_EQ(m->SelectValue(i), values[i]) << i;
        }
    }
    EXPECT_EQ(m->SelectElt(4), nullptr);

    std::string expected = "          Select: ";
    const char* suffix[] = {"", "(0)", "(80)", "(0)"};
    for (int i = 0; i < 4; ++i) {
        m->SelectElt(i)->ShortForm(expected);
        expected += suffix[i];
        expected += "  ";
    }
    expected += "\n";
    EXPECT_EQ(DumpLine(m, "Select"), expected);
}

TEST_F(DadiModeTest, DumpWritesFractionsWithSixDecimalsAndWholeValuesAsIntegers) {
    ASSERT_EQ(
        LoadModes(kTargets +
                  Desc("Mode", "modeA",
                       "Select = SetDAC4(1.5) SetSamplingRate0(-3) SetSamplingRate1(+2.0)\r\n")),
        "");
    DadiMode* m = FindMode("modeA");
    std::string expected = "          Select: ";
    const char* suffix[] = {"(1.500000)", "(-3)", "(2)"};
    for (int i = 0; i < 3; ++i) {
        m->SelectElt(i)->ShortForm(expected);
        expected += suffix[i];
        expected += "  ";
    }
    EXPECT_EQ(DumpLine(m, "Select"), expected + "\n");
}

TEST_F(DadiModeTest, ConstantsServeAsValues) {
    ASSERT_EQ(daditest::Load({{"base.iao", daditest::kBase},
                              {"modes.iao",
                               Header("modes.iao") + kTargets +
                                   Desc("Mode", "modeA",
                                        "Select = SetMainLockin(lt_off) SetAuxLockin(LT_ON)\r\n")},
                              {"consts.iao", "lt_off = 3\r\nlt_on = 7.25\r\n"}}),
              "");
    DadiMode* m = FindMode("modeA");
    EXPECT_EQ(m->SelectValue(0), 3.0);
    EXPECT_EQ(m->SelectValue(1), 7.25);

    const std::string error =
        LoadModes(kTargets + Desc("Mode", "modeA", "Select = SetMainLockin(lt_nowhere)\r\n"));
    EXPECT_NE(error.find("Could not find constant \"lt_nowhere\""), std::string::npos) << error;
}

TEST_F(DadiModeTest, SelectErrors) {
    struct Case {
        const char* items;
        const char* message;
    } cases[] = {
        {"Select = SetDAC4( 1)\r\n", "parenthesis matching problem (no spaces allowed)"},
        {"Select = SetDAC4(1 )\r\n", "parenthesis matching problem (no spaces allowed)"},
        {"Select = SetDAC4(1\r\n", "parenthesis matching problem"},
        {"Select = SetDAC4 Nowhere\r\n", "Missing description: Nowhere"},
    };
    for (const auto& c : cases) {
        const std::string error = LoadModes(kTargets + Desc("Mode", "modeA", c.items));
        ASSERT_GE(error.size(), std::string(c.message).size()) << c.items;
        EXPECT_EQ(error.substr(error.size() - std::string(c.message).size()), c.message)
            << c.items << " -> " << error;
        EXPECT_NE(error.find("modes.iao ("), std::string::npos) << error;
    }
}

TEST_F(DadiModeTest, TwentyEntriesLoadAndATwentyFirstFails) {
    std::string twenty, nineteen;
    for (int i = 0; i < 20; ++i) twenty += (i % 2 ? "SetAuxA " : "SetDAC4(1) ");
    for (int i = 0; i < 19; ++i) nineteen += "SetAuxA ";
    ASSERT_EQ(LoadModes(kTargets + Desc("Mode", "modeA", "Select = " + twenty + "  \r\n")), "");
    EXPECT_NE(FindMode("modeA")->SelectElt(19), nullptr);

    const char* kTooMany = "Too many items for Select (limit: 20)";
    std::string error =
        LoadModes(kTargets + Desc("Mode", "modeA", "Select = " + twenty + "SetAuxB\r\n"));
    EXPECT_NE(error.find(kTooMany), std::string::npos) << error;
    // Spread over lines: 19, then 2.
    error =
        LoadModes(kTargets + Desc("Mode", "modeA",
                                  "Select = " + nineteen + "\r\nSelect = SetAuxB SetDAC4(2)\r\n"));
    EXPECT_NE(error.find(kTooMany), std::string::npos) << error;
    // 19 and 1 make 20.
    EXPECT_EQ(LoadModes(kTargets +
                        Desc("Mode", "modeA", "Select = " + nineteen + "\r\nSelect = SetAuxB\r\n")),
              "");
}

// ---- UserWarn and Engage

TEST_F(DadiModeTest, RepeatedWarnOrEngageFails) {
    std::string error = LoadModes(Desc("Mode", "modeA", "UserWarn = one\r\nUserWarn = two\r\n"));
    EXPECT_NE(error.find("Repeated item: UserWarn"), std::string::npos) << error;
    error = LoadModes(Desc("Mode", "modeA", "Engage = AFM\r\nEngage = TM\r\n"));
    EXPECT_NE(error.find("Repeated item: Engage"), std::string::npos) << error;
}

TEST_F(DadiModeTest, EngageNamesGiveTheirPositions) {
    const char* names[] = {"AFM", "TM", "STM", "ECAFM", "ECSTM", "ISAFM", "ISTM", "4PtProbe"};
    std::string descs;
    for (int i = 0; i < 8; ++i)
        descs +=
            Desc("Mode", "mode" + std::to_string(i), std::string("Engage = ") + names[i] + "\r\n");
    ASSERT_EQ(LoadModes(descs + Desc("Mode", "modeWarn", "UserWarn = Lift the head first\r\n")),
              "");
    for (int i = 0; i < 8; ++i) {
        DadiMode* m = FindMode(("mode" + std::to_string(i)).c_str());
        EXPECT_EQ(m->EngageKind(), i + 1) << names[i];
        EXPECT_STREQ(DadiEngageName(i + 1), names[i]);
        EXPECT_EQ(DumpLine(m, "Engage"), std::string("          Engage: ") + names[i] + "\n");
    }
    EXPECT_EQ(DadiEngageName(0), nullptr);
    EXPECT_EQ(DadiEngageName(9), nullptr);
    DadiMode* w = FindMode("modeWarn");
    EXPECT_STREQ(w->UserWarn(), "Lift the head first");
    EXPECT_EQ(w->EngageKind(), 0);
    EXPECT_EQ(DumpLine(w, "UserWarn"), "        UserWarn: Lift the head first\n");
    EXPECT_EQ(DumpLine(w, "Engage"), "<none>");
}

TEST_F(DadiModeTest, UnknownEngageWordFails) {
    for (const char* word : {"afm", "Tapping", "4ptprobe"}) {
        const std::string error =
            LoadModes(Desc("Mode", "modeA", std::string("Engage = ") + word + "\r\n"));
        EXPECT_NE(error.find(std::string("Unknown engage: ") + word), std::string::npos) << error;
    }
}

// ---- the factory

TEST_F(DadiModeTest, ShutdownModifierWinsOverSoftAndOtherModifiersFail) {
    ASSERT_EQ(LoadModes("Mode (Shutdown) = modeShutdown\r\n{\r\nSoft = AFMMode\r\n}\r\n"), "");
    auto* s = dynamic_cast<DadiStateMode*>(Find("modeShutdown"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Question(), modShutdown);

    for (const char* mod : {"InAtten8x", "InAttenDecade"}) {
        const std::string error =
            LoadModes(std::string("Mode (") + mod + ") = modeX\r\n{\r\n}\r\n");
        EXPECT_NE(error.find("unknown modifier"), std::string::npos) << error;
    }
}

TEST_F(DadiModeTest, FactoryClassBySoftId) {
    EXPECT_EQ(
        LoadModes(Desc("Mode", "modeP", "") + Desc("Mode", "modeMain", "Soft = MainMode\r\n") +
                  Desc("Mode", "modeAFM", "Soft = AFMMode\r\n") +
                  Desc("Mode", "modeX", "Soft = HasTndmodXY\r\n") +
                  Desc("Mode", "modeSw", "Soft = Input1SwitchedMode\r\n")),
        "");
    EXPECT_EQ(TypeOf(*Find("modeP")), typeid(DadiMode));
    EXPECT_EQ(TypeOf(*Find("modeMain")), typeid(DadiMode));
    EXPECT_EQ(TypeOf(*Find("modeAFM")), typeid(DadiTechniqueMode));
    EXPECT_EQ(TypeOf(*Find("modeX")), typeid(DadiExtenderWordMode));
    EXPECT_EQ(TypeOf(*Find("modeSw")), typeid(DadiSwitchedInputMode));
}

// ---- Connect

TEST_F(DadiModeTest, ConnectLendsEngageKindAndSelectList) {
    ASSERT_EQ(
        LoadModes(kTargets +
                  Desc("Mode", "modeBase", "Engage = TM\r\nSelect = SetTMMuxes SetDAC4(4)\r\n") +
                  Desc("Mode", "modeUser",
                       "Connect = modeBase\r\nSelect = SetAuxA SetAuxB SetSamplingRate0\r\n")),
        "");
    DadiMode* m = FindMode("modeUser");
    EXPECT_EQ(m->EngageKind(), 2);
    EXPECT_TRUE(m->HasParm(itemEngage));
    // The lent list replaces the mode's own entries.
    EXPECT_STREQ(m->SelectElt(0)->Name(), "SetTMMuxes");
    EXPECT_STREQ(m->SelectElt(1)->Name(), "SetDAC4");
    EXPECT_EQ(m->SelectValue(1), 4.0);
    EXPECT_EQ(m->SelectElt(2), nullptr);
}

TEST_F(DadiModeTest, ConnectWithEngageOnBothSidesFails) {
    std::string error =
        LoadModes(Desc("Mode", "modeBase", "Engage = TM\r\n") +
                  Desc("Mode", "modeUser", "Connect = modeBase\r\nEngage = AFM\r\n"));
    EXPECT_NE(error.find("Repeated item Engage in description for modeUser"), std::string::npos)
        << error;
    // The display name is the user name when there is one.
    error = LoadModes(
        Desc("Mode", "modeBase", "Engage = TM\r\n") +
        Desc("Mode", "modeUser", "UserName = Tapping\r\nConnect = modeBase\r\nEngage = AFM\r\n"));
    EXPECT_NE(error.find("Repeated item Engage in description for Tapping"), std::string::npos)
        << error;
}

// ---- selection

TEST_F(DadiModeTest, CountedSelectionWritesValuesAndSelectsTheListOnce) {
    ASSERT_EQ(
        LoadModes(kTargets + Desc("Mode", "modeA",
                                  "Select = SetTMMuxes SetDAC4(12.75) SetSamplingRate0(-7)\r\n")),
        "");
    DadiMode* m = FindMode("modeA");
    DadiElt* muxes = m->SelectElt(0);
    auto* dac = dynamic_cast<DadiIO*>(m->SelectElt(1));
    auto* rate = dynamic_cast<DadiIO*>(m->SelectElt(2));
    ASSERT_NE(dac, nullptr);
    ASSERT_NE(rate, nullptr);
    const int before = muxes->SelectCount();

    m->Select(true);
    EXPECT_EQ(muxes->SelectCount(), before + 1);
    EXPECT_EQ(dac->SelectCount(), 1);
    EXPECT_EQ(dac->Raw(), 12.75);
    EXPECT_EQ(dac->RawInt(), 12);
    EXPECT_EQ(rate->RawInt(), -7);

    // A second selection writes nothing and selects nothing further.
    dac->StoreRaw(99);
    m->Select(true);
    EXPECT_EQ(m->SelectCount(), 2);
    EXPECT_EQ(dac->SelectCount(), 1);
    EXPECT_EQ(dac->Raw(), 99);

    m->Select(false);
    EXPECT_EQ(dac->SelectCount(), 1);
    EXPECT_EQ(muxes->SelectCount(), before + 1);
    m->Select(false);
    EXPECT_EQ(m->SelectCount(), 0);
    EXPECT_EQ(dac->SelectCount(), 0);
    EXPECT_EQ(rate->SelectCount(), 0);
    EXPECT_EQ(muxes->SelectCount(), before);
}

TEST_F(DadiModeTest, CloneOwnsItsOwnCopyOfTextAndList) {
    ASSERT_EQ(
        LoadModes(kTargets + Desc("Mode", "modeA",
                                  "UserWarn = careful\r\nEngage = STM\r\nSelect = SetDAC4(5)\r\n")),
        "");
    DadiMode* m = FindMode("modeA");
    auto* c = dynamic_cast<DadiMode*>(m->Clone());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->SerialNo(), m->SerialNo());
    EXPECT_STREQ(c->UserWarn(), "careful");
    EXPECT_EQ(c->EngageKind(), 3);
    EXPECT_EQ(c->SelectElt(0), m->SelectElt(0));
    EXPECT_EQ(c->SelectValue(0), 5.0);
    m->SetUserWarn(nullptr);
    EXPECT_EQ(m->UserWarn(), nullptr);
    EXPECT_STREQ(c->UserWarn(), "careful");
}

TEST_F(DadiModeTest, AssertDadiSelectWithoutListIsABrokenInvariant) {
    DadiMode m;
    EXPECT_FALSE(m.HasSelectList());
    try {
        m.AssertDadiSelect();
        FAIL() << "no abort";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "DadiMode::AssertDadiSelect: dadi_select doesn't exist!");
    }
    // A dump that claims a Select item without a list aborts the same way.
    m.SetParm(itemSelect);
    std::string text;
    EXPECT_THROW(m.Dump(text), SysAbortError);
}

// ---- feedback elements

const std::string kLoop = Desc("Input", "fbIn", "DSPreg = I 5 16s\r\n") +
                          Desc("Output", "fbOut", "") + Desc("Output", "fbSet", "") +
                          Desc("Output", "fbAcc", "") + Desc("Output", "fbI", "") +
                          Desc("Output", "fbP", "") + Desc("Output", "fbS", "");
const char* const kLoopItems =
    "Input = fbIn\r\nOutput = fbOut\r\nSetpoint = fbSet\r\nAccum = fbAcc\r\nIgain = fbI\r\nPgain = fbP\r\nSgain = fbS\r\n"
    "FBLut = Log.lut\r\n";

class DadiModeFeedbackTest : public DadiModeTest {};

TEST_F(DadiModeFeedbackTest, ItemsNameTheLoopAndTheDumpListsThem) {
    ASSERT_EQ(LoadModes(kLoop +
                        Desc("SPMFeedback", "fbMain", std::string(kLoopItems) + "Engage = TM\r\n")),
              "");
    auto* fb = dynamic_cast<DadiSPMFeedback*>(Find("fbMain"));
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->Soft(), softSPMFb);
    EXPECT_EQ(fb->EngageKind(), 2);
    EXPECT_EQ(fb->Input(), Find("fbIn"));
    EXPECT_EQ(fb->Output(), Find("fbOut"));
    EXPECT_EQ(fb->Setpoint(), Find("fbSet"));
    EXPECT_EQ(fb->Accum(), Find("fbAcc"));
    EXPECT_EQ(fb->Igain(), Find("fbI"));
    EXPECT_EQ(fb->Pgain(), Find("fbP"));
    EXPECT_EQ(fb->Sgain(), Find("fbS"));
    EXPECT_EQ(fb->Lut(), 5);

    std::string expected;
    for (const auto& [label, e] : std::vector<std::pair<const char*, DadiElt*>>{
             {"Input", fb->Input()}, {"Setpoint", fb->Setpoint()}, {"Sgain", fb->Sgain()}}) {
        expected = std::string(16 - std::strlen(label), ' ') + label + ": ";
        e->ShortForm(expected);
        EXPECT_EQ(DumpLine(fb, label), expected + "\n");
    }
    EXPECT_EQ(DumpLine(fb, "FBLut"), "           FBLut: Log.lut\n");

    const std::string error =
        LoadModes(kLoop + Desc("SPMFeedback", "fbMain", "Input = fbNowhere\r\n"));
    EXPECT_NE(error.find("Missing description: fbNowhere"), std::string::npos) << error;
    EXPECT_NE(
        LoadModes(kLoop + "SPMFeedback (Shutdown) = fbX\r\n{\r\n}\r\n").find("unknown modifier"),
        std::string::npos);
}

TEST_F(DadiModeFeedbackTest, ConnectHandsOverTheLoopAndRefusesRepeats) {
    ASSERT_EQ(
        LoadModes(kLoop + Desc("SPMFeedback", "fbBase", kLoopItems) +
                  Desc("SPMFeedback", "fbUser", "Connect = fbBase\r\nUserName = Deflection\r\n")),
        "");
    auto* fb = dynamic_cast<DadiSPMFeedback*>(Find("fbUser"));
    EXPECT_EQ(fb->Input(), Find("fbIn"));
    EXPECT_EQ(fb->Sgain(), Find("fbS"));
    EXPECT_EQ(fb->Lut(), 5);
    EXPECT_TRUE(fb->HasParm(itemFBLut));

    const std::string error =
        LoadModes(kLoop + Desc("SPMFeedback", "fbBase", kLoopItems) +
                  Desc("SPMFeedback", "fbUser",
                       "Connect = fbBase\r\nUserName = Deflection\r\nSetpoint = fbOut\r\n"));
    EXPECT_NE(error.find("Repeated item Setpoint in description for Deflection"), std::string::npos)
        << error;
}

TEST_F(DadiModeFeedbackTest, SelectingTwiceSelectsTheSignalsOnce) {
    ASSERT_EQ(LoadModes(kLoop + Desc("SPMFeedback", "fbMain", kLoopItems) +
                        Desc("SPMFeedback", "fbPart", "Input = fbIn\r\nSetpoint = fbSet\r\n")),
              "");
    auto* fb = dynamic_cast<DadiSPMFeedback*>(Find("fbMain"));
    std::vector<DadiElt*> signals = {fb->Input(), fb->Output(), fb->Setpoint(), fb->Accum(),
                                     fb->Igain(), fb->Pgain(),  fb->Sgain()};
    fb->Select(true);
    fb->Select(true);
    for (DadiElt* e : signals) EXPECT_EQ(e->SelectCount(), 1) << e->Name();
    fb->Select(false);
    for (DadiElt* e : signals) EXPECT_EQ(e->SelectCount(), 1) << e->Name();
    fb->Select(false);
    for (DadiElt* e : signals) EXPECT_EQ(e->SelectCount(), 0) << e->Name();

    // Missing signal items are skipped.
    auto* part = dynamic_cast<DadiSPMFeedback*>(Find("fbPart"));
    EXPECT_EQ(part->Output(), nullptr);
    part->Select(true);
    EXPECT_EQ(part->Input()->SelectCount(), 1);
    part->Apply();
    part->Select(false);
    EXPECT_EQ(part->Input()->SelectCount(), 0);
}

TEST_F(DadiModeFeedbackTest, ApplyWritesOnlyWhenSelectedAndSequencedOrForced) {
    ASSERT_EQ(LoadModes(kLoop + Desc("SPMFeedback", "fbMain", kLoopItems)), "");
    auto* fb = dynamic_cast<DadiSPMFeedback*>(Find("fbMain"));
    auto& controller = *kEnv->inst->Controller();
    DspResetFeedbackCache();

    controller.ClearRecords();
    fb->ApplyNow();  // not selected
    EXPECT_TRUE(controller.Commands().empty());

    fb->Select(true);
    dadi_mgr.forced = false;
    controller.ClearRecords();
    fb->ApplyNow();  // no sequence, not forced
    EXPECT_TRUE(controller.Commands().empty());

    dadi_mgr.forced = true;
    fb->ApplyNow();
    dadi_mgr.forced = false;
    EXPECT_FALSE(controller.Commands().empty());

    DadiGroup* group = fb->OwnerGroup();
    ASSERT_NE(group, nullptr);
    DspResetFeedbackCache();
    DspSeqBegin(769);
    group->SetActiveSequence(769);
    controller.ClearRecords();
    fb->ApplyNow();
    group->SetActiveSequence(0);
    EXPECT_FALSE(controller.Commands().empty());
    fb->Select(false);
}

}  // namespace
