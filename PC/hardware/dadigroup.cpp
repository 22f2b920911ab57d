#include "PC/hardware/dadigroup.h"

#include <algorithm>

#include "PC/hardware/dadiexp.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadilang.h"
#include "PC/hardware/dadilist.h"
#include "PC/hardware/dadimgr.h"
#include "System/fatal.h"

namespace {

constexpr int kDPChannels = 3;

// The first element of the load list with that soft id.
DadiElt* LoadedWithSoft(int soft) {
    if (!dadi_mgr.loadList) return nullptr;
    for (DadiElt* e : *dadi_mgr.loadList)
        if (e->Soft() == soft) return e;
    return nullptr;
}

// Adds e to g with AutoSelect forced on for the add, so that the group's copy selects itself
// when its own Mode holds.
void AddAutoSelected(DadiGroup* g, int soft) {
    DadiElt* e = LoadedWithSoft(soft);
    if (e == nullptr) return;
    const bool was = e->HasFlag(flagAutoSelect);
    e->SetFlag(flagAutoSelect, true);
    g->AddMember(e);
    e->SetFlag(flagAutoSelect, was);
}

}  // namespace

DadiGroup::DadiGroup() = default;

DadiGroup::~DadiGroup() = default;

void DadiGroup::Dump(std::string& text) {
    DadiElt::Dump(text);
    if (HasParm(itemOwner)) {
        DadiDumpLabel(text, DadiKeywordName(itemOwner));
        if (owner_) owner_->ShortForm(text);
        text += '\n';
    }
    if (HasParm(itemUpdateParmsMode)) {
        DadiDumpLabel(text, DadiKeywordName(itemUpdateParmsMode));
        if (updateParms_) updateParms_->Print(text);
        text += '\n';
    }
}

DadiElt* DadiGroup::Clone() { DadiError("Can't Dup a group"); }

bool DadiGroup::ParseItem(int item, const char* value) {
    const bool used = DadiElt::ParseItem(item, value);
    if (item == itemSoft) {
        if (soft_ == softImageMainGroup || soft_ == softForceMainGroup) sequence_ = 770;
        if (soft_ == softImageInterGroup || soft_ == softForceInterGroup) sequence_ = 771;
    }
    if (used) return true;
    if (item == itemOwner) {
        owner_ = DadiFindDescription(value);
        return true;
    }
    if (item == itemUpdateParmsMode) {
        updateParms_ = DadiExp::Parse(value);
        return true;
    }
    return false;
}

void DadiGroup::Resolve() {
    DadiElt::Resolve();
    if (owner_ && owner_ != this) owner_->ResolveOnce();
    if (updateParms_) updateParms_->ForEachElement([](DadiElt* e) { e->ResolveOnce(); });
}

void DadiGroup::Bind() {
    DadiElt::Bind();
    if (updateParms_) {
        if (DadiGroup* scope = OwnerGroup()) updateParms_->Rebind(scope);
    }
}

bool DadiGroup::StateChanged() {
    if (DadiElt::StateChanged()) return true;
    if (!listOrder_) return false;
    for (DadiList* list : *listOrder_)
        if (list->StateChanged()) return true;
    return false;
}

void DadiGroup::CollectMembers() {}

DadiElt* DadiGroup::Elt(int id) {
    if (id >= kDadiFirstSoft && id <= kDadiLastSoft) return softTable_[id - kDadiFirstSoft];
    if (id >= kDadiFirstSerial && id <= dadi_mgr.LastSerial()) {
        const auto index = static_cast<std::size_t>(id - kDadiFirstSerial);
        return index < dadi_mgr.serialTable.size() ? dadi_mgr.serialTable[index] : nullptr;
    }
    return nullptr;
}

DadiElt* DadiGroup::FindCopy(DadiElt* e) {
    if (e == nullptr) return nullptr;
    DadiElt* const origin = e->Origin();
    DadiGroup* g = this;
    // Each step goes one owner up; the bound keeps an owner cycle from hanging.
    for (int steps = 0; g && steps < 1000; ++steps) {
        for (const DadiMember& m : g->members_)
            if (m.elt && m.elt->Origin() == origin) return m.elt;
        if (g == dadi_mgr.defaultGroup) break;
        DadiGroup* up = g->OwnerGroup();
        if (up == g) break;
        g = up;
    }
    return nullptr;
}

void DadiGroup::AddMember(DadiElt* e) {
    if (e == nullptr) return;
    for (const DadiMember& m : members_)
        if (m.elt->Origin() == e->Origin()) return;
    DadiElt* copy = e->Clone();
    copy->SetOwner(this);
    members_.push_back(DadiMember{copy, 0});
}

void DadiGroup::AppendMember(DadiElt* e) { members_.push_back(DadiMember{e, 0}); }

std::vector<DadiGroup*> DadiGroup::SubGroups() {
    std::vector<DadiGroup*> groups;
    for (const DadiMember& m : members_) {
        if (m.elt == this) continue;
        if (auto* g = dynamic_cast<DadiGroup*>(m.elt)) groups.push_back(g);
    }
    return groups;
}

int DadiGroup::DPSelect() {
    for (int i = 0; i < kDPChannels; ++i) {
        const auto bit = static_cast<std::uint8_t>(1u << i);
        if (!(dpMask_ & bit)) {
            dpMask_ = static_cast<std::uint8_t>(dpMask_ | bit);
            return i;
        }
    }
    sys_abort("DadiGroup::DPSelect: Out of dual port channels");
}

