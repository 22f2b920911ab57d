// The force-curve list as a file or header holds it: the plain build, dynamic parameters read
// from a header, the timing and sampling rules, the plot window and grid, the force accessory's
// loop settings, the tip factor and its cantilever file, and the golden list text.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PC/params/listset.h"
#include "PC/accessories/fennix.h"
#include "PC/params/dynparm.h"
#include "PC/params/forcelist.h"
#include "PC/params/listclasses.h"
#include "PC/params/listfiles.h"
#include "PC/params/listkinds.h"
#include "PC/plists/force.h"
#include "PC/plists/forceheight.h"
#include "PC/plists/forcetiming.h"
#include "PC/plists/forcetip.h"
#include "PC/plists/install.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/toolkit/messages.h"
#include "System/fatal.h"
#include "System/tests/instrumentroot.h"

namespace {

constexpr int kSecond = 32;
constexpr int kMicroSecond = 33;
constexpr int kMilliSecond = 71;
constexpr int kVoltPerSecond = 27;
constexpr int kHertz = 42;

// A header set with a scan list, and the force list read from a list text under it.
struct ForceSet {
    ListSet set;
    dadi_scan_plist scan{&set};
    std::unique_ptr<parmlist> list;

    explicit ForceSet(bool dynamic = false, const std::string& text = "\\*Dadi force list\r\n") {
        InstallDataListKinds();
        set.SetDynamicChildren(dynamic);
        scan.InitParms();
        set.Place(&scan);
        Read(text);
    }
    void Read(const std::string& text) {
        std::string buffer = text;
        buffer.push_back('\0');
        char* cursor = buffer.data();
        list.reset(
            ReadListBlock(nullptr, cursor, buffer.data(), buffer.data() + buffer.size(), &set));
        ASSERT_NE(list, nullptr) << text;
        set.Place(list.get());
    }
    dadi_force_plist& force() { return *dynamic_cast<dadi_force_plist*>(list.get()); }
};

std::string Written(parmlist& list) {
    std::vector<char> out(1 << 16);
    char* c = out.data();
    EXPECT_EQ(list.WriteText(c, out.data(), out.data() + out.size()), 0);
    return std::string(out.data(), c);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The ramp terms of a header's force list: sample period P, ramp size S.
std::string RampTerms(double periodMicros, double rampVolts) {
    return "\\*Dadi force list\r\n\\@2:Sample period: V " + std::to_string(periodMicros) +
           " us\r\n\\@2:Ramp size: V " + std::to_string(rampVolts) + " V\r\n";
}

}  // namespace

TEST(ForceList, PlainBuildHoldsFortySixEntriesInTagOrder) {
    dadi_force_plist list;
    list.InitParms();
    EXPECT_EQ(list.ItemCount(), 46);
    EXPECT_EQ(list.Kind(), 51);
    EXPECT_STREQ(list.KindName(), "Dadi force list");
    EXPECT_EQ(list.search(0x1021, false), nullptr);
    EXPECT_EQ(list.ramp_channel(), nullptr);
    EXPECT_EQ(list.NextDynamicTag(), 0x10005011);
    std::int32_t last = 0;
    for (pi_list::Iter it(list); it.Parm() != nullptr; it.Next()) {
        EXPECT_GT(it.Tag(), last);
        last = it.Tag();
    }
    EXPECT_EQ(last, 0x102e);
    // Every accessor is named after its key; the plain ones find their entry.
    for (const plrows::Row& row : dadi_force_plist::Rows()) {
        bool named = false;
        for (const plrows::AccessorTag& a : dadi_force_plist::Accessors())
            named = named || (a.tag == row.tag && plrows::AccessorName(row.key) == a.name);
        EXPECT_TRUE(named) << row.key;
    }
    EXPECT_THROW(list.z_scan_start(), SysAbortError);
    // The factory makes both force kinds; the calibration list adds its three Z ramp entries.
    InstallDataListKinds();
    for (auto [kind, count] : {std::pair{50, 49}, std::pair{51, 46}}) {
        std::unique_ptr<parmlist> made(MakeListOfKind(kind, nullptr, nullptr));
        ASSERT_NE(dynamic_cast<dadi_force_plist*>(made.get()), nullptr) << kind;
        EXPECT_EQ(made->Kind(), kind);
        made->InitParms();
        EXPECT_EQ(made->ItemCount(), count) << kind;
    }
}

TEST(ForceList, DynamicNamesOfAHeaderTakeTheirTags) {
    ForceSet h(true,
               "\\*Dadi force list\r\n"
               "\\@2:Ramp offset: V 0.5 V\r\n"
               "\\@2:first: V 1 V\r\n"
               "\\@2:z SCAN start: V -3 V\r\n"
               "\\@2:second: V 2 V\r\n"
               "\\@2:Height: V 4 V\r\n");
    dadi_force_plist& force = h.force();
    struct Case {
        const char* name;
        std::int32_t tag;
    };
    const Case cases[] = {{"Ramp offset", 0x10005005},
                          {"z SCAN start", 0x10005000},
                          {"first", 0x10005011},
                          {"second", 0x10005012},
                          {"Height", 0x10001000 + 94}};
    for (const Case& c : cases) {
        parm* p = force.search(c.tag, false);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_STREQ(p->Tag(), c.name);
    }
    EXPECT_EQ(force.DynamicTag("ramp SIZE"), 0x10005004);
    EXPECT_EQ(force.DynamicTag("Ramp sizes"), 0);
    // A bound name met again in another case takes the next tag, not the first one's.
    EXPECT_EQ(force.DynamicTag("RAMP OFFSET"), 0);
    ForceSet twice(true,
                   "\\*Dadi force list\r\n\\@2:Ramp offset: V 0.5 V\r\n"
                   "\\@2:RAMP OFFSET: V 0.25 V\r\n");
    EXPECT_STREQ(twice.force().search(0x10005005, true)->Tag(), "Ramp offset");
    EXPECT_STREQ(twice.force().search(0x10005011, true)->Tag(), "RAMP OFFSET");
    // A header list without dynamic children reads no dynamic lines.
    ForceSet plain(false, "\\*Dadi force list\r\n\\@2:Ramp offset: V 0.5 V\r\n");
    EXPECT_EQ(plain.force().search(0x10005005, false), nullptr);
    EXPECT_EQ(plain.force().ItemCount(), 46);
}

TEST(ForceList, ALiveListRefusesDynamicLinesItCannotPlace) {
    ListSet set;
    set.SetDynamicChildren(true);
    dadi_force_plist live(&set);
    live.InitAllParms();
    const std::string text = "\\*Dadi force list\r\n\\@2:Ramp offset: V 0.5 V\r\n";
    const char* cursor = text.c_str();
    try {
        live.ReadText(cursor, text.c_str(), text.c_str() + text.size() + 1);
        FAIL() << "read";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "parmlist::DynamicParmInit: Bad dynamic index in Dadi force list");
    }
}

