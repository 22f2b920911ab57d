// Parameters and their value types: fields, limits, units, typed access and the value's part
// of the list text and binary forms. Editing, stepping and display live in parmedit.cpp.
#include "PC/params/parm.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "PC/params/meas.h"
#include "PC/params/numscan.h"
#include "PC/params/pilist.h"
#include "PC/params/stateword.h"
#include "PC/params/units.h"
#include "System/action.h"
#include "System/fatal.h"

namespace {

// "~" stands for the micro sign, "^" and "`" mark exponents; 0xBA is the degree sign.
const char* const kUnitsNames[kUnitsNameCount] = {
    "",       "",      "",       "",           "",       "~m",          "nm",
    "ang",    "log",   "nN",     "pN",         "nN/s",   "fA",          "pA",
    "nA",     "~A",    "mA",     "log(~A)",    "~A/cm^", "log(~A/cm^)", "mC",
    "mC/cm^", "V",     "mV",     "~V",         "V/V",    "V/nm",        "V/s",
    "~A/s",   "mV/s",  "\xBA",   "rad",        "s",      "~s",          "nm/V",
    "nm/V^",  "nm/V",  "nm/V^",  "nm/log(nA)", "V/lsb",  "~s/lsb",      "nA/V",
    "Hz",     "mV/nA", "cm^",    "1/V",        "1",      "nm/V`",       "pm/V`",
    "MHz",    "kHz",   "mHz",    "nm/s",       "~m/s",   "nm^",         "~m^",
    "/nm",    "/~m",   "/nm^",   "/~m^",       "/ang",   "ang^",        "/ang^",
    "V^",     "/V^",   "N/m",    "~m`",        "nm`",    "ang`",        "%",
    "mm",     "ms",    "%/100V", "Ohm",        "dB",     "\xBA C",
};

// Units values that have a units index, in search order. Scalar units stand for index 46 ("1").
struct UnitsPair {
    int index;
    const char* text;
};
const UnitsPair kUnitsPairs[] = {
    {5, "um"},     {6, "nm"},    {9, "nN"},    {10, "pN"},    {11, "nN/s"}, {12, "fA"},
    {13, "pA"},    {14, "nA"},   {15, "uA"},   {16, "mA"},    {20, "mC"},   {22, "V"},
    {23, "mV"},    {24, "uV"},   {26, "V/nm"}, {27, "V/s"},   {28, "uA/s"}, {29, "mV/s"},
    {32, "s"},     {33, "us"},   {34, "nm/V"}, {39, "V/LSB"}, {41, "nA/V"}, {42, "Hz"},
    {43, "mV/nA"}, {45, "1/V"},  {46, ""},     {49, "MHz"},   {50, "kHz"},  {51, "mHz"},
    {52, "nm/s"},  {53, "um/s"}, {70, "mm"},   {71, "ms"},
};

void CopyText(char* buffer, const char* text, std::size_t size = kParmTextSize) {
    if (buffer == nullptr) return;
    std::snprintf(buffer, size, "%s", text != nullptr ? text : "");
}

// Appends text at cursor, never reaching end; keeps the text terminated. False when cut.
bool Emit(char*& cursor, const char* end, const char* text, std::size_t n) {
    if (cursor >= end) return false;
    const std::size_t room = static_cast<std::size_t>(end - cursor) - 1;
    const std::size_t take = n < room ? n : room;
    std::memcpy(cursor, text, take);
    cursor += take;
    *cursor = '\0';
    return take == n;
}
bool Emit(char*& cursor, const char* end, const char* text) {
    return Emit(cursor, end, text, std::strlen(text));
}

using stateword::BitsFloat;
using stateword::FloatBits;
using stateword::Get32;
using stateword::Put32;

// Copies at most 99 characters of a value text for scanning.
void ScanCopy(char (&buf)[100], const char* text) {
    std::size_t n = 0;
    while (n < 99 && text[n] != '\0') {
        buf[n] = text[n];
        ++n;
    }
    buf[n] = '\0';
}

// The quick reader of each value type, for the conversion that type is read with.
numscan::Outcome QuickLinked(const char* text, const char* number, int& value, bool& linked,
                             int& used) {
    if (std::strcmp(number, "%d") != 0) return numscan::Outcome::AskScanf;
    return numscan::LinkedInt(text, value, linked, used);
}
numscan::Outcome QuickLinked(const char* text, const char* number, unsigned& value, bool& linked,
                             int& used) {
    if (std::strcmp(number, "0x%x") != 0) return numscan::Outcome::AskScanf;
    return numscan::LinkedHex(text, value, linked, used);
}
numscan::Outcome QuickLinked(const char* text, const char* number, float& value, bool& linked,
                             int& used) {
    if (std::strcmp(number, "%f") != 0) return numscan::Outcome::AskScanf;
    return numscan::LinkedFloat(text, value, linked, used);
}

// Reads "<number>" or "<number> linked" with the scanf conversion `number` ("%d", "0x%x", "%f")
// and moves the cursor past what was read; false (cursor unmoved) when no number is there.
template <class T>
bool ScanLinkedNumber(const char*& cursor, const char* number, T& value, bool& linked) {
    char buf[100];
    ScanCopy(buf, cursor);
    // Most values are plain numbers: read without scanf, which reads the rest.
    int quickUsed = 0;
    switch (QuickLinked(buf, number, value, linked, quickUsed)) {
    case numscan::Outcome::Read: cursor += quickUsed; return true;
    case numscan::Outcome::NoNumber: return false;
    case numscan::Outcome::AskScanf: break;
    }
    char withWord[24];
    char alone[24];
    std::snprintf(withWord, sizeof withWord, "%s %%99s%%n", number);
    std::snprintf(alone, sizeof alone, "%s%%n", number);
    char word[100] = {};
    int used = 0;
    if (std::sscanf(buf, withWord, &value, word, &used) == 2 && std::strcmp(word, "linked") == 0) {
        linked = true;
    } else if (std::sscanf(buf, alone, &value, &used) == 1) {
        linked = false;
    } else {
        return false;
    }
    cursor += used;
    return true;
}

// Brings a loaded value back inside its limits; true when it moved.
template <class T>
bool PullInside(T& value, T minimum, T maximum) {
    if (value < minimum) {
        value = minimum;
        return true;
    }
    if (value > maximum) {
        value = maximum;
        return true;
    }
    return false;
}

// Writes one number with the printf conversion `number`, then " linked" when it is linked.
template <class T>
bool EmitLinkedNumber(char*& cursor, const char* end, const char* number, T value, bool linked) {
    char format[24];
    std::snprintf(format, sizeof format, linked ? "%s linked" : "%s", number);
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return Emit(cursor, end, text);
}

}  // namespace

