// The magnetic sensor (MSM) head and the HF-MFM head as the stage controller's analog inputs see
// them. The MSM sensor is a resistance fed by the bias current that the controller's output 2
// drives (the bias source gives 1 mA per volt); its preamplifier shows ten times the sensor's
// voltage on input 3. The HF sensor's voltage is on input 4. Both inputs are 8-bit converters
// over 5 V that rail at full scale.
//
// A test picks the sensor's state (good, open, short, over range) or scripts one state per probe
// reading, holding the last. Shared between the test's thread and the core thread, so every
// access is locked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace sim::model {

enum class MsmSensor {
    good,          // the set resistance
    open,          // no current path: the probe rails at full scale
    shortCircuit,  // no voltage across the sensor
    overRange,     // a resistance far above the converter's span at any usable bias
};

class MsmHead {
public:
    static constexpr int kProbeChannel = 3;
    static constexpr int kHfChannel = 4;
    static constexpr double kVoltsPerStep = 5.0 / 256;
    static constexpr double kMilliampsPerBiasVolt = 1.0;
    static constexpr double kPreampGain = 10.0;
    static constexpr double kOverRangeFactor = 100.0;

    void SetResistance(double ohms);
    double Resistance() const;
    // Holds one sensor state from now on (ends a running script).
    void SetSensor(MsmSensor state);
    // One state per probe reading, then the last one held.
    void Script(std::vector<MsmSensor> states);
    void SetHfVolts(double volts);

    // The probe voltage under a bias current (mA) before the converter; advances a script.
    double ProbeVolts(double biasMilliamps);
    // The 8-bit reading of an analog input under the bias source's output in volts; inputs
    // other than 3 and 4 read 0.
    std::uint8_t Reading(int channel, double biasVolts);
    static std::uint8_t Convert(double volts);

private:
    mutable std::mutex lock_;
    double ohms_ = 500.0;
    double hfVolts_ = 0.0;
    MsmSensor state_ = MsmSensor::good;
    std::vector<MsmSensor> script_;
    std::size_t next_ = 0;
};

}  // namespace sim::model
