// Fault switches of the virtual instrument. Shared between the model and the stream producer's
// thread, so every switch is atomic and may flip at any time.
#pragma once
#include <atomic>

namespace sim::model {

class Scenario {
public:
    Scenario() = default;
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    // The sample lies beyond what the motor and the Z piezo can reach: engage never succeeds.
    void SetSurfaceUnreachable(bool on) { unreachable_.store(on); }
    bool SurfaceUnreachable() const { return unreachable_.load(); }

    // The data stream drops lines (the producer reads this and loses the line).
    void SetOverflow(bool on) { overflow_.store(on); }
    bool Overflow() const { return overflow_.load(); }

    // The coarse motor refuses every step.
    void SetStepFailure(bool on) { stepFailure_.store(on); }
    bool StepFailure() const { return stepFailure_.load(); }

    // Intermittent contact: the pre-engage reading never settles near the setpoint (it jumps by
    // more than the search's tolerance from one reading to the next).
    void SetNeverSettles(bool on) { neverSettles_.store(on); }
    bool NeverSettles() const { return neverSettles_.load(); }

    // Intermittent contact: an air film this many nm thick over the sample damps the swing
    // before the tip strikes, so that the loop can hold its setpoint above the surface (0: none).
    void SetAirFilm(double nm) { airFilm_.store(nm); }
    double AirFilm() const { return airFilm_.load(); }

private:
    std::atomic<double> airFilm_{0.0};
    std::atomic<bool> unreachable_{false};
    std::atomic<bool> overflow_{false};
    std::atomic<bool> stepFailure_{false};
    std::atomic<bool> neverSettles_{false};
};

}  // namespace sim::model
