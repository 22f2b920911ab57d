// Integer pixel geometry: image points and straight segments, with their pixel walks.
#pragma once
#include "CvImageProcessing/cipexport.h"

#include <memory>

class CIProcessing;
class CIPCurve;
class CIPShape;
class CIPSpanningLine;

// An image position with an optional vector of values, one per image plane.
class CIP_EXPORT CIPNtuplet {
public:
    CIPNtuplet();
    CIPNtuplet(const CIPNtuplet& other);
    CIPNtuplet& operator=(const CIPNtuplet& other);
    virtual ~CIPNtuplet();

    // Drops the old values and makes room for n (not cleared); no array when n <= 0.
    void init(int n);
    void set(int px, int py);
    void set(const CIPNtuplet& other);
    // Copies `count` floats from src.
    void set(const float* src);

    int x = 0;
    int y = 0;
    std::unique_ptr<float[]> values;
    int count = 0;
};

// The pixel carrier of every walk: position, value, and one value per plane.
class CIP_EXPORT CIPPoint : public CIPNtuplet {
public:
    CIPPoint();
    CIPPoint(int px, int py, float pz = 0.0f);
    // Takes the position and the truncated value only (as set(CIPPoint&)); no plane values.
    CIPPoint(const CIPPoint& other);
    // Copies everything, value exactly, plane values duplicated.
    CIPPoint& operator=(const CIPPoint& other);
    ~CIPPoint() override;

    using CIPNtuplet::set;
    void set(int px, int py);
    void set(int v);
    // Position, and the other point's value truncated toward zero; plane values untouched.
    void set(const CIPPoint& other);

    float z = 0.0f;
};

// A directed segment from `start` to `end`. Walks visit one pixel per step along the
// dominant axis. Horizontal and vertical lines specialise it.
class CIP_EXPORT CIPLine {
public:
    CIPLine();
    CIPLine(const CIPPoint& a, const CIPPoint& b);
    CIPLine(int x1, int y1, int x2, int y2);
    explicit CIPLine(CIPLine* other);
    // Copies take the end points and derived values, not the list links nor the profile line.
    CIPLine(const CIPLine& other);
    CIPLine& operator=(const CIPLine& other);

    // Virtual operations, in the fixed table order.
    virtual void set(CIPLine* other);

protected:
    virtual void set();

public:
    virtual void set(int a, int b, int c);
    virtual void set(const CIPPoint& a, const CIPPoint& b);
    virtual ~CIPLine();
    virtual bool overlaps(CIPLine* o);
    virtual bool includedIn(CIPPoint* pt);
    virtual bool includedIn(int v);
    virtual bool xIsContained(int v);
    virtual bool yIsContained(int v);
    virtual bool xATy(int& outX, int atY);
    virtual bool yATx(CIPPoint& out, CIPPoint& in);
    virtual bool yATx(int& outY, int atX);
    virtual bool maskBelow(CIProcessing* p, CIPSpanningLine* target, int threshold);
    virtual bool maskAbove(CIProcessing* p, CIPSpanningLine* target, int threshold);
    virtual bool extendBottom(CIPShape* shape);
    virtual bool extendTop(CIPShape* shape);
    virtual float getLineLsb(float xLsb, float yLsb);
    virtual bool clipToShape(CIPShape* shape);
    virtual void changeData(CIProcessing* p, int v);
    virtual void interpolateData(CIProcessing* p);
    // Walk; each call writes only the point's x and y and answers whether it is on the line.
    virtual bool getFirstPoint();
    virtual bool getFirstPoint(CIPPoint& pt);
    virtual bool getNextPoint(CIPPoint& pt);
    virtual bool getLastPoint();
    virtual bool getLastPoint(CIPPoint& pt);
    virtual bool getPreviousPoint(CIPPoint& pt);
    virtual bool sumCoordinates(CIProcessing* p, float& sx, float& sy, float& sz, float& n);
    virtual bool sumData(CIProcessing* p, double& sumOut, float& n);
    virtual float minLine(CIProcessing* p);
    virtual float maxLine(CIProcessing* p);
    virtual bool stats(CIProcessing* p);
    virtual bool subtract(CIProcessing* p, CIPCurve* curve);
    virtual bool averageData(CIProcessing* p, float& avg);
    virtual bool isVertical();
    virtual bool intersects(CIPLine* o, CIPPoint& pt);
    // A new line of this line's kind through a and b; the caller owns it.
    virtual CIPLine* getLine(const CIPPoint& a, const CIPPoint& b);
    virtual void setIncrementX(bool flag);

    void set(int x1, int y1, int x2, int y2);
    float getLength() const { return length; }
    float getLength(int n) const { return static_cast<float>(n); }
    float getCos() const { return cosine; }
    float getSin() const { return sine; }
    int getNumPointsOnLine() const { return numPoints; }
    void prependLine(CIPLine* q);

