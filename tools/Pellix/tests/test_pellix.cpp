// The monitor library loaded by name as the program loads it: its window (on top, shown without
// activation, placed and sized for its lines), the exports through the program's link, and one
// offscreen screenshot of a four-line monitor (golden/monitor_four_lines.png; regenerate with
// QUILL_UPDATE_GOLDEN=1).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "PC/toolkit/tests/screengolden.h"
#include "System/heap.h"
#include "System/tests/testsupport.h"
#include "platform/ui/font.h"
#include "platform/ui/qtsupport.h"
#include "tools/Pellix/monitorlink.h"

namespace {

QWidget* MonitorWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("Monitor")) return w;
    return nullptr;
}

QImage Render(QWidget* window) {
    QApplication::processEvents();
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class PellixTest : public ::testing::Test {
protected:
    void SetUp() override { heap::Init(); }
    void TearDown() override {
        CloseMonitor();
        ASSERT_EQ(MonitorWindow(), nullptr);
    }
};

}  // namespace

TEST_F(PellixTest, TheWindowIsOnTopUnactivatedAndSizedForItsLines) {
    OpenMonitor("HF Current", 3, PELLIX_LIBRARY);
    ASSERT_NE(TheMonitor(), nullptr);
    ASSERT_TRUE(TheMonitor()->IsOpen());
    QWidget* window = MonitorWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt's offscreen platform activates every window it shows; a window system honours these.
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(window->pos(), QPoint(800, 30));
    const QFontMetrics metrics(platform::ui::QFontOf(platform::ui::CreateFontByHeight(16, false)));
    EXPECT_EQ(window->size(), QSize(190, 4 * metrics.height()));
    // The caption follows the title at the next paint.
    Render(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("HF Current"));

    TheMonitor()->Hide();
    EXPECT_FALSE(window->isVisible());
    TheMonitor()->Show();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(PellixTest, TheExportsStoreAndAnswerThroughTheLink) {
    OpenMonitor(nullptr, 2, PELLIX_LIBRARY);
    MonitorLink* m = TheMonitor();
    ASSERT_TRUE(m->IsOpen());
    m->SetValue(42.42, 1);
    EXPECT_EQ(m->GetValue(1), 42.42);
    m->SetValue(5.0, 10);
    EXPECT_EQ(m->GetValue(10), 0.0);
    m->SetString("Overload", 0);
    EXPECT_STREQ(m->GetString(0), "Overload");
    m->SetString(nullptr, 0);
    EXPECT_STREQ(m->GetString(0), "");
    EXPECT_EQ(m->GetString(10), nullptr);
    // Opening an open link does not make a second window.
    EXPECT_TRUE(m->Open(2));
}

TEST_F(PellixTest, InitWritesItsHandleAndKillAnswersOneThenZero) {
    Win32CFunction* init = NewWin32CFunctionOf<int(int)>(
        nullptr, PELLIX_LIBRARY, "MonitorInitThread", 0, acInt, kActionTagList);
    Win32CFunction* kill = NewWin32CFunctionOf<int()>(nullptr, PELLIX_LIBRARY, "MonitorKillThread",
                                                      0, acInt, kActionTagList);
    ASSERT_NE(init, nullptr);
    ASSERT_NE(kill, nullptr);
    testing::internal::CaptureStdout();
    const int handle = ActionCall(init, 1).AsInt();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(handle, 0);
    char expected[64];
    std::snprintf(expected, sizeof expected, "PELLIX: InitThread - window handle %x\n",
                  static_cast<unsigned>(handle));
    EXPECT_EQ(out, expected);
    EXPECT_NE(MonitorWindow(), nullptr);
    EXPECT_EQ(ActionCall(kill).AsInt(), 1);
    EXPECT_EQ(MonitorWindow(), nullptr);
    EXPECT_EQ(ActionCall(kill).AsInt(), 0);
    // A new window gets a new handle.
    testing::internal::CaptureStdout();
    const int again = ActionCall(init, 1).AsInt();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(again, 0);
    EXPECT_NE(again, handle);
    EXPECT_EQ(ActionCall(kill).AsInt(), 1);
    delete init;
    delete kill;
}

// The program's core thread calls while the GUI thread runs its events.
TEST_F(PellixTest, AnotherThreadOpensFillsAndClosesWhileTheGuiThreadRuns) {
    bool done = false;
    double value = -1;
    std::thread core([&] {
        OpenMonitor("MSM Resistance", 1, PELLIX_LIBRARY);
        TheMonitor()->SetLabel("R", 0);
        TheMonitor()->SetValue(12345, 0);
        value = TheMonitor()->GetValue(0);
        CloseMonitor();
        done = true;
    });
    while (!done) QApplication::processEvents(QEventLoop::AllEvents, 5);
    core.join();
    EXPECT_EQ(value, 12345.0);
    EXPECT_EQ(MonitorWindow(), nullptr);
}

TEST_F(PellixTest, AMissingLibraryLeavesTheMonitorClosedAndEveryCallInert) {
    DebugCapture log;
    OpenMonitor("MSM Resistance", 1, "NoSuchMonitor.dll");
    ASSERT_NE(TheMonitor(), nullptr);
    EXPECT_FALSE(TheMonitor()->IsOpen());
    EXPECT_EQ(log.Text(), "failed to load dll: NoSuchMonitor.dll\n");
    TheMonitor()->SetValue(1.0, 0);
    EXPECT_EQ(TheMonitor()->GetValue(0), 0.0);
    EXPECT_EQ(TheMonitor()->GetString(0), nullptr);
    EXPECT_EQ(MonitorWindow(), nullptr);
}

TEST_F(PellixTest, FourLinesMatchTheGolden) {
    OpenMonitor("4 Pt. Probe", 4, PELLIX_LIBRARY);
    MonitorLink* m = TheMonitor();
    ASSERT_TRUE(m->IsOpen());
    const struct {
        const char* label;
        double value;
        const char* units;
    } lines[] = {
        {"R", 0.0042, "Ohm"}, {"Amp", 7.25, "mV"}, {"Phase", 42.42, "deg"}, {"Temp", -3.5, "C"}};
    for (int i = 0; i < 4; ++i) {
        m->SetLabel(lines[i].label, i);
        m->SetValue(lines[i].value, i);
        m->SetUnits(lines[i].units, i);
    }
    // A free text stands in for the second line.
    m->SetString("No contact", 1);
    QWidget* window = MonitorWindow();
    ASSERT_NE(window, nullptr);
    const QImage render = Render(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("4 Pt. Probe"));
    EXPECT_TRUE(tkt::MatchesScreenGolden(render, PELLIX_GOLDEN_DIR, PELLIX_OUTPUT_DIR,
                                         "monitor_four_lines"));
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    platform::ui::RegisterShippedFonts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
