// The real-time start-up's steps on the virtual instrument: the scanner-file check against the
// equipment, and the piezo offsets driven back with the System list saved only when they changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PC/datafiles/captureset.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/equipplist.h"
#include "PC/params/forcelist.h"
#include "PC/params/listset.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/params/profiles.h"
#include "PC/params/systemplist.h"
#include "PC/realtime/engagelist.h"
#include "PC/realtime/engagers.h"
#include "PC/realtime/rtcontext.h"
#include "PC/realtime/rtstartup.h"
#include "PC/toolkit/messages.h"
#include "System/tests/instrumentroot.h"
#include "platform/kernel/thread.h"
#include "sim/controller/simcontroller.h"

namespace {

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root_.Path() / "equip");
        system_.InitParms();
        system_.equipment_parameter_path()->SetText("c:\\equip");
        savedSystem_ = Psystem;
        Psystem = &system_;
        equip_.InitParms();
        equip_.controller()->set_value(controllerVARE);
        equip_.microscope()->set_value(microscopeAFM);
        equip_.scanner_file()->SetText("t.scn");
        savedEquip_ = Pequip;
        Pequip = &equip_;
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            if (r.kind == MessageBoxKind::Say) said_.push_back(r.text);
            return r.defaultAnswer;
        });
        RealtimeStartupServices services;
        services.saveSystemList = [this](std::string&) {
            ++saves_;
            return true;
        };
        SetRealtimeStartupServices(services);
    }
    void TearDown() override {
        DropRealtimeLists();
        SetRealtimeStartupServices({});
        SetMessageBoxAnswerHook({});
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
    void WriteScanner(const std::string& type) {
        std::ofstream(root_.Path() / "equip" / "t.scn", std::ios::binary)
            << "\\*Scanner list\r\n\\Scanner type: " << type << "\r\n";
    }
    std::string ScannerText() {
        std::ifstream in(root_.Path() / "equip" / "t.scn", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void OpenInstrument() {
        sim_ = sim::InstallSimController();
        DspLoSetDriver(sim_);
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        DadiSelection s;
        s.controller = controllerVARE;
        s.microscope = microscopeAFM;
        SetActiveDadiFiles(BuildDadiFileList(s).c_str());
        DadiLoad();
        ASSERT_EQ(dadi_mgr.ErrorText(), nullptr);
    }
    // The offsets' commands as the start-up must send them.
    std::vector<std::vector<std::uint32_t>> Expected(std::int32_t x, std::int32_t y,
                                                     std::int32_t z) {
        sim_->ClearRecords();
        DspSync();
        DspRamp(512, 0, 655360.0);
        DspSetRegister(534, 0);
        DspRamp(533, z, 655360.0);
        DspRamp(513, 0, 655360.0);
        DspSetRegister(530, 0);
        DspRamp(528, x, 655360.0);
        DspRamp(514, 0, 655360.0);
        DspSetRegister(531, 0);
        DspRamp(529, y, 655360.0);
        auto words = sim_->CommandWords();
        sim_->ClearRecords();
        return words;
    }

    ScopedInstrumentRoot root_{"rtstartup"};
    system_plist system_;
    equip_plist equip_;
    system_plist* savedSystem_ = nullptr;
    equip_plist* savedEquip_ = nullptr;
    std::shared_ptr<sim::SimController> sim_;
    std::vector<std::string> said_;
    int saves_ = 0;
};

TEST_F(Startup, TheScannerFileIsCheckedAgainstTheEquipment) {
    struct Case {
        const char* name;
        const char* type;  // null: no file
        bool accepted;
        const char* said;
        const char* typeAfter;  // in the file afterwards
    };
    const Case cases[] = {
        {"expected type", "AFM", true, nullptr, "AFM"},
        {"none becomes the expected type", "None", true, nullptr, "AFM"},
        {"another type is refused", "STM", false, "Incompatible scanner file 't.scn'", "STM"},
        {"no file", nullptr, false, "Invalid scanner file 't.scn'", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        said_.clear();
        std::filesystem::remove(root_.Path() / "equip" / "t.scn");
        if (c.type) WriteScanner(c.type);
        EXPECT_EQ(CheckScannerFile(), c.accepted);
        if (c.said)
            EXPECT_EQ(said_, std::vector<std::string>{c.said});
        else
            EXPECT_TRUE(said_.empty());
        if (c.typeAfter) {
            const std::string text = ScannerText();
            EXPECT_NE(text.find(std::string("\\Scanner type: ") + c.typeAfter + "\r\n"),
                      std::string::npos)
                << text;
        }
    }
}

TEST_F(Startup, ExpectedScannerTypes) {
    struct Case {
        int microscope, controller, tipExchange, expected;
    };
    const Case cases[] = {
        {microscopeSTM, controllerVARE, 0, 1},       {microscopeTernSTM, controllerVARE, 0, 1},
        {microscopeAFM, controllerVARE, 0, 2},       {microscopeVitrel, controllerDiduzodiv, 0, 5},
        {microscopeWren, controllerDiduzodiv, 1, 6}, {microscopeWren, controllerDadiVuvi, 0, 7},
        {microscopeWren, controllerG4, 0, 3},        {microscopeWren, controllerG4, 1, 4},
    };
    for (const Case& c : cases) {
        equip_.microscope()->SetIndexRaw(c.microscope);
        equip_.controller()->SetIndexRaw(c.controller);
        equip_.tip_exchange()->SetIndexRaw(c.tipExchange);
        EXPECT_EQ(ExpectedScannerType(), c.expected)
            << c.microscope << " " << c.controller << " " << c.tipExchange;
    }
}

TEST_F(Startup, PiezoOffsetsAreDrivenAndSavedOnlyWhenChanged) {
    OpenInstrument();
    const auto expected = Expected(0, 0, 0);
    sys_piezo_parm* stored = system_.default_piezo_values();
    for (int i = 0; i < 3; ++i) stored->set_value(i, 100 + i);
    RestorePiezoOffsets();
    EXPECT_EQ(sim_->CommandWords(), expected);
    EXPECT_EQ(saves_, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stored->value(i), 0) << i;

    // Unchanged: not saved, the registers still driven.
    sim_->ClearRecords();
    RestorePiezoOffsets();
    EXPECT_EQ(sim_->CommandWords(), expected);
    EXPECT_EQ(saves_, 1);
}

TEST_F(Startup, AFailedSaveIsToldAndTheStartGoesOn) {
    OpenInstrument();
    RealtimeStartupServices services;
    services.saveSystemList = [](std::string& why) {
        why = "No space left on device";
        return false;
    };
    SetRealtimeStartupServices(services);
    system_.default_piezo_values()->set_value(0, 7);
    RestorePiezoOffsets();
    EXPECT_EQ(said_, std::vector<std::string>{"The piezo offsets could not be saved in the "
                                              "System list: No space left on device"});
    EXPECT_EQ(system_.default_piezo_values()->value(0), 0);
}

TEST_F(Startup, AFirstStartBuildsTheListSetsAndALaterOneKeepsThem) {
    WriteScanner("AFM");
    OpenInstrument();
    RealtimeContext context;
    RealtimeStart(context);
    ASSERT_TRUE(context.Started());
    ASSERT_NE(PFimage, nullptr);
    EXPECT_EQ(CaptureScanList(), static_cast<parmlist*>(CurrentScanList()));
    EXPECT_EQ(PFimage->Kind(), 20);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(CaptureDataList(i), nullptr) << i;
        EXPECT_EQ(CaptureDataList(i)->Kind(), 35) << i;
    }
    ASSERT_NE(Pengage, nullptr);
    std::vector<parmlist*> bag;
    RealtimeParameterLists(bag);
    std::vector<std::int32_t> kinds;
    for (parmlist* list : bag) kinds.push_back(list->Kind());
    // Engage list, "File list", "Force file list", "File sweep list".
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{75, 20, 52, 21}));
    ASSERT_NE(Pforce, nullptr);

    // The real-time parameter file these lists write reads back into them, list after list.
    const ProfileServiceHooks savedHooks = GetProfileServiceHooks();
    ProfileServiceHooks hooks = savedHooks;
    hooks.profileLists = &RealtimeParameterLists;
    SetProfileServiceHooks(hooks);
    const std::string bagFile = (root_.Path() / "rt.bag").string();
    const bool saved = SaveProfileListsTo(bagFile);
    SetProfileServiceHooks(savedHooks);
    ASSERT_TRUE(saved);
    std::ifstream in(bagFile, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    const std::string text = read.str();
    for (const char* kind : {"Engage list", "File list", "Dadi scan list", "Dadi image list",
                             "Force file list", "File sweep list", "Sweep list"})
        EXPECT_NE(text.find(std::string("\\*") + kind + "\r\n"), std::string::npos) << kind;
    const char* start = text.c_str();
    const char* cursor = start;
    for (parmlist* list : bag)
        EXPECT_EQ(list->ReadFile(cursor, start, start + text.size()), 0) << list->KindName();

    ListSet* first = PFimage;
    engage_plist* engage = Pengage;
    RealtimeStop(context);
    RealtimeContext again;
    RealtimeStart(again);
    EXPECT_TRUE(again.Started());
    EXPECT_EQ(PFimage, first);
    EXPECT_EQ(Pengage, engage);

    DropRealtimeLists();
    EXPECT_EQ(PFimage, nullptr);
    EXPECT_EQ(Pengage, nullptr);
    EXPECT_EQ(Pforce, nullptr);
    EXPECT_EQ(CurrentScanList(), nullptr);
}

}  // namespace
