#include "PC/params/hwlimits.h"

#include <gtest/gtest.h>

#include <string>

#include "PC/params/parmlist.h"
#include "System/fatal.h"

namespace {

// A limit list as its owner builds it: kind 2, the base builder, then the limits.
class LimitList : public parmlist {
public:
    LimitList() {
        SetKind(2);
        InitParms();
    }
    void InitParms() override {
        parmlist::InitParms();
        controller_limits::InitParms(*this);
    }
};

int Read(parmlist& list, const std::string& text) {
    const char* cursor = text.c_str();
    return list.ReadText(cursor, text.c_str(), text.c_str() + text.size() + 1);
}

}  // namespace

TEST(HwLimitList, UnitsTableIndexes) {
    EXPECT_STREQ(UnitsName(ControllerLimitParm::kUnitsVolts), "V");
    EXPECT_STREQ(UnitsName(ControllerLimitParm::kUnitsMicroseconds), "~s");
    EXPECT_STREQ(UnitsName(ControllerLimitParm::kUnitsVoltsPerLsb), "V/lsb");
}

TEST(HwLimitList, TenDefaultsWithLabelsAndLimits) {
    LimitList list;
    struct Row {
        std::int32_t tag;
        const char* label;
        float value;
        float maximum;
        const char* units;
    };
    const Row rows[] = {
        {0x1000, "X max", 220, 32768, "V"},      {0x1001, "Y max", 220, 32768, "V"},
        {0x1002, "Z max", 220, 32768, "V"},      {0x1003, "Bias max", 10, 65536, "V"},
        {0x1004, "Ana1 max", 10, 65536, "V"},    {0x1005, "Ana2lv max", 12, 65536, "V"},
        {0x1006, "Ana2hv max", 220, 65536, "V"}, {0x1007, "In1 max", 10, 32768, "V"},
        {0x1008, "In2 max", 10, 32768, "V"},     {0x1009, "Sample max", 6553.6f, 65536, "~s"},
    };
    for (const Row& r : rows) {
        ControllerLimitParm* p = controller_limits::Get(list, r.tag);
        ASSERT_NE(p, nullptr) << r.label;
        EXPECT_STREQ(p->Label(), r.label);
        EXPECT_STREQ(p->Tag(), r.label);
        EXPECT_FLOAT_EQ(p->StoredValue(), r.value) << r.label;
        EXPECT_FLOAT_EQ(p->Min(), 1);
        EXPECT_FLOAT_EQ(p->Max(), r.maximum) << r.label;
        EXPECT_FLOAT_EQ(p->Rate(), 0.1f);
        EXPECT_FLOAT_EQ(p->Increment(), 1);
        EXPECT_FLOAT_EQ(p->MinStep(), 1);
        EXPECT_FLOAT_EQ(p->Quantum(), 0);
        EXPECT_EQ(p->StepDivisor(), 1);
        EXPECT_STREQ(UnitsName(p->UnitsIndex(2)), r.units) << r.label;
    }
    EXPECT_EQ(controller_limits::x_max(list)->Tag(), std::string("X max"));
    EXPECT_EQ(controller_limits::sample_max(list), controller_limits::Get(list, 0x1009));
    EXPECT_EQ(controller_limits::ana2lv_max(list)->StoredValue(), 12.0f);
}

TEST(HwLimitList, ValuesInEachUnits) {
    LimitList list;
    ControllerLimitParm* x = controller_limits::x_max(list);
    for (int units : {1, 2, 3, ControllerLimitParm::kUnitsVolts})
        EXPECT_FLOAT_EQ(x->get_value(units), 220.0f) << units;
    EXPECT_FLOAT_EQ(x->get_value(ControllerLimitParm::kUnitsVoltsPerLsb), 220.0f / 32768.0f);
    // The bias spans 10 V although its maximum is 65536.
    EXPECT_FLOAT_EQ(
        controller_limits::bias_max(list)->get_value(ControllerLimitParm::kUnitsVoltsPerLsb),
        10.0f / 32768.0f);
    ControllerLimitParm* s = controller_limits::sample_max(list);
    EXPECT_FLOAT_EQ(s->get_value(ControllerLimitParm::kUnitsMicroseconds), 6553.6f);
    EXPECT_FLOAT_EQ(s->get_value(1), 6553.6f);
}

TEST(HwLimitList, UnsupportedUnitsAreReported) {
    LimitList list;
    try {
        controller_limits::sample_max(list)->get_value(ControllerLimitParm::kUnitsVoltsPerLsb);
        FAIL() << "no report";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "parm: Unimplemented (Sample max, Sample max)");
    }
    EXPECT_THROW(controller_limits::y_max(list)->get_value(ControllerLimitParm::kUnitsMicroseconds),
                 SysAbortError);
}

TEST(HwLimitList, MissingLimitIsFatal) {
    parmlist empty;
    empty.SetKind(2);
    EXPECT_THROW(controller_limits::x_max(empty), SysAbortError);
}

TEST(HwLimitList, TextFormAndReadingABlock) {
    LimitList list;
    for (parmlist::Iter it(list); it.Parm() != nullptr; it.Next()) it.Parm()->MarkSet(true);
    const std::string text = list.TextForm();
    EXPECT_EQ(
        text,
        "\\*Controller list\r\n\\X max: 220\r\n\\Y max: 220\r\n\\Z max: 220\r\n\\Bias max: 10\r\n"
        "\\Ana1 max: 10\r\n\\Ana2lv max: 12\r\n\\Ana2hv max: 220\r\n\\In1 max: 10\r\n\\In2 max: 10\r\n"
        "\\Sample max: 6553.6\r\n");

    LimitList other;
    EXPECT_EQ(Read(other, "\\*Controller list\r\n\\X max: 440\r\n"), 0);
    EXPECT_FLOAT_EQ(controller_limits::x_max(other)->StoredValue(), 440.0f);
    EXPECT_FLOAT_EQ(controller_limits::x_max(list)->StoredValue(), 220.0f);  // the other list only
    EXPECT_FLOAT_EQ(controller_limits::y_max(other)->StoredValue(), 220.0f);
}
