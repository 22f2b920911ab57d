// The channel display: lines longer than the display, lines shorter than it (every row of the
// display covered), lines of another geometry, the frame plane of the "Height" channel and the
// plane capture, and the hand-over between a producer thread and the drawing side.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PC/graphics/plots/capturedplane.h"
#include "PC/realtime/tests/livescreenfixture.h"

namespace {

// The rows of a display whose inner pixels differ from the fill the test put there.
int RowsDrawn(const MemoryDisplay& display, const ChannelDisplay& d, std::uint8_t fill) {
    int rows = 0;
    for (int row = 1; row < d.Height() - 1; ++row) {
        bool drawn = false;
        for (int x = 1; x < d.Width() - 1 && !drawn; ++x)
            drawn = display.Pixel(d.Left() + x, 767 - (d.Top() + row)) != fill;
        rows += drawn;
    }
    return rows;
}

TEST_F(LiveScreenTest, EveryInnerRowIsDrawnWhateverTheLineCount) {
    struct Case {
        std::int32_t samples, lines;
    } const cases[] = {{512, 512}, {256, 256}, {128, 128}, {1024, 512}};
    for (const Case& c : cases) {
        source.scan.samples = c.samples;
        source.scan.lines = c.lines;
        source.channel.zScale = 8000;
        MakeScreen();
        device.SetColor(250);
        device.Rectangle(0, 0, 1023, 767, GrFill);
        Frame();
        const ChannelDisplay& d = *screen->Display(0);
        EXPECT_EQ(RowsDrawn(display, d, 250), d.Height() - 2)
            << c.samples << " samples, " << c.lines << " lines";
    }
}

TEST_F(LiveScreenTest, LinesLongerThanTheDisplayStayInsideTheLineBuffers) {
    // 2048-sample retrace lines go through the display's own line buffer (the trace is shown).
    source.scan.samples = 2048;
    source.scan.lines = 64;
    source.channel.zScale = 8000;
    MakeScreen();
    Frame();
    const ChannelDisplay& d = *screen->Display(0);
    EXPECT_GT(RowsDrawn(display, d, 0), 0);
    // A status that claims more samples than were requested reads no further than the request.
    ChannelDisplay lone(512, 512);
    lone.SetLineBuffer(std::make_unique<LineBuffer>(LineBuffer::kLiveImageBytes));
    ChannelSetup s;
    s.samples = 64;
    s.lines = 64;
    lone.Update(0, s);
    ScanStatus status;
    status.words[0] = 64;
    status.words[1] = 4096;  // a longer line than the payload holds
    status.words[2] = 1;
    lone.SetStatus(&status);
    std::vector<std::int16_t> payload(64, 100);
    lone.LineHandler(payload.data());
    std::int32_t bytes, lines, line, tag, value, pass;
    EXPECT_EQ(lone.Buffer()->ReadLine(bytes, lines, line, tag, value, pass), nullptr);
}

TEST_F(LiveScreenTest, OnlyTheHeightChannelFitsFramePlanesAndTakesPlaneCaptures) {
    source.types = {94, 95};
    source.channel.planefit = 4;
    source.channel.zScale = 8000;
    source.scan.samples = 128;
    source.scan.lines = 128;
    TheCapturedPlane().Invalidate();
    MakeScreen();
    ChannelDisplay& height = *screen->Display(0);
    ChannelDisplay& deflection = *screen->Display(1);
    deflection.RequestPlaneCapture();
    EXPECT_FALSE(deflection.PlaneCaptureRequested());
    height.RequestPlaneCapture();
    EXPECT_TRUE(height.PlaneCaptureRequested());
    Frame();
    EXPECT_EQ(height.ShownMode(), ChannelDisplay::kShownFrame);
    EXPECT_TRUE(height.PassPlane(height.LastCompletedPass()).computed);
    EXPECT_FALSE(deflection.PassPlane(0).computed);
    EXPECT_FALSE(deflection.PassPlane(1).computed);
    EXPECT_TRUE(TheCapturedPlane().Valid());
    EXPECT_FALSE(height.PlaneCaptureRequested());
    // The surface rises to the right: the x slope is positive.
    EXPECT_GT(TheCapturedPlane().XSlope(), 0);
    TheCapturedPlane().Invalidate();
}

TEST_F(LiveScreenTest, FramePlaneWaitsForAWholePass) {
    source.channel.planefit = 4;
    source.channel.zScale = 8000;
    source.scan.samples = 64;
    source.scan.lines = 64;
    MakeScreen();
    sim::SimStreamSource s;
    s.pixels = 64;
    s.lines = 64;
    sim::SimStreamProducer producer(sim, s);
    std::vector<std::uint8_t> block(kDspBlockSize);
    producer.MakeHalfLineBlock(block.data(), 0, 0);
    DspLoDispatchRecords(block.data());
    ASSERT_TRUE(screen->Display(0)->DrawPending());
    EXPECT_EQ(screen->Display(0)->ShownMode(), ChannelDisplay::kShownWaiting);
}

// A producer thread fills the line store while this thread draws; every line arrives once.
TEST_F(LiveScreenTest, LinesCrossFromTheProducerThreadToTheDrawingSide) {
    source.scan.samples = 256;
    source.scan.lines = 256;
    source.channel.zScale = 8000;
    MakeScreen();
    sim::SimStreamSource s;
    s.pixels = 256;
    s.lines = 256;
    sim::SimStreamProducer producer(sim, s);
    std::atomic<bool> done{false};
    std::thread io([&] {
        std::vector<std::uint8_t> block(kDspBlockSize);
        // Half a frame: trace lines 0..255 with the retrace between; the ring holds them all.
        for (int line = 0; line < 256; ++line)
            for (int direction = 0; direction < 2; ++direction) {
                producer.MakeHalfLineBlock(block.data(), line, direction);
                DspLoDispatchRecords(block.data());
            }
        done.store(true);
    });
    int drawn = 0;
    for (;;) {
        const bool finished = done.load();
        while (screen->Display(0)->DrawPending()) ++drawn;
        if (finished) break;
        std::this_thread::yield();
    }
    io.join();
    EXPECT_EQ(drawn, 256);
}

}  // namespace
