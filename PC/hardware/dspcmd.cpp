#include "PC/hardware/dspcmd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "PC/hardware/dsp.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/dspregs.h"
#include "System/debug.h"
#include "System/fatal.h"

namespace {

[[noreturn]] void Failure() { sys_abort("DSP failure"); }

std::uint32_t U(std::int32_t word) { return static_cast<std::uint32_t>(word); }

// One whole exchange: the command number, its words, and the acknowledgment as the one reply.
void Exchange(std::uint32_t number, std::initializer_list<std::uint32_t> words, std::uint32_t ack) {
    DspCommand c;
    c.Push(number);
    for (std::uint32_t w : words) c.Push(w);
    c.Expect(ack);
}

std::array<DspSequenceState, 4> records;

struct CachedPair {
    bool valid = false;
    std::uint32_t setPoint = 0;
    std::uint32_t table = 0;
};
std::array<CachedPair, 4> feedbackCache;

bool sequenceStarted = false;
DspFilterUpdateHook filterUpdate = nullptr;

DspSequenceState& Record(int sequence) {
    DspSequenceState* r = DspSequenceRecord(sequence);
    if (!r) Failure();
    return *r;
}

// Seconds per DSP sample; a zero period (never set) counts as one unit so nothing divides by 0.
double SampleSeconds() {
    return std::max<std::int32_t>(DspReadRegister(kDspRegSamplePeriod), 1) * 1e-7;
}

void AddStep(int sequence, int reg, std::uint32_t word) {
    Exchange(34, {U(sequence), U(reg), word}, 0x3923);
}

}  // namespace

// ---- packet ----

void DspCommand::Begin() {
    sent_ = false;
    index_ = 0;
    replyCount_ = 1;
}

void DspCommand::Push(std::uint32_t word) {
    if (sent_ || index_ >= kMaxWords) Failure();
    words_[index_++] = word;
}

void DspCommand::SetReplyCount(int n) {
    if (sent_ || n < 0 || n >= kMaxWords) Failure();
    replyCount_ = n;
}

void DspCommand::Send() {
    if (sent_) Failure();
    DspLoCommand(words_.data(), index_, words_.data(), replyCount_);
    sent_ = true;
    index_ = 0;
}

std::uint32_t DspCommand::ReadReply() {
    if (!sent_) Send();
    if (index_ >= replyCount_) Failure();
    return words_[index_++] & 0xFFFFFF;
}

void DspCommand::Expect(std::uint32_t ack) {
    const std::uint32_t word = ReadReply();
    if (word != (ack & 0xFFFFFF) || index_ != replyCount_) {
        Debug("\nlast successful: %x, ", lastAck_);
        Failure();
    }
    lastAck_ = word;
}

// ---- records ----

DspSequenceState* DspSequenceRecord(int sequence) {
    if (sequence < kDspSeqImmediate || sequence > kDspSeqInterleave) return nullptr;
    return &records[sequence - kDspSeqImmediate];
}

void DspClearSequenceRecords() {
    for (DspSequenceState& r : records) {
        r.mode = 0;
        r.filter0Freq = 0;
        r.filter1Freq = 0;
        r.samplePeriodSum = 0;
    }
    sequenceStarted = false;
}

void SetDspFilterUpdateHook(DspFilterUpdateHook hook) { filterUpdate = hook; }

// ---- register reads ----

std::uint16_t DualPortReadWord(int byteOffset) {
    volatile std::uint16_t* base = DspLoDualPort();
    if (!base || byteOffset < 0 || static_cast<std::size_t>(byteOffset) / 2 >= DspLoDualPortWords())
        return 0;
    volatile std::uint16_t* at = base + byteOffset / 2;
    return DualPortDebouncedRead([at] { return static_cast<std::uint16_t>(*at); });
}

void DualPortWriteWord(int byteOffset, std::uint16_t value) {
    volatile std::uint16_t* base = DspLoDualPort();
    if (!base || byteOffset < 0 || static_cast<std::size_t>(byteOffset) / 2 >= DspLoDualPortWords())
        return;
    base[byteOffset / 2] = value;
}

