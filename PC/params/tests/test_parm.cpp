#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "PC/params/meas.h"
#include "PC/params/parm.h"
#include "PC/params/pilist.h"
#include "PC/params/units.h"
#include "System/fatal.h"

namespace {

std::string FatalText(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const SysAbortError& e) {
        return e.what();
    }
    return "";
}

const char* const kModes[] = {"Contact", "Tapping", "", "Hidden"};
const char* const kNullEnded[] = {"One", "Two", "Three", nullptr};

struct Mode : parm_select {
    Mode() : parm_select(nullptr) { SetItems(kModes); }
};

// ---- limits, quanta, selections -----------------------------------------------------------

TEST(ParmLong, DefaultsAndClamping) {
    parm_long p(nullptr);
    EXPECT_EQ(p.Type(), 1);
    EXPECT_EQ(p.StoredValue(), 0);
    EXPECT_EQ(p.Min(), 0);
    EXPECT_EQ(p.Max(), 65536);
    EXPECT_EQ(p.Handle(), 197);
    EXPECT_EQ(p.StepDivisor(), 20);
    EXPECT_FALSE(p.IsSet());
    EXPECT_FALSE(p.IsChanged());

    struct Case {
        std::int32_t in;
        int clamp;
        std::int32_t stored;
    };
    for (const Case& c : {Case{70000, 1, 65536}, Case{-5, 1, 0}, Case{70000, 0, 70000},
                          Case{-5, 2, -5}, Case{300, 1, 300}}) {
        p.set_value(c.in, 2, c.clamp);
        EXPECT_EQ(p.StoredValue(), c.stored) << c.in << " clamp " << c.clamp;
    }
    EXPECT_TRUE(p.IsSet());
    EXPECT_TRUE(p.IsChanged());
}

TEST(ParmLong, QuantumTruncatesAndMinimumWins) {
    parm_long p(nullptr);
    p.SetLimits(-100, 100);
    p.SetQuantum(10);
    p.set_value(-17, 2, 1);
    EXPECT_EQ(p.StoredValue(), -10);
    p.set_value(99, 2, 1);
    EXPECT_EQ(p.StoredValue(), 90);

    parm_long q(nullptr);
    q.SetLimits(5, 3);
    q.set_value(4, 2, 1);
    EXPECT_EQ(q.StoredValue(), 5);

    parm_float f(nullptr);
    f.SetLimits(5, 3);
    f.set_value(1, 2, 1);
    EXPECT_FLOAT_EQ(f.StoredValue(), 5);
}

TEST(ParmFloat, QuantumRoundsToNearest) {
    parm_float f(nullptr);
    EXPECT_EQ(f.Type(), 2);
    EXPECT_FLOAT_EQ(f.Max(), 65536.0f);
    f.SetQuantum(0.5f);
    f.set_value(1.3f, 2, 1);
    EXPECT_FLOAT_EQ(f.StoredValue(), 1.5f);
    f.set_value(1.2f, 2, 1);
    EXPECT_FLOAT_EQ(f.StoredValue(), 1.0f);
}

TEST(ParmSelect, CountAndIndexClamping) {
    Mode m;
    EXPECT_EQ(m.Type(), 3);
    EXPECT_EQ(m.Count(), 2);  // ends at the empty text
    EXPECT_EQ(m.StepDivisor(), 100);
    m.set_value(7);
    EXPECT_EQ(m.StoredIndex(), 1);
    m.set_value(-1);
    EXPECT_EQ(m.StoredIndex(), 0);
    EXPECT_TRUE(m.IsChanged());

    parm_select n(nullptr);
    EXPECT_EQ(n.Count(), 0);
    n.SetItems(kNullEnded);
    EXPECT_EQ(n.Count(), 3);
    EXPECT_STREQ(n.ItemText(2), "Three");
    EXPECT_STREQ(n.ItemText(3), "");
}

