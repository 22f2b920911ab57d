#include "PC/datafiles/captureset.h"

#include "PC/params/listfiles.h"
#include "PC/params/listset.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/toolkit/gui.h"

ListSet* PFimage = nullptr;

namespace {

constexpr int kScanCategory = 6;
// The old settings files hold three image lists.
constexpr int kOldImageLists = 3;

OldImageTransfer oldImageTransfer = nullptr;

// The owner puts its real-time scan list in the set, and every list of the scan category is
// made as a scan list.
dadi_scan_plist* RealtimeScanList() { return static_cast<dadi_scan_plist*>(CaptureScanList()); }

parmlist* OldSettingsDataList(int index) {
    return index < kOldImageLists ? CaptureDataList(index) : nullptr;
}

void RequestUpdate() {
    if (guiObject) guiObject->RequestUpdate();
}

}  // namespace

parmlist* CaptureScanList() {
    return PFimage != nullptr ? PFimage->ListOfCategory(kScanCategory) : nullptr;
}

parmlist* CaptureDataList(int index) {
    return PFimage != nullptr ? PFimage->DataList(index) : nullptr;
}

void SetCaptureSet(ListSet* set) {
    PFimage = set;
    OldRtSettingsServices services;
    if (set) {
        services.realtimeScanList = &RealtimeScanList;
        services.dataList = &OldSettingsDataList;
        services.transferOldImage = oldImageTransfer;
        services.requestUpdate = &RequestUpdate;
    }
    SetOldRtSettingsServices(services);
}

void SetOldImageTransfer(OldImageTransfer transfer) {
    oldImageTransfer = transfer;
    if (PFimage != nullptr) SetCaptureSet(PFimage);
}
