// The serial-port windows driven headless: a scratch instrument directory whose comports.txt
// names four simulated ports (COM1-COM4), the windows opened as the equipment dialog opens them,
// the operator's clicks and choices injected as toolkit events, the say boxes recorded, and
// rs232.par and the SECS driver's file compared byte for byte. One offscreen screenshot of each
// window is kept for review (golden/serial_port_configuration.png, golden/edit_port_setup.png;
// regenerate with QUILL_UPDATE_GOLDEN=1).
#include "PC/hardware/ui/serialports.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PC/graphics/access/access.h"
#include "PC/hardware/comport.h"
#include "PC/hardware/rs232.h"
#include "PC/hardware/secsportfile.h"
#include "PC/params/controls/parmcontrol.h"
#include "PC/params/controls/parmfields.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "PC/toolkit/tests/toolkittestkit.h"
#include "System/tests/instrumentroot.h"
#include "platform/serial/comtable.h"
#include "sim/serial/ptymaster.h"

namespace opaccess {
void SetServiceAccess(bool on);
}

namespace {

namespace fs = std::filesystem;

constexpr char kServicePassword[] = "svc42";

const char* ParameterPath() { return "c:\\par"; }

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The SECS driver's file naming COM2 at 9600.
constexpr char kSecsCom2[] = "SerialPort COM2\r\nBAUD 9600\r\nDeviceId 1\r\n";

struct Said {
    std::string title;
    std::string text;
};

class SerialPortsTest : public tkt::DialogTest {
protected:
    void SetUp() override {
        instrument_.emplace("serialports_test");
        root_ = instrument_->Path();
        fs::create_directories(root_ / "par");
        fs::create_directories(root_ / "sdr");
        parmlist::SetMainParameterPathSource(&ParameterPath);
        // Four simulated ports, named the way a machine names its own.
        std::string table = "# simulated lines\r\n";
        for (int com = 1; com <= 4; ++com) {
            std::string slave;
            std::uint32_t error = 0;
            ptys_.push_back(sim::serial::PtyMasterPort::Open(slave, error));
            ASSERT_NE(ptys_.back(), nullptr) << error;
            table += "COM" + std::to_string(com) + " = " + slave + "\r\n";
        }
        WriteBytes(root_ / serial::kComTableFile, table);
        ComLoSetTable(serial::ComTable::Load(root_.string()));

        system_plist::SetPasswordHashRounds(50);
        system_ = std::make_unique<system_plist>();
        system_->InitParms();
        Psystem = system_.get();
        system_->SetPassword(system_->service_password(), kServicePassword);
        opaccess::SetServiceAccess(false);

        ClearSecsBaudText();
        serCommManager = SerCommManager{};
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            said.push_back({r.title, r.text});
            return true;
        });
    }
    void TearDown() override {
        SetMessageBoxAnswerHook({});
        manager_.reset();
        serCommManager = SerCommManager{};
        opaccess::SetServiceAccess(false);
        Psystem = nullptr;
        system_.reset();
        ComLoSetTable(serial::ComTable());
        parmlist::SetMainParameterPathSource(nullptr);
        ptys_.clear();
        instrument_.reset();
    }

    // The port manager as start-up makes it: it finds COM1-COM4.
    void MakeManager() {
        manager_.reset(new Win32CommManager);
        ASSERT_EQ(manager_->MaxIndex(), 3);
    }

    // rs232.par with these equipment types for COM1-COM4, the rest as the defaults leave them.
    void PutAssignment(std::initializer_list<int> types) {
        rs232_plist list;
        list.InitParms();
        int com = 1;
        for (int type : types) list.Port(com++, kRs232EquipType)->set_value(type);
        ASSERT_EQ(list.Save(rs232_plist::kFileName), 0);
    }
    int SavedType(int com) {
        rs232_plist list;
        list.InitParms();
        EXPECT_EQ(list.Load(rs232_plist::kFileName), 0);
        return list.Port(com, kRs232EquipType)->get_value();
    }
    std::string SavedChoice(int com, int field) {
        rs232_plist list;
        list.InitParms();
        EXPECT_EQ(list.Load(rs232_plist::kFileName), 0);
        parm_select* p = list.Port(com, field);
        return p->ItemText(p->get_value());
    }
    std::string Rs232Par() { return ReadBytes(root_ / "par" / "rs232.par"); }
    std::string SecsFile() { return ReadBytes(root_ / "sdr" / "sdrcnfnt.cfg"); }
    void PutSecsFile(const std::string& bytes) {
        WriteBytes(root_ / "sdr" / "sdrcnfnt.cfg", bytes);
    }

    // ---- Driving the windows ----

    // Opens the configuration window from a fiber of its own (as the "Serial..." button does);
    // the body drives it and leaves it closed or for the fixture to close.
    void WithConfigWindow(const std::function<void(SerialPortConfigWindow*)>& body) {
        Run([&] {
            MakeManager();
            BecomeGuiFiber();
            bool finished = false;
            tkt::Task task{[&] {
                ShowSerialPortConfiguration();
                finished = true;
            }};
            task.Start();
            ASSERT_TRUE(PumpUntil([&] { return Front<SerialPortConfigWindow>() != nullptr; }));
            body(Front<SerialPortConfigWindow>());
            if (!finished) {
                if (Front<PortSetupWindow>()) {
                    ClickButton(Front<PortSetupWindow>(),
                                Front<PortSetupWindow>()->IsEdit() ? "&Cancel" : "Close");
                    PumpUntil([&] { return Front<SerialPortConfigWindow>() != nullptr; });
                }
                if (auto* w = Front<SerialPortConfigWindow>()) ClickButton(w, "Done");
                PumpUntil([&] { return finished; });
            }
            EXPECT_TRUE(finished);
            EXPECT_EQ(CurrentSerialPortConfigWindow(), nullptr);
            EXPECT_EQ(SerialEditCopy(), nullptr);
        });
    }

    static PushButton* FindButton(UI_WINDOW* window, const char* text) {
        for (UI_OBJECT* o = window->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
            if (auto* b = dynamic_cast<PushButton*>(o);
                b && b->Text() && !std::strcmp(b->Text(), text))
                return b;
            if (auto* w = dynamic_cast<UI_WINDOW*>(o))
                if (PushButton* b = FindButton(w, text)) return b;
        }
        return nullptr;
    }
    void ClickButton(UI_WINDOW* window, const char* text) {
        PushButton* b = FindButton(window, text);
        ASSERT_NE(b, nullptr) << text;
        Click(b);
        Pump();
    }
    static std::vector<std::string> Entries(SerialPortConfigWindow* w) {
        std::vector<std::string> out;
        for (UI_OBJECT* o = w->List()->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
            out.push_back(static_cast<const char*>(o->Information(I_GET_TEXT, nullptr, 0)));
        return out;
    }
    static UI_OBJECT* Entry(SerialPortConfigWindow* w, int port) {
        int i = 0;
        for (UI_OBJECT* o = w->List()->First(); o; o = static_cast<UI_OBJECT*>(o->Next()), ++i)
            if (i == port) return o;
        return nullptr;
    }
    // Moves the list's current entry with the arrow keys (two clicks on one entry would
    // activate it).
    void SelectPort(SerialPortConfigWindow* w, int port) {
        ASSERT_NE(Entry(w, port), nullptr);
        for (int i = 0; i < 20 && w->CurrentPort() != port; ++i) {
            w->List()->Event(tkt::Key(w->CurrentPort() < port ? tkt::kDown : tkt::kUp));
            Pump(1);
        }
        ASSERT_EQ(w->CurrentPort(), port);
    }
    // Opens the port's set-up window with that button.
    PortSetupWindow* OpenSetup(SerialPortConfigWindow* w, int port, const char* button) {
        SelectPort(w, port);
        ClickButton(w, button);
        return AwaitFront<PortSetupWindow>();
    }
    static std::vector<ParmControl*> Controls(PortSetupWindow* s) {
        return Children<ParmControl>(s->Controls());
    }
    // Chooses an equipment type in the set-up window's selector, as the operator does.
    void ChooseEquipment(PortSetupWindow* s, const char* name) {
        auto* selector = dynamic_cast<ParmSelector*>(Controls(s).back()->ValueField());
        ASSERT_NE(selector, nullptr);
        selector->Event(tkt::Key(tkt::kSpace));
        Pump();
        ASSERT_NE(selector->Menu(), nullptr);
        UI_OBJECT* item = selector->FindItemText(name);
        ASSERT_NE(item, nullptr) << name;
        item->UserFunction(UI_EVENT(L_SELECT, 0), L_SELECT);
        Pump();
    }
    std::vector<std::string> Shown(PortSetupWindow* s) {
        std::vector<std::string> out;
        for (ParmControl* c : Controls(s)) {
            parm_select* p = dynamic_cast<parm_select*>(c->Parameter());
            out.push_back(p ? p->ItemText(p->get_value()) : "?");
        }
        return out;
    }
    bool SaidTitle(const std::string& title) const {
        for (const Said& s : said)
            if (s.title == title) return true;
        return false;
    }

    std::vector<Said> said;
    std::optional<ScopedInstrumentRoot> instrument_;
    fs::path root_;
    std::vector<std::unique_ptr<sim::serial::PtyMasterPort>> ptys_;
    std::unique_ptr<RS232Manager> manager_;
    std::unique_ptr<system_plist> system_;
};

}  // namespace

