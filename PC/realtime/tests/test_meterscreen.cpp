// The meter screen over a memory display: the spot's colour by the laser sum, the bar's lit
// columns, the marker on the detector, the developer switch that freezes it, the tick labels,
// the second readout's source, a golden of the large layout; and the meter readings taken from
// the virtual instrument's detector through the built-in signal configuration.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "PC/graphics/device/colortables.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/equipplist.h"
#include "PC/params/profiles.h"
#include "PC/realtime/meterscreen.h"
#include "PC/realtime/rtmodes.h"
#include "System/filename.h"
#include "System/panelstate.h"
#include "sim/controller/siminstrument.h"

namespace {

// A reading with its value set by the test.
class FakeSource : public MeterSource {
public:
    FakeSource(int soft, double fullScale, double* value)
        : MeterSource(soft, " V", fullScale, "Meter " + std::to_string(soft)), value_(value) {}
    double Read() override { return *value_; }

private:
    double* value_;
};

class MeterScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + "meterscreen.pan");
        device.Open();
        grDevice = &device;
        display.SetRecording(true);
        MeterServices s;
        s.makeSource = [this](int soft) -> std::unique_ptr<MeterSource> {
            return std::make_unique<FakeSource>(soft, fullScales[soft], &values[soft]);
        };
        s.defined = [this](int soft) { return defined.count(soft) != 0; };
        s.active = [this](int soft) { return active.count(soft) != 0; };
        s.tipEngaged = [this] { return engaged; };
        s.meterDisabled = [this] { return disabled; };
        s.controller = [this] { return controller; };
        s.setpointFraction = [this] { return setpoint; };
        s.updateModes = [] {};
        s.monitorExists = [] { return true; };
        s.monitorUpdate = [this] { ++monitorUpdates; };
        s.clock = [this] { return now; };
        SetMeterServices(std::move(s));
        RealtimeModeServices modes;
        modes.setOperatingMode = [this](int mode) { operatingMode = mode; };
        SetRealtimeModeServices(std::move(modes));
    }
    void TearDown() override {
        screen.reset();
        SetMeterServices({});
        SetRealtimeModeServices({});
        grDevice = nullptr;
    }

    void Make() { screen = std::make_unique<MeterScreen>(true); }
    // One poll of the screen, the pacing's 0.2 s later than the last.
    void Poll() {
        now += 0.25;
        screen->Update();
    }
    RGBColor Palette(int index) const { return device.GetPaletteEntry(index); }
    // A pixel of a display's box, relative to its bottom left corner.
    std::uint8_t At(const MeterRect& r, int x, int y) const {
        return display.Pixel(r.x + x, r.y + y);
    }

    MemoryDisplay display;
    GrScreenDevice device{display};
    std::unique_ptr<MeterScreen> screen;
    std::map<int, double> values{
        {softMeterVert, 0}, {softMeterHorz, 0}, {softMeterAmpl, 0}, {softMeterSum, 6}};
    std::map<int, double> fullScales{
        {softMeterVert, 20}, {softMeterHorz, 20}, {softMeterAmpl, 20}, {softMeterSum, 20}};
    std::set<int> defined{softMeterVert, softMeterHorz, softMeterAmpl, softMeterSum};
    std::set<int> active{softMeterVert, softMeterHorz, softMeterSum};
    bool engaged = false;
    bool disabled = false;
    int controller = 2;
    std::optional<double> setpoint;
    double now = 100;
    int monitorUpdates = 0;
    int operatingMode = -1;
};

TEST_F(MeterScreenTest, SpotIsBrightRedOnlyAboveASumOfThreeTenths) {
    struct Case {
        double sum;
        int red;
    } cases[] = {{0.25, 80}, {0.5, 255}, {0.3, 80}, {-0.3, 80}, {0.31, 255}, {-0.5, 255}, {0, 80}};
    Make();
    EXPECT_EQ(operatingMode, 7);
    for (const Case& c : cases) {
        values[softMeterSum] = c.sum;
        Poll();
        EXPECT_EQ(screen->SpotRed(), c.red) << "sum " << c.sum;
        // The spot's overlay shows in every entry with its bit cleared.
        for (int entry : {190, 174, 158, 142})
            EXPECT_EQ(Palette(entry), (RGBColor{c.red, 0, 0})) << "sum " << c.sum << " " << entry;
    }
    EXPECT_EQ(Palette(238), (RGBColor{0, 255, 0}));    // the axes
    EXPECT_EQ(Palette(222), (RGBColor{255, 255, 0}));  // the setpoint line
}

