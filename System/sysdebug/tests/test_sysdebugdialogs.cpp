// The developer menu and its dialogs driven as an operator drives them: the global keys and the
// clicks and keys posted to the headless gui on the core thread, the boxes answered by script,
// and what reached the virtual controller read from its command transcript. One offscreen
// screenshot of each dialog is kept for review (golden/*.png; regenerate with
// QUILL_UPDATE_GOLDEN=1).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PC/graphics/dialogs/fileselect.h"
#include "PC/graphics/dialogs/texteditor.h"
#include "PC/hardware/dsp.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/dspregs.h"
#include "PC/hardware/ui/dstbox.h"
#include "PC/params/controls/parmcontrol.h"
#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/plists/scanner.h"
#include "PC/params/scanstate.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "PC/toolkit/tests/toolkittestkit.h"
#include "System/debserver.h"
#include "System/perfprofile.h"
#include "System/servicetrace.h"
#include "System/sysdebug/bugreport.h"
#include "System/sysdebug/counters.h"
#include "System/sysdebug/debugwindow.h"
#include "System/sysdebug/devreports.h"
#include "System/sysdebug/hidden.h"
#include "System/sysdebug/maildialog.h"
#include "System/sysdebug/registers.h"
#include "System/sysdebug/special.h"
#include "System/sysdebug/sysdebug.h"
#include "System/tests/instrumentroot.h"
#include "System/timer.h"
#include "System/sysdebug/tests/testcontroller.h"
#include "sim/controller/simcontroller.h"
#include "sim/controller/siminstrument.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAltBackQuote = 0x2900;
constexpr int kCtrlAltD = 0x20D0;

using Words = std::vector<std::uint32_t>;

// Every box the dialogs ask or say, answered from a script: entries for the string and password
// boxes in order (nullopt: Cancel); any other question answers its default.
struct ScriptedBoxes {
    struct Seen {
        MessageBoxKind kind;
        std::string title;
        std::string text;
        std::string entryAtAsk;
    };
    std::vector<Seen> seen;
    std::deque<std::optional<std::string>> entries;

    ScriptedBoxes() {
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            seen.push_back({r.kind, r.title, r.text, r.entry ? *r.entry : std::string()});
            if (r.kind != MessageBoxKind::StringEntry && r.kind != MessageBoxKind::Password)
                return r.defaultAnswer;
            if (entries.empty()) return false;
            const std::optional<std::string> typed = entries.front();
            entries.pop_front();
            if (!typed) return false;
            *r.entry = *typed;
            return true;
        });
    }
    ~ScriptedBoxes() { SetMessageBoxAnswerHook({}); }
    std::vector<std::string> Said(const char* title) const {
        std::vector<std::string> out;
        for (const Seen& s : seen)
            if (s.kind == MessageBoxKind::Say && s.title == title) out.push_back(s.text);
        return out;
    }
};

// All objects of type T inside a window, at any depth, in list order.
template <class T>
void Collect(UI_WINDOW* window, std::vector<T*>& out) {
    for (UI_OBJECT* o = window->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
        if (T* t = dynamic_cast<T*>(o)) out.push_back(t);
        if (auto* w = dynamic_cast<UI_WINDOW*>(o)) Collect(w, out);
    }
}
template <class T>
std::vector<T*> All(UI_WINDOW* window) {
    std::vector<T*> out;
    if (window) Collect(window, out);
    return out;
}

template <class T>
T* WithText(UI_WINDOW* window, const std::string& text) {
    for (T* t : All<T>(window))
        if (t->Text() && text == t->Text()) return t;
    return nullptr;
}

ParmControl* ControlOf(UI_WINDOW* window, const parm* p) {
    for (ParmControl* c : All<ParmControl>(window))
        if (c->Parameter() == p) return c;
    return nullptr;
}

// Keys typed into a control's value field, then Enter.
void Type(ParmControl* control, const std::string& text) {
    ASSERT_NE(control, nullptr);
    UI_OBJECT* field = control->ValueField();
    for (char c : text) field->Event(tkt::Key(static_cast<unsigned char>(c)));
    field->Event(tkt::Key(tkt::kEnter));
}
void Type(UI_OBJECT* field, const std::string& text) {
    ASSERT_NE(field, nullptr);
    for (char c : text) field->Event(tkt::Key(static_cast<unsigned char>(c)));
}

// The lines of a text that hold the piece.
std::vector<std::string> LinesWith(const std::string& text, const std::string& piece) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.find(piece) != std::string::npos) out.push_back(line);
        at = end + 1;
    }
    return out;
}

class SysDebugTest : public tkt::DialogTest {
protected:
    void SetUp() override {
        OpenTestController(controller);
        if (HasFatalFailure()) return;
        system_ = std::make_unique<system_plist>();
        system_->InitParms();
        Psystem = system_.get();
        equip_ = std::make_unique<equip_plist>();
        equip_->InitParms();
        Pequip = equip_.get();
        scanner_ = std::make_unique<scanner_plist>();
        scanner_->InitParms();
        SetCurrentScannerList(scanner_.get());
        EnhancedFeaturesOn = false;
        ResetServiceNotes();
        DebugFilterSet(dtDSP, false);
        controller->ClearRecords();
    }
    void TearDown() override {
        SetCurrentScannerList(nullptr);
        Pequip = nullptr;
        Psystem = nullptr;
        SetSysDebugServices(SysDebugServices{});
        SetDebugOutputHook(nullptr);
        DebugSettings(false);
        DebugFilterSet(dtDSP, false);
        CloseTestController();
    }

