// What the engage and end-to-end scan tests share: running a body on the core thread while a
// harness fiber ticks the virtual controller's clock, and putting the real-time world back.
#pragma once
#include <functional>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/equipplist.h"
#include "PC/params/scanstate.h"
#include "PC/realtime/engagelist.h"
#include "PC/realtime/engagers.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/scansetup.h"
#include "PC/stage/headmotor.h"
#include "PC/toolkit/messages.h"
#include "System/processman.h"
#include "System/tests/coretest.h"
#include "platform/kernel/clock.h"
#include "sim/controller/siminstrument.h"

namespace simharness {

// Runs `body` on the core thread beside a fiber that ticks the controller's clock (and calls
// `onTick` when set) whenever the body yields.
inline void RunTicking(sim::SimInstrument& inst, const std::function<void()>& body,
                       const std::function<void()>* onTick = nullptr) {
    coretest::RunOnCore([&] {
        bool done = false;
        struct Harness {
            sim::SimInstrument* inst;
            bool* done;
            const std::function<void()>* onTick;
        };
        static Harness harness;
        harness = {&inst, &done, onTick};
        new fiber([] {
            while (!*harness.done) {
                harness.inst->Producer().Tick();
                if (harness.onTick != nullptr && *harness.onTick) (*harness.onTick)();
                Yield();
            }
        });
        body();
        done = true;
        Yield();
    });
}

// Back to no engage object, no lists, no signal configuration and no controller link.
inline void ResetRealtimeWorld(equip_plist* savedEquipment) {
    platform::SetTimeScale(1);
    SetMessageBoxAnswerHook({});
    SetEngageStatusBoxFactory({});
    SetEngageState(EngageState::withdrawn);
    DeleteEngager();
    Cmotor = nullptr;
    Pengage = nullptr;
    SetScanSetupServices({});
    SetCurrentScanList(nullptr);
    SetCurrentScannerList(nullptr);
    dadi_mgr.Reset();
    SetActiveDadiFiles(nullptr);
    Pequip = savedEquipment;
    if (DspLoIsOpen()) DspLoClose();
    platform::RunQueuedCalls();
    DspLoSetDriver(nullptr);
}

}  // namespace simharness
