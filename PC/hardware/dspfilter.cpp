#include "PC/hardware/dspfilter.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/dspregs.h"
#include "System/debug.h"
#include "System/fatal.h"

namespace {

constexpr double kS = 2147483648.0;  // 31 fraction bits

std::uint32_t U(std::int32_t w) { return static_cast<std::uint32_t>(w); }

void Exchange(std::uint32_t number, std::initializer_list<std::uint32_t> words, std::uint32_t ack) {
    DspCommand c;
    c.Push(number);
    for (std::uint32_t w : words) c.Push(w);
    c.Expect(ack);
}

// Reads the acknowledgment of a long transfer with a packet that carries no words.
void ExpectAlone(std::uint32_t ack) {
    DspCommand c;
    c.Expect(ack);
}

std::int32_t Trunc32(double x) {
    if (!std::isfinite(x)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::trunc(x), -2147483648.0, 2147483647.0));
}

double SampleSeconds() { return DspReadRegister(kDspRegSamplePeriod) * 1e-7; }

void HookAdapter(int sequence, int filter, std::int32_t frequency, std::int32_t samplePeriodSum) {
    DspUpdateFilterWith(sequence, filter, frequency, samplePeriodSum);
}

}  // namespace

std::uint32_t DspUnsignedFromReal(double x) {
    if (!(x > 0)) return 0;
    if (x >= 4294967295.0) return 0xFFFFFFFFu;
    const double whole = std::floor(x);
    // Halve to stay in the signed range, then double and put the lowest bit back.
    const auto half = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(whole / 2)));
    const std::uint32_t low = std::fmod(whole, 2.0) != 0 ? 1u : 0u;
    return half * 2 + low;
}

bool DspFilterCoefficientsFor(double f, std::int32_t samplePeriod, DspFilterCoefficients& out) {
    out = {};
    const double T = samplePeriod / 1e6 / 10;
    if (f <= 0 || T <= 0) return false;
    f = std::clamp(f, 10.0, 30000.0);
    const double w = 2 * std::numbers::pi * f;
    const double r2 = std::sqrt(2.0);
    const double D = 4 / (T * T) + 4 * w / (r2 * T) + w * w;
    out.b0 = Trunc32(w * w * kS / D);
    out.b1 = 2 * out.b0;
    out.b2 = out.b0;
    const double u = out.b0 / kS;
    const double wq =
        (-2 * u * r2 * T - 2 * r2 * std::sqrt((2 * u - u * u) * T * T)) / (2 * T * T * (u - 1));
    Debug(dt6811, "input f=%f, output f=%f\n", f, wq / (2 * std::numbers::pi));
    const double Dq = 4 / (T * T) + 4 * wq / (r2 * T) + wq * wq;
    out.a1 = DspUnsignedFromReal((8 / (T * T) - 2 * wq * wq) * kS / Dq);
    out.a2 = Trunc32(-(4 / (T * T) - 4 * wq / (r2 * T) + wq * wq) * kS / Dq);
    return true;
}

void DspUpdateFilterWith(int sequence, int k, std::int32_t frequency,
                         std::int32_t samplePeriodSum) {
    if (k != 0 && k != 1) sys_abort("bad filter update!");
    std::int32_t P = samplePeriodSum;
    if (P == 0) P = DspRefreshRegister(kDspRegSamplePer0) + DspRefreshRegister(kDspRegSamplePer1);
    Debug(dt6811, "\nfilter=(%d,%d)%f,%f\n", k, sequence - kDspSeqImmediate, double(frequency),
          P / 10.0);
    DspFilterCoefficients c;
    if (!DspFilterCoefficientsFor(frequency, P, c)) return;
    Debug(dt6811, "a1=%lu,a2=%d,b0=%d,b1=%d,b2=%d\n", static_cast<unsigned long>(c.a1), c.a2, c.b0,
          c.b1, c.b2);
    Debug(dt6811, "a1=%08X,a2=%08X,b0=%08X,b1=%08X,b2=%08X\n", c.a1, U(c.a2), U(c.b0), U(c.b1),
          U(c.b2));
    DspSeqAddWriteUnsigned(sequence, 1099 + 10 * k, static_cast<std::int32_t>(c.a1));
    DspSeqAddWrite(sequence, 1101 + 10 * k, c.a2);
    DspSeqAddWrite(sequence, 1103 + 10 * k, c.b0);
    DspSeqAddWrite(sequence, 1105 + 10 * k, c.b1);
    DspSeqAddWrite(sequence, 1107 + 10 * k, c.b2);
}

