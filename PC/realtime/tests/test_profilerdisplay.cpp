// The image screen's hand-over to the profiler engine, through the stand-in engine loaded by its
// absolute path: what the screen calls when, and what it leaves alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PC/profiler/profiler.h"
#include "PC/realtime/profilerdisplay.h"
#include "System/debug.h"
#include "System/tests/coretest.h"
#include "System/tests/testsupport.h"
#include "platform/kernel/dynlib.h"

namespace {

class ProfilerDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        coretest::StartRuntime();
        DebugFilterSet(dtProfiler, true);
        engine_ = platform::DynamicLibrary::Open(PROFILER_LIBRARY);
        ASSERT_NE(engine_, nullptr);
        callLog_ = reinterpret_cast<const char* (*)()>(engine_->Symbol("ProfCallLog"));
        clearLog_ = reinterpret_cast<void (*)()>(engine_->Symbol("ProfClearCallLog"));
        setImageWindow_ = reinterpret_cast<void (*)(std::int32_t, std::int32_t)>(
            engine_->Symbol("ProfSetImageWindow"));
        ASSERT_TRUE(callLog_ && clearLog_ && setImageWindow_);
        clearLog_();
        setImageWindow_(12, 34);
    }
    void TearDown() override { DebugFilterSet(dtProfiler, false); }

    ProfilerDisplay::Services Services() {
        ProfilerDisplay::Services s;
        s.managerExists = [this] { return manager; };
        s.allowed = [this] { return allowed; };
        s.microscope = [this] { return microscope; };
        s.window = [] { return reinterpret_cast<void*>(std::uintptr_t{0x51}); };
        s.frameUp = [this] { ++frameUps; };
        s.library = PROFILER_LIBRARY;
        return s;
    }
    std::string Log() const { return callLog_(); }
    int Count(const std::string& call) const {
        const std::string log = Log();
        int n = 0;
        for (std::size_t at = log.find(call); at != std::string::npos; at = log.find(call, at + 1))
            ++n;
        return n;
    }

    bool manager = true;
    bool allowed = true;
    int microscope = 5;
    int frameUps = 0;

private:
    std::unique_ptr<platform::DynamicLibrary> engine_;
    const char* (*callLog_)() = nullptr;
    void (*clearLog_)() = nullptr;
    void (*setImageWindow_)(std::int32_t, std::int32_t) = nullptr;
};

TEST_F(ProfilerDisplayTest, StartShowHideStopReachTheEngineWithTheirWindowFlags) {
    DebugCapture debug;
    {
        ProfilerDisplay display(Services());
        display.Start();
        EXPECT_TRUE(display.Active());
        EXPECT_TRUE(display.Hidden());
        display.Show();
        display.Show();  // shown already: nothing
        EXPECT_FALSE(display.Hidden());
        display.Hide();
        display.Hide();
        EXPECT_TRUE(display.Hidden());
        display.Stop();
        EXPECT_FALSE(display.Active());
        display.Stop();  // stopped already: nothing
    }
    EXPECT_EQ(Log(),
              "ProfInitThread 1 window 1 0 0\n"
              "ProfGetImageWinMetrics\n"
              "ProfSetWindowPos 12 34 600 768 0x4\n"
              "ProfSetWindowPos 12 34 600 768 0x40\n"
              "ProfSetWindowPos 12 34 600 768 0x80\n"
              "ProfEndProfile\n"
              "ProfKillThread\n");
    EXPECT_EQ(frameUps, 1);
    // The engine is found beside nothing else: the log names the file it was bound from.
    EXPECT_NE(debug.Text().find(std::string("Profiler library: ") + PROFILER_LIBRARY),
              std::string::npos);
}

TEST_F(ProfilerDisplayTest, InitThreadModeFollowsTheMicroscope) {
    struct Case {
        int microscope;
        const char* call;
    };
    for (const Case& c :
         {Case{18, "ProfInitThread 2 window 1 1 0"}, Case{19, "ProfInitThread 2 window 1 1 0"},
          Case{17, "ProfInitThread 1 window 1 0 0"}}) {
        SCOPED_TRACE(c.microscope);
        microscope = c.microscope;
        ProfilerDisplay display(Services());
        display.Start();
        EXPECT_EQ(Log().substr(0, Log().find('\n')), c.call);
        display.Stop();
        SetUp();
    }
}

TEST_F(ProfilerDisplayTest, ASecondStartDoesNotBindAgainAndTheDestructorStops) {
    {
        ProfilerDisplay display(Services());
        display.Start();
        display.Start();
        EXPECT_EQ(Count("ProfInitThread"), 1);
        EXPECT_EQ(frameUps, 1);
    }
    EXPECT_EQ(Count("ProfKillThread"), 1);
}

