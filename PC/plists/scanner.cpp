#include "PC/plists/scanner.h"

#include <cctype>
#include <cstdio>

#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadiparm.h"
#include "PC/hardware/dadisens.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/listkinds.h"
#include "PC/params/parmlist.h"
#include "PC/params/systemplist.h"
#include "PC/plists/fastscan.h"
#include "PC/plists/scannerclosed.h"
#include "PC/realtime/scannersens.h"
#include "PC/stage/stage.h"
#include "PC/toolkit/gui.h"
#include "System/fatal.h"
#include "System/heap.h"

namespace {

using plrows::Knob;
using plrows::Row;
using plrows::Type;
using Axis = ScannerCalibration::Axis;
using scanner_xy::Role;

// ---- entries with behaviour of their own ----

// "Piezo size": a letter "A" to "Z" kept as its index; no letter (-1) is written "@".
class PiezoSizeParm : public parm_select {
public:
    explicit PiezoSizeParm(pi_list* list) : parm_select(list) {}
    bool WriteValue(char*& cursor, const char* end) override {
        if (cursor >= end || end - cursor < 2) return false;
        *cursor++ = static_cast<char>('A' + (index_ >= 0 && index_ < Count() ? index_ : -1));
        *cursor = '\0';
        return true;
    }
    void ReadValue(const char*& cursor) override {
        refresh_ = false;
        temporary_ = false;
        while (*cursor == ' ' || *cursor == '\t') ++cursor;
        const int letter = std::toupper(static_cast<unsigned char>(*cursor)) - 'A';
        index_ = letter >= 0 && letter < Count() ? letter : -1;
        if (*cursor != '\0') ++cursor;
        set_ = true;
    }
};

// "Climara Tapping Piezo Atten": on the live list a set also drives bit 0 of the output word of
// the stage's controller link 0.
class ClimaraAttenParm : public parm_select {
public:
    explicit ClimaraAttenParm(pi_list* list) : parm_select(list) {}
    void set_value(std::int32_t index) override {
        parm_select::set_value(index);
        auto* list = scanner_xy::ScannerOf(*this);
        parmlist* live = CurrentScanParmList();
        if (list == nullptr || live == nullptr || Cstage == nullptr) return;
        if (dynamic_cast<ListSet*>(list->Parent()) == nullptr) return;
        if (scanner_xy::ScanListOf(*list) != live) return;
        StageLink* link = Cstage->GetAxisLink(0);
        std::uint32_t word = 0;
        link->GetOutputs(word);
        word = index_ == 1 ? (word | 1u) : (word & ~1u);
        link->SetOutputs(word);
    }
};

// "Piezo cal": an edited value redisplays every value field.
class PiezoCalParm : public parm_float {
public:
    explicit PiezoCalParm(pi_list* list) : parm_float(list) {}
    void Accept(const char* text) override {
        parm_float::Accept(text);
        if (guiObject != nullptr) guiObject->RequestUpdate();
    }
};

template <class T, auto... A>
parm* With(pi_list* list) {
    return new (Near(list)) T(list, A...);
}

// ---- rows ----

const char* const kScannerTypes[] = {
    "None",      "STM",  "AFM", "Strata", "Strata Tip X", "Diduzodiv", "Diduzodiv Tip X",
    "Dadi Vuvi", nullptr};
const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                "S", "T", "U", "V", "W", "X", "Y", "Z", nullptr};
const char* const kOffOn[] = {"Off", "On", nullptr};
const char* const kMotorDirections[] = {"None", "Forward", "Reverse", "KEPO", nullptr};
const char* const kDisallowAllow[] = {"Disallow", "Allow", nullptr};
const char* const kOpenClosed[] = {"Open", "Closed", nullptr};
const char* const kDisabledEnabled[] = {"Disabled", "Enabled", nullptr};
const char* const kNoYes[] = {"No", "Yes", nullptr};
const char* const kFitVersions[] = {"V1", "V2", "V3", nullptr};

