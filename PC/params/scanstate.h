// The scan-list state that the signal configuration and the mode update read: the current scan
// list (Pscan), the real-time scan list of the current capture set, the current scanner list, and
// the few of their parameters those readers ask for, found by tag.
//
// Every scan list holds its fixed parameters, so a scan list without one of these tags is a
// broken list and ends in the list search error.
//
// The scanner list itself is the list library's (scanner_plist, PC/plists). The layers below it
// (parameters, hardware, real time) hold it through ScannerCalibration, whose operations the
// library fills, as the list factory takes the library's makers.
#pragma once
#include <cstdint>

#include "PC/params/parmlist.h"

class dadi_scan_plist;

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
// -1 without a list. The real-time scan list is the capture set's (CaptureScanList()).
std::int32_t ScanOperatingMode(dadi_scan_plist* list);
std::int32_t ScanParameterSelect(dadi_scan_plist* list);
std::int32_t ScanDriveFeedback(dadi_scan_plist* list);
std::int32_t ScanParmUpdateRetract(dadi_scan_plist* list);

// The scan list the program works with now: the live set's in real time, the open data file's
// off-line; null when none. Not owned.
extern dadi_scan_plist* Pscan;
dadi_scan_plist* CurrentScanList();
void SetCurrentScanList(dadi_scan_plist* list);
// The same as a plain list, for the layers that know no scan-list class.
parmlist* CurrentScanParmList();

// What the layers below the list library ask of a scanner list.
class ScannerCalibration : public parmlist {
public:
    enum class Axis { X, Y };

    explicit ScannerCalibration(parmlist* parent = nullptr) : parmlist(parent) {}
    ~ScannerCalibration() override = default;

    // Reads a scanner file of the equipment directory and fills the derived defaults; 0 when
    // read, 1 when missing, unreadable or not a list of this kind (nothing changed then).
    virtual int Load(const char* name) = 0;
    // "Linearization loop" as the controller in use lets it read: not "Open".
    virtual bool IsLinearizationLoopClosed() = 0;
    // "OptoXY Scanner" is "Yes" and the set's scan list runs its XY loop closed.
    virtual bool IsOptoXY() = 0;
    // The orthogonality in force ("OptoXY orthog fitted" on an OptoXY scanner), radians.
    virtual double OrthogonalityInForce() = 0;
    // The drive in V of the fast role for a displacement in nm; of the slow role given the fast
    // drives of the same and of the other axis in V.
    virtual double FastVoltsFor(Axis axis, double nm) = 0;
    virtual double SlowVoltsFor(Axis axis, double nm, double sameFast, double crossFast) = 0;
};

// The current scanner list (the scanner file in use); null when none. Not owned.
ScannerCalibration* CurrentScannerList();
void SetCurrentScannerList(ScannerCalibration* list);
// A scanner list's "Linearization loop" as read: 1 closed, 0 open, -1 without a list.
std::int32_t ScannerLinearizationLoop(ScannerCalibration* list);
// scanner_plist::IsOptoXY; false without a list.
bool ScannerIsOptoXY(ScannerCalibration* list);
