// The real-time start-up's steps on the virtual instrument: the scanner-file check against the
// equipment, and the piezo offsets driven back with the System list saved only when they changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PC/accessories/accessories.h"
#include "PC/accessories/celerix.h"
#include "PC/accessories/potentiostat.h"
#include "PC/datafiles/captureset.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/params/dynparm.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/equipplist.h"
#include "PC/params/forcelist.h"
#include "PC/params/listkinds.h"
#include "PC/params/listset.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/params/profiles.h"
#include "PC/params/systemplist.h"
#include "PC/realtime/engagelist.h"
#include "PC/realtime/engagers.h"
#include "PC/realtime/rtcontext.h"
#include "PC/realtime/rtstartup.h"
#include "PC/toolkit/messages.h"
#include "System/binfile.h"
#include "System/servicetrace.h"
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
    void OpenInstrument(int microscope = microscopeAFM, int extender = 0, int ecPot = 0,
                        const char* custom = "") {
        sim_ = sim::InstallSimController();
        DspLoSetDriver(sim_);
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        DadiSelection s;
        s.controller = controllerVARE;
        s.microscope = microscope;
        s.extender = extender;
        s.ecPot = ecPot;
        s.customDadi = custom;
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
    // Without a potentiostat the managers' set-up sends DSP command 18.
    auto command18 = [this] {
        int n = 0;
        for (const auto& words : sim_->CommandWords()) n += !words.empty() && words[0] == 18;
        return n;
    };
    EXPECT_EQ(command18(), 1);
    // The built-in configuration has every element the lists bind: no warning box.
    EXPECT_TRUE(said_.empty()) << said_.front();
    // The Z limit starts at the whole Z span, its multiplier register full.
    auto* zlimit = dynamic_cast<DadiIO*>(DadiGetElt(softZlimit));
    ASSERT_NE(zlimit, nullptr);
    ASSERT_NE(zlimit->BoundParm(), nullptr);
    Meas limit;
    zlimit->BoundParm()->Get(limit, 1);
    EXPECT_DOUBLE_EQ(limit.ValueIn(Units("V")), 440.0);
    EXPECT_DOUBLE_EQ(zlimit->HalfRange(), 440.0);
    EXPECT_EQ(sim_->RegisterWord(1059) >> 8, 0xFFFFu) << "MDAC0";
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
    EXPECT_EQ(command18(), 1) << "the managers are made only at the first entry";
    EXPECT_EQ(PFimage, first);
    EXPECT_EQ(Pengage, engage);

    DropRealtimeLists();
    EXPECT_EQ(PFimage, nullptr);
    EXPECT_EQ(Pengage, nullptr);
    EXPECT_EQ(Pforce, nullptr);
    EXPECT_EQ(CurrentScanList(), nullptr);
}

// The start-up's later steps in the order the service trace records them: the signal tower's
// lamp test, the automation start (stage, recipe control), and nothing of them on a plain start.
class StartSteps : public Startup {
protected:
    void SetUp() override {
        Startup::SetUp();
        ResetServiceNotes();
        WriteScanner("AFM");
    }
    void TearDown() override {
        delete xmasTree;
        Cpotentiostat = nullptr;
        DeleteRealtimeEC();
        Startup::TearDown();
    }
    void Services(bool automation) {
        automation_ = automation;
        RealtimeStartupServices services;
        services.saveSystemList = [](std::string&) { return true; };
        services.automationStart = [this] { return automation_; };
        services.clearAutomationStart = [this] { automation_ = false; };
        services.contextStatusText = [this](int field, const char* text) {
            contextTexts_.push_back(std::to_string(field) + ":" + text);
        };
        SetRealtimeStartupServices(services);
    }
    // The trace names of the steps under test, in order.
    std::vector<std::string> Steps() {
        std::vector<std::string> steps;
        for (const std::string& name : ServiceTrace())
            if (name == "RealtimeStartup" || name == "XmasTree::BulbTest" ||
                name == "StageInitialize" || name == "UserRecipeControl" ||
                name == "CreateRealtimeEC")
                steps.push_back(name);
        return steps;
    }
    bool automation_ = false;
    std::vector<std::string> contextTexts_;
};

