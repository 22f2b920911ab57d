// The external monitor as the sensor modes open and fill it, through the monitor library loaded
// by its absolute path (an offscreen window), and without the library beside the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "PC/hardware/dadikeywords.h"
#include "PC/realtime/meterscreen.h"
#include "PC/realtime/monitorwindow.h"
#include "System/heap.h"
#include "System/tests/coretest.h"
#include "System/tests/testsupport.h"
#include "platform/ui/font.h"
#include "platform/ui/qtsupport.h"
#include "tools/Pellix/monitorlink.h"

namespace {

// The monitor's window after a paint (the caption changes when it paints).
QWidget* MonitorWindow() {
    QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("Monitor")) {
            w->grab();
            QApplication::processEvents();
            return w;
        }
    return nullptr;
}

int LineHeight() {
    return QFontMetrics(platform::ui::QFontOf(platform::ui::CreateFontByHeight(16, false)))
        .height();
}

class MonitorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        coretest::StartRuntime();
        readings.selectedMode = [this] { return mode; };
        readings.msmResistance = [this] { return resistance; };
        readings.hfMilliamps = [] { return 12.5; };
        readings.hfVolts = [] { return 1.75; };
        readings.hfShowsVolts = [this] { return volts; };
        readings.fourPoint = []() -> std::optional<std::array<double, 4>> {
            return std::array<double, 4>{1200, 0.5, 45, 23.5};
        };
        readings.microscopeListDefined = [this] { return listDefined; };
        readings.microscope = [this] { return microscope; };
        readings.library = PELLIX_LIBRARY;
        SetMonitorReadings(readings);
    }
    void TearDown() override {
        CloseMonitor();
        SetMonitorReadings({});
    }

    // The monitor update as the screens run it: on the core thread.
    static void Update() { coretest::RunOnCore(&UpdateMSMMonitor); }

    MonitorReadings readings;
    int mode = softMSMMode;
    double resistance = 500;
    bool volts = false;
    bool listDefined = true;
    int microscope = 6;
};

TEST_F(MonitorWindowTest, EachSensorModeOpensItsTitleAndLines) {
    struct Case {
        int mode;
        bool withFourPoint;
        const char* title;  // null: no monitor
        int lines;
    } cases[] = {
        {softMSMMode, true, "MSM Resistance", 1}, {softHFMFMMode, true, "HF Current", 1},
        {softHFMSMMode, true, "MSM & HF MFM", 2}, {softFourPtProbeMode, true, "4 Pt. Probe", 4},
        {softFourPtProbeMode, false, nullptr, 0}, {softAFMMode, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        OpenSensorMonitor(c.mode, c.withFourPoint);
        QWidget* window = MonitorWindow();
        if (!c.title) {
            EXPECT_EQ(TheMonitor(), nullptr) << c.mode;
            EXPECT_EQ(window, nullptr) << c.mode;
            continue;
        }
        ASSERT_NE(TheMonitor(), nullptr) << c.title;
        EXPECT_TRUE(TheMonitor()->IsOpen()) << c.title;
        ASSERT_NE(window, nullptr) << c.title;
        EXPECT_EQ(window->windowTitle().toStdString(), c.title);
        // The caption's row and the lines.
        EXPECT_EQ(window->height(), (c.lines + 1) * LineHeight()) << c.title;
    }
}

TEST_F(MonitorWindowTest, MsmLineShowsTheResistanceOrLimitOverRange) {
    OpenSensorMonitor(softMSMMode);
    MonitorLink* m = TheMonitor();
    ASSERT_TRUE(m && m->IsOpen());
    resistance = -1.0;
    Update();
    EXPECT_STREQ(m->GetString(0), "Limit");
    resistance = 500;
    Update();
    EXPECT_STREQ(m->GetString(0), "");
    EXPECT_EQ(m->GetValue(0), 500);
    // A data handler on the I/O thread never reaches the library.
    resistance = -1.0;
    coretest::RunOnThread(&UpdateMSMMonitor);
    EXPECT_STREQ(m->GetString(0), "");
    EXPECT_EQ(m->GetValue(0), 500);
}

TEST_F(MonitorWindowTest, CombinedAndFourPointLines) {
    mode = softHFMSMMode;
    volts = true;
    OpenSensorMonitor(mode);
    ASSERT_TRUE(TheMonitor() && TheMonitor()->IsOpen());
    Update();
    EXPECT_EQ(TheMonitor()->GetValue(0), 500);
    EXPECT_EQ(TheMonitor()->GetValue(1), 1.75);
    volts = false;
    Update();
    EXPECT_EQ(TheMonitor()->GetValue(1), 12.5);

    mode = softFourPtProbeMode;
    OpenSensorMonitor(mode);
    Update();
    const double expected[] = {1200, 0.5, 45, 23.5};
    for (int line = 0; line < 4; ++line) EXPECT_EQ(TheMonitor()->GetValue(line), expected[line]);
}

TEST_F(MonitorWindowTest, StartupOpensOnlyForAListAndAMicroscopeOfAtLeastFive) {
    struct Case {
        bool list;
        int microscope;
        bool opens;
    } cases[] = {{true, 6, true}, {true, 5, true}, {true, 4, false}, {false, 9, false}};
    for (const Case& c : cases) {
        listDefined = c.list;
        microscope = c.microscope;
        OpenSensorMonitor(softHFMFMMode);  // an earlier monitor: closed first
        StartupMonitor();
        ASSERT_EQ(TheMonitor() != nullptr, c.opens) << c.microscope;
        if (c.opens) {
            QWidget* window = MonitorWindow();
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->windowTitle().toStdString(), "MSM Resistance");
        }
    }
}

