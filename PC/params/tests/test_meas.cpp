#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "PC/params/meas.h"
#include "System/fatal.h"

namespace {

// The text of the fatal error that fn raises ("" when none).
std::string FatalText(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const SysAbortError& e) {
        return e.what();
    }
    return "";
}

// ---- construction and parsing -------------------------------------------------------------

TEST(MeasParse, ValueAndUnitTexts) {
    struct Case {
        const char* text;
        double value;
        const char* units;
    };
    const Case cases[] = {
        {"5 nm", 5.0, "nm"}, {"5nm", 5.0, ""},  // no blank: the value alone
        {"nm", 0.0, "nm"},                      // no number: the units alone
        {"", 0.0, ""},       {"   ", 0.0, ""},         {"  -2.5   um/V", -2.5, "um/V"},
        {"5 ", 5.0, ""},  // only blanks after the blank
        {".5", 0.5, ""},     {"+3e2 Hz", 300.0, "Hz"}, {"1.5 1/s", 1.5, "1/s"},
        {"nm ", 0.0, "nm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Meas m(c.text);
        EXPECT_DOUBLE_EQ(m.Value(), c.value);
        EXPECT_EQ(m.GetUnits().Print(), c.units);
    }
    Meas m(7.0, "V");
    m.Parse(nullptr);
    EXPECT_EQ(m.Value(), 0.0);
    EXPECT_TRUE(m.IsScalar());
}

TEST(MeasBasics, ConstructorsAndAccess) {
    EXPECT_EQ(Meas().Value(), 0.0);
    EXPECT_TRUE(Meas().IsScalar());
    EXPECT_EQ(Meas(3).Value(), 3.0);
    EXPECT_EQ(Meas(2.5f).Value(), 2.5);
    EXPECT_EQ(Meas(4L).Value(), 4.0);
    EXPECT_EQ(Meas(7u).Value(), 7.0);
    EXPECT_EQ(Meas(std::int16_t{-3}).Value(), -3.0);
    Meas m(5.0, unitsNm);
    EXPECT_EQ(m.UnitsCopy().Print(), "nm");
    m.SetValue(6.0);
    EXPECT_EQ(m.ToText(), "6.000 nm");
    m.SetUnits(unitsV);
    EXPECT_EQ(m.ToText(), "6.000 V");
    Meas copy;
    copy = m;
    EXPECT_EQ(copy.ToText(), "6.000 V");
    m.Clear();
    EXPECT_EQ(m.ToText(), "0 ");
    EXPECT_EQ(copy.ToText(), "6.000 V");
}

// ---- conversion ---------------------------------------------------------------------------

TEST(MeasConvert, ValueInConvertToAutoScale) {
    EXPECT_DOUBLE_EQ(Meas(5000.0, "nm").ValueIn(unitsUm), 5.0);
    EXPECT_DOUBLE_EQ(Meas(5.0, "um/mV").ValueIn(unitsNmPerV), 5e6);
    EXPECT_DOUBLE_EQ(Meas(3.0).ValueIn(unitsOne), 3.0);

    const Meas um = Meas(5000.0, "nm").ConvertTo(unitsUm);
    EXPECT_DOUBLE_EQ(um.Value(), 5.0);
    EXPECT_EQ(um.GetUnits().Print(), "um");

    const Meas picked = Meas(0.000012, "m").ConvertTo(Units("?m"));
    EXPECT_NEAR(picked.Value(), 12.0, 1e-9);
    EXPECT_EQ(picked.GetUnits().Print(), "um");

    const Meas scaled = Meas(0.000012, "m").AutoScale();
    EXPECT_NEAR(scaled.Value(), 12.0, 1e-9);
    EXPECT_EQ(scaled.GetUnits().Print(), "um");

    const Meas fromNm = Meas(5000.0, "nm").AutoScale();
    EXPECT_NEAR(fromNm.Value(), 5.0, 1e-9);
    EXPECT_EQ(fromNm.GetUnits().Print(), "um");

    const Meas perSecond = Meas(5000.0, "V/s").AutoScale();  // the numerator gets the prefix
    EXPECT_NEAR(perSecond.Value(), 5.0, 1e-9);
    EXPECT_EQ(perSecond.GetUnits().Print(), "kV/s");

    const Meas zero = Meas(0.0, "?m").AutoScale();
    EXPECT_EQ(zero.Value(), 0.0);
    EXPECT_EQ(zero.GetUnits().Print(), "?m");
    EXPECT_EQ(zero.ToText(), "0 ?m");
}

TEST(MeasConvert, MismatchIsFatal) {
    EXPECT_EQ(FatalText([] { (void)Meas(1.0, "V").ValueIn(unitsNm); }),
              "Meas::AbortUnits: Units don't match, V != nm");
    EXPECT_EQ(FatalText([] { (void)Meas(1.0, "um").ConvertTo(Units("um*um")); }),
              "Meas::AbortUnits: Units don't match, um != um*um");
    EXPECT_EQ(FatalText([] { (void)Meas(1.0, "1/s").ValueIn(unitsOne); }),
              "Meas::AbortUnits: Units don't match, 1/s != ");
    EXPECT_THROW((void)Meas(1.0, "V").ValueIn(unitsNm), SysAbortError);
}

TEST(MeasConvert, AbortUnitsCutsLongTexts) {
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += (i ? "*V" : "V");  // 79 characters
    std::string longer = longText + "*" + longText;             // 159 characters
    const Meas m(1.0, Units(longer));
    const std::string text = FatalText([&] { m.AbortUnits(unitsNm); });
    EXPECT_EQ(text, "Meas::AbortUnits: Units don't match, " + longer.substr(0, 99) + " != nm");
}

// ---- arithmetic ---------------------------------------------------------------------------

TEST(MeasArithmetic, AddAndSubtractConvertToLeftUnits) {
    const Meas a = Meas(5.0, "um") + Meas(300.0, "nm");
    EXPECT_NEAR(a.Value(), 5.3, 1e-12);
    EXPECT_EQ(a.GetUnits().Print(), "um");

    const Meas b = Meas(300.0, "nm") + Meas(5.0, "um");
    EXPECT_NEAR(b.Value(), 5300.0, 1e-9);
    EXPECT_EQ(b.GetUnits().Print(), "nm");

    const Meas c = Meas(5.0, "um") - Meas(300.0, "nm");
    EXPECT_NEAR(c.Value(), 4.7, 1e-12);

    Meas d(2.0);
    d += 3.0;
    d -= 1.0;
    EXPECT_EQ(d.Value(), 4.0);
    EXPECT_EQ((Meas(1.0) + 2).Value(), 3.0);
}

TEST(MeasArithmetic, FatalTexts) {
    EXPECT_EQ(FatalText([] { (void)(Meas(1.0, "V") + Meas(1.0, "A")); }),
              "Meas::AbortUnits: Units don't match, V != A");
    EXPECT_EQ(FatalText([] { (void)(Meas(1.0, "nm") - Meas(1.0, "nm/V")); }),
              "Meas::AbortUnits: Units don't match, nm != nm/V");
    EXPECT_EQ(FatalText([] {
                  Meas m(1.0, "V");
                  m += 1.0;
              }),
              "Meas::operator +=: scalar add not allowed");
    EXPECT_EQ(FatalText([] {
                  Meas m(1.0, "V");
                  m += 0.0;
              }),
              "Meas::operator +=: scalar add not allowed");
    EXPECT_EQ(FatalText([] {
                  Meas m(1.0, "V");
                  m -= 0.0;
              }),
              "Meas::operator -=: scalar subtract not allowed");
    EXPECT_EQ(FatalText([] { (void)(Meas(1.0, "V") - 2.0); }),
              "Meas::operator -=: scalar subtract not allowed");
}

TEST(MeasArithmetic, MultiplyDivideInverse) {
    const Meas p = Meas(2.0, "V") * Meas(3.0, "A");
    EXPECT_EQ(p.Value(), 6.0);
    EXPECT_EQ(p.GetUnits().Print(), "V*A");

    const Meas q = Meas(6.0, "um") / Meas(2.0, "nm");
    EXPECT_NEAR(q.Value(), 3000.0, 1e-9);
    EXPECT_TRUE(q.IsScalar());

    const Meas r = Meas(2.0, "um/V") * Meas(500.0, "mV");
    EXPECT_NEAR(r.Value(), 1.0, 1e-12);
    EXPECT_EQ(r.GetUnits().Print(), "um");

    const Meas inv = Meas(4.0, "Hz").Inverse();
    EXPECT_EQ(inv.Value(), 0.25);
    EXPECT_TRUE(inv.GetUnits().Numerator().IsEmpty());
    EXPECT_EQ(inv.GetUnits().Denominator().First()->Unit(), kUnitHertz);
    EXPECT_EQ(inv.Format("%V %U"), "0.2500 1/Hz");

    Meas s(3.0, "nm");
    s *= 2.0;
    EXPECT_EQ(s.ToText(), "6.000 nm");
    s /= 4;
    EXPECT_EQ(s.ToText(), "1.500 nm");
    EXPECT_EQ((2.0 * s).ToText(), "3.000 nm");
    EXPECT_EQ((-s).ToText(), "-1.500 nm");
    EXPECT_EQ((-s).Abs().ToText(), "1.500 nm");
}

// ---- comparisons --------------------------------------------------------------------------

struct Expect {
    bool eq, ne, gt, lt, ge, le;
};

void CheckAll(const Meas& left, const Meas& right, const Expect& e) {
    EXPECT_EQ(left == right, e.eq);
    EXPECT_EQ(left != right, e.ne);
    EXPECT_EQ(left > right, e.gt);
    EXPECT_EQ(left < right, e.lt);
    EXPECT_EQ(left >= right, e.ge);
    EXPECT_EQ(left <= right, e.le);
}

void CheckAll(const Meas& left, double right, const Expect& e) {
    EXPECT_EQ(left == right, e.eq);
    EXPECT_EQ(left != right, e.ne);
    EXPECT_EQ(left > right, e.gt);
    EXPECT_EQ(left < right, e.lt);
    EXPECT_EQ(left >= right, e.ge);
    EXPECT_EQ(left <= right, e.le);
}

// d = left - right against the tolerance 1e-6 (the rules as they stand: < holds for equal
// values and >= does not).
TEST(MeasCompare, AtAndAroundTheTolerance) {
    struct Case {
        double left;
        double right;
        Expect e;
    };
    const Case cases[] = {
        //  left      right    ==     !=     >      <      >=     <=
        {1.0, 1.0, {true, false, false, true, false, true}},
        {1e-6, 0.0, {false, true, true, true, false, false}},  // d = 1e-6 exactly
        {0.5e-6, 0.0, {true, false, false, true, false, true}},
        {-0.5e-6, 0.0, {true, false, false, true, false, true}},
        {2e-6, 0.0, {false, true, true, false, true, false}},
        {-2e-6, 0.0, {false, true, false, true, false, true}},
        {3.0, 2.0, {false, true, true, false, true, false}},
        {2.0, 3.0, {false, true, false, true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " vs " + std::to_string(c.right));
        CheckAll(Meas(c.left), Meas(c.right), c.e);
        CheckAll(Meas(c.left), c.right, c.e);
    }
}

TEST(MeasCompare, ConvertsRightOperandToLeftUnits) {
    // 5 um against 5000 nm: equal, so == and < hold and >= does not.
    CheckAll(Meas(5.0, "um"), Meas(5000.0, "nm"), {true, false, false, true, false, true});
    // The tolerance is in the left operand's units: 0.5 pm apart reads as equal in um...
    CheckAll(Meas(5.0, "um"), Meas(5000.0005, "nm"), {true, false, false, true, false, true});
    // ...but not in nm (0.0005 nm apart).
    CheckAll(Meas(5000.0, "nm"), Meas(5.0000005, "um"), {false, true, false, true, false, true});
    EXPECT_EQ(FatalText([] { (void)(Meas(1.0, "V") == Meas(1.0, "A")); }),
              "Meas::AbortUnits: Units don't match, A != V");
    EXPECT_EQ(FatalText([] { (void)(Meas(1.0, "um") < Meas(1.0)); }),
              "Meas::AbortUnits: Units don't match,  != um");
}

TEST(MeasCompare, DoubleOnTheLeftMirrors) {
    const Meas two(2.0);
    EXPECT_TRUE(1.0 < two);    // two > 1
    EXPECT_FALSE(1.0 > two);   // two < 1
    EXPECT_FALSE(2.0 < two);   // two > 2
    EXPECT_TRUE(2.0 > two);    // two < 2, which holds for equal values
    EXPECT_FALSE(3.0 <= two);  // two >= 3
    EXPECT_TRUE(1.0 <= two);   // two >= 1
    EXPECT_TRUE(2.0 >= two);   // two <= 2
    EXPECT_TRUE(2.0 == two);
    EXPECT_FALSE(2.0 != two);
    EXPECT_TRUE(0.0 < Meas(2.0, "V"));
}

TEST(MeasCompare, UnitsAgainstDouble) {
    const Meas v(2.0, "V");
    EXPECT_TRUE(v > 0);
    EXPECT_TRUE(v != 0.0);
    EXPECT_FALSE(v == 0);
    EXPECT_TRUE(Meas(0.0, "V") == 0);
    struct Case {
        std::function<bool()> fn;
        const char* text;
    };
    const Case cases[] = {
        {[&] { return v == 1.0; }, "Meas::operator ==; scalar == not allowed"},
        {[&] { return v != 1.0; }, "Meas::operator !=; scalar != not allowed"},
        {[&] { return v > 1.0; }, "Meas::operator >; scalar > not allowed"},
        {[&] { return v < 1; }, "Meas::operator <; scalar < not allowed"},
        {[&] { return v >= 1.0; }, "Meas::operator >=; scalar >= not allowed"},
        {[&] { return v <= -1.0; }, "Meas::operator <=; scalar <= not allowed"},
        {[&] { return 1.0 < v; }, "Meas::operator >; scalar > not allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FatalText([&] { (void)c.fn(); }), c.text);
    }
}

// ---- formatting ---------------------------------------------------------------------------

struct FormatCase {
    double value;
    const char* units;
    const char* format;
    const char* text;
};

const FormatCase kFormatCases[] = {
    {123.456, "", "%V", "123.5"},
    {0.001234, "", "%V", "0.001234"},
    {12345.0, "", "%V", "12345"},
    {100.0, "", "%V", "100.0"},
    {0.0, "", "%V", "0"},
    {123.456, "", "%6V", "123.456"},
    {0.0, "", "%6V", "     0"},
    {-0.5, "", "%V", "-0.5000"},
    {0.25, "Hz", "%V %U", "0.2500 Hz"},
    {1e-12, "", "%V", "0.0000000000"},  // at most 10 decimals
    {999.96, "", "%V", "1000.0"},
    {1.0, "", "%V", "1.000"},
    {123.456, "", "%.2V", "123.5"},  // the precision is not used by %V
    {1.5, "", "%-9V|", "1.50000000|"},
    {0.0, "", "%-4V|", "0   |"},
    {5.0, "nm", "%U", "nm"},
    {5.0, "nm", "%-6U|", "nm    |"},
    {5.0, "nm", "%6U|", "    nm|"},
    {5.0, "nm/V", "%.2U", "nm"},
    {5.0, "", "[%U]", "[]"},
    {1.5, "", "%v", "1.500000"},
    {1.5, "", "%8.2v", "    1.50"},
    {1.5, "", "%-8.2v|", "1.50    |"},
    {1.5, "", "%+.1v", "+1.5"},
    {1.5, "", "%08.3v", "0001.500"},
    {1.5, "", "%.0v", "1.500000"},  // a precision of 0 is left out
    {1.5, "V", "100%% %V%%", "100% 1.500%"},
    {1.5, "V", "%%V %%U", "%V %U"},
    {1.0, "50%", "%V %U", "1.000 50%"},  // a "%" in the unit text stays a character
    {4.0, "Hz", "%V %U %v", "4.000 Hz 4.000000"},
    {1.0, "", "%", "%"},
    {1.0, "", "abc%-", "abc%-"},
};

TEST(MeasFormat, Directives) {
    for (const auto& c : kFormatCases) {
        SCOPED_TRACE(c.format);
        const Meas m(c.value, c.units);
        EXPECT_EQ(m.Format(c.format), c.text);
        char buffer[128];
        EXPECT_EQ(m.sprintf(buffer, sizeof buffer, c.format),
                  static_cast<int>(std::strlen(c.text)));
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST(MeasFormat, OtherDirectivesTakeCallerArguments) {
    const Meas m(5.0, "nm");
    EXPECT_EQ(m.Format("%s = %V %U (%d, %ld)", "Z", 3, 7L), "Z = 5.000 nm (3, 7)");
    char buffer[64];
    m.sprintf(buffer, sizeof buffer, "%-4s|%6V|%03d", "ab", 42);
    EXPECT_STREQ(buffer, "ab  |5.00000|042");
}

TEST(MeasFormat, OutputIsBounded) {
    const Meas m(123456789.0, "nm");
    char small[8];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(m.sprintf(small, sizeof small, "%V %U"), 7);
    EXPECT_STREQ(small, "1234567");
    EXPECT_EQ(m.sprintf(small, 0, "%V"), 0);

    // Many integer digits: no scratch area to overflow.
    const Meas huge(1e200);
    const std::string text = huge.Format("%V");
    EXPECT_EQ(text.size(), 200u);
    EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(Meas(1e20).Format("%V"), "100000000000000000000");

    char tiny[1];
    EXPECT_EQ(huge.ToText(tiny, sizeof tiny), 0);
    EXPECT_STREQ(tiny, "");
}

TEST(MeasFormat, SprintfInConvertsFirst) {
    const Meas m(5000.0, "nm");
    char buffer[32];
    m.sprintfIn(unitsUm, buffer, sizeof buffer, "%V %U");
    EXPECT_STREQ(buffer, "5.000 um");
    m.sprintfIn(Units("?m"), buffer, sizeof buffer, "%V %U");
    EXPECT_STREQ(buffer, "5.000 um");
    EXPECT_EQ(FatalText([&] { m.sprintfIn(unitsV, buffer, sizeof buffer, "%V"); }),
              "Meas::AbortUnits: Units don't match, nm != V");
    EXPECT_EQ(m.ToText(buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "5000 nm");
}

std::string gDebugText;
DebugType gDebugType = dtNever;

int CaptureDebug(DebugType type, const char* format, va_list args) {
    char text[2048];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    gDebugText += text;
    gDebugType = type;
    return n;
}

TEST(MeasFormat, DebugLogTexts) {
    SetDebugOutputHook(CaptureDebug);
    const Meas m(1.5, "V");
    gDebugText.clear();
    m.Print();
    EXPECT_EQ(gDebugText, "1.500 V\n");
    EXPECT_EQ(gDebugType, dtAlways);
    gDebugText.clear();
    m.Debug("value %V %U and %d\n", 3);
    EXPECT_EQ(gDebugText, "value 1.500 V and 3\n");
    gDebugText.clear();
    m.Debug(dtStage, "%s%%%V", "x");
    EXPECT_EQ(gDebugText, "x%1.500");
    EXPECT_EQ(gDebugType, dtStage);
    // The text is cut to the 1024-character buffer.
    gDebugText.clear();
    m.Debug("%2000V");
    EXPECT_EQ(gDebugText.size(), 1023u);
    SetDebugOutputHook(nullptr);
}

}  // namespace
