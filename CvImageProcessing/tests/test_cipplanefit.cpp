// Automatic levelling and the calibration grating, against synthetic images whose answers are
// known exactly (planes, stepped surfaces, gratings of known pitch).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipgrid.h"
#include "CvImageProcessing/cipplanefit.h"
#include "CvImageProcessing/cipshape.h"

namespace {

// Half away from zero, independent of the library's rounding.
int roundAway(double v) {
    return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

struct Image {
    int cols;
    int rows;
    std::vector<short> pix;
    Image(int c, int r, const std::function<double(int, int)>& f) : cols(c), rows(r), pix(c * r) {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                pix[y * cols + x] = static_cast<short>(roundAway(f(x, y)));
    }
    short at(int x, int y) const { return pix[y * cols + x]; }
};

CIPPlanefitAutoObject* makeLeveller(CIProcessing& ctx, int cols, int rows) {
    return static_cast<CIPPlanefitAutoObject*>(ctx.adopt2DDataObject(
        [&] { return std::make_unique<CIPPlanefitAutoObject>(&ctx, cols, rows); }));
}

CIPCalibrationObject* makeCalibration(CIProcessing& ctx, int cols, int rows) {
    return static_cast<CIPCalibrationObject*>(ctx.adopt2DDataObject(
        [&] { return std::make_unique<CIPCalibrationObject>(&ctx, cols, rows); }));
}

// ---------------------------------------------------------------------------------------------
// Levelling

TEST(CIPPlaneFitLevel, TiltedPlaneBecomesZerosWithScaleOne) {
    Image img(40, 30, [](int x, int y) { return 1200 + 7.0 * x - 11.0 * y; });
    CIPSingleProcessing ctx(img.pix.data(), img.cols, img.rows);
    auto* lev = makeLeveller(ctx, img.cols, img.rows);
    ASSERT_NE(lev, nullptr);
    EXPECT_EQ(lev->getShape(), ctx.imageShape);
    EXPECT_EQ(lev->levelFit, nullptr);
    CIPShape* none = nullptr;
    float scale = 0.0f;
    ASSERT_TRUE(lev->compute(2, 0.0f, 1, 0, 0.0f, 0.0f, 2, &none, scale));
    EXPECT_FLOAT_EQ(scale, 1.0f);
    ASSERT_NE(dynamic_cast<CIPNoCrossSurface*>(lev->levelFit.get()), nullptr);
    for (short v : img.pix) ASSERT_EQ(v, 0) << "plane not removed";
}

TEST(CIPPlaneFitLevel, SubRectangleLevelledAndOutsideUntouched) {
    Image img(30, 20, [](int x, int y) { return -300 + 4.0 * x + 9.0 * y; });
    const Image before = img;
    CIPSingleProcessing ctx(img.pix.data(), img.cols, img.rows);
    CIPShape* rect = ctx.createhRectangle(5, 4, 20, 15);  // 16 x 12
    ASSERT_NE(rect, nullptr);
    auto* lev = makeLeveller(ctx, 16, 12);
    lev->setShape(rect);
    CIPShape* none = nullptr;
    float scale = 0.0f;
    ASSERT_TRUE(lev->compute(2, 0.0f, 1, 0, 0.0f, 0.0f, 2, &none, scale));
    for (int y = 0; y < img.rows; ++y)
        for (int x = 0; x < img.cols; ++x) {
            const bool inside = x >= 5 && x <= 20 && y >= 4 && y <= 15;
            ASSERT_EQ(img.at(x, y), inside ? 0 : before.at(x, y)) << x << "," << y;
        }
}

// z = 3x + 100 for rows 6..9, 3x above; 21 x 10. A 50 % threshold (t = round(0 + 160/2) = 80)
// keeps exactly rows 6..9, so the fits see only those rows.
double steppedSurface(int x, int y) { return 3.0 * x + (y >= 6 ? 100.0 : 0.0); }

TEST(CIPPlaneFitLevel, MaskedLineFitRecentresResiduals) {
    Image img(21, 10, steppedSurface);
    CIPSingleProcessing ctx(img.pix.data(), img.cols, img.rows);
    auto* lev = makeLeveller(ctx, 21, 10);
    CIPShape* none = nullptr;
    float scale = 0.0f;
    // z(x) line through the column means of the masked rows: 100 + 3x. Residuals -100 (rows 0..5)
    // and 0 (rows 6..9), mean -60: recentred to -40 and +60.
    ASSERT_TRUE(lev->compute(2, 50.0f, 0, 0, 0.0f, 0.0f, 0, &none, scale));
    EXPECT_FLOAT_EQ(scale, 1.0f);
    ASSERT_NE(lev->maskedShape, nullptr);
    EXPECT_EQ(lev->maskedShape->grid->getNumPointsInGrid(), 4 * 21);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 21; ++x) ASSERT_EQ(img.at(x, y), y >= 6 ? 60 : -40) << x << "," << y;
}

TEST(CIPPlaneFitLevel, ConstantFitIsNotRecentred) {
    Image img(21, 10, steppedSurface);
    const Image before = img;
    CIPSingleProcessing ctx(img.pix.data(), img.cols, img.rows);
    auto* lev = makeLeveller(ctx, 21, 10);
    CIPShape* none = nullptr;
    float scale = 0.0f;
    // Order 1 (k = 1): the fit is the mean of the masked column means, 100 + 3 * 10 = 130;
    // the residuals keep their offset (a recentred result would have mean 0).
    ASSERT_TRUE(lev->compute(1, 50.0f, 0, 0, 0.0f, 0.0f, 0, &none, scale));
    long total = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 21; ++x) {
            ASSERT_EQ(img.at(x, y), before.at(x, y) - 130) << x << "," << y;
            total += img.at(x, y);
        }
    EXPECT_NE(total, 0);
}

