#include "System/tests/testsupport.h"
#include "System/debug.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "System/debserver.h"
#include "System/panelstate.h"

namespace {

using ::testing::HasSubstr;

// Global output state back to what the process entry leaves: filter Always only, console output
// off, no hook, settings store not available.
void ResetDebugState() {
    SetDebugOutputHook(nullptr);
    SetDebugSettingsAvailable(false);
    DebugSettings(false);
    DebugFilterInit();
    DebugSink::Clear();
    DebugSink::SetEcho(false);
}

struct HookCall {
    DebugType type;
    std::string text;
};
std::vector<HookCall> hookCalls;

int RecordingHook(DebugType type, const char* format, va_list args) {
    char buffer[256];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    hookCalls.push_back({type, buffer});
    return 77;
}

// Calls DebugOutput with a format the compiler cannot check (a null one, say).
int CallDebugOutput(DebugType type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = DebugOutput(type, format, args);
    va_end(args);
    return n;
}

class DebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDebugState();
        hookCalls.clear();
    }
    void TearDown() override { ResetDebugState(); }
};

enum class Dest { Log, Console, Hook, Stdout, None };

struct RouteCase {
    const char* name;
    int type;
    std::vector<int> enabled;  // categories enabled besides Always
    bool console;
    bool hook;
    Dest dest;
};

class DebugRouting : public DebugTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(DebugRouting, GoesToExactlyOneDestination) {
    const RouteCase& c = GetParam();
    for (int t : c.enabled) DebugFilterSet(t, true);
    if (c.console) DebugSettings(true);  // the store is not available: only the flag changes
    if (c.hook) SetDebugOutputHook(&RecordingHook);

    ::testing::internal::CaptureStdout();
    const int n = Debug(static_cast<DebugType>(c.type), "msg %d", 42);
    const std::string out = ::testing::internal::GetCapturedStdout();

