// The sensitivities that accessories switch: the STM current range, the MR preamplifier of the MSM
// head, and the MSM bias source with the sensor resistance it reads back; and the HF current of
// the MSM and HF-MFM heads. A change of the operator's selection sets the switch element of the
// signal configuration and stores the new sensitivity, as a measured value with units, into the
// parameter that converts the signal, so that the displays and captured files scale with it.
//
// The MSM probe voltage and the HF sensor voltage come from the stage controller's 8-bit analog
// inputs 3 and 4 (5 V over 256 steps) through the stage's first axis link, read only while the
// link to the stage's motion controller (DSIOLink) exists.
//
// Core thread only: the call-backs run in the panel's fiber.
#pragma once

// ---- MSM bias and resistance
// The MR bias element's value in its own units (0 without the element).
float MSMGetBias();
// Sets the MR bias to v over the element's sensitivity and refreshes its parameter.
void MSMSetBias(float v);
// The DCE bias element's value; 0 when the configuration has none.
float MSMGetDCEBias();
void MSMSetDCEBias(float v);
// The MSM sensor is in use: the equipment has it, MSMMode or HFMSMMode is selected and "MSM
// enable" is "Enabled".
bool MSMProbeActive();
// The probe voltage of analog input 3 in volts; 0 without the stage controller's link.
float MSMProbeVolts();
// The sensor's resistance in ohms from a probe voltage and the bias current (the MR bias value):
// -1.0 over range (above 4.9 V), 0 for a bias below 0.001.
float MSMResistanceOf(float probeVolts, float bias);
float MSMResistance();
// The MR bias that drives "MSM bias voltage" through "MSM resistance", limited to the MR bias
// limit's current.
void ApplyMSMBiasVoltage();

// ---- HF current
// The HF sensor's voltage: analog input 4 on the basic extender (or the combined head of the
// Vireo on a VARE controller with the signal-access extender), else the HFCurrent element with
// the signal-access extender; otherwise 0 and an error line in the debug log.
float HFGetVolts();
// The HF current in mA, through the "HF current" parameter's conversion; the parameter keeps the
// value it had.
float HFCurrentMilliamps();

// ---- the current module (internal or external through the signal-access extender) and the
// conductive-AFM amplifier
// The module's bias command (its on flag, bias, low and high limits and loop terms), the
// sensitivity switches, and with the module off the bias written to register 538.
void ApplyKOVASetup();
// The current sensitivity of the governing selection into the current signal's parameter.
void CurrentSensChanged();
// Every device manager's update, then the current module's set-up where there is a module.
void KOVADevicesChanged();

// ---- switched sensitivities (the call-backs of the scan list's selections)
// "Current range" in STM mode with the tip withdrawn: 10 nA/V with STMGain -10, or 1 nA/V with
// STMGain 0.
void CurrentRangeChanged();
// "MR preamp gain": the MRGain switch, the MR sensitivity, and the Z range of every live image
// channel of the MR signal kept at the same physical span.
void MRPreampGainChanged();
// "Corvpot gain": the potential amplifier's switch and its sensitivity (1.0 or 0.1 V/V).
void CorvPotGainChanged();
// "SECPM sens": the SECPM potential's sensitivity (1.0 mV/V unless SECPMMode is selected).
void SECPMSensChanged();
// Steps "SECPM sens" through its four items and checks each stored sensitivity ("SECPM Test"
// boxes); it stops at the first that fails and leaves "SECPM sens" at the last index tried.
void SECPMSensitivityTest();

// Supplies the external monitor's MSM and HF readings from the functions above.
void InstallSensorMonitorReadings();
