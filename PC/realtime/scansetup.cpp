#include "PC/realtime/scansetup.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "PC/datafiles/captureset.h"
#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/dynparm.h"
#include "PC/params/forcelist.h"
#include "PC/params/meas.h"
#include "PC/params/scanstate.h"
#include "PC/params/units.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/profiler.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scan/scanparm.h"
#include "PC/plists/scanner.h"
#include "PC/plists/scannerxy.h"
#include "PC/realtime/closedloop.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/rtscreen.h"
#include "PC/realtime/scannersens.h"
#include "PC/realtime/scanspans.h"
#include "PC/toolkit/gui.h"
#include "System/fatal.h"
#include "System/servicetrace.h"

namespace {

namespace sx = scanner_xy;
using scanparm::uCounts;
using scanparm::uHertz;
using scanparm::uMicron;
using scanparm::uMicronPerSecond;

ScanSetupServices services;

// The scanner list's Z coupling entries (percent).
constexpr std::int32_t kTagZToXCoupling = 0x6012;
constexpr std::int32_t kTagZToYCoupling = 0x6013;

// Change codes of a screen's StartData.
enum StartCode {
    kSizeCode = 1,
    kDevicesCode = 2,
    kZCode = 3,
    kLinesCode = 4,
    kRestartCode = 5,
    kFeedbackCode = 6,
    kModesCode = 7,
    kMotorCode = 8,
    kDisplayCode = 9,
    kDisplayOnlyCode = 10,
};

// Runs a service, or notes once what its absence skips.
void Call(const std::function<void()>& service, const char* name, const char* note) {
    if (service) {
        service();
        return;
    }
    ServiceNoteOnce(name, note);
}

bool Asked(const std::function<bool()>& service, const char* name, const char* note) {
    if (service) return service();
    ServiceNoteOnce(name, note);
    return false;
}

void WindowEnter() {
    Call(services.windowEnter, "scan.window", "scan set-up: no image window bracket");
}
void WindowLeave() {
    Call(services.windowLeave, "scan.window", "scan set-up: no image window bracket");
}

void StartData(int code) {
    if (rtScreen* screen = GetRtScreen()) screen->StartData(code);
}
void RequestUpdate() {
    if (guiObject != nullptr) guiObject->RequestUpdate();
}

dadi_scan_plist& Scan() {
    dadi_scan_plist* scan = CurrentScanList();
    if (scan == nullptr) sys_abort("scan set-up: no current scan list");
    return *scan;
}
scanner_plist& Scanner() {
    auto* scanner = dynamic_cast<scanner_plist*>(CurrentScannerList());
    if (scanner == nullptr) sys_abort("scan set-up: no current scanner list");
    return *scanner;
}
double ScannerValue(std::int32_t tag) { return sx::Value(Scanner(), tag); }

DadiElt* Element(int soft) { return DadiMainElt(soft); }
DadiIO* Io(int soft) { return DadiMainIO(soft); }
bool Selected(int soft) {
    DadiElt* e = Element(soft);
    return e != nullptr && e->IsSelected();
}
double LsbFactor(int soft) {
    DadiIO* io = Io(soft);
    return io != nullptr ? io->LSBFactor() : 1;
}
// Volts per register step of an element.
double Sensitivity(int soft) {
    DadiIO* io = Io(soft);
    return io != nullptr ? io->LSBSens().Value() : 0;
}
double Volts(const Meas& m) {
    const Units volts("V");
    return m.GetUnits().Compatible(volts) ? m.ValueIn(volts) : m.Value();
}
// The value of the parameter bound to Zlimit, in volts.
double ZLimitVolts() {
    DadiIO* io = Io(softZlimit);
    return io != nullptr ? Volts(io->GetCurrent()) : 0;
}

double Round() { return ScannerValue(sx::kXRound); }
double RoundFactor(double r) { return (2 - 2 * r) / (2 - r); }

ScanVoltageSpans Spans() { return ScanSpans(Scan(), Scanner()); }

float Extent(double fast, double slow, int soft) {
    const float sens = static_cast<float>(Sensitivity(soft));
    const float sum = static_cast<float>(std::fabs(fast) / RoundFactor(Round()) + std::fabs(slow));
    const float extent = sens != 0 ? sum / sens : 0;
    return std::isfinite(extent) ? std::min(extent, 65535.0f) : 65535.0f;
}

void SetScanRate(float hertz) { Scan().scan_rate()->set_value(hertz, uHertz, 1); }

// "Tip velocity" from the scan size and rate: twice the size each period.
void StoreTipVelocity() {
    dadi_scan_plist& scan = Scan();
    const double um = scan.scan_size()->get_value(uMicron);
    const double hertz = scan.scan_rate()->get_value(uHertz);
    scan.tip_velocity()->set_value(static_cast<float>(2 * um * hertz), uMicronPerSecond, 1);
}

struct Nonlinear {
    double m0, m1, arg, derate;
};
Nonlinear FastSet() {
    return {ScannerValue(sx::kXMag), ScannerValue(sx::kXMag1), ScannerValue(sx::kXArg),
            ScannerValue(sx::kFastArgDerate)};
}
Nonlinear SlowSet() {
    return {ScannerValue(sx::kYMag), ScannerValue(sx::kYMag1), ScannerValue(sx::kYArg),
            ScannerValue(sx::kSlowArgDerate)};
}
double Magnitude(const Nonlinear& n, double a) {
    return a != 0 ? (n.m0 - std::log(a) * n.m1) * a : 0;
}
double Corner(const Nonlinear& n, double a, double piezo) {
    return std::max(n.arg - (1 - a) * n.derate * piezo, 0.1);
}

// Interleave doubles the lines (main and interleave pass); bidirectional halves them.
std::int32_t LinesToLoad(std::int32_t lines) {
    if (!Selected(softInterleaveOffMode) && !Selected(softRetHoverMode)) lines *= 2;
    if (Scan().bidirectional_scan()->get_value() != 0) lines /= 2;
    return lines;
}

void OpenLoopGeometry() {
    dadi_scan_plist& scan = Scan();
    const auto xe = static_cast<std::int32_t>(XScanExtent());
    const auto ye = static_cast<std::int32_t>(YScanExtent());
    const auto xo =
        static_cast<std::int32_t>(scan.x_offset()->get_value(uCounts) * LsbFactor(softXoffset));
    const auto yo =
        static_cast<std::int32_t>(scan.y_offset()->get_value(uCounts) * LsbFactor(softYoffset));
    DspSetScanGeometry(xe, xo, ye, yo);
    if (DadiIO* x = Io(softXsize)) x->SetLSB(xe);
    if (DadiIO* y = Io(softYsize)) y->SetLSB(ye);
}

bool LinearizationLoop() { return ScannerLinearizationLoop(CurrentScannerList()) > 0; }

}  // namespace