void DspUpdateFilter(int sequence, int k) {
    if (k != 0 && k != 1) sys_abort("bad filter update!");
    const DspSequenceState* r = DspSequenceRecord(sequence);
    if (!r) sys_abort("DSP failure");
    DspUpdateFilterWith(sequence, k, k == 0 ? r->filter0Freq : r->filter1Freq, r->samplePeriodSum);
}

void DspInstallFilterUpdate() { SetDspFilterUpdateHook(&HookAdapter); }

void DspSetupSweep(std::int32_t mode, std::int32_t b, std::int32_t c, std::int32_t d,
                   std::int32_t e, double f1, double f2, double f3, bool flag, double m) {
    const double two48 = 281474976710656.0, two24 = 16777216.0;
    const double F[4] = {f1 * two48, f2 * two48, mode ? f3 * two48 : 0.0, m / 10000 * 4294967296.0};
    DspCommand cmd;
    for (std::int32_t w : {23, mode, flag ? 256 : 0, b, c, d, e}) cmd.Push(U(w));
    for (double x : F) {
        const double h = std::floor(x / two24);
        cmd.Push(U(Trunc32(h)));
        cmd.Push(U(Trunc32(x - h * two24)));
    }
    cmd.Expect(0x8100);
}

void DspCmd11Setup(const DspRampSetup& s) {
    const std::int32_t q = s.dataPixels / std::max(1, std::min(s.dataPixels, 512));
    DspCommand c;
    for (std::int32_t w : {11,
                           s.rampStart,
                           s.rampEnd,
                           s.rampReg * 256,
                           s.rampCount,
                           s.isFb,
                           s.trigTypeFor,
                           s.fixStart,
                           s.dataPixels,
                           q * s.dataInterpsFor,
                           q * s.dataInterpsRev,
                           s.auxReg * 256,
                           s.auxStart * 256,
                           s.auxSize * 256,
                           s.fixAuxStart,
                           s.dataInterpsFor,
                           s.dataInterpsRev,
                           s.trigReg * 256,
                           s.trigThreshFor1 * 256,
                           s.trigPolFor1,
                           s.trigThreshFor2 * 256,
                           s.trigPolFor2,
                           s.trigTypeRev,
                           s.trigThreshRev * 256,
                           s.trigPolRev,
                           s.fbType,
                           s.fbCount,
                           s.fbValue * 256,
                           s.delayFor,
                           s.delayRev})
        c.Push(U(w));
    c.Expect(0x2300);
}

void DspCmd2(std::int32_t a, std::int32_t v, std::int32_t direction) {
    if (a == 0) v = -32768;
    std::int32_t dir = 0;
    if (direction < 0) {
        v = -v;
        dir = -1;
    }
    Exchange(2, {U(DspRegisterWord(512, v)), U(dir)}, 0x300);
}

void DspCmd6(double x1, double x2) {
    const double T = SampleSeconds();
    Exchange(6, {U(Trunc32(x1 * T * 1000 * 256)), U(Trunc32(x2 * T * 1000 * 256)), 1000}, 0x1000);
}

std::int16_t DspCmd15() {
    DspCommand c;
    c.Push(15);
    c.SetReplyCount(2);
    const std::uint32_t status = c.ReadReply();
    c.Expect(0x3100);
    return static_cast<std::int16_t>(status);
}

void DspSetEcStmMux(std::int32_t mux, std::int32_t workReg, std::int32_t refReg) {
    Debug("\necstm: mux %d, work reg %x, ref reg %x, ", mux, workReg, refReg);
    Exchange(16, {U(mux & 0xFF), U(workReg), U(refReg)}, 0x4000);
}

