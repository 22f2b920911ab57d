// The Equipment dialog and the saving of edited equipment files, driven headless: new files named
// from the configuration (and never over another file), moves, the rows that apply, "&Advanced...",
// the checks of "&Ok", and the system "Equipment file" after editing the file in force.
#include "PC/params/dialogs/equipedit.h"

#include "PC/params/dialogs/microscopeselect.h"
#include "PC/params/dialogs/scannerselect.h"
#include "PC/params/dialogs/tests/equipdialogtest.h"

namespace {

using namespace equipdlgtest;

const char* MicroscopeText(int m) {
    static equip_plist names;
    static const bool built = (names.Init(), true);
    (void)built;
    return names.microscope()->ItemText(m);
}

class EquipEditTest : public EquipDialogTest {
protected:
    void SetUp() override {
        EquipDialogTest::SetUp();
        PutScanner("afm.scn", 2, "SN 7");
        PutScanner("any.scn", 0);
        PutScanner("strata.scn", 3);
    }

    // Edits the entry's file while `body` drives the Equipment dialog.
    bool Edit(EquipFileEntry& entry, const std::function<void(EquipmentDialog*)>& body) {
        std::optional<bool> result;
        Drive<bool>([&] { return EditEquipFile(entry); },
                    [&] {
                        auto* d = AwaitFront<EquipmentDialog>();
                        ASSERT_NE(d, nullptr);
                        body(d);
                    },
                    &result);
        return result.value_or(false);
    }
    // Chooses a scanner file through "&Scanner" (the entry at that index of Scanner Select).
    void ChooseScanner(EquipmentDialog* d, int index) {
        ClickButton(d, "&Scanner");
        auto* s = AwaitFront<ScannerSelectDialog>();
        ASSERT_NE(s, nullptr);
        SelectItem(s->List(), index);
        ClickButton(s, "&Ok");
        ASSERT_TRUE(PumpUntil([&] { return Front<EquipmentDialog>() == d; }));
    }
    void Accept(EquipmentDialog* d) {
        ClickButton(d, "&Ok");
        PumpUntil([&] { return Front<EquipmentDialog>() != d; });
    }
    // A new AFM without extender, its scanner chosen, accepted.
    bool NewAfm(EquipFileEntry& entry) {
        return Edit(entry, [&](EquipmentDialog* d) {
            EXPECT_STREQ(d->GetTitle(), "Equipment - New");
            Choose(d, "Microscope", MicroscopeText(microscopeAFM));
            ChooseScanner(d, 0);
            Accept(d);
        });
    }
};

}  // namespace

TEST_F(EquipEditTest, NewFilesTakeTheDefaultNameThenNumberedNamesAndNeverOverwrite) {
    EquipFileEntry first, second;
    EXPECT_TRUE(NewAfm(first));
    EXPECT_EQ(first.name, "afm.eqp");
    EXPECT_EQ(first.description, "AFM");
    EXPECT_TRUE(NewAfm(second));
    EXPECT_EQ(second.name, "afm0.eqp");

    // afm1 ... afm98 taken too: the save is refused and nothing is written over.
    for (int n = 1; n < 99; ++n)
        PutEquip("afm" + std::to_string(n) + ".eqp", "taken", microscopeSTM);
    const std::string before = ReadBytes(Equip("afm98.eqp"));
    EquipFileEntry third;
    EXPECT_FALSE(NewAfm(third));
    EXPECT_TRUE(third.name.empty());
    EXPECT_EQ(EquipFiles().size(), 100u);
    EXPECT_EQ(ReadBytes(Equip("afm98.eqp")), before);
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().back(),
              "The names afm.eqp and afm0.eqp to afm98.eqp are all taken in c:\\equip.\n"
              "The new equipment file was not saved.");
}

TEST_F(EquipEditTest, ChooseEquipFileNameSkipsTakenNamesAndCountsTheFileItself) {
    PutEquip("wrenxt.eqp", "a", microscopeWren);
    PutEquip("wrenxt0.eqp", "b", microscopeWren);
    EXPECT_EQ(ChooseEquipFileName("wrenxt.eqp", ""), "wrenxt1.eqp");
    EXPECT_EQ(ChooseEquipFileName("wrenxt.eqp", "WRENXT0.EQP"), "wrenxt0.eqp");
    EXPECT_EQ(ChooseEquipFileName("lark.eqp", ""), "lark.eqp");
}

