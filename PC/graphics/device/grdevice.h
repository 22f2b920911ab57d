// The drawing device: the one drawing surface of the graphic layer, the image window's 8-bit
// 1024 x 768 picture. Every drawing operation changes the frame buffer at once (through the
// raster routines) and widens one damaged rectangle; the gui's loop flushes that rectangle to
// the window with one repaint request.
//
// GrDevice gives every operation a body except reading and writing a palette entry; its one
// concrete class GrScreenDevice adds the window (through a GrDisplay: the native display layer,
// or a memory display in headless runs and tests), the damage, the flush and the palette.
//
// Coordinates are device pixels, x to the right, y upward from the bottom row (0..767).
#pragma once
#include <cstdint>
#include <vector>

#include "System/heap.h"

class GrDisplay;
namespace platform::ui {
struct BgrxEntry;
}

struct RGBColor {
    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 0;
    bool operator==(const RGBColor&) const = default;
};

// A point of the polygon and point-list operations.
struct GrPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
    bool operator==(const GrPoint&) const = default;
};

// Shape flags.
enum GrFlags : std::int32_t { GrNone = 0, GrFill = 1, GrClosed = 2, GrNoLast = 4, GrPattern = 8 };
constexpr GrFlags GrFlagsOr(GrFlags a, GrFlags b) { return static_cast<GrFlags>(a | b); }
constexpr GrFlags GrFlagsAnd(GrFlags a, GrFlags b) { return static_cast<GrFlags>(a & b); }

class GrDevice : public HeapAllocated {
public:
    static constexpr std::int32_t kCellWidth = 12;  // glyph cells
    static constexpr std::int32_t kCellHeight = 16;

    GrDevice();
    virtual ~GrDevice();
    GrDevice(const GrDevice&) = delete;
    GrDevice& operator=(const GrDevice&) = delete;

