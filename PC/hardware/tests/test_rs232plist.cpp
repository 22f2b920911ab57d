// The serial-port assignment list: tags, texts and defaults, the file form, reading values back,
// and the bare-hex integer parameter.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "PC/hardware/rs232plist.h"
#include "PC/params/parmlist.h"
#include "System/filename.h"
#include "System/heap.h"
#include "System/tests/instrumentroot.h"
#include "System/tests/testsupport.h"

namespace {

std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* ParameterPath() { return "c:\\par"; }

const char* const kFieldNames[] = {"baud", "parity", "wordsize", "stopbits", "equiptype"};
const char* const kFieldLabels[] = {"Baud", "Parity", "Word Size", "Stop Bits", "Equipment Type"};

// A list in a scratch instrument directory whose main parameter path is c:\par.
class Rs232List : public ::testing::Test {
protected:
    void SetUp() override {
        instrument_.emplace("rs232list_test");
        root_ = instrument_->Path();
        std::filesystem::create_directories(root_ / "par");
        parmlist::SetMainParameterPathSource(&ParameterPath);
        list_ = Fresh();
    }
    void TearDown() override {
        list_.reset();
        parmlist::SetMainParameterPathSource(nullptr);
        instrument_.reset();
    }
    static std::unique_ptr<rs232_plist> Fresh() {
        auto list = std::make_unique<rs232_plist>();
        list->InitParms();
        return list;
    }
    std::filesystem::path FilePath() const { return root_ / "par" / "rs232.par"; }
    void WriteFile(const std::string& text) const {
        std::ofstream(FilePath(), std::ios::binary) << text;
    }
    // A fresh list loaded from text, with the load's result.
    std::unique_ptr<rs232_plist> Loaded(const std::string& text, int expect = 0) const {
        WriteFile(text);
        auto list = Fresh();
        EXPECT_EQ(list->Load(rs232_plist::kFileName), expect);
        return list;
    }
    static std::string Selected(rs232_plist& list, int com, int field) {
        parm_select* p = list.Port(com, field);
        return p->ItemText(p->get_value());
    }
    static void ExpectDefaults(rs232_plist& list, int com) {
        SCOPED_TRACE("COM" + std::to_string(com));
        EXPECT_EQ(Selected(list, com, kRs232Baud), "19200");
        EXPECT_EQ(Selected(list, com, kRs232Parity), "N");
        EXPECT_EQ(Selected(list, com, kRs232WordSize), "8");
        EXPECT_EQ(Selected(list, com, kRs232StopBits), "1");
        EXPECT_EQ(list.Port(com, kRs232EquipType)->AsLong(), kEquipTypeNotUsed);
        EXPECT_EQ(Selected(list, com, kRs232EquipType), "NOT USED");
    }