void DspReadStatusArea(void* destination) {
    auto* out = static_cast<std::uint8_t*>(destination);
    volatile std::uint16_t* base = DspLoDualPort();
    for (int i = 0; i < 16; ++i) {
        const std::uint16_t w = (base && (0x1F00 / 2 + i) < static_cast<int>(DspLoDualPortWords()))
                                    ? base[0x1F00 / 2 + i]
                                    : 0;
        out[2 * i] = w & 0xFF;
        out[2 * i + 1] = w >> 8;
    }
}

namespace {

std::int32_t ReadRegisterWord(int number) {
    const int offset = DspRegisterDualPortOffset(number);
    if (offset < 0) return 0;
    const std::uint16_t raw = DualPortReadWord(offset);
    return DspRegisterSigned(number) ? static_cast<std::int16_t>(raw)
                                     : static_cast<std::int32_t>(raw);
}

}  // namespace

std::int32_t DspRefreshRegister(int number) {
    if (DspRegisterDualPortOffset(number) < 0) return 0;
    std::int32_t value = ReadRegisterWord(number);
    if (DspRegisterWidth(number) == 32)
        value = static_cast<std::int32_t>(
            (static_cast<std::uint32_t>(value) << 16) +
            (static_cast<std::uint32_t>(ReadRegisterWord(number + 1)) & 0xFFFF));
    return value;
}

std::int32_t DspReadRegister(int number) { return DspRefreshRegister(number); }

std::int32_t DspReadRegisterSynced(int number) {
    if (number >= 256 && number <= 263) Exchange(7, {}, 0x1900);
    return DspRefreshRegister(number);
}

// ---- single commands ----

std::uint32_t DspSync() {
    DspCommand c;
    c.Push(3);
    return c.ReadReply();
}

void DspCmd22(std::uint32_t word) { Exchange(22, {word}, 0x3203); }
void DspHaltScan() { Exchange(5, {0x7FFFFF}, 0x700); }
void DspCmd13() { Exchange(13, {}, 0x2900); }
void DspCmd18() { Exchange(18, {}, 0x4200); }

void DspCmd13Synced() {
    const std::uint32_t w = DspSync();
    DspCmd13();
    DspCmd22(w);
}

std::int16_t DspIsBusy() {
    DspCommand c;
    c.Push(8);
    c.SetReplyCount(2);
    const std::uint32_t busy = c.ReadReply();
    c.Expect(0x1400);
    return static_cast<std::int16_t>(busy & 0xFFFF);
}

void DspCmd12() {
    while (DspIsBusy() != 0) {}
    Exchange(12, {}, 0x2400);
}

void DspSetElectrodes(std::uint32_t mask) { Exchange(20, {mask}, 0x6000); }
void DspSetRegisterAttribute(int reg, int attribute) {
    Exchange(31, {U(reg), U(attribute)}, 0x3920);
}

// ---- sequences ----

void DspSeqBegin(int sequence) {
    DspSequenceState& r = Record(sequence);
    r.mode = 1;
    r.feedbackPending = false;
    r.filter0Pending = false;
    r.filter1Pending = false;
    r.samplePeriodSum = 0;
    Exchange(32, {U(sequence)}, 0x3921);
}

void DspSeqRun(int sequence) { Exchange(33, {U(sequence)}, 0x3922); }

void DspSeqStart(int sequence) {
    DspCommand c;
    c.Push(33);
    c.Push(U(sequence));
    c.SetReplyCount(0);
    c.Send();
    sequenceStarted = true;
}

bool DspSeqPoll() {
    if (!sequenceStarted) return true;
    if ((DspReadLine(770) & 1) == 0) return false;
    DspCommand c;
    c.Expect(0x3922);
    sequenceStarted = false;
    return true;
}