    // The gui as start-up binds it: the global keys reach the developer menu and the debug
    // window; this fiber is the gui's.
    void StartGui() {
        GuiServiceHooks hooks = GetGuiServiceHooks();
        hooks.showSystemDebugDialog = &ShowSystemDebug;
        hooks.showDebugWindow = [] { debugWindowControl.Show(); };
        SetGuiServiceHooks(hooks);
        delete new (ToolkitHeap()) Dialog(0u, 0u);
        BecomeGuiFiber();
    }

    void Key(int code) {
        Post(tkt::Key(code));
        Pump();
    }
    // Pumps until the condition holds, letting time pass for what runs on a clock or on threads
    // of its own (a dialog's refresh loop, the test threads); the bound only keeps a broken run
    // from hanging.
    bool AwaitInTime(const std::function<bool()>& condition) {
        for (int i = 0; i < 10000 && !condition(); ++i) {
            PumpUntil(condition, 1);
            SleepMs(1);
        }
        return condition();
    }
    void Press(const UI_OBJECT* object) {
        ASSERT_NE(object, nullptr);
        Click(object);
        Pump();
    }

    SystemDebugDialog* OpenPage() {
        const int before = static_cast<int>(Windows<SystemDebugDialog>().size());
        Key(kAltBackQuote);
        PumpUntil([&] { return static_cast<int>(Windows<SystemDebugDialog>().size()) > before; });
        return Front<SystemDebugDialog>();
    }
    // Presses an entry of a new page; the page closes and the entry's routine runs.
    void Choose(const char* label) {
        SystemDebugDialog* page = OpenPage();
        ASSERT_NE(page, nullptr);
        Press(WithText<PushButton>(page, label));
        PumpUntil([&] { return !gui->IsKnownWindow(page); });
        Pump();
    }
    template <class T>
    T* ChooseAndAwait(const char* label) {
        Choose(label);
        return AwaitFront<T>();
    }

    template <class T>
    std::vector<T*> Windows() const {
        std::vector<T*> out;
        for (UI_OBJECT* w = manager->First(); w; w = static_cast<UI_OBJECT*>(w->Next()))
            if (T* t = dynamic_cast<T*>(w)) out.push_back(t);
        return out;
    }
    void Close(UI_WINDOW* window) {
        gui->TakeDown(window);
        Pump();
    }

    // The commands the controller ran, each as its number followed by its words.
    std::vector<Words> Commands() const { return controller->CommandWords(); }
    std::vector<Words> Commands(std::uint32_t number) const {
        std::vector<Words> out;
        for (const Words& c : controller->CommandWords())
            if (!c.empty() && c[0] == number) out.push_back(c);
        return out;
    }
    // The last masked write (command 35) to a register: its register word.
    std::optional<std::uint32_t> LastWrite(int reg) const {
        std::optional<std::uint32_t> word;
        for (const Words& c : Commands(35))
            if (c.size() > 3 && c[2] == static_cast<std::uint32_t>(reg)) word = c[3];
        return word;
    }
    // The commands of one sequence: opened, written, ramped and run.
    std::vector<Words> SequenceCommands(std::uint32_t sequence) const {
        std::vector<Words> out;
        for (const Words& c : controller->CommandWords())
            if (c.size() > 1 && c[1] == sequence && c[0] >= 32 && c[0] <= 36) out.push_back(c);
        return out;
    }
    static std::uint32_t Word(int reg, std::int32_t value) {
        return static_cast<std::uint32_t>(DspRegisterWord(reg, value)) & 0xFFFFFF;
    }

    std::shared_ptr<sim::SimController> controller = std::make_shared<sim::SimController>();
    std::unique_ptr<system_plist> system_;
    std::unique_ptr<equip_plist> equip_;
    std::unique_ptr<scanner_plist> scanner_;
};

// ---- The page --------------------------------------------------------------------------------

// The entries of each column, top first, as the page lays them out.
std::vector<std::vector<std::string>> Columns(SystemDebugDialog* page) {
    std::map<int, std::vector<PushButton*>> byLeft;
    for (PushButton* b : All<PushButton>(page)) byLeft[b->screenRegion.left].push_back(b);
    std::vector<std::vector<std::string>> out;
    for (auto& [left, buttons] : byLeft) {
        std::sort(buttons.begin(), buttons.end(), [](const PushButton* a, const PushButton* b) {
            return a->screenRegion.top < b->screenRegion.top;
        });
        std::vector<std::string> texts;
        for (const PushButton* b : buttons) texts.push_back(b->Text());
        out.push_back(texts);
    }
    return out;
}

const std::vector<std::string> kLeft = {
    "&Bug Report", "Enhanced Features", "&Process", "&Heap",      "&File Dump",  "Heap Dump",
    "Heap Mark",   "&Dadi Dump",        "Dadi",     "&Dual test", "TIFF Export", "I/O Map"};
const std::vector<std::string> kMiddle = {"X scan off",
                                          "Y scan off",
                                          "&Registers",
                                          "Process Test",
                                          "Copy File",
                                          "&Edit File",
                                          "&Quote",
                                          "Restore &Menus",
                                          "&Illuminator Controls",
                                          "Micro Fan Controls",
                                          "Mini Fan Controls",
                                          "Celerix Tests",
                                          "LeCroy Tests",
                                          "Fennix Tests"};
