// The scan set-up over the virtual instrument: the words of the set-up command for a table of
// scans, the driver wait, the tip velocity, the extents and the hooks that must not touch the
// controller while the tip is withdrawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <fstream>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadiparm.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/equipplist.h"
#include "PC/params/profiles.h"
#include "PC/params/scanstate.h"
#include "PC/datafiles/captureset.h"
#include "PC/params/listset.h"
#include "PC/plists/imagelist.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scan/scanparm.h"
#include "PC/plists/scanner.h"
#include "PC/plists/scannerxy.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/rtscreen.h"
#include "PC/hardware/dadiio.h"
#include "PC/realtime/scannersens.h"
#include "PC/realtime/scansetup.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"
#include "sim/controller/simcontroller.h"

namespace {

using namespace scanparm;
namespace sx = scanner_xy;

class ScanSetup : public ::testing::Test {
public:
    void SetUp() override {
        platform::SetTimeScale(10000);  // ramps run on the controller's clock
        DspScanReset();                 // no scan speeds from an earlier test
        sim_ = sim::InstallSimController();
        DspLoSetDriver(sim_);
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        sim_->SetRegisterWord(518, 200 << 8);  // 20 us sample period, in 0.1 us
        savedEquip_ = Pequip;
        equip_.InitParms();
        Pequip = &equip_;
        DadiSelection s;
        s.controller = 2;
        s.microscope = 2;
        SetActiveDadiFiles(BuildDadiFileList(s).c_str());
        DadiLoad();
        ASSERT_EQ(dadi_mgr.ErrorText() ? dadi_mgr.ErrorText() : "", std::string());
        scanner_.InitParms();
        SetCurrentScannerList(&scanner_);
        scan_.InitParmsRealtime();
        SetCurrentScanList(&scan_);
        InstallScanSetup();
        Defaults();
    }
    void Defaults() {
        Scanner(sx::kXRound, 0);
        scan_.rotate_ang()->SetValueRaw(0);
        scan_.aspect_ratio()->SetIndexRaw(0);
        Interleave(softInterleaveOffMode);
        scan_.bidirectional_scan()->set_value(0);
        Samples(512, 512);
        Size(100);  // 50 V on the default 2 nm/V
        Rate(1);
        SetEngageState(EngageState::engaged);
    }
    void TearDown() override {
        platform::SetTimeScale(1);
        SetEngageState(EngageState::withdrawn);
        SetScanSizeChanged(nullptr);
        SetScanSetupServices({});
        SetCurrentScanList(nullptr);
        SetCurrentScannerList(nullptr);
        dadi_mgr.Reset();
        SetActiveDadiFiles(nullptr);
        Pequip = savedEquip_;
        if (DspLoIsOpen()) DspLoClose();
        platform::RunQueuedCalls();
        DspLoSetDriver(nullptr);
    }

    void Scanner(std::int32_t tag, double value) {
        parm* p = scanner_.search(tag, true);
        if (auto* f = dynamic_cast<parm_float*>(p))
            f->SetValueRaw(static_cast<float>(value));
        else
            dynamic_cast<parm_select*>(p)->set_value(static_cast<std::int32_t>(value));
    }
    void Samples(std::int32_t samples, std::int32_t lines) {
        scan_.samps_line()->SetValueRaw(samples);
        scan_.lines()->SetValueRaw(lines);
    }
    void Size(float nm) { scan_.scan_size()->SetValueRaw(nm); }
    void Rate(float hertz) { scan_.scan_rate()->SetValueRaw(hertz); }

    // The last set-up command's words {samples, ticks, lines, turnaround, groups...}.
    std::vector<std::uint32_t> SetupWords() {
        std::vector<std::uint32_t> words;
        for (const auto& c : sim_->Commands())
            if (c.number == 0) words = c.words;
        return words;
    }

    // Picks a member of the configuration's interleave list.
    void Interleave(int soft) {
        auto* list = dynamic_cast<DadiParmSelect*>(scan_.search(0x100010D1, true));
        ASSERT_NE(list, nullptr);
        list->set_value(DadiGetElt(soft)->SerialNo());
        DadiUpdateModes();
    }

