#include "PC/params/profiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PC/params/equipplist.h"
#include "PC/params/systemplist.h"
#include "System/filename.h"
#include "System/panelstate.h"
#include "System/tests/coretest.h"
#include "System/tests/instrumentroot.h"
#include "System/tests/testsupport.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Spit(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// A panel-state file as the program writes it.
std::string PanFile(const std::string& name, const std::string& restriction) {
    std::string text =
        "Panel state\r\n\r\nProfiles:\r\n{\r\n\tName = " + name + "\r\n\tAttributes = ReadOnly";
    if (!restriction.empty()) text += "\r\n\tRestriction\r\n\t{" + restriction + "\r\n\t}";
    return text + "\r\n}\r\n";
}

std::string Entry(const char* key, const char* value) {
    return std::string("\r\n\t\t") + key + " = " + value;
}

// What the services were asked, in order.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}
bool& OkAnswer() {
    static bool ok = true;
    return ok;
}
int& DetectedClass() {
    static int c = 0;
    return c;
}

ProfileServiceHooks RecordingHooks() {
    ProfileServiceHooks h;
    h.sayMessage = [](const char* title, const char* text) {
        Calls().push_back(std::string("say ") + title + "|" + text);
    };
    h.sayError = [](const char* text) { Calls().push_back(std::string("error ") + text); };
    h.askOkCancel = [](const char* title, const char* text) {
        Calls().push_back(std::string("ask ") + title + "|" + text);
        return OkAnswer();
    };
    h.controllerClass = [] { return DetectedClass(); };
    h.setActiveDadiFiles = [](const char* list) { Calls().push_back(std::string("dadi ") + list); };
    h.showProfileName = [](const char* name) {
        Calls().push_back(std::string("status ") + (name ? name : "(null)"));
    };
    h.beginBusy = [] { Calls().push_back("busy"); };
    h.endBusy = [] { Calls().push_back("unbusy"); };
    h.closeScreens = [] { Calls().push_back("close screens"); };
    h.rebuildScreens = [] { Calls().push_back("rebuild screens"); };
    h.readRealtimeSettings = [](const char*) { Calls().push_back("read settings"); };
    h.msmProbeOff = [] { Calls().push_back("msm off"); };
    h.tipEngaged = [] { return false; };
    h.showMeterScreen = [] { Calls().push_back("meter"); };
    h.resetScanOperatingMode = [] { Calls().push_back("operating mode 0"); };
    return h;
}

// An instrument directory of its own: "c:\par" holds the user profiles, "c:\equip" the masters.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        instrument_.emplace("quill_profile");
        root_ = instrument_->Path();
        fs::create_directories(root_ / "par");
        fs::create_directories(root_ / "equip");
        sys_ = std::make_unique<system_plist>();
        sys_->Init();
        Psystem = sys_.get();
        Psystem->main_parameter_path()->SetText("c:\\par");
        Psystem->equipment_parameter_path()->SetText("c:\\equip");
        Psystem->equipment_file()->SetText("test.eqp");
        equip_ = std::make_unique<equip_plist>();
        equip_->Init();
        Pequip = equip_.get();
        previousStorage_ = SetPanelStateStorage(nullptr);
        InstallPanelStateFiles();
        Calls().clear();
        OkAnswer() = true;
        DetectedClass() = 0;
        SetProfileServiceHooks(RecordingHooks());
    }

    void TearDown() override {
        ReleaseProfile();
        SetProfileServiceHooks(ProfileServiceHooks{});
        SetPanelStateStorage(std::move(previousStorage_));
        Pequip = nullptr;
        equip_.reset();
        sys_.reset();
        instrument_.reset();
    }

    fs::path Par(const char* file) const { return root_ / "par" / file; }
    fs::path Equip(const char* file) const { return root_ / "equip" / file; }

    void Configure(int controller, int microscope, int extender = 0, int sensor = 0,
                   int ecPot = 0) {
        Pequip->controller()->set_value(controller);
        Pequip->microscope()->set_value(microscope);
        Pequip->extender()->set_value(extender);
        Pequip->sensor()->set_value(sensor);
        Pequip->ec_pot()->set_value(ecPot);
    }

    std::string ProfileName() { return Pequip->profile_name()->GetText(); }

    fs::path root_;
    std::optional<ScopedInstrumentRoot> instrument_;
    std::unique_ptr<system_plist> sys_;
    std::unique_ptr<equip_plist> equip_;
    std::unique_ptr<PanelStateStorage> previousStorage_;
};

