#include "PC/hardware/dadilang.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/instrhandle.h"

namespace {

constexpr int kMaxConstants = 500;
constexpr int kMaxName = 32;

std::string VFormat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return {};
    std::string out(static_cast<std::size_t>(length), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void DadiError(const char* format, ...) {
    // The message has no fixed limit: a long file name or value cannot run past a buffer.
    std::string message;
    if (const char* file = DadiCurrentFileName()) {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix,
                      " (%d) : ", static_cast<int>(dadi_mgr.currentFile->LineNumber()));
        message = file;
        message += prefix;
    }
    va_list args;
    va_start(args, format);
    message += VFormat(format, args);
    va_end(args);
    dadi_mgr.errorText = std::move(message);
    throw GrokError();
}

void DadiReadName(char* dest, const char*& pos) {
    const char* p = pos;
    while (IsBlank(*p)) ++p;
    const char* start = p;
    while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') ++p;
    const std::size_t length = static_cast<std::size_t>(p - start);
    if (length > kMaxName) DadiError("Name too long");
    std::memcpy(dest, start, length);
    dest[length] = '\0';
    pos = p;
}

double DadiConstantValue(const char* text, const char** end) {
    if (text == nullptr) text = "";
    const char first = text[0];
    if (std::isdigit(static_cast<unsigned char>(first)) || first == '.' || first == '-' ||
        first == '+') {
        char* stop = nullptr;
        const double value = std::strtod(text, &stop);
        if (end) *end = stop;
        return value;
    }
    const char* stop = text;
    while (*stop && !IsBlank(*stop)) ++stop;
    const std::string name(text, stop);
    double value = 0;
    if (!DadiFindConstant(name.c_str(), value)) DadiError("Could not find constant \"%s\"", text);
    if (end) *end = stop;
    return value;
}

void DadiDefineConstant(const char* name, double value) {
    if (name == nullptr) name = "";
    if (static_cast<int>(dadi_mgr.constants.size()) >= kMaxConstants)
        DadiError("Max constants of %d reached", kMaxConstants);
    double old = 0;
    if (DadiFindConstant(name, old)) DadiError("Repeated constant: %s", name);
    dadi_mgr.constants.emplace_back(name, value);
}

void DadiDefineConstantText(const char* name, const char* text) {
    DadiDefineConstant(name, text != nullptr ? std::strtod(text, nullptr) : 0.0);
}

bool DadiFindConstant(const char* name, double& value) {
    if (name == nullptr) return false;
    for (const auto& [key, number] : dadi_mgr.constants) {
        if (strcasecmp(key.c_str(), name) == 0) {
            value = number;
            return true;
        }
    }
    return false;
}

DadiElt* DadiFindDescription(const char* name) {
    if (name == nullptr) return nullptr;
    if (dadi_mgr.loadList) {
        for (DadiElt* e : *dadi_mgr.loadList)
            if (e->Name() && std::strcmp(e->Name(), name) == 0) return e;
    }
    DadiError("Missing description: %s", name);
}
