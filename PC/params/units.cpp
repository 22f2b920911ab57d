#include "units.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "System/fatal.h"

namespace {

constexpr const char kPrefixLetters[] = "TGMk munpf?";
constexpr double kPrefixFactors[] = {1e12, 1e9,  1e6,   1e3,   1.0, 1e-3,
                                     1e-6, 1e-9, 1e-12, 1e-15, 1.0, 0.0};
constexpr int kPrefixCount = 11;

// Canonical names (written) and the lower-case names compared when reading; "deg" is read only.
constexpr const char* kBaseNames[] = {"LSB", "m", "V",    "A",   "Hz", "s",
                                      "C",   "F", "\xBA", "rad", "N"};
constexpr const char* kReadNames[] = {"lsb", "m", "v",    "a",   "hz", "s",
                                      "c",   "f", "\xBA", "rad", "n",  "deg"};
constexpr int kReadNameCount = 12;

char FoldLower(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<char>(u - 'A' + 'a') : c;
}

// True when the text ends with the lower-case name, comparing the text folded to lower case.
bool EndsWithName(std::string_view text, std::string_view name) {
    if (text.size() < name.size()) return false;
    const std::size_t start = text.size() - name.size();
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (FoldLower(text[start + i]) != name[i]) return false;
    }
    return true;
}

int PrefixOfLetter(char c) {
    for (int i = 0; i < kPrefixCount; ++i) {
        if (kPrefixLetters[i] == c) return i;
    }
    return -1;
}

}  // namespace

// ---- UnitElt ------------------------------------------------------------------------------

UnitElt::UnitElt(int unit, int prefixIndex) : unit_(unit), prefixBit_(PrefixBit(prefixIndex)) {}

UnitElt::UnitElt(std::string_view freeText) {
    const std::size_t n = std::min<std::size_t>(freeText.size(), kNameMax);
    std::memcpy(name_, freeText.data(), n);
    name_[n] = '\0';
}

UnitElt::UnitElt(const UnitElt& other) : DLlistElt() { Assign(other); }

UnitElt& UnitElt::operator=(const UnitElt& other) {
    Assign(other);
    return *this;
}

DLlistElt* UnitElt::DupElt(heap* h) const { return new (h) UnitElt(*this); }

void UnitElt::Assign(const UnitElt& other) {
    if (&other == this) return;
    unit_ = other.unit_;
    prefixBit_ = other.prefixBit_;
    std::memcpy(name_, other.name_, sizeof name_);
}

int UnitElt::PrefixIndex(std::uint32_t prefixBit) {
    int index = -1;
    while (prefixBit != 0) {
        prefixBit >>= 1;
        ++index;
    }
    return index;
}

double UnitElt::PrefixFactor(int prefixIndex) {
    if (prefixIndex < 0 || prefixIndex > kPrefixCount) return 0.0;
    return kPrefixFactors[prefixIndex];
}

const char* UnitElt::PrefixLetters() { return kPrefixLetters; }

const char* UnitElt::BaseName(int unit) {
    return (unit >= 0 && unit <= kUnitNewton) ? kBaseNames[unit] : "";
}

void UnitElt::Parse(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    unit_ = kUnitFreeText;
    prefixBit_ = PrefixBit(kPrefixNone);
    name_[0] = '\0';
    for (int unit = 0; unit < kReadNameCount; ++unit) {
        const std::string_view name = kReadNames[unit];
        if (!EndsWithName(text, name)) continue;
        int prefix = kPrefixNone;
        if (text.size() == name.size() + 1) {
            prefix = PrefixOfLetter(text.front());
            if (prefix < 0) continue;
        } else if (text.size() != name.size()) {
            continue;
        }
        unit_ = unit == kUnitDegRead ? kUnitDegree : unit;
        prefixBit_ = PrefixBit(prefix);
        return;
    }
    const std::size_t n = std::min<std::size_t>(text.size(), kNameMax);
    std::memcpy(name_, text.data(), n);
    name_[n] = '\0';
}

void UnitElt::Print(std::string& out) const {
    if (unit_ == kUnitFreeText) {
        out += name_;
        return;
    }
    const int prefix = PrefixIndex();
    if (prefix != kPrefixNone && prefix >= 0 && prefix < kPrefixCount)
        out += kPrefixLetters[prefix];
    out += BaseName(unit_);
}

