// The plot of the screens that draw traces instead of images: a gridded frame drawn with a
// chosen layer and raster operation, and cursor positions in physical units scaled separately
// in x and y. The trace palette lets traces drawn with "and" over the dark background show in a
// fixed order of colours where they cross.
#pragma once
#include <cstdint>
#include <memory>

#include "PC/graphics/plots/plotbase.h"

// Frame colours (palette indices) of a trace plot.
struct TraceFrameColours {
    std::int16_t background, grid, outline;
};
TraceFrameColours TraceFrameColoursFor(std::int32_t layer, std::int32_t operation);

// Sets the odd entries 1-127 of the device palette: white, yellow, red and green masks over the
// black background 127. Other entries stay.
void InstallTracePalette();

class GrTracePlot : public PlotBase {
public:
    GrTracePlot(std::unique_ptr<PlotHooks> hooks, const PlotDataList* data,
                const std::int16_t* rect, const GrMenuEntry* entry, std::int32_t layer,
                std::int32_t operation);
    ~GrTracePlot() override;

    bool dataChanged(std::int32_t type) override;
    bool isLive() const override { return false; }
    void drawFrame() override;
    void cursorRect(double& x1, double& y1, double& x2, double& y2,
                    std::int32_t units) const override;
    void cursorPos(double& x, double& y, std::int32_t units) const override;

    std::int32_t traceLayer() const { return traceLayer_; }
    std::int32_t traceOperation() const { return traceOperation_; }

private:
    // Scale of the data along x and y in a physical unit code; 0 without data.
    double ScaleX(std::int32_t units) const;
    double ScaleY(std::int32_t units) const;

    std::int32_t traceLayer_;
    std::int32_t traceOperation_;
};

// A screen box whose colour-table operation installs the trace palette rather than an image
// colour table. The screen boxes themselves arrive with the screens; this is their least form.
class TracePaletteBox {
public:
    TracePaletteBox(const std::int16_t* rect, const GrMenuEntry* entry);
    virtual ~TracePaletteBox();
    TracePaletteBox(const TracePaletteBox&) = delete;
    TracePaletteBox& operator=(const TracePaletteBox&) = delete;

    virtual void installColourTable() { InstallTracePalette(); }
    // Whether image-mode start-up may use the screen after restarting it.
    virtual bool restartsForImageMode() const { return false; }
    virtual bool refusesToBeLeft() const { return false; }

    const std::int16_t* rect() const { return rect_; }
    const GrMenuEntry* entry() const { return entry_; }

private:
    std::int16_t rect_[4];
    const GrMenuEntry* entry_;
};

class PlotScreenBox : public TracePaletteBox {
public:
    using TracePaletteBox::TracePaletteBox;
    ~PlotScreenBox() override;

    bool restartsForImageMode() const override { return true; }
    bool refusesToBeLeft() const override { return false; }
};
