// Inputs, outputs, offsets and multipliers of the signal configuration (kinds 6..9).
//
// An element knows its DSP register, how raw register values convert to physical values and
// back, which multiplexer settings route the signal to its register, and which shared virtual
// channel it borrows while selected. Three scales meet here: the raw value (as the register
// holds it), the LSB value (raw times the polarity LSBFactor) and the physical value (a Meas in
// the range's units).
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "PC/hardware/dadielt.h"
#include "PC/params/meas.h"

class DadiSoftSens;
class ParmValue;

class DadiIO : public DadiElt {
public:
    DadiIO();
    DadiIO(const DadiIO& other);
    ~DadiIO() override;

    void Dump(std::string& text) override;
    DadiElt* Clone() override;
    bool ParseItem(int item, const char* value) override;
    void Resolve() override;
    void Bind() override;
    void ApplyNow() override;
    // Selection, routing, applying and sampling (dadiiosel.cpp).
    bool ModeHolds() override;
    void Select(bool on) override;
    bool Conflicts(DadiElt* e) override;
    void DPSelect(bool on) override;
    virtual std::int32_t SampleLSBint();
    virtual void ConnectRegs(bool inSequence);
    virtual void RestoreRegs(bool inSequence);
    // Discrete settings (the stepped attenuator): false and m unchanged for a plain element.
    virtual bool StepUp(Meas& m);
    virtual bool StepDown(Meas& m);
    virtual bool Quantize(Meas& m);
    // The lowest value, in the range's units.
    virtual double MinValue();
    // The register of the virtual channels' summing multiplexer this element sets (0 when
    // none): extender multiplexer 4 + k for virtual channel k.
    virtual int FindVirtualSumMux();
    // SampleLSBint as a double; then converted to a physical value; then scaled by SensParmMeas.
    double SampleLSB();
    Meas SampleMeas();
    Meas SampleScaled();

    // +1 or -1: the polarity of the LSB value against the raw value (signed registers: the
    // sign of the range times the sign of the soft sensitivity; unsigned: +1).
    virtual int LSBFactor();
    // Physical value <-> LSB value, through the sensitivity and the full scale.
    virtual double MeasToLSB(const Meas& m);
    virtual Meas LSBToMeas(double lsb);
    // 2 to the bit count.
    virtual double FullScale();
    // |multiplier value| when an active multiplier exists, else |range|.
    Meas GetSens();
    double GetLSB() { return LSBFactor() * raw_; }
    Meas GetMeas() { return LSBToMeas(GetLSB()); }
    // GetMeas times SensParmMeas.
    Meas GetScaledMeas();
    // The offset / multiplier element exists and has its mode in force.
    bool OffsetActive();
    bool MultiplierActive();

    // ---- setting values (written to the register directly, outside any sequence)
    // LSB = MeasToLSB rounded to the nearest whole number, then SetLSB.
    void Set(const Meas& m);
    // A value in the range's units.
    void SetValue(double value);
    // Stores polarity x lsb and writes it (wide write).
    void SetLSB(double lsb);
    // Stores polarity x n and writes it (integer write).
    void SetLSBint(std::int32_t n);
    // The bound parameter's value (scale 1) when one is bound, else GetMeas.
    Meas GetCurrent();
    // The bound parameter's value in scale 2 (metric), else GetScaledMeas.
    Meas GetCurrentScaled();
    // MeasToLSB of GetCurrent.
    double CurrentValue();
    // Sets the bound parameter (scale 1) to GetMeas.
    void UpdateParm();

    // ---- ramps (lsb and rate in LSB; value forms in the range's units)
    // Stores polarity x target and ramps the register to it at the rate.
    void RampLSB(double target, double rate);
    // RampLSB bracketed by DspSync before and DspCmd13 + DspCmd22 after.
    void RampValue(double target, double rate);
    // As RampValue with DspHaltScan between DspSync and the ramp.
    void RampLSBHalted(double target, double rate);
    void Ramp(double value, double rate);
    void RampSynced(double value, double rate);
    void RampHalted(double value, double rate);

    // ---- registers
    int DspReg() const { return register_; }
    // The dual-port channel times 2048; 0 for a channel outside 0..2.
    int DPBufferOffset() const;
    // In sequence: appended to sequence 769; else written directly (one-shot sequence, or the
    // wide write for the double form).
    static void WriteReg(int reg, std::int32_t value, bool inSequence);
    static void WriteRegWide(int reg, double value, bool inSequence);
    // Aborts unless both extender-mux tables exist.
    void AssertTndExtMux();
    // The register part from a source: ClearRegs, then DSPreg (when the source has it), bits
    // and sign, In1Mux and the extender muxes (when the source has them).
    void CopyRegs(DadiIO* source);
    // Forgets the register part: register 0, In1Mux -1, no extender muxes (item bits cleared).
    void ClearRegs();
    void SetVirtualSum(std::int16_t value) { virtualSum_ = value; }

