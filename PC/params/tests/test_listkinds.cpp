// The list-kind table, header sniffing and categories.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PC/params/listkinds.h"

namespace {

TEST(ListKinds, NamesByIndex) {
    const struct {
        std::int32_t kind;
        const char* name;
    } rows[] = {
        {0, "Invalid"},
        {1, "Parmlist"},
        {5, "Scan list"},
        {17, "NC Afm 6811 list"},
        {19, "File list end"},
        {43, "EC plot I vs. T list"},
        {50, "Force cal. list"},
        {60, "STS plot i(v) list"},
        {72, "Equipment list"},
        {74, "Dadi Microscope list"},
        {83, "Universal Potentiostat list"},
    };
    for (const auto& r : rows) {
        EXPECT_STREQ(ListKindName(r.kind), r.name) << r.kind;
        EXPECT_EQ(ListKindOfName(r.name), r.kind) << r.name;
    }
    EXPECT_STREQ(ListKindName(-1), "Invalid");
    EXPECT_STREQ(ListKindName(84), "Invalid");
    // Every name is distinct, so each maps back to its own index.
    for (std::int32_t k = 0; k < kListKindCount; ++k) EXPECT_EQ(ListKindOfName(ListKindName(k)), k);
}

TEST(ListKinds, TextHeaders) {
    const struct {
        const char* text;
        std::int32_t kind;
    } rows[] = {
        {"\\*Scan list\r\n\\Lines: 5\r\n", 5},
        {"\\*Equipment list\r\n", 72},
        {"\\*scan list\r\n", 0},   // exact case only
        {"\\*Scan list \r\n", 0},  // the whole name up to CR LF
        {"\\*Scan list\n", 0},     // LF alone is no line end here
        {"\\*Scan list", 0},       // no CR LF at all
        {"\\*Invalid\r\n", 0},
        {"\\*Parmlist\r\n", 1},
        {"*Scan list\r\n", 0},
        {"", 0},
        {"\\Lines: 5\r\n", 0},
    };
    for (const auto& r : rows) EXPECT_EQ(ListKindOfHeader(r.text), r.kind) << r.text;
    EXPECT_EQ(ListKindOfHeader(nullptr), 0);
}

TEST(ListKinds, BinaryHeaderIsLittleEndianSigned) {
    const char a[] = {'\\', '&', 0x48, 0, 0, 0, 0};
    EXPECT_EQ(ListKindOfHeader(a), 72);
    const char b[] = {'\\', '&', 0x34, 0x12, 0, 0, 0};
    EXPECT_EQ(ListKindOfHeader(b), 0x1234);
    const char c[] = {'\\', '&', '\xfe', '\xff', '\xff', '\xff', 0};
    EXPECT_EQ(ListKindOfHeader(c), -2);
}

TEST(ListKinds, Categories) {
    const struct {
        std::int32_t kind;
        std::int32_t category;
    } rows[] = {
        {-1, 0}, {0, 0},  {1, 0},   {2, 3},   {3, 5},   {4, 1},   {5, 6},  {7, 10},
        {8, 0},  {19, 2}, {20, 2},  {24, 11}, {50, 7},  {60, 9},  {65, 0}, {66, 8},
        {72, 4}, {74, 5}, {80, 12}, {81, 0},  {82, 13}, {83, 14}, {84, 0},
    };
    for (const auto& r : rows) EXPECT_EQ(ListKindCategory(r.kind), r.category) << r.kind;
}

}  // namespace
