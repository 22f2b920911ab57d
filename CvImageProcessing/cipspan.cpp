#include "CvImageProcessing/cipspan.h"

#include "CvImageProcessing/cipchain.h"
#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipmath.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool isVerticalSegment(const CIPLine* seg) { return dynamic_cast<const CIPVLine*>(seg) != nullptr; }

// The segment's extent along its own axis (columns for a horizontal segment, rows for a vertical).
int axisStart(const CIPLine* seg) { return isVerticalSegment(seg) ? seg->start.y : seg->start.x; }
int axisEnd(const CIPLine* seg) { return isVerticalSegment(seg) ? seg->end.y : seg->end.x; }

// Moves the segment's ends along its axis to [s, e] and recomputes it.
void setAxisExtent(CIPLine* seg, int s, int e) {
    CIPPoint a(seg->start.x, seg->start.y);
    CIPPoint b(seg->end.x, seg->end.y);
    if (isVerticalSegment(seg)) {
        a.y = s;
        b.y = e;
    } else {
        a.x = s;
        b.x = e;
    }
    seg->set(a, b);
}

struct Run {
    int row;
    int x1;
    int x2;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and list handling

CIPSpanningLine::CIPSpanningLine(int pos) : position(pos) {}

CIPSpanningLine::CIPSpanningLine(const CIPSpanningLine& other)
    : position(other.position),
      firstX(other.firstX),
      lastX(other.lastX),
      sum(other.sum),
      minimum(other.minimum),
      maximum(other.maximum),
      numSegments(other.numSegments),
      numPoints(other.numPoints) {}

CIPSpanningLine& CIPSpanningLine::operator=(const CIPSpanningLine& other) {
    if (&other == this) return *this;
    clearLine();
    position = other.position;
    firstX = other.firstX;
    lastX = other.lastX;
    sum = other.sum;
    minimum = other.minimum;
    maximum = other.maximum;
    numSegments = other.numSegments;
    numPoints = other.numPoints;
    length = 0;
    return *this;
}

CIPSpanningLine::~CIPSpanningLine() { clearLine(); }

void CIPSpanningLine::clearLine() {
    CIPLine* seg = last;
    while (seg) {
        CIPLine* prev = seg->previous;
        delete seg;
        seg = prev;
    }
    first = last = cursor = nullptr;
    length = 0;
}

void CIPSpanningLine::attachNext(CIPLine* q) {
    if (!q) return;
    q->previous = last;
    q->next = nullptr;
    q->owner = this;
    if (last)
        last->next = q;
    else
        first = q;
    last = q;
    length = 0;
}

void CIPSpanningLine::detach(CIPLine* q) {
    if (!q || q->owner != this) return;
    if (q->previous)
        q->previous->next = q->next;
    else
        first = q->next;
    if (q->next)
        q->next->previous = q->previous;
    else
        last = q->previous;
    if (cursor == q) cursor = nullptr;
    q->next = q->previous = nullptr;
    q->owner = nullptr;
    length = 0;
}

CIPLine* CIPSpanningLine::getFirstSegment() {
    cursor = first;
    return cursor;
}

CIPLine* CIPSpanningLine::getNextSegment() {
    if (cursor) cursor = cursor->next;
    return cursor;
}

bool CIPSpanningLine::getFirstPoint(CIPPoint& pt) {
    cursor = first;
    return cursor ? cursor->getFirstPoint(pt) : false;
}

bool CIPSpanningLine::getNextPoint(CIPPoint& pt) {
    if (!cursor) return false;
    if (cursor->getNextPoint(pt)) return true;
    cursor = cursor->next;
    return cursor ? cursor->getFirstPoint(pt) : false;
}

int CIPSpanningLine::getLength() {
    if (length == 0) {
        for (CIPLine* seg = first; seg; seg = seg->next) length += static_cast<int>(seg->length);
    }
    return length;
}

int CIPSpanningLine::setNumPointsOnLine() {
    numSegments = 0;
    numPoints = 0;
    for (CIPLine* seg = first; seg; seg = seg->next) {
        ++numSegments;
        numPoints += seg->numPoints;
    }
    firstX = first ? first->start.x : 0;
    lastX = last ? last->end.x : 0;
    return numPoints;
}

// ---------------------------------------------------------------------------------------------
// Merging

CIPLine* CIPSpanningLine::sortMergeLine(int a, int b) {
    cipMath().order(a, b);
    return mergeLine(new CIPHLine(a, position, b));
}

CIPLine* CIPSpanningLine::mergeLine(CIPLine* q) { return mergeLine(first, q); }

CIPLine* CIPSpanningLine::mergeLine(CIPLine* from, CIPLine* q) {
    if (!q) return nullptr;
    length = 0;
    // A start outside this line would make the scan free another line's segments.
    CIPLine* p = (from && from->owner == this) ? from : first;
    while (p) {
        if (p->overlaps(q)) {
            // q absorbs p; both lie on this line, so the span bounds work on either axis.
            CIPPoint a(std::min(p->start.x, q->start.x), std::min(p->start.y, q->start.y));
            CIPPoint b(std::max(p->end.x, q->end.x), std::max(p->end.y, q->end.y));
            q->set(a, b);
            CIPLine* following = p->next;
            detach(p);
            delete p;
            p = following;
            continue;
        }
        if (p->lineIsLessThan()) {
            p->prependLine(q);
            return p;
        }
        p = p->next;
    }
    attachNext(q);
    return q;
}

void CIPSpanningLine::mergeLine(CIPSpanningLine* other) {
    if (!other || other == this) return;
    CIPLine* from = first;
    while (CIPLine* seg = other->first) {
        other->detach(seg);
        from = mergeLine(from, seg);
    }
}

bool CIPSpanningLine::copyLine(CIPSpanningLine* src) {
    if (!src || !src->first) return false;
    if (src == this) return true;
    clearLine();
    for (CIPLine* seg = src->first; seg; seg = seg->next)
        attachNext(new CIPHLine(seg->start, seg->end));
    numPoints = src->numPoints;
    return true;
}

CIPLine* CIPSpanningLine::includedIn(int v) {
    for (CIPLine* seg = first; seg; seg = seg->next) {
        if (seg->includedIn(v)) return seg;
        if (seg->lineIsLessThan()) break;
    }
    return nullptr;
}

CIPLine* CIPSpanningLine::includedIn(CIPPoint* pt) {
    if (!pt) return nullptr;
    for (CIPLine* seg = first; seg; seg = seg->next) {
        if (seg->includedIn(pt)) return seg;
        if (seg->lineIsLessThan()) break;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Set operations

bool CIPSpanningLine::and_(CIPSpanningLine* a, CIPSpanningLine* b) {
    if (!a || !b) {
        setNumPointsOnLine();
        return false;
    }
    std::vector<Run> runs;
    for (CIPLine* r = a->first; r; r = r->next) {
        for (CIPLine* s = b->first; s; s = s->next) {
            if (r->overlaps(s)) {
                runs.push_back(
                    {r->start.y, std::max(r->start.x, s->start.x), std::min(r->end.x, s->end.x)});
            } else if (r->lineIsGreaterThan()) {
                break;
            }
        }
    }
    // An operand that is this line itself is replaced by the result.
    if (a == this || b == this) clearLine();
    for (const Run& run : runs) attachNext(new CIPHLine(run.x1, run.row, run.x2));
    setNumPointsOnLine();
    return !runs.empty();
}

bool CIPSpanningLine::andNot(CIPSpanningLine* a, CIPSpanningLine* b) {
    std::vector<Run> runs;
    if (a) {
        for (CIPLine* s = a->first; s; s = s->next) {
            const int lo = std::min(s->start.x, s->end.x);
            const int hi = std::max(s->start.x, s->end.x);
            // Every segment of b that meets s is removed from it at once.
            std::vector<std::pair<int, int>> cuts;
            if (b) {
                for (CIPLine* r = b->first; r; r = r->next) {
                    const int r1 = std::min(r->start.x, r->end.x);
                    const int r2 = std::max(r->start.x, r->end.x);
                    if (r2 >= lo && r1 <= hi) cuts.emplace_back(r1, r2);
                }
            }
            std::sort(cuts.begin(), cuts.end());
            int from = lo;
            for (const auto& [c1, c2] : cuts) {
                if (c1 > from) runs.push_back({s->start.y, from, c1 - 1});
                from = std::max(from, c2 + 1);
                if (from > hi) break;
            }
            if (from <= hi) runs.push_back({s->start.y, from, hi});
        }
    }
    if (a == this || b == this) clearLine();
    for (const Run& run : runs) attachNext(new CIPHLine(run.x1, run.row, run.x2));
    setNumPointsOnLine();
    return first != nullptr;
}

bool CIPSpanningLine::andNot(int v) {
    CIPLine* seg = includedIn(v);
    if (!seg) return first != nullptr;
    const int s = axisStart(seg);
    const int e = axisEnd(seg);
    if (v != s && v != e) {
        CIPPoint a(seg->start.x, seg->start.y);
        CIPPoint b(seg->end.x, seg->end.y);
        if (isVerticalSegment(seg))
            b.y = v - 1;
        else
            b.x = v - 1;
        seg->prependLine(seg->getLine(a, b));
        setAxisExtent(seg, v + 1, e);
    } else if (s == e) {
        detach(seg);
        delete seg;
    } else if (v == s) {
        setAxisExtent(seg, v + 1, e);
    } else {
        setAxisExtent(seg, s, v - 1);
    }
    length = 0;
    setNumPointsOnLine();
    return first != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Threshold masks

bool CIPSpanningLine::maskBelow(CIProcessing* p, CIPSpanningLine* src, int threshold) {
    if (src == this) {
        CIPSpanningLine own(position);
        own.mergeLine(this);
        return maskBelow(p, &own, threshold);
    }
    clearLine();
    if (src) {
        for (CIPLine* seg = src->first; seg; seg = seg->next) seg->maskBelow(p, this, threshold);
    }
    setNumPointsOnLine();
    return first != nullptr;
}

bool CIPSpanningLine::maskAbove(CIProcessing* p, CIPSpanningLine* src, int threshold) {
    if (src == this) {
        CIPSpanningLine own(position);
        own.mergeLine(this);
        return maskAbove(p, &own, threshold);
    }
    clearLine();
    if (src) {
        for (CIPLine* seg = src->first; seg; seg = seg->next) seg->maskAbove(p, this, threshold);
    }
    setNumPointsOnLine();
    return first != nullptr;
}

int CIPSpanningLine::percentThreshold(CIProcessing* p, CIPSpanningLine* src, float percent) {
    const int lo = static_cast<int>(src->minLine(p));
    const int hi = static_cast<int>(src->maxLine(p));
    return cipMath().round(static_cast<float>(lo) + static_cast<float>(hi - lo) * percent / 100.0f);
}

bool CIPSpanningLine::maskBelow(CIProcessing* p, CIPSpanningLine* src, float percent) {
    if (!src) return maskBelow(p, src, 0);
    return maskBelow(p, src, percentThreshold(p, src, percent));
}

bool CIPSpanningLine::maskAbove(CIProcessing* p, CIPSpanningLine* src, float percent) {
    if (!src) return maskAbove(p, src, 0);
    return maskAbove(p, src, percentThreshold(p, src, percent));
}

// ---------------------------------------------------------------------------------------------
// Values over the segments

void CIPSpanningLine::changeData(CIProcessing* p, int v) {
    for (CIPLine* seg = first; seg; seg = seg->next) seg->changeData(p, v);
}

bool CIPSpanningLine::sumCoordinates(CIProcessing* p, float& sx, float& sy, float& sz, float& n) {
    return sumChainCoordinates(first, p, sx, sy, sz, n);
}

bool CIPSpanningLine::sumData(CIProcessing* p, double& sumOut, float& n) {
    return sumChainData(first, p, sumOut, n);
}

bool CIPSpanningLine::averageData(CIProcessing* p, float& avg) {
    return averageOfSum(*this, p, avg);
}

float CIPSpanningLine::minLine(CIProcessing* p) {
    if (!first) return 0.0f;
    float m = first->minLine(p);
    for (CIPLine* seg = first->next; seg; seg = seg->next) m = std::min(m, seg->minLine(p));
    return m;
}

float CIPSpanningLine::maxLine(CIProcessing* p) {
    if (!first) return 0.0f;
    float m = first->maxLine(p);
    for (CIPLine* seg = first->next; seg; seg = seg->next) m = std::max(m, seg->maxLine(p));
    return m;
}

void CIPSpanningLine::combineStats(const CIPLine* seg) {
    // A segment can hold both a new low and a new high, so both bounds are checked.
    if (seg->minimum < minimum) minimum = seg->minimum;
    if (seg->maximum > maximum) maximum = seg->maximum;
    sum += seg->sum;
}

bool CIPSpanningLine::stats(CIProcessing* p) {
    if (!first || !first->stats(p)) return false;
    sum = first->sum;
    minimum = first->minimum;
    maximum = first->maximum;
    for (CIPLine* seg = first->next; seg; seg = seg->next) {
        if (seg->stats(p)) combineStats(seg);
    }
    return true;
}

bool CIPSpanningLine::subtract(CIProcessing* p, CIPCurve* curve) {
    if (!first) {
        sum = minimum = maximum = 0.0f;
        return false;
    }
    first->subtract(p, curve);
    sum = first->sum;
    minimum = first->minimum;
    maximum = first->maximum;
    for (CIPLine* seg = first->next; seg; seg = seg->next) {
        if (seg->subtract(p, curve)) combineStats(seg);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// CIPVSpanningLine

CIPVSpanningLine::CIPVSpanningLine(int column) : CIPSpanningLine(column) {}

CIPVSpanningLine::~CIPVSpanningLine() = default;

CIPLine* CIPVSpanningLine::sortMergeLine(int a, int b) {
    cipMath().order(a, b);
    return mergeLine(new CIPVLine(position, a, b));
}

int CIPVSpanningLine::setNumPointsOnLine() {
    numSegments = 0;
    numPoints = 0;
    for (CIPLine* seg = first; seg; seg = seg->next) {
        ++numSegments;
        numPoints += seg->numPoints;
    }
    firstY = first ? first->start.y : 0;
    lastY = last ? last->end.y : 0;
    if (!first) firstX = lastX = 0;
    return numPoints;
}

void CIPVSpanningLine::addPoint(int y) {
    if (last && last->end.y == y - 1) {
        CIPPoint a(last->start.x, last->start.y);
        CIPPoint b(last->end.x, y);
        last->set(a, b);
        length = 0;
        return;
    }
    attachNext(new CIPVLine(position, y, y));
}
