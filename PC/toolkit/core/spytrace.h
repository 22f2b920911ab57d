// The spy trace: while on (Ctrl+Alt+S), every event the window manager and the windows handle is
// written to the file "spy" in the working directory, one line when the handler is entered and
// one when it is left, indented 4 spaces per level of nesting:
//   "%p%*.*s %-15.15s %-15.15s\n" with the object's address (its low 32 bits in 8 upper-case hex
//   digits), depth x 4 spaces, the object ID's name ("exit" when leaving) and the event's name.
#pragma once
#include <cstdint>
#include <cstdio>

class SpyTrace {
public:
    static void Start();
    static void Stop();
    static bool IsOn() { return enabled != 0; }
    static void Enter(const void* object, int objectID, int eventCode);
    static void Leave(const void* object, int eventCode);
    static int Depth() { return depth; }

private:
    static void Line(const void* object, const char* first, const char* second);
    static std::uint8_t enabled;
    static std::FILE* file;
    static std::int32_t depth;
};

// Traces one event handler: entered when made (while the trace is on), left when it goes.
class SpyScope {
public:
    SpyScope(const void* object, int objectID, int eventCode) {
        if (!SpyTrace::IsOn()) return;
        object_ = object;
        code_ = eventCode;
        entered_ = true;
        SpyTrace::Enter(object, objectID, eventCode);
    }
    ~SpyScope() {
        if (entered_) SpyTrace::Leave(object_, code_);
    }
    SpyScope(const SpyScope&) = delete;
    SpyScope& operator=(const SpyScope&) = delete;

private:
    const void* object_ = nullptr;
    int code_ = 0;
    bool entered_ = false;
};