TEST_F(MeterScreenTest, BarLightsEveryOtherColumnUpToTheSumByItsMagnitude) {
    struct Case {
        const char* name;
        double sum;
        int lit;
    } cases[] = {
        {"half scale", 5, 255},    {"beyond full scale", 12, 510},
        {"negative", -5, 255},     {"zero", 0, 0},
        {"full scale", 10, 510},   {"a little", 0.1, 5},
        {"far beyond", 1e30, 510}, {"far below", -1e30, 510},
    };
    Make();
    const MeterRect bar = screen->Bar()->Rect();
    ASSERT_EQ(bar.width, 511);
    for (const Case& c : cases) {
        values[softMeterSum] = c.sum;
        Poll();
        EXPECT_EQ(screen->Bar()->Lit(), c.lit) << c.name;
        int lit = 0;
        for (int x = 1; x < bar.width; x += 2) {
            const std::uint8_t p = At(bar, x, bar.height / 2);
            EXPECT_EQ(p, x <= c.lit ? 255 : 254) << c.name << " column " << x;
            lit += p == 255;
        }
        EXPECT_EQ(lit, (c.lit + 1) / 2) << c.name;
        EXPECT_EQ(At(bar, 2, bar.height / 2), 255) << c.name;  // the columns between stay white
    }
}

TEST_F(MeterScreenTest, MarkerFollowsTheSpotAndStaysCentredWithoutAScale) {
    struct Case {
        const char* name;
        bool horizontal;      // MeterHorz defined
        double horizontalFs;  // its full scale
        double h, v;
        int x, y;
    } cases[] = {
        {"centre", true, 20, 0, 0, 178, 178},
        {"up and right", true, 20, 5, 2.5, 267, 222},
        {"beyond the box", true, 20, -50, 50, 0, 356},
        {"no MeterHorz: on the vertical centre line", false, 20, 5, -5, 178, 89},
        {"full scale 0: centred", true, 0, 3, 0, 178, 178},
    };
    for (const Case& c : cases) {
        if (c.horizontal)
            defined.insert(softMeterHorz);
        else
            defined.erase(softMeterHorz);
        fullScales[softMeterHorz] = c.horizontalFs;
        values[softMeterHorz] = c.h;
        values[softMeterVert] = c.v;
        Make();
        Poll();
        const DetectorDisplay& d = *screen->Detector();
        EXPECT_EQ(d.MarkerX(), c.x) << c.name;
        EXPECT_EQ(d.MarkerY(), c.y) << c.name;
        // The marker's widest row shows red over the detector's background.
        const std::uint8_t p = At(d.Rect(), c.x + 7 == 178 ? c.x - 7 : c.x + 7, c.y);
        EXPECT_TRUE(p == (254 & ~64) || p == (254 & ~64 & ~16)) << c.name << " pixel " << int(p);
    }
}

TEST_F(MeterScreenTest, MovedMarkerLeavesTheBackgroundAsItWas) {
    Make();
    const MeterRect r = screen->Detector()->Rect();
    values[softMeterHorz] = 5;
    values[softMeterVert] = 5;
    Poll();
    values[softMeterHorz] = -5;
    Poll();
    EXPECT_EQ(At(r, 267, 267), 254);  // the old place
    EXPECT_EQ(At(r, 89, 267), 254 & ~64);
    EXPECT_EQ(At(r, 178, 100), 254 & ~16);  // the vertical axis is untouched
}

TEST_F(MeterScreenTest, SetpointLineIsADashedYellowOverlayThatMoves) {
    setpoint = 0.25;
    Make();
    const DetectorDisplay& d = *screen->Detector();
    ASSERT_TRUE(d.SetpointDrawn());
    EXPECT_EQ(d.SetpointOffset(), 89);
    int yellow = 0;
    for (int x = 0; x < d.Rect().width; ++x) yellow += At(d.Rect(), x, 178 + 89) == (254 & ~32);
    EXPECT_GT(yellow, 200);
    EXPECT_LT(yellow, 300);  // dashed: 10 on, 5 off
    setpoint.reset();
    screen->StartData(2);
    EXPECT_FALSE(d.SetpointDrawn());
    for (int x = 0; x < d.Rect().width; ++x) ASSERT_NE(At(d.Rect(), x, 178 + 89), 254 & ~32) << x;
}

