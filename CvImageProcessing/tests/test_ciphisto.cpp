// Integrals, the descending histogram, grain-table histograms, the plain float histogram and
// shape span statistics, each against sums and counts made directly here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipdataobject.h"
#include "CvImageProcessing/cipgrid.h"
#include "CvImageProcessing/ciphisto.h"
#include "CvImageProcessing/cipline.h"
#include "CvImageProcessing/cipshape.h"

namespace {

// A series with the given entries and scale, marked valid, without a context.
std::unique_ptr<CIPDataObject> seriesOf(const std::vector<float>& v) {
    auto d = std::make_unique<CIPDataObject>(nullptr, static_cast<int>(v.size()));
    std::copy(v.begin(), v.end(), d->data);
    d->valid = true;
    d->minData = -3.0f;
    d->maxData = 9.0f;
    d->dataRange = 12.0f;
    d->lsb = 4.0f;
    d->dataScale = 0.25f;
    return d;
}

std::vector<float> entries(const CIPDataObject& d) {
    return std::vector<float>(d.data, d.data + d.numValues);
}

// An image row whose histogram over 4 bins (values 0..3, lsb 1) is 1, 2, 3, 4.
struct StepImage {
    std::vector<short> px{0, 1, 1, 2, 2, 2, 3, 3, 3, 3};
    CIPSingleProcessing p{px.data(), 10, 1};
};

}  // namespace

// ======================================================================== integrals

TEST(CIPHistoIntegral, ForwardAndReverseAreRunningSums) {
    auto src = seriesOf({1, 2, 3, 4});
    CIPIntegral fwd(nullptr, 4);
    CIPReverseIntegral rev(nullptr, 4);
    ASSERT_TRUE(fwd.integrate(src.get()));
    EXPECT_EQ(entries(fwd), (std::vector<float>{1, 3, 6, 10}));
    EXPECT_FLOAT_EQ(fwd.total, 10.0f);
    EXPECT_FLOAT_EQ(fwd.integrate(0, 2), 5.0f);       // source entries 1 and 2: 2 + 3
    EXPECT_FLOAT_EQ(fwd.valueIsPercent(6.0f), 0.6f);  // a fraction, not a percentage
    EXPECT_EQ(fwd.numSamples, 4);
    EXPECT_EQ(fwd.maxLocation, 3);
    // The scale is the source's.
    EXPECT_FLOAT_EQ(fwd.minData, -3.0f);
    EXPECT_FLOAT_EQ(fwd.maxData, 9.0f);
    EXPECT_FLOAT_EQ(fwd.dataRange, 12.0f);
    EXPECT_FLOAT_EQ(fwd.lsb, 4.0f);
    EXPECT_FLOAT_EQ(fwd.dataScale, 0.25f);
    EXPECT_EQ(fwd.source, src.get());

    // Following another source moves the link: the old source no longer points here.
    ASSERT_TRUE(rev.integrate(src.get()));
    EXPECT_EQ(entries(rev), (std::vector<float>{4, 7, 9, 10}));
    EXPECT_FLOAT_EQ(rev.total, 10.0f);
    EXPECT_EQ(src->integralLink, &rev);
}

TEST(CIPHistoIntegral, LongSeriesMatchDirectSums) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 50.0f);
    std::vector<float> v(300);
    for (float& x : v) x = u(rng);
    auto src = seriesOf(v);
    CIPIntegral fwd(nullptr, 300);
    CIPReverseIntegral rev(nullptr, 300);
    ASSERT_TRUE(fwd.integrate(src.get()));
    ASSERT_TRUE(rev.integrate(src.get()));
    double f = 0.0, r = 0.0;
    for (int i = 0; i < 300; ++i) {
        f += v[static_cast<size_t>(i)];
        r += v[static_cast<size_t>(299 - i)];
        EXPECT_NEAR(fwd.data[i], f, 1e-5 * f) << i;
        EXPECT_NEAR(rev.data[i], r, 1e-5 * r) << i;
    }
    EXPECT_NEAR(fwd.integrate(10, 20), std::accumulate(v.begin() + 11, v.begin() + 21, 0.0), 1e-2);
}

