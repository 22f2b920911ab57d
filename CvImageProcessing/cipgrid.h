// Regions stored row by row (or column by column): lists of spanning lines.
#pragma once
#include "CvImageProcessing/cipexport.h"

class CIPShape;
class CIPLine;
class CIPPoint;
class CIPSpanningLine;
class CIProcessing;
class CIPCurve;

// The pixels of a region, one spanning line per row, lines in increasing row order.
// The grid owns its spanning lines (an intrusive list through their next/previous links).
class CIP_EXPORT CIPGrid {
public:
    int xMin = 0;
    int xMax = 0;
    int yMin = 0;
    int yMax = 0;
    int width = 1;
    int height = 1;
    float sum = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
    CIPShape* shape = nullptr;  // not owned
    CIPSpanningLine* first = nullptr;
    CIPSpanningLine* last = nullptr;
    int numLines = 0;
    int numPointsInGrid = 0;
    CIPSpanningLine* cursor = nullptr;

    explicit CIPGrid(CIPShape* s = nullptr);
    // Copies take bounds, counts, statistics and shape, never the lines.
    CIPGrid(const CIPGrid& other);
    CIPGrid& operator=(const CIPGrid& other);
    virtual ~CIPGrid();

    virtual void makeGrid();
    virtual CIPSpanningLine* addLineSegment(CIPLine* seg);
    virtual bool overlap(CIPLine* seg);
    virtual CIPSpanningLine* includedIn(CIPPoint* pt, CIPLine** seg);
    virtual int setNumPointsInGrid();

    int getNumPointsInGrid() const { return numPointsInGrid; }
    int getNumLines() const { return numLines; }
    CIPSpanningLine* getFirstLine();
    CIPSpanningLine* getNextLine();
    CIPSpanningLine* getLastLine() const { return last; }
    CIPSpanningLine* getSpanningLine(CIPSpanningLine* from, int pos);
    CIPSpanningLine* getSpanningLine(int pos);

    bool getFirstPoint(CIPPoint& pt);
    bool getNextPoint(CIPPoint& pt);

    void attachNext(CIPSpanningLine* line);
    void detach(CIPSpanningLine* line, bool del);

    // Region algebra. `or`/`and` are spelled or_/and_ (alternative tokens in C++).
    void mergeGrid(CIPGrid* other);
    bool or_(CIPGrid* other);
    bool or_(int x, int y);
    bool and_(CIPGrid* a, CIPGrid* b);
    bool andNot(CIPGrid* other);
    bool andNot(int x, int y);
    bool copyGrid(CIPGrid* src);

    bool maskBelow(CIPGrid* src, CIProcessing* p, int t);
    bool maskAbove(CIPGrid* src, CIProcessing* p, int t);
    bool maskBelow(CIProcessing* p, int t);
    bool maskAbove(CIProcessing* p, int t);
    bool maskByLineBelow(CIProcessing* p, CIPGrid* target, float percent);
    bool maskByLineAbove(CIProcessing* p, CIPGrid* target, float percent);

    void changeData(CIProcessing* p, int v);
    bool sumCoordinates(CIProcessing* p, float& sx, float& sy, float& sz, float& n);
    bool sumData(CIProcessing* p, double& s, float& n);
    bool stats(CIProcessing* p);
    bool subtract(CIProcessing* p, CIPCurve* curve);
    bool subtract(CIProcessing* p, CIPCurve** curves);
    bool surfaceArea(CIProcessing* p, float xLsb, float yLsb, float zLsb, float& area,
                     float& projected, float unused);
    bool getExtents(CIPPoint& lo, CIPPoint& hi);

protected:
    void clearGrid();
    // Links `line` before `before` (or appends when `before` is null).
    void insertBefore(CIPSpanningLine* before, CIPSpanningLine* line);
    // A new, empty spanning line of this grid's kind at `pos`.
    virtual CIPSpanningLine* newSpanningLine(int pos) const;
    // The position of a point along the grid's lines: its row (y) here, its column in a column grid.
    virtual int linePosition(const CIPPoint& p) const;
    // Remakes the grid with one spanning line per row (or column) of its shape, each holding the
    // shape's runs on it.
    void makeLinesOfShape(bool byColumns);

private:
    bool maskInPlace(CIProcessing* p, int t, bool below);
    bool maskFrom(CIPGrid* src, CIProcessing* p, int t, bool below);
    bool maskByLine(CIProcessing* p, CIPGrid* target, float percent, bool below);
    void surfaceArea3D(CIProcessing* p, CIPSpanningLine* cols, int row, float xLsb, float yLsb,
                       float zLsb, float& area, float& projected);
};

// The same region stored column by column (vertical spanning lines, position = column).
class CIP_EXPORT CIPVGrid : public CIPGrid {
public:
    explicit CIPVGrid(CIPShape* s = nullptr);
    CIPVGrid(const CIPVGrid& other) = default;
    CIPVGrid& operator=(const CIPVGrid& other) = default;
    ~CIPVGrid() override;

    void makeGrid() override;
    // Fills the column grid from a row grid.
    void makeGrid(CIPGrid* rows);
    int setNumPointsInGrid() override;

protected:
    CIPSpanningLine* newSpanningLine(int pos) const override;
    int linePosition(const CIPPoint& p) const override;
};

// Row grid of an axis-parallel rectangle, filled straight from the shape's bounds.
class CIP_EXPORT CIPRectangleHGrid : public CIPGrid {
public:
    explicit CIPRectangleHGrid(CIPShape* s = nullptr);
    void makeGrid() override;
};

// Column grid of an axis-parallel rectangle.
class CIP_EXPORT CIPRectangleVGrid : public CIPVGrid {
public:
    explicit CIPRectangleVGrid(CIPShape* s = nullptr);
    using CIPVGrid::makeGrid;
    void makeGrid() override;
};