// ---------------------------------------------------------------- panel-state files

TEST_F(ProfileTest, PanelStateFileRoundTripIsByteExact) {
    const std::string original =
        "Panel state\r\n"
        "\r\nScreen = main\r\n{\r\n\tX = 10\r\n\tState = Hide Max\r\n\tInner\r\n\t{"
        "\r\n\t\tK = v\r\n\t}\r\n}"
        "\r\nLoose = 1"
        "\r\nProfiles:\r\n{\r\n\tName = Mine\r\n}\r\n";
    Spit(Par("state.pan"), original);
    PanelState ps("c:\\par\\state.pan");
    ps.Lock();
    ps.SelectSection("Screen");
    ps.WriteString("X", "11");
    ps.SelectSection(nullptr);
    ps.Unlock();
    std::string expected = original;
    expected.replace(expected.find("X = 10"), 6, "X = 11");
    EXPECT_EQ(Slurp(Par("state.pan")), expected);

    ps.Lock();
    ps.SelectSection("Screen");
    ps.WriteString("X", "10");
    ps.SelectSection(nullptr);
    ps.Unlock();
    EXPECT_EQ(Slurp(Par("state.pan")), original);
    EXPECT_EQ(ps.ReadProfileName(), std::optional<std::string>("Mine"));
}

TEST_F(ProfileTest, PanelStateReadsNeverRewriteAndAFreshFileHasTheHeader) {
    const std::string withComment = "Panel state\r\n# a comment the writer would drop\r\nA = 1\r\n";
    Spit(Par("keep.pan"), withComment);
    PanelState keep("c:\\par\\keep.pan");
    EXPECT_TRUE(keep.MatchesRestriction("Controller", "G1"));
    keep.ReadProfileName();
    keep.Lock();
    keep.SelectSection("Nothing");
    keep.SelectSection(nullptr);
    keep.Unlock();
    EXPECT_EQ(Slurp(Par("keep.pan")), withComment);

    PanelState fresh("c:\\par\\fresh.pan");
    fresh.WriteProfileName("New");
    EXPECT_EQ(Slurp(Par("fresh.pan")),
              "Panel state\r\n\r\nProfiles:\r\n{\r\n\tName = New\r\n}\r\n");
}

TEST_F(ProfileTest, ADamagedPanelStateFileKeepsWhatWasReadBeforeTheFaultAndIsNeverWrittenOver) {
    const std::string damaged =
        "Panel state\r\nA = 1\r\nS\r\n{\r\n\tK = v\r\n";  // unclosed section
    Spit(Par("bad.pan"), damaged);
    PanelState ps("c:\\par\\bad.pan");
    DebugCapture capture;
    ps.Lock();
    const char* text = nullptr;
    ASSERT_TRUE(ps.ReadString("A", text));
    EXPECT_STREQ(text, "1");
    ps.WriteString("B", "2");
    ps.Unlock();
    EXPECT_NE(capture.Text().find("PanelState: \"c:\\par\\bad.pan\": Mismatched braces at line "),
              std::string::npos);
    EXPECT_NE(
        capture.Text().find("PanelState: \"c:\\par\\bad.pan\" has errors and is kept as it is"),
        std::string::npos);
    EXPECT_EQ(Slurp(Par("bad.pan")), damaged);

    const std::string alienText = "Corvane Data File\r\nA = 1\r\n";  // not a panel-state file
    Spit(Par("alien.pan"), alienText);
    PanelState alien("c:\\par\\alien.pan");
    alien.Lock();
    EXPECT_FALSE(alien.ReadString("A", text));
    alien.WriteString("A", "2");
    alien.Unlock();
    EXPECT_EQ(Slurp(Par("alien.pan")), alienText);

    Spit(Par("empty.pan"), "");  // nothing to keep: written
    PanelState empty("c:\\par\\empty.pan");
    empty.WriteProfileName("E");
    EXPECT_EQ(Slurp(Par("empty.pan")), "Panel state\r\n\r\nProfiles:\r\n{\r\n\tName = E\r\n}\r\n");
}