const char* UnitsName(int index) {
    return index >= 0 && index < kUnitsNameCount ? kUnitsNames[index] : "";
}

int LookupUnitsIndex(const Units& units) {
    // Parsed once; the built-in units are ready before any caller runs.
    static const std::vector<std::pair<int, Units>> table = [] {
        std::vector<std::pair<int, Units>> t;
        for (const UnitsPair& pair : kUnitsPairs) t.emplace_back(pair.index, Units(pair.text));
        return t;
    }();
    for (const auto& [index, candidate] : table) {
        if (candidate.IsScalar() != units.IsScalar()) continue;
        if (candidate.IsScalar() || (candidate.Compatible(units) && candidate.Equal(units)))
            return index;
    }
    return 0;
}

int UnitsIndexOf(const Units& units) {
    const int index = LookupUnitsIndex(units);
    if (index == 0) {
        const std::string text = "Parm: no conversion for " + units.Print();
        sys_abort(text.c_str());
    }
    return index;
}

// ---- parm ---------------------------------------------------------------------------------

parm::parm(pi_list* list) : list_(list) {
    if (list != nullptr) root_ = list->ParentList() != nullptr ? list->ParentList() : list;
}

parm::~parm() { delete formatter_; }

Meas parm::Get(const Units&) { sys_abort("parm::Get: base class not overwritten!"); }
void parm::Set(const Meas&) { sys_abort("parm::Set: base class not overwritten!"); }
parm* parm::Resolve(std::int32_t, int) { return nullptr; }
int parm::Type() const { return 0; }
std::int32_t parm::Index() const { return Handle(); }
std::int32_t parm::Handle() const { return handle_; }
bool parm::HasValue() const { return true; }
void parm::AfterLoad() {}
void parm::CheckLimits() {}

