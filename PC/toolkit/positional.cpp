#include "PC/toolkit/positional.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "System/debug.h"

namespace {

// One piece of the format: plain text, or a conversion with the arguments it takes.
struct Piece {
    std::string text;   // plain text, or the conversion rewritten for snprintf (no number)
    char letter = 0;    // 0: plain text
    int size = 0;       // -2 hh, -1 h, 0 none, 1 l or ll
    int arg = -1;       // the value's argument, 0-based; -1 none
    int widthArg = -1;  // the '*' width's argument; -1 none
};

struct Refusal {
    const char* reason = nullptr;
    int arg = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads digits, saturating above `limit` so that a long run cannot overflow.
int ReadNumber(const char*& p, int limit) {
    int n = 0;
    while (IsDigit(*p)) {
        if (n <= limit) n = n * 10 + (*p - '0');
        ++p;
    }
    return n;
}

// The kind of argument a conversion letter takes; -1 none.
int KindFor(char letter, int size) {
    switch (letter) {
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G': return pakDouble;
    case 'c':
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X': return size > 0 ? pakLong : pakInt;
    case 's': return pakText;
    case 'p': return pakPointer;
    default: return -1;
    }
}

// Splits the format into pieces; false with the reason when it is refused.
bool Parse(const char* format, std::vector<Piece>& pieces, Refusal& refusal) {
    if (std::strlen(format) > kPositionalMaxFormat) {
        refusal.reason = "format too long";
        return false;
    }
    int sequential = 0;  // the next argument of an unnumbered conversion
    int items = 0;
    std::string text;
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            text += *p++;
            continue;
        }
        // "%N%..." numbers the conversion that starts at the second percent sign.
        const char* start = p;
        const char* q = p + 1;
        const int n = ReadNumber(q, kPositionalMaxArgs);
        int numbered = -1;
        if (q != p + 1 && *q == '%' && n >= 1 && n <= kPositionalMaxArgs) {
            numbered = n - 1;
            start = q;
        }
        Piece piece;
        piece.text = "%";
        const char* s = start + 1;
        while (*s == '-' || *s == '+' || *s == '#' || *s == ' ' || *s == '0') piece.text += *s++;
        bool starWidth = false;
        if (*s == '*') {
            starWidth = true;
            piece.text += *s++;
        } else {
            const char* digits = s;
            if (ReadNumber(s, kPositionalMaxWidth) > kPositionalMaxWidth) {
                refusal.reason = "width too large";
                return false;
            }
            piece.text.append(digits, s);
        }
        if (*s == '.') {
            piece.text += *s++;
            const char* digits = s;
            if (ReadNumber(s, kPositionalMaxWidth) > kPositionalMaxWidth) {
                refusal.reason = "precision too large";
                return false;
            }
            piece.text.append(digits, s);
        }
        if (*s == 'h') {
            piece.size = -1;
            if (*++s == 'h') {
                piece.size = -2;
                ++s;
            }
        } else if (*s == 'l') {
            piece.size = 1;
            if (*++s == 'l') ++s;
        } else if (*s == 'L' || *s == 'F' || *s == 'N') {
            ++s;
        }
        const char letter = *s;
        if (letter == 'n') {
            refusal.reason = "%n is not allowed";
            return false;
        }
        const int kind = KindFor(letter, piece.size);
        if (kind < 0) {
            // '%' prints itself; anything else is printed as written. Neither takes an argument.
            if (letter == '%') {
                text += '%';
            } else {
                text.append(start, letter == '\0' ? s : s + 1);
            }
            p = letter == '\0' ? s : s + 1;
            continue;
        }
        piece.letter = letter;
        piece.text += letter;
        if (numbered >= 0) {
            piece.arg = numbered;
            if (starWidth) {
                piece.widthArg = numbered - 1;
                if (piece.widthArg < 0) {
                    refusal.reason = "'*' width of argument 1 has no argument before it";
                    return false;
                }
            }
        } else {
            if (starWidth) piece.widthArg = sequential++;
            piece.arg = sequential++;
        }
        items += starWidth ? 2 : 1;
        if (items > kPositionalMaxItems) {
            refusal.reason = "too many conversions";
            return false;
        }
        if (!text.empty()) pieces.push_back(Piece{std::move(text), 0, 0, -1, -1});
        text.clear();
        pieces.push_back(std::move(piece));
        p = s + 1;
    }
    if (!text.empty()) pieces.push_back(Piece{std::move(text), 0, 0, -1, -1});
    return true;
}

