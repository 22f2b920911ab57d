// The old scan lists (kinds 5, 12 to 17): their builder, and the carrying of their values into
// the live signal configuration and the live scan list. The class itself is declared with the
// current list (scanlist.h) so that every holder of a scan list can name it.
//
// The transfer runs in two steps: the old list's values are read into an OldScanValues record
// (what the conversion will write, in physical units), then written to the loaded signal
// configuration and the target list, each write skipped when the configuration lacks its
// element.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "PC/plists/scan/scanlist.h"

struct OldScanValues {
    old_scan_plist::Family family = old_scan_plist::Family::None;
    double liftStartNm = 0;
    double liftScanNm = 0;
    int interleaveMode = 0;  // keyword id of the interleave mode element
    double analog1 = 0;      // V: main, then interleave
    double analog1Inter = 0;
    double analog2 = 0;
    double analog2Inter = 0;
    // STM family only.
    std::optional<double> bias;  // V
    std::optional<double> bias2;
    std::string feedbackType;  // "Lin", "Log" or "Boost"
    // AFM family only.
    std::optional<double> driveFrequencyKHz;
    std::optional<double> interleaveFrequencyKHz;
    std::optional<double> driveAmplitude;  // V
    std::optional<double> interleaveAmplitude;
    std::optional<double> phaseDegrees;
    double zLimitVolts = 0;
    double inputAttenuationVolts = 0;
    double intGain = 0;  // display units
    double intGain2 = 0;
    double propGain = 0;
    double propGain2 = 0;
    double smartGain = 0;
    double smartGain2 = 0;
    double setpointVolts = 0;
    double setpoint2Volts = 0;
    int microscopeMode = 0;  // keyword id of the microscope mode element
    int feedbackSignal = 0;  // keyword id of the feedback input
    bool zModulation = false;
};

// What TransferOldScanPlist writes, read from an old list.
OldScanValues ReadOldScanValues(old_scan_plist& list);
// Writes the values to the loaded signal configuration and the target list.
void WriteOldScanValues(const OldScanValues& values, old_scan_plist::Family family,
                        dadi_scan_plist& target);
