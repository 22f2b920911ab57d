#include "PC/realtime/autogain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dspstream.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/realtime/scansetup.h"
#include "PC/toolkit/boxes/waitbox.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"
#include "System/debug.h"
#include "System/processman.h"

namespace {

constexpr const char* kQuestionTitle = "Auto Gain Adjust";

// The request programs of the trace and retrace lines, as the channel displays ask for them;
// 0xFF stands for the scan line selection.
const std::uint8_t kTraceProgram[] = {0x09, 0x06, 0x1F, 0x03, 0x09, 0x0E,
                                      0x1F, 0x0F, 0xFF, 0x1B, 0x01, 0x00};
const std::uint8_t kRetraceProgram[] = {0x09, 0x06, 0x1F, 0x04, 0x09, 0x0E,
                                        0x1F, 0x0F, 0xFF, 0x1B, 0x01, 0x00};

// Least-squares polynomial of `degree` through (x, y[x]), x = 0, 1, ...; coefficients constant
// first. False when the points do not fix it (too few, or a singular system).
template <std::size_t N>
bool PolyFit(const std::vector<double>& y, std::array<double, N>& c) {
    const std::size_t n = y.size();
    if (n < N) return false;
    // Fitted in t = x / scale, so that the sums stay in range for long lines.
    const long double scale = n > 1 ? static_cast<long double>(n - 1) : 1.0L;
    std::array<std::array<long double, N + 1>, N> m{};
    for (std::size_t i = 0; i < n; ++i) {
        const long double t = static_cast<long double>(i) / scale;
        std::array<long double, 2 * N> p{};
        p[0] = 1;
        for (std::size_t k = 1; k < 2 * N; ++k) p[k] = p[k - 1] * t;
        for (std::size_t r = 0; r < N; ++r) {
            for (std::size_t k = 0; k < N; ++k) m[r][k] += p[r + k];
            m[r][N] += p[r] * static_cast<long double>(y[i]);
        }
    }
    for (std::size_t col = 0; col < N; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < N; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        if (std::fabs(m[pivot][col]) < 1e-18L) return false;
        std::swap(m[col], m[pivot]);
        for (std::size_t r = 0; r < N; ++r) {
            if (r == col) continue;
            const long double f = m[r][col] / m[col][col];
            for (std::size_t k = col; k <= N; ++k) m[r][k] -= f * m[col][k];
        }
    }
    long double power = 1;
    for (std::size_t k = 0; k < N; ++k) {
        c[k] = static_cast<double>(m[k][N] / m[k][k] / power);
        power *= scale;
    }
    return true;
}

std::vector<double> AsDoubles(const std::vector<std::int16_t>& line) {
    return {line.begin(), line.end()};
}

// Removes the line's cubic trend in place, the fitted value built in whole numbers as the
// controller's lines are.
void RemoveCubic(std::vector<std::int16_t>& line) {
    std::array<double, 4> c{};
    if (!PolyFit(AsDoubles(line), c)) return;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const double x = static_cast<double>(i);
        auto v = static_cast<std::int64_t>(c[0]);
        double power = 1;
        for (std::size_t k = 1; k < 4; ++k) {
            power *= x;
            v = static_cast<std::int64_t>(static_cast<double>(v) + power * c[k]);
        }
        line[i] = static_cast<std::int16_t>(static_cast<std::int64_t>(line[i]) - v);
    }
}

// The pairing of trace and retrace under shift j: (trace[m + |j|], retrace[m]) for j < 0,
// (trace[m], retrace[m + j]) otherwise.
struct Pairing {
    const std::vector<std::int16_t>& trace;
    const std::vector<std::int16_t>& retrace;
    std::int32_t j;
    double A(std::int32_t m) const { return trace[static_cast<std::size_t>(j < 0 ? m - j : m)]; }
    double B(std::int32_t m) const { return retrace[static_cast<std::size_t>(j < 0 ? m : m + j)]; }
};

AutoGainSettings ReadScanSettings() {
    AutoGainSettings s;
    dadi_scan_plist* scan = CurrentScanList();
    if (scan == nullptr) return s;
    s.start = scan->gain_start()->get_value(2);
    s.end = scan->gain_end()->get_value(2);
    s.increment = scan->gain_incr()->get_value(2);
    s.factor = scan->pro_gain_factor()->get_value(1);
    s.maxShift = scan->max_shift()->get_value(1);
    s.offset = scan->gain_offset()->get_value(1);
    s.linesPerGain = std::max<std::int32_t>(1, scan->lines_gain()->AsLong());
    return s;
}

