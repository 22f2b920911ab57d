#include "sim/controller/siminstrument.h"

namespace sim {

SimInstrument::SimInstrument(DspBoard board, model::ModelParams params)
    : controller_(std::make_shared<SimController>(board)),
      model_(std::make_shared<model::InstrumentModel>(params)),
      link_(std::make_shared<SimModelLink>()),
      producer_(std::make_unique<SimStreamProducer>(controller_)) {
    controller_->SetObserver(link_);
    producer_->SetModel(model_, link_);
    controller_->SetInputSource([producer = producer_.get()] { return producer->InputSignals(); });
}

SimInstrument::~SimInstrument() {
    controller_->SetInputSource(nullptr);
    producer_->Stop();
    controller_->SetObserver(nullptr);
}

void SimInstrument::Start() { producer_->Start(); }

std::uint8_t SimInstrument::StageAnalog(int channel) {
    // A 16-bit register holds its value in bits 8 to 23.
    const std::uint32_t word = controller_->RegisterWord(kMsmBiasRegister);
    const auto lsb = static_cast<std::int16_t>(static_cast<std::uint16_t>((word & 0xFFFFFF) >> 8));
    return model_->Msm().Reading(channel, lsb * 10.0 / 32768.0);
}
void SimInstrument::Stop() { producer_->Stop(); }

std::shared_ptr<SimInstrument> InstallSimInstrument(DspBoard board) {
    auto instrument = std::make_shared<SimInstrument>(board);
    platform::SetDspDriverBackend(instrument->Controller());
    instrument->Start();
    return instrument;
}

SimInstrument& ProgramInstrument() {
    // Never destroyed: a stream may still run while static destructors do.
    static SimInstrument* const instrument = [] {
        auto* made = new SimInstrument();
        made->Start();
        return made;
    }();
    return *instrument;
}

}  // namespace sim
