#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipdataobject.h"
#include "CvImageProcessing/cipgrid.h"
#include "CvImageProcessing/ciphisto.h"
#include "CvImageProcessing/cipline.h"
#include "CvImageProcessing/cipmath.h"
#include "CvImageProcessing/cippeak.h"
#include "CvImageProcessing/cipshape.h"

namespace {

// Opens the internal members to the tests.
class Probe : public CIPDataObject {
public:
    using CIPDataObject::CIPDataObject;
    using CIPDataObject::compute;
    using CIPDataObject::copyFromShapeData;
    using CIPDataObject::dataCentroid;
    using CIPDataObject::getBottomPercent;
    using CIPDataObject::getMajorityValue;
    using CIPDataObject::getMaskedShape;
    using CIPDataObject::linkedSource;
    using CIPDataObject::setMaskedShape;
};

// A one-row image in a context; the image shape covers every pixel.
struct Image {
    std::vector<short> pixels;
    std::unique_ptr<CIPSingleProcessing> ctx;
    Image(std::vector<short> values, int cols, int rows) : pixels(std::move(values)) {
        ctx = std::make_unique<CIPSingleProcessing>(pixels.data(), cols, rows);
    }
    explicit Image(std::vector<short> values) : Image(values, static_cast<int>(values.size()), 1) {}
};

void setEntries(CIPDataObject& d, const std::vector<float>& v) {
    ASSERT_LE(static_cast<int>(v.size()), d.capacity);
    std::copy(v.begin(), v.end(), d.data);
}

// ---- histogram ----------------------------------------------------------------------------

TEST(CIPDataObjectHistogram, AutoScaleBinsEachValueByItsRoundedIndex) {
    Image img({0, 5, 5, 10});
    CIPDataObject h(img.ctx.get(), 11);
    ASSERT_TRUE(h.compute());
    EXPECT_TRUE(h.valid);
    EXPECT_EQ(h.numSamples, 4);
    EXPECT_FLOAT_EQ(h.getMinData(), 0.0f);
    EXPECT_FLOAT_EQ(h.getMaxData(), 10.0f);
    EXPECT_FLOAT_EQ(h.lsb, 1.0f);
    const std::vector<float> expected = {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    for (int i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(h.getData(i), expected[i]) << i;
    EXPECT_FLOAT_EQ(h.getMaxHist(), 2.0f);
    EXPECT_EQ(h.getMaxLocation(), 5);
    EXPECT_FLOAT_EQ(h.valueIsPercent(2.0f), 0.5f);  // a fraction, not times 100
}

TEST(CIPDataObjectHistogram, MatchesADirectCountOverARealisticImage) {
    std::vector<short> px;
    for (int i = 0; i < 12 * 9; ++i) px.push_back(static_cast<short>((i * 37) % 101 - 30));
    Image img(px, 12, 9);
    CIPDataObject h(img.ctx.get(), 33);
    ASSERT_TRUE(h.compute());
    const float lo = *std::min_element(px.begin(), px.end());
    const float hi = *std::max_element(px.begin(), px.end());
    const float lsb = (hi - lo) / 32.0f;
    std::vector<float> ref(33, 0.0f);
    for (short v : px) {
        const float x = (v - lo) * (1.0f / lsb);
        const int k = static_cast<int>(x >= 0 ? x + 0.5f : x - 0.5f);
        ref[static_cast<size_t>(std::clamp(k, 0, 32))] += 1.0f;
    }
    EXPECT_FLOAT_EQ(h.minData, lo);
    EXPECT_FLOAT_EQ(h.maxData, hi);
    for (int i = 0; i < 33; ++i) EXPECT_FLOAT_EQ(h.data[i], ref[static_cast<size_t>(i)]) << i;
    EXPECT_FLOAT_EQ(h.total, static_cast<float>(px.size()));
}

TEST(CIPDataObjectHistogram, CountsOnlyThePixelsOfItsShape) {
    Image img({50, 1, 2, 2, 3, 50, -50, 4, 4, 4, 5, -50}, 6, 2);
    CIPDataObject h(img.ctx.get(), 5);
    h.setShape(img.ctx->createhRectangle(1, 0, 4, 1));  // columns 1..4 of both rows
    ASSERT_TRUE(h.compute());
    EXPECT_EQ(h.numSamples, 8);
    EXPECT_FLOAT_EQ(h.minData, 1.0f);
    EXPECT_FLOAT_EQ(h.maxData, 5.0f);
    EXPECT_EQ(std::vector<float>(h.data, h.data + 5), (std::vector<float>{1, 2, 1, 3, 1}));
}

TEST(CIPDataObjectHistogram, FixedScaleUsesTheSymmetric16BitRange) {
    Image img({0, 5, 5, 10});
    CIPDataObject h(img.ctx.get(), 11);
    h.setAutoScale(false);
    ASSERT_TRUE(h.compute());
    EXPECT_FLOAT_EQ(h.minData, -32767.0f);  // not -32768
    EXPECT_FLOAT_EQ(h.maxData, 32767.0f);
    EXPECT_FLOAT_EQ(h.lsb, 6553.4f);
    EXPECT_FLOAT_EQ(h.data[5], 4.0f);
    EXPECT_FLOAT_EQ(h.getMaxHist(), 4.0f);
}

TEST(CIPDataObjectHistogram, DegenerateScales) {
    Image img({0, 5, 5, 10});
    CIPDataObject one(img.ctx.get(), 1);
    ASSERT_TRUE(one.compute());
    EXPECT_FLOAT_EQ(one.lsb, 1.0f);  // a single bin: 1 whatever the range
    EXPECT_FLOAT_EQ(one.dataScale, 1.0f);
    EXPECT_FLOAT_EQ(one.data[0], 4.0f);

    Image flat({7, 7, 7});
    CIPDataObject h(flat.ctx.get(), 5);
    ASSERT_TRUE(h.compute());
    EXPECT_FLOAT_EQ(h.lsb, 0.0f);
    EXPECT_FLOAT_EQ(h.dataScale, 1.0f);
    EXPECT_FLOAT_EQ(h.data[0], 3.0f);
    EXPECT_EQ(h.getMaxLocation(), 0);
}

TEST(CIPDataObjectHistogram, NothingToCountLeavesItInvalid) {
    CIPDataObject bare;
    EXPECT_FALSE(bare.compute());
    EXPECT_FALSE(bare.valid);
    EXPECT_FLOAT_EQ(bare.minData, 0.0f);
    EXPECT_FLOAT_EQ(bare.maxData, 0.0f);
    EXPECT_EQ(bare.getData(0), 0.0f);
    EXPECT_FLOAT_EQ(bare.valueIsPercent(3.0f), 0.0f);  // no total: 0, not a division by zero

    Image img({1, 2, 3});
    CIPDataObject noShape(img.ctx.get(), 4);
    noShape.setShape(nullptr);
    EXPECT_FALSE(noShape.compute());
}

TEST(CIPDataObjectHistogram, ConstructionAndCopy) {
    Image img({1, 2, 3});
    CIPDataObject d(img.ctx.get(), 6);
    EXPECT_EQ(d.capacity, 6);
    EXPECT_EQ(d.numValues, 6);
    EXPECT_EQ(d.getShape(), img.ctx->imageShape);
    EXPECT_TRUE(d.autoScale);
    EXPECT_FALSE(d.valid);
    setEntries(d, {1, 2, 3, 4, 5, 6});
    d.minData = 40.0f;
    CIPDataObject c(d);
    EXPECT_EQ(c.capacity, 6);
    EXPECT_NE(c.data, d.data);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(c.data[i], d.data[i]);
    EXPECT_FLOAT_EQ(c.minData, 0.0f);  // the scale is not copied
    EXPECT_EQ(c.processing, d.processing);
}

TEST(CIPDataObjectHistogram, AutoScaleReachesViewsAndFilteredSeries) {
    Image img({0, 5, 5, 10});
    CIPDataObject h(img.ctx.get(), 11);
    h.compute();
    h.zoom(2, 8);
    h.crossCorelate(0.0f);  // goes to the view: the view gets a filtered series
    h.setAutoScale(false);
    EXPECT_FALSE(h.zoomedData->autoScale);
    ASSERT_TRUE(h.zoomedData->filteredData);
    EXPECT_FALSE(h.zoomedData->filteredData->autoScale);
}

TEST(CIPDataObjectHistogram, InitOnALiveObjectDropsItsSeriesAndLinks) {
    Image img({0, 5, 5, 10});
    CIPDataObject h(img.ctx.get(), 11);
    h.compute();
    h.integrate(false);
    h.zoom(2, 8);
    h.derivative();  // on the view
    h.removeMedian();
    h.getPeak();
    h.init(nullptr, 3);
    EXPECT_FALSE(h.zoomedData);
    EXPECT_FALSE(h.integral);
    EXPECT_EQ(h.integralLink, nullptr);
    EXPECT_FALSE(h.peak);
    EXPECT_EQ(h.capacity, 3);
    EXPECT_EQ(h.getShape(), nullptr);
    EXPECT_FALSE(h.valid);
}

// ---- mapping ------------------------------------------------------------------------------

TEST(CIPDataObjectMapping, IndexAndValueConversions) {
    CIPDataObject d(nullptr, 5);
    d.minData = 10.0f;
    d.maxData = 20.0f;
    d.zoomOffsetHigh = 0.5f;
    d.lsb = 2.5f;
    d.dataScale = 0.4f;
    EXPECT_FLOAT_EQ(d.relativeDataValue(3, false), 7.5f);
    EXPECT_FLOAT_EQ(d.relativeDataValue(9, true), 10.0f);
    EXPECT_FLOAT_EQ(d.relativeDataValue(-2, true), 0.0f);
    EXPECT_FLOAT_EQ(d.absoluteDataValue(2, false), 15.0f);
    EXPECT_FLOAT_EQ(d.absoluteDataValue(1.5f), 11.5f);
    EXPECT_FLOAT_EQ(d.getDataValue(7, false), 27.5f);
    EXPECT_EQ(d.index(16.4f, false), 3);  // 2.56 rounds to 3
    EXPECT_EQ(d.index(40.0f, false), 12);
    EXPECT_EQ(d.index(40.0f, true), 4);
    EXPECT_EQ(d.index(0.0f, true), 0);
    EXPECT_EQ(d.relativeIndex(6.0f, false), 2);         // 2.4
    EXPECT_EQ(d.index(7L, true), d.index(0.0f, true));  // no item values in this class
    // Counted from the end: j = 4 - 1 = 3 -> 3 * 2.5 + 0.5.
    EXPECT_FLOAT_EQ(d.getDataValueFromEnd(1), 8.0f);
    EXPECT_FLOAT_EQ(d.getDataValueFromEnd(-3), 10.5f);  // clamped to the last index
    EXPECT_EQ(d.getData(-1), 0.0f);
    EXPECT_EQ(d.getData(5), 0.0f);
}

TEST(CIPDataObjectMapping, DataExtremesCountLocationsFromStart) {
    CIPDataObject d(nullptr, 6);
    setEntries(d, {9, 1, 4, 8, 2, 7});
    d.dataExtremes(2);
    EXPECT_FLOAT_EQ(d.minValue, 2.0f);
    EXPECT_FLOAT_EQ(d.maxValue, 8.0f);
    EXPECT_EQ(d.minLocation, 2);  // entry 4, counted from 2
    EXPECT_EQ(d.getMaxLocation(), 1);
    d.dataExtremes(0);
    EXPECT_FLOAT_EQ(d.maxValue, 9.0f);
    EXPECT_EQ(d.maxLocation, 0);
}

// ---- zoom ---------------------------------------------------------------------------------

TEST(CIPDataObjectZoom, ViewCoversTheChosenBinsAndDeleteRestores) {
    Image img({0, 5, 5, 10});
    CIPDataObject h(img.ctx.get(), 11);
    ASSERT_TRUE(h.compute());
    h.zoom(2, 8);
    ASSERT_TRUE(h.zoomedData);
    CIPDataObject* view = h.zoomedData.get();
    EXPECT_FLOAT_EQ(view->lsb, 0.6f);
    EXPECT_FLOAT_EQ(view->zoomOffsetLow, -2.0f);
    EXPECT_FLOAT_EQ(view->zoomOffsetHigh, 2.0f);
    EXPECT_FLOAT_EQ(h.getMaxData(), 8.0f);
    EXPECT_FLOAT_EQ(h.getMinData(), 2.0f);
    EXPECT_EQ(view->numSamples, 2);       // only the two fives lie in 2..8
    EXPECT_FLOAT_EQ(h.getData(5), 2.0f);  // (5 - 2) / 0.6 = 5
    EXPECT_FLOAT_EQ(h.valueIsNormalizedPercent(1.0f), 0.5f);
    EXPECT_FLOAT_EQ(h.valueIsPercent(1.0f), 0.25f);  // own total stays
    h.deleteZoomedData();
    EXPECT_FALSE(h.zoomedData);
    EXPECT_FLOAT_EQ(h.getMaxData(), 10.0f);
}

TEST(CIPDataObjectZoom, RepeatedZoomsNarrowThroughTheSameView) {
    Image img({0, 2, 4, 5, 5, 6, 8, 10});
    CIPDataObject h(img.ctx.get(), 11);
    ASSERT_TRUE(h.compute());
    h.zoom(2, 8);
    CIPDataObject* view = h.zoomedData.get();
    // Indices now read through the view: 0 -> 2, 5 -> 2 + 5 * 0.6 = 5.
    h.zoom(0, 5);
    EXPECT_EQ(h.zoomedData.get(), view);
    EXPECT_FLOAT_EQ(h.getMinData(), 2.0f);
    EXPECT_FLOAT_EQ(h.getMaxData(), 5.0f);
    EXPECT_EQ(view->numSamples, 4);               // 2, 4, 5, 5
    EXPECT_FLOAT_EQ(view->zoomOffsetHigh, 5.0f);  // own maxData 10 - 5
    h.compute();                                  // a fresh histogram ends the zoom
    EXPECT_FALSE(h.zoomedData);
}

TEST(CIPDataObjectZoom, FixedScaleViewKeepsTheFullRange) {
    Image img({0, 5, 5, 10});
    CIPDataObject h(img.ctx.get(), 11);
    h.setAutoScale(false);
    h.compute();
    // Bins 4 and 6 hold the values -6553.4 and 6553.4, truncated to -6553 and 6553. A new
    // view scales itself to its window.
    h.zoom(4, 6);
    EXPECT_FLOAT_EQ(h.getMinData(), -6553.0f);
    EXPECT_FLOAT_EQ(h.getMaxData(), 6553.0f);
    EXPECT_EQ(h.zoomedData->numSamples, 4);
    EXPECT_FLOAT_EQ(h.zoomedData->zoomOffsetLow, -32767.0f + 6553.0f);
}

// ---- percent ------------------------------------------------------------------------------

TEST(CIPDataObjectPercent, IndexAtPercentTakesTheNearerNeighbour) {
    struct Case {
        float percent;
        int index;
        float after;
    };
    // Entries 0, 10, 30, 60, 100 (maxValue 100).
    const Case cases[] = {
        {25.0f, 2, 30.0f},    // 30 - 25 = 5 is not more than 25 - 10 = 15
        {40.0f, 2, 30.0f},    // 60 - 40 = 20 > 40 - 30 = 10: the predecessor
        {45.0f, 3, 60.0f},    // a tie keeps the first entry reaching the target
        {0.0f, 0, 0.0f},      //
        {100.0f, 4, 100.0f},  //
        {150.0f, 4, 100.0f},  // nothing reaches it: the last entry
    };
    CIPDataObject d(nullptr, 5);
    setEntries(d, {0, 10, 30, 60, 100});
    d.dataExtremes(0);
    for (const Case& c : cases) {
        float p = c.percent;
        EXPECT_EQ(d.getIndexAtPercent(p), c.index) << c.percent;
        EXPECT_FLOAT_EQ(p, c.after) << c.percent;
    }
}

TEST(CIPDataObjectPercent, TopAndBottomPercentAreDataValuesTruncated) {
    Probe d(nullptr, 5);
    setEntries(d, {1, 2, 3, 2, 2});
    d.minData = 100.0f;
    d.lsb = 2.5f;
    const int top = cipMath().getTopPercent(d.data, 5, 30.0f);
    EXPECT_EQ(d.getTopPercent(30.0f), static_cast<int>(100.0f + top * 2.5f));
    const int bottom = cipMath().getBottomPercent(d.data, 5, 50.0f);
    EXPECT_EQ(d.getBottomPercent(50.0f), static_cast<int>(100.0f + bottom * 2.5f));
}

TEST(CIPDataObjectPercent, MajorityValueIsTheCentreOfTheFullestOfFiveBins) {
    Probe d(nullptr, 8);
    // Values 0..8 in five bins of width 2: bin 4 (value 8) is centred on 8, bin 2 on 4.
    setEntries(d, {0, 4, 4, 4, 8, 1, 3, 4});
    EXPECT_FLOAT_EQ(d.getMajorityValue(8, 123.0f), 4.0f);
    EXPECT_FLOAT_EQ(d.maxValue, 8.0f);
    EXPECT_EQ(d.maxLocation, 4);
}

// ---- integration and links --------------------------------------------------------------------

TEST(CIPDataObjectIntegral, IntegrateRangeMakesAReverseIntegralFirst) {
    CIPDataObject d(nullptr, 10);
    for (int i = 0; i < 10; ++i) d.data[i] = static_cast<float>(i + 1);
    d.valid = true;
    const float r = d.integrate(5, 9);
    ASSERT_TRUE(d.integral);
    EXPECT_NE(dynamic_cast<CIPReverseIntegral*>(d.integral.get()), nullptr);
    EXPECT_EQ(d.integralLink, d.integral.get());
    // Reverse entry i = s[9] + ... + s[9 - i]: entry 9 - entry 5 = s[3] + s[2] + s[1] + s[0].
    EXPECT_FLOAT_EQ(r, 1.0f + 2.0f + 3.0f + 4.0f);
    // An existing integral is reused whatever the flag.
    CIPDataObject* first = d.integral.get();
    d.integrate(false);
    EXPECT_EQ(d.integral.get(), first);
}

TEST(CIPDataObjectIntegral, LinksEndWhicheverSideIsDeletedFirst) {
    // The integral deleted first: the source forgets it.
    auto src = std::make_unique<Probe>(nullptr, 4);
    auto link = std::make_unique<Probe>(nullptr, 4);
    src->setIntegralLink(link.get());
    EXPECT_EQ(link->linkedSource, src.get());
    link.reset();
    EXPECT_EQ(src->integralLink, nullptr);
    // The source deleted first: the integral forgets it.
    link = std::make_unique<Probe>(nullptr, 4);
    src->setIntegralLink(link.get());
    src.reset();
    EXPECT_EQ(link->linkedSource, nullptr);
    // Relinking a follower to a second source ends its first link.
    Probe a(nullptr, 2), b(nullptr, 2), follower(nullptr, 2);
    a.setIntegralLink(&follower);
    b.setIntegralLink(&follower);
    EXPECT_EQ(a.integralLink, nullptr);
    EXPECT_EQ(follower.linkedSource, &b);
}

TEST(CIPDataObjectIntegral, ContextStyleIntegralOutlivingItsSource) {
    auto src = std::make_unique<CIPDataObject>(nullptr, 4);
    for (int i = 0; i < 4; ++i) src->data[i] = static_cast<float>(i + 1);
    src->valid = true;
    CIPIntegral in(nullptr, 4);
    ASSERT_TRUE(in.integrate(src.get()));
    EXPECT_EQ(src->integralLink, &in);
    EXPECT_FLOAT_EQ(in.data[3], 10.0f);
    src.reset();  // the integral must not keep pointing at it
    EXPECT_EQ(in.source, nullptr);
}

TEST(CIPDataObjectIntegral, OwnedIntegralAndZoomFollowTheSource) {
    Image img({0, 5, 5, 10});
    auto h = std::make_unique<CIPDataObject>(img.ctx.get(), 11);
    ASSERT_TRUE(h->compute());
    ASSERT_TRUE(h->integrate(false));
    CIPDataObject* in = h->integral.get();
    EXPECT_FLOAT_EQ(in->data[10], 4.0f);
    h->zoom(2, 8);
    ASSERT_TRUE(in->zoomedData);
    EXPECT_FLOAT_EQ(in->zoomedData->zoomOffsetLow, -2.0f);
    EXPECT_FLOAT_EQ(in->zoomedData->zoomOffsetHigh, 2.0f);
    h->deleteZoomedData();
    EXPECT_FALSE(in->zoomedData);
    h.reset();  // deletes its integral after ending the link: nothing dangles
}

// ---- peaks --------------------------------------------------------------------------------

TEST(CIPDataObjectPeaks, FinderIsRenewedWhenTheArrayChanges) {
    CIPDataObject d(nullptr, 8);
    d.lsb = 0.5f;
    d.setMinPeakToPeak(3);  // 3 / 0.5 = 6 samples
    d.setMaxPeakDx(1.0f);   // 2 samples
    d.setPeakToValleyThreshold(7.0f);
    CIPPeak* before = d.getPeak();
    EXPECT_EQ(before->minPeakToPeak, 6);
    EXPECT_FLOAT_EQ(before->maxPeakDx, 2.0f);
    d.changeBuffer(20);
    CIPPeak* after = d.getPeak();
    EXPECT_EQ(after->data, d.data);  // never the freed array
    EXPECT_EQ(after->size, 20);
    EXPECT_EQ(after->minPeakToPeak, 6);
    EXPECT_FLOAT_EQ(after->maxPeakDx, 2.0f);
    EXPECT_FLOAT_EQ(after->peakToValleyThreshold, 7.0f);
    // init drops the finder; the next use makes one over the new array.
    d.init(nullptr, 5);
    EXPECT_FALSE(d.peak);
    EXPECT_EQ(d.getPeak()->data, d.data);
    EXPECT_EQ(d.getPeak()->size, 5);
}

TEST(CIPDataObjectPeaks, SettersActOnTheViewExceptTwo) {
    Image img({0, 5, 5, 10});
    CIPDataObject h(img.ctx.get(), 11);
    h.compute();
    h.zoom(2, 8);           // view lsb 0.6
    h.setMinPeakToPeak(3);  // to the view: 3 / 0.6 = 5
    h.setMaxPeakDx(2.0f);   // own finder: 2 / 1
    ASSERT_TRUE(h.zoomedData->peak);
    EXPECT_EQ(h.zoomedData->peak->minPeakToPeak, 5);
    ASSERT_TRUE(h.peak);
    EXPECT_FLOAT_EQ(h.peak->maxPeakDx, 2.0f);
    h.setPeakThresh(10.0f, 20.0f);
    EXPECT_FLOAT_EQ(h.zoomedData->peak->peakThresh[1], 10.0f);
}

TEST(CIPDataObjectPeaks, CentroidsAreMeansOfThePixelValuesUnderEachPeak) {
    // Two clusters: around 10 and around 30, range 9..31 in 23 bins of 1.
    std::vector<short> px = {9, 10, 10, 10, 11, 29, 30, 30, 30, 30, 31, 31, 20};
    Image img(px);
    CIPDataObject h(img.ctx.get(), 23);
    ASSERT_TRUE(h.compute());
    const int n = h.findPeaks(true, 2, 0);
    ASSERT_GE(n, 2);  // the finder counts every peak it saw (10, 20 and 30 here)
    for (int i = 0; i < 2; ++i) {
        const CIPPeakInfo& rec = h.peak->peaks[i];
        const int lo = static_cast<int>(h.getDataValue(rec.start - 1, true));
        const int hi = static_cast<int>(h.getDataValue(rec.end + 1, true));
        double sum = 0;
        int count = 0;
        for (short v : px)
            if (v >= lo && v <= hi) {
                sum += v;
                ++count;
            }
        ASSERT_GT(count, 0);
        EXPECT_NEAR(rec.centroid, sum / count, 1e-4) << i;
        EXPECT_EQ(rec.loc, h.index(rec.centroid, true)) << i;
    }
    // The two largest peaks are the clusters; their centroids lie near 10 and 30.
    std::vector<float> c = {h.peak->peaks[0].centroid, h.peak->peaks[1].centroid};
    std::sort(c.begin(), c.end());
    EXPECT_NEAR(c[0], 10.0f, 0.5f);
    EXPECT_NEAR(c[1], 30.0f, 0.5f);
    // With two peaks the finder notes which lies left (after the centroids moved the locations).
    EXPECT_EQ(h.peak->leftPeakLoc, std::min(h.peak->peaks[0].loc, h.peak->peaks[1].loc));
    EXPECT_EQ(h.peak->rightPeakLoc, std::max(h.peak->peaks[0].loc, h.peak->peaks[1].loc));
}

TEST(CIPDataObjectPeaks, DataCentroidWithoutPixelsIsTheIntegerMidpoint) {
    Image img({0, 1, 2});
    Probe d(img.ctx.get(), 3);
    EXPECT_FLOAT_EQ(d.dataCentroid(5, 8), 6.0f);  // (5 + 8) / 2 truncates
    EXPECT_FLOAT_EQ(d.dataCentroid(-8, -5), -6.0f);
    EXPECT_FLOAT_EQ(d.dataCentroid(1, 2), 1.5f);
}

// ---- image transfer -----------------------------------------------------------------------

TEST(CIPDataObjectTransfer, CopyFromShapeDataReadsRowByRow) {
    Image img({1, 2, 3, 4, 5, 6}, 3, 2);
    Probe d(img.ctx.get(), 6);
    ASSERT_TRUE(d.copyFromShapeData());
    EXPECT_EQ(d.numSamples, 6);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(d.data[i], static_cast<float>(i + 1));
    EXPECT_FLOAT_EQ(d.maxValue, 6.0f);
    EXPECT_EQ(d.maxLocation, 5);
}

TEST(CIPDataObjectTransfer, CopyFromShapeDataStopsAtCapacity) {
    Image img({1, 2, 3, 4, 5, 6}, 3, 2);
    Probe d(img.ctx.get(), 4);
    ASSERT_TRUE(d.data);
    EXPECT_FALSE(d.copyFromShapeData());
    EXPECT_EQ(d.numSamples, 4);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(d.data[i], static_cast<float>(i + 1));
    Probe none(nullptr, 4);
    EXPECT_FALSE(none.copyFromShapeData());
}

TEST(CIPDataObjectTransfer, CopyToShapeDataRoundsAndClamps) {
    struct Case {
        float in;
        short out;
    };
    const Case cases[] = {{40000.0f, 32767}, {-40000.0f, -32767}, {-2.5f, -3},      {2.5f, 3},
                          {1.4f, 1},         {-1.4f, -1},         {32767.4f, 32767}};
    const int n = static_cast<int>(std::size(cases));
    Image img(std::vector<short>(static_cast<size_t>(n), 0));
    CIPDataObject d(img.ctx.get(), n);
    for (int i = 0; i < n; ++i) d.data[i] = cases[i].in;
    EXPECT_TRUE(d.copyToShapeData());
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(img.pixels[static_cast<size_t>(i)], cases[i].out) << cases[i].in;
}

TEST(CIPDataObjectTransfer, CopyToShapeDataNeverReadsPastCapacity) {
    Image img({9, 9, 9, 9, 9});
    CIPDataObject d(img.ctx.get(), 3);
    d.data[0] = 1;
    d.data[1] = 2;
    d.data[2] = 3;
    EXPECT_FALSE(d.copyToShapeData());
    EXPECT_EQ(img.pixels, (std::vector<short>{1, 2, 3, 9, 9}));
}

TEST(CIPDataObjectTransfer, MaskedShapeIsKeptApart) {
    Image img({1, 2});
    Probe d(img.ctx.get(), 2);
    CIPShape* s = img.ctx->createhRectangle(0, 0, 0, 0);
    d.setMaskedShape(s);
    EXPECT_EQ(d.getMaskedShape(), s);
    EXPECT_EQ(d.getShape(), img.ctx->imageShape);
}

}  // namespace
