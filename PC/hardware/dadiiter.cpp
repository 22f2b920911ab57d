#include "PC/hardware/dadiiter.h"

#include <algorithm>
#include <cstring>

#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadilist.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadisens.h"
#include "System/fatal.h"

namespace {

// The walk of an element that has no members.
std::vector<DadiElt*> noElements;

DadiGroup* AsWalkableGroup(DadiElt* e) {
    auto* g = dynamic_cast<DadiGroup*>(e);
    if (!g || g == dadi_mgr.defaultGroup || g->Members().empty()) return nullptr;
    return g;
}

}  // namespace

// ---- walk nodes

DadiElt* DadiIter::Node::Elt() const {
    if (members) return (*members)[static_cast<std::size_t>(index)].elt;
    return (*elts)[static_cast<std::size_t>(index)];
}

std::ptrdiff_t DadiIter::Node::Size() const {
    if (members) return static_cast<std::ptrdiff_t>(members->size());
    if (elts) return static_cast<std::ptrdiff_t>(elts->size());
    return 0;
}

// ---- construction

DadiIter::DadiIter(NoFirst, int a, int b, int c) {
    if (Loading()) AddItem(softDefaultGroup);
    AddItem(a);
    AddItem(b);
    AddItem(c);
}

DadiIter::DadiIter(NoFirst, DadiElt* e) { SetRoot(e); }

DadiIter::DadiIter(NoFirst, std::vector<DadiElt*>* list) : list_(list ? list : &noElements) {}

DadiIter::DadiIter(DadiElt* e) : DadiIter(NoFirst{}, e) { First(); }
DadiIter::DadiIter(std::vector<DadiElt*>* list) : DadiIter(NoFirst{}, list) { First(); }
DadiIter::DadiIter(int a, int b, int c) : DadiIter(NoFirst{}, a, b, c) { First(); }

void DadiIter::SetRoot(DadiElt* e) {
    Clear();
    list_ = nullptr;
    memberList_ = nullptr;
    if (auto* g = dynamic_cast<DadiGroup*>(e)) {
        memberList_ = &g->Members();
    } else if (auto* l = dynamic_cast<DadiList*>(e)) {
        list_ = &l->Members();
    } else {
        list_ = &noElements;
    }
}

void DadiIter::AddItem(int id) {
    if (id == 0) return;
    if (id >= kwCorvaneConfiguration && id <= kindSoftSensitivity) {
        if (kind_) sys_abort("DadiIter::AddItem: Type");
        kind_ = id;
    } else if (id >= classUser && id <= classVirtual) {
        if (class_) sys_abort("DadiIter::AddItem: Class");
        class_ = id;
    } else if (id >= softDefaultGroup && id <= softSweepInterGroup) {
        if (group_) sys_abort("DadiIter::AddItem: Group");
        group_ = id;
    } else {
        sys_abort("DadiIter::AddItem: Bad");
    }
}

bool DadiIter::Loading() { return dadi_mgr.loadList != nullptr; }

bool DadiIter::TreeWalk() const { return !list_ && !memberList_ && !group_ && !Loading(); }

bool DadiIter::WalksGroupMembers() const {
    if (list_) return false;
    return memberList_ != nullptr || (group_ != 0 && !Loading());
}

DadiIter::Node DadiIter::RootNode() const {
    Node n;
    if (list_) {
        n.elts = list_;
    } else if (memberList_) {
        n.members = memberList_;
    } else if (Loading()) {
        n.elts = dadi_mgr.loadList.get();
    } else if (group_) {
        DadiGroup* g = dadi_mgr.requiredGroups
                           ? (*dadi_mgr.requiredGroups)[group_ - softDefaultGroup]
                           : nullptr;
        if (g) n.members = &g->Members();
    } else if (dadi_mgr.defaultGroup) {
        n.members = &dadi_mgr.defaultGroup->Members();
    }
    return n;
}

// ---- moving