int parm::UnitsIndex(int selector) {
    if (selector == 3) return unitsB_;
    if (selector == 2) return unitsA_;
    return selector;
}

void parm::UnitsText(char* buffer, int selector) {
    CopyText(buffer, UnitsName(UnitsIndex(selector)));
}

void parm::SetUnitsIndex(int index, int selector) {
    if (selector == 2)
        unitsA_ = index;
    else if (selector == 3)
        unitsB_ = index;
}

void parm::set_units() { sys_abort("Illegal call parm::set_units"); }

const char* parm::Label() const { return hasLabel_ ? label_.c_str() : nullptr; }

void parm::CopyLabel(char* buffer) const { CopyText(buffer, Label()); }

bool parm::WriteValue(char*& cursor, const char* end) {
    if (cursor < end) *cursor = '\0';
    return true;
}
void parm::ReadValue(const char*&) {}
bool parm::SaveState(char*& cursor, const char* end) { return SaveBase(cursor, end); }
bool parm::RestoreState(const char*& cursor, const char* end) { return RestoreBase(cursor, end); }

void parm::SetString(const char*) {}
void parm::SetFloat(float) {}
void parm::SetLong(std::int32_t) {}
void parm::SetInt(std::int32_t) {}
void parm::GetString(char*&) {}
void parm::GetFloat(float&) {}
void parm::GetLong(std::int32_t&) {}
void parm::GetInt(std::int32_t&) {}
std::int32_t parm::AsLong() { return 0; }
std::int32_t parm::AsInt() { return 0; }
float parm::AsFloat() { return 0; }

// Cut once: every later call would find no colon in the cut text.
const char* parm::CutTag() {
    if (!hasTag_) return nullptr;
    tagCut_ = true;
    if (tag_.CutAt(':') && tagIsLabel_) label_.Set(tag_.c_str());
    return tag_.c_str();
}

void parm::CopyTag(char* buffer) { CopyText(buffer, Tag()); }

void parm::SetTagText(const char* text) {
    hasTag_ = text != nullptr;
    tag_.Set(text);
    tagIsLabel_ = false;
    tagCut_ = false;
}

void parm::SetLabelText(const char* text) {
    hasLabel_ = text != nullptr;
    label_.Set(text);
    tagIsLabel_ = false;
}

void parm::SetStaticTagText(const char* text) {
    hasTag_ = text != nullptr;
    tag_.Keep(text);
    tagIsLabel_ = false;
    tagCut_ = false;
}

void parm::SetStaticLabelText(const char* text) {
    hasLabel_ = text != nullptr;
    label_.Keep(text);
    tagIsLabel_ = false;
}

void parm::UseLabelAsTag() {
    hasTag_ = hasLabel_;
    tag_.SetFrom(label_);
    tagIsLabel_ = hasLabel_;
    tagCut_ = false;
}

const char* parm::StoredTagText() const { return hasTag_ ? tag_.c_str() : nullptr; }

void parm::MarkChanged(int) {
    changed_ = true;
    set_ = true;
}

std::int32_t parm::DynamicIndex() const {
    const std::int32_t index = Index();
    return index >= kHandleBase ? index - kHandleBase : index;
}

void parm::SetFormatter(Action* action) {
    if (action == formatter_) return;
    delete formatter_;
    formatter_ = action;
}

void parm::UnimplementedUnits(int index) {
    char tag[kParmTextSize];
    char label[kParmTextSize];
    CopyTag(tag);
    CopyLabel(label);
    if (index < 0) sys_abortf("parm: Unimplemented (%s, %s)", tag, label);
    sys_abortf("parm: Unimplemented units (%d,%s) in (%s, %s)", index, UnitsName(index), tag,
               label);
}

