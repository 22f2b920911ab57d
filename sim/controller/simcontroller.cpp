#include "sim/controller/simcontroller.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/kernel/clock.h"

namespace sim {

namespace {

constexpr std::uint32_t kSharingViolation = 32;
constexpr std::uint32_t kSemaphoreTimeout = 121;  // the driver's wait ran out
constexpr std::uint32_t kSeqRunAck = 0x3922;
// The longest a waiting exchange sleeps before it looks at the clock again.
constexpr auto kWaitSlice = std::chrono::milliseconds(2);
constexpr int kResetLine = 8;
constexpr int kSequenceDoneLine = 2;
// Guards the word counts taken from command words against garbage.
constexpr std::size_t kMaxCommandWords = 1u << 20;

std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::int32_t SignExtend24(std::uint32_t w) {
    w &= 0xFFFFFF;
    return (w & 0x800000) ? std::int32_t(w | 0xFF000000u) : std::int32_t(w);
}

struct CommandEntry {
    int args;  // fixed number of words after the number; -1 when it depends on the words
    int dataReplies;
    std::uint32_t ack;
};

// Index = command number; args -1: variable (0, 17, 25, 27, 40). Command 10 has no reply.
constexpr CommandEntry kCommands[] = {
    {-1, 0, 0x100},  {16385, 0, 0x200}, {2, 0, 0x300},   {0, 1, 0},       {0, 0, 0},
    {1, 0, 0x700},   {3, 0, 0x1000},    {0, 0, 0x1900},  {0, 1, 0x1400},  {0, 0, 0x2000},
    {1, 0, 0},       {29, 0, 0x2300},   {0, 0, 0x2400},  {0, 0, 0x2900},  {0, 0, 0x3000},
    {0, 1, 0x3100},  {3, 0, 0x4000},    {-1, 0, 0x4100}, {0, 0, 0x4200},  {3, 0, 0x4300},
    {1, 0, 0x6000},  {2, 0, 0x3600},    {1, 0, 0x3203},  {14, 0, 0x8100}, {5, 0, 0x3700},
    {-1, 0, 0x7200}, {1, 0, 0x7201},    {-1, 0, 0x3800}, {17, 0, 0x3900}, {1, 0, 0x8000},
    {3, 0, 0x4400},  {2, 0, 0x3920},    {1, 0, 0x3921},  {1, 0, 0x3922},  {3, 0, 0x3923},
    {4, 0, 0x3924},  {7, 0, 0x3925},    {2, 0, 0x180},   {0, 4, 0x181},   {4, 0, 0x1181},
    {-1, 0, 0x118A}, {4, 0, 0x118F},    {5, 0, 0x1334},  {1, 0, 0x13D8},  {7, 0, 0x31EA},
    {0, 0, 0x3200},  {2, 2, 0x3300},
};
constexpr std::uint32_t kCommandCount = sizeof(kCommands) / sizeof(kCommands[0]);

std::string IdTextOf(DspBoard board) {
    std::string prefix = kDspIdPrefix;
    switch (board) {
    case DspBoard::Gen1:
    case DspBoard::Gen2: return prefix + " virtual controller";
    case DspBoard::Gen3: return prefix + "a virtual controller";
    case DspBoard::Gen3Plus: return prefix + "3+ virtual controller";
    case DspBoard::Gen4: return prefix + "4 virtual controller";
    }
    return prefix;
}

}  // namespace

bool DspCommandKnown(std::uint32_t number) { return number < kCommandCount && number != 4; }

DspCommandInfo DspCommandReplies(std::uint32_t number) {
    if (!DspCommandKnown(number)) return {0, 0, false};
    const auto& e = kCommands[number];
    return {e.dataReplies, e.ack, number != 3 && number != 10};
}

long DspRegisterOffset(int reg) {
    if (reg >= 256 && reg <= 263) return long(kDpBank256) + 2 * (reg - 256);
    if (reg >= 512 && reg <= 543) return long(kDpBank512) + 2 * (reg - 512);
    if (reg >= 1024 && reg <= 1118) return long(kDpBank1024) + 2 * (reg - 1024);
    return -1;
}

bool DspRegisterUnsigned(int reg) {
    switch (reg) {
    case 258:
    case 516:
    case 518:
    case 519:
    case 520:
    case 530:
    case 531:
    case 534:
    case 1033:  // DDS24 and its low word
    case 1034:
    case 1099:  // the first word of each filter
    case 1109: return true;
    default:
        // The mode, frequency, generator, gain, converter, multiplexer, sample-period and
        // filter-frequency registers.
        return (reg >= 1045 && reg <= 1066) || (reg >= 1075 && reg <= 1098);
    }
}

DspImageCheck CheckDspImage(const void* data, std::size_t size) {
    if (size == 0 || size % 3 != 0) return DspImageCheck::BadLength;
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint32_t x = 0;
    std::size_t words = size / 3;
    for (std::size_t i = 0; i + 1 < words; ++i)
        x ^= std::uint32_t(p[3 * i]) | std::uint32_t(p[3 * i + 1]) << 8 |
             std::uint32_t(p[3 * i + 2]) << 16;
    const std::uint8_t* c = p + 3 * (words - 1);
    std::uint32_t check =
        std::uint32_t(c[0]) | std::uint32_t(c[1]) << 8 | std::uint32_t(c[2]) << 16;
    return check == x ? DspImageCheck::Ok : DspImageCheck::BadCheckWord;
}

SimController::SimController(DspBoard board) : dualPort_(platform::kDspDualPortWords, 0) {
    origin_ = Now();
    SetBoard(board);
}

void SimController::SetScenario(DspScenario scenario) {
    std::lock_guard g(lock_);
    scenario_ = scenario;
}

void SimController::SetBoard(DspBoard board) {
    SetIdText(IdTextOf(board), board == DspBoard::Gen1 ? 0 : 1);
}

void SimController::SetIdText(const std::string& text, std::uint32_t boardVariant) {
    std::lock_guard g(lock_);
    idText_ = text;
    boardVariant_ = boardVariant;
    WriteIdText();
}

void SimController::SetObserver(std::shared_ptr<SimControllerObserver> observer) {
    std::lock_guard g(lock_);
    observer_ = std::move(observer);
}

void SimController::SetStuckDualPortWord(std::size_t word, std::uint16_t value) {
    std::lock_guard g(lock_);
    stuckWords_[word] = value;
}

void SimController::WriteIdText() {
    // The text and its terminating zero at the start of the RAM, one byte after the other.
    constexpr std::size_t kIdBytes = 0x100;
    auto* bytes = reinterpret_cast<std::uint8_t*>(dualPort_.data());
    std::memset(bytes, 0, kIdBytes);
    std::memcpy(bytes, idText_.data(), std::min(idText_.size(), kIdBytes - 1));
}

std::uint32_t SimController::Open(const char* path) {
    std::lock_guard g(lock_);
    std::uint32_t error = 0;
    if (scenario_ == DspScenario::NoDevice || !path ||
        std::strcmp(path, platform::kDspDevicePath) != 0)
        error = platform::kDspErrorNoDevice;
    else if (scenario_ == DspScenario::VersionMismatch)
        error = platform::kDspErrorRevisionMismatch;
    else if (open_)
        error = kSharingViolation;  // opened without sharing
    if (error) {
        lastError_ = error;
        return error;
    }
    open_ = true;
    WriteIdText();
    return 0;
}

void SimController::Close() {
    CancelReads();
    std::lock_guard g(lock_);
    open_ = false;
    streaming_ = false;
    attached_ = false;
}

bool SimController::IsOpen() const {
    std::lock_guard g(lock_);
    return open_;
}

std::uint32_t SimController::LastError() const {
    std::lock_guard g(lock_);
    return lastError_;
}

bool SimController::Fail(std::uint32_t error) {
    lastError_ = error;
    return false;
}

bool SimController::Request(std::uint32_t code, const void* in, std::size_t inLen, void* out,
                            std::size_t outLen, std::size_t& returned) {
    returned = 0;
    // The caller may pass one buffer for both directions.
    std::vector<std::uint8_t> input(inLen);
    if (inLen) std::memcpy(input.data(), in, inLen);
    std::vector<std::uint8_t> output(outLen, 0);

    std::unique_lock g(lock_);
    AdvanceLocked();
    bool ok = DoRequest(g, code, input.data(), inLen, output.data(), outLen, returned);
    if (!ok) returned = 0;
    if (returned) std::memcpy(out, output.data(), returned);

    DspRequestRecord rec;
    rec.code = code;
    rec.ok = ok;
    if (code == platform::kDspIoCommand) {
        for (std::size_t i = 0; i + 4 <= inLen; i += 4) rec.in.push_back(Le32(&input[i]));
        for (std::size_t i = 0; i + 4 <= returned; i += 4) rec.out.push_back(Le32(&output[i]));
    } else if (code == platform::kDspIoDownload) {
        for (std::size_t i = 0; i + 3 <= inLen; i += 3)
            rec.in.push_back(input[i] | input[i + 1] << 8 | input[i + 2] << 16);
    } else {
        rec.in.assign(input.begin(), input.end());
        rec.out.assign(output.begin(), output.begin() + long(returned));
    }
    requests_.push_back(std::move(rec));
    return ok;
}

bool SimController::DoRequest(std::unique_lock<std::mutex>& g, std::uint32_t code,
                              const std::uint8_t* in, std::size_t inLen, std::uint8_t* out,
                              std::size_t outLen, std::size_t& returned) {
    using namespace platform;
    if (!open_) return Fail(kDspErrorNotOpen);
    switch (code) {
    case kDspIoSetTimeout:
        if (inLen != 4) return Fail(kDspErrorInvalidParameter);
        timeout_ = Le32(in);
        return true;
    case kDspIoMapDualPort: {
        if (outLen < 8) return Fail(kDspErrorInvalidParameter);
        std::uint8_t block[8] = {0,
                                 0,
                                 0,
                                 0,
                                 std::uint8_t(boardVariant_),
                                 std::uint8_t(boardVariant_ >> 8),
                                 std::uint8_t(boardVariant_ >> 16),
                                 std::uint8_t(boardVariant_ >> 24)};
        std::memcpy(out, block, 8);
        returned = 8;
        return true;
    }
    case kDspIoSetLine: {
        if (inLen != 3) return Fail(kDspErrorInvalidParameter);
        int line = in[0] | in[1] << 8;
        lines_[line] = in[2];
        if (line == kResetLine && in[2]) {
            // The DSP stops whatever it was doing.
            replies_.clear();
            inCommand_ = false;
            run_.reset();
        }
        return true;
    }
    case kDspIoReadLine: {
        if (inLen != 2 || outLen < 1) return Fail(kDspErrorInvalidParameter);
        int line = in[0] | in[1] << 8;
        auto it = lines_.find(line);
        std::uint8_t v = it == lines_.end() ? 0 : it->second;
        if (line == kSequenceDoneLine && !run_) v |= 1;
        out[0] = v;
        returned = 1;
        return true;
    }
    case kDspIoCommand: {
        if (inLen % 4 || outLen % 4) return Fail(kDspErrorInvalidParameter);
        for (std::size_t i = 0; i < inLen; i += 4) FeedWord(Le32(in + i));
        if (!AwaitReplies(g, outLen / 4)) return Fail(kSemaphoreTimeout);
        std::size_t m = std::min(outLen / 4, replies_.size());
        for (std::size_t i = 0; i < m; ++i) {
            std::uint32_t w = replies_.front();
            replies_.pop_front();
            for (int b = 0; b < 4; ++b) out[4 * i + b] = std::uint8_t(w >> (8 * b));
        }
        returned = 4 * m;
        return true;
    }
    case kDspIoDownload: {
        if (inLen % 3) return Fail(kDspErrorInvalidParameter);
        downloaded_.clear();
        for (std::size_t i = 0; i < inLen; i += 3)
            downloaded_.push_back(in[i] | in[i + 1] << 8 | in[i + 2] << 16);
        ++downloads_;
        replies_.clear();
        inCommand_ = false;
        replies_.push_back(scenario_ == DspScenario::BadFirmwareAnswer ? 0x550000
                                                                       : kDspFirmwareAnswer);
        return true;
    }
    case kDspIoWriteBytes: FeedBytes(in, inLen); return true;
    case kDspIoStopStream: streaming_ = false; return true;
    case kDspIoBusTransfer: {
        if (inLen < 4) return Fail(kDspErrorInvalidParameter);
        std::uint32_t n = Le32(in);
        if (n > (inLen - 4) / 4 || inLen != 4 + 4 * std::size_t(n) || outLen != inLen)
            return Fail(kDspErrorInvalidParameter);
        std::memcpy(out, in, inLen);
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint8_t* item = out + 4 + 4 * i;
            int address = std::int16_t(item[2] | item[3] << 8);
            if (item[0] == 1)
                bus_[address] = item[1];
            else
                item[1] = bus_.count(address) ? bus_[address] : 0;
        }
        returned = inLen;
        return true;
    }
    case kDspIoAttach:
        if (inLen != 8) return Fail(kDspErrorInvalidParameter);
        attached_ = true;
        return true;
    case kDspIoStartStream: streaming_ = true; return true;
    case kDspIoRequestList: requestList_.assign(in, in + inLen); return true;
    case kDspIoReadBlock:
        if (inLen != 8192) return Fail(kDspErrorInvalidParameter);
        returned = outLen;  // an empty block: zero records
        return true;
    default: return Fail(kDspErrorInvalidFunction);
    }
}

