// The live force list over the virtual instrument's signal configuration (with a Z-axes file
// that adds the Zoffset and Zsize outputs): the bound entries of the force groups, the channel
// selections answering for the selected channel, the Z conversions through the Z sensitivity and
// the controller's Z scale, and the limits that follow the ramp.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "PC/params/listset.h"
#include "PC/datafiles/captureset.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadiparm.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/equipplist.h"
#include "PC/params/forcelist.h"
#include "PC/params/listclasses.h"
#include "PC/plists/force.h"
#include "PC/plists/forcebound.h"
#include "PC/plists/forcetiming.h"
#include "PC/plists/install.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scanner.h"
#include "System/fatal.h"
#include "platform/kernel/thread.h"
#include "sim/controller/siminstrument.h"

namespace {

constexpr int kCounts = 4;
constexpr int kNm = 6;
constexpr int kVolt = 22;
constexpr int kMicroSecond = 33;
constexpr int kVoltPerSecond = 27;
constexpr int kOne = 46;

class ForceLive : public ::testing::Test {
protected:
    void SetUp() override {
        InstallDataListKinds();
        DspLoSetDriver(inst_.Controller());
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        saved_ = Pequip;
        equip_.InitParms();
        Pequip = &equip_;
        // The tube's Z offset and Z size outputs (registers 533 and 534) carry the Z ramp.
        SetActiveDadiFiles("&:\\dadi.iao &:\\con3a.iao &:\\tube.iao &:\\afm.iao");
        DadiLoad();
        ASSERT_EQ(dadi_mgr.ErrorText() ? dadi_mgr.ErrorText() : "", std::string());
        scan_.InitParms();
        set_.Place(&scan_);
        scanner_.InitParms();
        set_.Place(&scanner_);
        SetCaptureSet(&set_);
        scan_.operating_mode()->set_value(5);
        force_.InitAllParms();
        set_.Place(&force_);
    }
    void TearDown() override {
        SetCaptureSet(nullptr);
        Pequip = saved_;
        dadi_mgr.Reset();
        SetActiveDadiFiles(nullptr);
        inst_.Stop();
        if (DspLoIsOpen()) DspLoClose();
        platform::RunQueuedCalls();
        DspLoSetDriver(nullptr);
    }

    DadiIO* Io(int soft) { return dynamic_cast<DadiIO*>(DadiGetElt(soft)); }
    // The Z sweep output as the force group holds it.
    DadiIO* Sweep() { return dynamic_cast<DadiIO*>(Io(softZsweep)->Counterpart(201)); }
    // Selects the ramp output; false when the configuration does not offer it now.
    bool SelectRamp(DadiIO* io) {
        ParmSelect* ramp = force_.ramp_channel();
        ramp->set_value(io->SerialNo());
        return ramp->SelectedSerial() == io->SerialNo();
    }
    // Selects the first input the trigger channel offers; false when none.
    bool SelectTrigger() {
        auto* trig = dynamic_cast<ParmSelect*>(force_.trig_channel());
        for (DadiUserIOIter it(201, kindInput); it; it.Next()) {
            if (it.CurrentIO() == nullptr) continue;
            trig->set_value(it.CurrentIO()->SerialNo());
            if (trig->SelectedSerial() == it.CurrentIO()->SerialNo()) return true;
        }
        return false;
    }
    // Gives the Z sensitivity a parameter of the value.
    void SetZSensitivity(double nmPerVolt) {
        DadiSoftSens* sens = Io(softZsize)->SoftSens();
        ASSERT_NE(sens, nullptr);
        sensParm_ = std::make_unique<DadiParmSens>(sens);
        sensParm_->SetNumber(nmPerVolt, "nm/V");
        sens->SetParm(sensParm_.get());
    }

    sim::SimInstrument inst_;
    equip_plist equip_;
    equip_plist* saved_ = nullptr;
    ListSet set_;
    dadi_scan_plist scan_{&set_};
    scanner_plist scanner_{&set_};
    dadi_force_plist force_{&set_};
    std::unique_ptr<DadiParmSens> sensParm_;
};

}  // namespace