TEST_F(SerialPortsTest, TheFirstFillFollowsTheSecsFileAndSavesTheList) {
    // COM1 a track ball, COM3 claims the SECS port, but the driver's file names COM2.
    PutAssignment({0, 4, kEquipSecsGem, 14});
    PutSecsFile(kSecsCom2);
    WithConfigWindow([&](SerialPortConfigWindow* w) {
        EXPECT_STREQ(w->GetTitle(), "Serial Port Configuration");
        EXPECT_EQ(Entries(w), (std::vector<std::string>{"COM 1   Track Ball", "COM 2   SECSII/GEM",
                                                        "COM 3   NOT USED", "COM 4   Wafer ID"}));
        EXPECT_EQ(SavedType(2), kEquipSecsGem);
        EXPECT_EQ(SavedType(3), kEquipTypeNotUsed);
        EXPECT_EQ(serCommManager.secsChanged, 0);
    });
    EXPECT_FALSE(SaidTitle("Configuration Change"));
}

TEST_F(SerialPortsTest, WithoutAnyFileEveryPortIsNotUsedAndTheDefaultsAreWritten) {
    WithConfigWindow([&](SerialPortConfigWindow* w) {
        EXPECT_EQ(Entries(w), (std::vector<std::string>{"COM 1   NOT USED", "COM 2   NOT USED",
                                                        "COM 3   NOT USED", "COM 4   NOT USED"}));
    });
    EXPECT_EQ(Rs232Par(), ReadBytes(fs::path(SERIALPORTS_GOLDEN_DIR) / "rs232_defaults.par"));
}

