// Old scan lists: the parameters of each family, what a saved list leaves out, the linked pairs,
// the pass selectors, the golden texts, and the transfer of their values into the live list and
// the virtual instrument's signal configuration.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/dynparm.h"
#include "PC/params/equipplist.h"
#include "PC/params/meas.h"
#include "PC/params/profiles.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/oldscan.h"
#include "PC/plists/scan/rate.h"
#include "PC/realtime/datacontext.h"
#include "PC/plists/scan/tests/liveinstrument.h"
#include "PC/realtime/engagestate.h"
#include "System/fatal.h"
#include "sim/controller/siminstrument.h"

namespace {

std::string GoldenPath(const char* name) { return std::string(SCANLIST_GOLDEN_DIR) + name; }

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads a list text into the list (a header's scan list is read so).
void ReadInto(parmlist& list, const std::string& text) {
    const char* cursor = text.c_str();
    list.ReadFile(cursor, text.c_str(), text.c_str() + text.size() + 1);
}

std::string Block(const char* kind, const char* lines) {
    return std::string("\\*") + kind + "\r\n" + lines;
}

TEST(OldScanList, EachFamilyHoldsItsParametersUnderItsTags) {
    const struct {
        std::int32_t kind;
        int held;
        std::int32_t setpoint;
        const char* second;
        const char* at206f;  // bias in the STM family, the setpoint in the AFM family
        const char* at2073;  // the setpoint in the STM family, the input offset in the AFM family
    } cases[] = {
        {5, 164, 0x2073, "Setpoint 2", "Bias", "Setpoint"},
        {12, 164, 0x2073, "Inter setpoint", "Bias", "Setpoint"},
        {14, 164, 0x2073, "Inter setpoint", "Bias", "Setpoint"},
        {13, 172, 0x206f, "Setpoint 2", "Setpoint", "Offset"},
        {16, 172, 0x206f, "Setpoint 2", "Setpoint", "Offset"},
        {17, 172, 0x206f, "Setpoint 2", "Setpoint", "Offset"},
    };
    for (const auto& c : cases) {
        old_scan_plist list(nullptr, c.kind);
        list.InitParms();
        EXPECT_EQ(list.ItemCount(), c.held) << c.kind;
        parm* first = list.search(c.setpoint, false);
        parm* second = list.search(c.setpoint + 1, false);
        ASSERT_NE(dynamic_cast<setpoint_scan*>(first), nullptr) << c.kind;
        ASSERT_NE(dynamic_cast<inter_setpoint_scan*>(second), nullptr) << c.kind;
        EXPECT_STREQ(first->Tag(), "Setpoint") << c.kind;
        EXPECT_STREQ(second->Tag(), c.second) << c.kind;
        EXPECT_STREQ(second->Label(), "Setpoint") << c.kind;
        EXPECT_STREQ(list.search(0x206f, true)->Tag(), c.at206f) << c.kind;
        EXPECT_STREQ(list.search(0x2073, true)->Tag(), c.at2073) << c.kind;
        // The STM lists of kinds 12 and 14 hold a current setpoint.
        EXPECT_EQ(dynamic_cast<setpoint_scan*>(first)->IsCurrent(), c.kind == 12 || c.kind == 14)
            << c.kind;
    }
}

TEST(OldScanList, HiddenParametersAreNeverWritten) {
    for (std::int32_t kind : {12, 16}) {
        old_scan_plist list(nullptr, kind);
        list.InitParms();
        const std::string text = list.TextForm();
        for (const char* key :
             {"Image data", "Z scale old", "Line direction", "Highpass", "Lowpass"}) {
            EXPECT_EQ(text.find(std::string("\\") + key + ":"), std::string::npos) << key;
        }
        EXPECT_NE(text.find("\\Retrace mode: Normal\r\n"), std::string::npos) << kind;
        // A hidden parameter still reads its line from an older file.
        ReadInto(list, Block(list.KindName(), "\\Line direction: Retrace\r\n"));
        EXPECT_EQ(dynamic_cast<parm_select*>(list.line_direction())->StoredIndex(), 1);
    }
}

TEST(OldScanList, LineDirectionReadsTheArrowFormsOfOlderFiles) {
    old_scan_plist list(nullptr, 13);
    list.InitParms();
    auto* direction = dynamic_cast<line_direction_scan*>(list.line_direction());
    ASSERT_NE(direction, nullptr);
    const struct {
        const char* text;
        std::int32_t index;
        std::size_t used;
    } cases[] = {{"Trace -\x10 rest", 0, 8},
                 {"Retrace \x11- rest", 1, 10},
                 {"Retrace", 1, 7},
                 {"Trace", 0, 5}};
    for (const auto& c : cases) {
        direction->SetIndexRaw(1 - c.index);
        const char* cursor = c.text;
        direction->ReadValue(cursor);
        EXPECT_EQ(direction->StoredIndex(), c.index) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(cursor - c.text), c.used) << c.text;
        EXPECT_TRUE(direction->IsSet()) << c.text;
    }
}

TEST(OldScanList, LineDirectionAndAfmModeAreInUseAsTheScanAndTipAllow) {
    old_scan_plist list(nullptr, 13);
    list.InitParms();
    auto* bidirectional = dynamic_cast<parm_select*>(list.bidirectional_scan());
    for (std::int32_t both : {0, 1}) {
        bidirectional->SetIndexRaw(both);
        EXPECT_EQ(list.line_direction()->HasValue(), both == 0) << both;
    }
    for (EngageState state :
         {EngageState::withdrawn, EngageState::engaging, EngageState::engaged}) {
        SetEngageState(state);
        EXPECT_EQ(list.afm_mode()->HasValue(), state == EngageState::withdrawn)
            << static_cast<int>(state);
    }
    SetEngageState(EngageState::withdrawn);
}

TEST(OldScanList, TheSecondOfEachPairFollowsTheFirstWhenLinked) {
    old_scan_plist list(nullptr, 16);
    list.InitParms();
    const std::int32_t pairs[][2] = {{0x206f, 0x2070}, {0x2063, 0x2064}, {0x2065, 0x2066},
                                     {0x2067, 0x2068}, {0x2069, 0x206a}, {0x206b, 0x206c},
                                     {0x2073, 0x2074}, {0x2075, 0x2076}, {0x2078, 0x2079}};
    for (const auto& pair : pairs)
        EXPECT_EQ(list.search(pair[1], true)->LinkTarget(), list.search(pair[0], true))
            << std::hex << pair[1];
    ReadInto(list, Block("NC Afm list",
                         "\\Int. gain: 96\r\n\\Int. gain 2: 20 linked\r\n"
                         "\\Prop. gain: 64\r\n\\Prop. gain 2: 32\r\n"));
    auto value = [&](std::int32_t tag) {
        return dynamic_cast<parm_float*>(list.search(tag, true))->get_value(1);
    };
    EXPECT_FLOAT_EQ(value(0x2064), 96);
    EXPECT_FLOAT_EQ(value(0x2066), 32);
}

TEST(OldScanList, SelectorsFollowParameterSelect) {
    old_scan_plist list(nullptr, 16);
    list.InitParms();
    const struct {
        const char* name;
        parm* (dadi_scan_plist::*select)();
        std::int32_t main;
    } cases[] = {
        {"setpoint", &dadi_scan_plist::selected_setpoint, 0x206f},
        {"offset", &dadi_scan_plist::selected_offset, 0x2073},
        {"int gain", &dadi_scan_plist::selected_int_gain, 0x2063},
        {"prop gain", &dadi_scan_plist::selected_prop_gain, 0x2065},
        {"smart gain", &dadi_scan_plist::selected_smart_gain, 0x2067},
        {"drive frequency", &dadi_scan_plist::selected_drive_frequency, 0x2075},
        {"drive amplitude", &dadi_scan_plist::selected_drive_amplitude, 0x2078},
        {"analog 1", &dadi_scan_plist::selected_analog_1, 0x2069},
        {"analog 2", &dadi_scan_plist::selected_analog_2, 0x206b},
    };
    auto* select = dynamic_cast<parm_select*>(list.search(0x2000, true));
    for (std::int32_t index : {0, 1}) {
        select->set_value(index);
        for (const auto& c : cases) {
            const std::int32_t tag = c.main == 0x2078 ? 0x2078 + index : c.main + index;
            EXPECT_EQ((list.*c.select)(), list.search(tag, true)) << c.name << " " << index;
        }
    }
    dadi_scan_plist current;
    current.InitParms();
    try {
        current.selected_setpoint();
        ADD_FAILURE() << "a current list holds no setpoint pair";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "parmlist::search: Didn't find @0000206F, in Dadi scan list");
    }
}

