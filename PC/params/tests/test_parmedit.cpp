#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PC/params/parm.h"
#include "System/action.h"

namespace {

const char* const kThree[] = {"Low", "Mid", "High", nullptr};

struct Three : parm_select {
    Three() : parm_select(nullptr) { SetItems(kThree); }
};

parm_long* NewLong(std::int32_t value, std::int32_t minimum, std::int32_t maximum) {
    auto* p = new parm_long(nullptr);
    p->SetLimits(minimum, maximum);
    p->SetValueRaw(value);
    return p;
}

// ---- stepping -----------------------------------------------------------------------------

TEST(ParmEdit, LongTempStepThenAccept) {
    parm_long p(nullptr);
    p.SetLimits(0, 100);
    p.SetSteps(0, 1, 0);
    p.SetValueRaw(50);
    p.TempStep(3);
    EXPECT_TRUE(p.IsTemporary());
    EXPECT_EQ(p.TempValue(), 53);
    EXPECT_EQ(p.StoredValue(), 50);

    char value[kParmTextSize];
    p.Format(value, 2, nullptr, nullptr);
    EXPECT_STREQ(value, "50");
    p.FormatTemp(value, 2, nullptr, nullptr);
    EXPECT_STREQ(value, "53");
    EXPECT_EQ(p.StoredValue(), 50);

    p.Accept(nullptr);
    EXPECT_EQ(p.StoredValue(), 53);
    EXPECT_FALSE(p.IsTemporary());
    EXPECT_TRUE(p.IsChanged());

    p.TempStep(-200);
    EXPECT_EQ(p.TempValue(), 0);  // never below the minimum
    p.SetTemporary(false);
    p.SetTemporary(true);  // starts from the current value, not a stale pending one
    EXPECT_EQ(p.TempValue(), 53);
    p.TempStep(-200);
    p.SetTemporary(false);  // drops the pending value
    p.Accept(nullptr);
    EXPECT_EQ(p.StoredValue(), 53);
}

TEST(ParmEdit, LongRateAndMinimumStep) {
    parm_long p(nullptr);
    p.SetLimits(-100000, 100000);
    p.SetSteps(0.1, 0, 1);
    p.TempStep(1);
    EXPECT_EQ(p.TempValue(), 1);
    p.TempStep(1);
    EXPECT_EQ(p.TempValue(), 2);
    p.SetTemporary(false);

    p.SetValueRaw(1000);
    p.TempStep(1);
    EXPECT_EQ(p.TempValue(), 1100);
    p.SetTemporary(false);
    p.TempStep(-1);
    EXPECT_EQ(p.TempValue(), 900);
}

TEST(ParmEdit, FloatMinimumStepAndLimits) {
    parm_float f(nullptr);
    f.SetSteps(0, 0.1f, 0.1f);
    f.SetLimits(-1, 1);
    f.SetValueRaw(0.05f);
    f.TempStep(-1);
    EXPECT_NEAR(f.TempValue(), -0.05f, 1e-6);

    parm_float g(nullptr);  // minimum 0
    g.SetSteps(0, 0.1f, 0.1f);
    g.SetValueRaw(0.05f);
    g.TempStep(-1);
    EXPECT_FLOAT_EQ(g.TempValue(), 0.0f);

    parm_float h(nullptr);  // a zero step takes the minimum step upward
    h.SetSteps(0, 0, 0.25f);
    h.TempStep(-1);
    EXPECT_FLOAT_EQ(h.TempValue(), 0.0f);
    h.SetLimits(-5, 5);
    h.TempStep(-1);
    EXPECT_FLOAT_EQ(h.TempValue(), -0.25f);
}

TEST(ParmEdit, SelectStepsWrapBothWays) {
    Three s;
    s.set_value(1);
    s.TempStep(4);
    EXPECT_EQ(s.TempIndex(), 2);
    s.TempStep(-5);
    EXPECT_EQ(s.TempIndex(), 0);
    s.TempStep(-1);
    EXPECT_EQ(s.TempIndex(), 2);
    EXPECT_EQ(s.StoredIndex(), 1);
    s.Accept(nullptr);
    EXPECT_EQ(s.StoredIndex(), 2);
    EXPECT_FALSE(s.IsTemporary());

    Three t;
    t.set_value(2);
    t.SetTemporary(true);
    EXPECT_TRUE(t.IsTemporary());
    EXPECT_EQ(t.TempIndex(), 0);  // the smallest index stepping down reaches
    t.SetTemporary(false);
    t.Accept(nullptr);
    EXPECT_EQ(t.StoredIndex(), 2);

    parm_select empty(nullptr);
    empty.TempStep(3);  // no items: nothing to step through
    EXPECT_EQ(empty.TempIndex(), 0);
}

TEST(ParmEdit, StepInputAccumulatesCounts) {
    parm_long p(nullptr);
    p.SetLabelText("Lines");
    p.SetSteps(0, 1, 0);
    p.SetValueRaw(10);
    p.SetUnitsIndex(6, 2);
    char value[kParmTextSize] = "x";
    char units[kParmTextSize] = "x";
    char label[kParmTextSize] = "x";
    EXPECT_FALSE(p.StepInput(value, 0, 0, units, label));
    EXPECT_FALSE(p.StepInput(value, 0, 10, units, label));
    EXPECT_EQ(p.StepRemainder(), 10);
    EXPECT_FALSE(p.IsTemporary());
    EXPECT_TRUE(p.StepInput(value, 0, 15, units, label));
    EXPECT_EQ(p.StepRemainder(), 4);
    EXPECT_EQ(p.TempValue(), 11);
    EXPECT_STREQ(value, "11");
    EXPECT_STREQ(units, "nm");
    EXPECT_STREQ(label, "Lines");

    EXPECT_TRUE(p.StepInput(value, 0, -46, nullptr, nullptr));  // 4 - 46 = -42: two steps down
    EXPECT_EQ(p.StepRemainder(), 0);
    EXPECT_EQ(p.TempValue(), 9);

    EXPECT_TRUE(p.StepInput(value, 1, -3, units, label));  // keys: direct steps
    EXPECT_EQ(p.TempValue(), 6);
    EXPECT_FALSE(p.StepInput(value, 2, 5, units, label));

    Three s;
    EXPECT_FALSE(s.StepInput(value, 0, 100, nullptr, nullptr));
    EXPECT_TRUE(s.StepInput(value, 0, 1, nullptr, nullptr));
    EXPECT_STREQ(value, "Mid");

    parm_string t(nullptr, 8);
    std::strcpy(value, "x");
    EXPECT_FALSE(t.StepInput(value, 1, 1, units, label));
    EXPECT_STREQ(value, "");
    EXPECT_STREQ(units, "");
    EXPECT_STREQ(label, "");
}

// ---- typed text ---------------------------------------------------------------------------

TEST(ParmEdit, AcceptTypedText) {
    parm_float f(nullptr);
    f.SetLimits(-100, 100);
    f.TempStep(1);
    f.Accept("12.5 nm");  // a constant text: the units are cut from a copy
    EXPECT_FLOAT_EQ(f.StoredValue(), 12.5f);
    EXPECT_FALSE(f.IsTemporary());
    f.TempStep(1);
    f.Accept("abc");
    EXPECT_FLOAT_EQ(f.StoredValue(), 12.5f);
    EXPECT_FALSE(f.IsTemporary());
    f.Accept("500");
    EXPECT_FLOAT_EQ(f.StoredValue(), 100.0f);  // clamped

    parm_long l(nullptr);
    l.Accept("42 lines");
    EXPECT_EQ(l.StoredValue(), 42);

    parm_hex h(nullptr);
    h.Accept("1f");
    EXPECT_EQ(h.StoredValue(), 31);
    h.Accept("0x10");
    EXPECT_EQ(h.StoredValue(), 16);

    Three s;
    s.Accept("High");  // typed text is not parsed
    EXPECT_EQ(s.StoredIndex(), 0);

    parm_string t(nullptr, 5);
    t.Accept("abcdefgh");
    EXPECT_STREQ(t.GetText(), "abcde");
    EXPECT_TRUE(t.IsChanged());
    t.Accept(nullptr);
    EXPECT_STREQ(t.GetText(), "abcde");

    char text[] = "12.5 nm";
    EXPECT_EQ(f.CutUnits(text), 0);
    EXPECT_STREQ(text, "12.5 ");
    char plain[] = "7.25";
    f.CutUnits(plain);
    EXPECT_STREQ(plain, "7.25");
}

// ---- display ------------------------------------------------------------------------------

TEST(ParmEdit, FloatFormatValueSignificantDigits) {
    parm_float f(nullptr);
    struct Case {
        float value;
        const char* text;
    };
    char buffer[kParmTextSize];
    for (const Case& c : {Case{1.234f, "1.23"}, Case{12.34f, "12.3"}, Case{100.0f, "100"},
                          Case{0.01234f, "0.0123"}, Case{0.0f, "0.00"}, Case{-1.234f, "-1.23"},
                          Case{123456.0f, "123456"}, Case{0.0000012f, "0.000001"}}) {
        f.FormatValue(buffer, c.value);
        EXPECT_STREQ(buffer, c.text) << c.value;
    }
    f.SetDigits(5);
    f.FormatValue(buffer, 1.5f);
    EXPECT_STREQ(buffer, "1.5000");
}

TEST(ParmEdit, FormatValueOfEachType) {
    char buffer[kParmTextSize];
    parm_long l(nullptr);
    l.FormatValue(buffer, -42);
    EXPECT_STREQ(buffer, "-42");
    parm_hex h(nullptr);
    h.FormatValue(buffer, 255);
    EXPECT_STREQ(buffer, "0xff");
    Three s;
    s.FormatValue(buffer, 2);
    EXPECT_STREQ(buffer, "High");
    s.CurrentText(buffer);
    EXPECT_STREQ(buffer, "Low");
    parm_text t(nullptr, 10);
    t.SetText("hello");
    char units[kParmTextSize];
    t.Format(buffer, 2, units, nullptr);
    EXPECT_STREQ(buffer, "hello");

    parm_float f(nullptr);
    f.SetValueRaw(3.14159f);
    f.SetUnitsIndex(22, 2);
    f.FormatPlain(buffer, units, 2);
    EXPECT_STREQ(buffer, "3.14");
    EXPECT_STREQ(units, "V");
    l.SetValueRaw(7);
    l.FormatPlain(buffer, nullptr, 2);
    EXPECT_STREQ(buffer, "7");
    std::strcpy(units, "x");
    char* cursor = buffer;
    f.ScaledUnitsText(cursor, 2, units);
    EXPECT_STREQ(units, "");
}

// A formatter that writes "<value>!" for integers.
struct Bang : Action {
    void Do(const std::byte* args, ActionValue&) override {
        char* buffer;
        std::int32_t value;
        std::memcpy(&buffer, args, sizeof buffer);
        std::memcpy(&value, args + sizeof buffer, sizeof value);
        std::snprintf(buffer, kParmTextSize, "%d!", value);
    }
};

TEST(ParmEdit, FormatterTakesOverFormatValue) {
    parm_long* l = NewLong(5, 0, 10);
    l->SetFormatter(new Bang);
    char buffer[kParmTextSize];
    l->Format(buffer, 2, nullptr, nullptr);
    EXPECT_STREQ(buffer, "5!");
    l->SetFormatter(new Bang);  // the previous one is deleted
    l->SetFormatter(nullptr);
    l->Format(buffer, 2, nullptr, nullptr);
    EXPECT_STREQ(buffer, "5");
    delete l;
}

TEST(ParmEdit, DumpLinesAreByteExact) {
    char buffer[kParmTextSize];

    parm_long l(nullptr);
    l.SetLabelText("Lines");
    l.SetValueRaw(512);
    l.SetUnitsIndex(6, 3);
    l.DumpLine(buffer);
    EXPECT_EQ(std::string(buffer), "Lines                   512 nm        ");

    parm_float f(nullptr);
    f.SetLabelText("Gain");
    f.SetValueRaw(2.5f);
    f.SetUnitsIndex(22, 3);
    f.DumpLine(buffer);
    EXPECT_EQ(std::string(buffer), "Gain                  2.500 V        ");
    f.SetValueRaw(0);
    f.DumpLine(buffer);
    EXPECT_EQ(std::string(buffer), "Gain                      0 V        ");
    f.SetValueRaw(12345.0f);
    f.DumpLine(buffer);
    EXPECT_EQ(std::string(buffer), "Gain                  12345 V        ");

    Three s;
    s.SetLabelText("Mode");
    s.set_value(2);
    s.DumpLine(buffer);
    EXPECT_EQ(std::string(buffer), "Mode                   High        ");

    parm_string t(nullptr, 20);
    t.SetLabelText("Name");
    t.SetText("tip1");
    t.DumpLine(buffer);
    EXPECT_EQ(std::string(buffer), "Name                      tip1     ");

    parm base(nullptr);
    std::strcpy(buffer, "x");
    base.DumpLine(buffer);
    EXPECT_STREQ(buffer, "");
}

}  // namespace