TEST(ForceList, PlainLinesOfOtherListsGoToTheScanList) {
    ForceSet h(false, "\\*Dadi force list\r\n\\Scan rate: 2\r\n\\Lines: 128\r\n");
    EXPECT_FLOAT_EQ(h.force().scan_rate()->get_value(1), 2.0f);
    EXPECT_EQ(h.scan.lines()->AsLong(), 128);
    EXPECT_EQ(h.force().find("Lines", 0), h.scan.search(0x2009, true));
}

TEST(ForceTiming, SamplesPerRampRoundToPowersOfTwoThenBlocks) {
    ForceSet h;
    parm_long* samples = h.force().samps_line();
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {300, 256}, {700, 512},  {1600, 1536}, {100, 128}, {95, 64},
        {513, 512}, {1000, 512}, {1100, 1024}, {10, 16},   {64000, 64000}};
    for (const auto& [in, out] : cases) {
        samples->set_value(in, 1, 1);
        EXPECT_EQ(samples->AsLong(), out) << in;
    }
    // In force volume the curves of a line share the controller's buffer.
    h.scan.operating_mode()->set_value(6);
    for (const auto& [perLine, most] : {std::pair{256, 64}, {64, 512}, {128, 256}}) {
        h.force().force_line()->SetValueRaw(perLine);
        EXPECT_EQ(samples->Max(), most) << perLine;
    }
    h.force().force_line()->SetValueRaw(256);
    samples->set_value(1600, 1, 1);
    EXPECT_EQ(samples->AsLong(), 64);
    h.scan.operating_mode()->set_value(5);
    EXPECT_EQ(samples->Max(), 64000);
}