const std::vector<std::string> kRight = {
    "Save system.par", "Read microscope.par", "&Linearize",       "Ramp XY",
    "Ramp XY Lin",     "E&xercise Piezo",     "&Super HeapCheck", "Performance Co&unters",
    "Meter Disable",   "Sample In1c",         "Send Mail",        "Mail Parms",
    "Climara Stage",   "Climara Axis Align",  "Climara TempBox",  "&Test Features..."};

TEST_F(SysDebugTest, EachAltBackQuoteOpensAPageOfThreeColumnsInOrder) {
    Run([&] {
        StartGui();
        SystemDebugDialog* first = OpenPage();
        SystemDebugDialog* second = OpenPage();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        EXPECT_EQ(Windows<SystemDebugDialog>().size(), 2u);
        EXPECT_STREQ(second->GetTitle(), "System Debug");
        EXPECT_EQ(Columns(second), (std::vector<std::vector<std::string>>{kLeft, kMiddle, kRight}));
        for (PushButton* b : All<PushButton>(second))
            EXPECT_TRUE(b->extendedFlags & uibClose) << b->Text();
        // Each closes on its own.
        Close(second);
        EXPECT_EQ(Windows<SystemDebugDialog>(), std::vector<SystemDebugDialog*>{first});
        Close(first);
        EXPECT_TRUE(Windows<SystemDebugDialog>().empty());

        // With an electrochemistry potentiostat the left column ends with "TIFF Export".
        equip_->ec_pot()->set_value(1);
        SystemDebugDialog* ec = OpenPage();
        ASSERT_NE(ec, nullptr);
        EXPECT_EQ(Columns(ec)[0].back(), "TIFF Export");
        EXPECT_EQ(WithText<PushButton>(ec, "I/O Map"), nullptr);
        Close(ec);
    });
}

TEST_F(SysDebugTest, SuperHeapCheckLogsOnThenOff) {
    Run([&] {
        StartGui();
        const bool before = SuperHeapCheck;
        tkt::DebugLog log;
        Choose("&Super HeapCheck");
        Choose("&Super HeapCheck");
        EXPECT_EQ(SuperHeapCheck, before);
        const std::string first = before ? "off" : "on";
        const std::string second = before ? "on" : "off";
        EXPECT_EQ(
            LinesWith(log.Text(), "super heap check"),
            (std::vector<std::string>{"super heap check " + first, "super heap check " + second}));
    });
}

TEST_F(SysDebugTest, DadiIsInertUntilTheEnhancedFeaturesAreUnlocked) {
    Run([&] {
        StartGui();
        ScriptedBoxes boxes;
        tkt::DebugLog log;
        Choose("Dadi");
        EXPECT_EQ(log.Text().find("Dadi:"), std::string::npos) << log.Text();
        // A wrong code changes nothing.
        boxes.entries = {std::string("qux")};
        Choose("Enhanced Features");
        EXPECT_FALSE(EnhancedFeaturesOn);
        ASSERT_EQ(boxes.Said("Enhanced Features").size(), 1u);
        EXPECT_EQ(boxes.Said("Enhanced Features")[0].rfind("Wrong password.", 0), 0u);
        Choose("Dadi");
        EXPECT_EQ(log.Text().find("Dadi:"), std::string::npos) << log.Text();
        // The code in any case.
        boxes.entries = {std::string("QiX")};
        Choose("Enhanced Features");
        EXPECT_TRUE(EnhancedFeaturesOn);
        EXPECT_EQ(boxes.Said("Enhanced Features").back(), "Welcome, foolish mortal!");
        Choose("Dadi");
        EXPECT_NE(log.Text().find("Dadi:"), std::string::npos) << log.Text();
    });
}

TEST_F(SysDebugTest, TestFeaturesOpenOnAnEmptyEntryAndReachTheDataSourceBox) {
    Run([&] {
        StartGui();
        ScriptedBoxes boxes;
        boxes.entries = {std::string("x")};
        Choose("&Test Features...");
        EXPECT_EQ(boxes.Said("Test Features"),
                  (std::vector<std::string>{"Wrong password.\nThere is none.\nJust hit return."}));
        EXPECT_TRUE(Windows<TestFeaturesDialog>().empty());

        boxes.entries = {std::string("")};
        auto* page = ChooseAndAwait<TestFeaturesDialog>("&Test Features...");
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(boxes.seen.back().kind, MessageBoxKind::Password);
        EXPECT_EQ(boxes.seen.back().entryAtAsk, "");
        Press(WithText<PushButton>(page, "&DataSource..."));
        auto* box = AwaitFront<dstBox>();
        ASSERT_NE(box, nullptr);
        Close(box);
        Press(WithText<PushButton>(page, "&Close"));
        EXPECT_TRUE(PumpUntil([&] { return Windows<TestFeaturesDialog>().empty(); }));
    });
}

// ---- Reports, file tools and the thread test -------------------------------------------------