    const int expectedCount = c.dest == Dest::None ? -1 : c.dest == Dest::Hook ? 77 : 6;
    EXPECT_EQ(n, expectedCount);
    EXPECT_EQ(DebugSink::LogText(), c.dest == Dest::Log ? "msg 42" : "");
    EXPECT_EQ(DebugSink::ConsoleText(), c.dest == Dest::Console ? "msg 42" : "");
    EXPECT_EQ(out, c.dest == Dest::Stdout ? "msg 42" : "");
    ASSERT_EQ(hookCalls.size(), c.dest == Dest::Hook ? 1u : 0u);
    if (c.dest == Dest::Hook) {
        EXPECT_EQ(hookCalls[0].type, c.type);
        EXPECT_EQ(hookCalls[0].text, "msg 42");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DebugRouting,
    ::testing::Values(
        RouteCase{"LogAllCheckedToLogOnly", dtAlways, {dtLogAllChecked}, true, false, Dest::Log},
        RouteCase{"LogAllCheckedBeatsHook", dtAlways, {dtLogAllChecked}, false, true, Dest::Log},
        RouteCase{"LogAllCheckedSkipsDisabled", dtDSP, {dtLogAllChecked}, true, false, Dest::None},
        RouteCase{"DisabledWithConsoleDropped", dtDSP, {}, true, true, Dest::None},
        RouteCase{"DisabledGoesToHook", dtDSP, {}, false, true, Dest::Hook},
        RouteCase{"EnabledToConsole", dtDSP, {dtDSP}, true, true, Dest::Console},
        RouteCase{"LogDllTakesDll", dtDLL, {dtLogDLL}, true, false, Dest::Log},
        RouteCase{"LogDllOnlyDll", dtDSP, {dtLogDLL, dtDSP}, true, false, Dest::Console},
        RouteCase{"Type4096ToStdout", 4096, {dtLogAllChecked}, true, false, Dest::Stdout},
        RouteCase{"Type4096ToHook", 4096, {dtLogAllChecked}, true, true, Dest::Hook},
        RouteCase{"Type4096NoConsoleDropped", 4096, {dtLogAllChecked}, false, false, Dest::None},
        RouteCase{"NegativeTypeToStdout", -1, {}, true, false, Dest::Stdout},
        RouteCase{"AlwaysNoDestination", dtAlways, {}, false, false, Dest::None},
        RouteCase{"AlwaysToHook", dtAlways, {}, false, true, Dest::Hook},
        RouteCase{"EnabledNoConsoleNoHook", dtDSP, {dtDSP}, false, false, Dest::None}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

TEST_F(DebugTest, TextIsCutAt4095Characters) {
    DebugFilterSet(dtLogAllChecked, true);
    const std::string longText(5000, 'x');
    EXPECT_EQ(Debug("%s", longText.c_str()), 4095);
    EXPECT_EQ(DebugSink::LogText(), std::string(4095, 'x'));
}

TEST_F(DebugTest, NullFormatWritesNothingAndCountsZero) {
    DebugFilterSet(dtLogAllChecked, true);
    EXPECT_EQ(CallDebugOutput(dtAlways, nullptr), 0);
    EXPECT_EQ(DebugSink::LogText(), "");
}

TEST_F(DebugTest, FilterIgnoresNumbersOutsideTheCategories) {
    const auto snapshot = [] {
        std::string bits;
        for (int i = 0; i < kDebugTypeCount; ++i) bits += DebugFilterIsSet(i) ? '1' : '0';
        return bits;
    };
    const std::string before = snapshot();
    DebugFilterSet(31, true);
    DebugFilterSet(-1, true);
    DebugFilterSet(4096, true);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(DebugFilterIsSet(31));
    EXPECT_FALSE(DebugFilterIsSet(-1));
    EXPECT_EQ(before, "0100000000000000000000000000000");  // Always only
}

TEST_F(DebugTest, TypeNames) {
    const char* expected[kDebugTypeCount] = {
        "Never",   "Always",   "6811",        "Airtable",    "AutoProg",      "AutoTune",
        "Browse",  "DLL",      "DSP",         "Engage",      "FileInt",       "FileMan",
        "Gui",     "Help",     "Illuminator", "Lithography", "LogAllChecked", "LogDLL",
        "Mouse",   "Profiler", "SayError",    "Serial",      "SMIF",          "Stage",
        "TipQual", "TipX",     "TipXMonitor", "Vision",      "Zoom",          "Fan",
        "QControl"};
    for (int i = 0; i < kDebugTypeCount; ++i) EXPECT_STREQ(DebugTypeName(i), expected[i]) << i;
    EXPECT_EQ(DebugTypeName(-1), nullptr);
    EXPECT_EQ(DebugTypeName(31), nullptr);
}

TEST_F(DebugTest, TypeArgumentListFormsRouteAsTheirType) {
    DebugFilterSet(dtLogDLL, true);
    auto viaTypeV = [](DebugType t, const char* f, ...) {
        va_list args;
        va_start(args, f);
        const int n = DebugTypeV(t, f, args);
        va_end(args);
        return n;
    };
    EXPECT_EQ(viaTypeV(dtDLL, "%s", "dll"), 3);
    EXPECT_EQ(DebugSink::LogText(), "dll");
}

// --- Settings in the panel state -------------------------------------------------------------

class DebugSettingsTest : public DebugTest {
protected:
    void SetUp() override {
        DebugTest::SetUp();
        static int n = 0;
        panelState.SetPath("debug-settings-test-" + std::to_string(++n) + ".pan");
        ForgetDebugSettings();
        ResetConsoleGeometry();
        DebugSink::Clear();
    }
    void TearDown() override {
        ForgetDebugSettings();
        DebugTest::TearDown();
    }

    // The sink's console keeps its geometry for the whole run; put the defaults back.
    static void ResetConsoleGeometry() {
        DebRecord set;
        set.w[0] = Deb_Console;
        set.w[1] = 1;
        set.w[2] = 80;
        set.w[3] = 50;
        DebugServerSend(&set, nullptr);
    }

    static void Store(const char* section, const char* key, const char* value) {
        panelState.Lock();
        panelState.SelectSection(section);
        panelState.WriteString(key, value);
        panelState.SelectSection(nullptr);
        panelState.Unlock();
    }
    static std::string Stored(const char* section, const char* key) {
        panelState.Lock();
        panelState.SelectSection(section);
        const char* text = nullptr;
        const bool found = panelState.ReadString(key, text);
        std::string value = found ? text : "<absent>";
        panelState.SelectSection(nullptr);
        panelState.Unlock();
        return value;
    }
    static void StorePlacement(int x, int y, int xs, int ys) {
        Store("Corvane Debug", "X", std::to_string(x).c_str());
        Store("Corvane Debug", "Y", std::to_string(y).c_str());
        Store("Corvane Debug", "Xs", std::to_string(xs).c_str());
        Store("Corvane Debug", "Ys", std::to_string(ys).c_str());
    }
    static std::vector<DebRecord> ConsoleRecords() {
        std::vector<DebRecord> out;
        for (const auto& s : DebugSink::Records()) {
            if (s.record.w[0] == Deb_Console) out.push_back(s.record);
        }
        return out;
    }
};

TEST_F(DebugSettingsTest, RoundTripThroughPanelStateAndTheServerConsole) {
    Store("Debug", "Filter flags", "DSP Never Bogus Stage");
    StorePlacement(10, -20, 300, 400);
    Store("Corvane Debug", "Xb", "132");
    Store("Corvane Debug", "Yb", "9000");
    SetDebugSettingsAvailable(true);

    DebugSettings(true);
    EXPECT_TRUE(DebugFilterIsSet(dtDSP));
    EXPECT_TRUE(DebugFilterIsSet(dtStage));
    EXPECT_TRUE(DebugFilterIsSet(dtAlways));
    EXPECT_FALSE(DebugFilterIsSet(dtNever));
    EXPECT_FALSE(DebugFilterIsSet(dtGui));
    auto records = ConsoleRecords();
    ASSERT_EQ(records.size(), 1u);
    const DebRecord expectedSet{
        {Deb_Console, 1, 132, 9000, 10, static_cast<std::uint32_t>(-20), 300, 400}};
    EXPECT_EQ(std::vector<std::uint32_t>(records[0].w, records[0].w + 16),
              std::vector<std::uint32_t>(expectedSet.w, expectedSet.w + 16));
    EXPECT_EQ(Debug(dtDSP, "on"), 2);  // console output is on now
    EXPECT_EQ(DebugSink::ConsoleText(), "on");

    DebugFilterSet(dtGui, true);
    DebugFilterSet(dtStage, false);
    DebugSink::Clear();
    DebugSettings(false);
    EXPECT_EQ(Debug(dtDSP, "off"), -1);
    records = ConsoleRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].w[1], 0u);  // a query
    EXPECT_EQ(Stored("Debug", "Filter flags"), "Always DSP Gui");
    EXPECT_EQ(Stored("Corvane Debug", "X"), "10");
    EXPECT_EQ(Stored("Corvane Debug", "Y"), "-20");
    EXPECT_EQ(Stored("Corvane Debug", "Xs"), "300");
    EXPECT_EQ(Stored("Corvane Debug", "Ys"), "400");
    EXPECT_EQ(Stored("Corvane Debug", "Xb"), "132");
    EXPECT_EQ(Stored("Corvane Debug", "Yb"), "9000");
}

TEST_F(DebugSettingsTest, LoadingKeepsNeverClearAndAlwaysSet) {
    Store("Debug", "Filter flags", "Never Vision OldCategory");
    SetDebugSettingsAvailable(true);
    DebugFilterSet(dtSerial, true);  // replaced by the load
    DebugSettings(true);
    EXPECT_FALSE(DebugFilterIsSet(dtNever));
    EXPECT_TRUE(DebugFilterIsSet(dtAlways));
    EXPECT_TRUE(DebugFilterIsSet(dtVision));
    EXPECT_FALSE(DebugFilterIsSet(dtSerial));
    EXPECT_TRUE(ConsoleRecords().empty());  // no placement stored: nothing sent
}

TEST_F(DebugSettingsTest, BufferSizeMustBeExactlyOneNumber) {
    StorePlacement(1, 2, 3, 4);
    Store("Corvane Debug", "Xb", "100x");
    SetDebugSettingsAvailable(true);
    DebugSettings(true);
    const auto records = ConsoleRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].w[2], 80u);  // "100x" is not a number
    EXPECT_EQ(records[0].w[3], 50u);  // absent
}