void SimController::Reply(std::uint32_t word) {
    replies_.push_back(word & 0xFFFFFF);
    current_.replies.push_back(word & 0xFFFFFF);
}

long SimController::WordsNeeded() const {
    const auto& w = current_.words;
    auto capped = [](std::size_t n) { return long(std::min(n, kMaxCommandWords)); };
    switch (current_.number) {
    case 0:
        if (w.size() < 20) return 20;
        if (w[19] == 0) return 21;
        return capped(20 + 4 * std::size_t(w[19]) + 1);  // two tables of 2n words, then D
    case 17: return w.size() < 2 ? 2 : capped(2 + 6 * std::size_t(w[1]));
    case 25: return 1;
    case 27: return w.empty() ? 1 : (w[0] ? 14 : 1);
    case 40: return w.empty() ? 2 : capped(2 + std::size_t(w[0]));
    default: return kCommands[current_.number].args;
    }
}

void SimController::FeedWord(std::uint32_t word) {
    word &= 0xFFFFFF;
    if (!inCommand_) {
        current_ = DspCommandRecord{};
        current_.number = word;
        command0Mid_ = false;
        if (!DspCommandKnown(word)) {
            // The DSP program has no such command: it never answers.
            current_.known = false;
            commands_.push_back(current_);
            return;
        }
        inCommand_ = true;
    } else {
        current_.words.push_back(word);
    }
    if (current_.number == 0 && current_.words.size() == 20 && current_.words[19] != 0 &&
        !command0Mid_) {
        command0Mid_ = true;
        TurnaroundReplies();
    }
    if (long(current_.words.size()) < WordsNeeded()) return;
    if (current_.number == 25 && current_.bytes.size() < current_.words[0]) return;
    Execute();
}

