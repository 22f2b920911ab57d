// Drawing ports and pens. A graphic window holds a port (its origin in the picture) and pens (a
// colour, a raster operation and a layer). Every drawing call of a pen first loads the pen's own
// state into the one drawing device and maps its port coordinates to device pixels, so that
// many pens share the device without disturbing each other.
#pragma once
#include <cstdint>

#include "PC/graphics/device/grdevice.h"

class GrPort {
public:
    GrPort() = default;
    GrPort(std::int16_t xOrigin, std::int16_t yOrigin) { Set(xOrigin, yOrigin); }

    void Set(std::int16_t xOrigin, std::int16_t yOrigin) {
        xOrigin_ = xOrigin;
        yOrigin_ = yOrigin;
    }
    std::int16_t MapX(std::int16_t x) const { return static_cast<std::int16_t>(x + xOrigin_); }
    std::int16_t MapY(std::int16_t y) const { return static_cast<std::int16_t>(y + yOrigin_); }
    std::int16_t ToScreenX(std::int16_t x) const { return MapX(x); }
    std::int16_t ToScreenY(std::int16_t y) const { return MapY(y); }
    std::int16_t ToLocalX(std::int16_t x) const { return static_cast<std::int16_t>(x - xOrigin_); }
    std::int16_t ToLocalY(std::int16_t y) const { return static_cast<std::int16_t>(y - yOrigin_); }
    std::int16_t XOrigin() const { return xOrigin_; }
    std::int16_t YOrigin() const { return yOrigin_; }

private:
    std::int16_t xOrigin_ = 0;
    std::int16_t yOrigin_ = 0;
};

// Asks the next full-screen clear to load the colour tables into the palette again.
void MarkPaletteStale();
bool PaletteStale();

class GrPen {
public:
    // The port stays the caller's.
    GrPen(GrPort& port, std::int16_t colour = 243, std::int16_t operation = 0,
          std::int16_t mode = 0)
        : colour_(colour), operation_(operation), mode_(mode), port_(&port) {}

    // Loads the pen's layer, operation and colour (also as background) into the device.
    void Apply() const;

    void SetColor(std::int16_t colour) { colour_ = colour; }
    void SetOperation(std::int16_t operation) { operation_ = operation; }
    void SetModeValue(std::int16_t mode) { mode_ = mode; }
    void SetPort(GrPort& port) { port_ = &port; }
    // Stores the layer and sets it on the device at once.
    void SetMode(std::int16_t mode);

    void ClearUnderlay(std::int32_t colour);
    void ClearOverlay();
    // Clears the whole picture in every layer (reloading the colour tables first when the palette
    // was marked stale), with the pointer cursor kept out of it.
    void ClearScreen(std::int32_t colour);
    void SetPenSize(std::int32_t size) const;
    void ResetPalette() const;
    void ResetScreen(std::int32_t colour);

    void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) const;
    // A line of `on` points drawn and `off` points left, starting with the gap.
    void DashedLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                    std::int16_t on, std::int16_t off) const;
    void Polygon(const GrPoint* points, std::int32_t n) const;
    void ClosedPolygon(const GrPoint* points, std::int32_t n) const;
    void FilledPolygon(const GrPoint* points, std::int32_t n) const;
    void PolylineXY(const std::int16_t* xs, const std::int16_t* ys, std::int16_t dx,
                    std::int16_t dy, std::int32_t n) const;
    void Trace(const std::int16_t* values, std::int16_t x, std::int16_t y, std::int32_t step,
               std::int32_t n) const;
    void Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) const;
    void FillRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) const;
    void Circle(std::int16_t cx, std::int16_t cy, std::int16_t r) const;
    // Erases to the layer's background; the rectangle is held to the picture (0..1024, 0..768).
    void EraseRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) const;
    void MarkPaletteStale() const { ::MarkPaletteStale(); }

    std::int16_t Color() const { return colour_; }
    std::int16_t Operation() const { return operation_; }
    std::int16_t Mode() const { return mode_; }
    GrPort& Port() const { return *port_; }

private:
    void MapPoints(const GrPoint* points, std::int32_t n, GrPoint* mapped) const;
    void DrawPolygon(const GrPoint* points, std::int32_t n, std::int32_t flags) const;

    std::int16_t colour_;
    std::int16_t operation_;
    std::int16_t mode_;
    GrPort* port_;
};
