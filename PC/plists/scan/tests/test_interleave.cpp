// The interleave family's parameters: their units kinds with the factors of the header set, the
// lift heights of older files, the drive amplitude's square law, the frequency word, the phase
// wrap, the gain-search bounds, the lift rate's display, and the activity rules that read the
// signal configuration, the real-time screen and the profiler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/listfiles.h"
#include "PC/params/scanstate.h"
#include "PC/plists/microscope.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/tests/scanmodes.h"
#include "PC/profiler/greycontrols.h"
#include "PC/realtime/rtscreen.h"
#include "System/fatal.h"
#include "System/heap.h"

namespace {

using scanmodes::ModeActivity;

// Units indices.
constexpr int kNone = 1;
constexpr int kMicron = 5;
constexpr int kNm = 6;
constexpr int kNanoAmp = 14;
constexpr int kVolt = 22;
constexpr int kMilliVolt = 23;
constexpr int kVoltPerSecond = 27;
constexpr int kVoltPerLsb = 39;
constexpr int kMegaHertz = 49;
constexpr int kKiloHertz = 50;

// A parameter of another class that answers one units index with a fixed reading: the list's
// "Z atten." in V per count, a set-point in nA.
class FixedReading : public parm_float {
public:
    FixedReading(pi_list* list, int units, float reading)
        : parm_float(list), units_(units), reading_(reading) {}
    float get_value(int kind) override {
        return kind == units_ ? reading_ : parm_float::get_value(kind);
    }

private:
    int units_;
    float reading_;
};

// The input attenuation: a selection read in V per count.
class FixedAttenuation : public parm_select {
public:
    FixedAttenuation(pi_list* list, float perCount) : parm_select(list), perCount_(perCount) {}
    float IndexAsFloat(int units) override { return units == kVoltPerLsb ? perCount_ : 0; }

private:
    float perCount_;
};

// The header calibration every conversion test reads: 0.0001 V per bias count, 0.0003 V per
// Analog 1 count, 0.0002 V per Analog 2 count; Z 2 nm/V, a 25 MHz synthesizer, an input of
// 10 V/V and a bias derate of 100 mV/nA.
const char* const kCalibrated =
    "\\*Controller list\r\n\\Bias max: 3.2768\r\n\\Ana1 max: 9.8304\r\n\\Ana2lv max: 6.5536\r\n"
    "\\*Microscope list\r\n\\Z sensitivity: 2\r\n\\Bias derate: 100\r\n";

// An older file's header set; its scan list is a plain list of the STM kind that each test fills
// with the parameters it needs.
class OldHeader : public ::testing::Test {
protected:
    void SetUp() override {
        // The header sets of older files hold the microscope list.
        InstallMicroscopeKind();
        SetCurrentScannerList(nullptr);
        Read(kCalibrated);
    }
    void TearDown() override { Pequip = nullptr; }
    void Read(const char* lists) {
        const std::string text =
            std::string("\\*File list\r\n\\Version: 0x05310001\r\n\\Data length: 40960\r\n") +
            lists + "\\*File list end\r\n\x1a";
        std::vector<char> b(kDataFileHeaderSize, '\0');
        std::copy(text.begin(), text.end(), b.begin());
        char* cursor = b.data();
        set_ = ReadFileHeader(heap_.get(), cursor, b.data(), b.data() + b.size());
        ASSERT_NE(set_, nullptr);
        scan_ = std::make_unique<parmlist>(set_);
        scan_->SetKind(12);
    }
    template <class T, class... Args>
    T* Add(std::int32_t tag, Args... args) {
        auto* p = new (Near(scan_.get())) T(scan_.get(), args...);
        scan_->pi_insert(tag, p, false);
        return p;
    }
    // Reads one list text into the scan list.
    void ReadScan(const std::string& lines) {
        const std::string text = "\\*Stm list\r\n" + lines;
        const char* cursor = text.c_str();
        ASSERT_EQ(scan_->ReadText(cursor, text.c_str(), text.c_str() + text.size() + 1), 0);
    }

