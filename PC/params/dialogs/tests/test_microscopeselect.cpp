// "Microscope Select" driven headless: the equipment directory's files listed by description,
// the buttons by service access, the load into Pequip and what follows it, delete.
#include "PC/params/dialogs/microscopeselect.h"

#include "PC/params/dialogs/tests/equipdialogtest.h"
#include "PC/realtime/datacontext.h"

namespace {

using namespace equipdlgtest;

class MicroscopeSelectTest : public EquipDialogTest {
protected:
    void SetUp() override {
        EquipDialogTest::SetUp();
        PutEquip("afm.eqp", "Bench AFM", microscopeAFM);
        PutEquip("wren.eqp", "Wren one", microscopeWren);
        WriteBytes(Equip("notes.eqp"), "just some notes\r\n");
        PutScanner("afm.scn", 2);
    }

    // Runs the command while `body` drives the dialog.
    void WithDialog(const std::function<void(MicroscopeSelectDialog*)>& body,
                    std::optional<bool>* result = nullptr) {
        Drive<bool>([] { return MicroscopeSelectCommand(); },
                    [&] {
                        auto* d = AwaitFront<MicroscopeSelectDialog>();
                        ASSERT_NE(d, nullptr);
                        body(d);
                    },
                    result);
    }
};

}  // namespace

TEST_F(MicroscopeSelectTest, ListsEquipmentFilesByDescriptionWithTheFileInForceSelected) {
    Psystem->equipment_file()->SetText("WREN.EQP");
    WithDialog([&](MicroscopeSelectDialog* d) {
        EXPECT_STREQ(d->GetTitle(), "Microscope Select");
        EXPECT_EQ(ListTexts(d->List()), (std::vector<std::string>{"Bench AFM", "Wren one"}));
        EXPECT_EQ(SelectedIndex(d->List()), 1);
    });
}

TEST_F(MicroscopeSelectTest, UnreadableFilesAreSaidAndLeftOut) {
    fs::create_symlink(root_ / "nowhere.eqp", Equip("broken.eqp"));
    WithDialog([&](MicroscopeSelectDialog* d) {
        EXPECT_EQ(ListTexts(d->List()), (std::vector<std::string>{"Bench AFM", "Wren one"}));
    });
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Can't open c:\\equip\\broken.eqp"}));
}

TEST_F(MicroscopeSelectTest, AnEmptyDirectoryIsSaidAndTheDialogOpensEmpty) {
    for (const std::string& f : EquipFiles()) fs::remove(Equip(f));
    WithDialog([&](MicroscopeSelectDialog* d) { EXPECT_TRUE(ListTexts(d->List()).empty()); });
    EXPECT_TRUE(Said("Warning", "No equipment files found in c:\\equip"));
}

TEST_F(MicroscopeSelectTest, EditNewAndDeleteOnlyWithServiceAccess) {
    struct Case {
        const char* name;
        const char* password;
        bool access;
        std::vector<std::string> buttons;
    };
    const std::vector<std::string> all{"&Ok", "&Edit", "&New", "&Delete", "&Cancel"};
    const Case cases[] = {
        {"password set, access off", "svc", false, {"&Ok", "&Cancel"}},
        {"password set, access on", "svc", true, all},
        {"no password", "", false, all},
    };
    for (const Case& c : cases) {
        Psystem->SetPassword(Psystem->service_password(), c.password);
        opaccess::SetServiceAccess(c.access);
        WithDialog(
            [&](MicroscopeSelectDialog* d) { EXPECT_EQ(AllButtonTexts(d), c.buttons) << c.name; });
    }
}

TEST_F(MicroscopeSelectTest, OkLoadsTheSelectedFileAndAsksForRealTime) {
    Psystem->equipment_file()->SetText("afm.eqp");
    equip_plist* before = Pequip;
    std::optional<bool> result;
    WithDialog(
        [&](MicroscopeSelectDialog* d) {
            SelectItem(d->List(), 1);
            ClickButton(d, "&Ok");
        },
        &result);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result);
    EXPECT_NE(Pequip, before);
    EXPECT_EQ(Pequip->GetMicroscope(), microscopeWren);
    EXPECT_STREQ(Pequip->GetDescription(), "Wren one");
    EXPECT_STREQ(Psystem->equipment_file()->GetText(), "wren.eqp");
    EXPECT_EQ(ServiceCalls(),
              (std::vector<std::string>{"SaveSystemPar", "MarkRebuild", "GoRealTime"}));
}