// A private instrument directory with the capture directory c:\capture and a data directory.
class FileToolsTest : public SysDebugTest {
protected:
    void SetUp() override {
        SysDebugTest::SetUp();
        fs::create_directories(root / "capture");
        fs::create_directories(root / "data");
        SetCaptureDir(DirName("c:\\capture"));
    }
    void Write(const std::string& relative, const std::string& bytes) {
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& relative) {
        std::ifstream in(root / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The text of the "File" report the page's entry shows (the view is closed again).
    std::string FileReport() {
        auto* view = ChooseAndAwait<TextViewDialog>("&File Dump");
        if (view == nullptr || view->Edit() == nullptr) return "";
        EXPECT_STREQ(view->GetTitle(), "File");
        const std::string text = view->Edit()->Text() ? view->Edit()->Text() : "";
        Close(view);
        return text;
    }
    // Presses a button of the "Start Process" dialog that the page's entry puts up.
    void ProcessTest(const char* button) {
        Choose("Process Test");
        auto* dialog = AwaitFront<Dialog>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_STREQ(dialog->GetTitle(), "Start Process");
        Press(WithText<PushButton>(dialog, button));
        PumpUntil([&] { return !gui->IsKnownWindow(dialog); });
        Pump();
    }
    // Answers the file selection in front with a typed name (nullptr: Cancel).
    void Select(const char* title, const char* typed) {
        auto* select = AwaitFront<FileSelectDialog>();
        ASSERT_NE(select, nullptr);
        EXPECT_STREQ(select->GetTitle(), title);
        if (typed == nullptr) {
            Press(WithText<PushButton>(select, "&Cancel"));
        } else {
            select->SetNameText(typed);
            select->OnOk(1);
        }
        PumpUntil([&] { return !gui->IsKnownWindow(select); });
        Pump();
    }

    ScopedInstrumentRoot root{"quill_sysdebug_files"};
};

TEST_F(FileToolsTest, TheWriterRewritesTheStartOfOneCaptureFileUntilKillAll) {
    Run([&] {
        StartGui();
        EXPECT_EQ(LinesWith(FileReport(), "Handle"),
                  (std::vector<std::string>{"  Handle  Modified     Error   Sub "}));
        ProcessTest("Start &Write");
        ProcessTest("Start &Write");
        EXPECT_EQ(TestThreadsRunning(), 1) << "a second writer started";
        std::string block(8192, '\0');
        block.replace(0, 17, "Captured garbage\n");
        EXPECT_TRUE(AwaitInTime([&] { return Read("capture/garbage") == block; }));

        // The report lists the writer's capture file while it runs.
        const std::vector<std::string> listed = LinesWith(FileReport(), "garbage");
        ASSERT_EQ(listed.size(), 1u);
        const std::string report = FileReport();
        const std::size_t at = report.find(listed[0]);
        EXPECT_NE(report.find("cap", at + listed[0].size()), std::string::npos) << report;

        ProcessTest("&Kill All");
        EXPECT_TRUE(AwaitInTime([] { return TestThreadsRunning() == 0; }));
        EXPECT_TRUE(LinesWith(FileReport(), "garbage").empty());
        EXPECT_EQ(Read("capture/garbage"), block) << "the writer wrote past its first block";

        // Once the writer has ended a new one may start.
        ProcessTest("Start &Write");
        EXPECT_TRUE(AwaitInTime([] { return TestThreadsRunning() == 1; }));
        ProcessTest("&Kill All");
        EXPECT_TRUE(AwaitInTime([] { return TestThreadsRunning() == 0; }));
    });
}

TEST_F(FileToolsTest, CopyFileCopiesWarnsOnFailureAndStopsOnCancel) {
    Run([&] {
        StartGui();
        ScriptedBoxes boxes;
        Write("data/a.txt", "copied\r\n");
        Choose("Copy File");
        Select("Copy Source", "c:\\data\\a.txt");
        Select("Copy Destination", "c:\\data\\b.txt");
        EXPECT_EQ(Read("data/b.txt"), "copied\r\n");
        EXPECT_EQ(Read("data/a.txt"), "copied\r\n");
        EXPECT_TRUE(boxes.Said("Warning").empty());

        // Cancelled after the source: nothing copied, nothing said.
        Choose("Copy File");
        Select("Copy Source", "c:\\data\\a.txt");
        Select("Copy Destination", nullptr);
        EXPECT_FALSE(fs::exists(root / "data" / "c.txt"));
        EXPECT_TRUE(boxes.Said("Warning").empty());

        // A source over 2 MiB is copied whole.
        Write("data/big.bin", std::string(3u << 20, 'x'));
        Choose("Copy File");
        Select("Copy Source", "c:\\data\\big.bin");
        Select("Copy Destination", "c:\\data\\c.bin");
        EXPECT_EQ(fs::file_size(root / "data" / "c.bin"), 3u << 20);
        EXPECT_TRUE(boxes.Said("Warning").empty());
    });
}

// ---- Registers -----------------------------------------------------------------------------

TEST_F(SysDebugTest, RegisterEditsReachTheControllerAsTheRegisterTakesThem) {
    Run([&] {
        StartGui();
        auto* dialog = ChooseAndAwait<RegistersDialog>("&Registers");
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->HasXyf());
        controller->ClearRecords();
        // "Yoff" is signed: the value goes out sign-extended; "Ymdac" is a plain word.
        Type(ControlOf(dialog, &dialog->Output(10)), "9ABC");
        Type(ControlOf(dialog, &dialog->Output(9)), "9ABC");
        EXPECT_EQ(LastWrite(0x211), Word(0x211, static_cast<std::int32_t>(0xFFFF9ABCu)));
        EXPECT_EQ(LastWrite(0x213), Word(0x213, 0x9ABC));
        EXPECT_NE(Word(0x211, static_cast<std::int32_t>(0xFFFF9ABCu)), Word(0x211, 0x9ABC));

        // "C2" with "Aux" on "D" over a register whose low bits are 5 (and bits 5, 4 set).
        DspSetRegisterSynced(0x204, 0x35);
        dialog->RefreshValues();
        ParmControl* aux = ControlOf(dialog, &dialog->Aux());
        ASSERT_NE(aux, nullptr);
        for (int i = 0; i < 3; ++i) aux->ValueField()->Event(tkt::Key(tkt::kRight));
        Press(WithText<CheckBox>(dialog, "C2"));
        EXPECT_EQ(LastWrite(0x204), Word(0x204, 0x10C5));

        // "Frame" with "Out" on "ABC".
        Type(ControlOf(dialog, &dialog->Out()), "ABC");
        Press(WithText<CheckBox>(dialog, "Frame"));
        EXPECT_EQ(LastWrite(0x208), Word(0x208, 0x4ABC));
        Close(dialog);
    });
}

TEST_F(SysDebugTest, ControllerKindFourHasNoXyfAndWritesBitTenAsZero) {
    Run([&] {
        StartGui();
        equip_->controller()->set_value(4);
        DspSetRegisterSynced(0x204, 0x0400);
        auto* dialog = ChooseAndAwait<RegistersDialog>("&Registers");
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->HasXyf());
        EXPECT_EQ(WithText<CheckBox>(dialog, "XYF"), nullptr);
        Press(WithText<CheckBox>(dialog, "T"));
        ASSERT_TRUE(LastWrite(0x204));
        EXPECT_EQ(*LastWrite(0x204), Word(0x204, 0x8000));
        Close(dialog);
    });
}