TEST(ForceTiming, SampleStepsDoubleThenGoByBlocks) {
    ForceSet h;
    parm_long* samples = h.force().samps_line();
    struct Case {
        std::int32_t from, steps, to;
    };
    const Case cases[] = {{256, 1, 512},   {512, 1, 1024}, {1024, -1, 512},  {512, -2, 128},
                          {1536, 3, 3072}, {16, -1, 16},   {64000, 1, 64000}};
    for (const Case& c : cases) {
        samples->SetValueRaw(c.from);
        samples->SetTemporary(false);
        samples->TempStep(c.steps);
        EXPECT_EQ(samples->TempValue(), c.to) << c.from << " " << c.steps;
    }
}

TEST(ForceTiming, SampsLineHoldsASecondNumber) {
    ForceSet two(false, "\\*Dadi force list\r\n\\Samps/line: 512 256\r\n");
    auto* samples = dynamic_cast<SampsLineForceParm*>(two.force().samps_line());
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(samples->AsLong(), 512);
    EXPECT_EQ(samples->Second(), 256);
    EXPECT_NE(Written(two.force()).find("\\Samps/line: 512 256\r\n"), std::string::npos);
    ForceSet one(false, "\\*Dadi force list\r\n\\Samps/line: 1024\r\n");
    auto* single = dynamic_cast<SampsLineForceParm*>(one.force().samps_line());
    EXPECT_EQ(single->AsLong(), 1024);
    EXPECT_EQ(single->Second(), 0);
    // The binary record carries both.
    std::vector<char> record(64);
    char* w = record.data();
    ASSERT_TRUE(samples->SaveState(w, record.data() + record.size()));
    const char* r = record.data();
    ASSERT_TRUE(single->RestoreState(r, w));
    EXPECT_EQ(single->AsLong(), 512);
    EXPECT_EQ(single->Second(), 256);
}

TEST(ForceTiming, SamplePeriodAndSamplesCapTheRampRate) {
    // 20 µs and 512 samples: one ramp takes 20.48 ms.
    ForceSet h(true, RampTerms(20, 1));
    dadi_force_plist& force = h.force();
    force.samps_line()->SetValueRaw(512);
    EXPECT_NEAR(force.scan_rate()->Max(), 48.83, 0.01);
    force.scan_rate()->set_value(100, kHertz, 1);
    EXPECT_NEAR(force.scan_rate()->get_value(1), 48.83, 0.01);
    // 30 V/s over a 1 V ramp: a stroke lasts a whole number of 10.24 ms halves.
    force.forward_vel()->set_value(30, kVoltPerSecond, 0);
    EXPECT_NEAR(force.forward_vel()->get_value(kVoltPerSecond), 32.55, 0.01);
    // With clamp the rate follows the pair: 2 / (1 / 32.55 + 1 / 10) / 1 V / 2.
    force.forward_vel()->set_value(30, kVoltPerSecond, 1);
    const double f = force.forward_vel()->get_value(kVoltPerSecond);
    const double r = force.reverse_vel()->get_value(kVoltPerSecond);
    EXPECT_NEAR(force.scan_rate()->get_value(1), 1 / (1 / f + 1 / r), 0.01);
    // A rate keeps the velocities' ratio and fits whole strokes.
    force.scan_rate()->set_value(5, 1, 1);
    const double f2 = force.forward_vel()->get_value(kVoltPerSecond);
    const double r2 = force.reverse_vel()->get_value(kVoltPerSecond);
    EXPECT_NEAR(force.scan_rate()->get_value(1), 1 / (1 / f2 + 1 / r2), 1e-3);
    const double t = 2 * 20e-6 * 512;
    EXPECT_NEAR(std::fmod(2 / (f2 * t), 1.0), 0.0, 1e-3);
}

