#include "CvImageProcessing/cipgrid.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "CvImageProcessing/cipchain.h"
#include "CvImageProcessing/ciplsq.h"
#include "CvImageProcessing/cipline.h"
#include "CvImageProcessing/cipmath.h"
#include "CvImageProcessing/cipshape.h"
#include "CvImageProcessing/cipspan.h"

namespace {

// Scratch of the scan-line fill, reused from row to row.
struct FillScratch {
    std::vector<int> crossings;
    std::vector<std::pair<int, int>> runs;
};

// One row (or column) of the scan-line fill. Crossings of the sloped sides are collected
// with a half-open rule on the side's span ([low, high) along the scan axis), sorted and
// paired, so that a vertex in the middle of the outline counts once and a row is never
// split at a vertex. Horizontal sides and each side's own crossing pixel are added as runs
// too, so the outline itself always belongs to the region. Overlapping runs are united
// (runs that only abut stay apart, as in a spanning line's merge).
void fillScanLine(CIPSpanningLine* line, CIPShape* s, int pos, bool byColumns, FillScratch& w) {
    w.crossings.clear();
    w.runs.clear();
    for (const auto& owned : s->sides) {
        CIPLine* side = owned.get();
        if (side == nullptr) continue;
        const int lo = byColumns ? side->xMin : side->yMin;
        const int hi = byColumns ? side->xMax : side->yMax;
        if (pos < lo || pos > hi) continue;
        if (lo == hi) {
            // Parallel to the scan line: the whole side is a run.
            const int a = byColumns ? side->start.y : side->start.x;
            const int b = byColumns ? side->end.y : side->end.x;
            w.runs.emplace_back(std::min(a, b), std::max(a, b));
            continue;
        }
        // The crossing as the side's own coordinate test computes it, held on the side.
        int c;
        if (byColumns)
            c = std::clamp(cipMath().round(static_cast<float>(side->start.y) +
                                           static_cast<float>(pos - side->start.x) * side->slope),
                           side->yMin, side->yMax);
        else
            c = std::clamp(
                cipMath().round(static_cast<float>(side->start.x) +
                                static_cast<float>(pos - side->start.y) * side->inverseSlope),
                side->xMin, side->xMax);
        w.runs.emplace_back(c, c);
        if (pos < hi) w.crossings.push_back(c);
    }
    std::sort(w.crossings.begin(), w.crossings.end());
    for (std::size_t i = 0; i + 1 < w.crossings.size(); i += 2)
        w.runs.emplace_back(w.crossings[i], w.crossings[i + 1]);
    std::sort(w.runs.begin(), w.runs.end());
    std::size_t i = 0;
    while (i < w.runs.size()) {
        int a = w.runs[i].first;
        int b = w.runs[i].second;
        for (++i; i < w.runs.size() && w.runs[i].first <= b; ++i) b = std::max(b, w.runs[i].second);
        if (byColumns)
            line->attachNext(new CIPVLine(pos, a, b));
        else
            line->attachNext(new CIPHLine(a, pos, b));
    }
}

}  // namespace

// ---------------------------------------------------------------- CIPGrid

CIPGrid::CIPGrid(CIPShape* s) : shape(s) {}

CIPGrid::CIPGrid(const CIPGrid& other)
    : xMin(other.xMin),
      xMax(other.xMax),
      yMin(other.yMin),
      yMax(other.yMax),
      width(other.width),
      height(other.height),
      sum(other.sum),
      minimum(other.minimum),
      maximum(other.maximum),
      shape(other.shape),
      numLines(other.numLines),
      numPointsInGrid(other.numPointsInGrid) {}

CIPGrid& CIPGrid::operator=(const CIPGrid& other) {
    if (this == &other) return *this;
    clearGrid();
    xMin = other.xMin;
    xMax = other.xMax;
    yMin = other.yMin;
    yMax = other.yMax;
    width = other.width;
    height = other.height;
    sum = other.sum;
    minimum = other.minimum;
    maximum = other.maximum;
    shape = other.shape;
    numLines = other.numLines;
    numPointsInGrid = other.numPointsInGrid;
    return *this;
}

