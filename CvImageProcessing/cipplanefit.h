// Automatic levelling of a region and the measurement of a calibration grating.
#pragma once
#include <cstddef>
#include <memory>

#include "CvImageProcessing/cip2dobject.h"
#include "CvImageProcessing/cipexport.h"
#include "CvImageProcessing/ciplsq.h"

class CIPGrid;
class CIPShape;
class CIProcessing;

// Levels the region of its shape: fits a curve or surface, subtracts it, recentres and, when
// the residuals do not fit into 16 bits, rescales them, then writes the raster back.
class CIP_EXPORT CIPPlanefitAutoObject : public CIP2DDataObject {
public:
    CIPPlanefitAutoObject(CIProcessing* p, int cols, int rows);
    // A copy would share the fit; nothing copies these objects.
    CIPPlanefitAutoObject(const CIPPlanefitAutoObject&) = delete;
    CIPPlanefitAutoObject& operator=(const CIPPlanefitAutoObject&) = delete;
    ~CIPPlanefitAutoObject() override;

    // fitKind 0: z(x) curve, 1: z(y) curve, 2: surface of total degree order - 1.
    // maskMode 1: whole region, 0: only values >= threshold, other: only values <= threshold.
    // extraShapes: null-terminated list united with the shape.
    bool compute(int order, float thresholdPercent, int maskMode, int useGivenLine,
                 float givenOffset, float givenSlope, int fitKind, CIPShape** extraShapes,
                 float& scale);
    // One point (line position, mean of the line) per spanning line of grid into levelFit.
    bool fitLine(CIPGrid* grid, int minLines);

    std::unique_ptr<CIPCurve> levelFit;  // the last fit; null before the first compute

private:
    // levelFit subtracted from the raster over grid's points; the residuals' sum and extremes.
    bool subtractOver(CIPGrid* grid, float& sum, float& minimum, float& maximum);
};

// Measures a grating of regular features: the period in x and y and the tilt of its
// outermost columns and rows. The main program reads the result fields directly.
class CIP_EXPORT CIPCalibrationObject : public CIP2DDataObject {
public:
    CIPCalibrationObject(CIProcessing* p, int cols, int rows);
    CIPCalibrationObject(const CIPCalibrationObject&) = delete;
    CIPCalibrationObject& operator=(const CIPCalibrationObject&) = delete;
    ~CIPCalibrationObject() override;

    // pitch in pixels, tolerance in percent; success in valid. Hides the base's compute
    // overloads on purpose: compute(20, 5) must not pick the histogram's compute(int, int).
    virtual void compute(float pitch, float tolerancePercent);
    virtual void showUsedSections();
    virtual void showUsedHSections();
    virtual void showUsedVSections();

    bool getLeftCurve(CIPShape* features);
    bool getRightCurve(CIPShape* features);
    bool getBottomCurve(CIPShape* features);
    bool getTopCurve(CIPShape* features);

    float pitch = 0.0f;
    float tolerance = 0.0f;
    CIPCurve leftCurve;    // x as a function of y
    CIPCurve rightCurve;   // x as a function of y
    CIPCurve bottomCurve;  // y as a function of x
    CIPCurve topCurve;     // y as a function of x
    float periodX = 0.0f;
    float periodY = 0.0f;
    float slopeLeft = 0.0f;
    float slopeRight = 0.0f;
    float slopeBottom = 0.0f;
    float slopeTop = 0.0f;
    float angleLeft = 0.0f;
    float angleRight = 0.0f;
    float angleBottom = 0.0f;
    float angleTop = 0.0f;
    float cosLeft = 0.0f;
    float cosRight = 0.0f;
    float cosBottom = 0.0f;
    float cosTop = 0.0f;
    float meanSlopeLeftRight = 0.0f;
    float meanSlopeBottomTop = 0.0f;
    float meanAngleLeftRight = 0.0f;
    float meanAngleBottomTop = 0.0f;

private:
    // Line through the outermost column (vertical) or row of features; see getLeftCurve.
    bool fitOuterLine(CIPShape* features, CIPCurve& curve, bool vertical, bool descending);
    // Filters the features, fits the four lines and derives the periods and tilts.
    void measure(CIPShape* features);
    void drawCurve(CIPCurve& curve, bool vertical);
    static void checkLayout();
};
