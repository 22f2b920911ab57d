#include "PC/params/numscan.h"

#include <langinfo.h>

#include <charconv>
#include <cstring>
#include <system_error>

namespace numscan {

namespace {

// The blanks of the C locale; a byte above 127 may be a blank (or a digit) in another locale.
bool Blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool High(char c) { return static_cast<unsigned char>(c) >= 0x80; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (Digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Past leading blanks; false when what follows might still be a blank.
bool SkipBlanks(const char* text, int& i) {
    while (Blank(text[i])) ++i;
    return !High(text[i]);
}

// The word after a number that ends at `end`: "linked" or anything else.
Outcome Finish(const char* text, int end, bool& linked, int& used) {
    int i = end;
    if (!SkipBlanks(text, i)) return Outcome::AskScanf;
    int j = i;
    while (text[j] != '\0' && !Blank(text[j]) && !High(text[j])) ++j;
    const bool isLinked = j - i == 6 && std::memcmp(text + i, "linked", 6) == 0;
    // A high byte right after "linked" may end the word or belong to it.
    if (isLinked && High(text[j])) return Outcome::AskScanf;
    linked = isLinked;
    used = isLinked ? j : end;
    return Outcome::Read;
}

// The decimal point scanf reads with: only "." is read here.
bool PointIsDot() {
    const char* point = nl_langinfo(RADIXCHAR);
    return point != nullptr && point[0] == '.' && point[1] == '\0';
}

}  // namespace

Outcome LinkedInt(const char* text, int& value, bool& linked, int& used) {
    int i = 0;
    if (!SkipBlanks(text, i)) return Outcome::AskScanf;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    const int first = i;
    int v = 0;
    for (; Digit(text[i]); ++i) {
        // Ten digits and more may leave the range of int: scanf's own rule then.
        if (i - first == 9) return Outcome::AskScanf;
        v = v * 10 + (text[i] - '0');
    }
    if (i == first) return Outcome::NoNumber;
    const Outcome outcome = Finish(text, i, linked, used);
    if (outcome == Outcome::Read) value = negative ? -v : v;
    return outcome;
}

Outcome LinkedHex(const char* text, unsigned& value, bool& linked, int& used) {
    // The literal "0x" and then plain digits; blanks, signs and a second prefix go to scanf.
    if (text[0] != '0' || text[1] != 'x' || HexValue(text[2]) < 0) return Outcome::AskScanf;
    if (text[2] == '0' && (text[3] == 'x' || text[3] == 'X')) return Outcome::AskScanf;
    int i = 2;
    unsigned v = 0;
    for (; HexValue(text[i]) >= 0; ++i) {
        if (i - 2 == 8) return Outcome::AskScanf;
        v = v * 16 + static_cast<unsigned>(HexValue(text[i]));
    }
    const Outcome outcome = Finish(text, i, linked, used);
    if (outcome == Outcome::Read) value = v;
    return outcome;
}

Outcome LinkedFloat(const char* text, float& value, bool& linked, int& used) {
    if (!PointIsDot()) return Outcome::AskScanf;
    int i = 0;
    if (!SkipBlanks(text, i)) return Outcome::AskScanf;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    const int first = i;
    int digits = 0;
    for (; Digit(text[i]); ++i) ++digits;
    if (text[i] == '.')
        for (++i; Digit(text[i]); ++i) ++digits;
    // No digit (inf, nan, a lone point), an exponent or a hexadecimal form: scanf's.
    if (digits == 0) return Outcome::AskScanf;
    if (std::strchr("eExXpP", text[i]) != nullptr && text[i] != '\0') return Outcome::AskScanf;
    float v = 0;
    const auto [end, error] = std::from_chars(text + first, text + i, v, std::chars_format::fixed);
    // Out of float's range: scanf's infinity or denormal.
    if (error != std::errc() || end != text + i) return Outcome::AskScanf;
    const Outcome outcome = Finish(text, i, linked, used);
    if (outcome == Outcome::Read) value = negative ? -v : v;
    return outcome;
}

}  // namespace numscan