void SetScanSetupServices(ScanSetupServices s) { services = std::move(s); }

void InstallScanSetup(ScanSetupServices s) {
    SetScanSetupServices(std::move(s));
    SetScanSizeChanged([] {
        UpdateScanHardware();
        StartData(kSizeCode);
        StoreTipVelocity();
        RequestUpdate();
    });
}

double XFastAmplitude() { return Spans().xFast; }
double YFastAmplitude() { return Spans().yFast; }
double XSlowAmplitude() { return Spans().xSlow; }
double YSlowAmplitude() { return Spans().ySlow; }

float XScanExtent() {
    const ScanVoltageSpans s = Spans();
    return Extent(s.xFast, s.xSlow, softXsize);
}
float YScanExtent() {
    const ScanVoltageSpans s = Spans();
    return Extent(s.yFast, s.ySlow, softYsize);
}

ScanSetupValues ComputeScanSetup() {
    dadi_scan_plist& scan = Scan();
    const bool fv = scan.operating_mode()->get_value() == opModeForceVolume;
    ScanSetupValues v;
    v.ticks = scan.scan_rate()->PeriodsPerPoint();
    const std::int32_t force = fv ? CurrentForceSamplesPerLine() : 0;
    if (fv && force <= 0)
        ServiceNoteOnce("scan.fvsamples", "scan set-up: no force-volume list; image samples used");
    v.samples = force > 0 ? force : scan.samps_line()->get_value(1);
    v.lines = LinesToLoad(force > 0 ? force : scan.lines()->get_value(1));
    const double r = Round();
    const double R = RoundFactor(r);
    v.yDisable = scan.y_disable()->get_value();
    if (fv) {
        float hertz = 0;
        if (services.forceVolumeScanRate && services.forceVolumeScanRate(hertz))
            SetScanRate(hertz);
        else
            ServiceNoteOnce("scan.fvrate", "scan set-up: no force-volume list; scan rate kept");
    }
    const ScanVoltageSpans s = Spans();
    if (fv) SetScanRate(14.0f);

    auto shares = [R](double fast, double slow, double& f, double& sl) {
        const double total = std::fabs(fast) / R + std::fabs(slow);
        f = total != 0 ? fast / total : 0;
        sl = total != 0 ? slow / total : 0;
    };
    double fX, sX, fY, sY;
    shares(s.xFast, s.xSlow, fX, sX);
    shares(s.yFast, s.ySlow, fY, sY);

    const Nonlinear slow = SlowSet();
    const Nonlinear fast = fv ? slow : FastSet();
    const double P = ScannerValue(sx::kPiezoCal);
    const double lx = LsbFactor(softXscan), ly = LsbFactor(softYscan);
    auto group = [P](double share, double amplitude, const Nonlinear& n) {
        const double a = P != 0 ? std::fabs(amplitude / P) : 0;
        return DspShapingGroup{share, Magnitude(n, a), Corner(n, a, P)};
    };
    const double xf = fX * lx, xs = sX * lx, yf = fY * ly, ys = sY * ly;
    v.round = r;
    v.xFastShare = xf / R;
    v.yFastShare = yf / R;
    v.groups[0] = group(xf, s.xFast, fast);
    v.groups[1] = group(xs, s.xSlow, slow);
    v.groups[2] = group(yf, s.yFast, fast);
    v.groups[3] = group(ys, s.ySlow, slow);
    return v;
}

