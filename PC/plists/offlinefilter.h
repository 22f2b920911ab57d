// The two entries of the offline-analysis list with arithmetic of their own: the single-axis
// filter's cut-off ("Filter size"), held in the units its sibling "units" chooses and limited to
// 3 to N/2 - 1 points of the current image, and the contrast enhancement's neighbourhood size,
// kept a power of two.
//
// "Filter size" reads the current image through a source that the offline framework installs
// (the image list's scan size and samples per line, the scan rate); without an image its limits
// stay as they are.
#pragma once
#include <cstdint>

#include "PC/params/parm.h"

// What the single-axis filter needs of the image it works on.
struct FilterImage {
    float scanSize = 0;        // nm
    std::int32_t samples = 0;  // samples per line
    float rate = 0;            // lines per millisecond (the scan rate in Hz / 1000); 0: unknown
};
// Fills the current image; false when there is none.
using FilterImageSource = bool (*)(FilterImage& image);
// Null: none (every image question answers false).
void SetFilterImageSource(FilterImageSource source);
FilterImageSource GetFilterImageSource();

class FilterSizeParm : public parm_float {
public:
    // The units choices of "units", and the stored unit each stands for.
    static constexpr int kDistance = 6;       // nm
    static constexpr int kSpatialFreq = 56;   // per nm
    static constexpr int kTime = 32;          // ms
    static constexpr int kTemporalFreq = 42;  // per ms (kHz)
    // The siblings the entry reads and sets.
    static constexpr std::int32_t kTagPixels = 0x10cb;
    static constexpr std::int32_t kTagDirection = 0x10cc;
    static constexpr std::int32_t kTagUnits = 0x10cd;

    explicit FilterSizeParm(pi_list* list);

    // 2: the value in display units, which it also makes the first units index (1000 nm and
    // more in um, 1000 ms and more in s, below 0.001 /nm in /um, 1000 kHz and more in MHz);
    // 5: um; 57: per um; anything else the stored value.
    float get_value(int selector) override;
    // Under "Distance" and "Time" a value below the minimum is taken in um or s when that fits
    // (x 1000), else refused; then stored with the limits applied, whatever units and clamp.
    void set_value(float value, int selector, int clamp) override;

    // The limits for a units choice (any other than the four is "Distance"), the maximum of
    // "#pixels", and the choice itself; the value is not changed.
    void SetUnitsLimits(int units);
    // Converts the value from the current choice into `units`, sets "#pixels" from it and the
    // limits; a choice other than the four keeps the value in nm and the limits as they were.
    void ConvertUnits(int units);

private:
    // The image quantities after the axis rule: H (points), P (points/ms), V (nm/ms), D
    // (points/nm).
    struct Scale {
        float h = 0;
        float p = 0;
        float v = 0;
        float d = 0;
    };
    bool ImageScale(Scale& s);
    void SetLimitsFor(int units, const Scale& s);
    parm_long* Sibling(std::int32_t tag);
    int UnitsChoice();
    void SetUnitsChoice(int units);
};

class NeighborhoodSizeParm : public parm_long {
public:
    explicit NeighborhoodSizeParm(pi_list* list);
    // n knob steps multiply the size by 2n (divide it by 2n when n is negative), within 2 to 64.
    void TempStep(std::int32_t steps) override;
    // The nearest power of two on the log scale (values below 2 count as 2), then stored.
    void set_value(std::int32_t value, int selector, int clamp) override;
};
