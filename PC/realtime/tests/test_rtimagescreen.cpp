// The live image screen: the layout by channel count, the request list it sends, the scan-status
// record (accepted geometry, Z average, limit flag, Z-limit countdown), the status cycle (capture
// state, lift warning) and a whole frame of the seeded surface in the image window.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "PC/realtime/tests/livescreenfixture.h"

namespace {

struct LayoutCase {
    const char* name;
    std::vector<std::int32_t> types;
    std::int32_t aspect;
    int count;
    std::int32_t width, height;
    std::vector<std::int32_t> lefts;
    std::int32_t top;
    std::vector<int> channels;
};

TEST_F(LiveScreenTest, LayoutFollowsTheChannelsThatAreOn) {
    const LayoutCase cases[] = {
        {"Height, Deflection and Friction",
         {94, 95, 108},
         0,
         3,
         256,
         256,
         {42, 383, 724},
         300,
         {0, 1, 2}},
        {"two channels side by side", {94, 95, 93}, 0, 2, 512, 512, {0, 512}, 200, {0, 1}},
        {"an off channel takes no slot", {94, 93, 95}, 0, 2, 512, 512, {0, 512}, 200, {0, 2}},
        {"one channel", {95, 93, 93}, 0, 1, 512, 512, {60}, 100, {0}},
        {"one channel at 2:1", {94}, 1, 1, 512, 256, {60}, 228, {0}},
        {"none", {93, 93, 93}, 0, 0, 512, 512, {}, 0, {}},
    };
    for (const LayoutCase& c : cases) {
        source.types = c.types;
        source.scan.aspect = c.aspect;
        MakeScreen();
        ASSERT_EQ(screen->DisplayCount(), c.count) << c.name;
        EXPECT_EQ(screen->DisplayWidth(), c.width) << c.name;
        EXPECT_EQ(screen->DisplayHeight(), c.height) << c.name;
        for (int slot = 0; slot < c.count; ++slot) {
            const ChannelDisplay* d = screen->Display(slot);
            ASSERT_NE(d, nullptr) << c.name << " slot " << slot;
            EXPECT_EQ(d->Left(), c.lefts[static_cast<std::size_t>(slot)]) << c.name;
            EXPECT_EQ(d->Top(), c.top) << c.name;
            EXPECT_EQ(d->Width(), c.width) << c.name;
            EXPECT_EQ(screen->ChannelIndex(slot), c.channels[static_cast<std::size_t>(slot)])
                << c.name;
            EXPECT_NE(d->Buffer(), nullptr) << c.name;
        }
        EXPECT_EQ(screen->Display(c.count), nullptr) << c.name;
    }
}

TEST_F(LiveScreenTest, UnchangedLayoutKeepsTheDisplaysAndResendsTheRequests) {
    source.types = {94, 95, 108};
    MakeScreen();
    const ChannelDisplay* first = screen->Display(0);
    const int stopsBefore = stops;
    requests.clear();
    screen->StartData(2);
    EXPECT_EQ(screen->Display(0), first);
    EXPECT_EQ(stops, stopsBefore);
    EXPECT_FALSE(requests.empty());
    requests.clear();
    screen->StartData(10);  // display only: no requests
    EXPECT_TRUE(requests.empty());
}

// The request list with the handler words (process-local ids) cleared, as hex lines of 16 bytes.
std::string RequestHex(std::vector<std::uint8_t> bytes) {
    std::size_t at = 0;
    while (at + 20 <= bytes.size()) {
        std::uint32_t length = 0;
        std::memcpy(&length, bytes.data() + at, 4);
        if (length == 0) break;
        std::memset(bytes.data() + at + 4, 0, 8);
        at += length & ~3u;
    }
    std::string hex;
    char two[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(two, sizeof two, "%02X", bytes[i]);
        hex += two;
        hex += (i % 16 == 15 || i + 1 == bytes.size()) ? '\n' : ' ';
    }
    return hex;
}

TEST_F(LiveScreenTest, RequestListMatchesItsGolden) {
    source.types = {94, 95, 108};
    source.scan.samples = 256;
    source.scan.lines = 256;
    source.channel.scanLine = 0x0102;
    MakeScreen();
    ASSERT_FALSE(requests.empty());
    // The handler words name the screen, then each display twice.
    std::vector<void*> objects;
    for (std::size_t at = 0; at + 20 <= requests.size();) {
        std::uint32_t length = 0, object = 0;
        std::memcpy(&length, requests.data() + at, 4);
        if (length == 0) break;
        std::memcpy(&object, requests.data() + at + 4, 4);
        objects.push_back(DspHandlerObject(object));
        at += length & ~3u;
    }
    const std::vector<void*> expected = {screen.get(),       screen->Display(0), screen->Display(0),
                                         screen->Display(1), screen->Display(1), screen->Display(2),
                                         screen->Display(2)};
    EXPECT_EQ(objects, expected);

    const std::string path = std::string(LIVE_GOLDEN_DIR) + "requests_three_channels.hex";
    const std::string hex = RequestHex(requests);
    const char* update = std::getenv("QUILL_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") std::ofstream(path) << hex;
    std::ifstream in(path);
    ASSERT_TRUE(in) << "no golden at " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(hex, golden.str());
}

// A status record: {lines, samples, line, direction, ..., word 7, ..., word 11, ..., word 14}.
std::array<std::int16_t, 16> Status(std::int16_t lines, std::int16_t samples, std::int16_t line,
                                    std::int16_t z, std::int16_t limit = 0, std::int16_t pass = 0) {
    std::array<std::int16_t, 16> w{};
    w[0] = lines;
    w[1] = samples;
    w[2] = line;
    w[7] = pass;
    w[11] = limit;
    w[14] = z;
    return w;
}

TEST_F(LiveScreenTest, StatusRecordsKeepARunningZAverage) {
    MakeScreen();
    auto a = Status(512, 512, 10, -400);
    screen->LineHandler(a.data());
    EXPECT_EQ(screen->ZAverage(), -300);
    screen->LineHandler(a.data());
    EXPECT_EQ(screen->ZAverage(), -375);
    EXPECT_EQ(screen->CurrentRow(), 10);
    // Another geometry: neither the row nor the average moves.
    auto other = Status(256, 512, 20, 1000);
    screen->LineHandler(other.data());
    EXPECT_EQ(screen->ZAverage(), -375);
    EXPECT_EQ(screen->CurrentRow(), 10);
    // Beyond the frame's lines the row folds back.
    auto back = Status(512, 512, 1000, 0);
    screen->LineHandler(back.data());
    EXPECT_EQ(screen->CurrentRow(), 23);
}

TEST_F(LiveScreenTest, LimitFlagStaysUntilTheStatusStepShowsIt) {
    double now = 100;
    boxes.zSetup = [] { return ZBarSetup{0.01, 1, 440, 0}; };
    boxes.now = [&now] { return now; };
    MakeScreen();
    ASSERT_NE(screen->ZBar(), nullptr);
    auto limited = Status(512, 512, 1, -400, 1);
    auto clear = Status(512, 512, 2, -400, 0);
    screen->LineHandler(limited.data());
    screen->LineHandler(clear.data());
    EXPECT_TRUE(screen->LimitFlag());
    EXPECT_EQ(screen->LimitCount(), 2);
    now += 1;  // past the label's throttle after the first drawing
    while (screen->StatusStep() != 0) screen->UpdateStatus();
    screen->UpdateStatus();
    EXPECT_FALSE(screen->LimitFlag());
    // The bar took the average (-375 counts at 0.01 V) and shows the limit for its hold.
    EXPECT_DOUBLE_EQ(screen->ZBar()->Position(), -3.75);
    EXPECT_EQ(screen->ZBar()->LabelText(), "  * Limit *  ");
    now += ZCenterBar::kLimitHold + 1;
    while (screen->StatusStep() != 0) screen->UpdateStatus();
    screen->UpdateStatus();
    EXPECT_EQ(screen->ZBar()->LabelText(), "    3.75 V  ");
}

struct BoxLayoutCase {
    const char* name;
    std::vector<std::int32_t> types;
    BoxRect scale, zBar;
    DisplayBox::Orientation orientation;
    bool message;
    std::vector<std::string> labels;
};

TEST_F(LiveScreenTest, DisplayBoxesFollowTheChannelCount) {
    const BoxLayoutCase cases[] = {
        {"three channels",
         {94, 95, 108},
         {648, 30, 888, 62},
         {127, 30, 385, 62},
         DisplayBox::kHorizontal,
         false,
         {"First 0", "10 nm", "Second 0", "2 V", "Third 0", "0.5 V"}},
        {"two channels, the off one skipped",
         {94, 93, 108},
         {648, 30, 888, 62},
         {127, 30, 385, 62},
         DisplayBox::kHorizontal,
         false,
         {"Left 0", "10 nm", "Right 0", "0.5 V"}},
        {"one channel, the second list",
         {93, 95, 93},
         {732, 356, 764, 596},
         {852, 356, 884, 614},
         DisplayBox::kVertical,
         true,
         {"2 V", "1 V", "0 V"}},
    };
    source.scales = {{10, "nm"}, {2, "V"}, {0.5, "V"}};
    for (const BoxLayoutCase& c : cases) {
        source.types = c.types;
        MakeScreen();
        ASSERT_NE(screen->Scale(), nullptr) << c.name;
        ASSERT_NE(screen->ZBar(), nullptr) << c.name;
        const BoxRect& scale = screen->Scale()->Rect();
        const BoxRect& bar = screen->ZBar()->Rect();
        EXPECT_EQ(std::vector<int>({scale.left, scale.top, scale.right, scale.bottom}),
                  std::vector<int>({c.scale.left, c.scale.top, c.scale.right, c.scale.bottom}))
            << c.name;
        EXPECT_EQ(std::vector<int>({bar.left, bar.top, bar.right, bar.bottom}),
                  std::vector<int>({c.zBar.left, c.zBar.top, c.zBar.right, c.zBar.bottom}))
            << c.name;
        EXPECT_EQ(screen->Scale()->GetOrientation(), c.orientation) << c.name;
        EXPECT_EQ(screen->ZBar()->GetOrientation(), c.orientation) << c.name;
        EXPECT_EQ(screen->Messages() != nullptr, c.message) << c.name;
        EXPECT_EQ(screen->Scale()->LabelTexts(), c.labels) << c.name;
    }
    source.types = {93, 93, 93};
    MakeScreen();
    EXPECT_EQ(screen->Scale(), nullptr);
    EXPECT_EQ(screen->ZBar(), nullptr);
}

TEST_F(LiveScreenTest, MessageBoxTakesTheOwnersTextForItsCodesOnly) {
    source.message = "Height 10 nm";
    MakeScreen();
    ASSERT_NE(screen->Messages(), nullptr);
    EXPECT_EQ(screen->Messages()->Text(), "");
    screen->StartData(3);  // not a code of the box
    EXPECT_EQ(screen->Messages()->Text(), "");
    screen->StartData(5);
    EXPECT_EQ(screen->Messages()->Text(), "Height 10 nm");
}

TEST_F(LiveScreenTest, ZLimitIsAppliedOnceWhenTheCountdownRunsOut) {
    MakeScreen();
    auto scanning = Status(512, 512, 1, 100);
    auto held = Status(512, 512, 1, 100, 0, 1);
    for (int i = 0; i < 3; ++i) screen->LineHandler(scanning.data());
    screen->LineHandler(held.data());  // not scanning: no count
    screen->Update();
    EXPECT_EQ(zLimits, 0);
    EXPECT_EQ(screen->ZLimitCountdown(), 1);
    screen->LineHandler(scanning.data());
    screen->Update();
    screen->Update();
    EXPECT_EQ(zLimits, 1);
    EXPECT_EQ(screen->ZLimitCountdown(), -1);
    EXPECT_DOUBLE_EQ(screen->PendingZValue(), screen->ZAverage());
}

TEST_F(LiveScreenTest, HeldScreenDrawsNothing) {
    MakeScreen();
    screen->SetHold(true);
    std::vector<std::uint8_t> before;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) before.push_back(display.Pixel(x, y));
    Frame();
    EXPECT_FALSE(screen->Update());
    int changed = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            changed += display.Pixel(x, y) != before[static_cast<std::size_t>(y * 1024 + x)];
    EXPECT_EQ(changed, 0);
}

