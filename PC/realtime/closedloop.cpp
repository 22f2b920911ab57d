#include "PC/realtime/closedloop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dspscan.h"
#include "PC/params/equipplist.h"
#include "PC/params/scanstate.h"
#include "PC/params/units.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scan/scanparm.h"
#include "PC/plists/scanner.h"
#include "PC/plists/scannerxy.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/rtscreen.h"
#include "PC/realtime/scansetup.h"
#include "PC/toolkit/gui.h"
#include "System/servicetrace.h"

namespace {

namespace sx = scanner_xy;

ClosedLoopServices services;
ScannerTrimMgr* currentTrimMgr = nullptr;

constexpr std::int32_t kControllerDiduzodiv = 7;
constexpr std::int32_t kControllerDadiVuvi = 8;

// The loop gains, in the order the gain command takes them.
constexpr std::int32_t kGainTags[7] = {0x6035, 0x6036, 0x6037, 0x6038, 0x6039, 0x603a, 0x603b};

// Closed-loop offsets (sensor set-points) and the scan size registers.
constexpr int kRegLoopX = 1039;
constexpr int kRegLoopY = 1040;
constexpr int kRegXSize = 530;
constexpr int kRegYSize = 531;
constexpr double kCentreRate = 10.0;

// The trim converters' register: clock, data and channel address bits.
constexpr int kRegTrim = 520;
constexpr std::int32_t kTrimClock = 0x20;
constexpr std::int32_t kTrimData = 0x10;
constexpr std::int32_t kTrimAddress = 0x0f;
constexpr int kTrimBits = 10;

void Call(const std::function<void()>& service, const char* name, const char* note) {
    if (service) {
        service();
        return;
    }
    ServiceNoteOnce(name, note);
}

// A computed value as the controller's 32-bit word takes it; what is not a number becomes 0.
std::int32_t Int(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<std::int32_t>(
        std::trunc(std::clamp(v, double(std::numeric_limits<std::int32_t>::min()),
                              double(std::numeric_limits<std::int32_t>::max()))));
}

DadiIO* Io(int soft) { return DadiMainIO(soft); }
std::int32_t LsbFactor(int soft) {
    DadiIO* io = Io(soft);
    return io != nullptr ? io->LSBFactor() : 1;
}
// A position sensor's length per register step, in nm (0 without the sensor).
double SensorNmPerLsb(int soft) {
    DadiIO* io = Io(soft);
    if (io == nullptr || io->FullScale() == 0) return 0;
    const Units nm("nm");
    if (!io->Range().GetUnits().Compatible(nm)) return 0;
    return std::fabs(io->Range().ValueIn(nm)) / io->FullScale();
}

scanner_plist* Scanner() { return dynamic_cast<scanner_plist*>(CurrentScannerList()); }
bool LoopClosed() { return ScannerLinearizationLoop(CurrentScannerList()) > 0; }

// The offset mode SetXYOffsetMode last applied, and whether it or an engage centred the tip.
int OffsetMode() { return engagestate_detail::Get().xyOffsetMode; }
bool Centred() {
    const auto& s = engagestate_detail::Get();
    return s.engaged || s.xyOffsetMode == 2 || s.xyOffsetMode == 3;
}

void SkipFrame() {
    if (rtScreen* screen = GetRtScreen()) screen->SkipFrame();
}
void RequestStatusUpdate() {
    if (guiObject != nullptr) guiObject->RequestStatusUpdate();
}

// The gain command's values: loop flag, seven gains x 256, six LSB factors.
void LoadLoopGains(bool loop) {
    std::int32_t gains[7] = {};
    if (scanner_plist* s = Scanner())
        for (int i = 0; i < 7; ++i) gains[i] = Int(sx::Value(*s, kGainTags[i]) * 256);
    const std::int32_t factors[6] = {LsbFactor(softLinX),    LsbFactor(softLinY),
                                     LsbFactor(softXscan),   LsbFactor(softYscan),
                                     LsbFactor(softXoffset), LsbFactor(softYoffset)};
    DspSetClosedLoop(loop ? 1 : 0, gains, factors);
}

void Trim(std::int32_t bits, std::int32_t mask) {
    DspSetRegisterMaskedSynced(kRegTrim, bits, mask);
}

}  // namespace

