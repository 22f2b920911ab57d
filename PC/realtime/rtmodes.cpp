#include "PC/realtime/rtmodes.h"

#include "PC/realtime/engagestate.h"
#include "PC/realtime/rtscreen.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"
#include "System/servicetrace.h"

namespace {

RealtimeModeServices services;
// The companion scope screen (the live screen itself is owned through InstallRtScreen).
std::unique_ptr<rtScreen> companion;
bool withdrawing = false;

constexpr int kImageKind = 1;
constexpr int kEcKind = 10;
constexpr int kMeterKind = 0;

// Screens for which no maker is installed are not made: said once.
std::unique_ptr<rtScreen> Made(const std::function<std::unique_ptr<rtScreen>()>& maker,
                               const char* what) {
    if (maker) return maker();
    ServiceNoteOnce(what, "Real-time modes: no %s is built yet; none is shown\n", what);
    return nullptr;
}

bool Ask(const std::function<bool()>& query) { return query ? query() : false; }

void Call(const std::function<void()>& call) {
    if (call) call();
}

void MakeCurrent(std::unique_ptr<rtScreen> screen) { InstallRtScreen(std::move(screen)); }

void DeleteCompanion() { companion.reset(); }

void SetOperatingMode(int mode) {
    if (services.operatingMode && services.operatingMode() == mode) return;
    if (services.setOperatingMode)
        services.setOperatingMode(mode);
    else
        ServiceNoteOnce("OperatingMode",
                        "Real-time modes: no scan list; \"Operating mode\" %d is not set\n", mode);
    Call(services.updateAllManagers);
}

void SetView(int view) {
    if (services.setView) services.setView(view);
}

// The capture keys run in a fiber of their own, so that a key press never blocks the gui step
// that delivers it.
void CaptureKey() { StartRealtimeCapture(); }

void BindEngageKeys(Gui& gui) {
    gui.AddHotKeyFn(kKeyEngage, &EngageFromProgram);
    gui.AddHotKeyFn(kKeyFalseEngage, &DoFalseEngage);
    gui.AddHotKeyFn(kKeyWithdraw, &WithdrawFromProgram);
}

// The binding owns its action, which it deletes when the keys are reset.
void BindCaptureKey(Gui& gui) { gui.AddHotKeyFn(kKeyCapture, &CaptureKey); }

}  // namespace

void SetRealtimeModeServices(RealtimeModeServices s) { services = std::move(s); }

const RealtimeModeServices& GetRealtimeModeServices() { return services; }

rtScreen* CompanionScopeScreen() { return companion.get(); }

void CloseRealtimeScreen(bool visionNotice) {
    TraceServiceCall("CloseRealtimeScreen");
    if (rtScreen* screen = GetRtScreen()) {
        screen->StopCapture();
        if (visionNotice) Call(services.releaseVisionWindow);
        InstallRtScreen(nullptr);
    }
    DeleteCompanion();
}

void ShowImageScreen() {
    TraceServiceCall("ShowImageScreen");
    const bool pot = Ask(services.ecPotentiostat);
    if (!TipIsEngaged() && !pot) {
        ShowMeterScreen();
        return;
    }
    DeleteCompanion();
    if (rtScreen* screen = GetRtScreen()) {
        const int kind = screen->ScreenKind();
        if (kind == kImageKind || kind == kEcKind) {
            screen->Show();
            screen->PrepareCaptureBuffers();
            screen->Redisplay();
            screen->EndCursorMode();
        } else {
            CloseRealtimeScreen(true);
        }
    }
    if (rtScreen* screen = GetRtScreen()) {
        if (screen->ShowsOpticalWindow()) Call(services.releaseVisionWindow);
    } else if (auto made = Made(services.makeImageScreen, "image screen")) {
        MakeCurrent(std::move(made));
        GetRtScreen()->StartData(0);
    }
    if (guiObject) {
        guiObject->ResetHotKeys();
        BindCaptureKey(*guiObject);
        Call(services.bindImageKeys);
        BindEngageKeys(*guiObject);
        if (pot) Call(services.bindPotentiostatKeys);
    }
    SetOperatingMode(1);
    SetView(2);
}