// The panel-state file is read at start-up on a fiber of 256 KiB stack.
TEST_F(ProfileTest, APanelStateFileNestedThousandsDeepIsRefusedOnAFiber) {
    std::string deep = "Panel state\r\n";
    for (int i = 0; i < 4000; ++i) deep += "S\r\n{\r\n";
    for (int i = 0; i < 4000; ++i) deep += "}\r\n";
    Spit(Par("deep.pan"), deep);
    DebugCapture capture;
    coretest::RunOnCore([] {
        PanelState ps("c:\\par\\deep.pan");
        ps.Lock();
        ps.WriteString("B", "2");
        ps.Unlock();
    });
    EXPECT_NE(capture.Text().find(
                  "PanelState: \"c:\\par\\deep.pan\": Sections nested too deep at line 202"),
              std::string::npos)
        << capture.Text();
    EXPECT_EQ(Slurp(Par("deep.pan")), deep);
}

TEST_F(ProfileTest, PanelStateNamedPlacementsAndBasePathsInTheFile) {
    PanelState ps("c:\\par\\place.pan");
    Placement p;
    p.X = 10;
    p.Y = 20;
    p.Xs = 300;
    p.Ys = 200;
    ps.WriteNamedPlacement("Corvane Image", p);
    PanelState dialog(ps);
    dialog.SetBaseSection("Dialogs");
    dialog.Lock();
    dialog.SelectSection("Scan");
    p.State.Set(psfHide, true);
    dialog.WritePlacement(p);
    dialog.SelectSection(nullptr);
    dialog.Unlock();
    EXPECT_EQ(
        Slurp(Par("place.pan")),
        "Panel state\r\n"
        "\r\nCorvane Image\r\n{\r\n\tX = 10\r\n\tY = 20\r\n\tXs = 300\r\n\tYs = 200\r\n\tState = \r\n}"
        "\r\nDialogs\r\n{\r\n\tScan\r\n\t{\r\n\t\tX = 10\r\n\t\tY = 20\r\n\t\tXs = 300\r\n\t\tYs = 200"
        "\r\n\t\tState = Hide\r\n\t}\r\n}\r\n");
    Placement back;
    EXPECT_TRUE(ps.ReadNamedPlacement("Corvane Image", back));
    EXPECT_FALSE(back.State.Any());
    EXPECT_FALSE(ps.ReadNamedPlacement("Scan", back));  // not at the root
}

TEST_F(ProfileTest, NestedLocksWriteTheFileOnceAtTheLastUnlock) {
    PanelState ps("c:\\par\\nest.pan");
    ps.Lock();
    ps.Lock();
    ps.SelectSection("S");
    ps.WriteString("K", "v");
    ps.SelectSection(nullptr);
    ps.Unlock();
    EXPECT_FALSE(fs::exists(Par("nest.pan")));
    ps.Unlock();
    EXPECT_EQ(Slurp(Par("nest.pan")), "Panel state\r\n\r\nS\r\n{\r\n\tK = v\r\n}\r\n");
}

// ---------------------------------------------------------------- restrictions

TEST_F(ProfileTest, RestrictionCheckLogsEachKeyAndStopsAtTheFirstFailure) {
    Configure(controllerG4, microscopeAFM);
    Spit(Equip("p.pan"), PanFile("P", Entry("Controller", "VARE") + Entry("Controller", "G4") +
                                          Entry("Microscope", "STM") + Entry("Sensor", "None")));
    PanelState ps("c:\\equip\\p.pan");
    DebugCapture capture;
    EXPECT_FALSE(ProfileMatchesEquipment(ps));
    EXPECT_EQ(capture.Text(), "Controller: G4: ok\nMicroscope: AFM: no\n");

    Configure(controllerVARE, microscopeSTM);
    DebugCapture again;
    EXPECT_TRUE(ProfileMatchesEquipment(ps));
    EXPECT_EQ(again.Text(),
              "Controller: VARE: ok\nMicroscope: STM: ok\nExtender: None: ok\nSensor: None: ok\n"
              "EC Pot: None: ok\n");
    Configure(controllerG1, microscopeSTM);
    EXPECT_FALSE(ProfileMatchesEquipment(ps));
}

