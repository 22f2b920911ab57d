#include "CvImageProcessing/cipspan.h"
#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipline.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using Runs = std::vector<std::pair<int, int>>;

// The segments along the line's axis, in list order; also checks the list links and owners.
Runs runsOf(const CIPSpanningLine& line) {
    Runs out;
    const CIPLine* prev = nullptr;
    for (const CIPLine* seg = line.first; seg; seg = seg->next) {
        EXPECT_EQ(seg->previous, prev);
        EXPECT_EQ(seg->owner, &line);
        if (dynamic_cast<const CIPVLine*>(seg))
            out.emplace_back(seg->start.y, seg->end.y);
        else
            out.emplace_back(seg->start.x, seg->end.x);
        prev = seg;
    }
    EXPECT_EQ(line.last, prev);
    return out;
}

void fill(CIPSpanningLine& line, const Runs& runs) {
    for (const auto& [a, b] : runs) line.sortMergeLine(a, b);
    line.setNumPointsOnLine();
}

std::set<int> pixelsOf(const Runs& runs) {
    std::set<int> out;
    for (const auto& [a, b] : runs)
        for (int x = a; x <= b; ++x) out.insert(x);
    return out;
}

// Sorted, each start <= end, no two overlapping.
bool wellFormed(const Runs& runs) {
    for (size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].first > runs[i].second) return false;
        if (i > 0 && runs[i].first <= runs[i - 1].second) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Merging

TEST(CIPSpanMerge, SortMergeOrdersTheEnds) {
    CIPSpanningLine row(5);
    CIPLine* made = row.sortMergeLine(7, 3);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(runsOf(row), (Runs{{3, 7}}));
    EXPECT_EQ(row.first->start.y, 5);
    EXPECT_EQ(row.first->end.y, 5);
    EXPECT_NE(dynamic_cast<CIPHLine*>(row.first), nullptr);
    EXPECT_EQ(row.setNumPointsOnLine(), 5);
    EXPECT_EQ(row.firstX, 3);
    EXPECT_EQ(row.lastX, 7);
    EXPECT_EQ(row.getNumSegments(), 1);
}

TEST(CIPSpanMerge, UnionCases) {
    struct Case {
        Runs before;
        std::pair<int, int> added;
        Runs after;
    };
    const Case cases[] = {
        {{{1, 4}, {6, 10}}, {3, 8}, {{1, 10}}},
        {{{1, 10}}, {5, 6}, {{1, 10}}},
        {{{3, 8}}, {1, 12}, {{1, 12}}},
        {{{3, 8}}, {9, 9}, {{3, 8}, {9, 9}}},  // adjacent runs stay separate
        {{{3, 8}}, {0, 1}, {{0, 1}, {3, 8}}},  // before everything
        {{{0, 1}, {8, 9}}, {4, 5}, {{0, 1}, {4, 5}, {8, 9}}},
        {{{0, 1}, {4, 5}, {8, 9}}, {1, 8}, {{0, 9}}},  // swallows several
    };
    for (const Case& c : cases) {
        CIPSpanningLine row(2);
        fill(row, c.before);
        row.sortMergeLine(c.added.first, c.added.second);
        EXPECT_EQ(runsOf(row), c.after);
    }
}

TEST(CIPSpanMerge, MergeResultIsTheFollowingSegmentOrTheNewOne) {
    CIPSpanningLine row(0);
    fill(row, {{10, 12}});
    CIPLine* tenToTwelve = row.first;
    EXPECT_EQ(row.sortMergeLine(1, 2), tenToTwelve);  // inserted before it
    CIPLine* appended = row.sortMergeLine(20, 21);
    EXPECT_EQ(appended, row.last);
}