// One step of the raw walk (no filter); false when the walk ends.
bool DadiIter::MoveRaw(int d) {
    const bool tree = TreeWalk();
    bool firstTurn = false;
    if (path_.empty()) {
        Node root = RootNode();
        const std::ptrdiff_t size = root.Size();
        if (size == 0) return false;
        root.index = d > 0 ? 0 : size - 1;
        path_.push_back(root);
        if (d > 0) {
            position_ = 0;
            return true;
        }
        firstTurn = true;
    }
    if (d > 0 && tree) {
        if (DadiGroup* g = AsWalkableGroup(path_.back().Elt())) {
            path_.push_back(Node{&g->Members(), nullptr, 0});
            position_ += d;
            return true;
        }
    }
    if (!firstTurn) {
        for (;;) {
            Node& top = path_.back();
            top.index += d;
            if (top.index >= 0 && top.index < top.Size()) break;
            if (!tree || path_.size() < 2) {
                path_.clear();
                return false;
            }
            // Ran off a sub-group's members: back to the sub-group's own node.
            path_.pop_back();
            if (d < 0) {
                position_ += d;
                return true;
            }
        }
    }
    if (d < 0 && tree) {
        while (DadiGroup* g = AsWalkableGroup(path_.back().Elt())) {
            path_.push_back(
                Node{&g->Members(), nullptr, static_cast<std::ptrdiff_t>(g->Members().size()) - 1});
        }
    }
    position_ += d;
    return true;
}

DadiElt* DadiIter::Move(int d) {
    for (;;) {
        if (!MoveRaw(d)) {
            Clear();
            return nullptr;
        }
        DadiElt* e = path_.back().Elt();
        if (e && Accept(e)) {
            current_ = e;
            return e;
        }
    }
}

DadiElt* DadiIter::First() {
    Clear();
    return Move(+1);
}

DadiElt* DadiIter::Last() {
    Clear();
    return Move(-1);
}

DadiElt* DadiIter::Next() { return Move(+1); }
DadiElt* DadiIter::Prev() { return Move(-1); }

DadiElt* DadiIter::Step(int n) {
    if (n == 0) return Next();
    for (int i = 0; i < n; ++i) Next();
    for (int i = 0; i > n; --i) Prev();
    return current_;
}

DadiElt* DadiIter::StepBack(int n) {
    if (n == 0) return Prev();
    for (int i = 0; i < n; ++i) Prev();
    for (int i = 0; i > n; --i) Next();
    return current_;
}

DadiMember* DadiIter::CurrentMember() {
    if (path_.empty() || !path_.back().members) return nullptr;
    return &(*path_.back().members)[static_cast<std::size_t>(path_.back().index)];
}

void DadiIter::List(DadiElt* list) {
    if (group_ || kind_ || class_) sys_abort("DadiIter::List: Not a list iterator");
    auto* l = dynamic_cast<DadiList*>(list);
    if (!l || list_ == &l->Members()) return;
    DadiElt* target = current_;
    if (target) {
        if (DadiGroup* owner = l->OwnerGroup()) target = owner->FindCopy(target);
    }
    list_ = &l->Members();
    memberList_ = nullptr;
    First();
    if (!target) return;
    while (current_ && current_ != target) Next();
    if (!current_) First();
}

DadiElt* DadiIter::FirstSameName() {
    DadiElt* start = current_;
    if (!start || !start->DisplayName()) return start;
    const std::vector<Node> savedPath = path_;
    const std::int32_t savedPosition = position_;
    DadiElt* found = start;
    for (DadiElt* e = First(); e && e != start; e = Next()) {
        if (e->DisplayName() && std::strcmp(e->DisplayName(), start->DisplayName()) == 0) {
            found = e;
            break;
        }
    }
    path_ = savedPath;
    position_ = savedPosition;
    current_ = start;
    return found;
}

// ---- filters

bool DadiIter::BaseAccept(DadiElt* e) const {
    return (kind_ == 0 || e->Kind() == kind_) && (class_ == 0 || e->HasClass(class_));
}

