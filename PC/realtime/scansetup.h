// The scan set-up of real time: keeps the controller's scan in step with the scan list, the
// scanner list and the signal configuration. From them it computes the piezo drive of the scan
// (fast and slow amplitudes on each axis), the timing, the geometry registers and the Z range, and
// loads them through the DSP link; the change hooks that panels, automation exports and managers
// call after a parameter change reload what the change affects and restart the live screen's data.
//
// Everything runs on the core thread. The scan tables are loaded only while the tip is engaged;
// while it is withdrawn a change is only stored and the next engage or reload picks it up.
#pragma once
#include <cstdint>
#include <functional>

#include "PC/hardware/dspscan.h"

// What the scan set-up asks of parts built elsewhere. Each unset service takes the least
// behaviour of the minimal configuration (no ramp active, no fast-scan module, no profiler) and
// notes once in the debug log what it skipped.
struct ScanSetupServices {
    std::function<void()> windowEnter, windowLeave;         // the image window bracket
    std::function<bool()> rampActive;                       // a force or tunnelling ramp runs
    std::function<void()> spectroscopyImageUpdate;          // on a screen of kind 8
    std::function<void()> profilerSpeedUpdate;              // profiling with a profiler manager
    std::function<void()> fastScanInterleaveUpdate;         // the fast-scan module manager
    std::function<void()> realtimeModeRefresh;              // the mode selection's refresh
    std::function<void()> inputSignalPanelRebuild;          // the input-signal panel
    std::function<void()> deviceUpdateAll;                  // every device manager's update
    std::function<void()> headMotorUpdate;                  // the SPM head motor manager's update
    std::function<bool(float& hertz)> forceVolumeScanRate;  // "FV scan rate" of the fv list
};
void SetScanSetupServices(ScanSetupServices services);
// Installs the scan-size hook of the scan list (ScanSizeChanged) and the services.
void InstallScanSetup(ScanSetupServices services = {});

// The 19 values of the scan set-up command, as LoadScanSetup computes them.
struct ScanSetupValues {
    std::int32_t samples = 0, lines = 0, ticks = 0, yDisable = 0;
    double round = 0, xFastShare = 0, yFastShare = 0;  // r, xf / R, yf / R
    DspShapingGroup groups[4] = {};                    // XF, XS, YF, YS: share, mag, corner
};

// The four signed drive amplitudes in volts.
double XFastAmplitude();
double YFastAmplitude();
double XSlowAmplitude();
double YSlowAmplitude();
// Geometry register values of the X and Y size multipliers (at most 65535).
float XScanExtent();
float YScanExtent();

// Computes the set-up (and applies the force-volume rate changes); LoadScanSetup also sends it.
ScanSetupValues ComputeScanSetup();
void LoadScanSetup();
void UpdateScanHardware();
void ReloadOpenLoopScan();

// Change hooks. ScanSizeChanged itself is the scan list's hook (scannersens.h), installed here.
void ScanOffsetChanged();
void ScanLinesChanged();
void RestartRealtimeDisplay();
void TipVelocityChanged();
void ZLimitChanged();
void ApplyZLimit();

// Z coupling, interleave and the small change hooks.
void ApplyZCoupling();
void ApplyInterleaveSetup();
void SetChannelLineDirections();
void ProfilerScanChanged();
void ScanHardwareChanged();
void DadiModesChanged();
void ZCouplingChanged();
void ApplyFeedbackChange();
void DisplayParmsChanged();
void DevicesChanged();
void HeadMotorChanged();
void DisplayOnlyChanged();
void InterleaveChanged();