TEST(ForceTiming, RateEditingLandsOnWholeRampPeriods) {
    ForceSet h(true, RampTerms(20, 1));
    dadi_force_plist& force = h.force();
    force.samps_line()->SetValueRaw(512);
    const double t = 2 * 20e-6 * 512;
    auto* rate = force.scan_rate();
    rate->SetValueRaw(static_cast<float>(1 / (5 * t)));
    rate->TempStep(1);
    EXPECT_NEAR(rate->TempValue(), 1 / (4 * t), 1e-3) << "up: the next whole number of periods";
    rate->SetTemporary(false);
    rate->TempStep(-1);
    EXPECT_NEAR(rate->TempValue(), 1 / (6 * t), 1e-3) << "down";
}

TEST(ForceTiming, DelaysShowInTheirUnitsAndTakeTypedOnes) {
    ForceSet h;
    parm_float* delay = h.force().ramp_delay();
    struct Case {
        float seconds;
        int units;
        float shown;
    };
    const Case cases[] = {
        {0.0005f, kMicroSecond, 500}, {0.002f, kMilliSecond, 2}, {1.5f, kSecond, 1.5f}};
    for (const Case& c : cases) {
        delay->set_value(c.seconds, 1, 1);
        EXPECT_NEAR(delay->get_value(3), c.shown, 1e-3) << c.seconds;
        EXPECT_EQ(delay->UnitsIndexB(), c.units) << c.seconds;
    }
    delay->Accept("10 ms");
    EXPECT_NEAR(delay->get_value(1), 0.010, 1e-6);
    h.force().reverse_delay()->Accept("250u");
    EXPECT_NEAR(h.force().reverse_delay()->get_value(kMicroSecond), 250, 1e-3);
    EXPECT_THROW(delay->get_value(6), SysAbortError);
}

TEST(ForceHeight, PlotWindowStartStaysBelowItsEnd) {
    ForceSet h;
    parm_float* start = h.force().plot_start();
    parm_float* end = h.force().plot_end();
    end->set_value(0.6f, 1, 1);
    start->set_value(0.8f, 1, 1);
    EXPECT_FLOAT_EQ(start->get_value(1), 0.6f);
    start->set_value(0.3f, 1, 1);
    end->set_value(0.1f, 1, 1);
    EXPECT_FLOAT_EQ(end->get_value(1), 0.3f);
    // Kind 2: in samples of the ramp.
    h.force().samps_line()->SetValueRaw(1024);
    EXPECT_FLOAT_EQ(start->get_value(2), 0.3f * 1024);
}

TEST(ForceHeight, GridFitsTheOffsetRange) {
    ForceSet h;
    dadi_force_plist& force = h.force();
    auto* xOffset = h.scan.x_offset();
    xOffset->SetLimits(-50000, 50000);
    xOffset->SetValueRaw(10000);
    force.column_step()->SetValueRaw(1000);
    EXPECT_EQ(force.columns()->Max(), 39);
    force.columns()->SetValueRaw(5);
    EXPECT_FLOAT_EQ(force.column_step()->Max(), 16000);
    // Without a step the stored limit holds.
    force.column_step()->SetValueRaw(0);
    EXPECT_EQ(force.columns()->Max(), 20);
    // A larger step takes the column count down with it: 40 µm of room hold 3 steps of 9 µm.
    force.column_step()->set_value(9, 5, 1);
    EXPECT_FLOAT_EQ(force.column_step()->get_value(1), 9000);
    EXPECT_EQ(force.columns()->AsLong(), 3);
}