TEST(CIPPlaneFitLevel, VerticalCurveRemovesRowHeights) {
    // Rows of constant height growing linearly with y.
    Image img(12, 9, [](int, int y) { return 50.0 + 13.0 * y; });
    CIPSingleProcessing ctx(img.pix.data(), img.cols, img.rows);
    auto* lev = makeLeveller(ctx, 12, 9);
    CIPShape* none = nullptr;
    float scale = 0.0f;
    ASSERT_TRUE(lev->compute(2, 0.0f, 1, 0, 0.0f, 0.0f, 1, &none, scale));
    ASSERT_NE(dynamic_cast<CIPVerticalCurve*>(lev->levelFit.get()), nullptr);
    for (short v : img.pix) ASSERT_EQ(v, 0);

    // Order 1: each row becomes h(y) minus the mean of the row means (50 + 13 * 4 = 102).
    Image img2(12, 9, [](int, int y) { return 50.0 + 13.0 * y; });
    CIPSingleProcessing ctx2(img2.pix.data(), img2.cols, img2.rows);
    auto* lev2 = makeLeveller(ctx2, 12, 9);
    ASSERT_TRUE(lev2->compute(1, 0.0f, 1, 0, 0.0f, 0.0f, 1, &none, scale));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(img2.at(x, y), 13 * y - 52);
}

TEST(CIPPlaneFitLevel, GivenLineRescalesLargeResiduals) {
    // Residuals 0 - (-50000 + 10000 x) = 50000 .. -50000 for x = 0..10: the deviation 50000
    // reaches 32768, so scale = 32767 / 50000 and the extremes are written as +-32767.
    Image img(11, 3, [](int, int) { return 0.0; });
    CIPSingleProcessing ctx(img.pix.data(), img.cols, img.rows);
    auto* lev = makeLeveller(ctx, 11, 3);
    CIPShape* none = nullptr;
    float scale = 0.0f;
    ASSERT_TRUE(lev->compute(2, 0.0f, 1, 1, -50000.0f, 10000.0f, 0, &none, scale));
    EXPECT_FLOAT_EQ(scale, 32767.0f / 50000.0f);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(img.at(0, y), 32767);
        EXPECT_EQ(img.at(10, y), -32767);
        for (int x = 0; x <= 10; ++x)
            EXPECT_NEAR(img.at(x, y), (50000.0 - 10000.0 * x) * 32767.0 / 50000.0, 1.0);
    }
}

TEST(CIPPlaneFitLevel, GivenVerticalLineRunsOverColumns) {
    // fitKind 1: the given line is z(y) = 10 + 2y, subtracted over the column grid; the given
    // line is not recentred (sum 0), so every pixel becomes -(10 + 2y).
    Image img(5, 7, [](int, int) { return 0.0; });
    CIPSingleProcessing ctx(img.pix.data(), img.cols, img.rows);
    auto* lev = makeLeveller(ctx, 5, 7);
    CIPShape* none = nullptr;
    float scale = 0.0f;
    ASSERT_TRUE(lev->compute(2, 0.0f, 1, 1, 10.0f, 2.0f, 1, &none, scale));
    EXPECT_FLOAT_EQ(scale, 1.0f);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(img.at(x, y), -(10 + 2 * y)) << x << "," << y;
}

