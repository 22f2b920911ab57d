// The plot area of the live and analysis screens: a graphic window that owns one interactive
// cursor of a chosen kind, converts cursor positions between screen, window, plot-fraction and
// (PlotWindow) physical units, runs the click-driven state machine with which the operator
// moves, resizes and measures, and keeps two text labels (distance and angle) whose screen
// background it saves and restores. PlotWindow adds the frame, the header with the data's scale,
// type and Z range, and the physical units.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "PC/graphics/device/pixelsave.h"
#include "PC/graphics/windows/grcursortrack.h"
#include "PC/graphics/windows/grresults.h"
#include "PC/graphics/windows/grwindow.h"

class PlotHooks;
class PlotDataList;

// Unit codes of the cursor operations.
enum PlotUnits : std::int32_t {
    kUnitsScreen = 1,
    kUnitsWindow = 2,
    kUnitsMicrometre = 5,
    kUnitsNanometre = 6,
    kUnitsFraction = 46,
};

// The last angle measured with a measuring cursor, -1 when none.
extern float measuredAngle;

// Segment and rectangle tests of the label placement (screen pixels, corners inclusive).
bool SegmentsCross(double ax1, double ay1, double ax2, double ay2, double bx1, double by1,
                   double bx2, double by2);
bool SegmentCrossesRect(double x1, double y1, double x2, double y2, const GrRect& r);
bool RectsOverlap(const GrRect& a, const GrRect& b);

class PlotBase : public GrEntryField {
public:
    PlotBase(std::unique_ptr<PlotHooks> hooks, const PlotDataList* data, const std::int16_t* rect,
             const GrMenuEntry* entry = nullptr);
    explicit PlotBase(const std::int16_t* rect, const GrMenuEntry* entry = nullptr);
    ~PlotBase() override;

    void SetRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) override;
    bool OnSelect() override;
    int HandleEvent() override;

    virtual bool dataChanged(std::int32_t type);
    virtual bool isLive() const { return false; }
    virtual void activate();
    virtual void deactivate();
    virtual void drawFrame() {}
    virtual void drawHeader() {}
    virtual void setCursorKind(std::int32_t kind);
    virtual GrCursor* cursorObject() const;
    virtual void setCursorRect(double x1, double y1, double x2, double y2, std::int32_t units);
    virtual void setCursorPos(double x, double y, std::int32_t units);
    virtual void cursorRect(double& x1, double& y1, double& x2, double& y2,
                            std::int32_t units) const;
    virtual void cursorPos(double& x, double& y, std::int32_t units) const;
    virtual void removeCursor();
    virtual void hideCursor();
    virtual void showCursor();
    virtual void setTracking(bool on);
    virtual void setResizing(bool on);
    virtual void placeLabel(int slot, std::int16_t x, std::int16_t y, const char* text);
    virtual void clearLabels();
    virtual void traceDrawn(const std::int16_t* values, std::int16_t x, std::int16_t y,
                            std::int16_t step, std::int16_t n, std::int16_t colour,
                            std::int16_t op);
    virtual void regionRedrawn(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
    virtual void redraw();
    virtual void setInnerMargins(std::int16_t mx1, std::int16_t my1, std::int16_t mx2,
                                 std::int16_t my2);

    std::int32_t cursorKind() const { return cursorKind_; }
    std::int32_t cursorState() const { return cursorState_; }
    std::int32_t plotWidth() const { return plotWidth_; }
    std::int32_t plotHeight() const { return plotHeight_; }
    bool inactive() const { return inactive_; }
    PlotHooks* hooks() const { return hooks_.get(); }
    const PlotDataList* data() const { return data_; }
    GrTrackable* cursorTrack() const { return cursor_.get(); }
    // A label's text ("" when none) and its box in window coordinates.
    const std::string& labelText(int slot) const {
        return labels_[static_cast<std::size_t>(slot)].text;
    }
    GrRect labelBox(int slot) const;
    void PortOrigin(std::int16_t& x, std::int16_t& y) const {
        x = DeviceX(0);
        y = DeviceY(0);
    }

protected:
    // Physical units: a length in the unit as a plot fraction, and back. Only PlotWindow knows
    // them; here every such code stops the program.
    virtual double PhysicalToFraction(double value, std::int32_t units) const;
    virtual double FractionToPhysical(double fraction, std::int32_t units) const;

    void ToScreen(double& x, double& y, std::int32_t units, bool rounded) const;
    void FromScreen(double& x, double& y, std::int32_t units) const;
    void ScreenRect(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2, std::int16_t& y2) const;
    void ScreenPos(std::int16_t& x, std::int16_t& y) const;
    void Measure();
    void RecomputeSize();
    void WriteLabel(int slot);

    struct Label {
        std::string text;
        bool set = false;
        std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        GrPixelRect savedUnder;
    };

    bool inactive_ = true;
    std::unique_ptr<PlotHooks> hooks_;
    std::int32_t plotWidth_ = 0, plotHeight_ = 0;
    std::int32_t cursorKind_ = 0;
    std::int32_t cursorState_ = 0;
    std::array<Label, 2> labels_;
    const PlotDataList* data_ = nullptr;
    std::unique_ptr<GrCursorTrack> cursor_;
};

class PlotWindow : public PlotBase {
public:
    PlotWindow(std::unique_ptr<PlotHooks> hooks, const PlotDataList* data, const std::int16_t* rect,
               const GrMenuEntry* entry = nullptr);
    ~PlotWindow() override;

    bool dataChanged(std::int32_t type) override;
    bool isLive() const override { return true; }
    void drawFrame() override;
    void drawHeader() override;
    void regionRedrawn(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) override;

protected:
    double PhysicalToFraction(double value, std::int32_t units) const override;
    double FractionToPhysical(double fraction, std::int32_t units) const override;
};