    // The header's lists live in the heap and go with it.
    std::unique_ptr<heap> heap_ = std::make_unique<heap>("interleave test header", heap::Growable);
    ListSet* set_ = nullptr;
    std::unique_ptr<parmlist> scan_;
};

struct Reading {
    const char* what;
    parm_float* p;
    float stored;
    int kind;
    float expected;
    int unitsAfter;  // of the kind; 0: not looked at
};

void ExpectReadings(const std::vector<Reading>& cases) {
    for (const Reading& c : cases) {
        c.p->SetValueRaw(c.stored);
        EXPECT_NEAR(c.p->get_value(c.kind), c.expected, std::fabs(c.expected) * 1e-5 + 1e-6)
            << c.what;
        if (c.unitsAfter != 0) {
            EXPECT_EQ(c.p->parm::UnitsIndex(c.kind), c.unitsAfter) << c.what;
        }
    }
}

struct Setting {
    const char* what;
    parm_float* p;
    float value;
    int kind;
    float stored;
};

void ExpectSettings(const std::vector<Setting>& cases) {
    for (const Setting& c : cases) {
        c.p->SetValueRaw(0);
        c.p->set_value(c.value, c.kind, 1);
        EXPECT_NEAR(c.p->StoredValue(), c.stored, std::fabs(c.stored) * 1e-5 + 1e-4) << c.what;
    }
}

TEST_F(OldHeader, ReadingsConvertThroughTheHeaderSetsCalibration) {
    auto* units = Add<units_scan>(0x2018);
    Add<FixedReading>(0x2056, kVoltPerLsb, 0.005f);
    Add<FixedAttenuation>(0x2057, 0.0003f);
    auto* analog1 = Add<analog_1_scan>(0x2069);
    auto* analog2 = Add<analog_2_inter_scan>(0x206c);
    auto* bias = Add<bias_scan>(0x206f);
    auto* offset = Add<offset_scan>(0x2073);
    auto* frequency = Add<drive_frequency_scan>(0x2075);
    auto* phase = Add<phase_offset_scan>(0x2077);
    auto* amplitude = Add<drive_amplitude_scan>(0x2078);
    auto* driveGain = Add<drive_gain_scan>(0x2026);
    auto* gainStart = Add<gain_start_scan>(0x203a);
    auto* lift = Add<retrace_height_1_scan>(0x10002002);
    auto* liftRate = Add<lift_rate_scan>(0x2011);
    units->set_value(1);  // "Metric"
    ExpectReadings({
        {"analog 1 in V", analog1, 1000, kVolt, 0.3f, 0},
        {"analog 1 in mV", analog1, 1000, kMilliVolt, 300, 0},
        {"analog 1 below 1 V shows mV", analog1, 1000, 2, 300, kMilliVolt},
        {"analog 1 from 1 V shows V", analog1, 5000, 3, 1.5f, kVolt},
        {"analog 1 in counts", analog1, 1000, 4, 1000, 0},
        {"analog 2 through its own limit", analog2, 1000, kVolt, 0.2f, 0},
        {"bias 0.0004 V shows 0.4 mV", bias, 4, 2, 0.4f, kMilliVolt},
        {"bias of 2 V shows V", bias, 20000, 2, 2, kVolt},
        {"bias counts are limited", bias, 40000, 1, 32767, 0},
        {"offset through attenuation and input", offset, 100, kVolt, 0.3f, 0},
        {"offset in the display kind", offset, 100, 2, 0.3f, 0},
        {"100000 Hz shows 100 kHz", frequency, 100000, 2, 100, kKiloHertz},
        {"1.5e6 Hz shows 1.5 MHz", frequency, 1.5e6f, 3, 1.5f, kMegaHertz},
        {"the 24-bit frequency word", frequency, 100000, 4, 67108.864f, 0},
        {"the phase word", phase, 90, 4, 16384, 0},
        {"the phase in display units", phase, -45, 2, -45, 0},
        {"the square law", amplitude, 7453.56f, kVolt, 1, 0},
        {"a small amplitude in mV", amplitude, 745.356f, 2, 10, kMilliVolt},
        {"drive gain shown over 32", driveGain, 80, 2, 2.5f, 0},
        {"gain start shown over 32", gainStart, 80, 3, 2.5f, 0},
        {"gain start to the controller", gainStart, 80, 4, 20480, 0},
        {"lift metric in nm", lift, 500, 2, 500, kNm},
        {"lift metric from 1 um", lift, 1500, 2, 1.5f, kMicron},
        {"lift in kind 3 is metric", lift, 1500, 3, 1.5f, kMicron},
        {"lift in V", lift, 1500, kVolt, 750, 0},
        {"lift to the controller", lift, 1500, 4, 150000, 0},
        {"lift rate shown as stored", liftRate, 0.5f, 2, 0.5f, kNone},
        {"lift rate second display", liftRate, 2, 3, 2, kNone},
    });
    units->set_value(0);  // "Volts"
    ExpectReadings({{"lift with Volts units", lift, 1500, 2, 750, kVolt}});
}

TEST_F(OldHeader, SettingsConvertBackIntoStoredUnits) {
    auto* analog1 = Add<analog_1_scan>(0x2069);
    auto* bias = Add<bias_2_scan>(0x2070);
    Add<FixedAttenuation>(0x2057, 0.0003f);
    auto* offset = Add<offset_2_scan>(0x2074);
    auto* frequency = Add<interleave_freq_scan>(0x2076);
    auto* phase = Add<phase_offset_scan>(0x2077);
    auto* amplitude = Add<interleave_ampl_scan>(0x2079);
    auto* driveGain = Add<drive_gain_scan>(0x2026);
    auto* lift = Add<retrace_height_scan>(0x10002003);
    auto* liftRate = Add<lift_rate_scan>(0x2011);
    const float oneVolt = std::sqrt(5.0f) / 0.0003f;
    ExpectSettings({
        {"analog 0.3 V", analog1, 0.3f, kVolt, 1000},
        {"analog 300 mV", analog1, 300, kMilliVolt, 1000},
        {"bias 0.4 mV", bias, 0.4f, kMilliVolt, 4},
        {"bias 1 V", bias, 1, kVolt, 10000},
        {"offset 0.3 V", offset, 0.3f, kVolt, 100},
        {"1.5 MHz", frequency, 1.5f, kMegaHertz, 1.5e6f},
        {"100 kHz", frequency, 100, kKiloHertz, 100000},
        {"a frequency word", frequency, 67108.864f, 4, 100000},
        {"phase -200 degrees", phase, -200, 1, 160},
        {"phase 190 degrees", phase, 190, 30, -170},
        {"phase 725 degrees", phase, 725, 2, 5},
        {"a phase word", phase, 16384, 4, 90},
        {"amplitude 1 V", amplitude, 1, kVolt, oneVolt},
        {"amplitude -1 V", amplitude, -1, kVolt, oneVolt},
        {"amplitude 1000 mV", amplitude, 1000, kMilliVolt, oneVolt},
        {"amplitude -50 counts", amplitude, -50, 1, 50},
        {"drive gain 2.5", driveGain, 2.5f, 2, 80},
        {"lift 1.5 um", lift, 1.5f, kMicron, 1500},
        {"lift 10 V", lift, 10, kVolt, 20},
        {"lift rate taken as shown", liftRate, 0.5f, 2, 0.5f},
        {"lift rate in the second display", liftRate, 3, 3, 3},
    });
    // A typed text takes its units from its letter, and without one the display units.
    const struct {
        const char* what;
        parm_float* p;
        const char* text;
        float stored;
    } typed[] = {
        {"bias in mV", bias, "0.4 m", 4},
        {"bias in V", bias, "1v", 10000},
        {"frequency in MHz", frequency, "1.5 MHz", 1.5e6f},
        {"frequency in kHz", frequency, "250 k", 250000},
        {"amplitude in V", amplitude, "1 V", oneVolt},
        {"lift in um", lift, "1.5 um", 1500},
        {"lift in nm", lift, "30 N", 30},
    };
    for (const auto& c : typed) {
        c.p->Accept(c.text);
        EXPECT_NEAR(c.p->StoredValue(), c.stored, std::fabs(c.stored) * 1e-5) << c.what;
    }
}

TEST_F(OldHeader, KindsAClassDoesNotListEndInUnimplementedAndStoreNothing) {
    auto* driveGain = Add<drive_gain_scan>(0x2026);
    auto* gainStart = Add<gain_start_scan>(0x203a);
    auto* bias = Add<bias_scan>(0x206f);
    auto* analog = Add<analog_1_scan>(0x2069);
    auto* offset = Add<offset_scan>(0x2073);
    auto* liftRate = Add<lift_rate_scan>(0x2011);
    const struct {
        const char* what;
        parm_float* p;
        bool set;
        int kind;
    } cases[] = {
        {"drive gain read for the controller", driveGain, false, 4},
        {"drive gain set in kind 3", driveGain, true, 3},
        {"gain start set for the controller", gainStart, true, 4},
        {"bias set in kind 3", bias, true, 3},
        {"bias set for the controller", bias, true, 4},
        {"analog set for the controller", analog, true, 4},
        {"offset set in kind 3", offset, true, 3},
        {"lift rate has no physical speed", liftRate, false, kVoltPerSecond},
        {"nor is one set", liftRate, true, kVoltPerSecond},
    };
    for (const auto& c : cases) {
        c.p->SetValueRaw(7);
        try {
            if (c.set)
                c.p->set_value(1, c.kind, 1);
            else
                (void)c.p->get_value(c.kind);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const SysAbortError& e) {
            EXPECT_NE(std::strstr(e.what(), "parm: Unimplemented"), nullptr) << c.what;
        }
        EXPECT_EQ(c.p->StoredValue(), 7) << c.what;
    }
}

TEST_F(OldHeader, AZeroOrAbsentCalibrationReadsZeroAndSetsTheLimit) {
    // A scanner list without the microscope's entries; no input attenuation in the list.
    Read("\\*Scanner list\r\n\\Serial number: 1\r\n");
    auto* offset = Add<offset_scan>(0x2073);
    auto* lift = Add<retrace_height_1_scan>(0x10002002);
    auto* frequency = Add<drive_frequency_scan>(0x2075);
    ExpectReadings({
        {"offset in V", offset, 100, kVolt, 0, 0},
        {"offset in the display kind", offset, 100, 2, 0, 0},
        {"lift in V", lift, 100, kVolt, 0, 0},
        {"lift to the controller", lift, 100, 4, 0, 0},
        {"frequency word", frequency, 100000, 4, 0, 0},
    });
    ExpectSettings({
        {"offset 1 V", offset, 1, kVolt, 32767},
        {"offset -1 V", offset, -1, kVolt, -32767},
        {"offset 0 V", offset, 0, kVolt, 0},
        {"lift 1 V", lift, 1, kVolt, 0},
    });
}

TEST_F(OldHeader, WithoutAControllerListTheLimitsOfANewOneHold) {
    Read("");
    auto* bias = Add<bias_scan>(0x206f);
    auto* analog = Add<analog_2_scan>(0x206b);
    auto* amplitude = Add<drive_amplitude_scan>(0x2078);
    // 10 V, 12 V and 10 V over 32768 counts.
    ExpectSettings({
        {"bias 1 V", bias, 1, kVolt, 3276.8f},
        {"analog 1 V", analog, 1, kVolt, 2730.6667f},
        {"amplitude 1 V", amplitude, 1, kVolt, 7327.1475f},
    });
}

TEST_F(OldHeader, BiasForTheControllerAddsTheDropAcrossTheDerate) {
    auto* select = Add<parameter_select_scan>(0x2000);
    auto* bias = Add<bias_scan>(0x206f);
    Add<FixedReading>(0x2073, kNanoAmp, 2.0f);
    Add<FixedReading>(0x2074, kNanoAmp, -0.5f);
    // 2 nA through 100 mV/nA is 0.2 V, 2000 counts of 0.0001 V; away from zero either way.
    const struct {
        int pass;
        float stored;
        float expected;
    } cases[] = {
        {0, 1000, 3000},   {0, -1000, -3000}, {0, 0, 2000},        {1, 1000, 1500},
        {1, -1000, -1500}, {0, 32000, 32767}, {0, -32000, -32767},
    };
    for (const auto& c : cases) {
        select->set_value(c.pass);
        bias->SetValueRaw(c.stored);
        EXPECT_NEAR(bias->get_value(4), c.expected, 0.05f) << c.pass << " " << c.stored;
    }
    // Without a set-point no current flows.
    scan_->pi_remove(0x2073);
    select->set_value(0);
    bias->SetValueRaw(1000);
    EXPECT_EQ(bias->get_value(4), 1000);
}

TEST_F(OldHeader, LiftHeightsOfOlderFilesAreConvertedOnFirstUseAndWrittenInNm) {
    Add<FixedReading>(0x2056, kVoltPerLsb, 0.005f);
    auto* start = Add<retrace_height_1_scan>(0x10002002);
    auto* scan = Add<retrace_height_scan>(0x10002003);
    ReadScan("\\Retrace height 1: 1000\r\n\\Retrace height: 50 nm\r\n");
    EXPECT_TRUE(start->HasOldUnits());
    EXPECT_FALSE(scan->HasOldUnits());
    EXPECT_EQ(scan->get_value(1), 50);
    // 1000 Z counts of 0.005 V at 2 nm/V.
    EXPECT_FLOAT_EQ(start->get_value(kNm), 10);
    EXPECT_FALSE(start->HasOldUnits());
    EXPECT_FLOAT_EQ(start->get_value(kNm), 10) << "converted once";
    EXPECT_EQ(scan_->TextForm(),
              "\\*Stm list\r\n\\Retrace height 1: 10 nm\r\n\\Retrace height: 50 nm\r\n");
    // Written straight after reading, the conversion happens on the way out.
    ReadScan("\\Retrace height 1: 2000\r\n");
    EXPECT_NE(scan_->TextForm().find("\\Retrace height 1: 20 nm\r\n"), std::string::npos);
    // A set value is in nm whatever the text said.
    ReadScan("\\Retrace height 1: 3000\r\n");
    start->set_value(7, kNm, 1);
    EXPECT_FALSE(start->HasOldUnits());
    EXPECT_EQ(start->get_value(1), 7);
}

TEST_F(OldHeader, LiftCountsWithoutACalibrationAreKeptAsRead) {
    Read("");
    auto* start = Add<retrace_height_1_scan>(0x10002002);
    ReadScan("\\Retrace height 1: 1200\r\n");
    EXPECT_EQ(scan_->TextForm(), "\\*Stm list\r\n\\Retrace height 1: 1200\r\n");
    EXPECT_TRUE(start->HasOldUnits());
}

TEST_F(OldHeader, TheSecondOfALinkedPairAnswersWithItsLink) {
    auto* bias = Add<bias_scan>(0x206f);
    auto* bias2 = Add<bias_2_scan>(0x2070);
    auto* analog = Add<analog_1_scan>(0x2069);
    auto* analogInter = Add<analog_1_inter_scan>(0x206a);
    bias2->SetLinkTarget(bias);
    analogInter->SetLinkTarget(analog);
    ReadScan("\\Bias: 4000\r\n\\Bias 2: 10 linked\r\n\\Analog 1: 1000\r\n\\Analog 1 inter: 5\r\n");
    EXPECT_FLOAT_EQ(bias2->get_value(kVolt), 0.4f);
    EXPECT_FLOAT_EQ(bias2->StoredValue(), 10);
    EXPECT_FLOAT_EQ(analogInter->get_value(kVolt), 0.0015f) << "not linked";
    EXPECT_NE(scan_->TextForm().find("\\Bias 2: 10 linked\r\n"), std::string::npos);
}

TEST_F(OldHeader, TheFrequencyWordWidthFollowsTheExtenderAtTheFirstConversion) {
    equip_plist equip;
    equip.InitParms();
    const struct {
        int extender;
        int bits;
        float word;
    } cases[] = {{0, 24, 67108.864f}, {1, 32, 17179869.184f}};
    for (const auto& c : cases) {
        equip.extender()->set_value(c.extender);
        Pequip = &equip;
        auto* frequency = new (Near(scan_.get())) drive_frequency_scan(scan_.get());
        EXPECT_EQ(frequency->WordBits(), 0);
        EXPECT_NEAR(frequency->get_value(4), c.word, c.word * 1e-6) << c.extender;
        EXPECT_EQ(frequency->WordBits(), c.bits);
        // Kept once set.
        equip.extender()->set_value(c.extender == 0 ? 1 : 0);
        EXPECT_EQ((frequency->get_value(4), frequency->WordBits()), c.bits);
        delete frequency;
    }
}

TEST(DriveFrequency, ShowsAboutSixDigitsAndTakesKiloOrMegaFromTheText) {
    drive_frequency_scan frequency(nullptr);
    const struct {
        float value;
        const char* text;
    } shown[] = {
        {100, "100.000"},      {1.5f, "1.50000"},  {0, "0.000000"},
        {123456.7f, "123457"}, {0.25f, "0.25000"}, {-12.5f, "-12.5000"},
    };
    char buffer[kParmTextSize];
    for (const auto& c : shown) {
        frequency.FormatValue(buffer, c.value);
        EXPECT_STREQ(buffer, c.text) << c.value;
    }
    const struct {
        const char* text;
        int units;
        const char* left;
    } typed[] = {{"1.5 MHz", kMegaHertz, "1.5 "},
                 {"100k", kKiloHertz, "100"},
                 {"7", 0, "7"},
                 {"20 Hz", 0, "20 "}};
    for (const auto& c : typed) {
        char text[32];
        std::strcpy(text, c.text);
        EXPECT_EQ(frequency.CutUnits(text), c.units) << c.text;
        EXPECT_STREQ(text, c.left) << c.text;
    }
}

TEST(PhaseOffset, SteppingPastAnEndContinuesNextToTheOther) {
    phase_offset_scan phase(nullptr);
    const struct {
        float from;
        int steps;
        float to;
    } cases[] = {
        {-180, -1, 179}, {180, 1, -179}, {0.5f, -1, -0.5f},
        {1.005f, -1, 0}, {10, 3, 13},    {-170, -12, 179},
    };
    for (const auto& c : cases) {
        phase.SetTemporary(false);
        phase.SetValueRaw(c.from);
        phase.TempStep(c.steps);
        EXPECT_NEAR(phase.TempValue(), c.to, 1e-4f) << c.from << " by " << c.steps;
    }
    phase.Accept(nullptr);
    EXPECT_NEAR(phase.StoredValue(), 179, 1e-4f);
}

TEST(GainSearch, StartAndIncrementStayBelowTheEndAndTheEndAboveTheStart) {
    parmlist list;
    auto* start = new (Near(&list)) gain_start_scan(&list);
    auto* end = new (Near(&list)) gain_end_scan(&list);
    auto* incr = new (Near(&list)) gain_incr_scan(&list);
    list.pi_insert(0x203a, start, false);
    list.pi_insert(0x203b, end, false);
    list.pi_insert(0x203c, incr, false);
    // Without a Z limit the limit fields hold unscaled.
    start->set_value(200, 1, 1);
    EXPECT_EQ(start->StoredValue(), 160);
    incr->set_value(500, 1, 1);
    EXPECT_EQ(incr->StoredValue(), 160);
    end->set_value(50, 1, 1);
    EXPECT_EQ(end->StoredValue(), 160) << "not below the start";
    start->set_value(100, 1, 1);
    end->set_value(50, 1, 1);
    EXPECT_EQ(end->StoredValue(), 100);
    end->set_value(40000, 1, 1);
    EXPECT_EQ(end->StoredValue(), 32767);
    EXPECT_EQ(incr->Min(), 0);
}

// ---- activity

class KindScreen : public rtScreen {
public:
    explicit KindScreen(int kind) : kind_(kind) {}
    int ScreenKind() override { return kind_; }

private:
    int kind_;
};

TEST(InterleaveMode, IsOffOnForceVolumeScreensAndWhileTheProfilerGreys) {
    interleave_mode_scan mode(nullptr);
    mode.set_value(1);
    const struct {
        int screen;  // -1: none
        bool grey;
        bool active;
    } cases[] = {
        {-1, false, true}, {1, false, true},  {2, false, true},  {3, false, true},
        {8, false, false}, {9, false, false}, {10, false, true}, {0, false, true},
        {-1, true, false}, {1, true, false},
    };
    for (const auto& c : cases) {
        KindScreen screen(c.screen);
        SetRtScreen(c.screen < 0 ? nullptr : &screen);
        SetProfilerGreyControlsAndMenus(c.grey);
        EXPECT_EQ(mode.HasValue(), c.active) << c.screen << " " << c.grey;
        EXPECT_EQ(mode.get_value(), c.active ? 1 : 0) << c.screen << " " << c.grey;
        EXPECT_EQ(mode.StoredIndex(), 1);
    }
    SetRtScreen(nullptr);
    SetProfilerGreyControlsAndMenus(false);
    // The stored choice is written whatever the screen.
    char text[32] = {};
    char* cursor = text;
    SetProfilerGreyControlsAndMenus(true);
    mode.WriteValue(cursor, text + sizeof text);
    SetProfilerGreyControlsAndMenus(false);
    EXPECT_STREQ(text, "Enabled");
}

TEST_F(ModeActivity, LiftHeightsInLiftModeAndTheEngageSetpointInTappingModes) {
    retrace_height_1_scan lift(nullptr);
    retrace_height_scan height(nullptr);
    engage_setpoint_scan engage(nullptr);
    // The second pass's gains are out of use in lift mode.
    int_gain_2_scan integral2(nullptr);
    prop_gain_2_scan proportional2(nullptr);
    smart_gain_2_scan lookAhead2(nullptr);
    const struct {
        int interleave;
        int technique;
        bool lift;
        bool engage;
    } cases[] = {
        {softHoverMode, softAFMMode, true, false},
        {0, softAFMMode, false, false},
        {0, softTMMode, false, true},
        {softHoverMode, softTMMode, true, true},
    };
    for (const auto& c : cases) {
        Select(c.interleave, c.technique, softPiezoACBiasToChuck);
        EXPECT_EQ(lift.HasValue(), c.lift) << c.interleave << " " << c.technique;
        EXPECT_EQ(height.HasValue(), c.lift) << c.interleave << " " << c.technique;
        EXPECT_EQ(engage.HasValue(), c.engage) << c.interleave << " " << c.technique;
        for (parm* gain : std::initializer_list<parm*>{&integral2, &proportional2, &lookAhead2})
            EXPECT_EQ(gain->HasValue(), !c.lift) << gain->Tag() << " " << c.interleave;
    }
}

TEST_F(ModeActivity, ASmallerZLimitAllowsLargerSearchGains) {
    auto* zlimit = dynamic_cast<DadiIO*>(DadiGetElt(softZlimit));
    ASSERT_NE(zlimit, nullptr);
    parmlist list;
    auto* start = new (Near(&list)) gain_start_scan(&list);
    auto* end = new (Near(&list)) gain_end_scan(&list);
    list.pi_insert(0x203a, start, false);
    list.pi_insert(0x203b, end, false);
    const struct {
        double volts;
        float endMax;
        float endMin;
    } cases[] = {{10, 32767, 80}, {5, 65534, 80}, {2.5, 131068, 80}, {0, 32767, 80}};
    for (const auto& c : cases) {
        zlimit->SetValue(c.volts);
        EXPECT_FLOAT_EQ(end->Max(), c.endMax) << c.volts;
        EXPECT_FLOAT_EQ(end->Min(), c.endMin) << c.volts;
    }
    zlimit->SetValue(5);
    end->set_value(100000, 1, 1);
    EXPECT_EQ(end->StoredValue(), 65534);
    start->set_value(100000, 1, 1);
    EXPECT_EQ(start->StoredValue(), 65534);
}

}  // namespace
