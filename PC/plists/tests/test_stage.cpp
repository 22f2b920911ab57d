// The stage list: what the equipment builds, the stage files of two microscopes, the accessor
// names, and the entries with behaviour of their own (hex texts, origins, SPM steps, safety
// minimums, the chamber motors' micrometres, the relative positions on the polar stage).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PC/params/equipplist.h"
#include "PC/params/parmlist.h"
#include "PC/plists/stage.h"
#include "System/fatal.h"
#include "System/tests/instrumentroot.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Golden(const char* name) { return ReadAll(std::string(PLISTS_GOLDEN_DIR) + name); }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string FatalOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const SysAbortError& e) {
        return e.what();
    }
    return {};
}

std::string Written(parm& p) {
    char text[64];
    char* cursor = text;
    EXPECT_TRUE(p.WriteValue(cursor, text + sizeof text));
    return std::string(text, cursor);
}

// Lists built for an equipment's Microscope choice and published as the stage list, as the
// stage object does; the globals come back afterwards.
class StageList : public ::testing::Test {
protected:
    void SetUp() override {
        equip_.InitParms();
        Pequip = &equip_;
        Pstage = nullptr;
    }
    void TearDown() override {
        Pstage = savedStage_;
        Pequip = savedEquip_;
    }
    stage_plist& Build(int microscope) {
        equip_.microscope()->set_value(microscope);
        list_ = std::make_unique<stage_plist>();
        Pstage = list_.get();
        list_->InitParms();
        return *list_;
    }
    // Reads list text (its header added) into the list.
    static void Read(stage_plist& list, const std::string& lines) {
        const std::string text = "\\*Stage list\r\n" + lines;
        const char* cursor = text.c_str();
        ASSERT_EQ(list.ReadText(cursor, text.c_str(), text.c_str() + text.size() + 1), 0);
        list.AfterRead();
    }

    equip_plist equip_;
    std::unique_ptr<stage_plist> list_;

private:
    equip_plist* savedEquip_ = Pequip;
    stage_plist* savedStage_ = Pstage;
};

// ---- building

TEST_F(StageList, TheServoSetUpComesWithMicroscope14AndAbove) {
    const struct {
        int microscope;
        int entries;
    } cases[] = {{0, 303}, {12, 303}, {13, 303}, {14, 372}, {15, 372}};
    for (const auto& c : cases) {
        stage_plist& list = Build(c.microscope);
        EXPECT_EQ(list.ItemCount(), c.entries) << "Microscope " << c.microscope;
        EXPECT_EQ(list.Kind(), stage_plist::kKind);
        EXPECT_STREQ(list.KindName(), "Stage list");
    }
    // Without an equipment list the list is the one without servo set-up.
    Pequip = nullptr;
    stage_plist bare;
    bare.InitParms();
    EXPECT_EQ(bare.ItemCount(), stage_plist::kEntryCountWithoutServo);
}

TEST_F(StageList, StageFilesHoldEveryEntryInInsertionOrder) {
    const struct {
        int microscope;
        const char* golden;
    } cases[] = {{12, "stage_m12.par"}, {15, "stage_m15.par"}};
    for (const auto& c : cases) {
        const std::string golden = Golden(c.golden);
        ASSERT_FALSE(golden.empty()) << c.golden;
        stage_plist& built = Build(c.microscope);
        built.SetAllSet(true);
        EXPECT_EQ(built.TextForm(), golden) << c.golden;
        // A fresh list reads the file and writes the same bytes.
        stage_plist& read = Build(c.microscope);
        const char* cursor = golden.c_str();
        ASSERT_EQ(read.ReadText(cursor, golden.c_str(), golden.c_str() + golden.size() + 1), 0);
        read.SetAllSet(true);  // the reader takes no value from an empty text
        EXPECT_EQ(read.TextForm(), golden) << c.golden;
    }
}

