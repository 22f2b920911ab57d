// The device managers the start-up layer makes for the equipment in force: the accessory
// managers exist exactly when the equipment names their device, their globals point at them,
// a rebuild replaces them, and deleting them leaves every global null. No serial port is assigned
// here, so the serial managers must refuse their commands rather than report success.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PC/accessories/fourpoint.h"
#include "PC/accessories/rfgen.h"
#include "PC/core/devicemgr.h"
#include "PC/core/servicehooks.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/equipplist.h"
#include "PC/stage/headmotor.h"
#include "platform/kernel/thread.h"
#include "sim/controller/simcontroller.h"

namespace {

class EquipmentManagers : public ::testing::Test {
protected:
    void SetUp() override {
        deviceMgrTable.ResetForTest();
        // The motor and the generator's routing talk to the controller.
        sim_ = sim::InstallSimController();
        DspLoSetDriver(sim_);
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        equip_.InitParms();
        saved_ = Pequip;
        Pequip = &equip_;
        RFGeneratorMgr::Timing quick;
        quick.handshake = 0.01;
        quick.pause = 0.001;
        quick.idle = 0.001;
        savedTiming_ = RFGeneratorMgr::CurrentTiming();
        RFGeneratorMgr::SetTiming(quick);
    }
    void TearDown() override {
        DeleteDeviceManagers();
        RFGeneratorMgr::SetTiming(savedTiming_);
        Pequip = saved_;
        deviceMgrTable.ResetForTest();
        DspLoClose();
        platform::RunQueuedCalls();
        DspLoSetDriver(nullptr);
    }

    equip_plist equip_;
    equip_plist* saved_ = nullptr;
    RFGeneratorMgr::Timing savedTiming_;
    std::shared_ptr<sim::SimController> sim_;
};

TEST_F(EquipmentManagers, TheSensorDecidesWhichAccessoryManagersExist) {
    const struct {
        std::int32_t sensor;
        bool fourPoint;
        bool rfGenerator;
    } cases[] = {
        {sensorNone, false, false}, {sensorFourPointProbe, true, false},
        {sensorHFMFM, false, true}, {sensorMSMAndHFMFM, false, true},
        {sensorMSM, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("sensor " + std::to_string(c.sensor));
        equip_.sensor()->set_value(c.sensor);
        CreateDeviceManagers();
        EXPECT_EQ(GetFourPointProbeMgr() != nullptr, c.fourPoint);
        EXPECT_EQ(FourPointProbeMgrPtr, static_cast<DeviceMgr*>(GetFourPointProbeMgr()));
        EXPECT_EQ(GetRFGeneratorMgr() != nullptr, c.rfGenerator);
        EXPECT_EQ(RFGeneratorMgrPtr, static_cast<DeviceMgr*>(GetRFGeneratorMgr()));
        // The head motor is always there, in its slot.
        ASSERT_NE(Cmotor, nullptr);
        EXPECT_EQ(HeadMotorPtr, static_cast<DeviceMgr*>(Cmotor));
        EXPECT_EQ(deviceMgrTable.Manager(dmFourPointProbe), FourPointProbeMgrPtr);
        EXPECT_EQ(deviceMgrTable.Manager(dmRFGenerator), RFGeneratorMgrPtr);
    }
}

TEST_F(EquipmentManagers, WithoutASerialPortTheManagersRefuseTheirCommands) {
    equip_.sensor()->set_value(sensorFourPointProbe);
    CreateDeviceManagers();
    FourPointProbeMgr* probe = GetFourPointProbeMgr();
    ASSERT_NE(probe, nullptr);
    EXPECT_FALSE(probe->Send("SL1\r\n"));
    EXPECT_FALSE(probe->Query());

    equip_.sensor()->set_value(sensorHFMFM);
    CreateDeviceManagers();
    EXPECT_EQ(GetFourPointProbeMgr(), nullptr) << "the rebuild deleted the probe's manager";
    RFGeneratorMgr* generator = GetRFGeneratorMgr();
    ASSERT_NE(generator, nullptr);
    EXPECT_FALSE(generator->IsOpen());
    EXPECT_FALSE(generator->SetOutput(1));
    EXPECT_FALSE(generator->SetFrequency(100.0f));
    EXPECT_FALSE(generator->Configure());
}

TEST_F(EquipmentManagers, DeletingTheManagersClearsEveryGlobal) {
    equip_.sensor()->set_value(sensorMSMAndHFMFM);
    CreateDeviceManagers();
    ASSERT_NE(GetRFGeneratorMgr(), nullptr);
    DeleteDeviceManagers();
    EXPECT_EQ(GetRFGeneratorMgr(), nullptr);
    EXPECT_EQ(RFGeneratorMgrPtr, nullptr);
    EXPECT_EQ(HeadMotorPtr, nullptr);
    EXPECT_EQ(Cmotor, nullptr);
    EXPECT_EQ(FourPointProbeMgrPtr, nullptr);
}

}  // namespace
