#include "PC/plists/stage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "PC/params/equipplist.h"
#include "PC/plists/stagerows.h"
#include "System/fatal.h"
#include "System/heap.h"

stage_plist* Pstage = nullptr;

using stage_rows::ComputedLong;
using stage_rows::Entry;
using stage_rows::kDegrees;
using stage_rows::kLongMax;
using stage_rows::kLongMin;
using stage_rows::kMicrons;
using stage_rows::kWide;
using stage_rows::Long;
using stage_rows::Real;
using stage_rows::StageOf;
using stage_rows::StageText;

// ---- parm_stage_hex -----------------------------------------------------------------------

bool parm_stage_hex::WriteValue(char*& cursor, const char* end) {
    if (refresh_) (void)get_value(1);
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%X",
                                static_cast<unsigned>(static_cast<std::uint32_t>(value_)));
    if (cursor >= end) return false;
    const std::size_t room = static_cast<std::size_t>(end - cursor) - 1;
    const std::size_t want = static_cast<std::size_t>(n);
    const std::size_t take = std::min(want, room);
    std::memcpy(cursor, text, take);
    cursor += take;
    *cursor = '\0';
    return take == want;
}

void parm_stage_hex::ReadValue(const char*& cursor) {
    refresh_ = false;
    // strtoul reads what "%lX" reads: blanks, a sign, an optional 0x and hex digits, saturating
    // on overflow. It stops at the line end, which is never a hex digit.
    char* stop = nullptr;
    const unsigned long value = std::strtoul(cursor, &stop, 16);
    if (stop != cursor) {
        value_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        cursor = stop;
    }
    set_ = true;
}

// ---- parm_spm_step ------------------------------------------------------------------------

parm_spm_step::parm_spm_step(pi_list* list) : parm_float(list) {
    SetUnitsIndex(kMicrons, 2);
    SetUnitsIndex(kMicrons, 3);
    SetStepDivisor(32);
    SetSteps(0, 0.01f, 0.01f);
}

float parm_spm_step::StepLength() {
    stage_plist* stage = StageOf(*this);
    return stage != nullptr ? stage->spm_units_count()->get_value(1) : increment_;
}

float parm_spm_step::Increment() {
    increment_ = StepLength();
    return increment_;
}

float parm_spm_step::MinStep() {
    minStep_ = StepLength();
    return minStep_;
}

float parm_spm_step::Min() {
    min_ = Increment();
    return min_;
}

float parm_spm_step::get_value(int) {
    const float u = Min();
    if (value_ < u) {
        value_ = u;
    } else if (value_ > max_) {
        value_ = max_;
    }
    if (u > 0) {
        const double offset = std::min(0.005, static_cast<double>(u) / 2);
        value_ = static_cast<float>(std::floor((value_ + offset) / u) * u);
    }
    return value_;
}