// The dialog on a whole virtual instrument (controller and microscope model) whose clock the test
// steps.
class RegistersOnModelTest : public SysDebugTest {
protected:
    RegistersOnModelTest() { controller = instrument.Controller(); }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) instrument.Producer().Tick();
    }
    sim::SimInstrument instrument;
};

// The inputs are read from the dual-port RAM, which the controller keeps sampling by itself: a
// setpoint moved by an ordinary register write shows in In1a (the deflection, with the
// multiplexer at 0) at the next refresh, with no command asking the controller to sample.
TEST_F(RegistersOnModelTest, InputsFollowTheModel) {
    Run([&] {
        StartGui();
        ASSERT_TRUE(instrument.Model()->Engage().engaged);
        Ticks(1);
        auto* dialog = ChooseAndAwait<RegistersDialog>("&Registers");
        ASSERT_NE(dialog, nullptr);
        constexpr int kIn1a = 4;
        const std::int32_t before = dialog->Input(kIn1a).StoredValue();
        EXPECT_NEAR(before, 10 * 50, 2) << "the lever at its setpoint of 10 nm";

        // 200 nm of the lever's 500 nm as a 16-bit fraction.
        DspSetRegisterSynced(1027, 200 * 65536 / 500);
        controller->ClearRecords();
        Ticks(10);
        ASSERT_TRUE(dialog->LoopRunning());
        EXPECT_TRUE(AwaitInTime([&] { return dialog->Input(kIn1a).StoredValue() != before; }));
        EXPECT_NEAR(dialog->Input(kIn1a).StoredValue(), 200 * 50, 5);
        EXPECT_TRUE(Commands(7).empty()) << "the refresh asked the controller to sample";
        char shown[kParmTextSize];
        dialog->Input(kIn1a).FormatValue(shown, dialog->Input(kIn1a).StoredValue());
        ParmControl* in1a = ControlOf(dialog, &dialog->Input(kIn1a));
        ASSERT_NE(in1a, nullptr);
        auto* field = dynamic_cast<UI_STRING*>(in1a->ValueField());
        ASSERT_NE(field, nullptr);
        EXPECT_STREQ(field->Text(), shown) << "the field was not redisplayed";
        Close(dialog);
    });
}

// ---- Special -------------------------------------------------------------------------------

TEST_F(SysDebugTest, InterleaveEditsAreDroppedUntilInitThenCollectedAndRunAs771) {
    Run([&] {
        StartGui();
        auto* registers = ChooseAndAwait<RegistersDialog>("&Registers");
        ASSERT_NE(registers, nullptr);
        Press(WithText<PushButton>(registers, "&Special"));
        auto* dialog = AwaitFront<SpecialRegistersDialog>();
        ASSERT_NE(dialog, nullptr);
        // Columns of 18, the last of 5.
        std::vector<std::size_t> columns;
        for (GroupBox* g : All<GroupBox>(dialog)) {
            const std::size_t n = All<ParmControl>(g).size();
            if (n && !ControlOf(g, &dialog->Group())) columns.push_back(n);
        }
        EXPECT_EQ(columns, (std::vector<std::size_t>{18, 18, 18, 18, 18, 5}));

        ParmControl* group = ControlOf(dialog, &dialog->Group());
        ASSERT_NE(group, nullptr);
        for (int i = 0; i < 3; ++i) group->ValueField()->Event(tkt::Key(tkt::kRight));
        ASSERT_EQ(dialog->Group().get_value(), 3);
        const int index = 5;  // a 16-bit variable
        const int reg = SpecialRegistersDialog::kFirstVariable + index;
        ASSERT_EQ(DspRegisterWidth(reg), 16);
        ParmControl* variable = ControlOf(dialog, &dialog->Variable(index));
        controller->ClearRecords();

        Type(variable, "12");
        EXPECT_TRUE(SequenceCommands(771).empty()) << "an edit before Init was kept";
        Press(WithText<PushButton>(dialog, "&Init"));
        Type(variable, "34");
        Press(WithText<PushButton>(dialog, "&Run"));
        Type(variable, "56");
        const std::vector<Words> seq = SequenceCommands(771);
        ASSERT_GE(seq.size(), 4u);
        EXPECT_EQ(seq.front(), (Words{32, 771}));
        EXPECT_EQ(seq[1], (Words{34, 771, 1024, Word(1024, 1280)}));
        EXPECT_EQ(seq[2], (Words{34, 771, static_cast<std::uint32_t>(reg), Word(reg, 0x34)}));
        EXPECT_EQ(seq.back(), (Words{33, 771}));
        for (const Words& c : seq)
            EXPECT_FALSE(c[0] == 34 && c.size() > 3 && c[3] == Word(reg, 0x56))
                << "an edit after Run was kept";
        EXPECT_FALSE(dialog->Begun(771));
        Close(dialog);
        Close(registers);
    });
}

