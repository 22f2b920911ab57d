// Row and column grids: polygon fill, rectangle grids, region algebra, masks, values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipgrid.h"
#include "CvImageProcessing/cipline.h"
#include "CvImageProcessing/ciplsq.h"
#include "CvImageProcessing/cipshape.h"
#include "CvImageProcessing/cipspan.h"

namespace {

using Pixel = std::pair<int, int>;  // (x, y)
using PixelSet = std::set<Pixel>;

// The runs of one spanning line as [start, end] pairs.
std::vector<std::pair<int, int>> runsOf(CIPSpanningLine* l) {
    std::vector<std::pair<int, int>> out;
    if (l == nullptr) return out;
    const bool vertical = dynamic_cast<CIPVSpanningLine*>(l) != nullptr;
    for (CIPLine* s = l->first; s != nullptr; s = s->next)
        out.emplace_back(vertical ? s->start.y : s->start.x, vertical ? s->end.y : s->end.x);
    return out;
}

// The pixels of a grid read straight from its runs (not through the walk).
PixelSet pixelsOf(CIPGrid& g) {
    PixelSet out;
    for (CIPSpanningLine* l = g.first; l != nullptr; l = l->next)
        for (CIPLine* s = l->first; s != nullptr; s = s->next)
            for (int x = s->xMin; x <= s->xMax; ++x)
                for (int y = s->yMin; y <= s->yMax; ++y) out.insert({x, y});
    return out;
}

// The pixels of a grid as its walk visits them; counts repeats.
std::vector<Pixel> walkOf(CIPGrid& g) {
    std::vector<Pixel> out;
    CIPPoint p;
    for (bool ok = g.getFirstPoint(p); ok; ok = g.getNextPoint(p)) {
        out.emplace_back(p.x, p.y);
        if (out.size() > 100000) break;
    }
    return out;
}

// The lattice points inside or on a closed polygon, by a test independent of the fill:
// on a side (exact integer collinearity) or strictly inside by the even-odd ray rule.
PixelSet polygonReference(const std::vector<Pixel>& c) {
    int x0 = c[0].first, x1 = x0, y0 = c[0].second, y1 = y0;
    for (auto [x, y] : c) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    PixelSet out;
    const std::size_t n = c.size();
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            bool onSide = false;
            bool inside = false;
            for (std::size_t i = 0; i < n; ++i) {
                auto [ax, ay] = c[i];
                auto [bx, by] = c[(i + 1) % n];
                const long cross =
                    static_cast<long>(bx - ax) * (y - ay) - static_cast<long>(by - ay) * (x - ax);
                if (cross == 0 && std::min(ax, bx) <= x && x <= std::max(ax, bx) &&
                    std::min(ay, by) <= y && y <= std::max(ay, by))
                    onSide = true;
                // Ray toward +x from (x, y + 0.25): never passes through a vertex.
                const double py = y + 0.25;
                if ((ay > py) != (by > py)) {
                    const double xc = ax + (py - ay) * (bx - ax) / static_cast<double>(by - ay);
                    if (xc > x) inside = !inside;
                }
            }
            if (onSide || inside) out.insert({x, y});
        }
    return out;
}

std::vector<CIPPoint> corners(const std::vector<Pixel>& c) {
    std::vector<CIPPoint> out;
    for (auto [x, y] : c) out.emplace_back(x, y);
    return out;
}

// A grid of the given rows of runs, built through the public operations.
void buildGrid(CIPGrid& g,
               const std::vector<std::pair<int, std::vector<std::pair<int, int>>>>& rows) {
    for (const auto& [y, runs] : rows) {
        auto* line = new CIPSpanningLine(y);
        for (auto [a, b] : runs) line->sortMergeLine(a, b);
        g.attachNext(line);
    }
    g.setNumPointsInGrid();
}

}  // namespace

// ---------------------------------------------------------------- fill

