#include "PC/params/numscan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

using numscan::Outcome;

template <class T>
struct Reading {
    Outcome outcome = Outcome::AskScanf;
    T value{};
    bool linked = false;
    int used = 0;
    bool operator==(const Reading& o) const {
        return outcome == o.outcome && std::memcmp(&value, &o.value, sizeof value) == 0 &&
               linked == o.linked && used == o.used;
    }
};

// What the list reader took before the quick reader: scanf with the word after the number.
template <class T>
Reading<T> ByScanf(const char* text, const char* number) {
    const std::string withWord = std::string(number) + " %99s%n";
    const std::string alone = std::string(number) + "%n";
    Reading<T> r;
    char word[100] = {};
    if (std::sscanf(text, withWord.c_str(), &r.value, word, &r.used) == 2 &&
        std::strcmp(word, "linked") == 0) {
        r.linked = true;
    } else if (std::sscanf(text, alone.c_str(), &r.value, &r.used) == 1) {
        r.linked = false;
    } else {
        return Reading<T>{Outcome::NoNumber};
    }
    r.outcome = Outcome::Read;
    return r;
}

template <class T, class F>
Reading<T> Quick(F read, const char* text) {
    Reading<T> r;
    r.outcome = read(text, r.value, r.linked, r.used);
    if (r.outcome != Outcome::Read) return Reading<T>{r.outcome};
    return r;
}

// Every text the quick reader decides, it decides as scanf does; answers whether it decided.
bool SameAsScanf(const std::string& text) {
    const char* t = text.c_str();
    bool decided = false;
    const auto check = [&](const auto& quick, const auto& scanf) {
        if (quick.outcome == Outcome::AskScanf) return;
        decided = true;
        EXPECT_TRUE(quick == scanf) << "\"" << text << "\"";
    };
    check(Quick<int>(numscan::LinkedInt, t), ByScanf<int>(t, "%d"));
    check(Quick<unsigned>(numscan::LinkedHex, t), ByScanf<unsigned>(t, "0x%x"));
    check(Quick<float>(numscan::LinkedFloat, t), ByScanf<float>(t, "%f"));
    return decided;
}

TEST(NumScan, PlainFormsAreReadAsScanfReadsThem) {
    const struct {
        const char* text;
        int value;
        bool linked;
        int used;
    } ints[] = {
        {"42", 42, false, 2},
        {"  -7 nm", -7, false, 4},
        {"+12", 12, false, 3},
        {"5 linked", 5, true, 8},
        {"5linked", 5, true, 7},
        {"5 linkedx", 5, false, 1},
        {"999999999", 999999999, false, 9},
        {"0x10", 0, false, 1},
        {"3\r\n\\Next: 1", 3, false, 1},
    };
    for (const auto& c : ints) {
        int value = 0;
        bool linked = false;
        int used = 0;
        ASSERT_EQ(numscan::LinkedInt(c.text, value, linked, used), Outcome::Read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(linked, c.linked) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
        SameAsScanf(c.text);
    }
    float f = 0;
    bool linked = false;
    int used = 0;
    ASSERT_EQ(numscan::LinkedFloat("  -2.5e", f, linked, used), Outcome::AskScanf);
    ASSERT_EQ(numscan::LinkedFloat("  -2.5 linked", f, linked, used), Outcome::Read);
    EXPECT_EQ(f, -2.5f);
    EXPECT_TRUE(linked);
    EXPECT_EQ(used, 13);
    unsigned h = 0;
    ASSERT_EQ(numscan::LinkedHex("0x1F rest", h, linked, used), Outcome::Read);
    EXPECT_EQ(h, 0x1Fu);
    EXPECT_FALSE(linked);
    EXPECT_EQ(used, 4);
}

TEST(NumScan, WhatItDecidesScanfDecidesAlike) {
    const char* edges[] = {
        "",
        " ",
        "-",
        "+x",
        "-0",
        "0.000001",
        ".5",
        "5.",
        "-.5e3",
        "1e40",
        "0x",
        "0x0x5",
        "0xg",
        "0X1f",
        "1234567890",
        "4294967296",
        "-2147483648",
        "inf",
        "nan",
        "3.4e38",
        "1.5\xA0linked",
        "7 linked\xA0",
        "7 \xA0linked",
        "9 linke",
        "00000000012",
        "0x000000001",
    };
    for (const char* text : edges) SameAsScanf(text);

    // Random texts of the pieces numbers, words and blanks are made of (fixed seed).
    const char* pieces[] = {"",       " ",        "\t",
                            "-",      "+",        "0",
                            "7",      "123",      ".",
                            "e",      "E5",       "x",
                            "0x",     "1f",       "ff",
                            "linked", "linkedx",  "link",
                            "\xA0",   "inf",      "9999999999",
                            "3.25",   "nm",       "\r\n",
                            "0.1",    "16777217", "340282356779733661637539395458142568448"};
    std::mt19937 random(26);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> count(1, 6);
    int decided = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = count(random); n > 0; --n) text += pieces[pick(random)];
        if (SameAsScanf(text)) ++decided;
    }
    // The quick reader decides most texts itself, or it would gain nothing.
    EXPECT_GT(decided, 10000);
}

}  // namespace
