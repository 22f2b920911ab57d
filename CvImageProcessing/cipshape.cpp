#include "CvImageProcessing/cipshape.h"

#include <cmath>
#include <utility>
#include <vector>

#include "CvImageProcessing/cipline.h"
#include "CvImageProcessing/cipmath.h"
#include "CvImageProcessing/cipspan.h"

// ---------------------------------------------------------------- construction

CIPShape::CIPShape() = default;

CIPShape::CIPShape(CIProcessing* p) { init(p); }

CIPShape::CIPShape(CIProcessing* p, CIPPoint* corners, int n) {
    init(p);
    set(corners, n);
}

CIPShape::CIPShape(const CIPShape& other)
    : numSides(0),
      numShapes(0),
      xMin(other.xMin),
      xMax(other.xMax),
      yMin(other.yMin),
      yMax(other.yMax),
      width(other.width),
      height(other.height),
      perpendicularSide(other.perpendicularSide),
      processing(other.processing),
      centerX(other.centerX),
      centerY(other.centerY),
      averageZ(other.averageZ),
      centerCount(other.centerCount) {}

CIPShape& CIPShape::operator=(const CIPShape& other) {
    if (this == &other) return *this;
    // The owned objects are this shape's own and go; the copy starts without any.
    deleteSubShapes();
    deleteDerivedShapeSets();
    sides.clear();
    grid.reset();
    vGrid.reset();
    perpendicularLine.reset();
    resultShape.reset();
    numSides = 0;
    numShapes = 0;
    xMin = other.xMin;
    xMax = other.xMax;
    yMin = other.yMin;
    yMax = other.yMax;
    width = other.width;
    height = other.height;
    perpendicularSide = other.perpendicularSide;
    processing = other.processing;
    centerX = other.centerX;
    centerY = other.centerY;
    averageZ = other.averageZ;
    centerCount = other.centerCount;
    return *this;
}

CIPShape::~CIPShape() {
    deleteSubShapes();
    deleteDerivedShapeSets();
}

void CIPShape::init(CIProcessing* p) {
    processing = p;
    grid.reset(getGrid(this));
    vGrid.reset();
    sides.clear();
    numSides = 0;
    xMin = xMax = yMin = yMax = 0;
    width = height = 1;
    deleteSubShapes();
    initDerivedShapeSets();
    resultShape.reset();
    perpendicularLine.reset();
    perpendicularSide = -1;
    centerX = centerY = averageZ = centerCount = 0.0f;
}

CIPGrid* CIPShape::getGrid(CIPShape* s) { return new CIPGrid(s); }

CIPVGrid* CIPShape::getVGrid(CIPShape* s) { return new CIPVGrid(s); }

void CIPShape::setBoundsFromSides() {
    bool startSet = false;
    for (const auto& side : sides) {
        if (!side) continue;
        if (!startSet) {
            xMin = xMax = side->start.x;
            yMin = yMax = side->start.y;
            startSet = true;
        }
        xMin = std::min(xMin, side->xMin);
        xMax = std::max(xMax, side->xMax);
        yMin = std::min(yMin, side->yMin);
        yMax = std::max(yMax, side->yMax);
    }
    if (!startSet) xMin = xMax = yMin = yMax = 0;
    width = xMax - xMin + 1;
    height = yMax - yMin + 1;
}

void CIPShape::set(CIPPoint* corners, int n) {
    grid.reset();
    vGrid.reset();
    sides.clear();
    // Without a corner list there is nothing to build sides from: the shape stays side-less.
    numSides = (corners != nullptr && n > 0) ? n : 0;
    for (int i = 0; i < numSides; ++i) {
        const CIPPoint& a = corners[i];
        const CIPPoint& b = corners[(i + 1) % numSides];
        std::unique_ptr<CIPLine> side;
        if (a.y == b.y)
            side = std::make_unique<CIPHLine>(a.x, a.y, b.x);
        else if (a.x == b.x)
            side = std::make_unique<CIPVLine>(a.x, a.y, b.y);
        else
            side = std::make_unique<CIPLine>(a.x, a.y, b.x, b.y);
        sides.push_back(std::move(side));
    }
    setBoundsFromSides();
    grid.reset(getGrid(this));
    grid->makeGrid();
}

