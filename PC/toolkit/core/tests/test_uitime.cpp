#include <gtest/gtest.h>

#include <string>

#include "PC/toolkit/core/uitime.h"

namespace {

UI_TIME At(int h, int m, int s = 0, int hs = 0) {
    UI_TIME t(0);
    EXPECT_EQ(t.Import(h, m, s, hs), 0);
    return t;
}

std::string Formatted(const UI_TIME& t, int flags) {
    char buffer[32];
    t.Format(buffer, flags);
    return buffer;
}

}  // namespace

TEST(CoreUiTime, ImportLimits) {
    UI_TIME t(1234);
    EXPECT_EQ(t.Import(24, 0, 0, 0), 1);
    EXPECT_EQ(t.Import(0, 60, 0, 0), 1);
    EXPECT_EQ(t.Import(0, 0, 60, 0), 1);
    EXPECT_EQ(t.Import(0, 0, 0, 100), 1);
    EXPECT_EQ(t.Import(-1, 0, 0, 0), 1);
    EXPECT_EQ(t.Value(), 1234);
    EXPECT_EQ(t.Import(23, 59, 59, 99), 0);
    EXPECT_EQ(t.Value(), 8639999);
    int h = -1, m = -1, s = -1, hs = -1;
    t.Export(&h, &m, &s, &hs);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(m, 59);
    EXPECT_EQ(s, 59);
    EXPECT_EQ(hs, 99);
    UI_TIME none(UI_TIME::kNoTime);
    none.Export(&h, nullptr, &s, nullptr);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(At(1, 0).Difference(At(0, 59, 59, 50)), 50);
    UI_TIME copy(0);
    EXPECT_EQ(copy.AssignValue(At(0, 0, 1)), 100);
    EXPECT_EQ(copy.Assign(At(0, 0, 2)), 0);
    EXPECT_EQ(copy.Value(), 200);
}

TEST(CoreUiTime, PackedTime) {
    UI_TIME t(5);
    EXPECT_EQ(t.FromPackedTime(-1), 0);
    EXPECT_EQ(t.Value(), UI_TIME::kNoTime);
    std::int32_t packed = 99;
    t.ToPackedTime(&packed);
    EXPECT_EQ(packed, 0);
    EXPECT_EQ(t.FromPackedTime((13 << 11) | (5 << 5) | 15), 0);
    EXPECT_EQ(t.Value(), At(13, 5, 30).Value());
    t.ToPackedTime(&packed);
    EXPECT_EQ(packed, (13 << 11) | (5 << 5) | 15);
    // 31 in the seconds field means 62 seconds: refused, the value stays.
    EXPECT_EQ(t.FromPackedTime((1 << 11) | 31), 1);
    EXPECT_EQ(t.Value(), At(13, 5, 30).Value());
    // Odd seconds pack down to the even second.
    At(0, 0, 7).ToPackedTime(&packed);
    EXPECT_EQ(packed, 3);
}

TEST(CoreUiTime, Format) {
    struct Case {
        UI_TIME time;
        int flags;
        const char* text;
    };
    const Case cases[] = {
        {At(13, 5), 0, "1:05 p.m."},
        {At(13, 5), 0x0020, "13:05"},
        {At(13, 5, 30), 0x0021, "13:05:30"},
        {At(13, 5, 30, 7), 0x0023, "13:05:30.07"},
        {At(0, 7), 0, "12:07 a.m."},
        {At(12, 0), 0, "12:00 p.m."},
        {At(9, 5), 0x0040, "09:05 a.m."},
        {At(9, 5), 0x0200, "9:05 A.M."},
        {At(9, 5), 0x0400, "9:05 a.m."},
        {At(13, 5), 0x0030, "1:05 p.m."},   // 12-hour wins over 24-hour
        {At(9, 5, 3), 0x0121, "090503"},    // no separators, zero filled first part
        {At(9, 5, 3), 0x01A1, "09:05:03"},  // 0x0080 keeps the separators
        {At(9, 5, 3, 4), 0x0123, "090503.04"},
        {At(9, 5, 3), 0x0025, "5:03"},  // no hours: minutes come first
        {At(9, 5, 3), 0x002D, "3"},
        {At(21, 5, 3), 0x000D, "3 p.m."},
        {UI_TIME(UI_TIME::kNoTime), 0x0020, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Formatted(c.time, c.flags), c.text) << std::hex << c.flags;
}

TEST(CoreUiTime, Parse) {
    struct Case {
        const char* text;
        int flags;
        int answer;
        std::int32_t value;
    };
    const std::int32_t before = 4242;
    const Case cases[] = {
        {"12:30 a.m.", 0, 0, At(0, 30).Value()},
        {"12:30 p.m.", 0, 0, At(12, 30).Value()},
        {"1:05 P.M.", 0, 0, At(13, 5).Value()},
        {"13:00 p.m.", 0, 1, before},
        {"13:00 a.m.", 0, 1, before},
        {"13:05", 0, 0, At(13, 5).Value()},
        {"  at 7:08", 0, 0, At(7, 8).Value()},
        {"13:05:30", 0, 0, At(13, 5).Value()},  // seconds not enabled
        {"13:05:30", 0x0001, 0, At(13, 5, 30).Value()},
        {"13:05:30.25", 0x0003, 0, At(13, 5, 30, 25).Value()},
        {"1305", 0x0100, 0, At(13, 5).Value()},
        {"130530", 0x0101, 0, At(13, 5, 30).Value()},
        {"24:00", 0, 1, before},
        {"10:75", 0, 1, before},
        {"10:15:75", 0, 1, before},  // refused even when not kept
        {"10", 0, 0, At(10, 0).Value()},
        {"", 0, 0, UI_TIME::kNoTime},
    };
    for (const Case& c : cases) {
        UI_TIME t(before);
        EXPECT_EQ(t.Parse(c.text, c.flags), c.answer) << c.text;
        EXPECT_EQ(t.Value(), c.value) << c.text;
    }
}

TEST(CoreUiTime, InjectedClock) {
    {
        UiTestClock clock(At(10, 0).Value());
        EXPECT_EQ(UI_TIME().Value(), At(10, 0).Value());
        clock.Advance(40);
        UI_TIME t(0);
        t.SetNow();
        EXPECT_EQ(t.Value(), At(10, 0, 0, 40).Value());
        EXPECT_EQ(t.Parse("", TMF_SYSTEM), 0);
        EXPECT_EQ(t.Value(), clock.Now());
    }
    // The system clock again: a time of day.
    const std::int32_t now = UI_TIME().Value();
    EXPECT_GE(now, 0);
    EXPECT_LT(now, UI_TIME::kDay);
}
