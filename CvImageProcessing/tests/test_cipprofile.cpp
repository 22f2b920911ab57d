#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "CvImageProcessing/cip2dobject.h"
#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipdataobject.h"
#include "CvImageProcessing/ciplsq.h"
#include "CvImageProcessing/cipmath.h"
#include "CvImageProcessing/cipshape.h"

namespace {

std::unique_ptr<CIPDataObject> series(const std::vector<float>& v, int capacity = -1) {
    auto d = std::make_unique<CIPDataObject>(nullptr,
                                             capacity < 0 ? static_cast<int>(v.size()) : capacity);
    std::copy(v.begin(), v.end(), d->data);
    return d;
}

// ---- measurements -------------------------------------------------------------------------

TEST(CIPProfileMeasure, HeightsAverageHeightsAndSlope) {
    auto d = series({0, 2, 4, 6, 8});
    EXPECT_FLOAT_EQ(d->computeHeight(1, 3), 4.0f);
    EXPECT_FLOAT_EQ(d->height, 4.0f);
    EXPECT_FLOAT_EQ(d->computeAverageHeight(0, 1, 3, 4), 6.0f);  // 7 - 1
    EXPECT_FLOAT_EQ(d->distance, 3.0f);
    auto other = series({0, 0, 0, 0, 0});
    EXPECT_FLOAT_EQ(other->getSlope(d.get(), 0, 1, 3, 4), 2.0f);
    EXPECT_FLOAT_EQ(other->height, 6.0f);  // stored in the caller
    EXPECT_FLOAT_EQ(other->distance, 3.0f);
    // Window centres at 0.5 and 2: a half-sample distance.
    EXPECT_FLOAT_EQ(d->computeAverageHeight(0, 1, 2, 2), 3.0f);
    EXPECT_FLOAT_EQ(d->distance, 1.5f);
}

TEST(CIPProfileMeasure, FailedBoundsAnswerZeroAndClearTheField) {
    auto d = series({0, 2, 4, 6, 8});
    struct Case {
        int a, b, c, d;
    };
    const Case bad[] = {{-1, 1, 3, 4}, {0, 1, 3, 5}, {2, 1, 3, 4}, {0, 1, 4, 3}};
    for (const Case& c : bad) {
        d->height = d->distance = 99.0f;
        EXPECT_FLOAT_EQ(d->computeAverageHeight(c.a, c.b, c.c, c.d), 0.0f);
        EXPECT_FLOAT_EQ(d->height, 0.0f);
        EXPECT_FLOAT_EQ(d->distance, 0.0f);
    }
    EXPECT_FLOAT_EQ(d->computeHeight(-1, 3), 0.0f);
    EXPECT_FLOAT_EQ(d->computeHeight(1, 5), 0.0f);
    EXPECT_FLOAT_EQ(d->getSlope(d.get(), 0, 1, 0, 1), 0.0f);  // distance 0
    d->rms = 5.0f;
    EXPECT_FLOAT_EQ(d->computeRms(3, 9), 0.0f);
    EXPECT_FLOAT_EQ(d->rms, 0.0f);
    EXPECT_FLOAT_EQ(d->computeSegmentLength(0, 5, 1, 1), 0.0f);
    EXPECT_FLOAT_EQ(d->computeAngle(-1, 2, 1, 1), 0.0f);
    EXPECT_FLOAT_EQ(d->computeRa(0, 7), 0.0f);
    EXPECT_FLOAT_EQ(d->computeRange(4, 2), 0.0f);
}

TEST(CIPProfileMeasure, SumOrdersItsIndicesAndBecomesThePercentTotal) {
    auto d = series({1, 2, 4, 6, 8});
    EXPECT_FLOAT_EQ(d->computeSum(3, 1), 12.0f);  // entries 1..3
    EXPECT_FLOAT_EQ(d->total, 12.0f);
    EXPECT_FLOAT_EQ(d->valueIsPercent(6.0f), 0.5f);
    EXPECT_FLOAT_EQ(d->computeSum(0, 5), 0.0f);
    EXPECT_FLOAT_EQ(d->total, 0.0f);
}

TEST(CIPProfileMeasure, RmsRaAndRange) {
    const std::vector<float> v = {-1.7f, 2.9f, -3.2f, 0.5f, 4.0f};
    auto d = series(v);
    // Population deviation about the mean of entries 1..4.
    const double mean = (2.9 - 3.2 + 0.5 + 4.0) / 4.0;
    double ss = 0;
    for (int i = 1; i <= 4; ++i) ss += (v[i] - mean) * (v[i] - mean);
    EXPECT_NEAR(d->computeRms(1, 4), std::sqrt(ss / 4.0), 1e-5);
    EXPECT_FLOAT_EQ(d->rms, d->computeRms(1, 4));
    // Ra is the mean of |trunc(z)| about zero: (1 + 2 + 3 + 0) / 4 = 1.5. The textbook
    // mean absolute deviation of the raw values about their mean would be 2.075.
    EXPECT_FLOAT_EQ(d->computeRa(0, 3), 1.5f);
    EXPECT_FLOAT_EQ(d->ra, 1.5f);
    EXPECT_FLOAT_EQ(d->computeRange(0, 4), 7.2f);
    EXPECT_FLOAT_EQ(d->valueRange, 7.2f);
}

TEST(CIPProfileMeasure, RmsGoesToTheZoomedView) {
    auto d = series({0, 0, 0, 0});
    d->zoomedData = series({1, 3, 1, 3});
    EXPECT_FLOAT_EQ(d->computeRms(0, 3), 1.0f);
    EXPECT_FLOAT_EQ(d->zoomedData->rms, 1.0f);
}

TEST(CIPProfileMeasure, RzPairsHighestPeaksWithShallowestValleys) {
    // Three positive and two negative stretches: peaks 5, 8, 3 and valleys -2, -6.
    auto d = series({1, 5, 1, -1, -2, -1, 1, 8, 1, -1, -6, -1, 1, 3, 1});
    // n = 2 uses both valleys: ((8 - -2) + (5 - -6)) / 2 = 10.5 (the same as the textbook
    // pairing here, since every valley is used).
    EXPECT_FLOAT_EQ(d->computeRz(0, 14, 2), 10.5f);
    EXPECT_EQ(d->numRzExtrema, 4);
    // n = 1: the highest peak with the shallowest valley, 8 - (-2) = 10; the textbook value
    // (the deepest valley) would be 8 + 6 = 14.
    EXPECT_FLOAT_EQ(d->computeRz(0, 14, 1), 10.0f);
    EXPECT_FLOAT_EQ(d->rz, 10.0f);
    EXPECT_EQ(d->numRzExtrema, 2);
    EXPECT_FLOAT_EQ(d->computeRz(0, 14, 0), 0.0f);
    EXPECT_EQ(d->numRzExtrema, 0);
    auto positive = series({1, 3, 2, 5, 1});
    EXPECT_FLOAT_EQ(positive->computeRz(0, 4, 3), 0.0f);
    EXPECT_EQ(positive->numRzExtrema, 0);
    EXPECT_FLOAT_EQ(d->computeRz(0, 20, 2), 0.0f);  // outside the series
}

TEST(CIPProfileMeasure, CircleArcAndAngle) {
    // Points of a circle of radius 50 about (10, -40), sampled at x = 0..20.
    std::vector<float> v;
    for (int i = 0; i <= 20; ++i)
        v.push_back(-40.0f + std::sqrt(2500.0f - (i - 10.0f) * (i - 10.0f)));
    auto d = series(v);
    EXPECT_NEAR(d->computeRadius(0, 20, 1.0f, 1.0f), 50.0f, 0.05f);
    EXPECT_NEAR(d->radiusCenterX, 10.0f, 0.05f);
    EXPECT_NEAR(d->radiusCenterY, -40.0f, 0.1f);
    EXPECT_NEAR(d->radiusError, 0.0f, 0.05f);
    // Failed bounds: radius 0, the centre stays.
    EXPECT_FLOAT_EQ(d->computeRadius(5, 30, 1.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(d->computeRadius(5, 4, 1.0f, 1.0f), 0.0f);
    EXPECT_NEAR(d->radiusCenterX, 10.0f, 0.05f);

    auto p = series({0, 3, 3, 7});
    const float len = std::sqrt(6.0f * 6.0f + 2.0f * 2.0f) + 2.0f;  // xStep 2, zStep 2
    EXPECT_NEAR(p->computeSegmentLength(0, 2, 2.0f, 2.0f), len, 1e-5);
    EXPECT_NEAR(p->segmentLength, len, 1e-5);
    EXPECT_NEAR(p->computeAngle(0, 3, 2.0f, 2.0f), std::atan2(14.0, 6.0), 1e-6);
}

TEST(CIPProfileMeasure, ShapeGeometry) {
    auto d = series({0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(d->getCos(0), 0.0);  // no shape
    EXPECT_EQ(d->getSin(0), 0.0);
    EXPECT_EQ(d->getLineLsb(1.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(d->computeLength(2, 7), 0.0f);
    std::vector<short> px(16, 0);
    CIPSingleProcessing ctx(px.data(), 8, 2);
    CIPDataObject p(&ctx, 8);
    EXPECT_FLOAT_EQ(p.computeLength(2, 7), 5.0f);  // b - a unit steps
    EXPECT_FLOAT_EQ(p.distance, 5.0f);
    EXPECT_FLOAT_EQ(p.computeLength(2, 8), 0.0f);
    EXPECT_DOUBLE_EQ(p.getCos(0), ctx.imageShape->getCos(0));
    EXPECT_DOUBLE_EQ(p.getSin(0), ctx.imageShape->getSin(0));
}

// ---- derived series -----------------------------------------------------------------------

TEST(CIPProfileDerived, DerivativeTakesOverTheScale) {
    auto d = series({1, 4, 9, 16});
    d->minData = 3.0f;
    d->lsb = 0.5f;
    d->dataScale = 2.0f;
    d->derivative();
    ASSERT_TRUE(d->derivativeData);
    CIPDataObject& r = *d->derivativeData;
    EXPECT_EQ(r.numValues, 3);
    EXPECT_FLOAT_EQ(r.data[0], 3.0f);
    EXPECT_FLOAT_EQ(r.data[1], 5.0f);
    EXPECT_FLOAT_EQ(r.data[2], 7.0f);
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.numSamples, 3);
    EXPECT_FLOAT_EQ(r.minData, 3.0f);
    EXPECT_FLOAT_EQ(r.lsb, 0.5f);
    EXPECT_FLOAT_EQ(r.maxValue, 7.0f);
    auto one = series({5});
    one->derivative();
    EXPECT_FALSE(one->derivativeData);
}

TEST(CIPProfileDerived, RemoveMedianAndRemoveCenter) {
    auto line = series({1, 3, 5, 7});
    line->removeMedian();
    ASSERT_TRUE(line->leveledData);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(line->leveledData->data[i], 0.0f, 1e-5);
    EXPECT_TRUE(line->leveledData->valid);

    // A general series: residuals of the direct least-squares line.
    const std::vector<float> v = {2, 1, 4, 3, 7, 5, 9};
    auto d = series(v);
    d->removeMedian();
    const double n = 7, sx = 21, sxx = 91;
    double sy = 0, sxy = 0;
    for (int i = 0; i < 7; ++i) {
        sy += v[i];
        sxy += i * v[i];
    }
    const double b = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double a = (sy - b * sx) / n;
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(d->leveledData->data[i], v[i] - (a + b * i), 1e-4) << i;
    // Residuals of a least-squares line already have mean 0; add an offset in the view test.
    d->removeCenter();
    double mean = 0;
    for (int i = 0; i < 7; ++i) mean += d->leveledData->data[i];
    EXPECT_NEAR(mean / 7.0, 0.0, 1e-5);
}

TEST(CIPProfileDerived, ZoomedSourceIsLevelledThroughTheViews) {
    auto src = series({0, 0, 0, 0});
    src->zoomedData = series({2, 4, 6, 8});
    CIPDataObject target(nullptr, 4);
    target.removeMedian(src.get());
    ASSERT_TRUE(target.zoomedData);
    // The levelling is applied to the object (here its view) itself, not to a new series.
    EXPECT_FALSE(target.zoomedData->leveledData);
    EXPECT_FALSE(target.leveledData);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(target.zoomedData->data[i], 0.0f, 1e-5);
    // removeCenter on an object with a view works on the view.
    src->removeCenter();
    ASSERT_TRUE(src->zoomedData->leveledData);
    EXPECT_FALSE(src->leveledData);
}

TEST(CIPProfileDerived, LevellingWithASourceWritesTheObjectItself) {
    auto src = series({1, 4, 5, 8});  // line 1.2 + 2.2 x; residuals -0.2, 0.6, -0.6, 0.2
    CIPDataObject target(nullptr, 4);
    target.removeMedian(src.get());
    const float expected[] = {-0.2f, 0.6f, -0.6f, 0.2f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(target.data[i], expected[i], 1e-5) << i;
    EXPECT_FALSE(target.leveledData);
    EXPECT_TRUE(target.valid);
    // A series levelled in place: a straight line becomes zeros.
    auto line = series({3, 5, 7, 9});
    line->removeMedian(line.get());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(line->data[i], 0.0f, 1e-5) << i;
}

TEST(CIPProfileDerived, LevelDataWithWindowsAndWithASlope) {
    auto src = series({1, 3, 5, 7, 9});
    CIPDataObject t(nullptr, 5);
    t.levelData(src.get(), 0, 1, 3, 4);  // slope (8 - 2) / 3 = 2, intercept 0
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(t.data[i], 1.0f, 1e-5) << i;
    EXPECT_FALSE(t.valid);
    std::fill_n(t.data, 5, 42.0f);
    t.levelData(src.get(), 0, 1, 0, 1);  // distance 0: nothing written
    EXPECT_FLOAT_EQ(t.data[0], 42.0f);
    t.levelData(src.get(), 0.5f);
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(t.data[i], src->data[i] - 0.5f * i) << i;
}

TEST(CIPProfileDerived, GaussianSmoothingWidthIsInDataUnits) {
    std::vector<float> v(40);
    for (int i = 0; i < 40; ++i) v[static_cast<size_t>(i)] = static_cast<float>((i * 7) % 11);
    auto d = series(v);
    d->dataScale = 2.0f;
    d->lsb = 0.5f;
    d->crossCorelate(2.4f);  // round(4.8) = 5 samples
    ASSERT_TRUE(d->filteredData);
    std::vector<float> ref(40);
    cipMath().crossCorelate(v.data(), ref.data(), 5, 40);
    for (size_t i = 0; i < 40; ++i) EXPECT_FLOAT_EQ(d->filteredData->data[i], ref[i]);
    EXPECT_TRUE(d->filteredData->valid);
    EXPECT_FLOAT_EQ(d->filteredData->lsb, 0.5f);
}

TEST(CIPProfileDerived, LowPassDampsEachFrequencyByItsWeight) {
    // cos at frequency 2 of 8 samples: the low-pass weight at cut-off 2 is 1 / (4/4 + 1) = 0.5.
    std::vector<float> v(8);
    for (size_t i = 0; i < 8; ++i)
        v[i] = 3.0f + std::cos(3.14159265f * static_cast<float>(i) / 2.0f);
    auto d = series(v);
    d->dataScale = 4.0f;
    d->lowPass(0.5f);  // 0.5 x 4 = 2
    ASSERT_TRUE(d->filteredData);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(d->filteredData->data[i], 3.0f + 0.5f * std::cos(3.14159265f * i / 2.0f), 1e-4);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(d->data[i], v[static_cast<size_t>(i)]);  // untouched
    // The window form filters entries in place and keeps the others.
    auto w = series({9, 9, 1, 1, 1, 1, 9});
    w->highPass(2, 5, 1.0f);
    for (int i = 2; i <= 5; ++i) EXPECT_NEAR(w->data[i], 1.0f, 1e-5);  // a constant keeps its mean
    EXPECT_FLOAT_EQ(w->data[0], 9.0f);
    EXPECT_FLOAT_EQ(w->data[6], 9.0f);
}

TEST(CIPProfileDerived, SpectrumQueries) {
    auto d = series({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(d->getNumSpecDataPoints(), 0);
    EXPECT_EQ(d->getSpecData(), nullptr);
    d->real1DFft(0, 7);
    ASSERT_TRUE(d->spectrum);
    EXPECT_EQ(d->getNumSpecDataPoints(), d->spectrum->getNumSpecDataPoints());
    EXPECT_EQ(d->getNumFftDataPoints(), d->getNumSpecDataPoints());
    EXPECT_EQ(d->getSpecData(), d->spectrum->getSpecData());
    // The constant term of the halfcomplex transform is the sum.
    EXPECT_NEAR(d->spectrum->data[0], 36.0f, 1e-4);
}

TEST(CIPProfileDerived, LeastSquaresFitAndMakeLine) {
    auto d = series({1, 3, 5, 7});
    ASSERT_TRUE(d->leastSquaresFit(2));
    ASSERT_TRUE(d->fit);
    EXPECT_NEAR(d->fit->coefficients[0], 1.0f, 1e-4);
    EXPECT_NEAR(d->fit->coefficients[1], 2.0f, 1e-4);

    float values[] = {10, 20, 30, 40};
    EXPECT_FALSE(d->makeLine(values, 2, 2));
    ASSERT_TRUE(d->makeLine(values, 1, 3));
    EXPECT_TRUE(d->fit->solved);
    EXPECT_EQ(d->fit->numCoefficients, 2);
    EXPECT_FLOAT_EQ(d->fit->coefficients[1], 10.0f);  // slope
    EXPECT_FLOAT_EQ(d->fit->coefficients[0], 10.0f);  // constant term
}

TEST(CIPProfileDerived, InterpolateStretchesLinearly) {
    CIPDataObject d(nullptr, 5);
    d.data[0] = 0.0f;
    d.data[1] = 10.0f;
    std::vector<float> out(5, -1.0f);
    ASSERT_TRUE(d.interpolate(out.data(), 0, 1));
    EXPECT_EQ(out, (std::vector<float>{0.0f, 2.5f, 5.0f, 7.5f, 10.0f}));

    // Three samples onto nine points against direct linear interpolation.
    CIPDataObject e(nullptr, 9);
    e.data[2] = 4.0f;
    e.data[3] = -4.0f;
    e.data[4] = 8.0f;
    std::vector<float> o(9);
    ASSERT_TRUE(e.interpolate(o.data(), 2, 4));
    for (int k = 0; k < 9; ++k) {
        const float x = k / 4.0f;
        const int s = std::min(static_cast<int>(x), 1);
        const float ref = e.data[2 + s] + (x - s) * (e.data[3 + s] - e.data[2 + s]);
        EXPECT_NEAR(o[static_cast<size_t>(k)], ref, 1e-5) << k;
    }
}

TEST(CIPProfileDerived, InterpolateRefusesStretchesItCannotMap) {
    CIPDataObject d(nullptr, 5);
    std::fill_n(d.data, 5, 1.0f);
    std::vector<float> out(5, -1.0f);
    EXPECT_FALSE(d.interpolate(out.data(), 2, 2));  // a single sample has no step
    EXPECT_FALSE(d.interpolate(out.data(), 3, 1));
    EXPECT_FALSE(d.interpolate(out.data(), 0, 4 + 1));  // past the series
    EXPECT_EQ(out, std::vector<float>(5, -1.0f));
    // A stretch longer than the output would have to shrink.
    CIPDataObject big(nullptr, 6);
    big.numValues = 3;
    EXPECT_FALSE(big.interpolate(out.data(), 0, 4));
}

}  // namespace
