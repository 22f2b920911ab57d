// The robot list and the cassette list: their entries in file order with their accessors, the
// file text (fresh, full, read back with the load's limiting), the values a limited set gives,
// the enabled rules and the stepping of the size choices.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PC/params/equipplist.h"
#include "PC/params/listkinds.h"
#include "PC/plists/cassette.h"
#include "PC/plists/robot.h"
#include "System/tests/instrumentroot.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The accessor name of a key: the rows' rule, with "size_" before a leading digit.
std::string RobotAccessorName(const char* key) {
    const std::string name = plrows::AccessorName(key);
    return std::isdigit(static_cast<unsigned char>(name[0])) != 0 ? "size_" + name : name;
}

std::vector<std::int32_t> ChainTags(parmlist& list) {
    std::vector<std::int32_t> tags;
    for (pi_list::Iter it(list); it.Parm() != nullptr; it.Next()) tags.push_back(it.Tag());
    return tags;
}

// The file order: tag order but for 0x1058 before 0x1057 and the second group's first rows.
std::vector<std::int32_t> ExpectedOrder() {
    std::vector<std::int32_t> tags;
    for (std::int32_t t = 0x1000; t <= 0x1056; ++t) tags.push_back(t);
    for (std::int32_t t : {0x1058, 0x1057}) tags.push_back(t);
    for (std::int32_t t = 0x1059; t <= 0x1060; ++t) tags.push_back(t);
    for (std::int32_t t : {0x1061, 0x1062, 0x1063, 0x1065, 0x1066, 0x1067, 0x1068, 0x106A, 0x1064,
                           0x1069, 0x1071, 0x1072})
        tags.push_back(t);
    for (std::int32_t t = 0x106B; t <= 0x1070; ++t) tags.push_back(t);
    for (std::int32_t t = 0x1073; t <= 0x10F6; ++t) tags.push_back(t);
    return tags;
}

// A robot list in force (robotParms) and, when asked, a current cassette list.
class RobotFixture : public ::testing::Test {
protected:
    void SetUp() override {
        robot_.InitParms();
        robotParms = &robot_;
    }
    void TearDown() override {
        robotParms = nullptr;
        cassetteParms = nullptr;
        Pequip = nullptr;
    }
    void Choose(std::int32_t tag, std::int32_t index) {
        auto* choice = dynamic_cast<parm_select*>(robot_.search(tag, true));
        ASSERT_NE(choice, nullptr) << std::hex << tag;
        choice->set_value(index);
    }
    void UseCassette(std::int32_t size) {
        cassette_ = std::make_unique<cassette_plist>();
        cassette_->InitParms();
        cassette_->cassette_slots_wafer_size()->set_value(size);
        cassetteParms = cassette_.get();
    }
    bool Active(std::int32_t tag) { return robot_.search(tag, true)->HasValue(); }
    std::string Shown(parm& p) {
        char value[kParmTextSize];
        p.Format(value, 2, nullptr, nullptr);
        return value;
    }
    std::int32_t Step(parm_select& p, std::int32_t steps) {
        p.TempStep(steps);
        p.Accept(nullptr);
        return p.get_value();
    }

    robot_plist robot_;
    std::unique_ptr<cassette_plist> cassette_;
};

constexpr std::int32_t kEnable = 0;
constexpr std::int32_t kDisable = 1;
constexpr std::int32_t kRange48 = 0;
constexpr std::int32_t kRange24 = 1;
constexpr std::int32_t kWaferRange = 0x1003;
constexpr std::int32_t kStationData = 0x1002;
constexpr std::int32_t kGenmark = 1;

}  // namespace

// ---- entries, order and names ----