TEST(CIPHistoIntegral, InvalidOrMissingSourceLeavesItInvalid) {
    auto src = seriesOf({1, 2});
    src->valid = false;
    CIPIntegral fwd(nullptr, 2);
    EXPECT_FALSE(fwd.integrate(src.get()));
    EXPECT_FALSE(fwd.valid);
    EXPECT_FALSE(fwd.integrate(static_cast<CIPDataObject*>(nullptr)));
    EXPECT_FLOAT_EQ(fwd.integrate(-5, 99), 0.0f);  // outside the series reads as 0
}

TEST(CIPHistoIntegral, SourceDeletedFirstEndsTheLink) {
    auto src = seriesOf({1, 2, 3});
    auto fwd = std::make_unique<CIPIntegral>(nullptr, 3);
    ASSERT_TRUE(fwd->integrate(src.get()));
    src.reset();
    EXPECT_EQ(fwd->source, nullptr);
    fwd->zoom(0, 1);  // no source: nothing happens
    EXPECT_FALSE(fwd->zoomedData);
    EXPECT_FALSE(fwd->integrate());

    // And the other way round: the integral goes first, the source forgets it.
    auto src2 = seriesOf({1, 2, 3});
    auto fwd2 = std::make_unique<CIPIntegral>(nullptr, 3);
    fwd2->integrate(src2.get());
    fwd2.reset();
    EXPECT_EQ(src2->integralLink, nullptr);
}

