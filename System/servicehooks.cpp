#include "System/servicehooks.h"

#include "PC/graphics/graphics.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dsp.h"
#include "PC/hardware/dspscan.h"
#include "PC/hardware/rs232.h"
#include "PC/params/equipplist.h"
#include "PC/params/profiles.h"
#include "PC/realtime/engage.h"
#include "PC/realtime/rtscreen.h"
#include "PC/accessories/accessories.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "PC/tune/tune.h"

void BindParameterLayerServices() {
    EquipServiceHooks equip;
    equip.sayMessage = [](const char* title, const char* text) { SayMessage(title, "%s", text); };
    equip.findComPortForEquip = &FindComPortForEquip;
    SetEquipServiceHooks(equip);
    // Register 516's geometry bit is raised only for controllers before generation 4.
    SetDspGeometryBitHook([] { return Pequip != nullptr && !Pequip->IsControllerGen4(); });

    ProfileServiceHooks profile;
    profile.sayMessage = [](const char* title, const char* text) { SayMessage(title, "%s", text); };
    profile.sayError = [](const char* text) { SayError("%s", text); };
    profile.askOkCancel = [](const char* title, const char* text) -> bool { return AskOkCancel(title, "%s", text); };
    profile.controllerClass = &ControllerClass;
    profile.setActiveDadiFiles = &SetActiveDadiFiles;
    profile.showProfileName = [](const char* name) { StatusBar::SetText(1, name); };
    profile.beginBusy = [] {
        if (guiObject) guiObject->BeginBusy();
    };
    profile.endBusy = [] {
        if (guiObject) guiObject->EndBusy(false);
    };
    profile.closeScreens = [] { screenSelector.CloseScreens(); };
    profile.rebuildScreens = [] {
        screenSelector.Rebuild();
        screenSelector.ShowCurrent();
    };
    profile.readRealtimeSettings = [](const char* bagFile) { ReadRtParSettings(bagFile); };
    profile.msmProbeOff = [] { UserSetMSMProbe(false); };
    profile.tipEngaged = []() -> bool {
        EngageType* engage = CurrentEngageType();
        return engage && !engage->TipIsWithdrawn();
    };
    profile.showMeterScreen = &ShowMeterScreen;
    SetProfileServiceHooks(profile);
}
