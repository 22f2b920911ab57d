#include "PC/plists/offlinefilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "PC/params/parmlist.h"
#include "System/debug.h"
#include "System/servicetrace.h"

namespace {

// Units indices of the display units.
constexpr int kMicron = 5;
constexpr int kNm = 6;
constexpr int kSeconds = 32;
constexpr int kPerMicron = 57;
constexpr int kMegahertz = 49;
constexpr int kKilohertz = 50;
constexpr int kMilliseconds = 71;

// Points either side of the cut-off that the limits keep.
constexpr float kMinPoints = 3;

FilterImageSource imageSource = nullptr;

// A value in the stored unit of a units choice to nm and back, with the image's nm per ms for the
// time choices; false where that would divide by 0 (no scan rate, a zero value). A units value
// that is no choice is taken as nm.
bool ToNm(int units, float value, float nmPerMs, float& nm) {
    switch (units) {
    case FilterSizeParm::kTime: nm = value * nmPerMs; return nmPerMs > 0;
    case FilterSizeParm::kTemporalFreq:
        nm = value != 0 ? nmPerMs / value : 0;
        return nmPerMs > 0 && value != 0;
    case FilterSizeParm::kSpatialFreq: nm = value != 0 ? 1 / value : 0; return value != 0;
    default: nm = value; return true;
    }
}

bool FromNm(int units, float nm, float nmPerMs, float& value) {
    switch (units) {
    case FilterSizeParm::kTime: value = nmPerMs > 0 ? nm / nmPerMs : 0; return nmPerMs > 0;
    case FilterSizeParm::kTemporalFreq:
    case FilterSizeParm::kSpatialFreq: return ToNm(units, nm, nmPerMs, value);
    default: value = nm; return true;
    }
}

bool IsChoice(int units) {
    return units == FilterSizeParm::kDistance || units == FilterSizeParm::kSpatialFreq ||
           units == FilterSizeParm::kTime || units == FilterSizeParm::kTemporalFreq;
}

}  // namespace

void SetFilterImageSource(FilterImageSource source) { imageSource = source; }
FilterImageSource GetFilterImageSource() { return imageSource; }

// ---- FilterSizeParm ----------------------------------------------------------------------------

FilterSizeParm::FilterSizeParm(pi_list* list) : parm_float(list) {}

parm_long* FilterSizeParm::Sibling(std::int32_t tag) {
    auto* list = dynamic_cast<parmlist*>(OwningList());
    return list != nullptr ? dynamic_cast<parm_long*>(list->search(tag, false)) : nullptr;
}

int FilterSizeParm::UnitsChoice() {
    parm_long* units = Sibling(kTagUnits);
    return units != nullptr ? units->get_value(1) : 0;
}

void FilterSizeParm::SetUnitsChoice(int units) {
    if (parm_long* choice = Sibling(kTagUnits)) choice->set_value(units, 1, 1);
    unitsA_ = units;
}

// The image's H, P, V and D in single precision, the rate after the axis rule. False without an
// image the limits can be formed from.
bool FilterSizeParm::ImageScale(Scale& s) {
    FilterImage image;
    if (imageSource == nullptr || !imageSource(image)) {
        ServiceNoteOnce("FilterSizeParm",
                        "FilterSizeParm: there is no current image; the filter size limits stay "
                        "as they are\n");
        return false;
    }
    if (!(image.scanSize > 0) || image.samples <= 0) {
        Debug("FilterSizeParm: the image has no size (%g nm, %d samples); the limits stay\n",
              static_cast<double>(image.scanSize), static_cast<int>(image.samples));
        return false;
    }
    const auto n = static_cast<float>(image.samples);
    float rate = image.rate > 0 ? image.rate : 0;
    parm_long* direction = Sibling(kTagDirection);
    if (direction != nullptr && direction->get_value(1) == 1) rate /= 2 * n;
    s.h = n / 2 - 1;
    s.p = 2 * n * rate;
    s.v = 2 * image.scanSize * rate;
    s.d = n / image.scanSize;
    return true;
}