TEST_F(MeterScreenTest, MeterDisableFreezesTheScreenAndTheMonitor) {
    Make();
    values[softMeterSum] = 0.5;
    values[softMeterVert] = 2;
    Poll();
    const int updates = monitorUpdates;
    EXPECT_GT(updates, 0);
    const std::string shown = screen->FirstBox()->Shown();
    const int lit = screen->Bar()->Lit();
    disabled = true;
    values[softMeterSum] = 0.1;
    values[softMeterVert] = -3;
    for (int i = 0; i < 5; ++i) Poll();
    EXPECT_EQ(monitorUpdates, updates);
    EXPECT_EQ(screen->FirstBox()->Shown(), shown);
    EXPECT_EQ(screen->Bar()->Lit(), lit);
    EXPECT_EQ(screen->SpotRed(), 255);
    disabled = false;
    Poll();
    EXPECT_EQ(monitorUpdates, updates + 1);
    EXPECT_EQ(screen->FirstBox()->Shown(), " -3.00 V");
    EXPECT_EQ(screen->SpotRed(), 80);
}

TEST_F(MeterScreenTest, EngagedTipLeavesTheLastPictureStanding) {
    Make();
    values[softMeterSum] = 3;
    Poll();
    engaged = true;
    values[softMeterSum] = 8;
    Poll();
    screen->StartData(2);
    EXPECT_EQ(screen->Bar()->Lit(), 153);
}

TEST_F(MeterScreenTest, PollIsPacedAtTwoTenthsOfASecond) {
    Make();
    Poll();
    const int updates = monitorUpdates;
    now += 0.1;
    screen->Update();
    EXPECT_EQ(monitorUpdates, updates);
    now += 0.11;
    screen->Update();
    EXPECT_EQ(monitorUpdates, updates + 1);
}

TEST_F(MeterScreenTest, ColourTableEntriesComeBackWhenTheScreenGoes) {
    ColorTables tables{FileName("c:\\nowhere\\color.par")};
    tables.Select(1, 0, 0);
    colorTables = &tables;
    Make();
    values[softMeterSum] = 0.1;
    Poll();
    EXPECT_EQ(Palette(190), (RGBColor{80, 0, 0}));
    screen.reset();
    for (int entry : {238, 222, 206, 190, 174, 158, 142})
        EXPECT_EQ(Palette(entry), (RGBColor{tables.Current(entry, 0), tables.Current(entry, 1),
                                            tables.Current(entry, 2)}))
            << entry;
    colorTables = nullptr;
}

TEST_F(MeterScreenTest, BarTicksFollowTheController) {
    struct Case {
        int controller;
        std::vector<std::string> labels;
    } cases[] = {
        {9, {"0.0", "0.4", "0.8", "1.2", "1.6", "2.0"}},
        {2, {"0", "2", "4", "6", "8", "10"}},
    };
    for (const Case& c : cases) {
        controller = c.controller;
        Make();
        EXPECT_EQ(screen->Bar()->TickLabels(), c.labels) << "controller " << c.controller;
    }
}

TEST_F(MeterScreenTest, SecondReadoutBecomesTheAmplitudeWhenItsModeHolds) {
    Make();
    values[softMeterHorz] = 1.5;
    values[softMeterAmpl] = 0.75;
    screen->StartData(2);
    EXPECT_EQ(screen->SecondBox()->Source(), screen->Source(MeterScreen::kHorizontal));
    EXPECT_EQ(screen->SecondBox()->Shown(), "  1.50 V");
    active.insert(softMeterAmpl);
    screen->StartData(2);
    EXPECT_EQ(screen->SecondBox()->Source(), screen->Source(MeterScreen::kAmplitude));
    EXPECT_EQ(screen->SecondBox()->Shown(), "  0.75 V");
    // Without MeterHorz and the amplitude's mode: nothing.
    active.erase(softMeterAmpl);
    defined.erase(softMeterHorz);
    Make();
    EXPECT_EQ(screen->SecondBox()->Source(), nullptr);
    EXPECT_EQ(screen->SecondBox()->Shown(), "");
}