bool parm::WriteLine(char*& cursor, const char* end) {
    changed_ = false;
    if (hidden_ || !set_) return true;
    bool ok = Emit(cursor, end, "\\");
    const int type = Type();
    if (type == 6 || type == 7) ok = Emit(cursor, end, "@") && ok;
    const std::int32_t index = DynamicIndex();
    if (index != 0) {
        char number[16];
        std::snprintf(number, sizeof number, "%d:", index);
        ok = Emit(cursor, end, number) && ok;
    }
    const char* tag = Tag();
    ok = Emit(cursor, end, tag != nullptr ? tag : "") && ok;
    ok = Emit(cursor, end, ": ") && ok;
    ok = WriteValue(cursor, end) && ok;
    ok = Emit(cursor, end, "\r\n") && ok;
    return ok;
}

bool parm::WriteBinaryRecord(char*& cursor, const char* end) {
    changed_ = false;
    const int type = Type();
    char* start = cursor;
    if (type == 6 || type == 7) {
        const char* tag = Tag();
        if (tag == nullptr) tag = "";
        const std::size_t n = std::strlen(tag);
        if (static_cast<std::size_t>(end - cursor) < n + 2) return false;
        *cursor++ = '@';
        std::memcpy(cursor, tag, n + 1);
        cursor += n + 1;
    }
    if (!SaveState(cursor, end)) {
        cursor = start;
        return false;
    }
    return true;
}

bool parm::ReadBinaryRecord(const char*& cursor, const char* end) {
    changed_ = false;
    return RestoreState(cursor, end);
}

bool parm::SaveBase(char*& cursor, const char* end) {
    if (end - cursor < static_cast<std::ptrdiff_t>(kBaseRecordSize)) return false;
    Put32(cursor, end, static_cast<std::uint32_t>(Handle()));
    Put32(cursor, end, refresh_ ? 1 : 0);
    Put32(cursor, end, set_ ? 1 : 0);
    Put32(cursor, end, linked_ ? 1 : 0);
    Put32(cursor, end, hidden_ ? 1 : 0);
    return true;
}

template <class Scanned, class Value>
void parm::ReadLinkedNumber(const char*& cursor, const char* number, Value& value) {
    refresh_ = false;
    Scanned scanned = 0;
    if (ScanLinkedNumber(cursor, number, scanned, linked_)) value = static_cast<Value>(scanned);
    set_ = true;
}

bool parm::SaveWord(char*& cursor, const char* end, std::uint32_t word) {
    if (end - cursor < static_cast<std::ptrdiff_t>(4 + kBaseRecordSize)) return false;
    Put32(cursor, end, word);
    return SaveBase(cursor, end);
}

bool parm::RestoreWord(const char*& cursor, const char* end, std::uint32_t& word) {
    if (end - cursor < static_cast<std::ptrdiff_t>(4 + kBaseRecordSize)) return false;
    word = Get32(cursor);
    return RestoreBase(cursor, end);
}

bool parm::RestoreBase(const char*& cursor, const char* end) {
    if (end - cursor < static_cast<std::ptrdiff_t>(kBaseRecordSize)) return false;
    handle_ = static_cast<std::int32_t>(Get32(cursor));
    refresh_ = Get32(cursor) != 0;
    set_ = Get32(cursor) != 0;
    linked_ = Get32(cursor) != 0;
    hidden_ = Get32(cursor) != 0;
    return true;
}

// ---- parm_long / parm_hex -----------------------------------------------------------------

parm_long::parm_long(pi_list* list) : parm(list) { stepDivisor_ = 20; }

Meas parm_long::Get(const Units& units) {
    const int index = UnitsIndexOf(units);
    return Meas(static_cast<double>(get_value(index)), units);
}

void parm_long::Set(const Meas& value) {
    const double v = std::floor(value.Value() + 0.5);
    set_value(static_cast<std::int32_t>(v), UnitsIndexOf(value.GetUnits()), 1);
}

void parm_long::AfterLoad() {
    if (PullInside(value_, min_, max_)) changed_ = true;
}

