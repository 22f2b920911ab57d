#include "PC/hardware/dspscan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/dspregs.h"
#include "System/debug.h"
#include "platform/kernel/thread.h"

namespace {

DspScanState state;
std::function<bool()> geometryBitHook;
// Installed from other files' static initialisers: built on first use.
DspZCenterElements& ZElements() {
    static DspZCenterElements elements;
    return elements;
}

constexpr int kSeq = kDspSeqImmediate;

std::uint32_t U(std::int32_t w) { return static_cast<std::uint32_t>(w); }

void Exchange(std::uint32_t number, std::initializer_list<std::uint32_t> words, std::uint32_t ack) {
    DspCommand c;
    c.Push(number);
    for (std::uint32_t w : words) c.Push(w);
    c.Expect(ack);
}

// x as a 24-bit DSP word: truncated toward zero and limited.
std::int32_t Word(double x) {
    if (std::isnan(x)) return 0;
    return static_cast<std::int32_t>(
        std::clamp(std::trunc(x), double(kDspWordMin), double(kDspWordMax)));
}
std::int32_t Q23(double x) { return Word(x * 8388608.0); }

std::int32_t SignExtend24(std::uint32_t w) {
    w &= 0xFFFFFF;
    return (w & 0x800000) ? static_cast<std::int32_t>(w) - 0x1000000 : static_cast<std::int32_t>(w);
}

double LineTime() {
    const double t = DspReadRegister(kDspRegSamplePeriod) * 1e-7 * double(state.samplesPerLine);
    // Before any scan set-up there is no line: one sample stands in so speeds stay finite.
    return t > 0 ? t : 1e-7;
}

double LoopFactor() { return state.closedLoopActive ? state.closedLoopFraction / 16777216.0 : 1.0; }

// The four state words of command 38: X and Y position, closed-loop X and Y set-points.
std::array<std::int32_t, 4> ScanStateWords() {
    DspCommand c;
    c.Push(38);
    c.SetReplyCount(5);
    std::array<std::int32_t, 4> s{};
    for (std::int32_t& w : s)
        w = static_cast<std::int16_t>(static_cast<std::uint16_t>(c.ReadReply() >> 8));
    c.Expect(0x181);
    return s;
}

bool GeometryBit() { return geometryBitHook && geometryBitHook(); }

void RaiseGeometryBit() {
    if (!GeometryBit()) return;
    platform::SleepMs(5);
    DspSetRegisterMasked(516, -1, 0x400);
}

void LowerGeometryBit() {
    if (!GeometryBit()) return;
    platform::SleepMs(5);
    DspSetRegisterMasked(516, 0, 0x400);
}

void Op(std::int32_t op) { DspSeqAddOp(kSeq, kDspRegCommand, op); }

// Ramp time from a distance and a speed; a non-positive speed takes the longest time allowed.
double RampTime(double distance, double speed, double limit) {
    if (distance <= 0) return 0;
    if (!(speed > 0)) return limit;
    return std::min(distance / speed, limit);
}

struct Move {
    int reg;
    double target;
};

// The ramps of `moves` at |delta| / T each, then their masked writes.
void AddMoves(const std::vector<Move>& moves, double T, int minSamples) {
    Op(0x502);
    for (const Move& m : moves) {
        const double delta = std::fabs(m.target - DspReadRegister(m.reg));
        if (delta > 0 && T > 0) DspSeqAddRamp(kSeq, m.reg, m.target, delta / T, minSamples);
    }
    Op(0x503);
    for (const Move& m : moves)
        DspSeqAddMaskedWrite(kSeq, m.reg, static_cast<std::int32_t>(m.target), 0xFFFF);
}

// The clamped cubic between two knots: the Hermite curve with the given end slopes.
double Hermite(double x0, double y0, double s0, double x1, double y1, double s1, double x) {
    const double h = x1 - x0;
    if (h <= 0) return y0;
    const double t = (x - x0) / h, t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * h * s0 + (-2 * t3 + 3 * t2) * y1 +
           (t3 - t2) * h * s1;
}

}  // namespace

DspScanState& DspScan() { return state; }
void DspScanReset() { state = DspScanState{}; }
void SetDspGeometryBitHook(std::function<bool()> hook) { geometryBitHook = std::move(hook); }
void SetDspZCenterElements(const DspZCenterElements& elements) { ZElements() = elements; }

