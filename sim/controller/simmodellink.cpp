#include "sim/controller/simmodellink.h"

#include <algorithm>
#include <cmath>

#include "sim/controller/simstream.h"

namespace sim {

namespace {

constexpr std::uint32_t kHaltWord = 0x7FFFFF;
constexpr std::uint32_t kScopeSweepCode = 543;
constexpr double kSweepTick = 20e-6;

// A 16-bit register's value from its 24-bit DSP word.
double Unsigned16(std::uint32_t word) { return double((word & 0xFFFFFF) >> 8); }
double Signed16(std::uint32_t word) {
    return double(std::int16_t(std::uint16_t((word & 0xFFFFFF) >> 8)));
}
double Signed24(std::uint32_t word) {
    word &= 0xFFFFFF;
    return double((word & 0x800000) ? std::int32_t(word | 0xFF000000u) : std::int32_t(word));
}

// Command 0: A, C, B, four groups of {amplitude, c, gain, time constant}, n, the two turnaround
// tables of 2n words each, and the final word D (the Y disable).
constexpr std::size_t kSetupGroupWord = 3;
constexpr std::size_t kSetupWordsBeforeTables = 20;

}  // namespace

void SimModelLink::OnCommand(const DspCommandRecord& command) {
    const auto& w = command.words;
    std::lock_guard g(lock_);
    switch (command.number) {
    case 0:
        if (w.size() >= 3) {
            pending_.pixels = int(w[0]);
            pending_.samplesPerPoint = int(w[1]);
            pending_.lines = int(w[2]);
        }
        if (w.size() > kSetupWordsBeforeTables) {
            SetupWords setup;
            for (std::size_t k = 0; k < 4; ++k)
                setup.shares[k] = Signed24(w[kSetupGroupWord + 4 * k]) / 8388608.0;
            // D is the "Y disable" item as the list holds it: 1 "Enabled" runs the slow axis,
            // 0 "Disabled" keeps it on one line.
            setup.yDisable = (w.back() & 0xFFFFFF) == 0;
            pending_.setup = setup;
        }
        break;
    case 24:
        // The second pass: on, the two heights (<< 8), count, flag; the scan height lifts.
        if (w.size() >= 3) {
            lift_.reset();
            if ((w[0] & 0xFFFFFF) != 0) lift_ = std::int32_t(Signed24(w[2])) / 256;
        }
        break;
    case 2:
        // The Z trigger: the level as register 0x200 takes it, then the sign word (0 or -1).
        if (w.size() >= 2) pending_.trigger = {std::int32_t(Signed16(w[0])), std::int32_t(w[1])};
        break;
    case 5:
        if (!w.empty() && (w[0] & 0xFFFFFF) == kHaltWord) {
            pending_.halt = true;
            pending_.start = false;
            scanning_ = false;
        }
        break;
    case 29:
        if (!w.empty()) pending_.interleave = (w[0] & 0xFFFFFF) != 0;
        break;
    case 11:
        // The ramp set-up: start, end, ramp register << 8, count, ..., data pixels (word 7),
        // ..., trigger register << 8 (word 16).
        if (w.size() >= 17) {
            SimRawRamp r;
            r.start = std::int32_t(Signed24(w[0]));
            r.end = std::int32_t(Signed24(w[1]));
            r.samples = int(Signed24(w[7]));
            r.input = int(Signed24(w[16])) / 256;
            ramp_ = r;
        }
        break;
    case 12:
        if (ramp_) pending_.rampStart = true;
        break;
    case 23:
        // The sampling sweep: mode, flag, N, N, period in 20 us ticks, code 543, four reals.
        // Mode 0 with code 543 is the scope's; it streams only while no scan moves the tip.
        if (w.size() >= 6 && (w[0] & 0xFFFFFF) == 0 && (w[5] & 0xFFFFFF) == kScopeSweepCode &&
            !scanning_) {
            const int samples = int(Signed24(w[2]));
            const int ticks = int(Signed24(w[4]));
            if (samples > 0 && ticks > 0) pending_.sweep = {samples, ticks};
        }
        break;
    case 9:
        pending_.start = true;
        pending_.halt = false;
        scanning_ = true;
        break;
    default: break;
    }
}

void SimModelLink::OnRegister(int reg, std::uint32_t word) {
    std::lock_guard g(lock_);
    switch (reg) {
    case kSimRegXSize: pending_.xSize = word; break;
    case kSimRegYSize: pending_.ySize = word; break;
    case kSimRegXOffset: pending_.xOffset = word; break;
    case kSimRegYOffset: pending_.yOffset = word; break;
    case kSimRegSamplePeriod: pending_.samplePeriod = word; break;
    case kSimRegFbSet: pending_.setpoint = word; break;
    case kSimRegFbInput: pending_.loopInput = word; break;
    case kSimRegFbIgain: pending_.igain = word; break;
    case kSimRegFbPgain: pending_.pgain = word; break;
    case kSimRegFbAccum: pending_.accum = word; break;
    case kSimRegZlimit: pending_.zLimit = word; break;
    case kSimRegMotor: pending_.motorBits.push_back(int((word >> 19) & 0xF)); break;
    case kSimRegZscan: pending_.zHold = std::int16_t(Signed16(word)); break;
    case kSimRegTrim: pending_.trimWrites.push_back((word >> 8) & 0xFFFF); break;
    case kSimRegLoopX: pending_.loopX = word; break;
    case kSimRegLoopY: pending_.loopY = word; break;
    default: break;
    }
}

bool SimModelLink::Scanning() const {
    std::lock_guard g(lock_);
    return scanning_;
}

std::optional<std::int32_t> SimModelLink::LiftHeight() const {
    std::lock_guard g(lock_);
    return lift_;
}

model::RasterSetup SimModelLink::RasterOf(const SetupWords& words,
                                          const SimStreamSource& source) const {
    model::RasterSetup r;
    r.points = source.pixels;
    r.lines = source.lines;
    r.xFast = words.shares[0];
    r.xSlow = words.shares[1];
    r.yFast = words.shares[2];
    r.ySlow = words.shares[3];
    r.yDisable = words.yDisable;
    r.interleave = source.interleave;
    r.xSize = sizes_[0] / 65536.0;
    r.ySize = sizes_[1] / 65536.0;
    r.xOffset = offsets_[0] / 32768.0;
    r.yOffset = offsets_[1] / 32768.0;
    return r;
}

SimLineOrder SimModelLink::Apply(model::InstrumentModel& model, SimStreamSource& source) {
    Pending p;
    SimLineOrder order;
    {
        std::lock_guard g(lock_);
        p = pending_;
        pending_ = Pending{};
        order.scanning = scanning_;
        if (p.rampStart) order.ramp = ramp_;
    }
    order.restart = p.start;

    model::ScanArea area = model.Area();
    const model::PiezoScanner& scanner = model.Scanner();
    // Sizes span the scanner's whole travel at 0x10000; offsets move the centre by up to half of it.
    if (p.xSize) area.size = Unsigned16(*p.xSize) / 65536.0 * scanner.Params(model::Axis::X).range;
    if (p.ySize) area.sizeY = Unsigned16(*p.ySize) / 65536.0 * scanner.Params(model::Axis::Y).range;
    if (p.xOffset)
        area.centerX = Signed16(*p.xOffset) / 32768.0 * scanner.HalfRange(model::Axis::X);
    if (p.yOffset)
        area.centerY = Signed16(*p.yOffset) / 32768.0 * scanner.HalfRange(model::Axis::Y);
    if (p.xSize) sizes_[0] = Unsigned16(*p.xSize);
    if (p.ySize) sizes_[1] = Unsigned16(*p.ySize);
    if (p.xOffset) offsets_[0] = Signed16(*p.xOffset);
    if (p.yOffset) offsets_[1] = Signed16(*p.yOffset);
    if (p.pixels && *p.pixels > 0) {
        area.pixels = *p.pixels;
        source.pixels = *p.pixels;
    }
    if (p.lines && *p.lines > 0) {
        area.lines = *p.lines;
        source.lines = *p.lines;
    }
    model.SetArea(area);

    if (p.pixels && *p.pixels > 0) points_ = *p.pixels;
    if (p.samplesPerPoint && *p.samplesPerPoint > 0) samples_ = *p.samplesPerPoint;
    // The register holds the sample period in 0.1 us (256 for 25.6 us).
    if (p.samplePeriod) period_ = std::uint32_t(Unsigned16(*p.samplePeriod));
    if (p.interleave) source.interleave = *p.interleave;
    if (p.setup) setup_ = p.setup;
    if (setup_ && (p.setup || p.xSize || p.ySize || p.xOffset || p.yOffset || p.interleave ||
                   p.pixels || p.lines))
        model.SetRaster(RasterOf(*setup_, source));
    if ((p.pixels || p.samplesPerPoint || p.samplePeriod) && points_ > 0 && period_ > 0) {
        // Trace and retrace each take points x ticks per point x sample period.
        const double lineTime = 2.0 * double(points_) * samples_ * period_ * 1e-7;
        source.lineRate = std::clamp(1.0 / lineTime, 0.01, 2000.0);
    }

    if (p.sweep && !order.scanning) {
        // One sweep of N samples is half a line: the trace; the retrace takes as long.
        source.pixels = p.sweep->first;
        const double sweepTime = double(p.sweep->first) * p.sweep->second * kSweepTick;
        source.lineRate = std::clamp(1.0 / (2.0 * sweepTime), 0.01, 2000.0);
    }

    model::ZFeedback& fb = model.Feedback();
    if (p.loopInput) model.SetLoopInput(int(Unsigned16(*p.loopInput)));
    if (p.setpoint) {
        model.SetDeflectionSetpoint(Unsigned16(*p.setpoint) / 65536.0 *
                                    model.Params().maxDeflection);
        model.SetSetpointLsb(Signed16(*p.setpoint));
    }
    if (p.zLimit) model.SetZLimitFraction(Unsigned16(*p.zLimit) / 65536.0);
    if (p.pgain || p.igain)
        fb.SetGains(p.pgain ? Unsigned16(*p.pgain) / 65536.0 : fb.Params().kp,
                    p.igain ? Unsigned16(*p.igain) / 65536.0 : fb.Params().ki);

    // The head moves only under the program's motor bits, in the order they were written.
    for (int bits : p.motorBits) model.Motor().ApplyOutputBits(bits);
    // The trim converters see every clock edge, in the order written.
    for (std::uint32_t bits : p.trimWrites) model.Trims().Write(bits);
    if (p.loopX || p.loopY) {
        if (p.loopX) loop_[0] = Signed16(*p.loopX);
        if (p.loopY) loop_[1] = Signed16(*p.loopY);
        model.Sensors().SetLoopSetpoints(loop_[0], loop_[1]);
    }
    if (p.zHold) model.HoldOutput(*p.zHold);
    if (p.accum) model.SetAccumulator(std::int16_t(Signed16(*p.accum)));
    if (p.trigger) model.SetTrigger(p.trigger->first, p.trigger->second);
    return order;
}

}  // namespace sim
