// Spanning lines: the pixels of a region in one row (or column), as a sorted list of
// disjoint segments.
#pragma once
#include "CvImageProcessing/cipexport.h"
#include "CvImageProcessing/cipline.h"

class CIProcessing;
class CIPCurve;
class CIPGrid;

// One row of a region: horizontal segments ordered by start column, none overlapping.
// The segments are owned and chained through their next/previous links.
class CIP_EXPORT CIPSpanningLine {
public:
    explicit CIPSpanningLine(int position = 0);
    // Copies take position, bounds, counts and statistics, never segments.
    CIPSpanningLine(const CIPSpanningLine& other);
    CIPSpanningLine& operator=(const CIPSpanningLine& other);

    // Virtual operations, in the fixed table order.
    virtual ~CIPSpanningLine();
    // Appends the pixels of a that lie outside b; answers whether the line holds a segment.
    virtual bool andNot(CIPSpanningLine* a, CIPSpanningLine* b);
    // Removes one pixel; answers whether the line still holds a segment.
    virtual bool andNot(int v);
    // `and` is a reserved token in C++.
    virtual bool and_(CIPSpanningLine* a, CIPSpanningLine* b);
    virtual CIPLine* sortMergeLine(int a, int b);
    virtual CIPLine* includedIn(CIPPoint* pt);
    virtual int setNumPointsOnLine();
    virtual bool sumData(CIProcessing* p, double& sumOut, float& n);
    virtual float minLine(CIProcessing* p);
    virtual float maxLine(CIProcessing* p);
    virtual bool subtract(CIProcessing* p, CIPCurve* curve);
    virtual bool averageData(CIProcessing* p, float& avg);

    void clearLine();
    void attachNext(CIPLine* q);
    void detach(CIPLine* q);
    CIPLine* getFirstSegment();
    CIPLine* getNextSegment();
    bool getFirstPoint(CIPPoint& pt);
    bool getNextPoint(CIPPoint& pt);
    int getNumPointsOnLine() const { return numPoints; }
    int getNumSegments() const { return numSegments; }
    int getLength();

    CIPLine* mergeLine(CIPLine* q);
    CIPLine* mergeLine(CIPLine* from, CIPLine* q);
    void mergeLine(CIPSpanningLine* other);
    bool copyLine(CIPSpanningLine* src);

    bool maskBelow(CIProcessing* p, CIPSpanningLine* src, int threshold);
    bool maskAbove(CIProcessing* p, CIPSpanningLine* src, int threshold);
    bool maskBelow(CIProcessing* p, CIPSpanningLine* src, float percent);
    bool maskAbove(CIProcessing* p, CIPSpanningLine* src, float percent);

    void changeData(CIProcessing* p, int v);
    bool sumCoordinates(CIProcessing* p, float& sx, float& sy, float& sz, float& n);
    bool stats(CIProcessing* p);

    CIPLine* first = nullptr;
    CIPLine* last = nullptr;
    CIPSpanningLine* previous = nullptr;
    CIPSpanningLine* next = nullptr;
    int position = 0;
    CIPGrid* owner = nullptr;
    int firstX = 0;
    int lastX = 0;
    float sum = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
    int numSegments = 0;
    int numPoints = 0;
    int length = 0;
    CIPLine* cursor = nullptr;

protected:
    CIPLine* includedIn(int v);
    // Percentage threshold over src's value range.
    int percentThreshold(CIProcessing* p, CIPSpanningLine* src, float percent);
    // Folds one segment's sum/min/max into the running results.
    void combineStats(const CIPLine* seg);
};

// One column of a region: vertical segments ordered by start row.
class CIP_EXPORT CIPVSpanningLine : public CIPSpanningLine {
public:
    explicit CIPVSpanningLine(int column = 0);
    CIPVSpanningLine(const CIPVSpanningLine& other) = default;
    CIPVSpanningLine& operator=(const CIPVSpanningLine& other) = default;
    ~CIPVSpanningLine() override;

    CIPLine* sortMergeLine(int a, int b) override;
    int setNumPointsOnLine() override;
    // Extends the last segment when it ends at y - 1, else appends [y, y].
    virtual void addPoint(int y);

    int firstY = 0;
    int lastY = 0;
};
