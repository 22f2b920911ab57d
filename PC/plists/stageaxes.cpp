// The stage list's axis groups and the chamber stage's Z motors. Every axis group is made from
// one template of roles ("<group word> speed", "<group word> derivative" ...): each role names
// the tag it has in each group (or none, or only with the servo set-up), and a short table holds
// where a group's numbers differ from the role's.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>

#include "PC/plists/stage.h"
#include "PC/plists/stagerows.h"

namespace {

using plrows::Make;
using plrows::Row;
using plrows::Type;
using stage_rows::ComputedLong;
using stage_rows::Entry;
using stage_rows::Group;
using stage_rows::kLongMax;
using stage_rows::kLongMin;
using stage_rows::StageOf;

constexpr int kGroups = 7;
constexpr const char* kGroupWords[kGroups] = {"X", "Y", "Optics", "SPM", "Aux", "Tilt", "Deskew"};

enum GroupBit : std::uint8_t {
    kX = 1,
    kY = 2,
    kOptics = 4,
    kSpm = 8,
    kAux = 16,
    kTilt = 32,
    kDeskew = 64,
};

constexpr std::uint8_t Bit(int group) { return static_cast<std::uint8_t>(1u << group); }

// A tag that exists only with the servo set-up.
constexpr std::int32_t kServo = 0x10000;
constexpr std::int32_t S(std::int32_t tag) { return tag | kServo; }

struct Role {
    int id;
    const char* text;  // after the group word
    Type type;
    double value;
    double min;
    double max;
    bool set;  // in X, Y, Optics and SPM; Aux, Tilt and Deskew follow kUnsetInOuterGroups
    std::array<std::int32_t, kGroups> tags;  // by group: 0 none, S(tag) servo only
};

constexpr int kFormat = 17;
constexpr int kManualAcceleration = 20;
constexpr int kAcceleration = 7;
constexpr int kErrorLimit = 40;
constexpr int kTorqueLimit = 42;
constexpr int kSimultaneous = 43;
constexpr int kInitMacro = 46;
constexpr int kSettleTime = 52;

constexpr double kAccel = 67107840;

// clang-format off
const Role kRoles[] = {
    {1, "axis", Type::Integer, 0, -1, 7, false,
     {0x50a5, 0x50d3, 0x505f, 0x5082, 0x5100, 0x5124, 0x5140}},
    {2, "axis sign", Type::Integer, 1, -1, 1, false,
     {0x50a6, 0x50d4, 0x5060, 0x5083, 0x5101, 0x5125, 0x5141}},
    {3, "axis display sign", Type::Integer, 1, -1, 1, false, {0x50a7, 0x50d5, 0x5061, 0x5084}},
    {4, "axis trackball sign", Type::Integer, 1, -1, 1, false, {0x50a8}},
    {5, "maximum count", Type::Integer, 0, kLongMin, kLongMax, false,
     {0x50a9, 0x50d6, 0x5062, 0x5085, 0x5102, 0x5126, 0x5142}},
    {6, "minimum count", Type::Integer, 0, kLongMin, kLongMax, false,
     {0x50aa, 0x50d7, 0x5063, 0x5086, 0x5103, 0x5127, 0x5143}},
    {kAcceleration, "acceleration", Type::Integer, 0, 0, kAccel, false,
     {0x50ab, 0x50d8, 0x5064, 0x5087, 0x5104, 0x5128, 0x5144}},
    {8, "deceleration", Type::Integer, 256000, 1024, kAccel, true,
     {S(0x50ac), S(0x50d9), S(0x5065), S(0x5088), 0x5105, 0x5129, 0x5145}},
    {9, "start speed", Type::Integer, 0, 0, 10000, false, {0x50ad, 0x50da, 0x5066, 0x5089}},
    {10, "speed", Type::Integer, 0, 0, 8000000, false,
     {0x50ae, 0x50db, 0x5067, 0x508a, 0x5106, 0x512a, 0x5146}},
    {11, "filter zero", Type::Integer, 0, 0, 255, false, {0x50af, 0x50dc, 0x5068, 0x508b}},
    {12, "filter pole", Type::Integer, 0, 0, 255, false, {0x50b0, 0x50dd, 0x5069, 0x508c}},
    {13, "filter gain", Type::Integer, 0, 0, 2047, false, {0x50b1, 0x50de, 0x506a, 0x508d}},
    {14, "sample timer", Type::Integer, 0, 7, 255, false, {0x50b2, 0x50df, 0x506b, 0x508e}},
    {15, "initial status", Type::Integer, 0, 0, 255, false,
     {0x50b3, 0x50e0, 0x506c, 0x508f, 0x5107, 0x512b, 0x5147}},
    {16, "units/count", Type::Real, 0, 0.000001, 1000000, false,
     {0x50b4, 0x50e1, 0x506d, 0x5090, 0x5108, 0x512c, 0x5148}},
    {kFormat, "format", Type::Text, 0, 0, 0, false,
     {0x50b5, 0x50e2, 0x506e, 0x5091, 0x5109, 0x512d, 0x5149}},
    {18, "load count", Type::Integer, 0, kLongMin, kLongMax, false, {0, 0, 0, 0, 0x510a}},
    {19, "manual speed", Type::Integer, 25000, 0, 8000000, false,
     {0x50b6, 0x50e3, 0x506f, 0x5092, 0x510b}},
    {kManualAcceleration, "manual acceleration", Type::Integer, 1, 1, kAccel, false,
     {0x50b7, 0x50e4, 0x5070, 0x5093, 0x510c}},
    {21, "manual deceleration", Type::Integer, 256000, 1024, kAccel, false,
     {S(0x50b8), S(0x50e5), S(0x5071), S(0x5094), 0x510d}},
    {22, "manual multiplier", Type::Real, 1, 0, 10, false, {0x50b9, 0x50e6, S(0x5072), S(0x5095)}},
    {23, "manual quadratic", Type::Real, 0.1, 0, 10, false, {0x50ba, 0x50e7, S(0x5073), S(0x5096)}},
    {24, "manual filter zero", Type::Integer, 0, 0, 255, false, {0x50bb, 0x50e8}},
    {25, "manual filter pole", Type::Integer, 0, 0, 255, false, {0x50bc, 0x50e9}},
    {26, "manual filter gain", Type::Integer, 0, 0, 2047, false, {0x50bd, 0x50ea}},
    {27, "manual sample timer", Type::Integer, 0, 7, 255, false, {0x50be, 0x50eb}},
    {28, "dual units/count", Type::Real, 0.25, 0.000001, 1000000, false, {S(0x50bf), S(0x50ec)}},
    {29, "derivative", Type::Real, 64, 0, 4095.875, true,
     {S(0x50c0), S(0x50ed), S(0x5074), S(0x5097), 0x510e, 0x512e, 0x514a}},
    {30, "integrator", Type::Real, 0, 0, 2047.875, true,
     {S(0x50c1), S(0x50ee), S(0x5075), S(0x5098), 0x510f, 0x512f, 0x514b}},
    {31, "proportional", Type::Real, 6, 0, 1023.875, true,
     {S(0x50c2), S(0x50ef), S(0x5076), S(0x5099), 0x5110, 0x5130, 0x514c}},
    {32, "manual derivative", Type::Real, 0, 0, 4095.875, true, {S(0x50c3), S(0x50f0)}},
    {33, "manual integrator", Type::Real, 0, 0, 2047.875, true, {S(0x50c4), S(0x50f1)}},
    {34, "manual proportional", Type::Real, 0, 0, 1023.875, true, {S(0x50c5), S(0x50f2)}},
    {35, "off on error", Type::Integer, 0, 0, 1, true,
     {S(0x50c6), S(0x50f3), S(0x5077), S(0x509a), 0x5111, 0x5131, 0x514d}},
    {36, "idle state", Type::Integer, 0, 0, 2, true,
     {S(0x50c7), S(0x50f4), 0, 0, 0x5112, 0x5132, 0x514e}},
    {37, "motor type", Type::Integer, 1, -2, 2, true,
     {S(0x50c8), S(0x50f5), S(0x5078), S(0x509b), 0x5113, 0x5133, 0x514f}},
    {38, "encoder config", Type::Integer, 0, 0, 15, true,
     {S(0x50c9), S(0x50f6), S(0x5079), S(0x509c), 0x5114, 0x5134, 0x5150}},
    {39, "dual loop", Type::Integer, 0, 0, 1, true,
     {S(0x50ca), S(0x50f7), S(0x507a), S(0x509d), 0x5115, 0x5135, 0x5151}},
    {kErrorLimit, "error limit", Type::Integer, 16384, 1, 32767, true,
     {S(0x50cb), S(0x50f8), S(0x507b), S(0x509e), 0x5116, 0x5136, 0x5152}},
    {41, "integrator limit", Type::Real, 9.9988, 0, 9.9988, true,
     {S(0x50cc), S(0x50f9), S(0x507c), S(0x509f), 0x5117, 0x5137, 0x5153}},
    {kTorqueLimit, "torque limit", Type::Real, 9.998, 0, 9.998, true,
     {S(0x50cd), S(0x50fa), S(0x507d), S(0x50a0), 0x5118, 0x5138, 0x5154}},
    {kSimultaneous, "", Type::Integer, 1, 0, 1, true, {0, 0, S(0x5161)}},
    {44, "max error", Type::Integer, 5, 0, 32767, true,
     {0x50d1, 0x50fe, 0x5080, 0x50a3, 0x5119, 0x5139, 0x5155}},
    {45, "offset", Type::Integer, 0, kLongMin, kLongMax, true,
     {0, 0, 0, 0, 0x511a, 0x513a, 0x5156}},
    {kInitMacro, "init macro", Type::Text, 0, 0, 0, false,
     {S(0x50ce), S(0x50fb), 0, 0, 0x511b, 0x513b, 0x5157}},
    {47, "timer", Type::Integer, 250, 0, kLongMax, true, {0, 0, 0, 0, 0x511c}},
    {48, "sensor inputs", Type::Integer, 6, 0, 8, true, {0, 0, 0, 0, 0x511d}},
    {49, "magnetic cycle", Type::Real, 5000, 0, 1000000, true, {0, 0, 0, 0, 0x511e}},
    {50, "zero phase", Type::Integer, 90, 0, 360, true, {0, 0, 0, 0, 0x511f}},
    {51, "encoder factor", Type::Integer, 1, 1, 4, true, {0, 0, 0, 0, 0x5120, 0x513c, 0x5158}},
    {kSettleTime, "settle time", Type::Integer, 0, 0, 5000, true,
     {S(0x50d2), S(0x50ff), S(0x5081), S(0x50a4), 0x5123, 0x513f, 0x515b}},
};
// clang-format on

// Where a group's number differs from its role's.
struct Difference {
    int role;
    std::uint8_t groups;
    double Row::*field;
    double value;
};

const Difference kDifferences[] = {
    {1, kSpm, &Row::min, 0},
    {1, kAux | kTilt | kDeskew, &Row::value, -1},
    {kAcceleration, kX | kY, &Row::value, 2000000},
    {8, kX | kY, &Row::value, 2000000},
    {8, kX | kY, &Row::min, 2000000},
    {10, kX | kY, &Row::max, 300000},
    {16, kTilt, &Row::min, 0.000000001},
    {16, kDeskew, &Row::min, 0},
    {19, kX | kY, &Row::max, 300000},
    {kManualAcceleration, kX | kY, &Row::value, 2000000},
    {21, kX | kY, &Row::value, 2000000},
    {21, kX | kY, &Row::min, 2000000},
    {37, kX | kY, &Row::value, 2},
    {37, kX | kY, &Row::max, 400},
    {37, kOptics | kSpm, &Row::max, 6811},
    {38, kX | kY, &Row::value, 4},
    {45, kAux, &Row::value, -100000},
};

// Labels that are not the group word and the role.
struct WholeLabel {
    int role;
    Group group;
    const char* label;
};

const WholeLabel kWholeLabels[] = {
    {15, Group::Optics, "Optical initial status"},
    {kSimultaneous, Group::Optics, "Optics-SPM move Simultaneous"},
};

// In Aux, Tilt and Deskew every entry holds its default from the start but for these.
bool UnsetInOuterGroups(int role) {
    return role == kFormat || role == kInitMacro || role == kErrorLimit;
}

// The settle time follows the acceleration in X and Y, the manual acceleration in Optics, SPM
// and Aux and the format in Tilt and Deskew.
constexpr int kSettleAfter[kGroups] = {
    kAcceleration, kAcceleration, kManualAcceleration, kManualAcceleration, kManualAcceleration,
    kFormat,       kFormat};

// ---- the chamber stage's Z motors ---------------------------------------------------------

// A motor's count: a set first sets the motor's micrometres to the count times the SPM
// units/count (toward zero, limited).
template <parm_long* (stage_plist::*Micrometres)()>
class CmzCountParm : public parm_long {
public:
    explicit CmzCountParm(pi_list* list) : parm_long(list) {}
    void set_value(std::int32_t value, int selector, int clamp) override {
        if (stage_plist* stage = StageOf(*this)) {
            const double u = stage->spm_units_count()->get_value(1);
            (stage->*Micrometres)()->set_value(stage_rows::TruncatedToLong(value * u), 1, 1);
        }
        parm_long::set_value(value, selector, clamp);
    }
};

// A motor's position in micrometres, always computed from its count; a stored value (set or
// read from the file) is kept and written but never answered.
template <parm_long* (stage_plist::*Counts)()>
class CmzMicronParm : public ComputedLong {
public:
    explicit CmzMicronParm(pi_list* list) : ComputedLong(list) {}
    std::int32_t get_value(int) override {
        stage_plist* stage = StageOf(*this);
        if (stage == nullptr) return value_;
        const double u = stage->spm_units_count()->get_value(1);
        return stage_rows::TruncatedToLong((stage->*Counts)()->get_value(1) * u);
    }
    bool HasValue() const override { return false; }
};

using Maker = parm* (*)(pi_list*);
const Maker kCountMakers[] = {
    &Make<CmzCountParm<&stage_plist::last_cmz1_count_um>>,
    &Make<CmzCountParm<&stage_plist::last_cmz2_count_um>>,
    &Make<CmzCountParm<&stage_plist::last_cmz3_count_um>>,
};
const Maker kMicronMakers[] = {
    &Make<CmzMicronParm<&stage_plist::last_cmz1_count>>,
    &Make<CmzMicronParm<&stage_plist::last_cmz2_count>>,
    &Make<CmzMicronParm<&stage_plist::last_cmz3_count>>,
};

// One motor's entries, by tag offset; "%d" is the motor's number.
struct MotorRow {
    const char* key;
    const char* label;  // null: the key
    double value;
    double min;
    double max;
};

const MotorRow kMotorRows[] = {
    {"Last CMZ%d count", "CMZ%d counts", 0, kLongMin, kLongMax},
    {"Last CMZ%d count (um)", "CMZ%d", 0, kLongMin, kLongMax},
    {"CMZ%d maximum count", nullptr, 0, kLongMin, kLongMax},
    {"CMZ%d minimum count", nullptr, 0, kLongMin, kLongMax},
    {"CMZ%d acceleration", nullptr, 0, 0, kAccel},
    {"CMZ%d manual acceleration", nullptr, 1, 1, kAccel},
    {"CMZ%d manual speed", nullptr, 25000, 0, 8000000},
    {"CMZ%d start speed", nullptr, 0, 0, 10000},
    {"CMZ%d speed", nullptr, 0, 0, 8000000},
    {"CMZ%d initial position", nullptr, 0, kLongMin, kLongMax},
};

constexpr std::int32_t kFirstMotorTag = 0x5162;

const Entry kTilts[] = {
    stage_rows::Real(0x5180, "Y Tilt", 0, -2.5, 2.5)
        .Units(stage_rows::kDegrees)
        .Knob({.incr = 0.001f}),
    stage_rows::Real(0x5181, "X Tilt", 0, -2.5, 2.5)
        .Units(stage_rows::kDegrees)
        .Knob({.incr = 0.001f}),
    // Below its minimum until a load brings it up.
    stage_rows::Real(0x5182, "Safety Distance", 0, 100, 1000)
        .Units(stage_rows::kMicrons)
        .Knob({.incr = 1}),
};

// ---- the generated tables -----------------------------------------------------------------

class Tables {
public:
    Tables() {
        for (int g = 0; g < kGroups; ++g) MakeGroup(g);
        MakeChamber();
    }
    const std::vector<Entry>& GroupEntries(int g) const { return groups_[g]; }
    const std::vector<Entry>& Chamber() const { return chamber_; }

private:
    // Texts live as long as the tables; a deque never moves what it holds.
    const char* Keep(std::string text) {
        texts_.push_back(std::move(text));
        return texts_.back().c_str();
    }
    const char* Numbered(const char* format, int n) {
        char text[64];
        std::snprintf(text, sizeof text, format, n);
        return Keep(text);
    }