TEST_F(ProfileTest, AnEmptyRestrictionSuitsEveryConfiguration) {
    Spit(Equip("free.pan"), PanFile("Free", ""));
    PanelState ps("c:\\equip\\free.pan");
    for (int c : {controllerG1, controllerG4, controllerTarvin}) {
        Configure(c, microscopeWren, extenderLattix, sensorKOVA, ecPotUniversal);
        EXPECT_TRUE(ProfileMatchesEquipment(ps));
    }
}

// ---------------------------------------------------------------- preparing

TEST_F(ProfileTest, PrepareCopiesTheMasterOnceAndNeverTestsDefault) {
    Configure(controllerG1, microscopeAFM);
    const std::string strict = PanFile("Strict", Entry("Controller", "G4"));
    Spit(Equip("default.pan"), strict);
    Spit(Equip("default.bag"), "bag bytes");
    Spit(Equip("afm.pan"), strict);

    DebugCapture capture;
    EXPECT_TRUE(PrepareProfile("default"));
    EXPECT_EQ(capture.Text().find("Controller:"), std::string::npos);  // not tested
    EXPECT_EQ(Slurp(Par("default.pan")), strict);
    EXPECT_EQ(Slurp(Par("default.bag")), "bag bytes");

    // The user copy is kept once it exists.
    Spit(Par("default.bag"), "user bytes");
    EXPECT_TRUE(PrepareProfile("default"));
    EXPECT_EQ(Slurp(Par("default.bag")), "user bytes");

    // Another profile is tested, and nothing is copied when it does not admit the configuration.
    EXPECT_FALSE(PrepareProfile("afm"));
    EXPECT_FALSE(fs::exists(Par("afm.pan")));
    Configure(controllerG4, microscopeAFM);
    EXPECT_TRUE(PrepareProfile("afm"));
    EXPECT_TRUE(fs::exists(Par("afm.pan")));

    // Neither master nor user copy: false.
    EXPECT_FALSE(PrepareProfile("none"));
}

TEST_F(ProfileTest, OnlyBareProfileNamesAreTaken) {
    fs::create_directories(root_ / "elsewhere");
    Spit(root_ / "elsewhere" / "evil.pan", PanFile("Evil", ""));
    Spit(Equip("ok.pan"), PanFile("Ok", ""));
    for (const char* name :
         {"..\\elsewhere\\evil", "c:\\elsewhere\\evil", "../elsewhere/evil", "..", "", "a:b"}) {
        EXPECT_FALSE(IsBareProfileName(name)) << name;
        EXPECT_FALSE(PrepareProfile(name)) << name;
    }
    EXPECT_FALSE(PrepareProfile(nullptr));
    EXPECT_TRUE(IsBareProfileName("ok"));
    EXPECT_TRUE(PrepareProfile("ok"));
    // Automation's names go the same way: the profile in force stays.
    Pequip->profile_name()->SetText("ok");
    SwitchProfile("..\\elsewhere\\evil", false);
    EXPECT_EQ(ProfileName(), "ok");
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(fs::exists(Par("evil.pan")));
    // The real-time check finds no master for such a name and asks.
    OkAnswer() = false;
    EXPECT_FALSE(CheckProfile("..\\elsewhere\\evil"));
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls().front().rfind(
                  "ask Error: Profile Not Found!|Master Profile ..\\elsewhere\\evil does", 0),
              0u);
}

// ---------------------------------------------------------------- the real-time start check

