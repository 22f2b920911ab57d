// The soft-sensitivity element (the feedback element is in dadifeedback.cpp).
#include "PC/hardware/dadisens.h"

#include "PC/hardware/dadilang.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/dynparm.h"

DadiSoftSens::DadiSoftSens(const DadiSoftSens& other)
    : DadiElt(other), parm_(other.parm_), gain_(other.gain_), unitsText_(other.unitsText_) {}

DadiSoftSens::~DadiSoftSens() = default;

DadiElt* DadiSoftSens::Clone() { return dadi_mgr.Adopt(std::make_unique<DadiSoftSens>(*this)); }

bool DadiSoftSens::ParseItem(int item, const char* value) {
    if (DadiElt::ParseItem(item, value)) return true;
    if (item != itemGain) DadiError("Bad format, sens. item: %s", DadiKeywordName(item));
    gain_ = Meas(value != nullptr ? value : "");
    // Kept for the dump, which would otherwise show the value without its units.
    unitsText_ = gain_.Format("%U");
    return true;
}

void DadiSoftSens::Resolve() { DadiElt::Resolve(); }

void DadiSoftSens::ApplyNow() {
    // The inputs read the gain when they convert; nothing goes to the controller.
    if (parm_ != nullptr && ModeHolds()) parm_->Get(gain_, 1);
}

void DadiSoftSens::Dump(std::string& text) {
    DadiElt::Dump(text);
    if (HasParm(itemGain)) {
        DadiDumpLabel(text, "Gain");
        DadiAppendf(text, "%g %s\n", gain_.Value(), unitsText_.c_str());
    }
}

DadiElt* DadiNewSoftSens(const char* /*name*/, int /*kind*/, int /*soft*/, int modifier) {
    if (modifier != 0) DadiError("unknown modifier");
    return dadi_mgr.Adopt(std::make_unique<DadiSoftSens>());
}
