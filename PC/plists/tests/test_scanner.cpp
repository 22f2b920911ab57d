// The scanner calibration list: its file, the XY model's views and drives, the gain tables and
// limits, the closed-loop entries, the rows' key order and accessor names, and its readers fed
// truncated, oversized and random texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "PC/accessories/celerix.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/equipplist.h"
#include "PC/params/hwlimits.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/listkinds.h"
#include "PC/params/systemplist.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/fastscan.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scanner.h"
#include "PC/plists/scannerclosed.h"
#include "PC/realtime/scannersens.h"
#include "PC/stage/stage.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/tests/instrumentroot.h"
#include "sim/controller/siminstrument.h"

namespace {

using Axis = ScannerCalibration::Axis;

constexpr int kMicron = 5;
constexpr int kVolt = 22;
constexpr int kDegree = 30;
constexpr int kNmPerVolt = 34;
constexpr int kRateSens = 36;
constexpr int kHertz = 42;

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The keys of a list text, in order.
std::vector<std::string> Keys(const std::string& text) {
    std::vector<std::string> keys;
    for (std::size_t at = text.find("\r\n\\"); at != std::string::npos;
         at = text.find("\r\n\\", at + 3)) {
        const std::size_t start = at + 3;
        const std::size_t colon = text.find(": ", start);
        keys.push_back(text.substr(start, colon - start));
    }
    return keys;
}

// A capture header set: the scan list, the hardware limits and the scanner list under one file
// list; the scanner list reads its companions through it.
struct HeaderSet {
    ListSet set;
    dadi_scan_plist scan{&set};
    controller_plist limits{&set};
    scanner_plist scanner{&set};

    HeaderSet() {
        scan.InitParms();
        limits.InitParms();
        scanner.InitParms();
        set.Place(&scan);
        set.Place(&limits);
        set.Place(&scanner);
    }
    void ScanRate(float hertz) { scan.scan_rate()->set_value(hertz, kHertz, 0); }
    void ScanSize(float microns) { scan.scan_size()->set_value(microns, kMicron, 0); }
};

// Scanner files in the equipment directory of a scratch instrument root.
class ScannerFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root_.Path() / "equip");
        system_.InitParms();
        system_.equipment_parameter_path()->SetText("c:\\equip");
        saved_ = Psystem;
        Psystem = &system_;
    }
    void TearDown() override { Psystem = saved_; }
    void Write(const char* name, const std::string& text) {
        std::ofstream(root_.Path() / "equip" / name, std::ios::binary) << text;
    }
    std::string Saved(scanner_plist& list) {
        EXPECT_EQ(list.Save("out.scn"), 0);
        return ReadAll(root_.Path() / "equip" / "out.scn");
    }

    ScopedInstrumentRoot root_{"scanner_files"};
    system_plist system_;
    system_plist* saved_ = nullptr;
};

// A stage link whose output word a test presets and whose writes it records.
class RecordingLink : public StageLink {
public:
    int GetOutputs(std::uint32_t& w) override {
        w = word;
        return 0;
    }
    int SetOutputs(std::uint32_t w) override {
        word = w;
        writes.push_back(w);
        return 0;
    }
    std::uint32_t word = 0;
    std::vector<std::uint32_t> writes;
};

}  // namespace

// ---- the scanner file ----

TEST_F(ScannerFiles, AFreshListSavesItsHeaderAlone) {
    scanner_plist list;
    list.InitParms();
    EXPECT_EQ(list.ItemCount(), scanner_plist::kEntryCount);
    EXPECT_EQ(Saved(list), "\\*Scanner list\r\n");
}

TEST_F(ScannerFiles, ALiveLoadDerivesTheDriveMaximaFromTheHardwareLimits) {
    Write("y.scn", "\\*Scanner list\r\n\\Y sensitivity: 1.5\r\n\\Y derate: 0.004\r\n");
    HeaderSet live;
    live.limits.search(0x1001, true)->SetFloat(150);
    ASSERT_EQ(live.scanner.Load("y.scn"), 0);
    EXPECT_FLOAT_EQ(live.scanner.y_max()->get_value(kVolt), 300);
    EXPECT_FLOAT_EQ(live.scanner.x_max()->get_value(kVolt), 440);
    EXPECT_NEAR(live.scanner.y_offset_sens()->get_value(kNmPerVolt), 2.7, 1e-5);
    EXPECT_NEAR(live.scanner.x_offset_sens()->get_value(kNmPerVolt), 2, 1e-6);
    const std::string text = Saved(live.scanner);
    EXPECT_NE(text.find("\\Y max: 300\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\\Y offset sens: 2.7\r\n"), std::string::npos) << text;

    // Without a header set the constructor's maximum stays.
    scanner_plist alone;
    alone.InitParms();
    ASSERT_EQ(alone.Load("y.scn"), 0);
    EXPECT_FLOAT_EQ(alone.y_max()->get_value(kVolt), 440);
    EXPECT_NEAR(alone.y_offset_sens()->get_value(kNmPerVolt), 1.5 + 0.004 * 440, 1e-4);
}