TEST(ParmLong, AfterLoadUsesFieldsCheckLimitsUsesVirtuals) {
    struct Narrow : parm_long {
        Narrow() : parm_long(nullptr) {}
        std::int32_t Max() override { return 10; }
    };
    Narrow a;
    a.SetValueRaw(50);
    a.AfterLoad();  // field maximum is 65536
    EXPECT_EQ(a.StoredValue(), 50);
    EXPECT_FALSE(a.IsChanged());
    a.CheckLimits();
    EXPECT_EQ(a.StoredValue(), 10);
    EXPECT_TRUE(a.IsChanged());

    parm_float f(nullptr);
    f.SetValueRaw(-3);
    f.AfterLoad();
    EXPECT_FLOAT_EQ(f.StoredValue(), 0);
    EXPECT_TRUE(f.IsChanged());
}

// ---- handle, tag and label ----------------------------------------------------------------

TEST(Parm, HandleGivesDynamicIndex) {
    parm_long p(nullptr);
    struct Case {
        std::int32_t handle;
        std::int32_t index;
    };
    for (const Case& c : {Case{199, 2}, Case{2, 2}, Case{0, 0}, Case{197, 0}}) {
        p.SetHandle(c.handle);
        EXPECT_EQ(p.Index(), c.handle);
        EXPECT_EQ(p.DynamicIndex(), c.index) << c.handle;
    }
}

TEST(Parm, TagStopsAtColonWithoutWritingConstantText) {
    static const char kTagText[] = "Gain:fast";  // read-only storage: Tag must not write into it
    parm_long p(nullptr);
    EXPECT_EQ(p.Tag(), nullptr);
    char buffer[kParmTextSize] = "x";
    p.CopyTag(buffer);
    EXPECT_STREQ(buffer, "");

    p.SetTagText(kTagText);
    EXPECT_STREQ(p.StoredTagText(), "Gain:fast");
    EXPECT_STREQ(p.Tag(), "Gain");
    EXPECT_STREQ(p.StoredTagText(), "Gain");  // the stored text is cut
    EXPECT_STREQ(kTagText, "Gain:fast");
    p.CopyTag(buffer);
    EXPECT_STREQ(buffer, "Gain");
}

TEST(Parm, LabelUsedAsTagLosesItsColonPartAtFirstTagUse) {
    parm_long p(nullptr);
    p.SetLabelText("Scan rate: lines/s");
    p.UseLabelAsTag();
    EXPECT_STREQ(p.Label(), "Scan rate: lines/s");
    EXPECT_STREQ(p.Tag(), "Scan rate");
    EXPECT_STREQ(p.Label(), "Scan rate");

    parm_float f("Offset:x", nullptr);
    EXPECT_STREQ(f.Label(), "Offset:x");
    EXPECT_STREQ(f.Tag(), "Offset");
    EXPECT_STREQ(f.Label(), "Offset");

    // A separate tag text leaves the label alone.
    parm_long q(nullptr);
    q.SetLabelText("Gain: fast");
    q.SetTagText("Gain:fast");
    EXPECT_STREQ(q.Tag(), "Gain");
    EXPECT_STREQ(q.Label(), "Gain: fast");

    char label[kParmTextSize] = "x";
    parm_long none(nullptr);
    none.CopyLabel(label);
    EXPECT_STREQ(label, "");
    none.CopyLabel(nullptr);
}

