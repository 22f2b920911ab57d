// Plot hooks: the do-nothing defaults, the forwarding of capture operations to a line buffer,
// the trace screens' own capture flags and the square image's guarded scale.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PC/graphics/plots/linebuffer.h"
#include "PC/graphics/plots/plotdata.h"
#include "PC/graphics/plots/plothooks.h"

namespace {

class CountingHooks : public PlotHooks {
public:
    using PlotHooks::PlotHooks;
    void drawContents() override { ++contents; }
    int contents = 0;
};

class CountedBuffer : public BufferBase {
public:
    explicit CountedBuffer(int& deleted) : deleted_(deleted) {}
    ~CountedBuffer() override { ++deleted_; }

private:
    int& deleted_;
};

TEST(PlotHooks, DefaultsDoNothing) {
    PlotHooks plain(3, 4);
    EXPECT_EQ(plain.sizeX(), 3);
    EXPECT_EQ(plain.sizeY(), 4);
    EXPECT_FALSE(plain.dataChanged(0));
    EXPECT_FALSE(plain.hasCaptureBuffer());
    EXPECT_EQ(plain.buffer(), nullptr);
    std::int32_t size = 9, offset = 9, line = 9, direction = 9;
    EXPECT_EQ(plain.takeCapturedFrame(size), nullptr);
    EXPECT_EQ(size, 0);
    size = 9;
    EXPECT_EQ(plain.takeCapturedFrameIfIntact(size, offset), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(plain.currentLine(line, direction), nullptr);
    EXPECT_EQ(line, 9) << "outputs untouched";
    CountingHooks counting(1, 1);
    counting.plotRedrawn();
    EXPECT_EQ(counting.contents, 1) << "a redrawn plot asks for its contents";
}

TEST(ForwardingHooks, WithoutABufferEveryOperationDoesNothing) {
    ForwardingHooks hooks(1, 1);
    EXPECT_TRUE(hooks.hasCaptureBuffer()) << "the live screen makes the buffer on first use";
    EXPECT_EQ(hooks.buffer(), nullptr);
    hooks.armCapture();
    hooks.markLastFrame();
    hooks.endMovie();
    hooks.abortCapture();
    EXPECT_FALSE(hooks.isCaptured());
    EXPECT_FALSE(hooks.isFrameIntact());
    std::int32_t size = 5;
    EXPECT_EQ(hooks.takeCapturedFrame(size), nullptr);
    EXPECT_EQ(size, 0);
}

TEST(ForwardingHooks, ANewBufferReplacesAndDeletesTheOld) {
    int deleted = 0;
    ForwardingHooks hooks(1, 1);
    hooks.setBuffer(std::make_unique<CountedBuffer>(deleted));
    BufferBase* first = hooks.buffer();
    hooks.setBuffer(std::unique_ptr<BufferBase>(first));  // the one held, handed back
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(hooks.buffer(), first);
    hooks.setBuffer(std::make_unique<CountedBuffer>(deleted));
    EXPECT_EQ(deleted, 1);
    EXPECT_NE(hooks.buffer(), first);
}

// Writes one frame of 16 lines of 64 bytes; a spoilt frame has a line beyond its end.
void WriteFrame(BufferBase& b, std::int32_t frameId, bool spoilt) {
    for (std::int32_t i = 0; i < 16; ++i) {
        const std::int32_t type = i == 0 ? 1 : (i == 15 ? 2 : 0);
        const std::int32_t line = spoilt && i == 5 ? 99 : i;
        if (std::uint8_t* at = b.BeginLine(64, 16, line, type, 0, frameId))
            std::memset(at, frameId, 64);
        b.EndLine(frameId, line);
    }
}

TEST(ForwardingHooks, CaptureOnlyAnIntactFrameAndHandItOutOnce) {
    ForwardingHooks hooks(1, 1);
    hooks.setBuffer(std::make_unique<LineBuffer>(8192));
    hooks.armCapture();
    WriteFrame(*hooks.buffer(), 1, true);
    EXPECT_FALSE(hooks.isCaptured()) << "a spoilt frame is not captured";
    WriteFrame(*hooks.buffer(), 2, false);
    EXPECT_TRUE(hooks.isCaptured());
    std::int32_t size = 0;
    std::uint8_t* frame = hooks.takeCapturedFrame(size);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(size, 64 * 16);
    EXPECT_EQ(frame[0], 2);
    EXPECT_EQ(hooks.takeCapturedFrame(size), nullptr) << "handed out once";
    hooks.abortCapture();
    EXPECT_FALSE(hooks.isCaptured());
}

TEST(TraceData, KeepsItsOwnCaptureFlags) {
    TraceData hooks(1, 1);
    EXPECT_EQ(hooks.trace(0).stepA, 2);
    EXPECT_EQ(hooks.trace(0).stepB, 8);
    EXPECT_EQ(hooks.trace(1).stepA, 4);
    EXPECT_EQ(hooks.trace(1).stepB, 16);
    EXPECT_EQ(hooks.pen().Color(), 255);
    EXPECT_EQ(hooks.pen().Mode(), 1);

    struct Step {
        const char* op;
        bool armed, stopped, captured, isCaptured;
    };
    const Step steps[] = {
        {"arm", true, false, false, false},
        {"filled", true, false, true, true},
        {"abort", false, false, true, false},
        {"movie", true, false, true, true},
        {"end movie", false, true, false, false},
        {"clear captured", false, false, false, false},
        {"arm", true, false, false, false},
        {"filled", true, false, true, true},
        {"clear frame state", true, false, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.op);
        const std::string op = s.op;
        if (op == "arm") hooks.armCapture();
        if (op == "movie") hooks.armMovie();
        if (op == "filled") hooks.setCaptured(true);
        if (op == "abort") hooks.abortCapture();
        if (op == "end movie") hooks.endMovie();
        if (op == "clear captured") hooks.clearCaptured();
        if (op == "clear frame state") hooks.clearFrameState();
        EXPECT_EQ(hooks.armed(), s.armed);
        EXPECT_EQ(hooks.stopped(), s.stopped);
        EXPECT_EQ(hooks.captured(), s.captured);
        EXPECT_EQ(hooks.isCaptured(), s.isCaptured);
    }
}

TEST(TraceData, TheBufferIsNotToldOfCaptures) {
    TraceData hooks(1, 1);
    hooks.setBuffer(std::make_unique<LineBuffer>(8192));
    hooks.armCapture();
    WriteFrame(*hooks.buffer(), 3, false);
    EXPECT_FALSE(hooks.buffer()->IsCaptured());
}

class ScaleData : public PlotDataList {
public:
    double Scale(std::int32_t) const override { return 0; }
    std::string ScanSizeText() const override { return ""; }
    std::string DataTypeName() const override { return ""; }
    std::int32_t DataType() const override { return 0; }
    std::string ZRangeText() const override { return ""; }
    std::string ZRangeUnit() const override { return ""; }
    std::int32_t SamplesPerLine() const override { return 64; }
    double ZScale() const override { return zScale; }
    double zScale = 0;
};

TEST(SquareImageHooks, AZeroScaleDrawsNothing) {
    ScaleData data;
    SquareImageHooks hooks(nullptr, 64, 64);
    hooks.attach(nullptr, &data);
    EXPECT_FALSE(hooks.dataChanged(0));
    EXPECT_EQ(hooks.samplesPerLine(), 64);
    EXPECT_EQ(hooks.gain(), 0.0f);
    EXPECT_EQ(hooks.drawn(), 0);
    data.zScale = 2;
    hooks.dataChanged(7);
    EXPECT_EQ(hooks.gain(), 0.0f) << "other types do nothing";
    hooks.dataChanged(3);
    EXPECT_EQ(hooks.gain(), 32768.0f);
}

}  // namespace
