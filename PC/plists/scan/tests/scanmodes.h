// Test support for the scan parameters whose activity follows the signal configuration: a
// configuration whose modes a test switches through bound list selections.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiparm.h"
#include "PC/hardware/tests/dadifixture.h"
#include "PC/params/equipplist.h"

namespace scanmodes {

// A configuration whose modes the tests switch through bound list selections: the interleave
// (plain or lift), the technique (contact, tapping, piezo response) and where the piezo
// response's bias goes; the bias output holds under piezo response, the second analog output
// under contact; the Z limit spans 10 V in 16 bits.
inline const char* const kModes =
    "CorvaneConfiguration = scanmodes.iao\r\n{\r\n}\r\n"
    "Mode = modePlain\r\n{\r\n}\r\n"
    "Mode = modeLift\r\n{\r\nSoft = HoverMode\r\n}\r\n"
    "List = lstInterleave\r\n{\r\nSoft = InterleaveList\r\nClass = User\r\nMember = modePlain modeLift\r\n}\r\n"
    "Mode = modeContact\r\n{\r\nSoft = AFMMode\r\n}\r\n"
    "Mode = modeTap\r\n{\r\nSoft = TMMode\r\nFlag = PeckMode\r\n}\r\n"
    "Mode = modePiezo\r\n{\r\nSoft = PiezoRespMode\r\n}\r\n"
    "List = lstTechnique\r\n{\r\nSoft = MicroscopeList\r\nClass = User\r\n"
    "Member = modeContact modeTap modePiezo\r\n}\r\n"
    "Mode = modeChuck\r\n{\r\nSoft = PiezoACBiasToChuck\r\n}\r\n"
    "Mode = modeTip\r\n{\r\nSoft = PiezoACBiasToTip\r\n}\r\n"
    "List = lstBiasTo\r\n{\r\nSoft = PiezoACBiasCtrlList\r\nClass = User\r\nMember = modeChuck modeTip\r\n}\r\n"
    "Output = outBias\r\n{\r\nSoft = Bias\r\nClass = User\r\nMode = modePiezo\r\n}\r\n"
    "Output = outAnalog2\r\n{\r\nSoft = Analog2\r\nClass = User\r\nMode = modeContact\r\n}\r\n"
    "Output = outZlimit\r\n{\r\nSoft = Zlimit\r\nClass = User\r\nDSPreg = O 0x30 16u\r\n"
    "Range = 10 V\r\n}\r\n";

class ModeActivity : public ::testing::Test {
protected:
    void SetUp() override {
        sim_ = daditest::OpenSimController();
        ASSERT_NE(sim_, nullptr);
        ASSERT_EQ(
            daditest::Load({{"scanmodesbase.iao", daditest::kBase}, {"scanmodes.iao", kModes}}),
            "");
        for (int soft : {softInterleaveList, softMicroscopeList, softPiezoACBiasCtrlList}) {
            DadiElt* list = DadiGetElt(soft);
            ASSERT_NE(list, nullptr) << soft;
            selects_.push_back(std::make_unique<DadiParmSelect>(list));
            list->BindParm(selects_.back().get());
        }
        equip_.InitParms();
    }
    void TearDown() override {
        Pequip = nullptr;
        dadi_mgr.Reset();
        SetActiveDadiFiles(nullptr);
        if (DspLoIsOpen()) DspLoClose();
        DspLoSetDriver(nullptr);
    }
    void Select(int interleave, int technique, int biasTo) {
        selects_[0]->set_value(interleave);
        selects_[1]->set_value(technique);
        selects_[2]->set_value(biasTo);
        DadiUpdateModes();
    }

    std::shared_ptr<sim::SimController> sim_;
    std::vector<std::unique_ptr<DadiParmSelect>> selects_;
    equip_plist equip_;
};

}  // namespace scanmodes