TEST(CIPHistoIntegral, ForwardZoomBaseIsTheSumBelowTheWindow) {
    StepImage img;
    CIPDataObject src(&img.p, 4);
    ASSERT_TRUE(src.compute());
    ASSERT_EQ(entries(src), (std::vector<float>{1, 2, 3, 4}));
    CIPIntegral fwd(&img.p, 4);
    ASSERT_TRUE(fwd.integrate(&src));

    src.zoom(2, 3);  // values 2..3 over 4 bins: 2 -> bin 0, 3 -> bin 3
    ASSERT_TRUE(fwd.zoomedData);
    EXPECT_NE(dynamic_cast<CIPIntegral*>(fwd.zoomedData.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CIPReverseIntegral*>(fwd.zoomedData.get()), nullptr);
    EXPECT_FLOAT_EQ(fwd.zoomBase, 3.0f);  // source entries 0 and 1: 1 + 2
    EXPECT_EQ(entries(*fwd.zoomedData), (std::vector<float>{3, 3, 3, 7}));
    // The view's last value as a fraction of the whole and of the window.
    EXPECT_FLOAT_EQ(fwd.valueIsPercent(7.0f), 1.0f);
    EXPECT_FLOAT_EQ(fwd.valueIsNormalizedPercent(3.0f), 3.0f / 7.0f);
    EXPECT_FLOAT_EQ(fwd.valueIsPercent(3.0f), 0.6f);
    // The view receives the source view's zoom offsets.
    EXPECT_FLOAT_EQ(fwd.zoomedData->zoomOffsetLow, src.zoomedData->zoomOffsetLow);
    EXPECT_FLOAT_EQ(fwd.zoomedData->zoomOffsetHigh, src.zoomedData->zoomOffsetHigh);

    // A zoom within the zoom adds the view's part below the new window start.
    const std::vector<float> before = entries(*fwd.zoomedData);
    src.zoom(1, 3);
    EXPECT_FLOAT_EQ(fwd.zoomBase, 3.0f + before[0]);

    // Deleting the views (through the source) takes zoomBase back to 0.
    src.deleteZoomedData();
    EXPECT_FALSE(fwd.zoomedData);
    EXPECT_FLOAT_EQ(fwd.zoomBase, 0.0f);
    EXPECT_FLOAT_EQ(fwd.valueIsNormalizedPercent(5.0f), 0.5f);
    src.zoom(0, 2);
    EXPECT_FLOAT_EQ(fwd.zoomBase, 0.0f);
    src.zoom(2, 3);  // within the a = 0 view: adds its entry 1
    EXPECT_GT(fwd.zoomBase, 0.0f);
    fwd.deleteZoomedData();  // on the integral directly
    EXPECT_FLOAT_EQ(fwd.zoomBase, 0.0f);
    src.zoom(1, 3);
    EXPECT_FLOAT_EQ(fwd.zoomBase, 1.0f);
    fwd.integrate(&src);  // a new integration drops the view too
    EXPECT_FALSE(fwd.zoomedData);
    EXPECT_FLOAT_EQ(fwd.zoomBase, 0.0f);
}

TEST(CIPHistoIntegral, ReverseZoomBaseIsTheSumAboveTheWindow) {
    StepImage img;
    CIPDataObject src(&img.p, 4);
    ASSERT_TRUE(src.compute());
    // Made by the source's own integrate(bool): owned by the source and zoomed with it.
    ASSERT_TRUE(src.integrate(true));
    auto* rev = dynamic_cast<CIPReverseIntegral*>(src.integral.get());
    ASSERT_NE(rev, nullptr);
    EXPECT_EQ(entries(*rev), (std::vector<float>{4, 7, 9, 10}));

    src.zoom(2, 3);  // the window reaches the last entry
    ASSERT_TRUE(rev->zoomedData);
    EXPECT_NE(dynamic_cast<CIPReverseIntegral*>(rev->zoomedData.get()), nullptr);
    EXPECT_FLOAT_EQ(rev->zoomBase, 0.0f);
    EXPECT_EQ(entries(*rev->zoomedData), (std::vector<float>{4, 4, 4, 7}));
    src.deleteZoomedData();

    src.zoom(0, 1);  // the two top entries lie above: 4 + 3
    EXPECT_FLOAT_EQ(rev->zoomBase, 7.0f);
    EXPECT_FLOAT_EQ(rev->valueIsPercent(3.0f), 1.0f);
}

TEST(CIPHistoIntegral, OwnedByAContextAfterItsSource) {
    StepImage img;
    auto* src = img.p.adoptDataObject([&] { return std::make_unique<CIPDataObject>(&img.p, 4); });
    auto* fwd = static_cast<CIPIntegral*>(
        img.p.adoptDataObject([&] { return std::make_unique<CIPIntegral>(&img.p, 4); }));
    ASSERT_NE(src, nullptr);
    ASSERT_NE(fwd, nullptr);
    ASSERT_TRUE(src->compute());
    ASSERT_TRUE(fwd->integrate(src));
    src->zoom(2, 3);
    EXPECT_FLOAT_EQ(fwd->zoomBase, 3.0f);
    img.p.deleteDataObject(src);  // the source goes first
    EXPECT_EQ(fwd->source, nullptr);
    fwd->deleteZoomedData();
    EXPECT_FLOAT_EQ(fwd->zoomBase, 0.0f);
}

// ======================================================================== reverse histogram

TEST(CIPHistoReverse, HighestValuesInEntryZero) {
    std::vector<short> px{0, 5, 10};
    CIPSingleProcessing p(px.data(), 3, 1);
    CIPReverseDataObject r(&p, 11);
    ASSERT_TRUE(r.compute());
    std::vector<float> want(11, 0.0f);
    want[0] = want[5] = want[10] = 1.0f;
    EXPECT_EQ(entries(r), want);
    // Reads keep the forward mapping.
    EXPECT_FLOAT_EQ(r.getDataValue(0, false), 0.0f);
    EXPECT_FLOAT_EQ(r.getDataValue(10, false), 10.0f);
}

TEST(CIPHistoReverse, MirrorsTheForwardHistogramAndZoomsForward) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> u(0, 20);
    std::vector<short> px(400);
    for (short& v : px) v = static_cast<short>(u(rng));
    px[0] = 0;
    px[1] = 20;  // lsb 1 over 21 bins
    CIPSingleProcessing p(px.data(), 20, 20);
    CIPReverseDataObject r(&p, 21);
    ASSERT_TRUE(r.compute());
    std::vector<float> count(21, 0.0f);
    for (short v : px) count[static_cast<size_t>(20 - v)] += 1.0f;
    EXPECT_EQ(entries(r), count);
    EXPECT_FLOAT_EQ(r.total, 400.0f);

    r.zoom(2, 8);  // a plain forward view over the values 2..8
    ASSERT_TRUE(r.zoomedData);
    EXPECT_EQ(dynamic_cast<CIPReverseDataObject*>(r.zoomedData.get()), nullptr);
    CIPDataObject ref(&p, 21);
    ASSERT_TRUE(ref.compute());
    ref.zoom(2, 8);
    EXPECT_EQ(entries(*r.zoomedData), entries(*ref.zoomedData));
    EXPECT_FLOAT_EQ(r.getMaxData(), 8.0f);
}

