// printf with numbered conversions, for messages whose translations put the arguments in
// another order: "%2%s %1%s" prints the second argument, then the first. A conversion without a
// number takes the argument after the one the previous unnumbered conversion took; formats
// number all their conversions or none.
//
// Conversions: flags "-+# 0", a width (digits, or '*' taking the argument just before the
// value's), a precision (digits), a size ('h', 'hh', 'l', 'll'; 'L', 'F', 'N' are accepted and
// ignored) and one of "cdiouxX" (integer, long with 'l'), "eEfgG" (double), "s" (text), "p"
// (pointer, printed as eight upper-case hex digits of its low 32 bits) or '%'. Any other letter
// is printed as written and takes no argument.
//
// Formats may come from outside (translations), so nothing in one can make the formatter read
// what was not passed: the arguments are fetched by kind, counted and checked against what the
// format asks. A format is refused (the result is -1 and the buffer holds the empty text) when
// it numbers an argument beyond those passed, asks an argument for a kind other than the one
// passed, uses "%n", has more than kPositionalMaxItems conversions, is longer than
// kPositionalMaxFormat characters, or asks a width or precision above kPositionalMaxWidth.
// Otherwise the result is the length of the text in the buffer (cut to fit, always ended).
#pragma once
#include <cstdarg>
#include <cstddef>
#include <type_traits>

enum PositionalArgKind : unsigned char {
    pakInt = 0,      // int and everything that is passed as one
    pakLong = 1,     // long, long long and their unsigned forms
    pakDouble = 2,   // float, double
    pakPointer = 3,  // any object pointer
    pakText = 4,     // a character pointer (also a pointer for "%p"); null prints "(null)"
};

constexpr int kPositionalMaxItems = 512;
constexpr int kPositionalMaxArgs = 512;
constexpr std::size_t kPositionalMaxFormat = 4095;
constexpr int kPositionalMaxWidth = 4096;

// The arguments are `argCount` values of the given kinds, passed as int, long, double or
// const void* respectively.
int PositionalVsprintf(char* buffer, std::size_t size, const char* format, int argCount,
                       const PositionalArgKind* kinds, va_list args);
// Without the kinds: the format tells them, so it must use every argument up to the highest it
// numbers (the kind of one it skips is unknown, so the ones after could not be fetched).
int PositionalVsprintf(char* buffer, std::size_t size, const char* format, int argCount,
                       va_list args);
int PositionalSprintfArgs(char* buffer, std::size_t size, const char* format, int argCount,
                          const PositionalArgKind* kinds, ...);

namespace positional_detail {

template <typename T>
constexpr PositionalArgKind KindOf() {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_null_pointer_v<U>) {
        return pakText;
    } else if constexpr (std::is_pointer_v<U>) {
        static_assert(
            std::is_object_v<std::remove_pointer_t<U>> || std::is_void_v<std::remove_pointer_t<U>>,
            "function pointers cannot be formatted");
        using P = std::remove_cv_t<std::remove_pointer_t<U>>;
        return std::is_same_v<P, char> || std::is_same_v<P, signed char> ||
                       std::is_same_v<P, unsigned char>
                   ? pakText
                   : pakPointer;
    } else if constexpr (std::is_floating_point_v<U>) {
        static_assert(sizeof(U) <= sizeof(double), "long double cannot be formatted");
        return pakDouble;
    } else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
        return sizeof(U) <= sizeof(int) ? pakInt : pakLong;
    } else {
        static_assert(std::is_arithmetic_v<U>, "only numbers and pointers can be formatted");
        return pakInt;
    }
}

// The value as the formatter fetches it.
template <typename T>
auto Passed(T value) {
    constexpr PositionalArgKind kind = KindOf<T>();
    if constexpr (kind == pakText || kind == pakPointer) {
        return static_cast<const void*>(value);
    } else if constexpr (kind == pakDouble) {
        return static_cast<double>(value);
    } else if constexpr (std::is_enum_v<T>) {
        return Passed(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (kind == pakInt) {
        return static_cast<int>(static_cast<unsigned int>(value));
    } else {
        return static_cast<long>(static_cast<unsigned long>(value));
    }
}

}  // namespace positional_detail

template <typename... A>
int PositionalSnprintf(char* buffer, std::size_t size, const char* format, A... args) {
    static constexpr PositionalArgKind kinds[] = {positional_detail::KindOf<A>()..., pakInt};
    return PositionalSprintfArgs(buffer, size, format, static_cast<int>(sizeof...(A)), kinds,
                                 positional_detail::Passed(args)...);
}

// Into a character array, whose size bounds the text.
template <std::size_t N, typename... A>
int PositionalSprintf(char (&buffer)[N], const char* format, A... args) {
    return PositionalSnprintf(buffer, N, format, args...);
}