// The display's rectangle of the frame buffer as an 8-bit grey picture of the indices.
QImage DisplayIndices(const MemoryDisplay& display, const ChannelDisplay& d) {
    QImage image(d.Width(), d.Height(), QImage::Format_Grayscale8);
    for (int row = 0; row < d.Height(); ++row)
        for (int x = 0; x < d.Width(); ++x)
            image.scanLine(row)[x] = display.Pixel(d.Left() + x, 767 - (d.Top() + row));
    return image;
}

TEST_F(LiveScreenTest, OneFrameOfTheSurfaceMatchesItsGolden) {
    source.channel.zScale = 8000;
    source.channel.planefit = 2;
    MakeScreen();
    Frame();
    const ChannelDisplay& d = *screen->Display(0);
    const QImage picture = DisplayIndices(display, d);
    const std::string path = std::string(LIVE_GOLDEN_DIR) + "surface_frame.png";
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
    EXPECT_EQ(d.ShownMode(), ChannelDisplay::kShownLine);
}

}  // namespace

namespace {

TEST_F(LiveScreenTest, InstalledScreenIsCurrentUntilClosed) {
    MakeScreen();
    rtImageScreen* raw = screen.get();
    InstallRtScreen(std::move(screen));
    EXPECT_EQ(GetRtScreen(), raw);
    EXPECT_EQ(CurrentScreenKind(), 1);
    const int stopsBefore = stops;
    CloseRealtimeScreen();
    EXPECT_EQ(GetRtScreen(), nullptr);
    EXPECT_EQ(stops, stopsBefore + 1);  // the closed screen stopped its data
}

}  // namespace