// ======================================================================== grain tables

namespace {

std::vector<REGION> emptyTable() { return std::vector<REGION>(CIPAreaHistogram::kNumRegions); }

void use(REGION& r, double height, double area, double length, double diameter) {
    r.inUse = 1;
    r.height = height;
    r.area = area;
    r.length = length;
    r.diameter = diameter;
}

}  // namespace

TEST(CIPHistoRegion, EachClassReadsItsOwnField) {
    std::vector<REGION> t = emptyTable();
    use(t[3], 1.0, 10.0, 100.0, 1000.0);
    use(t[4000], 2.0, 20.0, 200.0, 2000.0);
    t[17].inUse = 0;
    t[17].area = -55.0;  // not in use: ignored
    CIPAreaHistogram area(t.data(), nullptr, 11);
    CIPHeightHistogram height(t.data(), nullptr, 11);
    CIPLengthHistogram length(t.data(), nullptr, 11);
    CIPDiameterHistogram diameter(t.data(), nullptr, 11);
    struct Case {
        CIPAreaHistogram* h;
        float lo, hi;
    } cases[] = {{&height, 1, 2}, {&area, 10, 20}, {&length, 100, 200}, {&diameter, 1000, 2000}};
    for (const Case& c : cases) {
        ASSERT_TRUE(c.h->compute());
        EXPECT_EQ(c.h->numSamples, 2);
        EXPECT_FLOAT_EQ(c.h->minData, c.lo);
        EXPECT_FLOAT_EQ(c.h->maxData, c.hi);
        EXPECT_FLOAT_EQ(c.h->total, 2.0f);
        EXPECT_FLOAT_EQ(c.h->data[0], 1.0f);
        EXPECT_FLOAT_EQ(c.h->data[10], 1.0f);
        EXPECT_FLOAT_EQ(c.h->getDataValue(4000L), c.hi);
        EXPECT_EQ(c.h->index(4000L, true), 10);  // the bin of a given grain
        EXPECT_EQ(c.h->index(3L, true), 0);
    }
}

TEST(CIPHistoRegion, EqualValuesWidenToOneUnit) {
    std::vector<REGION> t = emptyTable();
    for (int i : {5, 6, 4999}) use(t[static_cast<size_t>(i)], 0, 5.0, 0, 0);
    CIPAreaHistogram h(t.data(), nullptr, 2);
    ASSERT_TRUE(h.compute());
    EXPECT_FLOAT_EQ(h.minData, 5.0f);
    EXPECT_FLOAT_EQ(h.maxData, 6.0f);
    EXPECT_FLOAT_EQ(h.lsb, 1.0f);
    EXPECT_EQ(entries(h), (std::vector<float>{3, 0}));
}

