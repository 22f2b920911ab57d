// Test support: loads a signal configuration from texts registered as built-in files.
#pragma once
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "System/binfile.h"
#include "sim/controller/simcontroller.h"

namespace daditest {

// The required groups and the state modes their expressions name: the least a configuration
// needs to load.
inline const char* const kBase =
    "CorvaneConfiguration = base.iao\r\n{\r\n}\r\n"
    "Group = DefaultGroup\r\n{\r\nComment = DefaultGroup must be the very first object\r\nSoft = DefaultGroup\r\nFlag = AutoSelect\r\n}\r\n"
    "Group = SystemDefaultGroup\r\n{\r\nSoft = SystemDefaultGroup\r\nFlag = AutoSelect\r\n}\r\n"
    "Group = ImageMainGroup\r\n{\r\nSoft = ImageMainGroup\r\nFlag = AutoSelect\r\nOwner = SystemDefaultGroup\r\n"
    "Mode = (modeSelMain || (!modeInterleaveOff && modeEngaged)) && !modeForcePlot && !modeSweep\r\n"
    "UpdateParmsMode = !modeForcePlot && !modeSweep\r\n}\r\n"
    "Group = ImageInterGroup\r\n{\r\nSoft = ImageInterGroup\r\nFlag = AutoSelect\r\nOwner = SystemDefaultGroup\r\n"
    "Mode = (modeSelInter || (!modeInterleaveOff && modeEngaged)) && !modeForcePlot && !modeSweep\r\n"
    "UpdateParmsMode = !modeForcePlot && !modeSweep\r\n}\r\n"
    "Group = ForceMainGroup\r\n{\r\nSoft = ForceMainGroup\r\nFlag = AutoSelect\r\nOwner = SystemDefaultGroup\r\nMode = modeSelMain && modeForcePlot\r\n}\r\n"
    "Group = ForceInterGroup\r\n{\r\nSoft = ForceInterGroup\r\nFlag = AutoSelect\r\nOwner = SystemDefaultGroup\r\nMode = modeSelInter && modeForcePlot\r\n}\r\n"
    "Group = SweepMainGroup\r\n{\r\nSoft = SweepMainGroup\r\nFlag = AutoSelect\r\nOwner = SystemDefaultGroup\r\nMode = modeSelMain && modeSweep\r\n}\r\n"
    "Group = SweepInterGroup\r\n{\r\nSoft = SweepInterGroup\r\nFlag = AutoSelect\r\nOwner = SystemDefaultGroup\r\nMode = modeSelInter && modeSweep\r\n}\r\n"
    "Mode = modeEngaged\r\n{\r\nSoft = EngagedMode\r\n}\r\n"
    "Mode = modeForcePlot\r\n{\r\nSoft = ForcePlotMode\r\n}\r\n"
    "Mode = modeSweep\r\n{\r\nSoft = SweepMode\r\n}\r\n"
    "Mode = modeSelMain\r\n{\r\nSoft = SelMainMode\r\n}\r\n"
    "Mode = modeSelInter\r\n{\r\nSoft = SelInterMode\r\n}\r\n"
    "Mode = modeInterleaveOff\r\n{\r\n}\r\n";

// Registers each (name, text) as a built-in file and loads them in order as "&:\name ...".
// Returns the error text ("" on success).
inline std::string Load(std::initializer_list<std::pair<const char*, std::string>> files) {
    static std::deque<std::string> keep;  // the registry keeps pointers to the texts
    std::string list;
    for (const auto& [name, text] : files) {
        keep.push_back(text);
        RegisterBuiltinFile(name, keep.back().data(), keep.back().size());
        if (!list.empty()) list += ' ';
        list += std::string("&:\\") + name;
    }
    SetActiveDadiFiles(list.c_str());
    DadiLoad();
    return dadi_mgr.ErrorText() ? dadi_mgr.ErrorText() : "";
}

// Installs the simulated controller as the driver, opens the link with the dual-port RAM mapped
// and a 25.6 us sample period, and clears the feedback cache: the state the mode update expects.
inline std::shared_ptr<sim::SimController> OpenSimController() {
    auto sim = sim::InstallSimController();
    DspLoSetDriver(sim);
    if (!DspLoOpen()) return nullptr;
    DspLoMapDualPort(nullptr);
    sim->SetRegisterWord(518, 256 << 8);
    DspResetFeedbackCache();
    return sim;
}

}  // namespace daditest
