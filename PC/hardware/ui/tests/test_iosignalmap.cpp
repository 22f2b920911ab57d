// The IO signal map: its texts, the rows it builds from the signal configuration (the built-in
// AFM configuration on the virtual instrument's fourth-generation controller, and a small
// authored one for the multiplexed and switched inputs), the channels read from the capture
// set, and the window driven headless in a test real-time context. One offscreen screenshot is
// kept for review (golden/io_signal_map.png; regenerate with QUILL_UPDATE_GOLDEN=1).
#include "PC/hardware/ui/iosignalmap.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "PC/datafiles/captureset.h"
#include "PC/params/listset.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/tests/dadifixture.h"
#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/params/parm.h"
#include "PC/params/profiles.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/realtime/datacontext.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "PC/toolkit/tests/toolkittestkit.h"
#include "System/servicetrace.h"
#include "sim/controller/siminstrument.h"

namespace {

// ---- Building blocks ----------------------------------------------------------------------------

// The real-time context a test runs in while it lives.
class TestRealtime : public DataContext {
public:
    TestRealtime() : DataContext(RTCON) {}
};

// A selection bound to a list of the configuration, as the real-time lists bind theirs: it
// selects the member whose serial number it holds.
class Selector : public parm, public DadiSelector {
public:
    Selector() : parm(nullptr) {}
    void RefreshPlace(int) override {}
    int SelectedSerial() override { return serial; }
    const char* SelectorLabel() override { return "test"; }
    int SelectorKey() override { return 0; }
    std::vector<DadiElt*> SelectorChoices() override { return {}; }
    int serial = 0;
};

// The original (not a clone) of the element with that description name.
DadiElt* Find(const char* name) {
    for (DadiElt* e : dadi_mgr.serialTable)
        if (e != nullptr && e->Origin() == e && e->Name() != nullptr &&
            std::strcmp(e->Name(), name) == 0)
            return e;
    return nullptr;
}

IOSignalChannel Main(int soft) { return {true, soft, false}; }
IOSignalChannel Inter(int soft) { return {true, soft, true}; }
const IOSignalChannel kAbsent{};

std::string Describe(const std::vector<IOSignalRow>& rows) {
    std::string text;
    for (const IOSignalRow& r : rows)
        text += "[" + r.name + "|" + r.scan + "|" + r.input + "|" + r.connector + "|" + r.channel +
                "|" + r.feedback + "]\n";
    return text;
}

// The virtual instrument's controller, the built-in AFM configuration for the fourth-generation
// controller loaded, and its technique and interleave lists bound to selections.
class AfmConfiguration {
public:
    AfmConfiguration() {
        DspLoSetDriver(inst_.Controller());
        ok_ = DspLoOpen();
        DspLoMapDualPort(nullptr);
        DadiSelection s;
        s.controller = 4;
        s.microscope = 2;
        SetActiveDadiFiles(BuildDadiFileList(s).c_str());
        DadiLoad();
        ok_ = ok_ && dadi_mgr.IsLoaded();
        if (!ok_) return;
        DadiGetElt(softMicroscopeList)->BindParm(&technique_);
        DadiGetElt(softInterleaveList)->BindParm(&interleave_);
        Choose("modeTapping", "modeInterleave");
    }
    ~AfmConfiguration() {
        dadi_mgr.Reset();
        SetActiveDadiFiles(nullptr);
        if (DspLoIsOpen()) DspLoClose();
        DspLoSetDriver(nullptr);
    }
    bool Ok() const { return ok_; }
    // The technique and interleave modes chosen in their lists, the modes updated.
    void Choose(const char* technique, const char* interleave) {
        technique_.serial = Find(technique)->SerialNo();
        interleave_.serial = Find(interleave)->SerialNo();
        DadiForceUpdateModes();
    }

private:
    sim::SimInstrument inst_;
    Selector technique_;
    Selector interleave_;
    bool ok_ = false;
};

// ---- Texts --------------------------------------------------------------------------------------

TEST(IOSignalMapTexts, InputAndConnectorOfEachRegister) {
    struct Case {
        int reg;
        int in1Mux;
        bool switched;
        const char* input;
        const char* connector;
    };
    const Case cases[] = {
        {256, -1, false, "ADC 0", "In 0"},  {257, -1, false, "ADC 1", "Aux A"},
        {257, 0, false, "ADC 1a", "Aux A"}, {257, 1, false, "ADC 1b", "Aux B"},
        {257, 2, false, "ADC 1c", "Aux C"}, {257, 3, false, "ADC 1d", "Aux D"},
        {257, 4, false, "ADC 1", "Aux A"},  {258, -1, false, "-----", "-----"},
        {259, -1, false, "ADC 2", "-----"}, {259, -1, true, "ADC 2", "Aux B"},
        {260, -1, true, "ADC 5", "-----"},  {261, -1, false, "ADC 3", "-----"},
        {261, -1, true, "ADC 3", "Aux C"},  {262, -1, true, "-----", "-----"},
        {263, -1, false, "ADC 4", "-----"}, {263, -1, true, "ADC 4", "Aux D"},
        {520, -1, false, "InDig", "-----"}, {256, 2, true, "ADC 0", "In 0"},
        {0, -1, false, "-----", "-----"},   {1027, -1, true, "-----", "-----"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reg) + " mux " + std::to_string(c.in1Mux) +
                     (c.switched ? " switched" : ""));
        EXPECT_STREQ(IOSignalInputText(c.reg, c.in1Mux), c.input);
        EXPECT_STREQ(IOSignalConnectorText(c.reg, c.in1Mux, c.switched), c.connector);
    }
    EXPECT_EQ(IOSignalSwitchedSoft(259), softVDAC1Switched);
    EXPECT_EQ(IOSignalSwitchedSoft(261), softVDAC2Switched);
    EXPECT_EQ(IOSignalSwitchedSoft(263), softVDAC3Switched);
    EXPECT_EQ(IOSignalSwitchedSoft(257), 0);
}