TEST_F(SysDebugTest, AThirtyTwoBitVariableTakesTheTypedWordInItsUpperHalf) {
    Run([&] {
        StartGui();
        Pump();
        ShowSpecialRegisters();
        auto* dialog = AwaitFront<SpecialRegistersDialog>();
        ASSERT_NE(dialog, nullptr);
        int index = -1;
        for (int i = 0; i < SpecialRegistersDialog::kVariables && index < 0; ++i)
            if (DspRegisterWidth(SpecialRegistersDialog::kFirstVariable + i) == 32) index = i;
        ASSERT_GE(index, 0);
        const int reg = SpecialRegistersDialog::kFirstVariable + index;
        Type(ControlOf(dialog, &dialog->Variable(index)), "00FF");
        EXPECT_EQ(DspRefreshRegister(reg), 0x00FF0000);
        dialog->RefreshValues();
        EXPECT_EQ(dialog->Variable(index).StoredValue(), 0xFF);
        Close(dialog);
    });
}

// ---- Ramps -----------------------------------------------------------------------------------

TEST_F(SysDebugTest, RampXyGoesInFiveStepsOfThePeriodAsOneSequence) {
    Run([&] {
        StartGui();
        ScriptedBoxes boxes;
        boxes.entries = {std::string("3000"), std::string(""), std::string("20")};
        controller->ClearRecords();
        Choose("Ramp XY");
        EXPECT_EQ(boxes.Said("Ramp"), (std::vector<std::string>{"X: 3000, Y: 0, P: 20."}));
        const std::vector<Words> seq = SequenceCommands(768);
        ASSERT_EQ(seq.size(), 6u);
        EXPECT_EQ(seq[0], (Words{32, 768}));
        EXPECT_EQ(seq[1], (Words{34, 768, 1024, Word(1024, 1282)}));
        ASSERT_GE(seq[2].size(), 5u);
        EXPECT_EQ(seq[2][0], 36u);
        EXPECT_EQ(seq[2][2], 5u) << "steps";
        EXPECT_EQ(seq[2][3], 20u) << "samples per step";
        EXPECT_EQ(seq[2][4], 513u);
        EXPECT_EQ(seq[3], (Words{34, 768, 1024, Word(1024, 1283)}));
        EXPECT_EQ(seq[4], (Words{34, 768, 1024, Word(1024, 1284)}));
        EXPECT_EQ(seq[5], (Words{33, 768}));
        EXPECT_EQ(DspReadRegister(513), 0x3000);
    });
}

TEST_F(SysDebugTest, RampXyLinClosesTheLinearizationLoopEvenWhenCancelled) {
    Run([&] {
        StartGui();
        ScriptedBoxes boxes;
        boxes.entries = {std::nullopt, std::nullopt};
        ASSERT_EQ(scanner_->linearization_loop()->get_value(), 0);
        Choose("Ramp XY Lin");
        EXPECT_EQ(scanner_->linearization_loop()->get_value(), 1);
        EXPECT_EQ(boxes.Said("Ramp"), (std::vector<std::string>{"X: 0, Y: 0, P: 0."}));
    });
}

TEST_F(SysDebugTest, SampleIn1cSamplesWithTheMultiplexerSwitchedAndRestoresIt) {
    Run([&] {
        StartGui();
        DspWriteRegisterSeq(1038, 1);
        controller->ClearRecords();
        tkt::DebugLog log;
        Choose("Sample In1c");
        const std::vector<std::string> lines = LinesWith(log.Text(), "freeze");
        ASSERT_EQ(lines.size(), 2u) << log.Text();
        EXPECT_EQ(lines[0].rfind("freeze 0:   ", 0), 0u);
        EXPECT_EQ(lines[1].rfind("freeze 200: ", 0), 0u);
        // Without a signal configuration there is no meter input to show: said once.
        EXPECT_EQ(LinesWith(log.Text(), "MeterSum").size(), 1u) << log.Text();
        // Switched to 2 and back to 1, twice.
        std::vector<std::uint32_t> muxWrites;
        for (const Words& c : Commands(34))
            if (c.size() > 3 && c[2] == 1038) muxWrites.push_back(c[3]);
        EXPECT_EQ(muxWrites, (std::vector<std::uint32_t>{Word(1038, 2), Word(1038, 1),
                                                         Word(1038, 2), Word(1038, 1)}));
        EXPECT_EQ(DspRefreshRegister(1038), 1);
    });
}

// ---- Counters --------------------------------------------------------------------------------

TEST_F(SysDebugTest, CounterSharesAddUpToOneAndResetToZero) {
    Run([&] {
        StartGui();
        auto* dialog = ChooseAndAwait<CountersDialog>("Performance Co&unters");
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(PerfProfile::IsEnabled());
        {
            PerfProfile::Scope busy(3);
            volatile double x = 0;
            for (int i = 0; i < 200000; ++i) x = x + i;
        }
        dialog->ShowShares();
        double sum = 0;
        for (int i = 0; i < PerfProfile::kPhaseCount; ++i) sum += dialog->Share(i).StoredValue();
        EXPECT_NEAR(sum, 1.0, 1e-4);
        Press(WithText<PushButton>(dialog, "&Reset"));
        for (int i = 0; i < PerfProfile::kPhaseCount; ++i)
            EXPECT_EQ(dialog->Share(i).StoredValue(), 0.0f) << PerfProfile::PhaseName(i);
        Close(dialog);
        EXPECT_FALSE(PerfProfile::IsEnabled());
    });
}

