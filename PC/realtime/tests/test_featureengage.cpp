// Feature engage against the virtual instrument's model (featurehost.h), and the scripted lines a
// display hands over.
#include "PC/realtime/featureengage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "PC/realtime/tests/featurehost.h"

namespace {

using featuretest::FeatureSample;
using featuretest::SimHost;
using sim::model::InstrumentModel;

// The image screen's side: lines of the displayed channels reach the engage, and each periodic
// update with a new line performs a step; the starting fiber's wait of a second lets the lines
// of that second arrive.
struct ScreenRun {
    ScreenRun(InstrumentModel& m, SimHost& h, FeatureEngage& e) : model(m), host(h), engage(e) {
        run.falseEngage = [] {};
        run.engageStatus = [this] { return engageStatus; };
        run.waitSeconds = [this](double s) { Lines(s); };
        run.immediateMacroAbort = [this](const char* t) { macroAbort = t; };
        run.macroRunning = [] { return false; };
        run.withdraw = [this] { ++withdrawals; };
        run.error = [this](const char* t) { errors.push_back(t); };
    }
    void Lines(double seconds) {
        if (++waits > 2000) return engage.Abort();
        const int n = std::max(1, int(2 * seconds * host.scan.rate));
        for (int i = 0; i < n && !engage.Done(); ++i) {
            const auto line = host.Line();
            engage.CaptureLine(FeatureEngage::kDeflection, line.error.data(), host.samples);
            engage.CaptureLine(FeatureEngage::kHeight, line.height.data(), host.samples);
            if (engage.LinePending()) engage.Step();
        }
    }
    int Go() { return DoFeatureEngageCore(engage, host, run); }

