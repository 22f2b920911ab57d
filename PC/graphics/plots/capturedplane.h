// The program-wide captured plane: a frame plane (x slope, y slope, offset in Z counts) that the
// operator captured on the live image, with the scan it was captured on, so that the "Captured
// Plane" fit can keep using it after the scan size, rotation or Z range changed. The caller
// reads the scan values from its lists; this holds only numbers.
#pragma once

struct PlaneScan {
    double scanSizeNm = 0;  // "Scan size" in nm
    double zLimitV = 0;     // the Z limit element's value in V
    double angleRad = 0;    // "Rotate Ang." in rad
};

class CapturedPlane {
public:
    // A new scan list: the stored plane no longer applies.
    void Invalidate() { valid_ = false; }
    void Store(double xSlope, double ySlope, double offset, const PlaneScan& scan);
    // Carries a valid plane over to the present scan; aspect = X extent / Y extent.
    void Follow(const PlaneScan& present, double aspect);

    bool Valid() const { return valid_; }
    double XSlope() const { return x_; }
    double YSlope() const { return y_; }
    double Offset() const { return offset_; }

private:
    bool valid_ = false;
    double x_ = 0, y_ = 0, offset_ = 0;
    PlaneScan scan_;
};

// The one captured plane of the program.
CapturedPlane& TheCapturedPlane();
