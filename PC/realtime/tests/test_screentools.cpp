// The image screen's tools in the screen: auto gain collects the Height lines through its own
// requests on the screen's list and steps in the screen's update; the profiler display follows
// the screen's data starts, shows and hides.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PC/realtime/autogain.h"
#include "PC/realtime/profilerdisplay.h"
#include "PC/realtime/tests/livescreenfixture.h"
#include "PC/toolkit/messages.h"
#include "System/tests/coretest.h"
#include "platform/kernel/dynlib.h"

namespace {

class ScreenToolsTest : public LiveScreenTest {
protected:
    void SetUp() override {
        coretest::StartRuntime();
        LiveScreenTest::SetUp();
        source.scan.samples = 128;
        source.scan.lines = 16;
        source.channel.mask = 0;
    }

    AutoGain::Services GainServices() {
        AutoGain::Services s;
        s.settings = [] {
            AutoGainSettings g;
            g.start = 0.5;
            g.end = 1.5;
            g.increment = 0.25;
            g.factor = 0.5;
            g.maxShift = 0.02;
            g.linesPerGain = 2;
            return g;
        };
        s.requested = [this] { return requested; };
        s.clearRequest = [this] { requested = false; };
        s.yDisable = [this] { return yDisable; };
        s.setYDisable = [this](std::int32_t v) { yDisable = v; };
        s.setGains = [this](double i, double) { gains.push_back(i); };
        s.presentGain = [] { return 0.0; };
        s.reapplyGains = [] {};
        s.storeGains = [](double, double) {};
        s.reloadHardware = [] {};
        s.inNewFiber = [](std::function<void()> f) { f(); };
        s.openBox = [](std::function<void()>) {};
        s.boxText = [](const std::string&) {};
        s.closeBox = [] {};
        return s;
    }

    // The tip on one line (the slow axis is off): that line forth and back, again and again.
    void SameLine(int pairs) {
        sim::SimStreamSource s;
        s.pixels = source.scan.samples;
        s.lines = source.scan.lines;
        sim::SimStreamProducer producer(sim, s);
        std::vector<std::uint8_t> block(kDspBlockSize);
        for (int pair = 0; pair < pairs; ++pair)
            for (int direction = 0; direction < 2; ++direction) {
                producer.MakeHalfLineBlock(block.data(), 5, direction);
                DspLoDispatchRecords(block.data());
                while (screen->Update()) {}
            }
    }