TEST(CIPPlaneFitLevel, GivenLineOnlyForStraightCurves) {
    // useGivenLine with order 3 is ignored: the curve is fitted instead (x^2 removed exactly).
    Image img(9, 4, [](int x, int) { return 2.0 * x * x; });
    CIPSingleProcessing ctx(img.pix.data(), img.cols, img.rows);
    auto* lev = makeLeveller(ctx, 9, 4);
    CIPShape* none = nullptr;
    float scale = 0.0f;
    ASSERT_TRUE(lev->compute(3, 0.0f, 1, 1, 5000.0f, 5000.0f, 0, &none, scale));
    for (short v : img.pix) ASSERT_EQ(v, 0);
}

TEST(CIPPlaneFitLevel, EmptyMaskLeavesImageAndReportsTrue) {
    Image img(10, 8, [](int x, int y) { return x + 2.0 * y; });
    const Image before = img;
    CIPSingleProcessing ctx(img.pix.data(), img.cols, img.rows);
    auto* lev = makeLeveller(ctx, 10, 8);
    CIPShape* none = nullptr;
    float scale = 0.0f;
    // Threshold beyond the largest value: "values >= t" keeps nothing.
    EXPECT_TRUE(lev->compute(2, 200.0f, 0, 0, 0.0f, 0.0f, 2, &none, scale));
    EXPECT_EQ(lev->maskedShape, nullptr);
    EXPECT_EQ(lev->levelFit, nullptr);
    EXPECT_FLOAT_EQ(scale, 1.0f);
    EXPECT_EQ(img.pix, before.pix);
}

TEST(CIPPlaneFitLevel, FailedFitWritesNothingNew) {
    // A cubic in y needs three row points; two rows give a failed fit and an unchanged image.
    Image img(6, 2, [](int x, int y) { return 10.0 * x + 40.0 * y; });
    const Image before = img;
    CIPSingleProcessing ctx(img.pix.data(), img.cols, img.rows);
    auto* lev = makeLeveller(ctx, 6, 2);
    CIPShape* none = nullptr;
    float scale = 0.0f;
    EXPECT_FALSE(lev->compute(3, 0.0f, 1, 0, 0.0f, 0.0f, 1, &none, scale));
    EXPECT_EQ(img.pix, before.pix);
    // An unknown fit kind fits nothing and answers true.
    EXPECT_TRUE(lev->compute(2, 0.0f, 1, 0, 0.0f, 0.0f, 7, &none, scale));
    EXPECT_EQ(img.pix, before.pix);
}

TEST(CIPPlaneFitLevel, NoShapeFails) {
    Image img(4, 4, [](int, int) { return 1.0; });
    CIPSingleProcessing ctx(img.pix.data(), 4, 4);
    auto* lev = makeLeveller(ctx, 4, 4);
    lev->setShape(nullptr);
    CIPShape* none = nullptr;
    float scale = 0.0f;
    EXPECT_FALSE(lev->compute(2, 0.0f, 1, 0, 0.0f, 0.0f, 2, &none, scale));
    EXPECT_FLOAT_EQ(scale, 1.0f);
}

TEST(CIPPlaneFitLevel, RasterSmallerThanShapeIsRefused) {
    // An object too small for its shape must neither read nor write past its raster.
    Image img(20, 20, [](int x, int y) { return 5.0 * x + y; });
    CIPSingleProcessing ctx(img.pix.data(), 20, 20);
    auto* lev = makeLeveller(ctx, 5, 5);
    CIPShape* none = nullptr;
    float scale = 0.0f;
    EXPECT_FALSE(lev->compute(2, 0.0f, 1, 0, 0.0f, 0.0f, 2, &none, scale));
}

// ---------------------------------------------------------------------------------------------
// Calibration grating

// Square pits of depth 1000 and side 5 centred at (cx(i, j), cy(i, j)), on a tilted background.
Image grating(int size, int n, int pitch, int first, double shear, int pitSide = 5) {
    Image img(size, size, [](int x, int y) { return 800 + 2.0 * x - 3.0 * y; });
    const int h = pitSide / 2;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int cy = first + pitch * j;
            const int cx = first + pitch * i + roundAway(shear * cy);
            for (int y = cy - h; y <= cy + h; ++y)
                for (int x = cx - h; x <= cx + h; ++x) img.pix[y * size + x] -= 1000;
        }
    return img;
}