void ShowScopeScreen() {
    TraceServiceCall("ShowScopeScreen");
    rtScreen* screen = GetRtScreen();
    if (screen && screen->ScreenKind() != kImageKind && screen->ScreenKind() != kEcKind) {
        CloseRealtimeScreen(true);
        screen = nullptr;
    }
    if (!screen) {
        if (auto made = Made(services.makeScopeScreen, "scope screen")) {
            MakeCurrent(std::move(made));
            GetRtScreen()->StartData(0);
        }
    } else if (!companion) {
        screen->Hide();
        Call(services.releaseVisionWindow);
        companion = Made(services.makeScopeScreen, "scope screen");
        if (companion) companion->StartData(0);
    }
    if (TipIsEngaged() && guiObject) {
        guiObject->ResetHotKeys();
        BindCaptureKey(*guiObject);
        BindEngageKeys(*guiObject);
    }
    if (services.setOperatingMode) services.setOperatingMode(2);
    Call(services.updateAllManagers);
    SetView(3);
}

void ShowMeterScreen() {
    TraceServiceCall("ShowMeterScreen");
    DeleteCompanion();
    if (rtScreen* screen = GetRtScreen(); screen && screen->ScreenKind() != kMeterKind)
        CloseRealtimeScreen(true);
    const bool running = Ask(services.engageRunning);
    const bool meter = Ask(services.meterWanted) && !running;
    const bool camera = Ask(services.cameraAvailable);
    if (!GetRtScreen()) {
        std::unique_ptr<rtScreen> made;
        if (services.makeMeterScreen && (meter || (camera && !running)))
            made = services.makeMeterScreen(meter ? (camera ? 2 : 0) : 1);
        if (!made) made = Made(services.makeBlankScreen, "blank screen");
        if (made) MakeCurrent(std::move(made));
    }
    if (!meter) SetOperatingMode(0);
    if (guiObject) {
        guiObject->ResetHotKeys();
        BindEngageKeys(*guiObject);
        if (Ask(services.ecPotentiostat)) Call(services.bindPotentiostatKeys);
    }
    SetView(1);
}

bool StartRealtimeCapture() {
    TraceServiceCall("StartRealtimeCapture");
    rtScreen* screen = GetRtScreen();
    if (!screen) return false;
    // Beside a scope the capture keys capture the scope, never over a running image capture.
    if (companion) {
        if (screen->CaptureState() == 1) {
            SayWarning("Image capture in progress");
            return false;
        }
        screen = companion.get();
    }
    const int state = screen->CaptureState();
    if (state != 1 && state != 2) {
        if (!TipIsEngaged()) {
            SayError("Must be engaged to capture data");
            return false;
        }
        const std::int64_t size = screen->CaptureSize();
        if (size > 0 && services.captureUnitsFree) {
            const std::int64_t units = services.captureUnitsFree(static_cast<std::uint64_t>(size));
            if (units >= 0 && units < 1) {
                SayError("Not enough space left on the capture drive");
                return false;
            }
            if (units >= 0 && units < 3) SayWarning("Capture drive near capacity");
        }
    }
    screen->Capture();
    return true;
}

namespace {

// One engage through the engage object; false when there is none.
bool RunEngage(bool height, bool falseEngage) {
    if (!services.engage) {
        ServiceNoteOnce("Engage", "Real-time modes: no engage object is built yet; no engage\n");
        return false;
    }
    services.engage(height, falseEngage);
    Call(services.redisplayStatus);
    return true;
}

}  // namespace

void EngageFromProgram() {
    TraceServiceCall("EngageFromProgram");
    if (Ask(services.ecPotentiostat)) ShowMeterScreen();
    if (!IsEngaging()) RunEngage(Ask(services.heightEngageChosen), false);
    SetView(2);
}

void DoFalseEngage() {
    TraceServiceCall("DoFalseEngage");
    if (!IsEngaging()) RunEngage(false, true);
    SetView(2);
}

int HeightEngage() {
    TraceServiceCall("HeightEngage");
    if (!IsEngaging()) RunEngage(true, false);
    return EngagerStatus();
}

void WithdrawFromProgram() {
    TraceServiceCall("WithdrawFromProgram");
    if (!withdrawing) {
        withdrawing = true;
        if (services.withdraw)
            services.withdraw();
        else
            ServiceNoteOnce("Withdraw",
                            "Real-time modes: no engage object is built yet; no "
                            "withdraw\n");
        Call(services.redisplayStatus);
        withdrawing = false;
    }
    SetView(1);
}
