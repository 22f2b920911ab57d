#include "PC/params/listset.h"
#include "PC/plists/microscope.h"

#include <cstdio>
#include <cstring>

#include "PC/params/listkinds.h"
#include "System/heap.h"

using plrows::Knob;
using plrows::Row;
using plrows::Type;

namespace {

// Units indices of the units table.
constexpr int kVoltPerVolt = 25;
constexpr int kVoltPerNm = 26;
constexpr int kNmPerVolt = 34;
constexpr int kMegaHertz = 49;

// The scan list's "Units": "Volts" (0) or "Metric" (1).
constexpr std::int32_t kTagScanUnits = 0x2018;

bool Emit(char*& cursor, const char* end, const char* text) {
    const std::size_t n = std::strlen(text);
    if (end - cursor <= static_cast<std::ptrdiff_t>(n)) return false;
    std::memcpy(cursor, text, n + 1);
    cursor += n;
    return true;
}

microscope_plist* OwnerList(const parm& p) {
    return dynamic_cast<microscope_plist*>(p.OwningList());
}

// "Z sensitivity": every units argument it accepts reads and sets the stored nm/V.
class ZSensitivityParm : public parm_float {
public:
    explicit ZSensitivityParm(pi_list* list) : parm_float(list) {}
    float get_value(int u) override {
        if (u != 1 && u != 2 && u != 3 && u != kNmPerVolt) UnimplementedUnits(-1);
        return parm_float::get_value(u);
    }
    void set_value(float v, int u, int clamp) override {
        if (u != 1 && u != 2 && u != kNmPerVolt) UnimplementedUnits(-1);
        parm_float::set_value(v, u, clamp);
    }
};

// "Detect sens.": stored in V/nm, shown also in V/V through the set's Z sensitivity; the
// display kinds follow the scan list's "Units".
class DetectSensParm : public parm_float {
public:
    explicit DetectSensParm(pi_list* list) : parm_float(list) {}

    float get_value(int u) override {
        switch (u) {
        case 1:
        case kVoltPerNm: return value_;
        case kVoltPerVolt: return Volts();
        case 3: unitsB_ = kVoltPerVolt; return Volts();
        case 2: {
            const int metric = ScanUnits();
            if (metric < 0) return value_;
            unitsA_ = metric == 1 ? kVoltPerNm : kVoltPerVolt;
            return metric == 1 ? value_ : Volts();
        }
        default: UnimplementedUnits(-1);
        }
    }

