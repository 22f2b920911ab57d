// The scan geometry: samples and lines as powers of two that keep the image shape, the aspect
// ratio's stepping, the angle's wrapping, the text and state forms of size and offsets, and the
// limits that size, offsets and angle set one another through the scanner calibration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/plists/scanner.h"
#include "PC/params/listfiles.h"
#include "PC/params/listkinds.h"
#include "PC/params/parm.h"
#include "PC/plists/scannerxy.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scan/scanparm.h"
#include "PC/realtime/datacontext.h"
#include "PC/realtime/scannersens.h"
#include "PC/toolkit/messages.h"
#include "System/heap.h"

namespace {

using namespace scanparm;
namespace sx = scanner_xy;

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180;

int sensUpdates = 0;

// A scan list with the live scanner list beside it: open loop, rotation allowed, calibration
// at its defaults (2 nm/V, no derating, 440 V drive, 100 um maximum scan size).
class ScanGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        scan.InitParms();
        scanner.InitParms();
        previousScanner = CurrentScannerList();
        SetCurrentScannerList(&scanner);
        Set(sx::kAllowRotation, 1);
        sensUpdates = 0;
        SetScannerSensUpdate([] { ++sensUpdates; });
    }
    void TearDown() override {
        SetScannerSensUpdate(nullptr);
        SetCurrentScannerList(previousScanner);
    }

    void Set(std::int32_t tag, double value) {
        parm* p = scanner.search(tag, true);
        if (auto* f = dynamic_cast<parm_float*>(p))
            f->set_value(static_cast<float>(value), 1, 0);
        else
            dynamic_cast<parm_select*>(p)->set_value(static_cast<std::int32_t>(value));
    }
    void Angle(double degrees) {
        scan.rotate_ang()->set_value(static_cast<float>(degrees), uDegree, 1);
    }

    dadi_scan_plist scan;
    scanner_plist scanner;
    ScannerCalibration* previousScanner = nullptr;
};

// ---- samples, lines, aspect ratio ----

TEST_F(ScanGeometry, SamplesPerLineArePowersOfTwoUpTo512) {
    const struct {
        std::int32_t asked, stored;
    } cases[] = {{200, 128},  {256, 256}, {1500, 512}, {300, 256}, {100, 128},
                 {1000, 512}, {512, 512}, {129, 128},  {0, 128}};
    for (const auto& c : cases) {
        scan.samps_line()->set_value(c.asked, 1, 1);
        EXPECT_EQ(scan.samps_line()->StoredValue(), c.stored) << "asked " << c.asked;
    }
}

TEST_F(ScanGeometry, LinesStopAtTheSamplesShiftedByTheAspectRatio) {
    scan.samps_line()->set_value(256, 1, 1);
    scan.aspect_ratio()->set_value(1);  // 2:1
    scan.lines()->set_value(50, 1, 1);
    EXPECT_EQ(scan.lines()->StoredValue(), 32);

    scan.samps_line()->set_value(512, 1, 1);
    scan.aspect_ratio()->set_value(0);
    scan.lines()->set_value(100, 1, 1);
    EXPECT_EQ(scan.lines()->StoredValue(), 64);
    scan.aspect_ratio()->set_value(2);  // 4:1
    EXPECT_EQ(scan.lines()->Max(), 128);
    // A stored count above the present maximum is lowered when read.
    scan.lines()->SetValueRaw(512);
    EXPECT_EQ(scan.lines()->get_value(1), 128);
}

TEST_F(ScanGeometry, ChangingTheSamplesKeepsTheLineRatioAndRelimitsTheSize) {
    scan.samps_line()->set_value(512, 1, 1);
    scan.lines()->set_value(256, 1, 1);
    // Larger than the open-loop scanner allows (440 V x 2 nm/V); kept unclamped for now.
    scan.scan_size()->set_value(5000, 1, 0);
    scan.samps_line()->set_value(256, 1, 1);
    EXPECT_EQ(scan.samps_line()->StoredValue(), 256);
    EXPECT_EQ(scan.lines()->StoredValue(), 128);
    EXPECT_FLOAT_EQ(scan.scan_size()->StoredValue(), 880);
}

TEST_F(ScanGeometry, FewSamplesLowerTheAspectRatio) {
    scan.aspect_ratio()->set_value(8);  // 256:1 needs 512 samples
    scan.samps_line()->set_value(128, 1, 1);
    EXPECT_EQ(scan.aspect_ratio()->StoredIndex(), 6);
}