CIPGrid::~CIPGrid() { clearGrid(); }

void CIPGrid::clearGrid() {
    CIPSpanningLine* l = last;
    while (l != nullptr) {
        CIPSpanningLine* prev = l->previous;
        delete l;
        l = prev;
    }
    first = last = cursor = nullptr;
    numLines = 0;
}

CIPSpanningLine* CIPGrid::newSpanningLine(int pos) const { return new CIPSpanningLine(pos); }

int CIPGrid::linePosition(const CIPPoint& p) const { return p.y; }

void CIPGrid::makeLinesOfShape(bool byColumns) {
    clearGrid();
    CIPShape* s = shape;
    if (s != nullptr && !s->sides.empty()) {
        FillScratch scratch;
        const int from = byColumns ? s->xMin : s->yMin;
        const int to = byColumns ? s->xMax : s->yMax;
        for (int pos = from; pos <= to; ++pos) {
            CIPSpanningLine* line = newSpanningLine(pos);
            attachNext(line);
            fillScanLine(line, s, pos, byColumns, scratch);
        }
    }
    setNumPointsInGrid();
}

void CIPGrid::makeGrid() { makeLinesOfShape(false); }

CIPSpanningLine* CIPGrid::addLineSegment(CIPLine* seg) {
    if (seg == nullptr) return nullptr;
    const int pos = linePosition(seg->start);
    if (last != nullptr && last->position >= pos) {
        last->mergeLine(seg);
        return last;
    }
    CIPSpanningLine* line = newSpanningLine(pos);
    line->mergeLine(seg);
    attachNext(line);
    return line;
}

bool CIPGrid::overlap(CIPLine* seg) {
    if (seg == nullptr || last == nullptr) return false;
    const int pos = linePosition(seg->start);
    CIPSpanningLine* cand = nullptr;
    if (last->position + 1 == pos)
        cand = last;
    else if (last->position == pos)
        cand = last->previous;
    if (cand == nullptr) return false;
    for (CIPLine* c = cand->first; c != nullptr; c = c->next)
        if (c->overlaps(seg)) return true;
    return false;
}

CIPSpanningLine* CIPGrid::includedIn(CIPPoint* pt, CIPLine** seg) {
    if (seg != nullptr) *seg = nullptr;
    if (pt == nullptr) return nullptr;
    CIPSpanningLine* line = getSpanningLine(first, linePosition(*pt));
    if (line == nullptr) return nullptr;
    CIPLine* s = line->includedIn(pt);
    if (s == nullptr) return nullptr;
    if (seg != nullptr) *seg = s;
    return line;
}

int CIPGrid::setNumPointsInGrid() {
    numLines = 0;
    numPointsInGrid = 0;
    xMin = xMax = yMin = yMax = 0;
    bool any = false;
    for (CIPSpanningLine* l = first; l != nullptr; l = l->next) {
        ++numLines;
        const int n = l->setNumPointsOnLine();
        numPointsInGrid += n;
        if (n == 0) continue;  // an empty row has no extent of its own
        if (!any || l->firstX < xMin) xMin = l->firstX;
        if (!any || l->lastX > xMax) xMax = l->lastX;
        any = true;
    }
    if (first != nullptr) {
        yMin = first->position;
        yMax = last->position;
    }
    width = xMax - xMin + 1;
    height = yMax - yMin + 1;
    return numPointsInGrid;
}

CIPSpanningLine* CIPGrid::getFirstLine() {
    cursor = first;
    return cursor;
}

CIPSpanningLine* CIPGrid::getNextLine() {
    if (cursor != nullptr) cursor = cursor->next;
    return cursor;
}

CIPSpanningLine* CIPGrid::getSpanningLine(CIPSpanningLine* from, int pos) {
    if (from == nullptr || last == nullptr) return nullptr;
    if (pos < from->position || pos > last->position) return nullptr;
    for (CIPSpanningLine* l = from; l != nullptr && l->position <= pos; l = l->next)
        if (l->position == pos) return l;
    return nullptr;
}