constexpr int kNone = 1;
constexpr int kMicron = 5;
constexpr int kVolt = 22;
constexpr int kMilliVolt = 23;
constexpr int kDegree = 30;
constexpr int kNmPerVolt = 34;
constexpr int kNmPerVolt2 = 35;
constexpr int kHertz = 42;
constexpr int kMilliVoltPerNanoamp = 43;
constexpr int kPerVolt = 45;
constexpr int kPmPerVolt3 = 48;
constexpr int kMilliHertz = 51;
constexpr int kPercent = 69;
constexpr int kPercentPer100V = 72;
// 10 and 20 degrees in radians.
constexpr double kTenDegrees = 0.17453292;
constexpr double kTwentyDegrees = 0.34906585;

using Make = parm* (*)(pi_list*);

constexpr Row Real(std::int32_t tag, const char* key, const char* label, int units, double min,
                   double max, double value, std::int16_t divider = 0, std::int32_t digits = 0,
                   Make make = nullptr, Knob knob = {}) {
    knob.divider = divider;
    return Row{tag,   Type::Real, key,     label, units, min,  max,
               value, knob,       nullptr, 80,    "",    make, digits};
}

constexpr Row Choice(std::int32_t tag, const char* key, const char* const* items, int value = 0,
                     Make make = nullptr) {
    return Row{tag, Type::Choice, key, nullptr, kNone, 0, 0, static_cast<double>(value),
               {},  items,        80,  "",      make,  0};
}

constexpr Row Integer(std::int32_t tag, const char* key) {
    return Row{tag, Type::Integer, key, nullptr, kNone,   0, 1023, 80,
               {},  nullptr,       80,  "",      nullptr, 0};
}

constexpr Row Text(std::int32_t tag, const char* key) {
    return Row{tag, Type::Text, key, nullptr, kNone, 0, 0, 0, {}, nullptr, 80, "", nullptr, 0};
}

constexpr Row Sens(std::int32_t tag, const char* key, const char* label, Make make) {
    return Real(tag, key, label, kNmPerVolt, 0.1, 1000, 2, 1, 4, make);
}
constexpr Row Derate(std::int32_t tag, const char* key, const char* label, Make make) {
    return Real(tag, key, label, kNmPerVolt2, 0, 10, 0, 1, 4, make);
}
constexpr Row Term(std::int32_t tag, const char* key, const char* label, int units = kNone,
                   double min = 0, double value = 0) {
    return Real(tag, key, label, units, min, 10, value, 1, 0, &plrows::Make<ScanTermParm>);
}
constexpr Row Coupling(std::int32_t tag, const char* key, const char* label, double min) {
    return Real(tag, key, label, kNmPerVolt2, min, 10, 0, 1, 4, &plrows::Make<CouplingParm>);
}
constexpr Row CouplingDerate(std::int32_t tag, const char* key, const char* label, double min,
                             Make make) {
    return Real(tag, key, label, kPmPerVolt3, min, 10, 0, 1, 4, make);
}
constexpr Row Gain(std::int32_t tag, const char* key) {
    return Real(tag, key, nullptr, kNone, 0, 32767, 80, 0, 0, &plrows::Make<GainTableParm>);
}
// The polynomial terms of an OptoXY scanner: counted per knob count.
constexpr Row Poly(std::int32_t tag, const char* key) {
    return Real(tag, key, nullptr, kNone, -10, 10, 0);
}
constexpr Row OptoZ(std::int32_t tag, const char* key, double min, double max, double value) {
    return Real(tag, key, nullptr, kNone, min, max, value, 0, 4,
                &With<scanner_closed::OptoZParm, false>);
}
constexpr Row LoopGain(std::int32_t tag, const char* key, const char* label, double value,
                       Make make = nullptr) {
    return Real(tag, key, label, kNone, 0, 128, value, 0, 4, make, Knob{0.25f, 0, 0, 0, 0.03125f});
}

using scanner_gains::ScanSizeBoundParm;
using scanner_gains::ZSpanParm;

