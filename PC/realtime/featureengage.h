// Feature engage: the head's Z motor brings the tip down onto a chosen surface feature while the
// controller scans one repeated line. A spike search on the feedback signal finds the feature and
// re-centres the scan on it; then height passes on the "Height" signal step the motor until the
// line's highest point sits at the Z target within the tolerance, narrowing the scan each pass.
//
// The live image screen drives it: the feature channel's display hands every line to CaptureLine
// (I/O thread); the screen's periodic update calls Step while LinePending (core thread); the
// starting fiber polls Done. Everything the engage reads or changes outside itself goes through
// a FeatureEngageHost, so that the lists, the motor and the screen can be supplied by a test.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The scan state the engage saves, changes and restores ("Rotate Ang." in degrees, sizes and
// offsets in micrometres, the rate in Hz).
struct FeatureScanState {
    double angle = 0;
    bool yDisable = false;
    double size = 0;
    double rate = 0;
    double xOffset = 0, yOffset = 0;
};

// The feature-engage list's values as the start reads them.
struct FeatureSettings {
    double stepSize = 0;                // "Feature step size", µm
    double scanRate = 1;                // "Feature Scan rate", Hz
    double angle = 0;                   // "Feature scan angle", degrees
    double startSize = 0;               // "Start size", µm
    std::array<double, 3> passSizes{};  // "Pass 2 size", "Pass 3 size", "Pass 4 size", µm
    double passDelay = 0;               // "Pass delay", s
    double threshold = 0;               // "Feature threshold", counts
    double zTarget = 0;                 // the scan list's "Z offset", counts
    double zTolerance = 0;              // "Z tolerance", µm
    double setpointFactor = 0;          // "Feature setpoint" (amplitude feedback)
    double engageXOffset = 0, engageYOffset = 0;  // µm
};

class FeatureEngageHost {
public:
    virtual ~FeatureEngageHost() = default;

    virtual FeatureSettings ReadSettings() = 0;
    virtual FeatureScanState ReadScan() = 0;
    // Writes the scan state into the scan list; nothing is applied yet.
    virtual void WriteScan(const FeatureScanState& state) = 0;
    virtual void ApplyScanSize() = 0;
    virtual void ApplyOffsets() = 0;
    virtual void RestartDisplay() = 0;
    virtual void ReloadScanHardware() = 0;
    virtual void Redisplay() = 0;

    // The soft channel of the feedback element's input (104 "Amplitude", 95 "Deflection").
    virtual std::int32_t FeedbackSignal() = 0;
    virtual std::string SignalName(std::int32_t signal) = 0;
    // The data type of display slot i (0..2); -1 past the last slot.
    virtual std::int32_t SlotType(int slot) = 0;
    // Switches slot i to data type `type` and restarts the screen's displays.
    virtual void SetSlotType(int slot, std::int32_t type) = 0;

    // The feedback elements: amplitude readings in V, the input and output elements, the
    // output's present value and the setpoint (each stored into its parameter).
    virtual double ReadAmplitude() = 0;
    virtual void SetFeedbackIO(double input, double output) = 0;
    virtual void RestoreFeedbackIO() = 0;
    virtual double FeedbackOutput() = 0;
    virtual void SetFeedbackOutput(double value) = 0;
    virtual void SetSetpoint(double value) = 0;
    virtual void WaitBusy(double seconds) = 0;

    // The "Zlimit" element's value, and nanometres per Z count at the present Z range.
    virtual double ZLimit() = 0;
    virtual void SetZLimit(double value) = 0;
    virtual double NmPerZCount() = 0;
    virtual void UpdateDevices() = 0;
    virtual void UpdateSignalModes() = 0;

    // The Z motor: its "Step size" in µm, one step up or down (true when it failed; it may also
    // throw).
    virtual double MotorStepSize() = 0;
    virtual void SetMotorStepSize(double micrometres) = 0;
    virtual bool MotorStep(int up) = 0;
    // The stage list's "Tip Z safety [um]: "; none without a stage list.
    virtual std::optional<double> TipZSafety() = 0;
    // The height-engage option: the offsets go back at the end.
    virtual bool HeightEngage() = 0;

