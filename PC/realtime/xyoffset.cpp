#include "PC/realtime/xyoffset.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dspscan.h"
#include "PC/params/meas.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scanner.h"
#include "PC/plists/scannerxy.h"
#include "PC/realtime/closedloop.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/scansetup.h"
#include "PC/toolkit/messages.h"
#include "System/processman.h"
#include "System/timer.h"

namespace {

namespace sx = scanner_xy;

constexpr double kSwingRate = 262144.0;
// The closed loop's centring: both sensors within this many steps, polled, for at most so long.
constexpr std::int32_t kCentreTolerance = 80;
constexpr double kCentrePoll = 0.1;
constexpr double kCentreTimeout = 10.0;
constexpr int kUnitsVolts = 4;  // units kind of the scan list's offsets as the register takes them

// Offset and size registers of the scan outputs.
enum : int {
    kRegTrigger = 0x200,
    kRegXScan = 0x201,
    kRegYScan = 0x202,
    kRegXOffset = 0x210,
    kRegYOffset = 0x211,
    kRegXSize = 0x212,
    kRegYSize = 0x213,
    kRegZOffset = 0x215,
    kRegZScale = 0x216,
};

DadiIO* Io(int soft) { return DadiMainIO(soft); }
double Lsb(int soft) {
    DadiIO* io = Io(soft);
    return io != nullptr ? std::trunc(io->GetLSB()) : 0;
}
double LsbFactor(int soft) {
    DadiIO* io = Io(soft);
    return io != nullptr ? io->LSBFactor() : 1;
}

scanner_plist* Scanner() { return dynamic_cast<scanner_plist*>(CurrentScannerList()); }
bool LoopOpen() {
    scanner_plist* s = Scanner();
    return s == nullptr || !s->IsLinearizationLoopClosed();
}

void LoadOffsets(bool mirror) {
    double x = Lsb(softXoffset), y = Lsb(softYoffset), z = Lsb(softZoffset);
    if (mirror) {
        y = -y;
        z = -z;
        if (LsbFactor(softXoffset) < 0) x = -x;
    }
    DspSync();
    DspCenterXY();
    DspRamp(kRegTrigger, 0, kOffsetRampRate);
    DspSetRegister(kRegZScale, 0);
    DspRamp(kRegZOffset, z, kOffsetRampRate);
    DspRamp(kRegXScan, 0, kOffsetRampRate);
    DspSetRegister(kRegXSize, 0);
    DspRamp(kRegXOffset, x, kOffsetRampRate);
    DspRamp(kRegYScan, 0, kOffsetRampRate);
    DspSetRegister(kRegYSize, 0);
    DspRamp(kRegYOffset, y, kOffsetRampRate);
}

// The Z-limit multiplier at its full range; the loop gains keep their effect by the ratio.
void FullZRange() {
    DadiIO* z = Io(softZlimit);
    if (z == nullptr) return;
    const double old = z->GetLSB();
    const double full = std::trunc(z->MeasToLSB(Meas(z->HalfRange(), z->Range().GetUnits())));
    z->SetLSB(full);
    if (full == 0) return;
    const double ratio = old / full;
    for (int soft : {softSPMFbIgain, softSPMFbPgain})
        if (DadiIO* g = Io(soft)) g->SetLSB(std::trunc(g->GetLSB() * ratio));
}

void Centre() {
    double x = 0, y = 0;
    dadi_scan_plist* scan = dynamic_cast<dadi_scan_plist*>(CurrentScanList());
    if (LoopOpen() && scan != nullptr) {
        x = std::trunc(scan->x_offset()->get_value(kUnitsVolts) * LsbFactor(softXoffset));
        y = std::trunc(scan->y_offset()->get_value(kUnitsVolts) * LsbFactor(softYoffset));
    }
    DspScanReset();
    DspRamp(kRegXScan, 0, kOffsetRampRate);
    DspRamp(kRegYScan, 0, kOffsetRampRate);
    DspRamp(kRegXSize, 0, kOffsetRampRate);
    DspRamp(kRegXOffset, x, kOffsetRampRate);
    DspRamp(kRegYSize, 0, kOffsetRampRate);
    DspRamp(kRegYOffset, y, kOffsetRampRate);
    FullZRange();
    scanner_plist* s = Scanner();
    const double sum = s != nullptr ? sx::Value(*s, sx::kZMax) + sx::Value(*s, sx::kZMin) : 0;
    DadiIO* zo = Io(softZoffset);
    if (std::fabs(sum) > 1.0 && zo != nullptr)
        zo->RampLSB(zo->MeasToLSB(Meas(-sum / 2, "V")), kOffsetRampRate);
    else
        DspRamp(kRegZOffset, 0, kOffsetRampRate);
    DspSync();
    LoadScanSetup();
    if (scan != nullptr)
        DspSetScanLine(scan->bidirectional_scan()->get_value() != 0 ? 1 : 0,
                       scan->lines()->get_value(0), false);
    DspSync();
    LoadClosedLoopSetup();
}

// Whether the closed loop centres the tip: a closed-loop controller with the loop closed.
bool LoopCentres() { return ClosedLoopController() && !LoopOpen(); }

// The sensors' readings as whole register steps.
std::int32_t Reading(int soft) {
    DadiIO* io = Io(soft);
    return io != nullptr ? io->SampleLSBint() : 0;
}

// The closed loop takes the tip to the centre in its own time: the sensors must read it there.
void AwaitCentre() {
    Deadline deadline;
    deadline.Set(kCentreTimeout);
    std::int32_t x = 0, y = 0;
    for (;;) {
        x = Reading(softLinX);
        y = Reading(softLinY);
        if (std::abs(x) < kCentreTolerance && std::abs(y) < kCentreTolerance) return;
        if (deadline.Expired()) break;
        WaitSeconds(kCentrePoll);
    }
    SayError("Tip didn't make it to the center (%d, %d)", x, y);
}

void SwingDown() {
    auto ramp = [](int reg, double to, double rate) { DspRampRegisterSynced(reg, to, rate); };
    ramp(kRegXOffset, 0, kSwingRate);
    ramp(kRegYOffset, 0, kSwingRate);
    ramp(kRegXSize, 0xffff, kSwingRate);
    ramp(kRegYSize, 0xffff, kSwingRate);
    for (int n = 32768; n > 0; n -= 4096) {
        ramp(kRegXScan, n, kSwingRate);
        ramp(kRegYScan, n, kSwingRate);
        ramp(kRegXScan, -n, kSwingRate);
        ramp(kRegYScan, -n, kSwingRate);
    }
    ramp(kRegXScan, 0, kSwingRate);
    ramp(kRegYScan, 0, kSwingRate);
    ramp(kRegXSize, 0, kSwingRate * 100);
    ramp(kRegYSize, 0, kSwingRate * 100);
}

}  // namespace

void SetXYOffsetMode(int mode) {
    auto& state = engagestate_detail::Get();
    if (state.engaged || mode < 1 || mode > 4) {
        state.xyOffsetMode = 0;
        return;
    }
    // The closed-loop set-up reads the mode being applied.
    state.xyOffsetMode = mode;
    switch (mode) {
    case 1:
    case 4: LoadOffsets(mode == 4); break;
    case 2: Centre(); break;
    case 3:
        // The closed loop centres without the swing; an open-loop piezo creeps less after it.
        if (LoopCentres()) {
            Centre();
            AwaitCentre();
        } else {
            SwingDown();
            Centre();
        }
        break;
    default: break;
    }
    state.xyOffsetMode = mode;
}

int XYOffsetMode() { return engagestate_detail::Get().xyOffsetMode; }

bool IsXYCentred() {
    const auto& s = engagestate_detail::Get();
    return s.engaged || s.xyOffsetMode == 2 || s.xyOffsetMode == 3;
}
