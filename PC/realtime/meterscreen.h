// The meter screen: the live screen of the "Meters" operating mode. With the tip withdrawn it
// shows where the laser spot falls on the photodetector (a marker on a two-axis display, with
// the feedback setpoint as a dashed line), two numeric readouts and the "Laser Signal" bar of
// the sum, so that the operator can align laser and detector.
//
// The readings are four elements of the signal configuration (MeterVert, MeterHorz, MeterAmpl,
// MeterSum), each read from the controller at most every 0.2 s however often the displays ask.
// The marker and the setpoint line are overlays: drawn with AND of the complement of the
// overlay's bit and taken away with OR of the bit, on the background 254, so the palette entries
// with a bit cleared show the overlay's colour (red over yellow over green where they meet).
//
// Everything runs on the core thread, from the live screen's update and data starts.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "PC/realtime/screenbox.h"

// The clock the meter pacing reads, in seconds (the program's counter unless a test sets one).
using MeterClock = std::function<double()>;

// One reading of the signal configuration with its units, full scale and label.
class MeterSource {
public:
    // An element the configuration does not define: value 0, no units, full scale 0, no label.
    MeterSource(int soft, std::string units = {}, double fullScale = 0, std::string label = {});
    virtual ~MeterSource() = default;

    // The current value, in the units below.
    virtual double Read() = 0;

    int Soft() const { return soft_; }
    // " " and the sensitivity's units (cut to 14 characters); empty when undefined.
    const std::string& Units() const { return units_; }
    double FullScale() const { return fullScale_; }
    double HalfScale() const { return fullScale_ * 0.5; }
    const std::string& Label() const { return label_; }
    // Read printed with "%6.2f", then the units.
    const char* FormatValue();

private:
    int soft_;
    std::string units_;
    double fullScale_;
    std::string label_;
    char text_[32] = {};
};

// Reads the element from the controller, at most every 0.2 s; in between, and while the element
// is undefined, inactive, or busy under another reader, the last value.
class TimedMeterSource : public MeterSource {
public:
    static constexpr double kFirstRead = 0.1;
    static constexpr double kPeriod = 0.2;

    explicit TimedMeterSource(int soft, MeterClock clock = {});
    double Read() override;

private:
    bool MayRead();

    MeterClock clock_;
    double last_ = 0;
    double due_;
};

// The live screen's detector-busy mark: the pre-engage checks and the tip-exchange steps set it
// while they read the detector themselves; the meters then leave the elements marked
// OstSelAFM alone.
void SetDetectorBusy(bool busy);
bool DetectorBusy();

// What the meter screen asks outside the drawing. Unset members use the signal configuration,
// the engage state, the equipment and the real-time mode services.
struct MeterServices {
    std::function<std::unique_ptr<MeterSource>(int soft)> makeSource;
    std::function<bool(int soft)> defined;
    std::function<bool(int soft)> active;  // the element's mode holds
    std::function<bool()> tipEngaged;
    std::function<bool()> meterDisabled;  // the developer switch "Meter Disable"
    std::function<int()> controller;      // the equipment's "Controller" choice
    // The setpoint line's offset as a fraction of the detector's height; none: no line.
    std::function<std::optional<double>()> setpointFraction;
    std::function<void()> updateModes;
    std::function<void()> monitorUpdate;  // runs while a monitor exists
    std::function<bool()> monitorExists;
    std::function<bool()> cameraAvailable;
    MeterClock clock;
};
void SetMeterServices(MeterServices services);
const MeterServices& GetMeterServices();

// A rectangle of the picture: left, bottom, width, height (y upward, device pixels).
struct MeterRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// A numeric readout: the source's formatted value in a white box, its label above.
class MeterValueBox {
public:
    enum SizeClass { kLarge = 0, kSmall = 1 };
    MeterValueBox(MeterSource* source, int x, int y, SizeClass size, int characters);

    void StartData(int change);
    void Redisplay() { StartData(0); }
    void SetSource(MeterSource* source) { source_ = source; }
    MeterSource* Source() const { return source_; }
    void UpdateText();
    const MeterRect& Rect() const { return rect_; }
    const std::string& Shown() const { return shown_; }

private:
    void DrawBackground();
    void DrawLabels();

    MeterSource* source_;
    SizeClass size_;
    MeterRect rect_;
    std::string shown_;
};

// The spot on the detector: a marker on two centre lines, with the feedback setpoint line.
class DetectorDisplay {
public:
    static constexpr int kMarkerRows = 11;
    static constexpr std::array<int, kMarkerRows> kHalfWidths = {3, 5, 6, 6, 7, 7, 7, 6, 6, 5, 3};

