#include "CvImageProcessing/cipplanefit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipconvert.h"
#include "CvImageProcessing/cipgrid.h"
#include "CvImageProcessing/cipline.h"
#include "CvImageProcessing/cipmath.h"
#include "CvImageProcessing/cipshape.h"
#include "CvImageProcessing/cipspan.h"

// ---------------------------------------------------------------------------------------------
// CIPPlanefitAutoObject

CIPPlanefitAutoObject::CIPPlanefitAutoObject(CIProcessing* p, int cols, int rows)
    : CIP2DDataObject(p, cols, rows) {}

CIPPlanefitAutoObject::~CIPPlanefitAutoObject() = default;

bool CIPPlanefitAutoObject::fitLine(CIPGrid* grid, int minLines) {
    if (grid == nullptr || !levelFit) return false;
    int added = 0;
    for (CIPSpanningLine* l = grid->first; l != nullptr; l = l->next) {
        float avg = 0.0f;
        if (l->averageData(processing, avg)) {
            levelFit->addPoint(static_cast<float>(l->position), avg);
            ++added;
        }
    }
    if (added < minLines) return false;
    return levelFit->solveLeastSquares();
}

bool CIPPlanefitAutoObject::subtractOver(CIPGrid* grid, float& sum, float& minimum,
                                         float& maximum) {
    if (grid == nullptr || !levelFit || !data) return false;
    // The float context addresses the raster by the grid's extents; a grid wider or taller than
    // the raster would reach past its end, so such a grid is refused.
    CIPFProcessing raster(data, grid);
    if (raster.bufferWidth <= 0 || raster.bufferHeight <= 0 || raster.bufferWidth > cols ||
        static_cast<long long>(raster.bufferWidth) * raster.bufferHeight > capacity)
        return false;
    if (!grid->subtract(&raster, levelFit.get())) return false;
    sum = grid->sum;
    minimum = grid->minimum;
    maximum = grid->maximum;
    return true;
}

bool CIPPlanefitAutoObject::compute(int order, float thresholdPercent, int maskMode,
                                    int useGivenLine, float givenOffset, float givenSlope,
                                    int fitKind, CIPShape** extraShapes, float& scale) {
    scale = 1.0f;
    if (shape == nullptr || processing == nullptr || !shape->grid) return false;
    // The raster holds one value per point of the shape; a larger shape cannot be levelled.
    if (shape->grid->setNumPointsInGrid() > capacity) return false;
    if (!copyFromShapeData()) return false;

    CIPShape* region = shape->or_(extraShapes);
    CIPMath& m = cipMath();
    const int t = m.round(minData + thresholdPercent * dataRange / 100.0f);
    if (maskMode == 0)
        region = shape->maskBelow(processing, t);
    else if (maskMode != 1)
        region = shape->maskAbove(processing, t);
    setMaskedShape(region);
    if (region == nullptr) return true;

    const int k = fitKind == 2 ? order * order : order;
    if (fitKind == 2)
        levelFit = std::make_unique<CIPNoCrossSurface>();
    else if (fitKind != 0)
        levelFit = std::make_unique<CIPVerticalCurve>();
    else
        levelFit = std::make_unique<CIPCurve>();
    levelFit->init(order);
    levelFit->initLeastSquares();

    float sum = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;

    if (useGivenLine != 0 && k == 2) {
        levelFit->coefficients[0] = givenOffset;
        levelFit->coefficients[1] = givenSlope;
        levelFit->solved = true;
        CIPShape* image = processing->imageShape;
        CIPGrid* g = nullptr;
        if (image != nullptr) {
            if (fitKind == 0) {
                g = image->grid.get();
            } else {
                image->makeVGrid();
                g = image->vGrid.get();
            }
        }
        // The residual range is taken from the grid just subtracted (the shape's own row grid holds
        // no results of this pass unless it is that grid).
        if (subtractOver(g, sum, minimum, maximum))
            scale = rescaleData(0.0f, minimum, maximum, true);
        copyToShapeData();
        return true;
    }

    bool fitted = true;
    CIPGrid* target = nullptr;
    switch (fitKind) {
    case 0:
        region->makeVGrid();
        fitted = fitLine(region->vGrid.get(), order);
        target = shape->grid.get();
        break;
    case 1:
        fitted = fitLine(region->grid.get(), order);
        if (fitted) {
            shape->makeVGrid();
            target = shape->vGrid.get();
        }
        break;
    case 2:
        fitted = static_cast<CIPNoCrossSurface*>(levelFit.get())
                     ->solveLeastSquares(processing, region->grid.get());
        target = shape->grid.get();
        break;
    default: break;
    }
    if (fitted && target != nullptr && subtractOver(target, sum, minimum, maximum))
        scale = rescaleData(k == 1 ? 0.0f : sum, minimum, maximum, true);
    copyToShapeData();
    return fitted;
}

