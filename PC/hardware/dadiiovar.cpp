#include "PC/hardware/dadiiovar.h"

#include <cmath>
#include <memory>

#include "PC/accessories/celerix.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadilang.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dspcmd.h"
#include "PC/params/equipplist.h"
#include "PC/params/parm.h"

namespace {

bool IsGen4() { return Pequip != nullptr && Pequip->IsControllerGen4(); }

bool Selected(DadiElt* e) { return e != nullptr && e->IsSelected(); }

bool SoftSelected(int soft) { return Selected(DadiGetElt(soft)); }

// Whether the partner input (lateral or fast deflection) leaves the shared path free in the
// selected groups.
bool PartnerFree(int partner) {
    for (int id :
         {softSweepMainGroup, softSweepInterGroup, softForceMainGroup, softForceInterGroup}) {
        DadiGroup* g = DadiRequiredGroup(id);
        if (g != nullptr && g->IsSelected() && !Selected(g->Elt(partner))) return true;
    }
    DadiGroup* main = DadiRequiredGroup(softImageMainGroup);
    DadiGroup* inter = DadiRequiredGroup(softImageInterGroup);
    if (!Selected(main) && !Selected(inter)) return false;
    if (main != nullptr && Selected(main->Elt(partner))) return false;
    return !(inter != nullptr && Selected(inter->Elt(partner)));
}

// Two auto-selected partners would ask each other without end; the inner question skips the
// walk.
bool inPartnerWalk = false;

bool PartnerWalk(int partner) {
    if (inPartnerWalk) return true;
    inPartnerWalk = true;
    struct Leave {
        ~Leave() { inPartnerWalk = false; }
    } leave;
    return PartnerFree(partner);
}

// The input 1A routing is the accessory's business only while the tip is not withdrawn and
// the accessory is in use.
CelerixMgr* RoutingCelerix(DadiElt* e) {
    if (SoftSelected(softWithdrawnMode)) return nullptr;
    if (CCelerixMgr == nullptr || !CCelerixMgr->IsActive() || !e->IsSelected()) return nullptr;
    return CCelerixMgr;
}

// The switch settings of one switched signal: up to two bits, in the order they are set.
struct SwitchAction {
    int bit;
    bool on;
};
struct SwitchSetting {
    SwitchAction first;
    SwitchAction second;  // bit -1: none
};

SwitchSetting SettingFor(int soft) {
    switch (soft) {
    case softCellCurrent:
    case softInput3Switched:
    case softAnalog0NotSwitchedToADC4: return {{2, true}, {0, true}};
    case softCellPotential:
    case softInput2Switched:
    case softAnalog0NotSwitchedToADC3: return {{3, true}, {4, true}};
    case softVDAC1Switched: return {{1, false}, {-1, false}};
    case softVDAC2Switched:
    case softAnalog0SwitchedToADC3:
    case softAnalog2SwitchedToADC3: return {{4, false}, {-1, false}};
    case softVDAC3Switched:
    case softAnalog0SwitchedToADC4:
    case softAnalog2SwitchedToADC4: return {{0, false}, {-1, false}};
    case softInput1Switched: return {{1, true}, {-1, false}};
    case softXsensSwitched: return {{2, false}, {0, true}};
    case softYsensSwitched: return {{3, false}, {4, true}};
    default: return {{-1, false}, {-1, false}};
    }
}

template <class T>
DadiElt* Make() {
    return dadi_mgr.Adopt(std::make_unique<T>());
}

template <class T>
DadiElt* CloneOf(const T& e) {
    return dadi_mgr.Adopt(std::make_unique<T>(e));
}

}  // namespace

// ------------------------------------------------------------------------------- factory

DadiElt* DadiIoFactory(const char* /*name*/, int /*kind*/, int soft, int modifier) {
    if (modifier != 0 && modifier != modInAtten8x && modifier != modInAttenDecade)
        DadiError("unknown modifier");
    switch (soft) {
    case softFastDeflection: return Make<DadiIoFastDeflection>();
    case softCellCurrent:
    case softCellPotential: return IsGen4() ? Make<DadiIoSwitched>() : Make<DadiIO>();
    case softLateral: return Make<DadiIoLateral>();
    case softSPMFbIgain:
    case softSPMFbPgain: return Make<DadiIoFbGain>();
    case softMeterVert:
    case softMeterHorz:
    case softMeterAmpl:
    case softMeterSum: return Make<DadiIoMeter>();
    case softTRAnalog3: return Make<DadiIoTRAnalog3>();
    default: break;
    }
    if (soft >= softVDAC1Switched && soft <= softAnalog0NotSwitchedToADC4)
        return Make<DadiIoSwitched>();
    if (modifier == modInAtten8x) return Make<DadiIoAtten8x>();
    if (modifier == modInAttenDecade) return Make<DadiIoAttenDecade>();
    return Make<DadiIO>();
}

