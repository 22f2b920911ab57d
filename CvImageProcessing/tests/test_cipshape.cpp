// Shapes: sides, rectangles, grains (sub-shapes), filters, region algebra, centres, sweep.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipgrid.h"
#include "CvImageProcessing/cipline.h"
#include "CvImageProcessing/cipshape.h"
#include "CvImageProcessing/cipspan.h"

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

PixelSet pixelsOf(const CIPGrid* g) {
    PixelSet out;
    if (g == nullptr) return out;
    for (CIPSpanningLine* l = g->first; l != nullptr; l = l->next)
        for (CIPLine* s = l->first; s != nullptr; s = s->next)
            for (int x = s->xMin; x <= s->xMax; ++x)
                for (int y = s->yMin; y <= s->yMax; ++y) out.insert({x, y});
    return out;
}

std::vector<PixelSet> grainsOf(const CIPShape* d) {
    std::vector<PixelSet> out;
    for (CIPShape* s = d->firstSubShape; s != nullptr; s = s->nextShape)
        out.push_back(pixelsOf(s->grid.get()));
    return out;
}

// An image drawn from a picture: '#' is 100, '.' is 0.
struct Picture {
    int cols = 0, rows = 0;
    std::vector<short> px;
    explicit Picture(const std::vector<std::string>& art) {
        rows = static_cast<int>(art.size());
        cols = static_cast<int>(art[0].size());
        px.resize(static_cast<std::size_t>(cols * rows));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) px[y * cols + x] = art[y][x] == '#' ? 100 : 0;
    }
    short at(int x, int y) const { return px[y * cols + x]; }
    // The '#' pixels, grouped by 4-connectivity (an independent flood fill).
    std::set<PixelSet> components() const {
        std::set<PixelSet> out;
        std::set<Pixel> seen;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                if (at(x, y) != 100 || seen.count({x, y})) continue;
                PixelSet comp;
                std::vector<Pixel> stack{{x, y}};
                seen.insert({x, y});
                while (!stack.empty()) {
                    auto [cx, cy] = stack.back();
                    stack.pop_back();
                    comp.insert({cx, cy});
                    const Pixel nb[4] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
                    for (auto [nx, ny] : nb)
                        if (nx >= 0 && ny >= 0 && nx < cols && ny < rows && at(nx, ny) == 100 &&
                            !seen.count({nx, ny})) {
                            seen.insert({nx, ny});
                            stack.push_back({nx, ny});
                        }
                }
                out.insert(comp);
            }
        return out;
    }
};

