// "Scanner Select" driven headless: the scanner files of the required type or 0, the selection
// of the file in force, the change of "Scanner file", and the command on Pequip.
#include "PC/params/dialogs/scannerselect.h"

#include "PC/params/dialogs/tests/equipdialogtest.h"

namespace {

using namespace equipdlgtest;

class ScannerSelectTest : public EquipDialogTest {
protected:
    void SetUp() override {
        EquipDialogTest::SetUp();
        PutScanner("afm.scn", 2, "SN 7");
        PutScanner("any.scn", 0);
        PutScanner("strata.scn", 3);
        PutScanner("tipx.scn", 6, "D-6");
        WriteBytes(Equip("wrong.scn"), "\\*Equipment list\r\n");
    }
};

}  // namespace

TEST_F(ScannerSelectTest, OnlyFilesOfTheRequiredTypeOrNoneAreListed) {
    struct Case {
        const char* name;
        int microscope;
        int controller;
        int tipExchange;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"AFM", microscopeAFM, controllerVARE, 0, {"afm.scn   \bSN 7", "any.scn"}},
        {"Wren", microscopeWren, controllerVARE, 0, {"any.scn", "strata.scn"}},
        // A Diduzodiv controller with a tip exchanger: type 6 or 0 only.
        {"Diduzodiv tip exchange",
         microscopeLark,
         controllerDiduzodiv,
         1,
         {"any.scn", "tipx.scn   \bD-6"}},
    };
    Psystem->equip_check()->set_value(system_plist::kNo);
    for (const Case& c : cases) {
        equip_plist list;
        list.Init();
        list.microscope()->set_value(c.microscope);
        list.controller()->set_value(c.controller);
        list.tip_exchange()->set_value(c.tipExchange);
        ScannerSelectDialog dialog(&list);
        dialog.Fill();
        std::vector<std::string> shown;
        for (const ScannerFileEntry& e : dialog.Entries()) shown.push_back(e.display);
        EXPECT_EQ(shown, c.listed) << c.name;
    }
}

TEST_F(ScannerSelectTest, OkSetsTheScannerFileAndTheCommandSavesPequip) {
    Psystem->equipment_file()->SetText("afm.eqp");
    Pequip->microscope()->set_value(microscopeAFM);
    Pequip->scanner_file()->SetText("AFM.SCN");
    std::optional<bool> result;
    Drive<bool>([] { return ScannerSelectCommand(); },
                [&] {
                    auto* d = AwaitFront<ScannerSelectDialog>();
                    ASSERT_NE(d, nullptr);
                    EXPECT_STREQ(d->GetTitle(), "Scanner Select");
                    EXPECT_EQ(SelectedIndex(d->List()), 0);
                    SelectItem(d->List(), 1);
                    d->List()->Event(tkt::Key(tkt::kEnter));  // a double click
                    EXPECT_TRUE(PumpUntil([&] { return !Front<ScannerSelectDialog>(); }));
                },
                &result);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result);
    EXPECT_STREQ(Pequip->scanner_file()->GetText(), "any.scn");
    equip_plist saved;
    saved.Init();
    ASSERT_EQ(saved.Load("afm.eqp"), 0);
    EXPECT_STREQ(saved.scanner_file()->GetText(), "any.scn");
    EXPECT_EQ(ServiceCalls(), (std::vector<std::string>{"MarkRebuild", "GoRealTime"}));
}

TEST_F(ScannerSelectTest, TheSameFileChangesNothing) {
    Pequip->microscope()->set_value(microscopeAFM);
    Pequip->scanner_file()->SetText("afm.scn");
    std::optional<bool> result;
    Drive<bool>([] { return SelectScannerFile(*Pequip); },
                [&] { ClickButton(AwaitFront<ScannerSelectDialog>(), "&Ok"); }, &result);
    EXPECT_EQ(result, std::optional<bool>(false));
}

TEST_F(ScannerSelectTest, NoSuitableFileIsSaid) {
    for (const char* f : {"afm.scn", "any.scn"}) fs::remove(Equip(f));
    Pequip->microscope()->set_value(microscopeAFM);
    Run([&] { EXPECT_FALSE(SelectScannerFile(*Pequip)); });
    EXPECT_EQ(Errors(),
              std::vector<std::string>{
                  "There are no scanner files compatible with this microscope in c:\\equip"});
}