TEST_F(ScannerFiles, OtherListsAndMissingFilesAreRefusedAndChangeNothing) {
    Write("scan.scn", "\\*Scan list\r\n\\Y sensitivity: 1.5\r\n");
    Write("dadi.scn", "\\*Dadi Microscope list\r\n\\Y sensitivity: 1.5\r\n");
    scanner_plist list;
    list.InitParms();
    for (const char* name : {"scan.scn", "dadi.scn", "none.scn"}) {
        EXPECT_EQ(list.Load(name), 1) << name;
        EXPECT_FALSE(list.y_sensitivity()->IsSet()) << name;
        EXPECT_FALSE(list.x_max()->IsSet()) << name;
    }
}

TEST_F(ScannerFiles, LinesFollowInsertionOrderWithKeysAndUnknownKeysAreDropped) {
    Write("o.scn",
          "\\*Scanner list\r\n\\Z max: 100\r\n\\No such key: 1\r\n\\Min scan size: 1\r\n"
          "\\X fast sens: 9\r\n\\X sensitivity: 3\r\n\\Z min: -100\r\n\\OptoZ Scanner: Yes\r\n");
    scanner_plist list;
    list.InitParms();
    ASSERT_EQ(list.Load("o.scn"), 0);
    EXPECT_FLOAT_EQ(list.x_sensitivity()->get_value(1), 3);
    const std::vector<std::string> keys = Keys(Saved(list));
    // The offset sensitivities are derived; without a header set the drive maxima are not.
    const std::vector<std::string> expected = {"X sensitivity", "X offset sens", "Y offset sens",
                                               "Min scan size", "Z min",         "Z max",
                                               "OptoZ Scanner"};
    EXPECT_EQ(keys, expected);
}

TEST_F(ScannerFiles, TheTubeConfigurationsSensitivitiesAreWrittenAsDynamicLines) {
    sim::SimInstrument inst;
    DspLoSetDriver(inst.Controller());
    ASSERT_TRUE(DspLoOpen());
    DspLoMapDualPort(nullptr);
    SetActiveDadiFiles("&:\\dadi.iao &:\\con3.iao &:\\tube.iao &:\\afm.iao");
    DadiLoad();
    ASSERT_EQ(dadi_mgr.ErrorText(), nullptr) << dadi_mgr.ErrorText();
    scanner_plist list;
    list.InitDadiParms();
    EXPECT_GT(list.ItemCount(), scanner_plist::kEntryCount);
    EXPECT_NE(list.search(0x0FFFFFFF, false), nullptr);
    list.SetAllSet(true);
    const std::string text = list.TextForm();
    EXPECT_NE(text.find("\\@Sens. X sensitivity: "), std::string::npos) << text;
    EXPECT_NE(text.find("\\@Sens. Z sensitivity: "), std::string::npos) << text;
    // They follow the 123 entries.
    EXPECT_GT(text.find("\\@Sens. "), text.find("\\Z CL PGain: "));
    dadi_mgr.Reset();
    SetActiveDadiFiles(nullptr);
    DspLoClose();
    DspLoSetDriver(nullptr);
}

TEST(ScannerList, PiezoSizeIsOneLetter) {
    scanner_plist list;
    list.InitParms();
    parm_select* size = list.piezo_size();
    struct Case {
        const char* read;
        const char* written;
    } cases[] = {{"c", "C"}, {"b", "B"}, {"  z", "Z"}, {"[", "@"},
                 {"7", "@"}, {"", "@"},  {"`", "@"}};
    for (const Case& c : cases) {
        const char* cursor = c.read;
        size->ReadValue(cursor);
        char out[8];
        char* o = out;
        size->WriteValue(o, out + sizeof out);
        EXPECT_STREQ(out, c.written) << "read \"" << c.read << "\"";
        EXPECT_TRUE(size->IsSet());
    }
    // Only letters that read back can be set: 40 gives "Z".
    size->set_value(40);
    char out[8];
    char* o = out;
    size->WriteValue(o, out + sizeof out);
    EXPECT_STREQ(out, "Z");
}

TEST(ScannerList, TheTappingAttenuatorDrivesBitZeroOfStageLinkZeroOnlyOnTheLiveList) {
    Stage stage;
    RecordingLink link;
    link.word = 0xF0;
    stage.SetAxisLink(0, &link);
    Stage* savedStage = Cstage;
    Cstage = &stage;
    HeaderSet live;
    HeaderSet other;

    // Not the current scan list's set: no output.
    SetCurrentScanList(&other.scan);
    live.scanner.climara_tapping_piezo_atten()->set_value(1);
    EXPECT_TRUE(link.writes.empty());
    // A file line never drives it.
    SetCurrentScanList(&live.scan);
    const char* on = "On";
    live.scanner.climara_tapping_piezo_atten()->ReadValue(on);
    EXPECT_TRUE(link.writes.empty());

    live.scanner.climara_tapping_piezo_atten()->set_value(1);
    ASSERT_EQ(link.writes.size(), 1u);
    EXPECT_EQ(link.word, 0xF1u);
    live.scanner.climara_tapping_piezo_atten()->set_value(0);
    EXPECT_EQ(link.word, 0xF0u);

    SetCurrentScanList(nullptr);
    Cstage = savedStage;
}