TEST(OldScanList, ConversionsOfTheOldValues) {
    old_scan_plist list(nullptr, 16);
    list.InitParms();
    // Z counts plus one: 32767 in kind 1 stores 32768.
    auto* z = dynamic_cast<z_atten_scan*>(list.z_atten());
    z->set_value(32767, 1, 1);
    EXPECT_FLOAT_EQ(z->StoredValue(), 32768);
    EXPECT_FLOAT_EQ(z->get_value(1), 32767);
    // Phase kept within a half turn.
    auto* phase = dynamic_cast<phase_offset_scan*>(list.phase_offset());
    phase->set_value(-200, 30, 1);
    EXPECT_FLOAT_EQ(phase->StoredValue(), 160);
    // A negative drive amplitude stores as its positive.
    auto* drive = dynamic_cast<drive_amplitude_scan*>(list.drive_amplitude());
    drive->set_value(1, 22, 1);
    const float plus = drive->StoredValue();
    drive->set_value(-1, 22, 1);
    EXPECT_FLOAT_EQ(drive->StoredValue(), plus);
    EXPECT_NEAR(drive->get_value(22), 1, 1e-4);
    // Drive frequency in kind 2: kHz below 1 MHz, MHz from there.
    auto* freq = dynamic_cast<drive_frequency_scan*>(list.drive_frequency());
    EXPECT_FLOAT_EQ(freq->get_value(2), 100);
    EXPECT_EQ(freq->UnitsIndexA(), 50);
    freq->set_value(1.5e6f, 1, 1);
    EXPECT_FLOAT_EQ(freq->get_value(2), 1.5f);
    EXPECT_EQ(freq->UnitsIndexA(), 49);
    // A lift height written with "nm" reads back as nm; without it, it was Z counts, which stay
    // as read while no scanner list gives the Z sensitivity to convert them with.
    ReadInto(list, Block("NC Afm list", "\\Retrace height: 50 nm\r\n"));
    EXPECT_FLOAT_EQ(dynamic_cast<parm_float*>(list.search(0x10002003, true))->get_value(6), 50);
    ReadInto(list, Block("NC Afm list", "\\Z atten.: 65536\r\n\\Retrace height: 100\r\n"));
    auto* lift = dynamic_cast<retrace_height_scan*>(list.search(0x10002003, true));
    EXPECT_FLOAT_EQ(lift->get_value(6), 100);
    EXPECT_TRUE(lift->HasOldUnits());
    EXPECT_NE(list.TextForm().find("\\Retrace height: 100\r\n"), std::string::npos);
}