    const char* LabelOf(const Role& role, int g) {
        for (const WholeLabel& w : kWholeLabels)
            if (w.role == role.id && static_cast<int>(w.group) == g) return w.label;
        return Keep(std::string(kGroupWords[g]) + " " + role.text);
    }

    Entry EntryOf(const Role& role, int g) {
        const std::int32_t tag = role.tags[static_cast<std::size_t>(g)];
        Entry e{.row = {tag & ~kServo, role.type, LabelOf(role, g), nullptr, 1, role.min, role.max,
                        role.value}};
        if (role.type == Type::Text) e = e.Class(&Make<stage_rows::StageText<16>>);
        for (const Difference& d : kDifferences)
            if (d.role == role.id && (d.groups & Bit(g)) != 0) e.row.*d.field = d.value;
        e.set = g < static_cast<int>(Group::Aux) ? role.set : !UnsetInOuterGroups(role.id);
        e.servo = (tag & kServo) != 0;
        return e;
    }

    void MakeGroup(int g) {
        std::vector<std::pair<int, Entry>> made;
        for (const Role& role : kRoles)
            if (role.tags[static_cast<std::size_t>(g)] != 0)
                made.emplace_back(role.id, EntryOf(role, g));
        std::stable_sort(made.begin(), made.end(), [](const auto& a, const auto& b) {
            return a.second.row.tag < b.second.row.tag;
        });
        MoveAfter(made, kSettleTime, kSettleAfter[g]);
        MoveAfter(made, kSimultaneous, kTorqueLimit);
        for (const auto& m : made) groups_[g].push_back(m.second);
    }

