// Pixel save objects: the pixels under one shape (a straight line, or a rectangle as outline or
// filled) are remembered, the shape is drawn, and the remembered pixels are written back when it
// goes. After a part of the screen was redrawn underneath, that part can be taken into the
// memory again (and, for rectangles, the shape's part drawn there once more). The graphic
// windows use the rectangle for their save-under; the cursors use both.
//
// Everything goes through the drawing device (grDevice). Saved rows start at an offset of
// x1 AND 3 in the buffer, so that each row keeps the 4-byte alignment of its column.
#pragma once
#include <cstdint>
#include <vector>

#include "PC/graphics/device/grdevice.h"

struct GrRect {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const GrRect&) const = default;
};

class GrPixelSave {
public:
    virtual ~GrPixelSave() = default;

    // The first remembered pixel.
    virtual std::uint8_t* Pixels() { return buffer_.data(); }
    virtual void Set(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                     std::int32_t flags) = 0;
    virtual void ComputeSize() = 0;
    virtual void Save() = 0;
    virtual void Restore() = 0;
    virtual void Update(const GrRect&) {}
    virtual void Draw() = 0;

    // Makes the buffer the computed size (anew only when the size changed).
    void EnsureBuffer();
    void FreeBuffer();

    void SetMode(std::int32_t mode) { mode_ = mode; }
    void SetOperation(std::int32_t operation) { operation_ = operation; }
    void SetColor(std::int32_t colour) { colour_ = colour; }
    std::int32_t Flags() const { return flags_; }
    std::int32_t Size() const { return size_; }
    const std::vector<std::uint8_t>& Buffer() const { return buffer_; }

protected:
    // The device set to the object's layer, operation and colour.
    void UseDrawingState() const;

    std::int32_t mode_ = 2;
    std::int32_t operation_ = 0;
    std::int32_t colour_ = 255;
    std::int32_t flags_ = 0;
    std::int32_t size_ = 0;  // what ComputeSize asks for
    std::vector<std::uint8_t> buffer_;
};

class GrLineSave : public GrPixelSave {
public:
    GrLineSave() = default;
    GrLineSave(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
               std::int32_t flags) {
        Set(x1, y1, x2, y2, flags);
    }

    std::uint8_t* Pixels() override { return buffer_.data() + offset_; }
    void Set(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
             std::int32_t flags) override;
    void ComputeSize() override;
    void Save() override;
    void Restore() override;
    // Takes the current pixels of the part of the line inside the rectangle.
    void Update(const GrRect& rect) override;
    void Draw() override;

    // A segment shares an end point with the line.
    void ResaveSegment(const GrRect& segment);
    void RestoreSegment(const GrRect& segment);
    void DrawSegment(const GrRect& segment);

private:
    struct Segment {
        GrRect ends;
        std::int32_t flags;
        std::int32_t index;  // of its first pixel, after the offset
    };
    Segment SegmentOf(const GrRect& segment) const;

    std::int32_t offset_ = 0;
    std::int32_t x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

class GrPixelRect : public GrPixelSave {
public:
    GrPixelRect() = default;
    GrPixelRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::int32_t flags) {
        Set(x1, y1, x2, y2, flags);
    }

    std::uint8_t* Pixels() override { return buffer_.data() + offset_; }
    void Set(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
             std::int32_t flags) override;
    void ComputeSize() override;
    void Save() override;
    void Restore() override;
    void Update(const GrRect& rect) override { Update(rect, false); }
    // Takes the current pixels of the part inside the rectangle; with redraw draws that part of
    // the shape again.
    void Update(const GrRect& rect, bool redraw);
    void Draw() override;

    bool Intersect(const GrRect& other, GrRect& out) const;
    bool Contains(std::int32_t x, std::int32_t y) const {
        return x >= x1_ && x <= x2_ && y >= y1_ && y <= y2_;
    }
    std::int32_t Width() const { return x2_ - x1_ + 1; }
    std::int32_t Height() const { return y2_ - y1_ + 1; }
    std::int32_t Offset() const { return offset_; }
    std::int32_t RowLength() const { return rowLength_; }
    std::int32_t Gap() const { return gap_; }
    GrRect Corners() const { return GrRect{x1_, y1_, x2_, y2_}; }

private:
    bool Filled() const { return (flags_ & GrFill) != 0; }
    std::int32_t Stride() const { return offset_ + rowLength_ + gap_; }
    // Where a filled rectangle's row (0 the first) or an outline's row slot (0 or 1) starts.
    std::uint8_t* Row(std::int32_t slot) {
        return Pixels() + static_cast<std::ptrdiff_t>(slot) * Stride();
    }
    // Where an outline's column (0 at x1, 1 at x2) starts.
    std::uint8_t* Column(std::int32_t which);
    // Writes back (or reads again) every saved row and column.
    template <class Row, class Column>
    void ForEachPart(Row row, Column column);

    std::int32_t offset_ = 0;
    std::int32_t gap_ = 0;
    std::int32_t rowLength_ = 0;
    std::int32_t x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};
