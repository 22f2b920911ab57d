// The live scan list's second builder: the parameters bound to the elements of the loaded signal
// configuration (list selections, mode-switched interleave selections, shared sensitivities, user
// outputs and multipliers, feedback and output pairs, and the named group parameters).
//
// A configuration file is outside input: an element the builder names may be missing. Such a
// parameter is left out, and the build says so once (debug log and a warning), instead of
// leaving an unbound parameter for the real-time start to trip over.
#include <memory>
#include <string>

#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadiparm.h"
#include "PC/hardware/dadisens.h"
#include "PC/params/equipplist.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/heap.h"

namespace {

constexpr int kMainGroups[] = {softImageMainGroup, softForceMainGroup, softSweepMainGroup};
constexpr int kInterGroups[] = {softImageInterGroup, softForceInterGroup, softSweepInterGroup};

DadiIO* AsIO(DadiElt* e) { return dynamic_cast<DadiIO*>(e); }

// One build: the list it fills and the element names it could not find.
class SignalBoundBuilder {
public:
    explicit SignalBoundBuilder(dadi_scan_plist& list) : list_(list) {}

    void Run() {
        if (!dadi_mgr.IsLoaded()) {
            missing_ = "the whole signal configuration";
        } else {
            Steps();
        }
        Report();
    }

private:
    void Steps() {
        ListSelections();
        InterleaveSelections();
        Sensitivities();
        Insert(dadi_scan_plist::kGroupTagBase + 0,
               new (Near(&list_)) sample_period_dadi_scan(&list_, "Sample period"));
        Named(1, softZoffset);
        UserValues(kindOutput);
        UserValues(kindMultiplier);
        VirtualMultipliers();
        Named(2, softZscan);
        Named(3, softZscan);
        Named(4, softZscan);
        FeedbackPairs();
        OutputPairs();
        SensorGroup();
    }

    // ---- insertion ----

    template <class P>
    P* Insert(std::int32_t tag, P* p) {
        try {
            if (tag == 0)
                list_.pi_insert_auto(p);
            else
                list_.pi_insert(tag, p, false);
        } catch (...) {
            delete p;
            throw;
        }
        return p;
    }
    template <class P>
    P* InsertAnonymous(P* p) {
        return Insert(0, p);
    }

    // The element of the soft id, or null (noted as missing) when the configuration lacks it.
    DadiIO* Element(int soft) {
        DadiIO* io = AsIO(DadiGetElt(soft));
        if (io == nullptr) NoteMissing(DadiKeywordName(soft));
        return io;
    }
    void NoteMissing(const char* name) {
        if (!missing_.empty()) missing_ += ", ";
        missing_ += name != nullptr ? name : "?";
    }

    // ---- the steps ----

    // Each default list gets its selection under the soft-channel tag of its key.
    void ListSelections() {
        for (DadiListIter it(softDefaultGroup, classDefault); it; it.Next()) {
            DadiElt* e = it.Current();
            auto* p = Insert(dadi_scan_plist::kSoftChannelTagBase + e->Key(),
                             new (Near(&list_)) DadiParmSelect(e));
            e->BindParm(p);
        }
    }

    // Interleave lists: a main and an interleave selection, each switched by the operating mode
    // between the image, force and sweep counterparts; the second follows the first.
    void InterleaveSelections() {
        operating_mode_scan* mode = list_.operating_mode();
        for (DadiListIter it(softImageMainGroup, classInterleave); it; it.Next()) {
            DadiElt* e = it.Current();
            DadiElt* main[3];
            DadiElt* inter[3];
            bool whole = true;
            for (int i = 0; i < 3; ++i) {
                main[i] = e->Counterpart(kMainGroups[i]);
                inter[i] = e->Counterpart(kInterGroups[i]);
                whole = whole && main[i] != nullptr && inter[i] != nullptr;
            }
            if (!whole) {
                NoteMissing(e->DisplayName());
                continue;
            }
            auto* p1 = new (Near(&list_)) DadiParmModeSelect(main[0], main[1], main[2], mode);
            auto* p2 = new (Near(&list_)) DadiParmModeSelect(inter[0], inter[1], inter[2], mode);
            p2->SetLinkTarget(p1);
            InsertAnonymous(p1);
            InsertAnonymous(p2);
            for (int i = 0; i < 3; ++i) {
                main[i]->BindParm(p1);
                inter[i]->BindParm(p2);
            }
        }
    }

    // One sensitivity parameter per display name, shared by every sensitivity of that name.
    void Sensitivities() {
        for (DadiSensIter it(softDefaultGroup, classRealSens); it; it.Next()) {
            auto* sens = dynamic_cast<DadiSoftSens*>(it.Current());
            if (sens == nullptr) continue;
            auto* first = dynamic_cast<DadiSoftSens*>(it.FirstSameName());
            if (first == nullptr || first == sens) {
                sens->SetParm(InsertAnonymous(new (Near(&list_)) DadiParmSens(sens)));
            } else {
                sens->SetParm(first->Parm());
            }
        }
    }