TEST_F(ScanGeometry, PixelStepsDoubleBelow512AndAdd512Above) {
    lines_scan* lines = scan.lines();
    scan.samps_line()->set_value(512, 1, 1);
    lines->set_value(64, 1, 1);
    lines->TempStep(5);  // one step whatever the count
    EXPECT_EQ(lines->TempValue(), 128);
    lines->TempStep(-1);
    lines->TempStep(-1);
    EXPECT_EQ(lines->TempValue(), 32);
    lines->Accept(nullptr);
    EXPECT_EQ(lines->StoredValue(), 32);
}

TEST_F(ScanGeometry, AspectStepsWrapAtTheHighestRatioTheSamplesAllow) {
    const struct {
        std::int32_t samples, from, steps, to;
    } cases[] = {{128, 6, 1, 0},  {256, 7, 1, 0}, {512, 8, 1, 0},
                 {256, 0, -1, 7}, {512, 3, 1, 4}, {128, 0, -1, 6}};
    for (const auto& c : cases) {
        aspect_ratio_scan* aspect = scan.aspect_ratio();
        scan.samps_line()->set_value(c.samples, 1, 1);
        aspect->SetIndexRaw(c.from);
        aspect->SetTemporary(false);
        aspect->TempStep(c.steps);
        EXPECT_EQ(aspect->TempIndex(), c.to) << c.samples << " samples from " << c.from;
    }
}

TEST_F(ScanGeometry, AspectStepsWithAnotherSampleCountSayTheErrorAndStay) {
    std::vector<std::string> said;
    MessageBoxAnswerHook previous = SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
        said.push_back(r.text);
        return true;
    });
    scan.samps_line()->SetValueRaw(300);
    aspect_ratio_scan* aspect = scan.aspect_ratio();
    aspect->SetIndexRaw(2);
    aspect->TempStep(1);
    SetMessageBoxAnswerHook(previous);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Error in aspect_ratio_scan::incr_tmp invalid number of pixels: 300\n");
    EXPECT_EQ(aspect->TempIndex(), 2);
}

TEST_F(ScanGeometry, ChoosingAnAspectRatioKeepsTheLineShape) {
    scan.samps_line()->set_value(512, 1, 1);
    scan.lines()->set_value(256, 1, 1);  // 2 samples per line
    scan.aspect_ratio()->set_value(2);
    EXPECT_EQ(scan.lines()->StoredValue(), 64);
}

// ---- angle ----

TEST_F(ScanGeometry, AnglesWrapByWholeTurns) {
    const struct {
        double degrees, stored;
    } cases[] = {{-30, 330}, {725, 5}, {370, 10}, {360, 0}, {90, 90}, {0, 0}};
    for (const auto& c : cases) {
        Angle(c.degrees);
        EXPECT_NEAR(scan.rotate_ang()->StoredValue(), c.stored * kDegree, 1e-5) << c.degrees;
        EXPECT_NEAR(scan.rotate_ang()->get_value(uDegree), c.stored, 1e-3) << c.degrees;
    }
}

TEST_F(ScanGeometry, AngleStepsWrapBelowZero) {
    rotate_ang_scan* angle = scan.rotate_ang();
    Angle(0);
    angle->TempStep(-1);
    EXPECT_NEAR(angle->TempValue(), 355 * kDegree, 1e-5);
    angle->TempStep(1);
    EXPECT_EQ(angle->TempValue(), 0) << "a whole turn is 0";
}

TEST_F(ScanGeometry, AngleTypedWithDegreesAndShownInThem) {
    rotate_ang_scan* angle = scan.rotate_ang();
    char text[] = "45 deg";
    EXPECT_EQ(angle->CutUnits(text), 0);
    EXPECT_STREQ(text, "45 ");
    angle->Accept("45 d");
    EXPECT_NEAR(angle->StoredValue(), kPi / 4, 1e-6);
    EXPECT_NEAR(angle->get_value(2), 45, 1e-4);
    EXPECT_EQ(angle->UnitsIndex(3), uDegree);
}

TEST_F(ScanGeometry, ADisallowingScannerHoldsTheAngleAtZero) {
    Angle(30);
    Set(sx::kAllowRotation, 0);
    EXPECT_EQ(scan.rotate_ang()->get_value(uDegree), 0);
    EXPECT_EQ(scan.rotate_ang()->StoredValue(), 0);
    Angle(45);
    EXPECT_EQ(scan.rotate_ang()->StoredValue(), 0);
}

