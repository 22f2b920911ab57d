#include "PC/params/dynparm.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "PC/params/parmlist.h"
#include "System/debug.h"
#include "System/fatal.h"

namespace {

// Appends bytes of the binary form; false (nothing written) when they do not fit before end.
bool Put(char*& cursor, const char* end, const void* bytes, std::size_t count) {
    if (cursor > end || static_cast<std::size_t>(end - cursor) < count) return false;
    std::memcpy(cursor, bytes, count);
    cursor += count;
    return true;
}

// Appends text, keeping room for the terminator that follows it; false (nothing written) when it
// does not fit.
bool PutText(char*& cursor, const char* end, const std::string& text) {
    if (cursor >= end || static_cast<std::size_t>(end - cursor) <= text.size()) return false;
    std::memcpy(cursor, text.data(), text.size());
    cursor += text.size();
    *cursor = '\0';
    return true;
}

// A text and its zero byte, in the binary form.
bool PutZText(char*& cursor, const char* end, const std::string& text) {
    return Put(cursor, end, text.c_str(), text.size() + 1);
}

bool PutU32(char*& cursor, const char* end, std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    return Put(cursor, end, b, 4);
}

bool PutDouble(char*& cursor, const char* end, double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(bits >> (8 * i));
    return Put(cursor, end, b, 8);
}

bool GetU32(const char*& cursor, const char* end, std::uint32_t& v) {
    if (end - cursor < 4) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(cursor);
    v = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
        std::uint32_t{b[3]} << 24;
    cursor += 4;
    return true;
}

bool GetDouble(const char*& cursor, const char* end, double& d) {
    if (end - cursor < 8) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(cursor);
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= std::uint64_t{b[i]} << (8 * i);
    std::memcpy(&d, &bits, 8);
    cursor += 8;
    return true;
}

bool GetZText(const char*& cursor, const char* end, std::string& text) {
    const void* zero =
        cursor < end ? std::memchr(cursor, 0, static_cast<std::size_t>(end - cursor)) : nullptr;
    if (zero == nullptr) return false;
    text.assign(cursor, static_cast<const char*>(zero));
    cursor = static_cast<const char*>(zero) + 1;
    return true;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return {};
    return std::string(buffer,
                       std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

std::string Trimmed(const std::string& text) {
    std::size_t a = 0;
    std::size_t b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
    return text.substr(a, b - a);
}

// A number with seven significant digits in a field of at least seven characters, as the list
// text has always carried it.
std::string NumberText(double value) { return Printf("%7.7g", value); }

// The value part of a dynamic line: from the cursor to the first Ctrl-Z, LF, CR or the end.
const char* ValuePartEnd(const char* cursor) {
    while (*cursor != '\0' && *cursor != '\n' && *cursor != '\r' && *cursor != 0x1A) ++cursor;
    return cursor;
}

// Takes the value part at cursor apart: false when it does not begin with the letter (nothing is
// read). Otherwise body is the text after the letter and the character after it, without a last
// word "linked..."; linked tells whether there was one. The cursor ends at the value part's end.
bool SplitValuePart(const char*& cursor, char letter, std::string& body, bool& linked) {
    const char* end = ValuePartEnd(cursor);
    if (cursor == end || *cursor != letter) return false;
    const char* p = cursor + 1;
    if (p < end) ++p;
    body.assign(p, end);
    linked = false;
    const std::string trimmed = Trimmed(body);
    const std::size_t blank = trimmed.find_last_of(" \t");
    const std::string last = blank == std::string::npos ? trimmed : trimmed.substr(blank + 1);
    if (last.compare(0, 6, "linked") == 0) {
        linked = true;
        const std::size_t at = body.rfind(last);
        body.erase(at);
    }
    cursor = end;
    return true;
}

// Runs write; when it fails, puts the cursor back and terminates the text there, so a cut
// record leaves nothing behind.
template <class Write>
bool WholeOrNothing(char*& cursor, const char* end, Write write) {
    char* start = cursor;
    if (write()) return true;
    cursor = start;
    if (cursor < end) *cursor = '\0';
    return false;
}

// The dynamic types' value part of a list line: the type letter, the type's text, " linked".
template <class P>
bool WriteLetteredValue(P& p, char*& cursor, const char* end) {
    return WholeOrNothing(cursor, end, [&] {
        return PutText(cursor, end, std::string(1, p.TypeLetter())) && p.PrintText(cursor, end) &&
               (!p.IsLinked() || PutText(cursor, end, " linked"));
    });
}

template <class P>
void ReadLetteredValue(P& p, const char*& cursor) {
    p.SetRefresh(false);
    std::string body;
    bool linked = false;
    if (!SplitValuePart(cursor, p.TypeLetter(), body, linked)) return;
    p.SetLinked(linked);
    const char* text = body.c_str();
    p.ParseText(text);
}

void SetNames(parm& p, const char* label, const char* tag) {
    p.SetLabelText(label);
    if (tag == nullptr || tag == label) {
        p.UseLabelAsTag();
    } else {
        p.SetTagText(tag);
    }
}

}  // namespace

// ---- scale link ----

bool ParmLinkText::Write(char*& cursor, const char* end) const {
    if (tag.empty()) return true;
    return PutText(
        cursor, end,
        index != 0 ? Printf(" [%d:%s]", index, tag.c_str()) : Printf(" [%s]", tag.c_str()));
}

void ParmLinkText::Read(const char*& cursor, bool store) {
    if (store) {
        tag.clear();
        index = 0;
    }
    if (*cursor != '[') return;
    const char* close = std::strchr(cursor, ']');
    if (close == nullptr) return;
    if (store) {
        const char* p = cursor + 1;
        if (std::isdigit(static_cast<unsigned char>(*p))) {
            index = static_cast<std::int32_t>(std::strtol(p, nullptr, 10));
            while (p < close && *p != ':') ++p;
            if (p < close) ++p;
        }
        tag.assign(p, close);
    }
    cursor = close + 1;
    if (*cursor == ' ') ++cursor;
}

bool ParmLinkText::Save(char*& cursor, const char* end) const {
    char* start = cursor;
    if (tag.empty()) return Put(cursor, end, "", 1);
    if (PutZText(cursor, end, tag) && PutU32(cursor, end, static_cast<std::uint32_t>(index)))
        return true;
    cursor = start;
    return false;
}

bool ParmLinkText::Load(const char*& cursor, const char* end) {
    std::string text;
    if (!GetZText(cursor, end, text)) return false;
    tag = text;
    index = 0;
    if (tag.empty()) return true;
    std::uint32_t v = 0;
    if (!GetU32(cursor, end, v)) return false;
    index = static_cast<std::int32_t>(v);
    return true;
}

// ---- scale link ----

ParmLink::ParmLink(pi_list* list, parm* target) : list_(list), target_(target) {}

const char* ParmLink::TagAlias(const char*) const { return nullptr; }

parm* ParmLink::Target() {
    if (!pending_) return target_;
    pending_ = false;
    auto* list = dynamic_cast<parmlist*>(list_);
    target_ = list != nullptr ? list->find(text_.tag.c_str(), text_.index) : nullptr;
    if (target_ == nullptr) {
        if (list != nullptr) Debug("in %s, ", list->KindName());
        Debug("couldn't resolve from %p %s,%d\n", static_cast<void*>(list_), text_.tag.c_str(),
              text_.index);
    }
    return target_;
}

void ParmLink::SetTarget(parm* target) {
    pending_ = false;
    target_ = target;
    text_ = {};
}

ParmLinkText ParmLink::Current() {
    parm* target = Target();
    if (target == nullptr) return text_;  // an unresolved link keeps its text for the next save
    ParmLinkText now;
    const char* tag = target->Tag();
    now.tag = tag != nullptr ? tag : "";
    const std::int32_t handle = target->Handle();
    now.index = handle >= parm::kHandleBase ? handle - parm::kHandleBase : handle;
    return now;
}

bool ParmLink::WriteText(char*& cursor, const char* end) { return Current().Write(cursor, end); }

void ParmLink::ReadText(const char*& cursor, bool store) {
    text_.Read(cursor, store);
    if (store) {
        target_ = nullptr;
        pending_ = !text_.tag.empty();
    }
}

bool ParmLink::SaveBinary(char*& cursor, const char* end) {
    ParmLinkText now = Current();
    if (!now.tag.empty()) {
        if (const char* alias = TagAlias(now.tag.c_str())) now.tag = alias;
    }
    return now.Save(cursor, end);
}

bool ParmLink::LoadBinary(const char*& cursor, const char* end) {
    ParmLinkText read;
    if (!read.Load(cursor, end)) return false;
    text_ = read;
    target_ = nullptr;
    pending_ = !text_.tag.empty();
    return true;
}

// ---- units-index table ----

namespace {

struct IndexRow {
    int index;
    const char* text;
};

constexpr IndexRow kIndexRows[] = {
    {5, "um"},  {6, "nm"},    {34, "nm/V"}, {22, "V"},  {23, "mV"}, {24, "uV"},  {39, "V/LSB"},
    {15, "uA"}, {14, "nA"},   {13, "pA"},   {20, "mC"}, {42, "Hz"}, {50, "kHz"}, {49, "MHz"},
    {33, "us"}, {30, "\xBA"}, {31, "rad"},  {4, "LSB"}, {9, "nN"},  {65, "N/m"}, {0, "1"},
};

const std::vector<std::pair<int, Units>>& IndexTable() {
    static const std::vector<std::pair<int, Units>> table = [] {
        std::vector<std::pair<int, Units>> t;
        for (const IndexRow& row : kIndexRows) t.emplace_back(row.index, Units(row.text));
        return t;
    }();
    return table;
}

bool SameText(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Quotient by a magnitude that may be 0: the number 0 in the quotient's units then, never an
// infinity or NaN that would spread through every later reading.
Meas SafeQuotient(const Meas& in, const Meas& by) {
    if (by.Value() != 0.0) return in / by;
    Meas zero(1.0, in.GetUnits());
    zero /= Meas(1.0, by.GetUnits());
    zero.SetValue(0.0);
    return zero;
}

ParmValue::ScanUnitsSource& UnitsSource() {
    static ParmValue::ScanUnitsSource source;
    return source;
}

}  // namespace

const Units& UnitsOfIndex(int index) {
    const auto& table = IndexTable();
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        if (table[i].first == index) return table[i].second;
    }
    sys_abortf("Can't convert %d(%s), using scalar\n", index, UnitsName(index));
}

int ValueUnitsIndex(const Units& units) {
    const auto& table = IndexTable();
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        if (table[i].second.Compatible(units) && table[i].second.Equal(units))
            return table[i].first;
    }
    return 0;
}

// ---- ParmValue ----

void ParmValue::SetScanUnitsSource(ScanUnitsSource source) { UnitsSource() = std::move(source); }

void ParmValue::DefaultsAndNames(const Meas* hardScale, const char* label, const char* tag) {
    SetLimits(0.0f, 1.0e9f);
    SetSteps(0.1f, 0.0f, 0.1f);
    if (hardScale != nullptr) hard_ = std::make_unique<Meas>(*hardScale);
    SetNames(label, tag);
}

ParmValue::ParmValue(pi_list* list) : parm_float(list), link_(list, nullptr) {
    DefaultsAndNames(nullptr, nullptr, nullptr);
}

ParmValue::ParmValue(const char* label, const char* tag, pi_list* list)
    : parm_float(list), link_(list, nullptr) {
    DefaultsAndNames(nullptr, label, tag);
}

ParmValue::ParmValue(const Meas* hardScale, const char* label, const char* tag, pi_list* list)
    : parm_float(list), link_(list, nullptr) {
    DefaultsAndNames(hardScale, label, tag);
}

ParmValue::ParmValue(const Meas* hardScale, parm* linkTarget, const char* label, const char* tag,
                     pi_list* list)
    : parm_float(list), link_(list, linkTarget) {
    DefaultsAndNames(hardScale, label, tag);
}

ParmValue::~ParmValue() = default;

void ParmValue::SetNames(const char* label, const char* tag) {
    if (tag == nullptr) tag = label;
    std::string shown = label != nullptr ? label : "";
    bool replaced = false;
    if (label != nullptr) {
        if ((unbound_ == 0 && SameText(shown, "Z scale")) || SameText(shown, "Z magnify")) {
            shown = "Data scale";
            replaced = true;
        } else if (SameText(shown, "Z offset")) {
            shown = "Data center";
            replaced = true;
        }
    }
    const bool shareTag = tag == nullptr || (tag == label && !replaced);
    if (label != nullptr && unbound_ == 0 && shown.compare(0, 5, "Sens.") == 0)
        shown = shown.substr(std::min<std::size_t>(6, shown.size())) + " Sens.";
    SetLabelText(label != nullptr ? shown.c_str() : nullptr);
    if (shareTag) {
        UseLabelAsTag();
    } else {
        SetTagText(tag);
    }
}

void ParmValue::SetNumber(double number, const char* units) {
    value_ = Meas(number, Units(units != nullptr ? units : ""));
}

ParmValue* ParmValue::LinkedValue() { return dynamic_cast<ParmValue*>(link_.Target()); }

ParmValue* ParmValue::MirrorValue(const char* failText) {
    parm* target = LinkTarget();
    if (target == nullptr) sys_abort(failText);
    // A mirror of another type has no measured value to forward to; read this one.
    return dynamic_cast<ParmValue*>(target);
}

int ParmValue::DefaultScale() const {
    const ScanUnitsSource& source = UnitsSource();
    const int units = source ? source(*this) : -1;
    if (units < 0) return 2;
    return units == 0 ? 1 : 2;
}

int ParmValue::ScaleOfKind(int kind) {
    switch (kind) {
    case 1: return 1;
    case 2:
    case 3: return DefaultScale();
    case 4: return 0;
    default: return ScaleFor(UnitsOfIndex(kind));
    }
}

int ParmValue::ScaleFor(const Units& units) {
    for (int scale : {2, 1, 0}) {
        if (scale == 0 && !hard_) continue;
        Meas m;
        bool ok = false;
        TryConvHardMeasTo(m, value_, scale, ok);
        if (ok && m.GetUnits().Compatible(units)) return scale;
    }
    return 5;
}

void ParmValue::TryConvHardMeasTo(Meas& out, const Meas& in, int scale, bool& ok) {
    if (scale == 3) scale = DefaultScale();
    ok = true;
    switch (scale) {
    case 0:
        if (hard_) {
            out = SafeQuotient(in, *hard_);
            return;
        }
        break;
    case 1: out = in; return;
    case 2:
        if (ParmValue* target = LinkedValue()) {
            out = in * target->value_.Abs();
        } else {
            out = in;
        }
        return;
    default: break;
    }
    ok = false;
    out = Meas();
}

void ParmValue::ConvHardMeasTo(Meas& out, const Meas& in, int scale) {
    if (scale == 3) scale = DefaultScale();
    if (scale == 0 && !hard_)
        sys_abortf("ParmValue::ConvHardMeasTo(%s) - no hard scale", Tag() != nullptr ? Tag() : "");
    if (scale < 0 || scale > 2)
        sys_abortf("ParmValue::ConvHardMeasTo(%s) - bad type %d\n", Tag() != nullptr ? Tag() : "",
                   scale);
    bool ok = true;
    TryConvHardMeasTo(out, in, scale, ok);
    if (scale == 2 && LinkedValue() != nullptr && Tag() != nullptr &&
        std::strcmp(Tag(), "SECPMSetPotential") == 0) {
        const Units volts("V");
        if (out.ValueIn(volts) < min_) out = Meas(static_cast<double>(min_), volts);
    }
}

void ParmValue::ConvHardMeasFrom(Meas& out, const Meas& in, int scale) {
    if (scale == 3) scale = DefaultScale();
    const char* tag = Tag() != nullptr ? Tag() : "";
    switch (scale) {
    case 0:
        if (!hard_) sys_abortf("ParmValue::ConvHardMeasTo(%s) - no hard scale", tag);
        out = in * *hard_;
        return;
    case 1: out = in; return;
    case 2:
        if (ParmValue* target = LinkedValue()) {
            out = SafeQuotient(in, target->value_.Abs());
        } else {
            out = in;
        }
        return;
    default: sys_abortf("ParmValue::ConvHardMeasTo(%s) - bad type %d\n", tag, scale);
    }
}

bool ParmValue::Limit() {
    if (unbound_ != 0) return false;
    const float v = static_cast<float>(value_.Value());
    const float lo = MinValue();
    const float hi = MaxValue();
    float now = v;
    if (v < lo) {
        now = lo;
    } else if (v > hi) {
        now = hi;
    } else if (hi - lo > minStep_ || v == lo || v == hi) {
        return false;
    } else {
        now = v > (hi + lo) / 2 ? hi : lo;
    }
    value_.SetValue(static_cast<double>(now));
    changed_ = true;
    return true;
}

void ParmValue::ReadScaled(Meas& out, int scale) {
    Limit();
    ConvHardMeasTo(out, value_, scale);
}

void ParmValue::TryReadScaled(Meas& out, bool& ok, int scale) {
    Limit();
    TryConvHardMeasTo(out, value_, scale, ok);
}

void ParmValue::Get(Meas& out, int scale) {
    if (IsLinked()) {
        if (ParmValue* target = MirrorValue("ParmValue::Get - no link!\n");
            target != nullptr && target != this) {
            target->Get(out, scale);
            return;
        }
    }
    ReadScaled(out, scale);
}

Meas ParmValue::Get(const Units& units) {
    Meas m;
    Get(m, ScaleFor(units));
    return m.ConvertTo(units);
}

void ParmValue::GetIn(Meas& out, const Units& units) {
    Meas m;
    ReadScaled(m, ScaleFor(units));
    out = m.ConvertTo(units);
}

void ParmValue::GetAs(Meas& out, const Meas& in, int fromScale, int toScale) {
    Meas own;
    ConvHardMeasFrom(own, in, fromScale);
    ConvHardMeasTo(out, own, toScale);
}

void ParmValue::MinAs(Meas& out, int scale) {
    if (scale == 3) scale = DefaultScale();
    const Meas m(static_cast<double>(MinValue()), value_.GetUnits());
    if (scale == 1) {
        out = m;
    } else {
        GetAs(out, m, 1, scale);
    }
}

void ParmValue::MaxAs(Meas& out, int scale) {
    if (scale == 3) scale = DefaultScale();
    const Meas m(static_cast<double>(MaxValue()), value_.GetUnits());
    if (scale == 1) {
        out = m;
    } else {
        GetAs(out, m, 1, scale);
    }
}

void ParmValue::Set(const Meas& in, int scale) {
    if (IsLinked()) {
        if (ParmValue* target = MirrorValue("ParmValue::Set - no link!\n");
            target != nullptr && target != this) {
            target->Set(in, scale);
            return;
        }
    }
    SetScaled(in, scale);
}

void ParmValue::Set(const Meas& value) { Set(value, ScaleFor(value.GetUnits())); }

void ParmValue::SetMeas(const Meas& in) { SetScaled(in, ScaleFor(in.GetUnits())); }

void ParmValue::SetScaled(const Meas& in, int scale) {
    Meas m;
    if (scale == 5) {
        m = in;
    } else {
        ConvHardMeasFrom(m, in, scale);
    }
    if (anyUnits_ != 0) {
        value_ = m;
    } else {
        // A value still without units keeps none; otherwise the write comes in its units.
        value_ = value_.IsScalar() ? Meas(m.Value()) : m.ConvertTo(value_.GetUnits());
        Limit();
    }
    MarkChanged();
}

void ParmValue::SetAnyUnits(const Meas& in, int scale) {
    const std::uint8_t was = anyUnits_;
    anyUnits_ = 1;
    SetScaled(in, scale);
    anyUnits_ = was;
}

void ParmValue::ScaleLinked(double factor) {
    ParmValue* target = LinkedValue();
    if (target == nullptr) return;
    Meas m;
    target->ReadScaled(m, 1);
    m.SetValue(m.Value() * factor);
    target->SetMeas(m);
}

float ParmValue::get_value(int kind) {
    if (IsLinked()) {
        if (LinkTarget() == nullptr) sys_abort("ParmValue::get_value - no link!\n");
        if (auto* target = dynamic_cast<parm_float*>(LinkTarget());
            target != nullptr && target != this)
            return target->get_value(kind);
    }
    Meas m;
    if (kind >= 1 && kind <= 4) {
        ReadScaled(m, ScaleOfKind(kind));
        return static_cast<float>(m.Value());
    }
    const Units& units = UnitsOfIndex(kind);
    if (ScaleFor(units) == 5)
        sys_abortf("ParmValue::get_value(%s) - unknown units(%s)", Tag() != nullptr ? Tag() : "",
                   UnitsName(kind));
    GetIn(m, units);
    return static_cast<float>(m.Value());
}

void ParmValue::set_value(float value, int kind, int clamp) {
    if (IsLinked()) {
        if (LinkTarget() == nullptr) sys_abort("ParmValue::set_value - no link!\n");
        if (auto* target = dynamic_cast<parm_float*>(LinkTarget());
            target != nullptr && target != this) {
            target->set_value(value, kind, clamp);
            return;
        }
    }
    SetRefresh(false);
    const int scale = ScaleOfKind(kind);
    if (scale == 5 && anyUnits_ == 0)
        sys_abortf("ParmValue::set_value(%s) - unknown units(%s)", Tag() != nullptr ? Tag() : "",
                   UnitsName(kind));
    if (kind >= 1 && kind <= 4) {
        Meas now;
        ReadScaled(now, scale);
        SetScaled(Meas(static_cast<double>(value), now.GetUnits()), scale);
    } else {
        SetScaled(Meas(static_cast<double>(value), UnitsOfIndex(kind)), scale);
    }
}

int ParmValue::get_units(int kind) {
    const int scale = ScaleOfKind(kind);
    if (scale == 5) return 0;
    Meas m;
    ReadScaled(m, scale);
    const int index = ValueUnitsIndex(m.GetUnits());
    if (index != 0) return index;
    if (kind == 2 || kind == 3) return kind;
    sys_abort("ParmValue::get_units: no units!");
}

void ParmValue::UnitsText(char* buffer, int kind) {
    Meas m;
    ReadScaled(m, ScaleOfKind(kind));
    m.sprintf(buffer, kParmTextSize, "%U");
}

void ParmValue::UnitsTextIf(char* buffer, int kind, bool& ok) {
    Meas m;
    TryReadScaled(m, ok, ScaleOfKind(kind));
    if (ok) m.sprintf(buffer, kParmTextSize, "%U");
}

// ---- list text and binary state ----

bool ParmValue::WriteValue(char*& cursor, const char* end) {
    return WriteLetteredValue(*this, cursor, end);
}

bool ParmValue::PrintText(char*& cursor, const char* end) {
    if (!link_.WriteText(cursor, end)) return false;
    if (hard_ &&
        !PutText(cursor, end,
                 " (" + NumberText(hard_->Value()) + " " + hard_->GetUnits().Print() + ")"))
        return false;
    return PutText(cursor, end, " " + NumberText(value_.Value()) + " " + value_.GetUnits().Print());
}

void ParmValue::ReadValue(const char*& cursor) { ReadLetteredValue(*this, cursor); }

void ParmValue::ParseText(const char*& cursor) {
    link_.ReadText(cursor, unbound_ != 0);
    if (*cursor == '(') {
        const char* close = std::strchr(cursor, ')');
        if (close != nullptr) {
            const std::string inside = Trimmed(std::string(cursor + 1, close));
            if (!inside.empty() && unbound_ != 0) hard_ = std::make_unique<Meas>(inside.c_str());
            cursor = close + 1;
            if (*cursor == ' ') ++cursor;
        }
    }
    const std::string rest = Trimmed(cursor);
    Meas read(rest.c_str());
    cursor += std::strlen(cursor);
    if (read.GetUnits().Compatible(value_.GetUnits()) && !read.IsScalar() && !value_.IsScalar()) {
        value_ = read.ConvertTo(value_.GetUnits());
    } else if (read.IsScalar() && value_.IsScalar()) {
        value_ = read;
    } else if (anyUnits_ != 0 || unbound_ != 0) {
        value_ = read;
    }
    MarkSet(true);
}

bool ParmValue::SaveBinary(char*& cursor, const char* end) {
    if (!link_.SaveBinary(cursor, end)) return false;
    if (hard_ && hard_->Value() != 0) {
        if (!PutDouble(cursor, end, hard_->Value()) ||
            !PutZText(cursor, end, hard_->GetUnits().Print()))
            return false;
    } else if (!PutDouble(cursor, end, 0.0)) {
        return false;
    }
    return PutDouble(cursor, end, value_.Value()) &&
           PutZText(cursor, end, value_.GetUnits().Print());
}

bool ParmValue::LoadBinary(const char*& cursor, const char* end) {
    hard_.reset();
    if (!link_.LoadBinary(cursor, end)) return false;
    double hard = 0;
    if (!GetDouble(cursor, end, hard)) return false;
    if (hard != 0) {
        std::string units;
        if (!GetZText(cursor, end, units)) return false;
        hard_ = std::make_unique<Meas>(hard, Units(units));
    }
    double number = 0;
    std::string units;
    if (!GetDouble(cursor, end, number) || !GetZText(cursor, end, units)) return false;
    value_ = Meas(number, Units(units));
    return true;
}

bool ParmValue::SaveState(char*& cursor, const char* end) {
    return WholeOrNothing(cursor, end, [&] {
        return PutU32(cursor, end, static_cast<unsigned char>(TypeLetter())) &&
               SaveBinary(cursor, end) && SaveBase(cursor, end);
    });
}

bool ParmValue::RestoreState(const char*& cursor, const char* end) {
    // Read into the fields, putting them back when the record is cut, so a cut record changes
    // nothing.
    const Meas value = value_;
    std::unique_ptr<Meas> hard = hard_ ? std::make_unique<Meas>(*hard_) : nullptr;
    const ParmLink link = link_;
    const char* p = cursor;
    std::uint32_t letter = 0;
    if (GetU32(p, end, letter) && LoadBinary(p, end) && RestoreBase(p, end)) {
        cursor = p;
        return true;
    }
    value_ = value;
    hard_ = std::move(hard);
    link_ = link;
    return false;
}

// ---- display and editing ----

bool ParmValue::Normalizes(int scale) {
    if (scale == 1) return false;
    ParmValue* target = LinkedValue();
    return target != nullptr && !target->value_.IsScalar();
}

void ParmValue::FormatMeas(const Meas& quantity, int scale, char* valueText, char* unitsText,
                           char* labelText) {
    const Meas m = Normalizes(scale) ? quantity.AutoScale() : quantity;
    if (valueText != nullptr) m.sprintf(valueText, kParmTextSize, "%V");
    if (unitsText != nullptr) m.sprintf(unitsText, kParmTextSize, "%U");
    if (labelText != nullptr) CopyLabel(labelText);
}

void ParmValue::Format(char* valueText, int kind, char* unitsText, char* labelText) {
    const int scale = ScaleOfKind(kind);
    Meas m;
    ReadScaled(m, scale);
    FormatMeas(m, scale, valueText, unitsText, labelText);
}

void ParmValue::FormatTemp(char* valueText, int kind, char* unitsText, char* labelText) {
    const int scale = ScaleOfKind(kind);
    Meas m;
    ConvHardMeasTo(m, Meas(static_cast<double>(temp_), value_.GetUnits()), scale);
    FormatMeas(m, scale, valueText, unitsText, labelText);
}

float ParmValue::FormatFixed(char* valueText, char* unitsText, int kind) {
    Meas m;
    ReadScaled(m, ScaleOfKind(kind));
    m = m.AutoScale();
    if (valueText != nullptr) m.sprintf(valueText, kParmTextSize, "%0.2v");
    if (unitsText != nullptr) m.sprintf(unitsText, kParmTextSize, "%U");
    return static_cast<float>(m.Value());
}

void ParmValue::DumpLine(char* buffer) {
    Meas m;
    ReadScaled(m, 2);
    char label[kParmTextSize];
    CopyLabel(label);
    m.AutoScale().sprintf(buffer, kParmTextSize, "%-19s%V %U         ", label);
}

void ParmValue::TempStep(std::int32_t steps) {
    if (!temporary_) parm_float::value_ = static_cast<float>(value_.Value());
    parm_float::TempStep(steps);
}

void ParmValue::CommitTemp() { SetScaled(Meas(static_cast<double>(temp_), value_.GetUnits()), 1); }

void ParmValueC::CommitTemp() { value_.SetValue(static_cast<double>(temp_)); }

Meas ParmValue::ParseEditedMeas(const char* text, const Units& defaultUnits) {
    const char* p = text;
    while (*p != '\0' && *p != ' ' && !std::isalpha(static_cast<unsigned char>(*p))) ++p;
    std::string whole(text, p);
    whole += ' ';
    while (*p == ' ' || *p == '\t') ++p;
    const std::string rest = Trimmed(p);
    if (rest.empty()) {
        whole += defaultUnits.Print();
    } else {
        const Units read(rest);
        const UnitElt* factor = read.Numerator().Count() == 1 && read.Denominator().IsEmpty()
                                    ? read.Numerator().First()
                                    : nullptr;
        const bool prefixOnly =
            rest.size() == 1 && factor != nullptr &&
            (factor->IsFreeText() || factor->Unit() == kUnitVolt || factor->Unit() == kUnitDegree);
        std::string units = read.Print();
        if (prefixOnly) {
            Units marked(defaultUnits);
            marked.SetAutoPrefix();
            units = marked.Print();
            const std::size_t at = units.find('?');
            if (at != std::string::npos) units[at] = rest[0];
        }
        whole += units;
    }
    return Meas(whole.c_str());
}

void ParmValue::Accept(const char* text) {
    if (text == nullptr) {
        if (temporary_) CommitTemp();
    } else {
        while (*text == ' ' || *text == '\t') ++text;
        const char c = *text;
        const bool sign = c == '+' || c == '-' || c == '.';
        const bool lone = sign && (text[1] == '\0' || text[1] == ' ' || text[1] == '\t');
        if ((std::isdigit(static_cast<unsigned char>(c)) || sign) && !lone) {
            const int s = DefaultScale();
            Meas m;
            ReadScaled(m, s);
            if (Normalizes(s)) m = m.AutoScale();
            const Meas typed = ParseEditedMeas(text, m.GetUnits());
            const int t = ScaleFor(typed.GetUnits());
            if (anyUnits_ != 0 || t != 5) SetScaled(typed, t);
        }
    }
    temporary_ = false;
    MarkChanged();
}

// ---- ParmValueC ----

ParmValueC::ParmValueC(const char* label, const char* tag, pi_list* list)
    : ParmValueC(nullptr, label, tag, list) {}

ParmValueC::ParmValueC(parm* target, const char* label, const char* tag, pi_list* list)
    : ParmValue(label, tag, list), second_(std::make_unique<ParmLink>(list, target)) {
    value_ = Meas(1.0);
    anyUnits_ = 0;
}

ParmValue* ParmValueC::SecondValue() { return dynamic_cast<ParmValue*>(second_->Target()); }

int ParmValueC::ScaleOfKind(int kind) { return kind == 1 ? 4 : ParmValue::ScaleOfKind(kind); }

bool ParmValueC::SecondFactor(int scale, Meas& factor) {
    ParmValue* target = scale != 4 ? SecondValue() : nullptr;
    if (target == nullptr || target == this) return false;
    target->Get(factor, scale);
    return true;
}

void ParmValueC::ConvHardMeasTo(Meas& out, const Meas& in, int scale) {
    Meas q;
    if (!SecondFactor(scale, q)) {
        out = in;
        return;
    }
    out = in * q;
}

void ParmValueC::ConvHardMeasFrom(Meas& out, const Meas& in, int scale) {
    Meas q;
    if (!SecondFactor(scale, q)) {
        out = in;
        return;
    }
    out = SafeQuotient(in, q);
}

bool ParmValueC::PrintText(char*& cursor, const char* end) {
    return second_->WriteText(cursor, end) && ParmValue::PrintText(cursor, end);
}

void ParmValueC::ParseText(const char*& cursor) {
    second_->ReadText(cursor, unbound_ != 0);
    ParmValue::ParseText(cursor);
}

bool ParmValueC::SaveBinary(char*& cursor, const char* end) {
    return second_->SaveBinary(cursor, end) && ParmValue::SaveBinary(cursor, end);
}

bool ParmValueC::LoadBinary(const char*& cursor, const char* end) {
    return second_->LoadBinary(cursor, end) && ParmValue::LoadBinary(cursor, end);
}

// ---- ParmSelect ----

ParmSelect::ParmSelect(const char* label, const char* tag, pi_list* list) : parm_select(list) {
    SetNames(*this, label, tag);
}

bool ParmSelect::WriteValue(char*& cursor, const char* end) {
    return WriteLetteredValue(*this, cursor, end);
}

bool ParmSelect::PrintText(char*& cursor, const char* end) {
    return PutText(cursor, end, std::string(" [") + NameText() + "] \"" + DisplayText() + "\"");
}

void ParmSelect::ReadValue(const char*& cursor) { ReadLetteredValue(*this, cursor); }

void ParmSelect::ParseText(const char*& cursor) {
    name_.clear();
    display_.clear();
    if (*cursor != '[') return;
    const char* close = std::strchr(cursor, ']');
    if (close == nullptr) return;
    name_.assign(cursor + 1, close);
    cursor = close + 1;
    if (*cursor == ' ') ++cursor;
    const char* closeQuote = *cursor == '"' ? std::strchr(cursor + 1, '"') : nullptr;
    if (closeQuote == nullptr) {
        // A name without a quoted display text is not kept.
        name_.clear();
        display_.clear();
        return;
    }
    display_.assign(cursor + 1, closeQuote);
    cursor = closeQuote + 1;
    if (*cursor == ' ') ++cursor;
    MarkSet(true);
}

bool ParmSelect::SaveBinary(char*& cursor, const char* end) {
    return PutZText(cursor, end, NameText()) && PutZText(cursor, end, DisplayText());
}

bool ParmSelect::LoadBinary(const char*& cursor, const char* end) {
    return GetZText(cursor, end, name_) && GetZText(cursor, end, display_);
}

bool ParmSelect::SaveState(char*& cursor, const char* end) {
    return WholeOrNothing(cursor, end, [&] {
        return PutU32(cursor, end, static_cast<unsigned char>(TypeLetter())) &&
               SaveBinary(cursor, end) && SaveBase(cursor, end);
    });
}

bool ParmSelect::RestoreState(const char*& cursor, const char* end) {
    const std::string name = name_;
    const std::string display = display_;
    const char* p = cursor;
    std::uint32_t letter = 0;
    name_.clear();
    display_.clear();
    if (GetU32(p, end, letter) && LoadBinary(p, end) && RestoreBase(p, end)) {
        cursor = p;
        return true;
    }
    name_ = name;
    display_ = display;
    return false;
}

std::int32_t ParmSelect::get_value() {
    if (!name_.empty()) {
        if (auto* list = dynamic_cast<parmlist*>(OwningList()))
            return list->DynamicTag(name_.c_str()) & 0xfff;
    }
    return index_;
}

void ParmSelect::set_value(std::int32_t index) {
    SetRefresh(false);
    index_ = index;
    MarkChanged();
}

void ParmSelect::ItemText(char* buffer, std::int32_t) { SelectedText(buffer); }

void ParmSelect::SelectedText(char* buffer) {
    const std::size_t n = std::min<std::size_t>(display_.size(), kParmTextSize - 1);
    std::memcpy(buffer, display_.data(), n);
    buffer[n] = '\0';
}

void ParmSelect::SetTemporary(bool on) {
    tempIndex_ = index_;
    temporary_ = on;
}

void ParmSelect::TempStep(std::int32_t) {
    if (!temporary_) {
        temporary_ = true;
        tempIndex_ = index_;
    }
}

void ParmSelect::DumpLine(char* buffer) {
    char label[kParmTextSize];
    CopyLabel(label);
    const std::string line = Printf("%-17s%10s        ", label, display_.c_str());
    const std::size_t n = std::min<std::size_t>(line.size(), kParmTextSize - 1);
    std::memcpy(buffer, line.data(), n);
    buffer[n] = '\0';
}

parm* ParmSelect::AssociatedParm(std::int32_t, std::int32_t) { return nullptr; }

parm* ParmSelect::GetLink() {
    if (LinkTarget() == nullptr) sys_abort("ParmSelect::GetLink - no link!\n");
    return LinkTarget();
}