TEST_F(SerialPortsTest, EditNeedsServiceAccessAndViewDoesNot) {
    PutAssignment({0, 4, 26, 26});
    WithConfigWindow([&](SerialPortConfigWindow* w) {
        const std::string before = Rs232Par();
        SelectPort(w, 1);
        ClickButton(w, "Edit");
        Pump();
        EXPECT_EQ(Front<PortSetupWindow>(), nullptr);
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.back().title, "Error");
        EXPECT_EQ(said.back().text,
                  "You must have Service Access enabled\nto Edit Serial Port Configurations");

        PortSetupWindow* s = OpenSetup(w, 1, "View");
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->GetTitle(), "View Port Setup");
        EXPECT_FALSE(s->Controls()->IsEnabled());
        EXPECT_EQ(Shown(s), (std::vector<std::string>{"19200", "N", "8", "1", "Robot"}));
        EXPECT_EQ(ButtonTexts(Children<RowGroup>(s).back()), (std::vector<std::string>{"Close"}));
        ClickButton(s, "Close");
        EXPECT_TRUE(PumpUntil([&] { return Front<SerialPortConfigWindow>() == w; }));
        EXPECT_EQ(Rs232Par(), before);
    });
    EXPECT_FALSE(SaidTitle("Configuration Change"));
}