TEST(RobotRows, EveryTagOnceInFileOrderWithItsAccessor) {
    InstallLoaderListKinds();
    std::unique_ptr<parmlist> list(MakeListOfKind(robot_plist::kKind, nullptr, nullptr));
    auto* robot = dynamic_cast<robot_plist*>(list.get());
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(robot->Kind(), 67);
    EXPECT_STREQ(robot->KindName(), "Robot list");
    robot->InitParms();
    EXPECT_EQ(ChainTags(*robot), ExpectedOrder());

    const auto rows = robot_plist::Rows();
    const auto accessors = robot_plist::Accessors();
    ASSERT_EQ(rows.size(), 247u);
    ASSERT_EQ(accessors.size(), rows.size());
    std::set<std::string> keys;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const char* key = rows[i].key;
        std::string folded(key);
        for (char& ch : folded)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(keys.insert(folded).second) << "a key read in place of another: " << key;
        EXPECT_EQ(accessors[i].tag, rows[i].tag) << key;
        EXPECT_EQ(accessors[i].name, RobotAccessorName(key)) << key;
        EXPECT_STREQ(robot->search(rows[i].tag, true)->Tag(), key);
        EXPECT_EQ(std::string(key).find(':'), std::string::npos) << key;
        EXPECT_LE(std::string(key).size(), 40u) << key;
    }
    EXPECT_EQ(robot->size_300_mm_enable(), robot->search(0x100C, true));
    EXPECT_EQ(robot->wafers_per_cassette_2_only()->get_value(1), 25);
    EXPECT_EQ(robot->cass_encoder_7()->get_value(), 9);
}

TEST(RobotRows, CassetteListEntriesAndAccessors) {
    InstallLoaderListKinds();
    std::unique_ptr<parmlist> list(MakeListOfKind(cassette_plist::kKind, nullptr, nullptr));
    auto* cassette = dynamic_cast<cassette_plist*>(list.get());
    ASSERT_NE(cassette, nullptr);
    EXPECT_STREQ(cassette->KindName(), "Cassette list");
    cassette->InitParms();
    std::vector<std::int32_t> tags;
    for (std::int32_t t = 0x12341000; t <= 0x1234100d; ++t) tags.push_back(t);
    EXPECT_EQ(ChainTags(*cassette), tags);
    const auto rows = cassette_plist::Rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(cassette_plist::Accessors()[i].name, plrows::AccessorName(rows[i].key));
    EXPECT_EQ(cassette->wafers_per_cassette_square_6_only()->get_value(1), 12);
}

// ---- the file text ----

TEST(RobotFile, FreshListsWriteTheirHeaderAlone) {
    robot_plist robot;
    robot.InitParms();
    EXPECT_EQ(robot.TextForm(), "\\*Robot list\r\n");
    cassette_plist cassette;
    cassette.InitParms();
    EXPECT_EQ(cassette.TextForm(), "\\*Cassette list\r\n");
}

namespace {

// Sets every entry to a value of its own within its limits, as a limited set does.
void SetEvery(robot_plist& robot) {
    const auto rows = robot_plist::Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const plrows::Row& row = rows[i];
        parm* p = robot.search(row.tag, true);
        const auto n = static_cast<std::int64_t>(i);
        if (auto* l = dynamic_cast<parm_long*>(p)) {
            const auto span = static_cast<std::int64_t>(row.max - row.min) + 1;
            l->set_value(static_cast<std::int32_t>(row.min + static_cast<double>(n * 7919 % span)),
                         1, 1);
        } else if (auto* f = dynamic_cast<parm_float*>(p)) {
            f->set_value(
                static_cast<float>(row.min + (row.max - row.min) * (n % 9 + 1) / 10.0 + 0.25), 1,
                1);
        } else if (auto* s = dynamic_cast<parm_select*>(p)) {
            s->set_value(static_cast<std::int32_t>(n % s->Count()));
        }
    }
}

}  // namespace

TEST(RobotFile, EveryEntrySetMatchesTheGoldenAndReadsBackUnchanged) {
    robot_plist robot;
    robot.InitParms();
    SetEvery(robot);
    const std::string golden = ReadAll(std::string(PLISTS_GOLDEN_DIR) + "robot_full.par");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(robot.TextForm(), golden);

    // Read back as a load reads it: every value in its limits, so nothing is corrected.
    robot_plist copy;
    copy.InitParms();
    const char* cursor = golden.c_str();
    ASSERT_EQ(copy.ReadText(cursor, golden.c_str(), golden.c_str() + golden.size() + 1), 0);
    copy.AfterRead();
    EXPECT_FALSE(copy.IsModified());
    EXPECT_EQ(copy.TextForm(), golden);
}