TEST(Parm, StaticTextsAreKeptAndCutIntoACopy) {
    static const char kKey[] = "Gain:fast";  // read-only storage
    static const char kPlain[] = "Offset";
    parm_long p(nullptr);
    p.SetStaticLabelText(kPlain);
    p.SetStaticTagText(kPlain);
    EXPECT_EQ(p.Label(), kPlain);  // kept, not copied
    EXPECT_EQ(p.Tag(), kPlain);

    p.SetStaticTagText(kKey);
    EXPECT_STREQ(p.Tag(), "Gain");
    EXPECT_NE(p.Tag(), kKey);
    EXPECT_STREQ(kKey, "Gain:fast");
    // Each new tag text is cut at its own first use.
    p.SetTagText("Rate:x");
    EXPECT_STREQ(p.Tag(), "Rate");
    p.SetStaticTagText(kKey);
    EXPECT_STREQ(p.Tag(), "Gain");

    // A static label serving as tag: the label follows the cut, the literal stays whole.
    parm_long q(nullptr);
    q.SetStaticLabelText(kKey);
    q.UseLabelAsTag();
    EXPECT_STREQ(q.Label(), "Gain:fast");
    EXPECT_STREQ(q.Tag(), "Gain");
    EXPECT_STREQ(q.Label(), "Gain");
    EXPECT_STREQ(kKey, "Gain:fast");

    parm_long none(nullptr);
    none.SetStaticTagText(nullptr);
    none.SetStaticLabelText(nullptr);
    EXPECT_EQ(none.Tag(), nullptr);
    EXPECT_EQ(none.Label(), nullptr);
}

// ---- text types ---------------------------------------------------------------------------

TEST(ParmString, KeepsAtMostItsLength) {
    parm_string s(nullptr, 8);
    parm_text t(nullptr, 8);
    EXPECT_EQ(s.Type(), 5);
    EXPECT_EQ(t.Type(), 4);
    EXPECT_STREQ(s.GetText(), "");
    s.SetText("abcdefghijklmnopqrst");
    EXPECT_STREQ(s.GetText(), "abcdefgh");
    EXPECT_TRUE(s.IsChanged());
    s.SetString("xy");
    char* out = nullptr;
    s.GetString(out);
    EXPECT_STREQ(out, "xy");
    s.SetText(nullptr);
    EXPECT_STREQ(s.GetText(), "");
}

// ---- fatal paths --------------------------------------------------------------------------

TEST(Parm, FatalTexts) {
    parm_string s(nullptr, 4);
    s.SetTagText("Name");
    s.SetLabelText("File name");
    EXPECT_EQ(FatalText([&] { s.Get(unitsNm); }), "parm::Get: base class not overwritten!");
    EXPECT_EQ(FatalText([&] { s.Set(Meas(1.0, unitsNm)); }),
              "parm::Set: base class not overwritten!");
    EXPECT_EQ(FatalText([&] { s.set_units(); }), "Illegal call parm::set_units");
    EXPECT_EQ(FatalText([&] { s.UnimplementedUnits(-1); }),
              "parm: Unimplemented (Name, File name)");
    EXPECT_EQ(FatalText([&] { s.UnimplementedUnits(6); }),
              "parm: Unimplemented units (6,nm) in (Name, File name)");

    parm_long p(nullptr);
    const Units odd("furlong");
    EXPECT_EQ(FatalText([&] { p.Get(odd); }), "Parm: no conversion for " + odd.Print());
}

// ---- units --------------------------------------------------------------------------------

TEST(Parm, UnitsTableAndSelectors) {
    EXPECT_STREQ(UnitsName(0), "");
    EXPECT_STREQ(UnitsName(5), "~m");
    EXPECT_STREQ(UnitsName(30), "\xBA");
    EXPECT_STREQ(UnitsName(36), "nm/V");
    EXPECT_STREQ(UnitsName(47), "nm/V`");
    EXPECT_STREQ(UnitsName(68), "ang`");
    EXPECT_STREQ(UnitsName(75), "\xBA C");
    EXPECT_STREQ(UnitsName(76), "");

    parm_float f(nullptr);
    EXPECT_EQ(f.UnitsIndex(2), 1);
    f.SetUnitsIndex(6, 2);
    f.SetUnitsIndex(7, 3);
    f.SetUnitsIndex(9, 1);  // ignored
    EXPECT_EQ(f.UnitsIndex(2), 6);
    EXPECT_EQ(f.UnitsIndex(3), 7);
    EXPECT_EQ(f.UnitsIndex(22), 22);
    char text[kParmTextSize];
    f.UnitsText(text, 3);
    EXPECT_STREQ(text, "ang");

    EXPECT_EQ(UnitsIndexOf(unitsNm), 6);
    EXPECT_EQ(UnitsIndexOf(unitsV), 22);
    EXPECT_EQ(UnitsIndexOf(unitsHz), 42);
    EXPECT_EQ(UnitsIndexOf(unitsUm), 5);
    EXPECT_EQ(UnitsIndexOf(unitsMm), 70);
    EXPECT_EQ(LookupUnitsIndex(Units()), 46);
    EXPECT_EQ(LookupUnitsIndex(Units("furlong")), 0);
    EXPECT_EQ(LookupUnitsIndex(Units("nm/V")), 34);  // the first of the equal texts
}