TEST(CIPGridFill, AxisRectangleFillsEveryRowWhole) {
    std::vector<CIPPoint> c = corners({{0, 0}, {10, 0}, {10, 5}, {0, 5}});
    CIPShape s(nullptr, c.data(), 4);
    CIPGrid& g = *s.grid;
    EXPECT_EQ(g.numLines, 6);
    EXPECT_EQ(g.getNumLines(), 6);
    EXPECT_EQ(g.getNumPointsInGrid(), 66);
    EXPECT_EQ(g.width, 11);
    EXPECT_EQ(g.height, 6);
    int row = 0;
    for (CIPSpanningLine* l = g.getFirstLine(); l != nullptr; l = g.getNextLine(), ++row) {
        EXPECT_EQ(l->position, row);
        EXPECT_EQ(runsOf(l), (std::vector<std::pair<int, int>>{{0, 10}}));
        EXPECT_EQ(l->owner, &g);
    }
    EXPECT_EQ(row, 6);
}

TEST(CIPGridFill, TriangleRowsNarrowByOnePerSide) {
    std::vector<CIPPoint> c = corners({{0, 0}, {10, 0}, {5, 5}});
    CIPShape s(nullptr, c.data(), 3);
    CIPGrid& g = *s.grid;
    EXPECT_EQ(g.numPointsInGrid, 36);
    ASSERT_EQ(g.numLines, 6);
    for (int r = 0; r <= 5; ++r)
        EXPECT_EQ(runsOf(g.getSpanningLine(g.first, r)),
                  (std::vector<std::pair<int, int>>{{r, 10 - r}}))
            << "row " << r;
}

// Polygons whose outline turns at rows between the top and the bottom: the vertex rows must
// be filled across, not split into the two corner pixels.
TEST(CIPGridFill, PolygonsMatchIndependentPointInPolygonTest) {
    const std::vector<std::pair<std::string, std::vector<Pixel>>> cases = {
        {"rectangle", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}},
        {"triangle", {{0, 0}, {10, 0}, {5, 5}}},
        {"apex up triangle", {{5, 0}, {10, 5}, {0, 5}}},
        {"diamond", {{5, 0}, {10, 5}, {5, 10}, {0, 5}}},
        {"hexagon", {{5, 0}, {10, 0}, {15, 5}, {10, 10}, {5, 10}, {0, 5}}},
        {"octagon ccw", {{3, 0}, {0, 3}, {0, 6}, {3, 9}, {6, 9}, {9, 6}, {9, 3}, {6, 0}}},
        {"L shape", {{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}}},
        {"U shape", {{0, 0}, {2, 0}, {2, 4}, {6, 4}, {6, 0}, {8, 0}, {8, 6}, {0, 6}}},
        {"rotated square", {{4, 0}, {8, 4}, {4, 8}, {0, 4}}},
    };
    for (const auto& [name, pts] : cases) {
        std::vector<CIPPoint> c = corners(pts);
        CIPShape s(nullptr, c.data(), static_cast<int>(c.size()));
        const PixelSet want = polygonReference(pts);
        EXPECT_EQ(pixelsOf(*s.grid), want) << name;
        EXPECT_EQ(s.grid->numPointsInGrid, static_cast<int>(want.size())) << name;
        // The column grid holds the same region.
        s.makeVGrid();
        ASSERT_TRUE(s.vGrid) << name;
        EXPECT_EQ(pixelsOf(*s.vGrid), want) << name;
        EXPECT_EQ(s.vGrid->numPointsInGrid, static_cast<int>(want.size())) << name;
        // And so does the column grid made from the rows.
        CIPVGrid fromRows(&s);
        fromRows.makeGrid(s.grid.get());
        EXPECT_EQ(pixelsOf(fromRows), want) << name;
    }
}

TEST(CIPGridFill, WalkVisitsEachCountedPixelOnceInRowOrder) {
    std::vector<Pixel> pts = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
    std::vector<CIPPoint> c = corners(pts);
    CIPShape s(nullptr, c.data(), 4);
    const std::vector<Pixel> walk = walkOf(*s.grid);
    EXPECT_EQ(static_cast<int>(walk.size()), s.grid->numPointsInGrid);
    EXPECT_EQ(PixelSet(walk.begin(), walk.end()), polygonReference(pts));
    for (std::size_t i = 1; i < walk.size(); ++i) {
        const bool ordered =
            walk[i - 1].second < walk[i].second ||
            (walk[i - 1].second == walk[i].second && walk[i - 1].first < walk[i].first);
        EXPECT_TRUE(ordered) << i;
    }
}

