// Feature engage's host over the instrument's lists: what it reads and writes in the scan list,
// the signal configuration and the head motor, on the built-in contact configuration.
#include <gtest/gtest.h>

#include <memory>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/equipplist.h"
#include "PC/params/profiles.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scanner.h"
#include "PC/plists/scannerxy.h"
#include "PC/realtime/featureengagerun.h"
#include "PC/realtime/rtimagescreen.h"
#include "PC/realtime/tests/simharness.h"
#include "PC/stage/steppermotor.h"
#include "sim/controller/siminstrument.h"

namespace {

class NoChannels : public LiveImageSource {
public:
    Scan ReadScan() override { return {}; }
    std::int32_t ChannelType(int) override { return -1; }
    ChannelSetup ReadChannel(int) override { return {}; }
};

class FeatureLists : public ::testing::Test {
protected:
    void SetUp() override {
        DspLoSetDriver(inst_.Controller());
        ASSERT_TRUE(DspLoOpen());
        savedEquip_ = Pequip;
        equip_.InitParms();
        Pequip = &equip_;
        DadiSelection s;
        s.controller = 2;
        s.microscope = 2;
        SetActiveDadiFiles(BuildDadiFileList(s).c_str());
        DadiLoad();
        ASSERT_EQ(dadi_mgr.ErrorText() ? dadi_mgr.ErrorText() : "", std::string());
        scanner_.InitParms();
        for (std::int32_t tag : {scanner_xy::kXSensitivity, scanner_xy::kYSensitivity,
                                 scanner_xy::kXSlowSensitivity, scanner_xy::kYFastSensitivity})
            dynamic_cast<parm_float*>(scanner_.search(tag, true))->SetValueRaw(381.3f);
        scanner_.search(scanner_xy::kAllowRotation, true)->SetLong(1);
        SetCurrentScannerList(&scanner_);
        scan_.InitParmsRealtime();
        SetCurrentScanList(&scan_);
        DadiForceUpdateModes();
        motor_ = std::make_unique<StepperMotor>();
        Cmotor = motor_.get();
        rtImageScreen::Link link;
        link.stopData = [] {};
        link.sendRequests = [](const DspDataRequestList&) {};
        screen_ = std::make_unique<rtImageScreen>(std::make_unique<NoChannels>(), link);
        host_ = NewListFeatureHost(*screen_);
    }
    void TearDown() override {
        host_.reset();
        screen_.reset();
        motor_.reset();
        simharness::ResetRealtimeWorld(savedEquip_);
    }

    sim::SimInstrument inst_;
    equip_plist equip_;
    equip_plist* savedEquip_ = nullptr;
    scanner_plist scanner_;
    dadi_scan_plist scan_;
    std::unique_ptr<StepperMotor> motor_;
    std::unique_ptr<rtImageScreen> screen_;
    std::unique_ptr<FeatureEngageHost> host_;
};

TEST_F(FeatureLists, SettingsInTheirUnits) {
    const FeatureSettings s = host_->ReadSettings();
    EXPECT_NEAR(s.startSize, 20, 1e-4);
    EXPECT_NEAR(s.passSizes[0], 10, 1e-4);
    EXPECT_NEAR(s.passSizes[1], 5, 1e-4);
    EXPECT_NEAR(s.passSizes[2], 2, 1e-4);
    EXPECT_NEAR(s.stepSize, 0.026, 1e-6);
    EXPECT_NEAR(s.scanRate, 1, 1e-6);
    EXPECT_NEAR(s.passDelay, 5, 1e-6);
    EXPECT_NEAR(s.threshold, 2000, 1e-3);
    EXPECT_NEAR(s.setpointFactor, 0.8, 1e-6);
}

TEST_F(FeatureLists, ScanStateRoundTrip) {
    FeatureScanState s;
    s.angle = 30;
    s.yDisable = true;
    s.size = 5;
    s.rate = 1.5;
    s.xOffset = 2;
    s.yOffset = -1;
    host_->WriteScan(s);
    const FeatureScanState back = host_->ReadScan();
    EXPECT_NEAR(back.angle, 30, 1e-3);
    EXPECT_TRUE(back.yDisable);
    EXPECT_NEAR(back.size, 5, 1e-4);
    EXPECT_NEAR(back.rate, 1.5, 0.01);  // the rate the scan ticks give
    EXPECT_NEAR(back.xOffset, 2, 1e-4);
    EXPECT_NEAR(back.yOffset, -1, 1e-4);
}

TEST_F(FeatureLists, FeedbackSignalAndZCount) {
    EXPECT_EQ(host_->FeedbackSignal(), 95);
    EXPECT_EQ(host_->SignalName(95), "Deflection");
    // The 440 V Z range over the converter's span; no Z sensitivity is bound here (1 per V).
    EXPECT_NEAR(host_->NmPerZCount(), 440.0 / 65536, 1e-9);
}

TEST_F(FeatureLists, TheMotorStepsByTheScanListsStepSize) {
    constexpr int kMicrons = 5;  // the step size in micrometres
    // The stepper head's step is the scan list's "Step size".
    ASSERT_EQ(Cmotor->StepSizeParameter(), static_cast<parm_float*>(scan_.step_size()));
    EXPECT_NEAR(host_->MotorStepSize(), scan_.step_size()->get_value(kMicrons), 1e-6);
    EXPECT_FALSE(host_->MotorStep(0));
    EXPECT_FALSE(host_->MotorStep(1));
    // Without a scan list no step size is known: no step is taken, and none reported.
    SetCurrentScanList(nullptr);
    EXPECT_EQ(host_->MotorStepSize(), 0);
    EXPECT_TRUE(host_->MotorStep(0));
    SetCurrentScanList(&scan_);
    // No stage list: the engage takes its own limit.
    EXPECT_FALSE(host_->TipZSafety().has_value());
}

}  // namespace