TEST_F(SerialPortsTest, AnActivatedEntryOpensItsView) {
    PutAssignment({0, 4, 26, 26});
    WithConfigWindow([&](SerialPortConfigWindow* w) {
        SelectPort(w, 0);
        w->List()->Event(tkt::Key(tkt::kEnter));
        PortSetupWindow* s = AwaitFront<PortSetupWindow>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Port(), 0);
        EXPECT_FALSE(s->IsEdit());
    });
}

TEST_F(SerialPortsTest, ChoosingEquipmentSetsItsLineSettingsAndSaysSo) {
    struct Case {
        const char* equipment;
        std::vector<std::string> shown;
        const char* says;  // null: nothing said
    };
    const Case cases[] = {
        {"Celerix", {"57600", "N", "8", "1", "Celerix"}, "Celerix"},
        {"UPS", {"1200", "N", "8", "1", "UPS"}, "UPS (APC)"},
        {"Temp Controller", {"9600", "O", "7", "1", "Temp Controller"}, "Temp Controller"},
        {"Carrier ID A", {"19200", "E", "8", "1", "Carrier ID A"}, "Carrier ID A"},
        {"NOT USED", {"19200", "N", "8", "1", "NOT USED"}, nullptr},
    };
    PutAssignment({0, 4, 26, 26});
    opaccess::SetServiceAccess(true);
    for (const Case& c : cases) {
        said.clear();
        WithConfigWindow([&](SerialPortConfigWindow* w) {
            PortSetupWindow* s = OpenSetup(w, 1, "Edit");
            ASSERT_NE(s, nullptr) << c.equipment;
            EXPECT_STREQ(s->GetTitle(), "Edit Port Setup");
            EXPECT_TRUE(s->Controls()->IsEnabled());
            ChooseEquipment(s, c.equipment);
            EXPECT_EQ(Shown(s), c.shown) << c.equipment;
            if (c.says) {
                ASSERT_EQ(said.size(), 1u) << c.equipment;
                EXPECT_EQ(said[0].title, "Equipment Change");
                EXPECT_EQ(said[0].text,
                          std::string("Default parameters have been set for the ") + c.says + ".");
            } else {
                EXPECT_TRUE(said.empty()) << c.equipment;
            }
        });
    }
}

TEST_F(SerialPortsTest, AcceptedEditKeepsOnePortPerTypeSavesAndReportsTheChange) {
    PutAssignment({0, 4, 14, 26});
    PutSecsFile(kSecsCom2);
    opaccess::SetServiceAccess(true);
    WithConfigWindow([&](SerialPortConfigWindow* w) {
        PortSetupWindow* s = OpenSetup(w, 3, "Edit");
        ASSERT_NE(s, nullptr);
        ChooseEquipment(s, "Wafer ID");
        said.clear();
        ClickButton(s, "&Ok");
        ASSERT_TRUE(PumpUntil([&] { return Front<SerialPortConfigWindow>() == w; }));
        // COM4 took the wafer reader from COM3; the list was filled again.
        EXPECT_EQ(Entries(w), (std::vector<std::string>{"COM 1   Track Ball", "COM 2   SECSII/GEM",
                                                        "COM 3   NOT USED", "COM 4   Wafer ID"}));
        EXPECT_EQ(SavedType(4), 14);
        EXPECT_EQ(SavedType(3), kEquipTypeNotUsed);
        EXPECT_EQ(SavedChoice(4, kRs232Baud), "9600");
        EXPECT_TRUE(said.empty());
        // The SECS port was not touched.
        EXPECT_EQ(SecsFile(), kSecsCom2);
        EXPECT_EQ(serCommManager.updated, 1);
        // A view after the edit does not take the change back.
        PortSetupWindow* view = OpenSetup(w, 0, "View");
        ASSERT_NE(view, nullptr);
        ClickButton(view, "Close");
        ASSERT_TRUE(PumpUntil([&] { return Front<SerialPortConfigWindow>() == w; }));
        ClickButton(w, "Done");
    });
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back().title, "Configuration Change");
    EXPECT_EQ(said.back().text, "Serial Port Configuration has changed.");
    EXPECT_EQ(Rs232Par(), ReadBytes(fs::path(SERIALPORTS_GOLDEN_DIR) / "rs232_wafer_com4.par"));
}

