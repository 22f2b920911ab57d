// Auto gain adjustment of the image screen: with the slow scan axis off the tip scans one line
// over and over while the integral gain steps from "Gain start" to "Gain end"; for each gain the
// mean difference between trace and retrace of the "Height" line (TMR, after removing each
// line's cubic trend and the best shift between them) is measured, a parabola is fitted to the
// measures and the gain at its minimum is offered to the operator.
//
// Threads: StoreLine runs on the I/O thread (the Height display's lines); everything else on
// the core thread. The I/O side stores a line pair and raises the pending flag; the core side
// measures it and clears the flag, so no line is stored while a pair is being measured.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Action;
class DspDataRequestList;

struct AutoGainSettings {
    double start = 0, end = 0, increment = 0;  // integral gains
    double factor = 1;                         // "Pro. Gain factor": proportional / integral
    double maxShift = 0;                       // fraction of a line
    double offset = 1;                         // "Gain offset": applied to the found gain
    std::int32_t linesPerGain = 1;             // line pairs measured per gain
};

class AutoGain {
public:
    // What the adjustment reads and does outside itself (unset members: the program's own).
    struct Services {
        // The scan list's settings; whether its "Auto Gain" asks for a run.
        std::function<AutoGainSettings()> settings;
        std::function<bool()> requested;
        // "Y disable" of the scan list (0 stops the slow axis).
        std::function<std::int32_t()> yDisable;
        std::function<void(std::int32_t)> setYDisable;
        // Writes the integral and proportional gains to the controller (not their parameters).
        std::function<void(double integral, double proportional)> setGains;
        // The integral gain element's present value.
        std::function<double()> presentGain;
        // Both gain elements from their parameters again.
        std::function<void()> reapplyGains;
        // Both gains written and stored back into their parameters.
        std::function<void(double integral, double proportional)> storeGains;
        // Reloads the scan hardware; asks the screen to redisplay.
        std::function<void()> reloadHardware;
        std::function<void()> redisplay;
        // "Auto Gain" back to 0.
        std::function<void()> clearRequest;
        // Runs a call in a core fiber of its own.
        std::function<void(std::function<void()>)> inNewFiber;
        // The wait box: put up with its cancel call, its first line, taken down.
        std::function<void(std::function<void()> cancel)> openBox;
        std::function<void(const std::string&)> boxText;
        std::function<void()> closeBox;
    };

    explicit AutoGain(Services services = {});
    ~AutoGain();
    AutoGain(const AutoGain&) = delete;
    AutoGain& operator=(const AutoGain&) = delete;

    // Stops the slow axis and sets the first gain; `samples` is the samples per line.
    void Start(std::int32_t samples);
    bool Running() const { return running_.load(std::memory_order_acquire); }
    // The scan list asks for a run ("Auto Gain" 1); the request withdrawn.
    bool Requested() const { return services_.requested(); }
    void ClearRequest() { services_.clearRequest(); }

    // The Height channel as the controller delivers it.
    struct HeightChannel {
        std::uint32_t address = 0;  // data source address of the trace; the retrace follows
        std::int32_t samples = 0;
        std::uint16_t mask = 0;      // XORed into every sample
        std::uint16_t scanLine = 0;  // "Scan line" selection
    };
    // The adjustment's own requests for the Height channel's trace and retrace lines; their
    // handlers store a line only while a run collects.
    void AddRequests(DspDataRequestList& list, const HeightChannel& channel);

    // I/O thread: one Height line (0 trace, 1 retrace), as it stands on the screen. A line of
    // another length than the scan's is not stored.
    void StoreLine(const std::int16_t* samples, std::int32_t n, std::int32_t direction);
    bool StepPending() const { return pending_.load(std::memory_order_acquire); }
    // Measures the pair just stored; after the last pair of a gain, goes on to the next gain or
    // finishes and starts the final evaluation.
    void Step();
    // The wait box's button.
    void Cancel();

    // Measures of the gains done so far (of the last run).
    const std::vector<double>& GainMeasures() const { return gainMeasures_; }
    double CurrentGain() const { return gain_; }

    // The measure of one line pair (both lines are changed: their cubic trend is removed).
    // `maxShift` is the largest shift as a fraction of the line.
    static double PairMeasure(std::vector<std::int16_t>& trace, std::vector<std::int16_t>& retrace,
                              double maxShift);
    // What the final evaluation offers: the gain at the parabola's minimum and its measure;
    // false when the measures have no minimum inside (start, end).
    struct Offer {
        double gain = 0, measure = 0;
    };
    static bool Evaluate(const std::vector<double>& measures, const AutoGainSettings& s,
                         Offer& out);

private:
    void Finish();
    void StartFinalEvaluation();
    void TraceHandler(const void* data) { Delivered(data, 0); }
    void RetraceHandler(const void* data) { Delivered(data, 1); }
    void Delivered(const void* data, std::int32_t direction);
    static void FinalEvaluation(const Services& services, const std::vector<double>& measures,
                                const AutoGainSettings& settings, bool box);

    Services services_;
    AutoGainSettings settings_;
    std::int32_t savedYDisable_ = 1;
    double gain_ = 0;
    std::int32_t counter_ = 0;  // core side: lines measured of the present gain
    std::vector<double> pairMeasures_;
    std::vector<double> gainMeasures_;
    bool boxUp_ = false;

    // Shared with the I/O thread: the slots are written only while not pending.
    std::mutex slotsMutex_;
    std::int32_t samples_ = 0;
    std::vector<std::vector<std::int16_t>> slots_;
    std::atomic<std::int32_t> stored_{0};  // slot the next trace goes to
    bool traceStored_ = false;             // I/O side's own
    std::vector<std::int16_t> incoming_;   // I/O side's own
    // The requested channel, published before its requests are sent.
    std::atomic<std::int32_t> requestSamples_{0};
    std::atomic<std::uint16_t> requestMask_{0};
    std::atomic<bool> running_{false};
    std::atomic<bool> pending_{false};
};