TEST_F(MicroscopeSelectTest, TheFileInForceInRealTimeChangesNothingElsewhereItReloads) {
    for (const bool realTime : {true, false}) {
        SCOPED_TRACE(realTime ? "real time" : "off-line");
        new DataContext(realTime ? DataContext::RTCON : DataContext::TOP);
        Psystem->equipment_file()->SetText("AFM.eqp");
        Pequip->description()->SetText("edited in memory");
        ServiceCalls().clear();
        std::optional<bool> result;
        WithDialog([&](MicroscopeSelectDialog* d) { ClickButton(d, "&Ok"); }, &result);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, !realTime);
        EXPECT_STREQ(Pequip->GetDescription(), realTime ? "edited in memory" : "Bench AFM");
        EXPECT_EQ(ServiceCalls().empty(), realTime);
        delete GetDataContext();
    }
}

TEST_F(MicroscopeSelectTest, AnUnreadableChoiceKeepsTheConfiguration) {
    WriteBytes(Equip("cut.eqp"), "\\*Equipment list\r\n\\Description: Cut short\r\n\\" +
                                     std::string(100, 't') + ": 1\r\n");
    Psystem->equipment_file()->SetText("afm.eqp");
    equip_plist* before = Pequip;
    WithDialog([&](MicroscopeSelectDialog* d) {
        ASSERT_EQ(ListTexts(d->List())[1], "Cut short");
        SelectItem(d->List(), 1);
        ClickButton(d, "&Ok");
        EXPECT_EQ(Front<MicroscopeSelectDialog>(), d);
    });
    EXPECT_EQ(Pequip, before);
    EXPECT_STREQ(Psystem->equipment_file()->GetText(), "afm.eqp");
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Error reading equip file cut.eqp"}));
}

TEST_F(MicroscopeSelectTest, ProfilingThatStaysOnKeepsTheDialogOpen) {
    EquipDialogHooks hooks = GetEquipDialogHooks();
    hooks.profilingStaysOn = [] { return true; };
    SetEquipDialogHooks(hooks);
    equip_plist* before = Pequip;
    WithDialog([&](MicroscopeSelectDialog* d) {
        ClickButton(d, "&Ok");
        EXPECT_EQ(Front<MicroscopeSelectDialog>(), d);
    });
    EXPECT_EQ(Pequip, before);
}

TEST_F(MicroscopeSelectTest, SeriesOrrinShowsTheHardwareNote) {
    PutEquip("orrin.eqp", "Orrin", microscopeSeriesOrrin);
    WithDialog([&](MicroscopeSelectDialog* d) {
        SelectItem(d->List(), 1);
        ClickButton(d, "&Ok");
    });
    EXPECT_EQ(Pequip->GetMicroscope(), microscopeSeriesOrrin);
    EXPECT_TRUE(Said("Note re Halmor Equipment",
                     "This choice assumes specific hardware.\n\nHalmor window titles will not take "
                     "effect\nuntil the next time you start up Corvane software."));
}

TEST_F(MicroscopeSelectTest, ARunningPotentiostatIsStoppedOrTheCommandEnds) {
    static bool running;
    static int stops;
    EquipDialogHooks hooks = GetEquipDialogHooks();
    hooks.potentiostatRunning = [] { return running; };
    hooks.stopPotentiostat = [] { ++stops; };
    SetEquipDialogHooks(hooks);
    for (const bool stop : {false, true}) {
        running = true;
        stops = 0;
        answers = {stop};
        std::optional<bool> result;
        bool shown = false;
        Drive<bool>([] { return MicroscopeSelectCommand(); },
                    [&] { shown = AwaitFront<MicroscopeSelectDialog>() != nullptr; }, &result);
        EXPECT_EQ(shown, stop);
        EXPECT_EQ(stops, stop ? 1 : 0);
        EXPECT_TRUE(
            Said("Warning", "Potentio must be stopped before continuing\nDo you want to stop?"));
    }
}