std::string UnitElt::Print() const {
    std::string out;
    Print(out);
    return out;
}

double UnitElt::AutoPrefix(double value, bool numerator) {
    if (!HasAutoPrefix()) return 1.0;
    for (int i = 0; i < kPrefixCount; ++i) {
        const double d = numerator ? 1.0 / PrefixFactor(i) : PrefixFactor(i);
        const double scaled = std::fabs(value * d);
        if (scaled > 0.99995 && scaled < 1000.0) {
            SetPrefix(i);
            return d;
        }
    }
    return 1.0;
}

// ---- UnitList -----------------------------------------------------------------------------

UnitList::UnitList() : DLlist(true) {}

UnitList::UnitList(const UnitList& other) : DLlist(true) { AppendCopies(other); }

UnitList& UnitList::operator=(const UnitList& other) {
    Assign(other);
    return *this;
}

UnitList::~UnitList() = default;

void UnitList::Sanity() const {
    if (local_ != nullptr && !DLlist::IsEmpty())
        sys_abort("UnitList::Sanity(): check failed: Count() > 0");
    if (local_ == nullptr && Head() != nullptr && Head() == Tail())
        sys_abort("UnitList::Sanity(): check failed: Not using local storage.");
}

int UnitList::Count() const { return local_ != nullptr ? 1 : DLlist::Count(); }

UnitElt* UnitList::First() const {
    if (local_ != nullptr) return local_;
    return static_cast<UnitElt*>(Head());
}

UnitElt* UnitList::Last() const {
    if (local_ != nullptr) return local_;
    return static_cast<UnitElt*>(Tail());
}

UnitElt* UnitList::At(int index) const {
    if (local_ != nullptr) return index == 0 ? local_ : nullptr;
    if (index < 0) return nullptr;
    return static_cast<UnitElt*>(DLlist::At(index));
}

void UnitList::Append(UnitElt* element) {
    Sanity();
    if (element == nullptr) return;
    if (IsEmpty()) {
        localElt_.Assign(*element);
        local_ = &localElt_;
        delete element;
    } else {
        if (local_ != nullptr) {
            DLlist::Append(new (Near(this)) UnitElt(localElt_));
            local_ = nullptr;
        }
        DLlist::Append(element);
    }
    Sanity();
}

void UnitList::AppendCopy(const UnitElt& element) {
    Sanity();
    if (IsEmpty()) {
        localElt_.Assign(element);
        local_ = &localElt_;
    } else {
        Append(new (Near(this)) UnitElt(element));
    }
    Sanity();
}

void UnitList::AppendCopies(const UnitList& other) {
    if (&other == this) {
        const UnitList copy(other);
        AppendCopies(copy);
        return;
    }
    UnitIter it(other);
    for (UnitElt* e = it.First(); e != nullptr; e = it.Next()) AppendCopy(*e);
}

void UnitList::MoveLastToLocal() {
    auto* only = static_cast<UnitElt*>(Head());
    localElt_.Assign(*only);
    DLlist::Unlink(only, false);
    local_ = &localElt_;
}

void UnitList::Remove(UnitElt* element) {
    Sanity();
    if (element == nullptr) return;
    if (element == local_) {
        local_ = nullptr;
    } else if (element->Owner() == this) {
        DLlist::Unlink(element, false);
        if (Head() != nullptr && Head() == Tail()) MoveLastToLocal();
    }
    Sanity();
}

void UnitList::Assign(const UnitList& other) {
    if (&other == this) return;
    Clear();
    AppendCopies(other);
}

void UnitList::Clear() {
    local_ = nullptr;
    DLlist::Clear();
}