void CIPShape::set(CIPShape* other) {
    grid.reset();
    vGrid.reset();
    sides.clear();
    numSides = 0;
    if (other != nullptr) {
        for (const auto& side : other->sides) {
            if (!side) continue;
            sides.push_back(
                std::make_unique<CIPLine>(side->start.x, side->start.y, side->end.x, side->end.y));
        }
        numSides = static_cast<int>(sides.size());
        xMin = other->xMin;
        xMax = other->xMax;
        yMin = other->yMin;
        yMax = other->yMax;
        width = other->width;
        height = other->height;
    } else {
        setBoundsFromSides();
    }
    grid.reset(getGrid(this));
    grid->makeGrid();
}

CIPLine* CIPShape::getLine(int i) const {
    if (i < 0 || i >= static_cast<int>(sides.size())) return nullptr;
    return sides[static_cast<std::size_t>(i)].get();
}

double CIPShape::getCos(int i) const {
    const CIPLine* l = getLine(i);
    return l != nullptr ? static_cast<double>(l->cosine) : 0.0;
}

double CIPShape::getSin(int i) const {
    const CIPLine* l = getLine(i);
    return l != nullptr ? static_cast<double>(l->sine) : 0.0;
}

void CIPShape::makeVGrid() {
    if (firstSubShape != nullptr) {
        for (CIPShape* s = firstSubShape; s != nullptr; s = s->nextShape) s->makeVGrid();
        return;
    }
    vGrid.reset(getVGrid(this));
    if (!sides.empty())
        vGrid->makeGrid();
    else
        vGrid->makeGrid(grid.get());
}

CIPSpanningLine* CIPShape::includedIn(CIPPoint* pt, CIPLine** seg) {
    if (!grid) {
        if (seg != nullptr) *seg = nullptr;
        return nullptr;
    }
    return grid->includedIn(pt, seg);
}

// ---------------------------------------------------------------- sub-shapes

void CIPShape::deleteSubShapes() {
    CIPShape* s = firstSubShape;
    while (s != nullptr) {
        CIPShape* following = s->nextShape;
        delete s;
        s = following;
    }
    firstSubShape = lastSubShape = nullptr;
    numShapes = 0;
}

void CIPShape::deleteDerivedShapeSets() {
    for (auto& d : derivedShapes) d.reset();
}

void CIPShape::initDerivedShapeSets() { deleteDerivedShapeSets(); }

int CIPShape::getDerivedShapeIndex() const {
    for (std::size_t i = 0; i < derivedShapes.size(); ++i)
        if (!derivedShapes[i]) return static_cast<int>(i);
    return -1;
}

void CIPShape::setNumShapes() {
    numShapes = 0;
    for (CIPShape* s = firstSubShape; s != nullptr; s = s->nextShape) ++numShapes;
}

void CIPShape::attachNext(CIPShape* s) {
    s->nextShape = nullptr;
    s->previousShape = lastSubShape;
    if (lastSubShape != nullptr)
        lastSubShape->nextShape = s;
    else
        firstSubShape = s;
    lastSubShape = s;
}

void CIPShape::detach(CIPShape* s) {
    if (s == nullptr) return;
    if (s->previousShape != nullptr)
        s->previousShape->nextShape = s->nextShape;
    else if (firstSubShape == s)
        firstSubShape = s->nextShape;
    if (s->nextShape != nullptr)
        s->nextShape->previousShape = s->previousShape;
    else if (lastSubShape == s)
        lastSubShape = s->previousShape;
    delete s;
}

CIPShape* CIPShape::startNewShape(CIPLine* seg) {
    auto* s = new CIPShape(processing);
    attachNext(s);
    s->grid->addLineSegment(seg);
    return s;
}

