// The dynamic parameter types as the list reader uses them: value texts and state records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PC/params/dynparm.h"
#include "PC/params/parmlist.h"

namespace {

std::string Written(parm& p) {
    std::vector<char> buffer(512);
    char* cursor = buffer.data();
    EXPECT_TRUE(p.WriteValue(cursor, buffer.data() + buffer.size()));
    return std::string(buffer.data(), cursor);
}

std::string State(parm& p) {
    std::vector<char> buffer(512);
    char* cursor = buffer.data();
    EXPECT_TRUE(p.SaveState(cursor, buffer.data() + buffer.size()));
    return std::string(buffer.data(), cursor);
}

void ReadText(parm& p, const char* text) {
    const char* cursor = text;
    p.ReadValue(cursor);
}

std::string Base(std::int32_t handle, bool set, bool linked) {
    std::string b;
    for (std::uint32_t w :
         {static_cast<std::uint32_t>(handle), 0u, set ? 1u : 0u, linked ? 1u : 0u, 0u}) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>((w >> (8 * i)) & 0xFF);
    }
    return b;
}

TEST(DynParm, TypesAndNames) {
    parmlist list;
    ParmValue v("Zsens", nullptr, &list);
    ParmValueC c("Coef", nullptr, &list);
    ParmSelect s("Chan:fast", nullptr, &list);
    EXPECT_EQ(v.Type(), 6);
    EXPECT_EQ(c.Type(), 6);
    EXPECT_EQ(s.Type(), 7);
    EXPECT_EQ(v.TypeLetter(), 'V');
    EXPECT_EQ(c.TypeLetter(), 'C');
    EXPECT_EQ(s.TypeLetter(), 'S');
    EXPECT_TRUE(v.HasValue());
    EXPECT_FALSE(s.HasValue());
    EXPECT_STREQ(v.Tag(), "Zsens");
    EXPECT_STREQ(v.Label(), "Zsens");
    EXPECT_STREQ(s.Tag(), "Chan");
    EXPECT_EQ(v.Handle(), 197);
    EXPECT_DOUBLE_EQ(c.Number(), 1.0);
    EXPECT_FALSE(v.IsSet());
}

TEST(DynParm, ValueTextTable) {
    const struct {
        const char* text;
        const char* linkTag;
        std::int32_t linkIndex;
        double hard;
        const char* hardUnits;
        double number;
        const char* units;
        bool linked;
        bool set;
    } rows[] = {
        {"V 0.5 nm/V", "", 0, 0, "", 0.5, "nm/V", false, true},
        {"V [Gain] 2 V", "Gain", 0, 0, "", 2, "V", false, true},
        {"V [3:Sens. Zscan] (0.001 V/LSB) 12.5 um linked", "Sens. Zscan", 3, 0.001, "V/LSB", 12.5,
         "um", true, true},
        {"V 1e-09 m\r\n\\Next: 1", "", 0, 0, "", 1e-9, "m", false, true},  // ends at the line end
        {"C 4", "", 0, 0, "", 7, "", false, false},                        // another letter: unread
        {"", "", 0, 0, "", 7, "", false, false},
    };
    for (const auto& r : rows) {
        parmlist list;
        ParmValue v("Zsens", nullptr, &list);
        v.SetNumber(7, "");
        const char* cursor = r.text;
        v.ReadValue(cursor);
        EXPECT_EQ(v.Link().tag, r.linkTag) << r.text;
        EXPECT_EQ(v.Link().index, r.linkIndex) << r.text;
        EXPECT_DOUBLE_EQ(v.HardNumber(), r.hard) << r.text;
        EXPECT_EQ(v.HardUnits(), r.hardUnits) << r.text;
        EXPECT_DOUBLE_EQ(v.Number(), r.number) << r.text;
        EXPECT_EQ(v.UnitsText(), r.units) << r.text;
        EXPECT_EQ(v.IsLinked(), r.linked) << r.text;
        EXPECT_EQ(v.IsSet(), r.set) << r.text;
        if (r.set) {
            EXPECT_TRUE(*cursor == 0 || *cursor == 13) << r.text;
        }
    }
}

TEST(DynParm, ValueTextRoundTrip) {
    parmlist list;
    ParmValue v("Zsens", nullptr, &list);
    ReadText(v, "V [3:Gain] (0.001 V/LSB) 12.5 um linked");
    const std::string text = Written(v);
    EXPECT_EQ(text, "V [3:Gain] (  0.001 V/LSB)    12.5 um linked");
    ParmValue back("Zsens", nullptr, &list);
    ReadText(back, text.c_str());
    EXPECT_EQ(back.Link().tag, "Gain");
    EXPECT_EQ(back.Link().index, 3);
    EXPECT_DOUBLE_EQ(back.HardNumber(), 0.001);
    EXPECT_DOUBLE_EQ(back.Number(), 12.5);
    EXPECT_TRUE(back.IsLinked());

    ParmValueC c("Coef", nullptr, &list);
    ReadText(c, "C [First] [Second] 2 V");
    EXPECT_EQ(c.SecondLink().tag, "First");
    EXPECT_EQ(c.Link().tag, "Second");
    EXPECT_EQ(Written(c), "C [First] [Second]       2 V");

    // A cut write leaves nothing but a terminator behind.
    char small[8];
    char* cursor = small;
    EXPECT_FALSE(v.WriteValue(cursor, small + sizeof small));
    EXPECT_EQ(cursor, small);
    EXPECT_EQ(small[0], '\0');
}

