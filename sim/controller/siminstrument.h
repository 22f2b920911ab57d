// The whole virtual instrument in one object: the controller board, the microscope model behind
// it, the link that sets the model up from the controller's commands, and the producer that
// streams the model's lines at the scan's own rate.
#pragma once
#include <cstdint>
#include <memory>

#include "sim/controller/simcontroller.h"
#include "sim/controller/simmodellink.h"
#include "sim/controller/simstream.h"
#include "sim/model/instrumentmodel.h"

namespace sim {

class SimInstrument {
public:
    explicit SimInstrument(DspBoard board = DspBoard::Gen4, model::ModelParams params = {});
    ~SimInstrument();
    SimInstrument(const SimInstrument&) = delete;
    SimInstrument& operator=(const SimInstrument&) = delete;

    // Starts the producer's thread; lines flow while the controller streams.
    void Start();
    void Stop();

    const std::shared_ptr<SimController>& Controller() const { return controller_; }
    const std::shared_ptr<model::InstrumentModel>& Model() const { return model_; }
    SimModelLink& Link() { return *link_; }
    SimStreamProducer& Producer() { return *producer_; }

    // The stage controller's 8-bit analog input as the MSM and HF heads drive it, under the bias
    // the controller's general output 2 holds (register 0x21A, +-10 V over 16 bits).
    std::uint8_t StageAnalog(int channel);
    static constexpr int kMsmBiasRegister = 0x21A;

private:
    std::shared_ptr<SimController> controller_;
    std::shared_ptr<model::InstrumentModel> model_;
    std::shared_ptr<SimModelLink> link_;
    std::unique_ptr<SimStreamProducer> producer_;
};

// Makes a virtual instrument, installs its controller as the driver backend in use and starts it.
std::shared_ptr<SimInstrument> InstallSimInstrument(DspBoard board = DspBoard::Gen4);

// The program's own instrument, made and started on first use (not installed). It lives until the
// process ends: its driver may be held anywhere, and its producer must outlive every stream.
SimInstrument& ProgramInstrument();

}  // namespace sim