    bool requested = false;
    std::int32_t yDisable = 1;
    std::vector<double> gains;
};

TEST_F(ScreenToolsTest, AutoGainRunsOnTheHeightLinesOfTheScreensOwnRequests) {
    MakeScreen();
    screen->SetTools(nullptr, std::make_unique<AutoGain>(GainServices()));
    const std::size_t before = requests.size();
    screen->StartData(3);  // no run asked for: nothing changes
    EXPECT_FALSE(screen->AutoGainTool()->Running());
    EXPECT_EQ(requests.size(), before);

    std::vector<MessageBoxRequest> asked;
    SetMessageBoxAnswerHook([&asked](const MessageBoxRequest& r) {
        asked.push_back(r);
        return false;
    });
    requested = true;
    screen->StartData(3);
    EXPECT_TRUE(screen->AutoGainTool()->Running());
    EXPECT_EQ(yDisable, 0);
    // The adjustment's trace and retrace requests join the list.
    EXPECT_GT(requests.size(), before);
    SameLine(10);
    SetMessageBoxAnswerHook({});
    EXPECT_FALSE(screen->AutoGainTool()->Running());
    EXPECT_EQ(gains, (std::vector<double>{0.5, 0.75, 1.0, 1.25, 1.5}));
    // The simulated stream's lines do not depend on the gain: trace and retrace agree alike at
    // every gain, and no minimum is offered.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Did not find valid integral gain, using previous value");
    EXPECT_EQ(yDisable, 1);
    EXPECT_FALSE(requested);
}

// The stand-in engine's call log.
std::string EngineLog() {
    static const auto engine = platform::DynamicLibrary::Open(PROFILER_LIBRARY);
    if (!engine) return "<no engine>";
    const auto log = reinterpret_cast<const char* (*)()>(engine->Symbol("ProfCallLog"));
    return log ? log() : "<no log>";
}

int Count(const std::string& call) {
    const std::string log = EngineLog();
    int n = 0;
    for (std::size_t at = log.find(call); at != std::string::npos; at = log.find(call, at + 1)) ++n;
    return n;
}

TEST_F(ScreenToolsTest, TheProfilerDisplayTakesTheImageAreaAndIsFedTheFirstChannel) {
    bool allowed = false;
    int frameUps = 0;
    ProfilerDisplay::Services s;
    s.managerExists = [] { return true; };
    s.allowed = [&allowed] { return allowed; };
    s.microscope = [] { return 5; };
    s.window = [] { return nullptr; };
    s.frameUp = [&frameUps] { ++frameUps; };
    s.library = PROFILER_LIBRARY;
    MakeScreen();
    screen->SetTools(std::make_unique<ProfilerDisplay>(s), nullptr);
    screen->StartData(3);
    EXPECT_FALSE(screen->Profiler()->Active());
    ASSERT_NE(screen->Scale(), nullptr);
    allowed = true;
    const int begun = Count("ProfInitThread");
    screen->StartData(3);
    EXPECT_TRUE(screen->Profiler()->Active());
    EXPECT_EQ(Count("ProfInitThread"), begun + 1);
    EXPECT_EQ(frameUps, 1);
    // The profiler layout: the displays stay (they hold the profile), only the Z-centre bar
    // stands beside them.
    EXPECT_EQ(screen->DisplayCount(), 1);
    EXPECT_EQ(screen->Scale(), nullptr);
    EXPECT_EQ(screen->Messages(), nullptr);
    ASSERT_NE(screen->ZBar(), nullptr);
    screen->Show();
    EXPECT_FALSE(screen->Profiler()->Hidden());
    const int profiles = Count("ProfInitProfile data busy");
    Frame();
    EXPECT_GE(Count("ProfInitProfile data busy"), profiles + 1);
    EXPECT_EQ(screen->Profiler()->ExpectedSamples(), source.scan.samples * source.scan.lines);
    screen->Hide();
    EXPECT_TRUE(screen->Profiler()->Hidden());
    EXPECT_TRUE(screen->Profiler()->Active());
    screen->ProfilerDisplayStop();
    EXPECT_FALSE(screen->Profiler()->AllowedNow());
    EXPECT_TRUE(screen->Profiler()->Active());
    allowed = false;
    screen->Hide();
    EXPECT_FALSE(screen->Profiler()->Active());
}

TEST_F(ScreenToolsTest, TheImageLayoutComesBackWhenTheProfilerNoLongerMayShow) {
    bool allowed = true;
    ProfilerDisplay::Services s;
    s.managerExists = [] { return true; };
    s.allowed = [&allowed] { return allowed; };
    s.microscope = [] { return 5; };
    s.window = [] { return nullptr; };
    s.frameUp = [] {};
    s.library = PROFILER_LIBRARY;
    MakeScreen();
    screen->SetTools(std::make_unique<ProfilerDisplay>(s), nullptr);
    screen->StartData(3);
    ASSERT_EQ(screen->Scale(), nullptr);
    const int stopped = Count("ProfKillThread");
    allowed = false;
    screen->StartData(3);
    EXPECT_FALSE(screen->Profiler()->Active());
    EXPECT_EQ(Count("ProfKillThread"), stopped + 1);
    EXPECT_NE(screen->Scale(), nullptr);
    EXPECT_NE(screen->Messages(), nullptr);
}

}  // namespace