struct Arg {
    PositionalArgKind kind = pakInt;
    int i = 0;
    long l = 0;
    double d = 0;
    const void* p = nullptr;
};

bool Accepts(int wanted, PositionalArgKind passed) {
    if (wanted == pakPointer) return passed == pakPointer || passed == pakText;
    return wanted == passed;
}

// Checks every argument the pieces take against the kinds passed.
bool Check(const std::vector<Piece>& pieces, int argCount, const PositionalArgKind* kinds,
           Refusal& refusal) {
    for (const Piece& piece : pieces) {
        if (piece.letter == 0) continue;
        const int wanted[2] = {piece.widthArg >= 0 ? int{pakInt} : -1,
                               KindFor(piece.letter, piece.size)};
        const int args[2] = {piece.widthArg, piece.arg};
        for (int k = 0; k < 2; ++k) {
            if (wanted[k] < 0) continue;
            if (args[k] >= argCount) {
                refusal.reason = "argument number beyond those passed";
                refusal.arg = args[k] + 1;
                return false;
            }
            if (!Accepts(wanted[k], kinds[args[k]])) {
                refusal.reason = "argument of another kind";
                refusal.arg = args[k] + 1;
                return false;
            }
        }
    }
    return true;
}

// The kinds the format asks for; every argument up to the highest it takes must be asked for,
// each always as the same kind.
bool KindsFromFormat(const std::vector<Piece>& pieces, int argCount,
                     std::vector<PositionalArgKind>& kinds, Refusal& refusal) {
    std::vector<int> wanted;
    for (const Piece& piece : pieces) {
        if (piece.letter == 0) continue;
        const int kinds2[2] = {piece.widthArg >= 0 ? int{pakInt} : -1,
                               KindFor(piece.letter, piece.size)};
        const int args[2] = {piece.widthArg, piece.arg};
        for (int k = 0; k < 2; ++k) {
            if (kinds2[k] < 0) continue;
            if (args[k] >= argCount) {
                refusal.reason = "argument number beyond those passed";
                refusal.arg = args[k] + 1;
                return false;
            }
            if (static_cast<int>(wanted.size()) <= args[k])
                wanted.resize(static_cast<std::size_t>(args[k]) + 1, -1);
            int& w = wanted[static_cast<std::size_t>(args[k])];
            // "%s" and "%p" of one argument both fetch a pointer.
            const int as = kinds2[k] == pakText ? int{pakPointer} : kinds2[k];
            const int had = w == pakText ? int{pakPointer} : w;
            if (w >= 0 && had != as) {
                refusal.reason = "argument used as two kinds";
                refusal.arg = args[k] + 1;
                return false;
            }
            if (w < 0 || kinds2[k] == pakText) w = kinds2[k];
        }
    }
    kinds.clear();
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (wanted[i] < 0) {
            refusal.reason = "argument skipped by the format (its kind is unknown)";
            refusal.arg = static_cast<int>(i) + 1;
            return false;
        }
        kinds.push_back(static_cast<PositionalArgKind>(wanted[i]));
    }
    return true;
}

void Fetch(std::vector<Arg>& out, const PositionalArgKind* kinds, int count, va_list args) {
    out.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Arg& a = out[static_cast<std::size_t>(i)];
        a.kind = kinds[i];
        switch (kinds[i]) {
        case pakInt: a.i = va_arg(args, int); break;
        case pakLong: a.l = va_arg(args, long); break;
        case pakDouble: a.d = va_arg(args, double); break;
        case pakPointer:
        case pakText: a.p = va_arg(args, const void*); break;
        }
    }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

// snprintf of one conversion whose text was built by Parse (letters and flags checked there).
template <typename... V>
void AppendOne(std::string& out, const std::string& spec, V... values) {
    char small[256];
    const int n = std::snprintf(small, sizeof small, spec.c_str(), values...);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.append(small, static_cast<std::size_t>(n));
        return;
    }
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), values...);
    out.append(big.data(), static_cast<std::size_t>(n));
}

#pragma GCC diagnostic pop

