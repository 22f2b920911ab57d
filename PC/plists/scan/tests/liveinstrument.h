// Test support for the scan lists on the virtual instrument: the simulated controller opened, an
// equipment list in force, and the signal configuration the profiles build for a choice of
// controller, microscope, sensor and extender.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/equipplist.h"
#include "PC/params/profiles.h"
#include "sim/controller/siminstrument.h"

namespace scantest {

class LiveInstrument : public ::testing::Test {
protected:
    void SetUp() override {
        DspLoSetDriver(inst_.Controller());
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        savedEquip_ = Pequip;
        equip_.InitParms();
        Pequip = &equip_;
    }
    void TearDown() override {
        Pequip = savedEquip_;
        dadi_mgr.Reset();
        SetActiveDadiFiles(nullptr);
        if (DspLoIsOpen()) DspLoClose();
        DspLoSetDriver(nullptr);
    }
    // Loads the configuration the profiles build for the equipment; "" when it loads, else the
    // loader's error. `extra` names one more built-in file to load after them.
    std::string Load(int controller, int microscope, int sensor, int extender = 0,
                     const char* extra = nullptr) {
        equip_.controller()->set_value(controller);
        equip_.microscope()->set_value(microscope);
        equip_.sensor()->set_value(sensor);
        equip_.extender()->set_value(extender);
        DadiSelection s;
        s.controller = controller;
        s.microscope = microscope;
        s.sensor = sensor;
        s.extender = extender;
        std::string files = BuildDadiFileList(s);
        if (extra != nullptr) files += std::string(" &:\\") + extra;
        SetActiveDadiFiles(files.c_str());
        DadiLoad();
        return dadi_mgr.ErrorText() ? dadi_mgr.ErrorText() : "";
    }
    static DadiIO* Io(int soft) { return dynamic_cast<DadiIO*>(DadiGetElt(soft)); }

    sim::SimInstrument inst_;
    equip_plist equip_;
    equip_plist* savedEquip_ = nullptr;
};

}  // namespace scantest
