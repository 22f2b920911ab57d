#include "CvImageProcessing/cipline.h"
#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/ciplsq.h"
#include "CvImageProcessing/cipshape.h"
#include "CvImageProcessing/cipspan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int, int>;

std::vector<Pixel> walkForward(CIPLine& line) {
    std::vector<Pixel> out;
    CIPPoint pt;
    if (!line.getFirstPoint(pt)) return out;
    do {
        out.emplace_back(pt.x, pt.y);
    } while (line.getNextPoint(pt) && out.size() < 10000);
    return out;
}

std::vector<Pixel> walkBackward(CIPLine& line) {
    std::vector<Pixel> out;
    CIPPoint pt;
    if (!line.getLastPoint(pt)) return out;
    do {
        out.emplace_back(pt.x, pt.y);
    } while (line.getPreviousPoint(pt) && out.size() < 10000);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Points

TEST(CIPLinePoint, SetFromPointTruncatesValueTowardZeroAndKeepsPlaneValues) {
    CIPPoint src(4, 9, -2.7f);
    CIPPoint dst;
    dst.init(2);
    dst.values[0] = 11.0f;
    dst.values[1] = 12.0f;
    dst.set(src);
    EXPECT_EQ(dst.x, 4);
    EXPECT_EQ(dst.y, 9);
    EXPECT_EQ(dst.z, -2.0f);
    ASSERT_EQ(dst.count, 2);
    EXPECT_EQ(dst.values[1], 12.0f);

    src.z = 2.7f;
    dst.set(src);
    EXPECT_EQ(dst.z, 2.0f);

    // The copy constructor takes the same path: truncated value, no plane values.
    src.init(3);
    CIPPoint copied(src);
    EXPECT_EQ(copied.z, 2.0f);
    EXPECT_EQ(copied.count, 0);
    EXPECT_EQ(copied.values, nullptr);
}

TEST(CIPLinePoint, AssignmentCopiesEverythingIntoOwnStorage) {
    CIPPoint src(1, 2, -2.7f);
    src.init(3);
    for (int i = 0; i < 3; ++i) src.values[i] = static_cast<float>(i) + 0.5f;
    CIPPoint dst;
    dst = src;
    EXPECT_EQ(dst.z, -2.7f);
    ASSERT_EQ(dst.count, 3);
    ASSERT_NE(dst.values.get(), src.values.get());
    src.values[2] = 99.0f;
    EXPECT_EQ(dst.values[2], 2.5f);

    CIPNtuplet tuple;
    EXPECT_EQ(tuple.count, 0);
    EXPECT_EQ(tuple.values, nullptr);
    tuple.init(2);
    const float in[2] = {3.0f, 4.0f};
    tuple.set(in);
    CIPNtuplet deep(tuple);
    tuple.values[0] = -1.0f;
    EXPECT_EQ(deep.values[0], 3.0f);
    EXPECT_EQ(deep.values[1], 4.0f);
    tuple.init(0);
    EXPECT_EQ(tuple.values, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Walks

TEST(CIPLineWalk, DiagonalAt45DegreesStepsInX) {
    CIPLine line(0, 0, 3, 3);
    EXPECT_TRUE(line.incrementX);
    EXPECT_EQ(line.numPoints, 4);
    EXPECT_EQ(walkForward(line), (std::vector<Pixel>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
}

TEST(CIPLineWalk, SteepLineStepsInYWithRoundedColumns) {
    CIPLine line(0, 0, 3, 4);
    EXPECT_FALSE(line.incrementX);
    EXPECT_EQ(line.numPoints, 5);
    EXPECT_FLOAT_EQ(line.length, 5.0f);
    // x = 0.75 * y rounded half away from zero.
    EXPECT_EQ(walkForward(line), (std::vector<Pixel>{{0, 0}, {1, 1}, {2, 2}, {2, 3}, {3, 4}}));
}

TEST(CIPLineWalk, LeftwardLineWalksBackToStartAndStops) {
    CIPHLine h(5, 2, 1);
    CIPLine general(5, 2, 1, 2);
    const std::vector<Pixel> forward{{5, 2}, {4, 2}, {3, 2}, {2, 2}, {1, 2}};
    const std::vector<Pixel> backward{{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}};
    for (CIPLine* line : {static_cast<CIPLine*>(&h), &general}) {
        EXPECT_EQ(line->numPoints, 5);
        EXPECT_EQ(walkForward(*line), forward);
        EXPECT_EQ(walkBackward(*line), backward);
    }
    // Through the horizontal recomputation as well.
    h.set(5, 2, 1);
    EXPECT_EQ(walkForward(h), forward);
    EXPECT_EQ(walkBackward(h), backward);
}

TEST(CIPLineWalk, CoincidentEndsGiveOnePoint) {
    CIPLine line(4, 6, 4, 6);
    EXPECT_EQ(line.length, 0.0f);
    EXPECT_TRUE(line.incrementX);
    EXPECT_EQ(line.numPoints, 1);
    EXPECT_EQ(line.cosine, 0.0f);
    EXPECT_EQ(line.sine, 0.0f);
    CIPPoint pt;
    EXPECT_TRUE(line.getFirstPoint(pt));
    EXPECT_EQ(pt.x, 4);
    EXPECT_EQ(pt.y, 6);
    EXPECT_FALSE(line.getNextPoint(pt));
    EXPECT_FALSE(line.getPreviousPoint(pt));

    CIPHLine h(7, 3, 7);
    CIPVLine v(7, 3, 3);
    for (CIPLine* one : {static_cast<CIPLine*>(&h), static_cast<CIPLine*>(&v)}) {
        EXPECT_EQ(walkForward(*one), (std::vector<Pixel>{{7, 3}}));
        EXPECT_EQ(walkBackward(*one), (std::vector<Pixel>{{7, 3}}));
    }
}

// Every walk starts at `start`, ends at `end`, moves one pixel along the dominant axis and at
// most one across it, visits numPoints pixels, and the backward walk is its mirror.
TEST(CIPLineWalk, WalksAreContinuousAndReversible) {
    const int ends[][4] = {{0, 0, 7, 3},  {0, 0, -7, 3}, {2, 9, 5, -4}, {-3, -3, 8, 8},
                           {10, 0, 0, 7}, {0, 0, 1, 1},  {0, 0, 0, 9},  {3, 1, 3, -6},
                           {0, 0, 9, 0},  {1, 2, 20, 7}, {6, 6, 1, 19}, {0, 0, 5, -5}};
    for (const auto& e : ends) {
        SCOPED_TRACE(testing::Message() << e[0] << "," << e[1] << " -> " << e[2] << "," << e[3]);
        CIPLine line(e[0], e[1], e[2], e[3]);
        const int adx = std::abs(e[2] - e[0]);
        const int ady = std::abs(e[3] - e[1]);
        const bool stepX = ady <= adx;
        EXPECT_EQ(line.incrementX, stepX);
        const std::vector<Pixel> fw = walkForward(line);
        ASSERT_EQ(static_cast<int>(fw.size()), (stepX ? adx : ady) + 1);
        EXPECT_EQ(line.numPoints, static_cast<int>(fw.size()));
        EXPECT_EQ(fw.front(), Pixel(e[0], e[1]));
        EXPECT_EQ(fw.back(), Pixel(e[2], e[3]));
        for (size_t i = 1; i < fw.size(); ++i) {
            const int sx = std::abs(fw[i].first - fw[i - 1].first);
            const int sy = std::abs(fw[i].second - fw[i - 1].second);
            EXPECT_EQ(stepX ? sx : sy, 1);
            EXPECT_LE(stepX ? sy : sx, 1);
        }
        std::vector<Pixel> bw = walkBackward(line);
        std::reverse(bw.begin(), bw.end());
        EXPECT_EQ(bw, fw);
    }
}

// ---------------------------------------------------------------------------------------------
// Derived values

TEST(CIPLineDerived, HorizontalAndVerticalRecomputation) {
    CIPHLine h;
    h.set(8, 5, 3);
    EXPECT_EQ(h.dx, -5);
    EXPECT_EQ(h.cosine, -1.0f);
    EXPECT_EQ(h.sine, 0.0f);
    EXPECT_EQ(h.slope, 0.0f);
    EXPECT_TRUE(h.incrementX);
    EXPECT_EQ(h.xMin, 3);
    EXPECT_EQ(h.xMax, 8);
    EXPECT_EQ(h.yMin, 5);
    EXPECT_EQ(h.yIntercept, 5.0f);
    EXPECT_EQ(h.numPoints, 6);
    EXPECT_EQ(h.roundedLength, 5);

    CIPVLine v;
    v.set(2, 1, 9);
    EXPECT_EQ(v.sine, 1.0f);
    EXPECT_EQ(v.cosine, 0.0f);
    EXPECT_FALSE(v.incrementX);
    EXPECT_TRUE(v.isVertical());
    EXPECT_EQ(v.numPoints, 9);
    EXPECT_EQ(v.xMin, 2);
    EXPECT_EQ(v.xMax, 2);

    // The kind's own flag wins whatever is asked.
    h.setIncrementX(false);
    v.setIncrementX(true);
    EXPECT_TRUE(h.incrementX);
    EXPECT_FALSE(v.incrementX);
}

TEST(CIPLineDerived, GeneralRecomputation) {
    CIPLine line(1, 2, 5, 4);
    EXPECT_EQ(line.dx, 4);
    EXPECT_EQ(line.dy, 2);
    EXPECT_NEAR(line.length, std::sqrt(20.0), 1e-6);
    EXPECT_EQ(line.roundedLength, 4);
    EXPECT_NEAR(line.cosine, 4.0 / std::sqrt(20.0), 1e-6);
    EXPECT_NEAR(line.sine, 2.0 / std::sqrt(20.0), 1e-6);
    EXPECT_NEAR(line.slope, 0.5, 1e-6);
    EXPECT_NEAR(line.inverseSlope, 2.0, 1e-5);
    EXPECT_NEAR(line.yIntercept, 1.5, 1e-6);
    EXPECT_FALSE(line.isVertical());

    CIPLine steep(2, 0, 4, 8);
    EXPECT_NEAR(steep.inverseSlope, 0.25, 1e-6);
    EXPECT_NEAR(steep.slope, 4.0, 1e-5);
    EXPECT_NEAR(steep.yIntercept, -8.0, 1e-5);  // y = 4x - 8

    // Zero-length lines start from 0 slopes.
    CIPLine dot(3, 3, 3, 3);
    EXPECT_EQ(dot.slope, 0.0f);
    EXPECT_EQ(dot.inverseSlope, 0.0f);
    EXPECT_FLOAT_EQ(dot.getLineLsb(0.5f, 2.0f), 0.5f);
}

TEST(CIPLineDerived, CopiesTakeGeometryButNoLinksOrProfile) {
    CIPHLine a(2, 4, 9);
    CIPSpanningLine owner(4);
    CIPHLine* seg = new CIPHLine(1, 4, 3);
    owner.attachNext(seg);
    CIPLine copy(*seg);
    EXPECT_EQ(copy.owner, nullptr);
    EXPECT_EQ(copy.next, nullptr);
    EXPECT_EQ(copy.numPoints, 3);
    EXPECT_EQ(copy.cosine, 1.0f);

    CIPLine assigned;
    assigned = a;
    EXPECT_EQ(assigned.start.x, 2);
    EXPECT_EQ(assigned.end.x, 9);
    EXPECT_EQ(assigned.numPoints, 8);
    EXPECT_EQ(assigned.zLine, nullptr);

    CIPLine fromPtr(&a);
    EXPECT_EQ(fromPtr.numPoints, 8);
}

TEST(CIPLineDerived, LineLsbPerKind) {
    EXPECT_FLOAT_EQ(CIPHLine(0, 0, 5).getLineLsb(0.5f, 2.0f), 0.5f);
    EXPECT_FLOAT_EQ(CIPVLine(0, 0, 5).getLineLsb(0.5f, 2.0f), 2.0f);
    CIPLine flat(0, 0, 4, 2);  // steps in x, slope 0.5
    EXPECT_FLOAT_EQ(flat.getLineLsb(0.5f, 2.0f), std::sqrt(0.25f + 1.0f));
    CIPLine steep(0, 0, 2, 4);  // steps in y, inverse slope 0.5
    EXPECT_FLOAT_EQ(steep.getLineLsb(0.5f, 2.0f), std::sqrt(0.0625f + 4.0f));
    EXPECT_FLOAT_EQ(flat.getLength(7), 7.0f);
}

// ---------------------------------------------------------------------------------------------
// Classification

struct OverlapCase {
    int b1, b2, code;
};

TEST(CIPLineOverlap, CodesAgainstThreeToEight) {
    const OverlapCase cases[] = {{3, 8, 32},  {3, 5, 64}, {5, 8, 128}, {4, 6, 2},
                                 {3, 10, 64}, {5, 10, 4}, {1, 8, 128}, {1, 5, 8},
                                 {0, 2, 0},   {9, 12, 1}, {0, 12, 16}};
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.b1 << ", " << c.b2 << "]");
        CIPHLine t(3, 6, 8);
        CIPHLine o(c.b1, 6, c.b2);
        EXPECT_EQ(t.overlaps(&o), c.code != 0 && c.code != 1);
        EXPECT_EQ(t.relation, c.code);
        CIPVLine tv(6, 3, 8);
        CIPVLine ov(6, c.b1, c.b2);
        EXPECT_EQ(tv.overlaps(&ov), c.code != 0 && c.code != 1);
        EXPECT_EQ(tv.relation, c.code);
    }
    // A plain line classifies nothing.
    CIPLine plain(3, 6, 8, 6);
    CIPHLine o(3, 6, 8);
    EXPECT_FALSE(plain.overlaps(&o));
    EXPECT_FALSE(plain.includedIn(5));
}

TEST(CIPLineOverlap, PredicatesFollowTheCode) {
    struct Row {
        int code;
        bool less, greater, contained, belongs, left, right, encloses, equals, lEq, rEq;
    };
    const Row rows[] = {
        {0, true, false, false, false, false, false, false, false, false, false},
        {1, false, true, false, false, false, false, false, false, false, false},
        {2, false, false, true, true, false, false, false, false, false, false},
        {4, false, false, false, false, true, false, false, false, false, false},
        {8, false, false, false, true, false, true, false, false, false, false},
        {16, false, false, false, false, false, false, true, false, false, false},
        {32, false, false, true, false, false, false, false, true, false, false},
        {64, false, false, true, false, true, false, false, false, true, false},
        {128, false, false, true, false, false, true, false, false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        CIPHLine l(0, 0, 1);
        l.relation = r.code;
        EXPECT_EQ(l.lineIsLessThan(), r.less);
        EXPECT_EQ(l.lineIsGreaterThan(), r.greater);
        EXPECT_EQ(l.lineIsContained(), r.contained);
        EXPECT_EQ(l.lineBelongs(), r.belongs);
        EXPECT_EQ(l.lineLeftContained(), r.left);
        EXPECT_EQ(l.lineRightContained(), r.right);
        EXPECT_EQ(l.lineEncloses(), r.encloses);
        EXPECT_EQ(l.lineEquals(), r.equals);
        EXPECT_EQ(l.lineLeftEquals(), r.lEq);
        EXPECT_EQ(l.lineRightEquals(), r.rEq);
        EXPECT_EQ(l.lineOverlaps(), r.code > 1);
    }
}

TEST(CIPLineOverlap, IncludedInClassifiesOnePixel) {
    const int probes[][3] = {{3, 1, 64}, {8, 1, 128}, {5, 1, 2}, {2, 0, 0}, {9, 0, 1}};
    for (const auto& p : probes) {
        SCOPED_TRACE(p[0]);
        CIPHLine h(3, 1, 8);
        EXPECT_EQ(h.includedIn(p[0]), p[1] != 0);
        EXPECT_EQ(h.relation, p[2]);
        CIPPoint pt(p[0], 77);
        EXPECT_EQ(h.includedIn(&pt), p[1] != 0);
        CIPVLine v(40, 3, 8);
        CIPPoint ptv(77, p[0]);
        EXPECT_EQ(v.includedIn(&ptv), p[1] != 0);
        EXPECT_EQ(v.relation, p[2]);
    }
    CIPHLine dot(4, 0, 4);
    EXPECT_TRUE(dot.includedIn(4));
    EXPECT_EQ(dot.relation, 32);
}

// ---------------------------------------------------------------------------------------------
// Coordinate tests and intersections

TEST(CIPLineGeometry, CoordinateAtOtherCoordinate) {
    CIPLine line(0, 0, 10, 5);  // y = x / 2
    int y = -1;
    EXPECT_TRUE(line.yATx(y, 4));
    EXPECT_EQ(y, 2);
    EXPECT_TRUE(line.yATx(y, 5));
    EXPECT_EQ(y, 3);  // 2.5 rounds away from zero
    EXPECT_FALSE(line.yATx(y, 30));
    EXPECT_EQ(y, 5);  // off the segment: the end's row
    int x = -1;
    EXPECT_TRUE(line.xATy(x, 3));
    EXPECT_EQ(x, 6);
    EXPECT_FALSE(line.xATy(x, -4));
    EXPECT_EQ(x, 10);
    CIPPoint in(6, 0);
    CIPPoint out;
    EXPECT_TRUE(line.yATx(out, in));
    EXPECT_EQ(out.y, 3);

    CIPHLine h(2, 7, 9);
    EXPECT_TRUE(h.yATx(y, 100));
    EXPECT_EQ(y, 7);
    EXPECT_FALSE(h.xATy(x, 7));
    EXPECT_EQ(x, 9);
    EXPECT_TRUE(h.yIsContained(7));
    EXPECT_FALSE(h.yIsContained(8));

    CIPVLine v(4, 1, 6);
    EXPECT_FALSE(v.yATx(y, 4));
    EXPECT_EQ(y, 6);
    EXPECT_TRUE(v.xATy(x, 100));
    EXPECT_EQ(x, 4);
    EXPECT_TRUE(v.xIsContained(4));
    EXPECT_FALSE(v.xIsContained(5));

    // A general vertical line has no y at a column.
    CIPLine gv(3, 0, 3, 9);
    EXPECT_FALSE(gv.yATx(y, 3));
    EXPECT_EQ(y, 9);
    EXPECT_TRUE(gv.isVertical());
}

TEST(CIPLineGeometry, Intersections) {
    CIPPoint pt;
    CIPLine a(0, 0, 10, 5);
    CIPLine b(0, 2, 10, 7);
    EXPECT_FALSE(a.intersects(&b, pt));  // parallel

    CIPLine d1(0, 0, 10, 10);
    CIPLine d2(0, 10, 10, 0);
    EXPECT_TRUE(d1.intersects(&d2, pt));
    EXPECT_EQ(pt.x, 5);
    EXPECT_EQ(pt.y, 5);

    CIPHLine h(0, 4, 10);
    CIPVLine v(6, 0, 9);
    EXPECT_TRUE(h.intersects(&v, pt));
    EXPECT_EQ(pt.x, 6);
    EXPECT_EQ(pt.y, 4);
    pt.set(0, 0);
    EXPECT_TRUE(v.intersects(&h, pt));  // vertical receiver asks the other line
    EXPECT_EQ(pt.x, 6);
    EXPECT_EQ(pt.y, 4);

    CIPVLine shortV(6, 5, 9);  // the crossing row lies off this segment
    EXPECT_FALSE(h.intersects(&shortV, pt));
    CIPVLine farV(12, 0, 9);  // the crossing column lies off the horizontal one
    EXPECT_FALSE(h.intersects(&farV, pt));
    CIPVLine v2(1, 0, 9);
    EXPECT_FALSE(v.intersects(&v2, pt));  // two vertical lines
}

TEST(CIPLineGeometry, PrependLinksIntoOwner) {
    CIPSpanningLine row(3);
    CIPHLine* a = new CIPHLine(5, 3, 8);
    row.attachNext(a);
    CIPHLine* b = new CIPHLine(1, 3, 2);
    a->prependLine(b);
    EXPECT_EQ(row.first, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->previous, b);
    EXPECT_EQ(b->owner, &row);
    EXPECT_EQ(b->previous, nullptr);
}

TEST(CIPLineGeometry, FactoryMakesTheReceiversKind) {
    CIPPoint a(1, 2);
    CIPPoint b(6, 9);
    CIPLine general;
    CIPHLine h;
    CIPVLine v;
    std::unique_ptr<CIPLine> lg(general.getLine(a, b));
    std::unique_ptr<CIPLine> lh(h.getLine(a, b));
    std::unique_ptr<CIPLine> lv(v.getLine(a, b));
    EXPECT_EQ(lg->end.y, 9);
    EXPECT_EQ(lg->end.x, 6);
    ASSERT_NE(dynamic_cast<CIPHLine*>(lh.get()), nullptr);
    EXPECT_EQ(lh->end.x, 6);
    EXPECT_EQ(lh->end.y, 2);
    ASSERT_NE(dynamic_cast<CIPVLine*>(lv.get()), nullptr);
    EXPECT_EQ(lv->end.x, 1);
    EXPECT_EQ(lv->end.y, 9);
}

// ---------------------------------------------------------------------------------------------
// Values along a line, over a small 16-bit image

class CIPLineValues : public testing::Test {
protected:
    static constexpr int kCols = 6;
    static constexpr int kRows = 5;
    short image[kCols * kRows] = {};
    short& at(int x, int y) { return image[y * kCols + x]; }
    void SetUp() override {
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kCols; ++x) at(x, y) = static_cast<short>(10 * y + x);
    }
};

TEST_F(CIPLineValues, StatisticsAlongRow) {
    CIPSingleProcessing p(image, kCols, kRows);
    CIPHLine row(1, 2, 4);  // 21, 22, 23, 24
    EXPECT_TRUE(row.stats(&p));
    EXPECT_FLOAT_EQ(row.sum, 90.0f);
    EXPECT_FLOAT_EQ(row.minimum, 21.0f);
    EXPECT_FLOAT_EQ(row.maximum, 24.0f);
    double s = 0;
    float n = 0;
    EXPECT_TRUE(row.sumData(&p, s, n));
    EXPECT_DOUBLE_EQ(s, 90.0);
    EXPECT_FLOAT_EQ(n, 4.0f);
    float avg = 0;
    EXPECT_TRUE(row.averageData(&p, avg));
    EXPECT_FLOAT_EQ(avg, 22.5f);
    EXPECT_FLOAT_EQ(row.minLine(&p), 21.0f);
    EXPECT_FLOAT_EQ(row.maxLine(&p), 24.0f);
    float sx, sy, sz;
    EXPECT_TRUE(row.sumCoordinates(&p, sx, sy, sz, n));
    EXPECT_FLOAT_EQ(sx, 10.0f);
    EXPECT_FLOAT_EQ(sy, 8.0f);
    EXPECT_FLOAT_EQ(sz, 90.0f);
    EXPECT_FLOAT_EQ(n, 4.0f);

    // Descending diagonal read in walk order: (4,0)=4, (3,1)=13, (2,2)=22.
    CIPLine diag(4, 0, 2, 2);
    EXPECT_TRUE(diag.stats(&p));
    EXPECT_FLOAT_EQ(diag.sum, 39.0f);
    EXPECT_FLOAT_EQ(diag.minimum, 4.0f);
    EXPECT_FLOAT_EQ(diag.maximum, 22.0f);

    CIPLine unset;  // no end points: nothing to walk
    EXPECT_FALSE(unset.sumData(&p, s, n));
    EXPECT_EQ(s, 0.0);
    EXPECT_FALSE(unset.averageData(&p, avg));
    EXPECT_EQ(avg, 0.0f);
}

TEST_F(CIPLineValues, ChangeDataWritesEveryPixelOnly) {
    CIPSingleProcessing p(image, kCols, kRows);
    CIPVLine col(3, 1, 3);
    col.changeData(&p, -7);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) {
            const bool on = x == 3 && y >= 1 && y <= 3;
            EXPECT_EQ(at(x, y), on ? -7 : 10 * y + x) << x << "," << y;
        }
}

TEST_F(CIPLineValues, SubtractWritesResiduals) {
    CIPSingleProcessing p(image, kCols, kRows);
    // Column 1 holds 10 y + 1, which the vertical curve through these two points matches.
    CIPPoint a(0, 0, 1.0f);
    CIPPoint b(0, 4, 41.0f);
    CIPVerticalCurve curve;
    curve.set(a, b);
    CIPVLine col(1, 0, 4);
    EXPECT_TRUE(col.subtract(&p, &curve));
    for (int y = 0; y < kRows; ++y) EXPECT_EQ(at(1, y), 0) << y;
    EXPECT_FLOAT_EQ(col.sum, 0.0f);
    EXPECT_FLOAT_EQ(col.minimum, 0.0f);
    EXPECT_FLOAT_EQ(col.maximum, 0.0f);

    CIPLine unset;
    unset.sum = 5.0f;
    EXPECT_FALSE(unset.subtract(&p, &curve));
    EXPECT_EQ(unset.sum, 0.0f);
    EXPECT_FALSE(unset.stats(&p));
    EXPECT_EQ(unset.minLine(&p), 0.0f);
    unset.changeData(&p, 123);
    EXPECT_EQ(at(0, 0), 0);
}

TEST_F(CIPLineValues, InterpolateFillsRowsBetweenEnds) {
    at(2, 0) = 0;
    at(2, 4) = 40;
    at(2, 1) = at(2, 2) = at(2, 3) = 999;
    CIPSingleProcessing p(image, kCols, kRows);
    CIPVLine col(2, 0, 4);
    col.interpolateData(&p);
    EXPECT_EQ(at(2, 1), 10);
    EXPECT_EQ(at(2, 2), 20);
    EXPECT_EQ(at(2, 3), 30);
    EXPECT_EQ(at(2, 0), 0);
    EXPECT_EQ(at(2, 4), 40);

    // Two adjacent rows: nothing lies between them.
    CIPVLine pair(4, 1, 2);
    pair.interpolateData(&p);
    EXPECT_EQ(at(4, 1), 14);
    EXPECT_EQ(at(4, 2), 24);
    // Horizontal and general lines do not interpolate.
    CIPHLine h(0, 3, 5);
    h.interpolateData(&p);
    EXPECT_EQ(at(1, 3), 31);
}

TEST_F(CIPLineValues, MasksCollectRunsIntoTarget) {
    // Row 1: 10 11 12 13 14 15; drop 12 and 13 to split the run.
    at(2, 1) = 0;
    at(3, 1) = 0;
    CIPSingleProcessing p(image, kCols, kRows);
    CIPHLine row(0, 1, 5);
    CIPSpanningLine target(1);
    EXPECT_TRUE(row.maskBelow(&p, &target, 10));  // values >= 10
    ASSERT_NE(target.first, nullptr);
    EXPECT_EQ(target.first->start.x, 0);
    EXPECT_EQ(target.first->end.x, 1);
    ASSERT_NE(target.first->next, nullptr);
    EXPECT_EQ(target.last->start.x, 4);
    EXPECT_EQ(target.last->end.x, 5);
    EXPECT_NE(dynamic_cast<CIPHLine*>(target.last), nullptr);

    CIPSpanningLine above(1);
    EXPECT_TRUE(row.maskAbove(&p, &above, 0));  // values <= 0
    ASSERT_NE(above.first, nullptr);
    EXPECT_EQ(above.first, above.last);
    EXPECT_EQ(above.first->start.x, 2);
    EXPECT_EQ(above.first->end.x, 3);

    CIPSpanningLine none(1);
    EXPECT_FALSE(row.maskBelow(&p, &none, 100));
    EXPECT_EQ(none.first, nullptr);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// Clipping and extension against a rectangle over a 20 x 20 image

class CIPLineShape : public testing::Test {
protected:
    short image[20 * 20] = {};
    CIPSingleProcessing p{image, 20, 20};
};

TEST_F(CIPLineShape, ClipKeepsThePartInside) {
    CIPhRectangle rect(&p, 2, 2, 8, 8);
    CIPLine across(0, 5, 12, 5);  // both ends outside
    EXPECT_TRUE(across.clipToShape(&rect));
    EXPECT_EQ(across.start.x, 2);
    EXPECT_EQ(across.end.x, 8);
    EXPECT_EQ(across.start.y, 5);
    EXPECT_EQ(across.end.y, 5);

    CIPLine back(12, 5, 0, 5);  // the other way round keeps its direction
    EXPECT_TRUE(back.clipToShape(&rect));
    EXPECT_EQ(back.start.x, 8);
    EXPECT_EQ(back.end.x, 2);

    CIPLine fromInside(5, 4, 5, 15);  // start inside: cut at the crossed side
    EXPECT_TRUE(fromInside.clipToShape(&rect));
    EXPECT_EQ(fromInside.start.y, 4);
    EXPECT_EQ(fromInside.end.y, 8);

    CIPLine inside(3, 3, 7, 6);
    EXPECT_FALSE(inside.clipToShape(&rect));
    EXPECT_EQ(inside.end.x, 7);
    EXPECT_EQ(inside.end.y, 6);
}

TEST_F(CIPLineShape, VerticalLineExtendsToTheGridRows) {
    CIPhRectangle rect(&p, 2, 3, 8, 6);
    CIPVLine v(4, 4, 5);
    EXPECT_TRUE(v.extendBottom(&rect));
    EXPECT_EQ(v.start.y, 3);
    EXPECT_FALSE(v.extendBottom(&rect));
    EXPECT_TRUE(v.extendTop(&rect));
    EXPECT_EQ(v.end.y, 6);
    EXPECT_FALSE(v.extendTop(&rect));
    EXPECT_EQ(v.numPoints, 4);
    CIPHLine h(0, 4, 5);
    EXPECT_FALSE(h.extendBottom(&rect));
    EXPECT_FALSE(h.extendTop(&rect));
}

}  // namespace