TEST(CIPSpanMerge, MatchesSetUnionOnRandomRuns) {
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> pos(0, 60);
    std::uniform_int_distribution<int> len(0, 6);
    for (int trial = 0; trial < 200; ++trial) {
        CIPSpanningLine row(1);
        Runs added;
        for (int k = 0; k < 8; ++k) {
            const int a = pos(rng);
            const int b = a + len(rng);
            added.emplace_back(a, b);
            if (k % 2)
                row.sortMergeLine(b, a);
            else
                row.sortMergeLine(a, b);
        }
        const Runs got = runsOf(row);
        ASSERT_TRUE(wellFormed(got)) << trial;
        EXPECT_EQ(pixelsOf(got), pixelsOf(added)) << trial;
        EXPECT_EQ(row.setNumPointsOnLine(), static_cast<int>(pixelsOf(added).size()));
    }
}

TEST(CIPSpanMerge, MergeAnotherLineMovesAllSegments) {
    CIPSpanningLine a(3);
    CIPSpanningLine b(3);
    fill(a, {{0, 2}, {10, 12}, {30, 31}});
    fill(b, {{1, 4}, {6, 7}, {20, 25}, {40, 40}});
    a.mergeLine(&b);
    EXPECT_EQ(b.first, nullptr);
    EXPECT_EQ(b.last, nullptr);
    EXPECT_EQ(runsOf(a), (Runs{{0, 4}, {6, 7}, {10, 12}, {20, 25}, {30, 31}, {40, 40}}));
}

// ---------------------------------------------------------------------------------------------
// Pixel removal

TEST(CIPSpanRemove, RemovesOnePixel) {
    struct Case {
        Runs before;
        int x;
        Runs after;
        bool holds;
    };
    const Case cases[] = {
        {{{3, 8}}, 5, {{3, 4}, {6, 8}}, true},
        {{{3, 8}}, 3, {{4, 8}}, true},
        {{{3, 8}}, 8, {{3, 7}}, true},
        {{{4, 4}}, 4, {}, false},
        {{{3, 8}}, 9, {{3, 8}}, true},  // not on the line
        {{{0, 1}, {4, 4}, {6, 9}}, 4, {{0, 1}, {6, 9}}, true},
        {{{0, 1}, {6, 9}}, 7, {{0, 1}, {6, 6}, {8, 9}}, true},
    };
    for (const Case& c : cases) {
        CIPSpanningLine row(1);
        fill(row, c.before);
        EXPECT_EQ(row.andNot(c.x), c.holds);
        EXPECT_EQ(runsOf(row), c.after);
        EXPECT_EQ(row.numPoints, static_cast<int>(pixelsOf(c.after).size()));
    }
}

// ---------------------------------------------------------------------------------------------
// Intersection and difference

TEST(CIPSpanSetOps, IntersectionCases) {
    struct Case {
        Runs a, b, result;
    };
    const Case cases[] = {
        {{{0, 10}}, {{5, 20}}, {{5, 10}}},
        {{{3, 4}}, {{0, 10}}, {{3, 4}}},
        {{{0, 3}}, {{5, 9}}, {}},
        {{{0, 10}, {20, 30}}, {{5, 25}}, {{5, 10}, {20, 25}}},
    };
    for (const Case& c : cases) {
        CIPSpanningLine a(4), b(4), out(4);
        fill(a, c.a);
        fill(b, c.b);
        EXPECT_EQ(out.and_(&a, &b), !c.result.empty());
        EXPECT_EQ(runsOf(out), c.result);
        EXPECT_EQ(out.numSegments, static_cast<int>(c.result.size()));
        if (out.first) {
            EXPECT_EQ(out.first->start.y, 4);
        }
    }
}