TEST_F(ProfileTest, CheckProfileFallsBackToDefaultWhenTheMasterRefuses) {
    Configure(controllerG1, microscopeAFM);
    Spit(Equip("g4.pan"), PanFile("G4 only", Entry("Controller", "G4")));
    Pequip->profile_name()->SetText("g4");

    // Without a master "default.pan": an error box and false.
    EXPECT_FALSE(CheckProfile("g4"));
    EXPECT_EQ(
        Calls(),
        (std::vector<std::string>{
            "error Invalid profile changed to default for microscope\nbut the profile default does not exist"}));
    EXPECT_EQ(ProfileName(), "g4");

    Spit(Equip("default.pan"), PanFile("Default", ""));
    Calls().clear();
    DebugCapture capture;
    EXPECT_TRUE(CheckProfile("g4"));
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(ProfileName(), "default");
    EXPECT_NE(capture.Text().find(
                  "microscope type is mtDefault type\nAttempting to set new profile_name default "
                  "value\nValue now is default\n"),
              std::string::npos);

    Configure(controllerG4, microscopeAFM);
    EXPECT_TRUE(CheckProfile("g4"));
}

TEST_F(ProfileTest, CheckProfileAsksWhenTheMasterIsMissing) {
    Spit(Par("useronly.pan"),
         PanFile("User only", ""));  // only a user copy: the check looks at masters
    const std::string ask =
        "ask Error: Profile Not Found!|Master Profile useronly does not exist\nWould you like to "
        "continue anyway?";
    EXPECT_TRUE(CheckProfile("useronly"));
    EXPECT_EQ(
        Calls(),
        (std::vector<std::string>{
            ask,
            "say Invalid Profile Selection|Please use Microscope\\Select to\nchoose a valid profile"}));
    Calls().clear();
    OkAnswer() = false;
    EXPECT_FALSE(CheckProfile("useronly"));
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           ask,
                           "say Invalid Profile Selection|1.  Check Paths\n2. Load Master "
                           "Profiles in Equip directory\n3. Contact Technical support"}));
}

// ---------------------------------------------------------------- the signal-configuration files