    std::shared_ptr<sim::SimController> sim_;
    equip_plist equip_;
    equip_plist* savedEquip_ = nullptr;
    scanner_plist scanner_;
    dadi_scan_plist scan_;
};

std::int32_t Q23(double x) { return static_cast<std::int32_t>(std::trunc(x * 8388608.0)); }
std::int32_t Signed24(std::uint32_t w) {
    return (w & 0x800000) ? static_cast<std::int32_t>(w) - 0x1000000 : static_cast<std::int32_t>(w);
}

}  // namespace

TEST_F(ScanSetup, RotationWithRoundingSharesTheFastAxisByTheRoundingFactor) {
    // 30 degrees, "X round" 0.25: R = 1.5 / 1.75. On a linear scanner the fast X share is
    // cos 30 / (cos 30 / R + sin 30) and the controller gets it divided by R.
    Scanner(sx::kXRound, 0.25);
    Scanner(sx::kAllowRotation, 1);
    scan_.rotate_ang()->SetValueRaw(static_cast<float>(std::numbers::pi / 6));
    LoadScanSetup();
    const std::vector<std::uint32_t> w = SetupWords();
    ASSERT_GE(w.size(), 20u);
    const double R = 1.5 / 1.75, c = std::cos(std::numbers::pi / 6), s = 0.5;
    const double fx = c / (c / R + s), sxs = s / (c / R + s);
    const ScanSetupValues v = ComputeScanSetup();
    EXPECT_DOUBLE_EQ(v.round, 0.25);
    EXPECT_NEAR(std::fabs(v.xFastShare), fx / R, 1e-6);
    EXPECT_NEAR(std::fabs(v.groups[0].amplitude), fx, 1e-6);
    EXPECT_NEAR(std::fabs(v.groups[1].amplitude), sxs, 1e-6);
    // The set-up command carries them as Q23 words: group 0's share is word 3.
    EXPECT_NEAR(std::abs(Signed24(w[3])), Q23(fx), 1);
}

TEST_F(ScanSetup, SetupWordGoldens) {
    // The command's head as sent: 0, samples, ticks, lines; per group (XF, XS, YF, YS) the share
    // and the three shaping words of its magnitude and corner; the turnaround points (n); and
    // its last word, Y disable. Shares are Q23: fast X at 30 degrees with R = 6/7 is
    // cos 30 / (cos 30 / R + sin 30) = 0.5734.
    struct Case {
        const char* what;
        void (*arrange)(ScanSetup&);
        std::vector<std::uint32_t> words;
    };
    const Case cases[] = {
        {"rotation 30 deg, X round 0.25",
         [](ScanSetup& t) {
             t.Scanner(sx::kXRound, 0.25);
             t.Scanner(sx::kAllowRotation, 1);
             t.scan_.rotate_ang()->SetValueRaw(static_cast<float>(std::numbers::pi / 6));
         },
         {512,      15,    512, 4809934, 32768,   0,     8372239, 2777017, 32768, 0, 8372239,
          13883313, 32768, 0,   8372239, 5012387, 32768, 0,       8372239, 170,   1}},
        {"aspect 4:1, loop off",
         [](ScanSetup& t) { t.scan_.aspect_ratio()->SetIndexRaw(2); },
         {512, 20,    128, 8388607, 32768,   0,      8372239, 0,       131072, 0, 8323327,
          0,   32768, 0,   8372239, 8388607, 131072, 0,       8323327, 0,      1}},
        {"interleave and bidirectional, 200 lines",
         [](ScanSetup& t) {
             t.Interleave(softInterleaveMode);
             t.scan_.bidirectional_scan()->set_value(1);
             t.Samples(512, 200);
         },
         {512, 20,    200, 8388607, 32768,   0,     8372239, 0,       83886, 0, 8346769,
          0,   32768, 0,   8372239, 8388607, 83886, 0,       8346769, 0,     1}},
        {"scan size 0",
         [](ScanSetup& t) { t.Size(0); },
         {512, 20,    512, 0,       32768, 0,     8372239, 0,       32768, 0, 8372239,
          0,   32768, 0,   8372239, 0,     32768, 0,       8372239, 0,     1}},
    };
    for (const Case& c : cases) {
        Defaults();
        c.arrange(*this);
        sim_->ClearRecords();
        LoadScanSetup();
        std::vector<std::uint32_t> w = SetupWords();
        ASSERT_GE(w.size(), 21u) << c.what;
        const std::uint32_t last = w.back();
        w.resize(20);
        w.push_back(last);
        EXPECT_EQ(w, c.words) << c.what;
    }
}

