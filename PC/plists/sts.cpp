#include "PC/plists/sts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "PC/params/dynparm.h"
#include "PC/params/listclasses.h"
#include "PC/plists/forceimage.h"
#include "PC/plists/forceterms.h"
#include "PC/toolkit/gui.h"
#include "System/debug.h"

using forceterms::ToFloat;

namespace {

constexpr int uLog = 8;
constexpr int uPicoAmp = 13;
constexpr int uNanoAmp = 14;
constexpr int uVolt = 22;
constexpr int uNanoAmpPerVolt = 41;
constexpr std::int32_t kKeyBias = 114;

dadi_force_image_plist* ImageOf(const parm& p) {
    return dynamic_cast<dadi_force_image_plist*>(p.OwningList());
}

parmlist* ForceListOf(const parm& p) {
    dadi_force_image_plist* list = ImageOf(p);
    return list != nullptr ? list->SetForceList() : nullptr;
}

// A measured value's reading in a value scale; false when it has none there.
bool Scaled(ParmValue& p, int scale, Meas& out) {
    bool ok = false;
    p.TryReadScaled(out, ok, scale);
    return ok && std::isfinite(out.Value());
}

// The current per data count: the first data list's Z scale at the hard level over its data
// level, times its sensitivity link; the plain 1 without a link.
Meas CurrentFactor(const parm& p) {
    dadi_force_image_plist* list = ImageOf(p);
    auto* first = list != nullptr && list->Set() != nullptr
                      ? dynamic_cast<data_plist*>(list->SetDataListAt(0))
                      : list;
    auto* z = first != nullptr ? dynamic_cast<ParmValue*>(first->ZScaleOrNull()) : nullptr;
    auto* link = z != nullptr ? dynamic_cast<ParmValue*>(z->ScaleLink().Target()) : nullptr;
    Meas sens, hard, data;
    if (link == nullptr || !Scaled(*link, 1, sens) || !Scaled(*z, 1, hard) ||
        !Scaled(*z, 0, data) || data.Value() == 0)
        return Meas(1.0);
    return sens.Abs() * hard / data;
}

// A quantity times the factor as a number in the units ("nA", "pA"). Without a link the factor
// is a plain number and the quantity is taken as nA.
double Through(const Meas& factor, double value, const char* units) {
    const Meas m = factor * value;
    const Units want(units);
    if (m.GetUnits().Compatible(want)) return m.ValueIn(want);
    return std::strcmp(units, "pA") == 0 ? m.Value() * 1000 : m.Value();
}

// The stored value for a quantity shown through the factor; false (logged) when the factor
// cannot give one.
bool Back(const parm& p, double shown, const char* units, double& stored) {
    const double per = Through(CurrentFactor(p), 1.0, units);
    if (per == 0 || !std::isfinite(per)) {
        Debug("%s: no current factor to set a value in %s with; unchanged\n",
              p.StoredTagText() != nullptr ? p.StoredTagText() : "STS range", units);
        return false;
    }
    stored = shown / per;
    return true;
}

}  // namespace

// ---- "Graph function" ----------------------------------------------------------------------

GraphFunctionParm::GraphFunctionParm(pi_list* list) : parm_select(list) {}

bool GraphFunctionParm::Offered(std::int32_t index) {
    parmlist* force = ForceListOf(*this);
    auto* ramp = force != nullptr ? dynamic_cast<parm_select*>(force->search(
                                        dadi_force_image_plist::kTagRampChannel, false))
                                  : nullptr;
    const bool bias = ramp != nullptr && ramp->get_value() == kKeyBias;
    return bias ? index != sts::kLogI : index == sts::kI || index == sts::kLogI;
}

void GraphFunctionParm::set_value(std::int32_t index) {
    temporary_ = false;
    parm_select::set_value(std::clamp(index, 0, 4));
    if (guiObject != nullptr) guiObject->RequestUpdate();
}

void GraphFunctionParm::TempStep(std::int32_t steps) {
    if (steps == 0) return;
    if (!temporary_) {
        temporary_ = true;
        tempIndex_ = index_;
    }
    const std::int32_t direction = steps > 0 ? 1 : -1;
    const std::int64_t count = steps > 0 ? std::int64_t{steps} : -std::int64_t{steps};
    // "i" is offered on every ramp, so each step ends within the five functions.
    for (std::int64_t s = 0; s < count; ++s) {
        std::int32_t t = tempIndex_;
        do {
            t = ((t + direction) % 5 + 5) % 5;
        } while (!Offered(t));
        if (t == tempIndex_) break;
        tempIndex_ = t;
    }
}

// ---- the ranges ----------------------------------------------------------------------------

