// Tunnelling spectroscopy on a force image list: the graph function that chooses what a
// current curve is plotted as (the current, three derivatives, or its logarithm), one display
// range per function, and the arithmetic that turns recorded 16-bit samples into 16-bit display
// values of the chosen function.
//
// The current ranges ("i", "di/dv") convert through the current factor: the first data list's
// Z scale at the hard level over its data level, times its sensitivity link (a current per
// volt); a plain 1 without a link.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "PC/params/parm.h"

// "Graph function": "i", "dli/dlv", "dli/dv", "di/dv", "log(i)". On a bias ramp every function
// but "log(i)" is offered, on any other ramp only "i" and "log(i)".
class GraphFunctionParm : public parm_select {
public:
    explicit GraphFunctionParm(pi_list* list);
    void set_value(std::int32_t index) override;
    // One index at a time in the count's direction, passing over the functions the ramp does
    // not offer.
    void TempStep(std::int32_t steps) override;
    bool Offered(std::int32_t index);
};

// "STS I range": stored in nA of the data; shown in nA, or pA below 0.1 nA.
class StsIRangeParm : public parm_float {
public:
    explicit StsIRangeParm(pi_list* list) : parm_float(list) {}
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
};

// "STS DLI/DLV range" (a plain number; kind 4 per volt of the ramp) and "STS DLI/DV range"
// (per volt).
class StsDliRangeParm : public parm_float {
public:
    StsDliRangeParm(pi_list* list, int units, bool perRampVolt)
        : parm_float(list), units_(units), perRamp_(perRampVolt) {}
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;

private:
    int units_;
    bool perRamp_;
};

class StsDliDlvRangeParm : public StsDliRangeParm {
public:
    explicit StsDliDlvRangeParm(pi_list* list) : StsDliRangeParm(list, 46, true) {}
};

class StsDliDvRangeParm : public StsDliRangeParm {
public:
    explicit StsDliDvRangeParm(pi_list* list) : StsDliRangeParm(list, 45, false) {}
};

// "STS DI/DV range": nA/V through the current factor.
class StsDiDvRangeParm : public parm_float {
public:
    explicit StsDiDvRangeParm(pi_list* list) : parm_float(list) {}
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
};

// "STS Log(i) range": a plain number shown as "log".
class StsLogIRangeParm : public parm_float {
public:
    explicit StsLogIRangeParm(pi_list* list) : parm_float(list) {}
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
};

// The curve arithmetic, apart from the lists so that it can be checked on plain arrays.
namespace sts {

enum Function : std::int32_t { kI = 0, kDliDlv = 1, kDliDv = 2, kDiDv = 3, kLogI = 4 };

struct CurveSettings {
    std::int32_t function = kI;
    std::int32_t smoothing = 0;  // passes, 0 to 3
    bool acCoupling = false;
    bool zSweep = false;  // the ramp drives Z: the current is taken by its magnitude
    std::int32_t dcOffset = 0;
};

// The low 16 bits of a real's integer part; 0 for what is not a number.
std::int16_t Truncate16(double value);
// One smoothing pass in place (1 2 1 inside, the two ends with their neighbour).
void Smooth(std::span<std::int32_t> x);
// The derivatives and the logarithm of a curve into out (the same length), answering the
// truncated mean of the outputs. The last two outputs repeat the curve's last sample where the
// means would reach past it; a zero current or the logarithm of zero gives 0.
std::int32_t LogConductance(std::span<const std::int32_t> x, std::span<std::int32_t> out,
                            double gain);
std::int32_t NormalisedDerivative(std::span<const std::int32_t> x, std::span<std::int32_t> out,
                                  double gain);
std::int32_t PlainDerivative(std::span<const std::int32_t> x, std::span<std::int32_t> out,
                             double gain);
std::int32_t Logarithm(std::span<const std::int32_t> x, std::span<std::int32_t> out, double gain);
// (x - offset) x gain, held within the bounds, + 0.5 truncated.
std::int16_t DisplayValue(double x, double offset, double gain, std::int16_t lower,
                          std::int16_t upper);
// The conversion after the AFM-mode test: the gain is 16.16 fixed point. An unknown function
// leaves the destination alone.
void ConvertSamples(const CurveSettings& settings, std::span<std::int16_t> destination,
                    std::span<const std::int16_t> source, std::int32_t gain, std::int16_t lower,
                    std::int16_t upper);

}  // namespace sts