void DspSetEcAfmMux(std::int32_t mux, std::int32_t workReg, std::int32_t refReg) {
    Debug("\necafm: mux %d, work reg %x, ref reg %x, ", mux, workReg, refReg);
    Exchange(19, {U(mux & 0xFF), U(workReg), U(refReg)}, 0x4300);
}

void DspLoadEcProgram(std::int32_t a, const std::vector<DspEcStepItem>& items) {
    std::vector<std::uint32_t> words{17, U(a), static_cast<std::uint32_t>(items.size())};
    for (const DspEcStepItem& i : items)
        for (std::int32_t w : {i.exec, -i.ref, i.work, -i.wait, -i.inc1, -i.inc2})
            words.push_back(U(w));
    for (std::uint32_t w : words) DspSendWord(w);
    ExpectAlone(0x4100);
}

void DspCmd21(std::int32_t a, std::int32_t b) { Exchange(21, {U(a), U(b)}, 0x3600); }

void DspSendExtenderBytes(const std::vector<std::uint8_t>& bytes) {
    DspSendWord(25);
    DspSendWord(static_cast<std::uint32_t>(bytes.size()));
    if (!bytes.empty()) DspSendBytes(bytes.data(), static_cast<int>(bytes.size()));
    ExpectAlone(0x7200);
}

void DspSetExtenderBus(std::int32_t bus) {
    Debug(dt6811, "settndextbus=%d\n", bus & 0xFF);
    DspSendWord(26);
    DspSendWord(U(bus & 0xFF));
    ExpectAlone(0x7201);
}

void DspCmd30(std::int32_t a1, std::int32_t a2, std::int32_t /*a3*/, std::int32_t a4) {
    while (DspIsBusy() != 0) {}
    Exchange(30, {U(a1), U(a2), U(a4)}, 0x4400);
}

void DspCmd42(std::int32_t a, double x, double t, double y, double z) {
    const double sample = SampleSeconds();
    double tq = sample > 0 ? t / sample : 1.0;
    if (!(tq >= 1)) tq = 1;
    const double xq = (DspReadRegister(534) / 65536.0) / tq * x;
    Exchange(42,
             {U(a), U(DspRegisterWordFromReal(512, xq)), U(Trunc32(tq)),
              U(DspRegisterWordFromReal(515, y)), U(DspRegisterWordFromReal(1029, z))},
             0x1334);
}

void DspCmd44(std::int32_t a, double p, double q, double r, double s, double t) {
    Exchange(44,
             {6, U(a), U(DspRegisterWordFromReal(538, p)), U(DspRegisterWordFromReal(538, q)),
              U(DspRegisterWordFromReal(538, r)), U(DspRegisterWordFromReal(1029, -s)),
              U(DspRegisterWordFromReal(1029, -t))},
             0x31EA);
}

void DspDualPortTest() {
    Exchange(45, {}, 0x3200);
    for (int i = 0; i < 4024; ++i) {
        const auto v = static_cast<std::int16_t>(DualPortReadWord(2 * i));
        if (v != i)
            Debug("\n[%x] %x, ", static_cast<unsigned>(i),
                  static_cast<unsigned>(static_cast<int>(v)));
    }
}

void DspCmd14() { Exchange(14, {}, 0x3000); }

void DspCmd40(std::int32_t b, const std::vector<std::int16_t>& values) {
    DspSendWord(40);
    DspSendWord(static_cast<std::uint32_t>(values.size()));
    DspSendWord(U(b));
    std::vector<std::uint32_t> words;
    for (std::int16_t v : values) words.push_back(U(v * 256));
    if (!words.empty()) DspSendWords(words.data(), static_cast<int>(words.size()));
    ExpectAlone(0x118A);
}

void DspCmd41(int reg, std::int32_t b, std::int32_t c, std::int32_t d) {
    Exchange(41, {U(reg), U(DspRegisterWord(reg, b)), U(DspRegisterWord(reg, c >> 1)), U(d)},
             0x118F);
}

void DspCmd43(double seconds) {
    seconds = std::max(seconds, 1e-4);
    const double sample = SampleSeconds();
    const double n = sample > 0 ? std::trunc(seconds / sample) : 1.0;
    Exchange(43, {U(Trunc32(std::max(1.0, n)))}, 0x13D8);
}