TEST_F(ForceLive, BoundEntriesFollowTheForceGroups) {
    EXPECT_EQ(force_.MainGroup(), 201);
    EXPECT_EQ(force_.InterGroup(), 202);
    EXPECT_EQ(force_.NextDynamicTag(), parmlist().NextDynamicTag());
    auto* start = dynamic_cast<ZScanStartParm*>(force_.z_scan_start());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->Element(), Io(softZoffset));
    auto* size = dynamic_cast<ZScanSizeBoundParm*>(force_.z_scan_size());
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->StartLink(), start);
    EXPECT_STREQ(force_.z_step_size()->Tag(), "Z step size");
    EXPECT_NE(dynamic_cast<sample_period_dadi_scan*>(force_.sample_period()), nullptr);
    ParmSelect* ramp = force_.ramp_channel();
    ASSERT_NE(dynamic_cast<RampChannelParm*>(ramp), nullptr);
    EXPECT_EQ(force_.search(0x10005003, true), ramp);

    // Every ramp output offered has its own entries; the selection answers with them.
    int offered = 0;
    std::set<parm*> sizes;
    for (DadiIOIter it(201, kindOutput, classRamp); it; it.Next()) {
        DadiIO* io = it.CurrentIO();
        if (io == nullptr || !SelectRamp(io)) continue;
        ++offered;
        auto* rampSize = dynamic_cast<RampSizeParm*>(force_.ramp_size());
        ASSERT_NE(rampSize, nullptr) << io->Name();
        EXPECT_EQ(rampSize->Element(), io) << io->Name();
        sizes.insert(rampSize);
        EXPECT_EQ(std::string(force_.ramp_offset()->Tag()).rfind("Ramp offset ", 0), 0u);
        EXPECT_EQ(dynamic_cast<ForceChannelValue*>(force_.ramp_offset())->Element(), io);
        EXPECT_NE(dynamic_cast<ZDisplayParm*>(force_.z_display()), nullptr);
        for (parm* p :
             {static_cast<parm*>(force_.ramp_begin()), static_cast<parm*>(force_.ramp_end()),
              static_cast<parm*>(force_.feedback_value())})
            EXPECT_EQ(dynamic_cast<ForceChannelValue*>(p)->Element(), io) << p->Tag();
        if (io->Key() == softZsweep) {
            EXPECT_EQ(ramp->get_value(), 130);
            EXPECT_EQ(start->RampLink(), rampSize);
        }
    }
    EXPECT_GE(offered, 2) << "the Z sweep and the bias";
    EXPECT_EQ(sizes.size(), static_cast<std::size_t>(offered));

    // The trigger channel answers with the selected input's threshold and step.
    auto* trig = dynamic_cast<DadiParmSelect*>(force_.trig_channel());
    ASSERT_NE(trig, nullptr);
    EXPECT_STREQ(trig->Label(), "Trig channel");
    int inputs = 0;
    for (DadiUserIOIter it(201, kindInput); it; it.Next()) {
        DadiIO* io = it.CurrentIO();
        if (io == nullptr) continue;
        trig->set_value(io->SerialNo());
        if (trig->SelectedSerial() != io->SerialNo()) continue;
        ++inputs;
        EXPECT_EQ(std::string(force_.trig_threshold()->Tag()).rfind("Trig threshold ", 0), 0u);
        EXPECT_EQ(std::string(force_.threshold_step()->Tag()).rfind("Threshold step ", 0), 0u);
    }
    EXPECT_GT(inputs, 0);

    // The list text of a header (dynamic children) reads back into a live list; a name that is
    // no entry of it is refused.
    set_.SetDynamicChildren(true);
    ASSERT_TRUE(SelectRamp(Sweep()));
    force_.ramp_offset()->set_value(1.25f, 1, 0);
    force_.ramp_offset()->MarkSet(true);
    std::vector<char> out(1 << 16);
    char* c = out.data();
    ASSERT_EQ(force_.WriteText(c, out.data(), out.data() + out.size()), 0);
    const std::string text(out.data(), c);
    force_.ramp_offset()->set_value(0, 1, 0);
    const char* cursor = text.c_str();
    EXPECT_EQ(force_.ReadText(cursor, text.c_str(), text.c_str() + text.size() + 1), 0);
    EXPECT_FLOAT_EQ(force_.ramp_offset()->get_value(1), 1.25f);
    const std::string refused = "\\*Dadi force list\r\n\\@2:Ramp offset: V 0.5 V\r\n";
    cursor = refused.c_str();
    EXPECT_THROW(force_.ReadText(cursor, refused.c_str(), refused.c_str() + refused.size() + 1),
                 SysAbortError);
}

