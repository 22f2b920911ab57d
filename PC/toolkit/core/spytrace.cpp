#include "PC/toolkit/core/spytrace.h"

#include <cinttypes>

#include "PC/toolkit/core/uievent.h"

std::uint8_t SpyTrace::enabled = 0;
std::FILE* SpyTrace::file = nullptr;
std::int32_t SpyTrace::depth = 0;

void SpyTrace::Start() {
    if (enabled) return;
    depth = 0;
    enabled = 1;
    file = std::fopen("spy", "w+");
}

void SpyTrace::Stop() {
    if (!enabled) return;
    enabled = 0;
    if (file) std::fclose(file);
    file = nullptr;
}

void SpyTrace::Line(const void* object, const char* first, const char* second) {
    if (!file) return;
    // Addresses print as the low 32 bits in 8 upper-case hex digits, as they always have.
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(object));
    const int indent = depth * 4;
    std::fprintf(file, "%08" PRIX32 "%*.*s %-15.15s %-15.15s\n", address, indent, indent, "", first,
                 second);
    std::fflush(file);
}

void SpyTrace::Enter(const void* object, int objectID, int eventCode) {
    if (!enabled) return;
    Line(object, ObjectIdName(objectID).c_str(), EventName(eventCode).c_str());
    ++depth;
}

void SpyTrace::Leave(const void* object, int eventCode) {
    if (!enabled) return;
    if (depth > 0) --depth;
    Line(object, "exit", EventName(eventCode).c_str());
}
