// The feature-scan, engage and probe-electronics parameters of the scan list: step sizes with
// and without a head motor, the Z offset in V, nm or um, the MSM limits, the HF current's
// calibration and units, and the parameters bound to the signal configuration.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadiparm.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/dynparm.h"
#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/listfiles.h"
#include "PC/params/profiles.h"
#include "PC/params/scanstate.h"
#include "PC/plists/stage.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scan/tests/liveinstrument.h"
#include "PC/realtime/engagestate.h"
#include "PC/stage/headmotor.h"
#include "PC/toolkit/messages.h"
#include "System/binfile.h"
#include "System/fatal.h"
#include "System/heap.h"
#include "System/tests/instrumentroot.h"
#include "sim/controller/siminstrument.h"

namespace {

// Units indices of the units table.
constexpr int kMicron = 5;
constexpr int kNm = 6;
constexpr int kMilliAmp = 16;
constexpr int kVolt = 22;
constexpr int kMilliVolt = 23;
constexpr int kMicroSecond = 33;
constexpr int kNmPerVolt = 34;
constexpr int kNmPerVoltToo = 36;
constexpr int kMegaHertz = 49;
constexpr int kKiloHertz = 50;
constexpr int kOhm = 73;
constexpr int kDecibel = 74;

// The text of the fatal error a call ends in; "" when it returns.
std::string FatalText(const std::function<void()>& call) {
    try {
        call();
    } catch (const SysAbortError& e) {
        return e.what();
    }
    return "";
}

// Restores the program-wide lists and objects the classes read.
class GlobalsGuard {
public:
    GlobalsGuard() : equip_(Pequip), scan_(Pscan), stage_(Pstage), motor_(Cmotor) {}
    ~GlobalsGuard() {
        Pequip = equip_;
        Pscan = scan_;
        Pstage = stage_;
        Cmotor = motor_;
        SetEngageState(EngageState::withdrawn);
    }

private:
    equip_plist* equip_;
    dadi_scan_plist* scan_;
    stage_plist* stage_;
    MotorMgr* motor_;
};

// A head motor whose step-size parameter keeps whole 0.05 um steps from 0.05 to 1 um.
class FakeMotor : public MotorMgr {
public:
    FakeMotor() : step_(nullptr) {
        step_.SetLimits(0.05f, 1);
        step_.SetQuantum(0.05f);
        step_.SetValueRaw(0.3f);
    }
    parm_float* StepSizeParameter() override { return &step_; }
    parm_float& Step() { return step_; }

private:
    parm_float step_;
};

class ProbeParms : public ::testing::Test {
protected:
    void SetUp() override {
        Pequip = nullptr;
        Pscan = nullptr;
        Pstage = nullptr;
        Cmotor = nullptr;
        list_.InitParms();
        equip_.InitParms();
        stage_.InitParms();
        // One SPM motor step of 0.01 um: the engage step's minimum.
        stage_.spm_units_count()->SetValueRaw(0.01f);
    }