TEST_F(SerialPortsTest, CancelLeavesEveryFileAndTheListAsTheyWere) {
    PutAssignment({0, 4, 26, 14});
    PutSecsFile(kSecsCom2);
    opaccess::SetServiceAccess(true);
    WithConfigWindow([&](SerialPortConfigWindow* w) {
        const std::string par = Rs232Par();
        PortSetupWindow* s = OpenSetup(w, 1, "Edit");
        ASSERT_NE(s, nullptr);
        ChooseEquipment(s, "Robot");
        ClickButton(s, "&Cancel");
        ASSERT_TRUE(PumpUntil([&] { return Front<SerialPortConfigWindow>() == w; }));
        EXPECT_EQ(Rs232Par(), par);
        EXPECT_EQ(SecsFile(), kSecsCom2);
        EXPECT_EQ(serCommManager.updated, 0);
        EXPECT_EQ(Entries(w)[1], "COM 2   SECSII/GEM");
        ClickButton(w, "Done");
    });
    EXPECT_FALSE(SaidTitle("Configuration Change"));
}

TEST_F(SerialPortsTest, TheSecsPortShowsTheFilesRateAndANewRateRewritesTheFile) {
    PutAssignment({0, kEquipSecsGem, 26, 26});
    PutSecsFile("SerialPort COM2\r\nBAUD 38400\r\nDeviceId 1\r\n");
    opaccess::SetServiceAccess(true);
    WithConfigWindow([&](SerialPortConfigWindow* w) {
        PortSetupWindow* s = OpenSetup(w, 1, "Edit");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Shown(s)[0], "38400");
        // The operator picks 19200 in the baud selector.
        auto* baud = dynamic_cast<ParmSelector*>(Controls(s)[0]->ValueField());
        ASSERT_NE(baud, nullptr);
        baud->Event(tkt::Key(tkt::kSpace));
        Pump();
        baud->FindItemText("19200")->UserFunction(UI_EVENT(L_SELECT, 0), L_SELECT);
        Pump();
        ClickButton(s, "&Ok");
        ASSERT_TRUE(PumpUntil([&] { return Front<SerialPortConfigWindow>() == w; }));
        EXPECT_EQ(serCommManager.secsChanged, 1);
        ClickButton(w, "Done");
    });
    EXPECT_EQ(SecsFile(), ReadBytes(fs::path(SERIALPORTS_GOLDEN_DIR) / "sdrcnfnt_com2_19200.cfg"));
}

TEST_F(SerialPortsTest, GivingTheSecsPortToOtherEquipmentWritesComZero) {
    PutAssignment({0, kEquipSecsGem, 26, 26});
    PutSecsFile(kSecsCom2);
    opaccess::SetServiceAccess(true);
    WithConfigWindow([&](SerialPortConfigWindow* w) {
        PortSetupWindow* s = OpenSetup(w, 1, "Edit");
        ASSERT_NE(s, nullptr);
        ChooseEquipment(s, "Robot");
        ClickButton(s, "&Ok");
        ASSERT_TRUE(PumpUntil([&] { return Front<SerialPortConfigWindow>() == w; }));
        EXPECT_EQ(Entries(w), (std::vector<std::string>{"COM 1   Track Ball", "COM 2   Robot",
                                                        "COM 3   NOT USED", "COM 4   NOT USED"}));
        ClickButton(w, "Done");
    });
    EXPECT_EQ(SecsFile(), "SerialPort COM0\r\nBAUD 9600\r\nDeviceId 1\r\n");
    EXPECT_EQ(ReadSecsPort((root_ / "sdr" / "sdrcnfnt.cfg").c_str()), -1);
}