std::vector<CIPPoint> corners(const std::vector<Pixel>& c) {
    std::vector<CIPPoint> out;
    for (auto [x, y] : c) out.emplace_back(x, y);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- sides and rectangles

TEST(CIPShapeSides, PolygonSidesTakeTheirKindFromTheCorners) {
    std::vector<CIPPoint> c = corners({{0, 0}, {10, 0}, {10, 5}, {0, 5}});
    CIPShape s(nullptr, c.data(), 4);
    EXPECT_EQ(s.numSides, 4);
    EXPECT_NE(dynamic_cast<CIPHLine*>(s.getLine(0)), nullptr);
    EXPECT_NE(dynamic_cast<CIPVLine*>(s.getLine(1)), nullptr);
    EXPECT_NE(dynamic_cast<CIPHLine*>(s.getLine(2)), nullptr);
    EXPECT_NE(dynamic_cast<CIPVLine*>(s.getLine(3)), nullptr);
    EXPECT_EQ(s.getLine(4), nullptr);
    EXPECT_EQ(s.getLine(-1), nullptr);
    EXPECT_EQ(s.getLine(3)->end.x, 0);  // the last side closes back to corner 0
    EXPECT_EQ(s.getLine(3)->end.y, 0);
    EXPECT_DOUBLE_EQ(s.getCos(0), 1.0);
    EXPECT_DOUBLE_EQ(s.getSin(1), 1.0);
    EXPECT_DOUBLE_EQ(s.getCos(2), -1.0);
    EXPECT_DOUBLE_EQ(s.getCos(7), 0.0);
    EXPECT_DOUBLE_EQ(s.getSin(7), 0.0);
    EXPECT_EQ(s.grid->numPointsInGrid, 66);
    EXPECT_EQ(s.width, 11);
    EXPECT_EQ(s.height, 6);

    std::vector<CIPPoint> t = corners({{0, 0}, {10, 0}, {5, 5}});
    CIPShape tri(nullptr, t.data(), 3);
    const CIPLine* sloped = tri.getLine(1);
    EXPECT_EQ(typeid(*sloped), typeid(CIPLine));
    EXPECT_EQ(tri.grid->numPointsInGrid, 36);

    CIPShape none(nullptr, c.data(), 0);
    EXPECT_EQ(none.numSides, 0);
    ASSERT_TRUE(none.grid);
    EXPECT_EQ(none.grid->numLines, 0);
}

TEST(CIPShapeSides, HorizontalAndVerticalRectanglesDifferInTheirFirstSide) {
    CIPhRectangle h(nullptr, 2, 7, 4, 8);
    const int want[4][4] = {{2, 7, 4, 7}, {4, 7, 4, 8}, {4, 8, 2, 8}, {2, 8, 2, 7}};
    for (int i = 0; i < 4; ++i) {
        CIPLine* l = h.getLine(i);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ((std::vector<int>{l->start.x, l->start.y, l->end.x, l->end.y}),
                  (std::vector<int>{want[i][0], want[i][1], want[i][2], want[i][3]}))
            << "side " << i;
    }
    EXPECT_EQ(h.width, 3);
    EXPECT_EQ(h.height, 2);
    EXPECT_EQ(h.grid->numPointsInGrid, 6);
    EXPECT_EQ((std::vector<int>{h.rectX1, h.rectY1, h.rectX2, h.rectY2}),
              (std::vector<int>{2, 7, 4, 8}));

    CIPvRectangle v(nullptr);
    v.set(2, 7, 4, 8);
    CIPLine* s0 = v.getLine(0);
    EXPECT_EQ((std::vector<int>{s0->start.x, s0->start.y, s0->end.x, s0->end.y}),
              (std::vector<int>{4, 7, 4, 8}));
    EXPECT_EQ(v.grid->numPointsInGrid, 6);
    EXPECT_EQ(pixelsOf(v.grid.get()), pixelsOf(h.grid.get()));
    const CIPGrid* vRows = v.grid.get();
    EXPECT_EQ(typeid(*vRows), typeid(CIPGrid));

    CIPPoint two[2] = {CIPPoint(4, 8), CIPPoint(2, 7)};
    CIPhRectangle fromPoints(nullptr, two);
    EXPECT_EQ(pixelsOf(fromPoints.grid.get()), pixelsOf(h.grid.get()));

    CIPPoint four[4] = {CIPPoint(2, 0), CIPPoint(4, 2), CIPPoint(2, 4), CIPPoint(0, 2)};
    CIPRectangle tilted(nullptr, four);
    EXPECT_EQ(tilted.numSides, 4);
    EXPECT_EQ(tilted.grid->numPointsInGrid, 13);  // |x-2| + |y-2| <= 2
    tilted.set(0, 0, 9, 9);                       // the general rectangle ignores this
    EXPECT_EQ(tilted.grid->numPointsInGrid, 13);
}

TEST(CIPShapeSides, CopiesShareNoOwnedObjectsAndSetCopiesSides) {
    CIPhRectangle h(nullptr, 1, 1, 5, 3);
    CIPhRectangle copy(h);
    EXPECT_FALSE(copy.grid);
    EXPECT_TRUE(copy.sides.empty());
    EXPECT_EQ(copy.width, 5);
    EXPECT_EQ(copy.rectX2, 5);

    CIPShape other(nullptr);
    other.set(&h);
    EXPECT_EQ(other.numSides, 4);
    EXPECT_NE(other.getLine(0), h.getLine(0));
    const CIPLine* copied = other.getLine(0);
    EXPECT_EQ(typeid(*copied), typeid(CIPLine));
    EXPECT_EQ(pixelsOf(other.grid.get()), pixelsOf(h.grid.get()));
}

TEST(CIPShapeSides, ColumnGridOfAShapeWithoutSidesComesFromItsRows) {
    CIPhRectangle a(nullptr, 0, 0, 2, 1);
    CIPhRectangle b(nullptr, 5, 0, 6, 1);
    CIPShape* list[] = {&b, nullptr};
    CIPShape* u = a.or_(list);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->numSides, 0);
    u->makeVGrid();
    ASSERT_TRUE(u->vGrid);
    EXPECT_EQ(pixelsOf(u->vGrid.get()), pixelsOf(u->grid.get()));
    EXPECT_EQ(u->vGrid->numPointsInGrid, 10);
}

