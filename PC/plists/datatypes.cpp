#include "PC/plists/datatypes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PC/hardware/dadikeywords.h"
#include "PC/params/listclasses.h"
#include "PC/plists/datalist.h"
#include "PC/realtime/datacontext.h"
#include "System/debug.h"
#include "System/heap.h"

namespace {

struct NamedType {
    std::int32_t code;
    const char* name;
};

const NamedType kTypeNames[] = {
    {93, "Off"},         {325, "Potential"}, {326, "Thermal"},    {327, "Aux"},
    {328, "Aux A"},      {329, "Aux B"},     {330, "Aux C"},      {331, "Aux D"},
    {332, "Ampl/Phase"}, {108, "Friction"},  {333, "Image File"},
};

bool Emit(char*& cursor, const char* end, const char* text) {
    const std::size_t n = std::strlen(text);
    if (end - cursor <= static_cast<std::ptrdiff_t>(n)) return false;
    std::memcpy(cursor, text, n + 1);
    cursor += n;
    return true;
}

// A units-table index whose name starts the text (compared over the text's length); 0: none.
int UnitsByText(const char* text) {
    const std::size_t n = std::strlen(text);
    if (n == 0) return 0;
    for (int i = 5; i < kUnitsNameCount; ++i)
        if (std::strncmp(UnitsName(i), text, n) == 0) return i;
    return 0;
}

const char* const kAuxSensKeys[] = {"In sens. aux A", "In sens. aux B", "In sens. aux C",
                                    "In sen. aux D"};

parm* FindKey(parmlist* list, const char* key) {
    if (list == nullptr) return nullptr;
    for (pi_list::Iter it(*list); it.Parm() != nullptr; it.Next()) {
        const char* t = it.Parm()->Tag();
        if (t != nullptr && strcasecmp(t, key) == 0) return it.Parm();
    }
    return nullptr;
}

}  // namespace

std::int32_t DataTypeFromName(const char* name, parmlist* list) {
    if (name == nullptr) return datatype::kUnknown;
    std::int32_t code = DadiSoftId(name);
    if (code == 0) {
        code = datatype::kUnknown;
        for (const NamedType& t : kTypeNames) {
            if (std::strcmp(t.name, name) == 0) {
                code = t.code;
                break;
            }
        }
    }
    auto* data = dynamic_cast<data_plist*>(list);
    if (data == nullptr) return code;
    if (code == datatype::kAux) {
        auto* aux = dynamic_cast<parm_select*>(FindKey(data->FileMicroscopeList(), "Aux channel"));
        const std::int32_t i = aux != nullptr ? aux->get_value() : -1;
        if (i >= 0 && i <= 3) code = datatype::kAuxA + i;
    } else if (code == datatype::kAmplPhase) {
        auto* line = dynamic_cast<parm_select*>(data->search(0x2012, false));
        const std::int32_t i = line != nullptr ? line->get_value() : -1;
        if (i == 0) code = datatype::kAmplitude;
        if (i == 1) code = datatype::kPhase;
    }
    return code;
}

const char* DataTypeName(std::int32_t code) {
    if (code > 0 && code < 324) {
        if (const char* name = DadiKeywordName(code)) return name;
    }
    for (const NamedType& t : kTypeNames)
        if (t.code == code) return t.name;
    return nullptr;
}

// ---- DataTypeParm ------------------------------------------------------------------------------

DataTypeParm::DataTypeParm(pi_list* list) : parm_select(list) { index_ = datatype::kOff; }

std::int32_t DataTypeParm::get_value() {
    if (!pending_.empty() && index_ != datatype::kUnknown) {
        index_ = DataTypeFromName(pending_.c_str(), dynamic_cast<parmlist*>(OwningList()));
        if (index_ != datatype::kUnknown) pending_.clear();
    }
    return index_;
}

void DataTypeParm::set_value(std::int32_t code) {
    pending_.clear();
    refresh_ = false;
    index_ = code;
    MarkChanged(1);
}