void LoadScanSetup() {
    const double minimum = Scan().minimum_scan_rate()->get_value(uHertz);
    DspLoSetTimeout(minimum >= 0.1 - 1e-6 ? 30000 : 600000);
    const ScanSetupValues v = ComputeScanSetup();
    DspSetupScan(v.samples, v.lines, v.ticks, v.yDisable, v.round, v.xFastShare, v.yFastShare,
                 v.groups);
}

void UpdateScanHardware() {
    if (!TipIsEngaged()) return;
    if (Asked(services.rampActive, "scan.ramp", "scan set-up: no ramp set-up; no ramp is active"))
        return;
    if (ClosedLoopController()) {
        LoadClosedLoopSetup();
        return;
    }
    ReloadOpenLoopScan();
}

void ReloadOpenLoopScan() {
    WindowEnter();
    DspHaltScan();
    LoadScanSetup();
    if (LinearizationLoop())
        LoadClosedLoopScanTables();
    else
        OpenLoopGeometry();
    DspRestartScan();
    WindowLeave();
}

void ScanOffsetChanged() {
    if (LinearizationLoop()) {
        UpdateScanHardware();
        return;
    }
    if (TipIsWithdrawn()) return;
    WindowEnter();
    dadi_scan_plist& scan = Scan();
    const auto xe = static_cast<std::int32_t>(XScanExtent());
    const auto ye = static_cast<std::int32_t>(YScanExtent());
    const auto xo =
        static_cast<std::int32_t>(scan.x_offset()->get_value(uCounts) * LsbFactor(softXoffset));
    const auto yo =
        static_cast<std::int32_t>(scan.y_offset()->get_value(uCounts) * LsbFactor(softYoffset));
    DspHaltScan();
    if (rtScreen* screen = GetRtScreen()) {
        screen->SkipFrame();
        screen->ResetDisplays();
    }
    DspSetScanGeometry(xe, xo, ye, yo);
    DspRestartScan();
    WindowLeave();
}