void CIPShape::subShapeGrid(CIPGrid* g) {
    deleteSubShapes();
    if (g == nullptr) return;
    // First row: every run starts a grain of its own.
    if (CIPSpanningLine* row = g->first) {
        while (CIPLine* seg = row->first) {
            row->detach(seg);
            startNewShape(seg);
        }
        g->detach(row, true);
    }
    // Further rows: a run joins every grain it touches (4-connected), merging them.
    while (CIPSpanningLine* row = g->first) {
        while (CIPLine* p = row->first) {
            row->detach(p);
            CIPShape* joined = nullptr;
            CIPShape* s = firstSubShape;
            while (s != nullptr) {
                CIPShape* following = s->nextShape;
                if (s->grid->overlap(p)) {
                    if (joined != nullptr) {
                        joined->grid->mergeGrid(s->grid.get());
                        detach(s);
                    } else {
                        s->grid->addLineSegment(p);
                        joined = s;
                    }
                }
                s = following;
            }
            if (joined == nullptr) startNewShape(p);
        }
        g->detach(row, true);
    }
    g->setNumPointsInGrid();
    for (CIPShape* s = firstSubShape; s != nullptr; s = s->nextShape) s->grid->setNumPointsInGrid();
}

CIPShape* CIPShape::makeSubShapes(CIProcessing* p, int t, bool below) {
    const int slot = getDerivedShapeIndex();
    if (slot < 0 || !grid) return nullptr;
    auto d = std::make_unique<CIPShape>(processing != nullptr ? processing : p);
    const bool any =
        below ? d->grid->maskBelow(grid.get(), p, t) : d->grid->maskAbove(grid.get(), p, t);
    if (!any) return nullptr;
    d->subShapeGrid(d->grid.get());
    d->setNumShapes();
    derivedShapes[static_cast<std::size_t>(slot)] = std::move(d);
    return derivedShapes[static_cast<std::size_t>(slot)].get();
}

bool CIPShape::removeBoundaryShapes(CIPShape* frame) {
    if (frame != nullptr && frame->grid) {
        const CIPGrid& f = *frame->grid;
        CIPShape* s = firstSubShape;
        while (s != nullptr) {
            CIPShape* following = s->nextShape;
            const CIPGrid& g = *s->grid;
            const bool inside =
                f.xMin < g.xMin && g.xMax < f.xMax && f.yMin < g.yMin && g.yMax < f.yMax;
            if (!inside) detach(s);
            s = following;
        }
        setNumShapes();
    }
    return firstSubShape != nullptr;
}

bool CIPShape::removeNonRepresentativeShapes(CIPShape* /*unused*/) {
    std::vector<float> counts;
    for (CIPShape* s = firstSubShape; s != nullptr; s = s->nextShape)
        counts.push_back(static_cast<float>(s->grid ? s->grid->numPointsInGrid : 0));
    if (counts.size() > 1) {
        float mean = 0.0f;
        const float sd =
            cipMath().sigma(counts.data(), 0, static_cast<int>(counts.size()) - 1, mean);
        CIPShape* s = firstSubShape;
        std::size_t i = 0;
        while (s != nullptr) {
            CIPShape* following = s->nextShape;
            if (std::fabs(counts[i] - mean) > sd) detach(s);
            s = following;
            ++i;
        }
        setNumShapes();
    }
    return firstSubShape != nullptr;
}

// ---------------------------------------------------------------- region algebra

CIPShape* CIPShape::ensureResult() {
    if (!resultShape) {
        resultShape = std::make_unique<CIPShape>(processing);
        if (grid) resultShape->grid->copyGrid(grid.get());
    }
    return resultShape.get();
}

CIPShape* CIPShape::or_(CIPShape** list) {
    if (list != nullptr)
        for (CIPShape** s = list; *s != nullptr; ++s) or_(*s);
    return resultShape ? resultShape.get() : this;
}

CIPShape* CIPShape::andNot(CIPShape** list) {
    if (list != nullptr)
        for (CIPShape** s = list; *s != nullptr; ++s) andNot(*s);
    return resultShape ? resultShape.get() : this;
}

CIPShape* CIPShape::or_(CIPShape* other) {
    CIPShape* r = ensureResult();
    if (other != nullptr && other->grid) r->grid->or_(other->grid.get());
    return r;
}

CIPShape* CIPShape::andNot(CIPShape* other) {
    CIPShape* r = ensureResult();
    if (other != nullptr && other->grid) r->grid->andNot(other->grid.get());
    return r;
}

CIPShape* CIPShape::or_(int x, int y) {
    CIPShape* r = ensureResult();
    r->grid->or_(x, y);
    return r;
}