double DspScanSpeed() {
    const double x = state.lastXSize / 65536.0 * state.xScale,
                 y = state.lastYSize / 65536.0 * state.yScale;
    return LoopFactor() * std::sqrt(x * x + y * y) * 65536.0 / LineTime();
}

double DspFullScanSpeed() {
    return LoopFactor() * std::sqrt(state.xScale * state.xScale + state.yScale * state.yScale) *
           65536.0 / LineTime();
}

double DspClosedLoopSpeed() { return state.closedLoopLineRate * 65536.0 / LineTime(); }

void DspForgetScanSpeeds() { state.lastSpeedsValid = false; }

void DspTurnaroundTable(double start, double end, double middle, double startSlope, double endSlope,
                        std::int32_t C, std::int32_t* table, int n) {
    if (n <= 0) return;
    const int h = n / 2;
    const double c = std::max<std::int32_t>(C, 1);
    auto valueAt = [&](int x) {
        const double v = x < h ? Hermite(0, start, startSlope, h, middle, 0, x)
                               : Hermite(h, middle, 0, n, end, endSlope, x);
        return DspLimitWord(513, Word(v));
    };
    std::vector<std::int32_t> v(n + 1);
    for (int x = 0; x <= n; ++x) v[x] = valueAt(x);
    for (int i = 0; i < n; ++i) {
        table[2 * i] = v[i];
        table[2 * i + 1] = static_cast<std::int32_t>(std::trunc((double(v[i + 1]) - v[i]) / c));
    }
}

void DspSetupScan(std::int32_t A, std::int32_t B, std::int32_t C, std::int32_t D, double E,
                  double F1, double F2, const DspShapingGroup (&groups)[4]) {
    state.pointsPerLine = A;
    state.linesPerFrame = B;
    state.samplesPerLine = A * C;
    state.xScale = std::fabs(groups[0].amplitude);
    state.yScale = std::fabs(groups[2].amplitude);
    if (state.lastFinalWord == 0 && D != 0) state.scanChanged = true;
    state.lastFinalWord = D;

    DspCommand cmd;
    for (std::int32_t w : {0, A, C, B}) cmd.Push(U(w));
    for (int k = 0; k < 4; ++k) {
        const DspShapingGroup& g = groups[k];
        const double N = (k % 2 == 0) ? A : B;
        const double r = g.gain / g.timeConstant;
        const double cc = 2 / ((1 - std::exp(-g.timeConstant)) * r + 1);
        const double c1 = cc / N;
        for (double x : {g.amplitude, c1, g.gain * c1, std::exp(-g.timeConstant / N)})
            cmd.Push(U(Q23(x)));
    }
    double nReal = std::trunc(A * E / (1 - E));
    if (!std::isfinite(nReal) || nReal < 0) nReal = 0;
    // Each table travels as 2n words of one exchange: beyond the DSP word range nothing sensible exists.
    auto n = static_cast<std::int32_t>(std::min(nReal, 4194304.0)) & ~1;
    if (n < 4) n = 0;
    cmd.Push(U(n));
    if (n == 0) {
        cmd.Push(U(D));
        cmd.Expect(0x100);
        return;
    }
    cmd.SetReplyCount(8);
    std::array<double, 8> R{};
    for (double& r : R) r = SignExtend24(cmd.ReadReply());
    std::vector<std::int32_t> table(2 * static_cast<std::size_t>(n));
    const double f1 = Q23(F1), f2 = Q23(F2);
    DspTurnaroundTable(R[0] + R[1] * C, R[2], f1, R[1] * C, R[3] * C, C, table.data(), n);
    DspSendWords(reinterpret_cast<const std::uint32_t*>(table.data()), 2 * n);
    DspTurnaroundTable(R[4] + R[5] * C, R[6], f2, R[5] * C, R[7] * C, C, table.data(), n);
    DspSendWords(reinterpret_cast<const std::uint32_t*>(table.data()), 2 * n);
    DspCommand last;
    last.Push(U(D));
    last.Expect(0x100);
}

