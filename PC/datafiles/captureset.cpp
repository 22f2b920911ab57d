#include "PC/datafiles/captureset.h"

#include "PC/params/listfiles.h"
#include "PC/toolkit/gui.h"
#include "System/debug.h"
#include "System/servicetrace.h"

CaptureSet* PFimage = nullptr;

namespace {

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
        services.transferOldImage = &TransferOldImagePlist;
        services.requestUpdate = &RequestUpdate;
    }
    SetOldRtSettingsServices(services);
}

void TransferOldImagePlist(old_image_plist*, int index) {
    TraceServiceCall("TransferOldImagePlist");
    ServiceNoteOnce(
        "TransferOldImagePlist",
        "TransferOldImagePlist: old image lists are not converted yet; data list %d keeps the values "
        "its own tags gave it\n",
        index);
}