double UnitList::ConvFactor(const UnitList& other) const {
    const int count = Count();
    if (count != other.Count()) return 0.0;
    if (count == 0) return 1.0;
    if (count == 1) {
        const UnitElt* x = First();
        const UnitElt* y = other.First();
        return x->SameBase(*y) ? y->PrefixFactor() / x->PrefixFactor() : 0.0;
    }
    // Each factor of other partners at most one of ours.
    std::vector<const UnitElt*> rest;
    rest.reserve(static_cast<std::size_t>(count));
    UnitIter otherIt(other);
    for (UnitElt* y = otherIt.First(); y != nullptr; y = otherIt.Next()) rest.push_back(y);
    double factor = 1.0;
    UnitIter it(*this);
    for (UnitElt* x = it.First(); x != nullptr; x = it.Next()) {
        bool found = false;
        for (auto& y : rest) {
            if (y != nullptr && x->SameBase(*y)) {
                factor *= y->PrefixFactor() / x->PrefixFactor();
                y = nullptr;
                found = true;
                break;
            }
        }
        if (!found) return 0.0;
    }
    return factor;
}

bool UnitList::Equal(const UnitList& other) const {
    return std::fabs(ConvFactor(other) - 1.0) < 0.001;
}

bool UnitList::Compatible(const UnitList& other) const { return ConvFactor(other) != 0.0; }

double UnitList::AutoPrefix(double value, bool numerator) {
    UnitIter it(*this);
    for (UnitElt* e = it.First(); e != nullptr; e = it.Next()) {
        const double d = e->AutoPrefix(value, numerator);
        if (d != 1.0) return d;
    }
    return 1.0;
}

void UnitList::Print(std::string& out) const {
    UnitIter it(*this);
    bool first = true;
    for (UnitElt* e = it.First(); e != nullptr; e = it.Next()) {
        if (!first) out += '*';
        e->Print(out);
        first = false;
    }
}

// ---- UnitIter -----------------------------------------------------------------------------

UnitIter::UnitIter(const UnitList& list)
    : DLlistIter(const_cast<UnitList*>(&list)), units_(&list) {}

UnitElt* UnitIter::First() {
    onLocal_ = units_->local_ != nullptr;
    if (onLocal_) return units_->local_;
    return static_cast<UnitElt*>(DLlistIter::First());
}

UnitElt* UnitIter::Next() {
    if (onLocal_) {
        onLocal_ = false;
        return nullptr;
    }
    // A fresh iterator starts before the head.
    return static_cast<UnitElt*>(DLlistIter::Next());
}

// ---- Units --------------------------------------------------------------------------------

Units::Units(const Units& other) { Assign(other); }

Units::Units(const char* text) { Parse(text); }

Units& Units::operator=(const Units& other) {
    Assign(other);
    return *this;
}

void Units::Assign(const Units& other) {
    if (&other == this) return;
    numer_.Assign(other.numer_);
    denom_.Assign(other.denom_);
}

void Units::Clear() {
    numer_.Clear();
    denom_.Clear();
}

void Units::Parse(const char* text) {
    Clear();
    if (text == nullptr) return;
    std::string_view rest(text);
    while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
    bool denominator = false;
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("*/");
        const std::string_view factor = rest.substr(0, end);
        // A long factor stays one free-text factor (its first characters); reading resumes at
        // the separator that really ends it.
        if (!factor.empty() && factor != "1") {
            UnitElt element;
            element.Parse(factor);
            (denominator ? denom_ : numer_).AppendCopy(element);
        }
        if (end == std::string_view::npos) break;
        if (rest[end] == '/') denominator = true;
        rest.remove_prefix(end + 1);
    }
}

std::string Units::Print() const {
    std::string out;
    numer_.Print(out);
    if (!denom_.IsEmpty()) {
        if (numer_.IsEmpty()) out += '1';
        out += '/';
        denom_.Print(out);
    }
    return out;
}