TEST(Parm, GetAndSetThroughMeas) {
    parm_long p(nullptr);
    p.SetLimits(-1000, 1000);
    p.Set(Meas(12.6, unitsNm));
    EXPECT_EQ(p.StoredValue(), 13);
    p.Set(Meas(-2.5, unitsNm));
    EXPECT_EQ(p.StoredValue(), -2);  // floor(x + 0.5)
    const Meas m = p.Get(unitsNm);
    EXPECT_DOUBLE_EQ(m.Value(), -2);
    EXPECT_TRUE(m.GetUnits().Equal(unitsNm));

    parm_float f(nullptr);
    f.Set(Meas(2.25, unitsV));
    EXPECT_FLOAT_EQ(f.StoredValue(), 2.25f);
    EXPECT_DOUBLE_EQ(f.Get(unitsV).Value(), 2.25);

    Mode s;
    s.set_value(1);
    EXPECT_DOUBLE_EQ(s.Get(unitsV).Value(), 1.0);
}

// ---- links and typed access ---------------------------------------------------------------

TEST(Parm, LinksAreFollowedByValueReadersOnly) {
    parm_float target(nullptr);
    target.set_value(7.5f, 2, 1);
    parm_float f(nullptr);
    f.set_value(1.0f, 2, 1);
    f.SetLinkTarget(&target);
    EXPECT_FLOAT_EQ(f.get_value(2), 1.0f);  // not linked yet
    f.SetLinked(true);
    EXPECT_FLOAT_EQ(f.get_value(2), 7.5f);
    EXPECT_FLOAT_EQ(f.AsFloat(), 7.5f);
    EXPECT_EQ(f.AsLong(), 7);
    EXPECT_FLOAT_EQ(f.StoredValue(), 1.0f);

    Mode a;
    Mode b;
    b.set_value(1);
    a.SetLinkTarget(&b);
    a.SetLinked(true);
    EXPECT_EQ(a.get_value(), 1);
    std::int32_t stored = -1;
    a.GetLong(stored);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(a.AsLong(), 0);
}

TEST(Parm, TypedAccessByType) {
    parm_long l(nullptr);
    l.SetLong(70000);
    EXPECT_EQ(l.AsLong(), 65536);
    l.SetInt(12);
    std::int32_t out = 0;
    l.GetInt(out);
    EXPECT_EQ(out, 12);
    EXPECT_FLOAT_EQ(l.AsFloat(), 12.0f);
    float fo = -1;
    l.GetFloat(fo);
    EXPECT_FLOAT_EQ(fo, -1);  // unchanged
    l.SetFloat(3.0f);         // not an integer setter
    EXPECT_EQ(l.AsInt(), 12);

    parm_float f(nullptr);
    f.SetLimits(-10, 10);
    f.SetFloat(-2.75f);
    EXPECT_EQ(f.AsLong(), -2);  // toward zero
    f.GetFloat(fo);
    EXPECT_FLOAT_EQ(fo, -2.75f);
    out = 99;
    f.GetLong(out);
    EXPECT_EQ(out, 99);
    f.SetLong(5);
    EXPECT_FLOAT_EQ(f.StoredValue(), -2.75f);

    Mode s;
    s.SetLong(9);
    EXPECT_EQ(s.AsInt(), 1);
    s.GetFloat(fo);
    EXPECT_FLOAT_EQ(fo, 1.0f);
    EXPECT_FLOAT_EQ(s.AsFloat(), 0.0f);

    parm base(nullptr);
    EXPECT_EQ(base.Type(), 0);
    EXPECT_EQ(base.AsLong(), 0);
    EXPECT_TRUE(base.HasValue());
    EXPECT_EQ(base.Resolve(5, -1), nullptr);
}

