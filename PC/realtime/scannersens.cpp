#include "PC/realtime/scannersens.h"

#include "System/servicetrace.h"

namespace {

void (*installed)() = nullptr;

}  // namespace

void ScannerSensUpdate() {
    if (installed != nullptr) {
        installed();
        return;
    }
    ServiceNoteOnce("ScannerSensUpdate",
                    "real time: no scanner sensitivity update is installed; offsets change only "
                    "the scan list");
}

void SetScannerSensUpdate(void (*update)()) { installed = update; }