TEST(CIPCalibrationGrating, FiveByFiveAtPitch20) {
    Image img = grating(121, 5, 20, 20, 0.0);
    CIPSingleProcessing ctx(img.pix.data(), img.cols, img.rows);
    auto* cal = makeCalibration(ctx, img.cols, img.rows);
    ASSERT_NE(cal, nullptr);
    cal->compute(20.0f, 5.0f);
    ASSERT_TRUE(cal->valid);
    EXPECT_FLOAT_EQ(cal->pitch, 20.0f);
    EXPECT_FLOAT_EQ(cal->tolerance, 0.05f);
    // The outermost columns are 80 pixels apart: four periods.
    EXPECT_NEAR(cal->leftCurve.valueAt(60.0f, 0.0f), 20.0f, 1e-3);
    EXPECT_NEAR(cal->rightCurve.valueAt(60.0f, 0.0f), 100.0f, 1e-3);
    EXPECT_NEAR(cal->bottomCurve.valueAt(60.0f, 0.0f), 20.0f, 1e-3);
    EXPECT_NEAR(cal->topCurve.valueAt(60.0f, 0.0f), 100.0f, 1e-3);
    EXPECT_NEAR(cal->periodX, 20.0f, 1e-4);
    EXPECT_NEAR(cal->periodY, 20.0f, 1e-4);
    EXPECT_NEAR(cal->meanSlopeLeftRight, 0.0f, 1e-5);
    EXPECT_NEAR(cal->meanSlopeBottomTop, 0.0f, 1e-5);
    EXPECT_NEAR(cal->cosLeft, 1.0f, 1e-6);
}

TEST(CIPCalibrationGrating, ShearedColumnsGiveSlopeAndPerpendicularPeriod) {
    // Columns lean by 0.05 pixel per row (x = x0 + 0.05 y at the pit centres); rows stay level.
    Image img = grating(131, 5, 20, 20, 0.05);
    CIPSingleProcessing ctx(img.pix.data(), img.cols, img.rows);
    auto* cal = makeCalibration(ctx, img.cols, img.rows);
    cal->compute(20.0f, 5.0f);
    ASSERT_TRUE(cal->valid);
    const double angle = std::atan(0.05);
    EXPECT_NEAR(cal->slopeLeft, 0.05f, 1e-5);
    EXPECT_NEAR(cal->slopeRight, 0.05f, 1e-5);
    EXPECT_NEAR(cal->meanSlopeLeftRight, 0.05f, 1e-5);
    EXPECT_NEAR(cal->angleLeft, angle, 1e-5);
    EXPECT_NEAR(cal->meanAngleLeftRight, angle, 1e-5);
    EXPECT_NEAR(cal->cosRight, std::cos(angle), 1e-6);
    // The horizontal spacing 20 seen perpendicular to the leaning columns.
    EXPECT_NEAR(cal->periodX, 20.0 * std::cos(angle), 1e-3);
    EXPECT_NEAR(cal->meanSlopeBottomTop, 0.0f, 1e-5);
    EXPECT_NEAR(cal->periodY, 20.0f, 1e-3);
}

TEST(CIPCalibrationGrating, WrongPitchIsReportedInvalid) {
    Image img = grating(121, 5, 20, 20, 0.0);
    CIPSingleProcessing ctx(img.pix.data(), img.cols, img.rows);
    auto* cal = makeCalibration(ctx, img.cols, img.rows);
    // 80 / 25 = 3.2 -> 3 periods of 26.67: 6.7 % off, outside 5 %.
    cal->compute(25.0f, 5.0f);
    EXPECT_FALSE(cal->valid);
    EXPECT_NEAR(cal->periodX, 80.0f / 3.0f, 1e-3);
    EXPECT_FLOAT_EQ(cal->periodY, 0.0f) << "Y is not measured after X fails";
    // A wide enough tolerance accepts the same measurement in both directions.
    cal->compute(25.0f, 7.0f);
    EXPECT_TRUE(cal->valid);
    EXPECT_NEAR(cal->periodX, 80.0f / 3.0f, 1e-3);
    EXPECT_NEAR(cal->periodY, 80.0f / 3.0f, 1e-3);
}