TEST(CIPSpanSetOps, DifferenceCases) {
    struct Case {
        Runs a, b, result;
    };
    const Case cases[] = {
        {{{0, 10}}, {{3, 4}}, {{0, 2}, {5, 10}}},
        {{{0, 10}}, {{0, 10}}, {}},
        {{{0, 10}}, {{20, 30}}, {{0, 10}}},  // overlapping nothing: copied
        {{{0, 10}, {20, 22}}, {{8, 21}}, {{0, 7}, {22, 22}}},
        // Several segments of b cut one segment of a at once.
        {{{0, 10}}, {{2, 3}, {6, 7}}, {{0, 1}, {4, 5}, {8, 10}}},
        {{{0, 10}}, {{0, 1}, {3, 3}, {9, 12}}, {{2, 2}, {4, 8}}},
    };
    for (const Case& c : cases) {
        CIPSpanningLine a(6), b(6), out(6);
        fill(a, c.a);
        fill(b, c.b);
        EXPECT_EQ(out.andNot(&a, &b), !c.result.empty());
        EXPECT_EQ(runsOf(out), c.result);
        EXPECT_EQ(out.numPoints, static_cast<int>(pixelsOf(c.result).size()));
    }
}

TEST(CIPSpanSetOps, MatchSetAlgebraOnRandomRuns) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> pos(0, 50);
    std::uniform_int_distribution<int> len(0, 8);
    for (int trial = 0; trial < 200; ++trial) {
        CIPSpanningLine a(0), b(0);
        Runs ra, rb;
        for (int k = 0; k < 5; ++k) {
            int s = pos(rng);
            ra.emplace_back(s, s + len(rng));
            s = pos(rng);
            rb.emplace_back(s, s + len(rng));
        }
        fill(a, ra);
        fill(b, rb);
        const std::set<int> pa = pixelsOf(ra);
        const std::set<int> pb = pixelsOf(rb);
        std::set<int> inter, diff;
        for (int v : pa) (pb.count(v) ? inter : diff).insert(v);

        CIPSpanningLine both(0), minus(0);
        both.and_(&a, &b);
        minus.andNot(&a, &b);
        const Runs rBoth = runsOf(both);
        const Runs rMinus = runsOf(minus);
        ASSERT_TRUE(wellFormed(rBoth)) << trial;
        ASSERT_TRUE(wellFormed(rMinus)) << trial;
        EXPECT_EQ(pixelsOf(rBoth), inter) << trial;
        EXPECT_EQ(pixelsOf(rMinus), diff) << trial;
    }
}

TEST(CIPSpanSetOps, OperandThatIsTheTargetIsReplaced) {
    CIPSpanningLine a(1), b(1);
    fill(a, {{0, 10}});
    fill(b, {{4, 5}});
    EXPECT_TRUE(a.andNot(&a, &b));
    EXPECT_EQ(runsOf(a), (Runs{{0, 3}, {6, 10}}));
    EXPECT_TRUE(a.and_(&a, &b) == false);
    EXPECT_EQ(runsOf(a), Runs{});
}

// ---------------------------------------------------------------------------------------------
// Structure, walks, copies

TEST(CIPSpanStructure, LengthCountsStepsNotPixels) {
    CIPSpanningLine row(0);
    fill(row, {{0, 3}, {5, 5}});
    EXPECT_EQ(row.getLength(), 3);
    EXPECT_EQ(row.numPoints, 5);
    row.sortMergeLine(8, 10);
    EXPECT_EQ(row.getLength(), 5);  // the cached value follows the segments
}

TEST(CIPSpanStructure, WalkVisitsEverySegmentInOrder) {
    CIPSpanningLine row(7);
    fill(row, {{5, 6}, {1, 2}, {9, 9}});
    std::vector<int> xs;
    CIPPoint pt;
    for (bool ok = row.getFirstPoint(pt); ok; ok = row.getNextPoint(pt)) {
        EXPECT_EQ(pt.y, 7);
        xs.push_back(pt.x);
    }
    EXPECT_EQ(xs, (std::vector<int>{1, 2, 5, 6, 9}));

    CIPSpanningLine empty(0);
    EXPECT_FALSE(empty.getFirstPoint(pt));
    EXPECT_FALSE(empty.getNextPoint(pt));
    EXPECT_EQ(empty.getFirstSegment(), nullptr);

    int count = 0;
    for (CIPLine* s = row.getFirstSegment(); s; s = row.getNextSegment()) ++count;
    EXPECT_EQ(count, 3);
}

