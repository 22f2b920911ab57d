// Positions with unit codes: the fixed layouts, the unit-name table and the unit rules of the
// arithmetic.
#include <gtest/gtest.h>

#include <cstring>

#include "PC/params/coord.h"

namespace {

TEST(Coord, LayoutsAreTheInterfaceBytes) {
    Coord3D c(1.0f, -2.0f, 0.5f, CoordRefMicrons);
    c.unit2 = CoordUserMicrons;
    c.reserved = 0x11223344;
    unsigned char bytes[24];
    std::memcpy(bytes, &c, sizeof bytes);
    const unsigned char expected[24] = {0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0xc0,
                                        0x00, 0x00, 0x00, 0x3f, 0x44, 0x33, 0x22, 0x11,
                                        0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));

    Coord2D d(3.0f, 4.0f, CoordInvalid);
    d.unit2 = CoordRefCounts;
    unsigned char bytes2[20];
    std::memcpy(bytes2, &d, sizeof bytes2);
    const unsigned char expected2[20] = {0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80,
                                         0x40, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                                         0x00, 0x00, 0x04, 0x00, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(bytes2, expected2, sizeof bytes2));
}

TEST(Coord, UnitNamesAndLookup) {
    const char* names[] = {"default", "refCounts", "refMicrons", "userMicrons", "invalid"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(CoordUnitName(i), names[i]);
        EXPECT_EQ(CoordUnitFromName(names[i]), i);
    }
    EXPECT_STREQ(CoordUnitName(7), "default");
    EXPECT_STREQ(CoordUnitName(-1), "default");
    EXPECT_EQ(CoordUnitFromName("REFCOUNTS"), 1);
    EXPECT_EQ(CoordUnitFromName("UserMicrons"), 3);
    EXPECT_EQ(CoordUnitFromName("inches"), 0);
    EXPECT_EQ(CoordUnitFromName(""), 0);
    EXPECT_EQ(CoordUnitFromName(nullptr), 0);

    Coord3D c;
    c.SetUnitName("refMicrons");
    c.SetUnit2Name("INVALID");
    EXPECT_EQ(c.unit, 2);
    EXPECT_EQ(c.unit2, 4);
    EXPECT_STREQ(c.UnitName(), "refMicrons");
    EXPECT_STREQ(c.Unit2Name(), "invalid");
}

TEST(Coord, ConstructorsStartWithZeroesAndTheGivenUnit) {
    const Coord3D a(CoordUserMicrons);
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(a.z, 0.0f);
    EXPECT_EQ(a.unit, 3);
    EXPECT_EQ(a.unit2, 0);
    const Coord2D b(1.5f, 2.5f, CoordRefCounts);
    EXPECT_EQ(b.y, 2.5f);
    EXPECT_EQ(b.unit, 1);
    EXPECT_EQ(b.unit2, 0);
}

TEST(Coord, MixedUnitsMakeTheResultInvalid) {
    Coord3D a(1, 2, 3, CoordRefMicrons);
    const Coord3D b(10, 20, 30, CoordUserMicrons);
    const Coord3D sum = a + b;
    EXPECT_EQ(sum.x, 11.0f);
    EXPECT_EQ(sum.z, 33.0f);
    EXPECT_EQ(sum.unit, CoordInvalid);

    a.unit2 = CoordRefCounts;
    a += b;
    EXPECT_EQ(a.y, 22.0f);
    EXPECT_EQ(a.unit, CoordInvalid);
    EXPECT_EQ(a.unit2, CoordRefCounts);  // kept by the compound forms

    Coord2D p(5, 5, CoordRefMicrons);
    p -= Coord2D(1, 2, CoordRefMicrons);
    EXPECT_EQ(p.x, 4.0f);
    EXPECT_EQ(p.y, 3.0f);
    EXPECT_EQ(p.unit, CoordRefMicrons);
}

TEST(Coord, SecondUnitOfABinaryResultIsCommonOrDefault) {
    Coord3D a(1, 1, 1, CoordRefMicrons);
    Coord3D b(0, 0, 0, CoordRefMicrons);
    a.unit2 = 2;
    b.unit2 = 3;
    EXPECT_EQ((a - b).unit2, 0);
    EXPECT_EQ((a - b).unit, CoordRefMicrons);
    b.unit2 = 2;
    EXPECT_EQ((a + b).unit2, 2);

    Coord2D c(1, 1), d(1, 1);
    c.unit2 = 1;
    d.unit2 = 4;
    EXPECT_EQ((c + d).unit2, 0);
    EXPECT_EQ((c - d).x, 0.0f);
}

TEST(Coord, EqualityIgnoresTheSecondUnit) {
    Coord3D a(1, 2, 3, CoordRefCounts);
    Coord3D b(1, 2, 3, CoordRefCounts);
    a.unit2 = 2;
    b.unit2 = 3;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    b.unit = CoordRefMicrons;
    EXPECT_FALSE(a == b);
    b = a;
    b.z = 3.5f;
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(Coord2D(1, 2) == Coord2D(1, 2));
    EXPECT_TRUE(Coord2D(1, 2) != Coord2D(1, 2, CoordInvalid));
}

TEST(Coord, AssignmentLeavesTheReservedWord) {
    Coord3D a(1, 2, 3, CoordRefCounts);
    a.unit2 = CoordUserMicrons;
    a.reserved = 7;
    Coord3D b;
    b.reserved = 99;
    b = a;
    EXPECT_EQ(b.reserved, 99);
    EXPECT_EQ(b.unit2, CoordUserMicrons);
    EXPECT_TRUE(b == a);
    Coord2D c(1, 2);
    c.reserved = 5;
    Coord2D d;
    d = c;
    EXPECT_EQ(d.reserved, 0);
}

}  // namespace
