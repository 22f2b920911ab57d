#include "PC/realtime/scannersens.h"

#include "System/servicetrace.h"

namespace {

void (*installed)() = nullptr;
void (*sizeChanged)() = nullptr;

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

void ScanSizeChanged() {
    if (sizeChanged != nullptr) {
        sizeChanged();
        return;
    }
    ServiceNoteOnce("ScanSizeChanged",
                    "real time: the scan code does not re-apply scan sizes yet; the new "
                    "calibration takes effect with the next scan set-up");
}

void SetScanSizeChanged(void (*changed)()) { sizeChanged = changed; }
