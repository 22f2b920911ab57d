// The oscilloscope screen: its sweep and layout, the lines from its handlers drawn in trace and
// retrace, its capture into a data file, the companion beside the image screen under Ctrl+C, and
// a golden of the drawn screen.
#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "PC/datafiles/tests/datafixture.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/params/systemplist.h"
#include "PC/plists/datalist.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/rtmodes.h"
#include "PC/realtime/scopescreen.h"
#include "PC/toolkit/messages.h"
#include "System/panelstate.h"

namespace {

using namespace dftest;

struct Recording : BoxCanvas {
    struct Drawn {
        int x1, y1, x2, y2, colour;
    };
    std::vector<Drawn> lines;
    std::vector<std::string> texts;
    void Line(int x1, int y1, int x2, int y2, int colour, bool) override {
        lines.push_back({x1, y1, x2, y2, colour});
    }
    void Rect(int, int, int, int, int) override {}
    void Text(int, int, int, int, const std::string& text) override { texts.push_back(text); }
    void SetColorEntry(int, int, int, int) override {}
    int LinesIn(int colour) const {
        int n = 0;
        for (const auto& l : lines) n += l.colour == colour;
        return n;
    }
};

struct FakeScope : ScopeSource {
    ScopeScan scan;
    std::vector<std::int32_t> types{94};
    ScopeChannel channel;
    ScopeScan ReadScan() override { return scan; }
    std::int32_t ChannelType(int i) override {
        return i < static_cast<int>(types.size()) ? types[static_cast<std::size_t>(i)] : -1;
    }
    ScopeChannel ReadChannel(int i) override {
        ScopeChannel c = channel;
        c.type = ChannelType(i);
        return c;
    }
    void SetDualTrace(int on) override { scan.dualTrace = on; }
};

struct Sweep {
    std::int32_t samples = -1, ticks = -1;
};

// Nothing goes to a controller; the sweep and the request lists are counted.
rtScopeScreen::Link TestLink(bool engaged, Sweep* sweep = nullptr, int* sent = nullptr) {
    rtScopeScreen::Link link;
    link.stopData = [] {};
    link.sendRequests = [sent](const DspDataRequestList&) {
        if (sent) ++*sent;
    };
    link.setupSweep = [sweep](std::int32_t samples, std::int32_t ticks) {
        if (sweep) *sweep = {samples, ticks};
    };
    link.linkDisplays = [](rtScopeScreen*) { return false; };
    link.engaged = [engaged] { return engaged; };
    return link;
}

// One line into every trace window: its status record, then the samples in acquisition order
// (a retrace runs right to left), offset binary as the controller sends them.
void FeedLine(rtScopeScreen& screen, int direction, const std::vector<std::int16_t>& samples,
              std::int16_t limit = 0) {
    std::array<std::int16_t, 16> status{};
    status[1] = static_cast<std::int16_t>(samples.size());
    status[3] = static_cast<std::int16_t>(direction);
    status[11] = limit;
    status[14] = 400;
    screen.StatusHandler(status.data());
    std::vector<std::int16_t> raw(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        raw[direction == 0 ? i : samples.size() - 1 - i] =
            static_cast<std::int16_t>(samples[i] ^ 0x8000);
    for (int slot = 0; slot < screen.DisplayCount(); ++slot) screen.LineHandler(slot, raw.data());
}

std::vector<std::int16_t> Ramp(int n, int from, int to) {
    std::vector<std::int16_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(from + (to - from) * i / (n - 1));
    return v;
}

class ScopeTest : public ::testing::Test {
protected:
    void Make(bool engaged) {
        screen.reset();
        screen = std::make_unique<rtScopeScreen>(std::make_unique<FakeScope>(source),
                                                 TestLink(engaged, &sweep, &sent), &canvas);
        screen->StartData(0);
    }

    FakeScope source;
    Recording canvas;
    std::unique_ptr<rtScopeScreen> screen;
    Sweep sweep;
    int sent = 0;
};

TEST_F(ScopeTest, StandAloneSweepPacesTheSamplesOfHalfALine) {
    struct Case {
        double rate;
        std::int32_t samples, ticks;
    };
    // 0.5 s / 256 = 1953 us = 97.6 ticks; 0.5 s / 512 = 48.8 ticks; both truncated.
    for (const Case c : {Case{1, 256, 97}, Case{1, 512, 48}, Case{2, 512, 24}}) {
        source.scan.samples = c.samples;
        source.scan.scanRate = c.rate;
        sent = 0;
        Make(false);
        EXPECT_EQ(sweep.samples, c.samples) << c.rate << " Hz, " << c.samples;
        EXPECT_EQ(sweep.ticks, c.ticks) << c.rate << " Hz, " << c.samples;
        EXPECT_EQ(sent, 1);
    }
    // Engaged, the image stream paces the lines: no sweep.
    sweep = {};
    Make(true);
    EXPECT_EQ(sweep.ticks, -1);
}

TEST_F(ScopeTest, ChannelCountPlacesTheTraceWindows) {
    struct Case {
        std::vector<std::int32_t> types;
        std::vector<BoxRect> windows;
        std::int32_t width, height;
    };
    const Case cases[] = {
        {{94}, {{200, 444, 712, 700}}, 512, 256},
        {{94, 93, 95}, {{200, 444, 712, 700}, {200, 128, 712, 384}}, 512, 256},
        {{94, 95, 96}, {{256, 500, 656, 700}, {256, 270, 656, 470}, {256, 40, 656, 240}}, 400, 200},
        // A missing list ends the count.
        {{94, -1, 95}, {{200, 444, 712, 700}}, 512, 256},
    };
    for (const Case& c : cases) {
        source.types = c.types;
        Make(false);
        ASSERT_EQ(screen->DisplayCount(), static_cast<int>(c.windows.size()));
        for (int slot = 0; slot < screen->DisplayCount(); ++slot) {
            const BoxRect w = screen->Window(slot);
            const BoxRect& want = c.windows[static_cast<std::size_t>(slot)];
            EXPECT_EQ(w.left, want.left);
            EXPECT_EQ(w.top, want.top);
            EXPECT_EQ(w.right, want.right);
            EXPECT_EQ(w.bottom, want.bottom);
            EXPECT_EQ(screen->Trace(slot)->Width(), c.width);
            EXPECT_EQ(screen->Trace(slot)->Height(), c.height);
        }
    }
}

TEST_F(ScopeTest, HandlersIgnoreLinesWithoutAStatus) {
    Make(false);
    std::vector<std::int16_t> samples(512, 0);
    screen->LineHandler(0, samples.data());
    screen->StatusHandler(nullptr);
    EXPECT_FALSE(screen->Trace(0)->DrawPending(canvas, 0, 0));
}

TEST_F(ScopeTest, StandAloneDrawsEachTraceAndTakesTheOldOneOff) {
    source.channel.zScale = 1000;
    Make(false);
    canvas.lines.clear();
    FeedLine(*screen, 0, Ramp(512, -200, 200));
    screen->Update();
    EXPECT_EQ(canvas.LinesIn(rtScopeSup::kTraceColour), 511);
    EXPECT_EQ(canvas.LinesIn(rtScopeSup::kBackground), 0);
    // Rows up from the middle: -200 counts of 1000 over 256 pixels.
    EXPECT_EQ(screen->Trace(0)->DrawnRows(0).front(), -52);
    // Each new line takes the one before it off the screen.
    FeedLine(*screen, 0, Ramp(512, 0, 0));
    screen->Update();
    EXPECT_EQ(canvas.LinesIn(rtScopeSup::kBackground), 511);
    FeedLine(*screen, 0, Ramp(512, 0, 0));
    screen->Update();
    EXPECT_EQ(canvas.LinesIn(rtScopeSup::kBackground), 1022);
}

TEST_F(ScopeTest, DualTraceSharesTheRangeOfTraceAndRetrace) {
    source.channel.planefit = 2;  // the span of the line fills the window
    for (int dual : {1, 0}) {
        source.scan.dualTrace = dual;
        Make(true);
        FeedLine(*screen, 0, Ramp(512, 0, 1000));
        FeedLine(*screen, 1, Ramp(512, 0, 500));
        screen->Update();
        const auto& trace = screen->Trace(0)->DrawnRows(0);
        const auto& retrace = screen->Trace(0)->DrawnRows(1);
        EXPECT_EQ(screen->Trace(0)->Mismatch(), 250);
        if (dual == 1)
            EXPECT_LT(retrace.back(), trace.back()) << "one range: the retrace ends lower";
        else
            EXPECT_EQ(retrace.back(), trace.back()) << "each by its own range";
    }
}

TEST_F(ScopeTest, ZLimitReachesTheZBarAtTheNextStatusStep) {
    Make(true);
    ASSERT_NE(screen->ZBar(), nullptr);
    FeedLine(*screen, 0, Ramp(512, 0, 10), 1);
    EXPECT_TRUE(screen->LimitFlag());
    EXPECT_EQ(screen->ZAverage(), 300);
    screen->UpdateStatus();
    EXPECT_FALSE(screen->LimitFlag());
}

TEST_F(ScopeTest, MenuMarksTheChosenTrace) {
    Make(true);
    EXPECT_EQ(screen->MarkedEntry(), 0);
    screen->SelectTrace(1);
    EXPECT_EQ(screen->MarkedEntry(), 1);
    Make(false);
    EXPECT_EQ(screen->MarkedEntry(), -1);
}

// ---- Capture ---------------------------------------------------------------------------------

std::int64_t Number(parmlist* list, std::int32_t tag) {
    parm* p = list != nullptr ? list->search(tag, false) : nullptr;
    return p != nullptr ? p->AsLong() : -1;
}

class ScopeCaptureTest : public DataFileTest {
protected:
    static constexpr int kSamples = 128;
    void SetUp() override {
        DataFileTest::SetUp();
        ResetCaptureNaming();
        system = std::make_unique<system_plist>();
        system->Init();
        Psystem = system.get();
        set = ReadSet(std::string(kFileList) + kScanList + kScannerList +
                      ImageList(kSamples, kSamples));
        ASSERT_NE(set, nullptr);
        CaptureServices s;
        s.nextName = [] { return std::string("scope.001"); };
        s.advanceName = [this] { ++advanced; };
        s.showState = [](const char*) {};
        s.unitsFree = [](std::uint64_t) { return 100; };
        s.lists = [this] { return set; };
        SetCaptureServices(std::move(s));
        FakeScope source;
        source.scan.samples = kSamples;
        source.channel.planefit = 2;
        screen = std::make_unique<rtScopeScreen>(std::make_unique<FakeScope>(source),
                                                 TestLink(true), &canvas);
        screen->StartData(0);
    }
    void TearDown() override {
        screen.reset();
        SetCaptureServices({});
        FreeSet(set);
        Psystem = nullptr;
        DataFileTest::TearDown();
    }

    std::unique_ptr<system_plist> system;
    ListSet* set = nullptr;
    Recording canvas;
    std::unique_ptr<rtScopeScreen> screen;
    int advanced = 0;
};

TEST_F(ScopeCaptureTest, CaptureTakesTheLastDrawnLineOnceWithItsScaling) {
    screen->Capture();
    EXPECT_EQ(screen->CaptureState(), 1);
    EXPECT_FALSE(screen->ProcessCapture()) << "no line drawn yet";
    FeedLine(*screen, 0, Ramp(kSamples, -100, 300));
    FeedLine(*screen, 1, Ramp(kSamples, -100, 300));
    screen->Update();
    ASSERT_TRUE(screen->ProcessCapture());
    EXPECT_EQ(screen->CaptureState(), 0);
    EXPECT_EQ(advanced, 1);
    auto* list = dynamic_cast<data_plist*>(set->DataList(0));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Number(list, 0x2003), 13);  // "Start context"
    EXPECT_EQ(Number(list, 0x2004), 7);   // "Data type", AFM
    EXPECT_EQ(list->Kind(), 56);
    auto* fit = dynamic_cast<PlaneFitParm*>(list->search(0x2007, false));
    ASSERT_NE(fit, nullptr);
    // The scaling record: span 2 x (max - min), the integers 0, centre mid-range, the float 0.
    EXPECT_DOUBLE_EQ(fit->Value().slopeX, 800);
    EXPECT_DOUBLE_EQ(fit->Value().slopeY, 0);
    EXPECT_DOUBLE_EQ(fit->Value().offset, 100);
    EXPECT_EQ(fit->Value().order, 0);
    const auto path = root / "capture" / "scope.001";
    ASSERT_TRUE(fs::exists(path));
    EXPECT_GT(fs::file_size(path), static_cast<std::uintmax_t>(kSamples * 4));
    // Until the next line is drawn there is nothing more to take.
    std::vector<std::int16_t> block;
    EXPECT_FALSE(screen->Trace(0)->NextDataBlock(block));
}

// ---- Beside the image screen ----------------------------------------------------------------

class BesideImage : public rtScreen {
public:
    int state = 0;
    int captures = 0;
    int ScreenKind() override { return 1; }
    int CaptureState() override { return state; }
    void Capture() override { ++captures; }
};

class CountingScope : public rtScreen {
public:
    explicit CountingScope(int& captures) : captures_(captures) {}
    int ScreenKind() override { return 2; }
    void Capture() override { ++captures_; }

private:
    int& captures_;
};

TEST(ScopeCompanion, CtrlCCapturesTheScopeUnlessTheImageCaptures) {
    SetEngageState(EngageState::engaged);
    int scopeCaptures = 0;
    RealtimeModeServices modes;
    modes.makeScopeScreen = [&]() -> std::unique_ptr<rtScreen> {
        return std::make_unique<CountingScope>(scopeCaptures);
    };
    SetRealtimeModeServices(std::move(modes));
    auto owned = std::make_unique<BesideImage>();
    BesideImage* image = owned.get();
    InstallRtScreen(std::move(owned));
    ShowScopeScreen();
    ASSERT_NE(CompanionScopeScreen(), nullptr);
    EXPECT_TRUE(StartRealtimeCapture());
    EXPECT_EQ(scopeCaptures, 1);
    EXPECT_EQ(image->captures, 0);
    image->state = 1;
    EXPECT_FALSE(StartRealtimeCapture());
    EXPECT_EQ(LastSayMessage::Text(), "Image capture in progress");
    EXPECT_EQ(scopeCaptures, 1);
    CloseRealtimeScreen(false);
    SetRealtimeModeServices({});
    SetEngageState(EngageState::withdrawn);
    RemoveSayBox();
}

// ---- The drawn screen ------------------------------------------------------------------------

QImage Picture(const MemoryDisplay& display) {
    QImage image(MemoryDisplay::kWidth, MemoryDisplay::kHeight, QImage::Format_Grayscale8);
    for (int row = 0; row < MemoryDisplay::kHeight; ++row)
        for (int x = 0; x < MemoryDisplay::kWidth; ++x)
            image.scanLine(row)[x] = display.Pixel(x, MemoryDisplay::kHeight - 1 - row);
    return image;
}

TEST(ScopePicture, TwoEngagedTracesMatchTheirGolden) {
    panelState.SetPath(::testing::TempDir() + "scope.pan");
    MemoryDisplay display;
    GrScreenDevice device{display};
    device.Open();
    grDevice = &device;
    FakeScope source;
    source.types = {94, 95};
    source.scan.samples = 256;
    source.scan.dualTrace = 1;
    source.channel.planefit = 2;
    source.channel.name = "Height";
    auto screen =
        std::make_unique<rtScopeScreen>(std::make_unique<FakeScope>(source), TestLink(true));
    screen->StartData(0);
    std::vector<std::int16_t> trace(256), retrace(256);
    for (int i = 0; i < 256; ++i) {
        trace[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((i * 37) % 400);
        retrace[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(400 - (i * 29) % 300);
    }
    FeedLine(*screen, 0, trace);
    FeedLine(*screen, 1, retrace);
    screen->Update();
    const QImage picture = Picture(display);
    screen.reset();
    grDevice = nullptr;
    const std::string path = std::string(LIVE_GOLDEN_DIR) + "scope_two.png";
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