TEST(DadiFileList, ChosenFromTheConfiguration) {
    struct Case {
        int c, m, x, s, p;
        const char* expected;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 0, "&:\\dadi.iao &:\\con3.iao &:\\tube.iao &:\\stm.iao"},
        {1, 2, 0, 0, 0, "&:\\dadi.iao &:\\con3.iao &:\\tube.iao &:\\afm.iao"},
        // current sensor (X < 2, KOVA) adds the oxide file
        {2, 2, 1, 5, 0, "&:\\dadi.iao &:\\con3a.iao &:\\oxide.iao &:\\tube.iao &:\\afm.iao"},
        {2, 2, 2, 5, 0, "&:\\dadi.iao &:\\con3a.iao &:\\tube.iao &:\\afm.iao &:\\anain3a.iao"},
        {3, 3, 0, 11, 1,
         "&:\\dadi.iao &:\\con3a_ad.iao &:\\oxide.iao &:\\tube.iao &:\\mul.iao &:\\anain1b.iao &:\\anain1c.iao "
         "&:\\anain1d.iao &:\\ecbase.iao"},
        {4, 4, 1, 4, 2,
         "&:\\dadi.iao &:\\con4.iao &:\\tube.iao &:\\mex.iao &:\\anain1b.iao &:\\anain1c.iao &:\\msm.iao "
         "&:\\anainiv.iao &:\\ecbase.iao"},
        {6, 3, 1, 0, 3,
         "&:\\dadi.iao &:\\con4.iao &:\\tube.iao &:\\mex.iao &:\\anain1b.iao &:\\anain1c.iao "
         "&:\\anain43m.iao &:\\univpot.iao"},
        {6, 3, 2, 0, 0,
         "&:\\dadi.iao &:\\con4.iao &:\\tube.iao &:\\tnd.iao &:\\metermvl.iao &:\\anainiv.iao"},
        {2, 4, 2, 0, 0,
         "&:\\dadi.iao &:\\con3a.iao &:\\tube.iao &:\\tnd.iao &:\\anain1b.iao &:\\anain1c.iao &:\\metermvl.iao "
         "&:\\anain3a.iao"},
        {7, 4, 0, 0, 0, "&:\\dadi.iao &:\\conli.iao &:\\metsim.iao &:\\mul.iao"},
        {8, 4, 0, 8, 0, "&:\\dadi.iao &:\\con3a.iao &:\\oxide.iao &:\\metube.iao &:\\mul.iao"},
        {7, 9, 0, 0, 0,
         "&:\\dadi.iao &:\\conli.iao &:\\metro.iao &:\\mul.iao &:\\meterdim.iao &:\\anain1d.iao"},
        {7, 9, 1, 4, 0,
         "&:\\dadi.iao &:\\conli.iao &:\\metro.iao &:\\mex.iao &:\\meterdex.iao"},  // msm needs C 2/4/5
        {7, 9, 2, 0, 0, "&:\\dadi.iao &:\\conli.iao &:\\metro.iao &:\\tnd.iao &:\\meterdvl.iao"},
        {8, 12, 1, 0, 0, "&:\\dadi.iao &:\\con3a.iao &:\\metube.iao &:\\mex.iao &:\\meterdex.iao"},
        {8, 12, 2, 0, 0, "&:\\dadi.iao &:\\con3a.iao &:\\metube.iao &:\\tnd.iao &:\\meterdvl.iao"},
        {5, 9, 1, 10, 0,
         "&:\\dadi.iao &:\\con4.iao &:\\tube.iao &:\\mex.iao &:\\meterdex.iao &:\\msm.iao &:\\anainiv.iao"},
        {2, 0, 0, 0, 0,
         "&:\\dadi.iao &:\\con3a.iao &:\\tube.iao &:\\mul.iao &:\\meterdim.iao &:\\anain1d.iao"},
        {9, 19, 2, 0, 0, "&:\\dadi.iao &:\\contrv.iao &:\\tube.iao &:\\tnd.iao &:\\meterdvl.iao"},
        {10, 1, 0, 0, 0, "&:\\dadi.iao &:\\connsom.iao &:\\tube.iao &:\\stm.iao"},
        {11, 1, 0, 0, 0, "&:\\dadi.iao &:\\con3a.iao &:\\oxide.iao &:\\tube.iao &:\\stm.iao"},
        {12, 1, 0, 0, 0, "&:\\dadi.iao &:\\tube.iao &:\\stm.iao"},
    };
    for (const Case& k : cases) {
        DadiSelection s;
        s.controller = k.c;
        s.microscope = k.m;
        s.extender = k.x;
        s.sensor = k.s;
        s.ecPot = k.p;
        EXPECT_EQ(BuildDadiFileList(s), k.expected)
            << k.c << " " << k.m << " " << k.x << " " << k.s << " " << k.p;
    }
}

TEST(DadiFileList, OverridesReplaceTheirPartsWhenTheyHoldVisibleText) {
    DadiSelection s;
    s.controller = 6;
    s.microscope = 3;
    s.extender = 1;
    s.microscopeDadi = "   \t ";  // blanks only: ignored
    s.customDadi = "c:\\my.iao";
    EXPECT_EQ(BuildDadiFileList(s),
              "&:\\dadi.iao &:\\con4.iao &:\\tube.iao &:\\mex.iao &:\\anain1b.iao "
              "&:\\anain1c.iao &:\\anain43m.iao c:\\my.iao");
    s.controllerDadi = "a.iao";
    s.microscopeDadi = "b.iao";
    s.inputDadi = "c.iao";
    s.ecPot = 3;
    EXPECT_EQ(BuildDadiFileList(s), "&:\\dadi.iao a.iao b.iao c.iao &:\\univpot.iao c:\\my.iao");
}

TEST(DadiFileList, ControllerClassAdjustsTheController) {
    struct Case {
        int c, cls, expected;
    };
    const Case cases[] = {{4, 1, 1}, {4, 2, 0}, {0, 3, 2}, {3, 3, 3}, {6, 3, 2}, {7, 3, 7},
                          {0, 4, 2}, {6, 4, 6}, {2, 4, 2}, {7, 4, 2}, {5, 0, 5}, {5, 9, 5}};
    for (const Case& k : cases)
        EXPECT_EQ(AdjustControllerForClass(k.c, k.cls), k.expected) << k.c << "/" << k.cls;
}

