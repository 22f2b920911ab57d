#include "PC/plists/scan/listset.h"

#include <memory>

#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/equipplist.h"
#include "PC/params/hwlimits.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/listkinds.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scanner.h"
#include "PC/toolkit/gui.h"

namespace scanparm {

namespace {

constexpr std::int32_t kEquipmentKind = 72;

// Built once and kept for the run, like the limit table it holds.
parmlist& NewControllerLimits() {
    static const std::unique_ptr<controller_plist> limits = [] {
        auto list = std::make_unique<controller_plist>();
        list->InitParms();
        return list;
    }();
    return *limits;
}

}  // namespace

ListSet::ListSet(const parm& p) : own_(dynamic_cast<parmlist*>(p.OwningList())) {
    parent_ = own_ != nullptr ? own_->Parent() : nullptr;
    header_ = dynamic_cast<::ListSet*>(parent_);
}

bool ListSet::DynamicChildren() const {
    const parmlist* set = parent_ != nullptr ? parent_ : own_;
    return set != nullptr && set->DynamicChildren();
}

bool ListSet::InHeader() const { return parent_ != nullptr && parent_->DynamicChildren(); }

parmlist* ListSet::Member(std::int32_t kind) const {
    return header_ != nullptr
               ? static_cast<::ListSet*>(header_)->ListOfCategory(ListKindCategory(kind))
               : nullptr;
}

scanner_plist* ListSet::Scanner() const {
    if (header_ == nullptr) return LiveScannerList();
    return dynamic_cast<scanner_plist*>(Member(scanner_plist::kKind));
}

equip_plist* ListSet::Equipment() const {
    if (header_ == nullptr) return Pequip;
    return dynamic_cast<equip_plist*>(Member(kEquipmentKind));
}

parmlist& ListSet::Controller() const {
    parmlist* limits = Member(controller_plist::kKind);
    return limits != nullptr ? *limits : NewControllerLimits();
}

double ControllerLimit(const parm& p, std::int32_t tag, int units) {
    parmlist& limits = ListSet(p).Controller();
    auto* limit = dynamic_cast<ControllerLimitParm*>(limits.search(tag, false));
    if (limit == nullptr) limit = controller_limits::Get(NewControllerLimits(), tag);
    return limit->get_value(units);
}

bool DadiModeSelected(int soft) {
    if (!dadi_mgr.IsLoaded()) return false;
    DadiElt* mode = DadiGetElt(soft);
    return mode != nullptr && mode->IsSelected();
}

void RedisplayValueFields() {
    if (guiObject != nullptr) guiObject->RequestUpdate();
}

}  // namespace scanparm