    GlobalsGuard guard_;
    dadi_scan_plist list_;
    equip_plist equip_;
    stage_plist stage_;
};

// ---- feature and engage step size

TEST_F(ProbeParms, StepSizeLimitsFallBackAlongTheListsThatExist) {
    FakeMotor motor;
    const float stepMax = list_.step_size()->Max();
    const struct {
        const char* name;
        bool equipment;
        bool stage;
        bool headMotor;
        float min;
        float max;
    } cases[] = {
        {"no lists", false, false, false, 0.01f, 2},
        {"equipment", true, false, false, 0.026f, 2},
        {"equipment and head motor", true, false, true, 0.026f, stepMax * 26 / 1000},
        {"head motor without equipment", false, false, true, 0.01f, 2},
        {"stage list", true, true, true, 0.01f, 2.5f},
    };
    for (const auto& c : cases) {
        Pequip = c.equipment ? &equip_ : nullptr;
        Pstage = c.stage ? &stage_ : nullptr;
        Cmotor = c.headMotor ? &motor : nullptr;
        for (parm_float* p : {static_cast<parm_float*>(list_.feature_step_size()),
                              static_cast<parm_float*>(list_.engage_step_size())}) {
            EXPECT_FLOAT_EQ(p->Min(), c.min) << c.name << ", " << p->Tag();
            EXPECT_FLOAT_EQ(p->Max(), c.max) << c.name << ", " << p->Tag();
        }
    }
}

TEST_F(ProbeParms, StepSizeWithoutHeadMotorKeepsItsValue) {
    Pequip = &equip_;
    for (parm_float* p : {static_cast<parm_float*>(list_.feature_step_size()),
                          static_cast<parm_float*>(list_.engage_step_size())}) {
        p->set_value(0.5f, 1, 1);
        p->Accept("0.7");
        EXPECT_FLOAT_EQ(p->StoredValue(), 0.026f) << p->Tag();
        EXPECT_FLOAT_EQ(p->get_value(2), 0.026f) << p->Tag();
        EXPECT_FLOAT_EQ(p->get_value(kMicron), 0.026f) << p->Tag();
        // A knob step moves by at least one motor step (the motor sensitivity, 26 nm).
        p->SetValueRaw(0.5f);
        p->TempStep(1);
        EXPECT_FLOAT_EQ(p->TempValue(), 0.526f) << p->Tag();
        p->SetTemporary(false);
    }
}

TEST_F(ProbeParms, StepSizeWithHeadMotorTakesTheMotorsRoundingAndLeavesTheMotorAlone) {
    FakeMotor motor;
    Cmotor = &motor;
    const struct {
        float set;
        float stored;
    } cases[] = {{0.01f, 0.05f}, {0.37f, 0.35f}, {0.8f, 0.8f}, {3, 1}};
    for (const auto& c : cases) {
        list_.feature_step_size()->set_value(c.set, 2, 1);
        EXPECT_FLOAT_EQ(list_.feature_step_size()->StoredValue(), c.stored) << c.set;
        EXPECT_FLOAT_EQ(motor.Step().StoredValue(), 0.3f) << c.set;
    }
    // A stored value outside the motor's rules reads back as the motor's rounding of it, and is
    // kept so.
    list_.engage_step_size()->SetValueRaw(0.012f);
    EXPECT_FLOAT_EQ(list_.engage_step_size()->get_value(2), 0.05f);
    EXPECT_FLOAT_EQ(list_.engage_step_size()->StoredValue(), 0.05f);
    EXPECT_FLOAT_EQ(motor.Step().StoredValue(), 0.3f);
}

// ---- Z offset

TEST(ZOffsetUnits, ATypedLetterPicksTheDisplayUnitsAndIsCutOff) {
    const struct {
        const char* text;
        int units;
        const char* kept;
    } cases[] = {
        {"2.5u", kMicron, "2.5"}, {"2.5 U", kMicron, "2.5 "},
        {"30nm", kNm, "30"},      {"-4 N", kNm, "-4 "},
        {"1.5V", kVolt, "1.5"},   {"1.5 v", kVolt, "1.5 "},
        {"7 x", 0, "7 "},         {"12", 0, "12"},
        {"3 mV", 0, "3 "},
    };
    for (const auto& c : cases) {
        z_offset_scan p(nullptr);
        p.SetUnitsIndex(4, 2);
        char text[32];
        std::snprintf(text, sizeof text, "%s", c.text);
        EXPECT_EQ(p.CutUnits(text), c.units) << c.text;
        EXPECT_STREQ(text, c.kept) << c.text;
        EXPECT_EQ(p.UnitsIndexA(), c.units != 0 ? c.units : 4) << c.text;
    }
}

// A data-file header whose image lists carry a data type and a Z scale of 0.01 V per count over a
// sensitivity of 100 nm/V: one count is 1 nm.
class ZOffsetInHeader : public ::testing::Test {
protected:
    void Read(const std::vector<const char*>& dataLists) {
        std::string text =
            "\\*File list\r\n\\Version: 0x05310001\r\n\\Data length: 40960\r\n"
            "\\*Dadi scan list\r\n\\Z offset: 0\r\n";
        for (const char* kind : dataLists) text += std::string("\\*") + kind + "\r\n";
        text += "\\*File list end\r\n\x1a";
        buffer_.assign(kDataFileHeaderSize, '\0');
        std::copy(text.begin(), text.end(), buffer_.begin());
        char* cursor = buffer_.data();
        set_ = ReadFileHeader(heap_.get(), cursor, buffer_.data(), buffer_.data() + buffer_.size());
        ASSERT_NE(set_, nullptr);
        set_->SetDynamicChildren(true);
        scan_ = dynamic_cast<dadi_scan_plist*>(set_->ListOfCategory(6));
        ASSERT_NE(scan_, nullptr);
    }
    // Gives the header's data list its data type and Z scale.
    void Describe(int index, const char* dataType) {
        parmlist* data = set_->DataList(index);
        ASSERT_NE(data, nullptr);
        auto* type = new (Near(data)) parm_select(data);
        type->SetItems(kTypes);
        type->SetTagText("Image Data");
        type->SetIndexRaw(std::string(dataType) == "Height" ? 0 : 1);
        data->pi_insert(0x100010cd, type, false);
        auto* sens = new (Near(data)) ParmValue("Sens. Zscan", nullptr, data);
        sens->SetNumber(100, "nm/V");
        data->pi_insert(0x10003010, sens, false);
        const Meas hard(0.01, Units("V/LSB"));
        auto* scale = new (Near(data)) ParmValue(&hard, sens, "Z scale", nullptr, data);
        scale->SetNumber(1, "V");
        data->pi_insert(0x10003000, scale, false);
    }
    z_offset_scan& Offset() { return *scan_->z_offset(); }