void ScanLinesChanged() {
    UpdateScanHardware();
    if (CurrentScreenKind() == 8)
        Call(services.spectroscopyImageUpdate, "scan.spectro",
             "scan set-up: no spectroscopy image update");
    StartData(kLinesCode);
    if (Scan().profiler_profiling()->get_value() == 1)
        Call(services.profilerSpeedUpdate, "scan.profiler", "scan set-up: no profiler manager");
}

void RestartRealtimeDisplay() {
    UpdateScanHardware();
    StartData(kRestartCode);
    StartData(kSizeCode);
    StoreTipVelocity();
    RequestUpdate();
}

void TipVelocityChanged() {
    dadi_scan_plist& scan = Scan();
    const double um = scan.scan_size()->get_value(uMicron);
    if (um == 0)
        SetScanRate(scan.scan_rate()->Max());
    else
        SetScanRate(
            static_cast<float>(scan.tip_velocity()->get_value(uMicronPerSecond) / um / 2.0));
    RestartRealtimeDisplay();
}

void ZLimitChanged() {
    if (DadiIO* z = Io(softZlimit)) {
        const double sens = Volts(z->GetSens());
        if (sens != 0) z->SetMaximum((ScannerValue(sx::kZMax) - ScannerValue(sx::kZMin)) / sens);
    }
    ApplyZLimit();
}

void ApplyZLimit() {
    const double zmin = ScannerValue(sx::kZMin), zmax = ScannerValue(sx::kZMax);
    DadiIO* z = Io(softZlimit);
    if (TipIsWithdrawn()) {
        if (z != nullptr) {
            const double sens = Volts(z->GetSens());
            if (sens != 0) z->SetMaximum((zmax - zmin) / sens);
            z->ApplyIfSelected();
        }
        return;
    }
    const std::uint32_t sync = DspSync();
    DspHaltScan();
    if (z != nullptr && zmax - zmin < ZLimitVolts())
        if (ParmValue* p = z->BoundParm()) p->set_value(static_cast<float>(zmax - zmin), 1, 1);
    DspRefreshRegister(534);
    const double offset = DspRefreshRegister(533);
    rtScreen* screen = GetRtScreen();
    const double zc = screen != nullptr ? screen->PendingZValue() * LsbFactor(softZscan) : 0;
    const double t = std::trunc(zc * DspReadRegister(534) / 65536.0);
    const double limit = z != nullptr ? z->CurrentValue() : 0;
    ZCenterAdjust(static_cast<std::int32_t>(limit), (offset + t) * LsbFactor(softZscan));
    const double size = DspRefreshRegister(534), center = DspRefreshRegister(533);
    if (DadiIO* zs = Io(softZsize)) zs->SetLSB(size);
    if (DadiIO* zo = Io(softZoffset)) {
        zo->SetLSB(center);
        if (auto* p = dynamic_cast<ParmValue*>(Scan().search(0x10002001, false)))
            p->Set(zo->GetMeas());
    }
    DadiUpdateModes();
    DspCmd22(sync);
    ApplyInterleaveSetup();
    StartData(kZCode);
    RequestUpdate();
}

// ---- Z coupling, interleave, change hooks

void ApplyZCoupling() {
    const double zl = ZLimitVolts();
    DadiIO* zscan = Io(softZscan);
    ParmValue* zs = zscan != nullptr ? zscan->SensParm() : nullptr;
    Meas sens;
    if (zs != nullptr) zs->Get(sens, 1);
    const double Zs = zs != nullptr ? sens.Value() : 0;
    const bool opto = ScannerIsOptoXY(CurrentScannerList());
    const double SX = ScannerValue(opto ? sx::kOptoXYXSensitivity : sx::kXOffsetSens);
    const double SY = ScannerValue(opto ? sx::kOptoXYYSensitivity : sx::kYOffsetSens);
    auto ratio = [&](double percent, double S) {
        const float k = static_cast<float>(percent / 100 * Zs / S * zl / 440.0);
        return std::isfinite(k) ? k : 0.0f;
    };
    const float kX = ratio(ScannerValue(kTagZToXCoupling), SX);
    const float kY = ratio(ScannerValue(kTagZToYCoupling), SY);
    const std::uint32_t sync = DspSync();
    DspSetZRatios(kX, kY);
    DspCmd22(sync);
}