DadiIO* Gain(int soft) {
    if (!dadi_mgr.IsLoaded()) return nullptr;
    return dynamic_cast<DadiIO*>(DadiGetElt(soft));
}

// A call run once by a new core fiber, then dropped.
class FiberCall {
public:
    explicit FiberCall(std::function<void()> f) : f_(std::move(f)) {}
    void Run() {
        const std::unique_ptr<FiberCall> self(this);
        f_();
    }

private:
    std::function<void()> f_;
};

class CallAction : public Action {
public:
    explicit CallAction(std::function<void()> f) : f_(std::move(f)) {}
    void Do(const std::byte*, ActionValue& result) override {
        if (f_) f_();
        result.SetType(acInt);
        result.SetInt(1);
    }

private:
    std::function<void()> f_;
};

WaitBox*& Box() {
    static WaitBox* box = nullptr;
    return box;
}

}  // namespace

AutoGain::AutoGain(Services services) : services_(std::move(services)) {
    Services& s = services_;
    if (!s.settings) s.settings = &ReadScanSettings;
    if (!s.requested)
        s.requested = [] {
            dadi_scan_plist* scan = CurrentScanList();
            return scan != nullptr && scan->auto_gain()->AsLong() == 1;
        };
    if (!s.yDisable)
        s.yDisable = [] {
            dadi_scan_plist* scan = CurrentScanList();
            std::int32_t v = 1;
            if (scan != nullptr) scan->y_disable()->GetLong(v);
            return v;
        };
    if (!s.setYDisable)
        s.setYDisable = [](std::int32_t v) {
            if (dadi_scan_plist* scan = CurrentScanList()) scan->y_disable()->SetLong(v);
        };
    if (!s.setGains)
        s.setGains = [](double integral, double proportional) {
            if (DadiIO* i = Gain(softSPMFbIgain)) i->SetValue(integral);
            if (DadiIO* p = Gain(softSPMFbPgain)) p->SetValue(proportional);
        };
    if (!s.presentGain)
        s.presentGain = [] {
            DadiIO* i = Gain(softSPMFbIgain);
            return i != nullptr ? i->GetMeas().Value() : 0.0;
        };
    if (!s.reapplyGains)
        s.reapplyGains = [] {
            if (DadiIO* i = Gain(softSPMFbIgain)) i->ForceApply();
            if (DadiIO* p = Gain(softSPMFbPgain)) p->ForceApply();
        };
    if (!s.storeGains)
        s.storeGains = [](double integral, double proportional) {
            if (DadiIO* i = Gain(softSPMFbIgain)) {
                i->SetValue(integral);
                i->UpdateParm();
            }
            if (DadiIO* p = Gain(softSPMFbPgain)) {
                p->SetValue(proportional);
                p->UpdateParm();
            }
        };
    if (!s.reloadHardware) s.reloadHardware = &UpdateScanHardware;
    if (!s.redisplay) s.redisplay = [] {};
    if (!s.clearRequest)
        s.clearRequest = [] {
            if (dadi_scan_plist* scan = CurrentScanList()) scan->auto_gain()->SetLong(0);
        };
    if (!s.inNewFiber)
        s.inNewFiber = [](std::function<void()> f) {
            auto* call = new FiberCall(std::move(f));
            if (!processman.Initialized()) return call->Run();
            FnAction action(static_cast<void*>(call), FnRef(&FiberCall::Run), 3,
                            ActionArgs::List(acNone));
            ActionCall(&action);
        };
    if (!s.openBox)
        s.openBox = [](std::function<void()> cancel) {
            if (guiObject == nullptr || Box() != nullptr) return;
            Box() = new (guiObject->GuiHeap()) WaitBox("Auto Gain Adjustment", "*** wait ***", 40,
                                                       new CallAction(std::move(cancel)), "Cancel");
            guiObject->PutUp(Box());
        };
    if (!s.boxText)
        s.boxText = [](const std::string& text) {
            if (Box() != nullptr) Box()->SetField(text.c_str(), 0);
        };
    if (!s.closeBox)
        s.closeBox = [] {
            WaitBox* box = Box();
            Box() = nullptr;
            if (box == nullptr || guiObject == nullptr) return;
            // Taking a wait box down deletes it; one never put up is ours to delete.
            if (guiObject->IsShown(box))
                guiObject->TakeDown(box);
            else
                delete box;
        };
}