    static constexpr const char* kTypes[] = {"Height", "Deflection", nullptr};
    std::unique_ptr<heap> heap_ = std::make_unique<heap>("z offset test", heap::Growable);
    std::vector<char> buffer_;
    ListSet* set_ = nullptr;
    dadi_scan_plist* scan_ = nullptr;
};

TEST_F(ZOffsetInHeader, WithoutAHeightImageItReadsZeroAndTakesOnlyCounts) {
    Read({"Dadi image list"});
    Describe(0, "Deflection");
    Offset().SetValueRaw(250);
    for (int kind : {1, 2, 4, kVolt, kNm, kMicron})
        EXPECT_FLOAT_EQ(Offset().get_value(kind), 0) << kind;
    // Writing takes the first image list untested.
    Offset().set_value(3, kMicron, 1);
    EXPECT_FLOAT_EQ(Offset().StoredValue(), 3000);
    // Without any image list there is nothing to convert through: only counts are taken.
    Read({});
    Offset().SetValueRaw(250);
    EXPECT_FLOAT_EQ(Offset().get_value(1), 0);
    Offset().set_value(5, kVolt, 1);
    EXPECT_FLOAT_EQ(Offset().StoredValue(), 250);
    Offset().set_value(7, 1, 1);
    EXPECT_FLOAT_EQ(Offset().StoredValue(), 7);
}

TEST_F(ZOffsetInHeader, ConvertsThroughTheHeightImagesZScale) {
    Read({"Dadi image list", "Dadi image list"});
    Describe(0, "Deflection");
    Describe(1, "Height");
    const struct {
        float counts;
        int kind;
        float value;
    } reads[] = {
        {2500, 1, 2500},   {2500, 4, 2500},       {2500, kVolt, 25},
        {2500, kNm, 2500}, {2500, kMicron, 2.5f}, {-1200, kMicron, -1.2f},
    };
    for (const auto& r : reads) {
        Offset().SetValueRaw(r.counts);
        EXPECT_NEAR(Offset().get_value(r.kind), r.value, 1e-3) << r.counts << " in " << r.kind;
    }
}

TEST_F(ZOffsetInHeader, DisplayUnitsFollowTheListsUnitsAndTheSize) {
    Read({"Dadi image list"});
    Describe(0, "Height");
    const struct {
        int units;  // "Units": 0 Volts, 1 Metric
        float counts;
        float value;
        int shown;
    } cases[] = {
        {0, 2500, 25, kVolt},
        {1, 2500, 2.5f, kMicron},
        {1, -1000, -1, kMicron},
        {1, 999, 999, kNm},
    };
    for (const auto& c : cases) {
        scan_->units()->set_value(c.units);
        Offset().SetValueRaw(c.counts);
        for (int kind : {2, 3}) {
            EXPECT_NEAR(Offset().get_value(kind), c.value, 1e-3) << c.counts << " kind " << kind;
            EXPECT_EQ(Offset().UnitsIndex(kind), c.shown) << c.counts << " kind " << kind;
        }
    }
}

TEST_F(ZOffsetInHeader, AnEditedTextTakesTheUnitsOfItsLetter) {
    Read({"Dadi image list"});
    Describe(0, "Height");
    const struct {
        const char* text;
        float counts;
    } cases[] = {{"2.5u", 2500}, {"40 nm", 40}, {"0.3V", 30}, {"-1 u", -1000}};
    for (const auto& c : cases) {
        Offset().Accept(c.text);
        EXPECT_NEAR(Offset().StoredValue(), c.counts, 1e-3) << c.text;
    }
    // Without a letter the display units of kind 2 apply (Volts here).
    Offset().get_value(2);
    Offset().Accept("0.5");
    EXPECT_NEAR(Offset().StoredValue(), 50, 1e-3);
    // Beyond the 16-bit output the value is clamped.
    Offset().Accept("50u");
    EXPECT_FLOAT_EQ(Offset().StoredValue(), 32767);
    EXPECT_EQ(FatalText([&] { Offset().set_value(1, 3, 1); }),
              "parm: Unimplemented (Z offset, Z offset)");
}

// ---- MSM, HF and the units each class takes

TEST_F(ProbeParms, MsmSensorResistanceLimitsKeepOneOhmApart) {
    auto* maximum = list_.msm_max_sensor_resist();
    auto* minimum = list_.msm_min_sensor_resist();
    minimum->set_value(50, 1, 1);
    EXPECT_FLOAT_EQ(maximum->Min(), 51);
    maximum->set_value(20, 1, 1);
    EXPECT_FLOAT_EQ(maximum->StoredValue(), 51);
    minimum->set_value(400, 1, 1);
    EXPECT_FLOAT_EQ(minimum->StoredValue(), 50);
    maximum->set_value(300, 1, 1);
    minimum->set_value(400, 1, 1);
    EXPECT_FLOAT_EQ(minimum->StoredValue(), 299);
    // The current scan list's limits, when there is one.
    dadi_scan_plist current;
    current.InitParms();
    current.msm_min_sensor_resist()->set_value(100, 1, 1);
    Pscan = &current;
    EXPECT_FLOAT_EQ(maximum->Min(), 101);
}

TEST_F(ProbeParms, MsmBiasVoltageIsKeptInMillivolts) {
    auto* bias = list_.msm_bias_voltage();
    bias->set_value(1.5f, kVolt, 1);
    EXPECT_FLOAT_EQ(bias->StoredValue(), 1500);
    EXPECT_FLOAT_EQ(bias->get_value(kVolt), 1.5f);
    for (int kind : {1, 2, 3, kMilliVolt}) EXPECT_FLOAT_EQ(bias->get_value(kind), 1500) << kind;
    // Without an MSM sensor the limits are +-5 V.
    bias->set_value(-7000, kMilliVolt, 1);
    EXPECT_FLOAT_EQ(bias->StoredValue(), -5000);
    EXPECT_FLOAT_EQ(bias->Max(), 5000);
    EXPECT_EQ(FatalText([&] { bias->get_value(kNm); }),
              "parm: Unimplemented (MSM bias voltage, MSM bias voltage)");
}

// Classes that keep their value in one units: which kinds each answers and takes.
TEST_F(ProbeParms, SingleUnitsClassesAnswerOnlyTheirUnits) {
    const struct {
        parm_float* p;
        int units;
        int other;  // a units index it refuses
        bool setsKind3;
    } cases[] = {
        {list_.hf_freq(), kMegaHertz, kKiloHertz, false},
        {list_.hf_start_freq(), kMegaHertz, kKiloHertz, false},
        {list_.hf_end_freq(), kMegaHertz, kKiloHertz, false},
        {list_.hf_step_freq(), kMegaHertz, kKiloHertz, false},
        {list_.hf_power(), kDecibel, kMilliVolt, false},
        {list_.hf_start_power(), kDecibel, kMilliVolt, false},
        {list_.hf_end_power(), kDecibel, kMilliVolt, false},
        {list_.hf_step_power(), kDecibel, kMilliVolt, false},
        {list_.msm_resistance(), kOhm, kVolt, false},
        {list_.engage_z_sens(), kNmPerVolt, kNm, false},
    };
    for (const auto& c : cases) {
        const std::string unimplemented =
            std::string("parm: Unimplemented (") + c.p->Tag() + ", " + c.p->Label() + ")";
        c.p->SetValueRaw(12);
        for (int kind : {1, 2, 3, c.units})
            EXPECT_FLOAT_EQ(c.p->get_value(kind), 12) << c.p->Tag() << " kind " << kind;
        EXPECT_EQ(c.p->UnitsIndex(2), c.units) << c.p->Tag();
        EXPECT_EQ(FatalText([&] { c.p->get_value(c.other); }), unimplemented) << c.p->Tag();
        c.p->set_value(10, c.units, 1);
        c.p->set_value(8, 2, 1);
        EXPECT_FLOAT_EQ(c.p->StoredValue(), 8) << c.p->Tag();
        EXPECT_EQ(FatalText([&] { c.p->set_value(5, c.other, 1); }), unimplemented) << c.p->Tag();
        EXPECT_EQ(FatalText([&] { c.p->set_value(5, 3, 1); }), unimplemented) << c.p->Tag();
        EXPECT_FLOAT_EQ(c.p->StoredValue(), 8) << c.p->Tag();
    }
    // The second nm/V entry of the units table is nm/V too.
    EXPECT_FLOAT_EQ(list_.engage_z_sens()->get_value(kNmPerVoltToo), 8);
}

TEST_F(ProbeParms, HfCurrentInMilliampsFollowsTheCalibrationAtTheHfFrequency) {
    auto* current = list_.hf_current();
    list_.hf_freq()->set_value(100, kMegaHertz, 1);
    // Uncalibrated: mA = V x (F + 1).
    const struct {
        float volts;
        float ma;
    } cases[] = {{1, 101}, {0.2f, 20.2f}, {0.05f, 0}, {0.099f, 0}, {0.1f, 10.1f}};
    for (const auto& c : cases) {
        current->SetValueRaw(c.volts);
        EXPECT_NEAR(current->get_value(kMilliAmp), c.ma, 1e-3) << c.volts;
        EXPECT_FLOAT_EQ(current->get_value(kVolt), c.volts);
    }
    current->set_value(202, kMilliAmp, 1);
    EXPECT_FLOAT_EQ(current->StoredValue(), 2);
    // Display units: V, or mA with "Units" Metric.
    EXPECT_FLOAT_EQ(current->get_value(2), 2);
    EXPECT_EQ(current->UnitsIndexA(), kVolt);
    list_.units()->set_value(1);
    EXPECT_FLOAT_EQ(current->get_value(2), 202);
    EXPECT_EQ(current->UnitsIndexA(), kMilliAmp);
    current->Accept("101");
    EXPECT_FLOAT_EQ(current->StoredValue(), 1);
    EXPECT_EQ(FatalText([&] { current->get_value(kNm); }),
              "parm: Unimplemented (HF current, Setpoint current)");
}

class SensorFile : public ProbeParms {
protected:
    std::string Write(const char* text) {
        std::ofstream(root_ / "sensor.ins", std::ios::binary) << "Corvane Data File\r\n\r\n"
                                                              << text;
        return "c:\\sensor.ins";
    }
    std::vector<std::string> LoadSaying(const char* path) {
        std::vector<std::string> says;
        SetMessageBoxAnswerHook([&says](const MessageBoxRequest&) {
            says.push_back(CurrentSayText());
            return true;
        });
        list_.hf_current()->LoadSensorFile(FileName(path));
        SetMessageBoxAnswerHook({});
        return says;
    }
    float Coefficient(hf_current_scan::Coefficient which) {
        return list_.hf_current()->CoefficientValue(which);
    }

