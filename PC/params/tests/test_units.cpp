#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "PC/params/units.h"
#include "System/fatal.h"

namespace {

// Built while other files' statics are constructed: the constants must already be there.
const std::string gStaticNmText = unitsNm.Print();
const double gStaticFactor = unitsUm.ConvFactor(unitsNm);

struct FactorShape {
    int unit;
    int prefix;
};

// Reading and writing unit texts.
struct ParseCase {
    const char* text;
    const char* printed;
    int numerator;
    int denominator;
};

const ParseCase kParseCases[] = {
    {"nm/V", "nm/V", 1, 1},
    {"mV", "mV", 1, 0},
    {"MHz", "MHz", 1, 0},
    {"kHZ", "kHz", 1, 0},    // names are case-insensitive
    {"Km", "Km", 1, 0},      // capital K is no prefix: free text
    {"degC", "degC", 1, 0},  // free text
    {"deg", "\xBA", 1, 0},   // read as the degree, written as its one-byte name
    {"\xBA", "\xBA", 1, 0},
    {"1/s", "1/s", 0, 1},
    {"1", "", 0, 0},
    {"", "", 0, 0},
    {"um/nm", "um/nm", 1, 1},  // not reduced
    {"x/y*z", "x/y*z", 1, 2},  // the first "/" starts the denominator for good
    {"V*A", "V*A", 2, 0},
    {"nm / V", "nm /V", 1, 1},  // only trailing blanks of the whole text are dropped
    {"nm/V   ", "nm/V", 1, 1},
    {"?m", "?m", 1, 0},
    {"lsb", "LSB", 1, 0},
    {"nm/LSB", "nm/LSB", 1, 1},
    {"Pa", "Pa", 1, 0},  // capital P is no prefix
    {"pA", "pA", 1, 0},
    {"N/m", "N/m", 1, 1},
    {"m*m*m/s*s", "m*m*m/s*s", 3, 2},
    {"RAD", "rad", 1, 0},
    {"fF", "fF", 1, 0},
    {"TC", "TC", 1, 0},
    {"GHz*mC/uA*us", "GHz*mC/uA*us", 2, 2},
};

TEST(UnitsParse, TextsReadAndWriteBack) {
    for (const auto& c : kParseCases) {
        SCOPED_TRACE(c.text);
        const Units u(c.text);
        EXPECT_EQ(u.Print(), c.printed);
        EXPECT_EQ(u.Numerator().Count(), c.numerator);
        EXPECT_EQ(u.Denominator().Count(), c.denominator);
        EXPECT_EQ(u.IsScalar(), c.numerator == 0 && c.denominator == 0);
        // The written text reads back to the same units.
        const Units again(u.Print().c_str());
        EXPECT_EQ(again.Print(), c.printed);
        EXPECT_EQ(again.ConvFactor(u), 1.0);
    }
}

TEST(UnitsParse, FactorsGetBaseUnitAndPrefix) {
    struct Case {
        const char* text;
        FactorShape shape;
    };
    const Case cases[] = {
        {"mV", {kUnitVolt, kPrefixMilli}},     {"MHz", {kUnitHertz, kPrefixMega}},
        {"nm", {kUnitMetre, kPrefixNano}},     {"kHZ", {kUnitHertz, kPrefixKilo}},
        {"m", {kUnitMetre, kPrefixNone}},      {"mm", {kUnitMetre, kPrefixMilli}},
        {"mC", {kUnitCoulomb, kPrefixMilli}},  {"deg", {kUnitDegree, kPrefixNone}},
        {"mdeg", {kUnitDegree, kPrefixMilli}}, {"?s", {kUnitSecond, kPrefixAuto}},
        {"  us", {kUnitSecond, kPrefixMicro}}, {"Km", {kUnitFreeText, kPrefixNone}},
        {"N", {kUnitNewton, kPrefixNone}},     {"nN", {kUnitNewton, kPrefixNano}},
        {"xnm", {kUnitFreeText, kPrefixNone}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Units u(c.text);
        ASSERT_EQ(u.Numerator().Count(), 1);
        const UnitElt* e = u.Numerator().First();
        EXPECT_EQ(e->Unit(), c.shape.unit);
        EXPECT_EQ(e->PrefixIndex(), c.shape.prefix);
        EXPECT_EQ(e->PrefixBit(), 1u << c.shape.prefix);
    }
}

TEST(UnitsParse, BlankBeforeSlashMakesFreeTextFactor) {
    const Units u("nm / V");
    const UnitElt* first = u.Numerator().First();
    EXPECT_TRUE(first->IsFreeText());
    EXPECT_STREQ(first->Name(), "nm ");
    EXPECT_EQ(u.Denominator().First()->Unit(), kUnitVolt);
}

TEST(UnitsParse, NullTextIsScalar) {
    Units u("nm");
    u.Parse(nullptr);
    EXPECT_TRUE(u.IsScalar());
    EXPECT_EQ(u.Print(), "");
}

// A long factor stays one factor: its first ten characters, and reading goes on at the next
// separator (the rest of the factor is not read as further factors).
TEST(UnitsParse, LongFactorIsOneFreeTextFactor) {
    const Units u("abcdefghijklmn/V");
    ASSERT_EQ(u.Numerator().Count(), 1);
    EXPECT_TRUE(u.Numerator().First()->IsFreeText());
    EXPECT_STREQ(u.Numerator().First()->Name(), "abcdefghij");
    ASSERT_EQ(u.Denominator().Count(), 1);
    EXPECT_EQ(u.Denominator().First()->Unit(), kUnitVolt);
    EXPECT_EQ(u.Print(), "abcdefghij/V");

    // Without the mend the tail "nm" would have become a metre factor.
    const Units v("abcdefghijnm*V");
    ASSERT_EQ(v.Numerator().Count(), 2);
    EXPECT_STREQ(v.Numerator().First()->Name(), "abcdefghij");
    EXPECT_EQ(v.Numerator().Last()->Unit(), kUnitVolt);
    EXPECT_EQ(v.Print(), "abcdefghij*V");

    const Units exact("abcdefghij");  // ten characters are kept whole
    EXPECT_STREQ(exact.Numerator().First()->Name(), "abcdefghij");
}

TEST(UnitsPrint, BoundedCFormCuts) {
    const Units u("nm/V");
    char buffer[4];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(u.Print(buffer, sizeof buffer), 4u);
    EXPECT_STREQ(buffer, "nm/");
    char big[16];
    EXPECT_EQ(u.Print(big, sizeof big), 4u);
    EXPECT_STREQ(big, "nm/V");
    EXPECT_EQ(u.Print(nullptr, 0), 4u);
}

// ---- conversion factors -------------------------------------------------------------------

struct ConvCase {
    const char* here;
    const char* there;
    double factor;  // value here = value there * factor
};

const ConvCase kConvCases[] = {
    {"um", "nm", 0.001},     {"nm", "um", 1000.0},    {"nm/V", "um/mV", 1e6},
    {"um/mV", "nm/V", 1e-6}, {"mm", "m", 1000.0},     {"m", "?m", 1.0},
    {"kHz", "MHz", 1000.0},  {"pA", "nA", 1000.0},    {"V*A", "A*V", 1.0},  // order does not matter
    {"mV*nA", "V*A", 1e12},  {"1/s", "1/ms", 1000.0}, {"", "", 1.0},
    {"1", "", 1.0},          {"Km", "degC", 1.0},  // any two free texts match
    {"um", "um*um", 0.0},                          // different counts
    {"V", "A", 0.0},         {"V", "", 0.0},          {"nm/V", "nm", 0.0},
    {"nm", "1/nm", 0.0},     {"m*m", "m*V", 0.0},     {"\xBA", "deg", 1.0},
    {"rad", "\xBA", 0.0},
};

TEST(UnitsConv, FactorsBetweenUnits) {
    for (const auto& c : kConvCases) {
        SCOPED_TRACE(std::string(c.here) + " <- " + c.there);
        const Units here(c.here), there(c.there);
        EXPECT_NEAR(here.ConvFactor(there), c.factor, std::abs(c.factor) * 1e-12);
        EXPECT_EQ(here.Compatible(there), c.factor != 0.0);
    }
}

TEST(UnitsConv, EqualMeansFactorNearOne) {
    EXPECT_TRUE(Units("um").Equal(Units("um")));
    EXPECT_FALSE(Units("um").Equal(Units("nm")));
    EXPECT_TRUE(Units("V*A").Equal(Units("A*V")));
    EXPECT_TRUE(Units("m").Equal(Units("?m")));
    EXPECT_FALSE(Units("V").Equal(Units("A")));
    EXPECT_TRUE(Units("").Equal(unitsOne));
}

// ---- multiply, divide, reduce -------------------------------------------------------------

struct ReduceCase {
    const char* left;
    const char* right;
    bool divide;
    const char* result;
    double factor;
};

const ReduceCase kReduceCases[] = {
    {"um", "nm", true, "", 1000.0},     {"nm", "nm", true, "", 1.0},
    {"V", "A", false, "V*A", 1.0},      {"nm/V", "V", false, "nm", 1.0},
    {"um/V", "mV", false, "um", 0.001}, {"Hz", "s", false, "Hz*s", 1.0},
    {"m*m*m", "m", true, "m*m", 1.0},   {"m*V*A", "A*V", true, "m", 1.0},
    {"Km", "degC", true, "", 1.0},  // free texts cancel whatever their texts
    {"V", "", false, "V", 1.0},         {"", "Hz", true, "1/Hz", 1.0},
    {"nm", "s", true, "nm/s", 1.0},     {"mm*nm", "m*um", true, "", 1e-3 * 1e-3},
    {"N/m", "m", false, "N", 1.0},
};

TEST(UnitsReduce, MultiplyAndDivide) {
    for (const auto& c : kReduceCases) {
        SCOPED_TRACE(std::string(c.left) + (c.divide ? " / " : " * ") + c.right);
        Units u(c.left);
        const double f = c.divide ? u.Divide(Units(c.right)) : u.Multiply(Units(c.right));
        EXPECT_EQ(u.Print(), c.result);
        EXPECT_NEAR(f, c.factor, c.factor * 1e-12);
    }
}

TEST(UnitsReduce, ExactMatchesCancelBeforeBaseMatches) {
    // nm*um / um*nm: the exact pairs go first, so no prefix factor arises.
    Units u("nm*um/um*nm");
    EXPECT_DOUBLE_EQ(u.Reduce(), 1.0);
    EXPECT_TRUE(u.IsScalar());
    // mV*V / V: V cancels V, mV stays.
    Units v("mV*V/V");
    EXPECT_DOUBLE_EQ(v.Reduce(), 1.0);
    EXPECT_EQ(v.Print(), "mV");
}

TEST(UnitsReduce, OnlyWhenBothSidesHaveFactors) {
    Units u("um*nm");
    EXPECT_EQ(u.Reduce(), 1.0);
    EXPECT_EQ(u.Print(), "um*nm");
}

TEST(UnitsReduce, MultiplyBySelf) {
    Units u("nm");
    EXPECT_EQ(u.Multiply(u), 1.0);
    EXPECT_EQ(u.Print(), "nm*nm");
    EXPECT_EQ(u.Divide(u), 1.0);
    EXPECT_TRUE(u.IsScalar());
}

TEST(UnitsReduce, InvertSwapsSides) {
    Units u("nm/V*s");
    u.Invert();
    EXPECT_EQ(u.Print(), "V*s/nm");
    Units hz("Hz");
    hz.Invert();
    EXPECT_EQ(hz.Print(), "1/Hz");
}

// ---- automatic prefix ---------------------------------------------------------------------

struct AutoCase {
    const char* units;
    double value;
    const char* result;
    double factor;
};

const AutoCase kAutoCases[] = {
    {"?m", 0.000012, "um", 1e6},
    {"?m", 0.0, "?m", 1.0},  // nothing fits: "?" stays
    {"?m", 12.0, "m", 1.0},
    {"?m", -0.5, "mm", 1000.0},
    {"?m", 1234.0, "km", 1e-3},
    {"?m", 0.99999, "m", 1.0},       // just above the lower bound 0.99995
    {"?m", 0.9999, "mm", 1000.0},    // just below it
    {"?V", 1e20, "?V", 1.0},         // too large for any prefix
    {"V/?s", 5000.0, "V/ms", 1e-3},  // denominator side
    {"m", 0.000012, "m", 1.0},       // no automatic prefix
    {"Km*?V", 0.002, "Km*mV", 1000.0},
};

TEST(UnitsAutoPrefix, PicksPrefixForValue) {
    for (const auto& c : kAutoCases) {
        SCOPED_TRACE(std::string(c.units) + " " + std::to_string(c.value));
        Units u(c.units);
        const double f = u.AutoPrefix(c.value);
        EXPECT_EQ(u.Print(), c.result);
        EXPECT_NEAR(f, c.factor, c.factor * 1e-12);
    }
}

TEST(UnitsAutoPrefix, SetAutoPrefixSkipsFreeText) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"nm/V", "?m/V"}, {"Km/V", "Km/?V"}, {"1/s", "1/?s"},
        {"Km", "Km"},     {"", ""},          {"V*A", "?V*A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        Units u(c.in);
        u.SetAutoPrefix();
        EXPECT_EQ(u.Print(), c.out);
    }
}