TEST_F(DebugSettingsTest, SettingsLoadOnceUntilForgotten) {
    Store("Debug", "Filter flags", "Zoom");
    SetDebugSettingsAvailable(true);
    DebugSettings(true);
    EXPECT_TRUE(DebugFilterIsSet(dtZoom));
    Store("Debug", "Filter flags", "Fan");
    DebugSettings(true);
    EXPECT_FALSE(DebugFilterIsSet(dtFan));
    ForgetDebugSettings();
    DebugSettings(true);
    EXPECT_TRUE(DebugFilterIsSet(dtFan));
    EXPECT_FALSE(DebugFilterIsSet(dtZoom));
}

TEST_F(DebugSettingsTest, WithoutTheStoreOnlyTheConsoleFlagChanges) {
    Store("Debug", "Filter flags", "Zoom");
    DebugSettings(true);
    DebugSettings(false);
    EXPECT_FALSE(DebugFilterIsSet(dtZoom));
    EXPECT_TRUE(DebugSink::Records().empty());
    EXPECT_EQ(Stored("Debug", "Filter flags"), "Zoom");
    EXPECT_EQ(Stored("Corvane Debug", "Xb"), "<absent>");
}

TEST_F(DebugSettingsTest, SavingWithoutPlacementWritesTheServersGeometry) {
    SetDebugSettingsAvailable(true);
    DebugSettings(false);
    EXPECT_EQ(Stored("Debug", "Filter flags"), "Always");
    EXPECT_EQ(Stored("Corvane Debug", "Xb"), "80");
    EXPECT_EQ(Stored("Corvane Debug", "Yb"), "50");
    EXPECT_EQ(Stored("Corvane Debug", "Xs"), "0");
}

// --- Host call-back output ------------------------------------------------------------------

TEST_F(DebugTest, HostOutputGoesToStderrAndTheLog) {
    DebugFilterSet(dtLogAllChecked, true);
    ::testing::internal::CaptureStderr();
    OutputDebugPrintf("host %d", 7);
    OutputDebugError("bad %s", "link");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "host 7\nERROR: bad link\n");
    EXPECT_EQ(DebugSink::LogText(), "host 7\nERROR: bad link\n");
}

TEST_F(DebugTest, HostOutputIsCutAt100Characters) {
    DebugFilterSet(dtLogAllChecked, true);
    const std::string longText(300, 'a');
    ::testing::internal::CaptureStderr();
    OutputDebugPrintf("%s", longText.c_str());
    OutputDebugError("%s", longText.c_str());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, std::string(100, 'a') + "\nERROR: " + std::string(93, 'a') + "\n");
}

}  // namespace