TEST(OldScanList, GoldenTextsReadBackToTheSameBytes) {
    const struct {
        std::int32_t kind;
        const char* file;
    } cases[] = {{12, "old_stm_scanlist.txt"}, {16, "old_afm_scanlist.txt"}};
    for (const auto& c : cases) {
        old_scan_plist list(nullptr, c.kind);
        list.InitParms();
        if (std::getenv("SCANLIST_WRITE_GOLDEN") != nullptr)
            std::ofstream(GoldenPath(c.file), std::ios::binary) << list.TextForm();
        const std::string golden = ReadFileText(GoldenPath(c.file));
        ASSERT_FALSE(golden.empty()) << c.file;
        EXPECT_EQ(list.TextForm(), golden) << c.file;
        old_scan_plist again(nullptr, c.kind);
        again.InitParms();
        ReadInto(again, golden);
        EXPECT_EQ(again.TextForm(), golden) << c.file;
    }
}

TEST(OldScanTransfer, ReadsWhatTheConversionWrites) {
    const struct {
        const char* name;
        std::int32_t kind;
        const char* lines;
        int interleave;
        int microscope;
        int feedback;
    } cases[] = {
        {"defaults", 16, "", softInterleaveOffMode, softAFMMode, softDeflection},
        {"enabled, normal", 16, "\\Interleave mode: Enabled\r\n", softInterleaveMode, softAFMMode,
         softDeflection},
        {"enabled, lift", 16, "\\Interleave mode: Enabled\r\n\\Retrace mode: Lift\r\n",
         softHoverMode, softAFMMode, softDeflection},
        {"disabled, lift", 16, "\\Retrace mode: Lift\r\n", softInterleaveOffMode, softAFMMode,
         softDeflection},
        {"tapping", 13, "\\AFM mode: Tapping\r\n", softInterleaveOffMode, softTMMode,
         softAmplitude},
        {"force modulation", 13, "\\AFM mode: Forcemod\r\n", softInterleaveOffMode, softTMMode,
         softDeflection},
    };
    for (const auto& c : cases) {
        old_scan_plist list(nullptr, c.kind);
        list.InitParms();
        ReadInto(list, Block(list.KindName(), c.lines));
        const OldScanValues v = ReadOldScanValues(list);
        EXPECT_EQ(v.interleaveMode, c.interleave) << c.name;
        EXPECT_EQ(v.microscopeMode, c.microscope) << c.name;
        EXPECT_EQ(v.feedbackSignal, c.feedback) << c.name;
    }
    // The STM family carries no drive, phase or setpoint: the feedback setpoints are 0 V.
    old_scan_plist stm(nullptr, 12);
    stm.InitParms();
    const OldScanValues v = ReadOldScanValues(stm);
    EXPECT_FALSE(v.driveFrequencyKHz.has_value());
    EXPECT_FALSE(v.phaseDegrees.has_value());
    EXPECT_TRUE(v.bias.has_value());
    EXPECT_EQ(v.feedbackType, "Lin");
    EXPECT_EQ(v.setpointVolts, 0);
    EXPECT_EQ(v.setpoint2Volts, 0);
    // The Z limit: "Z atten." in V/LSB times 65536.
    old_scan_plist afm(nullptr, 13);
    afm.InitParms();
    auto* z = dynamic_cast<parm_float*>(afm.z_atten());
    const float zPerCount = z->get_value(39) / z->StoredValue();
    for (double perLsb : {0.00005, 0.0001}) {
        z->SetValueRaw(static_cast<float>(perLsb / zPerCount));
        EXPECT_NEAR(ReadOldScanValues(afm).zLimitVolts, perLsb * 65536, 1e-4) << perLsb;
    }
}

