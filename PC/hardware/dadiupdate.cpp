// The mode update: re-evaluates which modes, lists and signals are in force after a change of
// the microscope's state, rebuilds the groups' soft tables and writes the result to the
// controller through the DSP sequences.
#include <array>
#include <cstdint>

#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadilist.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dspregs.h"
#include "PC/params/dynparm.h"
#include "PC/params/scanstate.h"
#include "PC/realtime/engagestate.h"
#include "System/debug.h"
#include "System/timer.h"

namespace {

constexpr std::int32_t kSeqOpStart = 1280;
constexpr int kUnitsNmPerVolt = 34;

constexpr int kSoftCount = kDadiLastSoft - kDadiFirstSoft + 1;

bool Selected(int soft) {
    DadiElt* e = DadiGetElt(soft);
    return e && e->IsSelected();
}

// Whether another group at the same depth below the default group is selected.
bool OtherGroupAtDepthSelected(DadiGroup* group, int depth) {
    for (DadiGroupIter it; it; it.Next()) {
        auto* g = static_cast<DadiGroup*>(it.Current());
        if (g != group && g->Depth() == depth && g->IsSelected()) return true;
    }
    return false;
}

// Before the modes change while the tip is engaged (or engaging), the Z output is
// moved by 100 nm against its polarity and the feedback accumulator is set to match, so that
// the feedback takes over without a jump. True when it ran.
bool ZHandOver() {
    dadi_scan_plist* scan = CurrentScanList();
    if (!scan || ScanParmUpdateRetract(scan) < 1) return false;
    if (!DadiDefined(softEngagedMode) || !DadiDefined(softEngagingMode)) return false;
    if (Selected(softForcePlotMode)) return false;
    if (!Selected(softEngagingMode) && !Selected(softEngagedMode)) return false;
    const int status = EngagerStatus();
    if (status >= 1 && status <= 3) return false;

    // With no sensitivity the step would be infinite: leave the hand-over out.
    auto* zscan = dynamic_cast<DadiIO*>(DadiGetElt(softZscan));
    ParmValue* parm = zscan ? zscan->SensParm() : nullptr;
    if (!parm) {
        Debug(
            "DadiUpdateModes: Z hand-over skipped: no parameter bound to the Zscan sensitivity\n");
        return false;
    }
    const double s = parm->get_value(kUnitsNmPerVolt);
    if (s == 0.0) {
        Debug("DadiUpdateModes: Z hand-over skipped: the Zscan sensitivity is 0\n");
        return false;
    }
    // 100 nm against the output's polarity, and the accumulator told where Z now is.
    const int n = -zscan->LSBFactor();
    const double a = 100.0 / s * n;
    const double v = zscan->SampleMeas().Value();
    zscan->Ramp(v + a, 13107.0);
    if (auto* accum = dynamic_cast<DadiIO*>(DadiGetElt(softSPMFbAccum)))
        accum->SetValue((v + a) * n);
    return true;
}

}  // namespace

// ---- the passes

void DadiGroup::ResetSelections() {
    DPClear();
    if (listOrder_) {
        for (DadiList* list : *listOrder_) list->ResetSelection();
    }
    for (DadiMember& m : members_) {
        DadiResetMemberSelection(m.elt);
        m.entry = 0;
    }
    for (DadiGroup* sub : SubGroups()) sub->ResetSelections();
}

void DadiGroup::SelectModes() {
    if (listOrder_) {
        // The output list goes last: its members may depend on the others' choices.
        auto selectList = [](DadiList* list) {
            if (list->IsUser() && list->Parm() && list->ModeHolds()) list->Select(true);
            list->ApplySelection();
        };
        for (DadiList* list : *listOrder_) {
            if (list->Soft() != softOutputList) selectList(list);
        }
        for (DadiList* list : *listOrder_) {
            if (list->Soft() == softOutputList) selectList(list);
        }
    }
    for (DadiModeIter it(this); it; it.Next()) {
        DadiElt* mode = it.Current();
        if (mode->HasFlag(flagAutoSelect) && mode->ModeHolds()) mode->Select(true);
    }
    for (DadiGroup* sub : SubGroups()) sub->SelectModes();
}

void DadiGroup::ReselectVirtualInputs() {
    for (DadiIter it(this); it; it.Next()) {
        DadiElt* e = it.Current();
        if (e->Kind() == kindInput && e->IsUser() && e->HasParm(itemVirtual) && e->IsSelected()) {
            e->Select(false);
            e->Select(true);
        }
    }
    for (DadiGroup* sub : SubGroups()) sub->ReselectVirtualInputs();
}

void DadiGroup::SelectBoundIO() {
    for (DadiIOIter it(this); it; it.Next()) {
        DadiElt* e = it.Current();
        if (e->IsUser() && !e->ParmLinks().empty() && e->ModeHolds()) e->Select(true);
    }
    for (DadiGroup* sub : SubGroups()) sub->SelectBoundIO();
}