TEST_F(EquipEditTest, EditingTheFileInForceEmptiesTheSystemEquipmentFile) {
    struct Case {
        const char* name;
        const char* ecPot;  // a new choice, or null to change only the description
        const char* file;   // where the file is afterwards
    };
    const Case cases[] = {
        {"default name kept", nullptr, "afm.eqp"},
        // An EC potentiostat changes the default name: the file moves (and is still in force).
        {"moved", "Basic", "afmec.eqp"},
    };
    for (const Case& c : cases) {
        for (const std::string& f : EquipFiles()) fs::remove(Equip(f));
        PutEquip("afm.eqp", "AFM", microscopeAFM, controllerVARE, "afm.scn");
        Psystem->equipment_file()->SetText("AFM.EQP");
        EquipFileEntry entry;
        entry.name = "afm.eqp";
        EXPECT_TRUE(Edit(entry, [&](EquipmentDialog* d) {
            EXPECT_STREQ(d->GetTitle(), "Equipment - afm.eqp");
            if (c.ecPot)
                Choose(d, "EC Pot", c.ecPot);
            else
                d->List()->description()->SetText("Renamed in place");
            Accept(d);
        })) << c.name;
        EXPECT_EQ(entry.name, c.file) << c.name;
        EXPECT_EQ(EquipFiles(), std::vector<std::string>{c.file}) << c.name;
        EXPECT_STREQ(Psystem->equipment_file()->GetText(), "") << c.name;
    }
}

TEST_F(EquipEditTest, AFileWhoseDefaultNameDiffersKeepsItsNameWhenTheDefaultStays) {
    PutEquip("lab2.eqp", "Lab", microscopeAFM, controllerVARE, "afm.scn");
    EquipFileEntry entry;
    entry.name = "lab2.eqp";
    EXPECT_TRUE(Edit(entry, [&](EquipmentDialog* d) {
        d->List()->description()->SetText("Lab two");
        Accept(d);
    }));
    EXPECT_EQ(entry.name, "lab2.eqp");
    EXPECT_EQ(entry.description, "Lab two");
    EXPECT_EQ(EquipFiles(), std::vector<std::string>{"lab2.eqp"});
}

TEST_F(EquipEditTest, CancelWritesNothing) {
    PutEquip("afm.eqp", "AFM", microscopeAFM, controllerVARE, "afm.scn");
    const std::string before = ReadBytes(Equip("afm.eqp"));
    EquipFileEntry entry;
    entry.name = "afm.eqp";
    EXPECT_FALSE(Edit(entry, [&](EquipmentDialog* d) {
        Choose(d, "EC Pot", "Basic");
        ClickButton(d, "&Cancel");
    }));
    EXPECT_EQ(ReadBytes(Equip("afm.eqp")), before);
    EXPECT_EQ(EquipFiles(), std::vector<std::string>{"afm.eqp"});
}

TEST_F(EquipEditTest, AnUnreadableFileEndsTheEdit) {
    WriteBytes(Equip("bad.eqp"), "\\*Scanner list\r\n");
    EquipFileEntry entry;
    entry.name = "bad.eqp";
    Run([&] { EXPECT_FALSE(EditEquipFile(entry)); });
    EXPECT_EQ(Errors(), std::vector<std::string>{"Error reading bad.eqp"});
}

TEST_F(EquipEditTest, OkChecksMicroscopeAndScannerFile) {
    WriteBytes(Equip("broken.scn"), "\\*Equipment list\r\n");
    struct Case {
        const char* name;
        int microscope;
        const char* scanner;
        const char* error;  // null: accepted
    };
    const Case cases[] = {
        {"no microscope", microscopeNone, "afm.scn", "No microscope type selected"},
        {"no scanner", microscopeAFM, "", "No scanner selected"},
        {"missing scanner", microscopeAFM, "gone.scn", "No scanner selected"},
        {"not a scanner file", microscopeAFM, "broken.scn", "Invalid scanner file 'broken.scn'"},
        {"wrong type", microscopeAFM, "strata.scn", "Incompatible scanner file 'strata.scn'"},
        {"type None", microscopeWren, "any.scn", nullptr},
        {"required type", microscopeAFM, "afm.scn", nullptr},
    };
    for (const Case& c : cases) {
        boxes.clear();
        EquipFileEntry entry;
        bool stayed = false;
        const bool saved = Edit(entry, [&](EquipmentDialog* d) {
            d->List()->microscope()->set_value(c.microscope);
            d->List()->scanner_file()->SetText(c.scanner);
            ClickButton(d, "&Ok");
            Pump(4);
            stayed = Front<EquipmentDialog>() == d;
        });
        EXPECT_EQ(stayed, c.error != nullptr) << c.name;
        EXPECT_EQ(saved, c.error == nullptr) << c.name;
        if (c.error) {
            EXPECT_EQ(Errors(), std::vector<std::string>{c.error}) << c.name;
        }
    }
}