TEST_F(ForceLive, LiftHeightConvertsThroughZSensitivityAndTheZScale) {
    SetZSensitivity(20);
    // Half the Z span: the lift may reach 0.8 of 220 V x 20 nm/V.
    Io(softZsize)->SetValue(220);
    parm_float* lift = force_.lift_height();
    lift->set_value(400, kNm, 1);
    EXPECT_FLOAT_EQ(lift->get_value(kVolt), 20.0f);
    // The controller's Z scale at half the span: 20 V of 220 V.
    DspSetRegister(sim::kSimRegZScale, 32768);
    EXPECT_EQ(DspRefreshRegister(sim::kSimRegZScale), 32768);
    EXPECT_NEAR(lift->get_value(kCounts), 5957.8, 0.05);
    // Display units: volts, or nm and µm when the scan list is metric.
    EXPECT_FLOAT_EQ(lift->get_value(2), 20.0f);
    EXPECT_EQ(lift->UnitsIndexA(), kVolt);
    scan_.units()->set_value(1);
    lift->set_value(1500, kNm, 0);
    EXPECT_FLOAT_EQ(lift->get_value(2), 1.5f);
    EXPECT_EQ(lift->UnitsIndexA(), 5);
    lift->set_value(15, kVolt, 0);
    EXPECT_FLOAT_EQ(lift->get_value(1), 300.0f);
    EXPECT_FLOAT_EQ(lift->Max(), 0.8f * 220 * 20);
    EXPECT_THROW(lift->set_value(1, 3, 0), SysAbortError);
    // Z position: 220 V is the full count.
    force_.z_position()->set_value(220, kVolt, 1);
    EXPECT_FLOAT_EQ(force_.z_position()->get_value(kCounts), 32768.0f);
    EXPECT_FLOAT_EQ(force_.z_position()->get_value(kNm), 220.0f * 20);
    // The drop height counts over the Z size's span (220 V here).
    force_.drop_height()->set_value(200, kNm, 0);
    EXPECT_NEAR(force_.drop_height()->get_value(kCounts), 10.0 * 65536 / 220, 0.05);
    force_.drop_height()->set_value(65536, kCounts, 0);
    EXPECT_FLOAT_EQ(force_.drop_height()->get_value(1), 220.0f * 20);
    // Without the Z scale no count reaches a height.
    DspSetRegister(sim::kSimRegZScale, 0);
    EXPECT_FLOAT_EQ(lift->get_value(kCounts), 0.0f);
}

TEST_F(ForceLive, ZScanStartLeavesRoomForTheSweep) {
    ASSERT_TRUE(SelectRamp(Sweep()));
    auto* start = dynamic_cast<ZScanStartParm*>(force_.z_scan_start());
    ASSERT_NE(start, nullptr);
    scanner_.z_min()->SetValueRaw(-200);
    scanner_.z_max()->SetValueRaw(200);
    force_.ramp_size()->set_value(50, 1, 0);
    const bool negative = Io(softZscan)->LSBFactor() < 0;
    EXPECT_FLOAT_EQ(start->MinValue(), negative ? -150.0f : -200.0f);
    EXPECT_FLOAT_EQ(start->MaxValue(), negative ? 200.0f : 150.0f);
    EXPECT_FLOAT_EQ(start->Increment(), 5.0f);
    // Off the sweep the element's own range holds.
    start->SetRampLink(nullptr);
    EXPECT_FLOAT_EQ(start->Increment(), 0.1f);
}