class OldScanTransferLive : public scantest::LiveInstrument {
protected:
    void SetUp() override {
        LiveInstrument::SetUp();
        ASSERT_EQ(Load(2, 2, sensorNone), "");
        live_.InitParmsRealtime();
    }
    static std::int32_t Chosen(int soft) {
        auto* select = dynamic_cast<parm_select*>(DadiGetElt(soft)->Parm());
        return select != nullptr ? select->get_value() : -1;
    }

    dadi_scan_plist live_;
};

TEST_F(OldScanTransferLive, ModesLiftHeightsAndZLimitReachTheConfiguration) {
    old_scan_plist old(nullptr, 13);
    old.InitParms();
    // 0.0001 V/LSB: the stored counts for the controller's Z volts per count. (The virtual
    // instrument's Z limit takes no less than 4.4 V.)
    const float zPerCount = dynamic_cast<z_atten_scan*>(old.z_atten())->get_value(39) / 65536.0f;
    char zLine[64];
    std::snprintf(zLine, sizeof zLine, "\\Z atten.: %.4f\r\n", 0.0001 / zPerCount);
    ReadInto(old, Block("Afm list", (std::string("\\Interleave mode: Enabled\r\n"
                                                 "\\Retrace mode: Lift\r\n\\AFM mode: Contact\r\n"
                                                 "\\Retrace height 1: 20 nm\r\n") +
                                     zLine)
                                        .c_str()));
    const double liftVolts = live_.lift_start_height()->Get(Units("V")).Value();
    old.TransferOldScanPlist(&live_);
    EXPECT_EQ(Chosen(softInterleaveList), softHoverMode);
    EXPECT_EQ(Chosen(softMicroscopeList), softAFMMode);
    // The virtual instrument's Z element has no length scale: a height in nm is left out.
    EXPECT_EQ(live_.lift_start_height()->Get(Units("V")).Value(), liftVolts);
    parm* zLimit = dynamic_cast<DadiIO*>(DadiGetElt(softZlimit))->BoundParm();
    ASSERT_NE(zLimit, nullptr);
    EXPECT_NEAR(zLimit->Get(Units("V")).Value(), 6.5536, 1e-3);
}

TEST_F(OldScanTransferLive, TappingSelectsTheTappingMode) {
    old_scan_plist old(nullptr, 13);
    old.InitParms();
    ReadInto(old, Block("Afm list", "\\AFM mode: Tapping\r\n"));
    old.TransferOldScanPlist(&live_);
    EXPECT_EQ(Chosen(softMicroscopeList), softTMMode);
    EXPECT_EQ(Chosen(softInterleaveList), softInterleaveOffMode);
}

TEST_F(OldScanTransferLive, OffLineItEndsWithItsFatalText) {
    old_scan_plist old(nullptr, 13);
    old.InitParms();
    const std::int32_t before = Chosen(softMicroscopeList);
    DataContext offline(DataContext::OL);
    try {
        old.TransferOldScanPlist(&live_);
        ADD_FAILURE() << "converted off-line";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(),
                     "old_scan_plist::TransferOldScanPlist(): can't convert lists in offline");
    }
    EXPECT_EQ(Chosen(softMicroscopeList), before);
}

}  // namespace