    DetectorDisplay(MeterSource* horizontal, MeterSource* vertical, int x, int y, int width,
                    int height);

    void StartData(int change);
    // Moves the marker when its pixel changed.
    void UpdateMarker();
    // The marker's position inside the box (the centre while nothing was drawn).
    int MarkerX() const { return markX_; }
    int MarkerY() const { return markY_; }
    bool SetpointDrawn() const { return lineDrawn_; }
    int SetpointOffset() const { return lineOffset_; }
    const MeterRect& Rect() const { return rect_; }

private:
    void DrawBackground();
    void DrawLabels();
    void UpdateSetpointLine();
    void DrawMarker(int x, int y, bool put);
    // Where a value puts the marker along an axis of `half` pixels each side of the centre.
    static int Position(MeterSource* source, int half);

    MeterSource* horizontal_;
    MeterSource* vertical_;
    MeterRect rect_;
    int halfWidth_, halfHeight_;
    int markX_ = 0, markY_ = 0;
    bool marked_ = false;
    bool lineDrawn_ = false;
    int lineOffset_ = 0;
};

// The horizontal bar of the laser sum: every other column lit up to the value.
class MeterBar {
public:
    MeterBar(MeterSource* source, int x, int y, int length, int thickness,
             MeterValueBox::SizeClass size, int ticks, double fullScale);

    void StartData(int change);
    void Redisplay() { StartData(0); }
    // Redraws when the lit count changed.
    void Update();
    // How many columns a value lights (0 .. width - 1).
    int LitCount(double value) const;
    int Lit() const { return lit_; }
    double FullScale() const { return fullScale_; }
    const MeterRect& Rect() const { return rect_; }
    // The tick labels as drawn ("0", "2", ... or "0.0", "0.4", ...).
    std::vector<std::string> TickLabels() const;

private:
    void DrawBackground();
    void DrawLabels();

    MeterSource* source_;
    MeterRect rect_;
    MeterValueBox::SizeClass size_;
    int ticks_;
    double fullScale_;
    int lit_ = -1;
};

class MeterScreen : public screenBox {
public:
    enum Layout { kLargeLayout = 0, kSmallLayout = 1 };
    // The overlay bits and the colours they show.
    struct Overlay {
        int red, green, blue, value;
    };
    static constexpr int kAxes = 0, kSetpoint = 1, kSpot = 2;

    // With `build` the displays are made at once in the large layout.
    explicit MeterScreen(bool build = true);
    ~MeterScreen() override;

    void StartData(int change) override;
    void Redisplay() override;
    bool Update() override;
    void UpdateStatus() override;
    void SelectColorTable() override;

    // The red of the spot: 255 above a sum of 0.3, else 80.
    int SpotRed() const { return overlays_[kSpot].red; }
    MeterValueBox* FirstBox() const { return first_.get(); }
    MeterValueBox* SecondBox() const { return second_.get(); }
    DetectorDisplay* Detector() const { return detector_.get(); }
    MeterBar* Bar() const { return bar_.get(); }
    MeterSource* Source(int index) const { return sources_[static_cast<std::size_t>(index)].get(); }
    static constexpr int kVertical = 0, kHorizontal = 1, kAmplitude = 2, kSum = 3;

protected:
    // Sources, displays, the operating mode, the spot colour, then a redisplay.
    void BuildLayout(Layout layout);

private:
    void UpdateSpot();
    void ProgramOverlay(int index);
    void ChooseSecondSource();
    bool Engaged() const;

    Layout layout_ = kLargeLayout;
    std::array<std::unique_ptr<MeterSource>, 4> sources_;
    std::unique_ptr<MeterValueBox> first_, second_;
    std::unique_ptr<DetectorDisplay> detector_;
    std::unique_ptr<MeterBar> bar_;
    std::array<Overlay, 3> overlays_ = {Overlay{0, 255, 0, 16}, Overlay{255, 255, 0, 32},
                                        Overlay{255, 0, 0, 64}};
    double pollDue_ = 0;
};

// The camera picture beside small meters (mode 2) or alone (mode 1); without a live camera the
// large meter layout.
class OpticalMeterScreen : public MeterScreen {
public:
    explicit OpticalMeterScreen(int mode);
    ~OpticalMeterScreen() override;

    void StartData(int change) override;
    bool Update() override;
    int Mode() const { return mode_; }

private:
    int mode_;
};

// The maker the mode switch uses: mode 0 the large meter screen, 1 the camera alone, 2 the
// camera and small meters.
std::unique_ptr<rtScreen> NewMeterScreen(int mode);
// Meters are possible: microscope above 5, not STM mode, MeterVert defined.
bool MeterScreenWanted();
