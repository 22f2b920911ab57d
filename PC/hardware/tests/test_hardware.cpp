#include <gtest/gtest.h>

#include <string>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsp.h"
#include "PC/hardware/rs232.h"
#include "System/servicetrace.h"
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

TEST(HardwareServices, DadiLoadReportsAMissingFileUntilAGoodLoad) {
    SetActiveDadiFiles("c:\\no\\such\\file.dad");
    EXPECT_STREQ(ActiveDadiFiles(), "c:\\no\\such\\file.dad");
    DadiLoad();
    EXPECT_FALSE(DadiLoadClean());
    EXPECT_STREQ(DadiLoadError(), "Cannot open dadi file c:\\no\\such\\file.dad");
    SetActiveDadiFiles("");
    ClearServiceTrace();
    Dadi_mgr.startup();
    EXPECT_TRUE(DadiLoadClean());
    EXPECT_EQ(ServiceTrace(), std::vector<std::string>{"DadiLoad"});
}

}  // namespace