TEST(CIPGridFill, ColumnWalkStepsOverColumnsWithoutPixels) {
    // Two separate blocks: the column grid from the rows keeps empty columns between them.
    CIPGrid rows;
    buildGrid(rows, {{0, {{0, 1}, {5, 6}}}, {1, {{0, 1}, {5, 6}}}});
    CIPVGrid cols;
    cols.makeGrid(&rows);
    EXPECT_EQ(cols.numLines, 7);
    EXPECT_EQ(cols.numPointsInGrid, 8);
    EXPECT_EQ(cols.xMin, 0);
    EXPECT_EQ(cols.xMax, 6);
    EXPECT_EQ(cols.yMin, 0);
    EXPECT_EQ(cols.yMax, 1);
    const std::vector<Pixel> walk = walkOf(cols);
    EXPECT_EQ(walk,
              (std::vector<Pixel>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {5, 0}, {5, 1}, {6, 0}, {6, 1}}));
}

TEST(CIPGridFill, EmptyRowsNeitherStopTheWalkNorWidenTheBounds) {
    CIPGrid g;
    buildGrid(g, {{3, {{5, 6}}}, {4, {}}, {5, {{7, 7}}}});
    EXPECT_EQ(g.numLines, 3);
    EXPECT_EQ(g.numPointsInGrid, 3);
    EXPECT_EQ(g.xMin, 5);
    EXPECT_EQ(g.xMax, 7);
    EXPECT_EQ(g.yMin, 3);
    EXPECT_EQ(g.yMax, 5);
    EXPECT_EQ(g.width, 3);
    EXPECT_EQ(g.height, 3);
    EXPECT_EQ(walkOf(g), (std::vector<Pixel>{{5, 3}, {6, 3}, {7, 5}}));
    // Detaching fixes both ends of the list.
    CIPSpanningLine* top = g.first;
    g.detach(top, true);
    g.detach(g.last, true);
    EXPECT_EQ(g.first, g.last);
    EXPECT_EQ(g.first->position, 4);
    EXPECT_EQ(g.first->previous, nullptr);
    EXPECT_EQ(g.first->next, nullptr);
}

TEST(CIPGridFill, ShapeWithoutSidesGivesEmptyGrid) {
    CIPShape s(nullptr, nullptr, 0);
    ASSERT_TRUE(s.grid);
    EXPECT_EQ(s.grid->numLines, 0);
    EXPECT_EQ(s.grid->numPointsInGrid, 0);
    EXPECT_EQ(s.grid->width, 1);
    EXPECT_EQ(s.grid->height, 1);
    CIPPoint p;
    EXPECT_FALSE(s.grid->getFirstPoint(p));
    CIPPoint lo, hi;
    EXPECT_FALSE(s.grid->getExtents(lo, hi));
}

// ---------------------------------------------------------------- rectangle grids

TEST(CIPGridRectangle, RowAndColumnTwinsOfTheSameBounds) {
    CIPhRectangle r(nullptr, 2, 7, 4, 8);
    auto* g = dynamic_cast<CIPRectangleHGrid*>(r.grid.get());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->numLines, 2);
    EXPECT_EQ(g->numPointsInGrid, 6);
    EXPECT_EQ(runsOf(g->first), (std::vector<std::pair<int, int>>{{2, 4}}));
    EXPECT_EQ(runsOf(g->last), (std::vector<std::pair<int, int>>{{2, 4}}));
    EXPECT_EQ(g->first->position, 7);
    EXPECT_EQ(g->last->position, 8);

    r.makeVGrid();
    auto* v = dynamic_cast<CIPRectangleVGrid*>(r.vGrid.get());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->numLines, 3);
    EXPECT_EQ(v->numPointsInGrid, 6);
    EXPECT_EQ(v->xMin, 2);
    EXPECT_EQ(v->xMax, 4);
    EXPECT_EQ(v->yMin, 7);
    EXPECT_EQ(v->yMax, 8);
    EXPECT_EQ(runsOf(v->first), (std::vector<std::pair<int, int>>{{7, 8}}));

    CIPPoint lo, hi;
    ASSERT_TRUE(g->getExtents(lo, hi));
    EXPECT_EQ(std::make_pair(lo.x, lo.y), std::make_pair(2, 7));
    EXPECT_EQ(std::make_pair(hi.x, hi.y), std::make_pair(4, 8));
}