TEST_F(MonitorWindowTest, MissingLibraryIsLoggedOnceAndTheMetersGoOn) {
    // Nothing beside the test program: the library is looked for there only.
    readings.library.clear();
    SetMonitorReadings(readings);
    DebugCapture capture;
    StartupMonitor();
    ASSERT_NE(TheMonitor(), nullptr);
    EXPECT_FALSE(TheMonitor()->IsOpen());
    EXPECT_EQ(MonitorWindow(), nullptr);
    const std::string& log = capture.Text();
    EXPECT_NE(log.find("Monitor library: (none beside the program)\n"), std::string::npos) << log;
    const std::string failed = "failed to load dll: Pellix.dll\n";
    const auto at = log.find(failed);
    ASSERT_NE(at, std::string::npos) << log;
    // The updates run against the closed link and do nothing.
    resistance = -1.0;
    Update();
    Update();
    EXPECT_EQ(log.find(failed, at + 1), std::string::npos) << log;
    EXPECT_EQ(TheMonitor()->GetString(0), nullptr);

    // A meter screen's poll runs the closed monitor's update and keeps polling.
    MeterServices s;
    double sum = 0.5, now = 10;
    s.makeSource = [&sum](int soft) -> std::unique_ptr<MeterSource> {
        struct Fixed : MeterSource {
            Fixed(int soft, double* v) : MeterSource(soft, " V", 20, "m"), v(v) {}
            double Read() override { return *v; }
            double* v;
        };
        return std::make_unique<Fixed>(soft, &sum);
    };
    s.defined = [](int) { return true; };
    s.active = [](int) { return true; };
    s.tipEngaged = [] { return false; };
    s.updateModes = [] {};
    s.clock = [&now] { return now; };
    SetMeterServices(s);
    MeterScreen screen(true);
    coretest::RunOnCore([&] {
        for (int i = 0; i < 3; ++i) {
            now += 0.25;
            screen.Update();
        }
    });
    EXPECT_EQ(screen.SpotRed(), 255);
    EXPECT_EQ(screen.Bar()->Lit(), 25);
    EXPECT_EQ(log.find(failed, at + 1), std::string::npos) << log;
    SetMeterServices({});
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    platform::ui::RegisterShippedFonts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