class RobotFileLoad : public ::testing::Test {
protected:
    void SetUp() override {
        instrument_.emplace("robot_list_test");
        std::filesystem::create_directories(instrument_->Path() / "par");
        parmlist::SetMainParameterPathSource([] { return "c:\\par"; });
        robot_.InitParms();
    }
    void TearDown() override {
        parmlist::SetMainParameterPathSource(nullptr);
        instrument_.reset();
    }
    void Write(const std::string& lines) {
        std::ofstream(instrument_->Path() / "par" / "robot.par", std::ios::binary)
            << "\\*Robot list\r\n" + lines;
    }
    std::optional<ScopedInstrumentRoot> instrument_;
    robot_plist robot_;
};

TEST_F(RobotFileLoad, ALoadLimitsEveryEntryAndMatchesKeysInAnyCase) {
    Write(
        "\\Arm Z Load Position 2: 20000\r\n"
        "\\arm theta load position 4: -123\r\n"
        "\\WAFERS PER CASSETTE (2\" ONLY): 13\r\n"
        "\\Cass. Encoder 7: Empty\r\n"
        "\\Square Wafer Unrotate Angle: -45.678\r\n"
        "\\No Such Entry: 5\r\n");
    ASSERT_EQ(robot_.Load("ROBOT.PAR"), 0);
    EXPECT_EQ(robot_.arm_z_load_position_2()->get_value(1), 10000);
    EXPECT_EQ(robot_.arm_theta_load_position_4()->get_value(1), -123);
    EXPECT_EQ(robot_.wafers_per_cassette_2_only()->get_value(1), 13);
    EXPECT_EQ(robot_.cass_encoder_7()->get_value(), 10);
    // Values are read as written (the load limits, it does not round).
    EXPECT_FLOAT_EQ(robot_.square_wafer_unrotate_angle()->get_value(1), -45.678f);
    // Defaults outside their limits are pulled in, without becoming values of the file.
    EXPECT_EQ(robot_.inventory()->get_value(1), 1);
    EXPECT_EQ(robot_.arm_radial_load_position_8()->get_value(1), 0);
    EXPECT_EQ(robot_.slow_velocity_v()->get_value(1), 100);
    EXPECT_EQ(robot_.calibration_radius_delta()->get_value(1), 1);
    EXPECT_FALSE(robot_.inventory()->IsSet());
    EXPECT_TRUE(robot_.IsModified());
    EXPECT_EQ(robot_.TextForm(),
              "\\*Robot list\r\n"
              "\\Square Wafer Unrotate Angle: -45.678\r\n"
              "\\Arm Z Load Position 2: 10000\r\n"
              "\\Arm Theta Load Position 4: -123\r\n"
              "\\Cass. Encoder 7: Empty\r\n"
              "\\Wafers per Cassette (2\" only): 13\r\n");
}

// ---- values a limited set gives ----

TEST_F(RobotFixture, LimitedSetsClampThenRoundToTheStep) {
    struct Case {
        std::int32_t tag;
        double set;
        double expected;
        const char* shown;  // null: not checked
    } const cases[] = {
        {0x1067, 37, 30, nullptr},  // "Calibration Theta Delta": step 10, toward zero
        {0x1067, 1, 0, nullptr},    // the minimum 1, then rounded to the step
        {0x1066, 25, 20, nullptr},  // "Calibration Radius Delta"
        {0x1066, 5, 0, nullptr},
        {0x1013, -45.678, -45.68, "-45.68"},  // "Square Wafer Unrotate Angle"
        {0x1012, 12.345, 12.35, "12.35"},     // "Square Wafer Rotation Angle"
        {0x1012, 400, 360, "360.00"},
        {0x1011, 90, 90, "90.00"},          // "Prealigner Reference Angle"
        {0x1033, -18000, -18000, nullptr},  // "Prealigner 3rd R 2 inch": theta limits
        {0x1040, -18000, -16000, nullptr},  // "Cassette Detect Radial - 2"
        {0x10A7, 20000, 10000, nullptr},    // "Arm Z Load Position 2"
        {0x10F2, 3.34, 3.3, nullptr},       // "Vacuum Bleed Delay (sec)": step 0.1
        {0x105A, 0, 1, nullptr},            // "Inventory": an empty one is stored as 1
    };
    for (const Case& c : cases) {
        parm* p = robot_.search(c.tag, true);
        if (auto* l = dynamic_cast<parm_long*>(p)) {
            l->set_value(static_cast<std::int32_t>(c.set), 1, 1);
            EXPECT_EQ(l->get_value(1), static_cast<std::int32_t>(c.expected)) << p->Tag();
        } else {
            auto* f = dynamic_cast<parm_float*>(p);
            ASSERT_NE(f, nullptr) << p->Tag();
            f->set_value(static_cast<float>(c.set), 1, 1);
            EXPECT_NEAR(f->get_value(1), c.expected, 1e-4) << p->Tag() << " " << c.set;
        }
        if (c.shown != nullptr) {
            EXPECT_EQ(Shown(*p), c.shown) << p->Tag();
        }
    }
}