// ---------------------------------------------------------------- lookup and connectivity

TEST(CIPGridLookup, GetSpanningLineBounds) {
    CIPGrid g;
    EXPECT_EQ(g.getSpanningLine(g.first, 0), nullptr);  // empty grid
    buildGrid(g, {{2, {{0, 3}}}, {3, {{1, 2}}}, {5, {{4, 4}}}});
    EXPECT_EQ(g.getSpanningLine(g.first, 3)->position, 3);
    EXPECT_EQ(g.getSpanningLine(g.first, 4), nullptr);        // gap
    EXPECT_EQ(g.getSpanningLine(g.first, 6), nullptr);        // past last
    EXPECT_EQ(g.getSpanningLine(g.first->next, 2), nullptr);  // before from
    EXPECT_EQ(g.getSpanningLine(5), g.last);
    EXPECT_EQ(g.getLastLine(), g.last);
}

TEST(CIPGridLookup, IncludedInFindsLineAndSegment) {
    CIPGrid g;
    buildGrid(g, {{1, {{0, 2}, {6, 8}}}});
    CIPPoint in(7, 1), gap(4, 1), otherRow(7, 2);
    CIPHLine sentinel(0, 0, 0);
    CIPLine* seg = &sentinel;  // must be overwritten
    EXPECT_EQ(g.includedIn(&in, &seg), g.first);
    ASSERT_NE(seg, nullptr);
    EXPECT_EQ(seg->start.x, 6);
    EXPECT_EQ(g.includedIn(&gap, &seg), nullptr);
    EXPECT_EQ(seg, nullptr);
    seg = &sentinel;
    EXPECT_EQ(g.includedIn(&otherRow, &seg), nullptr);
    EXPECT_EQ(seg, nullptr);
}

TEST(CIPGridLookup, OverlapLooksOnlyAtTheRowAbove) {
    CIPGrid g;
    CIPHLine probe(4, 1, 6);
    EXPECT_FALSE(g.overlap(&probe));  // empty grid
    buildGrid(g, {{0, {{0, 5}}}});
    EXPECT_TRUE(g.overlap(&probe));  // row 1 under [0, 5]
    CIPHLine diagonal(6, 1, 8);
    EXPECT_FALSE(g.overlap(&diagonal));  // touches only at a corner
    CIPHLine twoBelow(0, 2, 5);
    EXPECT_FALSE(g.overlap(&twoBelow));
    // With a line already in the probe's row, the row before it is consulted.
    g.attachNext(new CIPSpanningLine(1));
    g.last->sortMergeLine(20, 21);
    EXPECT_TRUE(g.overlap(&probe));
    EXPECT_FALSE(g.overlap(&diagonal));
}

TEST(CIPGridLookup, AddLineSegmentFilesInRowOrder) {
    CIPGrid g;
    CIPSpanningLine* a = g.addLineSegment(new CIPHLine(0, 3, 2));
    CIPSpanningLine* b = g.addLineSegment(new CIPHLine(5, 3, 6));
    EXPECT_EQ(a, b);
    CIPSpanningLine* c = g.addLineSegment(new CIPHLine(1, 4, 1));
    EXPECT_NE(c, a);
    g.setNumPointsInGrid();
    EXPECT_EQ(g.numLines, 2);
    EXPECT_EQ(runsOf(a), (std::vector<std::pair<int, int>>{{0, 2}, {5, 6}}));
    EXPECT_EQ(g.numPointsInGrid, 6);
}