TEST(IOSignalMapTexts, HeaderNamesTheBreakoutColumnOnlyForTheFourthGeneration) {
    EXPECT_STREQ(IOSignalMapHeader(true),
                 "Input Signal                            Main/Inter        Input               "
                 "SBM*        Chan      FB ");
    EXPECT_STREQ(IOSignalMapHeader(false),
                 "Input Signal                            Main/Inter        Input          Chan "
                 "     FB ");
}

// ---- Rows from the built-in AFM configuration ---------------------------------------------------

class IOSignalMapRowsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(afm_.Ok()) << dadi_mgr.ErrorText(); }
    AfmConfiguration afm_;
};

TEST_F(IOSignalMapRowsTest, ChannelsAndFeedbackInputsOfTheAfm) {
    struct Case {
        const char* what;
        const char* technique;
        const char* interleave;
        std::array<IOSignalChannel, 3> channels;
        bool gen4;
        std::vector<IOSignalRow> rows;
    };
    const IOSignalRow heightMain{"Height", "Main", "ADC 0", "In 0", "1", " "};
    const IOSignalRow amplitudeFbMain{"Amplitude", "Main ", "ADC 5", "-----", " ", "X"};
    const IOSignalRow amplitudeFbInter{"Amplitude", "Inter", "ADC 5", "-----", " ", "X"};
    const Case cases[] = {
        {"height main, amplitude interleave, off: the interleaved channel is the loop's input",
         "modeTapping",
         "modeInterleave",
         {Main(softHeight), Inter(softAmplitude), Main(softImageOff)},
         true,
         {heightMain, {"Amplitude", "Inter", "ADC 5", "-----", "2", "X"}, amplitudeFbMain}},
        {"the same without the breakout module",
         "modeTapping",
         "modeInterleave",
         {Main(softHeight), Inter(softAmplitude), Main(softImageOff)},
         false,
         {{"Height", "Main", "ADC 0", "", "1", " "},
          {"Amplitude", "Inter", "ADC 5", "", "2", "X"},
          {"Amplitude", "Main ", "ADC 5", "", " ", "X"}}},
        {"no channel shows the loop's input: a feedback row for each group",
         "modeTapping",
         "modeInterleave",
         {Main(softHeight), Inter(softImageOff), kAbsent},
         true,
         {heightMain, amplitudeFbMain, amplitudeFbInter}},
        {"interleave off: no feedback row for the interleaved group",
         "modeTapping",
         "modeInterleaveOff",
         {Main(softHeight), Inter(softImageOff), kAbsent},
         true,
         {heightMain, amplitudeFbMain}},
        {"lift: no feedback row for the interleaved group",
         "modeTapping",
         "modeLift",
         {Main(softHeight), kAbsent, kAbsent},
         true,
         {heightMain, amplitudeFbMain}},
        {"the input on both passes: two X rows and no feedback row",
         "modeTapping",
         "modeInterleave",
         {Main(softAmplitude), Inter(softAmplitude), kAbsent},
         true,
         {{"Amplitude", "Main", "ADC 5", "-----", "1", "X"},
          {"Amplitude", "Inter", "ADC 5", "-----", "2", "X"}}},
        {"contact: the deflection loop on the multiplexed input",
         "modeContact",
         "modeInterleave",
         {Main(softDeflection), Main(softHeight), Main(softPhase)},
         true,
         {{"Deflection", "Main", "ADC 1", "Aux A", "1", "X"},
          {"Height", "Main", "ADC 0", "In 0", "2", " "},
          {"Phase", "Main", "ADC 3", "-----", "3", " "},
          {"Deflection", "Inter", "ADC 1", "Aux A", " ", "X"}}},
        {"absent lists, off channels and signals the head does not have give no row",
         "modeTapping",
         "modeInterleaveOff",
         {Main(softImageOff), Main(softCurrent), kAbsent},
         true,
         {amplitudeFbMain}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        afm_.Choose(c.technique, c.interleave);
        IOSignalMapInput input;
        input.channels = c.channels;
        input.controllerGen4 = c.gen4;
        EXPECT_EQ(Describe(IOSignalMapRows(input)), Describe(c.rows));
    }
}

TEST(IOSignalMapRowsUnloaded, NoConfigurationGivesNoRows) {
    dadi_mgr.Reset();
    IOSignalMapInput input;
    input.channels = {Main(softHeight), Inter(softAmplitude), kAbsent};
    EXPECT_TRUE(IOSignalMapRows(input).empty());
}

// ---- Rows from an authored configuration --------------------------------------------------------

std::string Desc(const std::string& kind, const std::string& name, const std::string& items) {
    return kind + " = " + name + "\r\n{\r\n" + items + "}\r\n";
}
std::string UserInput(const char* name, const char* userName, const char* soft, const char* reg,
                      const char* extra = "") {
    return Desc("Input", name,
                std::string("Soft = ") + soft + "\r\nUserName = " + userName +
                    "\r\nClass = User\r\nDSPreg = " + reg + " 16s\r\n" + extra);
}

// Inputs on the multiplexed converter, on the switched ones and on the digital input; the
// switch to the first breakout connector selected, the one to the second present but not.
const std::string kAuthored =
    std::string("CorvaneConfiguration = io.iao\r\n{\r\n}\r\n") +
    UserInput("inAux", "Aux in", "Deflection", "I 0x01", "In1Mux = 2\r\n") +
    UserInput("inOne", "Vdac one", "Phase", "I 0x03") +
    UserInput("inTwo", "Vdac two", "Lateral", "I 0x05") +
    UserInput("inThree", "Vdac three", "LaserSum", "I 0x07") +
    UserInput("inDigital", "Digital", "Current", "O 0x08") +
    UserInput("inFifth", "Fifth", "Amplitude", "I 0x04") +
    Desc("Mode", "swOne", "Soft = VDAC1Switched\r\nFlag = AutoSelect\r\n") +
    Desc("Mode", "swTwo", "Soft = VDAC2Switched\r\n");

class IOSignalMapAuthoredTest : public ::testing::Test {
protected:
    void SetUp() override { sim_ = daditest::OpenSimController(); }
    void TearDown() override {
        dadi_mgr.Reset();
        SetActiveDadiFiles(nullptr);
        if (DspLoIsOpen()) DspLoClose();
        DspLoSetDriver(nullptr);
    }
    // The authored inputs with a feedback loop on that input.
    std::string Load(const char* loopInput) {
        return daditest::Load(
            {{"base.iao", daditest::kBase},
             {"io.iao",
              kAuthored +
                  Desc("SPMFeedback", "fbLoop", std::string("Input = ") + loopInput + "\r\n") +
                  Desc("Mode", "modeLoop", "Flag = AutoSelect\r\nSelect = fbLoop\r\n")}});
    }
    std::shared_ptr<sim::SimController> sim_;
};

TEST_F(IOSignalMapAuthoredTest, MultiplexedSwitchedAndDigitalInputs) {
    struct Case {
        int soft;
        IOSignalRow row;
    };
    const Case cases[] = {
        {softDeflection, {"Aux in", "Main", "ADC 1c", "Aux C", "1", " "}},
        {softPhase, {"Vdac one", "Main", "ADC 2", "Aux B", "1", "X"}},
        {softLateral, {"Vdac two", "Main", "ADC 3", "-----", "1", " "}},
        {softLaserSum, {"Vdac three", "Main", "ADC 4", "-----", "1", " "}},
        {softCurrent, {"Digital", "Main", "InDig", "-----", "1", " "}},
        {softAmplitude, {"Fifth", "Main", "ADC 5", "-----", "1", " "}},
    };
    ASSERT_NE(sim_, nullptr);
    ASSERT_EQ(Load("inOne"), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(DadiKeywordName(c.soft));
        IOSignalMapInput input;
        input.channels = {Main(c.soft), kAbsent, kAbsent};
        input.controllerGen4 = true;
        std::vector<IOSignalRow> expected = {c.row};
        // Where the channel is not the loop's input, each group gets a feedback row for it.
        if (c.row.feedback != "X")
            expected.push_back({"Vdac one", "Main ", "ADC 2", "Aux B", " ", "X"});
        expected.push_back({"Vdac one", "Inter", "ADC 2", "Aux B", " ", "X"});
        EXPECT_EQ(Describe(IOSignalMapRows(input)), Describe(expected));
    }
}

TEST_F(IOSignalMapAuthoredTest, ALoopOnAnInputOutsideTheConvertersGetsNoFeedbackRow) {
    ASSERT_NE(sim_, nullptr);
    ASSERT_EQ(Load("inDigital"), "");
    IOSignalMapInput input;
    input.channels = {Main(softDeflection), kAbsent, kAbsent};
    input.controllerGen4 = false;
    EXPECT_EQ(Describe(IOSignalMapRows(input)),
              Describe({{"Aux in", "Main", "ADC 1c", "", "1", " "}}));
    // Shown on a channel it is still marked as the loop's input.
    input.channels = {Main(softCurrent), kAbsent, kAbsent};
    EXPECT_EQ(Describe(IOSignalMapRows(input)),
              Describe({{"Digital", "Main", "InDig", "", "1", "X"}}));
}

// ---- The channels of the capture set ------------------------------------------------------------

// A data list with a channel selection (soft id) and, when given, a "Scan line".
std::unique_ptr<parmlist> DataList(int soft, int scanLine) {
    auto list = std::make_unique<parmlist>();
    list->SetKind(35);  // a data list of the capture set
    auto* type = new parm_select(list.get());
    type->SetIndexRaw(soft);
    list->pi_insert(0x100010cd, type, false);
    if (scanLine >= 0) {
        auto* line = new parm_select(list.get());
        line->SetIndexRaw(scanLine);
        list->pi_insert(0x2012, line, false);
    }
    return list;
}

TEST(IOSignalMapInputs, ChannelsComeFromTheCaptureSetsDataLists) {
    ResetServiceNotes();
    tkt::DebugLog log;
    dadi_scan_plist realtime;
    realtime.InitParms();
    realtime.parameter_select()->SetIndexRaw(parmSelectInterleave);
    parmlist noSelection;
    noSelection.SetKind(35);
    auto first = DataList(softHeight, 0);
    auto second = DataList(softAmplitude, -1);
    ListSet set;
    set.Place(&realtime);
    set.Place(first.get());
    set.Place(second.get());
    set.Place(&noSelection);
    SetCaptureSet(&set);

    equip_plist equipment;
    equipment.InitParms();
    equip_plist* before = Pequip;
    Pequip = &equipment;
    struct Case {
        int controller;
        bool gen4;
    };
    for (const Case c : {Case{4, true}, Case{5, true}, Case{3, false}, Case{2, false}}) {
        equipment.controller()->set_value(c.controller);
        const IOSignalMapInput input = CurrentIOSignalMapInput();
        EXPECT_EQ(input.controllerGen4, c.gen4) << "controller " << c.controller;
        EXPECT_TRUE(input.channels[0].present);
        EXPECT_EQ(input.channels[0].soft, softHeight);
        EXPECT_FALSE(input.channels[0].interleave);
        // No "Scan line" of its own: the real-time list's "Parameter select" decides.
        EXPECT_TRUE(input.channels[1].present);
        EXPECT_EQ(input.channels[1].soft, softAmplitude);
        EXPECT_TRUE(input.channels[1].interleave);
        EXPECT_FALSE(input.channels[2].present);
    }
    // The list without a channel selection is said once.
    int notes = 0;
    for (const std::string& line : log.Texts())
        notes += line.find("IO Signal Map: data list 3 has no \"Image Data\"") != std::string::npos;
    EXPECT_EQ(notes, 1);

    Pequip = nullptr;
    SetCaptureSet(nullptr);
    const IOSignalMapInput none = CurrentIOSignalMapInput();
    EXPECT_FALSE(none.controllerGen4);
    for (const IOSignalChannel& c : none.channels) EXPECT_FALSE(c.present);
    Pequip = before;
}

// ---- The window ---------------------------------------------------------------------------------

class IOSignalMapWindowTest : public tkt::DialogTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(afm_.Ok());
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            asked.push_back(r.title + ": " + r.text);
            return true;
        });
    }
    void TearDown() override { SetMessageBoxAnswerHook({}); }

    // The observable set-up: height on the main pass, amplitude on the interleaved one, the
    // third channel off.
    IOSignalMapSource Source() {
        return [this] {
            IOSignalMapInput input;
            input.channels = channels;
            input.controllerGen4 = gen4;
            return input;
        };
    }
    // Each line of the table: a label's text, or a row's field texts joined by "|".
    static std::vector<std::string> Lines(IOSignalMapWindow* w) {
        std::vector<std::string> out;
        for (UI_OBJECT* o = w->Table()->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
            if (auto* label = dynamic_cast<Label*>(o)) {
                out.push_back(label->Text() ? label->Text() : "");
                continue;
            }
            auto* row = dynamic_cast<UI_WINDOW*>(o);
            if (!row) continue;
            std::string line;
            for (UI_OBJECT* f = row->First(); f; f = static_cast<UI_OBJECT*>(f->Next())) {
                auto* field = dynamic_cast<EditField*>(f);
                if (!field) continue;
                if (!line.empty()) line += "|";
                line += static_cast<const char*>(field->Information(I_GET_TEXT, nullptr, 0));
                EXPECT_TRUE(field->woFlags & OF_READ_ONLY);
            }
            out.push_back(line);
        }
        return out;
    }

    AfmConfiguration afm_;
    std::array<IOSignalChannel, 3> channels = {Main(softHeight), Inter(softAmplitude),
                                               Main(softImageOff)};
    bool gen4 = true;
    std::vector<std::string> asked;
};