    std::filesystem::path root_;
    std::optional<ScopedInstrumentRoot> instrument_;
    std::unique_ptr<rs232_plist> list_;
};

TEST_F(Rs232List, FreshListHoldsDefaultsAndSavesTheGoldenFile) {
    EXPECT_EQ(list_->Kind(), 1);
    EXPECT_STREQ(list_->KindName(), "Parmlist");
    EXPECT_EQ(list_->ItemCount(), rs232_plist::kParmCount);
    for (int com = 1; com <= rs232_plist::kComCount; ++com) ExpectDefaults(*list_, com);
    ASSERT_EQ(list_->Save(rs232_plist::kFileName), 0);
    EXPECT_EQ(ReadHostFile(FilePath()),
              ReadHostFile(std::string(RS232_GOLDEN_DIR) + "rs232_defaults.par"));
}

TEST_F(Rs232List, MissingOrForeignFileLeavesDefaults) {
    auto missing = Fresh();
    EXPECT_EQ(missing->Load(rs232_plist::kFileName), 1);
    for (int com = 1; com <= rs232_plist::kComCount; ++com) ExpectDefaults(*missing, com);

    auto foreign = Loaded("\\*System list\r\n\\COM1 baud: 110\r\n", 1);
    for (int com = 1; com <= rs232_plist::kComCount; ++com) ExpectDefaults(*foreign, com);
}

TEST_F(Rs232List, TagsTextsAndOrderFollowTheComNumber) {
    struct Row {
        int com, field;
        std::int32_t tag;
        const char* tagText;
        const char* label;
    };
    const Row rows[] = {
        {1, kRs232Baud, 0x1000, "COM1 baud", "COM 1 Baud"},
        {3, kRs232Baud, 0x100A, "COM3 baud", "COM 3 Baud"},
        {7, kRs232WordSize, 0x1020, "COM7 wordsize", "COM 7 Word Size"},
        {10, kRs232Parity, 0x102E, "COM10 parity", "COM 10 Parity"},
        {18, kRs232StopBits, 0x1058, "COM18 stopbits", "COM 18 Stop Bits"},
        {18, kRs232EquipType, 0x1059, "COM18 equiptype", "COM 18 Equipment Type"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tagText);
        EXPECT_EQ(rs232_plist::Tag(r.com, r.field), r.tag);
        parm* p = list_->search(r.tag, false);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->Tag(), r.tagText);
        EXPECT_STREQ(p->Label(), r.label);
    }

    // Every item, in insertion order, under the tag its COM number and field give.
    int i = 0;
    for (pi_list::Iter it(*list_); it.Parm() != nullptr; it.Next(), ++i) {
        const int com = i / kRs232FieldCount + 1;
        const int field = i % kRs232FieldCount;
        EXPECT_EQ(it.Tag(), rs232_plist::kFirstTag + i);
        EXPECT_EQ(std::string(it.Parm()->Tag()),
                  "COM" + std::to_string(com) + " " + kFieldNames[field]);
        EXPECT_EQ(std::string(it.Parm()->Label()),
                  "COM " + std::to_string(com) + " " + kFieldLabels[field]);
        EXPECT_EQ(it.Parm()->Type(), 3);
    }
    EXPECT_EQ(i, rs232_plist::kParmCount);
    EXPECT_EQ(rs232_plist::kLastTag, 0x1059);
}

TEST_F(Rs232List, AccessorsReachTheirOwnParameter) {
    using Accessor = parm_select* (rs232_plist::*)();
#define ROW(n)                                                                \
    {                                                                         \
        &rs232_plist::com##n##_baud, &rs232_plist::com##n##_parity,           \
            &rs232_plist::com##n##_wordsize, &rs232_plist::com##n##_stopbits, \
            &rs232_plist::com##n##_equiptype                                  \
    }
    const Accessor table[rs232_plist::kComCount][kRs232FieldCount] = {
        ROW(1),  ROW(2),  ROW(3),  ROW(4),  ROW(5),  ROW(6),  ROW(7),  ROW(8),  ROW(9),
        ROW(10), ROW(11), ROW(12), ROW(13), ROW(14), ROW(15), ROW(16), ROW(17), ROW(18)};
#undef ROW
    for (int com = 1; com <= rs232_plist::kComCount; ++com) {
        for (int field = 0; field < kRs232FieldCount; ++field) {
            parm_select* p = ((*list_).*table[com - 1][field])();
            EXPECT_EQ(p, list_->search(rs232_plist::Tag(com, field), false))
                << "COM" << com << " " << field;
        }
    }
}