    // ---- sensitivity and parameters
    bool HasSoftSens() const { return sens_ != nullptr; }
    // The soft sensitivity element's value (unitless 1 without one).
    Meas SoftSensMeas();
    // The soft sensitivity element's update (applies it).
    void SoftSensUpdate();
    // The parameter bound to the element (null when none).
    using DadiElt::SetParm;
    void SetParm(ParmValue* p);
    ParmValue* BoundParm() const { return parm_; }
    // The soft sensitivity element's parameter (null without a soft sensitivity element).
    void SetSensParm(ParmValue* p);
    ParmValue* SensParm() const;
    // The SensParm value in scale 1, or a unitless 1 when there is none.
    Meas SensParmMeas();
    // GetSens times |SensParmMeas|.
    Meas GetSensRange();
    // Unitless GetSens / FullScale.
    Meas SensPerLSB();
    // Physical units per LSB: the active multiplier's current value, or GetSens, over FullScale
    // in "LSB".
    Meas LSBSens();
    // The active multiplier's GetSens, or |range|, as a number, over FullScale.
    double LSBSize();
    // SensParmMeas times LSBSens.
    Meas ParmPhysical();
    // 1 without an active multiplier; else |multiplier's GetCurrent| / range.
    double MultiplierRatio();
    // Sensitivity (as a number) times DefaultValue.
    double DefaultPhysical();
    // 1 for a Bitfield; else sensitivity times LinearIncrement.
    double LinearStep();
    // 0 for a Bitfield; else LogIncrement.
    double LogStep();
    // The highest value, in the range's units.
    double HalfRange();
    // Only when the description has the item.
    void SetMinimum(double value);
    void SetMaximum(double value);
    bool IsFreqEntry() const;
    bool IsAmplEntry() const;
    bool IsBitfield() const;

    // The raw value, as a double and truncated toward zero, on this element and every element
    // up its Connect chain.
    void StoreRaw(double raw);
    void StoreRawInt(std::int32_t raw);
    double Raw() const { return raw_; }
    std::int32_t RawInt() const { return rawInt_; }

    int Register() const { return register_; }
    int Bits() const { return bits_; }
    bool IsSigned() const { return signed_ != 0; }
    int RegisterSpace() const { return space_; }
    const Meas& Range() const { return range_; }
    double DefaultValue() const { return defaultValue_; }
    double MinimumValue() const { return minimumValue_; }
    double MaximumValue() const { return maximumValue_; }
    DadiSoftSens* SoftSens() const { return sens_; }
    void SetSoftSens(DadiSoftSens* sens) { sens_ = sens; }
    // The offset / multiplier element when it is active (OffsetActive / MultiplierActive), else
    // null; the Link forms answer the element whether active or not.
    DadiIO* OffsetElt() { return OffsetActive() ? offset_ : nullptr; }
    DadiIO* MultiplierElt() { return MultiplierActive() ? multiplier_ : nullptr; }
    DadiIO* OffsetLink() const { return offset_; }
    DadiIO* MultiplierLink() const { return multiplier_; }
    int DualPortChannel() const { return dpChannel_; }
    void SetDualPortChannel(int channel) { dpChannel_ = channel; }
    DadiIO* VirtualChannel() const { return virtualChannel_; }
    void SetVirtualChannel(DadiIO* io) { virtualChannel_ = io; }
    const char* VirtualName() const { return hasVirtual_ ? virtualName_.c_str() : nullptr; }
    int VirtualReg() const { return virtualReg_; }
    int VirtualSum() const { return virtualSum_; }
    int GetLSBint() { return rawInt_ * LSBFactor(); }
    int In1Mux() const { return in1Mux_; }
    // The extender-mux settings (16 entries, -1 = not set); null when none were given.
    const std::array<std::int16_t, 16>* ExtMuxTable() const { return extMux_.get(); }
    const char* UnitsText() const { return unitsText_.c_str(); }
    double LinearIncrement() const { return linearIncrement_; }
    double LogIncrement() const { return logIncrement_; }
    // The description items that inherit from a Connect target (Resolve).
    void InheritFrom(DadiIO* source);

protected:
    using MuxTable = std::array<std::int16_t, 16>;
    // Both extender-mux tables, all -1, when missing.
    void EnsureExtMux();
    bool ParseDSPreg(const char* value);
    void ParseTndExtMux(const char* value);
    void ParseVirtual(const char* value);

    DadiSoftSens* sens_ = nullptr;
    ParmValue* parm_ = nullptr;
    DadiIO* offset_ = nullptr;
    DadiIO* multiplier_ = nullptr;
    DadiIO* virtualChannel_ = nullptr;
    std::string virtualName_;
    bool hasVirtual_ = false;
    int virtualReg_ = -1;
    int register_ = 0;
    int bits_ = 0;
    int signed_ = 0;
    int space_ = 0;
    int dpChannel_ = -1;
    int virtualSum_ = -1;
    int in1Mux_ = -1;
    int savedIn1Mux_ = -1;
    int savedDPSelector_ = -1;
    int savedRegister_ = 0;
    int savedVirtualSumMux_ = -1;
    std::unique_ptr<MuxTable> extMux_;
    std::unique_ptr<MuxTable> savedExtMux_;
    double linearIncrement_ = 0;
    double logIncrement_ = 0.1;
    Meas range_{1.0};
    std::string unitsText_;
    double raw_ = 0;
    std::int32_t rawInt_ = 0;
    double defaultValue_ = 0;
    double minimumValue_ = 0;
    double maximumValue_ = 0;
};
