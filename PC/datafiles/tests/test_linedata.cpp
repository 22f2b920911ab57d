// "Cursor location" of the line-data lists: its text form (eight numbers, or four from older
// files), its saved state and its dump line's decimals, a zero mean included.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PC/datafiles/linedata.h"

namespace {

std::unique_ptr<CursorLocationParm> Cursor(const CursorLocationParm::Points& points) {
    auto p = std::make_unique<CursorLocationParm>(nullptr);
    p->SetStaticLabelText("Cursor location");
    p->SetValueRecord(points.data());
    return p;
}

TEST(CursorLocation, ReadsEightNumbersOrFourKeepingTheRest) {
    const CursorLocationParm::Points start = {9, 9, 9, 9, 5, 6, 7, 8};
    const struct {
        const char* text;
        CursorLocationParm::Points expected;
        std::size_t consumed;
    } cases[] = {
        {"1 2 3 4 5.5 6 7 8e1 rest", {1, 2, 3, 4, 5.5, 6, 7, 80}, 19},
        {"1 2 3 4", {1, 2, 3, 4, 5, 6, 7, 8}, 7},
        {"1 2 3 4 x", {1, 2, 3, 4, 5, 6, 7, 8}, 7},
        {"1 2 3", start, 0},
        {"", start, 0},
    };
    for (const auto& c : cases) {
        auto p = Cursor(start);
        p->MarkSet(false);
        const char* cursor = c.text;
        p->ReadValue(cursor);
        EXPECT_EQ(p->Value(), c.expected) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(cursor - c.text), c.consumed) << c.text;
        EXPECT_TRUE(p->IsSet()) << c.text;
    }
}

TEST(CursorLocation, WritesEightNumbersAndKeepsThemInItsState) {
    auto p = Cursor({1.5, -2, 3e-7, 4, 0, 0, 0, 1e6});
    char text[256];
    char* cursor = text;
    ASSERT_TRUE(p->WriteValue(cursor, text + sizeof text));
    EXPECT_STREQ(text, "1.5 -2 3e-07 4 0 0 0 1e+06");
    EXPECT_EQ(cursor, text + std::strlen(text));
    std::vector<char> state(256);
    char* out = state.data();
    ASSERT_TRUE(p->SaveState(out, state.data() + state.size()));
    auto q = Cursor({});
    const char* in = state.data();
    ASSERT_TRUE(q->RestoreState(in, state.data() + state.size()));
    EXPECT_EQ(in, out);
    EXPECT_EQ(q->Value(), p->Value());
}

TEST(CursorLocation, DumpDecimalsFollowTheMeanOfTheFirstPoints) {
    const struct {
        CursorLocationParm::Points points;
        const char* value;
    } cases[] = {
        {{0.05, 0.05, 0.05, 0.05}, "0.050"},
        {{5, 5, 5, 5}, "5.00"},
        {{12.25, 12, 12, 12}, "12.2"},
        {{250, 250, 250, 250}, "250"},
        // The default all-zero location.
        {{}, "0.000"},
    };
    for (const auto& c : cases) {
        char line[kParmTextSize];
        Cursor(c.points)->DumpLine(line);
        EXPECT_EQ(std::string(line), std::string("Cursor location    ") + c.value + "         ")
            << c.value;
    }
    EXPECT_EQ(CursorDumpPrecision(0), 3);
    EXPECT_EQ(CursorDumpPrecision(-0.0), 3);
    EXPECT_EQ(CursorDumpPrecision(99.9), 1);
}

}  // namespace