TEST(ForceHeight, ModeSettingsApplyOnlyWhereTheyMean) {
    ForceSet h;
    dadi_force_plist& force = h.force();
    EXPECT_FALSE(force.indent_setpoint()->HasValue());
    force.start_mode()->set_value(3);
    EXPECT_TRUE(force.indent_setpoint()->HasValue());
    EXPECT_FALSE(force.auto_offset()->HasValue());
    force.trigger_mode()->set_value(2);
    EXPECT_TRUE(force.auto_offset()->HasValue());
    // Without a feedback element the modes that need one are stepped over.
    force.start_mode()->set_value(2);
    force.start_mode()->TempStep(1);
    EXPECT_EQ(force.start_mode()->TempIndex(), 0);
    force.start_mode()->TempStep(-5);
    EXPECT_EQ(force.start_mode()->TempIndex(), 2);
    // The unset indentation setpoint (-1) survives the limits of a load and of a check.
    force.indent_setpoint()->AfterLoad();
    force.CheckAll();
    EXPECT_FLOAT_EQ(force.indent_setpoint()->get_value(1), -1.0f);
    force.indent_setpoint()->SetValueRaw(20);
    force.indent_setpoint()->AfterLoad();
    EXPECT_FLOAT_EQ(force.indent_setpoint()->get_value(1), 10.0f);
}

TEST(ForceAccessory, GainsGoToTheAccessoryAsStored) {
    ForceSet h;
    Fennix232& device = Fennix232::Instance();
    struct Case {
        const char* what;
        parm_float* gain;
        float set;
        float stored;
        std::uint8_t code;
    };
    const Case cases[] = {
        {"PGain above the range", h.force().fennix_pgain(), 70000, 4095, Fennix232::kSetPGain},
        {"PGain below", h.force().fennix_pgain(), -5, 0, Fennix232::kSetPGain},
        {"ITime within", h.force().fennix_itime(), 300.7f, 300.7f, Fennix232::kSetITime},
        {"ITime above", h.force().fennix_itime(), 5000, 4095, Fennix232::kSetITime},
    };
    for (const Case& c : cases) {
        device.ClearRecord();
        c.gain->set_value(c.set, 1, 1);
        EXPECT_FLOAT_EQ(c.gain->get_value(1), c.stored) << c.what;
        ASSERT_EQ(device.Sent().size(), 1u) << c.what;
        const Fennix232::Packet& p = device.Sent()[0];
        const auto whole = static_cast<std::int32_t>(c.stored);
        EXPECT_EQ(p[5], c.code) << c.what;
        EXPECT_EQ(p[6], whole & 0xFF) << c.what;
        EXPECT_EQ(p[7], (whole >> 8) & 0xFF) << c.what;
    }
    // The device has no line yet: the command fails with its own text.
    EXPECT_EQ(device.Status(), "Debug is on, or no Serial Port is selected");
    // The switches: any non-zero value is on.
    device.ClearRecord();
    h.force().closed_loop()->set_value(7);
    EXPECT_EQ(h.force().closed_loop()->get_value(), 1);
    h.force().linearization()->set_value(1);
    h.force().linearization()->set_value(0);
    ASSERT_EQ(device.Sent().size(), 3u);
    const Fennix232::Packet loop = {2, 67, 88, 0, 4, 13, 1, 0, 0, 0, 167, 3};
    EXPECT_EQ(device.Sent()[0], loop);
    EXPECT_EQ(device.Sent()[1][5], Fennix232::kSetLinearization);
    EXPECT_EQ(device.Sent()[1][6], 0xFF);
    EXPECT_EQ(device.Sent()[2][6], 0);
    // The keys carry a tab before the colon.
    h.force().SetAllSet(true);
    const std::string text = Written(h.force());
    EXPECT_NE(text.find("\\Fennix PGain\t: 0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\\Fennix ITime\t: 4095\r\n"), std::string::npos) << text;
}

TEST(ForceTip, FactorFollowsTheTipType) {
    ForceSet h;
    auto* factor = dynamic_cast<ForceTipFactorParm*>(h.force().tip_factor());
    ASSERT_NE(factor, nullptr);
    parm_select* type = h.force().tip_type();
    type->set_value(4);  // "User 1"
    factor->set_value(2.5f, 1, 1);
    EXPECT_FLOAT_EQ(factor->Factor(4).Value(), 2.5f);
    for (int i : {0, 1, 2, 3, 5}) EXPECT_FLOAT_EQ(factor->Factor(i).Value(), 0.0f) << i;
    type->set_value(0);
    EXPECT_FLOAT_EQ(factor->get_value(1), 0.0f);
    type->set_value(4);
    EXPECT_FLOAT_EQ(factor->get_value(1), 2.5f);
    factor->Accept("0.75");
    EXPECT_FLOAT_EQ(factor->Factor(4).Value(), 0.75f);
    char text[kParmTextSize];
    factor->FormatValue(text, 0.75f);
    EXPECT_STREQ(text, "0.75");
}