    virtual std::uint8_t* Address(std::int32_t x, std::int32_t y);
    virtual bool Open() { return true; }
    virtual bool IsOpen() const { return open_; }
    virtual void Close() {}
    virtual void Damage(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
    virtual bool Flush() { return false; }
    // Where text is drawn and measured: the display and the image window's handle (none here).
    virtual GrDisplay* Display() { return nullptr; }
    virtual std::uint32_t Window() const { return 0; }
    virtual std::int32_t ConstantOne() const { return constantOne_; }
    virtual void SetMode(std::int32_t mode);
    virtual void SetOperation(std::int32_t operation);
    virtual void SetPenSize(std::int32_t size);
    virtual void SetBackground(std::int32_t index);
    virtual void SetColor(std::int32_t index);
    virtual void SetLinePattern(std::uint16_t pattern) { linePattern_ = pattern; }
    virtual void ResetPalette();
    virtual void SetFixedGraphicColors();
    virtual void SetFixedColors();
    virtual void SetPaletteEntry(std::int32_t index, const RGBColor& colour) = 0;
    virtual void SetGraphicColor(std::int32_t index, const RGBColor& colour);
    virtual RGBColor GetPaletteEntry(std::int32_t index) const = 0;
    virtual RGBColor GetGraphicColor(std::int32_t index) const {
        return GetPaletteEntry(240 + index);
    }
    virtual void ClearAll(std::int32_t colour);
    virtual void Clear(std::int32_t colour);
    virtual void PutPixel(std::int32_t x, std::int32_t y, std::int32_t ignored = 0);
    virtual void SetPixelValue(std::int32_t x, std::int32_t y, std::int32_t value);
    virtual std::uint8_t GetPixel(std::int32_t x, std::int32_t y);
    virtual void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                      std::int32_t flags);
    virtual void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                           std::int32_t flags);
    virtual void PolylineOffset(const std::int16_t* xs, const std::int16_t* ys, std::int32_t dx,
                                std::int32_t dy, std::int32_t n, std::int32_t flags);
    virtual void PolylineXY(const std::int16_t* xs, const std::int16_t* ys, std::int32_t n,
                            std::int32_t flags);
    virtual void Polygon(const GrPoint* points, std::int32_t n, std::int32_t flags);
    virtual void Circle(std::int32_t cx, std::int32_t cy, std::int32_t r, std::int32_t flags) {
        Ellipse(cx, cy, r, r, flags);
    }
    virtual void Ellipse(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry,
                         std::int32_t flags);
    virtual void Trace(const std::int16_t* values, std::int32_t x0, std::int32_t y0,
                       std::int32_t step, std::int32_t n, std::int32_t flags);
    virtual void Glyph(std::int32_t x, std::int32_t y, const std::uint16_t* rows,
                       std::int32_t scale, std::int32_t angle);
    virtual void ReadSpan(std::uint8_t* destination, std::int32_t x, std::int32_t y,
                          std::int32_t n);
    virtual std::int32_t ReadLine(std::uint8_t* buffer, std::int32_t x1, std::int32_t y1,
                                  std::int32_t x2, std::int32_t y2, std::int32_t flags);
    virtual void WriteSpan(const std::uint8_t* source, std::int32_t x, std::int32_t y,
                           std::int32_t n);
    virtual std::int32_t WriteLine(const std::uint8_t* buffer, std::int32_t x1, std::int32_t y1,
                                   std::int32_t x2, std::int32_t y2, std::int32_t flags);
    // The points of Line's path; the vector is filled (the caller's array of the original).
    virtual std::int32_t LinePoints(std::vector<GrPoint>& points, std::int32_t x1, std::int32_t y1,
                                    std::int32_t x2, std::int32_t y2, std::int32_t flags);
    virtual std::int32_t EllipsePoints(std::vector<GrPoint>& points, std::int32_t cx,
                                       std::int32_t cy, std::int32_t rx, std::int32_t ry);
    virtual void SamplesToRow(std::int32_t x, std::int32_t y, const std::int16_t* samples,
                              std::int32_t n, std::int32_t offset, std::int32_t slope,
                              std::int32_t gain);
    virtual void WriteRowRaw(std::int32_t x, std::int32_t y, const std::uint8_t* source,
                             std::int32_t n);
    virtual void ReadRowRaw(std::int32_t x, std::int32_t y, std::uint8_t* destination,
                            std::int32_t n);
    virtual void SamplesToSquare(std::int32_t x, std::int32_t y, const std::int16_t* samples,
                                 std::int32_t n, std::int32_t gain);
    virtual void SamplesToBlock(std::int32_t x, std::int32_t y, const std::int16_t* samples,
                                std::int32_t width, std::int32_t rows, std::int32_t gain);
    virtual void EqualizedToSquare(std::int32_t x, std::int32_t y, const std::int16_t* samples,
                                   std::int32_t n, std::int32_t* histogram, std::int32_t bins);
    virtual void EraseRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

    void InvalidateAll() { Damage(0, 0, width_ - 1, height_ - 1); }
    // m points off, then n on, repeated (0xffff when both are 0).
    void SetDashPattern(std::int32_t on, std::int32_t off);
    std::int32_t Mode() const { return mode_; }
    std::int32_t Operation() const { return operation_; }
    std::int32_t Color() const { return colour_; }
    std::int32_t Background() const { return background_; }
    std::int32_t Depth() const { return depth_; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::int32_t PenSize() const { return penSize_; }
    std::uint16_t LinePattern() const { return linePattern_; }
    // The background of the current layer: 240 in the overlay, 254 in the others.
    std::int32_t LayerBackground() const { return mode_ == 0 ? 240 : 254; }

protected:
    void SetDepth(std::int32_t depth);
    void SetSize(std::int32_t width, std::int32_t height);
    void SetFrameBuffer(std::uint8_t* buffer);

    bool open_ = false;
    std::uint8_t* frameBuffer_ = nullptr;
    std::int32_t constantOne_ = 1;
    std::int32_t depth_ = 8;
    std::int32_t width_ = 0, height_ = 0;
    std::int32_t mode_ = 0;
    std::int32_t operation_ = 0;
    std::int32_t penSize_ = 0;
    std::int32_t background_ = 0;
    std::int32_t colour_ = 0;
    std::uint16_t linePattern_ = 0;

private:
    void PatternLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, bool last);
    void FillPolygon(const GrPoint* points, std::int32_t n, std::int32_t flags);
    // The rows of a filled polygon gather their crossings here (grows as needed).
    std::vector<std::int32_t> crossings_;
};

class GrScreenDevice : public GrDevice {
public:
    // The display stays the caller's and must outlive the device.
    explicit GrScreenDevice(GrDisplay& display);
    ~GrScreenDevice() override;

    // Opens the image window at its stored placement and clears it; a window that cannot be
    // made ends the program (sys_abort with the title).
    bool Open() override;
    // Stores the window's placement under its title and destroys it.
    void Close() override;
    void Damage(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
    bool Flush() override;
    void SetPaletteEntry(std::int32_t index, const RGBColor& colour) override;
    RGBColor GetPaletteEntry(std::int32_t index) const override;
    GrDisplay* Display() override { return &display_; }
    std::uint32_t Window() const override { return window_; }

    // The window title: "Corvane Image", or the long-range profiler's for microscope 19.
    static const char* TitleFor(int microscope);
    const char* Title() const { return title_; }
    bool Damaged() const { return damaged_; }

private:
    GrDisplay& display_;
    std::uint32_t window_ = 0;
    platform::ui::BgrxEntry* palette_ = nullptr;
    const char* title_ = "";
    bool damaged_ = false;
    std::int32_t dx1_ = 0, dy1_ = 0, dx2_ = 0, dy2_ = 0;
};

// The one drawing device (made by the core main at start-up).
extern GrDevice* grDevice;
