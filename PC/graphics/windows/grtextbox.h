// A small text object of the analysis screens: a bounded text buffer filled stream-fashion with
// texts and numbers, a screen position and two text writers (a fixed-pitch one and a proportional
// one); the mode chooses which writer every style setting and drawing uses.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "PC/graphics/device/grpen.h"
#include "PC/graphics/device/grtext.h"

class GrTextBox {
public:
    static constexpr std::int32_t kCapacity = 200;
    // Numbers are formatted into a buffer of this size before they are appended.
    static constexpr std::size_t kNumberLength = 256;

    GrTextBox();
    GrTextBox(std::int32_t x, std::int32_t y, std::int32_t capacity, std::int32_t mode,
              std::int32_t inverse, std::int16_t alignMode, std::int16_t colour, std::int16_t angle,
              std::int32_t placement);
    // The text is copied, at most capacity characters of it.
    GrTextBox(std::int32_t x, std::int32_t y, std::int32_t capacity, const char* text,
              std::int16_t boxWidth, std::int16_t boxHeight, std::int32_t mode,
              std::int32_t inverse, std::int16_t alignMode, std::int16_t colour, std::int16_t angle,
              std::int32_t placement);
    ~GrTextBox();
    GrTextBox(const GrTextBox&) = delete;
    GrTextBox& operator=(const GrTextBox&) = delete;

    // Does nothing once the box is set up.
    void Init(std::int32_t x, std::int32_t y, std::int32_t capacity, std::int32_t mode,
              std::int32_t inverse, std::int16_t alignMode, std::int16_t colour, std::int16_t angle,
              std::int32_t placement);
    bool IsSetUp() const { return portA_ != nullptr; }

    void SetCapacity(std::int32_t n);
    void SetInverse(std::int32_t value);
    void SetAlignMode(std::int16_t value);
    void SetColour(std::int16_t colour);
    void SetAngle(std::int16_t degrees);
    void SetBox(std::int16_t width, std::int16_t height);
    // The position, the anchoring (0 left end, 1 middle, 2 right end at x) and emptying chain.
    GrTextBox& SetPosition(std::int32_t x, std::int32_t y);
    GrTextBox& SetPlacement(std::int32_t placement) {
        placement_ = placement;
        return *this;
    }
    GrTextBox& Clear() {
        length_ = 0;
        return *this;
    }
    // Runs a manipulator (GrTextBoxDraw, GrTextBoxClear, GrTextBoxErase) on the box.
    using Manipulator = GrTextBox& (*)(GrTextBox&);
    GrTextBox& Apply(Manipulator manipulator) { return manipulator(*this); }
    GrTextBox& operator<<(Manipulator manipulator) { return manipulator(*this); }

    // At most capacity - length - 1 characters; nothing when the box is full.
    void Append(const char* text);
    void AppendInt(std::int32_t value);
    void AppendLong(long value);
    // "%.3e " from 1e6 up, else "%.6f "; a number never writes past its buffer.
    void AppendFloat(float value);
    void AppendDouble(double value);
    GrTextBox& operator<<(const char* text);
    GrTextBox& operator<<(std::int32_t value);
    GrTextBox& operator<<(double value);

    void Draw();
    // Fills the text's extent with the background: 254 under inverse text, else 240.
    void Erase();

    std::string Text() const {
        return std::string(buffer_.data(), static_cast<std::size_t>(length_));
    }
    // Copies the text into out, cut to size - 1 characters and always terminated; answers the
    // number of characters copied.
    std::size_t CopyText(char* out, std::size_t size) const;
    std::int32_t Length() const { return length_; }
    std::int32_t Capacity() const { return capacity_; }
    std::int32_t X() const { return x_; }
    std::int32_t Y() const { return y_; }
    std::int32_t Mode() const { return mode_; }
    std::int32_t Inverse() const { return inverse_; }
    std::int32_t Placement() const { return placement_; }
    std::int16_t BoxWidth() const { return boxWidth_; }
    std::int16_t BoxHeight() const { return boxHeight_; }
    // The writer the mode selects; null before Init.
    GrText* Writer() const;

private:
    void AppendNumber(double value);

    std::int32_t x_ = 0, y_ = 0;
    std::int32_t placement_ = 0;
    std::int32_t inverse_ = 0;
    std::array<char, kCapacity + 1> buffer_{};
    std::int32_t capacity_ = 0;
    std::int32_t length_ = 0;
    std::int32_t mode_ = 0;
    std::unique_ptr<GrPort> portA_, portB_;
    std::unique_ptr<GrText> writerA_, writerB_;
    std::int16_t boxWidth_ = 20, boxHeight_ = 20;
};

GrTextBox& GrTextBoxDraw(GrTextBox& box);
GrTextBox& GrTextBoxClear(GrTextBox& box);
GrTextBox& GrTextBoxErase(GrTextBox& box);