    ScopedInstrumentRoot root_{"sensor_ins"};
};

TEST_F(SensorFile, CoefficientsComeFromTheirRecordsInAnySection) {
    const std::string path = Write(
        "HF sensor = A12\r\n{\r\n\thfSlope = 2.5\r\n\tfreqSlope = 0.5\r\n\tnote = x\r\n}\r\n"
        "Frequency = cal\r\n{\r\n\tfreqInter = -3e1\r\n\thfinter = 9\r\n}\r\n");
    for (const std::string& said : LoadSaying(path.c_str())) ADD_FAILURE() << said;
    EXPECT_FLOAT_EQ(Coefficient(hf_current_scan::hfSlope), 2.5f);
    EXPECT_FLOAT_EQ(Coefficient(hf_current_scan::freqSlope), 0.5f);
    EXPECT_FLOAT_EQ(Coefficient(hf_current_scan::freqInter), -30);
    EXPECT_FLOAT_EQ(Coefficient(hf_current_scan::hfInter), 0) << "keys compare exactly";
    // At 100 MHz: slope 100 x 0.5 + 2.5, intercept 100 x -30 + 0.
    list_.hf_freq()->set_value(100, 1, 1);
    list_.hf_current()->SetValueRaw(80);
    EXPECT_FLOAT_EQ(list_.hf_current()->get_value(kMilliAmp), 80 * 52.5f - 3000);
}

TEST_F(SensorFile, AMissingFileIsSaidAndKeepsTheCoefficients) {
    const std::vector<std::string> says = LoadSaying("c:\\nowhere.ins");
    ASSERT_EQ(says.size(), 1u);
    EXPECT_EQ(says[0], std::string("Sensor file ") + FileName("c:\\nowhere.ins").FullPath() +
                           " not found, error Bad file");
    EXPECT_FLOAT_EQ(Coefficient(hf_current_scan::hfSlope), 1);
    EXPECT_FLOAT_EQ(Coefficient(hf_current_scan::freqSlope), 1);
    // A record whose value is no number leaves its coefficient.
    EXPECT_TRUE(
        LoadSaying(Write("S = 1\r\n{\r\n\thfSlope = fast\r\n\thfInter = 4\r\n}\r\n").c_str())
            .empty());
    EXPECT_FLOAT_EQ(Coefficient(hf_current_scan::hfSlope), 1);
    EXPECT_FLOAT_EQ(Coefficient(hf_current_scan::hfInter), 4);
}

TEST_F(SensorFile, ACalibrationWithoutSlopeConvertsNoCurrent) {
    // At 100 MHz the slope is 100 x 1 - 100.
    const std::string path = Write("S = 1\r\n{\r\n\thfSlope = -100\r\n}\r\n");
    EXPECT_TRUE(LoadSaying(path.c_str()).empty());
    list_.hf_freq()->set_value(100, 1, 1);
    list_.hf_current()->SetValueRaw(2);
    list_.hf_current()->set_value(50, kMilliAmp, 1);
    EXPECT_FLOAT_EQ(list_.hf_current()->StoredValue(), 2);
    EXPECT_FLOAT_EQ(list_.hf_current()->get_value(kMilliAmp), 0);
}

// The item texts, blanks included, and the defaults of the probe selections.
TEST_F(ProbeParms, SelectionsHoldTheirItemTextsExactly) {
    const struct {
        parm_select* p;
        std::vector<std::string> items;
        std::int32_t index;
    } cases[] = {
        {list_.height_engage(), {"Disabled", "Enabled"}, 0},
        {list_.parm_update_retract(), {"Disabled", "Enabled"}, 0},
        {list_.mr_preamp_gain(), {"1000", "5000", "10,000", "25,000", "100,000"}, 0},
        {list_.current_sens(), {"High 1 pA/V", "Low 10 pA/V"}, 0},
        {list_.extended_current_sens(),
         {"High 1 pA/V  ", "        10 pA/V", "         1 nA/V", "Low  100 nA/V"},
         0},
        {list_.afm_current_sens(), {"High 1 nA/V", "Low 100 nA/V"}, 0},
        {list_.bias_limit(), {"12 V", "48 V"}, 0},
        {list_.secpm_sens(), {"1000 mV/V", "100 mV/V", "20 mV/V", "10 mV/V"}, 1},
        {list_.corvpot_gain(), {"1x", "10x"}, 0},
        {list_.current_range(), {"200 nA", "20 nA"}, 0},
        {list_.hf_rf(), {"Off", "On"}, 0},
        {list_.hf_am(), {"Off", "On"}, 0},
        {list_.hf_engage(), {"Disabled", "On", "Set current"}, 0},
        {list_.hf_display(), {"Current", "Volt"}, 0},
        {list_.msm_enable(), {"Disabled", "Enabled"}, 1},
        {list_.xy_closed_loop(), {"Off", "On"}, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.p->Count(), static_cast<int>(c.items.size())) << c.p->Tag();
        for (std::size_t i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(c.p->ItemText(static_cast<std::int32_t>(i)), c.items[i]) << c.p->Tag();
        EXPECT_EQ(c.p->StoredIndex(), c.index) << c.p->Tag();
    }
}

// The blanks that align the items are written, and every item reads back, also from a text
// whose blanks an editor took away.
TEST_F(ProbeParms, ExtendedCurrentSensitivityReadsBackEveryItem) {
    for (std::int32_t i = 0; i < 4; ++i) {
        list_.extended_current_sens()->set_value(i);
        const std::string text = list_.TextForm();
        const std::string line = std::string("\\Extended Current sens: ") +
                                 list_.extended_current_sens()->ItemText(i) + "\r\n";
        EXPECT_NE(text.find(line), std::string::npos) << i;
        dadi_scan_plist read;
        read.InitParms();
        read.extended_current_sens()->SetIndexRaw(i == 0 ? 3 : 0);
        const char* cursor = text.c_str();
        ASSERT_EQ(read.ReadFile(cursor, text.c_str(), text.c_str() + text.size() + 1), 0);
        EXPECT_EQ(read.extended_current_sens()->StoredIndex(), i) << i;
        EXPECT_EQ(read.TextForm(), text) << i;
    }
    const struct {
        const char* value;
        std::int32_t index;
    } edited[] = {{"High 1 pA/V", 0}, {"10 pA/V", 1}, {"1 nA/V", 2}, {"Low  100 nA/V", 3}};
    for (const auto& e : edited) {
        dadi_scan_plist read;
        read.InitParms();
        read.extended_current_sens()->SetIndexRaw(e.index == 3 ? 0 : 3);
        const std::string text =
            std::string("\\*Dadi scan list\r\n\\Extended Current sens: ") + e.value + "\r\n";
        const char* cursor = text.c_str();
        ASSERT_EQ(read.ReadFile(cursor, text.c_str(), text.c_str() + text.size() + 1), 0);
        EXPECT_EQ(read.extended_current_sens()->StoredIndex(), e.index) << e.value;
    }
}

TEST_F(ProbeParms, CurrentRangeIsInUseOnlyWhileTheTipIsWithdrawn) {
    const struct {
        EngageState state;
        bool active;
    } cases[] = {{EngageState::withdrawn, true},
                 {EngageState::engaging, false},
                 {EngageState::engaged, false}};
    for (const auto& c : cases) {
        SetEngageState(c.state);
        EXPECT_EQ(list_.current_range()->HasValue(), c.active) << static_cast<int>(c.state);
        EXPECT_TRUE(list_.corvpot_gain()->HasValue());
    }
}

}  // namespace

namespace {

class ProbeLive : public scantest::LiveInstrument {
protected:
    void SetUp() override {
        LiveInstrument::SetUp();
        Pscan = nullptr;
        Pstage = nullptr;
        Cmotor = nullptr;
        SetMessageBoxAnswerHook([](const MessageBoxRequest&) { return true; });
    }
    void TearDown() override {
        SetMessageBoxAnswerHook({});
        LiveInstrument::TearDown();
    }

