#include "PC/plists/robot.h"

#include <cstdio>
#include <iterator>

#include "PC/params/equipplist.h"
#include "PC/params/listkinds.h"
#include "PC/plists/cassette.h"
#include "System/fatal.h"
#include "System/heap.h"

using plrows::Knob;
using plrows::Row;
using plrows::Type;

robot_plist* robotParms = nullptr;

namespace wafer_size {
const char* const kItems[] = {"25/Two Inch",   "25/Four Inch",  "25/Five Inch", "Six Inch",
                              "25/Eight Inch", "26/Eight Inch", "12/Square",    "PhotoMask",
                              "300 mm",        "Unknown",       "AutoSize",     nullptr};
}  // namespace wafer_size

namespace {

// ---- what the enabled rules and the stepping read ----------------------------------------------

constexpr std::int32_t kTagLarkStationData = 0x1002;
constexpr std::int32_t kTagWaferRange = 0x1003;
constexpr std::int32_t kTagFirstSizeEnable = 0x1004;  // plus the size index, sizes 0..8
constexpr std::int32_t kTagPrealignOn = 0x100D;
constexpr std::int32_t kTagLamphouseDetect = 0x100F;
constexpr std::int32_t kTagDirect2 = 0x1015;
constexpr std::int32_t kTagDirect4 = 0x1016;
constexpr std::int32_t kTagDirect5 = 0x1017;
constexpr std::int32_t kTagDirect6 = 0x1018;
constexpr std::int32_t kTagDirect8 = 0x1019;
constexpr std::int32_t kTagDoorMonitor = 0x1084;

// The robot list the rules read: the one in force, else the asking entry's own.
robot_plist* RuleList(const parm& asking) {
    if (robotParms != nullptr) return robotParms;
    return dynamic_cast<robot_plist*>(asking.OwningList());
}

// The values of robot.par that the rules test. Without a robot list every choice reads -1, so
// that no condition holds.
class RobotView {
public:
    explicit RobotView(const parm& asking) : list_(RuleList(asking)) {}

    std::int32_t Choice(std::int32_t tag) const {
        parm* p = list_ != nullptr ? list_->search(tag, false) : nullptr;
        auto* choice = dynamic_cast<parm_select*>(p);
        return choice != nullptr ? choice->get_value() : -1;
    }
    // A size enable reads "Enable" at index 0.
    bool Enabled(std::int32_t size) const { return Choice(kTagFirstSizeEnable + size) == 0; }
    bool EightEnabled() const {
        return Enabled(wafer_size::kEightInch25) || Enabled(wafer_size::kEightInch26);
    }
    bool Range24() const { return Choice(kTagWaferRange) == 1; }
    bool Range48() const { return Choice(kTagWaferRange) == 0; }
    bool PrealignOn() const { return Choice(kTagPrealignOn) == 1; }
    bool Indirect(std::int32_t directTag) const { return Choice(directTag) == 0; }
    bool Internal() const { return Choice(kTagLarkStationData) == 0; }
    bool LampAuto() const { return Choice(kTagLamphouseDetect) == 1; }
    bool DoorMonitorOn() const { return Choice(kTagDoorMonitor) == 1; }