TEST_F(Rs232List, ItemTables) {
    auto* com1 = list_.get();
    EXPECT_EQ(com1->com1_baud()->Count(), 12);
    EXPECT_EQ(com1->com1_parity()->Count(), 3);
    EXPECT_EQ(com1->com1_wordsize()->Count(), 2);
    EXPECT_EQ(com1->com1_stopbits()->Count(), 2);
    EXPECT_EQ(com1->com1_equiptype()->Count(), kEquipTypeCount);
    EXPECT_STREQ(com1->com1_baud()->ItemText(0), "110");
    EXPECT_STREQ(com1->com1_baud()->ItemText(11), "115200");
    EXPECT_EQ(EquipTypeNames[kEquipTypeCount], nullptr);
    const std::pair<int, const char*> names[] = {
        {0, "Track Ball"},    {3, "DarkFld Illum"}, {8, "SECSII/GEM"},   {9, "HP Wave Generator"},
        {12, "Carrier ID A"}, {15, "SMIF/FOUP_1"},  {20, "SMIF/FOUP_6"}, {21, "Temp Controller"},
        {24, "4 Pt Probe"},   {25, "Vudizaviv IV"}, {26, "NOT USED"}};
    for (const auto& [type, name] : names) EXPECT_STREQ(EquipTypeNames[type], name) << type;
}

TEST_F(Rs232List, ReadingTakesTheLongestMatchingItem) {
    auto list = Loaded(
        "\\*Parmlist\r\n"
        "\\COM1 baud: 115200\r\n"
        "\\COM2 baud: 14400\r\n"
        "\\COM3 baud: 1200\r\n"
        "\\COM4 parity: E\r\n"
        "\\COM4 wordsize: 7\r\n"
        "\\COM4 stopbits: 2\r\n"
        "\\COM5 equiptype: SECSII/GEM\r\n"
        "\\COM6 equiptype: \t Temp Controller\r\n"
        "\\COM7 equiptype: Carrier ID B\r\n"
        "\\COM8 equiptype: Nothing known\r\n"
        "\\COM19 baud: 110\r\n");
    EXPECT_EQ(list->com1_baud()->AsLong(), 11);
    EXPECT_EQ(list->com2_baud()->AsLong(), BaudSelect::kDefault);  // no item matches
    EXPECT_EQ(list->com3_baud()->AsLong(), 4);                     // not "110"
    EXPECT_EQ(Selected(*list, 4, kRs232Parity), "E");
    EXPECT_EQ(Selected(*list, 4, kRs232WordSize), "7");
    EXPECT_EQ(Selected(*list, 4, kRs232StopBits), "2");
    EXPECT_EQ(Selected(*list, 4, kRs232Baud), "19200");  // not in the file
    EXPECT_EQ(list->com5_equiptype()->AsLong(), 8);
    EXPECT_EQ(list->com6_equiptype()->AsLong(), 21);
    EXPECT_EQ(list->com7_equiptype()->AsLong(), 13);
    EXPECT_EQ(list->com8_equiptype()->AsLong(), kEquipTypeNotUsed);
    for (int com = 9; com <= rs232_plist::kComCount; ++com) ExpectDefaults(*list, com);
}

TEST_F(Rs232List, SavedChangesReadBackWhole) {
    list_->com2_baud()->set_value(10);
    list_->com2_parity()->set_value(1);
    list_->com9_wordsize()->set_value(0);
    list_->com18_stopbits()->set_value(1);
    list_->com18_equiptype()->set_value(24);
    ASSERT_EQ(list_->Save(rs232_plist::kFileName), 0);
    const std::string text = ReadHostFile(FilePath());
    EXPECT_NE(text.find("\\COM2 baud: 57600\r\n\\COM2 parity: E\r\n"), std::string::npos);
    EXPECT_NE(text.find("\\COM18 stopbits: 2\r\n\\COM18 equiptype: 4 Pt Probe\r\n"),
              std::string::npos);

    auto back = Fresh();
    ASSERT_EQ(back->Load(rs232_plist::kFileName), 0);
    for (int com = 1; com <= rs232_plist::kComCount; ++com)
        for (int field = 0; field < kRs232FieldCount; ++field)
            EXPECT_EQ(back->Port(com, field)->AsLong(), list_->Port(com, field)->AsLong())
                << com << " " << field;
    EXPECT_EQ(back->TextForm(), list_->TextForm());
}

