// The rate family of the scan list as a header set holds it: the scan rate quantised to whole
// sample periods and its stepping, periods per point, the motor step size, the capture
// separations and capture number against the capture drive's free space, and the old lists'
// sample period, Z range, gains and setpoints with their units.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PC/datafiles/diskfreeunits.h"
#include "PC/params/equipplist.h"
#include "PC/params/forcelist.h"
#include "PC/plists/force.h"
#include "PC/params/hwlimits.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/plists/scanner.h"
#include "PC/params/listfiles.h"
#include "PC/params/parm.h"
#include "PC/plists/scannerxy.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/microscope.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/toolkit/gui.h"
#include "System/fatal.h"
#include "System/heap.h"

namespace {

constexpr int kHz = 42;
constexpr int kMicroSecond = 33;
constexpr int kNm = 6;
constexpr int kMicron = 5;
constexpr int kNanoAmp = 14;
constexpr int kPicoAmp = 13;
constexpr int kVolt = 22;
constexpr int kMilliVolt = 23;
constexpr int kVoltPerLsb = 39;

// A data-file header set read from list blocks, with its scan list of the given kind.
class HeaderSet : public ::testing::Test {
protected:
    void SetUp() override {
        // Header sets of older files hold the microscope list.
        InstallMicroscopeKind();
        Pscan = nullptr;
        SetCurrentScannerList(nullptr);
        SetCurrentForceList(nullptr);
        savedEquip_ = Pequip;
        Pequip = nullptr;
    }
    void TearDown() override {
        Pequip = savedEquip_;
        SetCurrentForceList(nullptr);
        SetDiskFreeBytesSource(nullptr);
    }

    void Read(const char* scanKind, const std::string& others = kAllOthers) {
        const std::string text =
            "\\*File list\r\n\\Version: 0x05310001\r\n\\Data length: 40960\r\n"
            "\\*" +
            std::string(scanKind) + "\r\n" + others + "\\*File list end\r\n\x1a";
        buffer_.assign(kDataFileHeaderSize, '\0');
        std::copy(text.begin(), text.end(), buffer_.begin());
        char* cursor = buffer_.data();
        set_ = ReadFileHeader(h_.get(), cursor, buffer_.data(), buffer_.data() + buffer_.size());
        ASSERT_NE(set_, nullptr);
        scan_ = dynamic_cast<dadi_scan_plist*>(set_->ListOfCategory(6));
        ASSERT_NE(scan_, nullptr);
        scanner_ = dynamic_cast<scanner_plist*>(set_->ListOfCategory(5));
        equip_ = dynamic_cast<equip_plist*>(set_->ListOfCategory(4));
        controller_ = set_->ListOfCategory(3);
    }

    // The parameter under the tag, of the class the old-list builder makes; added where the list
    // does not hold it (a current list).
    template <class P>
    P* Add(std::int32_t tag) {
        if (parm* held = scan_->search(tag, false)) {
            auto* p = dynamic_cast<P*>(held);
            EXPECT_NE(p, nullptr) << std::hex << tag;
            return p;
        }
        auto* p = new (Near(scan_)) P(scan_);
        scan_->pi_insert(tag, p, false);
        return p;
    }

    // The scan list's sample clock at a sample period in microseconds.
    void Clock(float microseconds, std::int32_t samples) {
        Add<sample_period_scan>(0x10002000)->set_value(microseconds, kMicroSecond, 1);
        scan_->samps_line()->SetValueRaw(samples);
    }

    static inline const std::string kAllOthers =
        "\\*Controller list\r\n\\*Equipment list\r\n\\*Microscope list\r\n";

