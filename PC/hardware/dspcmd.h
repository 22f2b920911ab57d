// Command packets to the controller's DSP, the register reads from the dual-port RAM, and the
// sequences through which register writes, waits and ramps reach the DSP. Every protocol
// mismatch aborts with "DSP failure".
#pragma once
#include <array>
#include <cstdint>

class DspCommand {
public:
    static constexpr int kMaxWords = 48;

    DspCommand() { Begin(); }
    // Empties the packet for another exchange; the last accepted acknowledgment is kept.
    void Begin();
    void Push(std::uint32_t word);
    void SetReplyCount(int n);
    void Send();
    std::uint32_t ReadReply();
    // Reads the next reply; it must equal `ack` and be the last one.
    void Expect(std::uint32_t ack);

    std::uint32_t LastAck() const { return lastAck_; }
    int WordCount() const { return sent_ ? 0 : index_; }

private:
    bool sent_ = false;
    int index_ = 0;
    int replyCount_ = 1;
    std::array<std::uint32_t, kMaxWords> words_{};
    std::uint32_t lastAck_ = 0;
};

// Per-sequence bookkeeping of deferred feedback writes, filter updates and the bracket mode.
struct DspSequenceState {
    std::int32_t mode = 0;
    bool feedbackPending = false;
    std::uint32_t feedbackTable = 0;
    std::uint32_t feedbackSetPoint = 0;
    bool filter0Pending = false;
    std::int32_t filter0Freq = 0;
    bool filter1Pending = false;
    std::int32_t filter1Freq = 0;
    std::int32_t samplePeriodSum = 0;
};
// The record of sequence 768-771 (null for another number).
DspSequenceState* DspSequenceRecord(int sequence);
// Start-up: clears mode, frequencies and sample-period sum of all four records.
void DspClearSequenceRecords();

// Called once a filter frequency or sample period changed in a sequence being finished: adds
// the filter's coefficient writes. Unset (nothing added) until the filter layer installs it.
using DspFilterUpdateHook = void (*)(int sequence, int filter, std::int32_t frequency,
                                     std::int32_t samplePeriodSum);
void SetDspFilterUpdateHook(DspFilterUpdateHook hook);

// Register reads.
std::uint16_t DualPortReadWord(int byteOffset);
void DualPortWriteWord(int byteOffset, std::uint16_t value);
void DspReadStatusArea(void* destination);
std::int32_t DspRefreshRegister(int number);
std::int32_t DspReadRegister(int number);
std::int32_t DspReadRegisterSynced(int number);

// Single commands.
std::uint32_t DspSync();
void DspCmd22(std::uint32_t word);
void DspHaltScan();
void DspCmd13();
void DspCmd18();
void DspCmd13Synced();
std::int16_t DspIsBusy();
void DspCmd12();
void DspSetElectrodes(std::uint32_t mask);
void DspSetRegisterAttribute(int reg, int attribute);

// Sequences.
void DspSeqBegin(int sequence);
void DspSeqRun(int sequence);
void DspSeqStart(int sequence);
bool DspSeqPoll();
void DspSeqAddWrite(int sequence, int reg, std::int32_t value);
void DspSeqAddOp(int sequence, int reg, std::int32_t value);
void DspSeqAddWriteUnsigned(int sequence, int reg, std::int32_t value);
void DspSeqAddWriteReal(int sequence, int reg, double x);
// True when the write is sent now, false when deferred to DspSeqFinish.
bool DspSeqPrepareWrite(int sequence, int reg, std::int32_t value);
void DspSeqFinish(int sequence);
void DspFlushFeedbackPair(int sequence);
void DspResetFeedbackCache();
void DspSeqAddMaskedWrite(int sequence, int reg, std::int32_t value, std::int32_t mask);
void DspSeqAddMaskedRealWrite(int sequence, int reg, double x);
void DspSeqAddWait(int sequence, double seconds);
void DspSeqAddRamp(int sequence, int reg, double target, double rate, int minSamplesPerStep);
void DspSeqAddRampDefault(int sequence, int reg, double target, double rate);
void DspSeqAddRampSteps(int sequence, int reg, double duration, double rate, int minSamplesPerStep);
void DspSeqAddRampStepsDefault(int sequence, int reg, double duration, double rate);
// From the register's current value to the target in steps of |step|, one step each `period`
// samples (at least 7); nothing when the register already holds the target.
void DspSeqRamp(int sequence, int reg, double target, double step, int period);

// Whole register operations.
void DspSetRegisterMasked(int reg, std::int32_t value, std::int32_t mask);
void DspSetRegister(int reg, std::int32_t value);
void DspSetRegisterMaskedSynced(int reg, std::int32_t value, std::int32_t mask);
void DspSetRegisterSynced(int reg, std::int32_t value);
void DspSeqSetRegisterMaskedSynced(int sequence, int reg, std::int32_t value, std::int32_t mask);
void DspSeqSetRegisterSynced(int sequence, int reg, std::int32_t value);
void DspWriteRegisterWide(int reg, double x);
void DspRampRegister(int reg, double target, double rate);
void DspRamp(int reg, double target, double rate);
void DspRampRegisterSynced(int reg, double target, double rate);
void DspRampRegisterHalted(int reg, double target, double rate);
void DspRampRegisterSteps(int reg, double duration, double rate);
void DspPulseRegister(int reg, std::int32_t value, double seconds);
// DspWriteRegisterSeq (register, value) is declared in dsp.h.
