// Measured values: scales, links, limits, names, the units-index table and coefficients.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "PC/params/dynparm.h"
#include "PC/params/parmlist.h"
#include "System/debug.h"
#include "System/fatal.h"

namespace {

std::string AbortText(const std::function<void()>& body) {
    try {
        body();
    } catch (const SysAbortError& e) {
        return e.what();
    }
    return "(no abort)";
}

// Collects what goes to the debug log while it lives.
class DebugCapture {
public:
    DebugCapture() {
        lines().clear();
        SetDebugOutputHook(&Hook);
    }
    ~DebugCapture() { SetDebugOutputHook(nullptr); }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }

private:
    static int Hook(DebugType, const char* format, va_list args) {
        char buffer[512];
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        lines().emplace_back(buffer);
        return n;
    }
};

// Parameters owned by a list, found again by tag.
struct ValueList : ::testing::Test {
    parmlist list;
    std::int32_t next = 0x2000;
    template <class T>
    T* Add(T* p) {
        list.pi_insert(next++, p, false);
        return p;
    }
    void TearDown() override { ParmValue::SetScanUnitsSource(nullptr); }
};

using ParmValueScales = ValueList;

TEST_F(ParmValueScales, HardScaleReadsAndWritesCounts) {
    const Meas hard(0.5, "V/LSB");
    auto* v = Add(new ParmValue(&hard, "Zsens", nullptr, &list));
    v->SetRaw(Meas(2.0, "V"));
    EXPECT_FLOAT_EQ(v->get_value(4), 4.0f);
    Meas counts;
    v->Get(counts, 0);
    EXPECT_DOUBLE_EQ(counts.Value(), 4.0);
    EXPECT_EQ(counts.GetUnits().Print(), "LSB");
    v->set_value(8.0f, 4, 1);
    EXPECT_DOUBLE_EQ(v->Number(), 4.0);
    EXPECT_EQ(v->UnitsText(), "V");
    EXPECT_TRUE(v->IsChanged());
    EXPECT_TRUE(v->IsSet());
    EXPECT_EQ(v->get_units(4), 4);   // "LSB"
    EXPECT_EQ(v->get_units(1), 22);  // "V"
}

TEST_F(ParmValueScales, LinkMultipliesByTheTargetsMagnitude) {
    auto* sens = Add(new ParmValue("Sens", nullptr, &list));
    sens->SetRaw(Meas(-20.0, "nm/V"));
    auto* v = Add(new ParmValue(nullptr, sens, "Zsens", nullptr, &list));
    v->SetRaw(Meas(1.5, "V"));
    Meas m;
    v->Get(m, 2);
    EXPECT_DOUBLE_EQ(m.Value(), 30.0);
    EXPECT_EQ(m.GetUnits().Print(), "nm");
    // Units pick their scale: nm is the metric one, mV the own one.
    EXPECT_EQ(v->ScaleFor(Units("nm")), 2);
    EXPECT_EQ(v->ScaleFor(Units("mV")), 1);
    EXPECT_EQ(v->ScaleFor(Units("Hz")), 5);
    EXPECT_NEAR(v->Get(Units("mV")).Value(), 1500.0, 1e-9);
    // Writing 60 nm stores 3 V; the target's sign plays no part.
    v->Set(Meas(60.0, "nm"), 2);
    EXPECT_DOUBLE_EQ(v->Number(), 3.0);
    EXPECT_FLOAT_EQ(v->get_value(6), 60.0f);  // units index 6 "nm"
    // GetAs converts without touching the value.
    Meas out;
    v->GetAs(out, Meas(40.0, "nm"), 2, 1);
    EXPECT_DOUBLE_EQ(out.Value(), 2.0);
    EXPECT_DOUBLE_EQ(v->Number(), 3.0);
    v->ScaleLinked(0.5);
    EXPECT_DOUBLE_EQ(sens->Number(), -10.0);
}

