// The system list: its file form, reading rules, enable predicates, passwords and path sources.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PC/params/instrapi.h"
#include "PC/params/parm.h"
#include "PC/params/parmlist.h"
#include "PC/params/systemplist.h"
#include "System/filename.h"
#include "System/tests/instrumentroot.h"
#include "System/tests/testsupport.h"

namespace {

std::string GoldenPath(const char* name) { return std::string(PARAMS_GOLDEN_DIR) + name; }

std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr const char* kHeader = "\\*System list\r\n";

// The ten lines a default list leaves out.
const char* const kAbsentUntilSet[] = {"VGA palette",
                                       "GUI colors",
                                       "Runeline",
                                       "Defect review",
                                       "HSG",
                                       "Mail errors",
                                       "Mail errors to",
                                       "Mail errors from address",
                                       "Mail errors from name",
                                       "Mail errors mailhost"};

bool HasLine(const std::string& text, const std::string& key) {
    return text.find("\\" + key + ": ") != std::string::npos;
}

std::string LineOf(const std::string& text, const std::string& key) {
    const std::size_t at = text.find("\\" + key + ": ");
    if (at == std::string::npos) return "<none>";
    return text.substr(at, text.find("\r\n", at) - at);
}

class SystemList : public ::testing::Test {
protected:
    void SetUp() override {
        instrument_.emplace("syslist_test");
        root_ = instrument_->Path();
        std::filesystem::create_directories(root_ / "sys");
        system_plist::SetPasswordHashRounds(200);
        list_ = std::make_unique<system_plist>();
        list_->InitParms();
        list_->SetDirectory(DirName("c:\\sys"));
        Psystem = list_.get();
    }
    void TearDown() override {
        Psystem = nullptr;
        list_.reset();
        system_plist::SetRecipeFolderSource(nullptr);
        instrument_.reset();
    }
    void WriteFile(const std::string& text) {
        std::ofstream(root_ / "sys" / "system.par", std::ios::binary) << text;
    }
    std::string FileText() { return ReadHostFile(root_ / "sys" / "system.par"); }
    // A fresh list loaded from text.
    std::unique_ptr<system_plist> Loaded(const std::string& text, int expect = 0) {
        WriteFile(text);
        auto list = std::make_unique<system_plist>();
        list->InitParms();
        list->SetDirectory(DirName("c:\\sys"));
        EXPECT_EQ(list->Load(system_plist::kFileName), expect);
        return list;
    }