TEST_F(RobotFixture, SelectCassetteIsLimitedByTheEquipmentsCassettes) {
    parm_long* select = robot_.select_cassette();
    select->set_value(4, 1, 1);
    EXPECT_EQ(select->get_value(1), 1) << "no equipment configuration";
    equip_plist equip;
    equip.InitParms();
    Pequip = &equip;
    struct Case {
        std::int32_t cassettes, set, expected;
    } const cases[] = {{2, 4, 2}, {3, 5, 3}, {3, 0, 1}, {6, 6, 6}};
    for (const Case& c : cases) {
        equip.number_of_cassettes()->set_value(c.cassettes, 1, 1);
        select->set_value(c.set, 1, 1);
        EXPECT_EQ(select->get_value(1), c.expected) << c.cassettes << " cassettes, set " << c.set;
    }
}

TEST_F(RobotFixture, OneKnobStepMovesAnIntegerOneUnitAndAJogPositionTen) {
    char value[kParmTextSize];
    parm_long* z = robot_.arm_z_load_position_2();
    z->StepInput(value, 1, 1, nullptr, nullptr);
    z->Accept(nullptr);
    EXPECT_EQ(z->get_value(1), 1);
    parm_long* radius = robot_.calibration_radius();
    radius->StepInput(value, 1, -1, nullptr, nullptr);
    radius->Accept(nullptr);
    EXPECT_EQ(radius->get_value(1), -10);
    // "Current Slot" takes 41 counts a step.
    parm_long* slot = robot_.current_slot();
    EXPECT_FALSE(slot->StepInput(value, 0, 40, nullptr, nullptr));
    EXPECT_TRUE(slot->StepInput(value, 0, 1, nullptr, nullptr));
    slot->Accept(nullptr);
    EXPECT_EQ(slot->get_value(1), 1);
}

// ---- enabled rules ----

