// Measured value and linked selection forms: list text, binary records, display and editing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PC/params/dynparm.h"
#include "PC/params/parmlist.h"
#include "System/fatal.h"

namespace {

std::string Written(parm& p) {
    std::vector<char> buffer(512);
    char* cursor = buffer.data();
    EXPECT_TRUE(p.WriteValue(cursor, buffer.data() + buffer.size()));
    return std::string(buffer.data(), cursor);
}

std::string Binary(ParmValue& p) {
    std::vector<char> buffer(512);
    char* cursor = buffer.data();
    EXPECT_TRUE(p.SaveBinary(cursor, buffer.data() + buffer.size()));
    return std::string(buffer.data(), cursor);
}

void ReadText(parm& p, const char* text) {
    const char* cursor = text;
    p.ReadValue(cursor);
}

std::string Bytes(double d) {
    char b[8];
    std::memcpy(b, &d, 8);  // the host is little-endian
    return std::string(b, 8);
}

struct FormsList : ::testing::Test {
    parmlist list;
    std::int32_t next = 0x2000;
    template <class T>
    T* Add(T* p) {
        list.pi_insert(next++, p, false);
        return p;
    }
    void TearDown() override { ParmValue::SetScanUnitsSource(nullptr); }
};

using ParmValueText = FormsList;

TEST_F(ParmValueText, RoundTripWithLinkHardScaleAndMirror) {
    auto* sens = Add(new ParmValue("Gain", nullptr, &list));
    sens->SetHandle(200);  // dynamic index 3
    sens->SetRaw(Meas(20.0, "nm/V"));
    const Meas hard(0.0012345678, "V/LSB");
    auto* v = Add(new ParmValue(&hard, sens, "Zsens", nullptr, &list));
    v->SetRaw(Meas(12.345678912, "um"));
    v->SetLinked(true);
    const std::string text = Written(*v);
    EXPECT_EQ(text, "V [3:Gain] (0.001234568 V/LSB) 12.34568 um linked");

    auto* back = Add(new ParmValue("Zsens", nullptr, &list));
    ReadText(*back, text.c_str());
    EXPECT_EQ(back->Link().tag, "Gain");
    EXPECT_EQ(back->Link().index, 3);
    EXPECT_DOUBLE_EQ(back->HardNumber(), 0.001234568);
    EXPECT_EQ(back->HardUnits(), "V/LSB");
    EXPECT_DOUBLE_EQ(back->Number(), 12.34568);
    EXPECT_EQ(back->UnitsText(), "um");
    EXPECT_TRUE(back->IsLinked());
    EXPECT_TRUE(back->IsSet());
    EXPECT_EQ(back->ScaleLink().Target(), sens);

    // A bound value keeps its own link and hard scale.
    ParmValue bound("Bound", nullptr, &list);
    bound.SetUnbound(false);
    bound.SetRaw(Meas(1.0, "um"));
    ReadText(bound, text.c_str());
    EXPECT_EQ(bound.Link().tag, "");
    EXPECT_FALSE(bound.HasHardScale());
    EXPECT_DOUBLE_EQ(bound.Number(), 12.34568);
}

TEST_F(ParmValueText, UnitsOfReadValues) {
    const struct {
        bool bound;
        const char* stored;
        const char* text;
        double number;
        const char* units;
    } rows[] = {
        {false, "V", "V 250 mV", 0.25, "V"},  // compatible: converted
        {true, "V", "V 250 mV", 0.25, "V"},
        {false, "V", "V 3 nm", 3, "nm"},  // unbound: taken as read
        {true, "V", "V 3 nm", 1, "V"},    // bound: dropped
        {false, "", "V 4", 4, ""},
    };
    for (const auto& r : rows) {
        ParmValue v("Zsens", nullptr, &list);
        v.SetUnbound(!r.bound);
        v.SetLimits(-1e6f, 1e6f);
        v.SetRaw(Meas(1.0, r.stored));
        ReadText(v, r.text);
        EXPECT_NEAR(v.Number(), r.number, 1e-12) << r.text;
        EXPECT_EQ(v.UnitsText(), r.units) << r.text;
        EXPECT_TRUE(v.IsSet()) << r.text;
    }
}

TEST_F(ParmValueText, CoefficientWritesItsSecondLinkFirst) {
    auto* first = Add(new ParmValue("First", nullptr, &list));
    first->SetRaw(Meas(2.0, "V"));
    auto* second = Add(new ParmValue("Second", nullptr, &list));
    second->SetRaw(Meas(3.0, "nm/V"));
    auto* c = Add(new ParmCoef("Coef", nullptr, &list));
    ReadText(*c, "C [First] [Second] 1.5");
    EXPECT_EQ(c->CoefLink().Target(), first);
    EXPECT_EQ(c->ScaleLink().Target(), second);
    EXPECT_EQ(Written(*c), "C [First] [Second]     1.5 ");
    const std::string bytes = Binary(*c);
    EXPECT_EQ(bytes, std::string("First\0\0\0\0\0Second\0\0\0\0\0", 21) + std::string(8, '\0') +
                         Bytes(1.5) + std::string(1, '\0'));
    auto* back = Add(new ParmCoef("Coef", nullptr, &list));
    const char* cursor = bytes.data();
    ASSERT_TRUE(back->LoadBinary(cursor, bytes.data() + bytes.size()));
    EXPECT_EQ(back->SecondLink().tag, "First");
    EXPECT_EQ(back->Link().tag, "Second");
    EXPECT_DOUBLE_EQ(back->Number(), 1.5);
}

TEST_F(ParmValueText, ZeroHardScaleIsEightZeroBytes) {
    const Meas zero(0.0, "V/LSB");
    ParmValue v(&zero, "Zsens", nullptr, &list);
    v.SetRaw(Meas(2.0, "V"));
    const std::string bytes = Binary(v);
    EXPECT_EQ(bytes,
              std::string(1, '\0') + std::string(8, '\0') + Bytes(2.0) + std::string("V\0", 2));
    ParmValue back(&zero, "Zsens", nullptr, &list);
    const char* cursor = bytes.data();
    ASSERT_TRUE(back.LoadBinary(cursor, bytes.data() + bytes.size()));
    EXPECT_FALSE(back.HasHardScale());
    EXPECT_DOUBLE_EQ(back.Number(), 2.0);
    EXPECT_EQ(back.UnitsText(), "V");
}

TEST_F(ParmValueText, UnresolvedLinkKeepsItsText) {
    auto* v = Add(new ParmValue("Zsens", nullptr, &list));
    ReadText(*v, "V [2:Later] 1 V");
    Meas m;
    v->Get(m, 2);  // resolves, finds nothing
    EXPECT_EQ(Written(*v), "V [2:Later]       1 V");
}

using ParmValueEditing = FormsList;

TEST_F(ParmValueEditing, AcceptParsesOrDrops) {
    ParmValue::SetScanUnitsSource([](const ParmValue&) { return 1; });  // metric
    auto* sens = Add(new ParmValue("Sens", nullptr, &list));
    sens->SetRaw(Meas(20.0, "nm/V"));
    auto* v = Add(new ParmValue(nullptr, sens, "Zsens", nullptr, &list));
    v->SetRaw(Meas(1.0, "V"));

    for (const char* dropped : {".", "abc", "  ", "-", "+ 5"}) {
        v->ClearChanged();
        v->MarkSet(false);
        v->Accept(dropped);
        EXPECT_DOUBLE_EQ(v->Number(), 1.0) << dropped;
        EXPECT_TRUE(v->IsChanged()) << dropped;
        EXPECT_TRUE(v->IsSet()) << dropped;
    }
    v->Accept("100 nm");
    EXPECT_DOUBLE_EQ(v->Number(), 5.0);
    v->Accept("500 mV");
    EXPECT_DOUBLE_EQ(v->Number(), 0.5);
    v->Accept("40");  // default units: the metric display units
    EXPECT_DOUBLE_EQ(v->Number(), 2.0);
    v->Accept("3 Hz");  // no scale for Hz: dropped
    EXPECT_DOUBLE_EQ(v->Number(), 2.0);
    v->Accept("2 u");  // a prefix letter re-prefixes the display units: 2 um
    EXPECT_DOUBLE_EQ(v->Number(), 100.0);
}

TEST_F(ParmValueEditing, StepThenCommit) {
    auto* v = Add(new ParmValue("Zsens", nullptr, &list));
    v->SetRaw(Meas(10.0, "V"));
    v->TempStep(1);  // 10 % up
    EXPECT_TRUE(v->IsTemporary());
    EXPECT_NEAR(v->TempValue(), 11.0f, 1e-4);
    char value[kParmTextSize];
    char units[kParmTextSize];
    v->FormatTemp(value, 1, units, nullptr);
    EXPECT_STREQ(value, "11.00");
    EXPECT_STREQ(units, "V");
    EXPECT_DOUBLE_EQ(v->Number(), 10.0);
    v->Accept(nullptr);
    EXPECT_NEAR(v->Number(), 11.0, 1e-5);
    EXPECT_FALSE(v->IsTemporary());

    auto* c = Add(new ParmCoef("Coef", nullptr, &list));
    c->TempStep(1);
    c->CommitTemp();
    EXPECT_NEAR(c->Number(), 1.1, 1e-6);
}

TEST_F(ParmValueEditing, DisplayTexts) {
    auto* sens = Add(new ParmValue("Sens", nullptr, &list));
    sens->SetRaw(Meas(20.0, "nm/V"));
    auto* v = Add(new ParmValue(nullptr, sens, "Zsens", nullptr, &list));
    v->SetRaw(Meas(0.1, "V"));
    char value[kParmTextSize];
    char units[kParmTextSize];
    char label[kParmTextSize];
    v->Format(value, 1, units, label);
    EXPECT_STREQ(value, "0.1000");
    EXPECT_STREQ(units, "V");
    EXPECT_STREQ(label, "Zsens");
    v->Format(value, 3, units, nullptr);  // metric by default: 2 nm, normalized
    EXPECT_STREQ(value, "2.000");
    EXPECT_STREQ(units, "nm");
    EXPECT_FLOAT_EQ(v->FormatFixed(value, units, 1), 100.0f);  // 100 mV
    EXPECT_STREQ(value, "100.00");
    EXPECT_STREQ(units, "mV");
    char line[kParmTextSize];
    v->DumpLine(line);
    EXPECT_STREQ(line, "Zsens              2.000 nm         ");
}

using ParmSelectLinked = FormsList;

struct NamingList : parmlist {
    std::int32_t DynamicTag(const char* tag) override {
        return std::strcmp(tag, "Height") == 0 ? 0x7123 : 0;
    }
};

TEST(ParmSelectLinked, NumberComesFromTheListWhileNamed) {
    NamingList list;
    ParmSelect s("Chan", nullptr, &list);
    s.set_value(-3);
    EXPECT_EQ(s.get_value(), -3);  // unchecked
    EXPECT_TRUE(s.IsChanged());
    EXPECT_EQ(s.SelectedSerial(), -3);
    EXPECT_EQ(s.SelectedKey(), -3);
    ReadText(s, "S [Height] \"Z Sensor\"");
    EXPECT_EQ(s.get_value(), 0x123);
    s.set_value(5);
    EXPECT_EQ(s.get_value(), 0x123);
    ReadText(s, "S [Other] \"O\"");
    EXPECT_EQ(s.get_value(), 0);

    char text[kParmTextSize];
    s.ItemText(text, 42);
    EXPECT_STREQ(text, "O");
    s.SelectedText(text);
    EXPECT_STREQ(text, "O");
    s.DumpLine(text);
    EXPECT_STREQ(text, "Chan                      O        ");
    EXPECT_FALSE(s.IsUngrayed());

    s.TempStep(7);
    EXPECT_TRUE(s.IsTemporary());
    EXPECT_EQ(s.TempIndex(), 5);
    s.SetTemporary(false);
    EXPECT_FALSE(s.IsTemporary());
}

TEST(ParmSelectLinked, GetLinkNeedsAMirror) {
    parmlist list;
    ParmSelect s("Chan", nullptr, &list);
    try {
        (void)s.GetLink();
        ADD_FAILURE();
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "ParmSelect::GetLink - no link!\n");
    }
    ParmSelect other("Other", nullptr, &list);
    s.SetLinkTarget(&other);
    EXPECT_EQ(s.GetLink(), &other);
}

}  // namespace
