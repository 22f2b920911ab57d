#include "PC/hardware/dadilist.h"

#include "PC/hardware/dadiexp.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadilang.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadimode.h"
#include "PC/params/parm.h"

namespace {

DadiSelector* SelectorOf(const DadiParmLink& link) { return dynamic_cast<DadiSelector*>(link.p); }

// Member lists may name lists; a cycle of lists must not recurse without end.
int dependsDepth = 0;

}  // namespace

void DadiResetMemberSelection(DadiElt* e) {
    if (e == nullptr) return;
    e->ClearCounts();
    if (!IsIOKind(e->Kind())) return;
    // Kinds 6..9 are always made by the IO factory.
    auto* io = static_cast<DadiIO*>(e);
    io->SetDualPortChannel(-1);
    if (DadiIO* channel = io->VirtualChannel()) {
        channel->ClearCounts();
        channel->SetDualPortChannel(-1);
        io->SetVirtualChannel(nullptr);
    }
}

DadiList::DadiList(const DadiList& other) : DadiElt(other), members_(other.members_) {}

DadiList::~DadiList() = default;

bool DadiList::DependsOn(DadiElt* e) {
    if (e == nullptr) return false;
    if (DadiElt::DependsOn(e)) return true;
    if (soft_ == softImageData && e->Soft() == softSPMFeedbackList) return true;
    if (dependsDepth > 32) return false;
    ++dependsDepth;
    bool found = false;
    for (DadiElt* m : members_) {
        if (m != nullptr && m != this && m->DependsOn(e)) {
            found = true;
            break;
        }
    }
    --dependsDepth;
    return found;
}

void DadiList::Dump(std::string& text) {
    DadiElt::Dump(text);
    if (HasParm(itemMember)) {
        DadiDumpLabel(text, DadiKeywordName(itemMember));
        for (DadiElt* m : members_) {
            m->ShortForm(text);
            text += ' ';
        }
        text += '\n';
    }
    for (const DadiParmLink& link : links_) {
        DadiSelector* sel = SelectorOf(link);
        if (sel == nullptr) continue;
        DadiAppendf(text, "%s: ", sel->SelectorLabel() ? sel->SelectorLabel() : "(null)");
        const int key = sel->SelectorKey();
        if (key >= kDadiFirstSoft && key <= kDadiLastSoft)
            DadiAppendf(text, "%*d %s", 3, key, DadiKeywordName(key));
        else
            DadiAppendf(text, "%d", key);
        text += '\n';
        for (DadiElt* choice : sel->SelectorChoices()) {
            if (choice == nullptr) continue;
            text += "    ";
            choice->ShortForm(text);
            text += '\n';
        }
    }
}

DadiElt* DadiList::Clone() { return dadi_mgr.Adopt(std::make_unique<DadiList>(*this)); }

bool DadiList::ParseItem(int item, const char* value) {
    if (DadiElt::ParseItem(item, value)) return true;
    if (item != itemMember) return false;
    const char* pos = value;
    char name[40];
    for (;;) {
        DadiReadName(name, pos);
        if (name[0] == 0) break;
        members_.push_back(DadiFindDescription(name));
    }
    return true;
}

void DadiList::Resolve() {
    DadiElt::Resolve();
    for (DadiElt* m : members_)
        if (m) m->ResolveOnce();
}

void DadiList::Bind() {
    DadiElt::Bind();
    DadiGroup* scope = OwnerGroup();
    if (scope == nullptr) return;
    std::vector<DadiElt*> bound;
    bound.reserve(members_.size());
    // A member with no copy in the owner's scope cannot be chosen there; it is dropped.
    for (DadiElt* m : members_)
        if (DadiElt* copy = scope->FindCopy(m)) bound.push_back(copy);
    members_ = std::move(bound);
}

bool DadiList::StateChanged() {
    if (DadiElt::StateChanged()) return true;
    for (const DadiParmLink& link : links_)
        if (DadiSelector* sel = SelectorOf(link); sel && sel->SelectedSerial() != link.reported)
            return true;
    return false;
}

void DadiList::CacheState() {
    DadiElt::CacheState();
    for (DadiParmLink& link : links_)
        if (DadiSelector* sel = SelectorOf(link)) link.reported = sel->SelectedSerial();
}

void DadiList::ResetSelection() {
    for (DadiElt* m : members_) DadiResetMemberSelection(m);
    for (DadiParmLink& link : links_) link.entry = 0;
}

