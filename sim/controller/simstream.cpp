#include "sim/controller/simstream.h"

#include "sim/controller/simmodellink.h"
#include "sim/model/instrumentmodel.h"

#include <algorithm>

#include "platform/kernel/clock.h"
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace sim {

namespace {

constexpr std::size_t kBlock = 8192;
constexpr std::size_t kStatusOffset = 7936;
constexpr std::size_t kStatusBytes = 32;
constexpr std::uint32_t kStatusAddress = 0x1F00;
constexpr double kCountsPerNm = 50.0;
constexpr double kInputNoise = 2.0;  // peak, in counts

std::uint32_t Get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
void Put16(std::uint8_t* p, std::int16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(std::uint16_t(v) >> 8);
}

std::uint64_t Mix(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// What a line request's program asks for: its direction (0 trace, 1 retrace) and scan line (0
// main, 1 interleave); none for a program without a direction.
struct LineProgram {
    bool described = false;
    int direction = 0;
    int scanLine = 0;
};

LineProgram ReadProgram(const std::uint8_t* program, std::size_t size) {
    LineProgram p;
    // The direction is the byte after the first 1F (the status word the program tests).
    for (std::size_t i = 0; i + 1 < size && program[i] != 0; ++i)
        if (program[i] == 0x1F) {
            p.described = program[i + 1] == 3 || program[i + 1] == 4;
            p.direction = program[i + 1] == 4 ? 1 : 0;
            break;
        }
    // 09 and 0A take two operand bytes; 0A's is the scan line.
    for (std::size_t i = 0; i < size && program[i] != 0;) {
        const std::uint8_t op = program[i];
        if (op != 9 && op != 10) {
            ++i;
            continue;
        }
        if (i + 2 >= size) break;
        if (op == 10) p.scanLine = program[i + 1] | program[i + 2] << 8;
        i += 3;
    }
    return p;
}

}  // namespace

SimStreamProducer::SimStreamProducer(std::shared_ptr<SimController> controller,
                                     SimStreamSource source)
    : controller_(std::move(controller)), source_(source), block_(new std::uint8_t[kBlock]) {}

SimStreamProducer::~SimStreamProducer() { Stop(); }

void SimStreamProducer::Start() {
    if (thread_.joinable()) return;
    {
        std::lock_guard g(lock_);
        quit_ = false;
    }
    thread_ = std::thread([this] { Run(); });
}

void SimStreamProducer::Stop() {
    {
        std::lock_guard g(lock_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SimStreamProducer::Run() {
    using clock = std::chrono::steady_clock;
    // One step is a line, or a half-line when the list asks for half-lines; in program time.
    auto step = [this] {
        const double rate = Source().lineRate * (HalfLineList() ? 2 : 1);
        return std::chrono::duration_cast<clock::duration>(
            std::chrono::duration<double>(1.0 / std::max(rate, 1e-3) / platform::TimeScale()));
    };
    const auto tick = std::chrono::milliseconds(kTickMilliseconds);
    auto nextLine = clock::now() + step();
    auto nextTick = clock::now() + tick;
    std::unique_lock g(lock_);
    while (!wake_.wait_until(g, std::min(nextLine, nextTick), [this] { return quit_; })) {
        g.unlock();
        // A producer that fell behind (a slow machine, a debugger) starts afresh instead of racing.
        if (clock::now() >= nextTick) {
            Tick();
            nextTick = std::max(nextTick + tick, clock::now());
        }
        if (clock::now() >= nextLine) {
            ProduceLine();
            nextLine = std::max(nextLine + step(), clock::now());
        }
        g.lock();
    }
}

SimLineOrder SimStreamProducer::ApplyLink() {
    SimLineOrder order = link_->Apply(*model_, source_);
    order.restart = order.restart || restartPending_;
    restartPending_ = false;
    return order;
}

void SimStreamProducer::Tick() {
    {
        std::lock_guard g(produce_);
        if (model_ && link_) {
            const SimLineOrder order = ApplyLink();
            restartPending_ = order.restart;
            if (order.ramp) rampPending_ = std::make_unique<SimRawRamp>(*order.ramp);
            if (!order.scanning) model_->Hold(kHoldCycles);
        }
        if (model_) model_->FollowSensors();
        TakeSignals();
    }
    controller_->SampleInputs();
}

SimStreamSource SimStreamProducer::Source() {
    std::lock_guard g(produce_);
    return source_;
}

void SimStreamProducer::SetModel(std::shared_ptr<model::InstrumentModel> model,
                                 std::shared_ptr<SimModelLink> link) {
    std::lock_guard g(produce_);
    model_ = std::move(model);
    link_ = model_ ? std::move(link) : nullptr;
    modelLineNumber_ = -1;
    restartPending_ = false;
    TakeSignals();
}

bool SimStreamProducer::ProduceLine() {
    std::lock_guard g(produce_);
    if (!controller_->Streaming()) return false;
    if (controller_->PendingReads() == 0 || (model_ && model_->GetScenario().Overflow())) {
        overrunPending_ = true;
        ++overruns_;
        return false;
    }
    if (overrunPending_) {
        overrunPending_ = false;
        return controller_->CompleteRead(nullptr, 0, platform::kDspErrorNotReady);
    }
    bool advance = true;
    if (model_ && link_) {
        const SimLineOrder order = ApplyLink();
        if (order.restart) {
            nextLine_ = 0;
            nextHalf_ = 0;
        }
        advance = order.scanning;
        if (!advance && modelLineNumber_ >= 0) nextLine_ = modelLineNumber_;
        if (order.ramp) rampPending_ = std::make_unique<SimRawRamp>(*order.ramp);
        if (rampPending_) {
            const SimRawRamp ramp = *rampPending_;
            rampPending_.reset();
            return ProduceRamp(ramp);
        }
    }
    if (HalfLineList()) return ProduceHalfLine(advance);
    const int line = nextLine_ % std::max(source_.lines, 1);
    if (advance) nextLine_ = (line + 1) % std::max(source_.lines, 1);
    if (model_) {
        modelLine_.assign(std::size_t(std::max(source_.pixels, 0)), 0);
        model_->ScanLineCounts(line, modelLine_.data(), modelLine_.size());
        modelLineNumber_ = line;
        TakeSignals();
    }
    const std::size_t size = MakeBlock(block_.get(), line);
    ++lines_;
    return controller_->CompleteRead(block_.get(), size);
}

bool SimStreamProducer::ProduceRamp(const SimRawRamp& ramp) {
    std::memset(block_.get(), 0, kBlock);
    const int n = std::clamp(ramp.samples, 0, int(kStatusOffset / 2));
    const std::vector<double> readings = model_->RampReadings(ramp.start, ramp.end, n, ramp.input);
    for (int i = 0; i < n; ++i)
        Put16(block_.get() + 2 * i,
              std::int16_t(std::clamp(std::round(readings[std::size_t(i)]), -32768.0, 32767.0)));
    // Status word 3 (a line's direction) 2 marks a ramp's capture among raw lines.
    Put16(block_.get() + kStatusOffset + 6, kRampDirection);
    TakeSignals();
    ++lines_;
    return controller_->CompleteRead(block_.get(), kBlock);
}

bool SimStreamProducer::ProduceHalfLine(bool advance) {
    const int lines = std::max(source_.lines, 1);
    const int half = nextHalf_ % (4 * lines);
    if (advance) nextHalf_ = (half + 1) % (4 * lines);
    const int frameLine = half / 2, direction = half % 2;
    // Up the frame then down it: frame line i >= L lies on raster line 2L - 1 - i.
    const int raster = frameLine < lines ? frameLine : 2 * lines - 1 - frameLine;
    if (model_ && model_->RasterLoaded()) {
        // Each half-line is scanned where the set-up puts it; kept left to right.
        modelLine_.assign(std::size_t(std::max(source_.pixels, 0)), 0);
        model_->ScanHalfLineCounts(frameLine, direction, modelLine_.data(), modelLine_.size());
        if (direction) std::reverse(modelLine_.begin(), modelLine_.end());
        modelLineNumber_ = raster;
        TakeSignals();
    } else if (model_ && (direction == 0 || modelLineNumber_ != raster)) {
        modelLine_.assign(std::size_t(std::max(source_.pixels, 0)), 0);
        model_->ScanLineCounts(raster, modelLine_.data(), modelLine_.size());
        modelLineNumber_ = raster;
        TakeSignals();
    }
    scanningNow_ = advance;
    const std::size_t size = MakeHalfLineBlock(block_.get(), frameLine, direction);
    ++lines_;
    return controller_->CompleteRead(block_.get(), size);
}

bool SimStreamProducer::HalfLineList() const {
    const std::vector<std::uint8_t> list = controller_->RequestList();
    for (std::size_t in = 0; in + 20 <= list.size();) {
        const std::uint8_t* req = list.data() + in;
        const std::uint32_t length = Get32(req) & ~3u;
        if (length < 20 || in + length > list.size()) break;
        if (ReadProgram(req + 20, length - 20).described) return true;
        in += length;
    }
    return false;
}

std::size_t SimStreamProducer::MakeHalfLineBlock(std::uint8_t* block, int frameLine,
                                                 int direction) const {
    std::memset(block, 0, kBlock);
    const int n = source_.pixels, lines = std::max(source_.lines, 1);
    const int raster = frameLine < lines ? frameLine : 2 * lines - 1 - frameLine;
    double zSum = 0;
    for (int x = 0; x < n; ++x) zSum += Sample(x, raster);
    std::uint8_t status[kStatusBytes] = {};
    auto word = [&status](int i, int v) { Put16(status + 2 * i, std::int16_t(v)); };
    word(0, lines);
    word(1, n);
    // A main line and its interleave line share one line number, so the number runs over the
    // image's rows (up then down) whether or not interleave doubles the loaded lines.
    word(2, source_.interleave ? frameLine / 2 : frameLine);
    word(3, direction);
    word(7, scanningNow_ ? 0 : 1);
    word(11, model_ && model_->Feedback().Clamped() ? 1 : 0);
    word(14, n > 0 ? int(std::lround(zSum / n)) : 0);
    word(15, LiftWarning(frameLine) ? 1 : 0);
    const int scanLine = source_.interleave ? frameLine % 2 : 0;
    const std::vector<std::uint8_t> list = controller_->RequestList();
    std::size_t in = 0, out = 0;
    while (in + 20 <= list.size()) {
        const std::uint8_t* req = list.data() + in;
        const std::uint32_t length = Get32(req) & ~3u;
        if (length < 20 || in + length > list.size()) break;
        in += length;
        const std::uint32_t count = Get32(req + 16);
        const bool isStatus = Get32(req + 12) == kStatusAddress;
        const LineProgram program = ReadProgram(req + 20, length - 20);
        if (!isStatus &&
            (!program.described || program.direction != direction || program.scanLine != scanLine))
            continue;
        const std::size_t payload = (std::size_t(count) + 3) & ~std::size_t{3};
        if (out + 20 + payload + 4 > kBlock) break;
        std::uint8_t* rec = block + out;
        Put32(rec, std::uint32_t(20 + payload));
        std::memcpy(rec + 4, req + 4, 16);
        if (isStatus) {
            std::memcpy(rec + 20, status, std::min<std::size_t>(count, kStatusBytes));
        } else {
            const int samples = int(count / 2);
            for (int i = 0; i < samples; ++i) {
                const int x = samples > 0 ? int(std::int64_t(i) * n / samples) : 0;
                Put16(rec + 20 + 2 * i,
                      RequestSample(Get32(req + 12), direction ? n - 1 - x : x, raster, direction));
            }
        }
        out += 20 + payload;
    }
    return kBlock;
}

bool SimStreamProducer::LiftWarning(int frameLine) const {
    if (!source_.interleave || frameLine % 2 == 0 || !model_ || !link_ || modelLine_.empty())
        return false;
    const std::optional<std::int32_t> lift = link_->LiftHeight();
    if (!lift) return false;
    // The lifted tip follows the main line's heights late: it strikes the surface when the lift
    // is no more than the line's peak to valley.
    const auto [low, high] = std::minmax_element(modelLine_.begin(), modelLine_.end());
    const double valleyToPeak = double(*high - *low) / model_->Area().countsPerNm;
    const double liftNm =
        std::abs(double(*lift)) / 32768.0 * model_->Scanner().HalfRange(model::Axis::Z);
    return *lift <= 0 || liftNm <= valleyToPeak;
}

std::int16_t SimStreamProducer::RequestSample(std::uint32_t address, int x, int y,
                                              int direction) const {
    constexpr std::uint32_t kDualPortBytes = 2048, kSelector = 1035;
    if (!model_ || address >= 3 * kDualPortBytes) return Sample(x, y);
    const std::uint32_t word = controller_->RegisterWord(int(kSelector + address / kDualPortBytes));
    // A 16-bit register holds its value in bits 8 to 23.
    const int input = int((word >> 8) & 0xFFFF);
    if (input == 256) return Sample(x, y);
    const SimController::InputSignals in = InputSignals();
    // Along the fast axis the tip meets the height line's slope: the loop lags it, so the
    // deflection shows the slope as the tip moves (its sign turns with the direction), and
    // friction twists the lever against the motion.
    const double along = direction ? -1.0 : 1.0;
    const int last = std::max(source_.pixels - 1, 0);
    const double slope =
        double(Sample(std::min(x + 1, last), y)) - double(Sample(std::max(x - 1, 0), y));
    const auto clamp16 = [](double v) {
        return std::int16_t(std::clamp(std::round(v), -32768.0, 32767.0));
    };
    switch (input) {
    case 257: return clamp16(in.in1[0] + along * 4.0 * slope);
    case 258: return clamp16(in.inDig + along * 400.0 + slope);
    case 259: return in.in1[1];
    case 260: return in.in4;
    case 261: return in.in1[2];
    case 262: return in.in6;
    case 263: return in.in1[3];
    default: return Sample(x, y);
    }
}

std::int16_t SimStreamProducer::Sample(int x, int y) const {
    if (model_ && y == modelLineNumber_ && x >= 0 && std::size_t(x) < modelLine_.size())
        return modelLine_[std::size_t(x)];
    const SimStreamSource& s = source_;
    const double phase = (x * std::cos(s.angle) + y * std::sin(s.angle)) / s.period;
    const std::uint64_t h =
        Mix(s.seed ^ Mix((std::uint64_t(std::uint32_t(y)) << 32) | std::uint32_t(x)));
    const double noise = s.noise * (double(h >> 11) / double(1ull << 53) * 2.0 - 1.0);
    const double v =
        s.amplitude * std::sin(6.283185307179586 * phase) + s.tilt * (x + 0.5 * y) + noise;
    return std::int16_t(std::clamp(std::lround(v), -32768l, 32767l));
}

std::size_t SimStreamProducer::MakeBlock(std::uint8_t* block, int line) const {
    std::memset(block, 0, kBlock);
    std::uint8_t status[kStatusBytes] = {};
    volatile std::uint16_t* dp = controller_->DualPort();
    for (std::size_t i = 0; i < kStatusBytes / 2; ++i) {
        const std::uint16_t w = dp[kStatusAddress / 2 + i];
        status[2 * i] = std::uint8_t(w);
        status[2 * i + 1] = std::uint8_t(w >> 8);
    }
    Put32(status, std::uint32_t(line));  // the line counter the status words report
    const int n = source_.pixels;
    const std::vector<std::uint8_t> list = controller_->RequestList();
    if (list.size() < 4 || Get32(list.data()) == 0) {
        // Raw: trace then retrace samples, the status area at its fixed place.
        for (int x = 0; x < n && std::size_t(4 * x + 4) <= kStatusOffset; ++x) {
            Put16(block + 2 * x, Sample(x, line));
            Put16(block + 2 * n + 2 * x, Sample(n - 1 - x, line));
        }
        std::memcpy(block + kStatusOffset, status, kStatusBytes);
        return kBlock;
    }
    // Records: one for each request, in list order, while the block has room.
    std::size_t in = 0, out = 0;
    int half = 0;
    while (in + 20 <= list.size()) {
        const std::uint8_t* req = list.data() + in;
        const std::uint32_t length = Get32(req) & ~3u;
        if (length < 20 || in + length > list.size()) break;
        const std::uint32_t count = Get32(req + 16);
        const std::size_t payload = (std::size_t(count) + 3) & ~std::size_t{3};
        if (out + 20 + payload + 4 > kBlock) break;
        std::uint8_t* rec = block + out;
        Put32(rec, std::uint32_t(20 + payload));
        std::memcpy(rec + 4, req + 4, 16);
        if (Get32(req + 12) == kStatusAddress) {
            std::memcpy(rec + 20, status, std::min<std::size_t>(count, kStatusBytes));
        } else {
            // A channel's trace or retrace half: two bytes per sample.
            const int samples = int(count / 2);
            for (int i = 0; i < samples; ++i) {
                const int x = samples > 0 ? int(std::int64_t(i) * n / samples) : 0;
                Put16(rec + 20 + 2 * i, Sample(half % 2 ? n - 1 - x : x, line));
            }
            ++half;
        }
        out += 20 + payload;
        in += length;
    }
    return kBlock;
}

}  // namespace sim

namespace sim {

SimController::InputSignals SimStreamProducer::InputSignals() const {
    std::lock_guard g(signalsLock_);
    return signals_;
}

// The inputs as the controller's signal configuration wires them (con3a.iao): 256 the Z monitor,
// 257 the deflection (In1a, multiplexer 0), 258 the lateral signal, 259 the inverted input 2
// (nothing on it), 260 and 261 the lock-in's amplitude and phase, 262 the tunnelling current,
// 263 the photodetector sum. The boards that are not wired crosswise take their input 3 from
// 259, so the detector's horizontal signal is on both 258 and 259. Each carries a little seeded
// noise, as a converter does. The amplitude on 260 is the loop's error at the setpoint the
// controller holds (register 1027) unless the alignment fixes it. The detector's spot adds to
// the lever's bend and twist. A closed-loop scanner's X and Y position sensors, where fitted,
// are on 261 and 262.
void SimStreamProducer::TakeSignals() {
    SimController::InputSignals in;
    if (model_) {
        const std::uint64_t sample = sampleCount_++;
        const auto counts = [&](int channel, double value) {
            const std::uint64_t h = Mix(source_.seed ^ Mix((sample << 3) | std::uint64_t(channel)));
            const double noise = kInputNoise * (double(h >> 11) / double(1ull << 53) * 2.0 - 1.0);
            return std::int16_t(std::clamp(std::round(value + noise), -32768.0, 32767.0));
        };
        model::InstrumentModel& m = *model_;
        const model::LaserSpot spot = m.GetDetector().Sample();
        constexpr double perVolt = model::Detector::kCountsPerVolt;
        const double deflection = m.Deflection();
        const bool contact = deflection > 0;
        const double x = m.Scanner().X(), y = m.Scanner().Y();
        // Friction twists the lever where the surface slopes along the fast axis.
        const double slope =
            contact ? (m.Surface().Height(x + 0.05, y) - m.Surface().Height(x - 0.05, y)) / 0.1
                    : 0.0;
        const double damping = std::clamp(deflection / m.Params().maxDeflection, 0.0, 1.0);
        in.in0 = counts(0, m.Scanner().Z() * kCountsPerNm);
        in.in1[0] = counts(1, deflection * kCountsPerNm + spot.vertical * perVolt);
        in.inDig = counts(2, slope * kCountsPerNm + spot.horizontal * perVolt);
        in.in1[1] = counts(3, spot.horizontal * perVolt);
        in.in4 = counts(4, spot.amplitude ? *spot.amplitude * perVolt : m.AmplitudeReading());
        in.in1[2] = counts(5, 8192.0 * (1.0 + damping));  // 90 degrees free, more in contact
        in.in6 = counts(6, contact ? deflection * kCountsPerNm / 4 : 0.0);
        in.in1[3] = counts(7, spot.sum * perVolt);
        in.zscan = m.ZscanLsb();
        in.zLimit = m.ZLimitFlag();
        // A closed-loop scanner's position sensors take inputs 5 and 6 (conli.iao).
        if (m.Sensors().Fitted()) {
            const model::SensorReading at = m.Sensors().Read();
            in.in1[2] = counts(5, at.x);
            in.in6 = counts(6, at.y);
        }
    }
    std::lock_guard g(signalsLock_);
    signals_ = in;
}

}  // namespace sim