void DspSetScanGeometry(std::int32_t xSize, std::int32_t xOffset, std::int32_t ySize,
                        std::int32_t yOffset) {
    DspCmd13();
    xSize = std::min(xSize, 0xFFFF);
    ySize = std::min(ySize, 0xFFFF);
    state.lastXSize = xSize;
    state.lastYSize = ySize;
    const double cxs = DspReadRegister(530), cxo = DspReadRegister(528);
    const double cys = DspReadRegister(531), cyo = DspReadRegister(529);
    DspReadRegister(kDspRegSamplePeriod);
    const double M = std::max({double(xSize), double(ySize), cxs, cys});
    const double speed = M / LineTime();
    const double distance = std::max(std::fabs(xSize - cxs) + std::fabs(xOffset - cxo),
                                     std::fabs(ySize - cys) + std::fabs(yOffset - cyo));
    const double T = RampTime(distance, speed, 3.0);
    RaiseGeometryBit();
    DspSeqBegin(kSeq);
    AddMoves({{530, double(xSize)},
              {528, double(xOffset)},
              {531, double(ySize)},
              {529, double(yOffset)}},
             T, 28);
    Op(0x504);
    DspSeqRun(kSeq);
    DspCmd13();
    LowerGeometryBit();
}

void DspSetScanGeometryClosedLoop(std::int32_t xSize, std::int32_t xOffset, std::int32_t ySize,
                                  std::int32_t yOffset) {
    DspCmd13();
    state.closedLoopXOffset = -xOffset;
    state.closedLoopYOffset = -yOffset;
    const int m = state.scanChanged ? 42 : 28;
    xSize = std::min(xSize, 0xFFFF);
    ySize = std::min(ySize, 0xFFFF);
    state.lastXSize = xSize;
    state.lastYSize = ySize;
    const double cxs = DspReadRegister(530), cys = DspReadRegister(531);
    auto ratio = [](double a, double b) {
        const double lo = std::min(std::fabs(a), std::fabs(b)),
                     hi = std::max(std::fabs(a), std::fabs(b));
        if (hi == lo) return 1.0;
        return lo > 0 ? hi / lo : HUGE_VAL;
    };
    if (ratio(xSize, cxs) >= 2 || ratio(ySize, cys) >= 2) state.scanChanged = true;
    const auto s = ScanStateWords();
    const double tx = double(state.closedLoopXOffset) + s[2],
                 ty = double(state.closedLoopYOffset) + s[3];

    const double cl = DspClosedLoopSpeed(), scan = DspScanSpeed(), full = DspFullScanSpeed();
    auto raised = [](double speed, double last) {
        speed = std::max(speed, 1.0);
        if (state.lastSpeedsValid) speed = std::max(speed, last);
        return speed;
    };
    double T =
        std::max(std::fabs(tx - DspReadRegister(1039)), std::fabs(ty - DspReadRegister(1040))) /
        raised(cl, state.lastClosedLoopSpeed);
    T = std::max(T, std::max(std::fabs(xSize - cxs), std::fabs(ySize - cys)) /
                        raised(scan, state.lastScanSpeed));
    if (state.scanChanged)
        T = std::max(T, std::max(std::fabs(s[0] - DspReadRegister(513)),
                                 std::fabs(s[1] - DspReadRegister(514))) /
                            raised(full, state.lastFullSpeed));
    T = std::min(T, 10.0);
    state.lastClosedLoopSpeed = cl;
    state.lastScanSpeed = scan;
    state.lastFullSpeed = full;
    state.lastSpeedsValid = true;

    RaiseGeometryBit();
    DspSeqBegin(kSeq);
    std::vector<Move> moves{{530, double(xSize)}, {1039, tx}};
    if (state.scanChanged) moves.push_back({513, double(s[0])});
    moves.push_back({531, double(ySize)});
    moves.push_back({1040, ty});
    if (state.scanChanged) moves.push_back({514, double(s[1])});
    AddMoves(moves, T, m);
    DspSeqAddWait(kSeq, 0.1 * T);
    Op(0x504);
    DspSeqRun(kSeq);
    DspCmd13();
    LowerGeometryBit();
}