TEST_F(StartSteps, TheTowerIsTestedAndAnAutomationStartRunsItsStepsOnce) {
    struct Case {
        const char* name;
        bool tower, automation;
        std::vector<std::string> steps;
        std::int32_t passwordLevel;
    };
    const Case cases[] = {
        {"plain start", false, false, {"RealtimeStartup"}, 0},
        {"tower", true, false, {"RealtimeStartup", "XmasTree::BulbTest"}, 0},
        {"automation",
         true,
         true,
         {"RealtimeStartup", "XmasTree::BulbTest", "StageInitialize", "UserRecipeControl"},
         2},
    };
    OpenInstrument();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        system_.password_level()->SetLong(0);
        delete xmasTree;
        if (c.tower) xmasTree = new XmasTree;
        Services(c.automation);
        ClearServiceTrace();
        RealtimeContext context;
        RealtimeStart(context);
        ASSERT_TRUE(context.Started());
        EXPECT_EQ(Steps(), c.steps);
        EXPECT_EQ(system_.password_level()->AsLong(), c.passwordLevel);
        EXPECT_FALSE(automation_) << "the switch is cleared";
        RealtimeStop(context);
    }
    // The switch cleared, a later start runs no automation step.
    ClearServiceTrace();
    RealtimeContext again;
    RealtimeStart(again);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"RealtimeStartup", "XmasTree::BulbTest"}));
}

TEST_F(StartSteps, TheSignalAccessExtenderTurnsTheFeedbackDriveOff) {
    equip_.extender()->set_value(extenderLattix);
    OpenInstrument(microscopeAFM, extenderLattix);
    Services(false);
    RealtimeContext first;
    RealtimeStart(first);
    ASSERT_TRUE(first.Started());
    RealtimeStop(first);
    CurrentScanList()->drive_feedback()->set_value(1);

    RealtimeContext again;
    RealtimeStart(again);
    EXPECT_EQ(CurrentScanList()->drive_feedback()->StoredIndex(), 0);

    // Without the extender the choice stays.
    equip_.extender()->set_value(extenderNone);
    CurrentScanList()->drive_feedback()->set_value(1);
    RealtimeStop(again);
    RealtimeContext plain;
    RealtimeStart(plain);
    EXPECT_EQ(CurrentScanList()->drive_feedback()->StoredIndex(), 1);
}

// An auxiliary-board choice: switched (303) or not (304).
const char kAuxBoard[] =
    "CorvaneConfiguration = auxboard.iao\r\n{\r\n\tConfig = Aux board\r\n\tType = Accessory\r\n}\r\n"
    "List = lstAuxBoard\r\n{\r\n\tSoft = AuxBoardType\r\n\tUserName = Aux board\r\n"
    "\tClass = User Default\r\n\tMember = modeSwitchedAux modeNonSwitchedAux\r\n}\r\n"
    "Mode = modeSwitchedAux\r\n{\r\n\tSoft = SwitchedAuxBoard\r\n\tUserName = Switched\r\n}\r\n"
    "Mode = modeNonSwitchedAux\r\n{\r\n\tSoft = NonSwitchedAuxBoard\r\n"
    "\tUserName = Not switched\r\n}\r\n";

TEST_F(StartSteps, TheExtenderTakesTheUnswitchedAuxBoardUnlessAFastScanModuleIsFitted) {
    RegisterBuiltinFile("auxboard.iao", kAuxBoard, sizeof kAuxBoard - 1);
    OpenInstrument(microscopeAFM, extenderLattix, 0, "&:\\auxboard.iao");
    Services(false);
    struct Case {
        const char* name;
        int extender;
        bool fastScan;
        std::int32_t board;
    };
    const Case cases[] = {
        {"no extender", extenderNone, false, 303},
        {"fast-scan module", extenderLattix, true, 303},
        {"signal-access extender", extenderLattix, false, 304},
    };
    CelerixMgr fastScan;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        equip_.extender()->set_value(c.extender);
        CCelerixMgr = c.fastScan ? &fastScan : nullptr;
        RealtimeContext context;
        RealtimeStart(context);
        ASSERT_TRUE(context.Started());
        auto* board = dynamic_cast<parm_select*>(DadiGetElt(softAuxBoardType)->Parm());
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->get_value(), c.board);
        board->set_value(303);
        RealtimeStop(context);
    }
    CCelerixMgr = nullptr;
}