namespace {

// The status cycle's capture step: what the status bar shows for each state of the capture.
class StatusCycleTest : public LiveScreenTest {
protected:
    void SetUp() override {
        LiveScreenTest::SetUp();
        CaptureServices s;
        s.showState = [this](const char* state) { shown.push_back(state); };
        s.unitsFree = [](std::uint64_t) { return std::int64_t{100}; };
        SetCaptureServices(std::move(s));
        source.scan.samples = 64;
        source.scan.lines = 64;
        MakeScreen();
    }
    void TearDown() override {
        screen.reset();
        SetCaptureServices({});
        LiveScreenTest::TearDown();
    }
    // Runs the cycle round to its step `step` and that step once.
    void RunStep(int step) {
        while (screen->StatusStep() != step) screen->UpdateStatus();
        screen->UpdateStatus();
    }
    // What the capture step shows now ("" when it shows nothing).
    std::string CaptureStep() {
        shown.clear();
        RunStep(2);
        return shown.empty() ? "" : shown.back();
    }
    // The first lines of a frame, as the controller streams them.
    void FrameStart(int lines = 4) {
        sim::SimStreamSource s;
        s.pixels = source.scan.samples;
        s.lines = source.scan.lines;
        sim::SimStreamProducer producer(sim, s);
        std::vector<std::uint8_t> block(kDspBlockSize);
        for (int line = 0; line < lines; ++line)
            for (int direction = 0; direction < 2; ++direction) {
                producer.MakeHalfLineBlock(block.data(), line, direction);
                DspLoDispatchRecords(block.data());
                while (screen->Update()) {}
            }
    }