void parm_long::CheckLimits() {
    const std::int32_t minimum = Min();
    if (PullInside(value_, minimum, Max())) changed_ = true;
}

int parm_long::UnitsIndex(int selector) {
    (void)get_value(selector);
    return parm::UnitsIndex(selector);
}

std::int32_t parm_long::Increment() { return increment_; }
double parm_long::Rate() { return rate_; }
std::int32_t parm_long::MinStep() { return minStep_; }
std::int32_t parm_long::Quantum() { return quantum_; }
std::int32_t parm_long::Max() { return max_; }
std::int32_t parm_long::Min() { return min_; }
std::int32_t parm_long::get_value(int) { return value_; }

void parm_long::set_value(std::int32_t value, int selector, int clamp) {
    refresh_ = false;
    if (clamp == 1) {
        const std::int32_t maximum = Max();
        const std::int32_t minimum = Min();
        if (value > maximum) value = maximum;
        if (value < minimum) value = minimum;
        const std::int32_t quantum = Quantum();
        if (quantum != 0) value = value / quantum * quantum;
    }
    value_ = value;
    MarkChanged(selector);
}

void parm_long::SetLong(std::int32_t value) { set_value(value, accessSelector_, 1); }
void parm_long::SetInt(std::int32_t value) { set_value(value, accessSelector_, 1); }
void parm_long::GetLong(std::int32_t& out) { out = value_; }
void parm_long::GetInt(std::int32_t& out) { out = value_; }
std::int32_t parm_long::AsLong() { return value_; }
std::int32_t parm_long::AsInt() { return value_; }
float parm_long::AsFloat() { return static_cast<float>(value_); }

bool parm_long::WriteValue(char*& cursor, const char* end) {
    if (refresh_) (void)get_value(1);
    return EmitLinkedNumber(cursor, end, "%ld", static_cast<long>(value_), linked_);
}

void parm_long::ReadValue(const char*& cursor) { ReadLinkedNumber<int>(cursor, "%d", value_); }

bool parm_long::SaveState(char*& cursor, const char* end) {
    return SaveWord(cursor, end, static_cast<std::uint32_t>(value_));
}

bool parm_long::RestoreState(const char*& cursor, const char* end) {
    std::uint32_t word = 0;
    if (!RestoreWord(cursor, end, word)) return false;
    value_ = static_cast<std::int32_t>(word);
    return true;
}

bool parm_hex::WriteValue(char*& cursor, const char* end) {
    if (refresh_) (void)get_value(1);
    return EmitLinkedNumber(cursor, end, "0x%x", static_cast<unsigned>(value_), linked_);
}

void parm_hex::ReadValue(const char*& cursor) {
    ReadLinkedNumber<unsigned>(cursor, "0x%x", value_);
}

// ---- parm_float ---------------------------------------------------------------------------

parm_float::parm_float(pi_list* list) : parm(list) { stepDivisor_ = 20; }

parm_float::parm_float(const char* text, pi_list* list) : parm_float(list) {
    SetLabelText(text);
    UseLabelAsTag();
}

Meas parm_float::Get(const Units& units) {
    const int index = UnitsIndexOf(units);
    return Meas(static_cast<double>(get_value(index)), units);
}

void parm_float::Set(const Meas& value) {
    set_value(static_cast<float>(value.Value()), UnitsIndexOf(value.GetUnits()), 1);
}

void parm_float::AfterLoad() {
    if (PullInside(value_, min_, max_)) changed_ = true;
}

void parm_float::CheckLimits() {
    const float minimum = Min();
    if (PullInside(value_, minimum, Max())) changed_ = true;
}

int parm_float::UnitsIndex(int selector) {
    (void)get_value(selector);
    return parm::UnitsIndex(selector);
}

float parm_float::Increment() { return increment_; }
float parm_float::Rate() { return rate_; }
float parm_float::MinStep() { return minStep_; }
float parm_float::Quantum() { return quantum_; }
float parm_float::Max() { return max_; }
float parm_float::Min() { return min_; }