AutoGain::~AutoGain() {
    // A screen that goes while the adjustment runs leaves the scan as it found it.
    if (Running()) Finish();
    if (boxUp_) services_.closeBox();
}

void AutoGain::Start(std::int32_t samples) {
    savedYDisable_ = services_.yDisable();
    services_.setYDisable(0);
    settings_ = services_.settings();
    settings_.linesPerGain = std::max<std::int32_t>(1, settings_.linesPerGain);
    {
        // Each slot holds one whole line of the scan, however long.
        const std::lock_guard lock(slotsMutex_);
        samples_ = std::max<std::int32_t>(0, samples);
        slots_.assign(static_cast<std::size_t>(2 * settings_.linesPerGain),
                      std::vector<std::int16_t>(static_cast<std::size_t>(samples_)));
        traceStored_ = false;
        stored_.store(0, std::memory_order_relaxed);
    }
    counter_ = 0;
    pairMeasures_.assign(static_cast<std::size_t>(settings_.linesPerGain), 0.0);
    gainMeasures_.clear();
    gain_ = settings_.start;
    pending_.store(false, std::memory_order_release);
    services_.setGains(gain_, gain_ * settings_.factor);
    services_.reloadHardware();
    running_.store(true, std::memory_order_release);
}

void AutoGain::StoreLine(const std::int16_t* samples, std::int32_t n, std::int32_t direction) {
    if (!running_.load(std::memory_order_acquire) || pending_.load(std::memory_order_acquire))
        return;
    if (samples == nullptr || (direction != 0 && direction != 1)) return;
    const std::lock_guard lock(slotsMutex_);
    if (n != samples_ || n <= 0) return;
    const std::int32_t slot = stored_.load(std::memory_order_relaxed) + direction;
    if (slot < 0 || slot >= static_cast<std::int32_t>(slots_.size())) return;
    // Slots alternate trace, retrace: a retrace counts only after its trace.
    if (direction == 1 && !traceStored_) return;
    std::copy(samples, samples + n, slots_[static_cast<std::size_t>(slot)].begin());
    traceStored_ = direction == 0;
    if (direction == 1) pending_.store(true, std::memory_order_release);
}

void AutoGain::AddRequests(DspDataRequestList& list, const HeightChannel& c) {
    if (c.samples <= 0) return;
    requestSamples_.store(c.samples, std::memory_order_release);
    requestMask_.store(c.mask, std::memory_order_release);
    const auto bytes = static_cast<std::uint32_t>(c.samples * 2);
    const std::uint16_t scanLine[] = {c.scanLine};
    list.AddTemplate(this, DspMemberHandler<AutoGain, &AutoGain::TraceHandler>, c.address, bytes,
                     kTraceProgram, scanLine);
    list.AddTemplate(this, DspMemberHandler<AutoGain, &AutoGain::RetraceHandler>, c.address + bytes,
                     bytes, kRetraceProgram, scanLine);
}

void AutoGain::Delivered(const void* data, std::int32_t direction) {
    if (data == nullptr || !Running() || StepPending()) return;
    const std::int32_t n = requestSamples_.load(std::memory_order_acquire);
    const std::uint16_t mask = requestMask_.load(std::memory_order_acquire);
    if (n <= 0) return;
    incoming_.resize(static_cast<std::size_t>(n));
    const auto* raw = static_cast<const std::uint16_t*>(data);
    // The retrace comes in the order it was scanned (right to left): stored as shown.
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t from = direction == 1 ? n - 1 - i : i;
        incoming_[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(raw[static_cast<std::size_t>(from)] ^ mask);
    }
    StoreLine(incoming_.data(), n, direction);
}

double AutoGain::PairMeasure(std::vector<std::int16_t>& trace, std::vector<std::int16_t>& retrace,
                             double maxShift) {
    const auto n = static_cast<std::int32_t>(std::min(trace.size(), retrace.size()));
    if (n <= 0) return 0;
    RemoveCubic(trace);
    RemoveCubic(retrace);
    std::int32_t s = static_cast<std::int32_t>(maxShift * n);
    s = std::clamp(s, 0, (n - 1) / 2);
    double best = 0;
    std::int32_t shift = 0;
    for (std::int32_t j = -s; j <= s; ++j) {
        const Pairing p{trace, retrace, j};
        double ab = 0, aa = 0, bb = 0;
        for (std::int32_t m = 0; m < n - 2 * std::abs(j); ++m) {
            ab += p.A(m) * p.B(m);
            aa += p.A(m) * p.A(m);
            bb += p.B(m) * p.B(m);
        }
        const double norm = std::sqrt(aa) * std::sqrt(bb);
        const double correlation = norm > 0 ? ab / norm : 0;
        if (correlation > best) {
            best = correlation;
            shift = j;
        }
    }
    Debug(dtEngage, "%d, ", shift);
    const Pairing p{trace, retrace, shift};
    const std::int32_t count = n - std::abs(shift);
    double sum = 0;
    for (std::int32_t m = 0; m < count; ++m) sum += std::fabs(p.A(m) - p.B(m));
    return sum / count;
}