    InstrumentModel& model;
    SimHost& host;
    FeatureEngage& engage;
    FeatureEngageRun run;
    int engageStatus = 0, waits = 0, withdrawals = 0;
    std::string macroAbort;
    std::vector<std::string> errors;
};

TEST(FeatureEngage, LandsOnTheSimulatedFeatureAndRestoresTheScan) {
    InstrumentModel model(FeatureSample(4000));
    SimHost host(model);
    FeatureEngage engage(host);
    ScreenRun run(model, host, engage);

    EXPECT_EQ(run.Go(), FeatureEngage::kDone) << host.log;
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(engage.Pass(), FeatureEngage::kLastPass);
    EXPECT_EQ(engage.FeatureChannel(), -1);
    EXPECT_NE(host.log.find("\nFound left spike at "), std::string::npos);
    EXPECT_NE(host.log.find("\nz pos -16384, tol 1310, "), std::string::npos) << host.log;

    // The tip went down until the pillar's top stood at the target within the tolerance.
    const auto top = model.ScanSignalLine(2.0, 1.0, 2.0, 1.0, 1).height[0];
    EXPECT_LT(std::abs(top - (-16384)), engage.ZTolerance());
    EXPECT_GT(engage.TipTravel(), 0);

    // Everything the engage changed went back, apart from the offsets, which stay on the
    // feature (height engage off): the last re-centring put the dome's top in the middle.
    EXPECT_EQ(host.scan.size, 20.0);
    EXPECT_EQ(host.scan.rate, 1.0);
    EXPECT_EQ(host.scan.angle, 12.0);
    EXPECT_TRUE(host.scan.yDisable);
    EXPECT_NEAR(host.scan.xOffset, 2.0, 0.2);
    EXPECT_NEAR(host.scan.yOffset, 1.0, 1e-9);
    EXPECT_EQ(host.stepSize, 2.0);
    EXPECT_EQ(host.output, 3);
    EXPECT_EQ(host.zLimit, 0.75);
    EXPECT_EQ(host.slots[1], FeatureEngage::kImageOff);
    EXPECT_FALSE(host.box);
}

TEST(FeatureEngage, HeightEngageReturnsTheOffsetsAndAnAngledScanFindsTheFeature) {
    InstrumentModel model(FeatureSample(4000));
    SimHost host(model);
    host.heightEngage = true;
    host.settings.angle = 30;
    host.settings.engageXOffset = 2.0 - std::cos(std::numbers::pi / 6) * 1.5;
    host.settings.engageYOffset = 1.0 + std::sin(std::numbers::pi / 6) * 1.5;
    FeatureEngage engage(host);
    ScreenRun run(model, host, engage);

    EXPECT_EQ(run.Go(), FeatureEngage::kDone) << host.log;
    EXPECT_EQ(engage.Pass(), FeatureEngage::kLastPass);
    EXPECT_EQ(host.scan.xOffset, 7.0);
    EXPECT_EQ(host.scan.yOffset, -3.0);
}

TEST(FeatureEngage, FailuresEndWithTheirResultAndMessage) {
    struct Case {
        const char* name;
        double gap;
        bool unreachable, motorThrows;
        double stepSize;
        int result;
        const char* message;
    };
    const Case cases[] = {
        {"surface out of reach", 4000, true, false, 5.0, FeatureEngage::kBeyondSafety,
         "Tip exceeded safety range"},
        {"motor fails", 4000, false, true, 0.1, FeatureEngage::kBeyondSafety,
         "Tip exceeded safety range"},
        {"tip pressed into the sample", -3000, false, false, 0.1, FeatureEngage::kSignalLost,
         "Lost tip signal, tip force too high"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentModel model(FeatureSample(c.gap));
        model.GetScenario().SetSurfaceUnreachable(c.unreachable);
        SimHost host(model);
        host.motorThrows = c.motorThrows;
        host.settings.stepSize = c.stepSize;
        FeatureEngage engage(host);
        ScreenRun run(model, host, engage);

        EXPECT_EQ(run.Go(), c.result) << host.log;
        ASSERT_EQ(run.errors.size(), 1u);
        EXPECT_EQ(run.errors[0], c.message);
        EXPECT_FALSE(engage.Running());
        EXPECT_EQ(host.stepSize, 2.0);
        EXPECT_FALSE(host.box);
    }
}

TEST(FeatureEngage, SafetyLimitIsTheStageSafetyPlus25OrElse20) {
    struct Case {
        std::optional<double> safety;
        double lastTravel;  // µm travelled when the limit is passed
    };
    for (const Case c : {Case{5.0, 31.0}, Case{std::nullopt, 21.0}, Case{0.9, 26.0}}) {
        InstrumentModel model(FeatureSample(4000));
        model.GetScenario().SetSurfaceUnreachable(true);
        SimHost host(model);
        host.safety = c.safety;
        host.settings.stepSize = 1.0;
        FeatureEngage engage(host);
        ScreenRun run(model, host, engage);
        EXPECT_EQ(run.Go(), FeatureEngage::kBeyondSafety);
        EXPECT_DOUBLE_EQ(engage.TipTravel(), c.lastTravel);
    }
}

TEST(FeatureEngage, EngageStatusIsReturnedWithoutStarting) {
    InstrumentModel model(FeatureSample(4000));
    SimHost host(model);
    FeatureEngage engage(host);
    ScreenRun run(model, host, engage);
    run.engageStatus = 16;
    EXPECT_EQ(run.Go(), 16);
    EXPECT_EQ(run.waits, 0);
    EXPECT_EQ(host.scan.size, 20.0);
}

TEST(FeatureEngage, AbortWithdrawsAndAbortsTheProgram) {
    InstrumentModel model(FeatureSample(4000));
    SimHost host(model);
    FeatureEngage engage(host);
    ScreenRun run(model, host, engage);
    // The button only asks; the waiting fiber performs the abort.
    run.run.waitSeconds = [&](double) { engage.RequestAbort(); };
    EXPECT_EQ(run.Go(), FeatureEngage::kAborted);
    EXPECT_EQ(run.macroAbort, "Feature engage has been aborted by user");
    EXPECT_EQ(run.withdrawals, 1);
    EXPECT_NE(host.log.find("\nUser abort, Immed. abort called, "), std::string::npos);
    EXPECT_EQ(host.scan.size, 20.0);
}

TEST(FeatureEngage, ChannelChoice) {
    InstrumentModel model(FeatureSample(4000));
    {
        // Shown already in the second slot: no channel is switched.
        SimHost host(model);
        host.slots = {FeatureEngage::kHeight, FeatureEngage::kDeflection, FeatureEngage::kImageOff};
        FeatureEngage engage(host);
        engage.Start();
        EXPECT_TRUE(engage.Running());
        EXPECT_EQ(host.slots[2], FeatureEngage::kImageOff);
        engage.Abort();
    }
    {
        // Shown nowhere, every slot in use: the warning, and nothing left running or waiting.
        SimHost host(model);
        host.slots = {FeatureEngage::kHeight, 96, 97};
        FeatureEngage engage(host);
        ScreenRun run(model, host, engage);
        EXPECT_EQ(run.Go(), FeatureEngage::kDone);
        ASSERT_EQ(host.warnings.size(), 1u);
        EXPECT_EQ(host.warnings[0],
                  "Channel not available for feedback signal analysis. \n"
                  "Please switch a channel to Deflection and try again");
        EXPECT_EQ(run.waits, 0);
        EXPECT_EQ(host.scan.size, 20.0);
    }
}

// Lines written by hand, the way a display hands them over.
class ScriptedLines : public ::testing::Test {
protected:
    ScriptedLines() : model(FeatureSample(4000)), host(model), engage(host) {}
    void Feed(std::int32_t signal, const std::vector<std::int16_t>& line) {
        engage.CaptureLine(signal, line.data(), int(line.size()));
        if (engage.LinePending()) engage.Step();
    }
    void SkipStartLines() {
        for (int i = 0; i < 10; ++i) Feed(FeatureEngage::kDeflection, Flat(512, 0));
    }
    static std::vector<std::int16_t> Flat(int n, std::int16_t v) {
        return std::vector<std::int16_t>(std::size_t(n), v);
    }

    InstrumentModel model;
    SimHost host;
    FeatureEngage engage;
};

TEST_F(ScriptedLines, ALineWithoutASpikeStepsTheMotorInstead) {
    engage.Start();
    SkipStartLines();
    ASSERT_EQ(engage.Waiting(), 0);
    const double x = host.scan.xOffset;
    Feed(FeatureEngage::kDeflection, Flat(512, 200));
    EXPECT_EQ(engage.Pass(), 0);
    EXPECT_EQ(host.scan.xOffset, x);
    EXPECT_DOUBLE_EQ(engage.TipTravel(), 0.1);
    EXPECT_EQ(host.waitText, "Tip:  0.00um");
}

TEST_F(ScriptedLines, SpikePositions) {
    struct Case {
        const char* name;
        int samples;
        std::vector<int> spikes;
        int position;
    };
    const Case cases[] = {
        {"single sample", 512, {100}, 100},
        {"two walls", 512, {100, 301}, 200},
        {"long line", 1024, {1000}, 1000},
        {"longest line", 4096, {3000, 4000}, 3500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeatureEngage engage(host);
        host.box = false;
        host.scan = {0, false, 10, 1, 0, 0};
        engage.Start();
        for (int i = 0; i < 10; ++i) {
            const auto flat = Flat(c.samples, 0);
            engage.CaptureLine(FeatureEngage::kDeflection, flat.data(), c.samples);
            engage.Step();
        }
        auto line = Flat(c.samples, 5);
        for (int s : c.spikes) line[std::size_t(s)] = 3000;
        engage.CaptureLine(FeatureEngage::kDeflection, line.data(), c.samples);
        engage.Step();
        EXPECT_EQ(engage.Pass(), 1);
        EXPECT_EQ(engage.FeaturePosition(), c.position);
        EXPECT_EQ(engage.FeatureChannel(), FeatureEngage::kHeight);
        engage.Abort();
    }
}

TEST_F(ScriptedLines, PassDelaySkipsLinesAfterEachRecentring) {
    struct Case {
        double delay, rate;
        int skipped;
    };
    for (const Case c : {Case{1.0, 1.5, 3}, Case{0.5, 2.0, 2}, Case{0.0, 1.0, 0}}) {
        SCOPED_TRACE(c.skipped);
        FeatureEngage engage(host);
        host.box = false;
        host.settings.passDelay = c.delay;
        host.settings.scanRate = c.rate;
        engage.Start();
        for (int i = 0; i < 10; ++i) {
            const auto flat = Flat(512, 0);
            engage.CaptureLine(FeatureEngage::kDeflection, flat.data(), 512);
            engage.Step();
        }
        auto spike = Flat(512, 0);
        spike[256] = 2000;
        engage.CaptureLine(FeatureEngage::kDeflection, spike.data(), 512);
        engage.Step();
        ASSERT_EQ(engage.Pass(), 1);
        EXPECT_EQ(engage.Waiting(), c.skipped);
        // Saturated Height lines while the scanner settles are not looked at...
        const auto railed = Flat(512, 32767);
        for (int i = 0; i < c.skipped; ++i) {
            engage.CaptureLine(FeatureEngage::kHeight, railed.data(), 512);
            engage.Step();
        }
        EXPECT_TRUE(engage.Running());
        // ...the next one is.
        engage.CaptureLine(FeatureEngage::kHeight, railed.data(), 512);
        engage.Step();
        EXPECT_EQ(engage.ResultCode(), FeatureEngage::kSignalLost);
        EXPECT_TRUE(engage.Done());
    }
}

TEST_F(ScriptedLines, AnAbortAskedForIsPerformedByTheNextStep) {
    engage.Start();
    SkipStartLines();
    engage.RequestAbort();
    EXPECT_TRUE(engage.Running());
    ASSERT_TRUE(engage.LinePending());
    engage.Step();
    EXPECT_EQ(engage.ResultCode(), FeatureEngage::kAborted);
    EXPECT_TRUE(engage.Done());
    EXPECT_FALSE(host.box);
    EXPECT_EQ(host.scan.size, 20.0);
}

TEST_F(ScriptedLines, TheNewestOfTwoLinesIsAnalysed) {
    engage.Start();
    SkipStartLines();
    auto spike = Flat(512, 0);
    spike[40] = 3000;
    Feed(FeatureEngage::kHeight, spike);  // not the feature signal: dropped
    EXPECT_FALSE(engage.LinePending());
    const auto flat = Flat(512, 0);
    engage.CaptureLine(FeatureEngage::kDeflection, spike.data(), 512);
    engage.CaptureLine(FeatureEngage::kDeflection, flat.data(), 512);
    engage.Step();
    EXPECT_EQ(engage.Pass(), 0);
    EXPECT_FALSE(engage.LinePending());
}

}  // namespace