void DspRampToScanStart() {
    DspCmd13();
    const auto s = ScanStateWords();
    const double d513 = std::fabs(s[0] - DspReadRegister(513)),
                 d514 = std::fabs(s[1] - DspReadRegister(514));
    DspSeqBegin(kSeq);
    if (!state.closedLoopActive) {
        const double T = RampTime(std::max(d513, d514), DspFullScanSpeed(), 10.0);
        AddMoves({{513, double(s[0])}, {514, double(s[1])}}, T, 14);
        Op(0x504);
    } else {
        const double tx = double(s[2]) + state.closedLoopXOffset,
                     ty = double(s[3]) + state.closedLoopYOffset;
        const bool marked = state.scanChanged;
        const int m = marked ? 28 : 14;
        double T =
            std::max(std::fabs(tx - DspReadRegister(1039)), std::fabs(ty - DspReadRegister(1040))) /
            std::max(DspClosedLoopSpeed(), 1.0);
        if (marked) T = std::max(T, std::max(d513, d514) / std::max(DspFullScanSpeed(), 1.0));
        T = std::min(T, 10.0);
        std::vector<Move> moves{{1039, tx}};
        if (marked) moves.push_back({513, double(s[0])});
        moves.push_back({1040, ty});
        if (marked) moves.push_back({514, double(s[1])});
        AddMoves(moves, T, m);
        DspSeqAddWait(kSeq, 0.1 * T);
        Op(0x504);
        state.scanChanged = false;
    }
    DspSeqRun(kSeq);
    DspCmd13();
}

void DspRestartScan() {
    DspHaltScan();
    DspRampToScanStart();
    DspCmd13();
    Exchange(9, {}, 0x2000);
}

void DspStartScan() { Exchange(9, {}, 0x2000); }

void DspCenterXY() {
    DspCmd13();
    ScanStateWords();
}

void DspSetScanLine(std::int32_t mode, std::int32_t line, bool downward) {
    state.scanChanged = true;
    if ((state.secondPassActive || state.interleaveActive) && !state.interleaveFlag &&
        !state.secondPassFlag)
        line *= 2;
    if (downward) line = 2 * state.linesPerFrame - line;
    Exchange(37, {U(mode), U(line)}, 0x180);
}

void DspSetInterleave(std::int32_t on, std::int32_t flag) {
    state.interleaveActive = on != 0;
    state.interleaveFlag = flag != 0;
    Exchange(29, {U(on)}, 0x8000);
}

void DspSetSecondPass(std::int32_t on, std::int32_t height1, std::int32_t height2,
                      std::int32_t count, std::int32_t flag) {
    state.secondPassActive = on != 0;
    state.secondPassFlag = flag != 0;
    if (count == 0) count = 1;
    auto height = [](std::int32_t h) { return Word(double(h) * 256.0); };
    Exchange(24, {U(on), U(height(height1)), U(height(height2)), U(count), U(flag)}, 0x3700);
}

void DspSetClosedLoop(std::int32_t on, const std::int32_t (&words)[7],
                      const std::int32_t (&values)[6]) {
    if (!state.closedLoopActive && on != 0) {
        state.closedLoopXOffset = 0;
        state.closedLoopYOffset = 0;
    }
    state.closedLoopActive = on != 0;
    DspCommand c;
    c.Push(27);
    c.Push(U(on));
    if (on) {
        for (std::int32_t w : words) c.Push(U(w));
        for (std::int32_t v : values) c.Push(v < 0 ? 0x800000u : 0x7FFFFFu);
    }
    c.Expect(0x3800);
}

void DspSetupClosedLoopScan(std::int32_t A, std::int32_t /*ignored*/, std::int32_t B, double E,
                            std::int32_t D, const std::int32_t (&words)[3],
                            const std::int32_t (&limits)[8], float angle) {
    if (state.lastFinalWord == 0 && D != 0) state.scanChanged = true;
    state.lastFinalWord = D;
    const double turn = 2 * std::numbers::pi;
    double diff = std::fmod(double(angle) - double(state.lastRotation), turn);
    if (diff < 0) diff += turn;
    if (diff > 0.2 * std::numbers::pi && diff < 1.8 * std::numbers::pi) state.scanChanged = true;
    state.lastRotation = angle;

    const double n = std::trunc(A * E / (1 - E));
    const double ab = double(A) * B;
    const double P = ab != 0 ? limits[0] / ab : 0.0;
    // No turnaround (n = 0) or no lines: no slope to spread.
    const double Q = (n * B != 0 && std::isfinite(n)) ? 2 * P / (n * B) : 0.0;
    std::int32_t l[8];
    for (int i = 0; i < 8; ++i) l[i] = limits[i] >= 0x1000000 ? 0xFFFFFF : limits[i];
    state.closedLoopLineRate = double(std::min(l[6], l[7])) * l[4] / 281474976710656.0;
    state.closedLoopFraction = l[2];
    auto split = [](double x, std::int32_t& whole, std::int32_t& fraction) {
        const double f = std::floor(x);
        whole = static_cast<std::int32_t>(std::clamp(f, -2147483648.0, 2147483647.0));
        fraction = static_cast<std::int32_t>(std::trunc((x - f) * 16777216.0));
    };
    std::int32_t pi, pf, qi, qf;
    split(P, pi, pf);
    split(Q, qi, qf);
    DspCommand c;
    c.Push(28);
    for (std::int32_t w : words) c.Push(U(w));
    for (std::int32_t w : l) c.Push(U(w));
    c.Push(U(Q23(std::sin(angle))));
    c.Push(U(Q23(std::cos(angle))));
    for (std::int32_t w : {pi, pf, qi, qf}) c.Push(U(w));
    c.Expect(0x3900);
}