TEST_F(RobotFixture, EnabledRules) {
    constexpr std::int32_t kNoCassette = -1;
    struct Setting {
        std::int32_t tag, index;
    };
    struct Case {
        const char* what;
        std::vector<Setting> settings;
        std::int32_t cassette;  // the current cassette's size, or none
        std::vector<std::int32_t> tags;
        bool enabled;
    };
    const std::vector<std::int32_t> armA = {0x10A5, 0x10A6, 0x10A7, 0x10BD, 0x10BE, 0x10BF,
                                            0x10C0, 0x10C1, 0x10C2, 0x10C3, 0x10C4};
    const std::vector<std::int32_t> armOthers = {0x10AE, 0x10AF, 0x10B0, 0x10B1, 0x10B2,
                                                 0x10B3, 0x10B4, 0x10B5, 0x10B6, 0x10B7,
                                                 0x10B8, 0x10B9, 0x10BA, 0x10BB, 0x10BC};
    std::vector<std::int32_t> allArm;
    for (std::int32_t t = 0x10A5; t <= 0x10C4; ++t) allArm.push_back(t);
    std::vector<std::int32_t> lamphouse;
    for (std::int32_t t = 0x1073; t <= 0x1083; ++t) lamphouse.push_back(t);
    const std::vector<Setting> square48 = {{0x100A, kEnable}, {kWaferRange, kRange48}};
    const std::vector<Setting> twoInch24 = {{0x1004, kEnable}, {kWaferRange, kRange24}};
    const std::vector<Setting> every = {{0x1004, kEnable}, {0x1005, kEnable}, {0x1006, kEnable},
                                        {0x1007, kEnable}, {0x1008, kEnable}, {0x1009, kEnable},
                                        {0x100A, kEnable}, {0x100B, kEnable}, {0x100C, kEnable},
                                        {0x100D, 1},       {0x100F, 1},       {0x1084, 1}};
    std::vector<Setting> everyGenmark = every;
    everyGenmark.push_back({kStationData, kGenmark});
    const Case cases[] = {
        {"door monitor off", {}, kNoCassette, {0x1085}, false},
        {"door monitor on", {{0x1084, 1}}, kNoCassette, {0x1085}, true},
        {"square, 4-8, internal", square48, kNoCassette, {0x10B4, 0x10B5, 0x10B6}, true},
        {"square, 2-4",
         {{0x100A, kEnable}, {kWaferRange, kRange24}},
         kNoCassette,
         {0x10B4, 0x10B5, 0x10B6},
         false},
        {"square disabled",
         {{kWaferRange, kRange48}},
         kNoCassette,
         {0x10B4, 0x10B5, 0x10B6},
         false},
        {"square, 4-8, Genmark",
         {{0x100A, kEnable}, {kStationData, kGenmark}},
         kNoCassette,
         {0x10B4, 0x10B5, 0x10B6},
         false},
        {"scan start, everything on", every, 3, {0x1098, 0x1099, 0x109A, 0x109B}, false},
        {"version and range", every, 3, {0x1000, 0x1003}, false},
        {"2 inch, 2-4, internal: rule A", twoInch24, kNoCassette, armA, true},
        {"2 inch, 2-4, internal: the others", twoInch24, kNoCassette, armOthers, false},
        {"Genmark greys every arm position",
         {{kStationData, kGenmark}},
         kNoCassette,
         allArm,
         false},
        {"Genmark greys them with every size", everyGenmark, kNoCassette, allArm, false},
        {"every size, 4-8, internal", every, kNoCassette, armOthers, true},
        {"300 mm alone decides rule H",
         {{0x100C, kEnable}},
         kNoCassette,
         {0x10BA, 0x10BB, 0x10BC},
         true},
        {"photomask has no say in rule H",
         {{0x100B, kEnable}},
         kNoCassette,
         {0x10BA, 0x10BB, 0x10BC},
         false},
        {"lamphouse manual greys all 17", {{0x1004, kEnable}}, kNoCassette, lamphouse, false},
        {"lamphouse auto, 2-4",
         {{0x100F, 1}, {kWaferRange, kRange24}},
         kNoCassette,
         {0x107B, 0x1073, 0x1083},
         true},
        {"lamphouse auto, 2-4: 8-inch entries",
         {{0x100F, 1}, {kWaferRange, kRange24}},
         kNoCassette,
         {0x107F, 0x1081},
         false},
        {"no cassette: no slot", {}, kNoCassette, {0x1059}, false},
        {"no cassette: prealign editable", {}, kNoCassette, {0x100D}, true},
        {"cassette of 6 inch", {}, 3, {0x1059, 0x100D}, true},
        {"cassette of unknown size", {}, 9, {0x1059}, false},
        {"photomask cassette", {{0x100D, 1}}, 7, {0x100D, 0x1011}, false},
        {"photomask cassette, prealign on", {{0x100D, 1}}, 7, {0x100E, 0x1010, 0x1015}, true},
        {"prealign off",
         {},
         3,
         {0x100E, 0x1010, 0x1011, 0x1015, 0x1016, 0x1017, 0x1018, 0x1019},
         false},
        {"prealign off keeps", {}, 3, {0x100F, 0x1014}, true},
        {"4 inch direct: load positions",
         {{0x1005, kEnable}, {0x1016, 1}},
         3,
         {0x101C, 0x101D},
         true},
        {"4 inch direct: clear and third positions",
         {{0x1005, kEnable}, {0x1016, 1}},
         3,
         {0x1026, 0x1027, 0x102F, 0x1035, 0x1036},
         false},
        {"5 inch tests only its enable",
         {{0x1006, kEnable}, {kWaferRange, kRange24}},
         3,
         {0x101E, 0x1028, 0x1046},
         true},
        {"every size disabled",
         {},
         3,
         {0x101A, 0x101C, 0x101E, 0x1020, 0x1022, 0x1024, 0x1040, 0x1043, 0x1049, 0x104C, 0x1052,
          0x1012, 0x1013},
         false},
        {"8/26 and square detection",
         {},
         3,
         {0x104F, 0x1050, 0x1051, 0x1053, 0x1054, 0x1055},
         true},
        {"station data", {{kStationData, kGenmark}}, 3, {0x105E, 0x105F, 0x1060}, false},
    };
    for (const Case& c : cases) {
        robot_.InitParms();
        cassetteParms = nullptr;
        for (const Setting& s : c.settings) Choose(s.tag, s.index);
        if (c.cassette != kNoCassette) UseCassette(c.cassette);
        for (std::int32_t tag : c.tags)
            EXPECT_EQ(Active(tag), c.enabled) << c.what << ": " << robot_.search(tag, true)->Tag();
    }
}

