// Selection, register routing, applying and sampling of inputs and outputs.
//
// Registers are routed on the selection count's way from 0 to 1 and put back on its way from 1
// to 0; an input without a register of its own borrows a virtual channel for that time.
#include <algorithm>
#include <cstring>
#include <vector>

#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dspregs.h"
#include "PC/params/dynparm.h"
#include "PC/params/equipplist.h"
#include "System/fatal.h"

namespace {

constexpr std::int32_t kSeqOpStart = 0x500;
constexpr int kRegDPSelector = 1035;
constexpr int kRegIn1Mux = 1038;
constexpr int kRegExtMux = 1075;
constexpr int kRegVirtualFirst = 1091;
constexpr int kRegVirtualSumMux = 1079;

// The elements whose ModeHolds is being answered: an element asked again while its own answer
// is pending (two auto-selected inputs that look at each other) skips the conflict scan.
std::vector<DadiIO*>& ModeHoldsPending() {
    static std::vector<DadiIO*> pending;
    return pending;
}

bool LattixExtender() { return Pequip != nullptr && Pequip->IsLattixExtender(); }

}  // namespace

// ------------------------------------------------------------------------------ selection

bool DadiIO::ModeHolds() {
    if (!DadiElt::ModeHolds()) return false;
    if (HasParm(itemVirtual)) {
        DadiVirtualRegIter candidates(this, 0);
        if (!candidates) return false;
    }
    if (owner_ == nullptr) return true;
    auto& pending = ModeHoldsPending();
    if (std::find(pending.begin(), pending.end(), this) != pending.end()) return true;
    pending.push_back(this);
    struct Pop {
        std::vector<DadiIO*>& v;
        ~Pop() { v.pop_back(); }
    } pop{pending};
    for (DadiUserIOIter it(OwnerId(), kindInput); it; it.Next()) {
        DadiElt* other = it.Current();
        if (other != this && other->IsSelected() && Conflicts(other)) return false;
    }
    return true;
}

void DadiIO::Select(bool on) {
    if (on) {
        DadiElt::Select(true);
        if (selectCount_ == 1 && HasParm(itemVirtual) && Kind() == kindInput) {
            DadiVirtualRegIter candidates(this, 0);
            auto* channel = dynamic_cast<DadiIO*>(candidates.Current());
            if (channel == nullptr)
                sys_abort("DadiIO::Select: could not find unselected virtual for selection!");
            virtualChannel_ = channel;
            channel->StoreRawInt(virtualReg_);
            channel->SetParm(itemVirtualSum, HasParm(itemVirtualSum));
            channel->virtualSum_ = virtualSum_;
            if (offset_ && offset_->HasParm(itemVirtual) && channel->offset_) {
                offset_->virtualChannel_ = channel->offset_;
                offset_->CopyRegs(channel->offset_);
            }
            if (multiplier_ && multiplier_->HasParm(itemVirtual) && channel->multiplier_) {
                multiplier_->virtualChannel_ = channel->multiplier_;
                multiplier_->CopyRegs(channel->multiplier_);
            }
            DadiElt* target = channel->Connection() ? channel->Connection() : channel;
            connection_ = target;
            target->Select(true);
            channel->Select(true);
            CopyRegs(dynamic_cast<DadiIO*>(target));
        }
        if (selectCount_ == 1 && NotShadowed()) ConnectRegs(false);
        return;
    }
    if (selectCount_ == 1 && NotShadowed()) RestoreRegs(false);
    if (selectCount_ == 1 && HasParm(itemVirtual) && Kind() == kindInput) {
        ClearRegs();
        if (virtualChannel_) {
            virtualChannel_->Select(false);
            virtualChannel_ = nullptr;
        }
        if (connection_) {
            connection_->Select(false);
            connection_ = nullptr;
        }
        for (DadiIO* partner : {multiplier_, offset_}) {
            if (partner && partner->HasParm(itemVirtual)) {
                partner->virtualChannel_ = nullptr;
                partner->ClearRegs();
            }
        }
    }
    DadiElt::Select(false);
}

