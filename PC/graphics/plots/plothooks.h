// The screen-specific half of a plot: the plot tells its hooks when the data change and after it
// has redrawn itself; the live screens arm, take and abandon frame captures through them. Every
// operation has a do-nothing body so that each screen overrides only what it needs. Operations
// without a name here get their meaning from the live screens' own hooks.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "PC/graphics/device/grpen.h"
#include "PC/graphics/plots/bufferbase.h"
#include "PC/offline/fileset.h"

class PlotBase;
class PlotDataList;

class PlotHooks {
public:
    PlotHooks(std::int32_t a, std::int32_t b) : sizeX_(a), sizeY_(b) {}
    virtual ~PlotHooks() = default;
    PlotHooks(const PlotHooks&) = delete;
    PlotHooks& operator=(const PlotHooks&) = delete;

    void attach(PlotBase* plot, const PlotDataList* data) {
        plot_ = plot;
        data_ = data;
    }

    virtual bool dataChanged(std::int32_t) { return false; }
    virtual void hook3(std::int32_t) {}
    virtual void hook4(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                       std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
    virtual void hook5() {}
    virtual bool drawNewData() { return false; }
    virtual void hook7() {}
    virtual void setBuffer(std::unique_ptr<BufferBase>) {}
    virtual BufferBase* buffer() { return nullptr; }
    virtual void armCapture() {}
    virtual void markLastFrame() {}
    virtual void armMovie() {}
    virtual bool isFrameIntact() { return false; }
    virtual bool hasCaptureBuffer() { return false; }
    virtual bool isCaptured() { return false; }
    virtual void endMovie() {}
    virtual void abortCapture() {}
    virtual void setFrameIntact() {}
    virtual void clearFrameState() {}
    virtual void hook20() {}
    virtual std::int32_t hook21() { return 0; }
    virtual double hook22() { return 0.0; }
    virtual std::uint8_t* currentLine(std::int32_t&, std::int32_t&) { return nullptr; }
    virtual std::uint8_t* takeCapturedFrame(std::int32_t& size) {
        size = 0;
        return nullptr;
    }
    virtual std::uint8_t* takeCapturedFrameIfIntact(std::int32_t& size, std::int32_t& offset) {
        size = 0;
        offset = 0;
        return nullptr;
    }
    virtual void clearCaptured() {}
    virtual void hook27() {}
    virtual void hook28() {}
    virtual void hook29() {}
    virtual bool hook30() { return false; }
    virtual void hook31() {}
    virtual void drawContents() {}
    virtual void plotRedrawn() { drawContents(); }

    PlotBase* plot() const { return plot_; }
    const PlotDataList* data() const { return data_; }
    std::int32_t sizeX() const { return sizeX_; }
    std::int32_t sizeY() const { return sizeY_; }

protected:
    PlotBase* plot_ = nullptr;
    const PlotDataList* data_ = nullptr;
    std::int32_t sizeX_, sizeY_;
};

// Passes the capture operations to an owned capture buffer; without one they do nothing.
class ForwardingHooks : public PlotHooks {
public:
    ForwardingHooks(std::int32_t a, std::int32_t b) : PlotHooks(a, b) {}
    ~ForwardingHooks() override;

    void setBuffer(std::unique_ptr<BufferBase> buffer) override;
    BufferBase* buffer() override { return buffer_.get(); }
    void armCapture() override;
    void markLastFrame() override;
    void armMovie() override;
    bool isFrameIntact() override;
    // True even before a buffer is set: the live screen makes the buffer on first use.
    bool hasCaptureBuffer() override { return true; }
    bool isCaptured() override;
    void endMovie() override;
    void abortCapture() override;
    void setFrameIntact() override;
    void clearFrameState() override;
    std::uint8_t* currentLine(std::int32_t& line, std::int32_t& direction) override;
    std::uint8_t* takeCapturedFrame(std::int32_t& size) override;
    std::uint8_t* takeCapturedFrameIfIntact(std::int32_t& size, std::int32_t& offset) override;
    void clearCaptured() override;

protected:
    std::unique_ptr<BufferBase> buffer_;
    std::array<std::int32_t, 3> words_{};
};

// One trace of a trace screen.
struct TraceRecord {
    std::int32_t word0 = 0, word1 = 0;
    std::array<std::uint8_t, 4> flags{};
    std::int32_t count = 0;
    std::int16_t stepA = 0, stepB = 0;
    std::vector<std::int16_t> samples;
};

// The trace screens' hooks: two trace records and capture flags of their own instead of the
// buffer's.
class TraceData : public ForwardingHooks {
public:
    TraceData(std::int32_t a, std::int32_t b);

    void armCapture() override { armed_ = true; }
    void armMovie() override { armed_ = true; }
    bool isCaptured() override { return armed_ && captured_; }
    void endMovie() override {
        stopped_ = true;
        armed_ = false;
        captured_ = false;
    }
    void abortCapture() override {
        armed_ = false;
        stopped_ = false;
    }
    void clearFrameState() override {
        stopped_ = false;
        captured_ = false;
    }
    void clearCaptured() override { stopped_ = false; }

    // The trace screen filled an armed capture.
    void setCaptured(bool on) { captured_ = on; }
    bool armed() const { return armed_; }
    bool stopped() const { return stopped_; }
    bool captured() const { return captured_; }
    TraceRecord& trace(int i) { return traces_[static_cast<std::size_t>(i)]; }
    GrPen& pen() { return *pen_; }

protected:
    std::array<TraceRecord, 2> traces_;
    std::array<std::int32_t, 3> traceWords_{1, 0, 0};
    bool armed_ = false, stopped_ = false, captured_ = false;
    std::unique_ptr<GrPort> port_;
    std::unique_ptr<GrPen> pen_;
};

class ContextHooks : public PlotHooks {
public:
    ContextHooks(FileContext* context, std::int32_t a, std::int32_t b)
        : PlotHooks(a, b), context_(context) {}

protected:
    FileContext* context_;
};

// Draws the data's square image over the plot. Resampling to another size is not available yet:
// only an image of the display size is drawn.
class SquareImageHooks : public ContextHooks {
public:
    using ContextHooks::ContextHooks;

    bool dataChanged(std::int32_t type) override;
    void drawContents() override;

    float gain() const { return gain_; }
    std::int32_t samplesPerLine() const { return samplesPerLine_; }
    // Images drawn since construction.
    int drawn() const { return drawn_; }

protected:
    float gain_ = 0;
    std::int32_t samplesPerLine_ = 0;
    int drawn_ = 0;
};

class OwningSquareImageHooks : public SquareImageHooks {
public:
    OwningSquareImageHooks(std::unique_ptr<FileContext> context, std::int32_t a, std::int32_t b,
                           std::int32_t value)
        : SquareImageHooks(context.get(), a, b), owned_(std::move(context)), value_(value) {}

    void drawContents() override;

private:
    std::unique_ptr<FileContext> owned_;
    std::int32_t value_;
};