bool DadiIter::Accept(DadiElt* e) { return BaseAccept(e); }

DadiGroupIter::DadiGroupIter(DadiElt* e) : DadiIter(NoFirst{}, e) {
    AddItem(kindGroup);
    First();
}
DadiGroupIter::DadiGroupIter(std::vector<DadiElt*>* list) : DadiIter(NoFirst{}, list) {
    AddItem(kindGroup);
    First();
}
DadiGroupIter::DadiGroupIter(int group, int cls) : DadiIter(NoFirst{}, group, kindGroup, cls) {
    First();
}

bool DadiGroupIter::Accept(DadiElt* e) {
    // The default group is its own first member: a walk over a group's members leaves it out.
    if (WalksGroupMembers() && e == dadi_mgr.defaultGroup) return false;
    return BaseAccept(e);
}

DadiListIter::DadiListIter(DadiElt* e) : DadiIter(NoFirst{}, e) {
    AddItem(kindList);
    First();
}
DadiListIter::DadiListIter(std::vector<DadiElt*>* list) : DadiIter(NoFirst{}, list) {
    AddItem(kindList);
    First();
}
DadiListIter::DadiListIter(int group, int cls) : DadiIter(NoFirst{}, group, kindList, cls) {
    First();
}

DadiModeIter::DadiModeIter(DadiElt* e) : DadiIter(NoFirst{}, e) {
    AddItem(kindMode);
    First();
}
DadiModeIter::DadiModeIter(std::vector<DadiElt*>* list) : DadiIter(NoFirst{}, list) {
    AddItem(kindMode);
    First();
}
DadiModeIter::DadiModeIter(int group, int cls) : DadiIter(NoFirst{}, group, kindMode, cls) {
    First();
}

DadiIOIter::DadiIOIter(DadiElt* e) : DadiIter(NoFirst{}, e) { First(); }
DadiIOIter::DadiIOIter(std::vector<DadiElt*>* list) : DadiIter(NoFirst{}, list) { First(); }
DadiIOIter::DadiIOIter(int a, int b, int c) : DadiIter(NoFirst{}, a, b, c) { First(); }
DadiIOIter::DadiIOIter(NoFirst, int a, int b, int c) : DadiIter(NoFirst{}, a, b, c) {}

DadiIO* DadiIOIter::CurrentIO() const { return dynamic_cast<DadiIO*>(Current()); }

bool DadiIOIter::AnyIOAccept(DadiElt* e) const {
    return IsIOKind(e->Kind()) && (ClassFilter() == 0 || e->HasClass(ClassFilter()));
}

bool DadiIOIter::Accept(DadiElt* e) { return KindFilter() ? BaseAccept(e) : AnyIOAccept(e); }

DadiSensIter::DadiSensIter(std::vector<DadiElt*>* list) : DadiIter(NoFirst{}, list) {
    AddItem(kindSoftSensitivity);
    First();
}
DadiSensIter::DadiSensIter(int group, int cls)
    : DadiIter(NoFirst{}, group, kindSoftSensitivity, cls) {
    First();
}

DadiUserIter::DadiUserIter(int a, int b, int c) : DadiIter(NoFirst{}, a, b, c) { First(); }
bool DadiUserIter::Accept(DadiElt* e) { return BaseAccept(e) && e->IsUser(); }

DadiUserListIter::DadiUserListIter(int group, int cls) : DadiIter(NoFirst{}, group, kindList, cls) {
    First();
}
bool DadiUserListIter::Accept(DadiElt* e) { return BaseAccept(e) && e->IsUser(); }

DadiUserModeIter::DadiUserModeIter(int group, int cls) : DadiIter(NoFirst{}, group, kindMode, cls) {
    First();
}
bool DadiUserModeIter::Accept(DadiElt* e) { return BaseAccept(e) && e->IsUser(); }

