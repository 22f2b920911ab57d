// Auto gain adjustment against the simulated contact loop: the lines come from a tip scanning
// one line forth and back at the integral gain the adjustment set, so the measures fall and rise
// around the gain where trace and retrace agree best.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "PC/realtime/autogain.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/tests/coretest.h"
#include "sim/model/feedback.h"

namespace {

using namespace sim::model;

// The instrument behind the adjustment: the two gain elements with their parameters, the slow
// axis and the lines of the loop at the gains the controller has now.
class LoopBench {
public:
    struct Element {
        double present = 0, parameter = 0;
    };
    Element integral{0.8, 0.8}, proportional{0.4, 0.4};
    std::int32_t yDisable = 1, autoGainRequest = 1;
    int reloads = 0, boxOpened = 0, boxClosed = 0;
    std::vector<std::string> boxTexts;
    std::vector<double> gainsSet;
    std::function<void()> cancel;

    AutoGain::Services Services(const AutoGainSettings& settings) {
        AutoGain::Services s;
        s.settings = [settings] { return settings; };
        s.yDisable = [this] { return yDisable; };
        s.setYDisable = [this](std::int32_t v) { yDisable = v; };
        s.setGains = [this](double i, double p) {
            integral.present = i;
            proportional.present = p;
            gainsSet.push_back(i);
        };
        s.presentGain = [this] { return integral.present; };
        s.reapplyGains = [this] {
            integral.present = integral.parameter;
            proportional.present = proportional.parameter;
        };
        s.storeGains = [this](double i, double p) {
            integral = {i, i};
            proportional = {p, p};
        };
        s.reloadHardware = [this] { ++reloads; };
        s.redisplay = [] {};
        s.clearRequest = [this] { autoGainRequest = 0; };
        s.inNewFiber = [](std::function<void()> f) { f(); };
        s.openBox = [this](std::function<void()> c) {
            ++boxOpened;
            cancel = std::move(c);
        };
        s.boxText = [this](const std::string& t) { boxTexts.push_back(t); };
        s.closeBox = [this] { ++boxClosed; };
        return s;
    }