float StsIRangeParm::get_value(int kind) {
    const double value = parm_float::get_value(1);
    switch (kind) {
    case 1:
    case 4: return static_cast<float>(value);
    case uPicoAmp: return static_cast<float>(Through(CurrentFactor(*this), value, "pA"));
    case uNanoAmp: return static_cast<float>(Through(CurrentFactor(*this), value, "nA"));
    case 2:
    case 3: {
        const double nA = Through(CurrentFactor(*this), value, "nA");
        const bool pico = std::fabs(nA) < 0.1;
        SetUnitsIndex(pico ? uPicoAmp : uNanoAmp, kind);
        return static_cast<float>(pico ? nA * 1000 : nA);
    }
    default: UnimplementedUnits(kind);
    }
}

void StsIRangeParm::set_value(float value, int kind, int clamp) {
    if (kind == 2) kind = UnitsIndexA();
    double stored = value;
    if (kind == uPicoAmp || kind == uNanoAmp) {
        if (!Back(*this, value, kind == uPicoAmp ? "pA" : "nA", stored)) return;
    } else if (kind != 1) {
        UnimplementedUnits(kind);
    }
    parm_float::set_value(ToFloat(stored, min_, max_), kind, clamp);
}

float StsDliRangeParm::get_value(int kind) {
    const double value = parm_float::get_value(1);
    if (kind == 1 || kind == 2 || kind == 3 || kind == units_) {
        SetUnitsIndex(units_, 2);
        SetUnitsIndex(units_, 3);
        return static_cast<float>(value);
    }
    if (kind != 4) UnimplementedUnits(kind);
    if (!perRamp_) return static_cast<float>(value);
    // Per volt of the set's ramp; a set without a ramp size counts it as one volt.
    parmlist* force = ForceListOf(*this);
    auto* ramp =
        force != nullptr
            ? dynamic_cast<parm_float*>(force->search(dadi_force_image_plist::kTagRampSize, false))
            : nullptr;
    double volts = 0;
    if (!forceterms::TryValue(ramp, uVolt, volts) || volts == 0) return static_cast<float>(value);
    return static_cast<float>(value / std::fabs(volts));
}

void StsDliRangeParm::set_value(float value, int kind, int clamp) {
    if (kind == 2) kind = UnitsIndexA();
    if (kind != 1 && kind != units_) UnimplementedUnits(kind);
    parm_float::set_value(value, kind, clamp);
}

float StsDiDvRangeParm::get_value(int kind) {
    const double value = parm_float::get_value(1);
    switch (kind) {
    case 1:
    case 4: return static_cast<float>(value);
    case 2:
    case 3:
    case uNanoAmpPerVolt:
        SetUnitsIndex(uNanoAmpPerVolt, 2);
        SetUnitsIndex(uNanoAmpPerVolt, 3);
        return static_cast<float>(Through(CurrentFactor(*this), value, "nA"));
    default: UnimplementedUnits(kind);
    }
}

void StsDiDvRangeParm::set_value(float value, int kind, int clamp) {
    if (kind == 2) kind = UnitsIndexA();
    double stored = value;
    if (kind == uNanoAmpPerVolt) {
        if (!Back(*this, value, "nA", stored)) return;
    } else if (kind != 1) {
        UnimplementedUnits(kind);
    }
    parm_float::set_value(ToFloat(stored, min_, max_), kind, clamp);
}

float StsLogIRangeParm::get_value(int kind) {
    const double value = parm_float::get_value(1);
    switch (kind) {
    case 1:
    case 4: return static_cast<float>(value);
    case 2:
    case 3:
    case uLog:
    case 46:
        SetUnitsIndex(uLog, 2);
        SetUnitsIndex(uLog, 3);
        return static_cast<float>(value);
    default: UnimplementedUnits(kind);
    }
}

void StsLogIRangeParm::set_value(float value, int kind, int clamp) {
    // Before its first reading the stored units are still those it was built with; the number
    // is the same.
    if (kind == 2) kind = uLog;
    if (kind != 1 && kind != uLog) UnimplementedUnits(kind);
    parm_float::set_value(value, kind, clamp);
}

// ---- the curve arithmetic ------------------------------------------------------------------

namespace sts {

namespace {

// Sample i of the curve; past the end, the last sample.
std::int32_t At(std::span<const std::int32_t> x, std::size_t i) {
    return x[std::min(i, x.size() - 1)];
}

// The two-point means about output i.
void Means(std::span<const std::int32_t> x, std::size_t i, std::int32_t& a, std::int32_t& b) {
    a = (At(x, i) + At(x, i + 1)) >> 1;
    b = (At(x, i + 1) + At(x, i + 2)) >> 1;
}

// Stores the outputs and answers their truncated mean.
template <class F>
std::int32_t Outputs(std::span<const std::int32_t> x, std::span<std::int32_t> out, F value) {
    if (x.empty()) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const std::int16_t v = Truncate16(value(i));
        out[i] = v;
        sum += v;
    }
    return static_cast<std::int32_t>(sum / static_cast<double>(x.size()));
}

}  // namespace