// ---------------------------------------------------------------------------------------------
// CIPCalibrationObject

void CIPCalibrationObject::checkLayout() {
    // The main program reads the results by field; keep them in this order, packed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    using C = CIPCalibrationObject;
    static_assert(offsetof(C, tolerance) == offsetof(C, pitch) + 4);
    static_assert(offsetof(C, leftCurve) > offsetof(C, tolerance));
    static_assert(offsetof(C, rightCurve) == offsetof(C, leftCurve) + sizeof(CIPCurve));
    static_assert(offsetof(C, bottomCurve) == offsetof(C, rightCurve) + sizeof(CIPCurve));
    static_assert(offsetof(C, topCurve) == offsetof(C, bottomCurve) + sizeof(CIPCurve));
    static_assert(offsetof(C, periodX) == offsetof(C, topCurve) + sizeof(CIPCurve));
    static_assert(offsetof(C, periodY) == offsetof(C, periodX) + 4);
    static_assert(offsetof(C, slopeLeft) == offsetof(C, periodX) + 8);
    static_assert(offsetof(C, slopeRight) == offsetof(C, periodX) + 12);
    static_assert(offsetof(C, slopeBottom) == offsetof(C, periodX) + 16);
    static_assert(offsetof(C, slopeTop) == offsetof(C, periodX) + 20);
    static_assert(offsetof(C, angleLeft) == offsetof(C, periodX) + 24);
    static_assert(offsetof(C, angleRight) == offsetof(C, periodX) + 28);
    static_assert(offsetof(C, angleBottom) == offsetof(C, periodX) + 32);
    static_assert(offsetof(C, angleTop) == offsetof(C, periodX) + 36);
    static_assert(offsetof(C, cosLeft) == offsetof(C, periodX) + 40);
    static_assert(offsetof(C, cosRight) == offsetof(C, periodX) + 44);
    static_assert(offsetof(C, cosBottom) == offsetof(C, periodX) + 48);
    static_assert(offsetof(C, cosTop) == offsetof(C, periodX) + 52);
    static_assert(offsetof(C, meanSlopeLeftRight) == offsetof(C, periodX) + 56);
    static_assert(offsetof(C, meanSlopeBottomTop) == offsetof(C, periodX) + 60);
    static_assert(offsetof(C, meanAngleLeftRight) == offsetof(C, periodX) + 64);
    static_assert(offsetof(C, meanAngleBottomTop) == offsetof(C, periodX) + 68);
    static_assert(offsetof(C, pitch) >= sizeof(CIP2DDataObject));
#pragma GCC diagnostic pop
}

CIPCalibrationObject::CIPCalibrationObject(CIProcessing* p, int cols, int rows)
    : CIP2DDataObject(p, cols, rows) {}

CIPCalibrationObject::~CIPCalibrationObject() = default;