    // One line forth and back in Height counts as the screen shows them (both left to right).
    void ScanPair(std::int32_t samples, std::vector<std::int16_t>& trace,
                  std::vector<std::int16_t>& retrace) {
        // The controller's gain units: 0.2 of loop gain per unit.
        feedback_.SetGains(0.2 * proportional.present, 0.2 * integral.present);
        if (!settled_) loop_.Dwell(-20.0, 0.0, 2000);
        settled_ = true;
        const auto forth = loop_.TraceLine(0.0, -20.0, 20.0, samples, 8);
        const auto back = loop_.TraceLine(0.0, 20.0, -20.0, samples, 8);
        trace.resize(static_cast<std::size_t>(samples));
        retrace.resize(static_cast<std::size_t>(samples));
        for (std::size_t i = 0; i < trace.size(); ++i) {
            trace[i] = static_cast<std::int16_t>(forth[i] * 20.0);
            retrace[i] = static_cast<std::int16_t>(back[trace.size() - 1 - i] * 20.0);
        }
    }

private:
    static FeedbackParams Delayed() {
        FeedbackParams p;
        p.delayCycles = 2;
        return p;
    }
    SampleSurface surface_{};
    PiezoScanner scanner_{};
    Cantilever lever_{};
    ZFeedback feedback_{Delayed()};
    ContactLoop loop_{surface_, scanner_, lever_, feedback_, 1000.0};
    bool settled_ = false;
};

// Runs the adjustment to its end: the I/O side stores line pairs, the update steps them.
void RunToEnd(AutoGain& gain, LoopBench& bench, std::int32_t samples, int limit = 200) {
    std::vector<std::int16_t> trace, retrace;
    for (int turn = 0; turn < limit && gain.Running(); ++turn) {
        bench.ScanPair(samples, trace, retrace);
        gain.StoreLine(trace.data(), samples, 0);
        gain.StoreLine(retrace.data(), samples, 1);
        ASSERT_TRUE(gain.StepPending());
        gain.Step();
    }
}

struct Questions {
    Questions(bool yes) {
        SetMessageBoxAnswerHook([this, yes](const MessageBoxRequest& r) {
            asked.push_back(r);
            return yes;
        });
    }
    ~Questions() { SetMessageBoxAnswerHook({}); }
    std::vector<MessageBoxRequest> asked;
};

AutoGainSettings Sweep(double start, double end, double increment, std::int32_t lines) {
    AutoGainSettings s;
    s.start = start;
    s.end = end;
    s.increment = increment;
    s.factor = 0.5;
    s.maxShift = 0.02;
    s.offset = 1.0;
    s.linesPerGain = lines;
    return s;
}

std::string Offered(double gain, double measure) {
    char text[120];
    std::snprintf(text, sizeof text,
                  "Gain is %5.2f with %5.2f TMR.  Do you want to use this value?", gain, measure);
    return text;
}

class AutoGainTest : public ::testing::Test {
protected:
    void SetUp() override { coretest::StartRuntime(); }
    LoopBench bench;
};

TEST_F(AutoGainTest, FiveGainsAreEvaluatedAndTheMinimumIsOffered) {
    const AutoGainSettings settings = Sweep(0.5, 1.5, 0.25, 2);
    Questions yes(true);
    AutoGain gain(bench.Services(settings));
    gain.Start(128);
    EXPECT_EQ(bench.yDisable, 0);  // the slow axis stops: one line over and over
    RunToEnd(gain, bench, 128);
    EXPECT_FALSE(gain.Running());
    EXPECT_EQ(bench.gainsSet, (std::vector<double>{0.5, 0.75, 1.0, 1.25, 1.5}));
    const std::vector<double>& m = gain.GainMeasures();
    ASSERT_EQ(m.size(), 5u);
    // Lagging at the low end, ringing at the high end.
    EXPECT_GT(m[0], m[3]);
    EXPECT_GT(m[4], m[3]);
    AutoGain::Offer offer;
    ASSERT_TRUE(AutoGain::Evaluate(m, settings, offer));
    EXPECT_GT(offer.gain, 1.0);
    EXPECT_LT(offer.gain, 1.5);
    ASSERT_EQ(yes.asked.size(), 1u);
    EXPECT_EQ(yes.asked[0].title, "Auto Gain Adjust");
    EXPECT_EQ(yes.asked[0].text, Offered(offer.gain, offer.measure));
    // Yes: both gains take the offer, the proportional one by the factor.
    EXPECT_DOUBLE_EQ(bench.integral.parameter, offer.gain);
    EXPECT_DOUBLE_EQ(bench.proportional.parameter, offer.gain * 0.5);
    EXPECT_EQ(bench.yDisable, 1);
    EXPECT_EQ(bench.autoGainRequest, 0);
    EXPECT_EQ(bench.boxOpened, 1);
    EXPECT_EQ(bench.boxClosed, 1);
    ASSERT_EQ(bench.boxTexts.size(), 5u);
    EXPECT_EQ(bench.boxTexts[0].rfind("Int. Gain:  0.50, TMR: ", 0), 0u) << bench.boxTexts[0];
}

TEST_F(AutoGainTest, NoLeavesBothGainsAsTheyWere) {
    Questions no(false);
    AutoGain gain(bench.Services(Sweep(0.5, 1.5, 0.25, 1)));
    gain.Start(128);
    RunToEnd(gain, bench, 128);
    ASSERT_EQ(no.asked.size(), 1u);
    EXPECT_EQ(no.asked[0].kind, MessageBoxKind::YesNo);
    EXPECT_DOUBLE_EQ(bench.integral.present, 0.8);
    EXPECT_DOUBLE_EQ(bench.integral.parameter, 0.8);
    EXPECT_DOUBLE_EQ(bench.proportional.present, 0.4);
    EXPECT_DOUBLE_EQ(bench.proportional.parameter, 0.4);
}

TEST_F(AutoGainTest, OneLinePairPerGainStepsThroughTheGainsUpToTheEnd) {
    Questions yes(true);
    AutoGain gain(bench.Services(Sweep(1, 2, 0.5, 1)));
    gain.Start(64);
    RunToEnd(gain, bench, 64);
    EXPECT_EQ(bench.gainsSet, (std::vector<double>{1, 1.5, 2}));
    EXPECT_EQ(gain.GainMeasures().size(), 3u);
}

TEST_F(AutoGainTest, OnlyAnUpwardParabolaWithItsVertexInsideIsOffered) {
    const AutoGainSettings s = Sweep(0.5, 1.5, 0.25, 1);
    struct Case {
        const char* what;
        std::vector<double> measures;
        bool offered;
    };
    const Case cases[] = {
        {"upward, vertex inside", {90, 40, 10, 20, 60}, true},
        // A downward parabola's vertex is the worst agreement, not the best.
        {"downward, vertex inside", {10, 60, 80, 60, 10}, false},
        {"flat", {30, 30, 30, 30, 30}, false},
        {"straight", {10, 20, 30, 40, 50}, false},
        {"upward, vertex beyond the end", {90, 70, 52, 40, 30}, false},
        {"too few gains", {50, 20}, false},
    };
    for (const Case& c : cases) {
        AutoGain::Offer offer;
        EXPECT_EQ(AutoGain::Evaluate(c.measures, s, offer), c.offered) << c.what;
    }
    AutoGain::Offer offer;
    ASSERT_TRUE(AutoGain::Evaluate({90, 40, 10, 20, 60}, s, offer));
    // The least-squares parabola 88/7 - 8u + 110/7 u^2 about the middle step (u = x - 2) has
    // its vertex at u = 14/55: the gain 0.5 + (124/55) x 0.25, the measure 4448/385.
    EXPECT_NEAR(offer.gain, 117.0 / 110.0, 1e-9);
    EXPECT_NEAR(offer.measure, 4448.0 / 385.0, 1e-9);
}

TEST_F(AutoGainTest, WithoutAValidMinimumThePreviousGainStays) {
    Questions yes(true);
    // A range where the loop only rings more: the fit's minimum lies below the start.
    AutoGain gain(bench.Services(Sweep(3.0, 4.0, 0.25, 1)));
    gain.Start(128);
    RunToEnd(gain, bench, 128);
    ASSERT_EQ(yes.asked.size(), 1u);
    EXPECT_EQ(yes.asked[0].kind, MessageBoxKind::Quit);
    EXPECT_EQ(yes.asked[0].text, "Did not find valid integral gain, using previous value");
    EXPECT_DOUBLE_EQ(bench.integral.present, 0.8);
    EXPECT_DOUBLE_EQ(bench.integral.parameter, 0.8);
}

TEST_F(AutoGainTest, CancelRestoresTheScanAndTheGains) {
    Questions yes(true);
    AutoGain gain(bench.Services(Sweep(0.5, 1.5, 0.25, 2)));
    gain.Start(64);
    std::vector<std::int16_t> trace, retrace;
    bench.ScanPair(64, trace, retrace);
    gain.StoreLine(trace.data(), 64, 0);
    gain.StoreLine(retrace.data(), 64, 1);
    gain.Step();
    ASSERT_TRUE(bench.cancel);
    bench.cancel();
    EXPECT_FALSE(gain.Running());
    EXPECT_EQ(bench.yDisable, 1);
    EXPECT_EQ(bench.autoGainRequest, 0);
    EXPECT_EQ(bench.boxClosed, 1);
    EXPECT_DOUBLE_EQ(bench.integral.present, 0.8);
    // No gain was measured: nothing to offer.
    ASSERT_EQ(yes.asked.size(), 1u);
    EXPECT_EQ(yes.asked[0].kind, MessageBoxKind::Quit);
}

TEST_F(AutoGainTest, LongLinesFillWholeSlotsAndOtherLengthsAreNotStored) {
    AutoGain gain(bench.Services(Sweep(0.5, 1.5, 0.25, 1)));
    gain.Start(1024);
    std::vector<std::int16_t> longer(2048, 7), line(1024);
    for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<std::int16_t>(i % 97);
    // A line of another length belongs to another geometry.
    gain.StoreLine(longer.data(), 2048, 0);
    gain.StoreLine(longer.data(), 2048, 1);
    EXPECT_FALSE(gain.StepPending());
    // A retrace before its trace is not a pair.
    gain.StoreLine(line.data(), 1024, 1);
    EXPECT_FALSE(gain.StepPending());
    gain.StoreLine(line.data(), 1024, 0);
    gain.StoreLine(line.data(), 1024, 1);
    EXPECT_TRUE(gain.StepPending());
    // While the pair waits for its step no line is stored over it.
    gain.StoreLine(longer.data(), 1024, 0);
    Questions yes(true);
    gain.Step();
    ASSERT_EQ(gain.GainMeasures().size(), 1u);
    EXPECT_DOUBLE_EQ(gain.GainMeasures()[0], 0.0);
}

TEST(AutoGainPairMeasure, TheBestShiftIsTakenWithinTheLargestShift) {
    // A ramp of steps, the retrace the trace moved by three samples.
    const int n = 200;
    std::vector<std::int16_t> base(n + 3);
    for (int i = 0; i < n + 3; ++i)
        base[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((i / 10) % 2 ? 400 : -400);
    const std::vector<std::int16_t> trace(base.begin(), base.begin() + n);
    const std::vector<std::int16_t> retrace(base.begin() + 3, base.end());
    const auto measure = [&](double maxShift) {
        std::vector<std::int16_t> t = trace, r = retrace;
        return AutoGain::PairMeasure(t, r, maxShift);
    };
    // 0.01 of 200 samples reaches two samples, 0.02 four: only then are the lines aligned.
    const double unshifted = measure(0.0), short2 = measure(0.01), aligned = measure(0.02);
    EXPECT_GT(unshifted, 100.0);
    EXPECT_LT(short2, unshifted);
    EXPECT_LT(aligned, short2 / 4);
    // Identical lines measure 0, their cubic trend removed alike.
    std::vector<std::int16_t> a(n), b(n);
    for (int i = 0; i < n; ++i)
        a[static_cast<std::size_t>(i)] = b[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(i * i / 20 - 3 * i + 100);
    EXPECT_DOUBLE_EQ(AutoGain::PairMeasure(a, b, 0.02), 0.0);
}

}  // namespace