// Accepting an edited "Piezo cal" redisplays every value field (the drive scale changes what
// they show); other entries leave them alone.
TEST(ScannerList, AnEditedPiezoCalRedisplaysTheValueFields) {
    scanner_plist list;
    list.InitParms();
    struct Case {
        const char* what;
        parm* entry;
        const char* text;
        bool redisplays;
    };
    const Case cases[] = {
        {"Piezo cal", list.piezo_cal(), "300", true},
        {"Piezo cal, the temporary value", list.piezo_cal(), nullptr, true},
        {"X max", list.x_max(), "300", false},
    };
    for (const Case& c : cases) {
        Gui gui;
        guiObject = &gui;
        c.entry->Accept(c.text);
        guiObject = nullptr;
        EXPECT_EQ(gui.UpdatePending(), c.redisplays) << c.what;
    }
    EXPECT_FLOAT_EQ(list.piezo_cal()->get_value(kVolt), 300);
    // Without a gui nothing is asked of it.
    list.piezo_cal()->Accept("200");
    EXPECT_FLOAT_EQ(list.piezo_cal()->get_value(kVolt), 200);
}

// ---- the XY model ----

TEST(ScannerXY, FastDrivesFollowTheQuadraticModelAndTheRounding) {
    scanner_plist list;
    list.InitParms();
    list.x_sensitivity()->set_value(4, 1, 0);
    list.x_slow_sensitivity()->set_value(4, 1, 0);
    list.x_derate()->set_value(0.02f, 1, 0);
    list.x_slow_derate()->set_value(0.02f, 1, 0);
    EXPECT_NEAR(list.x_derate()->VoltsFor(120), 26.49, 0.005);
    EXPECT_NEAR(list.x_derate()->NmFor(list.x_derate()->VoltsFor(120)), 120, 1e-3);
    list.x_round()->set_value(0.5f, 1, 0);
    EXPECT_NEAR(list.x_derate()->VoltsFor(120), 25.23, 0.005);
    EXPECT_NEAR(list.x_derate()->NmFor(list.x_derate()->VoltsFor(120)), 120, 1e-3);
    // Defaults: 2 nm/V, no derating.
    scanner_plist plain;
    plain.InitParms();
    EXPECT_NEAR(plain.x_derate()->VoltsFor(100), 50, 1e-4);
    EXPECT_NEAR(plain.x_derate()->NmFor(-10), 20, 1e-4);
    EXPECT_NEAR(plain.y_derate()->VoltsFor(100, 30, 40), 50, 1e-4);
    EXPECT_EQ(plain.y_derate()->VoltsFor(0, 30, 40), 0);
}

// A calibration change limits the scan list's scan size again: lowering the X derating lowers
// the largest size the X drive reaches, and a stored size above it comes down to it. A header
// set whose lists take dynamic children (a data file's) keeps its sizes.
TEST(ScannerXY, ADerateChangeLimitsTheStoredScanSizeAgain) {
    for (bool dataFile : {false, true}) {
        HeaderSet h;
        h.set.SetDynamicChildren(dataFile);
        h.scanner.x_derate()->set_value(0.01f, 1, 0);
        h.scanner.y_derate()->set_value(0.05f, 1, 0);
        h.scan.scan_size()->set_value(1e6f, kMicron, 1);
        const float before = h.scan.scan_size()->get_value(kMicron);
        ASSERT_GT(before, 0) << dataFile;
        h.scanner.x_derate()->set_value(0, 1, 1);
        const float after = h.scan.scan_size()->get_value(kMicron);
        if (dataFile) {
            EXPECT_FLOAT_EQ(after, before);
            continue;
        }
        EXPECT_LT(after, 0.9f * before);
        // It now lies at the new largest size.
        h.scan.scan_size()->set_value(1e6f, kMicron, 1);
        EXPECT_FLOAT_EQ(h.scan.scan_size()->get_value(kMicron), after);
    }
}

TEST(ScannerXY, RateViewsInterpolateBetweenTheCalibrationFrequencies) {
    HeaderSet h;
    scanner_plist& s = h.scanner;
    s.x_sensitivity()->set_value(2.5f, 1, 0);
    s.x_slow_sensitivity()->set_value(2, 1, 0);
    s.fast_cal_freq()->set_value(10, 1, 0);
    s.slow_cal_freq()->set_value(100, 51, 0);
    h.ScanRate(1);
    ASSERT_NEAR(h.scan.scan_rate()->get_value(kHertz), 1, 1e-6);
    h.scan.lines()->SetValueRaw(500);
    EXPECT_NEAR(s.x_sensitivity()->get_value(kRateSens), 2.25, 1e-5);
    EXPECT_NEAR(s.x_slow_sensitivity()->get_value(kRateSens), 1.5, 1e-5);
    // Interleave doubles the slow axis's lines: a lower frequency, a lower sensitivity.
    h.scan.parameter_select()->set_value(1);
    EXPECT_LT(s.x_slow_sensitivity()->get_value(kRateSens), 1.5 - 1e-3);
    // Equal calibration frequencies leave nothing to interpolate.
    s.slow_cal_freq()->set_value(10, kHertz, 0);
    EXPECT_FLOAT_EQ(s.x_sensitivity()->get_value(kRateSens), 2.5f);
    EXPECT_FLOAT_EQ(s.x_slow_sensitivity()->get_value(kRateSens), 2);
    EXPECT_TRUE(std::isfinite(s.x_derate()->VoltsFor(100)));
    // Without a header set the stored values answer.
    scanner_plist alone;
    alone.InitParms();
    alone.x_sensitivity()->set_value(2.5f, 1, 0);
    EXPECT_FLOAT_EQ(alone.x_sensitivity()->get_value(kRateSens), 2.5f);
}

