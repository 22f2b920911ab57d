#include "PC/realtime/featureengage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <numbers>

#include "System/debug.h"

namespace {

constexpr std::int32_t kSaturated = 32700;

std::string Format(const char* format, double a, double b = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string FormatInts(const char* format, int a, int b) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

void FeatureEngageHost::Log(const std::string& text) { Debug(dtEngage, "%s", text.c_str()); }

FeatureEngage::FeatureEngage(FeatureEngageHost& host) : host_(host) {}

bool FeatureEngage::SetUp() {
    settings_ = host_.ReadSettings();
    done_ = false;
    shownSlot_ = switchedSlot_ = -1;
    signal_ = host_.FeedbackSignal();
    saved_ = host_.ReadScan();
    savedStepSize_ = host_.MotorStepSize();

    FeatureScanState scan = saved_;
    scan.angle = settings_.angle;
    scan.yDisable = false;
    scan.size = settings_.startSize;
    scan.rate = settings_.scanRate;
    scan.xOffset = settings_.engageXOffset;
    scan.yOffset = settings_.engageYOffset;
    host_.WriteScan(scan);
    host_.ApplyOffsets();
    host_.SetMotorStepSize(settings_.stepSize);
    host_.RestartDisplay();
    host_.ApplyScanSize();

    savedZLimit_ = host_.ZLimit();
    host_.UpdateDevices();
    host_.UpdateSignalModes();
    return true;
}

void FeatureEngage::Start() {
    SetUp();
    int off = -1;
    for (int slot = 0;; ++slot) {
        const std::int32_t type = host_.SlotType(slot);
        if (type < 0) break;
        if (type == signal_ && shownSlot_ < 0) shownSlot_ = slot;
        if (type == kImageOff && off < 0) off = slot;
    }
    if (shownSlot_ < 0 && off >= 0) {
        host_.SetSlotType(off, signal_);
        shownSlot_ = switchedSlot_ = off;
    } else if (shownSlot_ < 0) {
        host_.Warning(
            "Channel not available for feedback signal analysis. \nPlease switch a "
            "channel to " +
            host_.SignalName(signal_) + " and try again");
        End();
        // Nothing runs that could ever end it: the waiting fiber must see it done.
        done_ = true;
        return;
    }
    PrepareFeedback();

    pass_ = 0;
    read_ = 0;
    travel_ = 0;
    position_ = -1;
    result_ = kDone;
    abortRequest_.store(false, std::memory_order_release);
    write_.store(0, std::memory_order_relaxed);
    threshold_ = static_cast<std::int32_t>(settings_.threshold);
    waiting_ = 10;
    target_ = static_cast<std::int32_t>(settings_.zTarget);

    const double count = host_.NmPerZCount();
    const double step = settings_.stepSize;
    const int n = step > 0 ? static_cast<int>(settings_.zTolerance / step + 0.5) : 0;
    tolerance_ = count > 0 ? static_cast<std::int32_t>(step * n * 1000 / count) : 0;
    host_.Log(FormatInts("\nz pos %d, tol %d, ", target_, tolerance_));

    passSizes_ = {host_.ReadScan().size, settings_.passSizes[0], settings_.passSizes[1],
                  settings_.passSizes[2]};
    if (!host_.WaitBoxUp()) {
        host_.OpenWaitBox();
        host_.Redisplay();
    }
    running_ = true;
    // Lines of the feature signal are taken from here on.
    channel_.store(signal_, std::memory_order_release);
}

void FeatureEngage::PrepareFeedback() {
    if (signal_ == kAmplitude) {
        host_.SetFeedbackIO(0, 20);
        host_.WaitBusy(0.1);
        double sum = 0;
        for (int i = 0; i < 10; ++i) sum += host_.ReadAmplitude();
        host_.SetSetpoint(-(sum / 10) * settings_.setpointFactor);
        host_.RestoreFeedbackIO();
    } else if (signal_ == kDeflection) {
        savedOutput_ = host_.FeedbackOutput();
        host_.SetFeedbackOutput(20);
    }
}

void FeatureEngage::CaptureLine(std::int32_t signal, const std::int16_t* samples, int count) {
    if (signal != channel_.load(std::memory_order_acquire) || samples == nullptr || count <= 0)
        return;
    const int w = write_.load(std::memory_order_relaxed);
    Slot& slot = ring_[static_cast<std::size_t>(w)];
    const int n = std::min(count, kMaxSamples);
    std::copy(samples, samples + n, slot.samples.begin());
    slot.count = n;
    const int half = n / 2;
    auto mean = [&](int from, int to) {
        if (to <= from) return std::int16_t{0};
        std::int64_t sum = 0;
        for (int i = from; i < to; ++i) sum += slot.samples[static_cast<std::size_t>(i)];
        return static_cast<std::int16_t>(sum / (to - from));
    };
    slot.firstMean = mean(0, half);
    slot.secondMean = mean(half, n);
    write_.store((w + 1) % kSlots, std::memory_order_release);
}

void FeatureEngage::SearchLine(const Slot& line, bool& found) {
    const std::int32_t base = (line.firstMean + line.secondMean) >> 1;
    if (waiting_ == 0 && base < -kSaturated) {
        result_ = kSignalLost;
        return;
    }
    auto spike = [&](int i) {
        return std::abs(line.samples[static_cast<std::size_t>(i)] - base) > threshold_;
    };
    int left = -1, right = -1;
    for (int i = 0; i < line.count && left < 0; ++i)
        if (spike(i)) left = i;
    for (int i = line.count - 1; i >= 0 && right < 0; --i)
        if (spike(i)) right = i;
    result_ = kDone;
    // A line with no sample beyond the threshold has no feature on it.
    if (left < 0) return;
    host_.Log(FormatInts("\nFound left spike at %d, data %d, ", left,
                         line.samples[static_cast<std::size_t>(left)]));
    host_.Log(FormatInts("\nFound right spike at %d, data %d, ", right,
                         line.samples[static_cast<std::size_t>(right)]));
    position_ = (left + right) >> 1;
    found = true;
}

void FeatureEngage::HeightLine(const Slot& line, bool& found, std::int32_t& z) {
    z = -32767;
    position_ = -1;
    for (int i = 0; i < line.count; ++i)
        if (line.samples[static_cast<std::size_t>(i)] > z) {
            z = line.samples[static_cast<std::size_t>(i)];
            position_ = i;
        }
    if (waiting_ == 0 && z > kSaturated) {
        result_ = kSignalLost;
        position_ = 0;
    } else {
        result_ = kDone;
    }
    // Above the target the motor goes no further.
    if (z > target_) host_.SetMotorStepSize(0);
    if (std::abs(z - target_) < tolerance_) found = true;
}

void FeatureEngage::Step() {
    if (!host_.WaitBoxUp()) return;
    if (AbortRequested()) return Abort();
    const int newest = (write_.load(std::memory_order_acquire) + kSlots - 1) % kSlots;
    if (read_ != newest) read_ = newest;
    const Slot& line = ring_[static_cast<std::size_t>(read_)];
    position_ = line.count / 2;
    bool found = false;
    const bool search = pass_ < kSearchPasses;
    std::int32_t z = 0;
    if (search)
        SearchLine(line, found);
    else
        HeightLine(line, found, z);
    read_ = (read_ + 1) % kSlots;

    if (result_ != kDone) return EndFromStep();
    if (waiting_ > 0) {
        --waiting_;
        return;
    }
    if (!found) {
        host_.SetWaitText(Format("Tip: %5.2fum", travel_));
        StepMotor(!search && z > target_);
        return;
    }
    if (search) {
        Recentre(line.count);
        ++pass_;
        FeatureScanState scan = host_.ReadScan();
        scan.size = passSizes_[static_cast<std::size_t>(pass_)];
        host_.WriteScan(scan);
        host_.ApplyScanSize();
        host_.ApplyOffsets();
        waiting_ = WaitLines();
        host_.Redisplay();
        host_.ReloadScanHardware();
        if (pass_ == kSearchPasses && FeatureChannel() != kHeight) {
            // The height passes read the Height lines only: what the ring holds is dropped.
            channel_.store(kHeight, std::memory_order_release);
            read_ = write_.load(std::memory_order_acquire);
        }
        return;
    }
    if (pass_ >= kLastPass || position_ < 0) return EndFromStep();
    Recentre(line.count);
    ++pass_;
    waiting_ = WaitLines();
    FeatureScanState scan = host_.ReadScan();
    scan.size = pass_ < 4 ? passSizes_[static_cast<std::size_t>(pass_)] : saved_.size;
    host_.WriteScan(scan);
    host_.ApplyScanSize();
    host_.ApplyOffsets();
    host_.Redisplay();
}

bool FeatureEngage::StepMotor(bool up) {
    bool failed = false;
    try {
        failed = host_.MotorStep(up ? 1 : 0);
    } catch (const std::exception& e) {
        host_.Log(std::string("\nFeature Engage exception: Cmotor, ") + e.what() + ", ");
        failed = true;
    }
    if (failed) {
        host_.Log(Format("step size %f, ", host_.MotorStepSize()));
        result_ = kBeyondSafety;
        EndFromStep();
        return false;
    }
    const double step = host_.MotorStepSize();
    travel_ += up ? -step : step;
    const std::optional<double> safety = host_.TipZSafety();
    const int limit = safety ? static_cast<int>(*safety + 25) : 20;
    if (travel_ > limit) {
        result_ = kBeyondSafety;
        EndFromStep();
        return false;
    }
    return true;
}

void FeatureEngage::Recentre(int samples) {
    if (samples <= 0) return;
    FeatureScanState scan = host_.ReadScan();
    const double angle = scan.angle * std::numbers::pi / 180;
    const double d = (static_cast<double>(position_) / samples - 0.5) * scan.size;
    scan.xOffset -= std::cos(angle) * d;
    scan.yOffset += std::sin(angle) * d;
    host_.WriteScan(scan);
}

std::int32_t FeatureEngage::WaitLines() const {
    return static_cast<std::int32_t>(2 * settings_.passDelay * settings_.scanRate);
}

void FeatureEngage::End() {
    running_ = false;
    channel_.store(-1, std::memory_order_release);
    if (switchedSlot_ >= 0) {
        host_.SetSlotType(switchedSlot_, kImageOff);
        switchedSlot_ = -1;
    }
    if (signal_ == kDeflection) host_.SetFeedbackOutput(savedOutput_);
    FeatureScanState scan = host_.ReadScan();
    scan.size = saved_.size;
    scan.yDisable = saved_.yDisable;
    const bool offsets = host_.HeightEngage();
    if (offsets) {
        scan.xOffset = saved_.xOffset;
        scan.yOffset = saved_.yOffset;
    }
    scan.rate = saved_.rate;
    scan.angle = saved_.angle;
    host_.WriteScan(scan);
    if (offsets) host_.ApplyOffsets();
    host_.SetMotorStepSize(savedStepSize_);
    host_.RestartDisplay();
    host_.ApplyScanSize();
    host_.Redisplay();
    host_.SetZLimit(savedZLimit_);
    host_.UpdateSignalModes();
}

void FeatureEngage::EndFromStep() {
    End();
    host_.CloseWaitBox();
    host_.ReloadScanHardware();
    done_ = true;
}

void FeatureEngage::Abort() {
    if (running_) End();
    host_.CloseWaitBox();
    result_ = kAborted;
    done_ = true;
}

int DoFeatureEngageCore(FeatureEngage& engage, FeatureEngageHost& host,
                        const FeatureEngageRun& run) {
    run.falseEngage();
    if (const int status = run.engageStatus(); status != 0) return status;
    try {
        engage.Start();
        while (!engage.Done()) {
            run.waitSeconds(1);
            if (!engage.Done() && engage.AbortRequested()) engage.Abort();
        }
    } catch (...) {
        engage.Abort();
        if (run.macroRunning()) throw;
        return engage.ResultCode();
    }
    switch (engage.ResultCode()) {
    case FeatureEngage::kAborted:
        host.Log("\nUser abort, Immed. abort called, ");
        run.immediateMacroAbort("Feature engage has been aborted by user");
        if (!run.macroRunning()) run.withdraw();
        break;
    case FeatureEngage::kBeyondSafety: run.error("Tip exceeded safety range"); break;
    case FeatureEngage::kSignalLost: run.error("Lost tip signal, tip force too high"); break;
    default: break;
    }
    return engage.ResultCode();
}