CIPSpanningLine* CIPGrid::getSpanningLine(int pos) { return getSpanningLine(first, pos); }

bool CIPGrid::getFirstPoint(CIPPoint& pt) {
    for (cursor = first; cursor != nullptr; cursor = cursor->next)
        if (cursor->first != nullptr) return cursor->getFirstPoint(pt);
    return false;
}

bool CIPGrid::getNextPoint(CIPPoint& pt) {
    if (cursor == nullptr) return false;
    if (cursor->getNextPoint(pt)) return true;
    // Rows without runs are stepped over, so the walk always visits every pixel counted.
    for (cursor = cursor->next; cursor != nullptr; cursor = cursor->next)
        if (cursor->first != nullptr) return cursor->getFirstPoint(pt);
    return false;
}

void CIPGrid::attachNext(CIPSpanningLine* line) {
    if (line == nullptr) return;
    line->owner = this;
    line->next = nullptr;
    line->previous = last;
    if (last != nullptr)
        last->next = line;
    else
        first = line;
    last = line;
}

void CIPGrid::insertBefore(CIPSpanningLine* before, CIPSpanningLine* line) {
    if (before == nullptr) {
        attachNext(line);
        return;
    }
    line->owner = this;
    line->next = before;
    line->previous = before->previous;
    if (before->previous != nullptr)
        before->previous->next = line;
    else
        first = line;
    before->previous = line;
}

void CIPGrid::detach(CIPSpanningLine* line, bool del) {
    if (line == nullptr) return;
    if (line->previous != nullptr)
        line->previous->next = line->next;
    else if (first == line)
        first = line->next;
    if (line->next != nullptr)
        line->next->previous = line->previous;
    else if (last == line)
        last = line->previous;
    if (cursor == line) cursor = nullptr;
    line->next = line->previous = nullptr;
    line->owner = nullptr;
    if (del) delete line;
}

// ---------------------------------------------------------------- set operations

void CIPGrid::mergeGrid(CIPGrid* other) {
    if (other == nullptr || other == this) return;
    CIPSpanningLine* at = first;
    while (other->first != nullptr) {
        CIPSpanningLine* l = other->first;
        other->detach(l, false);
        while (at != nullptr && at->position < l->position) at = at->next;
        if (at != nullptr && at->position == l->position) {
            at->mergeLine(l);
            delete l;
        } else {
            insertBefore(at, l);
        }
    }
    other->cursor = nullptr;
    other->numLines = 0;
    other->numPointsInGrid = 0;
}

bool CIPGrid::or_(CIPGrid* other) {
    if (other != nullptr && other != this) {
        CIPGrid tmp(shape);
        tmp.copyGrid(other);
        mergeGrid(&tmp);
    }
    setNumPointsInGrid();
    return numPointsInGrid > 0;
}

bool CIPGrid::or_(int x, int y) {
    CIPSpanningLine* row = getSpanningLine(first, y);
    if (row != nullptr) {
        // A row already present takes the pixel in as well.
        row->sortMergeLine(x, x);
    } else {
        CIPGrid tmp(shape);
        CIPSpanningLine* line = newSpanningLine(y);
        tmp.attachNext(line);
        line->sortMergeLine(x, x);
        mergeGrid(&tmp);
    }
    setNumPointsInGrid();
    return numPointsInGrid > 0;
}

bool CIPGrid::and_(CIPGrid* a, CIPGrid* b) {
    // Built aside first so that a or b may be this grid.
    CIPGrid tmp(shape);
    if (a != nullptr && b != nullptr) {
        CIPSpanningLine* from = b->first;
        for (CIPSpanningLine* la = a->first; la != nullptr; la = la->next) {
            CIPSpanningLine* lb = b->getSpanningLine(from, la->position);
            if (lb == nullptr) continue;
            from = lb;
            auto* line = new CIPSpanningLine(la->position);
            if (line->and_(la, lb))
                tmp.attachNext(line);
            else
                delete line;
        }
    }
    clearGrid();
    mergeGrid(&tmp);
    setNumPointsInGrid();
    return numPointsInGrid > 0;
}