// ---------------------------------------------------------------- perpendicular sweep

TEST(CIPShapeSweep, SweepAlongTheTopSide) {
    CIPhRectangle r(nullptr, 2, 7, 4, 8);
    std::vector<std::vector<int>> got;
    for (CIPLine* l = r.getFirstPerpendicularLine(0); l != nullptr;
         l = r.getNextPerpendicularLine()) {
        got.push_back({l->start.x, l->start.y, l->end.x, l->end.y});
        EXPECT_NE(dynamic_cast<CIPVLine*>(l), nullptr);
        if (got.size() > 10) break;
    }
    EXPECT_EQ(got, (std::vector<std::vector<int>>{{2, 7, 2, 8}, {3, 7, 3, 8}, {4, 7, 4, 8}}));
    EXPECT_EQ(r.perpendicularSide, -1);
    EXPECT_EQ(r.getNextPerpendicularLine(), nullptr);
}

TEST(CIPShapeSweep, SweepAlongTheRightSideIsHorizontal) {
    CIPhRectangle r(nullptr, 2, 7, 4, 8);
    std::vector<std::vector<int>> got;
    for (CIPLine* l = r.getFirstPerpendicularLine(1); l != nullptr;
         l = r.getNextPerpendicularLine()) {
        got.push_back({l->start.x, l->start.y, l->end.x, l->end.y});
        EXPECT_NE(dynamic_cast<CIPHLine*>(l), nullptr);
        if (got.size() > 10) break;
    }
    EXPECT_EQ(got, (std::vector<std::vector<int>>{{4, 7, 2, 7}, {4, 8, 2, 8}}));
}

TEST(CIPShapeSweep, OutOfRangeSideEndsTheSweep) {
    CIPhRectangle r(nullptr, 2, 7, 4, 8);
    ASSERT_NE(r.getFirstPerpendicularLine(0), nullptr);
    EXPECT_EQ(r.perpendicularSide, 0);
    EXPECT_EQ(r.getFirstPerpendicularLine(4), nullptr);
    EXPECT_EQ(r.perpendicularSide, -1);
    EXPECT_EQ(r.getNextPerpendicularLine(), nullptr);
    EXPECT_EQ(r.getFirstPerpendicularLine(-1), nullptr);
    CIPRectangle empty;
    EXPECT_EQ(empty.getFirstPerpendicularLine(0), nullptr);
}

// ---------------------------------------------------------------- grains

namespace {

struct GrainFixture {
    Picture pic;
    CIPSingleProcessing p;
    CIPhRectangle frame;
    explicit GrainFixture(const std::vector<std::string>& art)
        : pic(art),
          p(pic.px.data(), pic.cols, pic.rows),
          frame(&p, 0, 0, pic.cols - 1, pic.rows - 1) {}
};

}  // namespace