// ---------------------------------------------------------------- activating and switching

TEST_F(ProfileTest, ActivateChoosesFilesAndReadsTheName) {
    Configure(controllerG4Emulation, microscopeSECPM, extenderBasic);
    Spit(Equip("mine.pan"), PanFile("My profile", ""));
    Pequip->profile_name()->SetText("mine");
    DebugCapture capture;
    ActivateProfile();
    const std::string list =
        "&:\\dadi.iao &:\\con4.iao &:\\tube.iao &:\\mex.iao &:\\anain1b.iao &:\\anain1c.iao "
        "&:\\anain43m.iao";
    EXPECT_NE(capture.Text().find("Dadi files loaded: " + list + "\n"), std::string::npos);
    ASSERT_NE(ActiveProfileName(), nullptr);
    EXPECT_STREQ(ActiveProfileName(), "My profile");
    ASSERT_NE(ActiveProfileDadiFiles(), nullptr);
    EXPECT_EQ(ActiveProfileDadiFiles(), list);
    EXPECT_EQ(fs::path(ActiveBagFile()), Par("mine.bag"));
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"status My profile", "dadi " + list, "operating mode 0"}));
    EXPECT_TRUE(fs::exists(Par("mine.pan")));

    // Active: a second call does nothing.
    Calls().clear();
    ActivateProfile();
    EXPECT_TRUE(Calls().empty());
    ReleaseProfile();
    EXPECT_EQ(ActiveProfileName(), nullptr);
    EXPECT_EQ(ActiveBagFile(), nullptr);
    EXPECT_EQ(ActiveProfilePanelState(), nullptr);
}

TEST_F(ProfileTest, ActivateFallsBackToDefaultAndSavesTheEquipment) {
    Configure(controllerG1, microscopeAFM);
    Spit(Equip("g4.pan"), PanFile("G4 only", Entry("Controller", "G4")));
    Spit(Equip("default.pan"), PanFile("Default", ""));
    Pequip->profile_name()->SetText("g4");
    ActivateProfile();
    EXPECT_EQ(ProfileName(), "default");
    EXPECT_STREQ(ActiveProfileName(), "Default");
    const std::string saved = Slurp(Equip("test.eqp"));
    EXPECT_NE(saved.find("default"), std::string::npos);
}

TEST_F(ProfileTest, ControllerClassAdjustsOnlyWithEquipCheck) {
    Spit(Equip("default.pan"), PanFile("Default", ""));
    Configure(controllerG1, microscopeSTM);
    DetectedClass() = 4;
    Psystem->equip_check()->set_value(system_plist::kNo);
    ActivateProfile();
    EXPECT_EQ(Pequip->GetController(), controllerG1);
    ReleaseProfile();
    Psystem->equip_check()->set_value(system_plist::kYes);
    ActivateProfile();
    EXPECT_EQ(Pequip->GetController(), controllerVARE);
    EXPECT_EQ(ActiveProfileDadiFiles(),
              std::string("&:\\dadi.iao &:\\con3a.iao &:\\tube.iao &:\\stm.iao"));
}

TEST_F(ProfileTest, SwitchSavesReleasesActivatesAndShowsTheMeterScreen) {
    Spit(Equip("default.pan"), PanFile("Default", ""));
    Spit(Equip("other.pan"), PanFile("Other", ""));
    Configure(controllerG4, microscopeSeriesOrrin, extenderNone, sensorMSM);
    ActivateProfile();
    ASSERT_STREQ(ActiveProfileName(), "Default");
    Calls().clear();

    SwitchProfile("other", false);
    EXPECT_STREQ(ActiveProfileName(), "Other");
    EXPECT_EQ(ProfileName(), "other");
    EXPECT_EQ(fs::path(ActiveBagFile()), Par("other.bag"));
    const std::vector<std::string> expected = {"busy",
                                               "close screens",
                                               "status Other",
                                               "dadi " + std::string(ActiveProfileDadiFiles()),
                                               "operating mode 0",
                                               "read settings",
                                               "rebuild screens",
                                               "unbusy",
                                               "msm off",
                                               "meter"};
    EXPECT_EQ(Calls(), expected);

    SwitchProfile(nullptr, false);  // nothing
    EXPECT_STREQ(ActiveProfileName(), "Other");
}