TEST_F(ForceLive, RampSizeLimitsAndWhenItApplies) {
    ASSERT_TRUE(SelectRamp(Sweep()));
    auto* size = dynamic_cast<RampSizeParm*>(force_.ramp_size());
    ASSERT_NE(size, nullptr);
    scanner_.z_min()->SetValueRaw(-200);
    scanner_.z_max()->SetValueRaw(200);
    force_.trigger_mode()->set_value(0);
    EXPECT_FLOAT_EQ(size->MaxValue(), 400.0f);
    force_.trigger_mode()->set_value(2);
    EXPECT_FLOAT_EQ(size->MaxValue(), 200.0f) << "a triggered ramp: half the range";
    // Applicability: calibrate and step modes, no automatic size, or a small threshold.
    ASSERT_TRUE(SelectTrigger());
    force_.start_mode()->set_value(3);
    force_.size_linked()->set_value(1);
    force_.trig_threshold()->set_value(1, 1, 0);
    EXPECT_FALSE(size->HasValue());
    force_.trig_threshold()->set_value(0.05f, 1, 0);
    EXPECT_TRUE(size->HasValue());
    force_.trig_threshold()->set_value(1, 1, 0);
    force_.size_linked()->set_value(0);
    EXPECT_TRUE(size->HasValue());
    force_.size_linked()->set_value(1);
    force_.start_mode()->set_value(1);
    EXPECT_TRUE(size->HasValue());
    // In counts of the Z output it drives.
    force_.ramp_size()->set_value(110, 1, 0);
    EXPECT_FLOAT_EQ(force_.ramp_size()->get_value(kCounts), 110.0f / 440 * 65536);
}

TEST_F(ForceLive, ZDisplayReadsAsASampleAlongTheRamp) {
    ASSERT_TRUE(SelectRamp(Sweep()));
    force_.samps_line()->SetValueRaw(512);
    force_.ramp_size()->set_value(110, 1, 0);
    parm_float* display = force_.z_display();
    display->set_value(55, 1, 0);
    force_.z_direction()->set_value(1);
    EXPECT_NEAR(display->get_value(kOne), 256, 0.5) << "extending";
    force_.z_direction()->set_value(0);
    EXPECT_NEAR(display->get_value(kOne), 768, 0.5) << "retracting";
}

TEST_F(ForceLive, LiveRampTermsTimeTheRamp) {
    // The sample clock at 20 µs and a 1 V ramp: 512 samples take 20.48 ms.
    DadiIO* clock = Io(softClock);
    ASSERT_NE(clock, nullptr);
    clock->SetValue(20);
    EXPECT_NEAR(force_.sample_period()->get_value(kMicroSecond), 20, 0.05);
    ASSERT_TRUE(SelectRamp(Sweep()));
    force_.ramp_size()->set_value(1, 1, 0);
    force_.samps_line()->SetValueRaw(512);
    EXPECT_NEAR(force_.scan_rate()->Max(), 48.83, 0.01);
    force_.forward_vel()->set_value(30, kVoltPerSecond, 0);
    EXPECT_NEAR(force_.forward_vel()->get_value(kVoltPerSecond), 32.55, 0.01);
    auto* forward = dynamic_cast<ForwardVelParm*>(force_.forward_vel());
    ASSERT_NE(forward, nullptr);
    // 1 / (32.55 / 2) s per ramp is 3 strokes of 512 samples: 3 periods each.
    EXPECT_EQ(forward->RampDecimation(), 2);
}
