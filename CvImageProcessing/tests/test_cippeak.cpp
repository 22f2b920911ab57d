#include "CvImageProcessing/cippeak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using Series = std::vector<float>;

// Adds a triangular peak of the given height centred on c (half-width w) onto s.
void addTriangle(Series& s, int c, float height, int w) {
    for (int k = -w; k <= w; ++k) {
        const int i = c + k;
        if (i >= 0 && i < static_cast<int>(s.size()))
            s[static_cast<size_t>(i)] +=
                height * static_cast<float>(w - std::abs(k)) / static_cast<float>(w);
    }
}

std::vector<int> locs(const CIPPeakLocator& l) {
    std::vector<int> out;
    for (int i = 0; i < l.numPeaks; ++i) out.push_back(l.peaks[i].loc);
    return out;
}

struct Rec {
    int start, loc, end;
    float height, width;
    bool edge;
};

void expectRecord(const CIPPeakInfo& p, const Rec& r) {
    EXPECT_EQ(p.start, r.start);
    EXPECT_EQ(p.loc, r.loc);
    EXPECT_EQ(p.end, r.end);
    EXPECT_FLOAT_EQ(p.height, r.height);
    EXPECT_FLOAT_EQ(p.width, r.width);
    EXPECT_EQ(p.edgePeak, r.edge);
    EXPECT_FLOAT_EQ(p.centroid, static_cast<float>(r.loc));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction, settings, copies

TEST(CIPPeakLocatorSetup, ConstructorDefaults) {
    Series s(8, 0.0f);
    CIPPeakLocator l(s.data(), 8);
    EXPECT_EQ(l.data, s.data());
    EXPECT_EQ(l.size, 8);
    EXPECT_EQ(l.numPeaks, 0);
    EXPECT_EQ(l.thresholdCount, 0);
    EXPECT_EQ(l.minPeakToPeak, 0);
    EXPECT_EQ(l.maxPeakDx, 0.0f);
    EXPECT_EQ(l.peakToValleyThreshold, 0.0f);
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(l.peaks[i].height, -1.0f);  // default records

    CIPPeak p(s.data(), 8);
    EXPECT_EQ(p.thresholdCount, 2);
    EXPECT_EQ(p.peakThresh[0], 0.0f);
    EXPECT_EQ(p.peakThresh[1], 0.0f);
    EXPECT_FALSE(p.getValidPeakDistance());
}

TEST(CIPPeakLocatorSetup, SettersAndThresholdTable) {
    Series s(4, 0.0f);
    CIPPeakLocator l(s.data(), 4);
    l.setMaxPeakDx(2.5f);
    l.setPeakToValleyThreshold(30.0f);
    l.setMinPeakToPeak(7);
    EXPECT_EQ(l.maxPeakDx, 2.5f);
    EXPECT_EQ(l.peakToValleyThreshold, 30.0f);
    EXPECT_EQ(l.minPeakToPeak, 7);

    float six[6] = {1, 2, 3, 4, 5, 6};
    l.setPeakThresh(six, 6);  // at most four entries
    EXPECT_EQ(l.thresholdCount, 4);
    EXPECT_EQ(l.peakThresh[3], 4.0f);
    l.setPeakThresh(six, 1);
    EXPECT_EQ(l.thresholdCount, 1);

    CIPPeak p(s.data(), 4);
    p.setPeakThresh(10.0f, 20.0f);  // the first argument goes to the second entry
    EXPECT_EQ(p.peakThresh[0], 20.0f);
    EXPECT_EQ(p.peakThresh[1], 10.0f);
    p.setPeakSelector(3);
    EXPECT_EQ(p.peakSelector, 3);
}

TEST(CIPPeakLocatorSetup, CopiesOwnTheirTable) {
    Series s = {0, 1, 2, 1, 0};
    CIPPeak a(s.data(), 5);
    a.findPeaks();
    CIPPeak b(a);
    EXPECT_NE(b.peaks, a.peaks);
    EXPECT_EQ(b.numPeaks, 1);
    b.peaks[0].loc = 4;
    EXPECT_EQ(a.peaks[0].loc, 2);
    CIPPeak c(s.data(), 2);
    c = a;
    EXPECT_NE(c.peaks, a.peaks);
    EXPECT_EQ(c.size, 5);
    EXPECT_EQ(c.peaks[0].loc, 2);
}

// ---------------------------------------------------------------------------------------------
// All local maxima

TEST(CIPPeakLocatorFind, SinglePeakRecord) {
    Series s = {0, 1, 2, 1, 0};
    CIPPeakLocator l(s.data(), 5);
    ASSERT_EQ(l.findPeaks(), 1);
    expectRecord(l.peaks[0], {0, 2, 4, 2.0f, 5.0f, false});
}

TEST(CIPPeakLocatorFind, PlateauTakesItsLastSample) {
    Series s = {0, 2, 2, 2, 0};
    CIPPeakLocator l(s.data(), 5);
    ASSERT_EQ(l.findPeaks(), 1);
    expectRecord(l.peaks[0], {0, 3, 4, 2.0f, 5.0f, false});
}

TEST(CIPPeakLocatorFind, EdgePeaksAndTheirRemoval) {
    Series s = {3, 2, 1, 2, 3};
    CIPPeakLocator l(s.data(), 5);
    ASSERT_EQ(l.findPeaks(), 2);
    expectRecord(l.peaks[0], {0, 0, 2, 3.0f, 3.0f, true});
    expectRecord(l.peaks[1], {2, 4, 4, 3.0f, 3.0f, true});
    EXPECT_EQ(l.findPeaks(true), 2);
    EXPECT_EQ(l.findPeaks(false), 0);
}

TEST(CIPPeakLocatorFind, SeveralPeaks) {
    Series s = {0, 3, 1, 5, 0, 2, 0};
    CIPPeakLocator l(s.data(), 7);
    ASSERT_EQ(l.findPeaks(), 3);
    expectRecord(l.peaks[0], {0, 1, 2, 3.0f, 3.0f, false});
    expectRecord(l.peaks[1], {2, 3, 4, 5.0f, 3.0f, false});
    expectRecord(l.peaks[2], {4, 5, 6, 2.0f, 3.0f, false});
}

TEST(CIPPeakLocatorFind, FlatMonotonicAndTinySeries) {
    Series flat(6, 4.0f);
    CIPPeakLocator f(flat.data(), 6);
    EXPECT_EQ(f.findPeaks(), 1);  // only the edge peak at 0
    EXPECT_TRUE(f.peaks[0].edgePeak);
    EXPECT_EQ(f.findPeaks(false), 0);

    Series rising = {0, 1, 2, 3};
    CIPPeakLocator r(rising.data(), 4);
    ASSERT_EQ(r.findPeaks(), 1);
    EXPECT_EQ(r.peaks[0].loc, 3);
    EXPECT_TRUE(r.peaks[0].edgePeak);

    Series one = {1};
    CIPPeakLocator o(one.data(), 1);
    EXPECT_EQ(o.findPeaks(), 0);
    CIPPeakLocator none(nullptr, 0);
    EXPECT_EQ(none.findPeaks(), 0);
}

TEST(CIPPeakLocatorFind, HeightThresholdRemovesEqualHeights) {
    Series s = {0, 3, 1, 5, 0, 2, 0};
    CIPPeakLocator l(s.data(), 7);
    EXPECT_EQ(l.findPeaks(2, false, 0), 2);  // height 2 is not above 2
    EXPECT_EQ(locs(l), (std::vector<int>{1, 3}));
    EXPECT_EQ(l.findPeaks(3, false, 0), 1);
    EXPECT_EQ(locs(l), (std::vector<int>{3}));
    EXPECT_EQ(l.findPeaks(5, false, 0), 0);
}

// Indices are 32-bit: peaks past sample 65,535 are found at their true positions.
TEST(CIPPeakLocatorFind, SeriesLongerThan64KiSamples) {
    Series s(70000, 0.0f);
    const std::vector<int> where = {1000, 40000, 66000, 69000};
    const std::vector<float> heights = {5, 7, 9, 8};
    for (size_t k = 0; k < where.size(); ++k) addTriangle(s, where[k], heights[k], 10);
    CIPPeakLocator l(s.data(), 70000);
    EXPECT_EQ(l.findPeaks(0, false, 4), 4);
    EXPECT_EQ(locs(l), where);
    EXPECT_EQ(l.peaks[3].end, 69999);

    CIPPeak p(s.data(), 70000);
    ASSERT_EQ(p.findPeaks(0, false, 2), 4);
    EXPECT_EQ(p.peaks[0].loc, 66000);  // highest first
    EXPECT_EQ(p.peaks[1].loc, 69000);
    float pos = 0;
    int i = 1;
    pos = p.getPeak(i);
    EXPECT_EQ(pos, 69000.0f);
}

// ---------------------------------------------------------------------------------------------
// Cut-off centroids, sums, thresholds

namespace {
// Peak at 2 with a shoulder: the 50 % window is 1..6 (values 1 10 8 8 8 1), whose centroid
// (weights value - 1: 0 9 7 7 7 0) is 1 + round(72 / 30) = 3.
Series shoulder() { return {0, 1, 10, 8, 8, 8, 1, 0}; }
}  // namespace

TEST(CIPPeakLocatorThreshold, CutoffCentroidMovesThePeak) {
    Series s = shoulder();
    CIPPeakLocator l(s.data(), 8);
    ASSERT_EQ(l.findPeaks(), 1);
    EXPECT_EQ(l.peaks[0].loc, 2);
    EXPECT_TRUE(l.thresholdPeak(0, 50.0f, 8.0f));
    EXPECT_EQ(l.peaks[0].loc, 3);
    EXPECT_FLOAT_EQ(l.peaks[0].centroid, 3.0f);
    EXPECT_EQ(l.peaks[0].start, 1);
    EXPECT_EQ(l.peaks[0].end, 6);
}

TEST(CIPPeakLocatorThreshold, ShiftLimitKeepsLocButWritesWindow) {
    Series s = shoulder();
    CIPPeakLocator l(s.data(), 8);
    l.findPeaks();
    EXPECT_FALSE(l.thresholdPeak(0, 50.0f, 1.0f));  // shift 1 is not below 1
    EXPECT_EQ(l.peaks[0].loc, 2);
    EXPECT_EQ(l.peaks[0].start, 1);
    EXPECT_EQ(l.peaks[0].end, 6);
    EXPECT_FALSE(l.thresholdPeak(1, 50.0f, 8.0f));  // no such record
}

TEST(CIPPeakLocatorThreshold, EdgeAndDefaultedRecordsAreNotRefined) {
    Series s = {5, 4, 3, 2, 1};
    CIPPeakLocator l(s.data(), 5);
    ASSERT_EQ(l.findPeaks(), 1);
    EXPECT_FALSE(l.thresholdPeak(0, 50.0f, 5.0f));
    Series t = shoulder();
    CIPPeakLocator m(t.data(), 8);
    m.findPeaks();
    m.peaks[0].defaultedPeak = true;
    EXPECT_FALSE(m.thresholdPeak(0, 50.0f, 8.0f));
    EXPECT_EQ(m.peaks[0].start, 0);  // untouched
}

TEST(CIPPeakLocatorThreshold, ThresholdPeaksUsesTheTableByPosition) {
    Series s = shoulder();
    s.insert(s.end(), {0, 1, 10, 8, 8, 8, 1, 0});  // the same shape again at 8..15
    CIPPeakLocator l(s.data(), 16);
    ASSERT_EQ(l.findPeaks(), 2);
    float pct[1] = {50.0f};
    l.setPeakThresh(pct, 1);  // only the first record is refined
    l.thresholdPeaks(2);
    EXPECT_EQ(locs(l), (std::vector<int>{3, 10}));
}

TEST(CIPPeakLocatorThreshold, SumOverTheCutoffWindow) {
    Series s = shoulder();
    CIPPeakLocator l(s.data(), 8);
    l.findPeaks();
    ASSERT_TRUE(l.sumData(0, 50.0f));
    EXPECT_FLOAT_EQ(l.peaks[0].sum, 1 + 10 + 8 + 8 + 8 + 1);
    EXPECT_FALSE(l.sumData(1, 50.0f));
    EXPECT_FALSE(l.sumData(-1, 50.0f));
}

TEST(CIPPeakThreshold, ThresholdAllPeaksSkipsEdges) {
    Series s = shoulder();
    s[0] = 3;  // falls at its start: an edge peak at 0
    CIPPeak p(s.data(), 8);
    ASSERT_EQ(p.findPeaks(), 2);
    p.thresholdAllPeaks(50.0f);
    EXPECT_EQ(p.peaks[0].loc, 0);
    EXPECT_EQ(p.peaks[1].loc, 3);
    EXPECT_FLOAT_EQ(p.peaks[1].centroid, 3.0f);
}

// ---------------------------------------------------------------------------------------------
// Filters

TEST(CIPPeakLocatorFilter, MinSpacingWithCountTwoKeepsTheHigher) {
    for (bool higherRight : {true, false}) {
        Series s(20, 0.0f);
        s[5] = higherRight ? 5.0f : 8.0f;
        s[8] = higherRight ? 8.0f : 5.0f;
        CIPPeakLocator l(s.data(), 20);
        l.setMinPeakToPeak(5);
        ASSERT_EQ(l.findPeaks(), 3);  // with the edge peak at 0
        l.findPeaks(false);
        ASSERT_EQ(l.numPeaks, 2);
        l.minSpacingFilter(2);
        ASSERT_EQ(l.numPeaks, 1);
        EXPECT_EQ(l.peaks[0].loc, higherRight ? 8 : 5);
        EXPECT_EQ(l.peaks[0].height, 8.0f);
    }
}

TEST(CIPPeakLocatorFilter, MinSpacingRefillsFromTheNextHighest) {
    // Peaks 10 (h5), 13 (h9), 30 (h7), 50 (h4); 10 lies too close to the highest.
    Series s(60, 0.0f);
    s[10] = 5;
    s[13] = 9;
    s[30] = 7;
    s[50] = 4;
    CIPPeakLocator l(s.data(), 60);
    l.setMinPeakToPeak(5);
    l.findPeaks(false);
    ASSERT_EQ(l.numPeaks, 4);
    l.minSpacingFilter(3);
    EXPECT_EQ(locs(l), (std::vector<int>{13, 30, 50}));
}

TEST(CIPPeakLocatorFilter, MinSpacingLeftOfTheMaximumKeepsTheHigherOfAPair) {
    // 10 (h7) and 13 (h5) lie left of the highest (30, h9): the lower of the pair goes.
    Series s(70, 0.0f);
    s[10] = 7;
    s[13] = 5;
    s[30] = 9;
    s[60] = 4;
    CIPPeakLocator l(s.data(), 70);
    l.setMinPeakToPeak(5);
    l.findPeaks(false);
    l.minSpacingFilter(3);
    EXPECT_EQ(locs(l), (std::vector<int>{10, 30, 60}));
}

TEST(CIPPeakLocatorFilter, MinSpacingZeroKeepsAll) {
    Series s = {0, 3, 1, 5, 0, 2, 0};
    CIPPeakLocator l(s.data(), 7);
    l.findPeaks();
    l.minSpacingFilter(3);
    EXPECT_EQ(locs(l), (std::vector<int>{1, 3, 5}));
    CIPPeakLocator e(s.data(), 7);
    e.minSpacingFilter(2);  // no records: nothing happens
    EXPECT_EQ(e.numPeaks, 0);
}

// The peak-to-valley filter's window limit is the fixed sample 511, whatever the series length.
TEST(CIPPeakLocatorFilter, PeakToValleyWindowEndsAtSample511) {
    // 50 % window of a triangle of half-width 10 centred on c: c-5 .. c+5.
    struct Case {
        int centre;
        bool kept;
    } cases[] = {{506, true}, {507, false}, {200, true}};
    for (const Case& c : cases) {
        Series s(1024, 0.0f);
        addTriangle(s, c.centre, 10.0f, 10);
        CIPPeakLocator l(s.data(), 1024);
        l.setPeakToValleyThreshold(50.0f);
        l.findPeaks(false);
        ASSERT_EQ(l.numPeaks, 1);
        l.peakToValleyThresholdFilter(1);
        EXPECT_EQ(l.numPeaks, c.kept ? 1 : 0) << "centre " << c.centre;
        if (c.kept) {
            // Kept records are restored as found.
            EXPECT_EQ(l.peaks[0].loc, c.centre);
            EXPECT_EQ(l.peaks[0].start, c.centre - 10);
            EXPECT_EQ(l.peaks[0].end, 1023);  // the flat tail falls to the end
        }
    }
}

TEST(CIPPeakLocatorFilter, PeakToValleyRemovesPeaksThatDoNotStandOut) {
    Series s(100, 0.0f);
    addTriangle(s, 20, 10.0f, 4);  // a clear peak
    for (int i = 50; i <= 90; ++i)
        s[static_cast<size_t>(i)] = 8.0f;  // a small bump at the left of a wide shoulder
    s[55] = 9.0f;
    Series left(100, 0.0f);
    for (int i = 0; i < 6; ++i)
        left[static_cast<size_t>(i)] = 9.0f + (i == 1 ? 1.0f : 0.0f);  // no low sample on the left
    left[0] = 8.0f;

    CIPPeakLocator l(s.data(), 100);
    l.setPeakToValleyThreshold(50.0f);
    l.findPeaks(false);
    ASSERT_EQ(locs(l), (std::vector<int>{20, 55}));
    l.peakToValleyThresholdFilter(3);
    EXPECT_EQ(locs(l), (std::vector<int>{20}));

    CIPPeakLocator m(left.data(), 100);
    m.setPeakToValleyThreshold(50.0f);
    m.findPeaks(false);
    ASSERT_EQ(locs(m), (std::vector<int>{1}));
    m.peakToValleyThresholdFilter(1);
    EXPECT_EQ(m.numPeaks, 0);
}

// ---------------------------------------------------------------------------------------------
// Records, ordering

TEST(CIPPeakLocatorRecords, RemoveAndMaxIndex) {
    Series s = {0, 3, 1, 7, 0, 7, 0, 2, 0};
    CIPPeakLocator l(s.data(), 9);
    ASSERT_EQ(l.findPeaks(), 4);
    EXPECT_EQ(l.getMaxPeakIndex(4), 1);  // first of the equal heights
    EXPECT_EQ(l.getMaxPeakIndex(1), 0);
    EXPECT_EQ(l.getMaxPeakIndex(99), 1);
    l.removePeak(-1);
    l.removePeak(4);
    EXPECT_EQ(l.numPeaks, 4);
    l.removePeak(1);
    EXPECT_EQ(locs(l), (std::vector<int>{1, 5, 7}));
    l.orderBySize(3);
    EXPECT_EQ(locs(l), (std::vector<int>{5, 1, 7}));
    l.orderByLocation(3);
    EXPECT_EQ(locs(l), (std::vector<int>{1, 5, 7}));
}

TEST(CIPPeakLocatorRecords, Inflections) {
    Series s = {0, 1, 2, 6, 7, 8, 7, 3, 2, 1, 0};
    CIPPeakLocator l(s.data(), 11);
    ASSERT_EQ(l.findPeaks(), 1);
    l.findLeftInflections();
    EXPECT_EQ(l.peaks[0].loc, 2);  // steepest rise 2 -> 6
    l.findPeaks();
    l.findRightInflections();
    EXPECT_EQ(l.peaks[0].loc, 6);  // steepest fall 7 -> 3
}

// ---------------------------------------------------------------------------------------------
// Valleys

TEST(CIPPeakLocatorValleys, BetweenPeaksAndAtTheEdges) {
    Series s = {0, 5, 1, 4, 2, 6, 0};
    CIPPeakLocator l(s.data(), 7);
    ASSERT_EQ(l.findValleys(s.data(), 0.0f, 0.0f, false), 2);
    EXPECT_EQ(l.peaks[0].start, 1);
    EXPECT_EQ(l.peaks[0].loc, 2);
    EXPECT_EQ(l.peaks[0].end, 3);
    EXPECT_FLOAT_EQ(l.peaks[0].width, 3.0f);
    EXPECT_FLOAT_EQ(l.peaks[0].height, 1.0f);
    EXPECT_EQ(l.peaks[1].loc, 4);
    EXPECT_FLOAT_EQ(l.peaks[1].height, 2.0f);

    ASSERT_EQ(l.findValleys(s.data(), 0.0f, 0.0f, true), 4);
    EXPECT_EQ(locs(l), (std::vector<int>{0, 2, 4, 6}));
    EXPECT_TRUE(l.peaks[0].edgePeak);
    EXPECT_EQ(l.peaks[0].end, 1);
    EXPECT_FLOAT_EQ(l.peaks[0].width, 2.0f);
    EXPECT_TRUE(l.peaks[3].edgePeak);
    EXPECT_EQ(l.peaks[3].start, 5);
}

TEST(CIPPeakLocatorValleys, WidthFilterDropsNarrowEdgeValleys) {
    Series s = {0, 5, 1, 4, 2, 6, 0};
    CIPPeakLocator l(s.data(), 7);
    // The narrow edge valleys cannot merge (their neighbours' bounding peaks are ordered the
    // other way) and simply go.
    ASSERT_EQ(l.findValleys(s.data(), 0.0f, 3.0f, true), 2);
    EXPECT_EQ(locs(l), (std::vector<int>{2, 4}));
    EXPECT_EQ(l.peaks[0].start, 1);
    EXPECT_EQ(l.peaks[1].end, 5);
}

TEST(CIPPeakLocatorValleys, SpacingFilterDissolvesTheLowerBoundingPeak) {
    Series s = {0, 5, 1, 4, 2, 6, 0};
    CIPPeakLocator l(s.data(), 7);
    // Valleys at 2 and 4 are 2 apart; the lower bounding peak (4 at sample 3) dissolves.
    ASSERT_EQ(l.findValleys(s.data(), 3.0f, 0.0f, false), 1);
    EXPECT_EQ(l.peaks[0].start, 1);
    EXPECT_EQ(l.peaks[0].end, 5);
    EXPECT_EQ(l.peaks[0].loc, 2);
    EXPECT_FLOAT_EQ(l.peaks[0].width, 5.0f);
    EXPECT_FLOAT_EQ(l.peaks[0].height, 1.0f);
}

TEST(CIPPeakLocatorValleys, ValuesMayDifferFromTheSearchedSeries) {
    Series s = {0, 5, 1, 4, 2, 6, 0};
    Series v = {0, 0, 9, 9, 9, 0, 0};
    CIPPeakLocator l(s.data(), 7);
    ASSERT_EQ(l.findValleys(v.data(), 0.0f, 0.0f, false), 2);
    EXPECT_EQ(l.peaks[0].loc, 1);  // minimum of v over 1..3
    EXPECT_EQ(l.peaks[1].loc, 5);  // minimum of v over 3..5
    EXPECT_FLOAT_EQ(l.peaks[1].height, 0.0f);
}

TEST(CIPPeakValley, SelectorThreeTurnsPeaksIntoValleys) {
    Series s = {0, 5, 1, 3, 0};
    CIPPeak p(s.data(), 5);
    p.setPeakSelector(3);
    ASSERT_EQ(p.findPeaks(0, false, 2), 1);
    EXPECT_EQ(p.peaks[0].start, 1);
    EXPECT_EQ(p.peaks[0].loc, 2);
    EXPECT_EQ(p.peaks[0].end, 3);
    EXPECT_FLOAT_EQ(p.peaks[0].width, 3.0f);
    EXPECT_FLOAT_EQ(p.peaks[0].height, 1.0f);

    CIPPeak q(s.data(), 5);  // other selectors leave the peaks
    EXPECT_EQ(q.findPeaks(0, false, 2), 2);
    EXPECT_EQ(q.peaks[0].loc, 1);
}

// ---------------------------------------------------------------------------------------------
// Selection of the largest peaks, defaulted records

TEST(CIPPeakSelect, TwoHighestHighestFirst) {
    Series s(40, 0.0f);
    s[5] = 3;
    s[15] = 9;
    s[25] = 6;
    s[35] = 8;
    CIPPeak p(s.data(), 40);
    ASSERT_EQ(p.findPeaks(0, false, 2), 4);
    EXPECT_TRUE(p.getValidPeakDistance());
    EXPECT_EQ(p.peaks[0].loc, 15);
    EXPECT_EQ(p.peaks[1].loc, 35);
    EXPECT_FALSE(p.peaks[1].defaultedPeak);
}

TEST(CIPPeakSelect, SpacingCanLeaveADefaultedSecondPeak) {
    Series s(40, 0.0f);
    s[5] = 3;
    s[15] = 9;
    s[25] = 6;
    s[35] = 8;
    CIPPeak p(s.data(), 40);
    p.setMinPeakToPeak(25);
    ASSERT_EQ(p.findPeaks(0, false, 2), 2);
    EXPECT_TRUE(p.getValidPeakDistance());  // enough peaks were found before filtering
    EXPECT_EQ(p.peaks[0].loc, 15);
    EXPECT_EQ(p.peaks[1].loc, (40 + 15 - 1) / 2);
    EXPECT_TRUE(p.peaks[1].defaultedPeak);
    EXPECT_FLOAT_EQ(p.peaks[1].width, 1.0f);
}

TEST(CIPPeakSelect, NoPeakGivesTwoDefaultedRecords) {
    Series s(10, 3.0f);
    s[7] = 1.0f;  // the series minimum; no interior maximum
    for (int i = 0; i < 7; ++i) s[static_cast<size_t>(i)] = 10.0f - static_cast<float>(i);
    CIPPeak p(s.data(), 10);
    ASSERT_EQ(p.findPeaks(0, false, 2), 2);
    EXPECT_FALSE(p.getValidPeakDistance());
    p.orderByLocation(2);
    EXPECT_EQ(p.peaks[0].loc, 7);
    EXPECT_EQ(p.peaks[0].start, 7);
    EXPECT_EQ(p.peaks[0].end, 7);
    EXPECT_FLOAT_EQ(p.peaks[0].height, 1.0f);
    EXPECT_EQ(p.peaks[1].loc, (10 + 7 - 1) / 2);
    EXPECT_FLOAT_EQ(p.peaks[1].height, s[8]);
    EXPECT_TRUE(p.peaks[0].defaultedPeak);
    EXPECT_TRUE(p.peaks[1].defaultedPeak);
}

TEST(CIPPeakSelect, FlatSeriesAndCountOne) {
    Series flat(10, 2.0f);
    CIPPeak p(flat.data(), 10);
    p.CIPPeakLocator::findPeaks(0, false, 2);
    p.getMaxPeaks(2);
    ASSERT_EQ(p.numPeaks, 2);
    EXPECT_EQ(p.peaks[0].loc, 0);
    EXPECT_EQ(p.peaks[1].loc, 4);
    EXPECT_FALSE(p.getValidPeakDistance());

    CIPPeak q(flat.data(), 10);
    q.CIPPeakLocator::findPeaks(0, false, 1);
    q.getMaxPeaks(1);
    ASSERT_EQ(q.numPeaks, 1);
    EXPECT_TRUE(q.peaks[0].defaultedPeak);
    EXPECT_EQ(q.peaks[0].loc, 0);
}

TEST(CIPPeakSelect, OnePeakAndADefault) {
    Series s = {0, 1, 5, 1, 0, 0, 0, 0, 0, 0};
    CIPPeak p(s.data(), 10);
    p.CIPPeakLocator::findPeaks(0, false, 2);
    p.getMaxPeaks(2);
    ASSERT_EQ(p.numPeaks, 2);
    EXPECT_FALSE(p.getValidPeakDistance());
    EXPECT_EQ(p.peaks[0].loc, 2);
    EXPECT_FALSE(p.peaks[0].defaultedPeak);
    EXPECT_EQ(p.peaks[1].loc, 5);  // (10 + 2 - 1) / 2
    EXPECT_TRUE(p.peaks[1].defaultedPeak);
}

TEST(CIPPeakSelect, DefaultBeyond64KiSamples) {
    Series s(70000);
    for (int i = 0; i < 70000; ++i)
        s[static_cast<size_t>(i)] = static_cast<float>(std::abs(i - 66000));
    CIPPeak p(s.data(), 70000);
    ASSERT_EQ(p.findPeaks(0, false, 2), 2);
    p.orderByLocation(2);
    EXPECT_EQ(p.peaks[0].loc, 66000);
    EXPECT_EQ(p.peaks[1].loc, (70000 + 66000 - 1) / 2);
}

// ---------------------------------------------------------------------------------------------
// Level crossings

TEST(CIPPeakCrossing, StretchesAndMerge) {
    Series s = {0, 0, 5, 5, 5, 0, 0, 0, 6, 6, 0, 0};
    CIPPeak p(s.data(), 12);
    ASSERT_EQ(p.findPeakIntersections(4, 2.0f), 2);
    EXPECT_EQ(p.peaks[0].start, 2);
    EXPECT_EQ(p.peaks[0].end, 5);
    EXPECT_EQ(p.peaks[0].loc, 3);  // 2 + round(15 / 15)
    EXPECT_EQ(p.peaks[1].start, 8);
    EXPECT_EQ(p.peaks[1].end, 10);
    EXPECT_EQ(p.peaks[1].loc, 9);  // 8 + round(6 / 12)

    ASSERT_EQ(p.findPeakIntersections(4, 10.0f), 1);
    EXPECT_EQ(p.peaks[0].start, 2);
    EXPECT_EQ(p.peaks[0].end, 10);
    EXPECT_EQ(p.peaks[0].loc, 5);  // 2 + round(93 / 27)
}

TEST(CIPPeakCrossing, LeadingAndTrailingStretchesAreNotRecorded) {
    struct Case {
        Series s;
        int n;
    } cases[] = {{{5, 5, 5, 5}, 0}, {{0, 5, 0, 5, 5}, 1}, {{5, 5, 0, 5, 0}, 1}};
    for (Case& c : cases) {
        CIPPeak p(c.s.data(), static_cast<int>(c.s.size()));
        EXPECT_EQ(p.findPeakIntersections(4, 0.0f), c.n);
    }
}

TEST(CIPPeakCrossing, Beyond64KiSamples) {
    Series s(70000, 0.0f);
    for (int i = 68000; i <= 68010; ++i) s[static_cast<size_t>(i)] = 10.0f;
    CIPPeak p(s.data(), 70000);
    ASSERT_EQ(p.findPeakIntersections(5, 0.0f), 1);
    EXPECT_EQ(p.peaks[0].start, 68000);
    EXPECT_EQ(p.peaks[0].end, 68011);
    EXPECT_EQ(p.peaks[0].loc, 68005);
}

TEST(CIPPeakCrossing, AdjustToTheDeeperValley) {
    for (bool leftDeeper : {true, false}) {
        Series s(40, 0.0f);
        for (int i = 20; i <= 24; ++i) s[static_cast<size_t>(i)] = 10.0f;
        s[5] = leftDeeper ? -3.0f : -1.0f;
        s[30] = leftDeeper ? -1.0f : -3.0f;
        CIPPeak p(s.data(), 40);
        ASSERT_EQ(p.findPeakIntersections(5, 0.0f), 1);
        ASSERT_EQ(p.peaks[0].start, 20);
        ASSERT_EQ(p.peaks[0].end, 25);
        // One record: left span 20 (to sample 0), right span 39 - 25 = 14.
        EXPECT_TRUE(p.adjustPeakLocation());
        EXPECT_EQ(p.peaks[0].valleyLeft, leftDeeper);
        if (leftDeeper) {
            EXPECT_EQ(p.peaks[0].loc, 5);
            EXPECT_EQ(p.peaks[0].start, 2 * 5 - 20);
            EXPECT_EQ(p.peaks[0].end, 20);
        } else {
            EXPECT_EQ(p.peaks[0].loc, 30);
            EXPECT_EQ(p.peaks[0].start, 25);
            EXPECT_EQ(p.peaks[0].end, 2 * 30 - 25);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The first two records as the main program reads them

TEST(CIPPeakRelations, RelativePeaksAndSwap) {
    Series s(20, 0.0f);
    CIPPeak p(s.data(), 20);
    p.numPeaks = 2;
    p.peaks[0].loc = 10;
    p.peaks[0].height = 3;
    p.peaks[1].loc = 4;
    p.peaks[1].height = 7;
    p.setRelativePeaks();
    EXPECT_EQ(p.leftPeakLoc, 4);
    EXPECT_EQ(p.rightPeakLoc, 10);
    EXPECT_EQ(p.lowerPeakLoc, 10);
    EXPECT_EQ(p.higherPeakLoc, 4);

    p.peaks[1].height = 3;  // equal heights: record 0 counts as the higher
    p.setRelativePeaks();
    EXPECT_EQ(p.lowerPeakLoc, 4);
    EXPECT_EQ(p.higherPeakLoc, 10);

    p.swapPeaks();
    EXPECT_EQ(p.peaks[0].loc, 4);
    EXPECT_EQ(p.peaks[1].loc, 10);
}

TEST(CIPPeakRelations, GetPeakClampsTheIndex) {
    Series s = {0, 3, 1, 5, 0};
    CIPPeak p(s.data(), 5);
    int i = -3;
    EXPECT_EQ(p.getPeak(i), 0.0f);  // no records: i untouched
    EXPECT_EQ(i, -3);
    p.findPeaks();
    EXPECT_EQ(p.getPeak(i), 1.0f);
    EXPECT_EQ(i, 0);
    i = 9;
    EXPECT_EQ(p.getPeak(i), 3.0f);
    EXPECT_EQ(i, 1);
}

TEST(CIPPeakRelations, OffsetPeakMovesRecordZeroToTheCrossing) {
    Series s = {0, 2, 4, 6, 8, 10, 9, 7, 4, 1, 0};
    CIPPeak p(s.data(), 11);
    ASSERT_EQ(p.findPeaks(), 1);
    p.offsetPeak(50.0f);
    EXPECT_EQ(p.peaks[1].loc, 5);
    EXPECT_FLOAT_EQ(p.peaks[1].centroid, 5.0f);
    EXPECT_FLOAT_EQ(p.peaks[1].height, 10.0f);
    // Right of the maximum the series falls through 5 between 7 (value 7) and 8 (value 4);
    // 8 is nearer.
    EXPECT_EQ(p.peaks[0].loc, 8);
    EXPECT_FLOAT_EQ(p.peaks[0].centroid, 8.0f);
    EXPECT_FLOAT_EQ(p.peaks[0].height, 4.0f);
}

TEST(CIPPeakRelations, PercentHelpers) {
    Series s = {1, 1, 1, 1};
    CIPPeak p(s.data(), 4);
    EXPECT_EQ(p.getBottomPercent(50.0f), 1);  // half the total sum is reached at sample 1
    Series t = {2, 4, 8, 4};
    CIPPeak q(t.data(), 4);
    EXPECT_FLOAT_EQ(q.peakPercent(3), 50.0f);
    EXPECT_FLOAT_EQ(q.peakPercent(0), -25.0f);  // left of the maximum: negative
    EXPECT_FLOAT_EQ(q.peakPercent(7), 0.0f);
}