// ---------------------------------------------------------------- algebra

TEST(CIPGridAlgebra, OrPixelIntoNewAndExistingRows) {
    CIPGrid g;
    buildGrid(g, {{2, {{0, 3}}}});
    EXPECT_TRUE(g.or_(9, 5));  // a new row below
    EXPECT_TRUE(g.or_(1, 0));  // a new row above, linked in first
    EXPECT_EQ(g.first->position, 0);
    EXPECT_EQ(g.last->position, 5);
    // A row that already has a line takes the pixel too.
    EXPECT_TRUE(g.or_(7, 2));
    EXPECT_EQ(runsOf(g.getSpanningLine(2)), (std::vector<std::pair<int, int>>{{0, 3}, {7, 7}}));
    EXPECT_TRUE(g.or_(4, 2));  // adjacent pixel stays a run of its own
    EXPECT_TRUE(g.or_(2, 2));  // already in: no change
    EXPECT_EQ(runsOf(g.getSpanningLine(2)),
              (std::vector<std::pair<int, int>>{{0, 3}, {4, 4}, {7, 7}}));
    EXPECT_EQ(g.numPointsInGrid, 8);
    EXPECT_EQ(g.numLines, 3);
}

TEST(CIPGridAlgebra, OrAndMergeGridUnite) {
    CIPGrid a, b;
    buildGrid(a, {{1, {{0, 2}}}, {3, {{0, 2}}}});
    buildGrid(b, {{0, {{5, 6}}}, {1, {{1, 4}}}, {2, {{0, 0}}}});
    const PixelSet before = pixelsOf(b);
    EXPECT_TRUE(a.or_(&b));
    EXPECT_EQ(pixelsOf(b), before);  // the operand is copied, not moved
    std::vector<int> rows;
    for (CIPSpanningLine* l = a.first; l != nullptr; l = l->next) rows.push_back(l->position);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(runsOf(a.getSpanningLine(1)), (std::vector<std::pair<int, int>>{{0, 4}}));
    EXPECT_EQ(a.numPointsInGrid, 2 + 5 + 1 + 3);

    CIPGrid c;
    buildGrid(c, {{3, {{8, 8}}}});
    c.mergeGrid(&b);  // moves: b is left empty
    EXPECT_EQ(b.first, nullptr);
    EXPECT_EQ(b.numLines, 0);
    c.setNumPointsInGrid();
    EXPECT_EQ(c.numLines, 4);
    for (CIPSpanningLine* l = c.first; l != nullptr; l = l->next) EXPECT_EQ(l->owner, &c);
}

TEST(CIPGridAlgebra, AndKeepsCommonRowsAndColumns) {
    CIPGrid a, b, r;
    buildGrid(a, {{0, {{0, 10}}}, {1, {{0, 10}}}, {3, {{3, 4}}}});
    buildGrid(b, {{1, {{5, 20}}}, {2, {{0, 9}}}, {3, {{0, 10}}}});
    EXPECT_TRUE(r.and_(&a, &b));
    EXPECT_EQ(r.numLines, 2);
    EXPECT_EQ(runsOf(r.getSpanningLine(1)), (std::vector<std::pair<int, int>>{{5, 10}}));
    EXPECT_EQ(runsOf(r.getSpanningLine(3)), (std::vector<std::pair<int, int>>{{3, 4}}));

    CIPGrid d, e, none;
    buildGrid(d, {{0, {{0, 3}}}});
    buildGrid(e, {{1, {{0, 3}}}});
    EXPECT_FALSE(none.and_(&d, &e));
    EXPECT_EQ(none.numLines, 0);
    EXPECT_EQ(none.width, 1);
    EXPECT_EQ(none.height, 1);

    // The receiver may be one of the operands.
    EXPECT_TRUE(a.and_(&a, &b));
    EXPECT_EQ(pixelsOf(a), pixelsOf(r));
}

