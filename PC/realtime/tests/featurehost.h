// A feature engage's lists, screen and motor over the virtual instrument's model: the scan line
// placed by the offsets, size and angle the engage writes, the head motor stepped by the
// engage's step size, and a pillar on the sample that the tests place.
#pragma once
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "PC/realtime/featureengage.h"
#include "sim/model/instrumentmodel.h"

namespace featuretest {

using sim::model::InstrumentModel;
using sim::model::ModelParams;

inline constexpr double kMotorStepNm = 100.0;

inline ModelParams FeatureSample(double gapNm) {
    ModelParams p;
    p.surface.grains = 0;
    p.surface.featureX = 2.0;
    p.surface.featureY = 1.0;
    p.surface.featureRadius = 1.0;
    p.surface.featureWall = 150.0;
    p.surface.featureDome = 100.0;
    p.motor.initialGap = gapNm;
    p.motor.stepSize = kMotorStepNm;
    return p;
}

// The lists, the screen and the motor of one image screen, over the model.
class SimHost : public FeatureEngageHost {
public:
    explicit SimHost(InstrumentModel& model) : model_(model) {
        settings.stepSize = 0.1;
        settings.scanRate = 2;
        settings.angle = 0;
        settings.startSize = 10;
        settings.passSizes = {5, 2.5, 1.25};
        settings.passDelay = 0.5;
        settings.threshold = 1000;
        settings.zTarget = -16384;
        settings.zTolerance = 0.1;
        settings.engageXOffset = 0;
        settings.engageYOffset = 1.0;
        scan = {12.0, true, 20.0, 1.0, 7.0, -3.0};
    }

    FeatureSettings ReadSettings() override { return settings; }
    FeatureScanState ReadScan() override { return scan; }
    void WriteScan(const FeatureScanState& s) override { scan = s; }
    void ApplyScanSize() override {}
    void ApplyOffsets() override {}
    void RestartDisplay() override {}
    void ReloadScanHardware() override {}
    void Redisplay() override {}
    std::int32_t FeedbackSignal() override { return feedback; }
    std::string SignalName(std::int32_t) override { return "Deflection"; }
    std::int32_t SlotType(int slot) override {
        return slot < int(slots.size()) ? slots[std::size_t(slot)] : -1;
    }
    void SetSlotType(int slot, std::int32_t type) override { slots[std::size_t(slot)] = type; }
    double ReadAmplitude() override { return 0; }
    void SetFeedbackIO(double, double) override {}
    void RestoreFeedbackIO() override {}
    double FeedbackOutput() override { return output; }
    void SetFeedbackOutput(double v) override { output = v; }
    void SetSetpoint(double) override {}
    void WaitBusy(double) override {}
    double ZLimit() override { return zLimit; }
    void SetZLimit(double v) override { zLimit = v; }
    // The Z range of the model's piezo over 65,535 counts.
    double NmPerZCount() override {
        return model_.Scanner().HalfRange(sim::model::Axis::Z) / 32768;
    }
    void UpdateDevices() override {}
    void UpdateSignalModes() override {}
    double MotorStepSize() override { return stepSize; }
    void SetMotorStepSize(double um) override { stepSize = um; }
    bool MotorStep(int up) override {
        if (motorThrows) throw std::runtime_error("motor link lost");
        const int steps = static_cast<int>(std::lround(stepSize * 1000 / kMotorStepNm));
        for (int i = 0; i < steps; ++i)
            if (model_.Motor().Step(up ? +1 : -1) != sim::model::StepResult::Moved) return true;
        return false;
    }
    std::optional<double> TipZSafety() override { return safety; }
    bool HeightEngage() override { return heightEngage; }
    void OpenWaitBox() override { box = true; }
    void SetWaitText(const std::string& t) override { waitText = t; }
    void CloseWaitBox() override { box = false; }
    bool WaitBoxUp() override { return box; }
    void Warning(const std::string& t) override { warnings.push_back(t); }
    void Log(const std::string& t) override { log += t; }

    // The controller scanning the one line the scan state places: sample i at
    // (X - cos a u, Y + sin a u), u running over the scan size.
    InstrumentModel::SignalLine Line() const {
        const double a = scan.angle * std::numbers::pi / 180;
        auto at = [&](int i) {
            const double u = (double(i) / samples - 0.5) * scan.size;
            return std::pair{scan.xOffset - std::cos(a) * u, scan.yOffset + std::sin(a) * u};
        };
        const auto [x0, y0] = at(0);
        const auto [x1, y1] = at(samples - 1);
        return model_.ScanSignalLine(x0, y0, x1, y1, samples);
    }

    FeatureSettings settings;
    FeatureScanState scan;
    std::vector<std::int32_t> slots{FeatureEngage::kHeight, FeatureEngage::kImageOff, -1};
    double output = 3, zLimit = 0.75, stepSize = 2.0;
    std::optional<double> safety = 5.0;
    std::int32_t feedback = FeatureEngage::kDeflection;
    bool heightEngage = false, motorThrows = false, box = false;
    int samples = 512;
    std::string waitText, log;
    std::vector<std::string> warnings;

private:
    InstrumentModel& model_;
};

}  // namespace featuretest