void DadiList::ApplySelection() {
    DadiGroup* owner = OwnerGroup();
    if (owner == nullptr || !owner->UpdatesParms() || !IsSelected() || links_.empty()) return;
    const int ownerSoft = OwnerId();
    const bool dp = HasFlag(flagAllocInChan);
    for (auto it = links_.rbegin(); it != links_.rend(); ++it) {
        DadiParmLink& link = *it;
        DadiSelector* sel = SelectorOf(link);
        if (sel == nullptr) continue;
        sel->RefreshPlace(ownerSoft);
        link.reported = sel->SelectedSerial();
        DadiElt* m = owner->Elt(link.reported);
        if (m && soft_ == softImageData && m->Soft() == softImageOff &&
            ownerSoft >= softDefaultGroup && ownerSoft <= softSweepInterGroup)
            m = m->Counterpart(ownerSoft);
        if (m == nullptr || m->Owner() != owner) continue;
        link.entry = m->SerialNo();
        if (dp)
            m->DPSelect(true);
        else
            m->Select(true);
        if (m->Owner()->IsSelected() && (m->Kind() == kindMode || m->Kind() == kindSPMFeedback)) {
            for (int id = flagAutoSelect; id <= flagLinkToTndFbLimit; ++id)
                if (m->HasFlag(id)) dadi_mgr.SetFlag(id);
            // Modes and feedback elements are always DadiMode objects.
            if (const int engage = static_cast<DadiMode*>(m)->EngageKind())
                dadi_mgr.engage = engage;
        }
    }
}

bool DadiList::TestChoice(DadiElt* e, parm* p) {
    if (e == nullptr) return false;
    DadiGroup* owner = OwnerGroup();
    const DadiParmLink* mine = nullptr;
    for (const DadiParmLink& link : links_)
        if (link.p == p) mine = &link;
    DadiElt* chosen = (owner && mine) ? owner->Elt(mine->entry) : nullptr;
    if (e->Soft() == softImageOff) {
        bool othersOff = true;
        for (const DadiParmLink& link : links_) {
            if (&link == mine) continue;
            DadiElt* other = owner ? owner->Elt(link.entry) : nullptr;
            if (other == nullptr || other->Soft() != softImageOff) othersOff = false;
        }
        if (othersOff) return false;
    }
    const bool dp = HasFlag(flagAllocInChan);
    struct Restore {
        bool saved;
        ~Restore() { dadi_mgr.whatIf = saved; }
    } restore{dadi_mgr.whatIf};
    dadi_mgr.whatIf = true;
    // Only a counted selection can be taken away and given back unchanged.
    const bool held = chosen && (dp ? chosen->DPSelectCount() > 0 : chosen->SelectCount() > 0);
    if (held) {
        if (dp)
            chosen->DPSelect(false);
        else
            chosen->Select(false);
    }
    const bool holds = e->ModeHolds();
    if (held) {
        if (dp)
            chosen->DPSelect(true);
        else
            chosen->Select(true);
    }
    return holds;
}

// ------------------------------------------------------------------------------- data lists

DadiDataList::DadiDataList() { SetParm(itemMember); }

DadiElt* DadiDataList::Clone() { return dadi_mgr.Adopt(std::make_unique<DadiDataList>(*this)); }

void DadiDataList::Resolve() {
    DadiList::Resolve();
    for (DadiIOIter it; it; it.Next()) it.Current()->ResolveOnce();
    const int kind = soft_ == softImageData ? kindInput : kindOutput;
    const bool sweep = HasClass(classSweep);
    const bool ramp = HasClass(classRamp);
    if (sweep)
        for (DadiIOIter it(kind, classSweep); it; it.Next()) members_.push_back(it.Current());
    if (ramp)
        for (DadiIOIter it(kind, classRamp); it; it.Next()) members_.push_back(it.Current());
    if (!sweep && !ramp)
        for (DadiUserIOIter it(kind); it; it.Next()) members_.push_back(it.Current());
}

DadiElt* DadiNewList(const char*, int, int soft, int modifier) {
    if (modifier != 0) DadiError("unknown modifier");
    if (soft >= softImageData && soft <= softRampList)
        return dadi_mgr.Adopt(std::make_unique<DadiDataList>());
    return dadi_mgr.Adopt(std::make_unique<DadiList>());
}
