#include "PC/toolkit/positional.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "System/tests/testsupport.h"

namespace {

TEST(Positional, NumberedTextsInAnotherOrder) {
    char buf[64];
    EXPECT_EQ(PositionalSprintf(buf, "%2%s %1%s", "A", "B"), 3);
    EXPECT_STREQ(buf, "B A");
}

TEST(Positional, OutputMatchesPrintfForTheListedConversions) {
    struct Case {
        std::string got;
        const char* expected;
    };
    auto f = [](const char* format, auto... args) {
        char buf[256];
        const int n = PositionalSprintf(buf, format, args...);
        return n < 0 ? std::string("<refused>") : std::string(buf);
    };
    const Case cases[] = {
        // an int numbered 1, then a double numbered 2: in that order
        {f("%1%d and %2%.2f", 7, 2.5), "7 and 2.50"},
        // a double numbered 1 after an int numbered 2
        {f("%2%d then %1%g", 0.125, 9), "9 then 0.125"},
        {f("%d %s %c %x %X %o %u", -3, "t", 'q', 255, 255, 8, 4000000000u),
         "-3 t q ff FF 10 4000000000"},
        {f("%ld %lx %lld", -5000000000L, 0xFFFFFFFFFL, 7LL), "-5000000000 fffffffff 7"},
        {f("[%-6d][%+d][%05d][% d][%#x]", 42, 42, 42, 42, 255), "[42    ][+42][00042][ 42][0xff]"},
        {f("%hd %hu %hhd", 70000, 70000, 300), "4464 4464 44"},
        {f("%e %E %G", 12345.678, 0.5, 1e-10), "1.234568e+04 5.000000E-01 1E-10"},
        {f("%.3s|%10.2s|", "abcdef", "xyz"), "abc|        xy|"},
        {f("%s", static_cast<const char*>(nullptr)), "(null)"},
        // '*' widths: sequential takes the width first; numbered takes the argument just before
        {f("[%*d]", 5, 12), "[   12]"},
        {f("[%*d]", -5, 12), "[12   ]"},
        {f("[%2%*d]", 4, 3), "[   3]"},
        // size letters of the other platform are accepted and ignored
        {f("%Lf %Fs %Ns", 1.5, "a", "b"), "1.500000 a b"},
        // "%%", a bad number and unknown letters take no argument
        {f("100%% %d", 5), "100% 5"},
        {f("%600%d %s", "x"), "%d x"},
        {f("%0%d %s", "x"), "%d x"},
        {f("%1%%", 1), "%"},
        {f("%q %k %d", 1), "%q %k 1"},
        {f("%1%y%1%d", 3), "%y3"},
        {f("trailing %"), "trailing %"},
        // the same argument twice
        {f("%1%s-%1%s-%2%d", "ab", 4), "ab-ab-4"},
        {f("%p", reinterpret_cast<const void*>(0x1234ABCDEFull)), "34ABCDEF"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(Positional, ArgumentsNotPassedOrOfAnotherKindAreRefused) {
    struct Case {
        int result;
        const char* why;
    };
    char buf[64];
    auto run = [&](auto... args) {
        std::snprintf(buf, sizeof buf, "stale");
        return PositionalSprintf(buf, args...);
    };
    DebugCapture capture;
    const Case cases[] = {
        {run("%3%s %1%s", "A", "B"), "argument number beyond those passed: 3"},
        {run("%s %s", "A"), "argument number beyond those passed: 2"},
        {run("%1%*d", 3), "'*' width of argument 1"},
        {run("%d", "text"), "argument of another kind: 1"},
        {run("%s", 5), "argument of another kind: 1"},
        {run("%ld", 5), "argument of another kind: 1"},  // an int where a long is read
        {run("%d", 5L), "argument of another kind: 1"},
        {run("%f", 5), "argument of another kind: 1"},
        {run("%s", static_cast<const int*>(nullptr)), "argument of another kind: 1"},  // not text
        {run("%d%n", 1, static_cast<int*>(nullptr)), "%n is not allowed"},
        {run("%99999d", 1), "width too large"},
        {run("%.5000f", 1.0), "precision too large"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, -1) << c.why;
        EXPECT_NE(capture.Text().find(c.why), std::string::npos) << c.why;
    }
    EXPECT_STREQ(buf, "");
}

TEST(Positional, ItemsFormatLengthAndOutputAreBounded) {
    char buf[16];
    std::string many;
    for (int i = 0; i < kPositionalMaxItems + 1; ++i) many += "%%";
    EXPECT_EQ(PositionalSprintf(buf, many.c_str()), 15);  // "%%" takes no item
    many.clear();
    for (int i = 0; i < kPositionalMaxItems + 1; ++i) many += "%1%d";
    EXPECT_EQ(PositionalSprintf(buf, many.c_str(), 1), -1);
    EXPECT_EQ(PositionalSprintf(buf, std::string(kPositionalMaxFormat + 1, 'x').c_str()), -1);
    EXPECT_EQ(PositionalSprintf(buf, std::string(kPositionalMaxFormat, 'x').c_str()), 15);

    // The text is cut to the buffer and always ended.
    char small[6];
    EXPECT_EQ(PositionalSprintf(small, "%2%s%1%s", "12345", "abc"), 5);
    EXPECT_STREQ(small, "abc12");
    EXPECT_EQ(PositionalSnprintf(small, 1, "%s", "x"), 0);
    EXPECT_STREQ(small, "");
}

// The va_list form without kinds takes them from the format.
int ViaList(char* buffer, std::size_t size, int count, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = PositionalVsprintf(buffer, size, format, count, args);
    va_end(args);
    return n;
}

TEST(Positional, AListWithoutKindsMustBeUsedUpToTheHighestNumber) {
    char buf[64];
    EXPECT_EQ(ViaList(buf, sizeof buf, 3, "%3%s/%1%d/%2%.1f", 4, 2.25, "x"), 7);
    EXPECT_STREQ(buf, "x/4/2.2");
    // Argument 2 is skipped: its kind is unknown, so argument 3 cannot be fetched.
    EXPECT_EQ(ViaList(buf, sizeof buf, 3, "%3%s %1%d", 4, 2.25, "x"), -1);
    // One argument read as two kinds.
    EXPECT_EQ(ViaList(buf, sizeof buf, 1, "%1%d %1%f", 4), -1);
    EXPECT_EQ(ViaList(buf, sizeof buf, 1, "%1%s %1%p", "t"), 10);
    // Beyond the count passed.
    EXPECT_EQ(ViaList(buf, sizeof buf, 1, "%d %d", 1, 2), -1);
}

}  // namespace
