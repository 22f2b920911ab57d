// The profiler family's parameters: accepting a profiler value redisplays every value field, the
// tilt angle's quantum and step, the display density's lower limit, the four-point-probe item
// texts, and when the high-voltage outputs are in use.
#include <gtest/gtest.h>

#include <string>

#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/profiler.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scan/tests/scanmodes.h"
#include "PC/toolkit/gui.h"

namespace {

using scanmodes::ModeActivity;

class ProfilerAccept : public ::testing::Test {
protected:
    void SetUp() override { list_.InitParms(); }
    void TearDown() override { guiObject = nullptr; }
    // Whether accepting the text (null: the temporary value) asks for a redisplay.
    bool Redisplays(parm* p, const char* text) {
        Gui gui;
        guiObject = &gui;
        p->Accept(text);
        guiObject = nullptr;
        return gui.UpdatePending();
    }
    dadi_scan_plist list_;
};

TEST_F(ProfilerAccept, EveryProfilerValueRedisplaysTheValueFields) {
    for (std::int32_t tag = 0x2027; tag <= 0x2039; ++tag) {
        parm* p = list_.search(tag, true);
        // A typed text for the numbers; the selections commit their temporary index.
        EXPECT_TRUE(Redisplays(p, p->Type() == 3 ? nullptr : "1")) << p->Label();
        p->SetTemporary(true);
        EXPECT_TRUE(Redisplays(p, nullptr)) << p->Label();
    }
    // Other parameters leave the fields alone.
    EXPECT_FALSE(Redisplays(list_.fourpt_sdthreshold(), "5"));
    EXPECT_FALSE(Redisplays(list_.lines_gain(), "5"));
    // Without a gui nothing is asked of it.
    list_.profiler_speed()->Accept("3");
    EXPECT_EQ(list_.profiler_speed()->StoredValue(), 3);
}

TEST_F(ProfilerAccept, TiltKeepsFourDecimalsAndStepsByATenth) {
    auto* tilt = list_.profiler_tilt_angle();
    tilt->Accept("1.23456");
    EXPECT_NEAR(tilt->StoredValue(), 1.2346f, 1e-6f);
    tilt->TempStep(3);
    EXPECT_NEAR(tilt->TempValue(), 1.5346f, 1e-5f);
    tilt->Accept("120");
    EXPECT_EQ(tilt->StoredValue(), 90);
    auto* points = list_.profiler_num_profile_axis_display_points_3d();
    points->set_value(100, 1, 1);
    EXPECT_EQ(points->StoredValue(), 128);
}

TEST_F(ProfilerAccept, FourPointMultiplexerIsWrittenByItsItemText) {
    char text[64] = {};
    char* cursor = text;
    ASSERT_TRUE(list_.fourpt_mplexer()->WriteValue(cursor, text + sizeof text));
    EXPECT_STREQ(text, "(I, V, I, V)");
}

TEST_F(ModeActivity, HighVoltageFollowsItsGroupsOutputWithTheSignalAccessExtender) {
    dadi_scan_plist list;
    list.InitParms();
    parm* outputs[] = {list.search(0x206d, true), list.search(0x206e, true)};
    // Without the signal-access extender both are always in use.
    for (int extender : {-1, 0, 1}) {
        equip_.extender()->set_value(extender < 0 ? 0 : extender);
        Pequip = extender < 0 ? nullptr : &equip_;
        for (int technique : {softAFMMode, softTMMode, softPiezoRespMode}) {
            Select(0, technique, softPiezoACBiasToChuck);
            for (parm* p : outputs) EXPECT_TRUE(p->HasValue()) << extender << " " << technique;
        }
    }
    equip_.extender()->set_value(2);
    Pequip = &equip_;
    ASSERT_TRUE(equip_.IsLattixExtender());
    const struct {
        int technique;
        int biasTo;
        bool active;
        const char* why;
    } cases[] = {
        {softAFMMode, softPiezoACBiasToTip, true, "the second analog output holds"},
        {softTMMode, softPiezoACBiasToTip, false, "the second analog output does not hold"},
        {softPiezoRespMode, softPiezoACBiasToTip, true, "the bias drives the tip and holds"},
        {softPiezoRespMode, softPiezoACBiasToChuck, false, "back to the analog output"},
    };
    for (const auto& c : cases) {
        Select(0, c.technique, c.biasTo);
        for (parm* p : outputs) EXPECT_EQ(p->HasValue(), c.active) << p->Tag() << ": " << c.why;
    }
}

}  // namespace