const Row kRows[] = {
    Choice(0x6000, "Scanner type", kScannerTypes),
    Text(0x6001, "Serial number"),
    Choice(0x6002, "Piezo size", kLetters, -1, &plrows::Make<PiezoSizeParm>),
    Text(0x6003, "File name"),
    Real(0x6004, "Motor sensitivity factor", nullptr, kNone, 0.1, 100, 1, 1),
    Choice(0x6005, "Motor direction", kMotorDirections, 2),
    Choice(0x6006, "Climara Tapping Piezo Atten", kOffOn, 0, &plrows::Make<ClimaraAttenParm>),
    Real(0x6007, "Retracted offset der", nullptr, kPercentPer100V, -100, 100, 0, 1),
    Real(0x6008, "Extended offset der", nullptr, kPercentPer100V, -100, 100, 0, 1),
    Choice(0x6009, "Allow rotation", kDisallowAllow),
    Real(0x600a, "Piezo cal", nullptr, kVolt, 1, 440, 440, 1, 0, &plrows::Make<PiezoCalParm>),
    Real(0x600b, "X max", nullptr, kVolt, 0, 440, 440, 1),
    Real(0x600c, "Y max", nullptr, kVolt, 0, 440, 440, 1),
    Sens(0x6014, "X sensitivity", "X fast sens", &With<FastSensParm, Role::XFast>),
    Derate(0x6015, "X derate", "X fast derate", &With<FastDerateParm, Role::XFast>),
    Term(0x6016, "X mag", "Fast mag0"),
    Term(0x6017, "X mag1", "Fast mag1"),
    Term(0x6018, "X arg", "Fast arg", kNone, 0.1, 1),
    Term(0x6019, "Fast arg derate", nullptr, kPerVolt),
    Real(0x601a, "X round", "Rounding", kNone, 0, 0.5, 0, 50, 0, &plrows::Make<RoundingParm>),
    Real(0x601b, "Orthogonality", nullptr, kDegree, -kTenDegrees, kTenDegrees, 0, 10, 0,
         &plrows::Make<OrthogonalityParm>),
    Sens(0x601c, "Y sensitivity", "Y slow sens", &With<SlowSensParm, Role::YSlow>),
    Derate(0x601d, "Y derate", "Y slow derate", &With<SlowDerateParm, Role::YSlow>),
    Term(0x601e, "Y mag", "Slow mag0"),
    Term(0x601f, "Y mag1", "Slow mag1"),
    Term(0x6020, "Y arg", "Slow arg", kNone, 0.1, 1),
    Term(0x6021, "Slow arg derate", nullptr, kPerVolt),
    Sens(0x6022, "X slow sensitivity", "X slow sens", &With<SlowSensParm, Role::XSlow>),
    Derate(0x6023, "X slow derate", nullptr, &With<SlowDerateParm, Role::XSlow>),
    Sens(0x6024, "Y fast sensitivity", "Y fast sens", &With<FastSensParm, Role::YFast>),
    Derate(0x6025, "Y fast derate", nullptr, &With<FastDerateParm, Role::YFast>),
    Coupling(0x6026, "X slow-fast coupling", "Xs-Xf coupling", 0),
    CouplingDerate(0x6027, "X slow-fast coupling derating", "Xs-Xf coup der", -1,
                   &With<CouplingDerateParm, Axis::X, 0x6026>),
    Coupling(0x6028, "Y slow-fast coupling", "Ys-Yf coupling", 0),
    CouplingDerate(0x6029, "Y slow-fast coupling derating", "Ys-Yf coup der", -1,
                   &With<CouplingDerateParm, Axis::Y, 0x6028>),
    Real(0x602a, "Fast cal freq", nullptr, kHertz, 0.1, 244, 2.44),
    Real(0x602b, "Slow cal freq", nullptr, kMilliHertz, 0.09765625, 953.125, 4.765625, 0, 0,
         &plrows::Make<SlowCalFreqParm>),
    Coupling(0x602c, "Xs-Yf coupling", nullptr, -10),
    CouplingDerate(0x602d, "Xs-Yf coupling derating", "Xs-Yf coup der", -10,
                   &With<CouplingDerateParm, Axis::X, 0x602c>),
    Coupling(0x602e, "Ys-Xf coupling", nullptr, -10),
    CouplingDerate(0x602f, "Ys-Xf coupling derating", "Ys-Xf coup der", -10,
                   &With<CouplingDerateParm, Axis::Y, 0x602e>),
    // The key is written cut at its colon.
    Real(0x6030, "X offset sens: ", "X offset sens", kNmPerVolt, 1, 1000, 100, 1, 4,
         &plrows::Make<scanner_gains::OffsetSensParm>),
    Real(0x6031, "Y offset sens: ", "Y offset sens", kNmPerVolt, 1, 1000, 100, 1, 4,
         &plrows::Make<scanner_gains::OffsetSensParm>),
    Real(0x6032, "Bias derate", nullptr, kMilliVoltPerNanoamp, 0, 10000, 0, 1),
    Choice(0x6033, "Linearization loop", kOpenClosed, 0,
           &plrows::Make<scanner_gains::LinearizationLoopParm>),
    Choice(0x6034, "Linearization table", kDisabledEnabled, 1),
    Gain(0x6035, "Point gain"),
    Gain(0x6036, "Fsize gain"),
    Gain(0x6037, "Foff gain"),
    Gain(0x6038, "Ssize gain"),
    Gain(0x6039, "Soff gain"),
    Gain(0x603a, "Drift gain"),
    Gain(0x603b, "Rounding gain"),
    Integer(0x603c, "X gain"),
    Integer(0x603d, "X linearity"),
    Integer(0x603e, "Y gain"),
    Integer(0x603f, "Y linearity"),
    Integer(0x6040, "Z gain"),
    Integer(0x6041, "Z linearity"),
    Real(0x6042, "Max scan size", nullptr, kMicron, 0, 32767, 100, 0, 0,
         &With<ScanSizeBoundParm, true>),
    Real(0x6043, "Min scan size", nullptr, kMicron, 0, 32767, 0, 0, 0,
         &With<ScanSizeBoundParm, false>),
    Real(0x600d, "Z min", nullptr, kVolt, -220, 220, -220, 1, 0,
         &plrows::Make<scanner_gains::ZMinParm>),
    Real(0x600e, "Z max", nullptr, kVolt, -220, 220, 220, 1, 0,
         &plrows::Make<scanner_gains::ZMaxParm>),
    Real(0x600f, "(Z-(-Z)) min", nullptr, kVolt, -440, 440, -440, 1, 0, &With<ZSpanParm, 0x600d>),
    Real(0x6010, "(Z-(-Z)) max", nullptr, kVolt, -440, 440, 440, 1, 0, &With<ZSpanParm, 0x600e>),
    Real(0x6011, "Z engage position", nullptr, kVolt, -110, 110, 0, 1),
    Real(0x6012, "Z to X coupling", nullptr, kPercent, -20, 20, 0, 1),
    Real(0x6013, "Z to Y coupling", nullptr, kPercent, -20, 20, 0, 1),
    Choice(0x605a, "OptoXY Scanner", kNoYes),
    Sens(0x605b, "OptoXY x sensitivity", "X sens. at (0,0) offset",
         &With<FastSensParm, Role::XFast>),
    Sens(0x605c, "OptoXY y sensitivity", "Y sens. at (0,0) offset",
         &With<FastSensParm, Role::YFast>),
    Real(0x605d, "OptoXY orthogonality", "Orthogonality at (0,0) offset", kDegree, -20, 20, 0, 1, 4,
         &plrows::Make<OrthogonalityParm>),
    Sens(0x605e, "OptoXY x sens fitted", nullptr, &With<FastSensParm, Role::XFast>),
    Sens(0x605f, "OptoXY y sens fitted", nullptr, &With<FastSensParm, Role::YFast>),
    Real(0x6060, "OptoXY orthog fitted", nullptr, kDegree, -20, 20, 0, 1, 0,
         &plrows::Make<OrthogonalityParm>),
    // Its limits are degrees, unlike those of the (0,0) and fitted orthogonalities.
    Real(0x6061, "OptoXY scan angle cor", "Scan angle correction", kDegree, -kTwentyDegrees,
         kTwentyDegrees, 0, 1, 0, &plrows::Make<scanner_closed::ScanAngleParm>),
    Real(0x6062, "OptoXY pgain/igain", "pgain/igain ratio", kNone, 0.05, 1, 0.5, 0, 0,
         &plrows::Make<scanner_closed::GainRatioParm>, Knob{0.05f, 0, 0, 0, 0}),
    Choice(0x6063, "Optoxy FitVersion", kFitVersions),
    Poly(0x6064, "OptoXY xsenscal_x"),
    Poly(0x6065, "OptoXY xsenscal_y"),
    Poly(0x6066, "OptoXY xsenscal_xy"),
    Poly(0x6067, "OptoXY xsenscal_xx"),
    Poly(0x6068, "OptoXY xsenscal_yy"),
    Poly(0x6069, "OptoXY xsenscal_xxy"),
    Poly(0x606a, "OptoXY xsenscal_xyy"),
    Poly(0x606b, "OptoXY xsenscal_xxx"),
    Poly(0x606c, "OptoXY xsenscal_yyy"),
    Poly(0x606d, "OptoXY xsenscal_xxyy"),
    Poly(0x606e, "OptoXY xsenscal_xxxy"),
    Poly(0x606f, "OptoXY xsenscal_xyyy"),
    Poly(0x6070, "OptoXY xsenscal_xxxx"),
    Poly(0x6071, "OptoXY xsenscal_yyyy"),
    Poly(0x6072, "OptoXY ysenscal_x"),
    Poly(0x6073, "OptoXY ysenscal_y"),
    Poly(0x6074, "OptoXY ysenscal_xy"),
    Poly(0x6075, "OptoXY ysenscal_xx"),
    Poly(0x6076, "OptoXY ysenscal_yy"),
    Poly(0x6077, "OptoXY ysenscal_xxy"),
    Poly(0x6078, "OptoXY ysenscal_xyy"),
    Poly(0x6079, "OptoXY ysenscal_xxx"),
    Poly(0x607a, "OptoXY ysenscal_yyy"),
    Poly(0x607b, "OptoXY ysenscal_xxyy"),
    Poly(0x607c, "OptoXY ysenscal_xxxy"),
    Poly(0x607d, "OptoXY ysenscal_xyyy"),
    Poly(0x607e, "OptoXY ysenscal_xxxx"),
    Poly(0x607f, "OptoXY ysenscal_yyyy"),
    Poly(0x6080, "OptoXY orthocal_x"),
    Poly(0x6081, "OptoXY orthocal_y"),
    Poly(0x6082, "OptoXY orthocal_xy"),
    Poly(0x6083, "OptoXY orthocal_xx"),
    Poly(0x6084, "OptoXY orthocal_yy"),
    // The fast-scan gain list's classes under keys of their own.
    Real(0x6085, "ClosedLoop xy threshold", "XY Threshold", kMilliVolt, 50, 500, 65, 0, 0,
         &fast_scan_plist::MakeThreshold, Knob{5, 0, 0, 0, 0}),
    LoopGain(0x6086, "ClosedLoop x igain", "X IGain", 15, &fast_scan_plist::MakeXIntegral),
    LoopGain(0x6087, "ClosedLoop x pgain", "X PGain", 6, &fast_scan_plist::MakeXProportional),
    LoopGain(0x6088, "ClosedLoop y igain", "Y IGain", 15, &fast_scan_plist::MakeYIntegral),
    LoopGain(0x6089, "ClosedLoop y pgain", "Y PGain", 6, &fast_scan_plist::MakeYProportional),
    Choice(0x608a, "OptoZ Scanner", kNoYes),
    Real(0x608b, "Z sensor sens", nullptr, kNmPerVolt, 1, 2000, 10, 1, 4,
         &With<scanner_closed::OptoZParm, true>),
    OptoZ(0x608c, "Z sensor gain factor", 0.5, 2, 1.2),
    OptoZ(0x608d, "Z sensor offset gain", 0.75, 2.5, 1.86),
    OptoZ(0x608e, "Z CL range factor", 0.5, 1, 0.9),
    OptoZ(0x608f, "Z CL IGain", 0, 128, 30),
    OptoZ(0x6090, "Z CL PGain", 0, 128, 30),
};
static_assert(std::size(kRows) == scanner_plist::kEntryCount);