TEST(CIPShapeGrains, SplitMatchesFloodFillComponents) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"corner touching", {"##....", "##....", "..##..", "..##..", "......"}},
        {"U joins late", {"#...#", "#...#", "#...#", "#####", "....."}},
        {"W three arms", {"#.#.#", "#.#.#", "#####"}},
        {"separate", {"#..#", "....", "#..#"}},
        {"staircase", {"#....", ".#...", "..#..", "...#."}},
        {"ring", {"#####", "#...#", "#...#", "#####"}},
        {"merge then split", {"#.#", "###", "#.#", "...", "###"}},
    };
    for (const auto& [name, art] : cases) {
        GrainFixture f(art);
        CIPShape* d = f.frame.makeSubShapes(&f.p, 50, true);
        ASSERT_NE(d, nullptr) << name;
        const std::vector<PixelSet> grains = grainsOf(d);
        EXPECT_EQ(d->getNumShapes(), static_cast<int>(grains.size())) << name;
        EXPECT_EQ(std::set<PixelSet>(grains.begin(), grains.end()), f.pic.components()) << name;
        EXPECT_EQ(d->grid->numLines, 0) << name;  // the split consumed the derived grid
        for (CIPShape* s = d->firstSubShape; s != nullptr; s = s->nextShape) {
            EXPECT_EQ(s->grid->numPointsInGrid, static_cast<int>(pixelsOf(s->grid.get()).size()));
            EXPECT_EQ(s->processing, &f.p);
        }
    }
}

TEST(CIPShapeGrains, CornerBlobsTwoAndUShapeOne) {
    GrainFixture corner({"##..", "##..", "..##", "..##"});
    CIPShape* d = corner.frame.makeSubShapes(&corner.p, 50, true);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getNumShapes(), 2);
    GrainFixture u({"#..#", "#..#", "####"});
    CIPShape* du = u.frame.makeSubShapes(&u.p, 50, true);
    ASSERT_NE(du, nullptr);
    EXPECT_EQ(du->getNumShapes(), 1);
    EXPECT_EQ(du->firstSubShape->grid->numPointsInGrid, 8);
}

TEST(CIPShapeGrains, AboveMaskTakesTheBackground) {
    GrainFixture f({"#.#", "#.#", "#.#"});
    CIPShape* d = f.frame.makeSubShapes(&f.p, 50, false);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getNumShapes(), 1);
    EXPECT_EQ(d->firstSubShape->grid->numPointsInGrid, 3);
}

TEST(CIPShapeGrains, DerivedSlotsAreLimitedToTwo) {
    GrainFixture f({"#.#", "...", "#.#"});
    EXPECT_EQ(f.frame.makeSubShapes(&f.p, 1000, true), nullptr);  // nothing over threshold
    EXPECT_EQ(f.frame.getDerivedShapeIndex(), 0);
    CIPShape* a = f.frame.makeSubShapes(&f.p, 50, true);
    CIPShape* b = f.frame.makeSubShapes(&f.p, 50, true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(f.frame.getDerivedShapeIndex(), -1);
    EXPECT_EQ(f.frame.makeSubShapes(&f.p, 50, true), nullptr);
    EXPECT_EQ(f.frame.and_(&f.frame), nullptr);
    f.frame.deleteDerivedShapeSets();
    EXPECT_EQ(f.frame.getDerivedShapeIndex(), 0);
    EXPECT_NE(f.frame.makeSubShapes(&f.p, 50, true), nullptr);
}

TEST(CIPShapeGrains, RemoveNonRepresentativeDropsTheOutlier) {
    // Grains of 10, 10, 10 and 100 pixels.
    std::vector<std::string> art(12, std::string(40, '.'));
    for (int x = 0; x < 10; ++x) {
        art[0][x] = '#';
        art[2][x] = '#';
        art[4][x] = '#';
    }
    for (int y = 6; y < 11; ++y)
        for (int x = 0; x < 20; ++x) art[y][x] = '#';
    GrainFixture f(art);
    CIPShape* d = f.frame.makeSubShapes(&f.p, 50, true);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->getNumShapes(), 4);
    EXPECT_TRUE(d->removeNonRepresentativeShapes(nullptr));
    EXPECT_EQ(d->getNumShapes(), 3);
    for (CIPShape* s = d->firstSubShape; s != nullptr; s = s->nextShape)
        EXPECT_EQ(s->grid->numPointsInGrid, 10);
}