// Before the turnaround tables the DSP reports where each turnaround starts and ends and the
// slopes there, per sample: X turns at the end of a trace line, Y at the end of a frame, each
// from its ramp going one way back into the ramp going the other way.
void SimController::TurnaroundReplies() {
    const auto& w = current_.words;
    const std::int64_t samples = std::max<std::int64_t>(1, std::int64_t(w[1]));  // C
    auto axis = [&](std::uint32_t amplitudeWord, std::int64_t points) {
        const std::int64_t amplitude = SignExtend24(amplitudeWord);
        const std::int64_t slope = 2 * amplitude / (std::max<std::int64_t>(1, points) * samples);
        Reply(std::uint32_t(amplitude - slope * samples));  // start value less one point
        Reply(std::uint32_t(slope));
        Reply(std::uint32_t(amplitude));
        Reply(std::uint32_t(-slope));
    };
    axis(w[3], std::int64_t(w[0]));   // X: group 0 over A points
    axis(w[11], std::int64_t(w[2]));  // Y: group 2 over B lines
}

void SimController::FeedBytes(const std::uint8_t* bytes, std::size_t n) {
    if (!inCommand_ || current_.number != 25 || current_.words.empty()) return;
    current_.bytes.insert(current_.bytes.end(), bytes, bytes + n);
    if (current_.bytes.size() >= current_.words[0]) Execute();
}

