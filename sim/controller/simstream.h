// The virtual instrument's data stream: while the controller streams, a producer completes the
// posted stream reads at a fixed line rate with blocks made from a deterministic synthetic
// surface (a tilted grating with seeded noise), laid out as the request list asks (records) or
// as raw blocks when no list is set.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include <mutex>
#include <thread>

#include "sim/controller/simcontroller.h"

namespace sim {
namespace model {
class InstrumentModel;
}
class SimModelLink;
struct SimLineOrder;
struct SimRawRamp;

struct SimStreamSource {
    int pixels = 512;
    int lines = 512;         // the line number wraps after this many
    double lineRate = 10.0;  // lines per second
    std::uint64_t seed = 1;
    double period = 64.0;  // grating period in pixels
    double angle = 0.3;    // grating direction in radians
    double amplitude = 2000.0;
    double tilt = 4.0;        // counts per pixel
    double noise = 50.0;      // peak noise in counts
    bool interleave = false;  // main and interleave lines alternate (command 29)
};

class SimStreamProducer {
public:
    explicit SimStreamProducer(std::shared_ptr<SimController> controller,
                               SimStreamSource source = {});
    ~SimStreamProducer();
    SimStreamProducer(const SimStreamProducer&) = delete;
    SimStreamProducer& operator=(const SimStreamProducer&) = delete;

    // The controller's own clock: how often its thread ticks between lines, and how many loop
    // cycles a tick runs while no scan moves the tip.
    static constexpr int kTickMilliseconds = 20;
    static constexpr int kHoldCycles = 20;

    // A thread that produces one line every 1/lineRate seconds while the controller streams,
    // and ticks every kTickMilliseconds.
    void Start();
    void Stop();

    // One line now (when the controller streams): completes the oldest posted stream read with
    // the next block. When no read is posted the line is lost and the next read fails with 21.
    bool ProduceLine();
    // One tick of the controller's clock now: the settings the controller was given reach the
    // model, the loop runs on while no scan moves the tip, and the DSP samples its inputs into
    // the dual-port RAM, as a controller does whether or not it is asked anything.
    void Tick();

    // The block of line `line` for the controller's current request list; returns its size.
    // A list whose line requests carry their programs ("09 06 1F 03 ..." trace, "... 1F 04 ..."
    // retrace, "0A lo hi" the scan line) is streamed as the controller does it: one block each
    // half-line, see MakeHalfLineBlock. Otherwise each line is one block with a record for
    // every request.
    std::size_t MakeBlock(std::uint8_t* block, int line) const;
    // The block of one half-line: the status record (word 0 the lines as loaded, 1 samples, 2 the
    // frame line 0..2L-1, halved with interleave so that it counts image rows, 3 direction, 7
    // zero while scanning, 11 Z limit, 14 mean Z, 15 lift warning: an interleave line whose lift
    // is no more than the line's peak to valley), then a record for each request whose direction
    // and scan line match, holding the samples in acquisition order (a retrace runs right to
    // left).
    std::size_t MakeHalfLineBlock(std::uint8_t* block, int frameLine, int direction) const;
    // True when the request list asks for half-line blocks.
    bool HalfLineList() const;
    std::int16_t Sample(int x, int y) const;
    // Sample x of a half-line of the input a request's address carries: the dual-port buffers
    // (2048 bytes each) hold the input their selector register names, other addresses the
    // height line.
    std::int16_t RequestSample(std::uint32_t address, int x, int y, int direction) const;

    // Lines come from the microscope model instead of the synthetic source (null: synthetic); its
    // overflow scenario drops lines as a stream that cannot keep up would. With a link, the
    // controller's commands set the model up before each line, set the line rate and geometry,
    // and only a started scan advances the line; otherwise the tip stays on its line.
    void SetModel(std::shared_ptr<model::InstrumentModel> model,
                  std::shared_ptr<SimModelLink> link = nullptr);
    // The model's signals as the controller's inputs carry them (zeros without a model), each
    // read at the tip with seeded noise, as the model stood after the last line or tick. Takes
    // only a leaf lock, so the controller may ask with its own lock held.
    SimController::InputSignals InputSignals() const;
    // The stream's geometry and rate as they stand now.
    SimStreamSource Source();

    std::uint64_t Lines() const { return lines_.load(); }
    std::uint64_t Overruns() const { return overruns_.load(); }

private:
    void Run();
    bool ProduceHalfLine(bool advance);
    // The raw block of a started Z ramp: the input's samples along it.
    bool ProduceRamp(const SimRawRamp& ramp);
    // Applies what the link noted; the restart of a scan waits for the next line.
    SimLineOrder ApplyLink();
    // Takes the model's signals as they stand now (under produce_).
    void TakeSignals();
    bool LiftWarning(int frameLine) const;

    std::shared_ptr<SimController> controller_;
    SimStreamSource source_;
    std::mutex produce_;
    std::unique_ptr<std::uint8_t[]> block_;  // under produce_
    std::atomic<std::uint64_t> lines_{0};
    std::atomic<std::uint64_t> overruns_{0};
    bool overrunPending_ = false;
    int nextLine_ = 0;
    int nextHalf_ = 0;  // half-lines of the frame, 0 .. 4L-1 (up and down, trace and retrace)
    std::shared_ptr<model::InstrumentModel> model_;  // under produce_
    std::shared_ptr<SimModelLink> link_;             // under produce_
    std::vector<std::int16_t> modelLine_;            // the model's current line, under produce_
    int modelLineNumber_ = -1;
    bool restartPending_ = false;              // a start the tick applied, under produce_
    std::unique_ptr<SimRawRamp> rampPending_;  // a ramp the tick applied, under produce_
    bool scanningNow_ = true;  // the half-line in hand moves the tip (status word 7)

    std::uint64_t sampleCount_ = 0;   // seeds the inputs' noise, under produce_
    mutable std::mutex signalsLock_;  // a leaf: nothing else is taken under it
    SimController::InputSignals signals_;

    std::mutex lock_;
    std::condition_variable wake_;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace sim