void DadiGroup::BuildSoftTable() {
    softTable_.fill(nullptr);
    std::array<int, kSoftCount> count{};
    auto inRange = [](int soft) { return soft >= kDadiFirstSoft && soft <= kDadiLastSoft; };
    for (const DadiMember& m : members_) {
        if (inRange(m.elt->Soft())) ++count[m.elt->Soft() - kDadiFirstSoft];
    }
    // Four sweeps, each filling only ids still empty: the only element of its id, then the
    // dual-port selected, the selected, and those whose mode holds.
    auto sweep = [&](auto wanted) {
        for (const DadiMember& m : members_) {
            const int soft = m.elt->Soft();
            if (!inRange(soft) || SoftEntry(soft)) continue;
            if (wanted(m.elt, count[soft - kDadiFirstSoft])) SoftEntry(soft) = m.elt;
        }
    };
    sweep([](DadiElt*, int n) { return n == 1; });
    sweep([](DadiElt* e, int) { return e->IsDPSelected(); });
    sweep([](DadiElt* e, int) { return e->IsSelected(); });
    sweep([](DadiElt* e, int) { return e->ModeHolds(); });

    const std::vector<DadiGroup*> subs = SubGroups();
    for (DadiGroup* sub : subs) sub->BuildSoftTable();

    // The selected sub-groups supply their entries; two that supply different elements for one
    // id leave it undefined here and in every group above.
    std::array<DadiElt*, kSoftCount> supplied{};
    for (DadiGroup* sub : subs) {
        if (!sub->IsSelected()) continue;
        for (int i = 0; i < kSoftCount; ++i) {
            DadiElt* e = sub->softTable_[i];
            if (!e) continue;
            if (!supplied[i]) {
                supplied[i] = e;
                softTable_[i] = e;
            } else if (supplied[i] != e) {
                for (DadiGroup* g = this; g; g = g->OwnerGroup()) {
                    g->softTable_[i] = nullptr;
                    if (g == dadi_mgr.defaultGroup) break;
                }
            }
        }
    }
}

void DadiGroup::InheritSoftTable() {
    DadiGroup* owner = OwnerGroup();
    if (this != dadi_mgr.defaultGroup && owner && owner != this) {
        for (int i = 0; i < kSoftCount; ++i) {
            if (!softTable_[i]) softTable_[i] = owner->softTable_[i];
        }
    }
    for (DadiGroup* sub : SubGroups()) sub->InheritSoftTable();
}

void DadiGroup::ApplySensitivities() {
    if (!IsSelected()) return;
    for (int cls : {classMicroSens, classRealSens}) {
        for (DadiIter it(this); it; it.Next()) {
            DadiElt* e = it.Current();
            if (e->Kind() == kindSoftSensitivity && e->HasClass(cls)) e->ApplyNow();
        }
    }
}

void DadiGroup::ApplyAll() {
    if (!IsSelected()) return;
    bool otherSelected = false;
    if (sequence_) otherSelected = OtherGroupAtDepthSelected(this, Depth());
    const int sequence = sequence_ ? sequence_ : kDspSeqProgram;
    // With two groups at one depth the DSP runs the main and interleave sequences itself.
    const bool build = otherSelected || dadi_mgr.forced;
    std::uint32_t reply = 0;
    if (build) {
        reply = DspSync();
        DspSeqBegin(sequence);
        DspSeqAddOp(sequence, kDspRegCommand, kSeqOpStart);
        SetActiveSequence(sequence);
    }
    for (DadiIter it(this); it; it.Next()) it.Current()->ApplyNow();
    if (build) {
        SetActiveSequence(0);
        DspSeqFinish(sequence);
        if (!otherSelected) DspSeqRun(sequence);
        DspCmd22(reply);
    }
    for (DadiGroup* sub : SubGroups()) sub->ApplyAll();
}

// ---- the update

void DadiUpdateModes() {
    dadi_mgr.whatIf = false;
    if (dadi_mgr.HasError() || !dadi_mgr.defaultGroup) return;
    DadiGroup* root = dadi_mgr.defaultGroup;

    const std::uint32_t reply = DspSync();
    const bool handedOver = ZHandOver();

    if (!dadi_mgr.forced) {
        for (DadiIter it; it; it.Next()) {
            if (it.Current()->StateChanged()) {
                dadi_mgr.forced = true;
                break;
            }
        }
    }
    if (dadi_mgr.forced) {
        dadi_mgr.flags = 0;
        dadi_mgr.engage = 0;
        DspResetFeedbackCache();
        root->ResetSelections();
        root->SelectModes();
        root->ReselectVirtualInputs();
        root->SelectBoundIO();
        root->BuildSoftTable();
        root->InheritSoftTable();
        for (DadiIter it; it; it.Next()) it.Current()->CacheState();
    }
    root->ApplySensitivities();
    root->ApplyAll();
    if (handedOver) {
        DspHaltScan();
        SleepMs(100);
    }
    DspCmd22(reply);
    dadi_mgr.forced = false;
}

void DadiForceUpdateModes() {
    dadi_mgr.shuttingDown = false;
    dadi_mgr.forced = true;
    DadiUpdateModes();
}

void DadiRefreshAll() { DadiForceUpdateModes(); }
