#include "PC/hardware/dadimgr.h"

#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/params/instrhandle.h"
#include "PC/toolkit/gui.h"
#include "System/fatal.h"

Dadi_mgr dadi_mgr;

namespace {

void CheckFlag(int id) {
    if (id < flagAutoSelect || id > flagLinkToTndFbLimit)
        sys_abort("Dadi_mgr::HasFlag: Bad flag index");
}

}  // namespace

Dadi_mgr::Dadi_mgr() { Reset(); }

Dadi_mgr::~Dadi_mgr() = default;

void Dadi_mgr::startup() {
    if (guiObject) guiObject->BeginBusy();
    struct EndBusy {
        ~EndBusy() {
            if (guiObject) guiObject->EndBusy(false);
        }
    } endBusy;
    DadiForceUpdateModes();
}

void Dadi_mgr::shutdown() {
    shuttingDown = true;
    DadiUpdateModes();
}

void Dadi_mgr::update() { DadiUpdateModes(); }

void Dadi_mgr::reset() { DadiForceUpdateModes(); }

void Dadi_mgr::Reset() {
    fileList.reset();
    loadList.reset();
    defaultGroup = nullptr;
    requiredGroups.reset();
    serialTable.clear();
    serialTable.shrink_to_fit();
    // Every element made for the old configuration goes, clones included: the group tree only
    // refers to them, so nothing else would.
    elements.clear();
    elements.shrink_to_fit();
    nextSerial = kDadiFirstSerial;
    errorText = "Uninitialized";
    currentFile = nullptr;
    openFiles.clear();
    flags = 0;
    engage = 0;
    constants.clear();
    shuttingDown = false;
    whatIf = false;
}

bool Dadi_mgr::HasFlag(int id) const {
    CheckFlag(id);
    return (flags >> (id - flagAutoSelect)) & 1u;
}

void Dadi_mgr::SetFlag(int id, bool on) {
    CheckFlag(id);
    const std::uint32_t bit = 1u << (id - flagAutoSelect);
    flags = on ? (flags | bit) : (flags & ~bit);
}

// ------------------------------------------------------------------------------ global lookups

DadiGroup* DadiRequiredGroup(int id) {
    if (!dadi_mgr.requiredGroups || id < softDefaultGroup || id > softSweepInterGroup)
        return nullptr;
    return (*dadi_mgr.requiredGroups)[static_cast<std::size_t>(id - softDefaultGroup)];
}

DadiElt* DadiMainElt(int id) {
    if (!dadi_mgr.IsLoaded()) return nullptr;
    if (DadiGroup* group = DadiRequiredGroup(softImageMainGroup))
        if (DadiElt* e = group->Elt(id)) return e;
    return DadiGetElt(id);
}

DadiIO* DadiMainIO(int id) { return dynamic_cast<DadiIO*>(DadiMainElt(id)); }

DadiElt* DadiGetElt(int id) {
    if (id >= softDefaultGroup && id <= softSweepInterGroup) return DadiRequiredGroup(id);
    return dadi_mgr.defaultGroup ? dadi_mgr.defaultGroup->Elt(id) : nullptr;
}

bool DadiDefined(int id) {
    return dadi_mgr.defaultGroup && dadi_mgr.defaultGroup->Elt(id) != nullptr;
}

bool IsContactModeFlag() { return dadi_mgr.HasFlag(flagContactMode); }

bool IsPeckModeFlag() { return dadi_mgr.HasFlag(flagPeckMode); }

bool IsStmModeFlag() { return dadi_mgr.HasFlag(flagSTMMode); }

bool IsScmModeFlag() { return dadi_mgr.HasFlag(flagSCMMode); }

bool IsAfmModeFlag() { return IsPeckModeFlag() || IsContactModeFlag() || IsScmModeFlag(); }

bool DadiEnhancedFeatures() { return dadi_mgr.EnhancedFeatures(); }