TEST(ScannerXY, ADerateSetAsFullSweepKeepsTheSweep) {
    scanner_plist list;
    list.InitParms();
    list.y_sensitivity()->set_value(3, 1, 0);
    list.y_max()->set_value(100, 1, 0);
    list.y_derate()->set_value(0.02f, 1, 0);
    EXPECT_NEAR(list.y_sensitivity()->get_value(2), 5, 1e-5);
    list.y_derate()->set_value(0.01f, 2, 1);
    EXPECT_NEAR(list.y_derate()->get_value(1), 0.01, 1e-7);
    EXPECT_NEAR(list.y_sensitivity()->get_value(1), 4, 1e-5);
    EXPECT_NEAR(list.y_sensitivity()->get_value(2), 5, 1e-5);
}

TEST(ScannerXY, DerateMaximaStayFiniteAtAZeroDriveMaximum) {
    scanner_plist list;
    list.InitParms();
    list.x_max()->set_value(0, 1, 0);
    EXPECT_EQ(list.x_derate()->Max(), 0);
    EXPECT_EQ(list.x_slow_fast_coupling_derating()->Max(), 0);
    list.x_derate()->set_value(5, 1, 1);
    EXPECT_EQ(list.x_derate()->get_value(1), 0);
    list.x_max()->set_value(440, 1, 0);
    list.x_slow_derate()->set_value(0.01f, 1, 0);
    list.x_slow_fast_coupling()->set_value(0.02f, 1, 0);
    EXPECT_NEAR(list.x_slow_fast_coupling_derating()->Max(), 0.01 / 440, 1e-9);
}

TEST(ScannerXY, NewtonStopsWhereAStepWouldDivideByZero) {
    using scanner_xy::SlowDriveTerms;
    // Coupled terms whose square root vanishes at the start: the start comes back.
    const SlowDriveTerms vanishing{100, 1, 0, 2, 0, 1, 0, 1, 0};
    EXPECT_EQ(scanner_xy::SolveSlowDrive(vanishing, 0.1, 1), 1);
    // A slope of 0 at the start: no step.
    const SlowDriveTerms flat{100, 1, 0, -1, 0, 1, 0, 0, 0};
    EXPECT_EQ(scanner_xy::SolveSlowDrive(flat, 0.1, 0), 0);
    // Coupled and well posed: converges to the displacement.
    const SlowDriveTerms coupled{100, 10, 5, 2, 0.01, 0.05, 0.02, 0.001, 0.001};
    const double v = scanner_xy::SolveSlowDrive(coupled, 0.1, 50);
    const double q = std::pow((0.05 - 0.001 * v) * 10, 2) + std::pow((0.02 - 0.001 * v) * 5, 2);
    EXPECT_NEAR(v * (2 + 0.01 * v + std::sqrt(q)), 100, 0.1);
}

TEST(ScannerXY, UnlistedUnitsAreRefused) {
    scanner_plist list;
    list.InitParms();
    struct Case {
        parm_float* p;
        int units;
        bool set;
    } cases[] = {{list.x_sensitivity(), 3, true},   {list.x_sensitivity(), 25, false},
                 {list.orthogonality(), 3, true},   {list.slow_cal_freq(), 3, false},
                 {list.x_offset_sens(), 25, false}, {list.x_slow_fast_coupling_derating(), 3, true},
                 {list.z_cl_igain(), 34, false}};
    for (const Case& c : cases) {
        const float before = c.p->get_value(1);
        try {
            if (c.set)
                c.p->set_value(1, c.units, 0);
            else
                (void)c.p->get_value(c.units);
            ADD_FAILURE() << c.p->Tag() << " took units " << c.units;
        } catch (const SysAbortError& e) {
            const std::string expected =
                std::string("parm: Unimplemented (") + c.p->Tag() + ", " + c.p->Label() + ")";
            EXPECT_EQ(e.what(), expected);
        }
        EXPECT_EQ(c.p->get_value(1), before) << c.p->Tag();
    }
}

TEST(ScannerXY, OrthogonalityIsKeptInRadiansWithinTenDegrees) {
    scanner_plist list;
    list.InitParms();
    parm_float* o = list.orthogonality();
    o->set_value(10, kDegree, 1);
    EXPECT_NEAR(o->get_value(1), 0.17453292, 1e-7);
    EXPECT_NEAR(o->get_value(kDegree), 10, 1e-4);
    o->set_value(15, kDegree, 1);
    EXPECT_NEAR(o->get_value(kDegree), 10, 1e-4);
}

// ---- gains and limits ----

TEST(ScannerGains, AGainLineIsSortedAndInterpolatedInLogLog) {
    HeaderSet h;
    GainTableParm* gain = h.scanner.point_gain();
    const char* line = "40 (2 30) (50 90) (8 45)";
    gain->ReadValue(line);
    char out[128];
    char* o = out;
    gain->WriteValue(o, out + sizeof out);
    EXPECT_STREQ(out, "40 (50 90) (8 45) (2 30)");

    h.scanner.linearization_table()->set_value(0);
    h.ScanSize(20);
    EXPECT_FLOAT_EQ(gain->get_value(1), 40);
    h.scanner.linearization_table()->set_value(1);
    struct Case {
        float size;
        float gain;
    } cases[] = {{20, 63.64f}, {100, 90}, {1, 30}, {50, 90}, {8, 45}};
    for (const Case& c : cases) {
        h.ScanSize(c.size);
        EXPECT_NEAR(gain->get_value(1), c.gain, 0.01) << c.size;
        EXPECT_NEAR(gain->StoredValue(), c.gain, 0.01) << c.size;
    }
}