TEST(CIPCalibrationGrating, SingleRowOfCloseFeaturesFindsNoColumn) {
    // One row of features 12 pixels apart: no two centre x values are closer than half a pitch.
    Image img(100, 60, [](int, int) { return 0.0; });
    for (int i = 0; i < 6; ++i)
        for (int y = 28; y <= 32; ++y)
            for (int x = 18 + 12 * i; x <= 22 + 12 * i; ++x) img.pix[y * 100 + x] = -1000;
    CIPSingleProcessing ctx(img.pix.data(), img.cols, img.rows);
    auto* cal = makeCalibration(ctx, img.cols, img.rows);
    cal->compute(20.0f, 5.0f);
    EXPECT_FALSE(cal->valid);
    EXPECT_FALSE(cal->leftCurve.solved);
}

TEST(CIPCalibrationGrating, FlatRegionHasNoFeatures) {
    Image img(50, 50, [](int, int) { return 321.0; });
    CIPSingleProcessing ctx(img.pix.data(), img.cols, img.rows);
    auto* cal = makeCalibration(ctx, img.cols, img.rows);
    cal->compute(20.0f, 5.0f);
    EXPECT_FALSE(cal->valid);
}

TEST(CIPCalibrationGrating, RepeatedCalibrationsOnOneShapeStayValid) {
    Image img = grating(121, 5, 20, 20, 0.0);
    CIPSingleProcessing ctx(img.pix.data(), img.cols, img.rows);
    auto* cal = makeCalibration(ctx, img.cols, img.rows);
    for (int i = 0; i < 4; ++i) {
        cal->compute(20.0f, 5.0f);
        ASSERT_TRUE(cal->valid) << "run " << i;
    }
}

TEST(CIPCalibrationGrating, ShowUsedSectionsDrawsLeftAndRightColumns) {
    Image img = grating(121, 5, 20, 20, 0.0);
    CIPSingleProcessing ctx(img.pix.data(), img.cols, img.rows);
    auto* cal = makeCalibration(ctx, img.cols, img.rows);
    cal->compute(20.0f, 5.0f);
    ASSERT_TRUE(cal->valid);
    // The fitted columns sit at x = 20 and x = 100; the drawn lines may step by one pixel when
    // a coefficient lands just below the integer, so each row is checked near both columns.
    EXPECT_NEAR(cal->leftCurve.valueAt(0.0f, 0.0f), 20.0f, 1e-3);
    EXPECT_NEAR(cal->rightCurve.valueAt(120.0f, 0.0f), 100.0f, 1e-3);
    auto marks = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += img.at(x, y) == 32767;
        return n;
    };
    cal->showUsedSections();
    for (int y = 0; y < img.rows; ++y) {
        EXPECT_EQ(marks(15, 25, y, y), 1) << "row " << y;
        EXPECT_EQ(marks(95, 105, y, y), 1) << "row " << y;
    }
    EXPECT_EQ(marks(0, img.cols - 1, 0, img.rows - 1), 2 * img.rows)
        << "only the left and right lines are drawn";
    cal->showUsedVSections();
    for (int x : {5, 60, 115}) {
        EXPECT_EQ(marks(x, x, 15, 25), 1) << "column " << x;
        EXPECT_EQ(marks(x, x, 95, 105), 1) << "column " << x;
    }
}

TEST(CIPCalibrationGrating, ResultFieldsKeepTheirOrder) {
    // The main program reads the results by field; they are packed floats in declared order.
    CIPCalibrationObject cal(nullptr, 1, 1);
    const char* base = reinterpret_cast<const char*>(&cal.periodX);
    EXPECT_EQ(reinterpret_cast<const char*>(&cal.periodY) - base, 4);
    EXPECT_EQ(reinterpret_cast<const char*>(&cal.meanSlopeLeftRight) - base, 56);
    EXPECT_EQ(reinterpret_cast<const char*>(&cal.meanSlopeBottomTop) - base, 60);
    EXPECT_EQ(reinterpret_cast<const char*>(&cal.meanAngleBottomTop) - base, 68);
    EXPECT_LT(reinterpret_cast<const char*>(&cal.tolerance),
              reinterpret_cast<const char*>(&cal.leftCurve));
    // Without a context nothing is computed and nothing crashes.
    cal.compute(20.0f, 5.0f);
    EXPECT_FALSE(cal.valid);
}

}  // namespace
