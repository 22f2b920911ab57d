#include "PC/toolkit/tests/toolkittestkit.h"

#include <cstdio>
#include <mutex>

namespace tkt {

namespace {

std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}

int DebugHook(DebugType type, const char* format, va_list args) {
    char buffer[8192];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::lock_guard<std::mutex> lock(LogMutex());
    DebugLog::Pieces().emplace_back(type, buffer);
    DebugLog::Lines().emplace_back(buffer);
    DebugLog::Text() += buffer;
    return n;
}

}  // namespace

DebugLog::DebugLog() {
    {
        std::lock_guard<std::mutex> lock(LogMutex());
        Pieces().clear();
        Lines().clear();
        Text().clear();
    }
    SetDebugOutputHook(&DebugHook);
}

DebugLog::~DebugLog() { SetDebugOutputHook(nullptr); }

std::vector<std::pair<DebugType, std::string>>& DebugLog::Pieces() {
    static std::vector<std::pair<DebugType, std::string>> pieces;
    return pieces;
}

std::vector<std::string> DebugLog::OfType(DebugType type) {
    std::lock_guard<std::mutex> lock(LogMutex());
    std::vector<std::string> out;
    for (const auto& p : Pieces())
        if (p.first == type) out.push_back(p.second);
    return out;
}

std::vector<std::string>& DebugLog::Lines() {
    static std::vector<std::string> lines;
    return lines;
}

std::string& DebugLog::Text() {
    static std::string text;
    return text;
}

std::vector<std::string> DebugLog::Texts() {
    std::lock_guard<std::mutex> lock(LogMutex());
    return Lines();
}

int DebugLog::Count(const std::string& line) {
    int n = 0;
    for (const std::string& s : Texts()) n += s == line;
    return n;
}

std::vector<std::pair<UI_OBJECT*, int>>& Calls::Log() {
    static std::vector<std::pair<UI_OBJECT*, int>> log;
    return log;
}

std::vector<Chosen>& ChosenLog() {
    static std::vector<Chosen> log;
    return log;
}

int& Beeps() {
    static int beeps = 0;
    return beeps;
}

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

int& Destroyed() {
    static int count = 0;
    return count;
}

}  // namespace tkt