float parm_float::get_value(int selector) {
    if (linked_ && linkTarget_ != nullptr && linkTarget_ != this) {
        if (auto* target = dynamic_cast<parm_float*>(linkTarget_))
            return target->get_value(selector);
        return linkTarget_->AsFloat();
    }
    return value_;
}

void parm_float::set_value(float value, int selector, int clamp) {
    refresh_ = false;
    if (clamp == 1) {
        const float maximum = Max();
        const float minimum = Min();
        if (value > maximum) value = maximum;
        if (value < minimum) value = minimum;
        const float quantum = Quantum();
        if (quantum != 0) value = std::floor(value / quantum + 0.5f) * quantum;
    }
    value_ = value;
    MarkChanged(selector);
}

void parm_float::SetFloat(float value) { set_value(value, accessSelector_, 1); }
void parm_float::GetFloat(float& out) { out = get_value(accessSelector_); }
std::int32_t parm_float::AsLong() { return static_cast<std::int32_t>(get_value(accessSelector_)); }
std::int32_t parm_float::AsInt() { return AsLong(); }
float parm_float::AsFloat() { return get_value(accessSelector_); }

bool parm_float::WriteValue(char*& cursor, const char* end) {
    if (refresh_) (void)get_value(1);
    return EmitLinkedNumber(cursor, end, "%g", static_cast<double>(value_), linked_);
}

void parm_float::ReadValue(const char*& cursor) { ReadLinkedNumber<float>(cursor, "%f", value_); }

bool parm_float::SaveState(char*& cursor, const char* end) {
    return SaveWord(cursor, end, FloatBits(value_));
}

bool parm_float::RestoreState(const char*& cursor, const char* end) {
    std::uint32_t word = 0;
    if (!RestoreWord(cursor, end, word)) return false;
    value_ = BitsFloat(word);
    return true;
}

// ---- parm_select --------------------------------------------------------------------------

parm_select::parm_select(pi_list* list) : parm(list) { stepDivisor_ = 100; }

Meas parm_select::Get(const Units& units) {
    const int index = UnitsIndexOf(units);
    return Meas(static_cast<double>(IndexAsFloat(index)), units);
}

int parm_select::Count() const {
    int n = 0;
    if (items_ == nullptr) return 0;
    while (items_[n] != nullptr && items_[n][0] != '\0') ++n;
    return n;
}

const char* parm_select::ItemText(std::int32_t index) const {
    if (index < 0 || index >= Count()) return "";
    return items_[index];
}

float parm_select::IndexAsFloat(int) { return static_cast<float>(index_); }

std::int32_t parm_select::get_value() {
    if (linked_ && linkTarget_ != nullptr && linkTarget_ != this) {
        if (auto* target = dynamic_cast<parm_select*>(linkTarget_)) return target->get_value();
        return linkTarget_->AsLong();
    }
    return index_;
}

void parm_select::set_value(std::int32_t index) {
    refresh_ = false;
    const int count = Count();
    if (index < 0) index = 0;
    if (index >= count) index = count > 0 ? count - 1 : 0;
    index_ = index;
    MarkChanged(1);
}

void parm_select::SetLong(std::int32_t value) { set_value(value); }
void parm_select::SetInt(std::int32_t value) { set_value(value); }
void parm_select::GetFloat(float& out) { out = IndexAsFloat(accessSelector_); }
void parm_select::GetLong(std::int32_t& out) { out = index_; }
void parm_select::GetInt(std::int32_t& out) { out = index_; }
std::int32_t parm_select::AsLong() { return index_; }
std::int32_t parm_select::AsInt() { return index_; }

bool parm_select::WriteValue(char*& cursor, const char* end) {
    if (refresh_) (void)get_value();
    return Emit(cursor, end, ItemText(index_));
}