// ---- the value's text and binary forms ----------------------------------------------------

std::string Written(parm& p) {
    char buffer[256];
    char* cursor = buffer;
    EXPECT_TRUE(p.WriteValue(cursor, buffer + sizeof buffer));
    return std::string(buffer, cursor);
}

TEST(ParmForms, ValueTexts) {
    parm_long l(nullptr);
    l.SetValueRaw(-5);
    EXPECT_EQ(Written(l), "-5");
    l.SetLinked(true);
    EXPECT_EQ(Written(l), "-5 linked");

    parm_hex h(nullptr);
    h.SetValueRaw(0x1f);
    EXPECT_EQ(Written(h), "0x1f");

    parm_float f(nullptr);
    f.SetValueRaw(2.5f);
    f.SetLinked(true);
    EXPECT_EQ(Written(f), "2.5 linked");
    f.SetLinked(false);
    f.SetValueRaw(1234567.0f);
    EXPECT_EQ(Written(f), "1.23457e+06");

    Mode m;
    m.SetIndexRaw(1);
    EXPECT_EQ(Written(m), "Tapping");

    parm_text t(nullptr, 40);
    t.SetText("line one\nline two");
    EXPECT_EQ(Written(t), "line one\r\nline two");
}

TEST(ParmForms, WriteValueNeverPassesEnd) {
    parm_long l(nullptr);
    l.SetValueRaw(123456);
    char buffer[5];
    char* cursor = buffer;
    EXPECT_FALSE(l.WriteValue(cursor, buffer + sizeof buffer));
    EXPECT_EQ(cursor, buffer + 4);
    EXPECT_STREQ(buffer, "1234");
}

TEST(ParmForms, ReadValues) {
    parm_long l(nullptr);
    const char* text = "12 linked";
    const char* cursor = text;
    l.ReadValue(cursor);
    EXPECT_EQ(l.StoredValue(), 12);
    EXPECT_TRUE(l.IsLinked());
    EXPECT_EQ(cursor, text + 9);
    EXPECT_TRUE(l.IsSet());
    EXPECT_FALSE(l.IsChanged());

    text = "70000 nm";
    cursor = text;
    l.ReadValue(cursor);
    EXPECT_EQ(l.StoredValue(), 70000);  // no limits while reading
    EXPECT_FALSE(l.IsLinked());
    EXPECT_EQ(cursor, text + 5);

    parm_long bad(nullptr);
    bad.SetValueRaw(3);
    text = "abc";
    cursor = text;
    bad.ReadValue(cursor);
    EXPECT_EQ(bad.StoredValue(), 3);
    EXPECT_EQ(cursor, text);
    EXPECT_TRUE(bad.IsSet());

    parm_hex h(nullptr);
    text = "1f";
    cursor = text;
    h.ReadValue(cursor);
    EXPECT_EQ(h.StoredValue(), 0);  // the prefix is required
    text = "0x1f linked";
    cursor = text;
    h.ReadValue(cursor);
    EXPECT_EQ(h.StoredValue(), 31);
    EXPECT_TRUE(h.IsLinked());

    parm_float f(nullptr);
    text = "2.5";
    cursor = text;
    f.ReadValue(cursor);
    EXPECT_FLOAT_EQ(f.StoredValue(), 2.5f);

    const char* const items[] = {"Line", "Line scan", "Lines", nullptr};
    parm_select s(nullptr);
    s.SetItems(items);
    text = "  Line scan rest";
    cursor = text;
    s.ReadValue(cursor);
    EXPECT_EQ(s.StoredIndex(), 1);  // the longest matching item
    EXPECT_EQ(cursor, text + 11);
    text = "none";
    cursor = text;
    s.ReadValue(cursor);
    EXPECT_EQ(s.StoredIndex(), 1);

    // Padded item texts read back as they are written, and as an editor leaves them.
    const char* const padded[] = {"High 1 pA/V  ", "        10 pA/V", "         1 nA/V", nullptr};
    parm_select p(nullptr);
    p.SetItems(padded);
    for (int i = 2; i >= 0; --i) {
        for (const char* form : {padded[i], i == 0 ? "High 1 pA/V" : padded[i] + 8}) {
            cursor = form;
            p.ReadValue(cursor);
            EXPECT_EQ(p.StoredIndex(), i) << form;
        }
    }

    parm_string st(nullptr, 40);
    text = "first\r\nsecond\r\n\\Next: 1";
    cursor = text;
    st.ReadValue(cursor);
    EXPECT_STREQ(st.GetText(), "first\nsecond");
    EXPECT_EQ(std::string(cursor), "\r\n\\Next: 1");
}