TEST(CIPHistoRegion, NarrowingShrinksTheSamplesForGood) {
    std::vector<REGION> t = emptyTable();
    const double areas[] = {1, 2, 3, 10};
    for (int i = 0; i < 4; ++i) use(t[static_cast<size_t>(i * 7)], 0, areas[i], 0, 0);
    CIPAreaHistogram h(t.data(), nullptr, 3);
    EXPECT_FALSE(h.compute(0, 100));  // no samples yet: nothing changes
    ASSERT_TRUE(h.compute());
    EXPECT_EQ(h.numSamples, 4);
    ASSERT_TRUE(h.compute(2, 3));
    EXPECT_EQ(h.numSamples, 2);
    EXPECT_FLOAT_EQ(h.minData, 2.0f);
    EXPECT_FLOAT_EQ(h.maxData, 3.0f);
    EXPECT_EQ(entries(h), (std::vector<float>{1, 0, 1}));
    ASSERT_TRUE(h.compute(0, 100));
    EXPECT_EQ(h.numSamples, 2);       // 1 and 10 are gone
    EXPECT_FALSE(h.compute(50, 60));  // nothing kept
    EXPECT_FALSE(h.valid);
    ASSERT_TRUE(h.compute());  // a new collection starts from the table again
    EXPECT_EQ(h.numSamples, 4);
}

TEST(CIPHistoRegion, FixedBinsMatchADirectCountAndZoomInPlace) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> u(0, 99);
    std::vector<REGION> t = emptyTable();
    std::vector<int> values;
    for (int i = 0; i < CIPAreaHistogram::kNumRegions; i += 3) {
        const int v = u(rng);
        use(t[static_cast<size_t>(i)], 0, v + 0.25, 0, 0);  // the fraction survives to float
        values.push_back(v);
    }
    t[1].inUse = 1;
    t[1].area = 0.25;
    t[2].inUse = 1;
    t[2].area = 99.25;  // range 0.25 .. 99.25: lsb 1 over 100 bins
    values.push_back(0);
    values.push_back(99);
    CIPAreaHistogram h(t.data(), nullptr, 100);
    ASSERT_TRUE(h.compute());
    std::vector<float> count(100, 0.0f);
    for (int v : values) count[static_cast<size_t>(v)] += 1.0f;
    EXPECT_EQ(h.numSamples, static_cast<int>(values.size()));
    EXPECT_FLOAT_EQ(h.lsb, 1.0f);
    EXPECT_EQ(entries(h), count);
    EXPECT_FLOAT_EQ(h.valueIsPercent(h.maxValue),
                    *std::max_element(count.begin(), count.end()) / values.size());

    // Bins 10 and 19 hold the values 10.25 and 19.25: the histogram keeps 10 .. 19.
    h.zoom(10, 19);
    EXPECT_FALSE(h.zoomedData);
    const auto kept =
        std::count_if(values.begin(), values.end(), [](int v) { return v >= 10 && v <= 18; });
    EXPECT_EQ(h.numSamples, kept);  // 19.25 is above the truncated limit 19
    EXPECT_FLOAT_EQ(h.minData, 10.25f);
}

TEST(CIPHistoRegion, NoGrainInUseOrNoTableIsNotValid) {
    std::vector<REGION> t = emptyTable();
    CIPHeightHistogram h(t.data(), nullptr, 10);
    EXPECT_FALSE(h.compute());
    EXPECT_FALSE(h.valid);
    EXPECT_FALSE(h.samples);
    CIPLengthHistogram none(nullptr, nullptr, 10);
    EXPECT_FALSE(none.compute());
    EXPECT_FLOAT_EQ(none.getDataValue(3L), 0.0f);
}

// ======================================================================== plain histogram

TEST(CIPHistoPlain, AutoScaleOverTheInput) {
    float in[] = {0, 5, 5, 10};
    CIPHistogram h(in, 4, 11);
    EXPECT_EQ(h.processing, nullptr);
    ASSERT_TRUE(h.compute());
    std::vector<float> want(11, 0.0f);
    want[0] = 1;
    want[5] = 2;
    want[10] = 1;
    EXPECT_EQ(entries(h), want);
    EXPECT_FLOAT_EQ(h.minData, 0.0f);
    EXPECT_FLOAT_EQ(h.maxData, 10.0f);
    EXPECT_EQ(h.maxLocation, 5);
    EXPECT_EQ(h.numSamples, 4);
}