TEST(CIPSpanStructure, IncludedInFindsTheHoldingSegment) {
    CIPSpanningLine row(2);
    fill(row, {{1, 3}, {6, 8}});
    CIPPoint in(7, 2), gap(5, 2), after(20, 2);
    ASSERT_NE(row.includedIn(&in), nullptr);
    EXPECT_EQ(row.includedIn(&in)->start.x, 6);
    EXPECT_EQ(row.includedIn(&gap), nullptr);
    EXPECT_EQ(row.includedIn(&after), nullptr);
    EXPECT_EQ(row.includedIn(nullptr), nullptr);
}

TEST(CIPSpanStructure, AttachDetachAndClear) {
    CIPSpanningLine row(0);
    CIPHLine* a = new CIPHLine(0, 0, 1);
    CIPHLine* b = new CIPHLine(3, 0, 4);
    CIPHLine* c = new CIPHLine(6, 0, 7);
    row.attachNext(a);
    row.attachNext(b);
    row.attachNext(c);
    row.detach(b);
    EXPECT_EQ(b->owner, nullptr);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(runsOf(row), (Runs{{0, 1}, {6, 7}}));
    row.detach(a);
    row.detach(c);
    EXPECT_EQ(row.first, nullptr);
    EXPECT_EQ(row.last, nullptr);
    row.attachNext(a);
    row.attachNext(c);
    delete b;
    row.setNumPointsOnLine();
    EXPECT_EQ(row.numSegments, 2);
    row.clearLine();
    EXPECT_EQ(row.first, nullptr);
    EXPECT_EQ(row.numSegments, 2);  // until the next recount
    EXPECT_EQ(row.setNumPointsOnLine(), 0);
    EXPECT_EQ(row.firstX, 0);
    EXPECT_EQ(row.lastX, 0);
}

TEST(CIPSpanStructure, CopiesAndCopyLine) {
    CIPSpanningLine row(4);
    fill(row, {{1, 2}, {5, 9}});
    CIPSpanningLine copy(row);
    EXPECT_EQ(copy.first, nullptr);
    EXPECT_EQ(copy.position, 4);
    EXPECT_EQ(copy.numPoints, 7);
    EXPECT_EQ(copy.lastX, 9);

    CIPSpanningLine target(4);
    fill(target, {{20, 30}});
    EXPECT_TRUE(target.copyLine(&row));
    EXPECT_EQ(runsOf(target), (Runs{{1, 2}, {5, 9}}));
    EXPECT_EQ(target.numPoints, 7);
    EXPECT_NE(target.first, row.first);

    CIPSpanningLine empty(4);
    EXPECT_FALSE(target.copyLine(&empty));
    EXPECT_EQ(runsOf(target), (Runs{{1, 2}, {5, 9}}));

    CIPSpanningLine assigned(0);
    fill(assigned, {{0, 0}});
    assigned = row;
    EXPECT_EQ(assigned.first, nullptr);
    EXPECT_EQ(assigned.numPoints, 7);
}

TEST(CIPSpanStructure, VerticalLineAddPointAndMerge) {
    CIPVSpanningLine col(3);
    col.addPoint(4);
    col.addPoint(5);
    col.addPoint(7);
    EXPECT_EQ(runsOf(col), (Runs{{4, 5}, {7, 7}}));
    EXPECT_EQ(col.first->start.x, 3);
    EXPECT_NE(dynamic_cast<CIPVLine*>(col.first), nullptr);
    EXPECT_EQ(col.setNumPointsOnLine(), 3);
    EXPECT_EQ(col.firstY, 4);
    EXPECT_EQ(col.lastY, 7);

    col.sortMergeLine(9, 6);
    EXPECT_EQ(runsOf(col), (Runs{{4, 5}, {6, 9}}));
    CIPPoint pt(3, 8);
    ASSERT_NE(col.includedIn(&pt), nullptr);
    EXPECT_TRUE(col.andNot(8));
    EXPECT_EQ(runsOf(col), (Runs{{4, 5}, {6, 7}, {9, 9}}));
    col.sortMergeLine(5, 9);
    EXPECT_EQ(runsOf(col), (Runs{{4, 9}}));
    EXPECT_EQ(col.first->start.x, 3);
    EXPECT_EQ(col.first->end.x, 3);
    EXPECT_EQ(col.setNumPointsOnLine(), 6);
}