TEST(ForceTip, CantileverFileSetsTheNamedTypes) {
    ScopedInstrumentRoot root("quill_force");
    std::ofstream(root / "cant.ins", std::ios::binary)
        << "Corvane Data File\r\n\r\n"
           "One = 1\r\n{\r\n\tname = 100W\r\n\tfactor = 0.05\r\n}\r\n"
           "Two = 2\r\n{\r\n\tname = 100n\r\n\tfactor = 7\r\n}\r\n"
           "Three = 3\r\n{\r\n\tname = 200N\r\n\tfactor = 1.5\r\n\textra = 9\r\n}\r\n"
           "Four = 4\r\n{\r\n\tname = User 2\r\n}\r\n"
           "loose = 5\r\n";
    ForceSet h;
    auto* factor = dynamic_cast<ForceTipFactorParm*>(h.force().tip_factor());
    factor->LoadCantileverFile(FileName("c:\\cant.ins"));
    EXPECT_FLOAT_EQ(factor->Factor(0).Value(), 0.05f) << "100W";
    EXPECT_FLOAT_EQ(factor->Factor(2).Value(), 0.0f) << "100n names no type";
    EXPECT_FLOAT_EQ(factor->Factor(3).Value(), 1.5f) << "the third record is not read";
    EXPECT_FLOAT_EQ(factor->Factor(5).Value(), 0.0f) << "no factor record";
    // A missing file is a warning and changes nothing.
    factor->LoadCantileverFile(FileName("c:\\none.ins"));
    EXPECT_NE(LastSayMessage::Text().find("Cantilever file "), std::string::npos);
    EXPECT_NE(LastSayMessage::Text().find("none.ins not found, error "), std::string::npos)
        << LastSayMessage::Text();
    EXPECT_FLOAT_EQ(factor->Factor(0).Value(), 0.05f);
}

TEST(ForceList, GoldenListWithEveryEntrySet) {
    // Every entry set, most away from their defaults; the golden reads back to the same text.
    ForceSet h;
    dadi_force_plist& force = h.force();
    force.SetAllSet(true);
    force.samps_line()->set_value(1024, 1, 1);
    dynamic_cast<SampsLineForceParm*>(force.samps_line())->SetSecond(512);
    force.ave_lines()->set_value(4, 1, 1);
    force.display_mode()->set_value(2);
    force.trigger_mode()->set_value(1);
    force.plot_start()->set_value(0.125f, 1, 1);
    force.plot_end()->set_value(0.875f, 1, 1);
    force.start_mode()->set_value(1);
    force.ramp_delay()->set_value(0.25f, 1, 1);
    force.reverse_delay()->set_value(0.5f, 1, 1);
    force.indent_setpoint()->set_value(2.5f, 1, 1);
    force.lift_height()->set_value(400, 1, 1);
    force.drop_height()->set_value(20, 1, 1);
    force.columns()->set_value(3, 1, 1);
    force.volume_offset()->set_value(-1.5f, 1, 1);
    force.z_direction()->set_value(1);
    force.z_position()->set_value(12.5f, 1, 1);
    force.tip_type()->set_value(2);
    force.tip_factor()->set_value(0.25f, 1, 1);
    force.true_resonance()->set_value(75.125f, 1, 1);
    force.fennix_pgain()->set_value(100, 1, 1);
    force.fennix_itime()->set_value(200, 1, 1);
    force.feedback_type()->set_value(1);
    force.feedback_counts()->set_value(500, 1, 1);
    const std::string written = Written(force);
    const std::string path = std::string(PLISTS_GOLDEN_DIR) + "force_list.txt";
    const std::string golden = ReadFile(path);
    ASSERT_FALSE(golden.empty()) << path;
    EXPECT_EQ(written, golden);
    ForceSet again(false, golden);
    EXPECT_EQ(again.force().ItemCount(), 46);
    EXPECT_EQ(Written(again.force()), golden);
}

