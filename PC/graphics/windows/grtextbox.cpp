#include "PC/graphics/windows/grtextbox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "PC/graphics/windows/grshared.h"

namespace {

std::int16_t S16(std::int32_t v) { return static_cast<std::int16_t>(v); }

constexpr std::int16_t kFixedBackground = 240;

}  // namespace

GrTextBox::GrTextBox() = default;

GrTextBox::GrTextBox(std::int32_t x, std::int32_t y, std::int32_t capacity, std::int32_t mode,
                     std::int32_t inverse, std::int16_t alignMode, std::int16_t colour,
                     std::int16_t angle, std::int32_t placement) {
    Init(x, y, capacity, mode, inverse, alignMode, colour, angle, placement);
}

GrTextBox::GrTextBox(std::int32_t x, std::int32_t y, std::int32_t capacity, const char* text,
                     std::int16_t boxWidth, std::int16_t boxHeight, std::int32_t mode,
                     std::int32_t inverse, std::int16_t alignMode, std::int16_t colour,
                     std::int16_t angle, std::int32_t placement)
    : boxWidth_(boxWidth), boxHeight_(boxHeight) {
    Init(x, y, capacity, mode, inverse, alignMode, colour, angle, placement);
    const std::size_t n =
        text ? std::min(std::strlen(text), static_cast<std::size_t>(capacity_)) : 0;
    std::memcpy(buffer_.data(), text ? text : "", n);
    length_ = static_cast<std::int32_t>(n);
}

GrTextBox::~GrTextBox() = default;

void GrTextBox::Init(std::int32_t x, std::int32_t y, std::int32_t capacity, std::int32_t mode,
                     std::int32_t inverse, std::int16_t alignMode, std::int16_t colour,
                     std::int16_t angle, std::int32_t placement) {
    if (IsSetUp()) return;
    portA_ = std::make_unique<GrPort>(0, 0);
    portB_ = std::make_unique<GrPort>(0, 0);
    writerA_ =
        std::make_unique<GrText>(*portA_, alignMode, colour, 10, 10, angle, 0, kFixedBackground);
    writerB_ = std::make_unique<GrText>(*portB_, alignMode, colour, boxWidth_, boxHeight_, 0);
    x_ = x;
    y_ = y;
    mode_ = mode;
    placement_ = placement;
    SetInverse(inverse);
    SetAlignMode(alignMode);
    SetColour(colour);
    SetAngle(angle);
    SetCapacity(capacity);
}

GrText* GrTextBox::Writer() const { return mode_ != 0 ? writerA_.get() : writerB_.get(); }

void GrTextBox::SetCapacity(std::int32_t n) {
    capacity_ = std::clamp(n, 0, kCapacity);
    length_ = 0;
}

void GrTextBox::SetInverse(std::int32_t value) {
    inverse_ = value;
    if (GrText* w = Writer()) w->SetMode(S16(value));
}

void GrTextBox::SetAlignMode(std::int16_t value) {
    if (GrText* w = Writer()) w->SetAlign(value);
}

void GrTextBox::SetColour(std::int16_t colour) {
    // Bit 15 lets the writer pick the background that goes with its layer.
    if (GrText* w = Writer()) w->SetColors(colour, S16(0x8000));
}

void GrTextBox::SetAngle(std::int16_t degrees) {
    if (GrText* w = Writer()) w->SetAngle(degrees);
}

void GrTextBox::SetBox(std::int16_t width, std::int16_t height) {
    boxWidth_ = width;
    boxHeight_ = height;
    if (GrText* w = Writer()) w->SetBox(width, height);
}

GrTextBox& GrTextBox::SetPosition(std::int32_t x, std::int32_t y) {
    x_ = x;
    y_ = y;
    return *this;
}

std::size_t GrTextBox::CopyText(char* out, std::size_t size) const {
    if (!out || size == 0) return 0;
    const std::size_t n = std::min(static_cast<std::size_t>(length_), size - 1);
    std::memcpy(out, buffer_.data(), n);
    out[n] = '\0';
    return n;
}

GrTextBox& GrTextBoxDraw(GrTextBox& box) {
    box.Draw();
    return box;
}

GrTextBox& GrTextBoxClear(GrTextBox& box) { return box.Clear(); }

GrTextBox& GrTextBoxErase(GrTextBox& box) {
    box.Erase();
    return box;
}

void GrTextBox::Append(const char* text) {
    if (!text) return;
    const std::int32_t room = capacity_ - length_ - 1;
    if (room <= 0) return;
    const std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(room));
    std::memcpy(buffer_.data() + length_, text, n);
    length_ += static_cast<std::int32_t>(n);
}

void GrTextBox::AppendInt(std::int32_t value) {
    char number[kNumberLength];
    std::snprintf(number, sizeof number, "%d ", value);
    Append(number);
}

void GrTextBox::AppendLong(long value) {
    char number[kNumberLength];
    std::snprintf(number, sizeof number, "%ld ", value);
    Append(number);
}

void GrTextBox::AppendNumber(double value) {
    // A large negative value keeps the fixed form and can run to over 300 digits: the buffer
    // takes what fits and the box what it has room for.
    char number[kNumberLength];
    std::snprintf(number, sizeof number, value >= 1e6 ? "%.3e " : "%.6f ", value);
    Append(number);
}

void GrTextBox::AppendFloat(float value) { AppendNumber(static_cast<double>(value)); }
void GrTextBox::AppendDouble(double value) { AppendNumber(value); }

GrTextBox& GrTextBox::operator<<(const char* text) {
    Append(text);
    return *this;
}
GrTextBox& GrTextBox::operator<<(std::int32_t value) {
    AppendInt(value);
    return *this;
}
GrTextBox& GrTextBox::operator<<(double value) {
    AppendDouble(value);
    return *this;
}

void GrTextBox::Draw() {
    GrText* w = Writer();
    if (!w) return;
    buffer_[static_cast<std::size_t>(length_)] = '\0';
    w->Draw(S16(x_), S16(y_), S16(placement_), buffer_.data());
}

void GrTextBox::Erase() {
    GrText* w = Writer();
    if (!w || length_ == 0) return;
    buffer_[static_cast<std::size_t>(length_)] = '\0';
    const GrRect box = w->TextBox(buffer_.data(), S16(x_), S16(y_), S16(placement_));
    GrPort screen(0, 0);
    GrPen pen(screen, inverse_ ? 254 : 240, 0, w->Layer());
    pen.FillRect(S16(box.x1), S16(box.y1), S16(box.x2), S16(box.y2));
}