bool CIPGrid::andNot(CIPGrid* other) {
    if (other == this) {
        clearGrid();
    } else if (other != nullptr) {
        CIPSpanningLine* from = other->first;
        CIPSpanningLine* q = first;
        while (q != nullptr) {
            CIPSpanningLine* following = q->next;
            CIPSpanningLine* r = other->getSpanningLine(from, q->position);
            if (r != nullptr) {
                from = r;
                auto* line = new CIPSpanningLine(q->position);
                const bool keep = line->andNot(q, r);
                detach(q, true);
                if (keep)
                    insertBefore(following, line);
                else
                    delete line;
            }
            q = following;
        }
    }
    setNumPointsInGrid();
    return numPointsInGrid > 0;
}

bool CIPGrid::andNot(int x, int y) {
    CIPSpanningLine* row = getSpanningLine(first, y);
    if (row != nullptr && !row->andNot(x)) detach(row, true);
    setNumPointsInGrid();
    return numLines > 0;
}

bool CIPGrid::copyGrid(CIPGrid* src) {
    if (src == this) {
        setNumPointsInGrid();
        return numPointsInGrid > 0;
    }
    clearGrid();
    if (src != nullptr) {
        for (CIPSpanningLine* s = src->first; s != nullptr; s = s->next) {
            auto* line = new CIPSpanningLine(s->position);
            if (line->copyLine(s))
                attachNext(line);
            else
                delete line;
        }
    }
    setNumPointsInGrid();
    return numPointsInGrid > 0;
}

// ---------------------------------------------------------------- masks

bool CIPGrid::maskFrom(CIPGrid* src, CIProcessing* p, int t, bool below) {
    if (src == this) return maskInPlace(p, t, below);
    clearGrid();
    if (src != nullptr) {
        for (CIPSpanningLine* s = src->first; s != nullptr; s = s->next) {
            auto* line = new CIPSpanningLine(s->position);
            const bool any = below ? line->maskBelow(p, s, t) : line->maskAbove(p, s, t);
            if (any)
                attachNext(line);
            else
                delete line;
        }
    }
    setNumPointsInGrid();
    return numLines > 0;
}

bool CIPGrid::maskBelow(CIPGrid* src, CIProcessing* p, int t) { return maskFrom(src, p, t, true); }

bool CIPGrid::maskAbove(CIPGrid* src, CIProcessing* p, int t) { return maskFrom(src, p, t, false); }

bool CIPGrid::maskInPlace(CIProcessing* p, int t, bool below) {
    CIPSpanningLine* q = first;
    while (q != nullptr) {
        CIPSpanningLine* following = q->next;
        CIPSpanningLine runs(q->position);
        const bool any = below ? runs.maskBelow(p, q, t) : runs.maskAbove(p, q, t);
        if (any)
            q->copyLine(&runs);
        else
            detach(q, true);
        q = following;
    }
    setNumPointsInGrid();
    return numLines > 0;
}

bool CIPGrid::maskBelow(CIProcessing* p, int t) { return maskInPlace(p, t, true); }

bool CIPGrid::maskAbove(CIProcessing* p, int t) { return maskInPlace(p, t, false); }

bool CIPGrid::maskByLine(CIProcessing* p, CIPGrid* target, float percent, bool below) {
    if (target == nullptr) return false;
    CIPSpanningLine* from = target->first;
    for (CIPSpanningLine* l = first; l != nullptr; l = l->next) {
        CIPSpanningLine* tl = target->getSpanningLine(from, l->position);
        if (tl == nullptr) continue;
        CIPSpanningLine runs(tl->position);
        const bool any = below ? runs.maskBelow(p, tl, percent) : runs.maskAbove(p, tl, percent);
        if (any) {
            tl->copyLine(&runs);
            from = tl;
        } else {
            from = tl->next;
            target->detach(tl, true);
            if (target->first == nullptr) return false;
        }
        if (from == nullptr) break;  // nothing of the target lies further on
    }
    target->setNumPointsInGrid();
    return true;
}

bool CIPGrid::maskByLineBelow(CIProcessing* p, CIPGrid* target, float percent) {
    return maskByLine(p, target, percent, true);
}