void SetClosedLoopServices(ClosedLoopServices s) { services = std::move(s); }

bool ClosedLoopController() {
    if (Pequip == nullptr) return false;
    const std::int32_t c = Pequip->GetController();
    return c == kControllerDiduzodiv || c == kControllerDadiVuvi;
}

void LoadClosedLoopSetup() {
    if (!ClosedLoopController()) {
        UpdateScanHardware();
        return;
    }
    Call(services.windowEnter, "closedloop.window", "closed-loop set-up: no image window bracket");
    const bool loop = LoopClosed() && Centred();
    if (TipIsEngaged()) {
        DspHaltScan();
        LoadLoopGains(loop);
        ReloadOpenLoopScan();
    } else {
        DspSync();
        LoadLoopGains(loop);
        LoadScanSetup();
        LoadClosedLoopScanTables();
    }
    SkipFrame();
    Call(services.windowLeave, "closedloop.window", "closed-loop set-up: no image window bracket");
}

ClosedLoopScanValues ComputeClosedLoopScan() {
    using namespace scanparm;
    ClosedLoopScanValues v;
    dadi_scan_plist* scan = CurrentScanList();
    scanner_plist* scanner = Scanner();
    if (scan == nullptr || scanner == nullptr) return v;
    const double r = sx::Value(*scanner, sx::kXRound);
    const double R = (2 - 2 * r) / (2 - r);
    const int k = std::clamp(scan->aspect_ratio()->get_value(), 0, 30);
    v.F = v.S = Int(8388608.0 * R);
    v.Fa = v.F >> k;
    v.Sa = v.S >> k;

    double xe = std::trunc(XScanExtent() * 16777216.0 / v.S);
    double ye = std::trunc(YScanExtent() * 16777216.0 / v.S);
    if (!std::isfinite(xe)) xe = 0;
    if (!std::isfinite(ye)) ye = 0;
    if (xe > 65536 || ye > 65536) {
        const double q = std::max(xe, ye) / 65536.0;
        xe = std::trunc(xe / q);
        ye = std::trunc(ye / q);
        v.S = Int(v.S * q);
        v.Sa = Int(v.Sa * q);
    }
    v.xe = Int(xe);
    v.ye = Int(ye);

    const double sxNm = SensorNmPerLsb(softLinX), syNm = SensorNmPerLsb(softLinY);
    const double L = scan->scan_size()->get_value(uNm);
    const double step = L / v.F;
    v.xo = Int(scan->x_offset()->get_value(uNm) / sxNm * LsbFactor(softLinX));
    v.yo = Int(scan->y_offset()->get_value(uNm) / syNm * LsbFactor(softLinY));

    // The sensor's step against the scan's, doubled until it shows ten bits; without a sensor
    // (or a scan size) the ratio never grows, so the doubling is bounded.
    double px = sxNm / step, py = syNm / step, b = 1.0 / 256;
    for (int i = 0; i < 64 && px < 1024 && py < 1024; ++i) {
        b /= 2;
        px *= 2;
        py *= 2;
    }
    v.shift = Int(b * 16777216.0);
    v.px = Int(px);
    v.py = Int(py);

    const std::int32_t nx = Int(256 * L / sxNm), ny = Int(256 * L / syNm);
    v.n = std::max(nx, ny);
    v.na = v.n >> k;
    v.nx2 = Int(4294967296.0 * L / sxNm / v.n);
    v.ny2 = Int(4294967296.0 * L / syNm / v.n);

    v.samples = scan->samps_line()->get_value(1);
    v.lines = scan->lines()->get_value(1);
    v.ticks = scan->scan_rate()->PeriodsPerPoint();
    v.round = r;
    v.yDisable = scan->y_disable()->get_value();
    v.rotation = scan->rotate_ang()->get_value(1);
    return v;
}