void DataTypeParm::ReadValue(const char*& cursor) {
    pending_ = cursor;
    // A new name is tried again, even after an unknown one.
    if (index_ == datatype::kUnknown) index_ = datatype::kOff;
    cursor += pending_.size();
    refresh_ = false;
    MarkSet(true);
}

bool DataTypeParm::WriteValue(char*& cursor, const char* end) {
    const std::int32_t code = get_value();
    const char* name = code == datatype::kUnknown ? pending_.c_str() : DataTypeName(code);
    return Emit(cursor, end, name != nullptr ? name : "");
}

bool DataTypeParm::SaveState(char*& cursor, const char* end) {
    const std::size_t n = pending_.size() + 1;
    if (end - cursor < static_cast<std::ptrdiff_t>(n + kBaseRecordSize)) return false;
    std::memcpy(cursor, pending_.c_str(), n);
    cursor += n;
    return SaveBase(cursor, end);
}

bool DataTypeParm::RestoreState(const char*& cursor, const char* end) {
    const void* nul = std::memchr(cursor, 0, static_cast<std::size_t>(end - cursor));
    if (nul == nullptr) return false;
    std::string name(cursor);
    const char* c = static_cast<const char*>(nul) + 1;
    if (!RestoreBase(c, end)) return false;
    pending_.clear();
    if (!name.empty()) pending_ = name;
    cursor = c;
    return true;
}

void DataTypeParm::DumpLine(char* buffer) {
    const std::int32_t code = get_value();
    const char* name = code == datatype::kUnknown ? pending_.c_str() : DataTypeName(code);
    std::snprintf(buffer, kParmTextSize, "%-17s%10s        ", Label() ? Label() : "",
                  name != nullptr ? name : "");
}

// ---- ZScaleParm ----------------------------------------------------------------------------------

ZScaleParm::ZScaleParm(pi_list* list) : parm_float(list) {
    value_ = 65536;
    min_ = 0;
    max_ = 1000000000;
    SetSteps(0.1f, 0, 20);
    unitsA_ = unitsB_ = 2;
}

bool ZScaleParm::WriteValue(char*& cursor, const char* end) {
    char text[200];
    std::snprintf(text, sizeof text, "%g %s (%g)", static_cast<double>(value_), units_,
                  static_cast<double>(counts_));
    return Emit(cursor, end, text);
}

void ZScaleParm::TakeUnitsText() {
    const int index = UnitsByText(units_);
    unitsA_ = unitsB_ = index != 0 ? index : 2;
}

void ZScaleParm::ReadValue(const char*& cursor) {
    int first = 0;
    float a = 0, b = 0, c = 0;
    int used = 0;
    if (std::sscanf(cursor, "%d%f%f%f%n", &first, &a, &b, &c, &used) == 4) {
        // The old four-number form belongs to "Z scale old".
        auto* list = dynamic_cast<parmlist*>(OwningList());
        if (parm* old = list != nullptr ? list->search(0x201d, false) : nullptr) {
            const char* text = cursor;
            old->ReadValue(text);
        }
        cursor += used;
        MarkSet(true);
        return;
    }
    float v = 0, n = 0;
    char units[81] = "";
    used = 0;
    const int fields = std::sscanf(cursor, "%f %79s (%f)%n", &v, units, &n, &used);
    if (fields >= 1) value_ = v;
    if (fields >= 2) std::snprintf(units_, sizeof units_, "%s", units);
    counts_ = fields >= 3 ? n : 65535;
    cursor += used > 0 ? used : static_cast<int>(std::strlen(cursor));
    MarkSet(true);
    TakeUnitsText();
}

bool ZScaleParm::SaveState(char*& cursor, const char* end) {
    constexpr std::size_t kRecord = 4 + 4 + 4 + 4 + 81;
    if (end - cursor < static_cast<std::ptrdiff_t>(kRecord + kBaseRecordSize)) return false;
    std::memcpy(cursor, &value_, 4);
    std::memcpy(cursor + 4, &counts_, 4);
    std::memcpy(cursor + 8, &unitsA_, 4);
    std::memcpy(cursor + 12, &unitsB_, 4);
    std::memcpy(cursor + 16, units_, 81);
    cursor += kRecord;
    return SaveBase(cursor, end);
}