void AutoGain::Step() {
    if (!Running()) return;
    if (!boxUp_ && counter_ == 0 && gainMeasures_.empty()) {
        services_.openBox([this] { Cancel(); });
        boxUp_ = true;
        services_.redisplay();
    }
    counter_ += 2;
    {
        const std::lock_guard lock(slotsMutex_);
        auto& trace = slots_[static_cast<std::size_t>(counter_ - 2)];
        auto& retrace = slots_[static_cast<std::size_t>(counter_ - 1)];
        pairMeasures_[static_cast<std::size_t>(counter_ / 2 - 1)] =
            PairMeasure(trace, retrace, settings_.maxShift);
    }
    if (counter_ < 2 * settings_.linesPerGain) {
        stored_.store(counter_, std::memory_order_relaxed);
        pending_.store(false, std::memory_order_release);
        return;
    }
    double sum = 0;
    for (const double m : pairMeasures_) sum += m;
    const double measure = sum / settings_.linesPerGain;
    gainMeasures_.push_back(measure);
    char text[80];
    std::snprintf(text, sizeof text, "Int. Gain: %5.2f, TMR: %5.2f", services_.presentGain(),
                  measure);
    services_.boxText(text);
    gain_ += settings_.increment;
    if (gain_ <= settings_.end && settings_.increment > 0) {
        services_.setGains(gain_, gain_ * settings_.factor);
        counter_ = 0;
        stored_.store(0, std::memory_order_relaxed);
    } else {
        Finish();
        StartFinalEvaluation();
    }
    pending_.store(false, std::memory_order_release);
}

void AutoGain::Finish() {
    services_.clearRequest();
    services_.setYDisable(savedYDisable_);
    running_.store(false, std::memory_order_release);
}

void AutoGain::Cancel() {
    if (!Running()) return;
    const bool box = boxUp_;
    boxUp_ = false;
    StartFinalEvaluation();
    Finish();
    if (box) services_.closeBox();
    services_.reapplyGains();
    services_.redisplay();
    services_.reloadHardware();
}

bool AutoGain::Evaluate(const std::vector<double>& measures, const AutoGainSettings& s,
                        Offer& out) {
    std::vector<double> rounded;
    rounded.reserve(measures.size());
    for (const double m : measures)
        rounded.push_back(static_cast<std::int16_t>(static_cast<std::int32_t>(m + 0.5)));
    std::array<double, 3> c{};
    // Only an upward parabola has a minimum: a flat or downward one offers nothing.
    if (!PolyFit(rounded, c) || !(c[2] > 0)) return false;
    const double x = -c[1] / (2 * c[2]);
    out.measure = c[0] + c[1] * x + c[2] * x * x;
    out.gain = (x * s.increment + s.start) * s.offset;
    return out.gain > s.start && out.gain < s.end;
}

void AutoGain::StartFinalEvaluation() {
    // The fiber works on its own copies: the screen may go before the operator answers.
    const bool box = boxUp_;
    boxUp_ = false;
    services_.inNewFiber([services = services_, measures = gainMeasures_, settings = settings_,
                          box] { FinalEvaluation(services, measures, settings, box); });
}

void AutoGain::FinalEvaluation(const Services& services, const std::vector<double>& measures,
                               const AutoGainSettings& settings, bool box) {
    services.reapplyGains();
    services.redisplay();
    services.reloadHardware();
    Offer offer;
    const bool found = Evaluate(measures, settings, offer);
    if (box) services.closeBox();
    if (!found) {
        AskQuit(kQuestionTitle, "Did not find valid integral gain, using previous value");
    } else if (AskYesNo(kQuestionTitle,
                        "Gain is %5.2f with %5.2f TMR.  Do you want to use this value?", offer.gain,
                        offer.measure)) {
        services.storeGains(offer.gain, offer.gain * settings.factor);
    }
    services.redisplay();
    services.reloadHardware();
}