bool CIPCalibrationObject::fitOuterLine(CIPShape* features, CIPCurve& curve, bool vertical,
                                        bool descending) {
    if (features == nullptr) return false;
    CIPMath& m = cipMath();
    // vertical: x as a function of y (the left/right columns); else y as a function of x.
    std::vector<float> keys;
    for (CIPShape* s = features->firstSubShape; s != nullptr; s = s->nextShape) {
        float cx = 0.0f;
        float cy = 0.0f;
        s->getCenter(cx, cy);
        keys.push_back(vertical ? cx : cy);
    }
    const int n = static_cast<int>(keys.size());
    if (descending)
        m.invertsort(keys.data(), n);
    else
        m.sort(keys.data(), n);

    const float half = pitch / 2.0f;
    curve.init(2);
    curve.initLeastSquares();
    if (curve.coefficients) curve.coefficients[0] = curve.coefficients[1] = 0.0f;

    for (int p = 0; p + 1 < n; ++p) {
        if (std::fabs(keys[p] - keys[p + 1]) < half) {
            const float ref = keys[p];
            for (CIPShape* s = features->firstSubShape; s != nullptr; s = s->nextShape) {
                float cx = 0.0f;
                float cy = 0.0f;
                s->getCenter(cx, cy);
                if (vertical) {
                    if (std::fabs(cx - ref) < half) curve.addPoint(cy, cx);
                } else {
                    if (std::fabs(cy - ref) < half) curve.addPoint(cx, cy);
                }
            }
            return curve.solveLeastSquares();
        }
    }
    return false;
}

bool CIPCalibrationObject::getLeftCurve(CIPShape* features) {
    return fitOuterLine(features, leftCurve, true, false);
}

bool CIPCalibrationObject::getRightCurve(CIPShape* features) {
    return fitOuterLine(features, rightCurve, true, true);
}

bool CIPCalibrationObject::getBottomCurve(CIPShape* features) {
    return fitOuterLine(features, bottomCurve, false, false);
}

bool CIPCalibrationObject::getTopCurve(CIPShape* features) {
    return fitOuterLine(features, topCurve, false, true);
}

void CIPCalibrationObject::compute(float expectedPitch, float tolerancePercent) {
    valid = false;
    if (shape == nullptr || processing == nullptr || !shape->grid) return;

    {
        // Level the region with a plane first.
        CIPPlanefitAutoObject leveller(processing, shape->width, shape->height);
        leveller.setShape(shape);
        CIPShape* none = nullptr;
        float scale = 1.0f;
        leveller.compute(2, 0.0f, 1, 0, 0.0f, 0.0f, 2, &none, scale);
    }

    pitch = expectedPitch;
    tolerance = tolerancePercent / 100.0f;

    CIPGrid* g = shape->grid.get();
    double sum = 0.0;
    float count = 0.0f;
    valid = g->stats(processing);
    if (valid) valid = g->sumData(processing, sum, count);
    if (!valid) return;

    CIPMath& m = cipMath();
    const float mean = static_cast<float>(sum / count);
    const float threshold = mean - 0.1f * (mean - g->minimum);
    const int t = m.round(threshold);

    CIPShape* features = shape->makeSubShapes(processing, t, false);
    valid = features != nullptr;
    if (!valid) return;

    measure(features);

    // The feature set is not needed after the measurement; freeing its derived slot keeps
    // repeated calibrations over the same shape from running out of slots.
    for (auto& d : shape->derivedShapes)
        if (d.get() == features) d.reset();
}