bool CIPGrid::maskByLineAbove(CIProcessing* p, CIPGrid* target, float percent) {
    return maskByLine(p, target, percent, false);
}

// ---------------------------------------------------------------- values

void CIPGrid::changeData(CIProcessing* p, int v) {
    for (CIPSpanningLine* l = first; l != nullptr; l = l->next) l->changeData(p, v);
}

bool CIPGrid::sumCoordinates(CIProcessing* p, float& sx, float& sy, float& sz, float& n) {
    return sumChainCoordinates(first, p, sx, sy, sz, n);
}

bool CIPGrid::sumData(CIProcessing* p, double& s, float& n) { return sumChainData(first, p, s, n); }

namespace {

// Folds one line's results into running ones: a smaller minimum wins, else a larger maximum.
void combine(bool& started, float& sum, float& mn, float& mx, const CIPSpanningLine* l) {
    if (!started) {
        sum = l->sum;
        mn = l->minimum;
        mx = l->maximum;
        started = true;
        return;
    }
    if (l->minimum < mn)
        mn = l->minimum;
    else if (l->maximum > mx)
        mx = l->maximum;
    sum += l->sum;
}

}  // namespace

bool CIPGrid::stats(CIProcessing* p) {
    if (first == nullptr || !first->stats(p)) return false;
    bool started = false;
    float s = 0, mn = 0, mx = 0;
    combine(started, s, mn, mx, first);
    for (CIPSpanningLine* l = first->next; l != nullptr; l = l->next)
        if (l->stats(p)) combine(started, s, mn, mx, l);
    sum = s;
    minimum = mn;
    maximum = mx;
    return true;
}

bool CIPGrid::subtract(CIProcessing* p, CIPCurve* curve) {
    bool started = false;
    float s = 0, mn = 0, mx = 0;
    for (CIPSpanningLine* l = first; l != nullptr; l = l->next)
        if (l->subtract(p, curve)) combine(started, s, mn, mx, l);
    sum = s;
    minimum = mn;
    maximum = mx;
    return started;
}

bool CIPGrid::subtract(CIProcessing* p, CIPCurve** curves) {
    bool started = false;
    bool applied = false;
    float s = 0, mn = 0, mx = 0;
    int i = 0;
    for (CIPSpanningLine* l = first; l != nullptr; l = l->next, ++i) {
        CIPCurve* c = curves != nullptr ? curves[i] : nullptr;
        bool ok;
        if (c != nullptr && c->solved) {
            ok = l->subtract(p, c);
            applied = true;
        } else {
            ok = l->stats(p);
        }
        if (ok) combine(started, s, mn, mx, l);
    }
    sum = s;
    minimum = mn;
    maximum = mx;
    return applied;
}

void CIPGrid::surfaceArea3D(CIProcessing* p, CIPSpanningLine* cols, int row, float xLsb, float yLsb,
                            float zLsb, float& area, float& projected) {
    area = 0.0f;
    projected = 0.0f;
    for (CIPLine* seg = cols->first; seg != nullptr; seg = seg->next) {
        const int a = std::min(seg->start.x, seg->end.x);
        const int b = std::max(seg->start.x, seg->end.x);
        for (int x = a; x < b; ++x) {
            CIPPoint p1(x, row), p2(x + 1, row), p3(x, row + 1);
            float flat = 0.0f;
            area += cipMath().triangleArea(p, p1, p2, p3, xLsb, yLsb, zLsb, flat);
            projected += flat;
            CIPPoint q1(x + 1, row + 1), q2(x, row + 1), q3(x + 1, row);
            area += cipMath().triangleArea(p, q1, q2, q3, xLsb, yLsb, zLsb, flat);
            projected += flat;
        }
    }
}

bool CIPGrid::surfaceArea(CIProcessing* p, float xLsb, float yLsb, float zLsb, float& area,
                          float& projected, float /*unused*/) {
    area = 0.0f;
    projected = 0.0f;
    for (CIPSpanningLine* l = first; l != nullptr && l->next != nullptr; l = l->next) {
        CIPSpanningLine common(l->position);
        if (!common.and_(l, l->next)) continue;
        float a = 0.0f, f = 0.0f;
        surfaceArea3D(p, &common, l->position, xLsb, yLsb, zLsb, a, f);
        area += a;
        projected += f;
    }
    return area != 0.0f;
}

