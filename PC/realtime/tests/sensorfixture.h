// What the sensitivity and mode-selection tests share: a signal configuration with the MSM head's
// bias and signal, the MR preamplifier and STM gain switches, the tunnelling current, the bias
// outputs and the bias-routing lists of the signal-access extender; a live scan list and one
// live image list in the capture set; the virtual instrument as the controller.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PC/datafiles/captureset.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadiparm.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/tests/dadifixture.h"
#include "PC/params/equipplist.h"
#include "PC/params/listset.h"
#include "PC/params/scanstate.h"
#include "PC/plists/imagelist.h"
#include "PC/plists/install.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/stage/stage.h"
#include "platform/kernel/thread.h"
#include "sim/controller/siminstrument.h"

namespace sensortest {

inline const char* const kSensors =
    "CorvaneConfiguration = sensors.iao\r\n{\r\n}\r\n"
    "Output = msmBias\r\n{\r\nSoft = MRBias\r\nUserName = MR bias\r\nClass = User\r\n"
    "DSPreg = O 0x1A 16s\r\nRange = 20 V\r\n}\r\n"
    "Input = mrSignal\r\n{\r\nSoft = MRSens\r\nUserName = MR signal\r\nClass = User RealSens\r\n"
    "DSPreg = I 0x06 16s\r\nRange = 20 V\r\n}\r\n"
    "Output = mrGain\r\n{\r\nSoft = MRGain\r\nDSPreg = S Mode0 16u\r\nRange = 65536\r\n}\r\n"
    "Output = stmGain\r\n{\r\nSoft = STMGain\r\nDSPreg = S Mode1 16u\r\nRange = 65536\r\n}\r\n"
    "Input = tunnel\r\n{\r\nSoft = Current\r\nUserName = Current\r\nClass = User RealSens\r\n"
    "DSPreg = I 0x07 16s\r\nRange = 20 V\r\n}\r\n"
    "Output = outBias\r\n{\r\nSoft = Bias\r\nUserName = Sample bias\r\nClass = User\r\n"
    "DSPreg = O 0x03 16s\r\nRange = 20 V\r\n}\r\n"
    "Output = outAnalog2\r\n{\r\nSoft = Analog2\r\nUserName = Analog 2\r\nClass = User\r\n"
    "DSPreg = O 0x19 16s\r\nRange = 20 V\r\n}\r\n"
    "List = lstPiezoAC\r\n{\r\nSoft = PiezoACBiasCtrlList\r\nUserName = AC bias\r\n"
    "Class = Default\r\nMember = modeACToTip modeACToChuck\r\n}\r\n"
    "Mode = modeACToTip\r\n{\r\nSoft = PiezoACBiasToTip\r\nUserName = Tip\r\n}\r\n"
    "Mode = modeACToChuck\r\n{\r\nSoft = PiezoACBiasToChuck\r\nUserName = Chuck\r\n}\r\n"
    "List = lstSampleBias\r\n{\r\nSoft = SampleBiasCtrlList\r\nUserName = Sample bias to\r\n"
    "Class = Default\r\nMember = modeSampleGrounded modeSampleBiased\r\n}\r\n"
    "Mode = modeSampleGrounded\r\n{\r\nSoft = SampleBiasGrounded\r\nUserName = Ground\r\n}\r\n"
    "Mode = modeSampleBiased\r\n{\r\nUserName = Bias\r\n}\r\n"
    "Input = inImageOff\r\n{\r\nSoft = ImageOff\r\nUserName = Off\r\nClass = User\r\n}\r\n"
    "List = lstImageData\r\n{\r\nSoft = Image Data\r\nUserName = Data type\r\n"
    "Class = User IO\r\nFlag = AllocInChan\r\n}\r\n"
    "Output = kovaBias\r\n{\r\nSoft = KOVABias\r\nUserName = Current bias\r\nClass = User\r\n"
    "DSPreg = S DAC4 16s\r\nRange = 20 V\r\n}\r\n"
    "Output = kovaBiasLow\r\n{\r\nSoft = KOVABiasLow\r\nDSPreg = S DAC5 16s\r\nRange = 20 V\r\n"
    "DefaultValue = -2\r\n}\r\n"
    "Output = kovaBiasHigh\r\n{\r\nSoft = KOVABiasHigh\r\nDSPreg = S DAC6 16s\r\n"
    "Range = 20 V\r\nDefaultValue = 2\r\n}\r\n"
    "Output = kovaSens\r\n{\r\nSoft = KOVASens\r\nDSPreg = S Gain0 16u\r\nRange = 65536\r\n}\r\n"
    "Output = kovaSensFunc\r\n{\r\nSoft = KOVASensFunc\r\nDSPreg = S Gain1 16u\r\n"
    "Range = 65536\r\n}\r\n"
    "Input = kovaCurrent\r\n{\r\nSoft = KOVAInOff\r\nUserName = Module current\r\n"
    "Class = User RealSens\r\nDSPreg = I 0x05 16s\r\nRange = 20 V\r\n}\r\n"
    "List = lstKOVA\r\n{\r\nSoft = KOVAList\r\nUserName = Current module\r\nClass = Default\r\n"
    "Member = modeKOVAOff modeKOVAOn\r\n}\r\n"
    "Mode = modeKOVAOff\r\n{\r\nSoft = KOVAOffMode\r\nUserName = Off\r\n}\r\n"
    "Mode = modeKOVAOn\r\n{\r\nSoft = KOVAOnMode\r\nUserName = On\r\n}\r\n"
    "List = lstMicroscope\r\n{\r\nSoft = MicroscopeList\r\nUserName = Microscope mode\r\n"
    "Class = User Default\r\nMember = modeContact modeSECPM modeMSM modeSTM\r\n}\r\n"
    "Mode = modeSTM\r\n{\r\nSoft = STMMode\r\nUserName = STM\r\nFlag = STMMode\r\n}\r\n"
    "Mode = modeMSM\r\n{\r\nSoft = MSMMode\r\nUserName = MSM\r\n}\r\n"
    "Mode = modeContact\r\n{\r\nSoft = AFMMode\r\nUserName = Contact\r\nFlag = ContactMode\r\n}\r\n"
    "Mode = modeSECPM\r\n{\r\nSoft = SECPMMode\r\nUserName = SECPM\r\n}\r\n"
    "Input = secpmPotential\r\n{\r\nSoft = SECPMPotential\r\nUserName = Potential\r\n"
    "Class = User RealSens\r\nDSPreg = I 0x04 16s\r\nRange = 20 V\r\n}\r\n"
    "Input = corvPotential\r\n{\r\nSoft = CorvPotPot\r\nUserName = Surface potential\r\n"
    "Class = User RealSens\r\nDSPreg = I 0x03 16s\r\nRange = 20 V\r\n}\r\n"
    "Output = corvGain\r\n{\r\nSoft = CorvPotSens\r\nDSPreg = S Gain2 16u\r\n"
    "Range = 65536\r\n}\r\n"
    "Output = ecBias\r\n{\r\nSoft = Ebias\r\nDSPreg = S DAC3 16s\r\nRange = 20 V\r\n}\r\n"
    "Output = ecWork\r\n{\r\nSoft = E\r\nDSPreg = S DAC7 16s\r\nRange = 20 V\r\n}\r\n";

class SensorTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallDataListKinds();
        DspLoSetDriver(inst_.Controller());
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        saved_ = Pequip;
        equip_.InitParms();
        Pequip = &equip_;
        Equip();
        ASSERT_EQ(daditest::Load({{"base.iao", daditest::kBase}, {"sensors.iao", kSensors}}), "");
        DadiForceUpdateModes();
        scan_ = std::make_unique<dadi_scan_plist>(&set_);
        scan_->InitParmsRealtime();
        set_.Place(scan_.get());
        image_ = std::make_unique<dadi_image_plist>(&set_, 35);
        image_->InitParmsRealtime();
        set_.Place(image_.get());
        SetCaptureSet(&set_);
        SetCurrentScanList(scan_.get());
    }
    void TearDown() override {
        DSIOLink = nullptr;
        Cstage = savedStage_;
        SetCurrentScanList(nullptr);
        SetCaptureSet(nullptr);
        image_.reset();
        scan_.reset();
        Pequip = saved_;
        dadi_mgr.Reset();
        SetActiveDadiFiles(nullptr);
        if (DspLoIsOpen()) DspLoClose();
        platform::RunQueuedCalls();
        DspLoSetDriver(nullptr);
    }

    // The current-module bias commands the controller has had.
    int Commands44() const {
        int n = 0;
        for (const auto& e : inst_.Controller()->Transcript())
            if (e.kind == sim::SimTranscriptEntry::Kind::Command && e.number == 44) ++n;
        return n;
    }

    // The equipment the lists are built for.
    virtual void Equip() {}

    // The element as the sensor code takes it: the image main group's.
    static DadiIO* IO(int id) {
        DadiGroup* main = DadiRequiredGroup(softImageMainGroup);
        DadiElt* e = main != nullptr ? main->Elt(id) : nullptr;
        return dynamic_cast<DadiIO*>(e != nullptr ? e : DadiGetElt(id));
    }

    // Chooses the member (by keyword or serial number) of a configuration list, and lets the
    // modes follow unless told not to.
    void Choose(int list, int member, bool update = true) {
        auto* select = dynamic_cast<DadiParmSelect*>(
            scan_->search(dadi_scan_plist::kSoftChannelTagBase + list, false));
        ASSERT_NE(select, nullptr) << list;
        select->set_value(member);
        DadiElt* chosen = DadiGetElt(member);
        ASSERT_EQ(select->SelectedSerial(), chosen ? chosen->SerialNo() : member) << list;
        if (update) DadiUpdateModes();
    }

    // The stage controller's analog inputs are the virtual instrument's MSM head.
    void ConnectStage() {
        stage_ = std::make_unique<Stage>();
        Cstage = stage_.get();
        stage_->SetAxisLink(0, &link_);
        DSIOLink = &link_;
    }

    sim::SimInstrument inst_;
    equip_plist equip_;
    ListSet set_;
    std::unique_ptr<dadi_scan_plist> scan_;
    std::unique_ptr<dadi_image_plist> image_;
    std::unique_ptr<Stage> stage_;
    AnalogSourceLink link_{[this](int channel) { return inst_.StageAnalog(channel); }};

private:
    equip_plist* saved_ = nullptr;
    Stage* savedStage_ = Cstage;
};

}  // namespace sensortest
