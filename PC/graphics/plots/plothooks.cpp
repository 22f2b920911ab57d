#include "PC/graphics/plots/plothooks.h"

#include <cmath>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/plots/plotbase.h"
#include "PC/graphics/plots/plotdata.h"
#include "System/debug.h"

ForwardingHooks::~ForwardingHooks() {
    if (buffer_) buffer_->DisarmCapture();
}

void ForwardingHooks::setBuffer(std::unique_ptr<BufferBase> buffer) {
    if (buffer.get() == buffer_.get()) {
        (void)buffer.release();  // the same buffer handed back: keep the one held
        return;
    }
    buffer_ = std::move(buffer);
}

void ForwardingHooks::armCapture() {
    if (buffer_) buffer_->ArmCapture();
}
void ForwardingHooks::markLastFrame() {
    if (buffer_) buffer_->MarkOtherHalf();
}
void ForwardingHooks::armMovie() {
    if (buffer_) buffer_->ArmCapture();
}
bool ForwardingHooks::isFrameIntact() { return buffer_ && buffer_->IsFrameIntact(); }
bool ForwardingHooks::isCaptured() { return buffer_ && buffer_->IsCaptured(); }
void ForwardingHooks::endMovie() {
    if (buffer_) buffer_->CancelCapture();
}
void ForwardingHooks::abortCapture() {
    if (buffer_) buffer_->DisarmCapture();
}
void ForwardingHooks::setFrameIntact() {
    if (buffer_) buffer_->SetFrameIntact();
}
void ForwardingHooks::clearFrameState() {
    if (buffer_) buffer_->ClearFrameState();
}
std::uint8_t* ForwardingHooks::currentLine(std::int32_t& line, std::int32_t& direction) {
    return buffer_ ? buffer_->CurrentLine(line, direction) : nullptr;
}
std::uint8_t* ForwardingHooks::takeCapturedFrame(std::int32_t& size) {
    if (!buffer_) return PlotHooks::takeCapturedFrame(size);
    return buffer_->TakeMarked(size);
}
std::uint8_t* ForwardingHooks::takeCapturedFrameIfIntact(std::int32_t& size, std::int32_t& offset) {
    if (!buffer_) return PlotHooks::takeCapturedFrameIfIntact(size, offset);
    return buffer_->TakeMarkedIfIntact(size, offset);
}
void ForwardingHooks::clearCaptured() {
    if (buffer_) buffer_->ClearCaptured();
}

TraceData::TraceData(std::int32_t a, std::int32_t b)
    : ForwardingHooks(a, b),
      port_(std::make_unique<GrPort>(0, 0)),
      pen_(std::make_unique<GrPen>(*port_, 255, 0, 1)) {
    traces_[0].stepA = 2;
    traces_[0].stepB = 8;
    traces_[1].stepA = 4;
    traces_[1].stepB = 16;
}

bool SquareImageHooks::dataChanged(std::int32_t type) {
    if (type != 0 && type != 3 && type != 4) return false;
    if (!data_) return false;
    samplesPerLine_ = data_->SamplesPerLine();
    const double s = data_->ZScale();
    // A zero or unreadable scale would divide by zero: draw nothing until it is valid.
    gain_ = (std::isfinite(s) && s != 0.0) ? static_cast<float>(65536.0 / s) : 0.0f;
    drawContents();
    return false;
}

void SquareImageHooks::drawContents() {
    if (!data_ || !plot_ || !grDevice || gain_ == 0.0f) return;
    if (samplesPerLine_ != sizeX_) {
        OutputDebugPrintf(
            "square image of %d samples not drawn on a plot of %d (no resampling yet)\n",
            static_cast<int>(samplesPerLine_), static_cast<int>(sizeX_));
        return;
    }
    const std::vector<std::int16_t> samples = data_->Samples();
    const auto n = static_cast<std::size_t>(sizeX_);
    if (samples.size() < n * n) return;
    std::int16_t x = 0, y = 0;
    plot_->PortOrigin(x, y);
    grDevice->SetMode(1);
    grDevice->SamplesToSquare(x, y, samples.data(), sizeX_,
                              static_cast<std::int32_t>(gain_ * 240.0f / 65536.0f));
    ++drawn_;
}

void OwningSquareImageHooks::drawContents() {
    if (!data_) return;
    const std::int32_t type = data_->DataType();
    if (!((type >= 0 && type <= 3) || type == 11) || sizeX_ != sizeY_) return;
    SquareImageHooks::drawContents();
}