namespace {

// ---- entries with behaviour of their own --------------------------------------------------

// A stage origin: until it holds a value of its own it takes the stage centre origin's at its
// first read, and from then on counts as set (so the next save writes it).
template <parm_long* (stage_plist::*Centre)()>
class OriginParm : public ComputedLong {
public:
    explicit OriginParm(pi_list* list) : ComputedLong(list) {}
    std::int32_t get_value(int) override {
        if (!set_) {
            stage_plist* stage = StageOf(*this);
            if (stage == nullptr) return value_;
            value_ = (stage->*Centre)()->get_value(1);
            set_ = true;
        }
        return value_;
    }
};

// A distance whose minimum is another stage distance (in micrometres) times a factor.
template <parm_float* (stage_plist::*Other)(), int Factor>
class MinimumFromParm : public parm_float {
public:
    explicit MinimumFromParm(pi_list* list) : parm_float(list) {}
    float Min() override {
        if (stage_plist* stage = StageOf(*this))
            min_ = static_cast<float>(Factor) * (stage->*Other)()->get_value(kMicrons);
        return min_;
    }
};

// The Z inclusion distances: kept in the file, but no setting applies them.
class NotApplicableParm : public parm_float {
public:
    explicit NotApplicableParm(pi_list* list) : parm_float(list) {}
    bool HasValue() const override { return false; }
};

// The printf format of one double that an axis format text asks for: literal text, "%%", and
// exactly one conversion "%[-+ #0][width][.precision][h|l|L](e|E|f|F|g|G)" with at most two
// digits each. The length letter is dropped ("%.3hf", as the stage files write it, is a plain
// "%.3f"). Empty for anything else: the format comes from a file and is never handed to printf
// unchecked.
std::string DoubleFormat(const char* text) {
    std::string out;
    int conversions = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        out += *c;
        if (*c != '%') continue;
        if (c[1] == '%') {
            out += *++c;
            continue;
        }
        if (++conversions > 1) return {};
        while (c[1] != '\0' && std::strchr("-+ #0", c[1]) != nullptr) out += *++c;
        for (int digits = 0; std::isdigit(static_cast<unsigned char>(c[1])) != 0; ++digits) {
            if (digits == 2) return {};
            out += *++c;
        }
        if (c[1] == '.') {
            out += *++c;
            for (int digits = 0; std::isdigit(static_cast<unsigned char>(c[1])) != 0; ++digits) {
                if (digits == 2) return {};
                out += *++c;
            }
        }
        if (c[1] == 'h' || c[1] == 'l' || c[1] == 'L') ++c;
        if (c[1] == '\0' || std::strchr("eEfFgG", c[1]) == nullptr) return {};
        out += *++c;
    }
    return conversions == 1 ? out : std::string();
}

// A remembered relative position: shown with its axis's format ("X format" or "Y format").
template <parm_string* (stage_plist::*AxisFormat)()>
class RelativeParm : public parm_float {
public:
    explicit RelativeParm(pi_list* list) : parm_float(list) {}
    void FormatValue(char* buffer, float value) override {
        stage_plist* stage = StageOf(*this);
        const std::string format =
            stage != nullptr ? DoubleFormat((stage->*AxisFormat)()->GetText()) : std::string();
        if (format.empty()) return parm_float::FormatValue(buffer, value);
        std::snprintf(buffer, kParmTextSize, format.c_str(), static_cast<double>(value));
    }
};

// ---- the common entries -------------------------------------------------------------------

using plrows::Make;

const char* const kZPositionStates[] = {"Safe", "Unsafe", nullptr};
const char* const kFocusTargets[] = {"Surface", "Tip Reflection", nullptr};
const char* const kNoYes[] = {"No", "Yes", nullptr};

constexpr Entry Hex(std::int32_t tag, const char* key, double value, double min, double max) {
    return Long(tag, key, value, min, max).Class(&Make<parm_stage_hex>);
}
constexpr Entry Count(std::int32_t tag, const char* key) {
    return Long(tag, key, 0, kLongMin, kLongMax);
}
constexpr Entry Microns(std::int32_t tag, const char* key, double value, double min, double max) {
    return Real(tag, key, value, min, max).Units(kMicrons);
}
constexpr Entry SpmStep(std::int32_t tag, const char* key, double value, double min, double max,
                        std::int16_t divider) {
    return Microns(tag, key, value, min, max)
        .Class(&Make<parm_spm_step>)
        .Knob({.incr = 0.01f, .minStep = 0.01f, .divider = divider});
}
template <parm_string* (stage_plist::*AxisFormat)()>
constexpr Entry Relative(std::int32_t tag, const char* key, const char* label, int units,
                         double limit) {
    return Real(tag, key, 0, -limit, limit)
        .Label(label)
        .Units(units)
        .Class(&Make<RelativeParm<AxisFormat>>)
        .Knob({.incr = 1, .minStep = 1, .divider = 8});
}

constexpr auto kX = &stage_plist::x_format;
constexpr auto kY = &stage_plist::y_format;

// On the polar stage X is an angle and Y a radius.
constexpr Entry kPolarRelativeX =
    Relative<kX>(0x5052, "Last relative X count", "Angle", kDegrees, kWide);
