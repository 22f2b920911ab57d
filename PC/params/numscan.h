// The quick reader of the numeric values in list texts: "<number>" or "<number> linked", read as
// the scanf conversions "%d", "0x%x" and "%f" read them (leading blanks, sign, digits, the word
// after the number), without scanf. The common plain forms are read here; anything whose reading
// could depend on more (the locale, overflow, exponents, hexadecimal reals, inf and nan, bytes
// above 127) is left to scanf, so that both readers always agree.
#pragma once

namespace numscan {

enum class Outcome {
    Read,      // value, linked and used are set
    NoNumber,  // scanf finds no number there either: nothing is set
    AskScanf,  // not decided here: nothing is set
};

// `text` is terminated. `used` counts the characters read: the number, or up to the end of
// "linked" when that word follows it.
Outcome LinkedInt(const char* text, int& value, bool& linked, int& used);       // "%d"
Outcome LinkedHex(const char* text, unsigned& value, bool& linked, int& used);  // "0x%x"
Outcome LinkedFloat(const char* text, float& value, bool& linked, int& used);   // "%f"

}  // namespace numscan
