#include "CvImageProcessing/cipcontext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "CvImageProcessing/cip2dobject.h"
#include "CvImageProcessing/cipdataobject.h"
#include "CvImageProcessing/ciphisto.h"
#include "CvImageProcessing/cipplanefit.h"
#include "CvImageProcessing/cipprofiler.h"
#include "CvImageProcessing/cipgrid.h"
#include "CvImageProcessing/cipline.h"
#include "CvImageProcessing/cipmath.h"
#include "CvImageProcessing/cipshape.h"
#include "CvImageProcessing/cipspan.h"

namespace {

// Low 16 bits of an integer, as a signed 16-bit value.
short low16(std::int64_t v) {
    return static_cast<short>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFFu));
}

// Products beyond this cannot name a pixel; keeping them here keeps the rounding defined.
constexpr float kScaleLimit = 1.0e9f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// CIProcessing

CIProcessing::CIProcessing(short** planeList, int planeCount, int cols, int rows) {
    initContext(cols, rows);
    if (planeList != nullptr && planeCount > 0) {
        planes.assign(planeList, planeList + planeCount);
        numPlanes = planeCount;
    }
    lineOffsets.resize(static_cast<std::size_t>(numRows));
    for (int r = 1; r < numRows; ++r) lineOffsets[r] = lineOffsets[r - 1] + numCols;
    makeImageShape();
}

CIProcessing::CIProcessing() { initContext(1, 1); }

CIProcessing::~CIProcessing() {
    lineOffsets.clear();
    planes.clear();
    numPlanes = 0;
    deleteShapes(false);
    deleteDataObjects();
}

void CIProcessing::initContext(int cols, int rows) {
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    const std::int64_t pixels = static_cast<std::int64_t>(cols) * rows;
    if (pixels > std::numeric_limits<int>::max()) cols = rows = 0;  // no buffer is that large
    numCols = cols;
    numRows = rows;
    numPixels = cols * rows;
    xScale = yScale = 0.0f;
    scaleReference = nullptr;
    imageShape = nullptr;
    for (auto& s : shapes) s.reset();
    for (auto& d : dataObjects) d.reset();
    for (auto& d : dataObjects2D) d.reset();
}

void CIProcessing::makeImageShape() {
    imageShape = nullptr;
    if (!imageShapeAllowed || numCols < 1 || numRows < 1) return;
    imageShape = createhRectangle(0, 0, numCols - 1, numRows - 1);
}

short CIProcessing::truncateToShort(double v) {
    if (std::isnan(v)) return 0;
    constexpr double kTwo63 = 9223372036854775808.0;
    if (v >= kTwo63) return low16(std::numeric_limits<std::int64_t>::max());
    if (v < -kTwo63) return low16(std::numeric_limits<std::int64_t>::min());
    return low16(static_cast<std::int64_t>(v));  // truncation toward zero
}

// ---- pixel access ----

bool CIProcessing::getData(CIPPoint& p) {
    if (numPlanes == 0) return true;
    if (!Inside(p.x, p.y)) return false;
    if (p.count < numPlanes) p.init(numPlanes);
    const int offset = lineOffsets[p.y] + p.x;
    for (int i = 0; i < numPlanes; ++i) p.values[i] = planes[i][offset];
    return true;
}

void CIProcessing::getRelative(CIPPoint&) {}

bool CIProcessing::setData(CIPPoint& p, int value, int plane) {
    short* a = getAddress(p, plane);
    if (a == nullptr) return false;
    *a = low16(value);
    return true;
}

bool CIProcessing::setData(CIPPoint& p) {
    const int n = std::min(numPlanes, p.values ? p.count : 0);
    if (n == 0) return true;
    const int offset = lineOffsets[p.y] + p.x;
    for (int i = 0; i < n; ++i) planes[i][offset] = truncateToShort(p.values[i]);
    return true;
}

short* CIProcessing::getAddress(int x, int y, int plane) {
    if (plane < 0 || plane >= numPlanes) return nullptr;
    return planes[plane] + lineOffsets[y] + x;
}