TEST(ScannerGains, EqualSizesAndNonPositivePointsNeverGiveNaN) {
    HeaderSet h;
    GainTableParm* gain = h.scanner.drift_gain();
    const char* line = "80 (10 60) (0 5) (10 70) (-3 9) (4 0)";
    gain->ReadValue(line);
    ASSERT_EQ(gain->PointCount(), 2);
    h.ScanSize(10);
    EXPECT_FLOAT_EQ(gain->get_value(1), 60);
    EXPECT_FALSE(std::isnan(gain->StoredValue()));
    char out[128];
    char* o = out;
    gain->WriteValue(o, out + sizeof out);
    EXPECT_STREQ(out, "60 (10 60) (10 70)");
}

TEST(ScannerGains, PointCountsAndMalformedPoints) {
    scanner_plist list;
    list.InitParms();
    GainTableParm* gain = list.point_gain();
    std::string many = "80";
    for (int i = 1; i <= 40; ++i) many += " (" + std::to_string(i) + " 50)";
    const char* cursor = many.c_str();
    gain->ReadValue(cursor);
    EXPECT_EQ(gain->PointCount(), 32);
    const char* broken = "80 (100 80) (10 60) (1)";
    gain->ReadValue(broken);
    EXPECT_EQ(gain->PointCount(), 2);
    // The state record carries the table.
    std::vector<char> record(512);
    char* w = record.data();
    ASSERT_TRUE(gain->SaveState(w, record.data() + record.size()));
    const char* empty = "7";
    gain->ReadValue(empty);
    EXPECT_EQ(gain->PointCount(), 0);
    const char* r = record.data();
    ASSERT_TRUE(gain->RestoreState(r, w));
    EXPECT_EQ(gain->PointCount(), 2);
    EXPECT_FLOAT_EQ(gain->PointAt(1).gain, 60);
}

TEST(ScannerGains, TheLoopReadsClosedOnlyWhereTheControllerClosesIt) {
    HeaderSet h;
    equip_plist equip(&h.set);
    equip.InitParms();
    h.set.Place(&equip);
    h.scanner.linearization_loop()->set_value(1);
    ScannerCalibration* saved = CurrentScannerList();
    SetCurrentScannerList(&h.scanner);
    struct Case {
        std::int32_t controller;
        bool closed;
    } cases[] = {{4, false}, {8, true}, {7, true}, {0, false}};
    for (const Case& c : cases) {
        equip.controller()->set_value(c.controller);
        EXPECT_EQ(h.scanner.IsLinearizationLoopClosed(), c.closed) << c.controller;
        EXPECT_EQ(ScannerLinearizationLoop(CurrentScannerList()), c.closed ? 1 : 0);
    }
    // The file keeps the stored choice.
    EXPECT_NE(h.scanner.TextForm().find("\\Linearization loop: Closed\r\n"), std::string::npos);
    SetCurrentScannerList(saved);
}

TEST(ScannerGains, TheZRangeStaysTenVoltsWideAndTheSpansReadTwice) {
    scanner_plist list;
    list.InitParms();
    list.z_max()->set_value(100, 1, 0);
    list.z_min()->set_value(95, 1, 1);
    EXPECT_FLOAT_EQ(list.z_min()->get_value(1), 90);
    list.z_max()->set_value(220, 1, 0);
    EXPECT_FLOAT_EQ(list.z_z_max()->get_value(kVolt), 440);
    auto* span = dynamic_cast<scanner_gains::ZSpanParm*>(list.z_z_min());
    ASSERT_NE(span, nullptr);
    EXPECT_FALSE(span->IsActive());
}

// ---- closed loop ----

class ScannerClosedLoop : public ::testing::Test {
protected:
    void SetUp() override {
        equip_.InitParms();
        equip_.controller()->set_value(4);
        saved_ = Pequip;
        Pequip = &equip_;
        savedScanner_ = CurrentScannerList();
        SetCurrentScannerList(&h_.scanner);
        SetCurrentScanList(&h_.scan);
        h_.scanner.optoxy_scanner()->set_value(1);
        h_.scan.xy_closed_loop()->SetLong(1);
        SetDebugOutputHook(&Capture);
    }
    void TearDown() override {
        SetDebugOutputHook(nullptr);
        SetCurrentScanList(nullptr);
        SetCurrentScannerList(savedScanner_);
        Pequip = saved_;
    }
    void Offsets(float x, float y) {
        h_.scan.x_offset()->set_value(x, kMicron, 0);
        h_.scan.y_offset()->set_value(y, kMicron, 0);
    }
    HeaderSet h_;
    equip_plist equip_;
    equip_plist* saved_ = nullptr;
    ScannerCalibration* savedScanner_ = nullptr;
    static inline std::string debug_;
    static int Capture(DebugType, const char* format, va_list args) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        debug_ += text;
        return 0;
    }
};