// A driver rate that none of the twelve choices can show appears as 110; accepting without a
// new rate keeps the driver's own rate (never 110) and warns.
TEST_F(SerialPortsTest, AnUnshownDriverRateIsKeptWhenTheOperatorLeavesIt) {
    PutAssignment({0, kEquipSecsGem, 26, 26});
    PutSecsFile("SerialPort COM2\r\nBAUD 14400\r\nDeviceId 1\r\n");
    opaccess::SetServiceAccess(true);
    WithConfigWindow([&](SerialPortConfigWindow* w) {
        PortSetupWindow* s = OpenSetup(w, 1, "Edit");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Shown(s)[0], "110");
        said.clear();
        ClickButton(s, "&Ok");
        ASSERT_TRUE(PumpUntil([&] { return Front<SerialPortConfigWindow>() == w; }));
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said[0].title, "Warning");
        EXPECT_EQ(
            said[0].text,
            "The SECS driver's baud rate \"14400\" is none of the port's rates:\nit was kept.");
        ClickButton(w, "Done");
    });
    EXPECT_EQ(SecsFile(), "SerialPort COM2\r\nBAUD 14400\r\nDeviceId 1\r\n");
}

TEST(SerialPortList, ReconcileMarksTheSecsPortAndTheEditedOne) {
    rs232_plist list;
    list.InitParms();
    list.Port(1, kRs232EquipType)->set_value(kEquipSecsGem);
    list.Port(2, kRs232EquipType)->set_value(0);
    bool secsChanged = false;
    EXPECT_EQ(
        ReconcilePortList(list, 2, 1, -1, secsChanged),
        (std::vector<std::string>{"COM 1   NOT USED", "COM 2   SECSII/GEM", "COM 3   NOT USED"}));
    EXPECT_FALSE(secsChanged);
    ReconcilePortList(list, 2, 1, 1, secsChanged);
    EXPECT_TRUE(secsChanged);
    // No SECS port: none is listed as one.
    secsChanged = false;
    const auto texts = ReconcilePortList(list, 2, -1, 1, secsChanged);
    EXPECT_EQ(texts[1], "COM 2   NOT USED");
    EXPECT_FALSE(secsChanged);
}

// ---- Screenshots -------------------------------------------------------------------------------

TEST_F(SerialPortsTest, TheWindowsMatchTheirGoldens) {
    PutAssignment({0, kEquipSecsGem, 26, 14});
    PutSecsFile(kSecsCom2);
    MakeManager();
    tkt::ScreenToolkit kit(640, 480);
    ASSERT_TRUE(kit.Ready());
    auto* config = new (ToolkitHeap()) SerialPortConfigWindow;
    config->Build();
    kit.gui->PutUp(config);
    kit.Redisplay();
    const QImage list = kit.Image();
    auto* setup = new (ToolkitHeap()) PortSetupWindow(3, true);
    setup->Build();
    kit.gui->PutUp(setup);
    kit.Redisplay();
    const QImage edit = kit.Image();
    kit.gui->TakeDown(setup);
    delete setup;
    kit.gui->TakeDown(config);
    delete config;
    EXPECT_TRUE(tkt::MatchesScreenGolden(list, SERIALPORTS_GOLDEN_DIR, SERIALPORTS_OUTPUT_DIR,
                                         "serial_port_configuration"));
    EXPECT_TRUE(tkt::MatchesScreenGolden(edit, SERIALPORTS_GOLDEN_DIR, SERIALPORTS_OUTPUT_DIR,
                                         "edit_port_setup"));
}
