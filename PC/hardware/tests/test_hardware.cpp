#include <gtest/gtest.h>

#include <string>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsp.h"
#include "PC/hardware/rs232.h"
#include "sim/controller/simcontroller.h"

namespace {

TEST(HardwareServices, WithoutAControllerNothingIsPresent) {
    // No controller answers: the firmware is not accepted and the controller is unidentified.
    sim::InstallSimController()->SetScenario(sim::DspScenario::NoDevice);
    EXPECT_FALSE(DownloadDspFirmware());
    IdentifyController();
    EXPECT_EQ(ControllerClass(), 0);
    SetControllerClass(3);
    EXPECT_EQ(ControllerClass(), 3);
    SetControllerClass(7);
    EXPECT_EQ(ControllerClass(), 0);
    EXPECT_EQ(FindComPortForEquip(kSerialEquipTempController), 0);
}

TEST(HardwareServices, SerialManagerAndBindingFlag) {
    EXPECT_EQ(GetRS232Manager(), nullptr);
    auto* manager = new RS232Manager;
    EXPECT_EQ(GetRS232Manager(), manager);
    delete manager;
    EXPECT_EQ(GetRS232Manager(), nullptr);
    SerCommManager table;
    EXPECT_EQ(table.updated, 0);
    table.UpdateSerComm();
    EXPECT_EQ(table.updated, 1);
}

TEST(HardwareServices, DadiLoadOfAMissingFileLeavesAnErrorUntilTheNextGoodLoad) {
    SetActiveDadiFiles("c:\\no\\such\\file.iao");
    EXPECT_STREQ(ActiveDadiFiles(), "c:\\no\\such\\file.iao");
    DadiLoad();
    EXPECT_TRUE(dadi_mgr.HasError());
    EXPECT_FALSE(dadi_mgr.IsLoaded());
    dadi_mgr.Reset();
    EXPECT_STREQ(dadi_mgr.ErrorText(), "Uninitialized");
}

}  // namespace
