// Parameters bound to signal-configuration elements: the bound values take scale, limits,
// steps, default and names from their element and follow it live; the bound selections offer
// the members a list accepts, keep the choice by serial number, and reach the mode update
// through the list they are bound to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiovar.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadilist.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadiparm.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/tests/dadifixture.h"
#include "PC/params/dynparm.h"
#include "System/fatal.h"
#include "sim/controller/siminstrument.h"
#include "System/tests/aborttext.h"

namespace {

// ---------------------------------------------------------------------------- test elements

// An input or output whose description items the test sets directly.
template <class Base>
class Settable : public Base {
public:
    Settable(const char* name, double range, int bits, bool isSigned, const char* units = "V") {
        if (name) this->SetName(name);
        this->SetKind(kindOutput);
        this->range_ = Meas(range, Units(units));
        this->unitsText_ = units;
        this->bits_ = bits;
        this->signed_ = isSigned ? 1 : 0;
    }
    void SetRange(double range) { this->range_ = Meas(range, this->range_.GetUnits()); }
    void SetDefault(double v) { this->defaultValue_ = v; }
    void SetIncrements(double linear, double log) {
        this->linearIncrement_ = linear;
        this->logIncrement_ = log;
    }
};
using TestIO = Settable<DadiIO>;
using TestDecade = Settable<DadiIoAttenDecade>;

// An element whose register holds whole volts only.
class WholeVolts : public TestIO {
public:
    using TestIO::TestIO;
    bool Quantize(Meas& m) override {
        m = Meas(std::floor(m.Value() + 0.5), m.GetUnits());
        return true;
    }
};

class TestSens : public DadiSoftSens {
public:
    TestSens(const char* name, const Meas& gain) {
        if (name) SetName(name);
        gain_ = gain;
    }
};

std::string Line(parm& p) {
    char text[512] = {};
    char* cursor = text;
    p.WriteLine(cursor, text + sizeof text);
    return text;
}

std::string Value(parm& p) {
    char text[512] = {};
    char* cursor = text;
    p.WriteValue(cursor, text + sizeof text);
    return text;
}

using coretest::AbortText;

// Standalone elements: an owner group with the main image group's id.
class DadiParmValueTest : public ::testing::Test {
protected:
    void SetUp() override { group.SetSoft(softImageMainGroup); }
    void TearDown() override { dadi_mgr.Reset(); }
    DadiGroup group;
};

// ============================================================================ bound values

TEST_F(DadiParmValueTest, BindingTakesScaleLimitsStepsAndDefaultFromTheElement) {
    TestIO io("outBias", 20.0, 16, true);
    io.SetOwner(&group);
    io.SetDefault(0.25);
    io.SetIncrements(0.01, 0.2);
    DadiParmValue p(&io, nullptr);

    EXPECT_FALSE(p.IsUnbound());
    EXPECT_EQ(p.Element(), &io);
    EXPECT_EQ(p.Handle(), softImageMainGroup);
    EXPECT_EQ(p.DynamicIndex(), 2);
    EXPECT_STREQ(p.Label(), "outBias");
    EXPECT_STREQ(p.Tag(), "outBias");
    ASSERT_TRUE(p.HasHardScale());
    EXPECT_DOUBLE_EQ(p.HardNumber(), 20.0 / 65536);
    EXPECT_EQ(p.HardUnits(), "V/LSB");
    // The default physical value, in the element's physical units.
    EXPECT_DOUBLE_EQ(p.Number(), 5.0);
    EXPECT_EQ(p.UnitsText(), "V");
    EXPECT_FLOAT_EQ(p.MinValue(), -10.0f);
    EXPECT_FLOAT_EQ(p.MaxValue(), 10.0f);
    EXPECT_FLOAT_EQ(p.MinStep(), static_cast<float>(20.0 / 65536));
    EXPECT_FLOAT_EQ(p.Rate(), 0.2f);
    EXPECT_FLOAT_EQ(p.Increment(), 0.2f);  // sensitivity x linear increment
    EXPECT_EQ(p.ElementSerial(), io.SerialNo());
    EXPECT_EQ(p.ElementKey(), io.SerialNo());
    EXPECT_TRUE(p.IsUngrayed());

    // The list line carries the owner group's dynamic index; the hard scale and value follow.
    p.set_value(2.5f, 1, 0);
    EXPECT_EQ(Line(p), "\\@2:outBias: V (0.0003051758 V/LSB)     2.5 V\r\n");
}

TEST_F(DadiParmValueTest, NamesComeFromTheElementAndAnElementWithoutNamesIsFatal) {
    TestIO named("outBias", 20.0, 16, true);
    named.SetUserName("Bias");
    DadiParmValue p(&named, nullptr);
    EXPECT_STREQ(p.Label(), "Bias");
    EXPECT_STREQ(p.Tag(), "outBias");
    EXPECT_EQ(p.Handle(), 0);  // no owner
    EXPECT_EQ(p.DynamicIndex(), 0);

    DadiParmValue labelled(&named, "Z offset");
    EXPECT_STREQ(labelled.Label(), "Data center");
    EXPECT_STREQ(labelled.Tag(), "Z offset");

    TestIO nameless(nullptr, 20.0, 16, true);
    EXPECT_EQ(AbortText([&] { DadiParmValue q(&nameless, nullptr); }),
              "DadiParmValue::DadiParmValue: No tag!");
}

TEST_F(DadiParmValueTest, HardwareReadFollowsALiveSensitivityChange) {
    TestIO io("outZ", 20.0, 16, true);
    io.SetDefault(0.25);
    DadiParmValue p(&io, nullptr);
    EXPECT_FLOAT_EQ(p.get_value(4), 16384.0f);
    // The element's range changes (an attenuator, a new sensitivity): no rebinding needed.
    io.SetRange(40.0);
    EXPECT_FLOAT_EQ(p.get_value(4), 8192.0f);
    EXPECT_DOUBLE_EQ(p.HardScale()->Value(), 40.0 / 65536);
    // Writing counts goes through the same live scale.
    p.set_value(4096.0f, 4, 0);
    EXPECT_DOUBLE_EQ(p.Number(), 2.5);

    // A stored state brings the number back, not an old hard scale.
    char record[256];
    char* w = record;
    ASSERT_TRUE(p.SaveState(w, record + sizeof record));
    io.SetRange(20.0);
    p.set_value(1.0f, 1, 0);
    const char* r = record;
    ASSERT_TRUE(p.RestoreState(r, w));
    EXPECT_DOUBLE_EQ(p.Number(), 2.5);
    EXPECT_DOUBLE_EQ(p.HardNumber(), 20.0 / 65536);
    EXPECT_FLOAT_EQ(p.get_value(4), 8192.0f);
}

TEST_F(DadiParmValueTest, WritesAreQuantisedOnlyByElementsThatQuantise) {
    WholeVolts stepped("outStep", 20.0, 16, true);
    DadiParmValue q(&stepped, nullptr);
    q.set_value(2.4f, 1, 0);
    EXPECT_DOUBLE_EQ(q.Number(), 2.0);
    q.set_value(8192.0f, 4, 0);  // 2.5 V in counts, rounded to a whole volt
    EXPECT_DOUBLE_EQ(q.Number(), 3.0);
    EXPECT_TRUE(q.IsChanged());

    TestIO plain("outPlain", 20.0, 16, true);
    DadiParmValue p(&plain, nullptr);
    p.set_value(2.4f, 1, 0);
    EXPECT_NEAR(p.Number(), 2.4, 1e-6);
    // Bound values are held to the element's range.
    p.set_value(25.0f, 1, 0);
    EXPECT_DOUBLE_EQ(p.Number(), 10.0);
}

TEST_F(DadiParmValueTest, FirstKnobStepStartsFromTheStoredNumber) {
    TestIO io("outBias", 20.0, 16, true);
    io.SetDefault(0.25);
    io.SetIncrements(0.0, 0.1);
    DadiParmValue p(&io, nullptr);
    p.SetValueRaw(99.0f);  // a stale float from elsewhere must not be the start
    p.TempStep(1);
    EXPECT_TRUE(p.IsTemporary());
    EXPECT_FLOAT_EQ(p.TempValue(), 5.5f);
    p.Accept(nullptr);
    EXPECT_NEAR(p.Number(), 5.5, 1e-6);
    EXPECT_FALSE(p.IsTemporary());
}

TEST_F(DadiParmValueTest, DecadeAttenuatorStepsOneSettingPerCallAndQuantises) {
    TestDecade atten("outAtten", 10.0, 12, false);
    atten.SetDefault(1.0);
    DadiParmValue p(&atten, nullptr);
    EXPECT_DOUBLE_EQ(p.Number(), 10.0);
    struct Step {
        int count;
        double expected;
    } steps[] = {{-5, 5.0}, {-1, 2.5}, {-100, 1.0}, {3, 2.5}, {1, 5.0}, {1, 10.0}, {1, 10.0}};
    for (const Step& s : steps) {
        p.TempStep(s.count);
        EXPECT_NEAR(p.TempValue(), s.expected, 1e-5) << s.count;
    }
    p.Accept(nullptr);
    EXPECT_DOUBLE_EQ(p.Number(), 10.0);
    // A written value becomes the nearest setting.
    p.set_value(3.0f, 1, 0);
    EXPECT_DOUBLE_EQ(p.Number(), 2.5);
}

TEST_F(DadiParmValueTest, ScaleParameterSpansTheElementAndIsGreyedForTheOffChannel) {
    TestIO io("inHeight", 20.0, 16, true);
    io.SetKind(kindInput);
    io.SetSoft(softHeight);
    io.SetOwner(&group);
    DadiParmScale scale(&io, "Z scale", nullptr);
    EXPECT_STREQ(scale.Label(), "Data scale");
    EXPECT_STREQ(scale.Tag(), "Z scale inHeight");
    EXPECT_DOUBLE_EQ(scale.Number(), 20.0);
    EXPECT_FLOAT_EQ(scale.MaxValue(), 20.0f);
    EXPECT_FLOAT_EQ(scale.MinValue(), static_cast<float>(20.0 / 65536));
    EXPECT_FLOAT_EQ(scale.Rate(), 0.025f);
    EXPECT_FLOAT_EQ(scale.Increment(), 0.0f);
    EXPECT_EQ(scale.DynamicIndex(), 2);
    EXPECT_TRUE(scale.IsUngrayed());
    io.SetRange(40.0);
    EXPECT_FLOAT_EQ(scale.MaxValue(), 40.0f);  // read live

    TestIO off("inOff", 20.0, 16, true);
    off.SetSoft(softImageOff);
    DadiParmScale offScale(&off, "Z scale", nullptr);
    EXPECT_FALSE(offScale.IsUngrayed());
    DadiParmOffset offOffset(&off, "Z offset", nullptr);
    EXPECT_FALSE(offOffset.IsUngrayed());

    DadiParmOffset offset(&io, "Z offset", nullptr);
    EXPECT_STREQ(offset.Label(), "Data center");
    EXPECT_STREQ(offset.Tag(), "Z offset inHeight");
    EXPECT_DOUBLE_EQ(offset.Number(), 0.0);
    EXPECT_FLOAT_EQ(offset.MinValue(), -20.0f);
    EXPECT_FLOAT_EQ(offset.MaxValue(), 20.0f);
    EXPECT_TRUE(offset.IsUngrayed());
}

TEST_F(DadiParmValueTest, SensitivityParameterNamesAndUnits) {
    TestSens unitless("Height", Meas(1.0));
    DadiParmSens p(&unitless);
    EXPECT_STREQ(p.Label(), "Height Sens.");
    EXPECT_STREQ(p.Tag(), "Sens. Height");
    EXPECT_TRUE(p.IsUnbound());
    EXPECT_DOUBLE_EQ(p.Number(), 1.0);
    EXPECT_EQ(p.UnitsText(), "");
    EXPECT_TRUE(p.AnyUnits());
    EXPECT_FLOAT_EQ(p.MinValue(), -1.0e9f);
    EXPECT_FLOAT_EQ(p.MinStep(), 0.0f);
    // A unitless sensitivity takes whatever units it is given.
    p.Set(Meas(20.0, Units("nm/V")));
    EXPECT_DOUBLE_EQ(p.Number(), 20.0);
    EXPECT_EQ(p.UnitsText(), "nm/V");

    TestSens metric("Zsens", Meas(25.0, Units("nm/V")));
    metric.SetUserName("Z");
    DadiParmSens q(&metric);
    EXPECT_STREQ(q.Label(), "Z Sens.");
    EXPECT_STREQ(q.Tag(), "Sens. Z");
    EXPECT_DOUBLE_EQ(q.Number(), 25.0);
    EXPECT_EQ(q.UnitsText(), "nm/V");
    EXPECT_FALSE(q.AnyUnits());

    TestSens nameless(nullptr, Meas(1.0));
    EXPECT_EQ(AbortText([&] { DadiParmSens r(&nameless); }),
              "DadiParmSens::DadiParmSens: No label!");
}

TEST_F(DadiParmValueTest, ScaleLinkFallsBackToTheSensitivityParameter) {
    TestSens sens("Height", Meas(25.0, Units("nm/V")));
    DadiParmSens sensParm(&sens);
    sens.SetParm(&sensParm);
    TestIO io("inHeight", 20.0, 16, true);
    io.SetSoftSens(&sens);
    io.SetDefault(0.25);
    DadiParmValue p(&io, nullptr);
    Meas metric;
    p.Get(metric, 2);
    EXPECT_DOUBLE_EQ(metric.Value(), 125.0);
    EXPECT_EQ(metric.GetUnits().Print(), "nm");

    // A given target wins.
    TestSens other("Other", Meas(-2.0, Units("nm/V")));
    DadiParmSens otherParm(&other);
    DadiParmValue q(&io, &otherParm);
    q.Get(metric, 2);
    EXPECT_DOUBLE_EQ(metric.Value(), 10.0);
}

TEST_F(DadiParmValueTest, FrequencyEntryShowsSixDigits) {
    TestIO freq("outFreq", 1.0e6, 32, false, "Hz");
    DadiParmValue p(&freq, nullptr);
    p.set_value(12345.678f, 1, 0);
    char four[kParmTextSize];
    p.Format(four, 1, nullptr, nullptr);
    freq.SetFlag(flagFreqEntry);
    char six[kParmTextSize];
    p.Format(six, 1, nullptr, nullptr);
    Meas m;
    p.ReadScaled(m, 1);
    EXPECT_EQ(std::string(four), m.Format("%V"));
    EXPECT_EQ(std::string(six), m.Format("%6V"));
    EXPECT_NE(std::string(four), std::string(six));
}

// ============================================================================ bound selections

// Loads through the real loader, with the virtual controller answering the first update.
class DadiParmSelectTest : public ::testing::Test {
protected:
    void SetUp() override {
        DspLoSetDriver(inst.Controller());
        ASSERT_TRUE(DspLoOpen());
        DspResetFeedbackCache();
    }
    void TearDown() override {
        dadi_mgr.Reset();
        SetActiveDadiFiles(nullptr);
        if (DspLoIsOpen()) DspLoClose();
        DspLoSetDriver(nullptr);
    }
    static DadiElt* InGroup(int group, const char* name) {
        DadiGroup* g = group == softDefaultGroup ? dadi_mgr.defaultGroup : DadiRequiredGroup(group);
        if (g == nullptr) return nullptr;
        for (const DadiMember& m : g->Members())
            if (m.elt->Name() && std::string(m.elt->Name()) == name) return m.elt;
        return nullptr;
    }
    // Three inputs a list offers and one it lists but whose mode never holds; the list is a
    // user IO list, so the mode groups hold copies of it.
    void LoadChannels() {
        const std::string text =
            std::string(daditest::kBase) +
            "Input = inHeight\r\n{\r\nSoft = Height\r\nClass = User\r\n}\r\n"
            "Input = inAux\r\n{\r\nUserName = Aux 1\r\nClass = User\r\n}\r\n"
            "Input = inGone\r\n{\r\nSoft = Amplitude\r\nClass = User\r\nMode = modeSweep\r\n}\r\n"
            "Input = inDefl\r\n{\r\nSoft = Deflection\r\nClass = User\r\n}\r\n"
            "List = chans\r\n{\r\nClass = User IO\r\nMember = inHeight inAux inGone inDefl\r\n}\r\n"
            "List = solo\r\n{\r\nMember = inGone inHeight\r\n}\r\n";
        ASSERT_EQ(daditest::Load({{"base.iao", text}}), "");
        chans = InGroup(softDefaultGroup, "chans");
        forceChans = InGroup(softForceMainGroup, "chans");
        solo = InGroup(softDefaultGroup, "solo");
        height = InGroup(softDefaultGroup, "inHeight");
        aux = InGroup(softDefaultGroup, "inAux");
        gone = InGroup(softDefaultGroup, "inGone");
        defl = InGroup(softDefaultGroup, "inDefl");
        ASSERT_NE(chans, nullptr);
        ASSERT_NE(forceChans, nullptr);
        ASSERT_NE(solo, nullptr);
        ASSERT_NE(height, nullptr);
        ASSERT_NE(aux, nullptr);
        ASSERT_NE(gone, nullptr);
        ASSERT_NE(defl, nullptr);
    }
    sim::SimInstrument inst;
    DadiElt* chans = nullptr;
    DadiElt* forceChans = nullptr;
    DadiElt* solo = nullptr;
    DadiElt* height = nullptr;
    DadiElt* aux = nullptr;
    DadiElt* gone = nullptr;
    DadiElt* defl = nullptr;
};

TEST_F(DadiParmSelectTest, OffersTheAcceptedMembersInOrder) {
    LoadChannels();
    DadiParmSelect p(chans);
    EXPECT_STREQ(p.Label(), "chans");
    EXPECT_STREQ(p.Tag(), "chans");
    EXPECT_EQ(p.Handle(), softDefaultGroup);
    EXPECT_EQ(p.Type(), 7);
    EXPECT_EQ(p.FirstChoice(), height);
    EXPECT_EQ(p.NextChoice(), aux);
    EXPECT_EQ(p.NextChoice(), defl);  // inGone's mode does not hold
    EXPECT_EQ(p.NextChoice(), nullptr);
    EXPECT_EQ(p.PrevChoice(), defl);  // from no member, back from the last
    EXPECT_EQ(p.PrevChoice(), aux);
    EXPECT_EQ(p.SelectorChoices(), (std::vector<DadiElt*>{height, aux, defl}));
    EXPECT_TRUE(p.IsUngrayed());

    // Fewer than two choices: greyed.
    DadiParmSelect q(solo);
    EXPECT_EQ(q.FirstChoice(), height);
    EXPECT_FALSE(q.IsUngrayed());
}

TEST_F(DadiParmSelectTest, SetValueTakesKeyOrSerialAndFallsBackToTheFirstChoice) {
    LoadChannels();
    DadiParmSelect p(chans);
    struct Case {
        std::int32_t number;
        DadiElt* member;
    } cases[] = {
        {softDeflection, defl},   {aux->SerialNo(), aux},     {height->SerialNo(), height},
        {9999, height},           {gone->SerialNo(), height}, {softAmplitude, height},
        {defl->SerialNo(), defl},
    };
    for (const Case& c : cases) {
        p.set_value(c.number);
        EXPECT_EQ(p.SelectedSerial(), c.member->SerialNo()) << c.number;
        EXPECT_EQ(p.StoredIndex(), c.member->SerialNo()) << c.number;
        EXPECT_EQ(p.get_value(), c.member->Key()) << c.number;
        EXPECT_EQ(p.SelectedKey(), c.member->Key()) << c.number;
    }
    EXPECT_TRUE(p.IsChanged());
    // A member without soft name answers its serial number as key.
    p.set_value(aux->SerialNo());
    EXPECT_EQ(p.get_value(), aux->SerialNo());
    char text[kParmTextSize];
    p.SelectedText(text);
    EXPECT_STREQ(text, "Aux 1");
    p.ItemText(text, defl->SerialNo());
    EXPECT_STREQ(text, "inDefl");
    p.ItemText(text, 12345);
    EXPECT_STREQ(text, "");
}

TEST_F(DadiParmSelectTest, KnobStepsOneAcceptedMemberAndWraps) {
    LoadChannels();
    DadiParmSelect p(chans);
    p.set_value(defl->SerialNo());
    struct Step {
        int count;
        DadiElt* member;
    } steps[] = {{5, height}, {-1, defl}, {-7, aux},   {-1, height},
                 {1, aux},    {1, defl},  {1, height}, {1, aux}};
    for (const Step& s : steps) {
        p.TempStep(s.count);
        EXPECT_EQ(p.TempIndex(), s.member->SerialNo()) << s.count;
    }
    EXPECT_EQ(p.StoredIndex(), defl->SerialNo());  // nothing committed yet
    p.Accept(nullptr);
    EXPECT_EQ(p.SelectedSerial(), aux->SerialNo());
    EXPECT_FALSE(p.IsTemporary());

    // Starting an edit offers the first choice.
    p.SetTemporary(true);
    EXPECT_EQ(p.TempIndex(), height->SerialNo());
    p.SetTemporary(false);
}

TEST_F(DadiParmSelectTest, ListTextAndBinaryStateRoundTripByNames) {
    LoadChannels();
    DadiParmSelect p(chans);
    p.set_value(defl->SerialNo());
    EXPECT_STREQ(p.NameText(), "Deflection");
    EXPECT_STREQ(p.DisplayText(), "inDefl");
    EXPECT_EQ(Value(p), "S [Deflection] \"inDefl\"");
    EXPECT_EQ(Line(p), "\\@chans: S [Deflection] \"inDefl\"\r\n");
    p.set_value(aux->SerialNo());
    EXPECT_EQ(Value(p), "S [] \"Aux 1\"");  // no soft name: found again by display name

    struct Case {
        const char* text;
        DadiElt* member;
    } cases[] = {
        {"S [Deflection] \"inDefl\"", defl}, {"S [] \"Aux 1\"", aux},
        {"S [Height] \"inDefl\"", defl},     // the display text decides
        {"S [inDefl] \"nothing\"", defl},    // then the element name
        {"S [nobody] \"nothing\"", height},  // then the first choice
        {"S [inGone] \"inGone\"", height},   // not accepted
    };
    for (const Case& c : cases) {
        DadiParmSelect q(chans);
        const char* cursor = c.text;
        q.ReadValue(cursor);
        q.CheckLimits();  // the list's check after loading
        EXPECT_EQ(q.SelectedSerial(), c.member->SerialNo()) << c.text;
        EXPECT_EQ(Value(q), Value(q)) << c.text;
    }

    p.set_value(defl->SerialNo());
    char record[256];
    char* w = record;
    ASSERT_TRUE(p.SaveState(w, record + sizeof record));
    DadiParmSelect r(chans);
    const char* rd = record;
    ASSERT_TRUE(r.RestoreState(rd, w));
    r.CheckLimits();
    EXPECT_EQ(r.SelectedSerial(), defl->SerialNo());
    EXPECT_EQ(rd, w);
}

TEST_F(DadiParmSelectTest, DumpLineAssociationsAndMirror) {
    LoadChannels();
    DadiParmSelect p(chans);
    p.set_value(defl->SerialNo());
    char line[kParmTextSize];
    p.DumpLine(line);
    EXPECT_STREQ(line, "chans                inDefl        ");

    parm_float scaleA(nullptr);
    parm_float scaleB(nullptr);
    p.AddAssociation(7, defl->SerialNo(), &scaleA);
    p.AddAssociation(7, height->SerialNo(), &scaleB);
    EXPECT_EQ(p.AssociatedParm(7, -1), &scaleA);
    EXPECT_EQ(p.AssociatedParm(7, height->SerialNo()), &scaleB);
    EXPECT_EQ(p.AssociatedParm(8, -1), nullptr);
    ParmSelect* asBase = &p;
    EXPECT_EQ(asBase->AssociatedParm(7, height->SerialNo()), &scaleB);

    // A mirror answers the counterpart, in its own group, of what its target selects.
    DadiParmSelect forceMirror(forceChans);
    forceMirror.SetLinked(true);
    forceMirror.SetLinkTarget(&p);
    DadiElt* forceDefl = InGroup(softForceMainGroup, "inDefl");
    ASSERT_NE(forceDefl, nullptr);
    EXPECT_EQ(forceMirror.SelectedSerial(), forceDefl->SerialNo());
    EXPECT_EQ(forceMirror.get_value(), softDeflection);
    forceMirror.SetLinkTarget(nullptr);
    EXPECT_EQ(AbortText([&] { forceMirror.get_value(); }), "ParmSelect::GetLink - no link!\n");
}

TEST_F(DadiParmSelectTest, ListsReachTheParameterAsASelector) {
    LoadChannels();
    DadiParmSelect p(chans);
    p.set_value(defl->SerialNo());
    chans->BindParm(&p);
    auto* sel = dynamic_cast<DadiSelector*>(chans->Parm());
    ASSERT_EQ(sel, static_cast<DadiSelector*>(&p));
    EXPECT_EQ(sel->SelectedSerial(), defl->SerialNo());
    std::string dump;
    chans->Dump(dump);
    const std::string expected = "chans:  " + std::to_string(softDeflection) + " Deflection\n    ";
    EXPECT_NE(dump.find(expected), std::string::npos) << dump;

    // A parameter that goes away takes itself off the list it was bound to.
    {
        DadiParmSwitchSelect q(solo, chans, nullptr);
        chans->BindParm(&q);
        solo->BindParm(&q);
        EXPECT_EQ(chans->ParmLinks().size(), 2u);
    }
    ASSERT_EQ(chans->ParmLinks().size(), 1u);
    EXPECT_EQ(chans->ParmLinks().front().p, static_cast<parm*>(&p));
    EXPECT_TRUE(solo->ParmLinks().empty());
}

TEST_F(DadiParmSelectTest, SwitchSelectMapsTheChoiceToTheOtherElement) {
    LoadChannels();
    ParmSelect sw("switch", nullptr, nullptr);
    DadiParmSwitchSelect p(chans, forceChans, &sw);
    p.set_value(defl->SerialNo());
    EXPECT_EQ(p.OfferedElement(), chans);

    sw.set_value(1);
    DadiElt* forceDefl = InGroup(softForceMainGroup, "inDefl");
    ASSERT_NE(forceDefl, nullptr);
    EXPECT_EQ(p.OfferedElement(), forceChans);
    // At once, before any resync: the counterpart in the force group.
    EXPECT_EQ(p.SelectedKey(), softDeflection);
    EXPECT_EQ(p.SelectedSerial(), forceDefl->SerialNo());
    EXPECT_EQ(p.StoredIndex(), defl->SerialNo());

    // Only the group of the element offered now refreshes it.
    p.Refresh(softDefaultGroup);
    EXPECT_EQ(p.StoredIndex(), defl->SerialNo());
    p.Refresh(softForceMainGroup);
    EXPECT_EQ(p.StoredIndex(), forceDefl->SerialNo());
    EXPECT_EQ(p.Handle(), softForceMainGroup);
    EXPECT_EQ(p.SyncedElement(), forceChans);
    // The list line keeps element A's index.
    EXPECT_EQ(p.Index(), softDefaultGroup);
    EXPECT_EQ(p.DynamicIndex(), 0);
    EXPECT_EQ(Line(p), "\\@chans: S [Deflection] \"inDefl\"\r\n");

    // And back.
    sw.set_value(0);
    EXPECT_EQ(p.SelectedSerial(), defl->SerialNo());
    p.CheckLimits();
    EXPECT_EQ(p.StoredIndex(), defl->SerialNo());
}

TEST_F(DadiParmSelectTest, ModeSelectOffersByModeValue) {
    LoadChannels();
    ParmSelect mode("mode", nullptr, nullptr);
    DadiParmModeSelect p(chans, forceChans, solo, &mode);
    struct Case {
        int mode;
        DadiElt* offered;
    } cases[] = {{0, chans},      {1, chans}, {4, solo},  {5, forceChans},
                 {6, forceChans}, {7, chans}, {-1, chans}};
    for (const Case& c : cases) {
        mode.set_value(c.mode);
        EXPECT_EQ(p.OfferedElement(), c.offered) << c.mode;
        EXPECT_EQ(p.Index(), softDefaultGroup) << c.mode;
    }
    mode.set_value(4);
    p.Refresh(softDefaultGroup);  // solo's group
    EXPECT_EQ(p.SyncedElement(), solo);
    EXPECT_EQ(p.SelectedSerial(), height->SerialNo());
    EXPECT_FALSE(p.IsUngrayed());
}

// ---------------------------------------------------------------------------- end to end

TEST_F(DadiParmSelectTest, BoundSelectionChoosesTheMicroscopeMode) {
    SetActiveDadiFiles("&:\\dadi.iao &:\\con3a.iao &:\\tube.iao &:\\afm.iao");
    DadiLoad();
    ASSERT_EQ(dadi_mgr.ErrorText(), nullptr);
    DadiElt* list = DadiGetElt(softMicroscopeList);
    DadiElt* contact = DadiGetElt(softAFMMode);
    DadiElt* tapping = DadiGetElt(softTMMode);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(contact, nullptr);
    ASSERT_NE(tapping, nullptr);

    DadiParmSelect technique(list);
    list->BindParm(&technique);
    EXPECT_STREQ(technique.Tag(), DadiKeywordName(softMicroscopeList));
    technique.set_value(softTMMode);
    EXPECT_EQ(technique.SelectedSerial(), tapping->SerialNo());
    DadiUpdateModes();
    EXPECT_TRUE(tapping->IsSelected());
    EXPECT_FALSE(contact->IsSelected());
    EXPECT_TRUE(IsPeckModeFlag());

    technique.set_value(softAFMMode);
    DadiUpdateModes();
    EXPECT_TRUE(contact->IsSelected());
    EXPECT_FALSE(tapping->IsSelected());
    EXPECT_TRUE(IsContactModeFlag());
    EXPECT_EQ(technique.get_value(), softAFMMode);
}

}  // namespace