template <typename... W>
void AppendConversion(std::string& out, const Piece& piece, const Arg& value, W... width) {
    const char letter = piece.letter;
    std::string spec = piece.text;
    switch (letter) {
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G': AppendOne(out, spec, width..., value.d); return;
    case 's': AppendOne(out, spec, width..., static_cast<const char*>(value.p)); return;
    case 'p': {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08" PRIX32,
                      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value.p)));
        spec.back() = 's';
        AppendOne(out, spec, width..., static_cast<const char*>(hex));
        return;
    }
    case 'c':
        AppendOne(out, spec, width...,
                  static_cast<int>(
                      static_cast<unsigned char>(value.kind == pakLong ? value.l : value.i)));
        return;
    default: break;
    }
    const bool isSigned = letter == 'd' || letter == 'i';
    if (piece.size > 0) {
        spec.insert(spec.size() - 1, "l");
        if (isSigned)
            AppendOne(out, spec, width..., value.l);
        else
            AppendOne(out, spec, width..., static_cast<unsigned long>(value.l));
        return;
    }
    int v = value.i;
    if (piece.size == -1)
        v = isSigned ? int{static_cast<short>(v)} : int{static_cast<unsigned short>(v)};
    if (piece.size == -2)
        v = isSigned ? int{static_cast<signed char>(v)} : int{static_cast<unsigned char>(v)};
    if (isSigned)
        AppendOne(out, spec, width..., v);
    else
        AppendOne(out, spec, width..., static_cast<unsigned int>(v));
}

int Refuse(char* buffer, std::size_t size, const char* format, const Refusal& refusal) {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    if (refusal.arg > 0)
        Debug("PositionalVsprintf: format refused (%s: %d): \"%.60s\"\n", refusal.reason,
              refusal.arg, format != nullptr ? format : "(null)");
    else
        Debug("PositionalVsprintf: format refused (%s): \"%.60s\"\n", refusal.reason,
              format != nullptr ? format : "(null)");
    return -1;
}

int Format(char* buffer, std::size_t size, const char* format, int argCount,
           const PositionalArgKind* kinds, va_list args) {
    if (buffer == nullptr || size == 0) return -1;
    Refusal refusal;
    if (format == nullptr) {
        refusal.reason = "no format";
        return Refuse(buffer, size, format, refusal);
    }
    if (argCount < 0 || argCount > kPositionalMaxArgs) {
        refusal.reason = "too many arguments";
        return Refuse(buffer, size, format, refusal);
    }
    std::vector<Piece> pieces;
    if (!Parse(format, pieces, refusal)) return Refuse(buffer, size, format, refusal);

    std::vector<PositionalArgKind> derived;
    int fetchCount = argCount;
    if (kinds != nullptr) {
        if (!Check(pieces, argCount, kinds, refusal)) return Refuse(buffer, size, format, refusal);
    } else {
        if (!KindsFromFormat(pieces, argCount, derived, refusal))
            return Refuse(buffer, size, format, refusal);
        kinds = derived.data();
        fetchCount = static_cast<int>(derived.size());
    }
    std::vector<Arg> values;
    Fetch(values, kinds, fetchCount, args);

    std::string out;
    for (const Piece& piece : pieces) {
        if (out.size() >= size) break;  // the rest cannot show
        if (piece.letter == 0) {
            out += piece.text;
            continue;
        }
        const Arg& value = values[static_cast<std::size_t>(piece.arg)];
        if (piece.widthArg >= 0) {
            // A negative width from an argument means a left-justified field, as in printf; its
            // size is bounded like a written one.
            int width = values[static_cast<std::size_t>(piece.widthArg)].i;
            if (width > kPositionalMaxWidth) width = kPositionalMaxWidth;
            if (width < -kPositionalMaxWidth) width = -kPositionalMaxWidth;
            AppendConversion(out, piece, value, width);
        } else {
            AppendConversion(out, piece, value);
        }
    }
    const std::size_t length = out.size() < size ? out.size() : size - 1;
    std::memcpy(buffer, out.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

}  // namespace

int PositionalVsprintf(char* buffer, std::size_t size, const char* format, int argCount,
                       const PositionalArgKind* kinds, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = Format(buffer, size, format, argCount, kinds, copy);
    va_end(copy);
    return n;
}

int PositionalVsprintf(char* buffer, std::size_t size, const char* format, int argCount,
                       va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = Format(buffer, size, format, argCount, nullptr, copy);
    va_end(copy);
    return n;
}

int PositionalSprintfArgs(char* buffer, std::size_t size, const char* format, int argCount,
                          const PositionalArgKind* kinds, ...) {
    va_list args;
    va_start(args, kinds);
    const int n = Format(buffer, size, format, argCount, kinds, args);
    va_end(args);
    return n;
}