void SimController::SetInputSource(std::function<InputSignals()> source) {
    std::lock_guard g(lock_);
    inputSource_ = std::move(source);
}

bool SimController::WriteStatusWord(std::size_t byteOffset, std::uint16_t value) {
    if (byteOffset < 0x1F60 || byteOffset > 0x1F6E || byteOffset % 2 != 0) return false;
    std::lock_guard g(lock_);
    dualPort_[byteOffset / 2] = value;
    return true;
}

void SimController::SampleInputs() {
    std::lock_guard g(lock_);
    AdvanceLocked();
    SampleInputsLocked();
}

// In0 on 256, the In1 signal the multiplexer selects on 257, InDig on 258, In1b, In1c and In1d
// on 259, 261 and 263, in4 and in6 on 260 and 262. In1Mux (1038) is a 16-bit variable: its value sits above the word's low
// byte.
void SimController::SampleInputsLocked() {
    if (!inputSource_) return;
    const InputSignals in = inputSource_();
    const std::uint32_t mux = (RegisterWord(1038) >> 8) & 3;
    const std::int16_t values[8] = {in.in0, in.in1[mux], in.inDig, in.in1[1],
                                    in.in4, in.in1[2],   in.in6,   in.in1[3]};
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t word = std::uint32_t(std::int32_t(values[i]) * 256) & 0xFFFFFF;
        registers_[256 + i] = word;
        dualPort_[std::size_t(DspRegisterOffset(256 + i)) / 2] = std::uint16_t(word >> 8);
    }
    if (in.zscan) {
        const std::uint32_t word = std::uint32_t(std::int32_t(*in.zscan) * 256) & 0xFFFFFF;
        registers_[kZscanRegister] = word;
        dualPort_[std::size_t(DspRegisterOffset(kZscanRegister)) / 2] = std::uint16_t(word >> 8);
    }
}

