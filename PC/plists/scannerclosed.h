// The closed-loop entries of the scanner list. An OptoXY scanner measures its X and Y position:
// its file holds the sensitivities and orthogonality at scan offset (0, 0), a polynomial in the
// offset (um) of how they change (percent, degrees), the values fitted at the current offset, a
// scan-angle correction and the gains of the XY position loop. An OptoZ scanner holds its Z
// sensor's calibration and the closed Z loop's settings, which only such a scanner may change
// (a file still restores them).
#pragma once
#include <cstdint>

#include "PC/plists/scannerxy.h"

namespace scanner_closed {

// "OptoXY scan angle cor": radians, shown in degrees; 0 while the scanner disallows rotation.
class ScanAngleParm : public scanner_xy::ScannerReal {
public:
    explicit ScanAngleParm(pi_list* list) : ScannerReal(list) {}
    float get_value(int units) override;
    void set_value(float value, int units, int clamp) override;

private:
    bool RotationDisallowed();
};

// "OptoXY pgain/igain": the ratio of the XY loop's proportional to its integral gains; a change
// has the fast-scan gain list set its X and then its Y integral gain again, which brings each
// proportional gain to the new ratio.
class GainRatioParm : public scanner_xy::ScannerReal {
public:
    explicit GainRatioParm(pi_list* list) : ScannerReal(list) {}
    void set_value(float value, int units, int clamp) override;
};

// The OptoZ reals: read in units 1, 2, 3 (and 34 when `nmPerVolt`); set only while "OptoZ
// Scanner" is "Yes" ("Not closed Z. It should not be called" otherwise).
class OptoZParm : public scanner_xy::ScannerReal {
public:
    OptoZParm(pi_list* list, bool nmPerVolt) : ScannerReal(list), nmPerVolt_(nmPerVolt) {}
    float get_value(int units) override;
    void set_value(float value, int units, int clamp) override;

private:
    void CheckUnits(int units);
    bool nmPerVolt_;
};

// The offset corrections of an OptoXY scanner at offset (x, y) in um: dx and dy in percent of
// the (0, 0) sensitivities, dt in degrees, in single precision as the polynomials are summed.
struct OffsetCorrection {
    float dx = 0;
    float dy = 0;
    float dt = 0;
};
OffsetCorrection CorrectionAt(scanner_plist& list, float x, float y);

// The sensitivity update at the current scan offset: sets the fitted entries of the current
// scanner list from the current scan list's offsets, writes the debug line and re-applies the
// scan sizes. Runs only with an equipment list that has an OptoXY scanner.
void UpdateSensitivities();

}  // namespace scanner_closed
