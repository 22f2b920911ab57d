// The variants of the input and output element that particular signals need: attenuators,
// mutually exclusive inputs, switched signals, the feedback gains and the meter inputs.
#pragma once
#include <cstdint>

#include "PC/hardware/dadiio.h"

// The factory for kinds 6..9: the class by soft id, or by the attenuation modifier.
DadiElt* DadiIoFactory(const char* name, int kind, int soft, int modifier);

// An 8x input attenuator that is either in or out: LSB 0 (out, reads 1/8 of the sensitivity)
// or -24576 (in, reads the full sensitivity).
class DadiIoAtten8x : public DadiIO {
public:
    DadiIoAtten8x() = default;
    DadiIoAtten8x(const DadiIoAtten8x& other) = default;
    ~DadiIoAtten8x() override = default;
    DadiElt* Clone() override;

    double MeasToLSB(const Meas& m) override;
    Meas LSBToMeas(double lsb) override;
    double FullScale() override { return 1.0; }
    double MinValue() override { return HalfRange(); }
};

// A stepped attenuator driven by a 12-bit multiplying DAC: seven factors from 1 to 0.01.
class DadiIoAttenDecade : public DadiIO {
public:
    struct Row {
        double factor;
        int code;
    };
    // The seven settings, ended by a row of zeros.
    static const Row kTable[8];
    static constexpr int kRows = 7;

    DadiIoAttenDecade() = default;
    DadiIoAttenDecade(const DadiIoAttenDecade& other) = default;
    ~DadiIoAttenDecade() override = default;
    DadiElt* Clone() override;

    bool StepUp(Meas& m) override;
    bool StepDown(Meas& m) override;
    bool Quantize(Meas& m) override;
    double MeasToLSB(const Meas& m) override;
    Meas LSBToMeas(double lsb) override;

    // The row nearest to a ratio of the sensitivity (ties go to the lower factor).
    static int NearestRow(double ratio);
    // The row a DAC code stands for.
    static int RowOfCode(double lsb);

private:
    double Ratio(const Meas& m);
};

// The lateral input and the fast-deflection input share the path to input 1A of the fast-scan
// accessory: each holds only while the other is not in use in the selected groups.
class DadiIoLateral : public DadiIO {
public:
    DadiIoLateral() = default;
    DadiIoLateral(const DadiIoLateral& other) = default;
    ~DadiIoLateral() override = default;
    DadiElt* Clone() override;

    bool ModeHolds() override;
    void ApplyNow() override;
};

class DadiIoFastDeflection : public DadiIO {
public:
    DadiIoFastDeflection() = default;
    DadiIoFastDeflection(const DadiIoFastDeflection& other) = default;
    ~DadiIoFastDeflection() override = default;
    DadiElt* Clone() override;

    bool ModeHolds() override;
    void ApplyNow() override;
};

// An input whose polarity follows the drive attenuator on torsion-resonance microscopes.
class DadiIoTRAnalog3 : public DadiIO {
public:
    DadiIoTRAnalog3() = default;
    DadiIoTRAnalog3(const DadiIoTRAnalog3& other) = default;
    ~DadiIoTRAnalog3() override = default;
    DadiElt* Clone() override;

    int LSBFactor() override;
};

// A signal routed by switch bits 0..4 of register 516. The element remembers the state of the
// bits it changes and puts them back when its registers are restored.
class DadiIoSwitched : public DadiIO {
public:
    static constexpr int kSwitchRegister = 516;

    DadiIoSwitched() = default;
    DadiIoSwitched(const DadiIoSwitched& other) = default;
    ~DadiIoSwitched() override = default;
    DadiElt* Clone() override;

    void ApplyNow() override;
    void ConnectRegs(bool inSequence) override;
    void RestoreRegs(bool inSequence) override;

    // Sets bit b (0..4; others do nothing) of register 516 to on, writing only when it differs.
    static void SetSwitchBit(int bit, bool on);
    static bool SwitchBit(int bit);

    int SwitchBitA() const { return switchBitA_; }
    int SwitchBitB() const { return switchBitB_; }

private:
    // Records the bits the "on" setting changes and their present states (once: a record
    // already held keeps the states from before the first change).
    void SaveSwitchBits();
    // Puts the recorded bits back and forgets them.
    void RestoreSwitchBits();
    // The switch settings of this signal.
    void SetSwitchOn();

    std::int32_t switchBitA_ = -1;
    std::uint8_t savedA_ = 0;
    std::int32_t switchBitB_ = -1;
    std::uint8_t savedB_ = 0;
};

// The feedback loop's integral and proportional gains: their polarity and scale follow the
// loop's input and output, which the feedback element links when it is selected.
class DadiIoFbGain : public DadiIO {
public:
    DadiIoFbGain() = default;
    DadiIoFbGain(const DadiIoFbGain& other) = default;
    ~DadiIoFbGain() override = default;
    DadiElt* Clone() override;

    int LSBFactor() override;
    double MeasToLSB(const Meas& m) override;
    Meas LSBToMeas(double lsb) override;

    void SetLinks(DadiIO* input, DadiIO* output) {
        linkedInput_ = input;
        linkedOutput_ = output;
    }
    DadiIO* LinkedInput() const { return linkedInput_; }
    DadiIO* LinkedOutput() const { return linkedOutput_; }
    // The scale: the input's multiplier ratio over the output's.
    double GainScale();

private:
    DadiIO* linkedInput_ = nullptr;
    DadiIO* linkedOutput_ = nullptr;
};

// The meter inputs: with flag OstSelAFM they hold AFMMode selected while they are selected
// and while they are sampled.
class DadiIoMeter : public DadiIO {
public:
    DadiIoMeter() = default;
    DadiIoMeter(const DadiIoMeter& other) = default;
    ~DadiIoMeter() override = default;
    DadiElt* Clone() override;

    void Select(bool on) override;
    std::int32_t SampleLSBint() override;
};
