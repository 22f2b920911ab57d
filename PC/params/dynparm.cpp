#include "PC/params/dynparm.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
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
    v = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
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
    const void* zero = cursor < end ? std::memchr(cursor, 0, static_cast<std::size_t>(end - cursor)) : nullptr;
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
    return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

std::string Trimmed(const std::string& text) {
    std::size_t a = 0;
    std::size_t b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
    return text.substr(a, b - a);
}

// A number with seven significant digits in a field of at least seven characters.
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
    return PutText(cursor, end, index != 0 ? Printf(" [%d:%s]", index, tag.c_str()) : Printf(" [%s]", tag.c_str()));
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
    if (PutZText(cursor, end, tag) && PutU32(cursor, end, static_cast<std::uint32_t>(index))) return true;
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

// ---- ParmValue ----

ParmValue::ParmValue(const char* label, const char* tag, pi_list* list) : parm_float(list) {
    SetLimits(0.0f, 1.0e9f);
    SetSteps(0.1f, 0.0f, 0.1f);
    SetNames(*this, label, tag);
}

void ParmValue::SetNumber(double number, const char* units) {
    number_ = number;
    units_ = units != nullptr ? units : "";
}

bool ParmValue::WriteValue(char*& cursor, const char* end) {
    char* start = cursor;
    if (PutText(cursor, end, std::string(1, TypeLetter())) && PrintText(cursor, end) && (!IsLinked() || PutText(cursor, end, " linked")))
        return true;
    cursor = start;
    if (cursor < end) *cursor = '\0';
    return false;
}

bool ParmValue::PrintText(char*& cursor, const char* end) {
    if (!link_.Write(cursor, end)) return false;
    if (hardNumber_ != 0 && !PutText(cursor, end, " (" + NumberText(hardNumber_) + " " + hardUnits_ + ")"))
        return false;
    return PutText(cursor, end, " " + NumberText(number_) + " " + units_);
}

void ParmValue::ReadValue(const char*& cursor) {
    SetRefresh(false);
    std::string body;
    bool linked = false;
    if (!SplitValuePart(cursor, TypeLetter(), body, linked)) return;
    SetLinked(linked);
    const char* p = body.c_str();
    ParseText(p);
}

void ParmValue::ParseText(const char*& cursor) {
    link_.Read(cursor, unbound_ != 0);
    if (*cursor == '(') {
        const char* close = std::strchr(cursor, ')');
        if (close != nullptr) {
            const std::string inside = Trimmed(std::string(cursor + 1, close));
            if (!inside.empty() && unbound_ != 0) {
                char* after = nullptr;
                const double n = std::strtod(inside.c_str(), &after);
                hardNumber_ = n;
                hardUnits_ = Trimmed(after);
            }
            cursor = close + 1;
            if (*cursor == ' ') ++cursor;
        }
    }
    char* after = nullptr;
    const double n = std::strtod(cursor, &after);
    if (after != cursor) {
        number_ = n;
        units_ = Trimmed(after);
        cursor += std::strlen(cursor);
    }
    MarkSet(true);
}

bool ParmValue::SaveBinary(char*& cursor, const char* end) {
    if (!link_.Save(cursor, end)) return false;
    if (hardNumber_ != 0) {
        if (!PutDouble(cursor, end, hardNumber_) || !PutZText(cursor, end, hardUnits_)) return false;
    } else if (!PutDouble(cursor, end, 0.0)) {
        return false;
    }
    return PutDouble(cursor, end, number_) && PutZText(cursor, end, units_);
}

bool ParmValue::LoadBinary(const char*& cursor, const char* end) {
    hardNumber_ = 0;
    hardUnits_.clear();
    if (!link_.Load(cursor, end)) return false;
    double hard = 0;
    if (!GetDouble(cursor, end, hard)) return false;
    if (hard != 0) {
        if (!GetZText(cursor, end, hardUnits_)) return false;
        hardNumber_ = hard;
    }
    return GetDouble(cursor, end, number_) && GetZText(cursor, end, units_);
}

bool ParmValue::SaveState(char*& cursor, const char* end) {
    char* start = cursor;
    if (PutU32(cursor, end, static_cast<unsigned char>(TypeLetter())) && SaveBinary(cursor, end) &&
        SaveBase(cursor, end))
        return true;
    cursor = start;
    if (cursor < end) *cursor = '\0';
    return false;
}

bool ParmValue::RestoreState(const char*& cursor, const char* end) {
    // Read into a copy of the value fields so that a cut record changes nothing.
    const double number = number_;
    const std::string units = units_;
    const double hard = hardNumber_;
    const std::string hardUnits = hardUnits_;
    const ParmLinkText link = link_;
    const char* p = cursor;
    std::uint32_t letter = 0;
    if (GetU32(p, end, letter) && LoadBinary(p, end) && RestoreBase(p, end)) {
        cursor = p;
        return true;
    }
    number_ = number;
    units_ = units;
    hardNumber_ = hard;
    hardUnits_ = hardUnits;
    link_ = link;
    return false;
}

// ---- ParmValueC ----

ParmValueC::ParmValueC(const char* label, const char* tag, pi_list* list) : ParmValue(label, tag, list) {
    number_ = 1.0;
}

bool ParmValueC::PrintText(char*& cursor, const char* end) {
    return second_.Write(cursor, end) && ParmValue::PrintText(cursor, end);
}

void ParmValueC::ParseText(const char*& cursor) {
    second_.Read(cursor, unbound_ != 0);
    ParmValue::ParseText(cursor);
}

bool ParmValueC::SaveBinary(char*& cursor, const char* end) {
    return second_.Save(cursor, end) && ParmValue::SaveBinary(cursor, end);
}

bool ParmValueC::LoadBinary(const char*& cursor, const char* end) {
    return second_.Load(cursor, end) && ParmValue::LoadBinary(cursor, end);
}

// ---- ParmSelect ----

ParmSelect::ParmSelect(const char* label, const char* tag, pi_list* list) : parm_select(list) {
    SetNames(*this, label, tag);
}

bool ParmSelect::WriteValue(char*& cursor, const char* end) {
    char* start = cursor;
    if (PutText(cursor, end, std::string(1, TypeLetter())) && PrintText(cursor, end) && (!IsLinked() || PutText(cursor, end, " linked")))
        return true;
    cursor = start;
    if (cursor < end) *cursor = '\0';
    return false;
}

bool ParmSelect::PrintText(char*& cursor, const char* end) {
    return PutText(cursor, end, " [" + name_ + "] \"" + display_ + "\"");
}

void ParmSelect::ReadValue(const char*& cursor) {
    SetRefresh(false);
    std::string body;
    bool linked = false;
    if (!SplitValuePart(cursor, TypeLetter(), body, linked)) return;
    SetLinked(linked);
    const char* p = body.c_str();
    ParseText(p);
}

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
    return PutZText(cursor, end, name_) && PutZText(cursor, end, display_);
}

bool ParmSelect::LoadBinary(const char*& cursor, const char* end) {
    return GetZText(cursor, end, name_) && GetZText(cursor, end, display_);
}

bool ParmSelect::SaveState(char*& cursor, const char* end) {
    char* start = cursor;
    if (PutU32(cursor, end, static_cast<unsigned char>(TypeLetter())) && SaveBinary(cursor, end) &&
        SaveBase(cursor, end))
        return true;
    cursor = start;
    if (cursor < end) *cursor = '\0';
    return false;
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