TEST_F(StageList, AFreshListWritesTheEntriesSetFromTheStart) {
    const struct {
        int microscope;
        std::size_t lines;
        const char* first;
        const char* golden;
    } cases[] = {{12, 87, "\\X max error: 5\r", "stage_m12.par"},
                 {15, 144, "\\X settle time: 0\r", "stage_m15.par"}};
    for (const auto& c : cases) {
        const std::vector<std::string> lines = Lines(Build(c.microscope).TextForm());
        ASSERT_EQ(lines.size(), c.lines + 1) << c.microscope;
        EXPECT_EQ(lines.front(), "\\*Stage list\r");
        EXPECT_EQ(lines[1], c.first) << c.microscope;
        EXPECT_EQ(lines.back(), "\\Exclusion Warning Level: 0\r") << c.microscope;
        // The lines of the full file, in its order (no chamber motor among them).
        const std::vector<std::string> full = Lines(Golden(c.golden));
        auto at = full.begin();
        for (const std::string& line : lines) {
            at = std::find(at, full.end(), line);
            EXPECT_NE(at, full.end()) << c.microscope << ": " << line;
            EXPECT_EQ(line.find("CMZ"), std::string::npos) << line;
        }
        EXPECT_NE(std::find(lines.begin(), lines.end(), "\\Controller address: 210\r"),
                  lines.end());
    }
}

TEST_F(StageList, AccessorsFollowTheKeyRule) {
    stage_plist& list = Build(15);
    ASSERT_EQ(stage_plist::Accessors().size(), static_cast<std::size_t>(stage_plist::kEntryCount));
    pi_list::Iter it(list);
    for (const plrows::AccessorTag& a : stage_plist::Accessors()) {
        ASSERT_NE(it.Parm(), nullptr) << a.name;
        EXPECT_EQ(it.Tag(), a.tag) << a.name;
        EXPECT_EQ(plrows::AccessorName(it.Parm()->Tag()), a.name);
        it.Next();
    }
    EXPECT_EQ(list.spm_units_count(), list.search(0x5090, true));
    EXPECT_EQ(list.optics_spm_move_simultaneous(), list.search(0x5161, true));
    EXPECT_STREQ(list.optical_initial_status()->Tag(), "Optical initial status");
    EXPECT_EQ(list.tip_z_exclusion_2_cnts(), list.search(0x5032, true));
    EXPECT_EQ(list.last_cmz3_count_um(), list.search(0x5177, true));
}

TEST_F(StageList, AServoAccessorOnAListWithoutServoIsFatal) {
    stage_plist& list = Build(12);
    EXPECT_EQ(FatalOf([&] { list.x_derivative(); }),
              "parmlist::search: Didn't find @000050C0, in Stage list");
    EXPECT_EQ(FatalOf([&] { list.optics_spm_move_simultaneous(); }),
              "parmlist::search: Didn't find @00005161, in Stage list");
    EXPECT_NE(list.spm_units_count(), nullptr);
    EXPECT_NE(list.x_max_error(), nullptr);
}

// ---- entries with behaviour of their own

TEST_F(StageList, HexEntriesWriteAndReadBareUpperCaseHex) {
    stage_plist& list = Build(12);
    EXPECT_EQ(Written(*list.controller_address()), "210");
    EXPECT_EQ(Written(*list.aux_port()), "FFFFFFFF");
    const struct {
        const char* text;
        std::int32_t value;
        std::size_t used;
        const char* written;
    } cases[] = {
        {"ffff", 65535, 4, "FFFF"},
        {"3ff", 1023, 3, "3FF"},
        {"3FF\r\n", 1023, 3, "3FF"},
        {" 12", 18, 3, "12"},
        {"FFFFFFFF", -1, 8, "FFFFFFFF"},
        {"zz", 528, 0, "210"},  // no number: nothing changes
        {"", 528, 0, "210"},
    };
    for (const auto& c : cases) {
        parm_stage_hex& p = *list.controller_address();
        p.SetValueRaw(528);
        p.MarkSet(false);
        const char* cursor = c.text;
        p.ReadValue(cursor);
        EXPECT_EQ(p.get_value(1), c.value) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(cursor - c.text), c.used) << c.text;
        EXPECT_TRUE(p.IsSet()) << c.text;
        EXPECT_EQ(Written(p), c.written) << c.text;
    }
    // Never "linked", and the framework's hex keeps its own text.
    list.mouse_port()->SetLinked(true);
    EXPECT_EQ(Written(*list.mouse_port()), "0");
    parm_hex plain(nullptr);
    plain.SetValueRaw(528);
    EXPECT_EQ(Written(plain), "0x210");
    // Through the list text.
    Read(list, "\\Aux port: ffff\r\n");
    EXPECT_NE(list.TextForm().find("\\Aux port: FFFF\r\n"), std::string::npos);
}

