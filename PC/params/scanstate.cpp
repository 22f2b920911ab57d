#include "PC/params/scanstate.h"

#include "PC/params/listclasses.h"
#include "PC/params/parm.h"
#include "PC/plists/scan/scanlist.h"
#include "System/servicetrace.h"

dadi_scan_plist* Pscan = nullptr;

namespace {

scanner_plist* currentScannerList = nullptr;

// A scan-list parameter: every scan list holds it, so one that does not is a broken list.
std::int32_t ScanParm(dadi_scan_plist* list, std::int32_t tag) {
    if (list == nullptr) return -1;
    return list->search(tag, true)->AsLong();
}

// A scanner list that exists but lacks the parameter: its subsystem has not built it yet.
// The key is "scanstate " and the label, so each missing parameter is noted once.
#define READ(list, tag, label) ReadNoted(list, tag, "scanstate " label, label)
std::int32_t ReadNoted(parmlist* list, std::int32_t tag, const char* key, const char* label) {
    const std::int32_t value = ScanListValue(list, tag);
    if (list != nullptr && value < 0)
        ServiceNoteOnce(key, "scan state: the list has no \"%s\" parameter yet; read as absent",
                        label);
    return value;
}

}  // namespace

std::int32_t ScanListValue(parmlist* list, std::int32_t tag) {
    if (list == nullptr) return -1;
    parm* p = list->search(tag, false);
    return p != nullptr ? p->AsLong() : -1;
}

std::int32_t ScanOperatingMode(dadi_scan_plist* list) { return ScanParm(list, kTagOperatingMode); }
std::int32_t ScanParameterSelect(dadi_scan_plist* list) {
    return ScanParm(list, kTagParameterSelect);
}
std::int32_t ScanDriveFeedback(dadi_scan_plist* list) { return ScanParm(list, kTagDriveFeedback); }
std::int32_t ScanParmUpdateRetract(dadi_scan_plist* list) {
    return ScanParm(list, kTagParmUpdateRetract);
}

dadi_scan_plist* CurrentScanList() { return Pscan; }
void SetCurrentScanList(dadi_scan_plist* list) { Pscan = list; }

scanner_plist* CurrentScannerList() { return currentScannerList; }
void SetCurrentScannerList(scanner_plist* list) { currentScannerList = list; }

std::int32_t ScannerLinearizationLoop(scanner_plist* list) {
    return READ(list, kTagLinearizationLoop, "Linearization loop");
}

bool ScannerIsOptoXY(scanner_plist* list) {
    if (READ(list, kTagOptoXYScanner, "OptoXY Scanner") != 1) return false;
    return ScanListValue(list->Parent(), kTagXYClosedLoop) == 1;
}
