#include "PC/datafiles/captureset.h"

#include "PC/params/listfiles.h"
#include "PC/toolkit/gui.h"
#include "System/debug.h"

CaptureSet* PFimage = nullptr;

namespace {

OldImageTransfer oldImageTransfer = nullptr;

dadi_scan_plist* RealtimeScanList() { return PFimage ? PFimage->Prealtime : nullptr; }

parmlist* DataList(int index) {
    return PFimage && index >= 0 && index < 3 ? PFimage->data[index] : nullptr;
}

void RequestUpdate() {
    if (guiObject) guiObject->RequestUpdate();
}

}  // namespace

void SetCaptureSet(CaptureSet* set) {
    PFimage = set;
    OldRtSettingsServices services;
    if (set) {
        services.realtimeScanList = &RealtimeScanList;
        services.dataList = &DataList;
        services.transferOldImage = oldImageTransfer;
        services.requestUpdate = &RequestUpdate;
    }
    SetOldRtSettingsServices(services);
}

void SetOldImageTransfer(OldImageTransfer transfer) {
    oldImageTransfer = transfer;
    if (PFimage != nullptr) SetCaptureSet(PFimage);
}