// --------------------------------------------------------------------------- attenuators

DadiElt* DadiIoAtten8x::Clone() { return CloneOf(*this); }

double DadiIoAtten8x::MeasToLSB(const Meas& m) {
    const Meas sens = GetSens();
    const bool below = sens.Value() == 0 ? m.Value() < 0 : (m / sens).Value() < 0.5;
    return below ? 0 : -24576;
}

Meas DadiIoAtten8x::LSBToMeas(double lsb) {
    const Meas sens = GetSens();
    return (lsb < -12288 || lsb > 12288) ? sens * 1.0 : sens * 0.125;
}

const DadiIoAttenDecade::Row DadiIoAttenDecade::kTable[8] = {
    {1.0, 4095}, {0.5, 2048},  {0.25, 1024}, {0.1, 409},
    {0.05, 205}, {0.025, 102}, {0.01, 41},   {0, 0},
};

DadiElt* DadiIoAttenDecade::Clone() { return CloneOf(*this); }

int DadiIoAttenDecade::NearestRow(double ratio) {
    for (int i = 0; i < kRows; ++i)
        if (kTable[i + 1].code == 0 || (kTable[i].factor + kTable[i + 1].factor) / 2 < ratio)
            return i;
    return kRows - 1;
}

int DadiIoAttenDecade::RowOfCode(double lsb) {
    const double n = std::floor(lsb + 0.5);
    for (int i = 0; i < kRows; ++i)
        if (kTable[i + 1].code == 0 || (kTable[i].code + kTable[i + 1].code) / 2 < n) return i;
    return kRows - 1;
}

double DadiIoAttenDecade::Ratio(const Meas& m) {
    const Meas sens = GetSens();
    // Without a sensitivity every value is the smallest setting.
    return sens.Value() == 0 ? 0 : (m / sens).Value();
}

double DadiIoAttenDecade::MeasToLSB(const Meas& m) { return kTable[NearestRow(Ratio(m))].code; }

Meas DadiIoAttenDecade::LSBToMeas(double lsb) { return GetSens() * kTable[RowOfCode(lsb)].factor; }

bool DadiIoAttenDecade::StepUp(Meas& m) {
    const int row = NearestRow(Ratio(m));
    m = GetSens() * kTable[row > 0 ? row - 1 : 0].factor;
    return true;
}

bool DadiIoAttenDecade::StepDown(Meas& m) {
    const int row = NearestRow(Ratio(m));
    m = GetSens() * kTable[row < kRows - 1 ? row + 1 : kRows - 1].factor;
    return true;
}

bool DadiIoAttenDecade::Quantize(Meas& m) {
    m = LSBToMeas(std::floor(MeasToLSB(m) + 0.5));
    return true;
}

// ----------------------------------------------------------- lateral and fast deflection

DadiElt* DadiIoLateral::Clone() { return CloneOf(*this); }

bool DadiIoLateral::ModeHolds() {
    if (!DadiIO::ModeHolds()) return false;
    if (!IsGen4() || !SoftSelected(softActiveTipMode)) return true;
    return PartnerWalk(softFastDeflection);
}

void DadiIoLateral::ApplyNow() {
    DadiIO::ApplyNow();
    if (CelerixMgr* c = RoutingCelerix(this); c != nullptr && !c->IsNormalIN1A())
        c->SetNormalIN1A();
}

DadiElt* DadiIoFastDeflection::Clone() { return CloneOf(*this); }

bool DadiIoFastDeflection::ModeHolds() {
    if (!DadiIO::ModeHolds()) return false;
    return PartnerWalk(softLateral);
}

void DadiIoFastDeflection::ApplyNow() {
    DadiIO::ApplyNow();
    if (CelerixMgr* c = RoutingCelerix(this); c != nullptr && !c->IsFastErrorOnIN1A())
        c->SetFastErrorOnIN1A();
}

// ------------------------------------------------------------------------------ TRAnalog3

DadiElt* DadiIoTRAnalog3::Clone() { return CloneOf(*this); }

int DadiIoTRAnalog3::LSBFactor() {
    const int polarity = DadiIO::LSBFactor();
    if (Pequip == nullptr || !Pequip->IsPolymountTorsion()) return polarity;
    DadiGroup* owner = OwnerGroup();
    if (owner == nullptr) return polarity;
    DadiElt* list = owner->Elt(softDriveAttenState);
    if (list == nullptr) return polarity;
    auto* selector = dynamic_cast<DadiSelector*>(list->Parm());
    if (selector == nullptr) return polarity;
    DadiElt* chosen = owner->Elt(selector->SelectedSerial());
    return chosen != nullptr && chosen->Soft() == softDriveAttenOn ? -polarity : polarity;
}