void SimController::Execute() {
    const auto& w = current_.words;
    const std::uint32_t number = current_.number;
    SampleInputsLocked();
    switch (number) {
    case 1: luts_[int(w[0])] = std::vector<std::uint32_t>(w.begin() + 1, w.end()); break;
    case 3: Reply(syncWord_); break;
    case 8:
    case 15:
        Reply(0);  // not busy; status 0
        break;
    case 22: syncWord_ = w[0]; break;
    case 31: attributes_[int(w[0])] = int(w[1]); break;
    case 32: sequences_[int(w[0])].clear(); break;
    case 33: RunSequence(int(w[0]), commands_.size()); break;
    case 34:
    case 35:
    case 36: sequences_[int(w[0])].push_back(Step{int(number), w}); break;
    case 38:
        for (int reg : {513, 514, 1039, 1040}) Reply(RegisterWord(reg));
        break;
    case 39: feedbackPair_ = w; break;
    case 45:
        // The dual-port test: word i holds i.
        for (std::size_t i = 0; i < 4024 && i < dualPort_.size(); ++i)
            dualPort_[i] = std::uint16_t(i);
        for (const auto& [word, value] : stuckWords_)
            if (word < dualPort_.size()) dualPort_[word] = value;
        break;
    case 46:
        Reply(w[0]);
        Reply(w[1]);
        break;
    default: break;
    }
    auto info = DspCommandReplies(number);
    // A sequence still running owes its acknowledgement until it ends.
    if (info.hasAck && !(number == 33 && run_)) Reply(info.ack);
    Note(SimTranscriptEntry::Kind::Command, advanced_, number, current_.words);
    commands_.push_back(current_);
    inCommand_ = false;
    if (observer_) observer_->OnCommand(current_);
}

// The run goes as far as the clock allows at once; a ramp or a wait leaves it running, and
// AdvanceLocked takes it on from there.
void SimController::RunSequence(int seq, std::size_t commandIndex) {
    run_ = Run{};
    run_->sequence = seq;
    run_->at = advanced_;
    run_->command = commandIndex;
    starting_ = true;
    AdvanceLocked();
    starting_ = false;
}

double SimController::Now() const {
    return clock_
               ? clock_() - origin_
               : double(platform::PerformanceCounter()) / double(platform::PerformanceFrequency()) -
                     origin_;
}

// As the program reckons it: the register's 16-bit value in 0.1 us, at least one.
double SimController::SampleSeconds() const {
    return double(std::max<std::uint32_t>(RegisterWord(kSamplePeriodRegister) >> 8, 1)) * 1e-7;
}

void SimController::SetClock(std::function<double()> seconds) {
    std::lock_guard g(lock_);
    clock_ = std::move(seconds);
    origin_ = 0;
    origin_ = Now();
    advanced_ = 0;
}

void SimController::Advance() {
    std::lock_guard g(lock_);
    AdvanceLocked();
}

bool SimController::SequenceRunning() const {
    std::lock_guard g(lock_);
    return bool(run_);
}