    static void MoveAfter(std::vector<std::pair<int, Entry>>& made, int role, int after) {
        auto is = [](int id) { return [id](const auto& m) { return m.first == id; }; };
        const auto from = std::find_if(made.begin(), made.end(), is(role));
        if (from == made.end()) return;
        const auto moved = *from;
        made.erase(from);
        const auto to = std::find_if(made.begin(), made.end(), is(after));
        made.insert(to == made.end() ? to : to + 1, moved);
    }

    void MakeChamber() {
        for (int motor = 1; motor <= 3; ++motor) {
            for (std::size_t offset = 0; offset < std::size(kMotorRows); ++offset) {
                const MotorRow& m = kMotorRows[offset];
                Entry e = stage_rows::Long(
                    kFirstMotorTag + 10 * (motor - 1) + static_cast<std::int32_t>(offset),
                    Numbered(m.key, motor), m.value, m.min, m.max);
                if (m.label != nullptr) e = e.Label(Numbered(m.label, motor));
                if (offset == 0) e = e.Class(kCountMakers[motor - 1]);
                if (offset == 1) e = e.Class(kMicronMakers[motor - 1]).Units(stage_rows::kMicrons);
                chamber_.push_back(e);
            }
        }
        for (const Entry& e : kTilts) chamber_.push_back(e);
    }