// Entries stepped by every knob count (the polynomial terms and the OptoZ factors).
bool EveryCountSteps(std::int32_t tag) {
    return (tag >= 0x6064 && tag <= 0x6084) || (tag >= 0x608c && tag <= 0x6090);
}

#define SCANNER_PLIST_NAME(type, name, tag) {#name, tag},
const plrows::AccessorTag kAccessors[] = {SCANNER_PLIST_ACCESSORS(SCANNER_PLIST_NAME)};
#undef SCANNER_PLIST_NAME

// The entries a load derives when the file lacks them.
constexpr std::int32_t kDerived[] = {scanner_xy::kXMax, scanner_xy::kYMax, scanner_xy::kXOffsetSens,
                                     scanner_xy::kYOffsetSens};
constexpr std::int32_t kHardwareLimitKind = 2;
constexpr std::int32_t kTagLimitXMax = 0x1000;
constexpr std::int32_t kTagLimitYMax = 0x1001;

parm_float* RealIn(parmlist* list, std::int32_t tag) {
    return list != nullptr ? dynamic_cast<parm_float*>(list->search(tag, false)) : nullptr;
}

}  // namespace

// ---- building ----

scanner_plist::~scanner_plist() = default;

std::span<const plrows::Row> scanner_plist::Rows() { return kRows; }
std::span<const plrows::AccessorTag> scanner_plist::Accessors() { return kAccessors; }