TEST_F(ScanSetup, InterleaveDoublesAndBidirectionalHalvesTheLines) {
    const struct {
        bool interleave, bidirectional;
        std::int32_t lines, loaded;
    } cases[] = {{true, false, 256, 512},
                 {true, true, 256, 256},
                 {false, true, 255, 127},
                 {false, false, 200, 200},
                 {true, true, 200, 200}};
    for (const auto& c : cases) {
        Interleave(c.interleave ? softInterleaveMode : softInterleaveOffMode);
        scan_.bidirectional_scan()->set_value(c.bidirectional ? 1 : 0);
        Samples(512, c.lines);
        EXPECT_EQ(ComputeScanSetup().lines, c.loaded)
            << c.interleave << c.bidirectional << " " << c.lines;
    }
}

TEST_F(ScanSetup, TheAspectRatioShortensTheSlowAxisOnlyWithTheLoopOpen) {
    const float square = YScanExtent();
    scan_.aspect_ratio()->SetIndexRaw(2);
    EXPECT_NEAR(YScanExtent(), square / 4, 1);
    EXPECT_NEAR(XScanExtent(), square, 1);
}

TEST_F(ScanSetup, AnExtentBeyondTheRegisterIsHeldAt65535) {
    Size(1e9f);
    EXPECT_EQ(XScanExtent(), 65535.0f);
    EXPECT_EQ(YScanExtent(), 65535.0f);
    sim_->ClearRecords();
    ReloadOpenLoopScan();
    EXPECT_EQ(sim_->RegisterWord(530) >> 8, 65535u);
    EXPECT_EQ(sim_->RegisterWord(531) >> 8, 65535u);
}

TEST_F(ScanSetup, DriverWaitFollowsTheMinimumScanRate) {
    const struct {
        float minimum;
        std::uint32_t ms;
    } cases[] = {{0.5f, 30000}, {0.1f, 30000}, {0.09f, 600000}, {0.05f, 600000}};
    for (const auto& c : cases) {
        scan_.minimum_scan_rate()->SetValueRaw(c.minimum);
        LoadScanSetup();
        EXPECT_EQ(sim_->Timeout(), c.ms) << c.minimum;
    }
}

TEST_F(ScanSetup, ASizeChangeStoresTheTipVelocity) {
    Size(8000);
    Rate(1.5f);
    ScanSizeChanged();
    EXPECT_FLOAT_EQ(scan_.tip_velocity()->get_value(uMicronPerSecond), 24);
    // And back: 20 um/s over 10 um is 1 Hz (as the list stores it, in whole sample periods); a
    // zero size takes the fastest rate.
    Size(10000);
    scan_.tip_velocity()->SetValueRaw(20);
    TipVelocityChanged();
    const float got = scan_.scan_rate()->get_value(uHertz);
    scan_.scan_rate()->set_value(1.0f, uHertz, 1);
    EXPECT_EQ(got, scan_.scan_rate()->get_value(uHertz));
    Size(0);
    TipVelocityChanged();
    EXPECT_FLOAT_EQ(scan_.scan_rate()->get_value(uHertz), scan_.scan_rate()->Max());
}

TEST_F(ScanSetup, WithdrawnChangesSendNothing) {
    SetEngageState(EngageState::withdrawn);
    scan_.x_offset()->SetValueRaw(500);
    sim_->ClearRecords();
    ScanOffsetChanged();
    UpdateScanHardware();
    ScanSizeChanged();
    ScanLinesChanged();
    EXPECT_TRUE(sim_->Requests().empty());
}