    std::vector<std::string> shown;
};

TEST_F(StatusCycleTest, TheCaptureStepShowsTheCaptureState) {
    EXPECT_EQ(CaptureStep(), "") << "no capture: nothing";
    screen->Capture();
    EXPECT_EQ(CaptureStep(), "Next") << "armed for a frame not begun";
    FrameStart();
    EXPECT_EQ(CaptureStep(), "On") << "the frame begun";
    screen->SetCaptureDelay(2);
    EXPECT_EQ(CaptureStep(), "Skip 2") << "frames still to skip";
    screen->capAbort();
    EXPECT_EQ(CaptureStep(), "") << "aborted";
    screen->CaptureMovie();
    EXPECT_EQ(CaptureStep(), "Next") << "a movie before its frame";
    FrameStart();
    EXPECT_EQ(CaptureStep(), "Movie") << "a movie's frame begun";
    screen->capAbort();
    screen->Capture();
    screen->Capture();
    EXPECT_EQ(CaptureStep(), "Forced") << "a second capture takes the frame in progress";
    screen->capAbort();
    screen->Display(0)->RequestPlaneCapture();
    EXPECT_EQ(CaptureStep(), "Plane") << "a plane capture requested";
    screen->SetHold(true);
    EXPECT_EQ(CaptureStep(), "") << "held";
}

// A canvas that keeps the texts drawn on it.
struct TextCanvas : BoxCanvas {
    struct Drawn {
        int x, y, colour, background;
        std::string text;
    };
    void Line(int, int, int, int, int, bool) override {}
    void Rect(int, int, int, int, int) override {}
    void Text(int x, int y, int colour, int background, const std::string& text) override {
        texts.push_back({x, y, colour, background, text});
    }
    void SetColorEntry(int, int, int, int) override {}
    std::vector<Drawn> texts;
};

TEST_F(LiveScreenTest, TheLiftWarningStandsBesideTheZBarWhileTheRecordsSayIt) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> types;
        int x, y;  // where the warning stands
    };
    const Case cases[] = {
        {"one channel: left of the tall bar", {94}, 852 - 40, 356 - 60},
        {"three channels: along the wide bar", {94, 95, 96}, 127 + 268, 30 - 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextCanvas canvas;
        boxes.canvas = &canvas;
        source.types = c.types;
        MakeScreen();
        auto runStep3 = [this] {
            while (screen->StatusStep() != 3) screen->UpdateStatus();
            screen->UpdateStatus();
        };
        auto record = Status(512, 512, 1, 0, 0, 1);
        record[3] = 1;   // the retrace of a halted line
        record[15] = 1;  // the lift strikes the surface
        screen->LineHandler(record.data());
        canvas.texts.clear();
        runStep3();
        ASSERT_EQ(canvas.texts.size(), 1u);
        EXPECT_EQ(canvas.texts[0].text, rtImageScreen::kLiftWarningText);
        EXPECT_EQ(canvas.texts[0].x, c.x);
        EXPECT_EQ(canvas.texts[0].y, c.y);
        EXPECT_EQ(canvas.texts[0].colour, 241);
        EXPECT_TRUE(screen->LiftWarningShown());
        // Shown once while it stands.
        runStep3();
        EXPECT_EQ(canvas.texts.size(), 1u);
        // Cleared by blanks in the background once a record says the lift is clear.
        record[15] = 0;
        screen->LineHandler(record.data());
        runStep3();
        ASSERT_EQ(canvas.texts.size(), 2u);
        EXPECT_EQ(canvas.texts[1].text, std::string(12, ' '));
        EXPECT_EQ(canvas.texts[1].background, 254);
        EXPECT_FALSE(screen->LiftWarningShown());
        screen.reset();
        boxes.canvas = nullptr;
    }
}

}  // namespace