CIPShape* CIPShape::andNot(int x, int y) {
    CIPShape* r = ensureResult();
    r->grid->andNot(x, y);
    return r;
}

CIPShape* CIPShape::and_(CIPShape* other) {
    const int slot = getDerivedShapeIndex();
    if (slot < 0) return nullptr;
    CIPGrid common(this);
    if (grid && other != nullptr && other->grid) common.and_(grid.get(), other->grid.get());
    auto d = std::make_unique<CIPShape>(processing);
    d->subShapeGrid(&common);
    d->setNumShapes();
    derivedShapes[static_cast<std::size_t>(slot)] = std::move(d);
    return derivedShapes[static_cast<std::size_t>(slot)].get();
}

CIPShape* CIPShape::maskBelow(CIProcessing* p, int t) {
    CIPShape* r = ensureResult();
    if (!r->grid->maskBelow(p, t)) {
        resultShape.reset();
        return nullptr;
    }
    return r;
}

CIPShape* CIPShape::maskAbove(CIProcessing* p, int t) {
    CIPShape* r = ensureResult();
    if (!r->grid->maskAbove(p, t)) {
        resultShape.reset();
        return nullptr;
    }
    return r;
}

CIPShape* CIPShape::maskByLine(CIProcessing* p, float percent, bool below) {
    if (!grid) return nullptr;
    CIPShape* r = ensureResult();
    const bool ok = below ? grid->maskByLineBelow(p, r->grid.get(), percent)
                          : grid->maskByLineAbove(p, r->grid.get(), percent);
    if (!ok) {
        resultShape.reset();
        return nullptr;
    }
    return r;
}

CIPShape* CIPShape::maskByLineBelow(CIProcessing* p, float percent) {
    return maskByLine(p, percent, true);
}

CIPShape* CIPShape::maskByLineAbove(CIProcessing* p, float percent) {
    return maskByLine(p, percent, false);
}

// ---------------------------------------------------------------- values

void CIPShape::changeData(CIProcessing* p, int v) {
    if (firstSubShape == nullptr) {
        if (grid) grid->changeData(p, v);
        return;
    }
    if (grid) grid->changeData(p, -v);
    for (CIPShape* s = firstSubShape; s != nullptr; s = s->nextShape) s->changeData(p, v);
}

void CIPShape::computeCenter(CIProcessing* p) {
    if (firstSubShape != nullptr) {
        for (CIPShape* s = firstSubShape; s != nullptr; s = s->nextShape) s->computeCenter(p);
        return;
    }
    centerX = centerY = averageZ = centerCount = 0.0f;
    float sx = 0, sy = 0, sz = 0, n = 0;
    if (grid && grid->sumCoordinates(p, sx, sy, sz, n)) {
        centerX = sx / n;
        centerY = sy / n;
        averageZ = sz / n;
        centerCount = n;
    }
}

void CIPShape::getCenter(float& x, float& y) const {
    x = centerX;
    y = centerY;
}

float CIPShape::getAverageZ() {
    if (firstSubShape == nullptr) return averageZ;
    float total = 0.0f;
    int n = 0;
    for (CIPShape* s = firstSubShape; s != nullptr; s = s->nextShape) {
        total += s->getAverageZ();
        ++n;
    }
    averageZ = total / static_cast<float>(n);
    return averageZ;
}

bool CIPShape::surfaceArea(CIProcessing* p, float xLsb, float yLsb, float zLsb, float& area,
                           float& projected, float unused) {
    if (!grid) {
        area = projected = 0.0f;
        return false;
    }
    return grid->surfaceArea(p, xLsb, yLsb, zLsb, area, projected, unused);
}

// ---------------------------------------------------------------- rectangles

CIPRectangle::CIPRectangle() = default;

CIPRectangle::CIPRectangle(CIProcessing* p) : CIPShape(p) {}

CIPRectangle::CIPRectangle(CIProcessing* p, CIPPoint* corners) : CIPShape(p) {
    set(corners, corners != nullptr ? 4 : 0);
}

