#include "PC/plists/forcetiming.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "PC/params/dynparm.h"
#include "PC/params/stateword.h"
#include "PC/plists/datalist.h"
#include "PC/plists/force.h"
#include "PC/plists/forceterms.h"
#include "PC/plists/scan/scanparm.h"

using namespace forceterms;

namespace {

constexpr std::int32_t kTagScanRate = 0x1000;
constexpr std::int32_t kTagForwardVel = 0x1001;
constexpr std::int32_t kTagForcePerLine = 0x101f;
constexpr std::int32_t kTagSamplesPerLine = 0x1020;
// The controller's buffer of one force-volume line holds this many samples.
constexpr std::int32_t kLineBuffer = 4194304;
// Samples per ramp up to this value are powers of two, above it multiples of it.
constexpr std::int32_t kSampleBlock = 512;

bool Emit(char*& cursor, const char* end, const char* text) {
    const std::size_t n = std::strlen(text);
    if (end - cursor <= static_cast<std::ptrdiff_t>(n)) return false;
    std::memcpy(cursor, text, n + 1);
    cursor += n;
    return true;
}

std::int32_t ToInt32(long long value) {
    return static_cast<std::int32_t>(std::clamp<long long>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The list's "Scan rate" set again to its own value: a changed limit takes effect.
void RecheckScanRate(const parm& p) {
    if (parm_float* rate = OwnReal(p, kTagScanRate)) rate->set_value(rate->get_value(1), 1, 1);
}

// The editing snap of the rates: a step lands at least on the candidate c on its side.
float Snapped(float stepped, double candidate, int direction) {
    if (direction > 0 && stepped < candidate) return ToFloat(candidate, stepped, stepped);
    if (direction < 0 && stepped > candidate) return ToFloat(candidate, stepped, stepped);
    return stepped;
}

}  // namespace

// ---- "Scan rate" ---------------------------------------------------------------------------

float ForceScanRateParm::get_value(int kind) {
    if (kind != 1 && kind != 2 && kind != 3 && kind != uHertz) UnimplementedUnits(kind);
    return parm_float::get_value(kind);
}

void ForceScanRateParm::set_value(float value, int kind, int clamp) {
    if (kind != 1 && kind != 2 && kind != uHertz && kind != uVoltPerSecond)
        UnimplementedUnits(kind);
    // A channel not chosen yet takes its default now: the ramp size below is that channel's.
    auto* channel = OwnChoice(*this, dadi_force_plist::kTagRampChannel);
    if (channel != nullptr && channel->get_value() == 0) channel->set_value(channel->get_value());
    const double s = RampSizeVolts(*this);
    double x = value == 0 ? min_ : value;
    double rate = x;
    if (kind == uVoltPerSecond) {
        if (s != 0) rate = x / s / 2;
    } else if (s != 0) {
        parm_float* forward = OwnReal(*this, kTagForwardVel);
        parm_float* reverse = OwnReal(*this, kTagForwardVel + 1);
        const double f0 = forward != nullptr ? forward->get_value(uVoltPerSecond) : 0;
        const double r0 = reverse != nullptr ? reverse->get_value(uVoltPerSecond) : 0;
        if (f0 > 0 && r0 > 0) {
            const double k = f0 / r0;
            const double f = x * s * (k + 1);
            forward->set_value(ToFloat(f, forward->Min(), forward->Max()), uVoltPerSecond, 0);
            reverse->set_value(ToFloat(f / k, reverse->Min(), reverse->Max()), uVoltPerSecond, 0);
            const double fb = forward->get_value(uVoltPerSecond);
            const double rb = reverse->get_value(uVoltPerSecond);
            if (fb != 0 && rb != 0) rate = 1 / (s / fb + s / rb);
        }
    }
    parm_float::set_value(ToFloat(std::fabs(rate), min_, max_), kind, clamp);
}

float ForceScanRateParm::Max() {
    const double t = RampTime(*this);
    return t > 0 ? std::min(max_, static_cast<float>(1 / t)) : max_;
}

void ForceScanRateParm::TempStep(std::int32_t steps) {
    if (!temporary_) SetTemporary(true);
    const double old = temp_;
    parm_float::TempStep(steps);
    const double t = RampTime(*this);
    if (steps == 0 || t <= 0 || old <= 0) return;
    const int d = steps > 0 ? 1 : -1;
    const double m = std::max(1 / (old * t) - d + 0.5, 1.5);
    const double candidate = 1 / (std::floor(m) * t);
    temp_ = std::clamp(Snapped(temp_, candidate, d), Min(), std::max(Min(), Max()));
}

// ---- "Forward vel." and "Reverse vel." -----------------------------------------------------

bool ForwardVelParm::ImageSensitivity(double& nmPerVolt) {
    dadi_force_plist* list = ListOf(*this);
    if (list == nullptr) return false;
    // The first force image list of the set (their byte flag is clear), else the fourth list.
    parmlist* image = nullptr;
    for (int i = 0; i < 3 && image == nullptr; ++i) {
        auto* data = dynamic_cast<data_plist*>(list->SetDataList(i));
        if (data != nullptr && data->ByteFlag() == 0) image = data;
    }
    if (image == nullptr) image = list->SetDataList(3);
    auto* size = dynamic_cast<ParmValue*>(ImageListRampSize(image));
    auto* link = size != nullptr ? dynamic_cast<ParmValue*>(size->ScaleLink().Target()) : nullptr;
    if (link == nullptr || link->Number() == 0) return false;
    const Meas& sens = link->Value();
    static const Units nmPerVoltUnits("nm/V");
    if (!sens.GetUnits().Compatible(nmPerVoltUnits)) return false;
    nmPerVolt = sens.ValueIn(nmPerVoltUnits);
    return std::isfinite(nmPerVolt);
}

float ForwardVelParm::get_value(int kind) {
    const double v = parm_float::get_value(1);
    double zs = 1;
    const bool found = ImageSensitivity(zs);
    if (!found) zs = 1;
    switch (kind) {
    case 1:
    case uVoltPerSecond: return static_cast<float>(v);
    case uNmPerSecond: return static_cast<float>(v * zs);
    case uMicronPerSecond: return static_cast<float>(v * zs * 0.001);
    case uHertz: return v != 0 ? static_cast<float>(1 / v) : 0.0f;
    case 2:
    case 3: {
        if (kind == 3 || (MetricUnits(*this) && found)) {
            const double nm = v * zs;
            const bool micro = std::fabs(nm) >= 1000;
            SetUnitsIndex(micro ? uMicronPerSecond : uNmPerSecond, kind);
            return static_cast<float>(micro ? nm * 0.001 : nm);
        }
        SetUnitsIndex(uVoltPerSecond, kind);
        return static_cast<float>(v);
    }
    default: return 0.0f;
    }
}

void ForwardVelParm::set_value(float value, int kind, int clamp) {
    if (kind == 2) kind = UnitsIndexA();
    switch (kind) {
    case 1:
    case uVoltPerSecond: {
        // One stroke lasts a whole number of halves of T (N sample periods).
        const double s = std::fabs(RampSizeVolts(*this));
        const double t = RampTime(*this);
        double v = value;
        if (s != 0 && t > 0 && value != 0) {
            const double n = std::max(std::floor(2 * s / (value * t) + 0.5), 1.0);
            v = 2 * s / (n * t);
        }
        parm_float::set_value(ToFloat(v, min_, max_), kind, clamp);
        if (clamp != 1) return;
        parm_float* other = OwnReal(*this, OtherTag());
        const double f = value_;
        const double o = other != nullptr ? other->get_value(uVoltPerSecond) : 0;
        if (f > 0 && o > 0) SetScanRate(*this, 2 / (1 / f + 1 / o), uVoltPerSecond);
        return;
    }
    case uNmPerSecond:
    case uMicronPerSecond: {
        double zr = ElementNmPerVolt(RampElement(*this));
        if (zr == 0) zr = 1;
        const double perVolt = kind == uNmPerSecond ? zr : zr * 0.001;
        set_value(ToFloat(value / perVolt, min_, max_), uVoltPerSecond, 1);
        return;
    }
    default: UnimplementedUnits(kind);
    }
}

float ForwardVelParm::Max() {
    const double s = RampChannel(*this) != 0 ? std::fabs(RampSizeVolts(*this)) : ZSizeVolts();
    parm_float* rate = OwnReal(*this, kTagScanRate);
    if (!(s > 0) || rate == nullptr) return max_;
    return ToFloat(s * rate->Max(), min_, max_);
}

void ForwardVelParm::TempStep(std::int32_t steps) {
    if (!temporary_) SetTemporary(true);
    const double old = temp_;
    parm_float::TempStep(steps);
    const double s = std::fabs(RampSizeVolts(*this));
    const double t = RampTime(*this);
    if (steps == 0 || t <= 0 || old <= 0 || s == 0) return;
    const int d = steps > 0 ? 1 : -1;
    const double m = std::floor(2 * s / (old * t) - d + 0.5);
    // No whole number of strokes left on this side: the limits decide.
    const double candidate = m != 0 ? 2 * s / (m * t) : std::numeric_limits<double>::infinity();
    temp_ = std::clamp(Snapped(temp_, candidate, d), Min(), std::max(Min(), Max()));
}

std::int32_t ForwardVelParm::RampDecimation() {
    const double v = get_value(uVoltPerSecond);
    const double s = std::fabs(RampSizeVolts(*this));
    const double p = SamplePeriodMicros(*this);
    const std::int32_t n = Samples(*this);
    if (v <= 0 || s == 0 || p <= 0 || n <= 0) return 0;
    const double rate = v / (2 * s);
    const double count = (1e6 / rate) / p * 0.5 / n - 0.5;
    if (!std::isfinite(count)) return 0;
    // A tiny rate or period read from a file gives a count beyond any integer: held first.
    return ToInt32(static_cast<long long>(std::clamp(count, -2147483648.0, 2147483647.0)));
}

// ---- "Samps/line" and its kin --------------------------------------------------------------

std::int32_t SampsLineForceParm::get_value(int kind) {
    if (kind < 1 || kind > 4) UnimplementedUnits(kind);
    return value_;
}

std::int32_t SampsLineForceParm::Rounded(std::int32_t value) {
    if (value > kSampleBlock) return value / kSampleBlock * kSampleBlock;
    // Powers of two times the minimum, switching at one and a half times each step.
    const std::int64_t minimum = std::max<std::int32_t>(Min(), 1);
    std::int64_t rounded = minimum;
    for (std::int64_t t = minimum + minimum / 2; t < max_ && value >= t; t *= 2) rounded *= 2;
    return ToInt32(rounded);
}

void SampsLineForceParm::set_value(std::int32_t value, int kind, int clamp) {
    if (kind != 1 && kind != 2) UnimplementedUnits(kind);
    parm_long::set_value(Rounded(value), kind, clamp);
    if (clamp == 1) RecheckScanRate(*this);
}

std::int32_t SampsLineForceParm::Max() {
    if (ScanValue(*this, kScanOperatingMode) != kModeForceVolume) return max_;
    parm_long* perLine = OwnInteger(*this, kTagForcePerLine);
    const std::int32_t n = perLine != nullptr ? perLine->StoredValue() : 0;
    if (n <= 0) return kSampleBlock;
    return std::min(kSampleBlock, kLineBuffer / n / n);
}

void SampsLineForceParm::TempStep(std::int32_t steps) {
    if (!temporary_) SetTemporary(true);
    std::int64_t t = temp_;
    const std::int64_t n = std::min<std::int64_t>(std::abs(static_cast<std::int64_t>(steps)), 64);
    for (std::int64_t i = 0; i < n && t > 0 && t < max_ * 2LL; ++i) {
        if (t <= kSampleBlock)
            t = steps > 0 ? t * 2 : t / 2;
        else
            t += steps > 0 ? kSampleBlock : -kSampleBlock;
    }
    temp_ = ToInt32(std::clamp<std::int64_t>(t, min_, std::max(min_, max_)));
}

bool SampsLineForceParm::WriteValue(char*& cursor, const char* end) {
    char text[48];
    std::snprintf(text, sizeof text, "%ld %ld", static_cast<long>(value_),
                  static_cast<long>(second_));
    return Emit(cursor, end, text);
}

void SampsLineForceParm::ReadValue(const char*& cursor) {
    long first = 0;
    int used = 0;
    if (std::sscanf(cursor, "%ld%n", &first, &used) == 1) {
        value_ = ToInt32(first);
        cursor += used;
        long second = 0;
        used = 0;
        if (std::sscanf(cursor, "%ld%n", &second, &used) == 1) {
            second_ = ToInt32(second);
            cursor += used;
        }
    }
    refresh_ = false;
    MarkSet(true);
}

bool SampsLineForceParm::SaveState(char*& cursor, const char* end) {
    if (end - cursor < static_cast<std::ptrdiff_t>(8 + kBaseRecordSize)) return false;
    stateword::Put32(cursor, end, static_cast<std::uint32_t>(value_));
    stateword::Put32(cursor, end, static_cast<std::uint32_t>(second_));
    return SaveBase(cursor, end);
}

bool SampsLineForceParm::RestoreState(const char*& cursor, const char* end) {
    if (end - cursor < static_cast<std::ptrdiff_t>(8 + kBaseRecordSize)) return false;
    const char* c = cursor;
    const auto value = static_cast<std::int32_t>(stateword::Get32(c));
    const auto second = static_cast<std::int32_t>(stateword::Get32(c));
    if (!RestoreBase(c, end)) return false;
    value_ = value;
    second_ = second;
    cursor = c;
    return true;
}

std::int32_t AveLinesParm::get_value(int kind) {
    if (kind < 1 || kind > 4) UnimplementedUnits(kind);
    return value_;
}

void AveLinesParm::set_value(std::int32_t value, int kind, int clamp) {
    if (kind != 1 && kind != 2) UnimplementedUnits(kind);
    parm_long::set_value(value, kind, clamp);
    RecheckScanRate(*this);
}

std::int32_t ForcePerLineParm::Max() {
    const std::int32_t samples = Samples(*this);
    const std::int32_t imageSamples = ScanValue(*this, kScanSampsLine);
    if (samples <= 0 || imageSamples < 0) return max_;
    const auto s = static_cast<std::int64_t>(std::sqrt(static_cast<double>(kLineBuffer / samples)));
    std::int64_t p = min_;
    while (p > 0 && p < imageSamples && s >= p) p *= 2;
    return ToInt32(p / 2);
}

std::int32_t SamplesPerLineParm::get_value(int kind) {
    if (kind < 1 || kind > 4) UnimplementedUnits(kind);
    // The image samples of a force-volume line are the scan list's.
    auto* image = dynamic_cast<parm_long*>(ScanEntry(*this, kScanSampsLine));
    if (image != nullptr && value_ >= image->Min() && value_ <= image->Max() &&
        image->StoredValue() != value_)
        image->set_value(value_, 1, 1);
    return value_;
}

std::int32_t SamplesPerLineParm::Max() {
    auto* image = dynamic_cast<parm_long*>(ScanEntry(*this, kScanSampsLine));
    return image != nullptr ? image->Max() : max_;
}

std::int32_t SamplesPerLineParm::Min() {
    parm_long* perLine = OwnInteger(*this, kTagForcePerLine);
    return perLine != nullptr ? perLine->StoredValue() : min_;
}

// ---- "FV scan rate" ------------------------------------------------------------------------

bool FvScanRateParm::LineRate(double forceRate, double& rate) {
    parm_long* samples = OwnInteger(*this, kTagSamplesPerLine);
    auto* imageRate = dynamic_cast<parm_float*>(ScanEntry(*this, kScanScanRate));
    if (samples == nullptr || imageRate == nullptr) return false;
    const double sr = imageRate->get_value(uHertz);
    const double n = samples->StoredValue();
    if (!(sr > 0) || !(forceRate > 0)) return false;
    rate = 1 / (1 / sr + 2 * n / forceRate);
    return std::isfinite(rate);
}

float FvScanRateParm::get_value(int kind) {
    if (kind != 1 && kind != 2 && kind != 3 && kind != uHertz) UnimplementedUnits(kind);
    parm_float* force = OwnReal(*this, kTagScanRate);
    double rate = 0;
    if (force != nullptr && LineRate(force->get_value(uHertz), rate))
        value_ = ToFloat(rate, min_, max_);
    return value_;
}

void FvScanRateParm::set_value(float value, int kind, int clamp) {
    if (kind != 1 && kind != 2 && kind != uHertz) UnimplementedUnits(kind);
    parm_float* force = OwnReal(*this, kTagScanRate);
    parm_long* samples = OwnInteger(*this, kTagSamplesPerLine);
    auto* imageRate = dynamic_cast<parm_float*>(ScanEntry(*this, kScanScanRate));
    if (force != nullptr && samples != nullptr && imageRate != nullptr && value > 0) {
        const double sr = imageRate->get_value(uHertz);
        const double gap = 1 / static_cast<double>(value) - (sr > 0 ? 1 / sr : 0);
        // A line rate the image rate alone already exceeds takes the fastest ramps.
        const double fr = gap > 0 ? 2 * samples->StoredValue() / gap : force->Max();
        force->set_value(ToFloat(fr, force->Min(), force->Max()), uHertz, 1);
        value = get_value(1);
    }
    parm_float::set_value(value, kind, clamp);
}

float FvScanRateParm::Max() {
    parm_float* force = OwnReal(*this, kTagScanRate);
    double rate = 0;
    if (force != nullptr && LineRate(force->Max(), rate)) return ToFloat(rate, min_, max_);
    return max_;
}

// ---- "Ramp delay" and "Reverse delay" ------------------------------------------------------

float RampDelayParm::get_value(int kind) {
    const double v = parm_float::get_value(1);
    switch (kind) {
    case 1:
    case uSecond: return static_cast<float>(v);
    case uCounts: {
        const double p = SamplePeriodMicros(*this);
        return p > 0 ? static_cast<float>(v * 1e6 / p) : 0.0f;
    }
    case uMicroSecond: return static_cast<float>(v * 1e6);
    case uMilliSecond: return static_cast<float>(v * 1000);
    case 2:
    case 3: {
        const int units = v >= 0.9 ? uSecond : v * 1000 >= 0.9 ? uMilliSecond : uMicroSecond;
        SetUnitsIndex(units, kind);
        return get_value(units);
    }
    default: UnimplementedUnits(kind);
    }
}

void RampDelayParm::set_value(float value, int kind, int clamp) {
    if (kind == 2) kind = UnitsIndexA();
    double seconds = value;
    switch (kind) {
    case 1:
    case uSecond: break;
    case uCounts: seconds = value * SamplePeriodMicros(*this) / 1e6; break;
    case uMicroSecond: seconds = value / 1e6; break;
    case uMilliSecond: seconds = value / 1000; break;
    default: UnimplementedUnits(kind);
    }
    parm_float::set_value(static_cast<float>(seconds), kind, clamp);
}

int RampDelayParm::CutUnits(char* text) {
    switch (scanparm::CutAtLetter(text)) {
    case 'm': SetUnitsIndex(uMilliSecond, 2); break;
    case 's': SetUnitsIndex(uSecond, 2); break;
    case 'u': SetUnitsIndex(uMicroSecond, 2); break;
    default: break;
    }
    return 0;
}