// ---- stepping of the size choices ----

TEST_F(RobotFixture, SizeSteppingVisitsOnlyAdmittedSizes) {
    using namespace wafer_size;
    struct Case {
        const char* what;
        std::int32_t range;
        std::vector<std::int32_t> enabledSizes;
        std::int32_t from;
        std::vector<std::int32_t> steps;
        std::vector<std::int32_t> expected;  // after each step
    } const cases[] = {
        {"4-8, 300 mm: forward", kRange48, {k300mm}, k300mm, {1, 1}, {kUnknown, k300mm}},
        {"4-8, 300 mm: backward", kRange48, {k300mm}, k300mm, {-1}, {kUnknown}},
        {"4-8, 6 inch and 300 mm: forward",
         kRange48,
         {kSixInch, k300mm},
         kSixInch,
         {1, 1, 1},
         {k300mm, kUnknown, kSixInch}},
        {"4-8, 6 inch and 300 mm: backward",
         kRange48,
         {kSixInch, k300mm},
         kSixInch,
         {-1},
         {kUnknown}},
        {"2-4 never reaches 5 inch",
         kRange24,
         {kTwoInch, kFourInch, kFiveInch},
         kTwoInch,
         {1, 1},
         {kFourInch, kUnknown}},
        {"from unknown backward", kRange48, {k300mm}, kUnknown, {-1}, {k300mm}},
        {"from unknown forward", kRange48, {kFiveInch}, kUnknown, {1}, {kFiveInch}},
        {"autosize backward", kRange48, {k300mm}, kAutoSize, {-1}, {kUnknown}},
        {"nothing enabled", kRange48, {}, kSixInch, {1, -1}, {kUnknown, kUnknown}},
        {"several steps at once", kRange48, {kFiveInch, kSquare}, kTwoInch, {2}, {kFiveInch}},
    };
    for (const Case& c : cases) {
        robot_.InitParms();
        Choose(kWaferRange, c.range);
        for (std::int32_t size : c.enabledSizes) Choose(0x1004 + size, kEnable);
        parm_select* sizeChoice = robot_.cassette_slots_wafer_size();
        sizeChoice->set_value(c.from);
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(Step(*sizeChoice, c.steps[i]), c.expected[i]) << c.what << ", step " << i;
    }
}

TEST_F(RobotFixture, TheCassetteListsSizeStepsByTheRobotList) {
    UseCassette(wafer_size::kSixInch);
    Choose(0x1007, kEnable);
    Choose(0x100C, kEnable);
    parm_select* size = cassette_->cassette_slots_wafer_size();
    EXPECT_EQ(Step(*size, 1), wafer_size::k300mm);
    EXPECT_EQ(Step(*size, 1), wafer_size::kUnknown);
    robotParms = nullptr;
    EXPECT_EQ(Step(*size, 1), wafer_size::kUnknown) << "no robot list admits nothing";
}

TEST_F(RobotFixture, EightInchSteppingSkipsADisabledSize) {
    struct Case {
        std::int32_t enable25, enable26, from, steps, expected;
    } const cases[] = {
        {kDisable, kEnable, 0, 1, 1}, {kDisable, kEnable, 1, 1, 1},  {kDisable, kEnable, 1, -1, 1},
        {kEnable, kDisable, 0, 1, 0}, {kDisable, kDisable, 0, 1, 1}, {kEnable, kEnable, 0, 1, 1},
    };
    for (const Case& c : cases) {
        Choose(0x1008, c.enable25);
        Choose(0x1009, c.enable26);
        parm_select* assume = robot_.assume_25_eight_or_26_eight_on_det();
        assume->set_value(c.from);
        EXPECT_EQ(Step(*assume, c.steps), c.expected)
            << c.enable25 << c.enable26 << " from " << c.from << " by " << c.steps;
    }
}