TEST_F(StageList, AnOriginTakesTheCentreOriginUntilItHasAValue) {
    const struct {
        const char* file;
        std::int32_t (*read)(stage_plist&);
        std::int32_t value;
        const char* line;
    } cases[] = {
        {"\\Stage center Y origin: -500\r\n",
         [](stage_plist& l) { return l.stage_y_origin()->get_value(1); }, -500,
         "\\Stage Y origin: -500\r\n"},
        {"\\Stage center X origin: 1234\r\n",
         [](stage_plist& l) { return l.stage_x_origin()->AsLong(); }, 1234,
         "\\Stage X origin: 1234\r\n"},
        {"\\Stage center Z origin: 9\r\n\\Stage Z origin: 4\r\n",
         [](stage_plist& l) { return l.stage_z_origin()->get_value(1); }, 4,
         "\\Stage Z origin: 4\r\n"},
    };
    for (const auto& c : cases) {
        stage_plist& list = Build(12);
        Read(list, c.file);
        const std::string before = list.TextForm();
        EXPECT_EQ(c.read(list), c.value) << c.file;
        // Read once, the origin counts as set and is saved; later centre changes leave it.
        EXPECT_NE(list.TextForm().find(c.line), std::string::npos) << c.file;
        list.stage_center_x_origin()->set_value(77, 1, 1);
        list.stage_center_y_origin()->set_value(77, 1, 1);
        EXPECT_EQ(c.read(list), c.value) << c.file;
        if (std::string(c.file).find("Stage Z origin") == std::string::npos) {
            EXPECT_EQ(before.find(c.line), std::string::npos) << c.file;
        }
    }
}

TEST_F(StageList, SpmStepsKeepWholeMotorSteps) {
    const struct {
        float unitsPerCount;
        float set;
        float read;
    } cases[] = {
        {0.4f, 1.0f, 0.8f},       {0.4f, 0.1f, 0.4f}, {0.25f, 0.6f, 0.5f},
        {0.25f, 0.1f, 0.25f},     {0.25f, 300, 200},  {0.4f, 0.8f, 0.8f},
        {0, 0.5f, 0.5f},          {0, 300, 200},  // no step yet: only limited
        {0.004f, 0.5f, 0.5f},                     // a step below 0.01 um rounds to the nearest step
        {0.004f, 0.503f, 0.504f},
    };
    for (const auto& c : cases) {
        stage_plist& list = Build(12);
        list.spm_units_count()->SetValueRaw(c.unitsPerCount);
        parm_spm_step& step = *list.spm_step_size();
        step.SetValueRaw(c.set);
        const float first = step.get_value(1);
        EXPECT_NEAR(first, c.read, 1e-6) << c.unitsPerCount << " " << c.set;
        // Reading again changes nothing.
        EXPECT_FLOAT_EQ(step.get_value(3), first) << c.unitsPerCount << " " << c.set;
        EXPECT_FLOAT_EQ(step.StoredValue(), first);
        EXPECT_FLOAT_EQ(step.Increment(), c.unitsPerCount);
        EXPECT_FLOAT_EQ(step.MinStep(), c.unitsPerCount);
        EXPECT_FLOAT_EQ(step.Min(), c.unitsPerCount);
    }
    stage_plist& list = Build(12);
    list.spm_units_count()->SetValueRaw(0.4f);
    list.spm_engage_step_um()->set_value(2.5f, 1, 1);
    EXPECT_NEAR(list.spm_engage_step_um()->get_value(1), 2.4, 1e-6);
    list.spm_large_engage_step_um()->set_value(0.01f, 1, 1);
    EXPECT_NEAR(list.spm_large_engage_step_um()->get_value(1), 0.4, 1e-6);
}