constexpr Entry kPolarRelativeY =
    Relative<kY>(0x5053, "Last relative Y count", "R position", kMicrons, kWide);
constexpr Entry kPolarRelativeDx =
    Relative<kX>(0x5054, "Last relative dx", "Angle change", kDegrees, 360);
constexpr Entry kPolarRelativeDy =
    Relative<kY>(0x5055, "Last relative dy", "R position change", kMicrons, kWide);

// Creation order; tags are in order but for a few (the file shows them so).
const Entry kCommon[] = {
    Long(0x5002, "Move retries", 2, 0, 10).Set(),
    Hex(0x5000, "Controller address", 528, 512, 1023).Set(),
    Hex(0x5001, "Controller 2 address", 0, 0, 1023).Set(),
    Long(0x5003, "Limit sign", 1, -1, 1).Set(),
    Long(0x5004, "Aux limit sign", 1, -1, 1).Set(),
    Count(0x5005, "Stage center X count"),
    Count(0x5006, "Stage center Y count"),
    Count(0x5008, "Stage center X origin"),
    Count(0x5007, "Stage X origin").Class(&Make<OriginParm<&stage_plist::stage_center_x_origin>>),
    Real(0x5009, "X axis scale factor", 1, 0.000001, 2),
    Count(0x500b, "Stage center Y origin"),
    Count(0x500a, "Stage Y origin").Class(&Make<OriginParm<&stage_plist::stage_center_y_origin>>),
    Real(0x500c, "Y axis scale factor", 1, 0.000001, 2),
    Real(0x5010, "Aux axis scale factor", 1, 0.000001, 2),
    Count(0x500e, "Stage center Z origin"),
    Count(0x500d, "Stage Z origin").Class(&Make<OriginParm<&stage_plist::stage_center_z_origin>>),
    Long(0x500f, "Coordinate Reference", 0, 0, 1),
    Count(0x5011, "SPM X offset"),
    Count(0x5012, "SPM Y offset"),
    Long(0x5013, "XY final gain", 0, 0, 255),
    Long(0x5014, "Gain increment", 1, 0, 255),
    Long(0x5015, "Limit reset value", 3, 1, 127),
    Real(0x5016, "XY initial cal speed", 1, 0, 100),
    Real(0x5017, "XY final cal speed", 1, 0, 100),
    Real(0x5018, "XY stage deskew angle", 90, 89, 91),
    Real(0x5019, "Theta initial cal speed", 1, 0, 100),
    Real(0x501a, "Theta final cal speed", 0, 0, 100),
    Long(0x501b, "XY cal window", 3000, -1, 100000),
    Long(0x501c, "XY home pulse sign", 1, -1, 1),
    Long(0x501d, "Cal limit time", 500, 100, 2500),
    Real(0x501e, "Optics cal pull off", 10, 5, 1000),
    SpmStep(0x501f, "SPM step size", 1, 0.01, 200, 8),
    Long(0x5020, "Manual break 1", 20, 0, 101),
    Real(0x5021, "Manual speed 1", 1, 0, 100),
    Long(0x5022, "Manual break 2", 45, 0, 101),
    Real(0x5023, "Manual speed 2", 5, 0, 100),
    Long(0x5024, "Manual break 3", 65, 0, 101),
    Real(0x5025, "Manual speed 3", 10, 0, 100),
    Long(0x5026, "Manual break 4", 85, 0, 101),
    Hex(0x5027, "Aux port", -1, -1, 65535),
    Hex(0x5028, "Mouse port", 0, 0, 65535),
    Long(0x5029, "Max mouse count", 128, 1, 128),
    Count(0x502a, "Mirror location count"),
    Count(0x502b, "Optics initial locate count"),
    Long(0x502c, "Tip height", 0, -4000, 4000),
    Count(0x502d, "Tip Z initial locate count"),
    Microns(0x502e, "Min SPM safety [um]", 50, 10, 1000000).NoLabel(),
    Microns(0x5035, "Tip Z initial safety [um]", 200, 10, 1000000)
        .Label("SPM initial safety")
        .Class(&Make<MinimumFromParm<&stage_plist::min_spm_safety_um, 2>>),
    Microns(0x5036, "Tip Z safety [um]", 100, 10, 1000000)
        .Label("SPM safety")
        .Class(&Make<MinimumFromParm<&stage_plist::min_spm_safety_um, 1>>),
    Microns(0x502f, "Tip Z inclusion [UM]", 0, 0, 1000000)
        .Label("SPM exclusion zone")
        .Class(&Make<NotApplicableParm>),
    Real(0x5031, "Tip Z exclusion [cnts]", 0, -10000000, 10000000).Label("SPM exclusion limit"),
    Microns(0x5030, "Tip Z inclusion 2 [UM]", 0, 0, 1000000)
        .Label("SPM exclusion zone 2")
        .Class(&Make<NotApplicableParm>),
    Real(0x5032, "Tip Z exclusion 2[cnts]", 0, -10000000, 10000000).Label("SPM exclusion limit 2"),
    Long(0x5033, "Exclusion Warning Level", 0, 0, 1).Set(),
    Long(0x5034, "Active Exclusion Zone [1/2]", 0, 0, 2).Label("Active Exclusion Zone"),
    Microns(0x5037, "SPM safety [um]", 1000000, 10, 1000000).Label("SPM safety"),
    SpmStep(0x5038, "SPM engage step [um]", 0.5, 0, 2.5, 32).Label("SPM engage step"),
    SpmStep(0x5039, "SPM large engage step [um]", 0, 0, 2.5, 32).Label("SPM large engage step"),
    Microns(0x503a, "AFM overshoot [um]", 100, 0, 1000).Label("AFM overshoot"),
    Microns(0x503b, "STM overshoot [um]", 100, 0, 1000).Label("STM overshoot"),
    Microns(0x503c, "SPM withdraw [um]", 1000, -100000, 100000).Label("SPM withdraw"),
    Microns(0x503d, "Min sample clearance [um]", 100, 50, 1000000).NoLabel(),
    Microns(0x503e, "SPM sample clearance [um]", 1000, 50, 1000000)
        .Label("Sample clearance")
        .Class(&Make<MinimumFromParm<&stage_plist::min_sample_clearance_um, 1>>),
    Microns(0x503f, "Load/Unload min [um]", 1000, 50, 1000000).NoLabel(),
    Microns(0x5040, "Load/Unload height [um]", 1000, 50, 1000000)
        .Label("Load/Unload height")
        .Class(&Make<MinimumFromParm<&stage_plist::load_unload_min_um, 1>>),
    Count(0x5041, "SPM clearance count"),
    Count(0x5042, "X unload count"),
    Real(0x5043, "Tip X count", 0, -1000, 1000),
    Real(0x5044, "Tip Y count", 0, -1000, 1000),
    Real(0x5045, "Tip X adjustment", 0, -1000, 1000),
    Real(0x5046, "Tip Y adjustment", 0, -1000, 1000),
    Count(0x5047, "User Home X count"),
    Count(0x5048, "User Home Y count"),
    Count(0x5049, "User Axis X count"),
    Count(0x504a, "User Axis Y count"),
    Count(0x504b, "User Home Z count"),
    Count(0x504c, "Last X count").Label("X position"),
    Count(0x504d, "Last Y count").Label("Y position"),
    Count(0x504e, "Last optics count").Label("Optics position"),
    Count(0x504f, "Last SPM count").Label("SPM position"),
    stage_rows::Choice(0x505d, "Z position state", kZPositionStates),
    Count(0x5050, "Last focus count"),
    Count(0x5051, "Last engage count"),
    Relative<kX>(0x5052, "Last relative X count", "X position", kMicrons, kWide)
        .Polar(&kPolarRelativeX),
    Relative<kY>(0x5053, "Last relative Y count", "Y position", kMicrons, kWide)
        .Polar(&kPolarRelativeY),
    Relative<kX>(0x5054, "Last relative dx", "X position change", kMicrons, kWide)
        .Polar(&kPolarRelativeDx),
    Relative<kY>(0x5055, "Last relative dy", "Y position change", kMicrons, kWide)
        .Polar(&kPolarRelativeDy),
    // Its maximum follows the loaded stage program's length (SetMax).
    Long(0x5056, "Program step", 0, 0, 0).Knob({.incr = 1, .minStep = 1, .divider = 32}),
    Entry{.row = {0x5057, plrows::Type::Text, "Program name", nullptr}}.Class(
        &Make<StageText<1024>>),
    Long(0x5058, "Program reference", 0, 0, 31),
    Long(0x5059, "Minimum sum", 500, -10000, 10000),
    Long(0x505a, "Skip Frames", 0, 0, 3),
    stage_rows::Choice(0x505b, "Focus On", kFocusTargets),
    stage_rows::Choice(0x505c, "Allow short withdraw", kNoYes),
    Hex(0x505e, "Aux reset data", 0, 0, 65535),
    Real(0x515c, "X manual tipX position", 0, -kWide, kWide),
    Real(0x515d, "Y manual tipX position", 0, -kWide, kWide),
    Real(0x515e, "Z manual tipX position", 0, -kWide, kWide),
    Long(0x515f, "Coordinate display", 0, 0, 1),
};

