// The four-point probe's settings of the scan list: one command per selection, sent to the probe
// whenever a selection changes, and the settings that follow the current and the measurement
// mode.
#pragma once
#include <string>

enum class FourPtSetting {
    Current,
    IShunt,
    Gain,
    Mplexer,
    MMode,
    FdbkGain,
    LaserGain,
    LockInFreq,
    IntegrationTime,
};

// The command text of an item, each command followed by CR LF; "" outside the table.
std::string FourPtCommand(FourPtSetting setting, int index);

// The call-back of a selection of the scan list (Pscan): sends the selected command to the probe,
// then the settings that follow it. Nothing without a probe manager or a scan list.
void FourPtSettingChanged(FourPtSetting setting);

// The seven setters in their order (current, shunt, gain, multiplexer, measurement mode,
// feedback gain, probe spacing), as the manager's refresh sends them.
void SendFourPointProbeSettings();