void parm_select::ReadValue(const char*& cursor) {
    refresh_ = false;
    const char* text = cursor;
    while (*text == ' ' || *text == '\t') ++text;
    const int count = Count();
    int best = -1;
    std::size_t bestLength = 0;
    for (int i = 0; i < count; ++i) {
        // Item texts padded with blanks (right-aligned numbers, column layouts) are matched
        // without the padding: the reader skips the leading blanks of the value and editors
        // drop trailing ones, so the padded text itself could never be read back.
        const char* item = items_[i];
        while (*item == ' ') ++item;
        std::size_t n = std::strlen(item);
        while (n > 0 && item[n - 1] == ' ') --n;
        if (n == 0) continue;
        if (std::strncmp(text, item, n) == 0 && n >= bestLength) {
            best = i;
            bestLength = n;
        }
    }
    cursor = text;
    if (best >= 0) {
        index_ = best;
        cursor += bestLength;
    }
    set_ = true;
}

bool parm_select::SaveState(char*& cursor, const char* end) {
    return SaveWord(cursor, end, static_cast<std::uint32_t>(index_));
}

bool parm_select::RestoreState(const char*& cursor, const char* end) {
    std::uint32_t word = 0;
    if (!RestoreWord(cursor, end, word)) return false;
    index_ = static_cast<std::int32_t>(word);
    return true;
}

// ---- parm_string / parm_text --------------------------------------------------------------

parm_string::parm_string(pi_list* list, std::int32_t length)
    : parm(list), length_(length < 0 ? 0 : length) {
    buffer_ = static_cast<char*>(HeapNewNear(static_cast<std::size_t>(length_) + 1, this));
    buffer_[0] = '\0';
}

parm_string::~parm_string() { HeapFree(buffer_); }

char* parm_string::GetText() { return buffer_; }

void parm_string::SetText(const char* text) {
    if (text != nullptr) {
        std::strncpy(buffer_, text, static_cast<std::size_t>(length_));
        buffer_[length_] = '\0';
    } else {
        buffer_[0] = '\0';
    }
    MarkChanged(1);
}

void parm_string::SetString(const char* text) { SetText(text); }
void parm_string::GetString(char*& out) { out = buffer_; }

bool parm_string::WriteValue(char*& cursor, const char* end) {
    bool ok = true;
    const char* text = buffer_;
    while (*text != '\0') {
        const char* lf = std::strchr(text, '\n');
        const std::size_t n =
            lf != nullptr ? static_cast<std::size_t>(lf - text) : std::strlen(text);
        ok = Emit(cursor, end, text, n) && ok;
        if (lf == nullptr) break;
        ok = Emit(cursor, end, "\r\n") && ok;
        text = lf + 1;
    }
    if (cursor < end) *cursor = '\0';
    return ok;
}

void parm_string::ReadValue(const char*& cursor) {
    std::int32_t n = 0;
    const char* c = cursor;
    while (*c != '\0' && n < length_) {
        if (c[0] == '\r' && c[1] == '\n') {
            if (c[2] == '\\' || c[2] == '\0') break;
            buffer_[n++] = '\n';
            c += 2;
        } else {
            buffer_[n++] = *c++;
        }
    }
    buffer_[n] = '\0';
    cursor = c;
    set_ = true;
}

bool parm_string::SaveState(char*& cursor, const char* end) {
    const std::size_t n = strnlen(buffer_, static_cast<std::size_t>(length_));
    if (static_cast<std::size_t>(end - cursor) < 4 + n + 1 + kBaseRecordSize) return false;
    Put32(cursor, end, static_cast<std::uint32_t>(n));
    std::memcpy(cursor, buffer_, n);
    cursor += n;
    *cursor++ = '\0';
    return SaveBase(cursor, end);
}

bool parm_string::RestoreState(const char*& cursor, const char* end) {
    if (end - cursor < 4) return false;
    const char* c = cursor;
    const std::int32_t n = static_cast<std::int32_t>(Get32(c));
    if (n < 0 ||
        end - c < static_cast<std::ptrdiff_t>(n) + 1 + static_cast<std::ptrdiff_t>(kBaseRecordSize))
        return false;
    const std::int32_t take = n < length_ ? n : length_;
    std::memcpy(buffer_, c, static_cast<std::size_t>(take));
    buffer_[take] = '\0';
    c += n + 1;
    cursor = c;
    return RestoreBase(cursor, end);
}