bool DspSeqPrepareWrite(int sequence, int reg, std::int32_t value) {
    DspSequenceState& r = Record(sequence);
    DspSequenceState& immediate = records[0];
    switch (reg) {
    case kDspRegCommand:
        if (value == 0x500)
            r.mode = 2;
        else if (value == 0x501)
            r.mode = 1;
        else if (value == 0x504)
            r.mode = 0;
        return true;
    case kDspRegSPMFbSet:
        if (!r.feedbackPending)
            r.feedbackTable =
                U(DspRegisterWord(kDspRegSPMFbLut, DspRefreshRegister(kDspRegSPMFbLut)));
        r.feedbackSetPoint = U(DspRegisterWord(kDspRegSPMFbSet, value));
        r.feedbackPending = true;
        return false;
    case kDspRegSPMFbLut:
        if (!r.feedbackPending)
            r.feedbackSetPoint =
                U(DspRegisterWord(kDspRegSPMFbSet, DspRefreshRegister(kDspRegSPMFbSet)));
        r.feedbackTable = U(DspRegisterWord(kDspRegSPMFbLut, value));
        r.feedbackPending = true;
        return false;
    case kDspRegSamplePer0:
    case kDspRegSamplePer1:
        r.samplePeriodSum += value;
        immediate.samplePeriodSum = r.samplePeriodSum;
        r.filter0Pending = r.filter1Pending = true;
        return true;
    case kDspRegFilterFreq0:
        r.filter0Freq = immediate.filter0Freq = value;
        r.filter0Pending = true;
        return true;
    case kDspRegFilterFreq1:
        r.filter1Freq = immediate.filter1Freq = value;
        r.filter1Pending = true;
        return true;
    default: return true;
    }
}

void DspSeqAddWrite(int sequence, int reg, std::int32_t value) {
    if (reg == 0 || !DspSeqPrepareWrite(sequence, reg, value)) return;
    if (DspRegisterWidth(reg) == 32)
        AddStep(sequence, reg + 1, U(DspRegisterWord(reg + 1, value & 0xFFFF)));
    AddStep(sequence, reg, U(DspRegisterWord(reg, value)));
}

void DspSeqAddOp(int sequence, int reg, std::int32_t value) {
    DspSeqAddWrite(sequence, reg, value);
}

void DspSeqAddWriteUnsigned(int sequence, int reg, std::int32_t value) {
    if (reg == 0 || !DspSeqPrepareWrite(sequence, reg, value)) return;
    if (DspRegisterWidth(reg) == 32)
        AddStep(sequence, reg + 1, U(DspRegisterWordUnsigned(reg + 1, value & 0xFFFF)));
    AddStep(sequence, reg, U(DspRegisterWordUnsigned(reg, value)));
}

void DspSeqAddWriteReal(int sequence, int reg, double x) {
    if (reg == 0) return;
    const double bounded = std::isfinite(x) ? std::clamp(x, -2147483648.0, 2147483647.0) : 0.0;
    if (!DspSeqPrepareWrite(sequence, reg, static_cast<std::int32_t>(bounded))) return;
    if (DspRegisterWidth(reg) == 32) {
        const auto low = static_cast<std::int32_t>(
            static_cast<std::int64_t>(std::floor(bounded + 0.5)) & 0xFFFF);
        AddStep(sequence, reg + 1, U(DspRegisterWord(reg + 1, low)));
    }
    AddStep(sequence, reg, U(DspRegisterWordFromReal(reg, x)));
}

void DspFlushFeedbackPair(int sequence) {
    DspSequenceState& r = Record(sequence);
    CachedPair& cached = feedbackCache[sequence - kDspSeqImmediate];
    if (cached.valid && cached.setPoint == r.feedbackSetPoint && cached.table == r.feedbackTable)
        return;
    cached = {true, r.feedbackSetPoint, r.feedbackTable};
    Exchange(39,
             {r.feedbackSetPoint, r.feedbackTable, U(sequence - kDspSeqImmediate),
              r.feedbackTable == 3 ? 1u : 0u},
             0x1181);
}

void DspResetFeedbackCache() { feedbackCache = {}; }

void DspSeqFinish(int sequence) {
    DspSequenceState& r = Record(sequence);
    if (r.feedbackPending) {
        DspFlushFeedbackPair(sequence);
        AddStep(sequence, kDspRegSPMFbSet, r.feedbackSetPoint);
        AddStep(sequence, kDspRegSPMFbLut, r.feedbackTable * 256 + U(sequence - kDspSeqImmediate));
        r.feedbackPending = false;
    }
    if (r.filter0Pending) {
        r.filter0Pending = false;
        if (filterUpdate) filterUpdate(sequence, 0, r.filter0Freq, r.samplePeriodSum);
    }
    if (r.filter1Pending) {
        r.filter1Pending = false;
        if (filterUpdate) filterUpdate(sequence, 1, r.filter1Freq, r.samplePeriodSum);
    }
    if (r.mode == 2) {
        DspSeqAddOp(sequence, kDspRegCommand, 0x501);
        DspSeqAddOp(sequence, kDspRegCommand, 0x504);
    } else if (r.mode == 1) {
        DspSeqAddOp(sequence, kDspRegCommand, 0x504);
    }
    r.mode = 0;
}