TEST_F(StageList, SafetyMinimumsFollowOtherEntries) {
    const struct {
        parm_float* (stage_plist::*from)();
        float fromValue;
        parm_float* (stage_plist::*entry)();
        float set;
        float kept;
    } cases[] = {
        {&stage_plist::min_spm_safety_um, 25, &stage_plist::tip_z_initial_safety_um, 30, 50},
        {&stage_plist::min_spm_safety_um, 25, &stage_plist::tip_z_safety_um, 20, 25},
        {&stage_plist::min_spm_safety_um, 40, &stage_plist::tip_z_initial_safety_um, 50, 80},
        {&stage_plist::min_spm_safety_um, 40, &stage_plist::tip_z_safety_um, 30, 40},
        {&stage_plist::min_spm_safety_um, 25, &stage_plist::tip_z_safety_um, 60, 60},
        {&stage_plist::min_sample_clearance_um, 400, &stage_plist::spm_sample_clearance_um, 100,
         400},
        {&stage_plist::load_unload_min_um, 2000, &stage_plist::load_unload_height_um, 1500, 2000},
    };
    for (const auto& c : cases) {
        stage_plist& list = Build(12);
        (list.*c.from)()->set_value(c.fromValue, 1, 1);
        parm_float& entry = *(list.*c.entry)();
        entry.set_value(c.set, 1, 1);
        EXPECT_FLOAT_EQ(entry.get_value(1), c.kept) << entry.Tag() << " " << c.set;
    }
}

TEST_F(StageList, ChamberMicrometresFollowTheMotorCount) {
    const struct {
        parm_long* (stage_plist::*count)();
        parm_long* (stage_plist::*um)();
    } motors[] = {{&stage_plist::last_cmz1_count, &stage_plist::last_cmz1_count_um},
                  {&stage_plist::last_cmz2_count, &stage_plist::last_cmz2_count_um},
                  {&stage_plist::last_cmz3_count, &stage_plist::last_cmz3_count_um}};
    for (const auto& m : motors) {
        stage_plist& list = Build(12);
        parm_long& count = *(list.*m.count)();
        parm_long& um = *(list.*m.um)();
        list.spm_units_count()->SetValueRaw(0.5f);
        count.set_value(7, 1, 1);
        EXPECT_EQ(um.get_value(1), 3) << count.Tag();
        EXPECT_EQ(um.StoredValue(), 3) << count.Tag();
        count.set_value(-7, 1, 1);
        EXPECT_EQ(um.AsLong(), -3) << count.Tag();
        // A new units/count shows at once; a stored or read value is never answered.
        list.spm_units_count()->SetValueRaw(1.5f);
        EXPECT_EQ(um.get_value(1), -10) << count.Tag();
        um.SetValueRaw(99);
        EXPECT_EQ(um.get_value(1), -10) << count.Tag();
        EXPECT_FALSE(um.HasValue());
        EXPECT_TRUE(count.HasValue());
        // Far outside the integers the micrometres stay at the integers' end.
        list.spm_units_count()->SetValueRaw(1e6f);
        count.set_value(2000000000, 1, 1);
        EXPECT_EQ(um.get_value(1), 2147483647) << count.Tag();
    }
}

TEST_F(StageList, AReadBringsValuesWithinTheirLimits) {
    stage_plist& list = Build(12);
    EXPECT_FLOAT_EQ(list.safety_distance()->StoredValue(), 0);  // below its minimum when built
    Read(list, "\\X axis: 9\r\n\\Aux port: 20000\r\n\\XY stage deskew angle: 80\r\n");
    EXPECT_FLOAT_EQ(list.safety_distance()->get_value(1), 100);
    EXPECT_EQ(list.x_axis()->get_value(1), 7);
    EXPECT_EQ(list.aux_port()->get_value(1), 65535);
    EXPECT_FLOAT_EQ(list.xy_stage_deskew_angle()->get_value(1), 89);
    // Entries the text does not name keep their defaults and their set state.
    EXPECT_EQ(list.move_retries()->get_value(1), 2);
    EXPECT_FALSE(list.tip_height()->IsSet());
}

TEST_F(StageList, RelativePositionsFollowThePolarStage) {
    const struct {
        int microscope;
        const char* xLabel;
        const char* dxLabel;
        int dxUnits;
        float dxMax;
        const char* dyLabel;
    } cases[] = {
        {11, "Angle", "Angle change", 30, 360, "R position change"},
        {12, "X position", "X position change", 5, 2147483648.0f, "Y position change"},
    };
    for (const auto& c : cases) {
        stage_plist& list = Build(c.microscope);
        EXPECT_STREQ(list.last_relative_x_count()->Label(), c.xLabel);
        EXPECT_STREQ(list.last_relative_dx()->Label(), c.dxLabel);
        EXPECT_EQ(list.last_relative_dx()->UnitsIndexA(), c.dxUnits);
        EXPECT_FLOAT_EQ(list.last_relative_dx()->Max(), c.dxMax);
        EXPECT_FLOAT_EQ(list.last_relative_dx()->Min(), -c.dxMax);
        EXPECT_STREQ(list.last_relative_dy()->Label(), c.dyLabel);
        EXPECT_FLOAT_EQ(list.last_relative_dy()->Max(), 2147483648.0f);
        EXPECT_EQ(list.last_relative_y_count()->UnitsIndexA(), 5);
    }
}