    std::deque<std::string> texts_;
    std::vector<Entry> groups_[kGroups];
    std::vector<Entry> chamber_;
};

// Entries point at these texts for as long as they live, which may be past the end of main:
// the tables are made once and never destroyed.
const Tables& TheTables() {
    static const Tables& tables = *new Tables;
    return tables;
}

}  // namespace

namespace stage_rows {

const std::vector<Entry>& AxisGroup(Group group) {
    return TheTables().GroupEntries(static_cast<int>(group));
}

const std::vector<Entry>& ChamberEntries() { return TheTables().Chamber(); }

}  // namespace stage_rows

void stage_plist::InitXParms(bool servo) {
    stage_rows::Insert(*this, stage_rows::AxisGroup(Group::X), servo);
}
void stage_plist::InitYParms(bool servo) {
    stage_rows::Insert(*this, stage_rows::AxisGroup(Group::Y), servo);
}
void stage_plist::InitOpticsParms(bool servo) {
    stage_rows::Insert(*this, stage_rows::AxisGroup(Group::Optics), servo);
}
void stage_plist::InitSpmParms(bool servo) {
    stage_rows::Insert(*this, stage_rows::AxisGroup(Group::Spm), servo);
}
void stage_plist::InitCmzParms() { stage_rows::Insert(*this, stage_rows::ChamberEntries(), false); }
void stage_plist::InitAuxParms() {
    stage_rows::Insert(*this, stage_rows::AxisGroup(Group::Aux), false);
}
void stage_plist::InitTiltParms() {
    stage_rows::Insert(*this, stage_rows::AxisGroup(Group::Tilt), false);
}
void stage_plist::InitDeskewParms() {
    stage_rows::Insert(*this, stage_rows::AxisGroup(Group::Deskew), false);
}