void scanner_plist::BuildParms() {
    linearizationTable_ = nullptr;
    parmlist::InitParms();
    plrows::BuildRows(*this, kRows);
    linearizationTable_ = linearization_table();
    // One walk instead of a search per row: the rows' tags are unique (the build refuses a tag
    // held by an entry of the same handle), so each item is the first under its tag.
    for (Iter it(*this); it.Parm() != nullptr; it.Next()) {
        if (!EveryCountSteps(it.Tag())) continue;
        parm* stand = it.Parm()->Resolve(it.Tag(), -1);
        (stand != nullptr ? stand : it.Parm())->SetStepDivisor(0);
    }
}

void scanner_plist::InitParms() {
    BuildParms();
    SetNextDynamicTag(kFirstDynamicTag);
}

void scanner_plist::InitDadiParms() {
    BuildParms();
    AddDadiSensParms();
}

void scanner_plist::AddDadiSensParms() {
    for (DadiSensIter it; it; it.Next()) {
        auto* sens = dynamic_cast<DadiSoftSens*>(it.Current());
        if (sens == nullptr) continue;
        auto* p = new (Near(this)) DadiParmSens(sens);
        try {
            pi_insert_auto(p);
        } catch (...) {
            delete p;
            throw;
        }
        sens->SetParm(p);
    }
}