TEST_F(Rs232List, MissingParametersAreFatal) {
    rs232_plist unbuilt;
    EXPECT_EQ(SysAbortText([&] { unbuilt.com1_baud(); }),
              "parmlist::search: Didn't find @00001000, in Parmlist");
    EXPECT_EQ(SysAbortText([&] { unbuilt.com18_equiptype(); }),
              "parmlist::search: Didn't find @00001059, in Parmlist");
    EXPECT_NE(SysAbortText([&] { list_->Port(19, kRs232Baud); }), "<none>");
    EXPECT_NE(SysAbortText([&] { list_->Port(1, kRs232FieldCount); }), "<none>");
    EXPECT_NE(SysAbortText([&] { list_->Port(0, kRs232EquipType); }), "<none>");
}

// ---- the bare-hex integer ----

TEST(Rs232ListHex, WritesBareUpperCaseHex) {
    parmlist list;
    parm_hex_upper p(&list);
    const std::pair<std::int32_t, const char*> cases[] = {
        {255, "FF"}, {0, "0"}, {0x1A2B, "1A2B"}, {-1, "FFFFFFFF"}, {0x00ABCDEF, "ABCDEF"}};
    for (const auto& [value, text] : cases) {
        p.SetValueRaw(value);
        char buffer[32];
        char* cursor = buffer;
        EXPECT_TRUE(p.WriteValue(cursor, buffer + sizeof buffer));
        EXPECT_STREQ(buffer, text);
        EXPECT_EQ(cursor, buffer + std::strlen(text));
    }
    p.SetValueRaw(255);
    p.SetLinked(true);  // no "linked" word in this form
    char buffer[32];
    char* cursor = buffer;
    EXPECT_TRUE(p.WriteValue(cursor, buffer + sizeof buffer));
    EXPECT_STREQ(buffer, "FF");

    // Cut at the end: terminated, reported.
    p.SetValueRaw(0x12345);
    char small[4] = {'x', 'x', 'x', 'x'};
    cursor = small;
    EXPECT_FALSE(p.WriteValue(cursor, small + sizeof small));
    EXPECT_STREQ(small, "123");
}

TEST(Rs232ListHex, ReadsHexAndMovesPastIt) {
    struct Case {
        const char* text;
        std::int32_t value;  // expected value (starting from 7)
        int moved;
    };
    const Case cases[] = {
        {"1a2B", 6699, 4}, {"FF\r\n", 255, 2}, {" \t1a2Bzz", 6699, 6}, {"ffffffff", -1, 8},
        {"zz", 7, 0},      {"", 7, 0},         {"  \r\n1F", 7, 0},     {"0x10 rest", 16, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        parmlist list;
        parm_hex_upper p(&list);
        p.SetValueRaw(7);
        p.MarkSet(false);
        const char* cursor = c.text;
        p.ReadValue(cursor);
        EXPECT_EQ(p.StoredValue(), c.value);
        EXPECT_EQ(cursor - c.text, c.moved);
        EXPECT_TRUE(p.IsSet());
    }
}

TEST(Rs232ListHex, ListTextRoundTrip) {
    parmlist list;
    auto* p = new (Near(&list)) parm_hex_upper(&list);
    p->SetTagText("Mask");
    p->SetValueRaw(0xBEEF);
    p->MarkSet(true);
    list.pi_insert(0x10, p, false);
    EXPECT_EQ(list.TextForm(), "\\*Parmlist\r\n\\Mask: BEEF\r\n");

    p->SetValueRaw(0);
    const std::string text = "\\*Parmlist\r\n\\Mask: 7fFf\r\n";
    const char* cursor = text.c_str();
    EXPECT_EQ(list.ReadText(cursor, text.c_str(), text.c_str() + text.size() + 1), 0);
    EXPECT_EQ(p->StoredValue(), 0x7FFF);
}

}  // namespace