// The limits span 3 to H points in the units; time and temporal frequency need a scan rate.
void FilterSizeParm::SetLimitsFor(int units, const Scale& s) {
    switch (units) {
    case kTime:
        if (s.p > 0) SetLimits(kMinPoints / s.p, s.h / s.p);
        break;
    case kTemporalFreq:
        if (s.p > 0 && s.h > 0) SetLimits(s.p / s.h, s.p / kMinPoints);
        break;
    case kSpatialFreq:
        if (s.h > 0) SetLimits(s.d / s.h, s.d / kMinPoints);
        break;
    default: SetLimits(kMinPoints / s.d, s.h / s.d); break;
    }
    if (s.p <= 0 && (units == kTime || units == kTemporalFreq))
        Debug("FilterSizeParm: no scan rate; the time limits stay as they are\n");
}

void FilterSizeParm::SetUnitsLimits(int units) {
    if (!IsChoice(units)) units = kDistance;
    Scale s;
    if (ImageScale(s)) {
        SetLimitsFor(units, s);
        if (parm_long* pixels = Sibling(kTagPixels))
            pixels->SetLimits(pixels->Min(), static_cast<std::int32_t>(s.h + 0.5f));
    }
    SetUnitsChoice(units);
}

void FilterSizeParm::ConvertUnits(int units) {
    const int old = UnitsChoice();
    Scale s;
    const bool image = ImageScale(s);
    SetUnitsChoice(units);
    if (!image) return;
    float nm = 0;
    if (!ToNm(old, value_, s.v, nm)) {
        Debug("FilterSizeParm: %g cannot be converted from units %d; it stays\n",
              static_cast<double>(value_), old);
        return;
    }
    if (parm_long* pixels = Sibling(kTagPixels))
        pixels->set_value(static_cast<std::int32_t>(nm * s.d + 0.5f), 1, 1);
    if (!IsChoice(units)) {
        // Another choice keeps the value in nm and the limits as they were.
        value_ = nm;
        MarkChanged(1);
        return;
    }
    float v = 0;
    if (!FromNm(units, nm, s.v, v)) {
        Debug("FilterSizeParm: %g nm cannot be converted to units %d; the value stays\n",
              static_cast<double>(nm), units);
        return;
    }
    SetLimitsFor(units, s);
    value_ = v;
    MarkChanged(1);
}

float FilterSizeParm::get_value(int selector) {
    const float v = value_;
    switch (selector) {
    case 2: break;
    case kMicron: return v / 1000;
    case kPerMicron: return v * 1000;
    default: return v;
    }
    switch (UnitsChoice()) {
    case kDistance: unitsA_ = v >= 1000 ? kMicron : kNm; return v >= 1000 ? v / 1000 : v;
    case kSpatialFreq:
        unitsA_ = v < 0.001f ? kPerMicron : kSpatialFreq;
        return v < 0.001f ? v * 1000 : v;
    case kTime: unitsA_ = v >= 1000 ? kSeconds : kMilliseconds; return v >= 1000 ? v / 1000 : v;
    case kTemporalFreq:
        // Cycles per millisecond are kilohertz.
        unitsA_ = v >= 1000 ? kMegahertz : kKilohertz;
        return v >= 1000 ? v / 1000 : v;
    default: return v;
    }
}

void FilterSizeParm::set_value(float value, int, int) {
    const int choice = UnitsChoice();
    if ((choice == kDistance || choice == kTime) && value < Min()) {
        // Typed in um or s: "0.5" for 500 nm.
        const float scaled = value * 1000;
        value = scaled >= Min() && scaled <= Max() ? scaled : value_;
    }
    parm_float::set_value(value, 1, 1);
}

// ---- NeighborhoodSizeParm ----------------------------------------------------------------------

NeighborhoodSizeParm::NeighborhoodSizeParm(pi_list* list) : parm_long(list) {}

void NeighborhoodSizeParm::TempStep(std::int32_t steps) {
    if (!temporary_) {
        temporary_ = true;
        temp_ = value_;
    }
    std::int64_t t = temp_;
    const std::int64_t factor = 2 * static_cast<std::int64_t>(steps < 0 ? -steps : steps);
    if (steps > 0) t *= factor;
    if (steps < 0) t /= factor;
    temp_ = static_cast<std::int32_t>(t < 2 ? 2 : (t > 64 ? 64 : t));
}

void NeighborhoodSizeParm::set_value(std::int32_t value, int selector, int clamp) {
    // log2 of 0 or a negative size has no power of two.
    const double size = value < 2 ? 2 : value;
    // 2^30 is the largest power of two a 32-bit entry holds.
    const double power = std::min(std::floor(std::log2(size) + 0.5), 30.0);
    parm_long::set_value(static_cast<std::int32_t>(std::pow(2.0, power)), selector, clamp);
}