short* CIProcessing::getAddress(CIPPoint& p, int plane) { return getAddress(p.x, p.y, plane); }

// ---- walks: every pixel goes through the virtual getData/setData ----

namespace {

// Moves a walk of a grid, spanning line or line to its first or next point.
template <class Walk>
bool Moved(Walk* w, CIPPoint& p, bool first) {
    return w != nullptr && (first ? w->getFirstPoint(p) : w->getNextPoint(p));
}

}  // namespace

bool CIProcessing::getFirstData(CIPShape* s, CIPPoint& p) {
    return s != nullptr && s->grid && getFirstData(s->grid.get(), p);
}
bool CIProcessing::getFirstData(CIPGrid* g, CIPPoint& p) { return Moved(g, p, true) && getData(p); }
bool CIProcessing::getFirstData(CIPSpanningLine* l, CIPPoint& p) {
    return Moved(l, p, true) && getData(p);
}
bool CIProcessing::getFirstData(CIPLine* l, CIPPoint& p) { return Moved(l, p, true) && getData(p); }

bool CIProcessing::getNextData(CIPShape* s, CIPPoint& p) {
    return s != nullptr && s->grid && getNextData(s->grid.get(), p);
}
bool CIProcessing::getNextData(CIPGrid* g, CIPPoint& p) { return Moved(g, p, false) && getData(p); }
bool CIProcessing::getNextData(CIPSpanningLine* l, CIPPoint& p) {
    return Moved(l, p, false) && getData(p);
}
bool CIProcessing::getNextData(CIPLine* l, CIPPoint& p) { return Moved(l, p, false) && getData(p); }

bool CIProcessing::setFirstData(CIPShape* s, CIPPoint& p) {
    return s != nullptr && s->grid && setFirstData(s->grid.get(), p);
}
bool CIProcessing::setFirstData(CIPGrid* g, CIPPoint& p) { return Moved(g, p, true) && setData(p); }
bool CIProcessing::setFirstData(CIPSpanningLine* l, CIPPoint& p) {
    return Moved(l, p, true) && setData(p);
}
bool CIProcessing::setFirstData(CIPLine* l, CIPPoint& p) { return Moved(l, p, true) && setData(p); }

bool CIProcessing::setNextData(CIPShape* s, CIPPoint& p) {
    return s != nullptr && s->grid && setNextData(s->grid.get(), p);
}
bool CIProcessing::setNextData(CIPGrid* g, CIPPoint& p) { return Moved(g, p, false) && setData(p); }
bool CIProcessing::setNextData(CIPSpanningLine* l, CIPPoint& p) {
    return Moved(l, p, false) && setData(p);
}
bool CIProcessing::setNextData(CIPLine* l, CIPPoint& p) { return Moved(l, p, false) && setData(p); }

// ---- whole buffers ----

void CIProcessing::copyBuffer(float*) {}

void CIProcessing::copyBuffer(float*, float*) {}

void CIProcessing::copyBuffer(short* dst, int plane) {
    if (plane < 0 || plane >= numPlanes || dst == nullptr) return;
    std::copy_n(planes[plane], numPixels, dst);
}

void CIProcessing::getImage(short** out) { getImage(out, 0); }

void CIProcessing::getImage(short** out, int plane) {
    if (out == nullptr) return;
    *out = (plane < 0 || plane >= numPlanes) ? nullptr : planes[plane];
}

void CIProcessing::copyBuffer(short* src, short* dst) {
    if (src == nullptr || dst == nullptr) return;
    std::copy_n(src, numPixels, dst);
}

// ---- result objects ----