void DspSeqAddMaskedWrite(int sequence, int reg, std::int32_t value, std::int32_t mask) {
    Exchange(35, {U(sequence), U(reg), U(DspRegisterWord(reg, value)), (U(mask) & 0xFFFF) << 8},
             0x3924);
}

void DspSeqAddMaskedRealWrite(int sequence, int reg, double x) {
    Exchange(35, {U(sequence), U(reg), U(DspRegisterWordFromReal(reg, x)), 0xFFFFFFu}, 0x3924);
}

void DspSeqAddWait(int sequence, double seconds) {
    DspSeqAddMaskedRealWrite(sequence, kDspRegWait, seconds / SampleSeconds());
}

void DspSeqAddRampSteps(int /*sequence*/, int reg, double duration, double rate,
                        int minSamplesPerStep) {
    constexpr double L = 8388606.0;
    const double T = SampleSeconds();
    const double m = std::max(minSamplesPerStep, 7);
    const double sign = rate < 0 ? -1.0 : 1.0;
    double N = std::fabs(duration) / T;
    if (!std::isfinite(N)) N = L * L;  // a zero rate: the longest ramp the step count can carry
    const double r = std::isfinite(rate) ? std::fabs(rate) * T : 0.0;
    const double total = std::fabs(N * r);
    const double u = total < L ? total : L;
    double q = u > 0 ? N / u : L;
    if (m > q)
        q = m;
    else if (q > L)
        q = L;
    double n = std::floor(N / q + 0.5);
    if (n > L) {
        q = std::floor(N / L + 1);
        n = std::trunc(N / q);
    }
    // Very short ramps round to no step: one step keeps the increment finite.
    if (n < 1) n = 1;
    const double increment = sign * total * DspRegisterWord(reg, 1) / n;
    const double whole = std::floor(increment);
    const double fraction = std::trunc((increment - whole) * 16777216.0);
    const auto wholeWord =
        static_cast<std::int32_t>(std::clamp(whole, -2147483648.0, 2147483647.0));
    Exchange(36,
             {U(kDspSeqImmediate), static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(q),
              U(reg), U(DspRegisterWord(reg, DspReadRegister(reg))), U(wholeWord),
              static_cast<std::uint32_t>(fraction)},
             0x3925);
}

void DspSeqAddRampStepsDefault(int sequence, int reg, double duration, double rate) {
    DspSeqAddRampSteps(sequence, reg, duration, rate, 7);
}

void DspSeqAddRamp(int sequence, int reg, double target, double rate, int minSamplesPerStep) {
    const double current = DspReadRegister(reg);
    if (current == target) return;
    const double signedRate = (target - current) < 0 ? -std::fabs(rate) : std::fabs(rate);
    DspSeqAddRampSteps(sequence, reg, (target - current) / signedRate, signedRate,
                       minSamplesPerStep);
}

void DspSeqRamp(int sequence, int reg, double target, double step, int period) {
    const double current = DspReadRegister(reg);
    const double change = target - current;
    if (change == 0) return;
    const int samples = std::max(period, 7);
    const double magnitude = std::fabs(step);
    // Whole steps of at most |step|; a zero step goes in one.
    const double steps =
        magnitude > 0 ? std::max(1.0, std::ceil(std::fabs(change) / magnitude)) : 1.0;
    const double duration = steps * samples * SampleSeconds();
    DspSeqAddRampSteps(sequence, reg, duration, change / duration, samples);
}

void DspSeqAddRampDefault(int sequence, int reg, double target, double rate) {
    DspSeqAddRamp(sequence, reg, target, rate, 7);
}

// ---- whole operations ----

void DspSetRegisterMasked(int reg, std::int32_t value, std::int32_t mask) {
    DspCmd13();
    DspSeqBegin(kDspSeqImmediate);
    DspSeqAddMaskedWrite(kDspSeqImmediate, reg, value, mask);
    DspSeqAddOp(kDspSeqImmediate, kDspRegCommand, 0x504);
    DspSeqRun(kDspSeqImmediate);
    DspCmd13();
}

void DspSetRegister(int reg, std::int32_t value) { DspSetRegisterMasked(reg, value, 0xFFFF); }

