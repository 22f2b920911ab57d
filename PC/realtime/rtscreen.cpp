#include "PC/realtime/rtscreen.h"

#include "System/servicetrace.h"

namespace {

rtScreen* currentScreen = nullptr;

}  // namespace

rtScreen* GetRtScreen() { return currentScreen; }

void SetRtScreen(rtScreen* screen) { currentScreen = screen; }

int CurrentScreenKind() { return currentScreen != nullptr ? currentScreen->ScreenKind() : 0; }

void CloseRealtimeScreen() {
    TraceServiceCall("CloseRealtimeScreen");
    ServiceNoteOnce("rtScreen", "Real-time screens: none exist yet; nothing to close or show\n");
    currentScreen = nullptr;
}

void ShowMeterScreen() {
    TraceServiceCall("ShowMeterScreen");
    ServiceNoteOnce("rtScreen", "Real-time screens: none exist yet; nothing to close or show\n");
}

bool StartRealtimeCapture() {
    if (GetRtScreen() == nullptr) {
        ServiceNoteOnce("StartRealtimeCapture",
                        "StartRealtimeCapture: no real-time screen; no capture started\n");
        return false;
    }
    ServiceNoteOnce("StartRealtimeCapture.screen",
                    "StartRealtimeCapture: the screens cannot capture yet\n");
    return false;
}