DadiUserFeedbackIter::DadiUserFeedbackIter(int group, int cls)
    : DadiIter(NoFirst{}, group, kindSPMFeedback, cls) {
    First();
}
bool DadiUserFeedbackIter::Accept(DadiElt* e) { return BaseAccept(e) && e->IsUser(); }

DadiUserIOIter::DadiUserIOIter(int a, int b, int c) : DadiIOIter(NoFirst{}, a, b, c) { First(); }

bool DadiUserIOIter::Accept(DadiElt* e) {
    // With the developer switch on, every enhanced input with a display name counts as a user
    // input, whatever its IO kind.
    if (KindFilter() == kindInput && DadiEnhancedFeatures())
        return AnyIOAccept(e) && e->IsUserInput();
    return DadiIOIter::Accept(e) && e->IsUser();
}

// ---- feedback setpoints

namespace {

DadiElt* SetpointOf(DadiElt* e) {
    auto* fb = dynamic_cast<DadiSPMFeedback*>(e);
    return fb ? fb->Setpoint() : nullptr;
}

}  // namespace

DadiFeedbackIter::DadiFeedbackIter(int group, int cls)
    : DadiIter(NoFirst{}, group, kindSPMFeedback, cls) {
    First();
}

DadiElt* DadiFeedbackIter::Yielded() const { return Current() ? SetpointOf(Current()) : nullptr; }

bool DadiFeedbackIter::Accept(DadiElt* e) {
    if (!BaseAccept(e) || !e->IsUser()) return false;
    // A feedback element without a setpoint has nothing to yield.
    DadiElt* setpoint = SetpointOf(e);
    if (!setpoint) return false;
    return !EarlierInWalk(
        [&](DadiElt* f) { return BaseAccept(f) && f->IsUser() && SetpointOf(f) == setpoint; });
}

// ---- virtual channels

DadiVirtualIter::DadiVirtualIter(DadiIO* io, int id) : DadiIter(NoFirst{}, 0, 0, 0), io_(io) {
    // While loading, the owners are not known yet: the load list is walked.
    if (!Loading() && io && io->OwnerGroup()) SetRoot(io->OwnerGroup());
    if (id != classVirtual) AddItem(id);
    First();
}

bool DadiVirtualIter::Accept(DadiElt* e) {
    if (!io_ || !BaseAccept(e) || !IsIOKind(e->Kind()) || !e->HasClass(classVirtual)) return false;
    const char* prefix = io_->VirtualName();
    const char* name = e->Name();
    if (!prefix || !name || std::strncmp(name, prefix, std::strlen(prefix)) != 0) return false;
    return e->ModeHolds();
}

DadiVirtualRegIter::DadiVirtualRegIter(DadiIO* io, int id) : DadiVirtualIter(io, id) { First(); }

bool DadiVirtualRegIter::Accept(DadiElt* e) {
    if (!DadiVirtualIter::Accept(e)) return false;
    if (!e->IsSelected()) return true;
    auto* channel = dynamic_cast<DadiIO*>(e);
    if (!channel || io_->VirtualReg() < 0 || io_->VirtualReg() != channel->GetLSBint())
        return false;
    return io_->VirtualSum() < 0 || channel->VirtualSum() == io_->VirtualSum();
}

// ---- element lists

void DadiEltList::Rebuild() {
    // Description order: by the serial number of each element's origin in the default group.
    auto key = [](DadiElt* e) {
        DadiElt* origin = e->Counterpart(softDefaultGroup);
        if (!origin) origin = e->Origin() ? e->Origin() : e;
        return origin->SerialNo();
    };
    std::vector<std::pair<int, DadiElt*>> keyed;
    keyed.reserve(elts_.size());
    for (DadiElt* e : elts_) keyed.emplace_back(key(e), e);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DadiElt*> sorted;
    sorted.reserve(keyed.size());
    for (const auto& k : keyed) sorted.push_back(k.second);
    elts_ = std::move(sorted);
}