std::size_t Units::Print(char* buffer, std::size_t size) const {
    const std::string text = Print();
    if (buffer != nullptr && size > 0) {
        const std::size_t n = std::min(text.size(), size - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return text.size();
}

double Units::ConvFactor(const Units& other) const {
    const double n = numer_.ConvFactor(other.numer_);
    const double d = denom_.ConvFactor(other.denom_);
    if (d == 0.0) return 0.0;
    return n / d;
}

bool Units::Compatible(const Units& other) const {
    return numer_.Compatible(other.numer_) && denom_.Compatible(other.denom_);
}

bool Units::Equal(const Units& other) const {
    return numer_.Equal(other.numer_) && denom_.Equal(other.denom_);
}

double Units::Multiply(const Units& other) {
    if (&other == this) {
        const Units copy(other);
        return Multiply(copy);
    }
    numer_.AppendCopies(other.numer_);
    denom_.AppendCopies(other.denom_);
    return Reduce();
}

double Units::Divide(const Units& other) {
    if (&other == this) {
        const Units copy(other);
        return Divide(copy);
    }
    numer_.AppendCopies(other.denom_);
    denom_.AppendCopies(other.numer_);
    return Reduce();
}

double Units::Reduce() {
    double factor = 1.0;
    if (numer_.IsEmpty() || denom_.IsEmpty()) return factor;
    // Removing a factor may move the last one of a list, so every pass starts over from the
    // numerator factor it stopped at.
    for (int pass = 0; pass < 2; ++pass) {
        int i = 0;
        while (i < numer_.Count()) {
            UnitElt* x = numer_.At(i);
            UnitElt* partner = nullptr;
            UnitIter it(denom_);
            for (UnitElt* y = it.First(); y != nullptr; y = it.Next()) {
                if (pass == 0 ? x->SameUnit(*y) : x->SameBase(*y)) {
                    partner = y;
                    break;
                }
            }
            if (partner == nullptr) {
                ++i;
                continue;
            }
            if (pass == 1) factor *= x->PrefixFactor() / partner->PrefixFactor();
            denom_.Remove(partner);
            numer_.Remove(numer_.At(i));
        }
    }
    return factor;
}

void Units::Invert() {
    UnitList swap(numer_);
    numer_.Assign(denom_);
    denom_.Assign(swap);
}

void Units::SetAutoPrefix() {
    for (UnitList* list : {&numer_, &denom_}) {
        UnitIter it(*list);
        for (UnitElt* e = it.First(); e != nullptr; e = it.Next()) {
            if (!e->IsFreeText()) {
                e->SetPrefix(kPrefixAuto);
                return;
            }
        }
    }
}

double Units::AutoPrefix(double value) {
    const double d = numer_.AutoPrefix(value, true);
    if (d != 1.0) return d;
    return denom_.AutoPrefix(value, false);
}

// ---- built-in units -----------------------------------------------------------------------
// Constructed ahead of default-priority static objects, so that other files' statics may use
// them. Each list holds one factor at most, so nothing is allocated here.

#define QUILL_UNITS_CONSTANT(name, text) const Units name __attribute__((init_priority(200))) (text)
QUILL_UNITS_CONSTANT(unitsMm, "mm");
QUILL_UNITS_CONSTANT(unitsUm, "um");
QUILL_UNITS_CONSTANT(unitsNm, "nm");
QUILL_UNITS_CONSTANT(unitsNmPerV, "nm/V");
QUILL_UNITS_CONSTANT(unitsNmPerLsb, "nm/LSB");
QUILL_UNITS_CONSTANT(unitsV, "V");
QUILL_UNITS_CONSTANT(unitsMv, "mV");
QUILL_UNITS_CONSTANT(unitsUv, "uV");
QUILL_UNITS_CONSTANT(unitsVPerLsb, "V/LSB");
QUILL_UNITS_CONSTANT(unitsUa, "uA");
QUILL_UNITS_CONSTANT(unitsNa, "nA");
QUILL_UNITS_CONSTANT(unitsPa, "pA");
QUILL_UNITS_CONSTANT(unitsMc, "mC");
QUILL_UNITS_CONSTANT(unitsHz, "Hz");
QUILL_UNITS_CONSTANT(unitsKhz, "kHz");
QUILL_UNITS_CONSTANT(unitsMhz, "MHz");
QUILL_UNITS_CONSTANT(unitsUs, "us");
QUILL_UNITS_CONSTANT(unitsNPerM, "N/m");
QUILL_UNITS_CONSTANT(unitsDeg, "\xBA");
QUILL_UNITS_CONSTANT(unitsRad, "rad");
QUILL_UNITS_CONSTANT(unitsNn, "nN");
QUILL_UNITS_CONSTANT(unitsLsb, "LSB");
QUILL_UNITS_CONSTANT(unitsOne, "1");
#undef QUILL_UNITS_CONSTANT