    // A named group parameter bound to an element.
    void Named(int index, int soft) {
        if (DadiIO* io = Element(soft)) {
            Insert(dadi_scan_plist::kGroupTagBase + index,
                   new (Near(&list_)) DadiParmValue(io, dadi_scan_plist::GroupName(index)));
        }
    }

    // The system default group's user outputs or multipliers, one parameter each.
    void UserValues(int kind) {
        for (DadiUserIOIter it(softSystemDefaultGroup, kind); it; it.Next()) {
            DadiIO* io = it.CurrentIO();
            if (io == nullptr) continue;
            io->SetParm(InsertAnonymous(new (Near(&list_)) DadiParmValue(io)));
        }
    }

    // A virtual multiplier has one parameter for all six of its mode groups.
    void VirtualMultipliers() {
        for (DadiUserIOIter it(softImageMainGroup, kindMultiplier); it; it.Next()) {
            DadiIO* io = it.CurrentIO();
            if (io == nullptr || !io->HasParm(itemVirtual)) continue;
            DadiIO* main = AsIO(io->Counterpart(softImageMainGroup));
            if (main == nullptr) main = io;
            auto* p = InsertAnonymous(new (Near(&list_)) DadiParmValue(main));
            for (int group : kMainGroups) Share(io, group, p);
            for (int group : kInterGroups) Share(io, group, p);
        }
    }

    static void Share(DadiElt* e, int group, ParmValue* p) {
        if (DadiIO* io = AsIO(e->Counterpart(group))) io->SetParm(p);
    }

    // The main value, its interleave twin linked to it, each the parameter of its pass's force
    // and sweep counterparts too.
    void Pair(DadiIO* a, DadiIO* b, ParmValue* p1, ParmValue* p2) {
        p2->SetLinkTarget(p1);
        InsertAnonymous(p1);
        InsertAnonymous(p2);
        a->SetParm(p1);
        Share(a, softForceMainGroup, p1);
        Share(a, softSweepMainGroup, p1);
        b->SetParm(p2);
        Share(b, softForceInterGroup, p2);
        Share(b, softSweepInterGroup, p2);
    }

    // Feedback setpoints of the two passes side by side, as far as the shorter walk goes.
    void FeedbackPairs() {
        DadiFeedbackIter main(softImageMainGroup);
        DadiFeedbackIter inter(softImageInterGroup);
        for (; main && inter; main.Next(), inter.Next()) {
            DadiIO* a = AsIO(main.Yielded());
            DadiIO* b = AsIO(inter.Yielded());
            if (a == nullptr || b == nullptr) continue;
            Pair(a, b, new (Near(&list_)) DadiParmValue(a), new (Near(&list_)) DadiParmValue(b));
        }
    }

    // User outputs of the two passes side by side; the MR bias outputs of the magnetic sensor
    // take their bounds from the list's "MR bias limit".
    void OutputPairs() {
        const bool msm = Pequip != nullptr && Pequip->HasMSM();
        DadiUserIOIter main(softImageMainGroup, kindOutput);
        DadiUserIOIter inter(softImageInterGroup, kindOutput);
        for (; main && inter; main.Next(), inter.Next()) {
            DadiIO* a = main.CurrentIO();
            DadiIO* b = inter.CurrentIO();
            if (a == nullptr || b == nullptr) continue;
            const bool mrBias = msm && (a->Soft() == softMRBias || a->Soft() == softMRBiasVolt);
            if (mrBias) {
                Pair(a, b, new (Near(&list_)) mr_bias_dadi_scan(a, nullptr),
                     new (Near(&list_)) mr_bias_dadi_scan(b, nullptr));
            } else {
                Pair(a, b, new (Near(&list_)) DadiParmValue(a),
                     new (Near(&list_)) DadiParmValue(b));
            }
        }
    }

    // The current-sensing and magnetic-sensor parameters, only with their sensor.
    void SensorGroup() {
        if (Pequip == nullptr) return;
        const bool kova = Pequip->HasKOVA() || Pequip->HasExtKOVA();
        const bool cafm = Pequip->IsCAFM();
        if (kova || cafm) {
            Named(5, kova ? softKOVAInOff : softCARPInOff);
            Named(8, softKOVAGain);
            Named(9, softKOVACap);
        }
        if (Pequip->HasMSM()) Named(10, softMRBias);
    }

    // Said once per process for the same gaps: every real-time start rebuilds the list.
    void Report() {
        static std::string said;
        if (missing_.empty() || missing_ == said) return;
        said = missing_;
        Debug(
            "dadi_scan_plist: the signal configuration lacks %s; their scan parameters are left "
            "out\n",
            missing_.c_str());
        SayWarning(
            "The signal configuration lacks %s.\nThe scan parameters bound to them are "
            "left out.",
            missing_.c_str());
    }

    dadi_scan_plist& list_;
    std::string missing_;
};

}  // namespace

void dadi_scan_plist::BuildSignalBound() { SignalBoundBuilder(*this).Run(); }