    // Whether size stepping may land on a size: enabled, and in the range it needs (2 inch:
    // 2-4; 4 inch: either; the others: 4-8).
    bool Admits(std::int32_t size) const {
        if (size < wafer_size::kTwoInch || size > wafer_size::k300mm || !Enabled(size))
            return false;
        if (size == wafer_size::kTwoInch) return Range24();
        return size == wafer_size::kFourInch || Range48();
    }

private:
    robot_plist* list_;
};

// The enabled rules. The per-size ones follow the range rule: 2 inch needs range 2-4, 6 and 8
// inch range 4-8, 4 and 5 inch test only their enable; the clear positions add the size's
// indirect load. ArmA-ArmH, LampJ-LampL and DoorM are the arm load, lamphouse and door monitor
// rules of the second group.
enum class Rule : std::uint8_t {
    Always,
    Never,
    CassetteNot7,
    CassetteNot9,
    PrealignOn,
    CassetteNot7PrealignOn,
    Square,
    Size2,
    Size4,
    Size5,
    Size6,
    Eight,
    Clear2,
    Clear4,
    Clear5,
    Clear6,
    Clear8,
    Indirect2,
    Indirect4,
    Indirect5,
    Indirect6,
    Indirect8,
    Internal,
    ArmA,
    ArmB,
    ArmC,
    ArmD,
    ArmE,
    ArmF,
    ArmG,
    ArmH,
    LampJ,
    LampK,
    LampL,
    DoorM,
};

bool Holds(Rule rule, const RobotView& v) {
    using namespace wafer_size;
    switch (rule) {
    case Rule::Always: return true;
    case Rule::Never: return false;
    case Rule::CassetteNot7: return CurrentCassetteSize() != kPhotoMask;
    case Rule::CassetteNot9: return CurrentCassetteSize() != kUnknown;
    case Rule::PrealignOn: return v.PrealignOn();
    case Rule::CassetteNot7PrealignOn: return CurrentCassetteSize() != kPhotoMask && v.PrealignOn();
    case Rule::Square: return v.Enabled(kSquare);
    case Rule::Size2: return v.Enabled(kTwoInch) && v.Range24();
    case Rule::Size4: return v.Enabled(kFourInch);
    case Rule::Size5: return v.Enabled(kFiveInch);
    case Rule::Size6: return v.Enabled(kSixInch) && v.Range48();
    case Rule::Eight: return v.EightEnabled() && v.Range48();
    case Rule::Clear2: return Holds(Rule::Size2, v) && v.Indirect(kTagDirect2);
    case Rule::Clear4: return Holds(Rule::Size4, v) && v.Indirect(kTagDirect4);
    case Rule::Clear5: return Holds(Rule::Size5, v) && v.Indirect(kTagDirect5);
    case Rule::Clear6: return Holds(Rule::Size6, v) && v.Indirect(kTagDirect6);
    case Rule::Clear8: return Holds(Rule::Eight, v) && v.Indirect(kTagDirect8);
    case Rule::Indirect2: return v.Indirect(kTagDirect2);
    case Rule::Indirect4: return v.Indirect(kTagDirect4);
    case Rule::Indirect5: return v.Indirect(kTagDirect5);
    case Rule::Indirect6: return v.Indirect(kTagDirect6);
    case Rule::Indirect8: return v.Indirect(kTagDirect8);
    case Rule::Internal: return v.Internal();
    case Rule::ArmA: return Holds(Rule::Size2, v) && v.Internal();
    case Rule::ArmB: return Holds(Rule::Size4, v) && v.Internal();
    case Rule::ArmC: return Holds(Rule::Size5, v) && v.Internal();
    case Rule::ArmD: return Holds(Rule::Size6, v) && v.Internal();
    case Rule::ArmE: return Holds(Rule::Eight, v) && v.Internal();
    case Rule::ArmF: return v.Enabled(kSquare) && v.Range48() && v.Internal();
    case Rule::ArmG: return v.Enabled(kPhotoMask) && v.Range48() && v.Internal();
    case Rule::ArmH: return v.Enabled(k300mm) && v.Range48() && v.Internal();
    case Rule::LampJ: return v.LampAuto();
    case Rule::LampK: return v.LampAuto() && v.Range24();
    case Rule::LampL: return v.LampAuto() && v.Range48();
    case Rule::DoorM: return v.DoorMonitorOn();
    }
    return true;
}

// ---- entry classes -----------------------------------------------------------------------------

// An entry greyed in the dialogs unless its rule holds.
template <class Base, Rule R>
class Ruled final : public Base {
public:
    explicit Ruled(pi_list* list) : Base(list) {}
    bool HasValue() const override { return Holds(R, RobotView(*this)); }
};

// The prealigner angles: always shown with two decimals.
class TwoDecimalsParm : public robot_float_parm {
public:
    explicit TwoDecimalsParm(pi_list* list) : robot_float_parm(list) {}
    void FormatValue(char* buffer, float value) override {
        std::snprintf(buffer, kParmTextSize, "%.*f", 2, static_cast<double>(value));
    }
};

// "Assume 25/Eight or 26/Eight on Det": stepping skips a disabled 8-inch size (both disabled:
// 26 slots).
class EightInchParm : public parm_select {
public:
    explicit EightInchParm(pi_list* list) : parm_select(list) {}
    void TempStep(std::int32_t steps) override {
        parm_select::TempStep(steps);
        const RobotView v(*this);
        if (tempIndex_ == 1 && !v.Enabled(wafer_size::kEightInch26)) tempIndex_ = 0;
        if (tempIndex_ == 0 && !v.Enabled(wafer_size::kEightInch25)) tempIndex_ = 1;
    }
};

// "Select cassette": at most the equipment's "Number of Cassettes", asked at every use; 0 without
// an equipment configuration (so that a limited set gives the minimum, 1).
class SelectCassetteParm : public robot_long_parm {
public:
    explicit SelectCassetteParm(pi_list* list) : robot_long_parm(list) {}
    std::int32_t Max() override {
        return Pequip != nullptr ? Pequip->number_of_cassettes()->get_value(1) : 0;
    }
};

// ---- rows --------------------------------------------------------------------------------------

// One unit per knob step, limited values rounded to whole units.
constexpr Knob kUnit{.incr = 1, .rate = 0, .minStep = 1, .divider = 0, .quantum = 1};
// The jog positions move at least 10 per knob step.
constexpr Knob kJog{.incr = 1, .rate = 0, .minStep = 10, .divider = 0, .quantum = 1};
// The calibration deltas: limited values rounded toward zero to tens.
constexpr Knob kDelta{.incr = 1, .rate = 0, .minStep = 1, .divider = 0, .quantum = 10};
constexpr Knob kSlot{.incr = 1, .rate = 0, .minStep = 1, .divider = 40, .quantum = 1};
constexpr Knob kHundredths{
    .incr = 0.01f, .rate = 0, .minStep = 0.01f, .divider = 0, .quantum = 0.01f};
constexpr Knob kRobotReal{.incr = 0, .rate = 0.1f, .minStep = 0.00001f, .divider = 0, .quantum = 0};
constexpr Knob kBleed{.incr = 1, .rate = 1, .minStep = 0.1f, .divider = 0, .quantum = 0.1f};

template <class Base, Rule R>
parm* MakeRuled(pi_list* list) {
    if constexpr (R == Rule::Always)
        return plrows::Make<Base>(list);
    else
        return plrows::Make<Ruled<Base, R>>(list);
}

template <Rule R = Rule::Always, class Base = robot_long_parm>
constexpr Row Int(std::int32_t tag, const char* key, double min, double max, double value,
                  Knob knob = kUnit) {
    return {.tag = tag,
            .type = Type::Integer,
            .key = key,
            .label = nullptr,
            .min = min,
            .max = max,
            .value = value,
            .knob = knob,
            .make = &MakeRuled<Base, R>};
}

template <Rule R = Rule::Always, class Base = parm_select>
constexpr Row Pick(std::int32_t tag, const char* key, const char* const* items, int value) {
    return {.tag = tag,
            .type = Type::Choice,
            .key = key,
            .label = nullptr,
            .value = static_cast<double>(value),
            .items = items,
            .make = &MakeRuled<Base, R>};
}

template <Rule R = Rule::Always, class Base = robot_float_parm>
constexpr Row Real(std::int32_t tag, const char* key, double min, double max, double value,
                   Knob knob) {
    return {.tag = tag,
            .type = Type::Real,
            .key = key,
            .label = nullptr,
            .min = min,
            .max = max,
            .value = value,
            .knob = knob,
            .make = &MakeRuled<Base, R>,
            .digits = 3};
}

const char* const kEnableDisable[] = {"Enable", "Disable", nullptr};
const char* const kDisableEnable[] = {"Disable", "Enable", nullptr};
const char* const kOffOn[] = {"Off", "On", nullptr};
const char* const kStationData[] = {"Internal", "Genmark", nullptr};
const char* const kRanges[] = {"4-8", "2-4", nullptr};
const char* const kPriority[] = {"Flat", "Notch", nullptr};
const char* const kManualAuto[] = {"Manual", "Auto", nullptr};
const char* const kReference[] = {"Up", "Right", "Down", "Left", nullptr};
const char* const kCcd[] = {"4 inch", "6 inch", "8 inch", nullptr};
const char* const kDirect[] = {"Indirect", "Direct", nullptr};
const char* const kPorts[] = {"Com1", "Com2", "Com3", "Com4",  "Com5", "Com6",
                              "Com7", "Com8", "Com9", "Com10", nullptr};
const char* const kPortIrqs[] = {"IRQ4", "IRQ3", "IRQ10", "IRQ11", nullptr};
const char* const kAutoDetect[] = {"Single Sensor", "Sensor + Optical", "Encoder", nullptr};
const char* const kEightInch[] = {"25/Eight Inch", "26/Eight Inch", nullptr};
const char* const kNextWafer[] = {"Manual", "UseCurrentInv", "AutoSeek", nullptr};
const char* const kThickness[] = {"Disable", "Thin", "Thick", nullptr};
const char* const kCardIrqs[] = {"Default", "IRQ 2", "IRQ 3", "IRQ 4",
                                 "IRQ 5",   "IRQ 6", "IRQ 7", nullptr};
const char* const kDebugInput[] = {"Robot", "Air Table", "FOUP", nullptr};
const char* const kVelocity[] = {"Slow", "Fast", nullptr};
// What a cassette-size encoder reading stands for.
const char* const kCassetteTypes[] = {
    "25/Two Inch", "25/Four Inch", "25/Five Inch", "25/Six Inch", "25/Eight Inch", "26/Eight Inch",
    "12/Square",   "PhotoMask",    "300mm",        "Error",       "Empty",         nullptr};
const char* const kSmif[] = {"None", "Basic", "Foup 300mm", nullptr};
const char* const kAdvStage[] = {"Disable", "Simultaneous", "Early", nullptr};

constexpr int kDisabled = 1;  // the size enables start at "Disable"

// The first group: file version, wafer sizes, prealigner, cassette detection, inventory, arm and
// stage-load positions.
const Row kFirstGroup[] = {
    Int<Rule::Never>(0x1000, "Robot Version", 0, 1000, 0),
    Pick(0x1001, "Super Auto Mode", kDisableEnable, 0),
    Pick(0x1002, "Lark Station Data", kStationData, 0),
    Pick<Rule::Never>(0x1003, "Wafer Range", kRanges, 0),
    Pick(0x1004, "25/2 inch wafer enable", kEnableDisable, kDisabled),
    Pick(0x1005, "25/4 inch wafer enable", kEnableDisable, kDisabled),
    Pick(0x1006, "25/5 inch wafer enable", kEnableDisable, kDisabled),
    Pick(0x1007, "25/6 inch wafer enable", kEnableDisable, kDisabled),
    Pick(0x1008, "25/8 inch wafer enable", kEnableDisable, kDisabled),
    Pick(0x1009, "26/8 inch wafer enable", kEnableDisable, kDisabled),
    Pick(0x100A, "12/square wafer enable", kEnableDisable, kDisabled),
    Pick(0x100B, "PhotoMask enable", kEnableDisable, kDisabled),
    Pick(0x100C, "300 mm enable", kEnableDisable, kDisabled),
    // Prealigner.
    Pick<Rule::CassetteNot7>(0x100D, "Prealign On", kOffOn, 0),
    Pick<Rule::PrealignOn>(0x100E, "Prealigner Priority", kPriority, 0),
    Pick(0x100F, "Prealigner Lamphouse Detect", kManualAuto, 0),
    Pick<Rule::PrealignOn>(0x1010, "Prealigned Wafer Ref", kReference, 2),
    Real<Rule::CassetteNot7PrealignOn, TwoDecimalsParm>(0x1011, "Prealigner Reference Angle", 0,
                                                        360, 0, kHundredths),
    Real<Rule::Square, TwoDecimalsParm>(0x1012, "Square Wafer Rotation Angle", -360, 360, 0,
                                        kHundredths),
    Real<Rule::Square, TwoDecimalsParm>(0x1013, "Square Wafer Unrotate Angle", -360, 360, 0,
                                        kHundredths),
    Pick(0x1014, "Prealigner CCD", kCcd, 0),
    Pick<Rule::PrealignOn>(0x1015, "Prealigner Direct Load 2", kDirect, 0),
    Pick<Rule::PrealignOn>(0x1016, "Prealigner Direct Load 4", kDirect, 0),
    Pick<Rule::PrealignOn>(0x1017, "Prealigner Direct Load 5", kDirect, 0),
    Pick<Rule::PrealignOn>(0x1018, "Prealigner Direct Load 6", kDirect, 0),
    Pick<Rule::PrealignOn>(0x1019, "Prealigner Direct Load 8", kDirect, 0),
    Int<Rule::Size2>(0x101A, "Prealigner Load Position Radius 2 inch", -10000, 10000, 0),
    Int<Rule::Size2>(0x101B, "Prealigner Load Position Theta 2 inch", -18000, 18000, 0),
    Int<Rule::Size4>(0x101C, "Prealigner Load Position Radius 4 inch", -10000, 10000, 0),
    Int<Rule::Size4>(0x101D, "Prealigner Load Position Theta 4 inch", -18000, 18000, 0),
    Int<Rule::Size5>(0x101E, "Prealigner Load Position Radius 5 inch", -10000, 10000, 0),
    Int<Rule::Size5>(0x101F, "Prealigner Load Position Theta 5 inch", -18000, 18000, 0),
    Int<Rule::Size6>(0x1020, "Prealigner Load Position Radius 6 inch", -10000, 10000, 0),
    Int<Rule::Size6>(0x1021, "Prealigner Load Position Theta 6 inch", -18000, 18000, 0),
    Int<Rule::Eight>(0x1022, "Prealigner Load Position Radius 8 inch", -10000, 10000, 0),
    Int<Rule::Eight>(0x1023, "Prealigner Load Position Theta 8 inch", -18000, 18000, 0),
    Int<Rule::Clear2>(0x1024, "Prealigner Clear Position Radius 2 inch", -10000, 10000, 0),
    Int<Rule::Clear2>(0x1025, "Prealigner Clear Position Theta 2 inch", -18000, 18000, 0),
    Int<Rule::Clear4>(0x1026, "Prealigner Clear Position Radius 4 inch", -10000, 10000, 0),
    Int<Rule::Clear4>(0x1027, "Prealigner Clear Position Theta 4 inch", -18000, 18000, 0),
    Int<Rule::Clear5>(0x1028, "Prealigner Clear Position Radius 5 inch", -10000, 10000, 0),
    Int<Rule::Clear5>(0x1029, "Prealigner Clear Position Theta 5 inch", -18000, 18000, 0),
    Int<Rule::Clear6>(0x102A, "Prealigner Clear Position Radius 6 inch", -10000, 10000, 0),
    Int<Rule::Clear6>(0x102B, "Prealigner Clear Position Theta 6 inch", -18000, 18000, 0),
    Int<Rule::Clear8>(0x102C, "Prealigner Clear Position Radius 8 inch", -10000, 10000, 0),
    Int<Rule::Clear8>(0x102D, "Prealigner Clear Position Theta 8 inch", -18000, 18000, 0),
    Pick<Rule::Indirect2>(0x102E, "Prealigner 3rd Position 2 inch", kDisableEnable, 0),
    Pick<Rule::Indirect4>(0x102F, "Prealigner 3rd Position 4 inch", kDisableEnable, 0),
    Pick<Rule::Indirect5>(0x1030, "Prealigner 3rd Position 5 inch", kDisableEnable, 0),
    Pick<Rule::Indirect6>(0x1031, "Prealigner 3rd Position 6 inch", kDisableEnable, 0),
    Pick<Rule::Indirect8>(0x1032, "Prealigner 3rd Position 8 inch", kDisableEnable, 0),
    // The third positions take the theta limits, radial ones too.
    Int<Rule::Indirect2, parm_long>(0x1033, "Prealigner 3rd R 2 inch", -18000, 18000, 0),
    Int<Rule::Indirect2, parm_long>(0x1034, "Prealigner 3rd T 2 inch", -18000, 18000, 0),
    Int<Rule::Indirect4, parm_long>(0x1035, "Prealigner 3rd R 4 inch", -18000, 18000, 0),
    Int<Rule::Indirect4, parm_long>(0x1036, "Prealigner 3rd T 4 inch", -18000, 18000, 0),
    Int<Rule::Indirect5, parm_long>(0x1037, "Prealigner 3rd R 5 inch", -18000, 18000, 0),
    Int<Rule::Indirect5, parm_long>(0x1038, "Prealigner 3rd T 5 inch", -18000, 18000, 0),
    Int<Rule::Indirect6, parm_long>(0x1039, "Prealigner 3rd R 6 inch", -18000, 18000, 0),
    Int<Rule::Indirect6, parm_long>(0x103A, "Prealigner 3rd T 6 inch", -18000, 18000, 0),
    Int<Rule::Indirect8, parm_long>(0x103B, "Prealigner 3rd R 8 inch", -18000, 18000, 0),
    Int<Rule::Indirect8, parm_long>(0x103C, "Prealigner 3rd T 8 inch", -18000, 18000, 0),
    // Serial port, cassette detection.
    Pick(0x103D, "Robot Port Number", kPorts, 0),
    Pick(0x103E, "Robot Port IRQ", kPortIrqs, 0),
    Pick(0x103F, "Cassette AutoDetect", kAutoDetect, 1),
    Int<Rule::Size2>(0x1040, "Cassette Detect Radial - 2", -16000, 16000, 0),
    Int<Rule::Size2>(0x1041, "Cassette Detect Theta - 2", -20000, 20000, 0),
    Int<Rule::Size2>(0x1042, "Cassette Detect Z - 2", -500, 7500, 0),
    Int<Rule::Size4>(0x1043, "Cassette Detect Radial - 4", -16000, 16000, 0),
    Int<Rule::Size4>(0x1044, "Cassette Detect Theta - 4", -20000, 20000, 0),
    Int<Rule::Size4>(0x1045, "Cassette Detect Z - 4", -500, 7500, 0),
    Int<Rule::Size5>(0x1046, "Cassette Detect Radial - 5", -16000, 16000, 0),
    Int<Rule::Size5>(0x1047, "Cassette Detect Theta - 5", -20000, 20000, 0),
    Int<Rule::Size5>(0x1048, "Cassette Detect Z - 5", -500, 7500, 0),
    Int<Rule::Size6>(0x1049, "Cassette Detect Radial - 6", -16000, 16000, 0),
    Int<Rule::Size6>(0x104A, "Cassette Detect Theta - 6", -20000, 20000, 0),
    Int<Rule::Size6>(0x104B, "Cassette Detect Z - 6", -500, 7500, 0),
    Int<Rule::Eight>(0x104C, "Cassette Detect Radial - 8/25", -16000, 16000, 0),
    Int<Rule::Eight>(0x104D, "Cassette Detect Theta - 8/25", -20000, 20000, 0),
    Int<Rule::Eight>(0x104E, "Cassette Detect Z - 8/25", -500, 7500, 0),
    Int(0x104F, "Cassette Detect Radial - 8/26", -16000, 16000, 0),
    Int(0x1050, "Cassette Detect Theta - 8/26", -20000, 20000, 0),
    Int(0x1051, "Cassette Detect Z - 8/26", -500, 7500, 0),
    Pick<Rule::Eight, EightInchParm>(0x1052, "Assume 25/Eight or 26/Eight on Det", kEightInch, 0),
    Int(0x1053, "Cassette Detect Radial - 6 sq", -16000, 16000, 0),
    Int(0x1054, "Cassette Detect Theta - 6 sq", -20000, 20000, 0),
    Int(0x1055, "Cassette Detect Z - 6 sq", -500, 7500, 0),
    // Cassette and inventory; "Auto Preinventory" is written before "Preinventory".
    Pick<Rule::Always, WaferSizeParm>(0x1056, "Cassette Slots/Wafer Size", wafer_size::kItems,
                                      wafer_size::kTwoInch),
    Pick(0x1058, "Auto Preinventory", kOffOn, 1),
    Pick(0x1057, "Preinventory", kOffOn, 0),
    Int<Rule::CassetteNot9>(0x1059, "Current Slot", 0, 26, 0, kSlot),
    // The default lies below the minimum: an empty inventory reads 1 once loaded.
    Int(0x105A, "Inventory", 1, 0x7FFFFFF, 0),
    Pick(0x105B, "Next Wafer Select", kNextWafer, 0),
    // Stage-load station.
    Int(0x105C, "Lark X Load Position", -8000000, 8000000, 0),
    Int(0x105D, "Lark Y Load Position", -8000000, 8000000, 0),
    Int<Rule::Internal>(0x105E, "Arm Retract R Pos", -16000, 16000, -4500),
    Int<Rule::Internal>(0x105F, "Arm Stroke Z1", -2000, 2000, 100),
    Int<Rule::Internal>(0x1060, "Arm Stroke Z2", -2000, 2000, 100),
};
static_assert(std::size(kFirstGroup) == robot_plist::kFirstGroupCount);

// The second group: calibration, jog limits, lamphouse detection, door monitor, station working
// copy, scan start, time-outs, arm load positions, debug, speeds, encoder table, options,
// wafers per cassette, tokens. Some defaults lie outside their limits, as the loader had them.
const Row kSecondGroup[] = {
    Int(0x1061, "Calibration Radius", -16000, 16000, 0, kJog),
    Int(0x1062, "Calibration Theta", -18000, 36000, 0, kJog),
    Int(0x1063, "Calibration Z", -1000, 13000, 0, kJog),
    Int(0x1065, "Calibration V", -500, 10000, 0, kJog),
    Int(0x1066, "Calibration Radius Delta", 1, 1000, 0, kDelta),
    Int(0x1067, "Calibration Theta Delta", 1, 1000, 0, kDelta),
    Int(0x1068, "Calibration Z Delta", 1, 1000, 0, kDelta),
    Int(0x106A, "Calibration V Delta", 1, 1000, 0, kDelta),
    Int(0x1064, "Calibration w", -1000, 24000, 0, kJog),
    Int(0x1069, "Calibration w Delta", 1, 1000, 0, kDelta),
    Int(0x1071, "Cal Min w (0.001 in)", 0, 23000, 0),
    Int(0x1072, "Cal Max w (0.001 in)", 0, 23000, 12000),
    Int(0x106B, "Cal Max Radial (0.001 in)", -40000, 40000, 10000),
    Int(0x106C, "Cal Min Radial (0.001 in)", -40000, 40000, -10000),
    Int(0x106D, "Cal Max Theta (0.01 deg)", -40000, 40000, 36000),
    Int(0x106E, "Cal Min Theta (0.01 deg)", -40000, 40000, 0),
    Int(0x106F, "Cal Max Z (0.001 in)", -40000, 40000, 7000),
    Int(0x1070, "Cal Min Z (0.001 in)", -10000, 10000, -100),
    // Lamphouse detection.
    Int<Rule::LampJ>(0x1073, "Lamphouse Detect Theta Min", -18000, 18000, 0),
    Int<Rule::LampJ>(0x1074, "Lamphouse Detect Theta Max", -18000, 18000, 0),
    Int<Rule::LampJ>(0x1075, "Lamphouse Detect Radial Retract", -7000, 0, 0),
    Int<Rule::LampJ>(0x1076, "Lamphouse Detect Theta Start Scan", -18000, 18000, 0),
    Int<Rule::LampJ>(0x1077, "Lamphouse Detect Radial Start Scan", -7000, 0, 0),
    Int<Rule::LampJ>(0x1078, "Lamphouse Detect Delta Theta Large", 0, 2000, 0),
    Int<Rule::LampJ>(0x1079, "Lamphouse Detect Delta Theta Medium", 0, 2000, 0),
    Int<Rule::LampJ>(0x107A, "Lamphouse Detect Delta Theta Small", 0, 2000, 0),
    Int<Rule::LampK>(0x107B, "Lamphouse Detect Theta 2", -18000, 18000, 0),
    Int<Rule::LampJ>(0x107C, "Lamphouse Detect Theta 4", -18000, 18000, 0),
    Int<Rule::LampJ>(0x107D, "Lamphouse Detect Theta 5", -18000, 18000, 0),
    Int<Rule::LampJ>(0x107E, "Lamphouse Detect Theta 6", -18000, 18000, 0),
    Int<Rule::LampL>(0x107F, "Lamphouse Detect Theta 8", -18000, 18000, 0),
    Int<Rule::LampJ>(0x1080, "Lamphouse Detect Theta Max Delta", 10, 1000, 0),
    Pick<Rule::LampL>(0x1081, "Assume 8 in. When No Lamp Detected", kOffOn, 0),
    Int<Rule::LampJ>(0x1082, "Lever Arm", 0, 3000, 0),
    Int<Rule::LampJ>(0x1083, "Theta Perpendicular", 0, 4000, 0),
    // Door monitor.
    Pick(0x1084, "Door Monitor On/Off", kOffOn, 0),
    Int<Rule::DoorM>(0x1085, "Door Monitor Delay (ticks)", 18, 180, 0),
    Pick(0x1086, "Servos Off After Motion", kDisableEnable, 1),
    // The working copy of one station record.
    Int(0x1087, "Radial", -16000, 16000, 0),
    Int(0x1088, "Theta", -18000, 36000, 0),
    Int(0x1089, "Z", -1000, 20000, 0),
    Int(0x108A, "w", -1000, 20000, 0),
    Int(0x108B, "Acceleration", 0, 7500, 500),
    Int(0x108C, "Velocity", 0, 7500, 500),
    Int(0x108D, "Delay", 0, 7000, 500),
    Int(0x108E, "Pitch Z", 0, 20000, 0),
    Int(0x108F, "Stroke Z", 0, 5000, 0),
    Int(0x1090, "Offset Z", -1000, 5000, 0),
    Int(0x1091, "Retract R", -10000, 10000, -8000),
    Int(0x1092, "Timeout (msec)", 0, 1000, 0),
    Int(0x1093, "Start Scan R", -7000, 14000, 0),
    Int(0x1094, "End Scan R", -7000, 14000, 0),
    Int(0x1095, "Start Scan Z", -1000, 7500, 0),
    Int(0x1096, "Theta Scan T", -20000, 20000, 0),
    Int(0x1097, "Scan Sector", 0, 4500, 0),
    // Copied into a new cassette file; never edited in a dialog.
    Int<Rule::Never>(0x1098, "Scan Start R", -16000, 16000, 0),
    Int<Rule::Never>(0x1099, "Scan Start Theta", -18000, 36000, 0),
    Int<Rule::Never>(0x109A, "Scan Start Z", -1000, 7500, 0),
    Int<Rule::Never>(0x109B, "Scan Start w", -1000, 7500, 0),
    // Time-outs, sample thickness, error recovery, I/O card.
    Int(0x109C, "Timeout General", 18, 1800, 0),
    Int(0x109D, "Timeout for Motion", 18, 1800, 360),
    Int(0x109E, "Vireo Door Timeout (sec)", 1, 100, 10),
    Int(0x109F, "Air Table Bladder Wait Time (sec)", 0, 100, 5),
    Int(0x10A0, "Ionizer Delay (sec)", 0, 120, 0),
    Pick(0x10A1, "Thickness Enable", kDisableEnable, 0),
    Pick(0x10A2, "Thickness Detect", kThickness, 0),
    Pick(0x10A3, "Sq Wafer Error Recovery", kDisableEnable, 0),
    Pick(0x10A4, "I/O Card IRQ", kCardIrqs, 0),
    // Arm load positions per wafer size (the radial defaults lie below their minimum).
    Int<Rule::ArmA>(0x10A5, "Arm Radial Load Position 2", 0, 16000, -4500),
    Int<Rule::ArmA>(0x10A6, "Arm Theta Load Position 2", -18000, 36000, 0),
    Int<Rule::ArmA>(0x10A7, "Arm Z Load Position 2", 0, 10000, 0),
    Int<Rule::ArmB>(0x10A8, "Arm Radial Load Position 4", 0, 16000, -4500),
    Int<Rule::ArmB>(0x10A9, "Arm Theta Load Position 4", -18000, 36000, 0),
    Int<Rule::ArmB>(0x10AA, "Arm Z Load Position 4", 0, 10000, 0),
    Int<Rule::ArmC>(0x10AB, "Arm Radial Load Position 5", 0, 16000, -4500),
    Int<Rule::ArmC>(0x10AC, "Arm Theta Load Position 5", -18000, 36000, 0),
    Int<Rule::ArmC>(0x10AD, "Arm Z Load Position 5", 0, 10000, 0),
    Int<Rule::ArmD>(0x10AE, "Arm Radial Load Position 6", 0, 16000, -4500),
    Int<Rule::ArmD>(0x10AF, "Arm Theta Load Position 6", -18000, 36000, 0),
    Int<Rule::ArmD>(0x10B0, "Arm Z Load Position 6", 0, 10000, 0),
    Int<Rule::ArmE>(0x10B1, "Arm Radial Load Position 8", 0, 16000, -4500),
    Int<Rule::ArmE>(0x10B2, "Arm Theta Load Position 8", -18000, 36000, 0),
    Int<Rule::ArmE>(0x10B3, "Arm Z Load Position 8", 0, 10000, 0),
    Int<Rule::ArmF>(0x10B4, "Arm Radial Load Position 6 sq", 0, 16000, -4500),
    Int<Rule::ArmF>(0x10B5, "Arm Theta Load Position 6 sq", -18000, 36000, 0),
    Int<Rule::ArmF>(0x10B6, "Arm Z Load Position 6 sq", 0, 10000, 0),
    Int<Rule::ArmG>(0x10B7, "Arm Radial Load Pos PhotoMask", 0, 16000, -4500),
    Int<Rule::ArmG>(0x10B8, "Arm Theta Load Pos PhotoMask", -18000, 36000, 0),
    Int<Rule::ArmG>(0x10B9, "Arm Z Load Pos PhotoMask", 0, 10000, 0),
    Int<Rule::ArmH>(0x10BA, "Arm Radial Load Pos 300mm", 0, 16000, -4500),
    Int<Rule::ArmH>(0x10BB, "Arm Theta Load Pos 300mm", -18000, 36000, 0),
    Int<Rule::ArmH>(0x10BC, "Arm Z Load Pos 300mm", 0, 10000, 0),
    Int<Rule::ArmA>(0x10BD, "Arm w Load Position 2", 0, 24000, 0),
    Int<Rule::ArmA>(0x10BE, "Arm w Load Position 4", 0, 24000, 0),
    Int<Rule::ArmA>(0x10BF, "Arm w Load Position 5", 0, 24000, 0),
    Int<Rule::ArmA>(0x10C0, "Arm w Load Position 6", 0, 24000, 0),
    Int<Rule::ArmA>(0x10C1, "Arm w Load Position 8", 0, 24000, 0),
    Int<Rule::ArmA>(0x10C2, "Arm w Load Position 6sq", 0, 24000, 0),
    Int<Rule::ArmA>(0x10C3, "Arm w Load Position photo", 0, 24000, 0),
    Int<Rule::ArmA>(0x10C4, "Arm w Load Position 300", 0, 24000, 0),
    // Debug.
    Real(0x10C5, "Robot Debug Level", 0, 65536, 1, kRobotReal),
    Pick(0x10C6, "Logger", kOffOn, 0),
    Pick(0x10C7, "Robot Debug Input", kDebugInput, 0),
    // Speeds ("Slow Velocity V" starts above its maximum).
    Pick(0x10C8, "Loader Velocity Select", kVelocity, 0),
    Int(0x10C9, "Fast Velocity R", 10, 5000, 1000),
    Int(0x10CA, "Fast Velocity T", 10, 5000, 1000),
    Int(0x10CB, "Fast Velocity Z", 10, 1500, 1000),
    Int(0x10CC, "Fast Velocity V", 10, 2000, 1000),
    Int(0x10CD, "Fast Accel R", 10, 10000, 1000),
    Int(0x10CE, "Fast Accel T", 10, 10000, 1000),
    Int(0x10CF, "Fast Accel Z", 10, 3000, 1000),
    Int(0x10D0, "Fast Accel V", 10, 5000, 1000),
    Int(0x10D1, "Slow Velocity R", 10, 500, 200),
    Int(0x10D2, "Slow Velocity T", 10, 500, 200),
    Int(0x10D3, "Slow Velocity Z", 10, 1500, 200),
    Int(0x10D4, "Slow Velocity V", 10, 100, 200),
    Int(0x10D5, "Slow Accel R", 10, 10000, 200),
    Int(0x10D6, "Slow Accel T", 10, 10000, 200),
    Int(0x10D7, "Slow Accel Z", 10, 3000, 200),
    Int(0x10D8, "Slow Accel V", 10, 5000, 200),
    Int(0x10D9, "Slow Accel w", 10, 1500, 200),
    Int(0x10DA, "Fast Accel w", 10, 1500, 200),
    Int(0x10DB, "Slow Velocity w", 10, 1500, 200),
    Int(0x10DC, "Fast Velocity w", 10, 1500, 200),
    // The cassette-size encoder table: readings 0-5 "300mm", 6 "25/Eight Inch", 7 "Error".
    Pick(0x10DD, "Cass. Encoder 0", kCassetteTypes, 8),
    Pick(0x10DE, "Cass. Encoder 1", kCassetteTypes, 8),
    Pick(0x10DF, "Cass. Encoder 2", kCassetteTypes, 8),
    Pick(0x10E0, "Cass. Encoder 3", kCassetteTypes, 8),
    Pick(0x10E1, "Cass. Encoder 4", kCassetteTypes, 8),
    Pick(0x10E2, "Cass. Encoder 5", kCassetteTypes, 8),
    Pick(0x10E3, "Cass. Encoder 6", kCassetteTypes, 4),
    Pick(0x10E4, "Cass. Encoder 7", kCassetteTypes, 9),
    // Loader options.
    Pick(0x10E5, "SMIF Enable", kSmif, 0),
    Pick(0x10E6, "Docking Enable", kDisableEnable, 0),
    Pick(0x10E7, "Adv Stage Ctrl", kAdvStage, 1),
    Pick(0x10E8, "Adv Wafer Door Ctrl", kDisableEnable, 1),
    Pick(0x10E9, "Restore initial orientation", kDisableEnable, 1),
    Pick(0x10EA, "Prealign Error Recovery", kDisableEnable, 1),
    // Wafers per cassette: the keys hold the inch sign.
    Int(0x10EB, "Wafers per Cassette (2\" only)", 1, 26, 25),
    Int(0x10EC, "Wafers per Cassette (4\" only)", 1, 26, 25),
    Int(0x10ED, "Wafers per Cassette (5\" only)", 1, 26, 25),
    Int(0x10EE, "Wafers per Cassette (6\" only)", 1, 26, 25),
    Int(0x10EF, "Wafers per Cassette (Square 6\" only)", 1, 26, 12),
    Int(0x10F0, "Wafers per Cassette (PhotoMask only)", 1, 26, 4),
    Int(0x10F1, "Wafers per Cassette (300mm only)", 1, 26, 25),
    Real(0x10F2, "Vacuum Bleed Delay (sec)", 0, 10, 0, kBleed),
    Int(0x10F3, "End effector token", -1, 5, -1),
    Int(0x10F4, "Prealigner token", -1, 5, -1),
    Int(0x10F5, "Stage token", -1, 5, -1),
    // At most the equipment's six cassettes when loaded; the live maximum is the equipment's.
    Int<Rule::Always, SelectCassetteParm>(0x10F6, "Select cassette", 1, 6, 0),
};
static_assert(std::size(kFirstGroup) + std::size(kSecondGroup) == robot_plist::kEntryCount);

// Both groups in one table, for the goldens and the name check.
struct AllRows {
    Row rows[robot_plist::kEntryCount];
    AllRows() {
        std::size_t n = 0;
        for (const Row& row : kFirstGroup) rows[n++] = row;
        for (const Row& row : kSecondGroup) rows[n++] = row;
    }
};

#define ROBOT_PLIST_NAME(type, name, tag) {#name, tag},
const plrows::AccessorTag kAccessors[] = {ROBOT_PLIST_ACCESSORS(ROBOT_PLIST_NAME)};
#undef ROBOT_PLIST_NAME
static_assert(std::size(kAccessors) == robot_plist::kEntryCount);

parmlist* MakeRobotList(std::int32_t, heap* h, parmlist* parent) {
    return plrows::NewList<robot_plist>(h, parent);
}

[[maybe_unused]] const bool installed = (InstallLoaderListKinds(), true);

}  // namespace

