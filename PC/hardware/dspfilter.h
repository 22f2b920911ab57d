// The DSP operations that compute more than they send: the input-filter coefficients, the
// drive-frequency sweep and force-ramp set-ups, and the single-purpose commands of the
// potentiostat, the controller extender and the dual-port test.
#pragma once
#include <cstdint>
#include <vector>

// Adds the coefficient writes of filter k (0 or 1) to a sequence, from the sequence's filter
// frequency and sample-period sum (the current SamplePer0 + SamplePer1 when the sum is 0).
void DspUpdateFilter(int sequence, int k);
// The same with the frequency and sample-period sum given.
void DspUpdateFilterWith(int sequence, int k, std::int32_t frequency, std::int32_t samplePeriodSum);
// Makes DspSeqFinish add the coefficient writes whenever a filter frequency or the sample period
// changed in the sequence. The controller start-up calls it.
void DspInstallFilterUpdate();

// The coefficients of one filter, as written to the registers.
struct DspFilterCoefficients {
    std::uint32_t a1;
    std::int32_t a2, b0, b1, b2;
};
// False, with zero coefficients, when the frequency or the sample period is not positive.
bool DspFilterCoefficientsFor(double frequency, std::int32_t samplePeriod,
                              DspFilterCoefficients& out);

// floor(x) as an unsigned 32-bit integer, exact over 0..2^32.
std::uint32_t DspUnsignedFromReal(double x);

void DspSetupSweep(std::int32_t mode, std::int32_t b, std::int32_t c, std::int32_t d,
                   std::int32_t e, double f1, double f2, double f3, bool flag, double m);

struct DspRampSetup {
    std::int32_t rampStart, rampEnd, rampReg, rampCount, isFb, dataPixels, fixStart, auxReg,
        auxStart, auxSize, fixAuxStart, dataInterpsFor, dataInterpsRev, trigReg, trigTypeFor,
        trigThreshFor1, trigPolFor1, trigThreshFor2, trigPolFor2, trigTypeRev, trigThreshRev,
        trigPolRev, fbType, fbCount, fbValue, delayFor, delayRev;
};
// dataPixels must be at least 1.
void DspCmd11Setup(const DspRampSetup& s);

struct DspEcStepItem {
    std::int32_t exec, ref, work, wait, inc1, inc2;
};

void DspCmd2(std::int32_t a, std::int32_t v, std::int32_t direction);
void DspCmd6(double x1, double x2);
std::int16_t DspCmd15();
void DspSetEcStmMux(std::int32_t mux, std::int32_t workReg, std::int32_t refReg);
void DspSetEcAfmMux(std::int32_t mux, std::int32_t workReg, std::int32_t refReg);
void DspLoadEcProgram(std::int32_t a, const std::vector<DspEcStepItem>& items);
void DspCmd21(std::int32_t a, std::int32_t b);
void DspSendExtenderBytes(const std::vector<std::uint8_t>& bytes);
void DspSetExtenderBus(std::int32_t bus);
void DspCmd30(std::int32_t a1, std::int32_t a2, std::int32_t a3, std::int32_t a4);
void DspCmd42(std::int32_t a, double x, double t, double y, double z);
void DspCmd44(std::int32_t a, double p, double q, double r, double s, double t);
void DspDualPortTest();
void DspCmd14();
void DspCmd40(std::int32_t b, const std::vector<std::int16_t>& values);
void DspCmd41(int reg, std::int32_t b, std::int32_t c, std::int32_t d);
void DspCmd43(double seconds);
