#include "PC/params/scanstate.h"

#include "PC/params/parm.h"
#include "PC/plists/scan/scanlist.h"

dadi_scan_plist* Pscan = nullptr;

namespace {

ScannerCalibration* currentScannerList = nullptr;

// A scan-list parameter: every scan list holds it, so one that does not is a broken list.
std::int32_t ScanParm(dadi_scan_plist* list, std::int32_t tag) {
    if (list == nullptr) return -1;
    return list->search(tag, true)->AsLong();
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
parmlist* CurrentScanParmList() { return Pscan; }

ScannerCalibration* CurrentScannerList() { return currentScannerList; }
void SetCurrentScannerList(ScannerCalibration* list) { currentScannerList = list; }

std::int32_t ScannerLinearizationLoop(ScannerCalibration* list) {
    if (list == nullptr) return -1;
    return list->IsLinearizationLoopClosed() ? 1 : 0;
}

bool ScannerIsOptoXY(ScannerCalibration* list) { return list != nullptr && list->IsOptoXY(); }