TEST(CIPShapeGrains, RemoveBoundaryShapesDropsGrainsOnTheFrame) {
    GrainFixture f({"..#...", "......", "..##..", "..##..", "......", "#....."});
    CIPShape* d = f.frame.makeSubShapes(&f.p, 50, true);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->getNumShapes(), 3);
    EXPECT_TRUE(d->removeBoundaryShapes(&f.frame));
    ASSERT_EQ(d->getNumShapes(), 1);
    EXPECT_EQ(pixelsOf(d->firstSubShape->grid.get()), (PixelSet{{2, 2}, {3, 2}, {2, 3}, {3, 3}}));
    EXPECT_EQ(d->lastSubShape, d->firstSubShape);
    EXPECT_EQ(d->firstSubShape->previousShape, nullptr);

    GrainFixture edge({"#.", ".."});
    CIPShape* e = edge.frame.makeSubShapes(&edge.p, 50, true);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->removeBoundaryShapes(&edge.frame));
    EXPECT_EQ(e->getNumShapes(), 0);
}

TEST(CIPShapeGrains, ChangeDataWritesTheGrainsOnly) {
    GrainFixture f({"##...", ".....", "...##"});
    CIPShape* d = f.frame.makeSubShapes(&f.p, 50, true);
    ASSERT_NE(d, nullptr);
    d->changeData(&f.p, 5);
    const Picture before({"##...", ".....", "...##"});
    for (int y = 0; y < f.pic.rows; ++y)
        for (int x = 0; x < f.pic.cols; ++x)
            EXPECT_EQ(f.pic.at(x, y), before.at(x, y) == 100 ? 5 : 0) << x << "," << y;
}

TEST(CIPShapeGrains, CentresAndAverageValues) {
    Picture pic({"##....", "##....", "....#.", "....#."});
    pic.px[0] = 40;  // grain 1 values: 40, 100, 100, 100
    CIPSingleProcessing p(pic.px.data(), pic.cols, pic.rows);
    CIPhRectangle frame(&p, 0, 0, pic.cols - 1, pic.rows - 1);
    CIPShape* d = frame.makeSubShapes(&p, 30, true);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->getNumShapes(), 2);
    d->computeCenter(&p);
    float x = 0, y = 0;
    d->firstSubShape->getCenter(x, y);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 0.5f);
    EXPECT_FLOAT_EQ(d->firstSubShape->centerCount, 4.0f);
    EXPECT_FLOAT_EQ(d->firstSubShape->getAverageZ(), 85.0f);
    d->lastSubShape->getCenter(x, y);
    EXPECT_FLOAT_EQ(x, 4.0f);
    EXPECT_FLOAT_EQ(y, 2.5f);
    EXPECT_FLOAT_EQ(d->getAverageZ(), (85.0f + 100.0f) / 2.0f);
    EXPECT_FLOAT_EQ(d->averageZ, (85.0f + 100.0f) / 2.0f);

    frame.computeCenter(&p);
    frame.getCenter(x, y);
    EXPECT_FLOAT_EQ(x, 2.5f);
    EXPECT_FLOAT_EQ(y, 1.5f);
    EXPECT_FLOAT_EQ(frame.centerCount, 24.0f);
}

// ---------------------------------------------------------------- region algebra

TEST(CIPShapeAlgebra, UnionAndDifferenceAccumulateInOneResult) {
    CIPhRectangle a(nullptr, 0, 0, 4, 4);
    CIPhRectangle b(nullptr, 3, 3, 6, 5);
    CIPhRectangle c(nullptr, 1, 1, 2, 2);
    CIPShape* list1[] = {&b, nullptr};
    CIPShape* u = a.or_(list1);
    ASSERT_NE(u, nullptr);
    EXPECT_NE(u, &a);
    EXPECT_EQ(u->grid->numPointsInGrid, 25 + 12 - 4);
    EXPECT_EQ(a.grid->numPointsInGrid, 25);  // the shape itself is unchanged
    CIPShape* list2[] = {&c, nullptr};
    CIPShape* v = a.andNot(list2);
    EXPECT_EQ(v, u);  // the same result, worked on again
    EXPECT_EQ(v->grid->numPointsInGrid, 33 - 4);
    EXPECT_EQ(a.or_(7, 0), u);
    EXPECT_EQ(a.andNot(0, 0), u);
    EXPECT_EQ(u->grid->numPointsInGrid, 29);
    EXPECT_TRUE(pixelsOf(u->grid.get()).count({7, 0}));
    EXPECT_FALSE(pixelsOf(u->grid.get()).count({0, 0}));

    CIPhRectangle fresh(nullptr, 0, 0, 1, 1);
    CIPShape* empty[] = {nullptr};
    EXPECT_EQ(fresh.or_(empty), &fresh);  // no result yet: the shape itself
}

