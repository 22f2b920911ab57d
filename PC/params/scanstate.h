// The scan-list state that the signal configuration and the mode update read: the current scan
// list (Pscan), the real-time scan list of the current capture set, the current scanner list, and
// the few of their parameters those readers ask for, found by tag.
//
// Every scan list holds its fixed parameters, so a scan list without one of these tags is a
// broken list and ends in the list search error. The scanner list does not build its parameters
// yet: its readers answer -1 while it lacks the parameter (the signal configuration then treats
// the state as absent).
#pragma once
#include <cstdint>

class dadi_scan_plist;
class scanner_plist;
class parmlist;

// Tags of the scan-list parameters read here.
constexpr std::int32_t kTagParameterSelect = 0x2000;
constexpr std::int32_t kTagOperatingMode = 0x2001;
constexpr std::int32_t kTagDriveFeedback = 0x2023;
constexpr std::int32_t kTagParmUpdateRetract = 0x2055;
// The scanner list's "Linearization loop".
constexpr std::int32_t kTagLinearizationLoop = 0x6033;
// The scanner list's "OptoXY Scanner", and the scan list's "XY Closed Loop" it goes with.
constexpr std::int32_t kTagOptoXYScanner = 0x605a;
constexpr std::int32_t kTagXYClosedLoop = 0x209f;

// "Operating mode" choices.
constexpr std::int32_t opModeImage = 1;
constexpr std::int32_t opModeScope = 2;
constexpr std::int32_t opModeSweep = 4;
constexpr std::int32_t opModeForce = 5;
constexpr std::int32_t opModeForceVolume = 6;
// "Parameter select" choices.
constexpr std::int32_t parmSelectMain = 0;
constexpr std::int32_t parmSelectInterleave = 1;

// The integer value of the parameter under the tag (a selection's index); -1 without a list or
// without that parameter.
std::int32_t ScanListValue(parmlist* list, std::int32_t tag);

// A scan list's "Operating mode", "Parameter select", "Drive feedback" and "Parm update retract";
// -1 without a list. The real-time scan list is the capture set's (PFimage->Prealtime).
std::int32_t ScanOperatingMode(dadi_scan_plist* list);
std::int32_t ScanParameterSelect(dadi_scan_plist* list);
std::int32_t ScanDriveFeedback(dadi_scan_plist* list);
std::int32_t ScanParmUpdateRetract(dadi_scan_plist* list);

// The scan list the program works with now: the live set's in real time, the open data file's
// off-line; null when none. Not owned.
extern dadi_scan_plist* Pscan;
dadi_scan_plist* CurrentScanList();
void SetCurrentScanList(dadi_scan_plist* list);

// The current scanner list (the scanner file in use); null when none. Not owned.
scanner_plist* CurrentScannerList();
void SetCurrentScannerList(scanner_plist* list);
// A scanner list's "Linearization loop" (-1 when absent).
std::int32_t ScannerLinearizationLoop(scanner_plist* list);
// scanner_plist::IsOptoXY: the list's "OptoXY Scanner" is 1 and its parent scan list's "XY
// Closed Loop" is 1.
bool ScannerIsOptoXY(scanner_plist* list);