void DspSetRegisterMaskedSynced(int reg, std::int32_t value, std::int32_t mask) {
    const std::uint32_t w = DspSync();
    DspSetRegisterMasked(reg, value, mask);
    DspCmd13();
    DspCmd22(w);
}

void DspSetRegisterSynced(int reg, std::int32_t value) {
    DspSetRegisterMaskedSynced(reg, value, 0xFFFF);
}

void DspSeqSetRegisterMaskedSynced(int sequence, int reg, std::int32_t value, std::int32_t mask) {
    const std::uint32_t w = DspSync();
    DspCmd13();
    DspSeqBegin(sequence);
    DspSeqAddMaskedWrite(sequence, reg, value, mask);
    DspSeqAddOp(sequence, kDspRegCommand, 0x504);
    DspSeqRun(sequence);
    DspCmd13();
    DspCmd22(w);
}

void DspSeqSetRegisterSynced(int sequence, int reg, std::int32_t value) {
    DspSeqSetRegisterMaskedSynced(sequence, reg, value, 0xFFFF);
}

void DspWriteRegisterSeq(int reg, std::int32_t value) {
    DspCmd13();
    DspSeqBegin(kDspSeqImmediate);
    DspSeqAddOp(kDspSeqImmediate, kDspRegCommand, 0x500);
    DspSeqAddWrite(kDspSeqImmediate, reg, value);
    DspSeqFinish(kDspSeqImmediate);
    DspSeqRun(kDspSeqImmediate);
    DspCmd13();
}

void DspWriteRegisterWide(int reg, double x) {
    DspCmd13();
    DspSeqBegin(kDspSeqImmediate);
    DspSeqAddOp(kDspSeqImmediate, kDspRegCommand, 0x500);
    DspSeqAddWriteReal(kDspSeqImmediate, reg, x);
    DspSeqFinish(kDspSeqImmediate);
    DspSeqRun(kDspSeqImmediate);
    DspCmd13();
}

void DspRampRegister(int reg, double target, double rate) {
    DspCmd13();
    DspSeqBegin(kDspSeqImmediate);
    DspSeqAddOp(kDspSeqImmediate, kDspRegCommand, 0x502);
    DspSeqAddRampDefault(kDspSeqImmediate, reg, target, rate);
    DspSeqAddOp(kDspSeqImmediate, kDspRegCommand, 0x503);
    const double bounded =
        std::isfinite(target) ? std::clamp(target, -2147483648.0, 2147483647.0) : 0.0;
    DspSeqAddMaskedWrite(kDspSeqImmediate, reg, static_cast<std::int32_t>(bounded), 0xFFFF);
    DspSeqAddOp(kDspSeqImmediate, kDspRegCommand, 0x504);
    DspSeqRun(kDspSeqImmediate);
    DspCmd13();
}

void DspRamp(int reg, double target, double rate) { DspRampRegister(reg, target, rate); }

void DspRampRegisterSynced(int reg, double target, double rate) {
    const std::uint32_t w = DspSync();
    DspRampRegister(reg, target, rate);
    DspCmd13();
    DspCmd22(w);
}

void DspRampRegisterHalted(int reg, double target, double rate) {
    const std::uint32_t w = DspSync();
    DspHaltScan();
    DspRampRegister(reg, target, rate);
    DspCmd13();
    DspCmd22(w);
}

void DspRampRegisterSteps(int reg, double duration, double rate) {
    DspCmd13();
    DspSeqBegin(kDspSeqImmediate);
    DspSeqAddOp(kDspSeqImmediate, kDspRegCommand, 0x502);
    DspSeqAddRampStepsDefault(kDspSeqImmediate, reg, duration, rate);
    DspSeqAddOp(kDspSeqImmediate, kDspRegCommand, 0x503);
    DspSeqAddOp(kDspSeqImmediate, kDspRegCommand, 0x504);
    DspSeqRun(kDspSeqImmediate);
    DspCmd13();
}

void DspPulseRegister(int reg, std::int32_t value, double seconds) {
    const std::int32_t old = DspReadRegister(reg);
    DspSetRegister(reg, value);
    const double samples = seconds / SampleSeconds();
    DspSetRegister(kDspRegWait,
                   static_cast<std::int32_t>(
                       std::isfinite(samples) ? std::clamp(samples, 0.0, 2147483647.0) : 0.0));
    DspSetRegister(reg, old);
}