bool DadiIO::Conflicts(DadiElt* e) {
    if (e == nullptr || !IsIOKind(e->Kind())) return false;
    auto* other = dynamic_cast<DadiIO*>(e);
    if (other == nullptr) return false;
    if (HasParm(itemIn1Mux) && other->HasParm(itemIn1Mux) && in1Mux_ != other->in1Mux_) return true;
    if (HasParm(itemTndExtMux) && other->HasParm(itemTndExtMux) && extMux_ && other->extMux_) {
        for (std::size_t i = 0; i < 16; ++i) {
            const int mine = (*extMux_)[i], theirs = (*other->extMux_)[i];
            if (mine != -1 && theirs != -1 && mine != theirs) return true;
        }
    }
    if (HasParm(itemVirtualSum) && other->HasParm(itemTndExtMux) && other->extMux_) {
        for (std::size_t i = 4; i <= 7; ++i) {
            const int theirs = (*other->extMux_)[i];
            if (theirs != -1 && theirs != virtualSum_) return true;
        }
    }
    if (HasParm(itemVirtual) && !IsSelected()) {
        DadiVirtualRegIter candidates(this, 0);
        if (!candidates) return true;
        for (; candidates; candidates.Next())
            if (!candidates.Current()->Conflicts(e)) return false;
        return true;
    }
    return false;
}

void DadiIO::DPSelect(bool on) {
    const bool takesChannel = Soft() != softImageOff;
    if (on) {
        if (takesChannel && dpSelectCount_ == 0) {
            if (DadiGroup* group = OwnerGroup()) dpChannel_ = group->DPSelect();
        }
        DadiElt::DPSelect(true);
        return;
    }
    DadiElt::DPSelect(false);
    if (takesChannel && dpSelectCount_ == 0 && dpChannel_ >= 0) {
        if (DadiGroup* group = OwnerGroup()) group->DPRelease(dpChannel_);
        dpChannel_ = -1;
    }
}

int DadiIO::FindVirtualSumMux() {
    if (virtualChannel_ == nullptr)
        sys_abort("FindVirtualSumMux: virtual channel not allocated yet");
    const int k = virtualChannel_->register_ - kRegVirtualFirst;
    if (k < 0 || k > 3) sys_abort("FindVirtualSumMux: virtual output register out of range");
    return kRegVirtualSumMux + k;
}

// ------------------------------------------------------------------------ register routing

void DadiIO::ConnectRegs(bool inSequence) {
    if (dpChannel_ >= 0 && dpChannel_ <= 2) {
        const int selector = kRegDPSelector + dpChannel_;
        savedDPSelector_ = DspRefreshRegister(selector);
        WriteReg(selector, register_, inSequence);
    }
    if (HasParm(itemIn1Mux)) {
        savedIn1Mux_ = DspRefreshRegister(kRegIn1Mux);
        WriteReg(kRegIn1Mux, in1Mux_, inSequence);
    }
    if (HasParm(itemTndExtMux)) {
        AssertTndExtMux();
        for (std::size_t i = 0; i < 16; ++i) {
            const int entry = (*extMux_)[i];
            if (entry == -1) {
                (*savedExtMux_)[i] = -1;
                continue;
            }
            const int reg = kRegExtMux + static_cast<int>(i);
            (*savedExtMux_)[i] = static_cast<std::int16_t>(DspRefreshRegister(reg));
            WriteReg(reg, entry, inSequence);
        }
    }
    if (HasParm(itemVirtualSum) && virtualChannel_) {
        const int reg = FindVirtualSumMux();
        savedVirtualSumMux_ = DspRefreshRegister(reg);
        WriteReg(reg, virtualSum_, inSequence);
    }
    if (!IsSelected()) {
        savedRegister_ = DspRefreshRegister(register_);
        // Inside a sequence an output keeps its value; an input is written only where the
        // signal-access extender needs it.
        if (!inSequence || (LattixExtender() && Kind() != kindOutput && Kind() != kindOffset))
            WriteReg(register_, rawInt_, inSequence);
        auto* target = dynamic_cast<DadiIO*>(connection_);
        if (target && !target->IsSelected() && IsIOKind(target->Kind()))
            target->ConnectRegs(inSequence);
    }
}

void DadiIO::RestoreRegs(bool inSequence) {
    if (dpChannel_ >= 0 && dpChannel_ <= 2)
        WriteReg(kRegDPSelector + dpChannel_, savedDPSelector_, inSequence);
    if (HasParm(itemIn1Mux)) WriteReg(kRegIn1Mux, savedIn1Mux_, inSequence);
    if (HasParm(itemVirtualSum) && virtualChannel_)
        WriteReg(FindVirtualSumMux(), savedVirtualSumMux_, inSequence);
    if (HasParm(itemTndExtMux) && savedExtMux_) {
        for (std::size_t i = 0; i < 16; ++i) {
            const int saved = (*savedExtMux_)[i];
            if (saved != -1) WriteReg(kRegExtMux + static_cast<int>(i), saved, inSequence);
        }
    }
    if (!IsSelected()) {
        WriteReg(register_, savedRegister_, inSequence);
        auto* target = dynamic_cast<DadiIO*>(connection_);
        if (target && !target->IsSelected() && IsIOKind(target->Kind()))
            target->RestoreRegs(inSequence);
    }
}

