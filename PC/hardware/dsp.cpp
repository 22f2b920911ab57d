#include "PC/hardware/dsp.h"

#include <atomic>

#include "System/binfile.h"
#include "System/debug.h"
#include "System/servicetrace.h"

namespace {

std::atomic<int> controllerClassValue{0};

}  // namespace

bool DownloadDspFirmware() {
    TraceServiceCall("DownloadDspFirmware");
    BinFile image("dsp.bin");
    image.Load();
    if (!image.Data()) {
        Debug("DownloadDspFirmware: cannot load dsp.bin\n");
        return false;
    }
    // The image is there, but nothing can take it: no controller is reachable yet.
    ServiceNoteOnce("DownloadDspFirmware", "DownloadDspFirmware: no controller driver yet; dsp.bin (%zu bytes) "
                                           "is not sent and no controller is present\n",
                    image.Size());
    return false;
}

void DspWriteRegisterSeq(int reg, std::int32_t value) {
    TraceServiceCall("DspWriteRegisterSeq");
    ServiceNoteOnce("DspWriteRegisterSeq", "DspWriteRegisterSeq: no controller driver yet; register writes are "
                                           "dropped\n");
    Debug(dtDSP, "DspWriteRegisterSeq(%d, %d) dropped\n", reg, static_cast<int>(value));
}

int ControllerClass() { return controllerClassValue.load(); }

void IdentifyController() {
    TraceServiceCall("IdentifyController");
    ServiceNoteOnce("IdentifyController", "IdentifyController: no controller driver yet; the controller is not "
                                          "identified (class stays %d)\n",
                    controllerClassValue.load());
}

void SetControllerClass(int controllerClass) {
    controllerClassValue.store(controllerClass >= 0 && controllerClass <= 4 ? controllerClass : 0);
}