TEST_F(ParmValueScales, LinkReadFromTextResolvesLazilyInTheList) {
    auto* sens = Add(new ParmValue("Sens", nullptr, &list));
    sens->SetRaw(Meas(-20.0, "nm/V"));
    auto* v = Add(new ParmValue("Zsens", nullptr, &list));
    const char* text = "V [Sens] 1.5 V";
    v->ReadValue(text);
    Meas m;
    v->Get(m, 2);
    EXPECT_DOUBLE_EQ(m.Value(), 30.0);
}

TEST_F(ParmValueScales, MissingLinkLogsOnceThenPassesThrough) {
    list.SetKind(5);
    auto* v = Add(new ParmValue("Zsens", nullptr, &list));
    const char* text = "V [4:Nowhere] 1.5 V";
    v->ReadValue(text);
    DebugCapture capture;
    Meas m;
    v->Get(m, 2);
    EXPECT_DOUBLE_EQ(m.Value(), 1.5);
    EXPECT_EQ(m.GetUnits().Print(), "V");
    ASSERT_EQ(DebugCapture::lines().size(), 2u);
    EXPECT_EQ(DebugCapture::lines()[0], std::string("in ") + list.KindName() + ", ");
    char expected[128];
    std::snprintf(expected, sizeof expected, "couldn't resolve from %p Nowhere,4\n",
                  static_cast<void*>(&list));
    EXPECT_EQ(DebugCapture::lines()[1], expected);
    v->Get(m, 2);
    v->Get(m, 3);
    EXPECT_EQ(DebugCapture::lines().size(), 2u);
}

TEST_F(ParmValueScales, DefaultScaleFollowsTheScanListUnits) {
    auto* v = Add(new ParmValue("Zsens", nullptr, &list));
    EXPECT_EQ(v->DefaultScale(), 2);  // no scan list: metric
    int units = 0;
    ParmValue::SetScanUnitsSource([&](const ParmValue&) { return units; });
    EXPECT_EQ(v->DefaultScale(), 1);  // "Volts"
    EXPECT_EQ(v->ScaleOfKind(2), 1);
    units = 1;
    EXPECT_EQ(v->DefaultScale(), 2);  // "Metric"
    EXPECT_EQ(v->ScaleOfKind(3), 2);
    units = -1;
    EXPECT_EQ(v->DefaultScale(), 2);
    EXPECT_EQ(v->ScaleOfKind(1), 1);
    EXPECT_EQ(v->ScaleOfKind(4), 0);
}

TEST_F(ParmValueScales, FatalConversionsAndUnits) {
    auto* v = Add(new ParmValue("Zsens", nullptr, &list));
    v->SetRaw(Meas(2.0, "V"));
    Meas m(7.0, "nm");
    bool ok = true;
    v->TryReadScaled(m, ok, 0);
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(m.Value(), 0.0);
    EXPECT_TRUE(m.IsScalar());
    EXPECT_EQ(AbortText([&] { v->ReadScaled(m, 0); }),
              "ParmValue::ConvHardMeasTo(Zsens) - no hard scale");
    EXPECT_EQ(AbortText([&] { v->Set(Meas(1.0), 0); }),
              "ParmValue::ConvHardMeasTo(Zsens) - no hard scale");
    EXPECT_EQ(AbortText([&] { v->ReadScaled(m, 5); }),
              "ParmValue::ConvHardMeasTo(Zsens) - bad type 5\n");
    EXPECT_EQ(AbortText([&] { (void)v->get_value(7); }), "Can't convert 7(ang), using scalar\n");
    EXPECT_EQ(AbortText([&] { (void)v->get_value(42); }),
              "ParmValue::get_value(Zsens) - unknown units(Hz)");
    EXPECT_EQ(AbortText([&] { v->set_value(1.0f, 42, 1); }),
              "ParmValue::set_value(Zsens) - unknown units(Hz)");
    v->SetRaw(Meas(2.0, "N*s"));
    EXPECT_EQ(AbortText([&] { (void)v->get_units(1); }), "ParmValue::get_units: no units!");
    EXPECT_EQ(v->get_units(2), 2);
}