TEST_F(ScannerClosedLoop, TheFittedSensitivitiesFollowTheOffset) {
    scanner_plist& s = h_.scanner;
    ASSERT_TRUE(s.IsOptoXY());
    s.optoxy_fitversion()->set_value(1);
    s.optoxy_ysenscal_xy()->set_value(0.002f, 1, 0);
    s.optoxy_y_sensitivity()->set_value(3, 1, 0);
    Offsets(10, 5);
    ASSERT_NEAR(h_.scan.x_offset()->get_value(kMicron), 10, 1e-4);
    debug_.clear();
    ScannerSensUpdate();
    EXPECT_NEAR(s.optoxy_y_sens_fitted()->get_value(1), 0.999 * 3, 1e-5);
    EXPECT_NE(debug_.find("\nxsens = 2.0000, ysens = 2.9970, orthog = 0.0000 at (10.00, 5.00) "
                          "offset"),
              std::string::npos)
        << debug_;
    // "V1" turns the axes: a = -Y.
    s.optoxy_fitversion()->set_value(0);
    s.optoxy_orthocal_x()->set_value(0.01f, 1, 0);
    s.optoxy_orthogonality()->set_value(1, kDegree, 0);
    Offsets(0, 5);
    ScannerSensUpdate();
    EXPECT_NEAR(s.optoxy_orthog_fitted()->get_value(kDegree), 0.95, 1e-4);
    // The fitted entries are the ones in force.
    EXPECT_EQ(s.CurrentXSlowSens(), s.optoxy_x_sens_fitted());
    EXPECT_EQ(s.CurrentOrthogonality(), s.optoxy_orthog_fitted());
    EXPECT_EQ(s.x_derate()->get_value(1), 0);
    EXPECT_FLOAT_EQ(s.x_arg()->get_value(1), 0.1f);
}

// A G4 controller with the optical XY scanner: where the fit is evaluated, and that the fast-scan
// module's active flag keeps the base values while the scan is still reloaded.
TEST_F(ScannerClosedLoop, TheFitIsEvaluatedInTheFramesOfItsVersion) {
    struct Case {
        const char* name;
        int fitVersion;
        float xo, yo;
        bool fastScanActive;
        float x, y;  // where the fit must be evaluated
    } cases[] = {
        {"at the centre", 1, 0, 0, false, 0, 0},
        {"first fit version, turned frame", 0, 4, -2, false, 2, 4},
        {"later fit version", 1, 4, -2, false, 4, -2},
        {"fast-scan module active", 0, 4, -2, true, 0, 0},
    };
    scanner_plist& s = h_.scanner;
    ASSERT_EQ(equip_.GetController(), 4);  // "G4"
    ASSERT_TRUE(equip_.HasOptoXYScanner());
    s.optoxy_x_sensitivity()->set_value(40, 1, 0);
    s.optoxy_y_sensitivity()->set_value(30, 1, 0);
    s.optoxy_orthogonality()->set_value(1, kDegree, 0);
    s.optoxy_xsenscal_x()->set_value(0.5f, 1, 0);   // percent per micrometre of X
    s.optoxy_ysenscal_y()->set_value(0.25f, 1, 0);  // percent per micrometre of Y
    s.optoxy_orthocal_xy()->set_value(0.01f, 1, 0);
    static int reloads;
    SetScanSizeChanged([] { ++reloads; });
    CelerixMgr fastScan;
    for (const Case& c : cases) {
        s.optoxy_fitversion()->set_value(c.fitVersion);
        fastScan.SetActive(c.fastScanActive);
        CCelerixMgr = &fastScan;
        Offsets(c.xo, c.yo);
        reloads = 0;
        ScannerSensUpdate();
        EXPECT_EQ(reloads, 1) << c.name;
        EXPECT_NEAR(s.optoxy_x_sens_fitted()->get_value(1), 40 * (1 - 0.5 * c.x / 100), 1e-4)
            << c.name;
        EXPECT_NEAR(s.optoxy_y_sens_fitted()->get_value(1), 30 * (1 - 0.25 * c.y / 100), 1e-4)
            << c.name;
        EXPECT_NEAR(s.optoxy_orthog_fitted()->get_value(kDegree), 1 + 0.01 * c.x * c.y, 1e-4)
            << c.name;
    }
    CCelerixMgr = nullptr;
    SetScanSizeChanged(nullptr);
    // A scanner without the optical sensors keeps its fitted values.
    s.optoxy_scanner()->set_value(0);
    const float before = s.optoxy_x_sens_fitted()->get_value(1);
    s.optoxy_x_sensitivity()->set_value(50, 1, 0);
    ScannerSensUpdate();
    EXPECT_EQ(s.optoxy_x_sens_fitted()->get_value(1), before);
}

TEST_F(ScannerClosedLoop, OptoZEntriesChangeOnlyOnAnOptoZScanner) {
    scanner_plist& s = h_.scanner;
    s.z_cl_igain()->set_value(50, 1, 1);
    EXPECT_FLOAT_EQ(s.z_cl_igain()->get_value(1), 30);
    EXPECT_EQ(LastSayMessage::Text(), "Not closed Z. It should not be called");
    const char* line = "50";
    s.z_cl_igain()->ReadValue(line);
    EXPECT_FLOAT_EQ(s.z_cl_igain()->get_value(1), 50);
    s.optoz_scanner()->set_value(1);
    s.z_cl_igain()->set_value(60, 1, 1);
    EXPECT_FLOAT_EQ(s.z_cl_igain()->get_value(1), 60);
}

