// The live scan list on the virtual instrument's built-in signal configurations: the bound
// parameters it adds, the sensor-dependent group, and what it does with a configuration that
// lacks an element it binds to.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadiparm.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/equipplist.h"
#include "PC/params/profiles.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scan/tests/liveinstrument.h"
#include "PC/toolkit/messages.h"
#include "System/binfile.h"
#include "sim/controller/siminstrument.h"

namespace {

constexpr std::int32_t kGroupTags[] = {0x10002005, 0x10002008, 0x10002009, 0x1000200a};

class LiveScanList : public scantest::LiveInstrument {
protected:
    void SetUp() override {
        LiveInstrument::SetUp();
        says_.clear();
        SetMessageBoxAnswerHook([this](const MessageBoxRequest&) {
            says_.push_back(CurrentSayText());
            return true;
        });
    }
    void TearDown() override {
        SetMessageBoxAnswerHook({});
        LiveInstrument::TearDown();
    }
    std::vector<std::int32_t> GroupTagsHeld(dadi_scan_plist& list) {
        std::vector<std::int32_t> held;
        for (std::int32_t tag : kGroupTags)
            if (list.search(tag, false) != nullptr) held.push_back(tag);
        return held;
    }
    std::vector<std::string> says_;
};

TEST_F(LiveScanList, AfmAndStmConfigurationsBindTheirElements) {
    for (int microscope : {2, 1}) {
        ASSERT_EQ(Load(2, microscope, sensorNone), "") << microscope;
        dadi_scan_plist list;
        list.InitParmsRealtime();
        EXPECT_GT(list.ItemCount(), dadi_scan_plist::kFixedCount) << microscope;
        // The named parameters on their elements.
        // "Z center" on the Zoffset element, which the built-in scanner files put on the
        // controller's Z offset register.
        ASSERT_NE(Io(softZoffset), nullptr);
        EXPECT_EQ(Io(softZoffset)->Register(), 533);
        auto* center = dynamic_cast<DadiParmValue*>(list.search(0x10002001, false));
        ASSERT_NE(center, nullptr) << microscope;
        EXPECT_EQ(center->Element(), Io(softZoffset));
        EXPECT_STREQ(center->Label(), "Z center");
        for (parm* p : {list.lift_start_height(), list.lift_scan_height(), list.drive_height()}) {
            auto* v = dynamic_cast<DadiParmValue*>(p);
            ASSERT_NE(v, nullptr) << microscope;
            EXPECT_EQ(v->Element(), Io(softZscan)) << p->Label();
        }
        EXPECT_STREQ(list.drive_height()->Label(), "Drive height");
        EXPECT_NE(dynamic_cast<sample_period_dadi_scan*>(list.sample_period()), nullptr);
        // List selections sit under the soft-channel tags of their keys.
        int selections = 0;
        for (pi_list::Iter it(list); it.Parm() != nullptr; it.Next()) {
            auto* select = dynamic_cast<DadiParmSelect*>(it.Parm());
            if (select == nullptr || dynamic_cast<DadiParmModeSelect*>(select) != nullptr) continue;
            ++selections;
            EXPECT_EQ(it.Tag(),
                      dadi_scan_plist::kSoftChannelTagBase + select->OfferedElement()->Key());
        }
        EXPECT_GT(selections, 0) << microscope;
        // Interleave pairs: the second follows the first, both switched by the operating mode.
        int modeSelects = 0;
        int linked = 0;
        parm* last = nullptr;
        for (pi_list::Iter it(list); it.Parm() != nullptr; it.Next()) {
            auto* mode = dynamic_cast<DadiParmModeSelect*>(it.Parm());
            if (mode == nullptr) continue;
            ++modeSelects;
            if (last != nullptr && mode->LinkTarget() == last) ++linked;
            last = mode;
        }
        EXPECT_EQ(modeSelects, 2 * linked) << microscope;
        // Plain equipment: none of the sensor group.
        EXPECT_TRUE(GroupTagsHeld(list).empty()) << microscope;
    }
}

TEST_F(LiveScanList, SensitivitiesOfOneDisplayNameShareOneParameter) {
    ASSERT_EQ(Load(2, 2, sensorNone), "");
    dadi_scan_plist list;
    list.InitParmsRealtime();
    int sensParms = 0;
    for (pi_list::Iter it(list); it.Parm() != nullptr; it.Next())
        if (dynamic_cast<DadiParmSens*>(it.Parm()) != nullptr) ++sensParms;
    EXPECT_GT(sensParms, 0);
    // Every bound sensitivity parameter is one of the list's, one per display name.
    std::vector<std::string> names;
    for (pi_list::Iter it(list); it.Parm() != nullptr; it.Next())
        if (dynamic_cast<DadiParmSens*>(it.Parm()) != nullptr) names.push_back(it.Parm()->Label());
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
}

TEST_F(LiveScanList, SensorFixturesAddExactlyTheirGroupTags) {
    // The built-in files carry no current-sensing module: the fixture adds its elements.
    static const std::string kCurrentModule =
        "CorvaneConfiguration = curmod.iao\r\n{\r\n}\r\n"
        "Output = kovaInOff\r\n{\r\nSoft = KOVAInOff\r\nConnect = cnOutput2\r\n}\r\n"
        "Output = kovaGain\r\n{\r\nSoft = KOVAGain\r\nConnect = cnOutput2\r\n}\r\n"
        "Output = kovaCap\r\n{\r\nSoft = KOVACap\r\nConnect = cnOutput2\r\n}\r\n"
        "Output = carpInOff\r\n{\r\nSoft = CARPInOff\r\nConnect = cnOutput2\r\n}\r\n"
        "Output = zCenter\r\n{\r\nSoft = Zoffset\r\nConnect = cnOutput2\r\n}\r\n";
    RegisterBuiltinFile("curmod.iao", kCurrentModule.data(), kCurrentModule.size());
    const struct {
        const char* name;
        int sensor;
        int extender;
        const char* extra;
        std::vector<std::int32_t> tags;
        int currentSoft;
    } cases[] = {
        // The MSM add-on comes with the multimode head on the basic extender.
        {"MSM", sensorMSM, 1, "curmod.iao", {0x1000200a}, 0},
        {"KOVA", sensorKOVA, 0, "curmod.iao", {0x10002005, 0x10002008, 0x10002009}, softKOVAInOff},
        {"external KOVA",
         sensorExtKOVA,
         0,
         "curmod.iao",
         {0x10002005, 0x10002008, 0x10002009},
         softKOVAInOff},
        {"C-AFM", sensorCAFM, 0, "curmod.iao", {0x10002005, 0x10002008, 0x10002009}, softCARPInOff},
        {"plain", sensorNone, 0, "curmod.iao", {}, 0},
    };
    for (const auto& c : cases) {
        const int microscope = c.sensor == sensorMSM ? 3 : 2;
        ASSERT_EQ(Load(2, microscope, c.sensor, c.extender, c.extra), "") << c.name;
        says_.clear();
        dadi_scan_plist list;
        list.InitParmsRealtime();
        EXPECT_EQ(GroupTagsHeld(list), c.tags) << c.name;
        for (const std::string& s : says_) ADD_FAILURE() << c.name << ": " << s;
        if (c.currentSoft != 0) {
            auto* current = dynamic_cast<DadiParmValue*>(list.current_setpoint());
            ASSERT_NE(current, nullptr) << c.name;
            EXPECT_EQ(current->Element(), Io(c.currentSoft)) << c.name;
        }
    }
}

TEST_F(LiveScanList, LiveListCreatesNoDynamicParameters) {
    ASSERT_EQ(Load(2, 2, sensorNone), "");
    dadi_scan_plist list;
    list.InitParmsRealtime();
    const int before = list.ItemCount();
    const std::string text =
        "\\*Dadi scan list\r\n"
        "\\@2:Unknown thing: V (0.01 V/LSB) 2 V\r\n"
        "\\@2:Cap correction: V (0.01 V/LSB) 2 V\r\n"
        "\\Lines: 128\r\n";
    const char* cursor = text.c_str();
    EXPECT_EQ(list.ReadText(cursor, text.c_str(), text.c_str() + text.size() + 1), 0);
    EXPECT_EQ(list.ItemCount(), before);
    EXPECT_EQ(list.lines()->StoredValue(), 128);
}

TEST_F(LiveScanList, MissingElementsAreLeftOutAndSaidOnce) {
    // Not loaded at all: the fixed parameters only, and one warning.
    {
        dadi_scan_plist list;
        list.InitParmsRealtime();
        EXPECT_EQ(list.ItemCount(), dadi_scan_plist::kFixedCount);
        ASSERT_EQ(says_.size(), 1u);
    }
    // A KOVA configuration whose files lack the KOVA elements: the others are built.
    ASSERT_EQ(Load(2, 2, sensorNone), "");
    equip_.sensor()->set_value(sensorCAFM);
    says_.clear();
    dadi_scan_plist list;
    list.InitParmsRealtime();
    EXPECT_TRUE(GroupTagsHeld(list).empty());
    EXPECT_NE(list.search(0x10002004, false), nullptr);
    ASSERT_EQ(says_.size(), 1u);
    EXPECT_NE(says_[0].find("CARPInOff"), std::string::npos) << says_[0];
    EXPECT_NE(says_[0].find("KOVACap"), std::string::npos) << says_[0];
}

}  // namespace
