// The monitor's lines as the window paints them: number formats by magnitude, free texts,
// bounded texts and lines out of range.
#include "tools/Pellix/monitorstate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

using pellix::LineText;
using pellix::MonitorLine;
using pellix::MonitorState;

TEST(MonitorFormat, DecimalsFollowTheMagnitudeAndNumbersTakeFiveCharacters) {
    struct Case {
        double value;
        const char* shown;
    };
    const Case cases[] = {
        {0.0042, "0.004"}, {7.25, " 7.25"},   {42.42, " 42.4"}, {12345, "12345"}, {-3.5, "-3.50"},
        {0.5, "0.500"},    {1, " 1.00"},      {10, " 10.0"},    {100, "  100"},   {0, "    0"},
        {999.9, " 1000"},  {-0.25, "-0.250"}, {1e-9, "0.000"},
    };
    for (const Case& c : cases) {
        MonitorLine line;
        line.label = "R";
        line.units = "Ohm";
        line.value = c.value;
        EXPECT_EQ(LineText(line), std::string("R ") + c.shown + " Ohm") << c.value;
    }
}

TEST(MonitorFormat, ANumberThatIsNoneShowsWithoutDecimals) {
    EXPECT_EQ(pellix::ValueDecimals(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(pellix::ValueDecimals(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(pellix::ValueDecimals(0.0), 0);
    EXPECT_EQ(pellix::ValueDecimals(-0.0), 0);
}

TEST(MonitorState, AFreeTextHidesItsLineUntilClearedByAnEmptyOrNullText) {
    MonitorState state;
    state.Start(2);
    state.SetLabel(0, "I");
    state.SetValue(0, 7.25);
    state.SetUnits(0, "nA");
    state.SetString(0, "Overload");
    EXPECT_EQ(LineText(state.Snapshot().line[0]), "Overload");
    EXPECT_STREQ(state.FreeText(0), "Overload");
    state.SetString(0, "");
    EXPECT_EQ(LineText(state.Snapshot().line[0]), "I  7.25 nA");
    state.SetString(0, "Overload");
    state.SetString(0, nullptr);
    EXPECT_EQ(LineText(state.Snapshot().line[0]), "I  7.25 nA");
    EXPECT_STREQ(state.FreeText(0), "");
}

TEST(MonitorState, LinesOutsideTheTableStoreNothing) {
    MonitorState state;
    state.Start(10);
    state.SetValue(10, 5.0);
    state.SetValue(-1, 5.0);
    EXPECT_EQ(state.Value(10), 0.0);
    EXPECT_EQ(state.Value(-1), 0.0);
    EXPECT_EQ(state.FreeText(10), nullptr);
    state.SetValue(9, 5.0);
    EXPECT_EQ(state.Value(9), 5.0);
    const auto snapshot = state.Snapshot();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(snapshot.line[i].value, 0.0) << i;
}

TEST(MonitorState, TextsKeepTheirFirstNineteenCharacters) {
    MonitorState state;
    state.Start(1);
    const char* longText = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25
    state.SetLabel(0, longText);
    state.SetUnits(0, longText);
    state.SetString(0, longText);
    state.SetTitle(longText);
    const auto snapshot = state.Snapshot();
    EXPECT_EQ(snapshot.line[0].label, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(snapshot.line[0].units, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(snapshot.line[0].free, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(snapshot.title, "ABCDEFGHIJKLMNOPQRS");
    state.SetLabel(0, nullptr);
    EXPECT_EQ(state.Snapshot().line[0].label, "");
}

TEST(MonitorState, StartClearsTheValuesOfItsLinesAndTheTitleAndLimitsTheCount) {
    MonitorState state;
    state.SetValue(0, 1.0);
    state.SetValue(5, 2.0);
    state.SetTitle("Old");
    state.Start(3);
    EXPECT_EQ(state.Value(0), 0.0);
    EXPECT_EQ(state.Value(5), 2.0);
    EXPECT_EQ(state.Snapshot().title, "Monitor");
    state.Start(25);
    EXPECT_EQ(state.Lines(), 10);
    state.Start(-2);
    EXPECT_EQ(state.Lines(), 0);
}

// A paint takes its copy under the same lock as the setters: every copied line is one that a
// setter stored whole, never a mix of two.
TEST(MonitorState, APaintNeverSeesALineHalfWritten) {
    MonitorState state;
    state.Start(1);
    const std::string a(19, 'A'), b(19, 'B');
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) state.SetString(0, (i % 2 ? a : b).c_str());
    });
    for (int i = 0; i < 20000; ++i) {
        const std::string seen = state.Snapshot().line[0].free;
        ASSERT_TRUE(seen.empty() || seen == a || seen == b) << seen;
    }
    stop = true;
    writer.join();
}