TEST_F(MicroscopeSelectTest, DeleteAsksAndRemovesTheFileButPequipKeepsItsValues) {
    opaccess::SetServiceAccess(true);
    Psystem->equipment_file()->SetText("afm.eqp");
    Pequip->Load("afm.eqp");
    answers = {true};
    WithDialog([&](MicroscopeSelectDialog* d) {
        SelectItem(d->List(), 0);
        ClickButton(d, "&Delete");
        ASSERT_TRUE(PumpUntil([&] { return ListTexts(d->List()).size() == 1; }));
        EXPECT_EQ(ListTexts(d->List()), (std::vector<std::string>{"Wren one"}));
    });
    EXPECT_TRUE(Said("Equipment Delete", "afm.eqp will be permanetly deleted"));
    EXPECT_FALSE(fs::exists(Equip("afm.eqp")));
    EXPECT_STREQ(Pequip->GetDescription(), "Bench AFM");
}

TEST_F(MicroscopeSelectTest, WithoutAScreenOrAnOperatorNothingIsConvertedOrShown) {
    EXPECT_FALSE(MicroscopeSelectCommand());
    // A screen, but nobody to answer (a run without a window system): the dialog would wait
    // for ever.
    EquipDialogHooks hooks = GetEquipDialogHooks();
    hooks.operatorPresent = [] { return false; };
    SetEquipDialogHooks(hooks);
    Run([&] {
        EXPECT_FALSE(MicroscopeSelectCommand());
        EXPECT_EQ(WindowsUp(), 0);
    });
    EXPECT_TRUE(boxes.empty());
}

TEST(EquipmentTitle, DescriptionAndScannerFile) {
    equip_plist list;
    list.Init();
    list.microscope()->set_value(microscopeAFM);
    list.scanner_file()->SetText("afm.scn");
    Pequip = &list;
    EXPECT_STREQ(EquipmentTitle(), "AFM (afm.scn)");
    Pequip = nullptr;
}

// ---- Screenshots ---------------------------------------------------------------------------------
// One offscreen screenshot per dialog, kept for review (golden/*.png; regenerate with
// QUILL_UPDATE_GOLDEN=1).

#include "PC/params/dialogs/equipedit.h"
#include "PC/params/dialogs/profileselect.h"
#include "PC/params/dialogs/scannerselect.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"

TEST_F(MicroscopeSelectTest, TheDialogsMatchTheirGoldens) {
    opaccess::SetServiceAccess(true);
    PutScanner("wren.scn", 3, "SRLS-0042");
    WriteBytes(Equip("factory.pan"),
               "Panel state\r\n\r\nProfiles:\r\n{\r\n\tName = Factory\r\n"
               "\tAttributes = ReadOnly\r\n}\r\n");
    WriteBytes(Par("mine.pan"), "Panel state\r\n\r\nProfiles:\r\n{\r\n\tName = Mine\r\n}\r\n");
    Psystem->equipment_file()->SetText("wren.eqp");
    equip_plist edited;
    edited.Init();
    edited.Load("wren.eqp");
    Pequip->microscope()->set_value(microscopeWren);

    tkt::ScreenToolkit kit(640, 480);
    ASSERT_TRUE(kit.Ready());
    const auto shot = [&](Dialog* dialog) {
        kit.gui->PutUp(dialog);
        kit.Redisplay();
        QImage image = kit.Image();
        kit.gui->TakeDown(dialog);
        delete dialog;
        return image;
    };
    auto* select = new (ToolkitHeap()) MicroscopeSelectDialog;
    select->Fill();
    select->Build();
    const QImage microscope = shot(select);
    auto* equipment = new (ToolkitHeap()) EquipmentDialog(&edited, "wren.eqp");
    equipment->Build();
    const QImage equipmentImage = shot(equipment);
    auto* scanner = new (ToolkitHeap()) ScannerSelectDialog(Pequip);
    scanner->Fill();
    scanner->Build();
    const QImage scannerImage = shot(scanner);
    auto* profiles = new (ToolkitHeap()) ProfileSelectDialog("mine", false);
    profiles->Build();
    const QImage profileImage = shot(profiles);

    for (const auto& [image, name] :
         {std::pair{microscope, "microscope_select"}, std::pair{equipmentImage, "equipment"},
          std::pair{scannerImage, "scanner_select"}, std::pair{profileImage, "profile_select"}})
        EXPECT_TRUE(tkt::MatchesScreenGolden(image, EQUIPDIALOGS_GOLDEN_DIR,
                                             EQUIPDIALOGS_OUTPUT_DIR, name));
}
