// Soft sensitivities (kind 11) and feedback elements (kind 10) of the signal configuration.
#pragma once
#include <cstdint>
#include <string>

#include "PC/hardware/dadimode.h"
#include "PC/params/meas.h"

class ParmValue;

class DadiSoftSens : public DadiElt {
public:
    DadiSoftSens() = default;
    DadiSoftSens(const DadiSoftSens& other);
    ~DadiSoftSens() override;

    void Dump(std::string& text) override;
    DadiElt* Clone() override;
    bool ParseItem(int item, const char* value) override;
    void Resolve() override;
    void ApplyNow() override;

    Meas Value() const { return gain_; }
    const Units& GetUnits() const { return gain_.GetUnits(); }
    int Sign() const { return gain_.Value() >= 0 ? 1 : -1; }
    ParmValue* Parm() const { return parm_; }
    void SetParm(ParmValue* p) { parm_ = p; }

protected:
    ParmValue* parm_ = nullptr;
    Meas gain_{1.0};
    std::string unitsText_;
};

DadiElt* DadiNewSoftSens(const char* name, int kind, int soft, int modifier);

class DadiSPMFeedback : public DadiMode {
public:
    DadiSPMFeedback();
    DadiSPMFeedback(const DadiSPMFeedback& other) = default;
    ~DadiSPMFeedback() override;

    void Select(bool on) override;
    void Dump(std::string& text) override;
    DadiElt* Clone() override;
    bool ParseItem(int item, const char* value) override;
    void Resolve() override;
    void Bind() override;
    void Apply() override;
    void ApplyNow() override;

    DadiElt* Input() const { return input_; }
    DadiElt* Output() const { return output_; }
    DadiElt* Setpoint() const { return setpoint_; }
    DadiElt* Accum() const { return accum_; }
    DadiElt* Igain() const { return igain_; }
    DadiElt* Pgain() const { return pgain_; }
    DadiElt* Sgain() const { return sgain_; }
    int Lut() const { return lut_; }

    // Writes register 1032 directly with n (or x, as a double-valued register) times the output
    // element's LSB factor; nothing without an output element.
    void SetOutputLSBint(std::int32_t n);
    void SetOutputLSB(double x);

protected:
    int lut_ = 0;
    DadiElt* input_ = nullptr;
    DadiElt* output_ = nullptr;
    DadiElt* setpoint_ = nullptr;
    DadiElt* accum_ = nullptr;
    DadiElt* igain_ = nullptr;
    DadiElt* pgain_ = nullptr;
    DadiElt* sgain_ = nullptr;
};

DadiElt* DadiNewSPMFeedback(const char* name, int kind, int soft, int modifier);