TEST_F(ScanGeometry, AnOptoXYScannerAddsItsAngleCorrection) {
    // The scanner's parent holds the scan list's "XY Closed Loop".
    scanner_plist opto(&scan);
    opto.InitParms();
    SetCurrentScannerList(&opto);
    dynamic_cast<parm_select*>(opto.search(sx::kAllowRotation, true))->set_value(1);
    dynamic_cast<parm_select*>(opto.search(sx::kOptoXYScanner, true))->set_value(1);
    scan.xy_closed_loop()->set_value(1);
    dynamic_cast<parm_float*>(opto.search(sx::kOptoXYScanAngleCor, true))
        ->set_value(static_cast<float>(2 * kDegree), 1, 0);
    Angle(10);
    EXPECT_NEAR(scan.rotate_ang()->get_value(uDegree), 12, 1e-4);
    EXPECT_NEAR(scan.rotate_ang()->get_value(1), 12 * kDegree, 1e-6);
    EXPECT_NEAR(scan.rotate_ang()->get_value(2), 10, 1e-4) << "the panel shows the set angle";
}

// ---- text and state forms ----

std::string Written(parm& p) {
    char buffer[128];
    char* cursor = buffer;
    EXPECT_TRUE(p.WriteValue(cursor, buffer + sizeof buffer));
    return std::string(buffer, cursor);
}

TEST_F(ScanGeometry, SizeAndOffsetsAreWrittenInNanometres) {
    scan.scan_size()->set_value(500, 1, 1);
    scan.x_offset()->set_value(-12.5f, 1, 0);
    scan.y_offset()->set_value(3, 1, 0);
    EXPECT_EQ(Written(*scan.scan_size()), "500 nm");
    EXPECT_EQ(Written(*scan.x_offset()), "-12.5 nm");
    EXPECT_EQ(Written(*scan.y_offset()), "3 nm");
}

TEST_F(ScanGeometry, ValuesReadWithAndWithoutTheirUnitsWord) {
    const struct {
        const char* text;
        float size, x, y;
        bool raw;
    } cases[] = {
        {"\\*Dadi scan list\r\n\\Scan size: 700 nm\r\n\\X offset: 250 nm\r\n\\Y offset: -4 nm\r\n",
         700, 250, -4, false},
        // An offset without its units word has no scale: 0. A size without it is in counts.
        {"\\*Dadi scan list\r\n\\Scan size: 700\r\n\\X offset: 250\r\n\\Y offset: 300\r\n", 700, 0,
         0, true},
    };
    for (const auto& c : cases) {
        dadi_scan_plist list;
        list.InitParms();
        const char* cursor = c.text;
        ASSERT_EQ(list.ReadText(cursor, c.text, c.text + std::strlen(c.text)), 0) << c.text;
        EXPECT_EQ(list.scan_size()->IsRaw(), c.raw) << c.text;
        EXPECT_FLOAT_EQ(list.scan_size()->StoredValue(), c.size) << c.text;
        EXPECT_FLOAT_EQ(list.x_offset()->StoredValue(), c.x) << c.text;
        EXPECT_FLOAT_EQ(list.y_offset()->StoredValue(), c.y) << c.text;
    }
}

// A data-file header: the scan list, the scanner list and the controller's limits.
::ListSet* ReadHeader(heap& h, std::vector<char>& block, const std::string& scanLines) {
    const std::string text =
        "\\*File list\r\n\\Version: 0x05310001\r\n\\Data length: 40960\r\n"
        "\\*Dadi scan list\r\n" +
        scanLines +
        "\\*Scanner list\r\n\\X sensitivity: 3\r\n\\X slow sensitivity: 3\r\n"
        "\\*Controller list\r\n\\X max: 100\r\n"
        "\\*File list end\r\n\x1a";
    block.assign(kDataFileHeaderSize, '\0');
    std::copy(text.begin(), text.end(), block.begin());
    char* cursor = block.data();
    return ReadFileHeader(&h, cursor, block.data(), block.data() + block.size());
}

TEST(ScanGeometryHeader, ASizeInDriveCountsIsConvertedThroughTheFilesCalibration) {
    heap h("scan geometry header", heap::Growable);
    std::vector<char> block;
    ::ListSet* set = ReadHeader(h, block, "\\Scan size: 16384\r\n");
    ASSERT_NE(set, nullptr);
    auto* scan = dynamic_cast<dadi_scan_plist*>(set->ListOfCategory(6));
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(scan->scan_size()->IsRaw());
    // Half the 100 V range at 3 nm/V (both calibrations alike: at any scan rate).
    EXPECT_NEAR(scan->scan_size()->get_value(1), 150, 1e-3);
    EXPECT_FALSE(scan->scan_size()->IsRaw());
    EXPECT_EQ(Written(*scan->scan_size()), "150 nm");
}