TEST(UnitsAutoPrefix, ElementLevel) {
    UnitElt metre(kUnitMetre, kPrefixAuto);
    EXPECT_NEAR(metre.AutoPrefix(0.000012, true), 1e6, 1e-3);
    EXPECT_EQ(metre.PrefixIndex(), kPrefixMicro);
    // Once chosen, the prefix is no longer automatic.
    EXPECT_EQ(metre.AutoPrefix(5.0, true), 1.0);
    EXPECT_EQ(UnitElt::PrefixFactor(kPrefixAuto), 1.0);
    EXPECT_EQ(UnitElt::PrefixFactor(11), 0.0);
    EXPECT_EQ(UnitElt::PrefixIndex(1024u), kPrefixAuto);
    EXPECT_EQ(UnitElt::PrefixIndex(16u), kPrefixNone);
    EXPECT_STREQ(UnitElt::PrefixLetters(), "TGMk munpf?");
}

// ---- built-in units -----------------------------------------------------------------------

TEST(UnitsConstants, TextsAndShapes) {
    struct Case {
        const Units* units;
        const char* text;
    };
    const Case cases[] = {
        {&unitsMm, "mm"},
        {&unitsUm, "um"},
        {&unitsNm, "nm"},
        {&unitsNmPerV, "nm/V"},
        {&unitsNmPerLsb, "nm/LSB"},
        {&unitsV, "V"},
        {&unitsMv, "mV"},
        {&unitsUv, "uV"},
        {&unitsVPerLsb, "V/LSB"},
        {&unitsUa, "uA"},
        {&unitsNa, "nA"},
        {&unitsPa, "pA"},
        {&unitsMc, "mC"},
        {&unitsHz, "Hz"},
        {&unitsKhz, "kHz"},
        {&unitsMhz, "MHz"},
        {&unitsUs, "us"},
        {&unitsNPerM, "N/m"},
        {&unitsDeg, "\xBA"},
        {&unitsRad, "rad"},
        {&unitsNn, "nN"},
        {&unitsLsb, "LSB"},
        {&unitsOne, ""},
    };
    EXPECT_EQ(std::size(cases), 23u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.units->Print(), c.text);
        EXPECT_EQ(c.units->ConvFactor(Units(c.text)), 1.0);
    }
    EXPECT_TRUE(unitsOne.IsScalar());
    EXPECT_EQ(unitsDeg.Numerator().First()->Unit(), kUnitDegree);
    EXPECT_EQ(unitsPa.Numerator().First()->Unit(), kUnitAmpere);
    EXPECT_EQ(unitsNPerM.Numerator().First()->Unit(), kUnitNewton);
}