TEST(ForceVolume, LineEntriesFollowTheScanList) {
    ForceSet h;
    dadi_force_plist& force = h.force();
    // The image samples of a line are the scan list's.
    force.samples_line()->SetValueRaw(256);
    EXPECT_EQ(force.samples_line()->get_value(1), 256);
    EXPECT_EQ(h.scan.samps_line()->AsLong(), 256);
    force.force_line()->SetValueRaw(32);
    EXPECT_EQ(force.samples_line()->Min(), 32);
    EXPECT_EQ(force.samples_line()->Max(), h.scan.samps_line()->Max());
    // Curves per line: powers of two from 16 while they fit the buffer and the image line.
    struct Case {
        std::int32_t samples, imageSamples, most;
    };
    const Case cases[] = {{8192, 512, 16}, {256, 512, 128}, {256, 64, 32}, {64, 16, 8}};
    for (const Case& c : cases) {
        force.samps_line()->SetValueRaw(c.samples);
        h.scan.samps_line()->SetValueRaw(c.imageSamples);
        EXPECT_EQ(force.force_line()->Max(), c.most) << c.samples << " " << c.imageSamples;
    }
    // Lines per second of a force-volume image: 1 / (1 / image rate + 2 n / ramp rate).
    h.scan.scan_rate()->SetValueRaw(1);
    force.samples_line()->SetValueRaw(2);
    force.scan_rate()->SetValueRaw(4);
    EXPECT_FLOAT_EQ(force.fv_scan_rate()->get_value(1), 0.5f);
    force.fv_scan_rate()->set_value(0.25f, 1, 1);
    EXPECT_NEAR(force.scan_rate()->get_value(1), 4.0 / 3, 1e-5);
    EXPECT_NEAR(force.fv_scan_rate()->get_value(1), 0.25, 1e-6);
}

TEST(ForceTiming, AveragingReappliesTheRateLimit) {
    ForceSet h(true, RampTerms(20, 1));
    dadi_force_plist& force = h.force();
    force.samps_line()->SetValueRaw(512);
    force.scan_rate()->SetValueRaw(100);
    force.ave_lines()->set_value(4, 1, 1);
    EXPECT_EQ(force.ave_lines()->AsLong(), 4);
    EXPECT_NEAR(force.scan_rate()->get_value(1), 48.83, 0.01);
    EXPECT_THROW(force.ave_lines()->set_value(4, 3, 1), SysAbortError);
}

TEST(ForceTiming, VelocitiesShowInTheImagesZUnits) {
    ForceSet h;
    dadi_force_plist& force = h.force();
    parm_float* forward = force.forward_vel();
    forward->SetValueRaw(10);
    // Without a force image list the sensitivity is 1 nm/V.
    EXPECT_FLOAT_EQ(forward->get_value(52), 10.0f);
    EXPECT_FLOAT_EQ(forward->get_value(2), 10.0f);
    EXPECT_EQ(forward->UnitsIndexA(), kVoltPerSecond);
    EXPECT_FLOAT_EQ(forward->get_value(kHertz), 0.1f);
    // The fourth data list stands in when none of the first three is a force image list; its
    // ramp size is linked to a sensitivity of 20 nm/V.
    std::vector<std::unique_ptr<parmlist>> images;
    for (int i = 0; i < 4; ++i) {
        images.push_back(std::unique_ptr<parmlist>(MakeListOfKind(35, nullptr, &h.set)));
        images.back()->InitParms();
        h.set.Place(images.back().get());
    }
    parmlist& fourth = *images[3];
    auto* sens = new ParmValue("Sens. Z", nullptr, &fourth);
    sens->SetNumber(20, "nm/V");
    fourth.pi_insert(0x10005100, sens, false);
    auto* size = new ParmValue(nullptr, sens, "Ramp size", nullptr, &fourth);
    size->SetNumber(1, "V");
    fourth.pi_insert(0x10005004, size, false);
    EXPECT_FLOAT_EQ(forward->get_value(52), 200.0f);
    EXPECT_FLOAT_EQ(forward->get_value(53), 0.2f);
    h.scan.units()->set_value(1);
    EXPECT_FLOAT_EQ(forward->get_value(2), 200.0f);
    EXPECT_EQ(forward->UnitsIndexA(), 52);
    forward->SetValueRaw(100);
    EXPECT_FLOAT_EQ(forward->get_value(3), 2.0f);
    EXPECT_EQ(forward->UnitsIndexB(), 53);
    EXPECT_THROW(forward->set_value(1, 6, 1), SysAbortError);
}

