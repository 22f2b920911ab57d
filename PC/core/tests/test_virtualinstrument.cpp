// A new instrument directory is the virtual instrument's: the equipment files written into the
// equipment directory, and what they hold against the model they stand for.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

#include "PC/core/virtualinstrument.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/equipplist.h"
#include "PC/params/profiles.h"
#include "PC/params/systemplist.h"
#include "PC/params/meas.h"
#include "PC/params/units.h"
#include "PC/plists/scanner.h"
#include "PC/realtime/rtstartup.h"
#include "PC/toolkit/messages.h"
#include "System/tests/instrumentroot.h"
#include "platform/kernel/thread.h"
#include "resources/instrumentresources.h"
#include "sim/controller/simcontroller.h"
#include "sim/model/instrumentmodel.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMicronUnits = 5;
constexpr int kNmUnits = 6;

class VirtualInstrumentDir : public ::testing::Test {
protected:
    void SetUp() override {
        system_.InitParms();
        savedSystem_ = Psystem;
        Psystem = &system_;
        savedEquip_ = Pequip;
    }
    void TearDown() override {
        Pequip = savedEquip_;
        Psystem = savedSystem_;
        if (sim_) {
            dadi_mgr.Reset();
            SetActiveDadiFiles(nullptr);
            DspLoClose();
            platform::RunQueuedCalls();
            DspLoSetDriver(nullptr);
        }
    }
    fs::path Equip(const std::string& name) const { return root_.Path() / "equip" / name; }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string Builtin(const char* name) {
        for (int i = 0; i < InstrumentBuiltinFileCount(); ++i) {
            const BuiltinFile* f = InstrumentBuiltinFile(i);
            if (strcasecmp(f->name, name) == 0)
                return std::string(static_cast<const char*>(f->data), f->size);
        }
        return {};
    }
    // The configuration of the equipment list in force, loaded on the virtual instrument.
    void LoadConfiguration() {
        sim_ = sim::InstallSimController();
        DspLoSetDriver(sim_);
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        DadiSelection s;
        s.controller = Pequip->GetController();
        s.microscope = Pequip->GetMicroscope();
        SetActiveDadiFiles(BuildDadiFileList(s).c_str());
        DadiLoad();
        ASSERT_EQ(dadi_mgr.ErrorText() ? dadi_mgr.ErrorText() : "", std::string());
    }

    ScopedInstrumentRoot root_{"virtualdir"};
    system_plist system_;
    system_plist* savedSystem_ = nullptr;
    equip_plist* savedEquip_ = nullptr;
    std::shared_ptr<sim::SimController> sim_;
};

TEST_F(VirtualInstrumentDir, TheEquipmentFilesAreWrittenAndTheSystemListNamesThem) {
    ASSERT_TRUE(SetUpVirtualInstrumentDirectory());
    for (const char* name :
         {kVirtualEquipmentFile, kVirtualScannerFile, kDefaultProfileMaster, kDefaultProfileBag}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Read(Equip(name)), Builtin(name));
        EXPECT_FALSE(Builtin(name).empty());
    }
    EXPECT_STREQ(system_.equipment_file()->GetText(), kVirtualEquipmentFile);
}

TEST_F(VirtualInstrumentDir, AFileOfTheOperatorsIsKept) {
    fs::create_directories(root_.Path() / "equip");
    std::ofstream(Equip(kVirtualScannerFile), std::ios::binary) << "mine";
    ASSERT_TRUE(SetUpVirtualInstrumentDirectory());
    EXPECT_EQ(Read(Equip(kVirtualScannerFile)), "mine");
    EXPECT_EQ(Read(Equip(kVirtualEquipmentFile)), Builtin(kVirtualEquipmentFile));
}

TEST_F(VirtualInstrumentDir, AnEquipmentDirectoryThatCannotBeMadeNamesNoEquipmentFile) {
    // A plain file where the directory should be.
    std::ofstream(root_.Path() / "equip") << "in the way";
    EXPECT_FALSE(SetUpVirtualInstrumentDirectory());
    EXPECT_STREQ(system_.equipment_file()->GetText(), "");
}

// The files describe the model in sim/: the head, the motor step and the piezo sensitivities
// that turn the controller's full output span (440 V) into the model's travel.
TEST_F(VirtualInstrumentDir, TheFilesDescribeTheModel) {
    ASSERT_TRUE(SetUpVirtualInstrumentDirectory());
    equip_plist equip;
    equip.InitParms();
    ASSERT_EQ(equip.Load(kVirtualEquipmentFile), 0);
    Pequip = &equip;
    EXPECT_EQ(equip.GetController(), controllerVARE);
    EXPECT_EQ(equip.GetMicroscope(), microscopeAFM);
    EXPECT_STREQ(equip.scanner_file()->GetText(), kVirtualScannerFile);
    EXPECT_STREQ(equip.profile_name()->GetText(), "default");
    const sim::model::ModelParams model;
    EXPECT_FLOAT_EQ(equip.motor_sensitivity()->get_value(kNmUnits), model.motor.stepSize);

    // The start-up's own check accepts the scanner file as it is.
    std::vector<std::string> said;
    SetMessageBoxAnswerHook([&said](const MessageBoxRequest& r) {
        said.push_back(r.text);
        return r.defaultAnswer;
    });
    EXPECT_TRUE(CheckScannerFile());
    SetMessageBoxAnswerHook({});
    EXPECT_TRUE(said.empty());
    EXPECT_TRUE(CheckProfile("default"));

    LoadConfiguration();
    scanner_plist scanner;
    scanner.InitDadiParms();
    ASSERT_EQ(scanner.Load(kVirtualScannerFile), 0);
    EXPECT_EQ(scanner.scanner_type()->StoredIndex(), ExpectedScannerType());
    EXPECT_EQ(scanner.motor_direction()->get_value(), 1);  // "Forward"
    EXPECT_FLOAT_EQ(scanner.motor_sensitivity_factor()->get_value(0), 1.0f);

    // nm over the full output span: the 24-bit drive span for X and Y, the Z register's full
    // scale for Z.
    const double xSpan = 16777216.0 * model.scanner.x.sensitivity * 1000.0;
    const double zSpan = model.scanner.z.range;
    constexpr double kSpanVolts = 440.0;
    struct Case {
        const char* key;  // looked up by its tag when it has one
        double nmPerVolt;
        std::int32_t tag = 0;
    };
    const Case cases[] = {
        {"X sensitivity", xSpan / kSpanVolts},
        {"Y sensitivity", xSpan / kSpanVolts},
        {"X slow sensitivity", xSpan / kSpanVolts},
        {"Y fast sensitivity", xSpan / kSpanVolts},
        {"X offset sens", xSpan / kSpanVolts, 0x6030},
        {"Y offset sens", xSpan / kSpanVolts, 0x6031},
        {"Sens. X sensitivity", xSpan / kSpanVolts},
        {"Sens. Y sensitivity", xSpan / kSpanVolts},
        {"Sens. Z sensitivity", zSpan / kSpanVolts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        parm* p = c.tag ? scanner.search(c.tag, false) : scanner.find(c.key, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->Get(Units("nm/V")).Value(), c.nmPerVolt, 0.005 * c.nmPerVolt);
    }
    // The largest scan is the model's X travel (µm).
    auto* largest = dynamic_cast<parm_float*>(scanner.find("Max scan size", 0));
    ASSERT_NE(largest, nullptr);
    EXPECT_NEAR(largest->get_value(kMicronUnits), model.scanner.x.range, 1e-3);
}

}  // namespace
