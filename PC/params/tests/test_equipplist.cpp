// The equipment configuration list: parameters and file form, capability queries, derived names
// and descriptions, the consistency rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <optional>
#include <unistd.h>

#include "PC/params/equipplist.h"
#include "PC/params/listkinds.h"
#include "PC/params/systemplist.h"
#include "System/filename.h"
#include "System/tests/instrumentroot.h"
#include "System/tests/testsupport.h"

namespace {

// A configuration by its indices; the defaults are those of a fresh list.
struct Cfg {
    int c = controllerVARE, m = 0, x = 0, s = 0, p = 0, r = 0, f = 0;
    int tip = 0, secs = 0, serial = 1, vision = 1, zoom = 0, air = 0, analog2 = 1;
};

void Apply(equip_plist& list, const Cfg& cfg) {
    list.controller()->set_value(cfg.c);
    list.microscope()->set_value(cfg.m);
    list.extender()->set_value(cfg.x);
    list.sensor()->set_value(cfg.s);
    list.ec_pot()->set_value(cfg.p);
    list.robot()->set_value(cfg.r);
    list.profiler()->set_value(cfg.f);
    list.tip_exchange()->set_value(cfg.tip);
    list.secs()->set_value(cfg.secs);
    list.serial_stage()->set_value(cfg.serial);
    list.vision()->set_value(cfg.vision);
    list.zoom_system()->set_value(cfg.zoom);
    list.air_table()->set_value(cfg.air);
    list.analog_2()->set_value(cfg.analog2);
}

Cfg Read(equip_plist& list) {
    Cfg cfg;
    cfg.c = list.controller()->get_value();
    cfg.m = list.microscope()->get_value();
    cfg.x = list.extender()->get_value();
    cfg.s = list.sensor()->get_value();
    cfg.p = list.ec_pot()->get_value();
    cfg.r = list.robot()->get_value();
    cfg.f = list.profiler()->get_value();
    cfg.tip = list.tip_exchange()->get_value();
    cfg.secs = list.secs()->get_value();
    cfg.serial = list.serial_stage()->get_value();
    cfg.vision = list.vision()->get_value();
    cfg.zoom = list.zoom_system()->get_value();
    cfg.air = list.air_table()->get_value();
    cfg.analog2 = list.analog_2()->get_value();
    return cfg;
}

std::string Show(const Cfg& g) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "C%d M%d X%d S%d P%d R%d F%d tip%d secs%d serial%d vision%d zoom%d air%d an%d",
                  g.c, g.m, g.x, g.s, g.p, g.r, g.f, g.tip, g.secs, g.serial, g.vision, g.zoom,
                  g.air, g.analog2);
    return text;
}

// What the say box was asked to show.
std::vector<std::string> boxes;
int portQueries = 0;
int portAnswer = 0;
int optoXY = -1;

class EquipTest : public ::testing::Test {
protected:
    void SetUp() override {
        boxes.clear();
        portQueries = 0;
        portAnswer = 0;
        optoXY = -1;
        EquipServiceHooks hooks;
        hooks.sayMessage = [](const char* title, const char* text) {
            boxes.push_back(std::string(title) + "|" + text);
        };
        hooks.findComPortForEquip = [](int type) {
            ++portQueries;
            return type == kEquipTypeTempController ? portAnswer : 0;
        };
        hooks.currentScannerOptoXY = [] { return optoXY; };
        SetEquipServiceHooks(hooks);
        list.InitParms();
    }
    void TearDown() override { SetEquipServiceHooks(EquipServiceHooks{}); }

    equip_plist list;
};

// ---- parameters and the text form ----

TEST_F(EquipTest, FreshListTextFormHoldsEveryParameterInTagOrder) {
    EXPECT_EQ(list.Kind(), kListKindEquipment);
    EXPECT_STREQ(list.KindName(), "Equipment list");
    EXPECT_EQ(list.ItemCount(), equip_plist::kParmCount);
    list.SetAllSet(true);
    EXPECT_EQ(list.TextForm(),
              "\\*Equipment list\r\n"
              "\\Description: \r\n"
              "\\Controller: VARE\r\n"
              "\\Microscope: None\r\n"
              "\\Extender: None\r\n"
              "\\Sensor: None\r\n"
              "\\Tip Exchange: None\r\n"
              "\\SECS: None\r\n"
              "\\Serial stage: Yes\r\n"
              "\\Robot: None\r\n"
              "\\Vision: FrameGrabber\r\n"
              "\\Zoom System: Motorized\r\n"
              "\\Air Table: None\r\n"
              "\\EC Pot: None\r\n"
              "\\Scanner file: \r\n"
              "\\Profile name: default\r\n"
              "\\Motor sensitivity: 26\r\n"
              "\\Controller dadi: \r\n"
              "\\Microscope dadi: \r\n"
              "\\Input dadi: \r\n"
              "\\Custom dadi: \r\n"
              "\\Analog 2: Atten switch\r\n"
              "\\Profiler: None\r\n"
              "\\Number of Cassettes: 1\r\n"
              "\\Temp Controller: None\r\n");
    // Tags run 0x1000..0x1017 in insertion order.
    pi_list::Iter it(list);
    for (std::int32_t tag = equip_plist::kFirstTag; tag <= equip_plist::kLastTag; ++tag)
        EXPECT_EQ(it.Next().Tag(), tag);
}