TEST_F(StageList, RelativePositionsShowWithTheAxisFormat) {
    const struct {
        const char* format;
        const char* shown;
    } cases[] = {
        {"%.3hf", "1.235"},
        {"%.1hf", "1.2"},
        {"%6.2f um", "  1.23 um"},
        {"%+.1e", "+1.2e+00"},
        {"100%% %.0f", "100% 1"},
        // Not one conversion of a real: the value type's own form.
        {"", "1.23"},
        {"%s", "1.23"},
        {"%n", "1.23"},
        {"%f%f", "1.23"},
        {"%123f", "1.23"},
        {"%.3", "1.23"},
        {"abc", "1.23"},
        {"%lld", "1.23"},
    };
    for (const auto& c : cases) {
        stage_plist& list = Build(12);
        list.x_format()->SetText(c.format);
        char shown[kParmTextSize];
        list.last_relative_x_count()->FormatValue(shown, 1.23456f);
        EXPECT_STREQ(shown, c.shown) << c.format;
        list.y_format()->SetText(c.format);
        list.last_relative_dy()->FormatValue(shown, 1.23456f);
        EXPECT_STREQ(shown, c.shown) << c.format;
    }
}

TEST_F(StageList, TheProgramStepMaximumFollowsTheProgram) {
    stage_plist& list = Build(12);
    parm_long& step = *list.program_step();
    step.set_value(5, 1, 1);
    EXPECT_EQ(step.get_value(1), 0);  // no program: no step
    step.SetMax(10);
    step.set_value(5, 1, 1);
    EXPECT_EQ(step.get_value(1), 5);
    step.SetMax(3);  // a step deleted: the value is not clamped
    EXPECT_EQ(step.get_value(1), 5);
    EXPECT_EQ(step.Max(), 3);
}

TEST_F(StageList, InclusionDistancesDoNotApply) {
    stage_plist& list = Build(12);
    EXPECT_FALSE(list.tip_z_inclusion_um()->HasValue());
    EXPECT_FALSE(list.tip_z_inclusion_2_um()->HasValue());
    EXPECT_TRUE(list.tip_z_exclusion_cnts()->HasValue());
    EXPECT_EQ(list.min_spm_safety_um()->Label(), nullptr);
    EXPECT_STREQ(list.tip_z_safety_um()->Label(), "SPM safety");
    EXPECT_STREQ(list.spm_safety_um()->Label(), "SPM safety");
}

// ---- the stage file

TEST_F(StageList, LoadReadsTheStageFileOfTheListDirectory) {
    ScopedInstrumentRoot root("stagelist_test");
    std::filesystem::create_directories(root / "par");
    parmlist::SetMainParameterPathSource([] { return "c:\\par"; });
    const struct {
        const char* text;
        int result;
        std::int32_t address;
    } cases[] = {
        {"\\*Stage list\r\n\\Controller address: 3ff\r\n", 0, 1023},
        {"\\*Stage list\n\\Controller address: 300\n", 0, 768},  // LF line ends
        {"\\*Scan list\r\n\\Controller address: 3ff\r\n", 1, 528},
        {"", 1, 528},
    };
    for (const auto& c : cases) {
        stage_plist& list = Build(12);
        std::ofstream(root / "par" / "stage.par", std::ios::binary) << c.text;
        EXPECT_EQ(list.Load(stage_plist::kFileName), c.result) << c.text;
        EXPECT_EQ(list.controller_address()->get_value(1), c.address) << c.text;
    }
    stage_plist& list = Build(12);
    list.safety_distance()->set_value(250, 1, 1);
    ASSERT_EQ(list.Save(stage_plist::kFileName), 0);
    EXPECT_NE(ReadAll(root / "par" / "stage.par").find("\\Safety Distance: 250\r\n"),
              std::string::npos);
    parmlist::SetMainParameterPathSource(nullptr);
}

}  // namespace