    // Readers of `relation`, the code left by the last overlaps()/includedIn(int).
    bool lineIsLessThan() const { return relation == 0; }
    bool lineIsGreaterThan() const { return relation == 1; }
    bool lineLeftEquals() const { return relation == 64; }
    bool lineRightEquals() const { return relation == 128; }
    bool lineLeftContained() const { return (relation & (4 | 64)) != 0; }
    bool lineRightContained() const { return (relation & (8 | 128)) != 0; }
    bool lineEquals() const { return relation == 32; }
    bool lineEncloses() const { return relation == 16; }
    bool lineBelongs() const { return (relation & (2 | 8)) != 0; }
    bool lineIsContained() const { return (relation & (2 | 32 | 64 | 128)) != 0; }
    bool lineOverlaps() const { return relation != 0 && relation != 1; }

    CIPPoint start;
    CIPPoint end;
    CIPLine* next = nullptr;
    CIPLine* previous = nullptr;
    CIPSpanningLine* owner = nullptr;
    int numPoints = 0;
    float sum = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
    int xMin = 0;
    int xMax = 0;
    int yMin = 0;
    int yMax = 0;
    bool incrementX = true;
    int dx = 0;
    int dy = 0;
    float length = 0.0f;
    int roundedLength = 0;
    float cosine = 0.0f;
    float sine = 0.0f;
    float slope = 0.0f;
    float inverseSlope = 0.0f;
    float cursorX = 0.0f;
    float cursorY = 0.0f;
    int relation = 0;
    float yIntercept = 0.0f;
    std::unique_ptr<CIPLine> zLine;

protected:
    // The general recomputation, also used by the constructors of every line kind.
    void recomputeGeneral();
    // Stores the overlap code of [b1, b2] against [a1, a2] in `relation`.
    void classify(int a1, int a2, int b1, int b2);
    // Runs of values >= t (below) or <= t (above) appended to target.
    bool maskRuns(CIProcessing* p, CIPSpanningLine* target, int threshold, bool below);

private:
    void setData(int a, int b);
    void deleteZLine();
    float getHorizontalProjection(float l) const { return l * cosine; }
    float getVerticalProjection(float l) const { return l * sine; }
    float getDominantProjection(float l) const;
    int getNumPointsOnLine(float l) const;
};

// A segment of one row: end.y == start.y.
class CIP_EXPORT CIPHLine : public CIPLine {
public:
    CIPHLine();
    CIPHLine(int x1, int y, int x2);
    CIPHLine(const CIPPoint& a, const CIPPoint& b);
    explicit CIPHLine(int y);
    CIPHLine(const CIPHLine& other) = default;
    CIPHLine& operator=(const CIPHLine& other) = default;
    ~CIPHLine() override;

    using CIPLine::set;

protected:
    void set() override;

public:
    void set(int x1, int y, int x2) override;
    void set(const CIPPoint& a, const CIPPoint& b) override;
    bool overlaps(CIPLine* o) override;
    bool includedIn(CIPPoint* pt) override;
    bool includedIn(int v) override;
    bool yIsContained(int v) override;
    bool xATy(int& outX, int atY) override;
    using CIPLine::yATx;
    bool yATx(int& outY, int atX) override;
    float getLineLsb(float xLsb, float yLsb) override;
    using CIPLine::getNextPoint;
    bool getNextPoint(CIPPoint& pt) override;
    using CIPLine::getPreviousPoint;
    bool getPreviousPoint(CIPPoint& pt) override;
    CIPLine* getLine(const CIPPoint& a, const CIPPoint& b) override;
    void setIncrementX(bool flag) override;
};

// A segment of one column: end.x == start.x.
class CIP_EXPORT CIPVLine : public CIPLine {
public:
    CIPVLine();
    CIPVLine(int x, int y1, int y2);
    CIPVLine(const CIPPoint& a, const CIPPoint& b);
    CIPVLine(const CIPVLine& other) = default;
    CIPVLine& operator=(const CIPVLine& other) = default;
    ~CIPVLine() override;

    using CIPLine::set;

protected:
    void set() override;

public:
    void set(int x, int y1, int y2) override;
    void set(const CIPPoint& a, const CIPPoint& b) override;
    bool overlaps(CIPLine* o) override;
    bool includedIn(CIPPoint* pt) override;
    bool includedIn(int v) override;
    bool xIsContained(int v) override;
    bool xATy(int& outX, int atY) override;
    using CIPLine::yATx;
    bool yATx(int& outY, int atX) override;
    bool extendBottom(CIPShape* shape) override;
    bool extendTop(CIPShape* shape) override;
    float getLineLsb(float xLsb, float yLsb) override;
    void interpolateData(CIProcessing* p) override;
    bool getNextPoint(CIPPoint& pt) override;
    bool getPreviousPoint(CIPPoint& pt) override;
    CIPLine* getLine(const CIPPoint& a, const CIPPoint& b) override;
    void setIncrementX(bool flag) override;
};