TEST(CIPGridAlgebra, AndNotRemovesGridAndPixels) {
    CIPGrid a, b;
    buildGrid(a, {{0, {{0, 10}}}, {1, {{0, 10}}}, {2, {{0, 10}}}});
    buildGrid(b, {{0, {{0, 10}}}, {1, {{2, 3}, {6, 7}}}});
    EXPECT_TRUE(a.andNot(&b));
    EXPECT_EQ(a.numLines, 2);  // row 0 vanished
    EXPECT_EQ(a.first->position, 1);
    EXPECT_EQ(runsOf(a.first),
              (std::vector<std::pair<int, int>>{{0, 1}, {4, 5}, {8, 10}}));  // both cuts apply
    EXPECT_EQ(runsOf(a.last), (std::vector<std::pair<int, int>>{{0, 10}}));

    CIPGrid one;
    buildGrid(one, {{4, {{7, 7}}}});
    EXPECT_TRUE(one.andNot(8, 4));
    EXPECT_EQ(one.numPointsInGrid, 1);  // not in the grid: unchanged
    EXPECT_FALSE(one.andNot(7, 4));
    EXPECT_EQ(one.numLines, 0);
    EXPECT_EQ(one.first, nullptr);

    CIPGrid row;
    buildGrid(row, {{0, {{0, 4}}}});
    EXPECT_TRUE(row.andNot(2, 0));
    EXPECT_EQ(runsOf(row.first), (std::vector<std::pair<int, int>>{{0, 1}, {3, 4}}));
    EXPECT_EQ(row.numPointsInGrid, 4);

    EXPECT_FALSE(a.andNot(&a));
    EXPECT_EQ(a.numLines, 0);
}

TEST(CIPGridAlgebra, CopyGridDeepCopiesAndCopiesShareNothing) {
    CIPGrid a;
    buildGrid(a, {{0, {{1, 2}}}, {1, {}}, {2, {{0, 5}}}});
    CIPGrid b;
    EXPECT_TRUE(b.copyGrid(&a));
    EXPECT_EQ(b.numLines, 2);  // the empty row is not copied
    EXPECT_EQ(pixelsOf(b), pixelsOf(a));
    EXPECT_NE(b.first, a.first);
    EXPECT_NE(b.first->first, a.first->first);

    CIPGrid c(a);  // copy: counts and bounds, no lines
    EXPECT_EQ(c.first, nullptr);
    EXPECT_EQ(c.numPointsInGrid, a.numPointsInGrid);
    EXPECT_EQ(c.xMax, 5);
    b = a;
    EXPECT_EQ(b.first, nullptr);
}

// ---------------------------------------------------------------- values (need a context)

namespace {

struct Image {
    int cols, rows;
    std::vector<short> px;
    Image(int c, int r, const std::function<int(int, int)>& f) : cols(c), rows(r), px(c * r) {
        for (int y = 0; y < r; ++y)
            for (int x = 0; x < c; ++x) px[y * c + x] = static_cast<short>(f(x, y));
    }
    short at(int x, int y) const { return px[y * cols + x]; }
};

}  // namespace

TEST(CIPGridValues, StatsSumsAndCoordinates) {
    Image img(8, 6, [](int x, int y) { return 10 * y + x; });
    CIPSingleProcessing p(img.px.data(), img.cols, img.rows);
    CIPhRectangle r(&p, 1, 1, 3, 2);
    CIPGrid& g = *r.grid;
    ASSERT_TRUE(g.stats(&p));
    double want = 0;
    float sx = 0, sy = 0;
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 3; ++x) {
            want += img.at(x, y);
            sx += x;
            sy += y;
        }
    EXPECT_FLOAT_EQ(g.sum, static_cast<float>(want));
    EXPECT_FLOAT_EQ(g.minimum, 11.0f);
    EXPECT_FLOAT_EQ(g.maximum, 23.0f);
    double s = 0;
    float n = 0;
    ASSERT_TRUE(g.sumData(&p, s, n));
    EXPECT_DOUBLE_EQ(s, want);
    EXPECT_FLOAT_EQ(n, 6.0f);
    float cx, cy, cz, cn;
    ASSERT_TRUE(g.sumCoordinates(&p, cx, cy, cz, cn));
    EXPECT_FLOAT_EQ(cx, sx);
    EXPECT_FLOAT_EQ(cy, sy);
    EXPECT_FLOAT_EQ(cz, static_cast<float>(want));
    EXPECT_FLOAT_EQ(cn, 6.0f);

    CIPGrid empty;
    EXPECT_FALSE(empty.stats(&p));
    EXPECT_FALSE(empty.sumData(&p, s, n));
    EXPECT_EQ(n, 0.0f);
}