bool ZScaleParm::RestoreState(const char*& cursor, const char* end) {
    constexpr std::size_t kRecord = 4 + 4 + 4 + 4 + 81;
    if (end - cursor < static_cast<std::ptrdiff_t>(kRecord + kBaseRecordSize)) return false;
    const char* c = cursor + kRecord;
    if (!RestoreBase(c, end)) return false;
    std::memcpy(&value_, cursor, 4);
    std::memcpy(&counts_, cursor + 4, 4);
    std::memcpy(&unitsA_, cursor + 8, 4);
    std::memcpy(&unitsB_, cursor + 12, 4);
    std::memcpy(units_, cursor + 16, 81);
    units_[80] = '\0';
    cursor = c;
    return true;
}

float ZScaleParm::get_value(int u) {
    const int own = unitsA_;
    if (u == own || u == 1 || u == 2 || u == 3) return value_;
    if (u == 4) return counts_;
    if (u == 5) return own == 6 ? value_ / 1000 : (own == 5 ? value_ : (UnimplementedUnits(u), 0));
    if (u == 6) return own == 5 ? value_ * 1000 : (own == 6 ? value_ : (UnimplementedUnits(u), 0));
    if (u == 14)
        return own == 13 ? value_ / 1000 : (own == 14 ? value_ : (UnimplementedUnits(u), 0));
    if (u == 13)
        return own == 14 ? value_ * 1000 : (own == 13 ? value_ : (UnimplementedUnits(u), 0));
    UnimplementedUnits(u);
}

void ZScaleParm::set_value(float value, int u, int clamp) {
    if (u == 4) {
        counts_ = value;
        return;
    }
    const int own = unitsA_;
    if (u == 5 && own == 6)
        value *= 1000, u = 6;
    else if (u == 6 && own == 5)
        value *= 0.001f, u = 5;
    else if (u == 14 && own == 13)
        value *= 1000, u = 13;
    else if (u == 13 && own == 14)
        value *= 0.001f, u = 14;
    if (u != own && u != 1 && u != 2 && u != 3) UnimplementedUnits(u);
    parm_float::set_value(value, 1, clamp);
}

void ZScaleParm::UnitsText(char* buffer, int selector) {
    std::snprintf(buffer, kParmTextSize, "%s",
                  selector >= 1 && selector <= 3 ? units_ : UnitsName(selector));
}

int ZScaleParm::UnitsIndex(int selector) {
    if (selector >= 1 && selector <= 3) return unitsA_;
    return selector == unitsA_ ? selector : 0;
}

// ---- ZScaleOldParm -------------------------------------------------------------------------------

ZScaleOldParm::ZScaleOldParm(pi_list* list, bool off) : parm_float(list), off_(off) {
    SetHidden(true);
}

void ZScaleOldParm::ReadValue(const char*& cursor) {
    int first = 0;
    float r[3] = {};
    int used = 0;
    if (std::sscanf(cursor, "%d%f%f%f%n", &first, &r[0], &r[1], &r[2], &used) == 4) {
        std::memcpy(ranges_, r, sizeof r);
        cursor += used;
    }
    MarkSet(true);
}

float ZScaleOldParm::RangeFor(std::int32_t code, bool scanListForm) const {
    using namespace datatype;
    if (code == kHeight) return ranges_[0];
    if (code == kDeflection || code == kCurrent) return ranges_[1];
    if (code >= kAuxA && code <= kAuxD) return ranges_[2];
    if (!scanListForm &&
        (code == kAmplitude || code == kFrequency || code == kPhase || code == kLateral))
        return ranges_[2];
    return 0;
}

float ZScaleOldParm::get_value(int u) {
    if (u != 1 && u != 4) UnimplementedUnits(u);
    auto* list = dynamic_cast<parmlist*>(OwningList());
    const bool scanForm = list != nullptr && list->Category() == 6;
    parm* type = list != nullptr ? list->search(scanForm ? 0x205b : 0x100010cd, false) : nullptr;
    return type != nullptr ? RangeFor(type->AsLong(), scanForm) : 0;
}