void DspSetZScale(std::int32_t newScale) {
    DspCmd13();
    const double speed = std::max(DspScanSpeed(), 1.0);
    const std::int64_t old = DspReadRegister(534);
    const std::int64_t I = std::min(DspReadRegister(1029), 32767);
    const std::int64_t P = std::min(DspReadRegister(1030), 32767);
    // A zero scale has no gain to compensate: the gains stay.
    const std::int64_t newI = newScale != 0 ? std::min<std::int64_t>(I * old / newScale, 32767) : I;
    const std::int64_t newP = newScale != 0 ? std::min<std::int64_t>(P * old / newScale, 32767) : P;
    const double T = std::min(std::fabs(double(newScale) - double(old)) / speed, 3.0);
    if (newI < I) {
        DspSetRegister(1029, static_cast<std::int32_t>(newI));
        DspSetRegister(1030, static_cast<std::int32_t>(newP));
    }
    DspSeqBegin(kSeq);
    Op(0x502);
    if (T > 0) DspSeqAddRampSteps(kSeq, 534, T, (double(newScale) - double(old)) / T, 21);
    Op(0x503);
    DspSeqAddMaskedWrite(kSeq, 534, newScale, 0xFFFF);
    Op(0x504);
    DspSeqRun(kSeq);
    DspCmd13();
    if (newI > I) {
        DspSetRegister(1029, static_cast<std::int32_t>(newI));
        DspSetRegister(1030, static_cast<std::int32_t>(newP));
    }
}

void ZCenterAdjust(std::int32_t newScale, double offset) {
    const DspZCenterElements& zElements = ZElements();
    const bool bound = zElements.zOffsetMeasToLSB && zElements.zScanLSBFactor && zElements.zMin &&
                       zElements.zMax && (!zElements.available || zElements.available());
    if (!bound) Debug(dtDSP, "\nZCenterAdjust: Zoffset/Zscan elements not bound, ");
    if (zElements.windowEnter) zElements.windowEnter();
    const std::int32_t half = newScale / 2;
    const double zMin = bound ? zElements.zMin() : 0.0, zMax = bound ? zElements.zMax() : 0.0;
    double low, high;
    const bool fromRange = bound && zMax - zMin < 438;
    if (fromRange) {
        low = half + zElements.zOffsetMeasToLSB(zMin);
        high = zElements.zOffsetMeasToLSB(zMax) - half;
    } else {
        low = -(0x7FFF - half);
        high = 0x7FFF - half;
    }
    if (offset < low)
        offset = low;
    else if (offset > high)
        offset = high;
    if (fromRange) offset = std::trunc(offset);
    offset = std::trunc(offset * (bound ? zElements.zScanLSBFactor() : 1.0));
    const double speed = std::max(DspScanSpeed(), 11141.12);
    if (newScale > DspReadRegister(534)) {
        DspSetZScale(newScale);
        DspRampRegister(533, offset, speed);
    } else {
        DspRampRegister(533, offset, speed);
        DspSetZScale(newScale);
    }
    if (zElements.windowLeave) zElements.windowLeave();
}

void DspSetZRatios(float zx, float zy) {
    Debug("\nin: zxRatio %f, zyRatio %f, ", double(zx), double(zy));
    const auto wx = static_cast<std::int32_t>(double(zx) * 8388607.0);
    const auto wy = static_cast<std::int32_t>(double(zy) * 8388607.0);
    Debug("\nsent: zxRatio %x, zyRatio %x, ", U(wx), U(wy));
    DspCommand c;
    c.Push(46);
    c.Push(U(wx));
    c.Push(U(wy));
    c.SetReplyCount(3);
    const std::uint32_t rx = c.ReadReply(), ry = c.ReadReply();
    Debug("\nzxRatio %x, zyRatio %x, ", rx, ry);
    c.Expect(0x3300);
}