TEST_F(IOSignalMapWindowTest, OutsideRealTimeTheMapIsRefused) {
    Run([&] {
        ShowIOSignalMap(Source());
        ShowIOSignalMap();
        Pump();
        EXPECT_EQ(CurrentIOSignalMap(), nullptr);
        EXPECT_EQ(Front<IOSignalMapWindow>(), nullptr);
        EXPECT_EQ(asked, (std::vector<std::string>(
                             2, "Input/Output Signal Map: You must be in Realtime context")));
    });
}

TEST_F(IOSignalMapWindowTest, OneWindowShowsTheRowsAndQuitClosesIt) {
    TestRealtime realtime;
    Run([&] {
        ShowIOSignalMap(Source());
        IOSignalMapWindow* w = AwaitFront<IOSignalMapWindow>();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(CurrentIOSignalMap(), w);
        EXPECT_STREQ(w->GetTitle(), "IO Signal Map");
        // Asked again, the open window is all there is.
        const int up = WindowsUp();
        ShowIOSignalMap(Source());
        ShowIOSignalMap();
        Pump();
        EXPECT_EQ(CurrentIOSignalMap(), w);
        EXPECT_EQ(WindowsUp(), up);
        EXPECT_EQ(Lines(w), (std::vector<std::string>{
                                IOSignalMapHeader(true),
                                "Height|Main|ADC 0|In 0|1| ",
                                "Amplitude|Inter|ADC 5|-----|2|X",
                                "Amplitude|Main |ADC 5|-----| |X",
                                kIOSignalMapFootnote,
                                " ",
                            }));
        EXPECT_EQ(ButtonTexts(w->ButtonRow()), (std::vector<std::string>{"Quit"}));
        EXPECT_TRUE(asked.empty());

        Click(Children<PushButton>(w->ButtonRow()).front());
        EXPECT_TRUE(PumpUntil([] { return CurrentIOSignalMap() == nullptr; }));
        EXPECT_EQ(Front<IOSignalMapWindow>(), nullptr);
    });
}