    GlobalsGuard guard_;
};

// The sample period is the clock's present value, in any units the clock's scale gives.
TEST_F(ProbeLive, SamplePeriodReadsTheClock) {
    ASSERT_EQ(Load(2, 2, sensorNone), "");
    dadi_scan_plist list;
    list.InitParmsRealtime();
    auto* period = dynamic_cast<sample_period_dadi_scan*>(list.sample_period());
    ASSERT_NE(period, nullptr);
    DadiIO* clock = Io(softClock);
    ASSERT_NE(clock, nullptr);
    const double lsb = clock->LSBSens().Value();
    ASSERT_GT(lsb, 0);
    for (double us : {50.0, 20.0, 200.0}) {
        clock->SetValue(us);
        EXPECT_NEAR(period->get_value(kMicroSecond), us, 1e-3) << us;
        EXPECT_NEAR(period->get_value(4), us / lsb, 1e-2) << us;
    }
    EXPECT_FALSE(period->IsUnbound());
}

// The feature setpoint stays within the feedback setpoint's range (-10 to 10 V here) divided by
// the setpoint's present value.
TEST_F(ProbeLive, FeatureSetpointFollowsTheFeedbackSetpointsRange) {
    ASSERT_EQ(Load(2, 2, sensorNone), "");
    dadi_scan_plist list;
    list.InitParmsRealtime();
    DadiForceUpdateModes();
    auto* feedback = dynamic_cast<DadiSPMFeedback*>(DadiGetElt(softSPMFb));
    ASSERT_NE(feedback, nullptr);
    auto* setpoint = dynamic_cast<DadiIO*>(feedback->Setpoint());
    ASSERT_NE(setpoint, nullptr);
    auto* p = list.feature_setpoint();
    // No parameter on the setpoint yet: the fixed limits.
    EXPECT_FLOAT_EQ(p->Min(), 0.1f);
    EXPECT_FLOAT_EQ(p->Max(), 2);
    DadiParmValue bound(setpoint);
    setpoint->SetParm(&bound);
    const struct {
        double volts;
        float min;
        float max;
    } cases[] = {{8, 0.1f, 1.25f}, {1, 0.1f, 2}, {10, 0.1f, 1}, {-8, 1.25f, -1.25f}, {0, 0.1f, 2}};
    for (const auto& c : cases) {
        bound.SetRaw(Meas(c.volts, Units("V")));
        EXPECT_FLOAT_EQ(p->Min(), c.min) << c.volts;
        EXPECT_FLOAT_EQ(p->Max(), c.max) << c.volts;
    }
    setpoint->SetParm(nullptr);
}

// A configuration with a Z sensitivity element besides the built-in Z limit.
class ProbeLiveZ : public ProbeLive {
protected:
    void SetUp() override {
        ProbeLive::SetUp();
        static const std::string kZsizeModule =
            "CorvaneConfiguration = probez.iao\r\n{\r\n}\r\n"
            "Output = zSize\r\n{\r\nSoft = Zsize\r\nConnect = cnOutput2\r\n}\r\n";
        RegisterBuiltinFile("probez.iao", kZsizeModule.data(), kZsizeModule.size());
        ASSERT_EQ(Load(2, 2, sensorNone, 0, "probez.iao"), "");
        list_.InitParmsRealtime();
        // 131.07 V over 65535 counts: 2 mV per count; 500 nm/V: 1 nm per count.
        ParmValue* zlimit = Io(softZlimit)->BoundParm();
        ASSERT_NE(zlimit, nullptr);
        zlimit->SetRaw(Meas(131.07, Units("V")));
        sens_.SetNumber(500, "nm/V");
        ASSERT_NE(Io(softZsize), nullptr);
        Io(softZsize)->SetParm(&sens_);
    }
    void TearDown() override {
        if (DadiIO* z = Io(softZsize)) z->SetParm(nullptr);
        ProbeLive::TearDown();
    }

