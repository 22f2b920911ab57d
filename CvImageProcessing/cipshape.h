// Polygonal regions of the image, their grains (sub-shapes), region algebra and rectangles.
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "CvImageProcessing/cipexport.h"
#include "CvImageProcessing/cipgrid.h"

class CIPLine;
class CIPPoint;
class CIPSpanningLine;
class CIProcessing;

class CIP_EXPORT CIPShape {
public:
    int numSides = 0;
    int numShapes = 0;
    int xMin = 0;
    int xMax = 0;
    int yMin = 0;
    int yMax = 0;
    int width = 1;
    int height = 1;
    std::vector<std::unique_ptr<CIPLine>> sides;  // side i: corner i to corner i+1
    std::unique_ptr<CIPGrid> grid;                // pixels row by row
    std::unique_ptr<CIPVGrid> vGrid;              // pixels column by column (makeVGrid)
    CIPShape* firstSubShape = nullptr;            // owned list of grains
    CIPShape* nextShape = nullptr;                // in a grain: next of the parent's list
    std::unique_ptr<CIPLine> perpendicularLine;
    int perpendicularSide = -1;
    CIProcessing* processing = nullptr;  // not owned
    std::array<std::unique_ptr<CIPShape>, 2> derivedShapes;
    CIPShape* previousShape = nullptr;
    CIPShape* lastSubShape = nullptr;
    std::unique_ptr<CIPShape> resultShape;
    float centerX = 0.0f;
    float centerY = 0.0f;
    float averageZ = 0.0f;
    float centerCount = 0.0f;

    CIPShape();
    explicit CIPShape(CIProcessing* p);
    CIPShape(CIProcessing* p, CIPPoint* corners, int n);
    // Copies take counts, bounds, context, sweep side and centre values, none of the owned
    // objects.
    CIPShape(const CIPShape& other);
    CIPShape& operator=(const CIPShape& other);
    virtual ~CIPShape();

    virtual CIPShape* makeSubShapes(CIProcessing* p, int t, bool below);
    virtual CIPShape* andNot(CIPShape** list);
    virtual CIPShape* or_(CIPShape** list);
    virtual CIPShape* maskBelow(CIProcessing* p, int t);
    virtual CIPShape* maskAbove(CIProcessing* p, int t);
    virtual bool surfaceArea(CIProcessing* p, float xLsb, float yLsb, float zLsb, float& area,
                             float& projected, float unused);

    void init(CIProcessing* p);
    CIPLine* getLine(int i) const;
    double getCos(int i) const;
    double getSin(int i) const;
    void makeVGrid();
    CIPSpanningLine* includedIn(CIPPoint* pt, CIPLine** seg);

    int getNumShapes() const { return numShapes; }
    bool removeBoundaryShapes(CIPShape* frame);
    bool removeNonRepresentativeShapes(CIPShape* unused);

    // Single-operand algebra; results live in resultShape (or a derived slot for and_).
    CIPShape* andNot(CIPShape* other);
    CIPShape* or_(CIPShape* other);
    CIPShape* andNot(int x, int y);
    CIPShape* or_(int x, int y);
    CIPShape* and_(CIPShape* other);
    CIPShape* maskByLineBelow(CIProcessing* p, float percent);
    CIPShape* maskByLineAbove(CIProcessing* p, float percent);

    void changeData(CIProcessing* p, int v);
    void computeCenter(CIProcessing* p);
    void getCenter(float& x, float& y) const;
    float getAverageZ();

    // Sub-shape list housekeeping.
    void deleteSubShapes();
    void deleteDerivedShapeSets();
    void initDerivedShapeSets();
    int getDerivedShapeIndex() const;

    // Sides copied from another shape (as general lines), or made from n corners.
    virtual void set(CIPShape* other);
    virtual void set(CIPPoint* corners, int n);

protected:
    virtual CIPGrid* getGrid(CIPShape* s);
    virtual CIPVGrid* getVGrid(CIPShape* s);

private:
    void setNumShapes();
    CIPShape* startNewShape(CIPLine* seg);
    void attachNext(CIPShape* s);
    void detach(CIPShape* s);
    void subShapeGrid(CIPGrid* g);
    CIPShape* ensureResult();
    CIPShape* maskByLine(CIProcessing* p, float percent, bool below);
    void setBoundsFromSides();
};

// Four-corner shape with the perpendicular sweep.
class CIP_EXPORT CIPRectangle : public CIPShape {
public:
    int rectX1 = 0;
    int rectY1 = 0;
    int rectX2 = 0;
    int rectY2 = 0;

    CIPRectangle();
    explicit CIPRectangle(CIProcessing* p);
    CIPRectangle(CIProcessing* p, CIPPoint* corners);
    CIPRectangle(const CIPRectangle& other);
    CIPRectangle& operator=(const CIPRectangle& other);
    ~CIPRectangle() override;

    using CIPShape::set;
    virtual void set(int x1, int y1, int x2, int y2);
    virtual CIPLine* getFirstPerpendicularLine(int side);
    virtual CIPLine* getNextPerpendicularLine();

private:
    CIPLine* makeSweepLine(const CIPPoint& a, const CIPPoint& b);
};

// Axis-parallel rectangle from two corners; side 0 is the top side (x1,y1)-(x2,y1).
class CIP_EXPORT CIPhRectangle : public CIPRectangle {
public:
    CIPhRectangle();
    explicit CIPhRectangle(CIProcessing* p);
    CIPhRectangle(CIProcessing* p, CIPPoint* two);
    CIPhRectangle(CIProcessing* p, int x1, int y1, int x2, int y2);

    using CIPRectangle::set;
    void set(int x1, int y1, int x2, int y2) override;

protected:
    CIPGrid* getGrid(CIPShape* s) override;
    CIPVGrid* getVGrid(CIPShape* s) override;
};

// Axis-parallel rectangle whose side 0 is the right side (x2,y1)-(x2,y2).
class CIP_EXPORT CIPvRectangle : public CIPRectangle {
public:
    CIPvRectangle();
    explicit CIPvRectangle(CIProcessing* p);

    using CIPRectangle::set;
    void set(int x1, int y1, int x2, int y2) override;
};