TEST_F(EquipEditTest, RowsFollowTheMicroscopeAndAdvancedAddsItsRows) {
    Psystem->equip_check()->set_value(system_plist::kYes);
    PutEquip("vireo.eqp", "Vireo", microscopeVireo, controllerVARE, "strata.scn");
    EquipFileEntry entry;
    entry.name = "vireo.eqp";
    Edit(entry, [&](EquipmentDialog* d) {
        const std::vector<std::string> large{
            "Description", "Controller",  "Microscope", "Extender", "EC Pot", "Tip Exchange",
            "Vision",      "Zoom System", "Air Table",  "Robot",    "SECS",   "Profiler"};
        EXPECT_EQ(d->RowLabels(), large);
        d->List()->tip_exchange()->set_value(tipExchangeBasic);
        Choose(d, "Microscope", MicroscopeText(microscopeAFM));
        // An AFM is no type-A microscope: no extender row.
        EXPECT_EQ(d->RowLabels(), (std::vector<std::string>{"Description", "Controller",
                                                            "Microscope", "EC Pot", "Vision"}));
        // The rules cleared what an AFM cannot have.
        EXPECT_EQ(d->List()->tip_exchange()->get_value(), tipExchangeNone);

        EXPECT_NE(FindButton(d, "&Advanced..."), nullptr);
        ClickButton(d, "&Advanced...");
        ASSERT_TRUE(PumpUntil([&] { return d->Advanced() && !FindButton(d, "&Advanced..."); }));
        EXPECT_EQ(d->RowLabels(), (std::vector<std::string>{
                                      "Description", "Controller", "Microscope", "EC Pot", "Vision",
                                      "Scanner file", "Profile name", "Controller dadi",
                                      "Microscope dadi", "Input dadi", "Custom dadi"}));
        EXPECT_EQ(AllButtonTexts(d),
                  (std::vector<std::string>{"&Cancel", "&Scanner", "&Ok", "Serial..."}));
    });
}

TEST_F(EquipEditTest, AnEmptyDescriptionIsBuiltFromTheConfiguration) {
    PutEquip("afm.eqp", "My own words", microscopeAFM, controllerVARE, "afm.scn");
    EquipFileEntry entry;
    entry.name = "afm.eqp";
    Edit(entry, [&](EquipmentDialog* d) {
        EXPECT_FALSE(d->AutoDescription());
        d->List()->description()->SetText("");
        d->DescriptionChanged();
        EXPECT_STREQ(d->List()->GetDescription(), "AFM");
        EXPECT_TRUE(d->AutoDescription());
    });
}

TEST_F(EquipEditTest, AdvancedOnALargeSampleMicroscopeAddsSerialStageAndAnalog) {
    PutEquip("vireo.eqp", "Vireo", microscopeVireo, controllerVARE, "strata.scn");
    EquipFileEntry entry;
    entry.name = "vireo.eqp";
    Edit(entry, [&](EquipmentDialog* d) {
        ClickButton(d, "&Advanced...");
        ASSERT_TRUE(PumpUntil([&] { return d->Advanced(); }));
        const std::vector<std::string> labels = d->RowLabels();
        const auto at = [&](const char* label) {
            return std::find(labels.begin(), labels.end(), label) - labels.begin();
        };
        // Without a port for it, no temperature controller row.
        EXPECT_EQ(at("Temp Controller"), static_cast<long>(labels.size()));
        EXPECT_LT(at("Profiler"), at("Serial stage"));
        EXPECT_EQ(at("Serial stage") + 1, at("Analog 2"));
        EXPECT_EQ(at("Analog 2") + 1, at("Scanner file"));
    });
}