// As the menus open it: the channels from the capture set, the controller from the equipment.
TEST_F(IOSignalMapWindowTest, ByDefaultTheMapShowsTheCaptureSetsChannels) {
    TestRealtime realtime;
    auto height = DataList(softHeight, 0);
    auto amplitude = DataList(softAmplitude, 1);
    auto off = DataList(softImageOff, 0);
    ListSet set;
    set.Place(height.get());
    set.Place(amplitude.get());
    set.Place(off.get());
    SetCaptureSet(&set);
    equip_plist equipment;
    equipment.InitParms();
    equipment.controller()->set_value(5);
    equip_plist* before = Pequip;
    Pequip = &equipment;
    Run([&] {
        ShowIOSignalMap();
        IOSignalMapWindow* w = AwaitFront<IOSignalMapWindow>();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Lines(w), (std::vector<std::string>{
                                IOSignalMapHeader(true),
                                "Height|Main|ADC 0|In 0|1| ",
                                "Amplitude|Inter|ADC 5|-----|2|X",
                                "Amplitude|Main |ADC 5|-----| |X",
                                kIOSignalMapFootnote,
                                " ",
                            }));
        // The operator chose other channels; whoever changed them refreshes the map.
        static_cast<parm_select*>(height->search(0x100010cd, true))->SetIndexRaw(softPhase);
        IOSignalMapRefresh();
        EXPECT_EQ(Lines(w)[1], "Phase|Main|ADC 3|-----|1| ");
        Click(Children<PushButton>(w->ButtonRow()).front());
        EXPECT_TRUE(PumpUntil([] { return CurrentIOSignalMap() == nullptr; }));
    });
    Pequip = before;
    SetCaptureSet(nullptr);
}