TEST_F(MeterScreenTest, TextsAreTheCaptionLabelsAndReadouts) {
    values[softMeterVert] = 1.25;
    Make();
    std::set<std::string> texts;
    for (const auto& t : display.Texts()) texts.insert(t.text);
    for (const char* t :
         {"Laser Signal", "Detector", "0", "10", "Meter 131", "Meter 132", "Meter 134", "  1.25 V"})
        EXPECT_EQ(texts.count(t), 1u) << t;
}

TEST_F(MeterScreenTest, MeterModeShowsTheMeterScreenOnlyWhenMetersArePossible) {
    bool wanted = true;
    RealtimeModeServices modes;
    modes.makeMeterScreen = &NewMeterScreen;
    modes.meterWanted = [&wanted] { return wanted; };
    modes.makeBlankScreen = []() -> std::unique_ptr<rtScreen> {
        return std::make_unique<screenBox>();
    };
    modes.operatingMode = [this] { return operatingMode; };
    modes.setOperatingMode = [this](int mode) { operatingMode = mode; };
    SetRealtimeModeServices(std::move(modes));
    ShowMeterScreen();
    auto* meters = dynamic_cast<MeterScreen*>(GetRtScreen());
    ASSERT_NE(meters, nullptr);
    EXPECT_EQ(operatingMode, 7);
    EXPECT_EQ(CurrentScreenKind(), 0);
    values[softMeterSum] = 0.5;
    now += 1;
    GetRtScreen()->Update();  // as the context's poll does
    EXPECT_EQ(meters->SpotRed(), 255);
    ShowMeterScreen();  // already the meter screen: kept
    EXPECT_EQ(GetRtScreen(), meters);
    CloseRealtimeScreen();
    wanted = false;
    ShowMeterScreen();
    EXPECT_EQ(dynamic_cast<MeterScreen*>(GetRtScreen()), nullptr);
    EXPECT_NE(GetRtScreen(), nullptr);
    EXPECT_EQ(operatingMode, 0);
    CloseRealtimeScreen();
}

// The whole picture's indices as an 8-bit grey image.
QImage Picture(const MemoryDisplay& display) {
    QImage image(MemoryDisplay::kWidth, MemoryDisplay::kHeight, QImage::Format_Grayscale8);
    for (int row = 0; row < MemoryDisplay::kHeight; ++row)
        for (int x = 0; x < MemoryDisplay::kWidth; ++x)
            image.scanLine(row)[x] = display.Pixel(x, MemoryDisplay::kHeight - 1 - row);
    return image;
}