TEST_F(ScanGeometry, TheSizesStateRecordCarriesItsUnitsField) {
    scan_size_scan* size = scan.scan_size();
    size->set_value(640, 1, 1);
    std::vector<char> record(200, '\x55');
    char* cursor = record.data();
    ASSERT_TRUE(size->SaveState(cursor, record.data() + record.size()));
    const std::size_t length = 4 + scan_size_scan::kUnitsFieldSize + 20;
    ASSERT_EQ(static_cast<std::size_t>(cursor - record.data()), length);
    EXPECT_EQ(std::string(record.data() + 4, 3), std::string("nm\0", 3));
    EXPECT_EQ(record[4 + scan_size_scan::kUnitsFieldSize - 1], '\0');

    char* tight = record.data();
    EXPECT_FALSE(size->SaveState(tight, record.data() + length - 1));
    EXPECT_EQ(tight, record.data()) << "a record that does not fit writes nothing";

    size->set_value(1, 1, 1);
    const char* in = record.data();
    EXPECT_FALSE(size->RestoreState(in, record.data() + length - 1));
    EXPECT_FLOAT_EQ(size->StoredValue(), 1) << "a cut record changes nothing";
    ASSERT_TRUE(size->RestoreState(in, record.data() + length));
    EXPECT_EQ(in, record.data() + length);
    EXPECT_FLOAT_EQ(size->StoredValue(), 640);
}

TEST_F(ScanGeometry, SizeUnitsByKind) {
    scan_size_scan* size = scan.scan_size();
    size->set_value(0.5f, uMicron, 1);
    EXPECT_FLOAT_EQ(size->StoredValue(), 500);
    EXPECT_FLOAT_EQ(size->get_value(3), 500);
    EXPECT_EQ(size->UnitsIndex(3), uNm);
    EXPECT_FLOAT_EQ(size->get_value(uVolt), 250) << "2 nm/V";
    size->set_value(200, uVolt, 1);
    EXPECT_FLOAT_EQ(size->StoredValue(), 400);
    // "Units" "Volts" shows volts in the panel's kind, "Metric" nm or um from 999 nm on.
    EXPECT_FLOAT_EQ(size->get_value(2), 200);
    EXPECT_EQ(size->UnitsIndex(2), uVolt);
    scan.units()->set_value(1);
    EXPECT_FLOAT_EQ(size->get_value(2), 400);
    EXPECT_EQ(size->UnitsIndex(2), uNm);
    Set(sx::kXSensitivity, 10);
    Set(sx::kYSensitivity, 10);
    size->set_value(1500, 1, 1);
    EXPECT_FLOAT_EQ(size->get_value(2), 1.5f);
    EXPECT_EQ(size->UnitsIndex(2), uMicron);
    size->set_value(998, 1, 0);
    EXPECT_FLOAT_EQ(size->get_value(3), 998) << "below 1000 - half the minimum step";
    size->set_value(999, 1, 0);
    EXPECT_FLOAT_EQ(size->get_value(3), 0.999f);

    const struct {
        const char* typed;
        int units;
        const char* kept;
    } parsed[] = {{"12 nm", uNm, "12 "},
                  {"3U", uMicron, "3"},
                  {"7 v", uVolt, "7 "},
                  {"5", 0, "5"},
                  {"9 x", 0, "9 "}};
    for (const auto& c : parsed) {
        char text[16];
        std::snprintf(text, sizeof text, "%s", c.typed);
        EXPECT_EQ(size->CutUnits(text), c.units) << c.typed;
        EXPECT_STREQ(text, c.kept) << c.typed;
    }
    size->Accept("0.3 u");
    EXPECT_FLOAT_EQ(size->StoredValue(), 300);
}

// ---- limits ----