void ZScaleOldParm::Format(char* valueText, int selector, char* unitsText, char* labelText) {
    if (!off_) {
        parm_float::Format(valueText, selector, unitsText, labelText);
        return;
    }
    if (valueText != nullptr) valueText[0] = '\0';
    if (unitsText != nullptr) unitsText[0] = '\0';
    if (labelText != nullptr) CopyLabel(labelText);
}

// ---- ZScaleHwParm --------------------------------------------------------------------------------

namespace {

constexpr int kUnitsMicron = 5;
constexpr int kUnitsNm = 6;
constexpr int kUnitsPicoamp = 13;
constexpr int kUnitsNanoamp = 14;
constexpr int kUnitsVolt = 22;
constexpr int kUnitsDegree = 30;
constexpr int kUnitsVoltPerLsb = 39;
constexpr int kUnitsHertz = 42;

// An entry's value in a units index: a real's, or a choice's (the input attenuation answers its
// volts per count); 0 without the entry.
double ValueIn(parm* p, int units) {
    if (auto* real = dynamic_cast<parm_float*>(p)) return real->get_value(units);
    if (auto* choice = dynamic_cast<parm_select*>(p)) return choice->IndexAsFloat(units);
    return 0;
}

}  // namespace

ZScaleHwParm::ZScaleHwParm(pi_list* list, Signal signal) : parm_float(list), signal_(signal) {}

data_plist* ZScaleHwParm::List() const { return dynamic_cast<data_plist*>(OwningList()); }

double ZScaleHwParm::Hardware(const char* key, bool controller, int units) {
    data_plist* list = List();
    parmlist* source = list == nullptr ? nullptr
                       : controller    ? list->FileControllerList()
                                       : list->FileMicroscopeList();
    parm* p = FindKey(source, key);
    if (p == nullptr) {
        Debug("%s: the file has no \"%s\" to convert with\n", Tag() ? Tag() : "Z scale", key);
        return 0;
    }
    return ValueIn(p, units);
}

bool ZScaleHwParm::AttenuationPath() {
    if (signal_ == Signal::Ampl) return true;
    if (signal_ != Signal::Defl) return false;
    data_plist* list = List();
    parm* mode = FindKey(list != nullptr ? list->FileScanList() : nullptr, "AFM mode");
    // "Contact" (0); a file that does not say is taken as contact.
    return mode == nullptr || mode->AsLong() == 0;
}

double ZScaleHwParm::HardwareScale() {
    data_plist* list = List();
    parmlist* scan = list != nullptr ? list->FileScanList() : nullptr;
    if (signal_ == Signal::Height) return ValueIn(FindKey(scan, "Z atten."), kUnitsVoltPerLsb);
    if ((signal_ == Signal::Defl || signal_ == Signal::Ampl) && AttenuationPath())
        return ValueIn(FindKey(scan, "Input attenuation mode"), kUnitsVoltPerLsb);
    return 0;
}

void ZScaleHwParm::FollowHardwareScale() {
    const double current = HardwareScale();
    if (!(current > 0)) return;
    if (!(remembered_ > 0)) {
        remembered_ = current;
        return;
    }
    if (remembered_ == current) return;
    const double counts = parm_float::get_value(1) * remembered_ / current;
    set_value(static_cast<float>(counts), 1, 1);
}