void scanner_plist::Directory(DirName& out) {
    out = DirName();
    const char* path =
        Psystem != nullptr ? Psystem->equipment_parameter_path()->GetText() : nullptr;
    if (path != nullptr && *path != '\0')
        out.Set(path);
    else
        out = DriveCurrentDir(CurrentDrive());
}

// ---- loading ----

int scanner_plist::Load(const char* name) {
    // Which of the derived entries the file sets: they start unset for the read.
    bool wasSet[std::size(kDerived)];
    for (std::size_t i = 0; i < std::size(kDerived); ++i) {
        parm* p = search(kDerived[i], true);
        wasSet[i] = p->IsSet();
        p->MarkSet(false);
    }
    if (parmlist::Load(name) != 0) {
        for (std::size_t i = 0; i < std::size(kDerived); ++i)
            if (wasSet[i]) search(kDerived[i], true)->MarkSet(true);
        return 1;
    }
    // The drive maxima from the hardware limits of the header set: twice the limit.
    parmlist* limits = scanner_xy::SetMember(*this, kHardwareLimitKind);
    auto derive = [this](parm_float* p, parm_float* limit) {
        if (p->IsSet() || limit == nullptr) return;
        p->set_value(2 * limit->get_value(22), 1, 1);
    };
    derive(x_max(), RealIn(limits, kTagLimitXMax));
    derive(y_max(), RealIn(limits, kTagLimitYMax));
    // The offset sensitivities: the slow sensitivity over a full sweep.
    auto offset = [](parm_float* p, parm_float* sens, parm_float* derate, parm_float* max) {
        if (p->IsSet()) return;
        p->set_value(sens->get_value(34) + derate->get_value(35) * max->get_value(22), 34, 1);
    };
    offset(x_offset_sens(), CurrentXSlowSens(), x_slow_derate(), x_max());
    offset(y_offset_sens(), CurrentYSlowSens(), y_derate(), y_max());
    AfterRead();
    return 0;
}