namespace {

// The accumulator carries the fraction and the register takes it rounded to the nearest word,
// so a step whose fraction was cut short still ends on the target; the word stays inside the
// register's range.
std::uint32_t RampWord(int reg, std::int64_t start, std::int64_t whole, std::int64_t fraction,
                       std::int64_t k) {
    const std::int64_t value = start + k * whole + ((k * fraction + (1 << 23)) >> 24);
    return DspRegisterUnsigned(reg)
               ? std::uint32_t(std::clamp<std::int64_t>(value, 0, 0xFFFFFF))
               : std::uint32_t(std::clamp<std::int64_t>(value, -0x800000, 0x7FFFFF)) & 0xFFFFFF;
}

}  // namespace

void SimController::AdvanceLocked() {
    const double now = Now();
    advanced_ = now;
    while (run_) {
        Run& r = *run_;
        if (r.ramp) {
            Run::Ramp& ramp = *r.ramp;
            if (now < ramp.end) {
                const auto k = std::min(ramp.steps, std::int64_t((now - r.at) / ramp.stepSeconds));
                if (k > ramp.done) {
                    ramp.done = k;
                    StoreRegister(ramp.reg,
                                  RampWord(ramp.reg, ramp.start, ramp.whole, ramp.fraction, k));
                }
                return;
            }
            const std::uint32_t word =
                RampWord(ramp.reg, ramp.start, ramp.whole, ramp.fraction, ramp.steps) & 0xFFFFFF;
            StoreRegister(ramp.reg, word);
            Note(SimTranscriptEntry::Kind::RampDone, ramp.end, std::uint32_t(ramp.reg), {word});
            r.at = ramp.end;
            r.ramp.reset();
            continue;
        }
        if (now < r.at) return;  // a wait
        const std::vector<Step>& steps = sequences_[r.sequence];
        if (r.step >= steps.size()) {
            EndRun();
            return;
        }
        const Step step = steps[r.step++];
        RunStep(step);
    }
}

void SimController::RunStep(const Step& step) {
    const auto& w = step.words;
    if (step.kind == 36) {
        BeginRamp(step);
        return;
    }
    const int reg = int(w[1]);
    std::uint32_t word = w[2] & 0xFFFFFF;
    if (step.kind == 35) word = (RegisterWord(reg) & ~w[3]) | (w[2] & w[3]);
    StoreRegister(reg, word);
    if (DspRegisterOffset(reg) < 0) return;
    word &= 0xFFFFFF;
    Note(SimTranscriptEntry::Kind::Register, run_->at, std::uint32_t(reg), {word});
    if (reg == kMotorRegister && int((word >> 19) & 0xF) != motorBits_) {
        motorBits_ = int((word >> 19) & 0xF);
        Note(SimTranscriptEntry::Kind::Motor, run_->at, std::uint32_t(reg),
             {std::uint32_t(motorBits_)});
    }
    // The DSP holds the sequence for as many samples as the Wait register is given.
    if (reg == kWaitRegister) run_->at += double(word) * SampleSeconds();
}

// 768, steps, samples per step, register, start word, increment, fraction.
void SimController::BeginRamp(const Step& step) {
    const auto& w = step.words;
    Run::Ramp ramp;
    ramp.reg = int(w[3]);
    ramp.steps = std::int64_t(w[1] & 0xFFFFFF);
    // The start word is the register's own: an unsigned register's 0x800000 is half its range.
    ramp.start = DspRegisterUnsigned(ramp.reg) ? std::int64_t(w[4] & 0xFFFFFF) : SignExtend24(w[4]);
    ramp.whole = SignExtend24(w[5]);
    ramp.fraction = std::int64_t(w[6] & 0xFFFFFF);
    ramp.stepSeconds = double(std::max<std::uint32_t>(w[2] & 0xFFFFFF, 1)) * SampleSeconds();
    ramp.end = run_->at + double(ramp.steps) * ramp.stepSeconds;
    const std::uint32_t target =
        RampWord(ramp.reg, ramp.start, ramp.whole, ramp.fraction, ramp.steps) & 0xFFFFFF;
    Note(SimTranscriptEntry::Kind::Ramp, run_->at, std::uint32_t(ramp.reg),
         {w[4] & 0xFFFFFF, target, w[1] & 0xFFFFFF, w[2] & 0xFFFFFF});
    StoreRegister(ramp.reg, w[4]);
    run_->ramp = ramp;
}