    std::filesystem::path root_;
    std::optional<ScopedInstrumentRoot> instrument_;
    std::unique_ptr<system_plist> list_;
};

TEST_F(SystemList, DefaultsMatchGoldenFile) {
    EXPECT_EQ(list_->ItemCount(), system_plist::kParameterCount);
    EXPECT_EQ(std::string(list_->KindName()), "System list");
    EXPECT_EQ(list_->Save(system_plist::kFileName), 0);
    EXPECT_EQ(FileText(), ReadHostFile(GoldenPath("system_defaults.par")));
}

TEST_F(SystemList, TagsKeysAndOrder) {
    struct Row {
        std::int32_t tag;
        const char* key;
        int type;
    };
    const Row rows[] = {
        {0x1000, "Workstation mode", 3},
        {0x1001, "Main parameter path", 4},
        {0x1002, "Equipment parameter path", 4},
        {0x1003, "Help path", 4},
        {0x1004, "Help bmp path", 4},
        {0x1005, "Equipment file", 4},
        {0x1006, "Open file", 4},
        {0x1007, "Current capture path", 4},
        {0x1008, "Current dos path", 4},
        {0x1009, "Current destination dos path", 4},
        {0x100a, "Copy path", 4},
        {0x100b, "Rename name", 4},
        {0x100c, "Printer", 3},
        {0x100d, "Printer port", 3},
        {0x100e, "Printer location", 3},
        {0x100f, "Printer mode", 3},
        {0x1010, "Printer resolution", 3},
        {0x1011, "Printer background", 3},
        {0x1012, "Number of prints", 1},
        {0x1013, "Printer color", 3},
        {0x1014, "Printer paper", 3},
        {0x1015, "Device name", 4},
        {0x1016, "Orientation", 1},
        {0x1017, "Scale", 1},
        {0x1018, "Copies", 1},
        {0x1019, "Color mode", 1},
        {0x101a, "Last captured file name", 4},
        {0x101b, "Static Image", 4},
        {0x101c, "Auto analysis path", 4},
        {0x101e, "Recipe auto analysis file", 4},
        {0x101d, "Auto analysis file", 4},
        {0x101f, "Auto results file", 4},
        {0x1021, "AutoProgram Delay", 2},
        {0x1022, "VGA palette", 0},
        {0x1023, "GUI colors", 0},
        {0x1024, "Log directory", 4},
        {0x1025, "Log file size (KB)", 1},
        {0x1026, "Log files", 1},
        {0x1027, "Macro path", 4},
        {0x1028, "Macro include", 4},
        {0x1029, "Macro file", 4},
        {0x102a, "Recipe folder", 4},
        {0x102b, "Recipe file", 4},
        {0x102c, "Recipe path", 4},
        {0x102d, "Cfg path", 4},
        {0x102e, "Startup macro", 4},
        {0x102f, "Service Password", 4},
        {0x1030, "Administrator Password", 4},
        {0x1031, "Administrator Password on", 1},
        {0x1032, "Technician Password", 4},
        {0x1033, "Password Level", 1},
        {0x1034, "User Interface Password", 4},
        {0x1035, "Instr path", 4},
        {0x1036, "Edit file", 4},
        {0x1037, "Navigator path", 4},
        {0x1038, "Local BIN files", 4},
        {0x1039, "Runeline", 3},
        {0x103a, "Defect review", 3},
        {0x103b, "HSG", 3},
        {0x103c, "DSP IRQ", 1},
        {0x103f, "Equip check", 3},
        {0x1040, "Default piezo values", 0},
        {0x1041, "Mail errors", 3},
        {0x1042, "Mail errors to", 4},
        {0x1043, "Mail errors from address", 4},
        {0x1044, "Mail errors from name", 4},
        {0x1045, "Mail errors mailhost", 4},
        {0x1046, "User Interface", 3},
        {0x1047, "Kidstep config", 4},
        {0x1048, "Last Recipe Master", 4},
        {0x1049, "Last Recipe Cloned", 4},
        {0x104a, "Tip width mode", 3},
        {0x104b, "Font Size", 3},
        {0x104c, "XY Closed Loop Configuration", 4},
    };
    static_assert(std::size(rows) == system_plist::kParameterCount);
    pi_list::Iter it(*list_);
    for (const Row& row : rows) {
        ASSERT_NE(it.Parm(), nullptr) << row.key;
        EXPECT_EQ(it.Tag(), row.tag) << row.key;
        EXPECT_STREQ(it.Parm()->Tag(), row.key);
        EXPECT_EQ(it.Parm()->Type(), row.type) << row.key;
        it.Next();
    }
    EXPECT_EQ(it.Parm(), nullptr);
    for (std::int32_t unused : {0x1020, 0x103d, 0x103e}) EXPECT_EQ(list_->FindTag(unused), nullptr);

    // Labels that differ from the key.
    EXPECT_STREQ(list_->printer_port()->Label(), "Destination");
    EXPECT_STREQ(list_->printer_paper()->Label(), "Paper Size");
    EXPECT_STREQ(list_->number_of_prints()->Label(), "Number of copies");
    EXPECT_STREQ(list_->printer_color()->Label(), "Color mode");
    EXPECT_STREQ(list_->last_captured_file_name()->Label(), "Captured file name");

    // Limits of the bounded numbers.
    EXPECT_EQ(list_->number_of_prints()->Min(), 1);
    EXPECT_EQ(list_->number_of_prints()->Max(), 10);
    EXPECT_EQ(list_->log_file_size_kb()->Max(), 1024);
    EXPECT_EQ(list_->log_files()->Max(), 999);
    EXPECT_EQ(list_->dsp_irq()->Max(), 15);
    EXPECT_EQ(list_->dsp_irq()->StepDivisor(), 100);
    EXPECT_FLOAT_EQ(list_->autoprogram_delay()->Max(), 10.0f);
    EXPECT_FLOAT_EQ(list_->autoprogram_delay()->Increment(), 0.1f);

    // The printer models.
    EXPECT_EQ(list_->printer()->Count(), 20);
    EXPECT_STREQ(list_->printer()->ItemText(5), "Co PS2 Leg");
    EXPECT_STREQ(list_->printer()->ItemText(19), "Fargo Pro BW DS");
}

TEST_F(SystemList, AccessorOfAnUnbuiltListAborts) {
    system_plist empty;
    EXPECT_EQ(SysAbortText([&] { empty.main_parameter_path(); }),
              "parmlist::search: Didn't find @00001001, in System list");
}

TEST_F(SystemList, TenLinesStayAbsentUntilReadOrSet) {
    const std::string defaults = list_->TextForm();
    for (const char* key : kAbsentUntilSet) EXPECT_FALSE(HasLine(defaults, key)) << key;
    EXPECT_TRUE(HasLine(defaults, "Workstation mode"));
    EXPECT_TRUE(HasLine(defaults, "Default piezo values"));

    // A file without them gives, after load and save, a file still without them.
    auto loaded = Loaded(defaults);
    EXPECT_EQ(loaded->TextForm(), defaults);

    // Read or set, they are written.
    list_->runeline()->SetLong(system_plist::kDisabled);
    list_->mail_errors_to()->SetText("ops@example.org");
    list_->vga_palette()->set_entry(3, {1, 2, 3});
    list_->gui_colors()->set_entry(0, 7);
    const std::string changed = list_->TextForm();
    EXPECT_EQ(LineOf(changed, "Runeline"), "\\Runeline: Disabled");
    EXPECT_EQ(LineOf(changed, "Mail errors to"), "\\Mail errors to: ops@example.org");
    EXPECT_TRUE(HasLine(changed, "VGA palette"));
    EXPECT_TRUE(HasLine(changed, "GUI colors"));
    auto reread = Loaded(std::string(kHeader) + "\\HSG: Enabled\r\n\\Mail errors: Disabled\r\n");
    const std::string text = reread->TextForm();
    EXPECT_EQ(LineOf(text, "HSG"), "\\HSG: Enabled");
    EXPECT_EQ(LineOf(text, "Mail errors"), "\\Mail errors: Disabled");
    EXPECT_FALSE(HasLine(text, "Defect review"));

    // Workstation mode forced at start-up without its set flag is not written.
    list_->workstation_mode()->SetLong(system_plist::kModeWorkstation);
    list_->workstation_mode()->MarkSet(false);
    EXPECT_FALSE(HasLine(list_->TextForm(), "Workstation mode"));
}

TEST_F(SystemList, GuiColorsFormatNumber) {
    auto* colors = list_->gui_colors();
    std::array<std::uint8_t, sys_gui_colors_parm::kEntries> scheme{};
    for (int i = 0; i < sys_gui_colors_parm::kEntries; ++i)
        scheme[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
    colors->SetDefaults(scheme);
    colors->reset();
    EXPECT_EQ(colors->entry(22), 23);
    EXPECT_EQ(colors->entry(23), 0);
    EXPECT_EQ(colors->entry(-1), 0);
    EXPECT_FALSE(colors->IsSet());

    std::string ones = "1";
    for (int i = 0; i < 23; ++i) ones += i == 4 ? " -16" : " 9";
    // Format 1: all 23 read; 240 comes back as -16.
    const char* cursor = ones.c_str();
    colors->ReadValue(cursor);
    EXPECT_TRUE(colors->IsSet());
    EXPECT_EQ(colors->entry(0), 9);
    EXPECT_EQ(colors->entry(4), 240);
    std::string expected = "\\GUI colors: 1";
    for (int i = 0; i < 23; ++i) expected += i == 4 ? " -16" : " 9";
    EXPECT_EQ(LineOf(list_->TextForm(), "GUI colors"), expected + " ");

    // Format 2: the colours stay, the line is still written with format 1.
    std::string twos = "2";
    for (int i = 0; i < 23; ++i) twos += " 3";
    cursor = twos.c_str();
    colors->ReadValue(cursor);
    EXPECT_EQ(colors->entry(0), 9);
    EXPECT_EQ(LineOf(list_->TextForm(), "GUI colors"), expected + " ");

    // A short list: back to the defaults and out of the file.
    std::string shortList = "1";
    for (int i = 0; i < 22; ++i) shortList += " 5";
    cursor = shortList.c_str();
    colors->ReadValue(cursor);
    EXPECT_EQ(colors->entry(0), 1);
    EXPECT_FALSE(HasLine(list_->TextForm(), "GUI colors"));

    // Through a whole file.
    auto loaded = Loaded(std::string(kHeader) + "\\GUI colors: 2 1 1\r\n");
    EXPECT_EQ(LineOf(loaded->TextForm(), "GUI colors"),
              "\\GUI colors: 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ");
}

TEST_F(SystemList, PaletteSignedBytesAndShortLine) {
    auto* palette = list_->vga_palette();
    EXPECT_EQ(palette->entry(7), (sys_palette_parm::Entry{48, 48, 48}));
    EXPECT_EQ(palette->entry(8), (sys_palette_parm::Entry{36, 36, 36}));
    EXPECT_FALSE(palette->entry(16).has_value());
    palette->set_entry(16, {1, 1, 1});  // ignored
    palette->set_entry(0, {240, 255, 128});
    EXPECT_TRUE(palette->IsChanged());
    const std::string line = LineOf(list_->TextForm(), "VGA palette");
    EXPECT_EQ(line.rfind("\\VGA palette: -16 -1 -128 0 0 42 0 42 0 ", 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - 9), "63 63 63 ");

    // Read back: the low 8 bits of each number.
    auto loaded = Loaded(std::string(kHeader) + line + "\r\n");
    EXPECT_EQ(loaded->vga_palette()->entry(0), (sys_palette_parm::Entry{240, 255, 128}));
    EXPECT_TRUE(loaded->vga_palette()->IsSet());

    // 47 numbers: default palette, line dropped.
    std::string text = "\\VGA palette:";
    for (int i = 0; i < 47; ++i) text += " 1";
    auto cut = Loaded(std::string(kHeader) + text + "\r\n");
    EXPECT_EQ(cut->vga_palette()->entry(1), (sys_palette_parm::Entry{0, 0, 42}));
    EXPECT_FALSE(cut->vga_palette()->IsSet());
    EXPECT_FALSE(HasLine(cut->TextForm(), "VGA palette"));
}

TEST_F(SystemList, DefaultPiezoValues) {
    auto* piezo = list_->default_piezo_values();
    EXPECT_EQ(LineOf(list_->TextForm(), "Default piezo values"), "\\Default piezo values: 0 0 0 ");
    piezo->set_value(0, -5);
    piezo->set_value(2, 2147483647);
    piezo->set_value(3, 9);  // ignored
    EXPECT_FALSE(piezo->IsChanged());
    EXPECT_EQ(piezo->value(3), 0);
    EXPECT_EQ(LineOf(list_->TextForm(), "Default piezo values"),
              "\\Default piezo values: -5 0 2147483647 ");

    auto loaded = Loaded(std::string(kHeader) + "\\Default piezo values: 7 -8 9\r\n");
    EXPECT_EQ(loaded->default_piezo_values()->value(1), -8);
    EXPECT_TRUE(loaded->default_piezo_values()->IsSet());

    // A bad second number: the first stays, the rest are 0, the line is dropped.
    auto bad = Loaded(std::string(kHeader) + "\\Default piezo values: 7 x 9\r\n");
    EXPECT_EQ(bad->default_piezo_values()->value(0), 7);
    EXPECT_EQ(bad->default_piezo_values()->value(2), 0);
    EXPECT_FALSE(HasLine(bad->TextForm(), "Default piezo values"));
}

TEST_F(SystemList, PrinterEnablePredicates) {
    struct Case {
        int port;
        bool printer, resolution, mode, prints;
    };
    const Case cases[] = {
        {0, true, true, true, true},
        {4, true, true, true, true},
        {5, true, true, false, false},    // "File"
        {6, false, false, false, false},  // "TIFF"
    };
    for (const Case& c : cases) {
        list_->printer_port()->SetLong(c.port);
        EXPECT_EQ(list_->printer()->HasValue(), c.printer) << c.port;
        EXPECT_EQ(list_->printer_resolution()->HasValue(), c.resolution) << c.port;
        EXPECT_EQ(list_->printer_mode()->HasValue(), c.mode) << c.port;
        EXPECT_EQ(list_->number_of_prints()->HasValue(), c.prints) << c.port;
        EXPECT_TRUE(list_->printer_location()->HasValue());
        EXPECT_TRUE(list_->printer_background()->HasValue());
    }
    for (int model = 0; model < 20; ++model) {
        list_->printer()->SetLong(model);
        EXPECT_EQ(list_->printer_paper()->HasValue(), model == 5 || model == 6) << model;
    }
}

TEST_F(SystemList, PasswordsAreStoredHashedAndCompareWithoutCase) {
    auto* admin = list_->administrator_password();
    EXPECT_TRUE(admin->IsEmpty());
    EXPECT_TRUE(list_->CheckPassword(admin, ""));
    EXPECT_FALSE(list_->CheckPassword(admin, "x"));

    list_->SetPassword(admin, "Open Sesame");
    const std::string stored = admin->GetText();
    EXPECT_TRUE(admin->IsHashed());
    EXPECT_LE(stored.size(), 80u);
    EXPECT_EQ(stored.find("Sesame"), std::string::npos);
    EXPECT_TRUE(admin->IsChanged());
    EXPECT_TRUE(list_->CheckPassword(admin, "open sesame"));
    EXPECT_TRUE(list_->CheckPassword(admin, "OPEN SESAME"));
    EXPECT_FALSE(list_->CheckPassword(admin, "open sesam"));
    EXPECT_FALSE(list_->CheckPassword(admin, ""));

    // A new salt each time.
    list_->SetPassword(admin, "Open Sesame");
    EXPECT_NE(stored, admin->GetText());

    // The generic text path hashes too; an empty text removes the password.
    list_->service_password()->SetText("svc");
    EXPECT_TRUE(list_->service_password()->IsHashed());
    EXPECT_TRUE(list_->CheckPassword(list_->service_password(), "SVC"));
    list_->SetPassword(list_->service_password(), "");
    EXPECT_TRUE(list_->service_password()->IsEmpty());

    // The longest passwords still fit.
    list_->SetPassword(list_->user_interface_password(), std::string(200, 'q').c_str());
    EXPECT_TRUE(
        list_->CheckPassword(list_->user_interface_password(), std::string(200, 'Q').c_str()));

    // Saved and read back, the hash still checks (it carries its own work factor).
    ASSERT_EQ(list_->Save(system_plist::kFileName), 0);
    system_plist::SetPasswordHashRounds(300);
    auto reread = Loaded(FileText());
    EXPECT_EQ(std::string(reread->administrator_password()->GetText()), admin->GetText());
    EXPECT_TRUE(reread->CheckPassword(reread->administrator_password(), "Open sesame"));
    EXPECT_FALSE(reread->IsModified());
}

TEST_F(SystemList, LegacyClearTextPasswordIsHashedOnLoad) {
    auto loaded = Loaded(std::string(kHeader) + "\\Technician Password: Tulip7\r\n\\Scale: 90\r\n");
    auto* tech = loaded->technician_password();
    EXPECT_TRUE(tech->IsHashed());
    EXPECT_TRUE(loaded->CheckPassword(tech, "tulip7"));
    EXPECT_FALSE(loaded->CheckPassword(tech, "tulip"));
    EXPECT_TRUE(loaded->IsModified());

    // Never shown: not in the list text, the dump line, the display text or the debug log.
    DebugCapture capture;
    const std::string text = loaded->TextForm();
    EXPECT_EQ(text.find("Tulip7"), std::string::npos);
    EXPECT_EQ(LineOf(text, "Technician Password").rfind("\\Technician Password: $q6$", 0), 0u);
    char line[kParmTextSize];
    tech->DumpLine(line);
    EXPECT_STREQ(line, "Technician Password     ********     ");
    char value[kParmTextSize], units[kParmTextSize], label[kParmTextSize];
    tech->Format(value, 1, units, label);
    EXPECT_STREQ(value, "********");
    loaded->Snapshot();
    loaded->RestoreSnapshot();
    EXPECT_TRUE(loaded->CheckPassword(tech, "TULIP7"));
    EXPECT_EQ(capture.Text().find("Tulip7"), std::string::npos);
    EXPECT_EQ(capture.Text().find("$q6$"), std::string::npos);

    // The next save rewrites the file with the hash.
    ASSERT_EQ(loaded->Save(system_plist::kFileName), 0);
    const std::string file = FileText();
    EXPECT_EQ(file.find("Tulip7"), std::string::npos);
    auto again = Loaded(file);
    EXPECT_TRUE(again->CheckPassword(again->technician_password(), "TULIP7"));
}

// An older clear-text password longer than the password fields can never be typed: reading it
// says so in the debug log (without the text).
TEST_F(SystemList, LegacyPasswordLongerThanTheFieldIsReported) {
    DebugCapture capture;
    auto loaded = Loaded(std::string(kHeader) +
                         "\\Administrator Password: Longpassword\r\n"
                         "\\Technician Password: Eight888\r\n");
    EXPECT_TRUE(loaded->CheckPassword(loaded->administrator_password(), "LONGPASSWORD"));
    const std::string log = capture.Text();
    EXPECT_NE(
        log.find("\"Administrator Password\" holds an older password longer than the 8 characters"),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find("Technician Password"), std::string::npos) << log;
    EXPECT_EQ(log.find("Longpassword"), std::string::npos);
}

// Files written before new hashes were taken over the upper-case fold keep working: their
// hash ("$q5$", over the lower-case fold of "tulip7") is checked as it stands and kept.
TEST_F(SystemList, HashOfTheLowerCaseFoldStillMatches) {
    const std::string stored =
        "$q5$200$.E61/.I4/kU70UgA1EsD2.$sGcglVdgyy3KzFMG2sNU9LaOHLbFhuZDpvwZOf7Wj6M";
    auto loaded = Loaded(std::string(kHeader) + "\\Technician Password: " + stored + "\r\n");
    auto* tech = loaded->technician_password();
    EXPECT_TRUE(tech->IsHashed());
    EXPECT_EQ(std::string(tech->GetText()), stored);
    EXPECT_FALSE(loaded->IsModified());
    for (const char* typed : {"tulip7", "TULIP7", "Tulip7"})
        EXPECT_TRUE(loaded->CheckPassword(tech, typed)) << typed;
    for (const char* typed : {"tulip", "tulip77", ""})
        EXPECT_FALSE(loaded->CheckPassword(tech, typed)) << typed;
    // A change stores the new form, over the upper-case fold.
    loaded->SetPassword(tech, "\xE9t\xE9");
    EXPECT_EQ(std::string(tech->GetText()).rfind("$q6$", 0), 0u);
    EXPECT_TRUE(loaded->CheckPassword(tech, "\xC9T\xC9"));
    EXPECT_FALSE(loaded->CheckPassword(tech, "ete"));
}

TEST_F(SystemList, ReadSkipsUnknownTagsAndKeepsTheRest) {
    auto loaded = Loaded(std::string(kHeader) +
                         "\\No such thing: 12\r\n"
                         "\\Printer: Co PS2 Let\r\n"
                         "\\Printer port: Nowhere\r\n"
                         "\\Log files: 20\r\n"
                         "\\@3:Dynamic: V 1\r\n"
                         "\\Main parameter path: params\r\n"
                         "\\AutoProgram Delay: 2.5\r\n"
                         "\\Help path\r\n"
                         "\\Font Size: Large\r\n");
    EXPECT_EQ(loaded->printer()->StoredIndex(), 6);
    EXPECT_EQ(loaded->printer_port()->StoredIndex(), 0);  // no matching choice: unchanged
    EXPECT_EQ(loaded->log_files()->StoredValue(), 20);
    EXPECT_STREQ(loaded->main_parameter_path()->GetText(), "params");
    EXPECT_FLOAT_EQ(loaded->autoprogram_delay()->StoredValue(), 2.5f);
    EXPECT_EQ(loaded->font_size()->StoredIndex(), 2);
    EXPECT_STREQ(loaded->help_path()->GetText(), "help");
    EXPECT_EQ(loaded->ItemCount(), system_plist::kParameterCount);
    EXPECT_EQ(loaded->TextForm().find("No such thing"), std::string::npos);

    // Another list kind, or no file: failure, defaults kept.
    auto other = Loaded("\\*Equipment list\r\n\\Scale: 5\r\n", 1);
    EXPECT_EQ(other->scale()->StoredValue(), 100);
    std::filesystem::remove(root_ / "sys" / "system.par");
    system_plist missing;
    missing.InitParms();
    missing.SetDirectory(DirName("c:\\sys"));
    EXPECT_EQ(missing.Load(system_plist::kFileName), 1);
}

TEST_F(SystemList, EquipmentFileMustBeABareName) {
    const char* const refused[] = {"c:\\other\\x.eqp", "..\\x.eqp", "sub/x.eqp", "d:x.eqp", ".."};
    for (const char* name : refused) {
        auto loaded = Loaded(std::string(kHeader) + "\\Equipment file: " + name + "\r\n");
        EXPECT_STREQ(loaded->equipment_file()->GetText(), "") << name;
    }
    auto ok = Loaded(std::string(kHeader) + "\\Equipment file: afm01.eqp\r\n");
    EXPECT_STREQ(ok->equipment_file()->GetText(), "afm01.eqp");
}

TEST_F(SystemList, DirectoryAndPathSources) {
    DirName dir;
    list_->Directory(dir);
    EXPECT_STREQ(dir.Str(), DirName("c:\\sys").Str());

    // Other lists live under "Main parameter path".
    parmlist other;
    DirName otherDir;
    other.Directory(otherDir);
    DirName expected;
    expected.Set("par");
    EXPECT_STREQ(otherDir.Str(), expected.Str());
    list_->main_parameter_path()->SetText("c:\\params");
    other.Directory(otherDir);
    EXPECT_STREQ(otherDir.Str(), DirName("c:\\params").Str());

    // InstrDir follows "Instr path", or the recipe folder while recipes run from their folders.
    list_->instr_path()->SetText("c:\\instr");
    EXPECT_STREQ(InstrDir().path, FileName("c:\\instr\\").FullPath());
    list_->recipe_folder()->SetText("c:\\recipes");
    static bool fromFolder = false;
    system_plist::SetRecipeFolderSource([] { return fromFolder; });
    EXPECT_STREQ(list_->instr_path()->GetText(), "c:\\instr");
    fromFolder = true;
    EXPECT_STREQ(list_->instr_path()->GetText(), FileName(DirName("c:\\recipes")).FullPath());
    // The file keeps the stored text.
    EXPECT_EQ(LineOf(list_->TextForm(), "Instr path"), "\\Instr path: c:\\instr");
    fromFolder = false;
}

}  // namespace