// A potentiostat controller that records what it is told.
class RecordingPotentiostat : public PotentiostatController {
public:
    bool SetCell(int on) override {
        told.push_back("cell " + std::to_string(on));
        return true;
    }
    bool SetFeedback(int galvanostat) override {
        told.push_back("feedback " + std::to_string(galvanostat));
        return true;
    }
    std::vector<std::string> told;
};

TEST_F(StartSteps, APotentiostatGetsItsListsItsEcObjectAndItsCellSettings) {
    struct Case {
        const char* name;
        int microscope;
        const char* scannerType;
        std::vector<std::int32_t> potentiostatKinds;
    };
    const Case cases[] = {
        {"AFM form", microscopeAFM, "AFM", {11, 46, 48}},
        {"STM form", microscopeSTM, "STM", {10, 45, 47}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        equip_.microscope()->set_value(c.microscope);
        equip_.ec_pot()->set_value(1);
        WriteScanner(c.scannerType);
        if (!sim_) OpenInstrument(c.microscope, 0, 1);
        RecordingPotentiostat controller;
        Cpotentiostat = &controller;
        Services(false);
        contextTexts_.clear();
        ClearServiceTrace();
        RealtimeContext context;
        RealtimeStart(context);
        ASSERT_TRUE(context.Started());
        EXPECT_NE(TheRealtimeEC(), nullptr);
        ASSERT_NE(TheEcProgramStore().programs, nullptr);
        EXPECT_STREQ(TheEcProgramStore().programs->Name(), "ecprog");
        EXPECT_EQ(Steps(), (std::vector<std::string>{"RealtimeStartup", "CreateRealtimeEC"}));
        ASSERT_NE(PFimage, nullptr);
        EXPECT_EQ(PFimage->Kind(), 49) << "EC File list";
        std::vector<std::int32_t> kinds;
        for (int i = 0; i < PFimage->ListCount(); ++i) {
            const std::int32_t kind = PFimage->List(i)->Kind();
            if (kind >= 10 && kind <= 11) kinds.push_back(kind);
            if (kind >= 45 && kind <= 48) kinds.push_back(kind);
        }
        EXPECT_EQ(kinds, c.potentiostatKinds);
        // A withdrawn start passes the list's cell switch and feedback kind (none set: 0).
        EXPECT_EQ(controller.told, (std::vector<std::string>{"cell 0", "feedback 0"}));
        EXPECT_EQ(contextTexts_, (std::vector<std::string>{"1:Ramping: Off", "1:Ramping: Off"}));
        RealtimeStop(context);
        Cpotentiostat = nullptr;
        DropRealtimeLists();
    }
}

TEST_F(StartSteps, TheHfSensorReadsItsCalibrationFromTheEquipmentDirectory) {
    std::ofstream(root_.Path() / "equip" / "sensor.ins", std::ios::binary)
        << "Corvane Data File\r\n\r\nHF sensor = A12\r\n{\r\n\thfSlope = 2.5\r\n}\r\n";
    equip_.sensor()->set_value(sensorHFMFM);
    OpenInstrument();
    Services(false);
    RealtimeContext context;
    RealtimeStart(context);
    ASSERT_TRUE(context.Started());
    auto* hf = dynamic_cast<hf_current_scan*>(CurrentScanList()->search(0x2085, false));
    ASSERT_NE(hf, nullptr);
    EXPECT_FLOAT_EQ(hf->CoefficientValue(hf_current_scan::hfSlope), 2.5f);
}

// A potentiostat list with the items the start-up reads and sets: the cell switch, the feedback
// kind, the ramping state and the potentials (volts).
class PotentiostatItems : public parmlist {
public:
    explicit PotentiostatItems(parmlist* parent) : parmlist(parent) {}
    void InitParmsRealtime() override { InitParms(); }
    void InitParms() override {
        parmlist::InitParms();
        static const char* const onOff[] = {"Off", "On", nullptr};
        static const char* const potGal[] = {"Pot", "Gal", nullptr};
        static const char* const ramping[] = {"Up",   "Down", "Hold", "Cycle",
                                              "Step", "Off",  nullptr};
        Select("Cell [On/Off]", onOff, 1);
        Select("Mode [Pot/Gal]", potGal, 1);
        Select("Ramping", ramping, 2);
        Value("Tip potential", 0.3);
        Value("Bias potential", 0.1);
        Value("Work potential", 0.25);
        Value("Cell potential", 0);
    }
    double Volts(const char* tag) {
        Meas m;
        dynamic_cast<ParmValue*>(find(tag, 0))->Get(m, 1);
        return m.Value();
    }

private:
    void Select(const char* tag, const char* const* items, std::int32_t value) {
        auto* p = new (Near(this)) parm_select(this);
        p->SetItems(items);
        p->SetTagText(tag);
        p->SetLabelText(tag);
        p->set_value(value);
        pi_insert_auto(p);
    }
    void Value(const char* tag, double volts) {
        auto* p = new (Near(this)) ParmValue(tag, nullptr, this);
        p->Set(Meas(volts, "V"));
        pi_insert_auto(p);
    }
};

parmlist* MakePotentiostatItems(std::int32_t kind, heap*, parmlist* parent) {
    auto* list = new PotentiostatItems(parent);
    list->SetKind(kind);
    return list;
}

class PotentiostatStart : public StartSteps {
protected:
    void SetUp() override {
        StartSteps::SetUp();
        for (std::int32_t kind : {10, 11}) SetListMaker(kind, &MakePotentiostatItems);
        equip_.ec_pot()->set_value(1);
        Cpotentiostat = &controller_;
        Services(false);
    }
    void TearDown() override {
        for (std::int32_t kind : {10, 11}) SetListMaker(kind, nullptr);
        StartSteps::TearDown();
    }
    PotentiostatItems* Start() {
        RealtimeStart(context_);
        EXPECT_TRUE(context_.Started());
        for (int i = 0; PFimage != nullptr && i < PFimage->ListCount(); ++i)
            if (auto* list = dynamic_cast<PotentiostatItems*>(PFimage->List(i))) return list;
        return nullptr;
    }
    double ElementVolts(int soft) {
        auto* io = dynamic_cast<DadiIO*>(DadiGetElt(soft));
        return io != nullptr ? io->GetCurrent().ValueIn(Units("V")) : -999;
    }
    RecordingPotentiostat controller_;
    RealtimeContext context_;
};

TEST_F(PotentiostatStart, AfmDrivesTheWorkPotentialAndShowsTheRampingState) {
    OpenInstrument(microscopeAFM, 0, 1);
    PotentiostatItems* list = Start();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Kind(), 11);
    // The first entry switched the cell off and the ramping off (no program runs) and noted
    // the galvanostat; the withdrawn start then passes the cell switch and the feedback kind.
    EXPECT_EQ(controller_.told, (std::vector<std::string>{"cell 0", "feedback 1"}));
    EXPECT_TRUE(controller_.GalvanostatMode());
    // E at minus the work potential, the cell potential from it; tip and bias untouched.
    EXPECT_NEAR(ElementVolts(softE), -0.25, 1e-3);
    EXPECT_DOUBLE_EQ(list->Volts("Cell potential"), 0.25);
    EXPECT_DOUBLE_EQ(list->Volts("Work potential"), 0.25);
    EXPECT_EQ(contextTexts_, (std::vector<std::string>{"1:Ramping: Off", "1:Ramping: Off"}));
    // A later entry leaves the list's settings as they are.
    dynamic_cast<parm_select*>(list->find("Ramping", 0))->set_value(2);
    dynamic_cast<parm_select*>(list->find("Cell [On/Off]", 0))->set_value(1);
    RealtimeStop(context_);
    controller_.told.clear();
    contextTexts_.clear();
    RealtimeContext again;
    RealtimeStart(again);
    EXPECT_EQ(controller_.told, (std::vector<std::string>{"cell 1", "feedback 1"}));
    EXPECT_EQ(contextTexts_, (std::vector<std::string>{"1:Ramping: Off", "1:Ramping: Hold"}));
}

TEST_F(PotentiostatStart, StmTakesTheWorkPotentialFromTipAndBias) {
    equip_.microscope()->set_value(microscopeSTM);
    WriteScanner("STM");
    OpenInstrument(microscopeSTM, 0, 1);
    PotentiostatItems* list = Start();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Kind(), 10);
    // Work = tip - bias; with the first potentiostat choice E follows the tip potential.
    EXPECT_NEAR(list->Volts("Work potential"), 0.2, 1e-9);
    EXPECT_NEAR(list->Volts("Cell potential"), 0.2, 1e-9);
    EXPECT_NEAR(ElementVolts(softE), -0.3, 1e-3);
}

}  // namespace
