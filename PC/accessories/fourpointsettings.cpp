#include "PC/accessories/fourpointsettings.h"

#include <array>
#include <cstddef>
#include <vector>

#include "PC/accessories/fourpoint.h"
#include "PC/params/parm.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/profiler.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/toolkit/gui.h"

namespace {

using Commands = std::vector<const char*>;

// Each item's commands; a multiplexer item is several, sent as one text.
const std::vector<Commands>& Table(FourPtSetting setting) {
    static const std::vector<Commands> current = {
        {"IA30"}, {"IA31"}, {"IA32"}, {"IA33"}, {"IA34"}, {"IA35"}, {"IA20"}, {"IA21"}, {"IA22"},
        {"IA23"}, {"IA24"}, {"IA25"}, {"IA26"}, {"IA13"}, {"IA14"}, {"IA15"}, {"IA16"}, {"IA17"}};
    static const std::vector<Commands> shunt = {{"IRS1"}, {"IRS0"}};
    static const std::vector<Commands> gain = {{"GA0"}, {"GA2"}, {"GA4"}, {"GA6"}, {"GA8"}};
    static const std::vector<Commands> mplexer = {{"MUX0"},
                                                  {"MUXA1", "MUXB2", "MUXC3", "MUXD4"},
                                                  {"MUXB1", "MUXA2", "MUXD3", "MUXC4"},
                                                  {"MUXA1", "MUXB2", "MUXD3", "MUXC4"},
                                                  {"MUXB1", "MUXA2", "MUXC3", "MUXD4"},
                                                  {"MUXB1", "MUXC2", "MUXA3", "MUXD4"},
                                                  {"MUXA1", "MUXD2", "MUXB3", "MUXC4"},
                                                  {"MUX0", "MUXA1", "MUXB1", "MUXC4", "MUXD4"},
                                                  {"MUX0", "MUXA2", "MUXB2", "MUXC3", "MUXD3"},
                                                  {"MUX0", "MUXA2", "MUXB2", "MUXC4", "MUXD4"},
                                                  {"MUX0", "MUXA1", "MUXB1", "MUXC3", "MUXD3"}};
    static const std::vector<Commands> mode = {{"VS"}, {"VE"}};
    static const std::vector<Commands> feedback = {{"FGR0"}, {"FGR1"}};
    static const std::vector<Commands> spacing = {{"OG0"}, {"OG1"}, {"OG2"}, {"OG3"}};
    static const std::vector<Commands> lockIn = {{"FQ1"}, {"FQ2"}, {"FQ3"}, {"FQ4"}, {"FQ5"}};
    static const std::vector<Commands> integration = {{"IT1"}, {"IT2"}};
    switch (setting) {
    case FourPtSetting::Current: return current;
    case FourPtSetting::IShunt: return shunt;
    case FourPtSetting::Gain: return gain;
    case FourPtSetting::Mplexer: return mplexer;
    case FourPtSetting::MMode: return mode;
    case FourPtSetting::FdbkGain: return feedback;
    case FourPtSetting::LaserGain: return spacing;
    case FourPtSetting::LockInFreq: return lockIn;
    case FourPtSetting::IntegrationTime: return integration;
    }
    return integration;
}

parm_select* Selection(dadi_scan_plist& list, FourPtSetting setting) {
    switch (setting) {
    case FourPtSetting::Current: return list.fourpt_current();
    case FourPtSetting::IShunt: return list.fourpt_ishunt();
    case FourPtSetting::Gain: return list.fourpt_gain();
    case FourPtSetting::Mplexer: return list.fourpt_mplexer();
    case FourPtSetting::MMode: return list.fourpt_mmode();
    case FourPtSetting::FdbkGain: return list.fourpt_fdbkgain();
    case FourPtSetting::LaserGain: return list.fourpt_lasergain();
    case FourPtSetting::LockInFreq: return list.fourpt_lock_in_freq();
    case FourPtSetting::IntegrationTime: return list.fourpt_integrationtime();
    }
    return nullptr;
}

void SendSelected(FourPointProbeMgr& probe, dadi_scan_plist& list, FourPtSetting setting) {
    const std::string text = FourPtCommand(setting, Selection(list, setting)->get_value());
    if (!text.empty()) probe.Send(text.c_str());
}

void Redisplay() {
    if (guiObject) guiObject->RequestRedisplay();
}

// The lock-in frequency and integration time that suit a test current.
void CurrentFollows(FourPointProbeMgr& probe, dadi_scan_plist& list) {
    const int current = list.fourpt_current()->get_value();
    int lockIn = 0, integration = 0;
    if (current >= 13) {
        lockIn = 4;
        integration = 1;
    } else if (current >= 6) {
        lockIn = 2;
    }
    list.fourpt_lock_in_freq()->set_value(lockIn);
    list.fourpt_integrationtime()->set_value(integration);
    SendSelected(probe, list, FourPtSetting::LockInFreq);
    SendSelected(probe, list, FourPtSetting::IntegrationTime);
    Redisplay();
}

// Surface detection needs the 1 Mohm shunt; normal measurement runs without it.
void ModeFollows(FourPointProbeMgr& probe, dadi_scan_plist& list) {
    const int shunt = list.fourpt_mmode()->get_value() == 0 ? 0 : 1;
    if (list.fourpt_ishunt()->get_value() == shunt) return;
    list.fourpt_ishunt()->set_value(shunt);
    SendSelected(probe, list, FourPtSetting::IShunt);
    Redisplay();
}

}  // namespace

std::string FourPtCommand(FourPtSetting setting, int index) {
    const auto& table = Table(setting);
    if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return {};
    std::string text;
    for (const char* command : table[static_cast<std::size_t>(index)]) {
        text += command;
        text += "\r\n";
    }
    return text;
}

void FourPtSettingChanged(FourPtSetting setting) {
    FourPointProbeMgr* probe = GetFourPointProbeMgr();
    if (probe == nullptr || Pscan == nullptr) return;
    SendSelected(*probe, *Pscan, setting);
    if (setting == FourPtSetting::Current) CurrentFollows(*probe, *Pscan);
    if (setting == FourPtSetting::MMode) ModeFollows(*probe, *Pscan);
}

void SendFourPointProbeSettings() {
    for (FourPtSetting setting : {FourPtSetting::Current, FourPtSetting::IShunt,
                                  FourPtSetting::Gain, FourPtSetting::Mplexer, FourPtSetting::MMode,
                                  FourPtSetting::FdbkGain, FourPtSetting::LaserGain})
        FourPtSettingChanged(setting);
}