TEST_F(ParmValueScales, MirrorForwardsOrFailsWithoutTarget) {
    auto* target = Add(new ParmValue("Target", nullptr, &list));
    target->SetRaw(Meas(5.0, "V"));
    auto* v = Add(new ParmValue("Zsens", nullptr, &list));
    v->SetRaw(Meas(1.0, "V"));
    v->SetLinked(true);
    EXPECT_EQ(AbortText([&] {
                  Meas m;
                  v->Get(m, 1);
              }),
              "ParmValue::Get - no link!\n");
    EXPECT_EQ(AbortText([&] { v->Set(Meas(1.0, "V"), 1); }), "ParmValue::Set - no link!\n");
    EXPECT_EQ(AbortText([&] { (void)v->get_value(1); }), "ParmValue::get_value - no link!\n");
    EXPECT_EQ(AbortText([&] { v->set_value(1.0f, 1, 1); }), "ParmValue::set_value - no link!\n");
    v->SetLinkTarget(target);
    Meas m;
    v->Get(m, 1);
    EXPECT_DOUBLE_EQ(m.Value(), 5.0);
    v->Set(Meas(7.0, "V"), 1);
    EXPECT_DOUBLE_EQ(target->Number(), 7.0);
    EXPECT_DOUBLE_EQ(v->Number(), 1.0);
}

TEST_F(ParmValueScales, ZeroMagnitudesGiveZeroNotInfinity) {
    const Meas zeroHard(0.0, "V/LSB");
    auto* sens = Add(new ParmValue("Sens", nullptr, &list));
    sens->SetRaw(Meas(0.0, "nm/V"));
    auto* v = Add(new ParmValue(&zeroHard, sens, "Zsens", nullptr, &list));
    v->SetRaw(Meas(2.0, "V"));
    Meas m;
    v->Get(m, 0);
    EXPECT_DOUBLE_EQ(m.Value(), 0.0);
    EXPECT_EQ(m.GetUnits().Print(), "LSB");
    v->Set(Meas(5.0, "nm"), 2);
    EXPECT_DOUBLE_EQ(v->Number(), 0.0);
    EXPECT_TRUE(std::isfinite(v->get_value(4)));
}

using ParmValueLimits = ValueList;

TEST_F(ParmValueLimits, OnlyBoundValuesAreHeld) {
    auto* plain = Add(new ParmValue("Plain", nullptr, &list));
    plain->SetLimits(0.0f, 10.0f);
    plain->set_value(25.0f, 1, 1);
    EXPECT_DOUBLE_EQ(plain->Number(), 25.0);

    const struct {
        double in;
        double out;
        bool moved;
    } rows[] = {{0.04, 0.0, true}, {0.06, 0.1, true}, {0.05, 0.0, true},
                {0.0, 0.0, false}, {-1.0, 0.0, true}, {0.5, 0.1, true}};
    for (const auto& r : rows) {
        ParmValue bound("Bound", nullptr, &list);
        bound.SetUnbound(false);
        bound.SetLimits(0.0f, 0.1f);
        bound.SetRaw(Meas(r.in, "V"));  // SetRaw takes the value as it is
        bound.ClearChanged();
        EXPECT_EQ(bound.Limit(), r.moved) << r.in;
        EXPECT_NEAR(bound.Number(), r.out, 1e-7) << r.in;
        EXPECT_EQ(bound.IsChanged(), r.moved) << r.in;
        EXPECT_EQ(bound.UnitsText(), "V");
    }
    ParmValue wide("Wide", nullptr, &list);
    wide.SetUnbound(false);
    wide.SetLimits(-1.0f, 1.0f);
    wide.SetRaw(Meas(0.0, "V"));
    wide.Set(Meas(3.0, "V"), 1);
    EXPECT_DOUBLE_EQ(wide.Number(), 1.0);
    wide.Set(Meas(0.25, "V"), 1);
    EXPECT_DOUBLE_EQ(wide.Number(), 0.25);
    Meas lo;
    wide.MinAs(lo, 1);
    EXPECT_DOUBLE_EQ(lo.Value(), -1.0);
    EXPECT_EQ(lo.GetUnits().Print(), "V");
}