    void set_value(float v, int u, int clamp) override {
        if (u == 2) u = unitsA_;
        float stored = v;
        if (u == kVoltPerVolt) {
            double z = 0;
            if (ZSensitivity(z) && z != 0) stored = static_cast<float>(v / z);
        } else if (u != 1 && u != kVoltPerNm) {
            UnimplementedUnits(-1);
        }
        parm_float::set_value(stored, u, clamp);
    }

private:
    // The set's "Z sensitivity" in nm/V; false without a set or a microscope list in it.
    bool ZSensitivity(double& z) const {
        microscope_plist* own = OwnerList(*this);
        microscope_plist* micro = own != nullptr ? own->SetMicroscope() : nullptr;
        if (micro == nullptr) return false;
        auto* p =
            dynamic_cast<parm_float*>(micro->search(microscope_plist::kTagZSensitivity, false));
        if (p == nullptr) return false;
        z = p->get_value(kNmPerVolt);
        return true;
    }
    float Volts() const {
        double z = 0;
        return ZSensitivity(z) ? static_cast<float>(value_ * z) : value_;
    }
    // The set's scan list's "Units" choice, -1 without one.
    int ScanUnits() const {
        microscope_plist* own = OwnerList(*this);
        parmlist* scan = own != nullptr ? own->SetScanList() : nullptr;
        auto* units = dynamic_cast<parm_select*>(
            scan != nullptr ? scan->search(kTagScanUnits, false) : nullptr);
        return units != nullptr ? units->get_value() : -1;
    }
};

// The units name of the auxiliary input whose sensitivity is at `SensTag`.
template <std::int32_t SensTag>
class AuxUnitsParm : public parm_units_text {
public:
    explicit AuxUnitsParm(pi_list* list) : parm_units_text(list) {}
    parm_in_sens* Companion() override {
        microscope_plist* own = OwnerList(*this);
        if (own == nullptr) return nullptr;
        microscope_plist* set = own->SetMicroscope();
        microscope_plist* from = set != nullptr ? set : own;
        return dynamic_cast<parm_in_sens*>(from->search(SensTag, false));
    }
};

const char* const kPolarity[] = {"Forward", "Reverse", nullptr};
const char* const kNoYes[] = {"No", "Yes", nullptr};
const char* const kAllow[] = {"Disallow", "Allow", nullptr};
const char* const kAuxChannels[] = {"Aux A", "Aux B", "Aux C", "Aux D", nullptr};

constexpr Knob kDivider1{.divider = 1};
constexpr Knob kDivider10{.divider = 10};
constexpr Knob kDivider100{.divider = 100};

using plrows::Make;

constexpr Row Polarity(std::int32_t tag, const char* key, const char* label) {
    return {tag, Type::Choice, key, label, 1, 0, 0, 0, {}, kPolarity, 80, "", &Make<parm_polarity>};
}
constexpr Row InSens(std::int32_t tag, const char* key, const char* label, double value) {
    return {tag, Type::Real,         key, label, 1, 0.00001, 1000, value, kDivider100, nullptr, 80,
            "",  &Make<parm_in_sens>};
}
template <std::int32_t Companion>
constexpr Row AuxUnits(const char* key) {
    return {Companion + 2,
            Type::Text,
            key,
            nullptr,
            1,
            0,
            0,
            0,
            {},
            nullptr,
            80,
            "",
            &Make<AuxUnitsParm<Companion>>};
}

constexpr std::int32_t kAuxA = microscope_plist::kTagAux[0];
constexpr std::int32_t kAuxB = microscope_plist::kTagAux[1];
constexpr std::int32_t kAuxC = microscope_plist::kTagAux[2];
constexpr std::int32_t kAuxD = microscope_plist::kTagAux[3];

const Row kRows[] = {
    {0x6044, Type::Real, "Z sensitivity", nullptr, kNmPerVolt, 0.1, 1000, 2, kDivider1, nullptr, 80,
     "", &Make<ZSensitivityParm>},
    Polarity(0x6045, "Z polarity", nullptr),
    {0x6046, Type::Real, "Synthesizer clock", nullptr, kMegaHertz, 1, 1000, 25, kDivider1},
    {0x6047, Type::Choice, "Is FM", nullptr, 1, 0, 0, 0, {}, kNoYes},
    {0x6048, Type::Choice, "Is Linear", nullptr, 1, 0, 0, 0, {}, kNoYes},
    // The default lies below the minimum, as the old lists had it.
    {0x6049, Type::Real, "Detect sens.", "Sensitivity", kVoltPerNm, 0.001, 100, 0.0001, kDivider10,
     nullptr, 80, "", &Make<DetectSensParm>},
    InSens(0x604a, "In sensitivity", nullptr, 10),
    Polarity(0x604b, "In polarity", nullptr),
    {0x604c, Type::Choice, "Allow in attenuation", nullptr, 1, 0, 0, 0, {}, kAllow},
    {0x604d, Type::Choice, "Aux channel", nullptr, 1, 0, 0, 0, {}, kAuxChannels},
    InSens(kAuxA, "In sens. aux A", "Aux A sens.", 1),
    Polarity(kAuxA + 1, "In polarity aux A", "Aux A polarity"),
    AuxUnits<kAuxA>("Aux A units"),
    InSens(kAuxB, "In sens. aux B", "Aux B sens.", 1),
    Polarity(kAuxB + 1, "In polarity aux B", "Aux B polarity"),
    AuxUnits<kAuxB>("Aux B units"),
    InSens(kAuxC, "In sens. aux C", "Aux C sens.", 1),
    Polarity(kAuxC + 1, "In polarity aux C", "Aux C polarity"),
    AuxUnits<kAuxC>("Aux C units"),
    // The key has "sen.", not "sens.".
    InSens(kAuxD, "In sen. aux D", "Aux D sens.", 1),
    Polarity(kAuxD + 1, "In polarity aux D", "Aux D polarity"),
    AuxUnits<kAuxD>("Aux D units"),
};

const plrows::AccessorTag kAccessors[] = {
    {"z_sensitivity", 0x6044},  {"z_polarity", 0x6045},    {"synthesizer_clock", 0x6046},
    {"is_fm", 0x6047},          {"is_linear", 0x6048},     {"detect_sens", 0x6049},
    {"in_sensitivity", 0x604a}, {"in_polarity", 0x604b},   {"allow_in_attenuation", 0x604c},
    {"aux_channel", 0x604d},    {"in_sens_aux_a", 0x604e}, {"in_polarity_aux_a", 0x604f},
    {"aux_a_units", 0x6050},    {"in_sens_aux_b", 0x6051}, {"in_polarity_aux_b", 0x6052},
    {"aux_b_units", 0x6053},    {"in_sens_aux_c", 0x6054}, {"in_polarity_aux_c", 0x6055},
    {"aux_c_units", 0x6056},    {"in_sen_aux_d", 0x6057},  {"in_polarity_aux_d", 0x6058},
    {"aux_d_units", 0x6059},
};

parmlist* MakeMicroscope(std::int32_t, heap* h, parmlist* parent) {
    return plrows::NewList<microscope_plist>(h, parent);
}

}  // namespace