TEST_F(ScanSetup, AnOffsetChangeWhileEngagedMovesOnlyTheGeometry) {
    scan_.x_offset()->SetValueRaw(500);
    sim_->ClearRecords();
    ScanOffsetChanged();
    bool setup = false, halted = false, started = false;
    for (const auto& c : sim_->Commands()) {
        setup |= c.number == 0;
        halted |= c.number == 5;
        started |= c.number == 9;
    }
    EXPECT_FALSE(setup);
    EXPECT_TRUE(halted);
    EXPECT_TRUE(started);
    EXPECT_NE(sim_->RegisterWord(528), 0u);
}

TEST_F(ScanSetup, InterleaveSetupSendsTheLiftModeAndRate) {
    // {interleave on}, then {mode, heights x 256, rate x 256, retrace flag}. ("Retrace lift" has
    // a test of its own below.)
    const struct {
        int mode;
        std::uint32_t on, lift, retrace;
    } cases[] = {{softInterleaveOffMode, 0, 0, 0},
                 {softInterleaveMode, 1, 0, 0},
                 {softHoverMode, 1, 1, 0},
                 {softLinearMode, 1, 2, 0}};
    scan_.lift_rate()->SetValueRaw(2.5f);
    for (const auto& c : cases) {
        Interleave(c.mode);
        sim_->ClearRecords();
        ApplyInterleaveSetup();
        std::vector<std::uint32_t> interleave, lift;
        for (const auto& cmd : sim_->Commands()) {
            if (cmd.number == 29) interleave = cmd.words;
            if (cmd.number == 24) lift = cmd.words;
        }
        EXPECT_EQ(interleave, std::vector<std::uint32_t>{c.on}) << c.mode;
        ASSERT_EQ(lift.size(), 5u) << c.mode;
        EXPECT_EQ(lift[0], c.lift) << c.mode;
        EXPECT_EQ(lift[3], 640u) << c.mode;  // "Lift rate" 2.5 x 256
        EXPECT_EQ(lift[4], c.retrace) << c.mode;
    }
}

TEST_F(ScanSetup, NoZCouplingLoadsAZeroRatio) {
    Scanner(0x6012, 0);
    Scanner(0x6013, 5);
    sim_->ClearRecords();
    ApplyZCoupling();
    std::vector<std::uint32_t> ratios;
    for (const auto& cmd : sim_->Commands())
        if (cmd.number == 46) ratios = cmd.words;
    ASSERT_EQ(ratios.size(), 2u);
    EXPECT_EQ(ratios[0], 0u);
}

namespace {

// A live screen that holds a Z average for the Z limit and records its data restarts.
class ZScreen : public rtScreen {
public:
    double pending = 0;
    std::vector<int> codes;
    void StartData(int code) override { codes.push_back(code); }
    double PendingZValue() override { return pending; }
};

// The controller's transcript without its times, one line each.
std::string Untimed(const sim::SimController& controller) {
    std::string text;
    for (const sim::SimTranscriptEntry& e : controller.Transcript()) {
        const std::string line = sim::SimTranscriptLine(e);
        const std::size_t time = line.find_first_not_of(' ');
        text += line.substr(line.find(' ', time) + 1) + "\n";
    }
    return text;
}

// Compares a text with a golden file of tests/golden; QUILL_UPDATE_GOLDEN=1 writes the golden.
void ExpectGoldenText(const std::string& name, const std::string& text) {
    const std::string path = std::string(SCAN_GOLDEN_DIR) + name;
    const char* update = std::getenv("QUILL_UPDATE_GOLDEN");
    if (update != nullptr && *update == '1') {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << name << " is missing (QUILL_UPDATE_GOLDEN=1 writes it)";
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(text, golden.str()) << name;
}

}  // namespace

TEST_F(ScanSetup, ApplyZLimitGoldens) {
    // Withdrawn only the Zlimit element's range follows the scanner; engaged the scan halts, the
    // Z limit drops to a narrower scanner range, Z is re-centred on the screen's Z average and
    // the interleave set-up reloads the scan.
    struct Case {
        const char* golden;
        bool engaged;
        double zMin, zMax;    // V
        double zLimitBefore;  // V
        bool screen;
        double pendingZ;
        double zLimitAfter;  // V
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"zlimit_engaged_full_range.txt", true, -220, 220, 440, false, 0, 440, {}},
        {"zlimit_engaged_narrow_range.txt", true, -100, 100, 440, false, 0, 200, {}},
        {"zlimit_engaged_z_average.txt", true, -220, 220, 220, true, 100, 220, {2, 3}},
        // Last: the element's new maximum holds the limit at the range from here on.
        {"zlimit_withdrawn.txt", false, -100, 100, 440, true, 100, 200, {}},
    };
    DadiIO* z = dynamic_cast<DadiIO*>(DadiGetElt(softZlimit));
    ASSERT_NE(z, nullptr);
    ASSERT_NE(z->BoundParm(), nullptr);
    for (const Case& c : cases) {
        SetEngageState(c.engaged ? EngageState::engaged : EngageState::withdrawn);
        Scanner(sx::kZMin, c.zMin);
        Scanner(sx::kZMax, c.zMax);
        z->BoundParm()->set_value(static_cast<float>(c.zLimitBefore), 1, 1);
        sim_->SetRegisterWord(534, 0x800000);  // half the Z range, centred
        sim_->SetRegisterWord(533, 0);
        ZScreen screen;
        screen.pending = c.pendingZ;
        SetRtScreen(c.screen ? &screen : nullptr);
        sim_->ClearRecords();
        ApplyZLimit();
        SetRtScreen(nullptr);
        ExpectGoldenText(c.golden, Untimed(*sim_));
        EXPECT_NEAR(z->BoundParm()->get_value(1), c.zLimitAfter, 1e-3) << c.golden;
        EXPECT_EQ(screen.codes, c.codes) << c.golden;
    }
    SetEngageState(EngageState::engaged);
}