// The scan-angle correction is held in radians within 20 degrees either way.
TEST_F(ScannerClosedLoop, TheScanAngleCorrectionStaysWithinTwentyDegrees) {
    scanner_plist& s = h_.scanner;
    s.allow_rotation()->set_value(1);
    struct Case {
        float degrees;
        float kept;
    };
    for (const Case c : {Case{15, 15}, Case{30, 20}, Case{-30, -20}, Case{-19.5f, -19.5f}}) {
        s.optoxy_scan_angle_cor()->set_value(c.degrees, kDegree, 1);
        EXPECT_NEAR(s.optoxy_scan_angle_cor()->get_value(kDegree), c.kept, 1e-4) << c.degrees;
        EXPECT_NEAR(s.optoxy_scan_angle_cor()->get_value(31), c.kept * M_PI / 180, 1e-6)
            << c.degrees;
    }
}

// The closed-loop entries are the fast-scan gain list's classes. On an instrument with the
// optical closed-loop XY scanner they are the gains in force: each P gain follows its I gain at
// "OptoXY pgain/igain" (and back), and its maximum is the I gain's times that ratio.
TEST_F(ScannerClosedLoop, ClosedLoopGainsCoupleThroughTheRatio) {
    scanner_plist& s = h_.scanner;
    fast_scan_plist gains(&h_.set);
    gains.InitParms();
    h_.set.Place(&gains);
    EXPECT_NE(dynamic_cast<fast_scan::IntegralGainParm*>(s.closedloop_x_igain()), nullptr);
    EXPECT_NE(dynamic_cast<fast_scan::ProportionalGainParm*>(s.closedloop_y_pgain()), nullptr);
    EXPECT_STREQ(s.closedloop_x_pgain()->Label(), "X PGain");
    ASSERT_TRUE(gains.UsesScannerClosedLoopGains());
    EXPECT_EQ(gains.active_x_igain(), s.closedloop_x_igain());
    EXPECT_EQ(gains.active_y_pgain(), s.closedloop_y_pgain());
    EXPECT_EQ(gains.active_xy_threshold(), s.closedloop_xy_threshold());

    parm_float* xi = s.closedloop_x_igain();
    parm_float* xp = s.closedloop_x_pgain();
    EXPECT_FLOAT_EQ(xp->Max(), 64);  // 128 x 0.5
    xp->set_value(100, 1, 1);
    EXPECT_FLOAT_EQ(xp->get_value(1), 64);
    xi->set_value(20, 1, 1);
    EXPECT_FLOAT_EQ(xp->get_value(1), 10);
    xp->set_value(12, 1, 1);
    EXPECT_FLOAT_EQ(xi->get_value(1), 24);
    // A P gain within the resolution of its target stays.
    xp->SetValueRaw(12.02f);
    xi->set_value(24, 1, 1);
    EXPECT_FLOAT_EQ(xp->get_value(1), 12.02f);

    // A new ratio sets the X and then the Y integral gain again: both P gains follow it.
    s.closedloop_y_igain()->set_value(40, 1, 1);
    s.optoxy_pgain_igain()->set_value(0.25f, 1, 1);
    EXPECT_FLOAT_EQ(xp->get_value(1), 6);
    EXPECT_FLOAT_EQ(s.closedloop_y_pgain()->get_value(1), 10);
    EXPECT_FLOAT_EQ(xp->Max(), 32);

    // Without the gain list only the ratio changes; the gains stay uncoupled.
    HeaderSet bare;
    bare.scanner.closedloop_x_igain()->set_value(20, 1, 1);
    const float p = bare.scanner.closedloop_x_pgain()->get_value(1);
    bare.scanner.optoxy_pgain_igain()->set_value(0.1f, 1, 1);
    EXPECT_FLOAT_EQ(bare.scanner.closedloop_x_pgain()->get_value(1), p);
    EXPECT_FLOAT_EQ(bare.scanner.closedloop_x_pgain()->Max(), 128);
}

// Without the optical closed-loop scanner the gain list's own gains are in force, uncoupled.
TEST_F(ScannerClosedLoop, WithoutTheOpticalScannerTheListsOwnGainsAreInForce) {
    fast_scan_plist gains(&h_.set);
    gains.InitParms();
    h_.set.Place(&gains);
    equip_.controller()->set_value(2);
    ASSERT_FALSE(equip_.HasOptoXYScanner());
    EXPECT_FALSE(gains.UsesScannerClosedLoopGains());
    EXPECT_EQ(gains.active_x_igain(), gains.x_igain());
    EXPECT_FLOAT_EQ(gains.x_pgain()->Max(), 128);
    gains.x_igain()->set_value(20, 1, 1);
    EXPECT_FLOAT_EQ(gains.x_pgain()->get_value(1), 6);
    EXPECT_FLOAT_EQ(h_.scanner.closedloop_x_pgain()->Max(), 128);
}

TEST_F(ScannerClosedLoop, AnOpenXYLoopUsesTheOrdinaryEntries) {
    h_.scan.xy_closed_loop()->SetLong(0);
    EXPECT_FALSE(h_.scanner.IsOptoXY());
    EXPECT_EQ(h_.scanner.CurrentXFastSens(), h_.scanner.x_sensitivity());
}

// ---- rows ----

