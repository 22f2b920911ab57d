#include "System/servicetrace.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

#include "System/debug.h"

namespace {

std::mutex& TraceMutex() {
    static std::mutex m;
    return m;
}

std::vector<std::string>& Trace() {
    static std::vector<std::string> t;
    return t;
}

std::set<std::string>& Notes() {
    static std::set<std::string> n;
    return n;
}

}  // namespace

void TraceServiceCall(const char* name) {
    std::lock_guard<std::mutex> lock(TraceMutex());
    Trace().emplace_back(name ? name : "");
}

std::vector<std::string> ServiceTrace() {
    std::lock_guard<std::mutex> lock(TraceMutex());
    return Trace();
}

void ClearServiceTrace() {
    std::lock_guard<std::mutex> lock(TraceMutex());
    Trace().clear();
}

void ServiceNoteOnce(const char* key, const char* format, ...) {
    {
        std::lock_guard<std::mutex> lock(TraceMutex());
        if (!Notes().insert(key ? key : "").second) return;
    }
    va_list args;
    va_start(args, format);
    DebugV(format, args);
    va_end(args);
}

void ResetServiceNotes() {
    std::lock_guard<std::mutex> lock(TraceMutex());
    Notes().clear();
}