// Volts per count and the factor from volts to the physical unit of each signal.
double ZScaleHwParm::PerCount(int units) {
    using S = Signal;
    double volts = 0;
    double perVolt = 1;  // physical per volt in `units`
    switch (signal_) {
    case S::Height:
        volts = HardwareScale();
        if (units == kUnitsNm || units == kUnitsMicron)
            perVolt = Hardware("Z sensitivity", false, 1);
        if (units == kUnitsMicron) perVolt /= 1000;
        break;
    case S::Current:
        volts = Hardware("In1 max", true, kUnitsVoltPerLsb);
        perVolt = Hardware("In sensitivity", false, 1);
        if (units == kUnitsPicoamp) perVolt *= 1000;
        break;
    case S::Defl:
    case S::Ampl: {
        if (AttenuationPath()) {
            volts = HardwareScale() * Hardware("In sensitivity", false, 1);
        } else {
            data_plist* list = List();
            parm* fm = FindKey(list != nullptr ? list->FileMicroscopeList() : nullptr, "Is FM");
            const bool isFm = fm != nullptr && fm->AsLong() != 0;
            volts = Hardware("In2 max", true, kUnitsVoltPerLsb) *
                    Hardware(isFm ? "In sen. aux D" : "In sens. aux A", false, 1);
        }
        if (units == kUnitsNm || units == kUnitsMicron) {
            const double sens = Hardware("Detect sens.", false, 1);
            perVolt = sens != 0 ? 1 / sens : 0;
            if (units == kUnitsMicron) perVolt /= 1000;
        }
        break;
    }
    case S::Phase:
        volts = Hardware("In2 max", true, kUnitsVoltPerLsb);
        if (units == kUnitsDegree) perVolt = 180.0 / 20;
        break;
    case S::Freq:
        volts = Hardware("In2 max", true, kUnitsVoltPerLsb);
        if (units == kUnitsHertz)
            perVolt = Hardware("Synthesizer clock", false, 1) * 1e6 * std::ldexp(1.0, -16) / 20;
        break;
    case S::AuxA:
    case S::AuxB:
    case S::AuxC:
    case S::AuxD: {
        volts = Hardware("In2 max", true, kUnitsVoltPerLsb);
        perVolt = Hardware(kAuxSensKeys[AuxIndex()], false, 1);
        break;
    }
    case S::Pot:
    case S::Thermal: volts = Hardware("In2 max", true, kUnitsVoltPerLsb); break;
    }
    return volts * perVolt;
}

int ZScaleHwParm::AuxDisplayUnits() {
    data_plist* list = List();
    parm* sens =
        FindKey(list != nullptr ? list->FileMicroscopeList() : nullptr, kAuxSensKeys[AuxIndex()]);
    if (sens == nullptr) return unitsB_;
    // The sensitivity's units less their "/V": an input in nm/V shows nm.
    char text[kParmTextSize] = "";
    sens->UnitsText(text, 3);
    const std::size_t n = std::strlen(text);
    text[n >= 2 ? n - 2 : 0] = '\0';
    const int index = UnitsByText(text);
    if (index == 0) return unitsB_;
    unitsA_ = unitsB_ = index;
    return index;
}

int ZScaleHwParm::DisplayUnits(int selector) {
    using S = Signal;
    if (IsAux()) return AuxDisplayUnits();
    data_plist* list = List();
    parm* unitsChoice = FindKey(list != nullptr ? list->FileScanList() : nullptr, "Units");
    const bool metric = unitsChoice != nullptr && unitsChoice->AsLong() == 1;
    bool length = false;
    int u = kUnitsVolt;
    switch (signal_) {
    case S::Height: length = selector == 3 || metric; break;
    case S::Defl:
    case S::Ampl: length = metric && (AttenuationPath() || DataContext::IsOffline()); break;
    case S::Current:
        u = std::fabs(parm_float::get_value(1) * PerCount(kUnitsNanoamp)) + 0.0005 < 1
                ? kUnitsPicoamp
                : kUnitsNanoamp;
        break;
    case S::Phase: u = metric ? kUnitsDegree : kUnitsVolt; break;
    case S::Freq: u = metric ? kUnitsHertz : kUnitsVolt; break;
    default: break;
    }
    if (length) {
        const double nm = parm_float::get_value(1) * PerCount(kUnitsNm);
        u = std::fabs(nm) + 0.5 >= 1000 ? kUnitsMicron : kUnitsNm;
    }
    SetUnitsIndex(u, selector);
    return u;
}

int ZScaleHwParm::Resolve(int selector) {
    if (selector == 1 || selector == 4 || !IsAux()) return selector;
    // An aux entry's display indices stand for their kinds.
    if (selector == unitsB_) return 3;
    if (selector == unitsA_) return 2;
    return selector;
}

bool ZScaleHwParm::Converts(int units) const {
    static const int kPhysical[] = {kUnitsMicron, kUnitsNm,     kUnitsPicoamp, kUnitsNanoamp,
                                    kUnitsVolt,   kUnitsDegree, kUnitsHertz};
    for (int u : kPhysical)
        if (u == units) return true;
    return false;
}

