// The drive amplitudes of the present scan: the X and Y piezo voltages of the fast and of the
// slow axis, from the scan list's size, rotation and aspect ratio and the scanner list's
// calibration and orthogonality. The scan set-up loads them into the controller; the scan list's
// offsets limit themselves by what they leave of the drive range.
#pragma once

class parmlist;
class ScannerCalibration;

struct ScanVoltageSpans {
    double xFast = 0;
    double xSlow = 0;
    double yFast = 0;
    double ySlow = 0;
};

// Each amplitude carries the sign of its component of the scan vector. The slow components are
// shortened by the aspect ratio unless the scanner runs closed loop.
ScanVoltageSpans ScanSpans(parmlist& scan, ScannerCalibration& scanner);