// ---- value types -------------------------------------------------------------------------------

robot_long_parm::robot_long_parm(pi_list* list) : parm_long(list) {
    SetSteps(0, 1, 1);
    SetQuantum(1);
}

robot_float_parm::robot_float_parm(pi_list* list) : parm_float(list) {
    SetSteps(0.1f, 0, 0.00001f);
    SetValueRaw(1.0f);
}

WaferSizeParm::WaferSizeParm(pi_list* list) : parm_select(list) { items_ = wafer_size::kItems; }

void WaferSizeParm::TempStep(std::int32_t steps) {
    using namespace wafer_size;
    parm_select::TempStep(steps);
    const RobotView v(*this);
    std::int32_t t = tempIndex_;
    if (steps > 0) {
        if (t == kAutoSize) t = kTwoInch;
        if (t != kUnknown)
            while (t <= k300mm && !v.Admits(t)) ++t;  // ends on "Unknown" when none is admitted
    } else {
        if (t == kAutoSize) t = kUnknown;
        if (t != kUnknown) {
            while (t >= kTwoInch && !v.Admits(t)) --t;
            if (t < kTwoInch) t = kUnknown;
        }
    }
    tempIndex_ = t;
}

// ---- the list ----------------------------------------------------------------------------------

robot_plist::~robot_plist() {
    if (robotParms == this) robotParms = nullptr;
}

std::span<const Row> robot_plist::Rows() {
    static const AllRows all;
    return all.rows;
}

std::span<const plrows::AccessorTag> robot_plist::Accessors() { return kAccessors; }

void robot_plist::InitParms() {
    parmlist::InitParms();
    plrows::BuildRows(*this, kFirstGroup);
    InitMoreParms();
}

void robot_plist::InitMoreParms() { plrows::BuildRows(*this, kSecondGroup); }

template <class T>
T* robot_plist::Entry(std::int32_t tag) {
    return plrows::EntryAs<T>(*this, tag, "robot_plist");
}

#define ROBOT_PLIST_DEFINE(type, name, tag) \
    type* robot_plist::name() { return Entry<type>(tag); }
ROBOT_PLIST_ACCESSORS(ROBOT_PLIST_DEFINE)
#undef ROBOT_PLIST_DEFINE

void InstallLoaderListKinds() {
    SetListMaker(robot_plist::kKind, &MakeRobotList);
    InstallCassetteListKind();
}
