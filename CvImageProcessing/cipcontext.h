// The processing context: one caller-owned image (16-bit planes, one 16-bit plane or one float
// plane), the shapes and result objects made over it, and pixel access along geometries.
#pragma once
#include "CvImageProcessing/cipexport.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CIPPoint;
class CIPLine;
class CIPSpanningLine;
class CIPGrid;
class CIPShape;
class CIPRectangle;
class CIPhRectangle;

// Result objects (made and owned by the context; their classes live in cipdataobject.h).
class CIPDataObject;
class CIP2DDataObject;
class CIPReverseDataObject;
class CIPIntegral;
class CIPReverseIntegral;
class CIPAreaHistogram;
class CIPHeightHistogram;
class CIPDiameterHistogram;
class CIPLengthHistogram;
class CIPProfilerObject;
class CIPPsd2D;
class CIPCalibrationObject;
class CIPPlanefitAutoObject;
struct REGION;

// A context over planes of 16-bit pixels. Pixel (x, y) of a plane is element y * numCols + x.
// The context never copies or frees the caller's pixel buffers; it owns every shape and result
// object made through it and deletes them with itself (tables first, then shapes, then objects).
class CIP_EXPORT CIProcessing {
public:
    static constexpr int kMaxShapes = 256;
    static constexpr int kMaxDataObjects = 8;
    static constexpr int kMax2DDataObjects = 8;

    int numCols = 1;
    int numRows = 1;
    int numPixels = 1;
    CIPShape* imageShape = nullptr;  // also held in `shapes`; null when there is none
    float xScale = 0.0f;
    float yScale = 0.0f;
    CIProcessing* scaleReference = nullptr;  // not owned; null means no scaling
    std::array<std::unique_ptr<CIPShape>, kMaxShapes> shapes;
    std::array<std::unique_ptr<CIPDataObject>, kMaxDataObjects> dataObjects;
    std::array<std::unique_ptr<CIP2DDataObject>, kMax2DDataObjects> dataObjects2D;
    // A pixel outside the buffer is refused (reads and writes answer false) instead of reaching
    // outside the caller's image.
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < numCols && y < numRows; }
    std::vector<int> lineOffsets;  // entry r = r * numCols
    std::vector<short*> planes;  // the caller's planes (the pointer list is copied, not the pixels)
    int numPlanes = 0;

    CIProcessing(short** planes, int numPlanes, int numCols, int numRows);
    CIProcessing();
    CIProcessing(const CIProcessing&) = delete;
    CIProcessing& operator=(const CIProcessing&) = delete;
    virtual ~CIProcessing();

    virtual CIPhRectangle* createhRectangle(int x0, int y0, int x1, int y1);
    virtual bool getData(CIPPoint& p);
    virtual void getRelative(CIPPoint& p);
    virtual bool setData(CIPPoint& p, int value, int plane);
    virtual bool setData(CIPPoint& p);

    virtual bool getFirstData(CIPShape* s, CIPPoint& p);
    virtual bool getFirstData(CIPGrid* g, CIPPoint& p);
    virtual bool getFirstData(CIPSpanningLine* l, CIPPoint& p);
    virtual bool getFirstData(CIPLine* l, CIPPoint& p);
    virtual bool getNextData(CIPShape* s, CIPPoint& p);
    virtual bool getNextData(CIPGrid* g, CIPPoint& p);
    virtual bool getNextData(CIPSpanningLine* l, CIPPoint& p);
    virtual bool getNextData(CIPLine* l, CIPPoint& p);
    virtual bool setFirstData(CIPShape* s, CIPPoint& p);
    virtual bool setFirstData(CIPGrid* g, CIPPoint& p);
    virtual bool setFirstData(CIPSpanningLine* l, CIPPoint& p);
    virtual bool setFirstData(CIPLine* l, CIPPoint& p);
    virtual bool setNextData(CIPShape* s, CIPPoint& p);
    virtual bool setNextData(CIPGrid* g, CIPPoint& p);
    virtual bool setNextData(CIPSpanningLine* l, CIPPoint& p);
    virtual bool setNextData(CIPLine* l, CIPPoint& p);

    virtual void copyBuffer(float* dst);
    virtual void copyBuffer(float* src, float* dst);
    virtual void copyBuffer(short* dst, int plane);
    virtual void getImage(short** out);
    virtual void getImage(short** out, int plane);

    // Copies numPixels 16-bit values.
    void copyBuffer(short* src, short* dst);

    // Address of pixel (x, y) of a plane, or null when the plane does not exist.
    short* getAddress(int x, int y, int plane);
    short* getAddress(CIPPoint& p, int plane);

    // Result-object factories: the new object (owned here) or null. The result-object classes
    // are not built yet, so these answer null for now.
    CIPDataObject* makeDataObject(int n);
    CIPReverseDataObject* makeReverseDataObject(int n);
    CIPIntegral* makeIntegral(int n);
    CIPReverseIntegral* makeReverseIntegral(int n);
    CIPAreaHistogram* makeAreaHistogram(REGION* regions, int n);
    CIPHeightHistogram* makeHeightHistogram(REGION* regions, int n);
    CIPDiameterHistogram* makeDiameterHistogram(REGION* regions, int n);
    CIPLengthHistogram* makeLengthHistogram(REGION* regions, int n);
    CIPProfilerObject* makeProfilerObject(int n);
    CIP2DDataObject* make2DDataObject(int cols, int rows);
    CIPPsd2D* makePsdObject(int cols, int rows);
    CIPCalibrationObject* makeCalibrationObject(int cols, int rows);
    CIPPlanefitAutoObject* makePlanefitAutoObject(int cols, int rows);

    void deleteDataObject(CIPDataObject* d);
    void delete2DDataObject(CIP2DDataObject* d);
    void deleteDataObjects();
    void deleteShape(CIPShape* s);
    void deleteShapes(bool remakeImageShape);

    CIPRectangle* createRectangle(CIPPoint* corners);
    CIPShape* createShape(CIPPoint* points, int count);
    void scalePoints(CIPPoint* points, int count);
    void setScale(CIProcessing* reference);

    // Float to 16 bits: truncated toward zero, low 16 bits kept (no clamping). NaN gives 0;
    // values beyond the 64-bit range are taken at that range's limit first.
    static short truncateToShort(double v);

    // Stores an object made by `make` in the lowest free slot of its table. A full table answers
    // null without calling `make`; a null from `make` leaves the slot free.
    CIPDataObject* adoptDataObject(const std::function<std::unique_ptr<CIPDataObject>()>& make);
    CIP2DDataObject* adopt2DDataObject(
        const std::function<std::unique_ptr<CIP2DDataObject>()>& make);