TEST_F(ProfileTest, SwitchWithDiscardCopiesTheMasterAgain) {
    Spit(Equip("default.pan"), PanFile("Default", ""));
    Spit(Equip("other.pan"), PanFile("Other", ""));
    ActivateProfile();
    SwitchProfile("other", false);
    ReleaseProfile();
    // The operator changed the user copy.
    Spit(Par("other.pan"), PanFile("Changed", ""));
    SwitchProfile("other", false);
    EXPECT_STREQ(ActiveProfileName(), "Changed");
    SwitchProfile("other", true);
    EXPECT_STREQ(ActiveProfileName(), "Other");
}

TEST_F(ProfileTest, SwitchToAnUnpreparableProfileEndsWithDefault) {
    Spit(Equip("default.pan"), PanFile("Default", ""));
    SwitchProfile("missing", false);
    EXPECT_EQ(ProfileName(), "default");
    EXPECT_STREQ(ActiveProfileName(), "Default");
}

// Two lists stand in for the real-time lists of the bag file.
std::vector<parmlist*>& BagListsForTest() {
    static std::vector<parmlist*> lists;
    return lists;
}

TEST_F(ProfileTest, BagListsAreSavedAndLoadedInOrder) {
    Spit(Equip("default.pan"), PanFile("Default", ""));
    equip_plist first;
    first.Init();
    equip_plist second;
    second.Init();
    BagListsForTest() = {&first, &second};
    ProfileServiceHooks hooks = RecordingHooks();
    hooks.profileLists = [](std::vector<parmlist*>& lists) { lists = BagListsForTest(); };
    SetProfileServiceHooks(hooks);

    SaveProfileLists();  // no active profile: nothing
    EXPECT_FALSE(fs::exists(Par("default.bag")));
    ActivateProfile();
    first.profile_name()->SetText("one");
    second.profile_name()->SetText("two");
    SaveProfileLists();
    EXPECT_EQ(Slurp(Par("default.bag")), first.TextForm() + second.TextForm());

    first.profile_name()->SetText("x");
    second.profile_name()->SetText("y");
    LoadProfileLists();
    EXPECT_STREQ(first.profile_name()->GetText(), "one");
    EXPECT_STREQ(second.profile_name()->GetText(), "two");

    // A bag file that cannot be read is kept aside, so the next save cannot write over it.
    const std::string damaged = "\\*Equipment lisp\r\n\\Profile name: one\r\n";
    Spit(Par("default.bag"), damaged);
    Calls().clear();
    LoadProfileLists();
    EXPECT_EQ(Slurp(Par("default.bag.bad")), damaged);
    EXPECT_FALSE(fs::exists(Par("default.bag")));
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_NE(Calls()[0].find("say Warning|"), std::string::npos);
    EXPECT_NE(Calls()[0].find("default.bag could not be read; it is kept as "), std::string::npos)
        << Calls()[0];
    SaveProfileLists();
    EXPECT_EQ(Slurp(Par("default.bag.bad")), damaged);
    BagListsForTest().clear();
}

TEST_F(ProfileTest, ResetDefaultProfilePointsThePanelStateAtTheUserDefault) {
    Spit(Equip("default.pan"), PanFile("Default", ""));
    const std::string before = panelState.FilePath();
    ResetDefaultProfile();
    EXPECT_TRUE(fs::exists(Par("default.pan")));
    EXPECT_EQ(panelState.FilePath(), "c:\\par\\default.pan");
    panelState.WriteProfileName("Written");
    EXPECT_NE(Slurp(Par("default.pan")).find("Name = Written"), std::string::npos);
    panelState.SetPath(before);
}

}  // namespace