void DadiGroup::DPRelease(int index) {
    if (index < 0 || index >= kDPChannels) return;
    dpMask_ = static_cast<std::uint8_t>(dpMask_ & ~(1u << index));
}

int DadiGroup::DPAddress(int index) { return index >= 0 && index < kDPChannels ? index * 2048 : 0; }

int DadiGroup::DPCode(int index) { return index >= 0 && index < kDPChannels ? 1035 + index : 0; }

bool DadiGroup::UpdatesParms() {
    return IsSelected() || (updateParms_ && updateParms_->Evaluate(&DadiElt::IsSelected));
}

void DadiGroup::BuildListOrder() {
    for (const DadiMember& m : members_) {
        auto* list = dynamic_cast<DadiList*>(m.elt);
        if (list == nullptr) continue;
        if (!listOrder_) listOrder_ = std::make_unique<std::vector<DadiList*>>();
        auto& order = *listOrder_;
        // After the last list it depends on, scanning from the end; first when none.
        std::size_t at = 0;
        for (std::size_t i = order.size(); i > 0; --i) {
            if (list->DependsOn(order[i - 1])) {
                at = i;
                break;
            }
        }
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), list);
    }
    if (!listOrder_) return;
    const auto& order = *listOrder_;
    for (std::size_t i = 0; i < order.size(); ++i)
        for (std::size_t j = i + 1; j < order.size(); ++j)
            if (order[i]->DependsOn(order[j])) DadiError("Circular list dependencies");
}

std::vector<DadiList*>& DadiGroup::ListOrder() {
    // A group without lists has no order; callers get an empty one they must not fill.
    static std::vector<DadiList*> none;
    none.clear();
    return listOrder_ ? *listOrder_ : none;
}

int DadiGroup::Depth() { return DadiEltDepth(this); }

// ------------------------------------------------------------------------ the required groups

void DadiDefaultGroup::CollectMembers() {
    if (!dadi_mgr.loadList) return;
    for (DadiElt* e : *dadi_mgr.loadList) {
        if (e->Owner() == nullptr) e->SetOwner(this);
        DadiGroup* owner = e->OwnerGroup();
        if (owner == nullptr) DadiError("Bad owner: %s", e->Name() ? e->Name() : "(null)");
        owner->AppendMember(e);
    }
}

void DadiSystemGroup::CollectMembers() {
    for (DadiUserIter it(kindMultiplier); it; it.Next()) {
        DadiElt* e = it.Current();
        if (!e->HasClass(classVirtual) && !e->HasParm(itemVirtual)) AddMember(e);
    }
}

void DadiModeGroup::CollectMembers() {
    for (DadiIter it(classInterleave); it; it.Next()) AddMember(it.Current());
    for (int cls : {classInterleave, classIO}) {
        for (DadiUserListIter it(0, cls); it; it.Next()) {
            DadiElt* e = it.Current();
            AddMember(e);
            if (auto* list = dynamic_cast<DadiList*>(e))
                for (DadiElt* m : list->Members()) AddMember(m);
        }
    }
    for (DadiFeedbackIter it; it; it.Next()) AddMember(it.Yielded());
    for (DadiUserIter it(kindOutput); it; it.Next()) {
        DadiElt* e = it.Current();
        if (e->Soft() < softXscan || e->Soft() > softZlimit) AddMember(e);
    }
    for (DadiUserIter it(kindMultiplier); it; it.Next()) {
        DadiElt* e = it.Current();
        if (e->HasClass(classVirtual) || e->HasParm(itemVirtual)) AddMember(e);
    }
    for (DadiUserIOIter it(kindInput); it; it.Next()) AddMember(it.Current());
}

void DadiImageGroup::CollectMembers() {
    AddAutoSelected(this, softInvAmplitudeMode);
    DadiModeGroup::CollectMembers();
}

void DadiImageMainGroup::CollectMembers() {
    AddAutoSelected(this, softMainMode);
    DadiImageGroup::CollectMembers();
}

void DadiImageInterGroup::CollectMembers() {
    AddAutoSelected(this, softInterMode);
    DadiImageGroup::CollectMembers();
}

void DadiSweepMainGroup::CollectMembers() {
    AddAutoSelected(this, softMainMode);
    DadiModeGroup::CollectMembers();
}

void DadiSweepInterGroup::CollectMembers() {
    AddAutoSelected(this, softInterMode);
    DadiModeGroup::CollectMembers();
}

// ---------------------------------------------------------------------------------- factory

DadiElt* DadiNewGroup(const char*, int kind, int soft, int modifier) {
    if (modifier != 0) DadiError("unknown modifier");
    switch (soft ? soft : kind) {
    case softDefaultGroup: return dadi_mgr.Adopt(std::make_unique<DadiDefaultGroup>());
    case softSystemDefaultGroup: return dadi_mgr.Adopt(std::make_unique<DadiSystemGroup>());
    case softImageMainGroup: return dadi_mgr.Adopt(std::make_unique<DadiImageMainGroup>());
    case softImageInterGroup: return dadi_mgr.Adopt(std::make_unique<DadiImageInterGroup>());
    case softForceMainGroup:
    case softForceInterGroup: return dadi_mgr.Adopt(std::make_unique<DadiModeGroup>());
    case softSweepMainGroup: return dadi_mgr.Adopt(std::make_unique<DadiSweepMainGroup>());
    case softSweepInterGroup: return dadi_mgr.Adopt(std::make_unique<DadiSweepInterGroup>());
    default: return dadi_mgr.Adopt(std::make_unique<DadiGroup>());
    }
}
