#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "PC/hardware/dsp.h"
#include "PC/hardware/dspregs.h"

namespace {

TEST(DspRegisters, TablesAndNames) {
    EXPECT_EQ(DspRegisterByName("Command"), 1024);
    EXPECT_EQ(DspRegisterByName("Filter14LSB"), 1118);
    EXPECT_EQ(DspRegisterByName("FilterFreq0"), 1097);
    EXPECT_EQ(DspRegisterByName("LinXFbSet"), 1039);
    EXPECT_EQ(DspRegisterByName("command"), 0);
    EXPECT_EQ(DspRegisterByName("Nothing"), 0);
    EXPECT_STREQ(DspRegisterName(1095), "SamplePer0");
    EXPECT_STREQ(DspRegisterName(1119), "");
    EXPECT_STREQ(DspSequenceName(769), "Program");
    EXPECT_STREQ(DspSequenceName(771), "Interleave");
    EXPECT_EQ(DspLutIndex("KOVA.lut"), 6);
    EXPECT_EQ(DspLutIndex("kova.lut"), 0);
    EXPECT_STREQ(DspLutName(0), "");
    EXPECT_STREQ(DspLutName(3), "Aboost.lut");

    struct Case {
        int number, width;
        bool isSigned;
        int offset;
    };
    const Case cases[] = {
        {1024, 24, true, 0x1E00},  {1028, 24, true, 0x1E08},  {1033, 32, false, 0x1E12},
        {1034, 16, false, 0x1E14}, {1047, 32, false, 0x1E2E}, {1101, 32, true, 0x1E9A},
        {1102, 16, true, 0x1E9C},  {1067, 16, true, 0x1E56},  {518, 16, false, 0x1F8C},
        {513, 16, true, 0x1F82},   {258, 16, false, 0x1F74},  {263, 16, true, 0x1F7E},
        {600, 16, true, -1},       {1119, 16, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(DspRegisterWidth(c.number), c.width);
        EXPECT_EQ(DspRegisterSigned(c.number), c.isSigned);
        EXPECT_EQ(DspRegisterDualPortOffset(c.number), c.offset);
    }
}

TEST(DspRegisters, ValuesBecomeLimitedWords) {
    struct Case {
        int number;
        std::int32_t value;
        std::int32_t word;
    };
    const Case cases[] = {
        {1067, 0x9000, 0x7FFFFF},  // signed 16: 0x900000 is out of range
        {1059, 0x9000, 0x900000},  // unsigned 16
        {1067, -1, -256},
        {1059, -1, 0},
        {1024, 0x123456, 0x123456},  // 24 bits unchanged
        {1024, 0x1234567, 0x7FFFFF},
        {1033, 0x12345678, 0x123456},    // 32 bits: upper 24
        {1034, 0x12345678, 0x34567800},  // an LSB register is not limited
        {1101, -256, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(DspRegisterWord(c.number, c.value), c.word);
    }
    EXPECT_EQ(DspRegisterWordUnsigned(1101, -256), 0x7FFFFF);
    EXPECT_EQ(DspRegisterWord(1101, -256), -1);
    EXPECT_EQ(DspRegisterWordFromReal(1067, 1.5), 384);
    EXPECT_EQ(DspRegisterWordFromReal(1024, -2.5), -2);
    EXPECT_EQ(DspRegisterWordFromReal(1033, 512.0), 2);
    EXPECT_EQ(DspRegisterWordFromReal(1067, 1e30), 0x7FFFFF);
    EXPECT_EQ(DspRegisterWordFromReal(1067, NAN), 0);
}

TEST(DspRegisters, DualPortReadAgreesOrTakesTheMedian) {
    struct Case {
        std::vector<std::uint16_t> reads;
        std::uint16_t result;
        std::size_t used;
    };
    const Case cases[] = {
        {{7, 7}, 7, 2},
        {{1, 2, 2}, 2, 3},
        {{1, 2, 3, 4, 5, 6}, 3, 6},
        {{0xFFFF, 1, 2, 3, 4, 0xFFFE}, 1, 6},  // compared signed: -1, 1, 2, 3, -2
    };
    for (const Case& c : cases) {
        std::size_t i = 0;
        const std::uint16_t got = DualPortDebouncedRead([&] { return c.reads[i++]; });
        EXPECT_EQ(got, c.result);
        EXPECT_EQ(i, c.used);
    }
}

TEST(DspLookupTables, EntriesFollowTheirRules) {
    const std::vector<std::int32_t> h = DspLutLogTable();
    EXPECT_EQ(h[0], 0);
    EXPECT_EQ(h[1], 0);
    EXPECT_EQ(h[4096], 1090226);
    std::vector<std::int32_t> t;
    DspBuildLookupTable(5, h, t);
    ASSERT_EQ(t.size(), 16384u);
    EXPECT_EQ(t[8192], 0);
    EXPECT_EQ(t[8193], 0);
    EXPECT_EQ(t[0], 1090226);
    EXPECT_EQ(t[8191], h[8191]);
    EXPECT_EQ(t[1], (h[4096] + h[4097]) >> 1);
    DspBuildLookupTable(1, h, t);
    EXPECT_EQ(t[16383], 0);
    EXPECT_EQ(t[8192], 8191 * 1024);
    DspBuildLookupTable(4, h, t);
    EXPECT_EQ(t[16383], 16383 * 1024);
    DspBuildLookupTable(6, h, t);
    EXPECT_EQ(t[16383 - 100], -h[100]);
    EXPECT_EQ(t[100], h[100]);
}

std::vector<unsigned char> Image(const std::vector<std::uint32_t>& words) {
    std::vector<unsigned char> bytes;
    for (std::uint32_t w : words) {
        bytes.push_back(w & 0xFF);
        bytes.push_back((w >> 8) & 0xFF);
        bytes.push_back((w >> 16) & 0xFF);
    }
    return bytes;
}

TEST(DspFirmwareImage, LengthAndCheckWord) {
    auto good = Image({0x123456, 0xABCDEF, 0x123456 ^ 0xABCDEF});
    EXPECT_EQ(DspCheckImage(good.data(), good.size()), nullptr);
    EXPECT_STREQ(DspCheckImage(good.data(), good.size() - 1), "Bad dsp.bin");
    EXPECT_STREQ(DspCheckImage(good.data(), good.size() - 2), "Bad dsp.bin");
    for (int bit = 0; bit < 24; ++bit) {
        auto bad = Image({0x123456, 0xABCDEF, (0x123456 ^ 0xABCDEF) ^ (1u << bit)});
        EXPECT_STREQ(DspCheckImage(bad.data(), bad.size()), "Bad dsp.bin (2)");
    }
    auto one = Image({0});
    EXPECT_EQ(DspCheckImage(one.data(), one.size()), nullptr);
    EXPECT_STREQ(DspCheckImage(one.data(), 0), "Bad dsp.bin");
    EXPECT_EQ(DspImageWord(good.data(), 1), 0xABCDEFu);
}

TEST(DspIdentification, RulesInOrder) {
    struct Case {
        const char* text;
        bool flag;
        int generation;
        int name;
    };
    const Case cases[] = {
        {"Corvane G03 SPM4+", false, 4, 4},  // '4' beats '+'
        {"Corvane G03 SPMx+", true, 3, 3},
        {"Corvane G03 SPMa", true, 3, 1},
        {"Corvane G03 SPM ", true, 2, 2},
        {"Corvane G03 SPM ", false, 1, 0},
        {"", false, 1, 0},
        {"Corvane G03 SPM", true, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DspIdentity id = DspIdentityFromText(c.text, c.flag);
        EXPECT_EQ(id.generation, c.generation);
        EXPECT_EQ(id.nameIndex, c.name);
    }
}

}  // namespace