TEST_F(IOSignalMapWindowTest, RefreshRebuildsFromTheChannelsOfNow) {
    TestRealtime realtime;
    Run([&] {
        // Without a window a refresh does nothing.
        IOSignalMapRefresh();
        EXPECT_EQ(CurrentIOSignalMap(), nullptr);

        gen4 = false;
        ShowIOSignalMap(Source());
        IOSignalMapWindow* w = AwaitFront<IOSignalMapWindow>();
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->ShowsConnectors());
        EXPECT_EQ(Lines(w), (std::vector<std::string>{
                                IOSignalMapHeader(false),
                                "Height|Main|ADC 0|1| ",
                                "Amplitude|Inter|ADC 5|2|X",
                                "Amplitude|Main |ADC 5| |X",
                            }));

        channels = {Main(softAmplitude), kAbsent, kAbsent};
        afm_.Choose("modeTapping", "modeInterleaveOff");
        gen4 = true;
        IOSignalMapRefresh();
        Pump();
        EXPECT_EQ(CurrentIOSignalMap(), w);
        EXPECT_EQ(Lines(w), (std::vector<std::string>{
                                IOSignalMapHeader(true),
                                "Amplitude|Main|ADC 5|-----|1|X",
                                kIOSignalMapFootnote,
                                " ",
                            }));
        EXPECT_EQ(Children<UI_WINDOW>(w).size(), 2u);
        EXPECT_EQ(ButtonTexts(w->ButtonRow()), (std::vector<std::string>{"Quit"}));
        Click(Children<PushButton>(w->ButtonRow()).front());
        EXPECT_TRUE(PumpUntil([] { return CurrentIOSignalMap() == nullptr; }));
    });
}

// ---- Screenshot ---------------------------------------------------------------------------------

TEST(IOSignalMapScreen, TheWindowMatchesItsGolden) {
    AfmConfiguration afm;
    ASSERT_TRUE(afm.Ok());
    TestRealtime realtime;
    tkt::ScreenToolkit kit(640, 480);
    ASSERT_TRUE(kit.Ready());
    ShowIOSignalMap([] {
        IOSignalMapInput input;
        input.channels = {Main(softHeight), Inter(softAmplitude), Main(softImageOff)};
        input.controllerGen4 = true;
        return input;
    });
    IOSignalMapWindow* w = CurrentIOSignalMap();
    ASSERT_NE(w, nullptr);
    kit.Redisplay();
    const QImage image = kit.Image();
    // Taken down, the window is deleted and forgotten.
    kit.gui->TakeDown(w);
    EXPECT_EQ(CurrentIOSignalMap(), nullptr);
    EXPECT_TRUE(tkt::MatchesScreenGolden(image, IOSIGNALMAP_GOLDEN_DIR, IOSIGNALMAP_OUTPUT_DIR,
                                         "io_signal_map"));
}

}  // namespace