TEST(CIPHistoPlain, RandomInputMatchesADirectCount) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-40.0f, 60.0f);
    std::vector<float> in(1000);
    for (float& v : in) v = u(rng);
    CIPHistogram h;
    h.init(in.data(), 1000, 16);
    ASSERT_TRUE(h.compute());
    const float lo = *std::min_element(in.begin(), in.end());
    const float hi = *std::max_element(in.begin(), in.end());
    const float scale = 15.0f / (hi - lo);
    std::vector<float> count(16, 0.0f);
    for (float v : in) {
        const int i = std::clamp(static_cast<int>(std::floor((v - lo) * scale + 0.5f)), 0, 15);
        count[static_cast<size_t>(i)] += 1.0f;
    }
    EXPECT_EQ(entries(h), count);
    EXPECT_FLOAT_EQ(h.minData, lo);
    EXPECT_FLOAT_EQ(h.maxData, hi);
}

TEST(CIPHistoPlain, NoInputIsNotValid) {
    CIPHistogram h;
    EXPECT_FALSE(h.compute());
    float one = 3.0f;
    h.init(&one, 0, 4);
    EXPECT_FALSE(h.compute());
    h.init(&one, 1, 4);  // one value: zero range, every value in bin 0
    ASSERT_TRUE(h.compute());
    EXPECT_EQ(entries(h), (std::vector<float>{1, 0, 0, 0}));
}

// ======================================================================== shape statistics

namespace {

// An image drawn from a picture ('#' is 100, '.' is 0) with its grains split out.
struct Grains {
    int cols, rows;
    std::vector<short> px;
    std::unique_ptr<CIPSingleProcessing> p;
    std::unique_ptr<CIPhRectangle> frame;
    CIPShape* split = nullptr;

    explicit Grains(const std::vector<std::string>& art)
        : cols(static_cast<int>(art[0].size())), rows(static_cast<int>(art.size())) {
        for (const auto& row : art)
            for (char c : row) px.push_back(c == '#' ? 100 : 0);
        p = std::make_unique<CIPSingleProcessing>(px.data(), cols, rows);
        frame = std::make_unique<CIPhRectangle>(p.get(), 0, 0, cols - 1, rows - 1);
        split = frame->makeSubShapes(p.get(), 50, true);
    }
};

// Mean and deviation of run lengths (pixels - 1, summed per line) over lines that hold pixels.
void spanStats(const std::vector<std::string>& art, bool byColumn, float& mean, float& sd) {
    std::vector<double> lens;
    const size_t n = byColumn ? art[0].size() : art.size();
    for (size_t i = 0; i < n; ++i) {
        int len = 0, runs = 0;
        bool in = false;
        const size_t m = byColumn ? art.size() : art[0].size();
        for (size_t j = 0; j < m; ++j) {
            const bool on = (byColumn ? art[j][i] : art[i][j]) == '#';
            if (on) len += in ? 1 : 0, runs += in ? 0 : 1;
            in = on;
        }
        if (runs > 0) lens.push_back(len);
    }
    double s = 0, s2 = 0;
    for (double l : lens) s += l, s2 += l * l;
    mean = static_cast<float>(s / lens.size());
    const double var = s2 / lens.size() - (s / lens.size()) * (s / lens.size());
    sd = var > 0 ? static_cast<float>(std::sqrt(var)) : 0.0f;
}

}  // namespace

