#include "PC/realtime/rtscreen.h"

#include "System/servicetrace.h"

namespace {

rtScreen* currentScreen = nullptr;
std::unique_ptr<rtScreen> ownedScreen;

}  // namespace

rtScreen* GetRtScreen() { return currentScreen; }

void SetRtScreen(rtScreen* screen) { currentScreen = screen; }

void InstallRtScreen(std::unique_ptr<rtScreen> screen) {
    // The old screen goes first: its destructor stops the data that would reach it.
    currentScreen = nullptr;
    ownedScreen.reset();
    ownedScreen = std::move(screen);
    currentScreen = ownedScreen.get();
}

int CurrentScreenKind() { return currentScreen != nullptr ? currentScreen->ScreenKind() : 0; }

void CloseRealtimeScreen() {
    TraceServiceCall("CloseRealtimeScreen");
    if (currentScreen) currentScreen->StopCapture();
    currentScreen = nullptr;
    ownedScreen.reset();
    ServiceNoteOnce("rtScreen.meter", "Real-time screens: no meter screen yet; nothing shown\n");
}

void ShowMeterScreen() {
    TraceServiceCall("ShowMeterScreen");
    ServiceNoteOnce("rtScreen.meter", "Real-time screens: no meter screen yet; nothing shown\n");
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