TEST(ScanGeometryCubic, EveryBranchOfTheRoot) {
    const struct {
        const char* name;
        double a, b, c, d, root;
    } cases[] = {
        {"constant: no root asked", 0, 0, 0, 5, 0},
        {"linear", 0, 0, 4, -8, 2},
        {"quadratic", 0, 1, -3, 2, 2},  // (x - 1)(x - 2): the larger root of the formula
        {"quadratic without real roots", 0, 1, 0, 1, scan_size_scan::kNoPositiveRoot},
        {"three real roots, smallest positive", 1, -6, 11, -6, 1},
        {"three real roots, one positive", 1, 0, -7, -6, 3},  // -1, -2, 3
        {"three real roots, none positive", 1, 6, 11, 6, scan_size_scan::kNoPositiveRoot},
        {"one real root", 1, 0, 0, -8, 2},
        {"one real root, negative", 2, 0, 0, 16, -2},
    };
    for (const auto& c : cases) {
        const double root = scan_size_scan::SolveCubic(c.a, c.b, c.c, c.d);
        EXPECT_TRUE(std::isfinite(root)) << c.name;
        EXPECT_NEAR(root, c.root, 1e-9) << c.name;
    }
}

TEST_F(ScanGeometry, ClosedLoopSizeIsTheRotatedSquareLessTheOffsets) {
    Set(sx::kLinearizationLoop, 1);
    Set(sx::kMinScanSize, 0.5);
    scan_size_scan* size = scan.scan_size();
    EXPECT_NEAR(size->Max(), 100000, 0.5);
    EXPECT_FLOAT_EQ(size->Min(), 500);
    Angle(45);
    EXPECT_NEAR(size->Max(), 100000 / std::sqrt(2.0), 0.5);
    Angle(90);
    EXPECT_NEAR(size->Max(), 100000, 0.5);
    scan.x_offset()->set_value(1000, 1, 0);
    scan.y_offset()->set_value(-3000, 1, 0);
    EXPECT_NEAR(size->Max(), 100000 - 6000, 0.5);
    Set(sx::kXRound, 0.5);  // two thirds of the sweep stay linear
    EXPECT_NEAR(size->Max(), 100000 * 2.0 / 3 - 6000, 0.5);
    scan.x_offset()->set_value(60000, 1, 0);
    EXPECT_EQ(size->Max(), 0) << "never negative";
}

TEST_F(ScanGeometry, OpenLoopSizeFromTheDriveRangeAndCalibration) {
    scan_size_scan* size = scan.scan_size();
    EXPECT_FLOAT_EQ(size->Min(), 0);
    EXPECT_NEAR(size->Max(), 880, 1e-3) << "440 V at 2 nm/V";
    // The offset takes drive from both sides: 10000 nm at 100 nm/V is 100 V.
    scan.x_offset()->set_value(10000, 1, 0);
    EXPECT_NEAR(size->Max(), 480, 1e-3);
    scan.x_offset()->set_value(0, 1, 0);
    // The fast axis's derating lengthens the sweep: 440 V (2 + 0.01 x 440) nm/V.
    Set(sx::kXDerate, 0.01);
    Set(sx::kYDerate, 0.01);
    EXPECT_NEAR(size->Max(), 2816, 1e-2);
    // A quarter turn exchanges the roles: X is slow, Y fast.
    Set(sx::kYDerate, 0);
    Angle(90);
    EXPECT_NEAR(size->Max(), 880, 1e-2);
}

TEST_F(ScanGeometry, OpenLoopSizeOfARotatedScanFitsTheDriveSquare) {
    scan_size_scan* size = scan.scan_size();
    for (double degrees : {30.0, 45.0, 60.0, 135.0, 200.0}) {
        Angle(degrees);
        const double theta = degrees * kDegree;
        // A linear scanner: s (|cos| + |sin|) fits in 880 nm.
        EXPECT_NEAR(size->Max(), 880 / (std::fabs(std::cos(theta)) + std::fabs(std::sin(theta))),
                    0.05)
            << degrees;
    }
    // With derating and coupling the limit stays a finite, non-negative length.
    Set(sx::kXDerate, 0.01);
    Set(sx::kXSlowDerate, 0.02);
    Set(sx::kXSlowFastCoupling, 5);
    Set(sx::kXSlowFastCouplingDerating, 2);
    Set(sx::kYFastDerate, 0.005);
    Set(sx::kYSlowFastCoupling, 9);
    for (double degrees = 0.5; degrees < 360; degrees += 7.25) {
        Angle(degrees);
        const float max = size->Max();
        EXPECT_TRUE(std::isfinite(max) && max >= 0) << degrees << " gives " << max;
    }
}

TEST_F(ScanGeometry, ADataFileHeaderKeepsTheValueTypesLimits) {
    dadi_scan_plist header;
    header.SetDynamicChildren(true);
    dadi_scan_plist child(&header);
    child.InitParms();
    EXPECT_EQ(child.scan_size()->Max(), 1000000);
    EXPECT_EQ(child.x_offset()->Max(), 1000000);
    EXPECT_EQ(child.y_offset()->Min(), -1000000);
}

