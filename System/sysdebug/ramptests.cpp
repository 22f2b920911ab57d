#include "System/sysdebug/ramptests.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsp.h"
#include "PC/hardware/dspcmd.h"
#include "PC/params/listclasses.h"
#include "PC/params/parm.h"
#include "PC/params/scanstate.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/servicetrace.h"

namespace {

constexpr int kImmediate = 768;
constexpr int kOpRegister = 1024;
constexpr int kOpBegin = 1282;
constexpr int kOpRampsDone = 1283;
constexpr int kOpEnd = 1284;
constexpr int kRegX = 513;
constexpr int kRegY = 514;
constexpr int kRegLinX = 1039;
constexpr int kRegLinY = 1040;
constexpr int kRegIn1Mux = 1038;
constexpr int kRegIn1a = 257;
constexpr int kEntryLength = 30;
constexpr int kRampSteps = 5;

// One hexadecimal or decimal entry; a cancelled box leaves the text empty.
void Ask(const char* title, const char* prompt, char (&text)[kEntryLength + 1]) {
    text[0] = '\0';
    if (!AskStringOkCancelShort(title, prompt, text, 0, 0, kEntryLength)) text[0] = '\0';
}

struct Targets {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

Targets AskTargets() {
    char x[kEntryLength + 1];
    char y[kEntryLength + 1];
    Ask("X", "Hex", x);
    Ask("Y", "Hex", y);
    return Targets{ReadHexEntry(x), ReadHexEntry(y)};
}

void SayTargets(const Targets& t, std::int32_t period) {
    SayMessage("Ramp", "X: %X, Y: %X, P: %d.", static_cast<unsigned>(t.x),
               static_cast<unsigned>(t.y), period);
}

// Both axes from where they stand to the targets in five steps each, in sequence 768.
void RampPair(int regX, int regY, const Targets& t, double fromX, double fromY, int period) {
    const double dx = std::abs(fromX - t.x);
    const double dy = std::abs(fromY - t.y);
    DspSeqRamp(kImmediate, regX, t.x, dx / kRampSteps, period);
    DspSeqRamp(kImmediate, regY, t.y, dy / kRampSteps, period);
}

void SetLinearizationClosed() {
    ScannerCalibration* list = CurrentScannerList();
    parm* loop = list ? list->search(kTagLinearizationLoop, false) : nullptr;
    if (loop)
        loop->SetLong(1);
    else
        ServiceNoteOnce("sysdebug linearization",
                        "Ramp XY Lin: no scanner list with \"Linearization loop\" is loaded; "
                        "the loop is left as it is\n");
}

void SampleOnce(int waitMs, const char* format) {
    const std::uint32_t word = DspSync();
    const std::int32_t kept = DspRefreshRegister(kRegIn1Mux);
    DspWriteRegisterSeq(kRegIn1Mux, 2);
    // The core thread itself waits: no other fiber runs meanwhile.
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    Debug(format, static_cast<double>(DspReadRegisterSynced(kRegIn1a)));
    DspWriteRegisterSeq(kRegIn1Mux, kept);
    DspCmd22(word);
}

}  // namespace

std::int32_t ReadHexEntry(const char* text) {
    unsigned long value = 0;
    return std::sscanf(text, "%lX", &value) == 1 ? static_cast<std::int32_t>(value) : 0;
}

std::int32_t ReadDecimalEntry(const char* text) {
    long value = 0;
    return std::sscanf(text, "%ld", &value) == 1 ? static_cast<std::int32_t>(value) : 0;
}

void RampXY() {
    const Targets t = AskTargets();
    char p[kEntryLength + 1];
    Ask("Min Period", "Dec", p);
    const std::int32_t period = ReadDecimalEntry(p);
    SayTargets(t, period);
    const double fromX = DspReadRegister(kRegX);
    const double fromY = DspReadRegister(kRegY);
    DspSeqBegin(kImmediate);
    DspSeqAddOp(kImmediate, kOpRegister, kOpBegin);
    RampPair(kRegX, kRegY, t, fromX, fromY, period);
    DspSeqAddOp(kImmediate, kOpRegister, kOpRampsDone);
    DspSeqAddOp(kImmediate, kOpRegister, kOpEnd);
    DspSeqRun(kImmediate);
}

void RampXYLin() {
    SetLinearizationClosed();
    ServiceNoteOnce("sysdebug scan setup",
                    "Ramp XY Lin: the scan set-up is not loaded from here yet\n");
    DspHaltScan();
    const Targets t = AskTargets();
    SayTargets(t, 0);
    const double fromX = DspRefreshRegister(kRegLinX);
    const double fromY = DspRefreshRegister(kRegLinY);
    DspSeqBegin(kImmediate);
    DspSeqAddOp(kImmediate, kOpRegister, kOpBegin);
    RampPair(kRegLinX, kRegLinY, t, fromX, fromY, 0);
    DspSeqAddOp(kImmediate, kOpRegister, kOpRampsDone);
    // The plain sets leave the set points on the targets whatever rounding the ramp had.
    DspSeqAddWrite(kImmediate, kRegLinX, t.x);
    DspSeqAddWrite(kImmediate, kRegLinY, t.y);
    DspSeqAddOp(kImmediate, kOpRegister, kOpEnd);
    DspSeqRun(kImmediate);
}

void SampleIn1cTest() {
    // The meter input as the signal configuration has it: converter units, then physical ones.
    auto* meter =
        DadiDefined(softMeterSum) ? dynamic_cast<DadiIO*>(DadiGetElt(softMeterSum)) : nullptr;
    if (meter) {
        Debug("SampleLSB:  %f\n", meter->GetLSB());
        Debug("SampleHard: %f\n", meter->GetMeas().Value());
    } else {
        ServiceNoteOnce("sysdebug metersum",
                        "Sample In1c: the signal configuration has no MeterSum element\n");
    }
    SampleOnce(0, "freeze 0:   %f\n");
    SampleOnce(200, "freeze 200: %f\n");
}
