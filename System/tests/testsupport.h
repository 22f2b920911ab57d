// Small helpers shared by the core runtime's tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>

#include "System/debug.h"
#include "System/fatal.h"
#include "System/strformat.h"

// The text of the fatal error `f` raises, or "<none>".
inline std::string SysAbortText(const std::function<void()>& f) {
    try {
        f();
    } catch (const SysAbortError& e) {
        return e.what();
    }
    return "<none>";
}

// Collects what reaches the debug log's output hook while it lives.
class DebugCapture {
public:
    DebugCapture() {
        text_.clear();
        SetDebugOutputHook(&Hook);
    }
    ~DebugCapture() { SetDebugOutputHook(nullptr); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;
    const std::string& Text() const { return text_; }

private:
    static int Hook(DebugType, const char* format, va_list args) {
        const std::size_t before = text_.size();
        AppendPrintfV(text_, format, args);
        return static_cast<int>(text_.size() - before);
    }
    static inline std::string text_;
};

// Death tests start the child as a fresh run of the program: other threads exist, and the
// process-wide once-only notes must not have been given yet.
class ThreadsafeDeathTests : public ::testing::Environment {
public:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};
inline ::testing::Environment* const threadsafeDeathTests =
    ::testing::AddGlobalTestEnvironment(new ThreadsafeDeathTests);
