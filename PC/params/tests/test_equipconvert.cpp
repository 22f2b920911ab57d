// Old equipment files turned into scanner and equipment files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "PC/params/equipconvert.h"
#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/plists/scanner.h"
#include "PC/params/parm.h"
#include "PC/params/systemplist.h"
#include "PC/plists/microscope.h"
#include "System/debug.h"
#include "System/filename.h"
#include "System/tests/instrumentroot.h"

namespace {

std::string gLog;
std::vector<std::string> gWindow;

int Capture(DebugType, const char* format, va_list args) {
    char text[1024];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    gLog += text;
    return n;
}

TEST(EquipConvertWords, FindOldChoice) {
    const struct {
        const char* text;
        const char* key;
        std::span<const OldWord> table;
        std::int32_t value;
    } rows[] = {
        {"\\Robot: Equipe\r\n", "\\Robot:", OldRobotTable, 2},
        {"\\Robot: Yes\r\n", "\\Robot:", OldRobotTable, 1},
        {"\\Robot: Genmark\r\n", "\\Robot:", OldRobotTable, 1},
        {"\\Robot: None\r\n", "\\Robot:", OldRobotTable, 0},     // begins with "No"
        {"\\Robot: equipe\r\n", "\\Robot:", OldRobotTable, -1},  // exact case
        {"\\Robot: Maybe\r\n", "\\Robot:", OldRobotTable, -1},
        {"\\Lines: 5\r\n", "\\Robot:", OldRobotTable, -1},
        {"\\Start context:    LS_SR_AFM\r\n", "\\Start context:", OldStartContextTable, 12},
        {"\\Start context: \tRS_SR_AFM\r\n", "\\Start context:", OldStartContextTable, 11},
        {"\\Start context: TM_AFM\r\n", "\\Start context:", OldStartContextTable, 4},
        {"\\Start context: STM_X\r\n", "\\Start context:", OldStartContextTable, 1},
        {"\\Start context: 301_STM\r\n", "\\Start context:", OldStartContextTable, 5},
        {"\\Start context: XY_SR_AFM\r\n", "\\Start context:", OldStartContextTable, 9},
        {"\\Is serial: Yes\r\n", "\\Is serial:", OldYesNoTable, 1},
        {"\\Is serial: No\r\n", "\\Is serial:", OldYesNoTable, 0},
    };
    for (const auto& r : rows) EXPECT_EQ(FindOldChoice(r.text, r.key, r.table), r.value) << r.text;
}

TEST(EquipConvertWords, ScannerStemFromSerialIsABareName) {
    const struct {
        const char* serial;
        const char* stem;
    } rows[] = {
        {"srls-AB1234 more words", "AB1234"},
        {"SRLS-x9", "x9"},
        {"SRLS77", "77"},
        {"Srls_9", "_9"},
        {"plain_name-2", "plain_name-2"},
        {"", ""},
        {"SRLS-", ""},
        {"..\\..\\evil", ""},
        {"a/b", ""},
        {"c:x", ""},
        {"name.ext", ""},
        {"CON", ""},
        {"srls-com1", ""},
        {"lpt9", ""},
        {"COM10", "COM10"},
        {"0123456789012345678901234567890123", ""},  // too long
    };
    for (const auto& r : rows) EXPECT_EQ(ScannerStemFromSerial(r.serial), r.stem) << r.serial;
}

TEST(EquipConvertWords, ReadOldParmValue) {
    equip_plist equip;
    equip.InitParms();
    ReadOldParmValue(equip.motor_sensitivity(), "\\Other: 1\r\n\\Motor sensitivity:   2.5\r\n");
    EXPECT_FLOAT_EQ(equip.motor_sensitivity()->AsFloat(), 2.5f);
    ReadOldParmValue(equip.motor_sensitivity(), "\\Other: 1\r\n");
    EXPECT_FLOAT_EQ(equip.motor_sensitivity()->AsFloat(), 2.5f);
}

class EquipConvertFiles : public ::testing::Test {
protected:
    void SetUp() override {
        InstallMicroscopeKind();
        gLog.clear();
        gWindow.clear();
        SetDebugOutputHook(Capture);
        instrument_.emplace("equipconvert_test");
        root_ = instrument_->Path();
        std::filesystem::create_directories(root_ / "equip");
        system_ = new system_plist();
        Psystem = system_;
        system_->InitParms();
        system_->equipment_parameter_path()->SetText("c:\\equip");
        EquipConvertHooks hooks;
        hooks.showMessage = [](const char* title, const char* text) {
            gWindow.push_back(std::string("show ") + title + "|" + text);
        };
        hooks.eraseMessage = [] { gWindow.push_back("erase"); };
        SetEquipConvertHooks(hooks);
    }
    void TearDown() override {
        SetEquipConvertHooks({});
        Psystem = nullptr;
        delete system_;
        instrument_.reset();
        SetDebugOutputHook(nullptr);
    }
    // The file layer finds names in any case, and may store them folded.
    std::filesystem::path Find(const std::string& name) {
        auto lower = [](std::string t) {
            for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return t;
        };
        for (const auto& e : std::filesystem::directory_iterator(root_ / "equip"))
            if (lower(e.path().filename().string()) == lower(name)) return e.path();
        return {};
    }
    std::string Eqp() {
        for (const auto& name : Files())
            if (name.ends_with(".eqp")) return name;
        return {};
    }
    std::string Text(const std::string& name) {
        std::ifstream in(Find(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Put(const std::string& name, const std::string& text) {
        std::ofstream(root_ / "equip" / name, std::ios::binary) << text;
    }
    bool Has(const std::string& name) { return !Find(name).empty(); }
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(root_ / "equip"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string OldFile(const char* kind, const char* serial, const char* extra) {
        return std::string("\\*") + kind +
               "\r\n\\Z sensitivity: 12.5\r\n\\Is FM: Yes\r\n\\Is Linear: Yes\r\n\\Serial number: " +
               serial + "\r\n" + extra;
    }
    system_plist* system_ = nullptr;
    std::filesystem::path root_;
    std::optional<ScopedInstrumentRoot> instrument_;
};

TEST_F(EquipConvertFiles, OldFileBecomesScannerAndEquipmentFiles) {
    Put("lab.par", OldFile("Microscope list", "srls-AB1234 second word",
                           "\\Start context:   LS_SR_AFM\r\n\\Robot: Genmark\r\n\\Is serial: No\r\n"
                           "\\Motor sensitivity: 2.5\r\n"));
    ConvertOldEquipFiles();
    EXPECT_EQ(gWindow, (std::vector<std::string>{"show Equip converter|Converting old equip files",
                                                 "erase"}));
    EXPECT_FALSE(Has("lab.par"));
    EXPECT_TRUE(Has("lab.000"));
    ASSERT_TRUE(Has("AB1234.scn")) << gLog;

    scanner_plist scanner;
    scanner.InitParms();
    scanner.SetDynamic(true);
    ASSERT_EQ(scanner.Load("AB1234.scn"), 0);
    EXPECT_STREQ(scanner.serial_number()->GetText(), "srls-AB1234 second word");
    const std::string scn = Text("AB1234.scn");
    EXPECT_EQ(scn.rfind("\\*Scanner list\r\n", 0), 0u);
    EXPECT_NE(scn.find("Sens. Zscan"), std::string::npos);
    EXPECT_NE(scn.find("12.5 nm/V"), std::string::npos);
    EXPECT_NE(scn.find("\\Scanner type: "), std::string::npos);

    const std::string eqpName = Eqp();
    EXPECT_EQ(eqpName.rfind("finch", 0), 0u) << eqpName;
    equip_plist loaded;
    loaded.InitParms();
    ASSERT_EQ(loaded.Load(eqpName.c_str()), 0);
    EXPECT_EQ(loaded.GetMicroscope(), 13);  // Lark with a robot is a Finch
    EXPECT_EQ(loaded.GetRobot(), 1);
    EXPECT_EQ(loaded.GetController(), 7);
    EXPECT_EQ(loaded.GetExtender(), 1);
    EXPECT_FLOAT_EQ(loaded.motor_sensitivity()->AsFloat(), 2.5f);
    EXPECT_STREQ(loaded.scanner_file()->GetText(), "ab1234.scn");  // names are kept folded

    const std::string dir = FileName("c:\\equip\\").FullPath();
    EXPECT_NE(gLog.find("convert "), std::string::npos);
    EXPECT_NE(gLog.find("serial number: srls-AB1234 second word\n"), std::string::npos);
    EXPECT_NE(gLog.find("write scanner file "), std::string::npos);
    EXPECT_NE(gLog.find("write equip file "), std::string::npos);
}

TEST_F(EquipConvertFiles, LarkWithoutRobotStaysLark) {
    Put("one.par",
        OldFile("Microscope list", "S1", "\\Start context: LS_SR_AFM\r\n\\Is serial: Yes\r\n"));
    ASSERT_TRUE(ConvertOldEquipFile(FileName("c:\\equip\\one.par"))) << gLog;
    EXPECT_EQ(Eqp().rfind("lark", 0), 0u) << gLog;
    EXPECT_TRUE(Has("one.par"));  // moving aside is the loop's job
}

TEST_F(EquipConvertFiles, DadiMicroscopeListIsReadOnTheSecondTry) {
    Put("dadi.par", OldFile("Dadi Microscope list", "SRLS-D7", "\\Start context: AFM\r\n"));
    ASSERT_TRUE(ConvertOldEquipFile(FileName("c:\\equip\\dadi.par"))) << gLog;
    const std::string scn = Text("D7.scn");
    EXPECT_EQ(scn.rfind("\\*Scanner list\r\n", 0), 0u);
    EXPECT_EQ(scn.find("Sens. Zscan"), std::string::npos);
}

TEST_F(EquipConvertFiles, TakenNamesCountUp) {
    Put("ABCDEFGH.scn", "x");
    Put("ABCDEF00.scn", "x");
    Put("a.par", OldFile("Microscope list", "SRLS-ABCDEFGH", "\\Start context: AFM\r\n"));
    Put("a.000", "older");
    Put("b.par", OldFile("Microscope list", "SRLS-ABCDEFGH", "\\Start context: AFM\r\n"));
    ConvertOldEquipFiles();
    EXPECT_TRUE(Has("ABCDEF01.scn"));
    EXPECT_TRUE(Has("ABCDEF02.scn"));
    EXPECT_EQ(Text("ABCDEFGH.scn"), "x");
    EXPECT_EQ(Text("a.000"), "older");
    EXPECT_TRUE(Has("a.001"));
    EXPECT_TRUE(Has("b.000"));
    // The second file for the same microscope finds the equipment file there.
    EXPECT_NE(gLog.find("already exists\n"), std::string::npos);
    EXPECT_EQ(gLog.find("write equip file "), gLog.rfind("write equip file "));
}

TEST_F(EquipConvertFiles, UnsafeSerialFallsBackToTheOldStem) {
    const char* const serials[] = {"..\\..\\escape", "SRLS-CON", "c:\\x\\y", "x/../../y", ""};
    int n = 0;
    for (const char* serial : serials) {
        const std::string stem = "old" + std::to_string(n++);
        Put(stem + ".par", OldFile("Microscope list", serial, ""));
        ASSERT_TRUE(ConvertOldEquipFile(FileName(("c:\\equip\\" + stem + ".par").c_str())))
            << serial;
        EXPECT_TRUE(Has(stem + ".scn")) << serial;
    }
    // Nothing was written outside the equipment directory.
    for (const auto& e : std::filesystem::recursive_directory_iterator(root_))
        EXPECT_EQ(e.path().parent_path().filename(), e.is_directory() ? root_.filename() : "equip")
            << e.path();
}

TEST_F(EquipConvertFiles, UnreadableFilesAreStillMovedAside) {
    Put("scan.par", "\\*Scan list\r\n\\Lines: 5\r\n");
    ConvertOldEquipFiles();
    EXPECT_NE(gLog.find("couldn't read old micro plist\n"), std::string::npos);
    EXPECT_EQ(Files(), std::vector<std::string>{"scan.000"});
    gLog.clear();
    EXPECT_FALSE(ConvertOldEquipFile(FileName("c:\\equip\\missing.par")));
    EXPECT_NE(gLog.find("failed opening old equip file\n"), std::string::npos);
    gWindow.clear();
    ConvertOldEquipFiles();  // nothing left: no window
    EXPECT_TRUE(gWindow.empty());
}

}  // namespace

namespace {
std::vector<std::string>& ShownErrors() {
    static std::vector<std::string> shown;
    return shown;
}
}  // namespace

// The vision code gives up: only a frame-grabber configuration shows the message, and the choice
// ends as "None" either way.
TEST(EquipConvertVision, VisionFailedShowsTheErrorOnlyForAFrameGrabberAndSetsNone) {
    equip_plist equip;
    equip.Init();
    equip_plist* const previous = Pequip;
    Pequip = &equip;
    const EquipServiceHooks previousHooks = GetEquipServiceHooks();
    EquipServiceHooks hooks = previousHooks;
    hooks.sayError = [](const char* text) { ShownErrors().push_back(text); };
    SetEquipServiceHooks(hooks);
    ShownErrors().clear();

    equip.vision()->set_value(1);
    EXPECT_TRUE(PequipManager::VisionFailed("No frame grabber"));
    EXPECT_EQ(equip.vision()->get_value(), visionNone);
    ASSERT_EQ(ShownErrors().size(), 1u);
    EXPECT_EQ(ShownErrors()[0], "No frame grabber");

    EXPECT_TRUE(PequipManager::VisionFailed("again"));  // already "None": nothing shown
    EXPECT_EQ(ShownErrors().size(), 1u);
    EXPECT_EQ(equip.vision()->get_value(), visionNone);

    SetEquipServiceHooks(previousHooks);
    Pequip = previous;
}