TEST_F(ParmValueLimits, SecpmPotentialNeverReadsBelowItsMinimum) {
    auto* gain = Add(new ParmValue("Gain", nullptr, &list));
    gain->SetRaw(Meas(2.0));
    auto* v = Add(new ParmValue(nullptr, gain, "SECPMSetPotential", nullptr, &list));
    v->SetLimits(-0.5f, 1.0f);
    v->SetRaw(Meas(-1.0, "V"));
    Meas m;
    v->Get(m, 2);
    EXPECT_DOUBLE_EQ(m.Value(), -0.5);
    EXPECT_EQ(m.GetUnits().Print(), "V");
    v->SetRaw(Meas(0.25, "V"));
    v->Get(m, 2);
    EXPECT_DOUBLE_EQ(m.Value(), 0.5);
}

TEST(ParmValueNames, LabelsAndTags) {
    const struct {
        const char* label;
        const char* tag;
        bool bound;
        const char* shown;
        const char* saved;
    } rows[] = {
        {"Z magnify", nullptr, false, "Data scale", "Z magnify"},
        {"z OFFSET", nullptr, false, "Data center", "z OFFSET"},
        {"Z scale", nullptr, false, "Z scale", "Z scale"},
        {"Z scale", nullptr, true, "Data scale", "Z scale"},
        {"Sens. Zscan", nullptr, false, "Sens. Zscan", "Sens. Zscan"},
        {"Sens. Zscan", nullptr, true, "Zscan Sens.", "Zscan Sens."},
        {"Sens. Zscan", "ZTag", true, "Zscan Sens.", "ZTag"},
        {"Amplitude", "Amp", false, "Amplitude", "Amp"},
    };
    for (const auto& r : rows) {
        ParmValue v(nullptr);
        v.SetUnbound(!r.bound);
        v.SetNames(r.label, r.tag);
        EXPECT_STREQ(v.Label(), r.shown) << r.label;
        EXPECT_STREQ(v.Tag(), r.saved) << r.label;
    }
    ParmValue made("Z magnify", nullptr, nullptr);
    EXPECT_STREQ(made.Label(), "Data scale");
    EXPECT_STREQ(made.Tag(), "Z magnify");
}

TEST(ParmValueUnitsTable, IndicesAndUnits) {
    EXPECT_EQ(ValueUnitsIndex(UnitsOfIndex(6)), 6);
    EXPECT_EQ(ValueUnitsIndex(Units("V/LSB")), 39);
    EXPECT_EQ(ValueUnitsIndex(Units("kHz")), 50);
    EXPECT_EQ(ValueUnitsIndex(Units("N*s")), 0);
    EXPECT_EQ(UnitsOfIndex(5).Print(), "um");
    EXPECT_EQ(AbortText([] { (void)UnitsOfIndex(0); }), "Can't convert 0(), using scalar\n");
    EXPECT_EQ(AbortText([] { (void)UnitsOfIndex(7); }), "Can't convert 7(ang), using scalar\n");
}

using ParmValueCoef = ValueList;

TEST_F(ParmValueCoef, CoefficientTimesTarget) {
    auto* base = Add(new ParmValue("Base", nullptr, &list));
    base->SetRaw(Meas(4.0, "V"));
    auto* c = Add(new ParmCoef(base, "Coef", nullptr, &list));
    EXPECT_EQ(c->TypeLetter(), 'C');
    EXPECT_DOUBLE_EQ(c->Number(), 1.0);
    c->set_value(2.5f, 1, 1);
    EXPECT_FLOAT_EQ(c->get_value(1), 2.5f);  // the bare coefficient
    EXPECT_EQ(c->ScaleOfKind(1), 4);
    Meas m;
    c->Get(m, 2);
    EXPECT_DOUBLE_EQ(m.Value(), 10.0);
    EXPECT_EQ(m.GetUnits().Print(), "V");
    c->Set(Meas(6.0, "V"), 1);
    EXPECT_DOUBLE_EQ(c->Number(), 1.5);
    base->SetRaw(Meas(0.0, "V"));
    c->SetAnyUnits(Meas(6.0, "V"), 1);
    EXPECT_DOUBLE_EQ(c->Number(), 0.0);
    EXPECT_TRUE(c->Value().IsScalar());  // V / V
}

}  // namespace