TEST(CIPGridValues, ChangeDataWritesOnlyTheRegion) {
    Image img(6, 5, [](int, int) { return 1; });
    CIPSingleProcessing p(img.px.data(), img.cols, img.rows);
    std::vector<CIPPoint> c = corners({{2, 0}, {4, 2}, {2, 4}, {0, 2}});
    CIPShape s(&p, c.data(), 4);
    s.grid->changeData(&p, -7);
    const PixelSet in = pixelsOf(*s.grid);
    for (int y = 0; y < img.rows; ++y)
        for (int x = 0; x < img.cols; ++x)
            EXPECT_EQ(img.at(x, y), in.count({x, y}) ? -7 : 1) << x << "," << y;
}

TEST(CIPGridValues, MasksKeepRunsByThreshold) {
    // Values rise along x: 0..9 in every row.
    Image img(10, 3, [](int x, int) { return x; });
    CIPSingleProcessing p(img.px.data(), img.cols, img.rows);
    CIPhRectangle r(&p, 0, 0, 9, 2);
    CIPGrid hi, lo;
    EXPECT_TRUE(hi.maskBelow(r.grid.get(), &p, 7));  // keeps values >= 7
    EXPECT_EQ(hi.numPointsInGrid, 9);
    EXPECT_EQ(runsOf(hi.first), (std::vector<std::pair<int, int>>{{7, 9}}));
    EXPECT_TRUE(lo.maskAbove(r.grid.get(), &p, 2));  // keeps values <= 2
    EXPECT_EQ(runsOf(lo.first), (std::vector<std::pair<int, int>>{{0, 2}}));
    CIPGrid none;
    EXPECT_FALSE(none.maskBelow(r.grid.get(), &p, 100));
    EXPECT_EQ(none.numLines, 0);

    CIPGrid inPlace;
    inPlace.copyGrid(r.grid.get());
    EXPECT_TRUE(inPlace.maskAbove(&p, 4));
    EXPECT_EQ(inPlace.numPointsInGrid, 15);
    EXPECT_FALSE(inPlace.maskBelow(&p, 5));
    EXPECT_EQ(inPlace.numLines, 0);
}

TEST(CIPGridValues, MaskByLineUsesEachRowsOwnRange) {
    // Row y holds 10*y + x: every row spans 10*y .. 10*y+10.
    Image img(11, 3, [](int x, int y) { return 10 * y + x; });
    CIPSingleProcessing p(img.px.data(), img.cols, img.rows);
    CIPhRectangle r(&p, 0, 0, 10, 2);
    CIPGrid target;
    target.copyGrid(r.grid.get());
    EXPECT_FALSE(r.grid->maskByLineBelow(&p, nullptr, 50.0f));
    ASSERT_TRUE(r.grid->maskByLineBelow(&p, &target, 50.0f));
    for (CIPSpanningLine* l = target.first; l != nullptr; l = l->next)
        EXPECT_EQ(runsOf(l), (std::vector<std::pair<int, int>>{{5, 10}})) << l->position;
    EXPECT_EQ(target.numPointsInGrid, 18);
    CIPGrid target2;
    target2.copyGrid(r.grid.get());
    ASSERT_TRUE(r.grid->maskByLineAbove(&p, &target2, 20.0f));
    EXPECT_EQ(runsOf(target2.first), (std::vector<std::pair<int, int>>{{0, 2}}));
}

