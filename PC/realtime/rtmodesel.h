// Real-time mode selection: a new microscope mode (contact, tapping, STM, MSM, the current and
// potential modes the signal configuration offers) takes effect through mode_select_update. It
// re-evaluates the configuration's modes, refreshes the mode-dependent values (the high-voltage
// bias of the signal-access extender among them), re-selects the screens' panels, shows the
// meter screen where the new mode is withdrawn on a microscope with meters, and re-applies the
// current-module and MSM settings the new mode needs. RealtimeModeRefresh is the lighter refresh
// that panels call after smaller changes.
//
// The panels, the potentiostat's lists and ramp manager and the electrochemistry screen live in
// layers above this one: they are reached through ModeSelectServices, and each unset service
// does the least and says so once in the debug log.
//
// Core thread only.
#pragma once
#include <functional>

struct ModeSelectServices {
    // Re-selects one panel of the screen selector; unset: there is no screen selector.
    std::function<void(int slot)> reselectPanel;
    // Rebuilds the input-signal panel.
    std::function<void()> rebuildInputPanel;
    // The potential-ramp manager: whether it exists and runs, and its stop (which also clears
    // the electrochemistry screen's data).
    std::function<bool()> potentiostatRunning;
    std::function<void()> stopPotentiostat;
    // Deletes the potentiostat list, its program and segment lists and the ramp manager, and
    // makes them again in their AFM or STM form (the new list becomes the current one).
    std::function<void(bool afm)> recreatePotentiostat;
    // A serial port is assigned to the "Vudizaviv IV" equipment.
    std::function<bool()> vudizavivPort;
    // The message text that the configuration carries for a mode element (null: none).
    std::function<const char*(int mode)> modeMessage;
    // The current-module set-up of the current modes (unset: ApplyKOVASetup).
    std::function<void()> applyKOVASetup;
    // The devices' change hook.
    std::function<void()> devicesChanged;
};
void SetModeSelectServices(ModeSelectServices services);

// The mode change. Returns without effect when the operator refuses to stop a running
// potentiostat.
void mode_select_update();
// The refresh after a mode-related change: the high-voltage bias of both image groups, then the
// devices' hook.
void RealtimeModeRefresh();

// The potentiostat after a change of the AFM/STM kind: its lists made again in the new form and,
// with the tip withdrawn and no ramp running, the working potential and the E and Ebias outputs
// set for the new kind.
void SwitchPotentiostatMode();

// Keeps Bias, Analog2 and the group's high voltage consistent on systems with the signal-access
// extender. `lastAnalog2` and `lastHighVoltage` (volts) are the group's values of the previous
// call; they are updated.
void SyncHighVoltageBias(int group, double& lastAnalog2, double& lastHighVoltage);
// The high-voltage amplifier's ratio.
constexpr double kHighVoltageRatio = 18.3333333;

// Loads the drive feedback (the amplitude regulated by the drive) into the controller: zeros
// while DriveFeedback is not selected.
void ApplyDriveFeedback();

// Panel call-backs and hooks.
void ModeRefreshAndPanels();
void ModeRefreshLight();
// "Drive feedback" changed: on, the mode is reloaded before the drive feedback is loaded; off,
// the (zero) drive feedback goes first.
void DriveFeedbackChanged();
void TorsionKOVAChanged();
void ECDisplayChanged();
void ECScreenRestart();
// The extender's links: CYGain follows CXGain, and the user outputs linked to the feedback's
// offset or limit take its value, in both image groups.
void VelocityLinksChanged();
void MSMBiasModeChanged();
// The current module's devices changed (KOVADevicesChanged), then panels 1 and 2 re-selected.
void KOVAPanelsChanged();

// Forgets the remembered bias values of both groups (a new session).
void ResetModeSelectMemory();