TEST(ParmForms, StateRecordsAreLittleEndianAndRoundTrip) {
    parm_long l(nullptr);
    l.set_value(0x01020304, 2, 0);
    l.SetHandle(199);
    char buffer[64];
    char* cursor = buffer;
    ASSERT_TRUE(l.SaveState(cursor, buffer + sizeof buffer));
    ASSERT_EQ(cursor - buffer, 24);
    const unsigned char expected[24] = {4, 3, 2, 1, 199, 0, 0, 0, 0, 0, 0, 0,
                                        1, 0, 0, 0, 0,   0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(buffer, expected, 24), 0);

    parm_long back(nullptr);
    const char* in = buffer;
    ASSERT_TRUE(back.RestoreState(in, buffer + 24));
    EXPECT_EQ(back.StoredValue(), 0x01020304);
    EXPECT_EQ(back.Handle(), 199);
    EXPECT_TRUE(back.IsSet());
    in = buffer;
    EXPECT_FALSE(back.RestoreState(in, buffer + 23));

    parm_string s(nullptr, 4);
    s.SetText("abcd");
    s.SetHidden(true);
    cursor = buffer;
    ASSERT_TRUE(s.SaveState(cursor, buffer + sizeof buffer));
    ASSERT_EQ(cursor - buffer, 4 + 5 + 20);
    EXPECT_EQ(std::memcmp(buffer, "\x04\0\0\0abcd\0", 9), 0);
    EXPECT_EQ(buffer[9 + 16], 1);  // hidden flag
    parm_string t(nullptr, 2);
    in = buffer;
    ASSERT_TRUE(t.RestoreState(in, cursor));
    EXPECT_STREQ(t.GetText(), "ab");
    EXPECT_TRUE(t.IsHidden());
    EXPECT_EQ(in, cursor);

    cursor = buffer;
    EXPECT_FALSE(s.SaveState(cursor, buffer + 20));
    EXPECT_EQ(cursor, buffer);
}

TEST(ParmForms, WriteLine) {
    parm_float f(nullptr);
    f.SetTagText("Gain:fast");
    f.set_value(2.5f, 2, 1);
    f.SetHandle(199);
    char buffer[128];
    char* cursor = buffer;
    ASSERT_TRUE(f.WriteLine(cursor, buffer + sizeof buffer));
    EXPECT_EQ(std::string(buffer, cursor), "\\2:Gain: 2.5\r\n");
    EXPECT_FALSE(f.IsChanged());

    f.MarkChanged();
    f.SetHidden(true);
    cursor = buffer;
    ASSERT_TRUE(f.WriteLine(cursor, buffer + sizeof buffer));
    EXPECT_EQ(cursor, buffer);
    EXPECT_FALSE(f.IsChanged());

    parm_long unset(nullptr);
    unset.SetTagText("Lines");
    cursor = buffer;
    unset.WriteLine(cursor, buffer + sizeof buffer);
    EXPECT_EQ(cursor, buffer);
}

}  // namespace