namespace {

// What two opposite edge lines of the grating give along one axis.
struct EdgePair {
    float slopeA = 0.0f, slopeB = 0.0f;
    float angleA = 0.0f, angleB = 0.0f;
    float cosA = 0.0f, cosB = 0.0f;
    float meanSlope = 0.0f, meanAngle = 0.0f;
    float period = 0.0f;
};

// The lines' distance across the middle of span samples, made perpendicular, divided by the
// whole number of pitches in it. False when no whole pitch fits or the period differs from the
// pitch by more than the tolerance; what was measured until then is filled in.
bool measureEdgePair(const CIPCurve& a, const CIPCurve& b, int span, float pitch, float tolerance,
                     EdgePair& e) {
    e.slopeA = a.coefficients[1];
    e.slopeB = b.coefficients[1];
    const float interceptA = a.coefficients[0];
    const float interceptB = b.coefficients[0];
    e.angleA = std::atan(e.slopeA);
    e.angleB = std::atan(e.slopeB);
    e.cosA = std::cos(e.angleA);
    e.cosB = std::cos(e.angleB);
    e.meanSlope = (e.slopeA + e.slopeB) / 2.0f;
    e.meanAngle = (e.angleA + e.angleB) / 2.0f;
    const float d = std::fabs((e.slopeA - e.slopeB) * static_cast<float>(span - 1) / 2.0f +
                              interceptA - interceptB);
    e.period = d * (e.cosA + e.cosB) / 2.0f;
    const int n = cipMath().round(e.period / pitch);
    if (n == 0) return false;
    e.period = e.period / static_cast<float>(n);
    return std::fabs(e.period - pitch) / pitch <= tolerance;
}

}  // namespace

void CIPCalibrationObject::measure(CIPShape* features) {
    valid = features->removeBoundaryShapes(shape);
    if (!valid) return;
    valid = features->removeNonRepresentativeShapes(shape);
    if (!valid) return;
    features->computeCenter(processing);

    valid = getLeftCurve(features) && getRightCurve(features) && getBottomCurve(features) &&
            getTopCurve(features);
    if (!valid) return;

    // X: horizontal distance of the left and right lines at the middle row, made perpendicular.
    EdgePair x;
    valid = measureEdgePair(leftCurve, rightCurve, rows, pitch, tolerance, x);
    slopeLeft = x.slopeA;
    slopeRight = x.slopeB;
    angleLeft = x.angleA;
    angleRight = x.angleB;
    cosLeft = x.cosA;
    cosRight = x.cosB;
    meanSlopeLeftRight = x.meanSlope;
    meanAngleLeftRight = x.meanAngle;
    periodX = x.period;
    if (!valid) return;

    // Y: vertical distance of the bottom and top lines at the middle column.
    EdgePair y;
    valid = measureEdgePair(bottomCurve, topCurve, cols, pitch, tolerance, y);
    slopeBottom = y.slopeA;
    slopeTop = y.slopeB;
    angleBottom = y.angleA;
    angleTop = y.angleB;
    cosBottom = y.cosA;
    cosTop = y.cosB;
    meanSlopeBottomTop = y.meanSlope;
    meanAngleBottomTop = y.meanAngle;
    periodY = y.period;
}

void CIPCalibrationObject::drawCurve(CIPCurve& curve, bool vertical) {
    if (processing == nullptr) return;
    CIPLine line;
    if (vertical) {
        const int last = rows - 1;
        line.set(cipTruncToInt(curve.valueAt(0.0f, 0.0f)), 0,
                 cipTruncToInt(curve.valueAt(static_cast<float>(last), 0.0f)), last);
    } else {
        const int last = cols - 1;
        line.set(0, cipTruncToInt(curve.valueAt(0.0f, 0.0f)), last,
                 cipTruncToInt(curve.valueAt(static_cast<float>(last), 0.0f)));
    }
    if (processing->imageShape != nullptr) line.clipToShape(processing->imageShape);
    line.changeData(processing, 32767);
}

void CIPCalibrationObject::showUsedHSections() {
    drawCurve(leftCurve, true);
    drawCurve(rightCurve, true);
}

void CIPCalibrationObject::showUsedVSections() {
    drawCurve(bottomCurve, false);
    drawCurve(topCurve, false);
}

void CIPCalibrationObject::showUsedSections() { showUsedHSections(); }