std::int16_t Truncate16(double value) {
    if (!std::isfinite(value)) return 0;
    double low = std::fmod(std::trunc(value), 65536.0);
    if (low < 0) low += 65536.0;
    if (low >= 32768.0) low -= 65536.0;
    return static_cast<std::int16_t>(low);
}

void Smooth(std::span<std::int32_t> x) {
    const std::size_t n = x.size();
    if (n < 2) return;
    std::int32_t before = x[0];
    x[0] = (x[0] + x[1]) >> 1;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const std::int32_t here = x[i];
        x[i] = (before + 2 * here + x[i + 1]) >> 2;
        before = here;
    }
    x[n - 1] = (before + x[n - 1]) >> 1;
}

std::int32_t LogConductance(std::span<const std::int32_t> x, std::span<std::int32_t> out,
                            double gain) {
    const auto n = static_cast<std::int32_t>(x.size());
    const auto threshold = static_cast<std::int16_t>(n / 300);
    return Outputs(x, out, [&](std::size_t i) {
        const std::int32_t p = static_cast<std::int32_t>(i) + 1 + ((-n) >> 1);
        if (!(threshold < std::abs(p))) return gain;
        std::int32_t a = 0, b = 0;
        Means(x, i, a, b);
        // No current: no conductance to show.
        if (a == 0) return 0.0;
        return static_cast<double>(b - a) / a * p * gain;
    });
}

std::int32_t NormalisedDerivative(std::span<const std::int32_t> x, std::span<std::int32_t> out,
                                  double gain) {
    const auto n = static_cast<std::int32_t>(x.size());
    const std::int32_t threshold = n / 10;
    return Outputs(x, out, [&](std::size_t i) {
        const std::int32_t p = static_cast<std::int32_t>(i) + ((-n) >> 1);
        std::int32_t a = 0, b = 0;
        Means(x, i, a, b);
        std::int32_t m = (a + b) / 2;
        if (threshold > std::abs(p)) m += (m >= 0 ? 2 : -2) * (threshold - std::abs(p));
        return std::abs(m) > 10 ? static_cast<double>(b - a) / m * gain : 0.0;
    });
}

std::int32_t PlainDerivative(std::span<const std::int32_t> x, std::span<std::int32_t> out,
                             double gain) {
    return Outputs(x, out, [&](std::size_t i) {
        std::int32_t a = 0, b = 0;
        Means(x, i, a, b);
        return static_cast<double>(b - a) * gain;
    });
}

std::int32_t Logarithm(std::span<const std::int32_t> x, std::span<std::int32_t> out, double gain) {
    return Outputs(x, out, [&](std::size_t i) {
        // A negative current counts as none, and no current has no logarithm to show.
        const std::int32_t v = std::max(x[i], 0);
        return v == 0 ? 0.0 : std::log(v / 16.0) * gain;
    });
}

std::int16_t DisplayValue(double x, double offset, double gain, std::int16_t lower,
                          std::int16_t upper) {
    double e = (x - offset) * gain;
    if (e < lower) e = lower;
    if (e > upper) e = upper;
    return static_cast<std::int16_t>(std::trunc(e + 0.5));
}

void ConvertSamples(const CurveSettings& s, std::span<std::int16_t> destination,
                    std::span<const std::int16_t> source, std::int32_t gain, std::int16_t lower,
                    std::int16_t upper) {
    const std::size_t n = std::min(destination.size(), source.size());
    if (n == 0 || s.function < kI || s.function > kLogI) return;
    const double g = gain / 65536.0;
    std::vector<std::int32_t> w1(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<std::int32_t> w2(n);
    const auto mean = [n](const std::vector<std::int32_t>& w) {
        double sum = 0;
        for (std::int32_t v : w) sum += v;
        return static_cast<std::int32_t>(sum / static_cast<double>(n));
    };
    std::int32_t m = mean(w1);
    for (std::int32_t pass = 0; pass < std::clamp(s.smoothing, 0, 3); ++pass) Smooth(w1);
    const std::vector<std::int32_t>* shown = &w2;
    double scale = 1;
    double offset = 0;
    switch (s.function) {
    case kI:
        if (s.zSweep) {
            for (std::int32_t& v : w1) v = std::abs(v);
            m = mean(w1);
        }
        shown = &w1;
        scale = g;
        offset = s.acCoupling ? m : s.dcOffset;
        break;
    case kDliDlv: m = LogConductance(w1, w2, g); break;
    case kDliDv: m = NormalisedDerivative(w1, w2, g); break;
    case kDiDv: m = PlainDerivative(w1, w2, g); break;
    case kLogI: m = Logarithm(w1, w2, g); break;
    }
    if (s.function != kI) offset = s.acCoupling ? m : 0;
    for (std::size_t i = 0; i < n; ++i)
        destination[i] = DisplayValue((*shown)[i], offset, scale, lower, upper);
}

}  // namespace sts