// ---- parm_polarity -----------------------------------------------------------------------------

parm_polarity::parm_polarity(pi_list* list) : parm_select(list) { items_ = kPolarity; }

float parm_polarity::IndexAsFloat(int selector) {
    const std::int32_t index = get_value();
    if (selector >= 1 && selector <= 3) return static_cast<float>(index);
    if (selector != 4) UnimplementedUnits(-1);
    if (index == 0) return -1;
    return index == 1 ? 0 : 1;
}

// ---- parm_in_sens ------------------------------------------------------------------------------

parm_in_sens::parm_in_sens(pi_list* list) : parm_float(list) {}

void parm_in_sens::UnitsText(char* buffer, int) {
    std::snprintf(buffer, kParmTextSize, "%s/V", name_);
}

bool parm_in_sens::WriteValue(char*& cursor, const char* end) {
    char text[kNameSize + 64];
    std::snprintf(text, sizeof text, "%g %s", static_cast<double>(value_), name_);
    return Emit(cursor, end, text);
}

void parm_in_sens::ReadValue(const char*& cursor) {
    float v = 0;
    int used = 0;
    if (std::sscanf(cursor, "%f%n", &v, &used) == 1) {
        value_ = v;
        const char* c = cursor + used;
        while (*c == ' ' || *c == '\t') ++c;
        std::size_t n = 0;
        while (c[n] != '\0' && c[n] != ' ' && c[n] != '\t' && c[n] != '\r' && c[n] != '\n') ++n;
        if (n > 0) {
            const std::size_t keep = n < kNameSize - 1 ? n : kNameSize - 1;
            std::memcpy(name_, c, keep);
            name_[keep] = '\0';
        }
        cursor = c + n;
    }
    MarkSet(true);
}

bool parm_in_sens::SaveState(char*& cursor, const char* end) {
    constexpr std::size_t kRecord = 4 + kNameSize;
    if (end - cursor < static_cast<std::ptrdiff_t>(kRecord + kBaseRecordSize)) return false;
    std::memcpy(cursor, &value_, 4);
    std::memcpy(cursor + 4, name_, kNameSize);
    cursor += kRecord;
    return SaveBase(cursor, end);
}

bool parm_in_sens::RestoreState(const char*& cursor, const char* end) {
    constexpr std::size_t kRecord = 4 + kNameSize;
    if (end - cursor < static_cast<std::ptrdiff_t>(kRecord + kBaseRecordSize)) return false;
    const char* c = cursor + kRecord;
    if (!RestoreBase(c, end)) return false;
    std::memcpy(&value_, cursor, 4);
    std::memcpy(name_, cursor + 4, kNameSize);
    name_[kNameSize - 1] = '\0';
    cursor = c;
    return true;
}

void parm_in_sens::set_units(const char* text) {
    constexpr std::size_t kMaxName = 7;
    std::size_t n = 0;
    while (text != nullptr && n < kMaxName && text[n] != '\0') ++n;
    if (n > 0) std::memcpy(name_, text, n);
    name_[n] = '\0';
    if (char* blank = std::strrchr(name_, ' ')) *blank = '\0';
    MarkChanged(1);
}

// ---- parm_units_text ---------------------------------------------------------------------------

parm_units_text::parm_units_text(pi_list* list) : parm_text(list, 80) {
    // The name is saved with its companion.
    SetHidden(true);
}

char* parm_units_text::GetText() {
    if (parm_in_sens* companion = Companion()) {
        char units[kParmTextSize];
        companion->UnitsText(units, 1);
        const std::size_t n = std::strlen(units);
        units[n >= 2 ? n - 2 : 0] = '\0';
        std::snprintf(buffer_, static_cast<std::size_t>(length_) + 1, "%s", units);
    }
    return buffer_;
}

