// printf-style formatting into std::string, of any length.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

inline void AppendPrintfV(std::string& out, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data() + at, static_cast<std::size_t>(n) + 1, format, args);
    out.resize(at + static_cast<std::size_t>(n));
}

inline void AppendPrintf(std::string& out, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
inline void AppendPrintf(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendPrintfV(out, format, args);
    va_end(args);
}

inline std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string StringPrintf(const char* format, ...) {
    std::string out;
    va_list args;
    va_start(args, format);
    AppendPrintfV(out, format, args);
    va_end(args);
    return out;
}