void LoadClosedLoopScanTables() {
    ClosedLoopScanValues v = ComputeClosedLoopScan();
    const std::int32_t words[3] = {v.shift, v.px, v.py};
    const std::int32_t limits[8] = {v.F, v.Fa, v.S, v.Sa, v.n, v.na, v.nx2, v.ny2};
    DspSetupClosedLoopScan(v.samples, v.lines, v.ticks, v.round, v.yDisable, words, limits,
                           static_cast<float>(v.rotation));
    const int m = OffsetMode();
    if (!TipIsEngaged() && (m == 2 || m == 3)) {
        if (m == 3) v.xo = v.yo = 0;
        DspCenterXY();
        DspRampRegisterSynced(kRegLoopX, -v.xo, kCentreRate);
        DspRampRegisterSynced(kRegLoopY, -v.yo, kCentreRate);
        if (m == 2) {
            DspRampRegisterSynced(kRegXSize, v.xe, kCentreRate);
            DspRampRegisterSynced(kRegYSize, v.ye, kCentreRate);
        }
        return;
    }
    DspSetScanGeometryClosedLoop(v.xe, v.xo, v.ye, v.yo);
    if (DadiIO* x = Io(softXsize)) x->SetLSB(v.xe);
    if (DadiIO* y = Io(softYsize)) y->SetLSB(v.ye);
}

void LinearizationLoopChanged() {
    if (TipIsWithdrawn()) {
        Call(services.realtimeModeRefresh, "closedloop.moderefresh",
             "closed-loop set-up: no real-time mode refresh");
        RequestStatusUpdate();
        return;
    }
    DspHaltScan();
    if (!LoopClosed()) {
        const std::int32_t gains[7] = {};
        const std::int32_t factors[6] = {};
        DspSetClosedLoop(0, gains, factors);
    }
    DadiUpdateModes();
    LoadClosedLoopSetup();
    RequestStatusUpdate();
}

void TrimsChanged() {
    if (!ClosedLoopController()) return;
    if (ScannerTrimMgr* m = ScannerTrimMgr::Current()) m->reset();
}

void WriteScannerTrim(int channel, std::int32_t value) {
    Trim(0, kTrimClock);
    Trim(0, kTrimAddress);
    std::uint32_t w = static_cast<std::uint32_t>(value) << 6;
    for (int i = 0; i < kTrimBits; ++i) {
        const std::int32_t d = (w & 0x8000) != 0 ? kTrimData : 0;
        w <<= 1;
        Trim(d, kTrimData | kTrimClock);
        Trim(kTrimClock, kTrimClock);
    }
    Trim(0, kTrimClock);
    Trim(channel, kTrimAddress);
    Trim(kTrimClock, kTrimClock);
    Trim(0, kTrimAddress);
    Trim(0, kTrimClock);
}

// ---- the scanner trim manager

ScannerTrimMgr::ScannerTrimMgr() { currentTrimMgr = this; }

ScannerTrimMgr::~ScannerTrimMgr() {
    if (currentTrimMgr == this) currentTrimMgr = nullptr;
}

ScannerTrimMgr* ScannerTrimMgr::Current() { return currentTrimMgr; }

void ScannerTrimMgr::update() {
    scanner_plist* s = Scanner();
    if (s == nullptr) {
        // Nothing read, so nothing written: the next update tries again.
        ServiceNoteOnce("closedloop.trims", "scanner trims: no scanner list; trims not written");
        return;
    }
    bool upToDate = IsUpToDate();
    for (std::size_t i = 0; i < kTrimTags.size(); ++i) {
        const std::int32_t value = Int(sx::Value(*s, kTrimTags[i]));
        if (value != cached_[i]) upToDate = false;
        cached_[i] = value;
    }
    if (!upToDate)
        for (std::size_t i = 0; i < cached_.size(); ++i)
            WriteScannerTrim(static_cast<int>(i) + 1, cached_[i]);
    SetUpToDate(true);
}