TEST(DynParm, ValueStateRecordIsByteExact) {
    parmlist list;
    ParmValue v("Zsens", nullptr, &list);
    ReadText(v, "V [2:Gain] 0.5 nm/V");
    std::string expected = std::string("V\0\0\0", 4) + std::string("Gain\0", 5) +
                           std::string("\x02\0\0\0", 4) + std::string(8, '\0');
    const double half = 0.5;
    char bytes[8];
    std::memcpy(bytes, &half, 8);  // the host is little-endian
    expected += std::string(bytes, 8) + std::string("nm/V\0", 5) + Base(197, true, false);
    EXPECT_EQ(State(v), expected);

    ReadText(v, "V (2 V/LSB) 1 V");
    const std::string withHard = State(v);
    ParmValue back("Zsens", nullptr, &list);
    const char* cursor = withHard.data();
    EXPECT_TRUE(back.RestoreState(cursor, withHard.data() + withHard.size()));
    EXPECT_EQ(cursor, withHard.data() + withHard.size());
    EXPECT_DOUBLE_EQ(back.HardNumber(), 2);
    EXPECT_EQ(back.HardUnits(), "V/LSB");
    EXPECT_DOUBLE_EQ(back.Number(), 1);
    EXPECT_TRUE(back.IsSet());

    // A cut record changes nothing.
    ParmValue cut("Zsens", nullptr, &list);
    cut.SetNumber(9, "nm");
    cursor = withHard.data();
    EXPECT_FALSE(cut.RestoreState(cursor, withHard.data() + withHard.size() - 1));
    EXPECT_EQ(cursor, withHard.data());
    EXPECT_DOUBLE_EQ(cut.Number(), 9);
    EXPECT_EQ(cut.UnitsText(), "nm");
}

TEST(DynParm, SelectTextTable) {
    const struct {
        const char* text;
        const char* name;
        const char* display;
        bool set;
        bool linked;
    } rows[] = {
        {"S [Height] \"Z Sensor\"", "Height", "Z Sensor", true, false},
        {"S [Height] \"Z\" linked", "Height", "Z", true, true},
        {"S [Height]", "", "", false, false},  // no quoted text: nothing kept
        {"S [Height] \"open", "", "", false, false},
        {"S no brackets", "", "", false, false},
        {"V [Height] \"Z\"", "", "", false, false},  // another letter: unread
    };
    for (const auto& r : rows) {
        parmlist list;
        ParmSelect s("Chan", nullptr, &list);
        ReadText(s, r.text);
        EXPECT_STREQ(s.NameText(), r.name) << r.text;
        EXPECT_STREQ(s.DisplayText(), r.display) << r.text;
        EXPECT_EQ(s.IsSet(), r.set) << r.text;
        EXPECT_EQ(s.IsLinked(), r.linked) << r.text;
    }
    parmlist list;
    ParmSelect s("Chan", nullptr, &list);
    ReadText(s, "S [Height] \"Z Sensor\" linked");
    EXPECT_EQ(Written(s), "S [Height] \"Z Sensor\" linked");
}

TEST(DynParm, SelectStateRecord) {
    parmlist list;
    ParmSelect empty("Chan", nullptr, &list);
    EXPECT_EQ(State(empty), std::string("S\0\0\0\0\0", 6) + Base(197, false, false));

    ParmSelect s("Chan", nullptr, &list);
    ReadText(s, "S [Height] \"Z\"");
    const std::string record = State(s);
    EXPECT_EQ(record, std::string("S\0\0\0Height\0Z\0", 13) + Base(197, true, false));
    ParmSelect back("Chan", nullptr, &list);
    ReadText(back, "S [Old] \"Old\"");
    const char* cursor = record.data();
    EXPECT_TRUE(back.RestoreState(cursor, record.data() + record.size()));
    EXPECT_STREQ(back.NameText(), "Height");
    EXPECT_STREQ(back.DisplayText(), "Z");
    const std::string none = State(empty);
    cursor = none.data();
    EXPECT_TRUE(back.RestoreState(cursor, none.data() + none.size()));
    EXPECT_STREQ(back.NameText(), "");
    EXPECT_FALSE(back.IsSet());
}

}  // namespace