bool CIPGrid::getExtents(CIPPoint& lo, CIPPoint& hi) {
    if (!getFirstPoint(lo)) return false;
    CIPSpanningLine* l = last;
    while (l != nullptr && l->last == nullptr) l = l->previous;
    if (l == nullptr) return false;
    l->last->getLastPoint(hi);
    return true;
}

// ---------------------------------------------------------------- CIPVGrid

CIPVGrid::CIPVGrid(CIPShape* s) : CIPGrid(s) {}

CIPVGrid::~CIPVGrid() = default;

CIPSpanningLine* CIPVGrid::newSpanningLine(int pos) const { return new CIPVSpanningLine(pos); }

int CIPVGrid::linePosition(const CIPPoint& p) const { return p.x; }

void CIPVGrid::makeGrid() { makeLinesOfShape(true); }

void CIPVGrid::makeGrid(CIPGrid* rows) {
    clearGrid();
    if (rows != nullptr && rows->first != nullptr) {
        rows->setNumPointsInGrid();
        std::vector<CIPVSpanningLine*> columns;
        for (int c = rows->xMin; c <= rows->xMax; ++c) {
            auto* line = new CIPVSpanningLine(c);
            attachNext(line);
            columns.push_back(line);
        }
        for (CIPSpanningLine* r = rows->first; r != nullptr; r = r->next) {
            for (CIPLine* seg = r->first; seg != nullptr; seg = seg->next) {
                const int a = std::min(seg->start.x, seg->end.x);
                const int b = std::max(seg->start.x, seg->end.x);
                for (int x = a; x <= b; ++x) {
                    const int idx = x - rows->xMin;
                    if (idx < 0 || idx >= static_cast<int>(columns.size())) continue;
                    columns[static_cast<std::size_t>(idx)]->addPoint(r->position);
                }
            }
        }
    }
    setNumPointsInGrid();
}

int CIPVGrid::setNumPointsInGrid() {
    numLines = 0;
    numPointsInGrid = 0;
    xMin = xMax = yMin = yMax = 0;
    bool any = false;
    for (CIPSpanningLine* l = first; l != nullptr; l = l->next) {
        ++numLines;
        const int n = l->setNumPointsOnLine();
        numPointsInGrid += n;
        if (n == 0) continue;
        auto* v = dynamic_cast<CIPVSpanningLine*>(l);
        if (v == nullptr) continue;
        if (!any || v->firstY < yMin) yMin = v->firstY;
        if (!any || v->lastY > yMax) yMax = v->lastY;
        any = true;
    }
    if (first != nullptr) {
        xMin = first->position;
        xMax = last->position;
    }
    width = xMax - xMin + 1;
    height = yMax - yMin + 1;
    return numPointsInGrid;
}

// ---------------------------------------------------------------- rectangle grids

CIPRectangleHGrid::CIPRectangleHGrid(CIPShape* s) : CIPGrid(s) {}

void CIPRectangleHGrid::makeGrid() {
    clearGrid();
    if (shape != nullptr) {
        for (int r = shape->yMin; r <= shape->yMax; ++r) {
            CIPSpanningLine* line = newSpanningLine(r);
            line->attachNext(new CIPHLine(shape->xMin, r, shape->xMax));
            attachNext(line);
        }
    }
    setNumPointsInGrid();
}

CIPRectangleVGrid::CIPRectangleVGrid(CIPShape* s) : CIPVGrid(s) {}

void CIPRectangleVGrid::makeGrid() {
    clearGrid();
    if (shape != nullptr) {
        for (int c = shape->xMin; c <= shape->xMax; ++c) {
            CIPSpanningLine* line = newSpanningLine(c);
            line->attachNext(new CIPVLine(c, shape->yMin, shape->yMax));
            attachNext(line);
        }
    }
    setNumPointsInGrid();
}