TEST(ScannerRows, EveryKeyInRowOrderAndEveryAccessorByTheRule) {
    scanner_plist list;
    list.InitParms();
    list.SetAllSet(true);
    const std::vector<std::string> keys = Keys(list.TextForm());
    ASSERT_EQ(keys.size(), scanner_plist::Rows().size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string key = scanner_plist::Rows()[i].key;
        key = key.substr(0, key.find(':'));
        EXPECT_EQ(keys[i], key) << i;
    }
    ASSERT_EQ(scanner_plist::Accessors().size(), scanner_plist::Rows().size());
    for (std::size_t i = 0; i < scanner_plist::Rows().size(); ++i) {
        const plrows::Row& row = scanner_plist::Rows()[i];
        EXPECT_EQ(scanner_plist::Accessors()[i].tag, row.tag);
        EXPECT_EQ(scanner_plist::Accessors()[i].name, plrows::AccessorName(row.key)) << row.key;
    }
}

// The fast-scan gain list: 38 entries written in insertion order (the closed-loop gains last),
// accessors named by the labels, the factory's list for kind 80, and limits and resolution.
TEST(FastScanList, RowsOrderFactoryAndLimits) {
    std::unique_ptr<parmlist> made(MakeListOfKind(80, nullptr, nullptr));
    auto* list = dynamic_cast<fast_scan_plist*>(made.get());
    ASSERT_NE(list, nullptr);
    list->InitParms();
    EXPECT_EQ(list->ItemCount(), fast_scan_plist::kEntryCount);
    list->SetAllSet(true);
    const std::vector<std::string> keys = Keys(list->TextForm());
    ASSERT_EQ(keys.size(), 38u);
    EXPECT_EQ(keys.front(), "Phase Shift");
    EXPECT_EQ(keys[9], "Spare IGain");
    EXPECT_EQ(keys[32], "Check for active tip");
    EXPECT_EQ(keys[33], "XY Threshold");
    EXPECT_EQ(keys.back(), "Y PGain");
    for (const auto& a : fast_scan_plist::Accessors()) {
        parm* p = list->search(a.tag, true);
        EXPECT_EQ(plrows::AccessorName(p->Label()), a.name) << std::hex << a.tag;
    }
    list->phase_shift()->set_value(600, 1, 1);
    EXPECT_EQ(list->phase_shift()->get_value(1), 508);
    list->high_pass_filter()->set_value(0, 1, 1);
    EXPECT_EQ(list->high_pass_filter()->get_value(1), 1);
    list->fast_integral_gain()->set_value(1.01f, 1, 1);
    EXPECT_FLOAT_EQ(list->fast_integral_gain()->get_value(1), 1.0f);
    EXPECT_EQ(list->determine_contact_gain()->get_value(), 1);
    EXPECT_EQ(list->closed_loop()->get_value(), 0);
}

TEST(ScannerRows, TheFactoryMakesScannerListsForBothKinds) {
    for (std::int32_t kind : {73, 74}) {
        std::unique_ptr<parmlist> list(MakeListOfKind(kind, nullptr, nullptr));
        ASSERT_NE(dynamic_cast<scanner_plist*>(list.get()), nullptr) << kind;
        EXPECT_EQ(list->Kind(), 73);
    }
}

// A scanner file with every entry set, read and written byte for byte.
TEST(ScannerGolden, AFileWithEveryEntryReadsAndWritesTheSameBytes) {
    const std::string golden = ReadAll(std::string(PLISTS_GOLDEN_DIR) + "scanner_full.scn");
    ASSERT_FALSE(golden.empty());
    scanner_plist list;
    list.InitParms();
    const char* cursor = golden.c_str();
    ASSERT_EQ(list.ReadText(cursor, golden.c_str(), golden.c_str() + golden.size() + 1), 0);
    EXPECT_EQ(list.TextForm(), golden);
    EXPECT_EQ(Keys(golden).size(), 123u);
}

// ---- robustness ----

TEST(ScannerReaders, SurviveTruncatedOversizedAndRandomTexts) {
    std::vector<std::string> texts = {"",
                                      "(",
                                      "80 (",
                                      "80 (1",
                                      "80 (1 2",
                                      "80 (1 2) (",
                                      "nan (nan nan) (inf inf) (1e39 -1e39)",
                                      "80 " + std::string(5000, '('),
                                      "80 " + std::string(300, ' ') + "(1 2)",
                                      std::string(4000, '9')};
    std::mt19937 random(20240627);
    for (int i = 0; i < 300; ++i) {
        std::string t(random() % 300, ' ');
        for (char& c : t) c = static_cast<char>(1 + random() % 255);
        texts.push_back(t);
    }
    HeaderSet h;
    h.ScanSize(7);
    for (const std::string& text : texts) {
        for (std::int32_t tag : {0x6035, 0x6042, 0x6043, 0x6002, 0x6030}) {
            parm* p = h.scanner.search(tag, true);
            const char* cursor = text.c_str();
            p->ReadValue(cursor);
            EXPECT_LE(cursor, text.c_str() + text.size()) << std::hex << tag;
            std::vector<char> out(4096);
            char* o = out.data();
            p->WriteValue(o, out.data() + out.size());
            EXPECT_LT(o, out.data() + out.size());
        }
        GainTableParm* gain = h.scanner.point_gain();
        EXPECT_LE(gain->PointCount(), GainTableParm::kMaxPoints);
        EXPECT_FALSE(std::isnan(gain->get_value(1))) << text;
    }
}