TEST(ForceHeight, PlotMagnificationScalesThePlotOrTheRamp) {
    ListSet set;
    std::unique_ptr<parmlist> image(MakeListOfKind(24, nullptr, &set));
    image->InitParms();
    static const char* const kDisplayModes[] = {"Normal", "Force",  "Force K", "Indent",
                                                "Ampl",   "Volume", nullptr};
    auto* mode = new parm_select(image.get());
    mode->SetTagText("Force display mode");
    mode->SetItems(kDisplayModes);
    image->pi_insert(0x2031, mode, false);
    auto* zScale = new ParmValue("Z scale", nullptr, image.get());
    zScale->SetNumber(3, "V");
    image->pi_insert(0x10003000, zScale, false);
    auto* ramp = new ParmValue("Ramp size", nullptr, image.get());
    ramp->SetNumber(500, "nm");
    image->pi_insert(0x10005004, ramp, false);
    auto* magnify = new ForcePlotMagnifyParm(image.get());
    image->pi_insert(0x10003001, magnify, false);
    magnify->set_value(2, 1, 1);
    EXPECT_FLOAT_EQ(magnify->get_value(1), 2.0f);
    EXPECT_FLOAT_EQ(magnify->get_value(22), 6.0f) << "twice the plot scale";
    char units[kParmTextSize];
    magnify->UnitsText(units, 22);
    EXPECT_STREQ(units, "V");
    mode->set_value(4);  // "Ampl": over the ramp
    EXPECT_FLOAT_EQ(magnify->get_value(3), 1000.0f);
    EXPECT_EQ(magnify->UnitsIndexB(), 6);
    magnify->set_value(250, 6, 1);
    EXPECT_FLOAT_EQ(magnify->get_value(1), 0.5f);
    EXPECT_FLOAT_EQ(magnify->get_value(5), 0.0f);
}

TEST(ForceHeight, VolumeOffsetShowsInTheImagesHeightUnits) {
    ForceSet h;
    parm_float* offset = h.force().volume_offset();
    offset->set_value(2, 22, 1);
    // Without an image the offset shows in volts.
    EXPECT_FLOAT_EQ(offset->get_value(3), 2.0f);
    EXPECT_EQ(offset->UnitsIndexB(), 22);
    // The second data list's Z scale carries 10 nm per volt.
    std::vector<std::unique_ptr<parmlist>> images;
    for (int i = 0; i < 2; ++i) {
        images.push_back(std::unique_ptr<parmlist>(MakeListOfKind(54, nullptr, &h.set)));
        images.back()->InitParms();
        h.set.Place(images.back().get());
    }
    parmlist& second = *images[1];
    auto* sens = new ParmValue("Sens. Z", nullptr, &second);
    sens->SetNumber(10, "nm/V");
    second.pi_insert(0x10005100, sens, false);
    auto* zScale = new ParmValue(nullptr, sens, "Z scale", nullptr, &second);
    zScale->SetNumber(1, "V");
    second.pi_insert(0x10003000, zScale, false);
    EXPECT_FLOAT_EQ(offset->get_value(3), 20.0f);
    EXPECT_FLOAT_EQ(offset->get_value(4), 0.2f);
    // A height in those units comes back as the volts that give it.
    offset->set_value(50, 6, 1);
    EXPECT_FLOAT_EQ(offset->get_value(1), 5.0f);
    EXPECT_FLOAT_EQ(offset->get_value(3), 50.0f);
    EXPECT_THROW(offset->set_value(1, 27, 1), SysAbortError);
}