void SimController::EndRun() {
    const std::size_t command = run_->command;
    run_.reset();
    // Inside command 33 itself the acknowledgement goes out with the command.
    if (starting_) return;
    replies_.push_back(kSeqRunAck);
    if (command < commands_.size()) commands_[command].replies.push_back(kSeqRunAck);
}

bool SimController::AwaitReplies(std::unique_lock<std::mutex>& g, std::size_t words) {
    const double start = Now();
    while (run_ && replies_.size() < words) {
        if (timeout_ && Now() - start > double(timeout_) / 1000.0) return false;
        const double due = run_->ramp
                               ? run_->at + double(run_->ramp->done + 1) * run_->ramp->stepSeconds
                               : run_->at;
        const auto wall = std::chrono::duration<double>(std::max(due - Now(), 0.0) /
                                                        std::max(platform::TimeScale(), 1e-6));
        g.unlock();
        std::this_thread::sleep_for(std::min<std::chrono::duration<double>>(wall, kWaitSlice));
        g.lock();
        AdvanceLocked();
    }
    return true;
}

void SimController::Note(SimTranscriptEntry::Kind kind, double time, std::uint32_t number,
                         std::vector<std::uint32_t> words) {
    transcript_.push_back(SimTranscriptEntry{time, kind, number, std::move(words)});
}

std::vector<SimTranscriptEntry> SimController::Transcript() const {
    std::lock_guard g(lock_);
    return transcript_;
}

std::string SimController::TranscriptText() const {
    std::string text;
    for (const SimTranscriptEntry& e : Transcript()) text += SimTranscriptLine(e) + "\n";
    return text;
}

std::string SimTranscriptLine(const SimTranscriptEntry& e) {
    char head[64];
    std::snprintf(head, sizeof head, "%10.1f ", e.time * 1e6);
    std::string line = head;
    auto word = [](std::uint32_t w) {
        char b[16];
        std::snprintf(b, sizeof b, "0x%06X", unsigned(w & 0xFFFFFF));
        return std::string(b);
    };
    const auto at = [&e](std::size_t i) { return i < e.words.size() ? e.words[i] : 0u; };
    using Kind = SimTranscriptEntry::Kind;
    switch (e.kind) {
    case Kind::Command:
        line += "command " + std::to_string(e.number);
        for (std::uint32_t w : e.words) line += " " + std::to_string(w);
        break;
    case Kind::Register: line += "write " + std::to_string(e.number) + " " + word(at(0)); break;
    case Kind::Ramp:
        line += "ramp " + std::to_string(e.number) + " " + word(at(0)) + " -> " + word(at(1)) +
                " " + std::to_string(at(2)) + " x " + std::to_string(at(3));
        break;
    case Kind::RampDone: line += "ramped " + std::to_string(e.number) + " " + word(at(0)); break;
    case Kind::Motor: line += "motor " + std::to_string(at(0)); break;
    }
    return line;
}

void SimController::StoreRegister(int reg, std::uint32_t word) {
    word &= 0xFFFFFF;
    long offset = DspRegisterOffset(reg);
    if (offset < 0) return;  // unknown registers hold nothing
    registers_[reg] = word;
    dualPort_[std::size_t(offset) / 2] = std::uint16_t(word >> 8);
    if (observer_) observer_->OnRegister(reg, word);
}

std::uint32_t SimController::RegisterWord(int reg) const {
    auto it = registers_.find(reg);
    return it == registers_.end() ? 0 : it->second;
}

void SimController::SetRegisterWord(int reg, std::uint32_t word) {
    std::lock_guard g(lock_);
    StoreRegister(reg, word);
}

int SimController::RegisterAttribute(int reg) const {
    std::lock_guard g(lock_);
    auto it = attributes_.find(reg);
    return it == attributes_.end() ? 0 : it->second;
}

std::uint8_t SimController::BusByte(int address) const {
    std::lock_guard g(lock_);
    auto it = bus_.find(address);
    return it == bus_.end() ? 0 : it->second;
}

void SimController::SetBusByte(int address, std::uint8_t value) {
    std::lock_guard g(lock_);
    bus_[address] = value;
}

std::vector<std::uint32_t> SimController::FeedbackPair() const {
    std::lock_guard g(lock_);
    return feedbackPair_;
}

std::vector<std::uint32_t> SimController::LookupTable(int index) const {
    std::lock_guard g(lock_);
    auto it = luts_.find(index);
    return it == luts_.end() ? std::vector<std::uint32_t>{} : it->second;
}