TEST(CIPShapeAlgebra, IntersectionSplitsIntoGrains) {
    // A block with a notch in its top edge: rows 0-1 hold [0, 3] and [6, 9], rows 2-9 [0, 9].
    std::vector<CIPPoint> nc =
        corners({{0, 0}, {3, 0}, {3, 2}, {6, 2}, {6, 0}, {9, 0}, {9, 9}, {0, 9}});
    CIPShape notched(nullptr, nc.data(), 8);
    CIPhRectangle top(nullptr, 0, 0, 9, 1);
    CIPShape* d = top.and_(&notched);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getNumShapes(), 2);
    EXPECT_EQ(pixelsOf(d->firstSubShape->grid.get()).size(), 8u);
    EXPECT_EQ(pixelsOf(d->lastSubShape->grid.get()).size(), 8u);
    CIPhRectangle deeper(nullptr, 0, 0, 9, 4);
    CIPShape* one = deeper.and_(&notched);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getNumShapes(), 1);
    EXPECT_EQ(one->firstSubShape->grid->numPointsInGrid, 16 + 30);
    CIPhRectangle far(nullptr, 20, 20, 21, 21);
    CIPShape* none = deeper.and_(&far);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->getNumShapes(), 0);
    EXPECT_EQ(deeper.and_(&far), nullptr);  // both derived slots taken
}

TEST(CIPShapeAlgebra, MasksWorkOnTheResultAndDropItWhenEmpty) {
    Picture pic({"#..#", "#..#"});
    CIPSingleProcessing p(pic.px.data(), pic.cols, pic.rows);
    CIPhRectangle r(&p, 0, 0, 3, 1);
    CIPShape* m = r.maskBelow(&p, 50);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(pixelsOf(m->grid.get()), (PixelSet{{0, 0}, {3, 0}, {0, 1}, {3, 1}}));
    EXPECT_EQ(r.maskAbove(&p, 50), nullptr);  // nothing of the kept pixels is <= 50
    EXPECT_FALSE(r.resultShape);
    CIPShape* lo = r.maskAbove(&p, 50);
    ASSERT_NE(lo, nullptr);
    EXPECT_EQ(lo->grid->numPointsInGrid, 4);

    CIPhRectangle q(&p, 0, 0, 3, 1);
    CIPShape* byLine = q.maskByLineBelow(&p, 50.0f);
    ASSERT_NE(byLine, nullptr);
    EXPECT_EQ(byLine->grid->numPointsInGrid, 4);
    CIPShape noGrid;
    EXPECT_EQ(noGrid.maskByLineBelow(&p, 50.0f), nullptr);
}

TEST(CIPShapeAlgebra, SurfaceAreaGoesThroughTheGrid) {
    Picture pic({"....", "....", "...."});
    CIPSingleProcessing p(pic.px.data(), pic.cols, pic.rows);
    CIPhRectangle r(&p, 0, 0, 3, 2);
    float area = 0, proj = 0;
    EXPECT_TRUE(r.surfaceArea(&p, 1.0f, 1.0f, 1.0f, area, proj, 0.0f));
    EXPECT_NEAR(area, 6.0f, 1e-4);
    EXPECT_NEAR(proj, 6.0f, 1e-4);
    CIPShape bare;
    EXPECT_FALSE(bare.surfaceArea(&p, 1.0f, 1.0f, 1.0f, area, proj, 0.0f));
}

TEST(CIPShapeLookup, IncludedInAsksTheRowGrid) {
    CIPhRectangle r(nullptr, 2, 7, 4, 8);
    CIPPoint in(3, 8), out(5, 8);
    CIPLine* seg = nullptr;
    EXPECT_EQ(r.includedIn(&in, &seg), r.grid->last);
    EXPECT_NE(seg, nullptr);
    EXPECT_EQ(r.includedIn(&out, &seg), nullptr);
    EXPECT_EQ(seg, nullptr);
}