void ApplyInterleaveSetup() {
    const int kind = CurrentScreenKind();
    if (kind == 8 || kind == 9) return;
    const bool engaged = TipIsEngaged();
    const double zf = LsbFactor(softZscan);
    const bool on = !Selected(softInterleaveOffMode);
    int mode = (Selected(softHoverMode) ? 1 : 0) + 2 * (Selected(softLinearMode) ? 1 : 0);
    const bool retrace = Selected(softRetHoverMode);
    auto height = [&](std::int32_t tag) {
        parm* p = Scan().search(tag, false);
        auto* f = dynamic_cast<parm_float*>(p);
        return f != nullptr ? static_cast<std::int32_t>(f->get_value(uCounts) * zf) : 0;
    };
    const std::int32_t h1 = height(0x10002002), h2 = height(0x10002003);
    const auto rate = static_cast<std::int32_t>(Scan().lift_rate()->get_value(1) * 256);
    if (retrace) {
        mode = 1;
        SetChannelLineDirections();
    }
    if (engaged) DspHaltScan();
    DspSetInterleave(on ? 1 : 0, retrace ? 1 : 0);
    DspSetSecondPass(mode, h1, h2, rate, retrace ? 1 : 0);
    if (engaged) UpdateScanHardware();
    if (services.fastScanInterleaveUpdate) services.fastScanInterleaveUpdate();
    RequestUpdate();
    StartData(kDevicesCode);
    Call(services.inputSignalPanelRebuild, "scan.iopanel", "scan set-up: no input-signal panel");
}

void SetChannelLineDirections() {
    for (int i = 0; i < 3; ++i) {
        parmlist* list = CaptureDataList(i);
        if (list == nullptr) continue;
        auto* line = dynamic_cast<parm_select*>(list->search(0x2012, false));
        auto* direction = dynamic_cast<parm_select*>(list->search(0x2013, false));
        if (line != nullptr && direction != nullptr)
            direction->set_value(line->get_value() == 0 ? 0 : 1);
    }
}

void ProfilerScanChanged() { StartData(kZCode); }

void ScanHardwareChanged() {
    if (!TipIsWithdrawn())
        if (rtScreen* screen = GetRtScreen()) {
            screen->SkipFrame();
            screen->ResetDisplays();
        }
    UpdateScanHardware();
}

void DadiModesChanged() {
    DadiUpdateModes();
    StartData(kModesCode);
    RequestUpdate();
}

void ZCouplingChanged() {
    DadiUpdateModes();
    ApplyZCoupling();
    StartData(kModesCode);
    StartData(kZCode);
}

void ApplyFeedbackChange() {
    if (DadiElt* fb = Element(softSPMFb)) fb->ApplyIfSelected();
    StartData(kFeedbackCode);
}

void DisplayParmsChanged() {
    RequestUpdate();
    StartData(kDisplayCode);
}

void DevicesChanged() {
    Call(services.deviceUpdateAll, "scan.devices", "scan set-up: no device-manager table");
    if (Selected(softRetHoverMode)) SetChannelLineDirections();
    StartData(kDevicesCode);
    RequestUpdate();
}

void HeadMotorChanged() {
    Call(services.headMotorUpdate, "scan.motor", "scan set-up: no head motor manager");
    DadiUpdateModes();
    StartData(kMotorCode);
}

void DisplayOnlyChanged() { StartData(kDisplayOnlyCode); }

void InterleaveChanged() {
    if (TipIsWithdrawn()) {
        Call(services.realtimeModeRefresh, "scan.moderefresh", "scan set-up: no mode refresh");
        Call(services.inputSignalPanelRebuild, "scan.iopanel",
             "scan set-up: no input-signal panel");
        return;
    }
    DspHaltScan();
    DadiUpdateModes();
    ApplyInterleaveSetup();
}
