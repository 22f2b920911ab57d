#include "CvImageProcessing/cipline.h"

#include "CvImageProcessing/cipchain.h"
#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipgrid.h"
#include "CvImageProcessing/ciplsq.h"
#include "CvImageProcessing/cipmath.h"
#include "CvImageProcessing/cipshape.h"
#include "CvImageProcessing/cipspan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

int pixelRound(float v) { return cipMath().round(v); }

// A walk point with room for every plane, since a multi-plane context reads into `values`.
void prepareWalkPoint(CIPPoint& pt, const CIProcessing* p) {
    if (p && p->numPlanes > 0 && pt.count < p->numPlanes) pt.init(p->numPlanes);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CIPNtuplet

CIPNtuplet::CIPNtuplet() = default;

CIPNtuplet::CIPNtuplet(const CIPNtuplet& other) { set(other); }

CIPNtuplet& CIPNtuplet::operator=(const CIPNtuplet& other) {
    set(other);
    return *this;
}

CIPNtuplet::~CIPNtuplet() = default;

void CIPNtuplet::init(int n) {
    values.reset();
    count = n > 0 ? n : 0;
    if (count > 0) values = std::make_unique<float[]>(static_cast<size_t>(count));
}

void CIPNtuplet::set(int px, int py) {
    x = px;
    y = py;
}

void CIPNtuplet::set(const CIPNtuplet& other) {
    if (&other == this) return;
    x = other.x;
    y = other.y;
    init(other.count);
    if (count > 0 && other.values)
        std::memcpy(values.get(), other.values.get(), sizeof(float) * static_cast<size_t>(count));
}

void CIPNtuplet::set(const float* src) {
    if (src && values && count > 0)
        std::memcpy(values.get(), src, sizeof(float) * static_cast<size_t>(count));
}

// ---------------------------------------------------------------------------------------------
// CIPPoint

CIPPoint::CIPPoint() = default;

CIPPoint::CIPPoint(int px, int py, float pz) : z(pz) {
    x = px;
    y = py;
}

CIPPoint::CIPPoint(const CIPPoint& other) : CIPNtuplet() { set(other); }

CIPPoint& CIPPoint::operator=(const CIPPoint& other) {
    if (&other == this) return *this;
    CIPNtuplet::set(static_cast<const CIPNtuplet&>(other));
    z = other.z;
    return *this;
}

CIPPoint::~CIPPoint() = default;

void CIPPoint::set(int px, int py) {
    x = px;
    y = py;
}

void CIPPoint::set(int v) { z = static_cast<float>(v); }

void CIPPoint::set(const CIPPoint& other) {
    x = other.x;
    y = other.y;
    z = std::trunc(other.z);
}

// ---------------------------------------------------------------------------------------------
// CIPLine: construction and recomputation

CIPLine::CIPLine() = default;

CIPLine::CIPLine(const CIPPoint& a, const CIPPoint& b) {
    start = a;
    end = b;
    recomputeGeneral();
}

CIPLine::CIPLine(int x1, int y1, int x2, int y2) {
    start.set(x1, y1);
    end.set(x2, y2);
    recomputeGeneral();
}

CIPLine::CIPLine(CIPLine* other) {
    if (!other) return;
    start = other->start;
    end = other->end;
    recomputeGeneral();
}

CIPLine::CIPLine(const CIPLine& other) { *this = other; }

CIPLine& CIPLine::operator=(const CIPLine& other) {
    if (&other == this) return *this;
    // The list links stay this line's own; the profile line described the old geometry.
    start = other.start;
    end = other.end;
    numPoints = other.numPoints;
    sum = other.sum;
    minimum = other.minimum;
    maximum = other.maximum;
    xMin = other.xMin;
    xMax = other.xMax;
    yMin = other.yMin;
    yMax = other.yMax;
    incrementX = other.incrementX;
    dx = other.dx;
    dy = other.dy;
    length = other.length;
    roundedLength = other.roundedLength;
    cosine = other.cosine;
    sine = other.sine;
    slope = other.slope;
    inverseSlope = other.inverseSlope;
    cursorX = other.cursorX;
    cursorY = other.cursorY;
    relation = other.relation;
    yIntercept = other.yIntercept;
    zLine.reset();
    return *this;
}

CIPLine::~CIPLine() = default;

void CIPLine::set(CIPLine* other) {
    if (!other || other == this) {
        if (other) set();
        return;
    }
    set(other->start, other->end);
}

void CIPLine::set() { recomputeGeneral(); }

void CIPLine::set(int, int, int) {}

void CIPLine::set(const CIPPoint& a, const CIPPoint& b) {
    start = a;
    end = b;
    set();
}

void CIPLine::set(int x1, int y1, int x2, int y2) {
    start.set(x1, y1);
    end.set(x2, y2);
    set();
}

void CIPLine::recomputeGeneral() {
    dx = end.x - start.x;
    dy = end.y - start.y;
    const double ddx = dx;
    const double ddy = dy;
    length = static_cast<float>(std::sqrt(ddx * ddx + ddy * ddy));
    roundedLength = pixelRound(length);
    if (roundedLength == 0) {
        cosine = 0.0f;
        sine = 0.0f;
        yIntercept = 0.0f;
        incrementX = true;
    } else {
        cosine = static_cast<float>(dx) / length;
        sine = static_cast<float>(dy) / length;
        incrementX = std::fabs(sine) <= std::fabs(cosine);
        if (incrementX) {
            slope = sine / cosine;
            yIntercept = static_cast<float>(start.y) - static_cast<float>(start.x) * slope;
            if (slope != 0.0f) inverseSlope = 1.0f / slope;
        } else {
            inverseSlope = cosine / sine;
            if (inverseSlope != 0.0f) {
                slope = 1.0f / inverseSlope;
                yIntercept =
                    -(static_cast<float>(start.x) - static_cast<float>(start.y) * inverseSlope) /
                    inverseSlope;
            } else {
                yIntercept = 0.0f;
            }
        }
    }
    xMin = std::min(start.x, end.x);
    xMax = std::max(start.x, end.x);
    yMin = std::min(start.y, end.y);
    yMax = std::max(start.y, end.y);
    cursorX = static_cast<float>(start.x);
    cursorY = static_cast<float>(start.y);
    // Pixels along the dominant axis, counted exactly (a unit diagonal has 2).
    numPoints = (incrementX ? std::abs(dx) : std::abs(dy)) + 1;
}

void CIPLine::setIncrementX(bool flag) { incrementX = flag; }

CIPLine* CIPLine::getLine(const CIPPoint& a, const CIPPoint& b) { return new CIPLine(a, b); }

// ---------------------------------------------------------------------------------------------
// CIPLine: walk

bool CIPLine::getFirstPoint() {
    cursorX = static_cast<float>(start.x);
    cursorY = static_cast<float>(start.y);
    return true;
}

bool CIPLine::getFirstPoint(CIPPoint& pt) {
    getFirstPoint();
    pt.x = start.x;
    pt.y = start.y;
    return true;
}

bool CIPLine::getLastPoint() {
    cursorX = static_cast<float>(end.x);
    cursorY = static_cast<float>(end.y);
    return true;
}

bool CIPLine::getLastPoint(CIPPoint& pt) {
    getLastPoint();
    pt.set(end);
    return true;
}

bool CIPLine::getNextPoint(CIPPoint& pt) {
    if (incrementX && cosine != 0.0f) {
        const bool forward = cosine > 0.0f;
        const int cand = pixelRound(forward ? cursorX + 1.0f : cursorX - 1.0f);
        pt.x = cand;
        const bool on = forward ? cand <= end.x : cand >= end.x;
        if (on) cursorX += forward ? 1.0f : -1.0f;
        cursorY = static_cast<float>(start.y) + (cursorX - static_cast<float>(start.x)) * slope;
        pt.y = pixelRound(cursorY);
        return on;
    }
    if (!incrementX && sine != 0.0f) {
        const bool forward = sine > 0.0f;
        const int cand = pixelRound(forward ? cursorY + 1.0f : cursorY - 1.0f);
        pt.y = cand;
        const bool on = forward ? cand <= end.y : cand >= end.y;
        if (on) cursorY += forward ? 1.0f : -1.0f;
        cursorX =
            static_cast<float>(start.x) + (cursorY - static_cast<float>(start.y)) * inverseSlope;
        pt.x = pixelRound(cursorX);
        return on;
    }
    return false;
}

bool CIPLine::getPreviousPoint(CIPPoint& pt) {
    if (incrementX && cosine != 0.0f) {
        const bool forward = cosine > 0.0f;
        const int cand = pixelRound(forward ? cursorX - 1.0f : cursorX + 1.0f);
        pt.x = cand;
        const bool on = forward ? cand >= start.x : cand <= start.x;
        if (on) cursorX += forward ? -1.0f : 1.0f;
        cursorY = static_cast<float>(start.y) + (cursorX - static_cast<float>(start.x)) * slope;
        pt.y = pixelRound(cursorY);
        return on;
    }
    if (!incrementX && sine != 0.0f) {
        const bool forward = sine > 0.0f;
        const int cand = pixelRound(forward ? cursorY - 1.0f : cursorY + 1.0f);
        pt.y = cand;
        const bool on = forward ? cand >= start.y : cand <= start.y;
        if (on) cursorY += forward ? -1.0f : 1.0f;
        cursorX =
            static_cast<float>(start.x) + (cursorY - static_cast<float>(start.y)) * inverseSlope;
        pt.x = pixelRound(cursorX);
        return on;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// CIPLine: coordinate tests and geometry

void CIPLine::classify(int a1, int a2, int b1, int b2) {
    const int lo = std::min(a1, a2);
    const int hi = std::max(a1, a2);
    const bool in1 = lo <= b1 && b1 <= hi;
    const bool in2 = lo <= b2 && b2 <= hi;
    if (in1 && in2) {
        if (b1 == a1 && b2 == a2)
            relation = 32;
        else if (b1 == a1 && b2 < a2)
            relation = 64;
        else if (a1 < b1 && b2 == a2)
            relation = 128;
        else
            relation = 2;
    } else if (in1) {
        relation = b1 == a1 ? 64 : 4;
    } else if (in2) {
        relation = b2 == a2 ? 128 : 8;
    } else if (b2 < a1) {
        relation = 0;
    } else if (b1 > a2) {
        relation = 1;
    } else {
        relation = 16;
    }
}

bool CIPLine::overlaps(CIPLine*) { return false; }

bool CIPLine::includedIn(CIPPoint*) { return false; }

bool CIPLine::includedIn(int) { return false; }

bool CIPLine::xIsContained(int v) {
    if (cosine >= 0.0f) return start.x <= v && v <= end.x;
    return end.x <= v && v <= start.x;
}

bool CIPLine::yIsContained(int v) {
    if (sine >= 0.0f) return start.y <= v && v <= end.y;
    return end.y <= v && v <= start.y;
}

bool CIPLine::yATx(int& outY, int atX) {
    bool ok = false;
    if (cosine != 0.0f) {
        outY = pixelRound(static_cast<float>(start.y) + static_cast<float>(atX - start.x) * slope);
        ok = yIsContained(outY);
    }
    if (!ok) outY = end.y;
    return ok;
}

bool CIPLine::yATx(CIPPoint& out, CIPPoint& in) { return yATx(out.y, in.x); }

bool CIPLine::xATy(int& outX, int atY) {
    bool ok = false;
    if (sine != 0.0f) {
        outX = pixelRound(static_cast<float>(start.x) +
                          static_cast<float>(atY - start.y) * inverseSlope);
        ok = xIsContained(outX);
    }
    if (!ok) outX = end.x;
    return ok;
}

bool CIPLine::isVertical() { return !incrementX && inverseSlope == 0.0f; }

bool CIPLine::intersects(CIPLine* o, CIPPoint& pt) {
    if (!o) return false;
    if (isVertical()) {
        if (o->isVertical()) return false;
        return o->intersects(this, pt);
    }
    float crossX;
    if (o->isVertical()) {
        crossX = static_cast<float>(o->start.x);
    } else {
        if (slope == o->slope) return false;
        crossX = (o->yIntercept - yIntercept) / (slope - o->slope);
    }
    pt.x = pixelRound(crossX);
    pt.y = pixelRound(crossX * slope + yIntercept);
    return xIsContained(pt.x) && yIsContained(pt.y) && o->xIsContained(pt.x) &&
           o->yIsContained(pt.y);
}

float CIPLine::getLineLsb(float xLsb, float yLsb) {
    if (incrementX) {
        const float t = yLsb * slope;
        return std::sqrt(xLsb * xLsb + t * t);
    }
    const float t = xLsb * inverseSlope;
    return std::sqrt(t * t + yLsb * yLsb);
}

bool CIPLine::extendBottom(CIPShape*) { return false; }

bool CIPLine::extendTop(CIPShape*) { return false; }

bool CIPLine::clipToShape(CIPShape* shape) {
    if (!shape) return false;
    CIPLine* seg = nullptr;
    const auto inside = [&](CIPPoint& pt) { return shape->includedIn(&pt, &seg) != nullptr; };
    if (inside(start) && inside(end)) return false;
    bool crossed = false;
    const int n = shape->numSides;
    for (int i = 0; i < n; ++i) {
        CIPLine* side = shape->getLine(i);
        if (!side) continue;
        CIPPoint p;
        if (!intersects(side, p)) continue;
        crossed = true;
        CIPPoint a = start;
        CIPPoint b = end;
        const bool startIn = inside(start);
        const bool endIn = inside(end);
        // Once both ends are in, a later side met at an end point would collapse the line.
        if (startIn && endIn) break;
        if (startIn) {
            set(a, p);
        } else if (endIn) {
            set(p, b);
        } else {
            for (int j = i + 1; j < n; ++j) {
                CIPLine* other = shape->getLine(j);
                CIPPoint q;
                if (!other || !intersects(other, q)) continue;
                // Keep the walk direction of the original line.
                bool qFirst;
                if (cosine > 0.0f)
                    qFirst = q.x <= p.x;
                else
                    qFirst = q.x > p.x;
                if (qFirst)
                    set(q, p);
                else
                    set(p, q);
                break;
            }
        }
    }
    return crossed;
}

void CIPLine::prependLine(CIPLine* q) {
    if (!q || q == this) return;
    q->previous = previous;
    q->next = this;
    q->owner = owner;
    if (previous)
        previous->next = q;
    else if (owner && owner->first == this)
        owner->first = q;
    previous = q;
}

// ---------------------------------------------------------------------------------------------
// CIPLine: values along the line

bool CIPLine::sumCoordinates(CIProcessing* p, float& sx, float& sy, float& sz, float& n) {
    sx = sy = sz = n = 0.0f;
    if (!p || numPoints == 0) return false;
    CIPPoint pt;
    prepareWalkPoint(pt, p);
    for (bool ok = p->getFirstData(this, pt); ok; ok = p->getNextData(this, pt)) {
        sx += static_cast<float>(pt.x);
        sy += static_cast<float>(pt.y);
        sz += pt.z;
        n += 1.0f;
    }
    return n != 0.0f;
}

bool CIPLine::sumData(CIProcessing* p, double& sumOut, float& n) {
    sumOut = 0.0;
    n = 0.0f;
    if (!p || numPoints == 0) return false;
    CIPPoint pt;
    prepareWalkPoint(pt, p);
    for (bool ok = p->getFirstData(this, pt); ok; ok = p->getNextData(this, pt)) {
        sumOut += pt.z;
        n += 1.0f;
    }
    return n != 0.0f;
}

bool CIPLine::averageData(CIProcessing* p, float& avg) { return averageOfSum(*this, p, avg); }

float CIPLine::minLine(CIProcessing* p) {
    if (!p || numPoints == 0) return 0.0f;
    CIPPoint pt;
    prepareWalkPoint(pt, p);
    if (!p->getFirstData(this, pt)) return 0.0f;
    float m = pt.z;
    while (p->getNextData(this, pt)) m = std::min(m, pt.z);
    return m;
}

float CIPLine::maxLine(CIProcessing* p) {
    if (!p || numPoints == 0) return 0.0f;
    CIPPoint pt;
    prepareWalkPoint(pt, p);
    if (!p->getFirstData(this, pt)) return 0.0f;
    float m = pt.z;
    while (p->getNextData(this, pt)) m = std::max(m, pt.z);
    return m;
}

bool CIPLine::stats(CIProcessing* p) {
    // A line whose end points were never set has no pixels.
    if (!p || numPoints == 0) return false;
    CIPPoint pt;
    prepareWalkPoint(pt, p);
    if (!p->getFirstData(this, pt)) return false;
    sum = minimum = maximum = pt.z;
    while (p->getNextData(this, pt)) {
        if (pt.z < minimum)
            minimum = pt.z;
        else if (pt.z > maximum)
            maximum = pt.z;
        sum += pt.z;
    }
    return true;
}

bool CIPLine::subtract(CIProcessing* p, CIPCurve* curve) {
    CIPPoint pt;
    prepareWalkPoint(pt, p);
    if (!p || !curve || numPoints == 0 || !p->getFirstData(this, pt)) {
        sum = minimum = maximum = 0.0f;
        return false;
    }
    bool firstPoint = true;
    do {
        pt.z -= curve->valueAt(static_cast<float>(pt.x), static_cast<float>(pt.y));
        p->setData(pt);
        if (firstPoint) {
            sum = minimum = maximum = pt.z;
            firstPoint = false;
        } else {
            if (pt.z < minimum)
                minimum = pt.z;
            else if (pt.z > maximum)
                maximum = pt.z;
            sum += pt.z;
        }
    } while (p->getNextData(this, pt));
    return true;
}

void CIPLine::changeData(CIProcessing* p, int v) {
    if (!p || numPoints == 0) return;
    CIPPoint pt;
    prepareWalkPoint(pt, p);
    pt.z = static_cast<float>(v);
    for (bool ok = p->setFirstData(this, pt); ok; ok = p->setNextData(this, pt)) {}
}

void CIPLine::interpolateData(CIProcessing*) {}

bool CIPLine::maskRuns(CIProcessing* p, CIPSpanningLine* target, int threshold, bool below) {
    if (!target) return false;
    if (!p || numPoints == 0) return target->first != nullptr;
    const float t = static_cast<float>(threshold);
    CIPPoint pt;
    prepareWalkPoint(pt, p);
    CIPPoint runStart;
    CIPPoint runEnd;
    bool inRun = false;
    for (bool ok = p->getFirstData(this, pt); ok; ok = p->getNextData(this, pt)) {
        const bool keep = below ? pt.z >= t : pt.z <= t;
        if (keep) {
            if (!inRun) runStart.set(pt.x, pt.y);
            runEnd.set(pt.x, pt.y);
            inRun = true;
        } else if (inRun) {
            target->attachNext(getLine(runStart, runEnd));
            inRun = false;
        }
    }
    if (inRun) target->attachNext(getLine(runStart, runEnd));
    return target->first != nullptr;
}

bool CIPLine::maskBelow(CIProcessing* p, CIPSpanningLine* target, int threshold) {
    return maskRuns(p, target, threshold, true);
}

bool CIPLine::maskAbove(CIProcessing* p, CIPSpanningLine* target, int threshold) {
    return maskRuns(p, target, threshold, false);
}

// ---------------------------------------------------------------------------------------------
// CIPLine: private helpers

void CIPLine::setData(int a, int b) {
    if (!zLine) zLine = std::make_unique<CIPLine>();
    zLine->start.set(0, a);
    zLine->end.set(roundedLength, b);
    zLine->recomputeGeneral();
}

void CIPLine::deleteZLine() { zLine.reset(); }

float CIPLine::getDominantProjection(float l) const {
    return incrementX ? getHorizontalProjection(l) : getVerticalProjection(l);
}

int CIPLine::getNumPointsOnLine(float l) const {
    return pixelRound(std::fabs(getDominantProjection(l))) + 1;
}

// ---------------------------------------------------------------------------------------------
// CIPHLine

CIPHLine::CIPHLine() = default;

CIPHLine::CIPHLine(int x1, int y, int x2) : CIPLine(x1, y, x2, y) {}

CIPHLine::CIPHLine(const CIPPoint& a, const CIPPoint& b) : CIPLine(a, b) {}

CIPHLine::CIPHLine(int y) : CIPLine(0, y, 0, y) {}

CIPHLine::~CIPHLine() = default;

void CIPHLine::set() {
    dx = end.x - start.x;
    dy = 0;
    length = static_cast<float>(std::abs(dx));
    roundedLength = std::abs(dx);
    cosine = roundedLength != 0 ? static_cast<float>(dx / roundedLength) : 0.0f;
    sine = 0.0f;
    slope = 0.0f;
    incrementX = true;
    yMin = yMax = start.y;
    yIntercept = static_cast<float>(start.y);
    xMin = std::min(start.x, end.x);
    xMax = std::max(start.x, end.x);
    getFirstPoint();
    numPoints = xMax - xMin + 1;
}

void CIPHLine::set(int x1, int y, int x2) {
    start.set(x1, y);
    end.set(x2, y);
    set();
}

void CIPHLine::set(const CIPPoint& a, const CIPPoint& b) {
    start = a;
    end = b;
    set();
}

bool CIPHLine::overlaps(CIPLine* o) {
    if (!o) return false;
    classify(start.x, end.x, o->start.x, o->end.x);
    return lineOverlaps();
}

bool CIPHLine::includedIn(CIPPoint* pt) { return pt ? includedIn(pt->x) : false; }

bool CIPHLine::includedIn(int v) {
    classify(start.x, end.x, v, v);
    return lineIsContained();
}

bool CIPHLine::yIsContained(int v) { return v == yMin; }

bool CIPHLine::xATy(int& outX, int) {
    outX = end.x;
    return false;
}

bool CIPHLine::yATx(int& outY, int) {
    outY = yMin;
    return true;
}

float CIPHLine::getLineLsb(float xLsb, float) { return xLsb; }

bool CIPHLine::getNextPoint(CIPPoint& pt) {
    const bool forward = cosine > 0.0f;
    cursorX += forward ? 1.0f : -1.0f;
    pt.x = static_cast<int>(cursorX);
    pt.y = yMin;
    return forward ? pt.x <= end.x : pt.x >= end.x;
}

bool CIPHLine::getPreviousPoint(CIPPoint& pt) {
    const bool rising = start.x < end.x;
    cursorX += rising ? -1.0f : 1.0f;
    pt.x = static_cast<int>(cursorX);
    pt.y = yMin;
    return rising ? pt.x >= start.x : pt.x <= start.x;
}

CIPLine* CIPHLine::getLine(const CIPPoint& a, const CIPPoint& b) {
    return new CIPHLine(a.x, a.y, b.x);
}

void CIPHLine::setIncrementX(bool) { incrementX = true; }

// ---------------------------------------------------------------------------------------------
// CIPVLine

CIPVLine::CIPVLine() { incrementX = false; }

CIPVLine::CIPVLine(int x, int y1, int y2) : CIPLine(x, y1, x, y2) {}

CIPVLine::CIPVLine(const CIPPoint& a, const CIPPoint& b) : CIPLine(a, b) {}

CIPVLine::~CIPVLine() = default;

void CIPVLine::set() {
    dx = 0;
    dy = end.y - start.y;
    length = static_cast<float>(std::abs(dy));
    roundedLength = std::abs(dy);
    sine = roundedLength != 0 ? static_cast<float>(dy / roundedLength) : 0.0f;
    cosine = 0.0f;
    inverseSlope = 0.0f;
    incrementX = false;
    xMin = xMax = start.x;
    yMin = std::min(start.y, end.y);
    yMax = std::max(start.y, end.y);
    getFirstPoint();
    numPoints = yMax - yMin + 1;
}

void CIPVLine::set(int x, int y1, int y2) {
    start.set(x, y1);
    end.set(x, y2);
    set();
}

void CIPVLine::set(const CIPPoint& a, const CIPPoint& b) {
    start = a;
    end = b;
    set();
}

bool CIPVLine::overlaps(CIPLine* o) {
    if (!o) return false;
    classify(start.y, end.y, o->start.y, o->end.y);
    return lineOverlaps();
}

bool CIPVLine::includedIn(CIPPoint* pt) { return pt ? includedIn(pt->y) : false; }

bool CIPVLine::includedIn(int v) {
    classify(start.y, end.y, v, v);
    return lineIsContained();
}

bool CIPVLine::xIsContained(int v) { return v == xMin; }

bool CIPVLine::xATy(int& outX, int) {
    outX = xMin;
    return true;
}

bool CIPVLine::yATx(int& outY, int) {
    outY = end.y;
    return false;
}

float CIPVLine::getLineLsb(float, float yLsb) { return yLsb; }

bool CIPVLine::extendBottom(CIPShape* shape) {
    if (!shape || !shape->grid || !shape->grid->first) return false;
    if (shape->grid->first->position < start.y) {
        start.y -= 1;
        set();
        return true;
    }
    return false;
}

bool CIPVLine::extendTop(CIPShape* shape) {
    if (!shape || !shape->grid || !shape->grid->last) return false;
    if (end.y < shape->grid->last->position) {
        end.y += 1;
        set();
        return true;
    }
    return false;
}

void CIPVLine::interpolateData(CIProcessing* p) {
    if (!p) return;
    CIPPoint a(start.x, start.y);
    CIPPoint b(end.x, end.y);
    prepareWalkPoint(a, p);
    prepareWalkPoint(b, p);
    p->getData(a);
    p->getData(b);
    CIPVerticalCurve curve;
    curve.set(a, b);
    // Every row strictly between the two ends, whichever way the line points.
    const int lo = std::min(start.y, end.y);
    const int hi = std::max(start.y, end.y);
    CIPPoint pt;
    prepareWalkPoint(pt, p);
    for (int y = lo + 1; y < hi; ++y) {
        pt.set(start.x, y);
        pt.z = static_cast<float>(
            pixelRound(curve.valueAt(static_cast<float>(start.x), static_cast<float>(y))));
        p->setData(pt);
    }
}

bool CIPVLine::getNextPoint(CIPPoint& pt) {
    const bool forward = sine > 0.0f;
    cursorY += forward ? 1.0f : -1.0f;
    pt.x = xMin;
    pt.y = static_cast<int>(cursorY);
    return forward ? pt.y <= end.y : pt.y >= end.y;
}

bool CIPVLine::getPreviousPoint(CIPPoint& pt) {
    const bool forward = sine > 0.0f;
    cursorY += forward ? -1.0f : 1.0f;
    pt.x = xMin;
    pt.y = static_cast<int>(cursorY);
    return forward ? pt.y >= start.y : pt.y <= start.y;
}

CIPLine* CIPVLine::getLine(const CIPPoint& a, const CIPPoint& b) {
    return new CIPVLine(a.x, a.y, b.y);
}

void CIPVLine::setIncrementX(bool) { incrementX = false; }
