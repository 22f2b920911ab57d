#include "System/bitset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kNames[] = {"Alpha", "Beta", "Gamma", nullptr};

TEST(BitSet, NumbersStartAtTheFirstNumberOfTheList) {
    BitSet set(kNames, 100);
    EXPECT_EQ(set.First(), 100);
    EXPECT_EQ(set.NameCount(), 3);
    EXPECT_STREQ(set.Name(100), "Alpha");
    EXPECT_STREQ(set.Name(102), "Gamma");
    EXPECT_EQ(set.Name(99), nullptr);
    EXPECT_EQ(set.Name(103), nullptr);
    EXPECT_EQ(set.IndexOf("Beta"), 101);
    EXPECT_EQ(set.IndexOf("beta"), -1);
    EXPECT_EQ(set.IndexOf("Bet"), -1);

    set.Set(101, true);
    EXPECT_TRUE(set.Test(101));
    EXPECT_FALSE(set.Test(100));
    EXPECT_FALSE(set.Test(1));  // the list position, not the number
    set.Set(101, false);
    EXPECT_FALSE(set.Test(101));
}

TEST(BitSet, NumbersOutsideTheListChangeNothing) {
    BitSet set(kNames, 0);
    for (int n : {-1, 3, 31, 1000}) set.Set(n, true);
    EXPECT_EQ(set.SetCount(), 0);
    EXPECT_FALSE(set.Test(-1));
    EXPECT_FALSE(set.Test(3));
}

TEST(BitSet, ClearAllAndCount) {
    BitSet set(kNames, 0);
    set.Set(0, true);
    set.Set(2, true);
    EXPECT_EQ(set.SetCount(), 2);
    EXPECT_TRUE(set.Any());
    set.ClearAll();
    EXPECT_EQ(set.SetCount(), 0);
    EXPECT_FALSE(set.Any());
}

TEST(BitSet, FlagsBeyondTheFirstByteAreKeptApart) {
    std::vector<std::string> names;
    std::vector<const char*> list;
    for (int i = 0; i < 40; ++i) names.push_back("n" + std::to_string(i));
    for (const auto& n : names) list.push_back(n.c_str());
    list.push_back(nullptr);
    BitSet set(list.data(), 0);
    set.Set(8, true);
    set.Set(39, true);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(set.Test(i), i == 8 || i == 39) << i;
    EXPECT_EQ(set.Format(), "n8 n39");
}

TEST(BitSet, TextFormIsTheSetNamesInListOrder) {
    BitSet set;
    set.InitPlacementFlags();
    EXPECT_EQ(set.Format(), "");
    set.Set(102, true);
    set.Set(100, true);
    EXPECT_EQ(set.Format(), "Hide Max");
    EXPECT_EQ(set.TextSize(), 5 + 4 + 4);
}

struct ParseCase {
    const char* name;
    const char* text;
    const char* expected;
};

class BitSetParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(BitSetParse, SetsExactlyTheNamedFlagsOfTheList) {
    BitSet set;
    set.InitPlacementFlags();
    set.Parse(GetParam().text);
    EXPECT_EQ(set.Format(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BitSetParse,
    ::testing::Values(ParseCase{"ListOrder", "Max Min", "Min Max"},
                      ParseCase{"CaseCounts", "max", ""},
                      ParseCase{"UnknownIgnored", "Min Bogus", "Min"},
                      ParseCase{"AnyWhiteSpace", "\tHide\r\n  Max ", "Hide Max"},
                      ParseCase{"Empty", "", ""}, ParseCase{"Null", nullptr, ""},
                      ParseCase{"NoSeparator", "MinMax", ""},
                      ParseCase{"Repeated", "Hide Hide", "Hide"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(BitSet, ParseAddsToFlagsAlreadySet) {
    BitSet set;
    set.InitPlacementFlags();
    set.Set(100, true);
    set.Parse("Max");
    EXPECT_EQ(set.Format(), "Hide Max");
}

TEST(BitSet, BuiltInLists) {
    BitSet set;
    set.InitProfileAttributes();
    EXPECT_STREQ(set.Name(300), "ReadOnly");
    EXPECT_STREQ(set.Name(301), "Hidden");
    EXPECT_EQ(set.NameCount(), 2);
    set.InitItemAttributes();
    EXPECT_STREQ(set.Name(200), "Hide");
    EXPECT_EQ(set.NameCount(), 1);
}

TEST(BitSet, InitClearsTheFlags) {
    BitSet set(kNames, 0);
    set.Set(1, true);
    set.Init(kNames, 0);
    EXPECT_FALSE(set.Test(1));
}

}  // namespace