TEST_F(ProfilerDisplayTest, ANewProfileBeginsOnlyWhenTheLineCountDrops) {
    ProfilerDisplay display(Services());
    display.Start();
    std::vector<std::int16_t> frame(512 * 4);
    ProfileData p{frame.data(), 1, 0};
    display.Feed(p, 512, 4);  // after the start any count is a drop
    EXPECT_EQ(Count("ProfInitProfile data busy"), 1);
    EXPECT_EQ(Count("ProfBeginProfile 0"), 1);
    EXPECT_EQ(display.ExpectedSamples(), 512 * 4);
    EXPECT_TRUE(display.DirectionUp());
    for (const std::int32_t lines : {1, 2, 2, 3, 4}) {
        p.lines = lines;
        display.Feed(p, 512, 4);
    }
    EXPECT_EQ(Count("ProfInitProfile"), 1);
    EXPECT_EQ(display.SampleCounter(), 512 * 4);
    p.lines = 1;
    p.direction = 1;
    display.SetCaptured(true);
    display.Feed(p, 512, 4);
    EXPECT_EQ(Count("ProfInitProfile"), 2);
    EXPECT_EQ(Count("ProfBeginProfile 1"), 1);
    EXPECT_EQ(display.SampleCounter(), 0);
    EXPECT_FALSE(display.DirectionUp());
    // The busy byte is up only while the screen hands data over.
    EXPECT_FALSE(display.Busy());
    EXPECT_EQ(Count("ProfEndProfile"), 1);  // the first data pointer ended the empty profile
    std::vector<std::int16_t> other(512 * 4);
    p.data = other.data();
    display.Feed(p, 512, 4);
    EXPECT_EQ(Count("ProfEndProfile"), 2);
    EXPECT_EQ(Count("ProfInitProfile"), 2);  // the same count: no new frame
}

TEST_F(ProfilerDisplayTest, ProfileEndedEndsTheProfileButKeepsTheEngineBound) {
    DebugCapture debug;
    ProfilerDisplay never(Services());
    never.ProfileEnded();
    EXPECT_EQ(Log(), "");
    EXPECT_NE(debug.Text().find("rtImageScreen::ProfilerDisplayStop() called\n"),
              std::string::npos);

    ProfilerDisplay display(Services());
    display.Start();
    display.SetCaptured(true);
    display.ProfileEnded();
    EXPECT_TRUE(display.Active());
    EXPECT_FALSE(display.Captured());
    EXPECT_EQ(Count("ProfEndProfile"), 1);
    EXPECT_EQ(Count("ProfKillThread"), 0);
    display.Stop();
    EXPECT_EQ(Count("ProfKillThread"), 1);
}

TEST_F(ProfilerDisplayTest, NoManagerOrNoLibraryBindsNothing) {
    DebugCapture debug;
    manager = false;
    {
        ProfilerDisplay display(Services());
        display.Start();
        EXPECT_FALSE(display.Active());
    }
    EXPECT_NE(debug.Text().find("Cprofiler doesn't exist; StartupProfilerDisplay()\n"),
              std::string::npos);
    manager = true;
    ProfilerDisplay::Services s = Services();
    s.library = "/nonexistent/libprofiler.so";
    ProfilerDisplay missing(s);
    missing.Start();
    missing.Show();
    missing.Stop();
    EXPECT_NE(debug.Text().find("failed to load dll: /nonexistent/libprofiler.so\n"),
              std::string::npos);
    EXPECT_EQ(Log(), "");
}

TEST_F(ProfilerDisplayTest, TheScreenFollowsTheManagersPermission) {
    DebugCapture debug;
    allowed = false;
    ProfilerDisplay display(Services());
    EXPECT_FALSE(display.DataStart());  // unchanged: not allowed
    allowed = true;
    EXPECT_TRUE(display.DataStart());
    EXPECT_TRUE(display.Active());
    EXPECT_FALSE(display.DataStart());
    display.ScreenShown();
    EXPECT_FALSE(display.Hidden());
    display.ScreenHidden();
    EXPECT_TRUE(display.Hidden());
    EXPECT_TRUE(display.Active());
    allowed = false;
    display.ScreenShown();
    EXPECT_FALSE(display.Active());
    EXPECT_NE(debug.Text().find("realtime display allowed!\n"), std::string::npos);
    EXPECT_NE(debug.Text().find("shutting down profiler!\n"), std::string::npos);
    EXPECT_EQ(Count("ProfInitThread"), 1);
}

TEST(ProfilerMgrDisplay, TheDisplayIsAllowedOnlyWithTheSwitchOnAndProfilingSet) {
    coretest::StartRuntime();
    DebugFilterSet(dtProfiler, true);
    DebugCapture debug;
    ProfilerMgr manager;
    bool profiling = true;
    ProfilerMgr::SetProfilingQuery({});
    manager.SetRealtimeDisplay(true);
    EXPECT_FALSE(manager.RealtimeDisplayAllowed());  // nobody reads the scan list: no
    ProfilerMgr::SetProfilingQuery([&profiling] { return profiling; });
    EXPECT_TRUE(manager.RealtimeDisplayAllowed());
    profiling = false;
    EXPECT_FALSE(manager.RealtimeDisplayAllowed());
    profiling = true;
    manager.SetRealtimeDisplay(false);
    EXPECT_FALSE(manager.RealtimeDisplayAllowed());
    EXPECT_NE(debug.Text().find("ProfilerMgr::RealtimeDisplayAllowed() called.\n"),
              std::string::npos);
    ProfilerMgr::SetProfilingQuery({});
    DebugFilterSet(dtProfiler, false);
}

}  // namespace