// ------------------------------------------------------------------------------- applying

void DadiIO::ApplyNow() {
    const bool selected = IsSelected();
    const bool virtualOffset =
        Kind() == kindOffset && HasParm(itemVirtual) && virtualChannel_ != nullptr;
    if (!selected && !virtualOffset) return;
    const bool wanted = parm_ != nullptr || HasFlag(flagAutoUpdate);
    bool write = wanted && dadi_mgr.forced;
    double value = GetLSB();
    if (parm_ != nullptr) {
        Meas m;
        parm_->Get(m, 1);
        const double lsb = MeasToLSB(m);
        if (lsb != value) {
            value = lsb;
            write = true;
        }
    }
    if (virtualOffset && !selected && value != 0) {
        value = 0;
        write = true;
    }
    if (virtualChannel_ != nullptr) write = true;

    DadiGroup* group = OwnerGroup();
    const int sequence = group != nullptr ? group->ActiveSequence() : 0;
    if (sequence == 0) {
        if (NotShadowed() && write) SetLSB(value);
        return;
    }
    if (dpChannel_ >= 0 && dpChannel_ <= 2)
        DspSeqAddOp(sequence, kRegDPSelector + dpChannel_, register_);
    if (HasParm(itemIn1Mux)) DspSeqAddOp(sequence, kRegIn1Mux, in1Mux_);
    if (HasParm(itemTndExtMux)) {
        AssertTndExtMux();
        for (std::size_t i = 0; i < 16; ++i)
            if ((*extMux_)[i] != -1)
                DspSeqAddOp(sequence, kRegExtMux + static_cast<int>(i), (*extMux_)[i]);
    }
    if (HasParm(itemVirtualSum) && virtualChannel_)
        DspSeqAddOp(sequence, FindVirtualSumMux(), virtualSum_);
    if (wanted) {
        StoreRaw(LSBFactor() * value);
        DspSeqAddWriteReal(sequence, register_, raw_);
    }
}

// ------------------------------------------------------------------------------- sampling

std::int32_t DadiIO::SampleLSBint() {
    const bool selected = IsSelected();
    if (!selected && HasParm(itemVirtual))
        sys_abort(
            "DadiIO::SampleLSBint: sampling unselected inputs dependent on virtuals is inherently unsafe!");
    // The whole routing of an unselected input, its offset and its multiplier goes in one
    // sequence run, and comes back in another.
    auto bracket = [this](bool connect) {
        DspCmd13();
        DspSeqBegin(kDspSeqProgram);
        DspSeqAddOp(kDspSeqProgram, kDspRegCommand, kSeqOpStart);
        auto route = [connect](DadiIO* e) {
            if (e == nullptr) return;
            if (connect)
                e->ConnectRegs(true);
            else
                e->RestoreRegs(true);
        };
        route(this);
        route(offset_);
        if (offset_) route(offset_->offset_);
        route(multiplier_);
        DspSeqFinish(kDspSeqProgram);
        DspSeqRun(kDspSeqProgram);
        DspCmd13();
    };
    if (!selected) bracket(true);
    std::int32_t value = DspReadRegisterSynced(register_);
    if (!selected) bracket(false);
    // A 16-bit input reads as its description says, whatever the controller's table says of
    // the register (the lateral converter shares its register with the digital word).
    constexpr int inputSpace = 256;  // the I registers
    if (space_ == inputSpace && bits_ == 16)
        value = signed_ ? std::int32_t(std::int16_t(value)) : std::int32_t(std::uint16_t(value));
    StoreRawInt(value);
    return LSBFactor() * value;
}

// ------------------------------------------------------------------------ discrete values

bool DadiIO::StepUp(Meas&) { return false; }

bool DadiIO::StepDown(Meas&) { return false; }

bool DadiIO::Quantize(Meas&) { return false; }

double DadiIO::MinValue() {
    const double sens = GetSens().Value();
    if (HasParm(itemMinimumValue)) {
        const char* user = UserName();
        if (user != nullptr && std::strcmp(user, "Potential setpoint") == 0) return minimumValue_;
        return sens * minimumValue_;
    }
    if (IsAmplEntry()) return 0;
    if (signed_ && Kind() != kindMultiplier) return -0.5 * sens;
    return 0;
}