TEST(UnitsConstants, ReadyDuringStaticInitialisation) {
    EXPECT_EQ(gStaticNmText, "nm");
    EXPECT_DOUBLE_EQ(gStaticFactor, 0.001);
}

// ---- the factor lists ---------------------------------------------------------------------

TEST(UnitList, SingleFactorIsLocalAndCopiesAreDeep) {
    UnitList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.First(), nullptr);
    list.AppendCopy(UnitElt(kUnitMetre, kPrefixNano));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Head(), nullptr);  // kept in the object
    list.Sanity();
    list.Append(new UnitElt(kUnitVolt, kPrefixNone));
    list.Append(new UnitElt("abc"));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_NE(list.Head(), nullptr);
    list.Sanity();

    UnitList copy(list);
    EXPECT_EQ(copy.Count(), 3);
    copy.First()->SetPrefix(kPrefixMilli);
    EXPECT_EQ(list.First()->PrefixIndex(), kPrefixNano);

    std::string text;
    list.Print(text);
    EXPECT_EQ(text, "nm*V*abc");

    list.Remove(list.At(1));
    EXPECT_EQ(list.Count(), 2);
    list.Remove(list.First());
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Head(), nullptr);  // the last one moved back into the object
    EXPECT_STREQ(list.First()->Name(), "abc");
    list.Sanity();
    list.Remove(list.First());
    EXPECT_EQ(list.Count(), 0);
    list.Sanity();
}

TEST(UnitList, UnitsCopyAndAssign) {
    Units a("m*V/s*A");
    Units b(a);
    Units c;
    c = a;
    a.Clear();
    EXPECT_TRUE(a.IsScalar());
    EXPECT_EQ(b.Print(), "m*V/s*A");
    EXPECT_EQ(c.Print(), "m*V/s*A");
    Units& same = c;  // through a reference: self-assignment is the case under test
    c = same;
    EXPECT_EQ(c.Print(), "m*V/s*A");
    c = unitsNm;
    EXPECT_EQ(c.Print(), "nm");
}

}  // namespace