TEST_F(ScanGeometry, ClosedLoopOffsetsLeaveRoomForTheScan) {
    Set(sx::kLinearizationLoop, 1);
    scan.scan_size()->set_value(20000, 1, 1);
    EXPECT_NEAR(scan.x_offset()->Max(), 40000, 0.5);
    EXPECT_NEAR(scan.y_offset()->Min(), -40000, 0.5);
    scan.x_offset()->set_value(90000, 1, 1);
    EXPECT_NEAR(scan.x_offset()->StoredValue(), 40000, 0.5);
}

TEST_F(ScanGeometry, OpenLoopOffsetsFromTheDriveLeftByTheScan) {
    // 200 nm is 100 V of fast X drive; (440 - 100) / 2 V of offset drive at 100 nm/V.
    scan.scan_size()->set_value(200, 1, 1);
    EXPECT_NEAR(scan.x_offset()->Max(), 17000, 0.05);
    EXPECT_NEAR(scan.y_offset()->Max(), 17000, 0.05);
    EXPECT_NEAR(scan.x_offset()->Min(), -17000, 0.05);
    scan.y_offset()->set_value(-50000, 1, 1);
    EXPECT_NEAR(scan.y_offset()->StoredValue(), -17000, 0.05);
    // The slow axis of a 2:1 scan sweeps half the length.
    scan.aspect_ratio()->set_value(1);
    EXPECT_NEAR(scan.y_offset()->Max(), 19500, 0.05);
}

TEST_F(ScanGeometry, TurningTheScanRelimitsSizeAndOffsets) {
    scan.scan_size()->set_value(880, 1, 1);
    scan.x_offset()->set_value(2000, 1, 0);
    Angle(45);
    EXPECT_NEAR(scan.scan_size()->StoredValue(), 880 / std::sqrt(2.0), 0.05);
    EXPECT_LE(scan.x_offset()->StoredValue(), scan.x_offset()->Max());
}

TEST_F(ScanGeometry, OffsetStepsAreATenthOfTheScanAndShowThreeDecimals) {
    scan.scan_size()->set_value(600, 1, 1);
    EXPECT_FLOAT_EQ(scan.x_offset()->Increment(), 60);
    scan.x_offset()->TempStep(1);
    EXPECT_FLOAT_EQ(scan.x_offset()->TempValue(), 60);
    char text[kParmTextSize];
    scan.y_offset()->FormatValue(text, 1.5f);
    EXPECT_STREQ(text, "1.500");
}

TEST_F(ScanGeometry, OffsetsConvertThroughTheOffsetSensitivityAndUpdateTheScanner) {
    x_offset_scan* x = scan.x_offset();
    x->set_value(2.5f, uVolt, 1);
    EXPECT_FLOAT_EQ(x->StoredValue(), 250) << "100 nm/V";
    EXPECT_FLOAT_EQ(x->get_value(uVolt), 2.5f);
    EXPECT_EQ(sensUpdates, 1);
    Set(sx::kYOffsetSens, 50);
    scan.y_offset()->set_value(-1.5f, uMicron, 1);
    EXPECT_FLOAT_EQ(scan.y_offset()->get_value(uVolt), -30);
    EXPECT_EQ(sensUpdates, 2);
    scan.units()->set_value(1);
    EXPECT_FLOAT_EQ(scan.y_offset()->get_value(2), -1.5f);
    EXPECT_EQ(scan.y_offset()->UnitsIndex(2), uMicron);
}

// ---- tip serial number ----

std::vector<std::string> shownTexts;

TEST_F(ScanGeometry, TipSerialNumberShowsInTheStatusBarInRealTime) {
    shownTexts.clear();
    tip_serial_number_scan::SetStatusShow([](const char* text) { shownTexts.push_back(text); });
    DataContext* before = GetDataContext();
    tip_serial_number_scan* tip = scan.tip_serial_number();
    tip->SetText("offline");
    EXPECT_TRUE(shownTexts.empty()) << "shown only in real time";
    {
        DataContext realtime(DataContext::RTCON);
        tip->Accept("ABCDEFGHIJKLMN");
        SetDataContext(before);
    }
    tip_serial_number_scan::SetStatusShow(nullptr);
    EXPECT_STREQ(tip->GetText(), "ABCDEFGHIJK");
    EXPECT_EQ(shownTexts, std::vector<std::string>{"Tip#: ABCDEFGHIJK"});
}

}  // namespace