CIPRectangle::CIPRectangle(const CIPRectangle& other)
    : CIPShape(other),
      rectX1(other.rectX1),
      rectY1(other.rectY1),
      rectX2(other.rectX2),
      rectY2(other.rectY2) {}

CIPRectangle& CIPRectangle::operator=(const CIPRectangle& other) {
    if (this == &other) return *this;
    CIPShape::operator=(other);
    rectX1 = other.rectX1;
    rectY1 = other.rectY1;
    rectX2 = other.rectX2;
    rectY2 = other.rectY2;
    return *this;
}

CIPRectangle::~CIPRectangle() = default;

void CIPRectangle::set(int, int, int, int) {}

CIPLine* CIPRectangle::makeSweepLine(const CIPPoint& a, const CIPPoint& b) {
    if (a.x == b.x)
        perpendicularLine = std::make_unique<CIPVLine>(a.x, a.y, b.y);
    else if (a.y == b.y)
        perpendicularLine = std::make_unique<CIPHLine>(a.x, a.y, b.x);
    else
        perpendicularLine = std::make_unique<CIPLine>(a.x, a.y, b.x, b.y);
    return perpendicularLine.get();
}

CIPLine* CIPRectangle::getFirstPerpendicularLine(int side) {
    perpendicularLine.reset();
    if (side < 0 || side > 3 || sides.size() != 4) {
        perpendicularSide = -1;
        return nullptr;
    }
    perpendicularSide = side;
    CIPLine* along = sides[static_cast<std::size_t>(side)].get();
    CIPLine* opposite = sides[static_cast<std::size_t>((side + 2) % 4)].get();
    CIPPoint pt;
    CIPPoint qt;
    along->getFirstPoint(pt);
    opposite->getLastPoint(qt);
    return makeSweepLine(pt, qt);
}

CIPLine* CIPRectangle::getNextPerpendicularLine() {
    if (perpendicularSide < 0) return perpendicularLine.get();
    CIPLine* along = sides[static_cast<std::size_t>(perpendicularSide)].get();
    CIPLine* opposite = sides[static_cast<std::size_t>((perpendicularSide + 2) % 4)].get();
    CIPPoint pt;
    CIPPoint qt;
    const bool onAlong = along->getNextPoint(pt);
    const bool onOpposite = opposite->getPreviousPoint(qt);
    if (!onAlong || !onOpposite) {
        perpendicularSide = -1;
        perpendicularLine.reset();
        return nullptr;
    }
    return makeSweepLine(pt, qt);
}

CIPhRectangle::CIPhRectangle() = default;

CIPhRectangle::CIPhRectangle(CIProcessing* p) : CIPRectangle(p) {}

CIPhRectangle::CIPhRectangle(CIProcessing* p, CIPPoint* two) : CIPRectangle(p) {
    if (two != nullptr) set(two[0].x, two[0].y, two[1].x, two[1].y);
}

CIPhRectangle::CIPhRectangle(CIProcessing* p, int x1, int y1, int x2, int y2) : CIPRectangle(p) {
    set(x1, y1, x2, y2);
}

void CIPhRectangle::set(int x1, int y1, int x2, int y2) {
    rectX1 = x1;
    rectY1 = y1;
    rectX2 = x2;
    rectY2 = y2;
    CIPPoint c[4] = {CIPPoint(x1, y1), CIPPoint(x2, y1), CIPPoint(x2, y2), CIPPoint(x1, y2)};
    CIPShape::set(c, 4);
}

CIPGrid* CIPhRectangle::getGrid(CIPShape* s) { return new CIPRectangleHGrid(s); }

CIPVGrid* CIPhRectangle::getVGrid(CIPShape* s) { return new CIPRectangleVGrid(s); }

CIPvRectangle::CIPvRectangle() = default;

CIPvRectangle::CIPvRectangle(CIProcessing* p) : CIPRectangle(p) {}

void CIPvRectangle::set(int x1, int y1, int x2, int y2) {
    rectX1 = x1;
    rectY1 = y1;
    rectX2 = x2;
    rectY2 = y2;
    CIPPoint c[4] = {CIPPoint(x2, y1), CIPPoint(x2, y2), CIPPoint(x1, y2), CIPPoint(x1, y1)};
    CIPShape::set(c, 4);
}