TEST_F(ScanSetup, RetraceLiftLiftsTheRetraceOfEveryLine) {
    // "Retrace lift" lifts the tip on each line's retrace instead of adding interleave lines:
    // the controller gets interleave on with the retrace flag, lift mode 1 whatever the other
    // modes say, and the lines as they are; the channels scanning the retrace read retrace.
    // The mode holds only with the linearisation off, which needs the live lists in place.
    ListSet set;
    set.Place(&scan_);
    dadi_image_plist lists[3] = {{nullptr, 35}, {nullptr, 35}, {nullptr, 35}};
    const std::int32_t scanLines[3] = {0, 1, 1};
    const std::int32_t before[3] = {1, 0, 1};
    for (int i = 0; i < 3; ++i) {
        lists[i].InitParms();
        set.Place(&lists[i]);
        dynamic_cast<parm_select*>(lists[i].search(0x2012, true))->set_value(scanLines[i]);
        dynamic_cast<parm_select*>(lists[i].search(0x2013, true))->set_value(before[i]);
    }
    SetCaptureSet(&set);
    ZScreen screen;
    SetRtScreen(&screen);
    scan_.lift_rate()->SetValueRaw(2.5f);
    Interleave(softRetHoverMode);
    ASSERT_TRUE(DadiGetElt(softRetHoverMode)->IsSelected());
    EXPECT_EQ(ComputeScanSetup().lines, 512);  // not doubled as with interleave

    sim_->ClearRecords();
    ApplyInterleaveSetup();
    std::vector<std::string> sent;
    for (const auto& c : sim_->Commands()) {
        std::string line = std::to_string(c.number);
        if (c.number == 0 && c.words.size() >= 3)  // the set-up: samples and lines
            line += " " + std::to_string(c.words[0]) + " " + std::to_string(c.words[2]);
        else if (c.number == 24 || c.number == 29)
            for (std::uint32_t w : c.words) line += " " + std::to_string(w);
        if (c.number == 0 || c.number == 5 || c.number == 24 || c.number == 29)
            sent.push_back(line);
    }
    // Halt, interleave on, lift {mode 1, heights, rate 2.5 x 256, retrace}, then the engaged
    // scan's reload: halt, the set-up of 512 x 512, the geometry's halt.
    EXPECT_EQ(sent,
              (std::vector<std::string>{"5", "29 1", "24 1 0 0 640 1", "5", "0 512 512", "5"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lists[i].search(0x2013, true)->AsLong(), scanLines[i] == 0 ? 0 : 1)
            << "list " << i;
    EXPECT_EQ(screen.codes, std::vector<int>{2});

    SetRtScreen(nullptr);
    SetCaptureSet(nullptr);
}