    virtual void OpenWaitBox() = 0;
    virtual void SetWaitText(const std::string& text) = 0;
    virtual void CloseWaitBox() = 0;
    virtual bool WaitBoxUp() = 0;
    virtual void Warning(const std::string& text) = 0;
    virtual void Log(const std::string& text);
};

class FeatureEngage {
public:
    enum Result : int { kDone = 0, kAborted = 5, kBeyondSafety = 6, kSignalLost = 7 };
    static constexpr int kSlots = 50;
    // The longest line the controller sends: every slot holds it.
    static constexpr int kMaxSamples = 4096;
    static constexpr std::int32_t kImageOff = 93;
    static constexpr std::int32_t kDeflection = 95;
    static constexpr std::int32_t kAmplitude = 104;
    static constexpr std::int32_t kHeight = 94;
    static constexpr int kSearchPasses = 1;
    static constexpr int kLastPass = 5;

    explicit FeatureEngage(FeatureEngageHost& host);

    void Start();
    // One line (core thread, while LinePending).
    void Step();
    void End();
    // The wait box's "&Abort" runs where the engage runs (a step or the waiting fiber); the
    // button itself only asks for it.
    void Abort();
    void RequestAbort() { abortRequest_.store(true, std::memory_order_release); }
    bool AbortRequested() const { return abortRequest_.load(std::memory_order_acquire); }

    // I/O thread: one line of `signal`; lines of any other signal are not the feature's.
    void CaptureLine(std::int32_t signal, const std::int16_t* samples, int count);
    // A new line, or an abort asked for: the next update steps.
    bool LinePending() const {
        return running_ && (write_.load(std::memory_order_acquire) != read_ || AbortRequested());
    }

    bool Running() const { return running_; }
    bool Done() const { return done_; }
    int ResultCode() const { return result_; }
    int Pass() const { return pass_; }
    int Waiting() const { return waiting_; }
    double TipTravel() const { return travel_; }
    std::int32_t FeatureChannel() const { return channel_.load(std::memory_order_acquire); }
    std::int32_t ZTolerance() const { return tolerance_; }
    // The feature's position on the last analysed line (samples from the left).
    int FeaturePosition() const { return position_; }

private:
    struct Slot {
        std::vector<std::int16_t> samples = std::vector<std::int16_t>(kMaxSamples);
        int count = 0;
        std::int16_t firstMean = 0, secondMean = 0;
    };

    bool SetUp();
    void PrepareFeedback();
    void SearchLine(const Slot& line, bool& found);
    void HeightLine(const Slot& line, bool& found, std::int32_t& z);
    // Steps the motor toward the target; false when the engage ended.
    bool StepMotor(bool up);
    void Recentre(int samples);
    std::int32_t WaitLines() const;
    void EndFromStep();

    FeatureEngageHost& host_;
    FeatureSettings settings_;
    FeatureScanState saved_;
    double savedStepSize_ = 0;
    double savedOutput_ = 0;
    double savedZLimit_ = 0;
    std::int32_t signal_ = -1;
    int shownSlot_ = -1, switchedSlot_ = -1;

    bool running_ = false, done_ = false;
    int result_ = kDone;
    int pass_ = 0;
    std::int32_t waiting_ = 0;
    std::int32_t threshold_ = 0, target_ = 0, tolerance_ = 0;
    double travel_ = 0;
    int position_ = -1;
    std::array<double, 4> passSizes_{};

    // The line ring: the I/O thread fills slots and publishes the write counter.
    std::vector<Slot> ring_ = std::vector<Slot>(kSlots);
    std::atomic<int> write_{0};
    std::atomic<std::int32_t> channel_{-1};
    std::atomic<bool> abortRequest_{false};
    int read_ = 0;
};

// The core fiber's part: the false engage, the start, the wait for the end, the messages.
// Answers the engage status when it is not 0, else the feature engage's result.
struct FeatureEngageRun {
    std::function<void()> falseEngage;
    std::function<int()> engageStatus;
    std::function<void(double)> waitSeconds;
    std::function<void(const char*)> immediateMacroAbort;
    std::function<bool()> macroRunning;
    std::function<void()> withdraw;
    std::function<void(const char*)> error;
};
int DoFeatureEngageCore(FeatureEngage& engage, FeatureEngageHost& host,
                        const FeatureEngageRun& run);