// ---- Mail ----------------------------------------------------------------------------------

TEST_F(SysDebugTest, MailParmsStoresTheSettingsSavesAndHandsThemToTheMailer) {
    Run([&] {
        StartGui();
        std::vector<std::string> savedWith;
        static std::vector<std::string>* saves = nullptr;
        saves = &savedWith;
        SysDebugServices services;
        services.saveSystemPar = [] {
            saves->push_back(Psystem->mail_errors_to()->GetText());
            return true;
        };
        SetSysDebugServices(services);
        SetCoreRunning(true);
        DebugSink::Clear();

        auto* dialog = ChooseAndAwait<MailDialog>("Mail Parms");
        ASSERT_NE(dialog, nullptr);
        EXPECT_STREQ(dialog->GetTitle(), "Mail Parms");
        Type(dialog->Recipient(), "ops@lab");
        Type(dialog->SenderAddress(), "quill@lab");
        Type(dialog->SenderName(), "Quill");
        Type(dialog->Host(), "relay");
        Press(dialog->ReportBox());
        Press(WithText<PushButton>(dialog, "&Ok"));
        PumpUntil([&] { return !savedWith.empty(); });
        EXPECT_EQ(Psystem->mail_errors()->get_value(), 1);
        EXPECT_STREQ(Psystem->mail_errors_to()->GetText(), "ops@lab");
        EXPECT_STREQ(Psystem->mail_errors_from_address()->GetText(), "quill@lab");
        EXPECT_STREQ(Psystem->mail_errors_from_name()->GetText(), "Quill");
        EXPECT_STREQ(Psystem->mail_errors_mailhost()->GetText(), "relay");
        EXPECT_EQ(savedWith, std::vector<std::string>{"ops@lab"}) << "saved before the store";
        std::vector<std::string> mails;
        for (const auto& sent : DebugSink::Records())
            if (sent.record.w[0] == static_cast<std::uint32_t>(Deb_Mail))
                mails.push_back(sent.text);
        EXPECT_EQ(mails, std::vector<std::string>{MailRecordText("relay", "ops@lab", "quill@lab",
                                                                 "Quill", nullptr, nullptr)});

        // The report switched off: the mailer keeps no recipient, the setting keeps the text.
        DebugSink::Clear();
        auto* again = ChooseAndAwait<MailDialog>("Mail Parms");
        ASSERT_NE(again, nullptr);
        EXPECT_STREQ(again->Recipient()->Text(), "ops@lab");
        Press(again->ReportBox());
        Press(WithText<PushButton>(again, "&Ok"));
        PumpUntil([&] { return savedWith.size() == 2; });
        EXPECT_EQ(Psystem->mail_errors()->get_value(), 0);
        EXPECT_STREQ(Psystem->mail_errors_to()->GetText(), "ops@lab");
        mails.clear();
        for (const auto& sent : DebugSink::Records())
            if (sent.record.w[0] == static_cast<std::uint32_t>(Deb_Mail))
                mails.push_back(sent.text);
        EXPECT_EQ(mails, std::vector<std::string>{MailRecordText("relay", nullptr, "quill@lab",
                                                                 "Quill", nullptr, nullptr)});
        saves = nullptr;
    });
}

// ---- The debug window ------------------------------------------------------------------------

class DebugWindowTest : public SysDebugTest {
protected:
    DebugWindow* OpenWindow() {
        Key(kCtrlAltD);
        PumpUntil([] { return debugWindowControl.IsOpen(); });
        return debugWindowControl.Window();
    }
    static bool Console(const std::string& piece) {
        return DebugSink::ConsoleText().find(piece) != std::string::npos;
    }
};

TEST_F(DebugWindowTest, OneWindowAndTheEnabledTypesReachTheConsoleOnlyWhileItIsOpen) {
    Run([&] {
        StartGui();
        debugWindowControl.Init();
        DebugFilterSet(dtGui, true);
        DebugSink::Clear();
        Debug(dtGui, "before\n");
        EXPECT_FALSE(Console("before"));

        DebugWindow* window = OpenWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(OpenWindow(), window);
        EXPECT_EQ(Windows<DebugWindow>().size(), 1u);
        Debug(dtGui, "while open\n");
        Debug(dtStage, "not enabled\n");
        EXPECT_TRUE(Console("while open\n"));
        EXPECT_FALSE(Console("not enabled"));

        Close(window);
        EXPECT_FALSE(debugWindowControl.IsOpen());
        Debug(dtGui, "after\n");
        EXPECT_FALSE(Console("after"));
        DebugFilterSet(dtGui, false);
    });
}

TEST_F(DebugWindowTest, PauseTwiceWritesPausedThenResumed) {
    Run([&] {
        StartGui();
        debugWindowControl.Init();
        DebugWindow* window = OpenWindow();
        ASSERT_NE(window, nullptr);
        DebugSink::Clear();
        UI_OBJECT* pause = window->MenuEntry("&Pause");
        Press(pause);
        EXPECT_TRUE(debugWindowControl.IsPaused());
        Press(pause);
        EXPECT_FALSE(debugWindowControl.IsPaused());
        EXPECT_EQ(DebugSink::ConsoleText(), "\nPaused...Resumed\n");
        Close(window);
    });
}