std::vector<DspRequestRecord> SimController::Requests() const {
    std::lock_guard g(lock_);
    return requests_;
}

std::vector<DspCommandRecord> SimController::Commands() const {
    std::lock_guard g(lock_);
    return commands_;
}

std::vector<std::vector<std::uint32_t>> SimController::CommandWords() const {
    std::vector<std::vector<std::uint32_t>> out;
    for (const DspCommandRecord& c : Commands()) {
        std::vector<std::uint32_t> w{c.number};
        w.insert(w.end(), c.words.begin(), c.words.end());
        out.push_back(std::move(w));
    }
    return out;
}

void SimController::ClearRecords() {
    std::lock_guard g(lock_);
    requests_.clear();
    commands_.clear();
    transcript_.clear();
    if (run_) run_->command = std::size_t(-1);  // its record is gone
}

std::vector<std::uint32_t> SimController::DownloadedWords() const {
    std::lock_guard g(lock_);
    return downloaded_;
}

int SimController::DownloadCount() const {
    std::lock_guard g(lock_);
    return downloads_;
}

bool SimController::DownloadMatchesBuiltinImage() const {
    std::size_t size = 0;
    const std::uint8_t* image = BuiltinDspImage(&size);
    std::lock_guard g(lock_);
    if (size < 3 || downloaded_.size() != size / 3 - 1) return false;
    for (std::size_t i = 0; i < downloaded_.size(); ++i)
        if (downloaded_[i] !=
            std::uint32_t(image[3 * i] | image[3 * i + 1] << 8 | image[3 * i + 2] << 16))
            return false;
    return true;
}

std::vector<std::uint8_t> SimController::RequestList() const {
    std::lock_guard g(lock_);
    return requestList_;
}

std::uint32_t SimController::Timeout() const {
    std::lock_guard g(lock_);
    return timeout_;
}

bool SimController::Attached() const {
    std::lock_guard g(lock_);
    return attached_;
}

bool SimController::Streaming() const {
    std::lock_guard g(lock_);
    return streaming_;
}

std::uint8_t SimController::LineValue(int index) const {
    std::lock_guard g(lock_);
    auto it = lines_.find(index);
    return it == lines_.end() ? 0 : it->second;
}

bool SimController::PostRead(void* buffer, std::size_t size, std::uint64_t offset,
                             const platform::ThreadRef& completionThread,
                             platform::DspReadCompletion completion) {
    std::lock_guard g(lock_);
    if (!open_) return Fail(platform::kDspErrorNotOpen);
    if (!completionThread || !completion) return Fail(platform::kDspErrorInvalidParameter);
    reads_.push_back(PendingRead{buffer, size, offset, completionThread, std::move(completion)});
    return true;
}

void SimController::CancelReads() {
    std::deque<PendingRead> cancelled;
    {
        std::lock_guard g(lock_);
        cancelled.swap(reads_);
    }
    for (auto& r : cancelled) {
        auto done = std::move(r.completion);
        platform::QueueApc(r.thread, [done] { done(platform::kDspErrorOperationAborted, 0); });
    }
}

std::size_t SimController::PendingReads(bool eventReads) const {
    std::lock_guard g(lock_);
    return std::size_t(std::count_if(reads_.begin(), reads_.end(), [&](const PendingRead& r) {
        return ((r.offset >> 32) == 1) == eventReads;
    }));
}

bool SimController::CompleteRead(const void* data, std::size_t size, std::uint32_t error,
                                 bool eventRead) {
    PendingRead read;
    {
        std::lock_guard g(lock_);
        auto it = std::find_if(reads_.begin(), reads_.end(), [&](const PendingRead& r) {
            return ((r.offset >> 32) == 1) == eventRead;
        });
        if (it == reads_.end()) return false;
        read = std::move(*it);
        reads_.erase(it);
    }
    std::size_t n = error ? 0 : std::min(size, read.size);
    if (n) std::memcpy(read.buffer, data, n);
    auto done = std::move(read.completion);
    platform::QueueApc(read.thread, [done, error, n] { done(error, n); });
    return true;
}

std::shared_ptr<SimController> InstallSimController(DspBoard board) {
    auto controller = std::make_shared<SimController>(board);
    platform::SetDspDriverBackend(controller);
    return controller;
}

}  // namespace sim
