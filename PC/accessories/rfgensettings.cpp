#include "PC/accessories/rfgensettings.h"

#include <string>

#include "PC/accessories/rfgen.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/scanlist.h"
#include "System/debug.h"
#include "System/processman.h"

namespace {

// True while a fiber talks to the generator: one for frequency/power/output, one for AM.
bool setBusy = false;
bool amBusy = false;

// Holds a busy flag for one application; a fiber that finds it held yields until it is free.
class BusyHold {
public:
    explicit BusyHold(bool& flag) : flag_(flag) {
        while (flag_) Yield();
        flag_ = true;
    }
    ~BusyHold() { flag_ = false; }
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;

private:
    bool& flag_;
};

void LogRefusal(RFGeneratorMgr& generator, const char* format) {
    std::string error;
    generator.QueryError(error);
    Debug(format, error.c_str());
}

}  // namespace

void ApplyHFGenerator() {
    RFGeneratorMgr* generator = GetRFGeneratorMgr();
    if (generator == nullptr || Pscan == nullptr) return;
    BusyHold hold(setBusy);
    const float frequency = Pscan->hf_freq()->StoredValue();
    const float power = Pscan->hf_power()->StoredValue();
    const int rf = Pscan->hf_rf()->get_value();
    if (!generator->SetFrequency(frequency)) LogRefusal(*generator, "\nHP SetFreq error: %s");
    if (!generator->SetPowerLevel(power)) LogRefusal(*generator, "\nHP SetAmpl error: %s");
    if (!generator->SetOutput(rf)) LogRefusal(*generator, "\nHP SetRF error: %s");
}

void HFAmChanged() {
    RFGeneratorMgr* generator = GetRFGeneratorMgr();
    if (generator == nullptr || Pscan == nullptr) return;
    BusyHold hold(amBusy);
    generator->SetModulation(Pscan->hf_am()->get_value() == 1);
}