// ---- the calibration in force ----

namespace {

// A choice as read (a list given a plain integer under the tag answers that).
std::int32_t ChoiceRead(parmlist& list, std::int32_t tag) {
    parm* p = list.search(tag, true);
    auto* choice = dynamic_cast<parm_select*>(p);
    return choice != nullptr ? choice->get_value() : p->AsLong();
}

}  // namespace

bool scanner_plist::IsLinearizationLoopClosed() {
    return ChoiceRead(*this, scanner_xy::kLinearizationLoop) != 0;
}

bool scanner_plist::IsOptoXY() {
    if (ChoiceRead(*this, scanner_xy::kOptoXYScanner) != 1) return false;
    parmlist* scan = scanner_xy::ScanListOf(*this);
    return ScanListValue(scan, scanner_xy::kScanXYClosedLoop) == 1;
}

double scanner_plist::OrthogonalityInForce() { return CurrentOrthogonality()->get_value(1); }

double scanner_plist::FastVoltsFor(Axis axis, double nm) {
    return scanner_xy::FastVoltsFor(*this, axis, nm);
}

double scanner_plist::SlowVoltsFor(Axis axis, double nm, double sameFast, double crossFast) {
    return scanner_xy::SlowVoltsFor(*this, axis, nm, sameFast, crossFast);
}

parm_float* scanner_plist::CurrentXOffsetSens() {
    if (IsOptoXY()) return optoxy_x_sensitivity();
    return x_offset_sens();
}
parm_float* scanner_plist::CurrentYOffsetSens() {
    if (IsOptoXY()) return optoxy_y_sensitivity();
    return y_offset_sens();
}
scanner_xy::SensParm* scanner_plist::CurrentXFastSens() {
    return IsOptoXY() ? optoxy_x_sens_fitted() : x_sensitivity();
}
scanner_xy::SensParm* scanner_plist::CurrentYFastSens() {
    return IsOptoXY() ? optoxy_y_sens_fitted() : y_fast_sensitivity();
}
scanner_xy::SensParm* scanner_plist::CurrentXSlowSens() {
    if (IsOptoXY()) return optoxy_x_sens_fitted();
    return x_slow_sensitivity();
}
scanner_xy::SensParm* scanner_plist::CurrentYSlowSens() {
    if (IsOptoXY()) return optoxy_y_sens_fitted();
    return y_sensitivity();
}
parm_float* scanner_plist::CurrentOrthogonality() {
    return IsOptoXY() ? optoxy_orthog_fitted() : orthogonality();
}

// ---- accessors ----

void scanner_plist::WrongEntryClass(std::int32_t tag) {
    plrows::WrongEntryClass("scanner_plist", tag);
}

#define SCANNER_PLIST_DEFINE(type, name, tag) \
    type* scanner_plist::name() { return Entry<type>(tag); }
SCANNER_PLIST_ACCESSORS(SCANNER_PLIST_DEFINE)
#undef SCANNER_PLIST_DEFINE

// ---- installing ----

scanner_plist* LiveScannerList() { return dynamic_cast<scanner_plist*>(CurrentScannerList()); }

namespace {

template <class T>
parmlist* MakeIn(heap* h, parmlist* parent) {
    return plrows::NewList<T>(h, parent);
}

parmlist* MakeScannerList(std::int32_t, heap* h, parmlist* parent) {
    return MakeIn<scanner_plist>(h, parent);
}

[[maybe_unused]] const bool installed = (InstallScannerListKinds(), true);

}  // namespace

void InstallScannerListKinds() {
    SetListMaker(scanner_plist::kKind, &MakeScannerList);
    SetListMaker(74, &MakeScannerList);
    SetScannerSensUpdate(&scanner_closed::UpdateSensitivities);
    InstallFastScanListKind();
}