TEST_F(EquipTest, SelectionItemTables) {
    struct Row {
        parm_select* p;
        std::vector<std::string> items;
    };
    const std::vector<Row> rows = {
        {list.controller(),
         {"G1", "G3", "VARE", "VARE + A/D", "G4", "G4a", "G4/VARE Emulation", "Diduzodiv",
          "Dadi Vuvi", "Tarvin"}},
        {list.microscope(),
         {"None",    "STM",     "AFM",   "SECPM",  "Polymount", "Tern STM",    "Vitrel",
          "Climara", "WrenMan", "Wren",  "Wren1",  "LarkR",     "Lark",        "Finch",
          "Heron",   "Heron3",  "Vireo", "Vireo3", "Orrin3",    "Series Orrin"}},
        {list.extender(), {"None", "Basic", "Lattix"}},
        {list.sensor(),
         {"None", "Vintage SCM", "SCM", "Thermal", "MSM", "KOVA", "Ext. KOVA", "C-AFM", "SSRM",
          "HFMFM", "MSM & HFMFM", "CorvPotentio", "Torsion", "TR + KOVA", "TR + Ext. KOVA",
          "4 Pt Probe"}},
        {list.tip_exchange(), {"None", "Basic"}},
        {list.secs(), {"None", "SECS", "GEM/HSMS", "GEM/RS232"}},
        {list.serial_stage(), {"No", "Yes"}},
        {list.robot(), {"None", "Genmark", "Equipe", "Vireo Equipe", "Track Vireo Equipe"}},
        {list.vision(), {"None", "FrameGrabber"}},
        {list.zoom_system(), {"Motorized", "2-Camera"}},
        {list.air_table(), {"None", "Basic"}},
        {list.ec_pot(), {"None", "Basic", "PMECPOT", "Universal"}},
        {list.analog_2(), {"User defined", "Atten switch"}},
        {list.profiler(), {"None", "Series Orrin", "DodeMotion", "StrataStage"}},
        {list.temp_controller(), {"None", "LakeShore", "Other"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.p->Label());
        ASSERT_EQ(row.p->Count(), static_cast<int>(row.items.size()));
        for (std::size_t i = 0; i < row.items.size(); ++i)
            EXPECT_EQ(row.p->ItemText(static_cast<std::int32_t>(i)), row.items[i]);
    }
}

TEST_F(EquipTest, NumericParametersAndTexts) {
    parm_float* motor = list.motor_sensitivity();
    EXPECT_FLOAT_EQ(motor->get_value(1), 26.0f);
    EXPECT_FLOAT_EQ(motor->Min(), 1.0f);
    EXPECT_FLOAT_EQ(motor->Max(), 1000.0f);
    EXPECT_FLOAT_EQ(motor->Rate(), 0.1f);
    EXPECT_EQ(motor->StepDivisor(), 1);
    EXPECT_EQ(motor->UnitsIndexA(), 6);
    EXPECT_EQ(motor->UnitsIndexB(), 6);
    EXPECT_STREQ(UnitsName(6), "nm");

    parm_long* cassettes = list.number_of_cassettes();
    EXPECT_EQ(cassettes->StoredValue(), 1);
    EXPECT_EQ(cassettes->TempValue(), 1);
    EXPECT_EQ(cassettes->Min(), 1);
    EXPECT_EQ(cassettes->Max(), 6);
    EXPECT_EQ(cassettes->Increment(), 1);
    EXPECT_EQ(cassettes->MinStep(), 1);
    EXPECT_EQ(cassettes->Quantum(), 1);

    for (parm_text* t :
         {list.description(), list.scanner_file(), list.profile_name(), list.controller_dadi(),
          list.microscope_dadi(), list.input_dadi(), list.custom_dadi()})
        EXPECT_EQ(t->Length(), 80) << t->Label();
    EXPECT_STREQ(list.profile_name()->GetText(), "default");
}

TEST_F(EquipTest, AccessorOnUnbuiltListIsFatal) {
    equip_plist empty;
    EXPECT_EQ(SysAbortText([&] { empty.GetMicroscope(); }),
              "parmlist::search: Didn't find @00001002, in Equipment list");
}

// ---- "Temp Controller" ----

TEST_F(EquipTest, TempControllerReadsNoneWithoutAPort) {
    const std::string text = "\\*Equipment list\r\n\\Temp Controller: LakeShore\r\n";
    const char* cursor = text.c_str();
    ASSERT_EQ(list.ReadText(cursor, text.c_str(), text.c_str() + text.size() + 1), 0);
    portAnswer = 0;
    EXPECT_EQ(list.temp_controller()->get_value(), tempControllerNone);
    portAnswer = 3;
    EXPECT_EQ(list.temp_controller()->get_value(), tempControllerLakeShore);
    EXPECT_GT(portQueries, 0);
    // The file keeps what it said.
    portAnswer = 0;
    EXPECT_NE(list.TextForm().find("\\Temp Controller: LakeShore\r\n"), std::string::npos);
    // Unbound service: no port.
    SetEquipServiceHooks(EquipServiceHooks{});
    EXPECT_EQ(list.temp_controller()->get_value(), tempControllerNone);
}

// ---- capability queries ----

using Query = bool (equip_plist::*)();
struct QueryRow {
    const char* name;
    Query query;
    std::vector<Cfg> yes;
    std::vector<Cfg> no;
};

TEST_F(EquipTest, CapabilityQueries) {
    const std::vector<QueryRow> rows = {
        {"HasExtender", &equip_plist::HasExtender, {{.x = 1}, {.x = 2}}, {{.x = 0}}},
        {"IsLattixExtender", &equip_plist::IsLattixExtender, {{.x = 2}}, {{.x = 1}}},
        {"IsThermalSensor", &equip_plist::IsThermalSensor, {{.s = 3}}, {{.s = 2}, {.s = 4}}},
        {"IsVintageSCM", &equip_plist::IsVintageSCM, {{.s = 1}}, {{.s = 2}}},
        {"IsSCM", &equip_plist::IsSCM, {{.s = 2}}, {{.s = 1}}},
        {"HasMSM", &equip_plist::HasMSM, {{.s = 4}, {.s = 10}}, {{.s = 9}, {.s = 5}}},
        {"HasKOVA", &equip_plist::HasKOVA, {{.s = 5}, {.s = 13}}, {{.s = 6}, {.s = 14}}},
        {"HasExtKOVA", &equip_plist::HasExtKOVA, {{.s = 6}, {.s = 14}}, {{.s = 5}, {.s = 13}}},
        {"IsCAFM", &equip_plist::IsCAFM, {{.s = 7}}, {{.s = 8}}},
        {"IsSSRM", &equip_plist::IsSSRM, {{.s = 8}}, {{.s = 7}}},
        {"HasHFMFM", &equip_plist::HasHFMFM, {{.s = 9}, {.s = 10}}, {{.s = 4}, {.s = 11}}},
        {"IsMSMAndHFMFM", &equip_plist::IsMSMAndHFMFM, {{.s = 10}}, {{.s = 9}, {.s = 4}}},
        {"IsPotentioSensor", &equip_plist::IsPotentioSensor, {{.s = 11}}, {{.s = 10}}},
        {"HasTorsion",
         &equip_plist::HasTorsion,
         {{.s = 12}, {.s = 13}, {.s = 14}},
         {{.s = 11}, {.s = 15}}},
        {"IsTorsion", &equip_plist::IsTorsion, {{.s = 12}}, {{.s = 13}}},
        {"IsTorsionKOVA", &equip_plist::IsTorsionKOVA, {{.s = 13}, {.s = 14}}, {{.s = 12}}},
        {"IsFourPointProbe", &equip_plist::IsFourPointProbe, {{.s = 15}}, {{.s = 14}}},
        {"AlwaysFalseCondition", &equip_plist::AlwaysFalseCondition, {}, {{}, {.m = 19, .s = 15}}},
        {"AlwaysTrueCondition", &equip_plist::AlwaysTrueCondition, {{}, {.c = 9}}, {}},
        {"AlwaysFalseQuery", &equip_plist::AlwaysFalseQuery, {}, {{}}},
        {"HasECPot", &equip_plist::HasECPot, {{.p = 1}}, {{.p = 0}}},
        {"IsUniversalPotentiostat", &equip_plist::IsUniversalPotentiostat, {{.p = 3}}, {{.p = 2}}},
        {"HasECStm",
         &equip_plist::HasECStm,
         {{.m = 1, .p = 1}, {.m = 3, .p = 3}},
         {{.m = 2, .p = 1}, {.m = 1}}},
        {"HasECAfm",
         &equip_plist::HasECAfm,
         {{.m = 2, .p = 1}, {.m = 4, .p = 2}},
         {{.m = 1, .p = 1}, {.m = 3, .p = 1}, {.m = 5, .p = 1}, {.m = 2}}},
        {"IsStmCapable", &equip_plist::IsStmCapable, {{.m = 1}, {.m = 3}}, {{.m = 2}}},
        {"IsAfmCapable",
         &equip_plist::IsAfmCapable,
         {{.m = 0}, {.m = 2}, {.m = 4}, {.m = 6}},
         {{.m = 1}, {.m = 3}, {.m = 5}}},
        {"IsMicroscopeTypeA",
         &equip_plist::IsMicroscopeTypeA,
         {{.m = 3}, {.m = 4}, {.m = 6}, {.m = 19}},
         {{.m = 0}, {.m = 2}, {.m = 5}}},
        {"IsControllerGen4",
         &equip_plist::IsControllerGen4,
         {{.c = 4}, {.c = 5}},
         {{.c = 3}, {.c = 6}}},
        {"IsControllerIV",
         &equip_plist::IsControllerIV,
         {{.c = 4}, {.c = 5}},
         {{.c = 3}, {.c = 6}}},
        {"IsMetrologyController", &equip_plist::IsMetrologyController, {{.c = 7}}, {{.c = 8}}},
        {"IsTubeLoopController", &equip_plist::IsTubeLoopController, {{.c = 8}}, {{.c = 7}}},
        {"IsClosedLoopController",
         &equip_plist::IsClosedLoopController,
         {{.c = 7}, {.c = 8}},
         {{.c = 9}, {.c = 6}}},
        {"IsSmallSampleLattix",
         &equip_plist::IsSmallSampleLattix,
         {{.m = 4, .x = 2}},
         {{.m = 5, .x = 2}, {.m = 4, .x = 1}}},
        {"IsPolymount", &equip_plist::IsPolymount, {{.m = 4}}, {{.m = 3}}},
        {"IsPolymountTorsion",
         &equip_plist::IsPolymountTorsion,
         {{.m = 4, .s = 12}, {.m = 4, .s = 14}},
         {{.m = 4, .s = 11}, {.m = 3, .s = 12}}},
        {"IsVitrel", &equip_plist::IsVitrel, {{.m = 6}}, {{.m = 7}}},
        {"IsClimara", &equip_plist::IsClimara, {{.m = 7}}, {{.m = 6}}},
        {"IsSECPM", &equip_plist::IsSECPM, {{.m = 3}}, {{.m = 4}}},
        {"HasVireoMSMHFMFM",
         &equip_plist::HasVireoMSMHFMFM,
         {{.c = 2, .m = 16, .x = 2, .s = 10}},
         {{.c = 4, .m = 16, .x = 2, .s = 10},
          {.c = 2, .m = 17, .x = 2, .s = 10},
          {.c = 2, .m = 16, .x = 1, .s = 10},
          {.c = 2, .m = 16, .x = 2, .s = 9}}},
        {"MicroscopeAtMost5", &equip_plist::MicroscopeAtMost5, {{.m = 5}, {.m = 0}}, {{.m = 6}}},
        {"MicroscopeAtLeast5", &equip_plist::MicroscopeAtLeast5, {{.m = 5}}, {{.m = 4}}},
        {"MicroscopeAtLeast7", &equip_plist::MicroscopeAtLeast7, {{.m = 7}}, {{.m = 6}}},
        {"MicroscopeAtLeast8", &equip_plist::MicroscopeAtLeast8, {{.m = 8}}, {{.m = 7}}},
        {"MicroscopeAtLeast9", &equip_plist::MicroscopeAtLeast9, {{.m = 9}}, {{.m = 8}}},
        {"MicroscopeAtLeast10", &equip_plist::MicroscopeAtLeast10, {{.m = 10}}, {{.m = 9}}},
        {"MicroscopeAtLeast11", &equip_plist::MicroscopeAtLeast11, {{.m = 11}}, {{.m = 10}}},
        {"MicroscopeAtLeast12", &equip_plist::MicroscopeAtLeast12, {{.m = 12}}, {{.m = 11}}},
        {"MicroscopeAtLeast13", &equip_plist::MicroscopeAtLeast13, {{.m = 13}}, {{.m = 12}}},
        {"MicroscopeAtLeast14", &equip_plist::MicroscopeAtLeast14, {{.m = 14}}, {{.m = 13}}},
        {"MicroscopeAtLeast16",
         &equip_plist::MicroscopeAtLeast16,
         {{.m = 16}, {.m = 19}},
         {{.m = 15}}},
        {"HasPolarStage", &equip_plist::HasPolarStage, {{.m = 11}}, {{.m = 12}}},
        {"HasXYStage", &equip_plist::HasXYStage, {{.m = 9}, {.m = 12}}, {{.m = 8}, {.m = 11}}},
        {"IsWrenMicroscope",
         &equip_plist::IsWrenMicroscope,
         {{.m = 9}, {.m = 10}},
         {{.m = 8}, {.m = 11}}},
        {"IsLarkMicroscope", &equip_plist::IsLarkMicroscope, {{.m = 12}}, {{.m = 11}}},
        {"IsOrrinMicroscope", &equip_plist::IsOrrinMicroscope, {{.m = 18}, {.m = 19}}, {{.m = 17}}},
        {"IsVireoOrOrrin", &equip_plist::IsVireoOrOrrin, {{.m = 16}, {.m = 19}}, {{.m = 15}}},
        {"AllowsRobot",
         &equip_plist::AllowsRobot,
         {{.m = 13}, {.m = 16}, {.m = 19}},
         {{.m = 12}, {.m = 14}, {.m = 15}}},
        {"AllowsAirTable",
         &equip_plist::AllowsAirTable,
         {{.m = 9}, {.m = 17}},
         {{.m = 8}, {.m = 18}}},
        {"HasSerialStage",
         &equip_plist::HasSerialStage,
         {{.m = 6, .serial = 1}},
         {{.m = 5, .serial = 1}, {.m = 6, .serial = 0}}},
        {"HasTipExchange", &equip_plist::HasTipExchange, {{.tip = 1}}, {{.tip = 0}}},
        {"HasRobot", &equip_plist::HasRobot, {{.r = 1}}, {{.r = 0}}},
        {"IsGenmarkRobot", &equip_plist::IsGenmarkRobot, {{.r = 1}}, {{.r = 2}}},
        {"IsEquipeRobot", &equip_plist::IsEquipeRobot, {{.r = 2}}, {{.r = 3}}},
        {"IsVireoEquipeRobot", &equip_plist::IsVireoEquipeRobot, {{.r = 3}}, {{.r = 4}}},
        {"IsTrackRobot", &equip_plist::IsTrackRobot, {{.r = 4}}, {{.r = 3}}},
        {"HasEquipeRobot",
         &equip_plist::HasEquipeRobot,
         {{.r = 2}, {.r = 3}, {.r = 4}},
         {{.r = 1}, {.r = 0}}},
        {"HasVireoEquipeRobot",
         &equip_plist::HasVireoEquipeRobot,
         {{.r = 3}, {.r = 4}},
         {{.r = 2}}},
        {"IsSecsLink", &equip_plist::IsSecsLink, {{.secs = 1}}, {{.secs = 2}}},
        {"IsGemLink",
         &equip_plist::IsGemLink,
         {{.secs = 2}, {.secs = 3}},
         {{.secs = 1}, {.secs = 0}}},
        {"HasFrameGrabber", &equip_plist::HasFrameGrabber, {{.vision = 1}}, {{.vision = 0}}},
        {"HasTwoCameraZoom", &equip_plist::HasTwoCameraZoom, {{.zoom = 1}}, {{.zoom = 0}}},
        {"HasAirTable", &equip_plist::HasAirTable, {{.air = 1}}, {{.air = 0}}},
        {"HasProfiler", &equip_plist::HasProfiler, {{.f = 1}, {.f = 3}}, {{.f = 0}}},
        {"HasOrrinProfiler",
         &equip_plist::HasOrrinProfiler,
         {{.f = 1}, {.m = 10, .f = 2}},
         {{.m = 9, .f = 2}, {.m = 10, .f = 0}}},
        {"HasAttenSwitch", &equip_plist::HasAttenSwitch, {{.analog2 = 1}}, {{.analog2 = 0}}},
    };
    for (const QueryRow& row : rows) {
        for (const Cfg& cfg : row.yes) {
            Apply(list, cfg);
            EXPECT_TRUE((list.*row.query)()) << row.name << " " << Show(cfg);
        }
        for (const Cfg& cfg : row.no) {
            Apply(list, cfg);
            EXPECT_FALSE((list.*row.query)()) << row.name << " " << Show(cfg);
        }
    }
}

TEST_F(EquipTest, OptoXYScannerNeedsAGen4ControllerAndTheCurrentScannerList) {
    Apply(list, {.c = 4});
    optoXY = -1;  // no current scanner list
    EXPECT_FALSE(list.HasOptoXYScanner());
    optoXY = 0;
    EXPECT_FALSE(list.HasOptoXYScanner());
    optoXY = 1;
    EXPECT_TRUE(list.HasOptoXYScanner());
    Apply(list, {.c = 5});
    EXPECT_TRUE(list.HasOptoXYScanner());
    Apply(list, {.c = 2});
    EXPECT_FALSE(list.HasOptoXYScanner());
    SetEquipServiceHooks(EquipServiceHooks{});
    Apply(list, {.c = 4});
    EXPECT_FALSE(list.HasOptoXYScanner());
}

// ---- derived values ----

TEST_F(EquipTest, FreshListDefaults) {
    EXPECT_STREQ(list.DefaultFileName().Name(), "unk.eqp");
    EXPECT_EQ(list.RequiredScannerType(), 2);
    EXPECT_STREQ(list.BuildDescription(), "None");
}

TEST_F(EquipTest, DefaultFileNameStemPerMicroscope) {
    const char* const stems[] = {"unk",    "stm",    "afm",     "secpm",  "pm",
                                 "unk",    "vitrel", "climara", "wrenm",  "wren",
                                 "wren1",  "larkr",  "lark",    "finch",  "heron",
                                 "heron3", "vireo",  "vireo3",  "orrin3", "seriesorrin"};
    for (int m = 0; m < 20; ++m) {
        Apply(list, {.m = m});
        EXPECT_EQ(std::string(list.DefaultFileName().Name()), std::string(stems[m]) + ".eqp") << m;
    }
}

TEST_F(EquipTest, DefaultFileNameSuffixes) {
    const struct {
        Cfg cfg;
        const char* name;
    } rows[] = {
        {{.m = 9, .x = 1, .tip = 1}, "wrenxt.eqp"},
        {{.m = 5, .x = 1}, "unkx.eqp"},
        {{.c = 7, .m = 8}, "wrenmm.eqp"},
        {{.m = 12, .x = 2}, "larkv.eqp"},
        {{.m = 12, .x = 2, .s = 2}, "larkc.eqp"},
        {{.m = 12, .x = 1, .s = 1}, "larkc.eqp"},
        {{.m = 12, .x = 2, .s = 4}, "larkv.eqp"},
        {{.m = 3, .p = 2}, "secpm.eqp"},
        {{.m = 14, .p = 3}, "heronec.eqp"},
        {{.c = 7, .m = 16, .x = 1, .s = 1, .p = 3, .tip = 1}, "vireomctec.eqp"},
    };
    for (const auto& row : rows) {
        Apply(list, row.cfg);
        EXPECT_STREQ(list.DefaultFileName().Name(), row.name) << Show(row.cfg);
        EXPECT_TRUE(list.DefaultFileName().IsValid());
    }
}

TEST_F(EquipTest, RequiredScannerType) {
    const struct {
        Cfg cfg;
        int type;
    } rows[] = {
        {{.m = 0}, 2},         {{.m = 1}, 1},
        {{.m = 2}, 2},         {{.m = 3}, 2},
        {{.m = 4}, 2},         {{.m = 5}, 1},
        {{.c = 7, .m = 5}, 1}, {{.c = 8, .m = 2}, 2},
        {{.c = 7, .m = 6}, 5}, {{.c = 7, .m = 9, .tip = 1}, 6},
        {{.c = 8, .m = 9}, 7}, {{.c = 8, .m = 12, .tip = 1}, 7},
        {{.c = 2, .m = 9}, 3}, {{.c = 4, .m = 12, .tip = 1}, 4},
    };
    for (const auto& row : rows) {
        Apply(list, row.cfg);
        EXPECT_EQ(list.RequiredScannerType(), row.type) << Show(row.cfg);
    }
}

TEST_F(EquipTest, BuildDescription) {
    const struct {
        Cfg cfg;
        const char* text;
    } rows[] = {
        {{.m = 9, .s = 4, .tip = 1}, "MSM TipX Wren"},
        {{.m = 12, .x = 2}, "Lattixed Lark"},
        {{.m = 9, .x = 1}, "Extended Wren"},
        {{.m = 9, .x = 2, .s = 2}, "SCM Wren"},
        {{.m = 9, .p = 1}, "EC Wren"},
        {{.m = 3, .p = 2}, "SECPM"},
        {{.c = 7, .m = 8}, "WrenManM"},
        {{.c = 7, .m = 19, .x = 2, .s = 14, .p = 3, .tip = 1},
         "TR + Ext. KOVA TipX EC Series OrrinM"},
    };
    for (const auto& row : rows) {
        Apply(list, row.cfg);
        EXPECT_STREQ(list.BuildDescription(), row.text) << Show(row.cfg);
    }
}

TEST_F(EquipTest, DescriptionMatchesWithoutRegardToCaseAndUpdates) {
    Apply(list, {.m = 9, .s = 4, .tip = 1});
    list.description()->SetText("msm tipx WREN");
    EXPECT_TRUE(list.DescriptionMatches());
    EXPECT_FALSE(list.UpdateDescription());
    EXPECT_STREQ(list.GetDescription(), "msm tipx WREN");
    list.description()->SetText("My Wren");
    EXPECT_FALSE(list.DescriptionMatches());
    EXPECT_TRUE(list.UpdateDescription());
    EXPECT_STREQ(list.GetDescription(), "MSM TipX Wren");
}

// ---- consistency rules ----

// A consistent configuration that no rule touches: Wren, VARE, Lattix, serial stage.
constexpr Cfg kQuiet{.c = 2, .m = 9, .x = 2};

TEST_F(EquipTest, ReconcileRules) {
    const std::string vare =
        "Reminder|\nController VARe or below does not support Universal Potentiostat\n";
    const std::string secpm = "Reminder|\nSECPM needs PMECPOT or Universal Potentiostat\n";
    const std::string only =
        "Reminder|\nOnly Universal Potentiostat works with the selected Microscope/Extender\n";
    const struct {
        const char* what;
        Cfg in;
        Cfg out;
        std::string box;
    } rows[] = {
        {"metrology on small head", {.c = 7, .m = 2}, {.c = 2, .m = 2}, ""},
        {"tube loop on small head", {.c = 8, .m = 5}, {.c = 2, .m = 5}, ""},
        {"metrology on large head stays", {.c = 7, .m = 6, .x = 2}, {.c = 7, .m = 6, .x = 2}, ""},
        {"extender on non type A", {.m = 2, .x = 1, .s = 4}, {.m = 2}, ""},
        {"extender on G1", {.c = 0, .m = 9, .x = 2, .s = 4}, {.c = 0, .m = 9, .serial = 1}, ""},
        {"G4 forces Lattix after rule 3",
         {.c = 4, .m = 2, .x = 1, .s = 4},
         {.c = 4, .m = 2, .x = 2, .s = 4},
         ""},
        {"no extender clears sensor", {.m = 9, .s = 3}, {.m = 9}, ""},
        {"universal on VARE", {.m = 9, .p = 3}, {.m = 9}, vare},
        {"universal on VARE + SECPM gives two lines",
         {.m = 3, .p = 3},
         {.m = 3},
         "Reminder|\nController VARe or below does not support Universal Potentiostat\n"
         "SECPM needs PMECPOT or Universal Potentiostat\n"},
        {"SECPM needs PMECPOT", {.m = 3, .p = 1}, {.m = 3}, secpm},
        {"SECPM with PMECPOT", {.m = 3, .p = 2}, {.m = 3, .p = 2}, ""},
        {"basic pot on large head", {.m = 9, .p = 2}, {.m = 9}, only},
        {"basic pot with extender",
         {.m = 4, .x = 1, .s = 2, .p = 1},
         {.m = 4, .x = 1, .s = 2},
         only},
        {"universal on G4", {.c = 4, .m = 9, .x = 2, .p = 3}, {.c = 4, .m = 9, .x = 2, .p = 3}, ""},
        {"basic pot on small head", {.m = 2, .p = 1}, {.m = 2, .p = 1}, ""},
        {"TR + KOVA without Lattix", {.m = 9, .x = 1, .s = 13}, {.m = 9, .x = 1, .s = 12}, ""},
        {"TR + KOVA with Lattix", {.m = 9, .x = 2, .s = 13}, {.m = 9, .x = 2, .s = 13}, ""},
        {"two-camera zoom below Wren1", {.m = 9, .zoom = 1}, {.m = 9}, ""},
        {"two-camera zoom on Wren1", {.m = 10, .zoom = 1}, {.m = 10, .zoom = 1}, ""},
        {"tip exchanger below Lark", {.m = 11, .tip = 1}, {.m = 11}, ""},
        {"tip exchanger on Lark", {.m = 12, .tip = 1}, {.m = 12, .tip = 1}, ""},
        {"robot on Lark", {.m = 12, .r = 1}, {.m = 12}, ""},
        {"robot on Finch", {.m = 13, .r = 1}, {.m = 13, .r = 1}, ""},
        {"robot on Heron", {.m = 14, .r = 2}, {.m = 14}, ""},
        {"robot on Vireo", {.m = 16, .r = 3}, {.m = 16, .r = 3}, ""},
        {"SECS below Finch", {.m = 12, .secs = 3}, {.m = 12}, ""},
        {"SECS on Finch", {.m = 13, .secs = 1}, {.m = 13, .secs = 1}, ""},
        {"air table below Wren", {.m = 8, .air = 1}, {.m = 8}, ""},
        {"air table on Orrin3", {.m = 18, .air = 1}, {.m = 18}, ""},
        {"air table on Vireo3", {.m = 17, .air = 1}, {.m = 17, .air = 1}, ""},
        {"profiler below Wren", {.m = 8, .f = 1}, {.m = 8}, ""},
        {"profiler on Wren", {.m = 9, .f = 2}, {.m = 9, .f = 2}, ""},
        {"Wren gets its serial stage", {.m = 10, .serial = 0}, {.m = 10, .serial = 1}, ""},
        {"extender gets a serial stage",
         {.m = 4, .x = 1, .serial = 0},
         {.m = 4, .x = 1, .serial = 1},
         ""},
        {"Lark keeps no serial stage", {.m = 12, .serial = 0}, {.m = 12, .serial = 0}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        boxes.clear();
        Apply(list, row.in);
        list.description()->SetText("typed");
        list.Reconcile(false);
        EXPECT_EQ(Show(Read(list)), Show(row.out));
        if (row.box.empty())
            EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
        else
            EXPECT_EQ(boxes, std::vector<std::string>{row.box});
        EXPECT_STREQ(list.GetDescription(), "typed");
    }
}

TEST_F(EquipTest, ReconcileResult) {
    // Nothing fires on a quiet configuration: a typed description stays and the answer is false.
    Apply(list, kQuiet);
    list.description()->SetText("Lab scope");
    EXPECT_FALSE(list.Reconcile(false));
    EXPECT_STREQ(list.GetDescription(), "Lab scope");

    // A rule that fires without changing anything still counts, and marks the value changed.
    Apply(list, {.m = 9});
    list.sensor()->ClearChanged();
    EXPECT_TRUE(list.Reconcile(false));
    EXPECT_TRUE(list.sensor()->IsChanged());
    EXPECT_STREQ(list.GetDescription(), "Lab scope");

    // An empty description is replaced by the built one even without autoDescription.
    list.description()->SetText("");
    EXPECT_TRUE(list.Reconcile(false));
    EXPECT_STREQ(list.GetDescription(), "Wren");

    // autoDescription: true only when the description text changed, whatever the rules did.
    Apply(list, {.m = 9, .zoom = 1});
    EXPECT_FALSE(list.Reconcile(true));
    EXPECT_EQ(list.zoom_system()->get_value(), zoomMotorized);
    Apply(list, {.m = 9, .x = 1});
    EXPECT_TRUE(list.Reconcile(true));
    EXPECT_STREQ(list.GetDescription(), "Extended Wren");
    list.description()->SetText("EXTENDED wren");
    EXPECT_FALSE(list.Reconcile(true));
    EXPECT_STREQ(list.GetDescription(), "EXTENDED wren");
}

TEST_F(EquipTest, ReminderGoesToTheDebugLogWhenNoBoxIsBound) {
    SetEquipServiceHooks(EquipServiceHooks{});
    DebugCapture capture;
    Apply(list, {.m = 9, .p = 3});
    list.Reconcile(false);
    EXPECT_NE(
        capture.Text().find("Controller VARe or below does not support Universal Potentiostat\n"),
        std::string::npos);
    EXPECT_EQ(list.GetECPot(), ecPotNone);
}

// ---- with the system list: Equip check, the equipment directory, files ----

class EquipFiles : public EquipTest {
protected:
    void SetUp() override {
        EquipTest::SetUp();
        instrument_.emplace("equip_test");
        root_ = instrument_->Path();
        std::filesystem::create_directories(root_ / "equip");
        system_ = new system_plist();
        Psystem = system_;
        system_->InitParms();
        system_->equipment_parameter_path()->SetText("c:\\equip");
    }
    void TearDown() override {
        Psystem = nullptr;
        delete system_;
        instrument_.reset();
        EquipTest::TearDown();
    }
    std::string FileText(const char* name) {
        std::ifstream in(root_ / "equip" / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void WriteFile(const char* name, const std::string& text) {
        std::ofstream(root_ / "equip" / name, std::ios::binary) << text;
    }

    system_plist* system_ = nullptr;
    std::filesystem::path root_;
    std::optional<ScopedInstrumentRoot> instrument_;
};

TEST_F(EquipFiles, EquipCheckNoChangesNothing) {
    system_->equip_check()->set_value(system_plist::kNo);
    Apply(list, {.c = 7, .m = 2, .p = 3, .zoom = 1});
    list.description()->SetText("");
    EXPECT_FALSE(list.Reconcile(true));
    EXPECT_EQ(Show(Read(list)), Show(Cfg{.c = 7, .m = 2, .p = 3, .zoom = 1}));
    EXPECT_STREQ(list.GetDescription(), "");
    EXPECT_TRUE(boxes.empty());
    system_->equip_check()->set_value(system_plist::kYes);
    EXPECT_TRUE(list.Reconcile(true));
    EXPECT_EQ(list.GetController(), controllerVARE);
}

TEST_F(EquipFiles, DirectoryIsTheEquipmentPath) {
    DirName dir;
    list.Directory(dir);
    EXPECT_STREQ(dir.Str(), DirName("c:\\equip").Str());
    // A relative path is taken against the current directory of the current drive.
    system_->equipment_parameter_path()->SetText("equip");
    list.Directory(dir);
    DirName expected;
    expected.Set("equip");
    EXPECT_STREQ(dir.Str(), expected.Str());
    EXPECT_TRUE(dir.IsValid());
}

TEST_F(EquipFiles, EqpFileRoundTrip) {
    Apply(list, {.c = 4,
                 .m = 16,
                 .x = 2,
                 .s = 10,
                 .p = 3,
                 .r = 3,
                 .f = 1,
                 .tip = 1,
                 .secs = 2,
                 .vision = 0,
                 .zoom = 1,
                 .air = 1,
                 .analog2 = 0});
    list.description()->SetText("Vireo with everything");
    list.scanner_file()->SetText("vireo.scn");
    list.profile_name()->SetText("service");
    list.controller_dadi()->SetText("&:\\ctl.iao other.iao");
    list.motor_sensitivity()->set_value(12.5f, 1, 1);
    list.number_of_cassettes()->set_value(4, 1, 1);
    list.temp_controller()->set_value(tempControllerOther);
    list.SetAllSet(true);
    ASSERT_EQ(list.Save("vireo.eqp"), 0);

    const std::string text = FileText("vireo.eqp");
    EXPECT_EQ(text.rfind("\\*Equipment list\r\n", 0), 0u);
    for (const char* line :
         {"\\Description: Vireo with everything\r\n", "\\Controller: G4\r\n",
          "\\Microscope: Vireo\r\n", "\\Sensor: MSM & HFMFM\r\n", "\\EC Pot: Universal\r\n",
          "\\Robot: Vireo Equipe\r\n", "\\SECS: GEM/HSMS\r\n", "\\Zoom System: 2-Camera\r\n",
          "\\Scanner file: vireo.scn\r\n", "\\Profile name: service\r\n",
          "\\Controller dadi: &:\\ctl.iao other.iao\r\n", "\\Motor sensitivity: 12.5\r\n",
          "\\Analog 2: User defined\r\n", "\\Number of Cassettes: 4\r\n",
          "\\Temp Controller: Other\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    equip_plist copy;
    copy.InitParms();
    ASSERT_EQ(copy.Load("VIREO.EQP"), 0);
    copy.SetAllSet(true);
    list.SetAllSet(true);
    EXPECT_EQ(copy.TextForm(), list.TextForm());
    EXPECT_EQ(Show(Read(copy)), Show(Read(list)));
}

TEST_F(EquipFiles, UnknownChoiceKeepsTheDefaultAndOtherKindsAreRefused) {
    WriteFile("odd.eqp", "\\*Equipment list\r\n\\Microscope: Wren\r\n\\Controller: Quantum\r\n");
    ASSERT_EQ(list.Load("odd.eqp"), 0);
    EXPECT_EQ(list.GetMicroscope(), microscopeWren);
    EXPECT_EQ(list.GetController(), controllerVARE);

    WriteFile("scan.eqp", "\\*Scanner list\r\n\\Microscope: Lark\r\n");
    EXPECT_EQ(list.Load("scan.eqp"), 1);
    EXPECT_EQ(list.GetMicroscope(), microscopeWren);
}

TEST_F(EquipFiles, FileNamesFromTheFileMustBeBare) {
    WriteFile(
        "bad.eqp",
        "\\*Equipment list\r\n\\Scanner file: ..\\..\\secret.scn\r\n\\Profile name: c:\\other\\prof\r\n");
    ASSERT_EQ(list.Load("bad.eqp"), 0);
    EXPECT_STREQ(list.scanner_file()->GetText(), "");
    EXPECT_STREQ(list.profile_name()->GetText(), "default");
    FileName path;
    EXPECT_FALSE(list.ScannerFilePath(path));

    WriteFile("good.eqp",
              "\\*Equipment list\r\n\\Scanner file: wren.scn\r\n\\Profile name: service\r\n");
    ASSERT_EQ(list.Load("good.eqp"), 0);
    EXPECT_STREQ(list.scanner_file()->GetText(), "wren.scn");
    EXPECT_STREQ(list.profile_name()->GetText(), "service");
    ASSERT_TRUE(list.ScannerFilePath(path));
    EXPECT_STREQ(path.FullPath(), "c:\\equip\\wren.scn");

    for (const char* bad :
         {"/etc/passwd", "c:wren.scn", "sub\\wren.scn", "..", "sub/x.scn", "*.scn"}) {
        list.scanner_file()->SetText(bad);
        EXPECT_STREQ(list.scanner_file()->GetText(), "wren.scn") << bad;
        list.scanner_file()->Accept(bad);
        EXPECT_STREQ(list.scanner_file()->GetText(), "wren.scn") << bad;
        EXPECT_FALSE(equip_plist::IsBareFileName(bad)) << bad;
    }
    list.scanner_file()->SetText("");
    EXPECT_STREQ(list.scanner_file()->GetText(), "");
    // The shipped default profile name is bare.
    EXPECT_TRUE(equip_plist::IsBareFileName("default"));
}

}  // namespace