TEST(CIPHistoShapeStats, RowsOfThreeFiveAndSeven) {
    const std::vector<std::string> art = {"###....", "#####..", "#######"};
    Grains g(art);
    ASSERT_NE(g.split, nullptr);
    ASSERT_EQ(g.split->getNumShapes(), 1);
    CIPShape* grain = g.split->firstSubShape;
    ASSERT_EQ(grain->vGrid, nullptr);
    CIPShapeStatistics st(g.p.get());
    st.setShape(grain);
    ASSERT_TRUE(st.compute());
    EXPECT_FLOAT_EQ(st.data[0], 0.0f);
    EXPECT_FLOAT_EQ(st.data[1], 4.0f);                            // lengths 2, 4, 6
    EXPECT_NEAR(st.data[2], std::sqrt(56.0 / 3.0 - 16.0), 1e-5);  // ~1.633
    float cm, cs;
    spanStats(art, true, cm, cs);  // columns: 2, 2, 2, 1, 1, 0, 0
    EXPECT_NEAR(st.data[3], cm, 1e-5);
    EXPECT_NEAR(st.data[4], cs, 1e-5);
    EXPECT_FLOAT_EQ(st.data[5], 15.0f);
    EXPECT_EQ(grain->vGrid, nullptr);  // the caller's shape is left as it was
    // With a column grid of its own the shape gives the same values.
    grain->makeVGrid();
    std::vector<float> first(st.data, st.data + 6);
    ASSERT_TRUE(st.compute());
    EXPECT_EQ(std::vector<float>(st.data, st.data + 6), first);
}

TEST(CIPHistoShapeStats, GridWithoutLinesGivesZeros) {
    CIPShapeStatistics st(nullptr);
    CIPGrid empty;
    float out[2] = {7, 7};
    EXPECT_TRUE(st.compute(&empty, out));
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    // A run of equal rows: the deviation is 0, not the root of a rounding residue.
    CIPGrid rows;
    for (int y = 0; y < 9; ++y) rows.addLineSegment(new CIPHLine(3, y, 10));
    rows.setNumPointsInGrid();
    EXPECT_TRUE(st.compute(&rows, out));
    EXPECT_FLOAT_EQ(out[0], 7.0f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    st.setShape(nullptr);
    EXPECT_TRUE(st.compute());
    EXPECT_FLOAT_EQ(st.data[5], 0.0f);
}

TEST(CIPHistoShapeStats, GrainsOrderedByAreaLargestFirst) {
    const std::vector<std::string> art = {
        "##########", "..........",                              // 10 pixels
        "##########", "##########", "##########", "..........",  // 30 pixels
        "##########", "##########",                              // 20 pixels
    };
    Grains g(art);
    ASSERT_NE(g.split, nullptr);
    ASSERT_EQ(g.split->getNumShapes(), 3);
    CIPShapesStatistics all(g.p.get(), g.split);
    EXPECT_EQ(all.numShapes, 3);
    EXPECT_EQ(all.firstShape, g.split->firstSubShape);
    ASSERT_TRUE(all.compute());
    EXPECT_FLOAT_EQ(all.getData(0)[5], 30.0f);
    EXPECT_FLOAT_EQ(all.getData(1)[5], 20.0f);
    EXPECT_FLOAT_EQ(all.getData(2)[5], 10.0f);
    EXPECT_FLOAT_EQ(all.getData(0)[1], 9.0f);
    EXPECT_FLOAT_EQ(all.getData(0)[3], 2.0f);  // every column of the 30-pixel grain spans 3 rows
    EXPECT_EQ(all.getData(3), nullptr);

    CIPPoint inTwenty(4, 7);
    CIPPoint outside(4, 1);
    ASSERT_NE(all.getData(&inTwenty), nullptr);
    EXPECT_FLOAT_EQ(all.getData(&inTwenty)[5], 20.0f);
    EXPECT_EQ(all.getData(&outside), nullptr);

    // A shape without grains stands for itself.
    CIPShapesStatistics whole(g.p.get(), g.frame.get());
    EXPECT_EQ(whole.numShapes, 1);
    EXPECT_EQ(whole.firstShape, g.frame.get());
    ASSERT_TRUE(whole.compute());
    EXPECT_FLOAT_EQ(whole.getData(0)[5], 80.0f);
}
