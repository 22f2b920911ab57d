// Selection, register routing, applying and sampling of inputs and outputs.
#include "PC/hardware/dadiio.h"

#include "System/servicetrace.h"

bool DadiIO::ModeHolds() { return DadiElt::ModeHolds(); }

void DadiIO::Select(bool on) { DadiElt::Select(on); }

bool DadiIO::Conflicts(DadiElt* e) { return DadiElt::Conflicts(e); }

void DadiIO::DPSelect(bool on) { DadiElt::DPSelect(on); }

std::int32_t DadiIO::SampleLSBint() {
    ServiceNoteOnce("DadiIO::SampleLSBint", "DadiIO::SampleLSBint: sampling is not built yet; the stored value is answered\n");
    return GetLSBint();
}

void DadiIO::ConnectRegs(bool) {}

void DadiIO::RestoreRegs(bool) {}

bool DadiIO::StepUp(Meas&) { return false; }

bool DadiIO::StepDown(Meas&) { return false; }

bool DadiIO::Quantize(Meas&) { return false; }

double DadiIO::MinValue() { return 0; }
