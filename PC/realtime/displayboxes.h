// The small boxes the live screens place beside their channel displays: the colour scale
// (ScaleDisplay), the Z-centre bar that shows where the Z piezo stands between "Retracted" and
// "Extended" (ZCenterBar), the Z-scan bar of the force screen (ZScanBar) and the box of texts
// that the screen's data owner supplies (MessageDisplay).
//
// A box draws through a BoxCanvas in screen pixels (y down from the top of the image window), so
// that the screen draws on the device and a test records what was drawn. Everything runs on the
// core thread. The Z bars redraw their marker only when its pixel changes and their label only
// when its state or value changed, at most every 0.5 s during value updates.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Where and how a box draws (colour indices of the image window's table).
class BoxCanvas {
public:
    virtual ~BoxCanvas() = default;
    virtual void Line(int x1, int y1, int x2, int y2, int colour, bool dotted = false) = 0;
    virtual void Rect(int x1, int y1, int x2, int y2, int colour) = 0;
    // The text's top left corner at (x, y); background -1 draws it over what is there.
    virtual void Text(int x, int y, int colour, int background, const std::string& text) = 0;
    // A colour-table entry (the Z-scan bar's cyan entry 0).
    virtual void SetColorEntry(int index, int red, int green, int blue) = 0;
};
// The drawing device's canvas (nothing drawn without a device).
std::unique_ptr<BoxCanvas> NewDeviceCanvas();

struct BoxRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

class DisplayBox {
public:
    enum Orientation { kVertical = 0, kHorizontal = 1 };

    DisplayBox(Orientation orientation, BoxRect rect, BoxCanvas* canvas);
    virtual ~DisplayBox();

    virtual void StartData(int change) = 0;
    virtual void Redisplay() = 0;

    void SetHold(bool on) { hold_ = on; }
    bool Held() const { return hold_; }
    Orientation GetOrientation() const { return orientation_; }
    const BoxRect& Rect() const { return rect_; }
    // The box's length along its bar: the height when vertical, else the width.
    int Length() const { return orientation_ == kVertical ? rect_.Height() : rect_.Width(); }

protected:
    BoxCanvas& Canvas() { return *canvas_; }

    Orientation orientation_;
    BoxRect rect_;
    bool hold_ = false;

private:
    std::unique_ptr<BoxCanvas> own_;
    BoxCanvas* canvas_;
};

// ---------------------------------------------------------------------------- the colour scale

// A value with its units, as a source item formats it.
struct ScaleValue {
    double value = 0;
    std::string units;
};
using ScaleSource = std::function<ScaleValue()>;

class ScaleDisplay : public DisplayBox {
public:
    // Up to three sources (the second and third optional); numeric: the labels of the numeric
    // variant.
    ScaleDisplay(Orientation orientation, BoxRect rect, std::vector<ScaleSource> sources, int ticks,
                 int tickLength, bool numeric = false, BoxCanvas* canvas = nullptr);

    // 0 frame, labels and colour bar; 2, 3 and 9 the labels; 4 the colour bar.
    void StartData(int change) override;
    void Redisplay() override;

    // The label texts as drawn (first source's value, its half, the zero), per source row.
    std::vector<std::string> LabelTexts() const;

    // The value texts: three significant digits, or the numeric variant's middle label.
    static std::string ValueText(const ScaleValue& v);
    static int NumericDecimals(double value);
    static std::string NumericHalfText(const ScaleValue& v);

private:
    void DrawFrame();
    void DrawLabels();
    void DrawColorBar();

    std::vector<ScaleSource> sources_;
    int ticks_, tickLength_;
    bool numeric_;
};

// ---------------------------------------------------------------------------- the Z bars

// What the Z-centre bar reads at its start: the Zscan element's scale factor and sensitivity,
// its output's range and the Zoffset element's value (volts; 0 without the element).
struct ZBarSetup {
    double scale = 1;        // volts per raw Z count
    double sensitivity = 1;  // multiplies the volts
    double rangeVolts = 440;
    double offsetVolts = 0;
};
ZBarSetup ReadZBarSetup();

class ZCenterBar : public DisplayBox {
public:
    static constexpr double kLimitHold = 2.0;
    static constexpr double kLabelThrottle = 0.5;
    static constexpr int kFrameColour = 242, kFar = 241, kNear = 243;

    // now: seconds of a monotonic clock (default: the system's); setup: read at change 0.
    ZCenterBar(Orientation orientation, BoxRect rect, BoxCanvas* canvas = nullptr,
               std::function<ZBarSetup()> setup = &ReadZBarSetup, std::function<double()> now = {});

    // 0 frame and texts (and the marker and label); 3 the marker and label.
    void StartData(int change) override;
    void Redisplay() override;
    // The value update: position = raw x scale x sensitivity; a limit starts the limit hold.
    void SetValue(std::int32_t raw, bool limit);

    double Position() const { return position_; }
    int MarkerPixel() const { return markerPixel_; }
    int MarkerColour() const { return markerColour_; }
    // The label as last drawn ("" before the first).
    const std::string& LabelText() const { return labelText_; }

protected:
    int PixelOf(double volts) const;
    double BarLength() const { return Length() - 2.0; }
    // A line across the bar at pixel p along it.
    void Across(int p, int colour, bool dotted = false);
    virtual void DrawTexts();
    void DrawMarker();
    void DrawLabel(bool force);

    std::function<ZBarSetup()> readSetup_;
    std::function<double()> now_;
    ZBarSetup setup_;
    double position_ = 0;
    int markerPixel_ = -1;
    int markerColour_ = kNear;
    bool lastLimit_ = false;
    double lastValue_ = 0;
    bool labelDrawn_ = false;
    std::string labelText_;
    double limitUntil_ = -1, throttleUntil_ = -1;
};

class ZScanBar : public ZCenterBar {
public:
    using ZCenterBar::ZCenterBar;

    // 0 and 10 also set colour-table entry 0 to cyan.
    void StartData(int change) override;
    void Redisplay() override;
    // The scan update: the position from the span, then the markers.
    void SetScan(std::int32_t start, std::int32_t span);

    int StartPixel() const { return startPixel_; }
    int EndPixel() const { return endPixel_; }

protected:
    void DrawTexts() override;

private:
    void DrawScanMarkers();
    void DrawCenterLine();

    std::int32_t start_ = 0, span_ = 0;
    int startPixel_ = -1, endPixel_ = -1, centerPixel_ = -1;
};

// ---------------------------------------------------------------------------- the message box

class MessageDisplay : public DisplayBox {
public:
    static constexpr int kMaxCodes = 10;
    static constexpr std::size_t kBufferBytes = 2048;
    // Fills the text for a subscribed code.
    using Owner = std::function<void(int code, std::string& text)>;

    MessageDisplay(BoxRect rect, Owner owner, BoxCanvas* canvas = nullptr);

    // Adds the codes not held yet; an eleventh is fatal ("too many messages").
    void Subscribe(std::initializer_list<int> codes);
    // The change code is the message code: a subscribed one has the owner fill the text.
    void StartData(int change) override;
    void Message(int code) { StartData(code); }
    void Redisplay() override;

    const std::string& Text() const { return text_; }
    // The lines as drawn: split at line feeds, each cut to the box width / 12 (at most 79).
    std::vector<std::string> Lines() const;
    int CodeCount() const { return static_cast<int>(codes_.size()); }

private:
    Owner owner_;
    std::string text_;
    std::vector<int> codes_;
};