protected:
    bool imageShapeAllowed = true;  // false for a grid context (its points are image coordinates)

    // Sets the size, empties the scale and every slot (no tables, no image shape).
    void initContext(int cols, int rows);
    void makeImageShape();
    int freeShapeSlot() const;
    // Scales and checks the points, then stores what `make` builds in a free shape slot.
    CIPShape* adoptShape(CIPPoint* points, int count,
                         const std::function<std::unique_ptr<CIPShape>()>& make);
};

// A context over one 16-bit image: the constructor the main program uses.
class CIP_EXPORT CIPSingleProcessing : public CIProcessing {
public:
    std::vector<short*> rowTable;  // element r points to row r of `image`
    short* image = nullptr;        // the caller's buffer; not owned

    CIPSingleProcessing(short* image, int numCols, int numRows);
    CIPSingleProcessing();
    ~CIPSingleProcessing() override;

    using CIProcessing::copyBuffer;
    using CIProcessing::getAddress;
    using CIProcessing::getImage;
    using CIProcessing::setData;

    bool getData(CIPPoint& p) override;
    bool setData(CIPPoint& p) override;
    void getImage(short** out) override;
    // Stores value (low 16 bits); false when there is no 16-bit image.
    virtual bool setData(CIPPoint& p, int value);
    // Copies the image into dst; nothing when there is no 16-bit image.
    virtual void copyBuffer(short* dst);

    // Address of pixel (x, y) of the image, or null when there is no 16-bit image.
    short* getAddress(int x, int y);
    short* getAddress(CIPPoint& p);
};

// A context over one float image, either a whole image or the buffer covering a grid's extents
// (points then stay in the coordinates of the image the grid belongs to).
class CIP_EXPORT CIPFProcessing : public CIPSingleProcessing {
public:
    std::vector<float*> floatRowTable;  // element r points to row r of `floatImage`
    float* floatImage = nullptr;        // the caller's buffer; not owned
    CIPGrid* grid = nullptr;            // not owned
    int xOrigin = 0;
    int yOrigin = 0;
    int xEnd = 0;
    int yEnd = 0;
    int bufferWidth = 0;
    int bufferHeight = 0;

    CIPFProcessing(float* image, int numCols, int numRows);
    CIPFProcessing(float* image, CIPGrid* grid);
    ~CIPFProcessing() override;

    using CIPSingleProcessing::copyBuffer;
    using CIPSingleProcessing::getImage;
    using CIPSingleProcessing::setData;

    bool getData(CIPPoint& p) override;
    void getRelative(CIPPoint& p) override;
    bool setData(CIPPoint& p) override;
    void copyBuffer(float* dst) override;
    void copyBuffer(float* src, float* dst) override;
    virtual void getImage(float** out);
    // Element i of the float buffer.
    float getImage(int i);
};