CIPDataObject* CIProcessing::adoptDataObject(
    const std::function<std::unique_ptr<CIPDataObject>()>& make) {
    auto slot = std::find(dataObjects.begin(), dataObjects.end(), nullptr);
    if (slot == dataObjects.end()) return nullptr;
    try {
        *slot = make();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return slot->get();
}

CIP2DDataObject* CIProcessing::adopt2DDataObject(
    const std::function<std::unique_ptr<CIP2DDataObject>()>& make) {
    auto slot = std::find(dataObjects2D.begin(), dataObjects2D.end(), nullptr);
    if (slot == dataObjects2D.end()) return nullptr;
    try {
        *slot = make();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return slot->get();
}

// Each factory checks its sizes first (where its kind has a check), then takes the lowest free
// slot of its table; a full table answers null without making anything.
namespace {

template <class T, class... Args>
T* Make1D(CIProcessing* context, Args... args) {
    return static_cast<T*>(context->adoptDataObject([&] { return std::make_unique<T>(args...); }));
}

template <class T, class... Args>
T* Make2D(CIProcessing* context, Args... args) {
    return static_cast<T*>(
        context->adopt2DDataObject([&] { return std::make_unique<T>(args...); }));
}

}  // namespace

CIPDataObject* CIProcessing::makeDataObject(int n) {
    if (n <= 0) return nullptr;
    return Make1D<CIPDataObject>(this, this, n);
}

CIPReverseDataObject* CIProcessing::makeReverseDataObject(int n) {
    if (n <= 0) return nullptr;
    return Make1D<CIPReverseDataObject>(this, this, n);
}

CIPIntegral* CIProcessing::makeIntegral(int n) {
    if (n <= 0) return nullptr;
    return Make1D<CIPIntegral>(this, this, n);
}

CIPReverseIntegral* CIProcessing::makeReverseIntegral(int n) {
    if (n <= 0) return nullptr;
    return Make1D<CIPReverseIntegral>(this, this, n);
}

CIPAreaHistogram* CIProcessing::makeAreaHistogram(REGION* regions, int n) {
    if (n <= 0) return nullptr;
    return Make1D<CIPAreaHistogram>(this, regions, this, n);
}

CIPHeightHistogram* CIProcessing::makeHeightHistogram(REGION* regions, int n) {
    if (n <= 0) return nullptr;
    return Make1D<CIPHeightHistogram>(this, regions, this, n);
}

CIPDiameterHistogram* CIProcessing::makeDiameterHistogram(REGION* regions, int n) {
    if (n <= 0) return nullptr;
    return Make1D<CIPDiameterHistogram>(this, regions, this, n);
}

CIPLengthHistogram* CIProcessing::makeLengthHistogram(REGION* regions, int n) {
    if (n <= 0) return nullptr;
    return Make1D<CIPLengthHistogram>(this, regions, this, n);
}

CIPProfilerObject* CIProcessing::makeProfilerObject(int n) {
    return Make1D<CIPProfilerObject>(this, this, n);
}

CIP2DDataObject* CIProcessing::make2DDataObject(int cols, int rows) {
    if (cols <= 0 || rows <= 0) return nullptr;
    return Make2D<CIP2DDataObject>(this, this, cols, rows);
}

CIPPsd2D* CIProcessing::makePsdObject(int cols, int rows) {
    return Make2D<CIPPsd2D>(this, this, cols, rows);
}

CIPCalibrationObject* CIProcessing::makeCalibrationObject(int cols, int rows) {
    return Make2D<CIPCalibrationObject>(this, this, cols, rows);
}

CIPPlanefitAutoObject* CIProcessing::makePlanefitAutoObject(int cols, int rows) {
    return Make2D<CIPPlanefitAutoObject>(this, this, cols, rows);
}

void CIProcessing::deleteDataObject(CIPDataObject* d) {
    if (d == nullptr) return;
    for (auto& slot : dataObjects) {
        if (slot.get() == d) {
            slot.reset();
            return;
        }
    }
}

void CIProcessing::delete2DDataObject(CIP2DDataObject* d) {
    if (d == nullptr) return;
    for (auto& slot : dataObjects2D) {
        if (slot.get() == d) {
            slot.reset();
            return;
        }
    }
}

void CIProcessing::deleteDataObjects() {
    for (auto& slot : dataObjects) slot.reset();
    for (auto& slot : dataObjects2D) slot.reset();
}

// ---- shapes ----

void CIProcessing::deleteShape(CIPShape* s) {
    if (s == nullptr) return;
    for (auto& slot : shapes) {
        if (slot.get() == s) {
            if (imageShape == s) imageShape = nullptr;  // never leave it naming a deleted shape
            slot.reset();
            return;
        }
    }
}

void CIProcessing::deleteShapes(bool remakeImageShape) {
    imageShape = nullptr;
    for (auto& slot : shapes) slot.reset();
    if (remakeImageShape) makeImageShape();
}

int CIProcessing::freeShapeSlot() const {
    for (int i = 0; i < kMaxShapes; ++i) {
        if (!shapes[i]) return i;
    }
    return -1;
}

CIPShape* CIProcessing::adoptShape(CIPPoint* points, int count,
                                   const std::function<std::unique_ptr<CIPShape>()>& make) {
    const int slot = freeShapeSlot();
    if (slot < 0 || points == nullptr || count < 1) return nullptr;
    scalePoints(points, count);
    for (int i = 0; i < count; ++i) {
        const CIPPoint& p = points[i];
        if (p.x < 0 || p.x >= numCols || p.y < 0 || p.y >= numRows) return nullptr;
    }
    try {
        shapes[slot] = make();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return shapes[slot].get();
}

CIPhRectangle* CIProcessing::createhRectangle(int x0, int y0, int x1, int y1) {
    CIPPoint corners[2] = {CIPPoint(x0, y0), CIPPoint(x1, y1)};
    return static_cast<CIPhRectangle*>(
        adoptShape(corners, 2, [&] { return std::make_unique<CIPhRectangle>(this, corners); }));
}

CIPRectangle* CIProcessing::createRectangle(CIPPoint* corners) {
    return static_cast<CIPRectangle*>(
        adoptShape(corners, 4, [&] { return std::make_unique<CIPRectangle>(this, corners); }));
}

CIPShape* CIProcessing::createShape(CIPPoint* points, int count) {
    return adoptShape(points, count,
                      [&] { return std::make_unique<CIPShape>(this, points, count); });
}

void CIProcessing::scalePoints(CIPPoint* points, int count) {
    if (scaleReference == nullptr || points == nullptr) return;
    auto scaled = [](int v, float factor) {
        const float product = std::clamp(static_cast<float>(v) * factor, -kScaleLimit, kScaleLimit);
        return cipMath().round(product);
    };
    for (int i = 0; i < count; ++i) {
        points[i].x = scaled(points[i].x, xScale);
        points[i].y = scaled(points[i].y, yScale);
    }
}

void CIProcessing::setScale(CIProcessing* reference) {
    scaleReference = reference;
    if (reference == nullptr) {
        xScale = yScale = 0.0f;
        return;
    }
    // A reference of one column (row) has no extent to map from: that axis stays unscaled.
    auto factor = [](int own, int ref) {
        if (ref <= 1) return 1.0f;
        return static_cast<float>(own - 1) / static_cast<float>(ref - 1);
    };
    xScale = factor(numCols, reference->numCols);
    yScale = factor(numRows, reference->numRows);
}

// ---------------------------------------------------------------------------------------------
// CIPSingleProcessing

CIPSingleProcessing::CIPSingleProcessing(short* buffer, int cols, int rows) {
    initContext(cols, rows);
    image = buffer;
    if (image != nullptr) {
        rowTable.resize(static_cast<std::size_t>(numRows));
        for (int r = 0; r < numRows; ++r)
            rowTable[r] = image + static_cast<std::ptrdiff_t>(r) * numCols;
    }
    makeImageShape();
}

CIPSingleProcessing::CIPSingleProcessing() = default;

CIPSingleProcessing::~CIPSingleProcessing() { rowTable.clear(); }

bool CIPSingleProcessing::getData(CIPPoint& p) {
    if (rowTable.empty() || !Inside(p.x, p.y)) return false;
    p.z = rowTable[p.y][p.x];
    return true;
}

bool CIPSingleProcessing::setData(CIPPoint& p) {
    if (rowTable.empty() || !Inside(p.x, p.y)) return false;
    rowTable[p.y][p.x] = truncateToShort(p.z);
    return true;
}

bool CIPSingleProcessing::setData(CIPPoint& p, int value) {
    if (rowTable.empty()) return false;  // no 16-bit image (a float context, or no buffer)
    rowTable[p.y][p.x] = static_cast<short>(static_cast<std::uint16_t>(value));
    return true;
}

void CIPSingleProcessing::getImage(short** out) {
    if (out != nullptr) *out = image;
}

void CIPSingleProcessing::copyBuffer(short* dst) {
    if (image == nullptr || dst == nullptr) return;
    std::copy_n(image, numPixels, dst);
}

short* CIPSingleProcessing::getAddress(int x, int y) {
    if (rowTable.empty()) return nullptr;
    return rowTable[y] + x;
}

short* CIPSingleProcessing::getAddress(CIPPoint& p) { return getAddress(p.x, p.y); }

// ---------------------------------------------------------------------------------------------
// CIPFProcessing

CIPFProcessing::CIPFProcessing(float* buffer, int cols, int rows) {
    initContext(cols, rows);
    floatImage = buffer;
    xOrigin = yOrigin = 0;
    xEnd = numCols - 1;
    yEnd = numRows - 1;
    bufferWidth = numCols;
    bufferHeight = numRows;
    if (floatImage != nullptr) {
        floatRowTable.resize(static_cast<std::size_t>(numRows));
        for (int r = 0; r < numRows; ++r)
            floatRowTable[r] = floatImage + static_cast<std::ptrdiff_t>(r) * numCols;
    }
    makeImageShape();
}

CIPFProcessing::CIPFProcessing(float* buffer, CIPGrid* g) {
    // Points stay in the coordinates of the grid's image, so a whole-buffer shape would be
    // misplaced: a grid context never has an image shape.
    imageShapeAllowed = false;
    floatImage = buffer;
    grid = g;
    CIPPoint lo;
    CIPPoint hi;
    if (g != nullptr && g->getExtents(lo, hi) && hi.x >= lo.x && hi.y >= lo.y) {
        xOrigin = lo.x;
        yOrigin = lo.y;
        xEnd = hi.x;
        yEnd = hi.y;
        initContext(xEnd - xOrigin + 1, yEnd - yOrigin + 1);
    } else {
        // An empty grid (or one whose last pixel lies before its first) covers nothing.
        initContext(0, 0);
        xOrigin = yOrigin = 0;
        xEnd = yEnd = -1;
    }
    bufferWidth = numCols;
    bufferHeight = numRows;
    if (floatImage != nullptr) {
        floatRowTable.resize(static_cast<std::size_t>(numRows));
        for (int r = 0; r < numRows; ++r)
            floatRowTable[r] = floatImage + static_cast<std::ptrdiff_t>(r) * numCols;
    }
}

CIPFProcessing::~CIPFProcessing() { floatRowTable.clear(); }

bool CIPFProcessing::getData(CIPPoint& p) {
    if (floatRowTable.empty() || !Inside(p.x - xOrigin, p.y - yOrigin)) return false;
    p.z = floatRowTable[p.y - yOrigin][p.x - xOrigin];
    return true;
}

void CIPFProcessing::getRelative(CIPPoint& p) {
    p.x -= xOrigin;
    p.y -= yOrigin;
}

bool CIPFProcessing::setData(CIPPoint& p) {
    if (floatRowTable.empty() || !Inside(p.x - xOrigin, p.y - yOrigin)) return false;
    floatRowTable[p.y - yOrigin][p.x - xOrigin] = p.z;
    return true;
}

void CIPFProcessing::copyBuffer(float* dst) { copyBuffer(floatImage, dst); }

void CIPFProcessing::copyBuffer(float* src, float* dst) {
    if (src == nullptr || dst == nullptr) return;
    std::copy_n(src, numPixels, dst);
}

void CIPFProcessing::getImage(float** out) {
    if (out != nullptr) *out = floatImage;
}

float CIPFProcessing::getImage(int i) { return floatImage[i]; }