    dadi_scan_plist list_;
    ParmValue sens_{"Z sens", nullptr, nullptr};
};

TEST_F(ProbeLiveZ, ZOffsetConvertsThroughTheZLimitAndSensitivity) {
    z_offset_scan& offset = *list_.z_offset();
    const struct {
        const char* name;
        int controller;
        float engageSens;  // nm/V, the Z sensitivity on that controller
        float nmPerCount;
    } cases[] = {
        {"Zsize sensitivity", controllerG4, 12.5f, 1},
        {"engage sensitivity", controllerDiduzodiv, 250, 0.5f},
    };
    for (const auto& c : cases) {
        equip_.controller()->set_value(c.controller);
        list_.engage_z_sens()->set_value(c.engageSens, 1, 1);
        offset.SetValueRaw(2000);
        EXPECT_NEAR(offset.get_value(kVolt), 4, 1e-4) << c.name;
        EXPECT_NEAR(offset.get_value(kNm), 2000 * c.nmPerCount, 1e-2) << c.name;
        EXPECT_NEAR(offset.get_value(kMicron), 2 * c.nmPerCount, 1e-5) << c.name;
        offset.Accept("3u");
        EXPECT_NEAR(offset.StoredValue(), 3000 / c.nmPerCount, 1e-2) << c.name;
        offset.set_value(-1, kVolt, 1);
        EXPECT_NEAR(offset.StoredValue(), -500, 1e-2) << c.name;
    }
}

TEST_F(ProbeLiveZ, WithoutASensitivityLengthsAreNotConverted) {
    Io(softZsize)->SetParm(nullptr);
    z_offset_scan& offset = *list_.z_offset();
    offset.SetValueRaw(2000);
    EXPECT_NEAR(offset.get_value(kVolt), 4, 1e-4);
    EXPECT_FLOAT_EQ(offset.get_value(kNm), 0);
    offset.set_value(30, kNm, 1);
    EXPECT_FLOAT_EQ(offset.StoredValue(), 2000) << "no counts for a length: kept";
    EXPECT_FLOAT_EQ(list_.z_tolerance()->Min(), -32767);
}

TEST_F(ProbeLiveZ, ZToleranceIsAtLeastOneMotorStep) {
    stage_plist stage;
    stage.InitParms();
    stage.spm_units_count()->SetValueRaw(0.01f);
    const struct {
        const char* name;
        bool equipment;
        bool stage;
        float min;
    } cases[] = {
        {"motor sensitivity 26 nm", true, false, 26},
        {"stage engage step 0.01 um", true, true, 10},
        {"neither", false, false, -32767},
    };
    for (const auto& c : cases) {
        Pequip = c.equipment ? &equip_ : nullptr;
        Pstage = c.stage ? &stage : nullptr;
        EXPECT_NEAR(list_.z_tolerance()->Min(), c.min, 1e-3) << c.name;
    }
    Pequip = &equip_;
    list_.z_tolerance()->set_value(3, 1, 1);
    EXPECT_NEAR(list_.z_tolerance()->StoredValue(), 26, 1e-3);
}

TEST_F(ProbeLive, MsmLimitsFollowTheMrBiasLimit) {
    ASSERT_EQ(Load(2, 3, sensorMSM, 1), "");
    dadi_scan_plist list;
    list.InitParmsRealtime();
    auto* limit = dynamic_cast<ParmValue*>(list.mr_bias_limit());
    ASSERT_NE(limit, nullptr);
    limit->SetRaw(Meas(2, Units("V")));
    DadiIO* bias = Io(softMRBias);
    ASSERT_NE(bias, nullptr);
    mr_bias_dadi_scan bound(bias, nullptr);
    // Without a current scan list the element's own bounds hold.
    EXPECT_FLOAT_EQ(bound.MaxValue(), static_cast<float>(bias->HalfRange()));
    Pscan = &list;
    EXPECT_FLOAT_EQ(bound.MinValue(), -2);
    EXPECT_FLOAT_EQ(bound.MaxValue(), 2);
    limit->SetRaw(Meas(-0.5, Units("V")));
    EXPECT_FLOAT_EQ(bound.MinValue(), -0.5f);
    EXPECT_FLOAT_EQ(bound.MaxValue(), 0.5f);
    // The bias voltage: what the limit drives through "MSM resistance" (150 Ohm).
    auto* voltage = list.msm_bias_voltage();
    EXPECT_FLOAT_EQ(voltage->Max(), 75);
    EXPECT_FLOAT_EQ(voltage->Min(), -75);
    voltage->set_value(1, kVolt, 1);
    EXPECT_FLOAT_EQ(voltage->StoredValue(), 75);
    list.msm_resistance()->set_value(10, kOhm, 1);
    EXPECT_FLOAT_EQ(voltage->Max(), 5);
    // Plain equipment: +-5 V.
    equip_.sensor()->set_value(sensorNone);
    EXPECT_FLOAT_EQ(voltage->Max(), 5000);
}

}  // namespace