    std::unique_ptr<heap> h_{new heap("rate test", heap::Growable)};
    std::vector<char> buffer_;
    ListSet* set_ = nullptr;
    dadi_scan_plist* scan_ = nullptr;
    scanner_plist* scanner_ = nullptr;
    equip_plist* equip_ = nullptr;
    parmlist* controller_ = nullptr;
    equip_plist* savedEquip_ = nullptr;
};

std::string FatalText(const std::function<void()>& call) {
    try {
        call();
    } catch (const SysAbortError& e) {
        return e.what();
    }
    return "no report";
}

// ---- scan rate

using ScanRate = HeaderSet;

TEST_F(ScanRate, RequestsAreQuantisedToWholeSamplePeriodsPerPoint) {
    Read("Dadi scan list");
    const struct {
        float period;
        std::int32_t samples;
        float round;
        float request;
        float stored;
    } cases[] = {
        {200, 512, 0, 1, 0.9766f},      // 5 periods per point
        {200, 512, 0, 2, 2.441f},       // 2
        {200, 512, 0, 4.883f, 4.883f},  // 1: the maximum
        {200, 512, 0, 10, 4.883f},      // 0 periods: limited to the maximum
        {200, 512, 0, 0.5f, 0.4883f},   // 10
        {160, 256, 0, 5, 6.1035f},      // 2
        {160, 256, 0, 20, 12.207f},     // 1
        {160, 256, 0, 30, 12.207f},     // 0
        {200, 512, 0.2f, 1, 0.9766f},   // the rounding stretches the trace: 4 periods
        {200, 512, 0.2f, 10, 3.906f},   // the maximum shrinks with it
    };
    auto* period = Add<sample_period_scan>(0x10002000);
    for (const auto& c : cases) {
        period->set_value(c.period, kMicroSecond, 1);
        scan_->samps_line()->SetValueRaw(c.samples);
        scanner_->search(scanner_xy::kXRound, true)->SetFloat(c.round);
        scan_->scan_rate()->set_value(c.request, kHz, 1);
        EXPECT_NEAR(scan_->scan_rate()->get_value(kHz), c.stored, c.stored * 2e-4)
            << c.period << " us, " << c.samples << " samples, round " << c.round << ": "
            << c.request << " Hz";
    }
}

TEST_F(ScanRate, MaximumAndMinimumFollowTheClockAndTheMinimumScanRate) {
    Read("Dadi scan list");
    Clock(200, 512);
    scan_rate_scan* rate = scan_->scan_rate();
    EXPECT_NEAR(rate->Max(), 4.883f, 1e-3f);
    rate->set_value(0.01f, kHz, 1);
    EXPECT_FLOAT_EQ(rate->get_value(1), 0.1f) << "below the minimum scan rate";
    scan_->minimum_scan_rate()->set_value(0.5f, 1, 1);
    rate->set_value(0.2f, 2, 1);
    EXPECT_FLOAT_EQ(rate->get_value(2), 0.5f);
    // Without clamping a request of no whole period still stores the fastest rate, never an
    // unbounded one.
    rate->set_value(1000, 1, 0);
    EXPECT_NEAR(rate->StoredValue(), 4.883f, 1e-3f);
}

TEST_F(ScanRate, WithoutASampleClockTheRateIsNotQuantised) {
    Read("Dadi scan list");
    scan_rate_scan* rate = scan_->scan_rate();
    EXPECT_FLOAT_EQ(rate->Max(), 10000) << "the field's own limit";
    rate->set_value(3.3f, kHz, 1);
    EXPECT_FLOAT_EQ(rate->get_value(kHz), 3.3f);
    EXPECT_EQ(rate->PeriodsPerPoint(), 1);
    // A clock of zero length counts nothing either.
    Clock(200, 0);
    EXPECT_FLOAT_EQ(rate->Max(), 10000);
    EXPECT_EQ(rate->PeriodsPerPoint(), 1);
}

TEST_F(ScanRate, SteppingMovesToTheNextWholeNumberOfPeriods) {
    Read("Dadi scan list");
    Clock(200, 512);
    scan_rate_scan* rate = scan_->scan_rate();
    const struct {
        float from;
        std::int32_t steps;
        float to;
    } cases[] = {
        {1, 1, 1.2207f},      // 5 periods to 4
        {1, -1, 0.8138f},     // 5 to 6
        {2, 1, 4.883f},       // 2 to 1
        {5, 1, 4.883f},       // at the maximum it stays there
        {5, -1, 2.441f},      // 1 to 2
        {0.2f, 30, 3.5501f},  // many steps at once go further than one period
    };
    for (const auto& c : cases) {
        rate->set_value(c.from, kHz, 1);
        rate->SetTemporary(false);
        rate->TempStep(c.steps);
        EXPECT_TRUE(rate->IsTemporary());
        EXPECT_NEAR(rate->TempValue(), c.to, c.to * 2e-4) << c.from << " Hz, " << c.steps;
    }
    // The current scan list's minimum bounds stepping down.
    scan_->minimum_scan_rate()->set_value(0.5f, 1, 1);
    rate->set_value(0.5f, kHz, 1);
    rate->SetTemporary(false);
    rate->TempStep(-3);
    EXPECT_FLOAT_EQ(rate->TempValue(), 0.5f);
    rate->Accept(nullptr);
    EXPECT_FLOAT_EQ(rate->get_value(1), 0.5f);
}

TEST_F(ScanRate, PeriodsPerPoint) {
    Read("Dadi scan list");
    Clock(200, 512);
    scan_rate_scan* rate = scan_->scan_rate();
    const struct {
        float rate;
        std::int32_t periods;
    } cases[] = {{0.9766f, 5}, {2.441f, 2}, {4.883f, 1}, {0.4883f, 10}, {0.1f, 49}};
    for (const auto& c : cases) {
        rate->SetValueRaw(c.rate);
        EXPECT_EQ(rate->PeriodsPerPoint(), c.periods) << c.rate << " Hz";
    }
    // A zero rate counts at the slowest rate the list allows, not at an unbounded one.
    rate->SetValueRaw(0);
    EXPECT_EQ(rate->PeriodsPerPoint(), 49);
    // Force volume: a point spans the force curve's samples.
    dadi_force_plist force;
    force.InitParms();
    force.samples_line()->SetValueRaw(256);
    SetCurrentForceList(&force);
    rate->SetValueRaw(0.9766f);
    EXPECT_EQ(rate->PeriodsPerPoint(), 5) << "only in force volume";
    scan_->operating_mode()->set_value(opModeForceVolume);
    EXPECT_EQ(rate->PeriodsPerPoint(), 10);
    SetCurrentForceList(nullptr);
    EXPECT_EQ(rate->PeriodsPerPoint(), 5) << "no force list: the image's samples";
}

TEST_F(ScanRate, AFileReadListTakesItsSamplePeriodFromTheSavedLine) {
    ListSet header;
    header.SetDynamicChildren(true);
    dadi_scan_plist scan(&header);
    scan.InitParms();
    const std::string text =
        "\\*Dadi scan list\r\n\\@2:Sample period: V (0.1 us/LSB) 200 us\r\n"
        "\\Samps/line: 512\r\n";
    const char* cursor = text.c_str();
    ASSERT_EQ(scan.ReadFile(cursor, text.c_str(), text.c_str() + text.size() + 1), 0);
    ASSERT_NEAR(scan.sample_period()->AsFloat(), 200, 1e-3);
    scan.scan_rate()->set_value(1, kHz, 1);
    EXPECT_NEAR(scan.scan_rate()->get_value(kHz), 0.9766f, 2e-4f);
    EXPECT_EQ(scan.scan_rate()->PeriodsPerPoint(), 5);
}

TEST_F(ScanRate, KeepsTheScanSizeAndAnswersOnlyItsKinds) {
    Read("Dadi scan list");
    Clock(200, 512);
    const float size = scan_->scan_size()->get_value(1);
    scan_->scan_rate()->set_value(2, kHz, 1);
    EXPECT_FLOAT_EQ(scan_->scan_size()->get_value(1), size);
    EXPECT_EQ(FatalText([&] { scan_->scan_rate()->get_value(4); }),
              "parm: Unimplemented (Scan rate, Scan rate)");
    EXPECT_EQ(FatalText([&] { scan_->scan_rate()->set_value(1, 3, 1); }),
              "parm: Unimplemented (Scan rate, Scan rate)");
}

// ---- step size

using StepSize = HeaderSet;

TEST_F(StepSize, ConvertsThroughTheMotorSensitivities) {
    Read("Dadi scan list");
    ASSERT_NE(equip_, nullptr);
    equip_->motor_sensitivity()->set_value(26, 1, 1);
    step_size_scan* step = scan_->step_size();
    step->set_value(10, 1, 1);
    EXPECT_FLOAT_EQ(step->get_value(kNm), 260);
    EXPECT_FLOAT_EQ(step->get_value(kMicron), 0.26f);
    EXPECT_FLOAT_EQ(step->get_value(2), 260);
    EXPECT_EQ(step->UnitsIndexA(), kNm);
    scanner_->motor_sensitivity_factor()->set_value(2, 1, 1);
    step->set_value(20, 1, 1);
    EXPECT_FLOAT_EQ(step->get_value(3), 1.04f) << "1040 nm shown in um";
    EXPECT_EQ(step->UnitsIndexB(), kMicron);
    const struct {
        const char* typed;
        float steps;
    } typed[] = {{"104 nm", 2}, {"0.208u", 4}, {"156N", 3}, {"156", 3}};
    for (const auto& t : typed) {
        step->set_value(1, 1, 1);
        step->get_value(2);  // a small step shows in nm again
        step->Accept(t.typed);
        EXPECT_FLOAT_EQ(step->get_value(1), t.steps) << t.typed;
    }
    step->set_value(0.52f, kMicron, 1);
    EXPECT_FLOAT_EQ(step->get_value(1), 10);
    // A motor of no sensitivity: any length is unbounded in steps.
    equip_->motor_sensitivity()->SetValueRaw(0);
    step->set_value(5, kNm, 0);
    EXPECT_FLOAT_EQ(step->StoredValue(), 40);
}

TEST_F(StepSize, WithoutEquipmentListReadsZeroAndMissingFactorsAreOne) {
    Read("Dadi scan list", "\\*Controller list\r\n");
    step_size_scan* step = scan_->step_size();
    step->set_value(5, 1, 1);
    for (int kind : {1, 2, 3, 4, kNm, kMicron}) EXPECT_FLOAT_EQ(step->get_value(kind), 0) << kind;
    EXPECT_FLOAT_EQ(step->StoredValue(), 5);
    step->set_value(3, kNm, 1);
    EXPECT_FLOAT_EQ(step->StoredValue(), 3) << "a factor of 1 for both sensitivities";
    // An equipment list without a scanner list: the scanner factor is 1.
    Read("Dadi scan list", "\\*Equipment list\r\n");
    equip_->motor_sensitivity()->set_value(26, 1, 1);
    scan_->step_size()->set_value(2, 1, 1);
    EXPECT_FLOAT_EQ(scan_->step_size()->get_value(kNm), 52);
}

// ---- capture separations and number

using Captures = HeaderSet;

std::uint64_t gFreeBytes = 0;
std::uint64_t FreeBytes(const char*) { return gFreeBytes; }

// Room on the capture drive for this many 512 x 512 images.
void Room(std::uint64_t images) {
    gFreeBytes = images * 512 * 512 * 2 + 100;
    SetDiskFreeBytesSource(&FreeBytes);
}

TEST_F(Captures, NumberIsLimitedBySeparationsPatternAndFreeSpace) {
    Read("Dadi scan list");
    ASSERT_GT(scan_->x_offset()->Max(), 0);
    ASSERT_GT(scan_->y_offset()->Max(), 0);
    // Separations that fit `across` captures on each axis about the present offsets.
    const auto separate = [&](float across) {
        const float x =
            2 * (scan_->x_offset()->Max() - std::fabs(scan_->x_offset()->get_value(kNm)));
        const float y =
            2 * (scan_->y_offset()->Max() - std::fabs(scan_->y_offset()->get_value(kNm)));
        scan_->auto_x_sep()->set_value(x / (across - 1), kNm, 0);
        scan_->auto_y_sep()->set_value(y / (across - 1), kNm, 0);
    };
    const struct {
        float across;  // 0: separations of 0
        int pattern;
        std::uint64_t room;
        std::int32_t max;
    } cases[] = {
        {5, 1, 10, 3},   // square: 5 x 5 do not fit, sqrt(10)
        {5, 1, 100, 5},  // square: 25 fit
        {5, 0, 10, 5},   // linear: 5 fit
        {5, 0, 3, 3},    // linear: only 3
        {0, 0, 7, 7},    // no separation: free space alone
        {0, 1, 10, 3},
    };
    for (const auto& c : cases) {
        separate(c.across > 0 ? c.across : 1);
        if (c.across == 0) {
            scan_->auto_x_sep()->SetValueRaw(0);
            scan_->auto_y_sep()->SetValueRaw(0);
        }
        scan_->auto_pattern()->SetIndexRaw(c.pattern);
        Room(c.room);
        EXPECT_EQ(scan_->auto_number()->Max(), c.max)
            << c.across << " across, pattern " << c.pattern << ", room " << c.room;
    }
    // Setting lowers to the maximum; a new pattern or separation re-applies it.
    separate(5);
    scan_->auto_pattern()->set_value(0);
    Room(10);
    scan_->auto_number()->set_value(100, 1, 1);
    EXPECT_EQ(scan_->auto_number()->get_value(1), 5);
    scan_->auto_pattern()->set_value(1);
    EXPECT_EQ(scan_->auto_number()->get_value(1), 3);
    separate(3);
    EXPECT_EQ(scan_->auto_number()->get_value(1), 3);
    separate(2);
    EXPECT_EQ(scan_->auto_number()->get_value(1), 2);
    // No room at all: the list's own minimum of two captures.
    Room(0);
    scan_->auto_number()->set_value(10, 2, 1);
    EXPECT_EQ(scan_->auto_number()->get_value(2), 2);
}

TEST_F(Captures, SeparationUnitsStepsAndMaximum) {
    Read("Dadi scan list");
    scanner_->search(scanner_xy::kYOffsetSens, true)->SetFloat(50);
    auto_x_sep_scan* x = scan_->auto_x_sep();
    auto_y_sep_scan* y = scan_->auto_y_sep();
    x->set_value(500, kNm, 0);
    y->set_value(1.5f, kMicron, 0);
    EXPECT_FLOAT_EQ(y->get_value(1), 1500);
    // "Units" decides what kind 2 shows; kind 3 is always metric.
    scan_->units()->set_value(1);
    EXPECT_FLOAT_EQ(x->get_value(2), 500);
    EXPECT_EQ(x->UnitsIndexA(), kNm);
    EXPECT_FLOAT_EQ(y->get_value(2), 1.5f);
    EXPECT_EQ(y->UnitsIndexA(), kMicron);
    scan_->units()->set_value(0);
    EXPECT_FLOAT_EQ(x->get_value(2), 5) << "500 nm at 100 nm/V";
    EXPECT_EQ(x->UnitsIndexA(), kVolt);
    EXPECT_FLOAT_EQ(y->get_value(kVolt), 30) << "1500 nm at 50 nm/V";
    EXPECT_FLOAT_EQ(y->get_value(3), 1.5f);
    // Typed letters choose the units.
    const struct {
        const char* typed;
        float nm;
    } typed[] = {{"250 nm", 250}, {"2u", 2000}, {"3 V", 300}};
    for (const auto& t : typed) {
        x->Accept(t.typed);
        EXPECT_FLOAT_EQ(x->get_value(1), t.nm) << t.typed;
    }
    // Steps of a tenth of the scan size; room for the captures on both sides of the offset.
    scan_->scan_size()->SetValueRaw(2000);
    EXPECT_FLOAT_EQ(x->Increment(), scan_->scan_size()->get_value(kNm) / 10);
    scan_->auto_number()->SetValueRaw(5);
    const float room = scan_->x_offset()->Max() - std::fabs(scan_->x_offset()->get_value(kNm));
    EXPECT_FLOAT_EQ(x->Max(), 2 * room / 4);
    EXPECT_EQ(FatalText([&] { x->get_value(kHz); }),
              "parm: Unimplemented (Auto X Sep, X separation)");
}

TEST_F(Captures, FreeSpaceIsCountedInWholeImages) {
    Room(10);
    EXPECT_EQ(DiskFreeUnits("!:\\", 512 * 512 * 2), 10);
    EXPECT_EQ(DiskFreeUnits("!:\\", 512 * 512), 20);
    EXPECT_EQ(DiskFreeUnits("!:\\", 0), 0) << "no unit to count";
    gFreeBytes = 5;
    EXPECT_EQ(DiskFreeUnits("!:\\", 6), 0);
}

// ---- old lists: sample period, Z range, input attenuation

using OldList = HeaderSet;

TEST_F(OldList, SamplePeriodAndZRangeConvertThroughTheControllerLimits) {
    Read("Afm list");
    auto* period = Add<sample_period_scan>(0x10002000);
    EXPECT_FLOAT_EQ(period->get_value(1), 160);
    EXPECT_NEAR(period->get_value(kMicroSecond), 16, 1e-4) << "0.1 us per count";
    controller_limits::sample_max(*controller_)->set_value(13107.2f, 1, 1);
    EXPECT_NEAR(period->get_value(2), 32, 1e-4);
    period->set_value(100, kMicroSecond, 1);
    EXPECT_NEAR(period->get_value(4), 500, 1e-3);

    auto* z = Add<z_atten_scan>(0x2056);
    EXPECT_STREQ(z->Label(), "Z limit");
    const struct {
        float value;
        int kind;
        float stored;
    } sets[] = {{32767, 1, 32768},
                {65535, 1, 65536},
                {70000, 1, 65536},
                {55, kVolt, 8192},
                {27.5f, 2, 8192}};
    for (const auto& s : sets) {
        z->set_value(s.value, s.kind, 1);
        EXPECT_FLOAT_EQ(z->StoredValue(), s.stored) << s.value << " in kind " << s.kind;
    }
    z->set_value(65535, 1, 1);
    EXPECT_FLOAT_EQ(z->get_value(1), 65535);
    EXPECT_FLOAT_EQ(z->get_value(kVolt), 65536 * 220.0f / 32768);
    EXPECT_FLOAT_EQ(z->get_value(kVoltPerLsb), 220.0f / 32768);
    EXPECT_EQ(FatalText([&] { z->set_value(1, 3, 1); }), "parm: Unimplemented (Z atten., Z limit)");

    auto* attenuation = Add<input_attenuation_mode_scan>(0x2057);
    EXPECT_FLOAT_EQ(attenuation->IndexAsFloat(kVoltPerLsb), 10.0f / 32768);
    attenuation->set_value(1);
    EXPECT_FLOAT_EQ(attenuation->IndexAsFloat(kVoltPerLsb), 80.0f / 32768);
    EXPECT_EQ(FatalText([&] { attenuation->IndexAsFloat(1); }),
              "parm: Unimplemented (Input attenuation mode, Input attenuation)");
}

TEST_F(OldList, GainsScaleByTheirKindAndTheZRangeWidensTheMaximum) {
    Read("Afm list");
    auto* integral = Add<int_gain_scan>(0x2063);
    auto* integral2 = Add<int_gain_2_scan>(0x2064);
    auto* proportional = Add<prop_gain_scan>(0x2065);
    auto* smart = Add<smart_gain_scan>(0x2067);
    auto* aux = Add<aux_gain_scan>(0x2062);
    const struct {
        gain_base* gain;
        float stored;
        float display;
        float controller;
    } cases[] = {
        {integral, 64, 2, 16384},
        {proportional, 96, 3, 24576},
        {smart, 4096, 2, 1048576},
        {aux, 0.5f, 0.5f, 4194304},
    };
    for (const auto& c : cases) {
        c.gain->set_value(c.display, 2, 1);
        EXPECT_FLOAT_EQ(c.gain->get_value(1), c.stored) << c.gain->Tag();
        EXPECT_FLOAT_EQ(c.gain->get_value(3), c.display) << c.gain->Tag();
        EXPECT_FLOAT_EQ(c.gain->get_value(4), c.controller) << c.gain->Tag();
        EXPECT_THROW(c.gain->set_value(1, 3, 1), SysAbortError) << c.gain->Tag();
        EXPECT_THROW(c.gain->get_value(kVolt), SysAbortError) << c.gain->Tag();
    }
    // The second gain follows the first when linked.
    integral2->SetLinkTarget(integral);
    integral2->SetLinked(true);
    EXPECT_FLOAT_EQ(integral2->get_value(2), 2);
    EXPECT_STREQ(integral2->Tag(), "Int. gain 2");
    EXPECT_STREQ(integral2->Label(), "Integral gain");
    EXPECT_TRUE(integral2->HasValue()) << "no hover mode without a configuration";
    // The maximum grows as the Z range shrinks; smart gains keep theirs.
    auto* z = Add<z_atten_scan>(0x2056);
    EXPECT_FLOAT_EQ(integral->Max(), 32767.0f * 65536 / 65535);
    z->set_value(16384, 1, 1);
    EXPECT_FLOAT_EQ(proportional->Max(), 32767.0f * 4);
    EXPECT_FLOAT_EQ(smart->Max(), 32767);
    integral->set_value(1e6f, 1, 1);
    EXPECT_FLOAT_EQ(integral->get_value(1), 32767.0f * 4);
    // A typed 0 is taken; stepping still stops at 1.
    integral->Accept("0");
    EXPECT_FLOAT_EQ(integral->get_value(1), 0);
    integral->set_value(5, 1, 1);
    integral->TempStep(-100);
    EXPECT_FLOAT_EQ(integral->TempValue(), 1);
    integral->set_value(0, 1, 1);
    EXPECT_FLOAT_EQ(integral->get_value(1), 1);
}

TEST_F(OldList, SetpointIsACurrentInTheStmListsAndAVoltageElsewhere) {
    const struct {
        const char* kind;
        bool current;
        const char* second;
        std::int32_t tag;
    } kinds[] = {{"Stm list", true, "Inter setpoint", 0x2073},
                 {"EC Stm list", true, "Inter setpoint", 0x2073},
                 {"Scan list", false, "Setpoint 2", 0x2073},
                 {"Afm list", false, "Setpoint 2", 0x206f},
                 {"NC Afm list", false, "Setpoint 2", 0x206f}};
    for (const auto& k : kinds) {
        Read(k.kind);
        auto* first = Add<setpoint_scan>(k.tag);
        auto* second = Add<inter_setpoint_scan>(k.tag + 1);
        EXPECT_EQ(first->IsCurrent(), k.current) << k.kind;
        EXPECT_STREQ(first->Tag(), "Setpoint") << k.kind;
        EXPECT_STREQ(second->Tag(), k.second) << k.kind;
        EXPECT_STREQ(second->Label(), "Setpoint") << k.kind;
        EXPECT_FLOAT_EQ(first->StoredValue(), k.current ? 327.68f : 0) << k.kind;
        EXPECT_FLOAT_EQ(first->Min(), k.current ? 10 : -32767) << k.kind;
        EXPECT_EQ(first->UnitsIndexA(), k.current ? kNanoAmp : kVolt) << k.kind;
    }
}

TEST_F(OldList, CurrentSetpointShowsPicoampsBelowOneNanoamp) {
    Read("Stm list");
    Add<input_attenuation_mode_scan>(0x2057);
    auto* setpoint = Add<setpoint_scan>(0x2073);
    auto* inter = Add<inter_setpoint_scan>(0x2074);
    // 10 V over 32768 counts at the input, 10 nA/V: 327.68 counts make 1 nA.
    EXPECT_NEAR(setpoint->get_value(2), 1, 1e-5);
    EXPECT_EQ(setpoint->UnitsIndexA(), kNanoAmp);
    setpoint->set_value(163.84f, 1, 1);
    EXPECT_NEAR(setpoint->get_value(2), 500, 1e-2);
    EXPECT_EQ(setpoint->UnitsIndexA(), kPicoAmp);
    EXPECT_EQ(setpoint->UnitsIndexB(), kPicoAmp);
    EXPECT_NEAR(setpoint->get_value(kNanoAmp), 0.5, 1e-6);
    const struct {
        const char* typed;
        float counts;
    } typed[] = {{"250p", 81.92f}, {"2 nA", 655.36f}, {"0.75", 245.76f}, {"3 V", 983.04f}};
    for (const auto& t : typed) {
        setpoint->set_value(1000, 1, 1);
        setpoint->get_value(2);  // kind 2 back in nA
        setpoint->Accept(t.typed);
        EXPECT_NEAR(setpoint->StoredValue(), t.counts, 1e-2) << t.typed;
    }
    // A larger input sensitivity or attenuation scales the current.
    static_cast<parm_float*>(scanner_->search(0x604a, true))->set_value(20, 1, 1);
    scan_->search(0x2057, true)->SetLong(1);
    setpoint->set_value(327.68f, 1, 1);
    EXPECT_NEAR(setpoint->get_value(kNanoAmp), 16, 1e-4);
    EXPECT_NEAR(setpoint->get_value(kPicoAmp), 16000, 1e-1);
    // The interleave setpoint answers with its link's value when linked.
    inter->SetLinkTarget(setpoint);
    inter->SetLinked(true);
    EXPECT_NEAR(inter->get_value(2), 16, 1e-4);
    EXPECT_EQ(FatalText([&] { setpoint->get_value(kMilliVolt); }),
              "parm: Unimplemented (Setpoint, Setpoint)");
    // A zero sensitivity makes any current unbounded: the limit, never an infinite count.
    static_cast<parm_float*>(scanner_->search(0x604a, true))->SetValueRaw(0);
    setpoint->set_value(1, kNanoAmp, 0);
    EXPECT_FLOAT_EQ(setpoint->StoredValue(), 32767);
    setpoint->set_value(0, kPicoAmp, 0);
    EXPECT_FLOAT_EQ(setpoint->StoredValue(), 10) << "0 / 0 takes the lower limit";
}

TEST_F(OldList, VoltageSetpointTakesVoltsAndMillivolts) {
    Read("Afm list");
    auto* setpoint = Add<setpoint_scan>(0x206f);
    const struct {
        const char* typed;
        float counts;
    } typed[] = {{"1", 3276.8f}, {"500m", 1638.4f}, {"-2 V", -6553.6f}, {"2p", 6553.6f}};
    for (const auto& t : typed) {
        setpoint->get_value(2);
        setpoint->Accept(t.typed);
        EXPECT_NEAR(setpoint->StoredValue(), t.counts, 1e-2) << t.typed;
    }
    EXPECT_NEAR(setpoint->get_value(2), 2, 1e-5);
    EXPECT_EQ(setpoint->UnitsIndexA(), kVolt);
    setpoint->set_value(250, kMilliVolt, 1);
    EXPECT_NEAR(setpoint->get_value(kVolt), 0.25, 1e-5);
    setpoint->set_value(1e6f, kVolt, 1);
    EXPECT_FLOAT_EQ(setpoint->StoredValue(), 32767);
}

// ---- display choices

TEST(RateDisplay, ColorTableAndUnitsAnswerTheirKinds) {
    dadi_scan_plist list;
    list.InitParms();
    color_table_scan* table = list.color_table();
    for (int kind : {1, 2}) {
        table->set_value(7 + kind, kind, 1);
        EXPECT_EQ(table->get_value(kind), 7 + kind);
    }
    for (int kind : {3, 4}) EXPECT_EQ(table->get_value(kind), 9);
    table->set_value(40, 1, 1);
    EXPECT_EQ(table->get_value(1), 21);
    EXPECT_EQ(FatalText([&] { table->set_value(1, 3, 1); }),
              "parm: Unimplemented (Color table, Color table)");
    EXPECT_EQ(FatalText([&] { table->get_value(kNm); }),
              "parm: Unimplemented (Color table, Color table)");
    // A new units choice, or a new separation, shows every value field again.
    Gui gui;
    guiObject = &gui;
    units_scan* units = list.units();
    units->TempStep(1);
    units->Accept(nullptr);
    EXPECT_EQ(units->get_value(), 1);
    EXPECT_TRUE(gui.UpdatePending());
    gui.RedisplayAll();
    list.auto_y_sep()->set_value(100, kNm, 1);
    EXPECT_TRUE(gui.UpdatePending());
    guiObject = nullptr;
}

}  // namespace