float ZScaleHwParm::get_value(int selector) {
    FollowHardwareScale();
    const int requested = Resolve(selector);
    if (requested == 1 || requested == 4) return value_;
    if (requested == 2 || requested == 3) {
        const int u = DisplayUnits(requested);
        return static_cast<float>(value_ * PerCount(u));
    }
    if (IsAux() || !Converts(requested)) UnimplementedUnits(requested);
    return static_cast<float>(value_ * PerCount(requested));
}

void ZScaleHwParm::set_value(float value, int selector, int clamp) {
    // The counts are kept against the hardware scale of the moment they are set.
    const double scale = HardwareScale();
    if (scale > 0) remembered_ = scale;
    const int requested = Resolve(selector);
    if (requested == 1 || requested == 4) {
        parm_float::set_value(value, 1, clamp);
        return;
    }
    const bool display = requested == 2 || requested == 3;
    const int u = display ? UnitsIndex(requested) : requested;
    if (!display && (IsAux() || !Converts(u))) UnimplementedUnits(requested);
    const double per = PerCount(u);
    parm_float::set_value(per != 0 ? static_cast<float>(value / per) : value_, 1, clamp);
}

// ---- ZMagnifyParm --------------------------------------------------------------------------------

ZMagnifyParm::ZMagnifyParm(pi_list* list, bool lines) : parm_float(list), lines_(lines) {}

parm_float* ZMagnifyParm::ZScale() const {
    auto* list = dynamic_cast<data_plist*>(OwningList());
    return list != nullptr ? dynamic_cast<parm_float*>(list->ZScaleOrNull()) : nullptr;
}

float ZMagnifyParm::get_value(int selector) {
    if (selector == 1) return value_;
    parm_float* z = ZScale();
    if (z == nullptr) return value_;
    if (selector == 4) return value_ * z->get_value(4);
    int u = selector == 2 ? 3 : selector;
    if (lines_) return value_ * z->get_value(u);
    double v = value_ * z->get_value(u);
    // The display kind takes the Z scale's display units, then switches them by magnitude.
    if (u == 3) u = z->UnitsIndex(3);
    if (u == 6 && std::fabs(v) + 0.5 >= 1000)
        v /= 1000, u = 5;
    else if (u == 5 && std::fabs(v) + 0.0005 < 1)
        v *= 1000, u = 6;
    else if (u == 13 && std::fabs(v) + 0.5 >= 1000)
        v /= 1000, u = 14;
    else if (u == 14 && std::fabs(v) + 0.0005 < 1)
        v *= 1000, u = 13;
    unitsA_ = unitsB_ = u;
    return static_cast<float>(v);
}

void ZMagnifyParm::set_value(float value, int selector, int clamp) {
    parm_float* z = ZScale();
    if (selector == 1 || z == nullptr) {
        parm_float::set_value(value, 1, clamp);
        return;
    }
    int u = selector == 2 ? 3 : selector;
    if (u == 3) u = unitsA_;
    const float zv = z->get_value(u);
    parm_float::set_value(zv != 0 ? value / zv : value_, 1, clamp);
}

void ZMagnifyParm::UnitsText(char* buffer, int selector) {
    parm_float* z = ZScale();
    if ((selector == 2 || selector == 3) && z != nullptr) {
        if (lines_) {
            z->UnitsText(buffer, selector);
            return;
        }
        (void)get_value(selector);
        std::snprintf(buffer, kParmTextSize, "%s", UnitsName(unitsA_));
        return;
    }
    parm_float::UnitsText(buffer, selector);
}

parm* MakeOldScanImageData(pi_list* list) {
    auto* p = new (Near(list)) DataTypeParm(list);
    p->SetTagText("Image data");
    p->SetLabelText("Data type");
    return p;
}

parm* MakeOldScanZScale(pi_list* list) {
    auto* p = new (Near(list)) ZScaleOldParm(list);
    p->SetTagText("Z scale old");
    p->SetLabelText("Range");
    return p;
}