TEST_F(DebugWindowTest, TheFilterSplitsItsTypesAndDspStartsTheDualPortWatch) {
    Run([&] {
        StartGui();
        debugWindowControl.Init();
        DebugWindow* window = OpenWindow();
        ASSERT_NE(window, nullptr);
        Press(window->MenuEntry("&Filter"));
        auto* filter = AwaitFront<DebugFilterDialog>();
        ASSERT_NE(filter, nullptr);
        std::vector<std::vector<std::string>> sides;
        for (GroupBox* g : All<GroupBox>(filter)) {
            std::vector<std::string> names;
            for (CheckBox* b : All<CheckBox>(g)) names.push_back(b->Text());
            sides.push_back(names);
        }
        ASSERT_EQ(sides.size(), 2u);
        EXPECT_EQ(sides[0].size(), 15u);
        EXPECT_EQ(sides[1].size(), 14u);
        EXPECT_EQ(sides[0].front(), "6811");
        EXPECT_EQ(sides[1].back(), "QControl");

        DebugSink::Clear();
        Press(WithText<CheckBox>(filter, "DSP"));
        EXPECT_TRUE(DebugFilterIsSet(dtDSP));
        EXPECT_TRUE(PumpUntil([] { return DualPortWatchRunning(); }));
        ASSERT_TRUE(controller->WriteStatusWord(0x1F6A, 0x1234));
        const std::string line = "0: 0000, 1: 0000, 2: 0000, 3: 0000, 4: 0000, 5: 1234\n";
        EXPECT_TRUE(PumpUntil([&] { return Console(line); })) << DebugSink::ConsoleText();

        // Closing the window stops the watch and takes the filter down.
        Close(window);
        EXPECT_TRUE(PumpUntil([] { return !DualPortWatchRunning(); }));
        EXPECT_TRUE(PumpUntil([&] { return Windows<DebugFilterDialog>().empty(); }));
        controller->WriteStatusWord(0x1F6A, 0);
    });
}

TEST_F(DebugWindowTest, InWorkstationModeTheWatchNeverRuns) {
    Run([&] {
        StartGui();
        Psystem->workstation_mode()->set_value(system_plist::kModeWorkstation);
        debugWindowControl.Init();
        DebugFilterSet(dtDSP, true);
        DebugWindow* window = OpenWindow();
        ASSERT_NE(window, nullptr);
        DebugSink::Clear();
        controller->WriteStatusWord(0x1F6A, 0x1234);
        Pump(20);
        EXPECT_FALSE(DualPortWatchRunning());
        EXPECT_FALSE(Console("5: 1234"));
        Close(window);
        controller->WriteStatusWord(0x1F6A, 0);
    });
}

// ---- Screenshots -----------------------------------------------------------------------------

struct Shot {
    const char* name;
    std::function<UI_WINDOW*()> make;
};

TEST(SysDebugScreenshots, EachDialogMatchesItsGolden) {
    auto controller = std::make_shared<sim::SimController>();
    DspLoSetDriver(controller);
    ASSERT_TRUE(DspLoOpen());
    DspLoMapDualPort(nullptr);
    controller->SetRegisterWord(518, 256 << 8);
    system_plist system;
    system.InitParms();
    Psystem = &system;
    equip_plist equip;
    equip.InitParms();
    Pequip = &equip;
    // A panel state of its own: the debug window opens where no earlier run left it.
    const std::string panel =
        ::testing::TempDir() + "sysdebugshots-" + std::to_string(getpid()) + ".pan";
    panelState.SetPath(panel);

    const Shot shots[] = {
        {"system_debug", [] { return new (ToolkitHeap()) SystemDebugDialog; }},
        {"registers", [] { return new (ToolkitHeap()) RegistersDialog; }},
        {"special", [] { return new (ToolkitHeap()) SpecialRegistersDialog; }},
        {"counters", [] { return new (ToolkitHeap()) CountersDialog; }},
        {"send_mail", [] { return new (ToolkitHeap()) MailDialog(MailDialog::Mode::send); }},
        {"mail_parms", [] { return new (ToolkitHeap()) MailDialog(MailDialog::Mode::settings); }},
        {"bug_report", [] { return new (ToolkitHeap()) BugReportDialog; }},
        {"bug_report_dump",
         [] { return new (ToolkitHeap()) BugReportDialog("stack of the crash\r\n"); }},
        {"test_features", [] { return new (ToolkitHeap()) TestFeaturesDialog; }},
        {"debug_window", [] { return new (ToolkitHeap()) DebugWindow; }},
        {"debug_filter", [] { return new (ToolkitHeap()) DebugFilterDialog; }},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        tkt::ScreenToolkit kit(1024, 768);
        ASSERT_TRUE(kit.Ready());
        UI_WINDOW* window = shot.make();
        kit.gui->PutUp(window);
        kit.gui->RequestUpdate();
        kit.gui->Run(true);
        kit.Redisplay();
        const QImage render = kit.Image();
        kit.gui->TakeDown(window);
        ASSERT_EQ(render.size(), QSize(1024, 768));
        EXPECT_TRUE(
            tkt::MatchesScreenGolden(render, SYSDEBUG_GOLDEN_DIR, SYSDEBUG_OUTPUT_DIR, shot.name));
    }
    Pequip = nullptr;
    Psystem = nullptr;
    std::remove(panel.c_str());
    DspLoClose();
    DspLoSetDriver(nullptr);
}

}  // namespace