TEST_F(MeterScreenTest, LargeLayoutMatchesItsGolden) {
    values = {{softMeterVert, 2.5}, {softMeterHorz, -4}, {softMeterAmpl, 0}, {softMeterSum, 4.2}};
    setpoint = -0.1;
    Make();
    Poll();
    const QImage picture = Picture(display);
    const std::string path = std::string(LIVE_GOLDEN_DIR) + "meter_large.png";
    const char* update = std::getenv("QUILL_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") picture.save(QString::fromStdString(path), "PNG");
    const QImage golden =
        QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(golden.isNull()) << "no golden at " << path;
    ASSERT_EQ(golden.size(), picture.size());
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            differing += golden.constScanLine(y)[x] != picture.constScanLine(y)[x];
    EXPECT_EQ(differing, 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

namespace {

// The meter elements of the built-in configuration read the virtual instrument's detector.
class MeterInputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        DspLoSetDriver(inst_.Controller());
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        saved_ = Pequip;
        equip_.InitParms();
        Pequip = &equip_;
    }
    void TearDown() override {
        SetMeterServices({});
        dadi_mgr.Reset();
        SetActiveDadiFiles(nullptr);
        Pequip = saved_;
        if (DspLoIsOpen()) DspLoClose();
        DspLoSetDriver(nullptr);
    }

    sim::SimInstrument inst_;
    equip_plist equip_;
    equip_plist* saved_ = nullptr;
};

TEST_F(MeterInputsTest, MeterElementsReadTheAlignedSpot) {
    struct Case {
        const char* name;
        int controller, extender;
    } cases[] = {
        {"crosswise board", 2, 0}, {"fourth generation", 6, 0},      {"metrology", 7, 0},
        {"basic extender", 6, 1},  {"signal-access extender", 6, 2}, {"Tarvin", 9, 2},
    };
    for (const Case& c : cases) {
        DadiSelection s;
        s.controller = c.controller;
        s.microscope = 6;
        s.extender = c.extender;
        SetActiveDadiFiles(BuildDadiFileList(s).c_str());
        DadiLoad();
        ASSERT_EQ(dadi_mgr.ErrorText() ? dadi_mgr.ErrorText() : "", std::string()) << c.name;
        DadiForceUpdateModes();
        ASSERT_TRUE(DadiDefined(softMeterVert)) << c.name;
        inst_.Model()->GetDetector().Align({2.5, -1.25, 0.25, 1.5});
        inst_.Producer().Tick();
        double now = 10;
        const MeterClock clock = [&now] { return now; };
        TimedMeterSource vertical(softMeterVert, clock), horizontal(softMeterHorz, clock),
            amplitude(softMeterAmpl, clock), sum(softMeterSum, clock);
        EXPECT_EQ(sum.Units(), " V") << c.name;
        EXPECT_EQ(sum.FullScale(), 20) << c.name;
        EXPECT_EQ(sum.Label(), "Sum") << c.name;
        EXPECT_EQ(sum.Read(), 0) << c.name;  // not before the first 0.1 s
        now += 0.11;
        const double tolerance = 0.002;
        EXPECT_NEAR(vertical.Read(), 2.5, tolerance) << c.name;
        EXPECT_NEAR(horizontal.Read(), -1.25, tolerance) << c.name;
        EXPECT_NEAR(amplitude.Read(), 1.5, tolerance) << c.name;
        EXPECT_NEAR(sum.Read(), 0.25, tolerance) << c.name;
        // The spot moves; the readings follow only 0.2 s after the last read.
        inst_.Model()->GetDetector().Align({0, 0, 0.5, 0.0});
        inst_.Producer().Tick();
        now += 0.1;
        EXPECT_NEAR(sum.Read(), 0.25, tolerance) << c.name;
        now += 0.11;
        EXPECT_NEAR(sum.Read(), 0.5, tolerance) << c.name;
        EXPECT_NEAR(vertical.Read(), 0, tolerance) << c.name;
        dadi_mgr.Reset();
    }
}

// An element the configuration does not define reads 0, with no units, scale or label.
TEST_F(MeterInputsTest, UndefinedElementGivesAnEmptySource) {
    DadiSelection s;
    s.controller = 6;
    s.microscope = 2;  // an AFM head: no meter file
    SetActiveDadiFiles(BuildDadiFileList(s).c_str());
    DadiLoad();
    ASSERT_FALSE(DadiDefined(softMeterSum));
    double now = 10;
    TimedMeterSource sum(softMeterSum, [&now] { return now; });
    now += 1;
    EXPECT_EQ(sum.Read(), 0);
    EXPECT_EQ(sum.Units(), "");
    EXPECT_EQ(sum.FullScale(), 0);
    EXPECT_EQ(sum.Label(), "");
    EXPECT_STREQ(sum.FormatValue(), "  0.00");
}

// Meters need a microscope above 5 and MeterVert; without a camera every meter screen is the
// large one.
TEST_F(MeterInputsTest, MeterScreenIsWantedAboveMicroscopeFive) {
    struct Case {
        int microscope;
        bool wanted;
    } cases[] = {{6, true}, {9, true}, {5, false}, {2, false}};
    for (const Case& c : cases) {
        DadiSelection s;
        s.controller = 6;
        s.microscope = c.microscope;
        SetActiveDadiFiles(BuildDadiFileList(s).c_str());
        DadiLoad();
        equip_.microscope()->set_value(c.microscope);
        EXPECT_EQ(MeterScreenWanted(), c.wanted) << c.microscope;
        dadi_mgr.Reset();
    }
    MeterServices services;
    services.cameraAvailable = [] { return false; };
    SetMeterServices(services);
    for (int mode : {0, 1, 2}) {
        std::unique_ptr<rtScreen> screen = NewMeterScreen(mode);
        auto* meters = dynamic_cast<MeterScreen*>(screen.get());
        ASSERT_NE(meters, nullptr) << mode;
        ASSERT_NE(meters->Bar(), nullptr) << mode;
        EXPECT_EQ(meters->Bar()->Rect().width, 511) << mode;
        if (auto* optical = dynamic_cast<OpticalMeterScreen*>(meters)) {
            EXPECT_EQ(optical->Mode(), 0) << mode;
        }
    }
}

}  // namespace