void parm_units_text::Accept(const char* text) {
    if (text != nullptr)
        if (parm_in_sens* companion = Companion()) companion->set_units(text);
    parm_text::Accept(text);
}

// ---- microscope_plist --------------------------------------------------------------------------

microscope_plist::microscope_plist(parmlist* parent) : scanner_plist(parent) { SetKind(kKind); }

microscope_plist::~microscope_plist() = default;

std::span<const Row> microscope_plist::Rows() { return kRows; }
std::span<const plrows::AccessorTag> microscope_plist::Accessors() { return kAccessors; }

void microscope_plist::InitParms() {
    const std::int32_t dynamicTag = NextDynamicTag();
    scanner_plist::InitParms();
    SetNextDynamicTag(dynamicTag);
    plrows::BuildRows(*this, kRows);
}

microscope_plist* microscope_plist::SetMicroscope() const {
    auto* set = dynamic_cast<ListSet*>(Parent());
    return set != nullptr
               ? dynamic_cast<microscope_plist*>(set->ListOfCategory(ListKindCategory(kKind)))
               : nullptr;
}

parmlist* microscope_plist::SetScanList() const {
    auto* set = dynamic_cast<ListSet*>(Parent());
    return set != nullptr ? set->ListOfCategory(ListKindCategory(5)) : nullptr;
}

int microscope_plist::ReadText(const char*& cursor, const char* start, const char* end) {
    const int result = scanner_plist::ReadText(cursor, start, end);
    auto* detect = dynamic_cast<parm_float*>(search(kTagDetectSens, false));
    if (detect == nullptr || detect->IsSet() || Parent() == nullptr) return result;
    parmlist* scan = SetScanList();
    parm* old = scan != nullptr ? scan->search(kTagScanDetectSens, false) : nullptr;
    if (old != nullptr && old->IsSet()) {
        auto* real = dynamic_cast<parm_float*>(old);
        detect->set_value(real != nullptr ? real->get_value(1) : old->AsFloat(), 1, 1);
    }
    return result;
}

parm_float* microscope_plist::z_sensitivity() { return Entry<parm_float>(0x6044); }
parm_polarity* microscope_plist::z_polarity() { return Entry<parm_polarity>(0x6045); }
parm_float* microscope_plist::synthesizer_clock() { return Entry<parm_float>(0x6046); }
parm_select* microscope_plist::is_fm() { return Entry<parm_select>(0x6047); }
parm_select* microscope_plist::is_linear() { return Entry<parm_select>(0x6048); }
parm_float* microscope_plist::detect_sens() { return Entry<parm_float>(0x6049); }
parm_in_sens* microscope_plist::in_sensitivity() { return Entry<parm_in_sens>(0x604a); }
parm_polarity* microscope_plist::in_polarity() { return Entry<parm_polarity>(0x604b); }
parm_select* microscope_plist::allow_in_attenuation() { return Entry<parm_select>(0x604c); }
parm_select* microscope_plist::aux_channel() { return Entry<parm_select>(0x604d); }
parm_in_sens* microscope_plist::in_sens_aux_a() { return Entry<parm_in_sens>(0x604e); }
parm_polarity* microscope_plist::in_polarity_aux_a() { return Entry<parm_polarity>(0x604f); }
parm_units_text* microscope_plist::aux_a_units() { return Entry<parm_units_text>(0x6050); }
parm_in_sens* microscope_plist::in_sens_aux_b() { return Entry<parm_in_sens>(0x6051); }
parm_polarity* microscope_plist::in_polarity_aux_b() { return Entry<parm_polarity>(0x6052); }
parm_units_text* microscope_plist::aux_b_units() { return Entry<parm_units_text>(0x6053); }
parm_in_sens* microscope_plist::in_sens_aux_c() { return Entry<parm_in_sens>(0x6054); }
parm_polarity* microscope_plist::in_polarity_aux_c() { return Entry<parm_polarity>(0x6055); }
parm_units_text* microscope_plist::aux_c_units() { return Entry<parm_units_text>(0x6056); }
parm_in_sens* microscope_plist::in_sen_aux_d() { return Entry<parm_in_sens>(0x6057); }
parm_polarity* microscope_plist::in_polarity_aux_d() { return Entry<parm_polarity>(0x6058); }
parm_units_text* microscope_plist::aux_d_units() { return Entry<parm_units_text>(0x6059); }

void InstallMicroscopeKind() { SetListMaker(microscope_plist::kKind, &MakeMicroscope); }