namespace {

// A known curve z = 3x + 4, independent of the solvers.
struct RampCurve : CIPCurve {
    float valueAt(float x, float) override { return 3.0f * x + 4.0f; }
};

}  // namespace

TEST(CIPGridValues, SubtractWritesResidualsOfACurve) {
    Image img(6, 2, [](int x, int y) { return 3 * x + 4 + y; });
    CIPSingleProcessing p(img.px.data(), img.cols, img.rows);
    CIPhRectangle r(&p, 0, 0, 5, 1);
    RampCurve curve;
    ASSERT_TRUE(r.grid->subtract(&p, &curve));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(img.at(x, y), y);
    EXPECT_FLOAT_EQ(r.grid->sum, 6.0f);
    EXPECT_FLOAT_EQ(r.grid->minimum, 0.0f);
    EXPECT_FLOAT_EQ(r.grid->maximum, 1.0f);

    CIPGrid empty;
    EXPECT_FALSE(empty.subtract(&p, &curve));
    EXPECT_EQ(empty.sum, 0.0f);
    EXPECT_EQ(empty.minimum, 0.0f);
}

TEST(CIPGridValues, SubtractPerLineAppliesOnlySolvedCurves) {
    Image img(4, 2, [](int x, int) { return 3 * x + 4; });
    CIPSingleProcessing p(img.px.data(), img.cols, img.rows);
    CIPhRectangle r(&p, 0, 0, 3, 1);
    RampCurve solved, unsolved;
    solved.solved = true;
    unsolved.solved = false;
    CIPCurve* none[2] = {&unsolved, nullptr};
    EXPECT_FALSE(r.grid->subtract(&p, none));  // statistics only, nothing written
    EXPECT_EQ(img.at(3, 1), 13);
    EXPECT_FLOAT_EQ(r.grid->maximum, 13.0f);
    CIPCurve* some[2] = {&unsolved, &solved};
    EXPECT_TRUE(r.grid->subtract(&p, some));
    EXPECT_EQ(img.at(3, 0), 13);  // row 0 untouched
    EXPECT_EQ(img.at(3, 1), 0);   // row 1 levelled
    EXPECT_FLOAT_EQ(r.grid->minimum, 0.0f);
    EXPECT_FLOAT_EQ(r.grid->maximum, 13.0f);
    CIPGrid empty;
    EXPECT_FALSE(empty.subtract(&p, some));
}

TEST(CIPGridValues, SurfaceAreaOfFlatAndTiltedPatches) {
    Image flat(4, 4, [](int, int) { return 5; });
    CIPSingleProcessing pf(flat.px.data(), flat.cols, flat.rows);
    CIPhRectangle r(&pf, 0, 0, 2, 2);  // 2 x 2 unit squares
    float area = -1, proj = -1;
    ASSERT_TRUE(r.grid->surfaceArea(&pf, 1.0f, 1.0f, 1.0f, area, proj, 0.0f));
    EXPECT_NEAR(area, 4.0f, 1e-4);
    EXPECT_NEAR(proj, 4.0f, 1e-4);

    Image tilt(4, 4, [](int x, int) { return x; });
    CIPSingleProcessing pt(tilt.px.data(), tilt.cols, tilt.rows);
    CIPhRectangle t(&pt, 0, 0, 2, 2);
    ASSERT_TRUE(t.grid->surfaceArea(&pt, 2.0f, 1.0f, 2.0f, area, proj, 0.0f));
    // Each unit square is 2 x 1 on the ground and rises 2 along x: sqrt(2^2 + 2^2) * 1.
    EXPECT_NEAR(area, 4.0f * std::sqrt(8.0f), 1e-3);
    EXPECT_NEAR(proj, 8.0f, 1e-4);

    CIPhRectangle oneRow(&pf, 0, 1, 3, 1);
    EXPECT_FALSE(oneRow.grid->surfaceArea(&pf, 1.0f, 1.0f, 1.0f, area, proj, 0.0f));
    EXPECT_EQ(area, 0.0f);
    EXPECT_EQ(proj, 0.0f);
}