// ------------------------------------------------------------------------------- switched

DadiElt* DadiIoSwitched::Clone() { return CloneOf(*this); }

bool DadiIoSwitched::SwitchBit(int bit) {
    if (bit < 0 || bit > 4) return false;
    return ((DspReadRegister(kSwitchRegister) >> bit) & 1) != 0;
}

void DadiIoSwitched::SetSwitchBit(int bit, bool on) {
    if (bit < 0 || bit > 4) return;
    const bool now = ((DspReadRegister(kSwitchRegister) >> bit) & 1) != 0;
    if (now != on) DspSetRegisterMasked(kSwitchRegister, on ? 0xFFFF : 0, 1 << bit);
    DspReadRegister(kSwitchRegister);
}

void DadiIoSwitched::SaveSwitchBits() {
    if (switchBitA_ != -1 || switchBitB_ != -1) return;
    const SwitchSetting s = SettingFor(Soft());
    switchBitA_ = s.first.bit;
    switchBitB_ = s.second.bit;
    if (switchBitA_ != -1) savedA_ = SwitchBit(switchBitA_) ? 1 : 0;
    if (switchBitB_ != -1) savedB_ = SwitchBit(switchBitB_) ? 1 : 0;
}

void DadiIoSwitched::RestoreSwitchBits() {
    if (switchBitA_ != -1) SetSwitchBit(switchBitA_, savedA_ != 0);
    if (switchBitB_ != -1) SetSwitchBit(switchBitB_, savedB_ != 0);
    switchBitA_ = -1;
    switchBitB_ = -1;
}

void DadiIoSwitched::SetSwitchOn() {
    const SwitchSetting s = SettingFor(Soft());
    SetSwitchBit(s.first.bit, s.first.on);
    SetSwitchBit(s.second.bit, s.second.on);
}

void DadiIoSwitched::ApplyNow() {
    DadiIO::ApplyNow();
    if (!IsSelected() || !Selected(DadiGetElt(OwnerId()))) return;
    SaveSwitchBits();
    SetSwitchOn();
}

void DadiIoSwitched::ConnectRegs(bool inSequence) {
    DadiIO::ConnectRegs(inSequence);
    if (!inSequence) return;
    SaveSwitchBits();
    SetSwitchOn();
}

void DadiIoSwitched::RestoreRegs(bool inSequence) {
    DadiIO::RestoreRegs(inSequence);
    // Whatever changed the bits (a sample's connection or an apply while selected), the
    // restore puts them back.
    RestoreSwitchBits();
}

// ----------------------------------------------------------------------- feedback gains

DadiElt* DadiIoFbGain::Clone() { return CloneOf(*this); }

int DadiIoFbGain::LSBFactor() {
    int polarity = DadiIO::LSBFactor();
    if (linkedInput_ != nullptr) polarity *= linkedInput_->LSBFactor();
    if (linkedOutput_ != nullptr) polarity *= linkedOutput_->LSBFactor();
    return polarity;
}

double DadiIoFbGain::GainScale() {
    double k = 1.0;
    if (linkedInput_ != nullptr) k *= linkedInput_->MultiplierRatio();
    // An output multiplier standing at 0 has no ratio to divide by; the scale stays.
    if (linkedOutput_ != nullptr) {
        const double r = linkedOutput_->MultiplierRatio();
        if (r != 0) k /= r;
    }
    return k;
}

double DadiIoFbGain::MeasToLSB(const Meas& m) { return DadiIO::MeasToLSB(m * GainScale()); }

Meas DadiIoFbGain::LSBToMeas(double lsb) {
    const double k = GainScale();
    const Meas m = DadiIO::LSBToMeas(lsb);
    return k != 0 ? m / k : m;
}

// -------------------------------------------------------------------------------- meters

DadiElt* DadiIoMeter::Clone() { return CloneOf(*this); }

void DadiIoMeter::Select(bool on) {
    DadiElt* afm = HasFlag(flagOstSelAFM) ? DadiGetElt(softAFMMode) : nullptr;
    if (on) {
        DadiIO::Select(true);
        if (afm != nullptr && SelectCount() == 1) afm->Select(true);
        return;
    }
    if (afm != nullptr && SelectCount() == 1) afm->Select(false);
    DadiIO::Select(false);
}

std::int32_t DadiIoMeter::SampleLSBint() {
    DadiElt* afm = HasFlag(flagOstSelAFM) ? DadiGetElt(softAFMMode) : nullptr;
    if (afm == nullptr) return DadiIO::SampleLSBint();
    afm->Select(true);
    std::int32_t value = 0;
    try {
        value = DadiIO::SampleLSBint();
    } catch (...) {
        // A failed sample must not leave AFMMode held.
        afm->Select(false);
        throw;
    }
    afm->Select(false);
    return value;
}