// ---------------------------------------------------------------------------------------------
// Values over a row image

class CIPSpanValues : public testing::Test {
protected:
    static constexpr int kCols = 12;
    static constexpr int kRows = 2;
    short image[kCols * kRows] = {};
    short& at(int x, int y) { return image[y * kCols + x]; }
};

TEST_F(CIPSpanValues, StatisticsCombineSegments) {
    // Segment [0,1] holds 5, 6; segment [4,5] holds 1, 9: both a new low and a new high.
    at(0, 1) = 5;
    at(1, 1) = 6;
    at(4, 1) = 1;
    at(5, 1) = 9;
    CIPSingleProcessing p(image, kCols, kRows);
    CIPSpanningLine row(1);
    fill(row, {{0, 1}, {4, 5}});
    EXPECT_TRUE(row.stats(&p));
    EXPECT_FLOAT_EQ(row.sum, 21.0f);
    EXPECT_FLOAT_EQ(row.minimum, 1.0f);
    EXPECT_FLOAT_EQ(row.maximum, 9.0f);
    EXPECT_FLOAT_EQ(row.minLine(&p), 1.0f);
    EXPECT_FLOAT_EQ(row.maxLine(&p), 9.0f);
    double s = 0;
    float n = 0;
    EXPECT_TRUE(row.sumData(&p, s, n));
    EXPECT_DOUBLE_EQ(s, 21.0);
    EXPECT_FLOAT_EQ(n, 4.0f);
    float avg = 0;
    EXPECT_TRUE(row.averageData(&p, avg));
    EXPECT_FLOAT_EQ(avg, 5.25f);
    float sx, sy, sz;
    EXPECT_TRUE(row.sumCoordinates(&p, sx, sy, sz, n));
    EXPECT_FLOAT_EQ(sx, 10.0f);
    EXPECT_FLOAT_EQ(sy, 4.0f);

    row.changeData(&p, 3);
    EXPECT_EQ(at(4, 1), 3);
    EXPECT_EQ(at(2, 1), 0);

    CIPSpanningLine empty(1);
    EXPECT_FALSE(empty.stats(&p));
    EXPECT_EQ(empty.minLine(&p), 0.0f);
    EXPECT_FALSE(empty.averageData(&p, avg));
    EXPECT_EQ(avg, 0.0f);
}

TEST_F(CIPSpanValues, PercentMaskPlacesThresholdInRange) {
    // Row 0: 10 11 ... 20 in columns 0..10.
    for (int x = 0; x <= 10; ++x) at(x, 0) = static_cast<short>(10 + x);
    CIPSingleProcessing p(image, kCols, kRows);
    CIPSpanningLine src(0);
    fill(src, {{0, 10}});
    CIPSpanningLine below(0);
    EXPECT_TRUE(below.maskBelow(&p, &src, 50.0f));  // threshold 15: values >= 15
    EXPECT_EQ(runsOf(below), (Runs{{5, 10}}));
    EXPECT_EQ(below.numPoints, 6);
    CIPSpanningLine above(0);
    EXPECT_TRUE(above.maskAbove(&p, &src, 50.0f));  // values <= 15
    EXPECT_EQ(runsOf(above), (Runs{{0, 5}}));
    CIPSpanningLine none(0);
    fill(none, {{0, 0}});
    EXPECT_FALSE(none.maskBelow(&p, &src, 21));
    EXPECT_EQ(none.first, nullptr);

    // A line masked from itself keeps only its kept runs.
    EXPECT_TRUE(src.maskAbove(&p, &src, 12));
    EXPECT_EQ(runsOf(src), (Runs{{0, 2}}));
}

}  // namespace