#define STAGE_PLIST_TAG(type, name, tag) {#name, tag},
const plrows::AccessorTag kAccessors[] = {STAGE_PLIST_ACCESSORS(STAGE_PLIST_TAG)};
#undef STAGE_PLIST_TAG

bool PolarStage() { return Pequip != nullptr && Pequip->HasPolarStage(); }

}  // namespace

// ---- rows ---------------------------------------------------------------------------------

namespace stage_rows {

std::span<const Entry> CommonEntries() { return kCommon; }

stage_plist* StageOf(const parm& p) {
    if (Pstage != nullptr) return Pstage;
    return dynamic_cast<stage_plist*>(p.OwningList());
}

std::int32_t TruncatedToLong(double value) {
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    if (t <= kLongMin) return std::numeric_limits<std::int32_t>::min();
    if (t >= kLongMax) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(t);
}

void Insert(stage_plist& list, std::span<const Entry> entries, bool servo) {
    const bool polar = PolarStage();
    for (const Entry& entry : entries) {
        if (entry.servo && !servo) continue;
        const Entry& e = polar && entry.polar != nullptr ? *entry.polar : entry;
        parm* p = plrows::MakeEntry(&list, e.row);
        if (e.noLabel) p->SetLabelText(nullptr);
        p->MarkSet(e.set);
        try {
            list.pi_insert(e.row.tag, p, false);
        } catch (...) {
            delete p;
            throw;
        }
    }
}

}  // namespace stage_rows

// ---- stage_plist --------------------------------------------------------------------------

stage_plist::~stage_plist() = default;

void stage_plist::InitParms() {
    parmlist::InitParms();
    const bool servo = Pequip != nullptr && Pequip->MicroscopeAtLeast14();
    InitXParms(servo);
    InitYParms(servo);
    InitOpticsParms(servo);
    InitSpmParms(servo);
    InitCmzParms();
    InitAuxParms();
    InitTiltParms();
    InitDeskewParms();
    stage_rows::Insert(*this, stage_rows::CommonEntries(), false);
}

std::span<const plrows::AccessorTag> stage_plist::Accessors() { return kAccessors; }

void stage_plist::WrongEntryClass(std::int32_t tag) { plrows::WrongEntryClass("stage_plist", tag); }

#define STAGE_PLIST_DEFINE(type, name, tag) \
    type* stage_plist::name() { return Typed<type>(tag); }
STAGE_PLIST_ACCESSORS(STAGE_PLIST_DEFINE)
#undef STAGE_PLIST_DEFINE
