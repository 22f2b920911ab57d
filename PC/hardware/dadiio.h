// Inputs, outputs, offsets and multipliers of the signal configuration (kinds 6..9).
//
// For now the element reads the items that loading needs (the register, range or gain, value
// limits and defaults, and the names of its offset, multiplier and sensitivity elements) and
// keeps the raw value; it writes nothing to the controller yet.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "PC/hardware/dadielt.h"
#include "PC/params/meas.h"

class DadiSoftSens;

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
    // The offset / multiplier element has its mode in force.
    bool OffsetActive();
    bool MultiplierActive();

    // The raw value, as a double and truncated toward zero, on this element and every element
    // up its Connect chain.
    void StoreRaw(double raw);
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
    DadiIO* OffsetElt() const { return offset_; }
    DadiIO* MultiplierElt() const { return multiplier_; }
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
