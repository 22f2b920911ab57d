#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cip2dobject.h"
#include "CvImageProcessing/cipdataobject.h"
#include "CvImageProcessing/cipprofiler.h"
#include "CvImageProcessing/cipplanefit.h"
#include "CvImageProcessing/ciphisto.h"
#include "CvImageProcessing/cipgrid.h"
#include "CvImageProcessing/cipline.h"
#include "CvImageProcessing/cipshape.h"

namespace {

int slotOf(const CIProcessing& c, const CIPShape* s) {
    for (int i = 0; i < CIProcessing::kMaxShapes; ++i)
        if (c.shapes[i].get() == s) return i;
    return -1;
}

int usedShapeSlots(const CIProcessing& c) {
    int n = 0;
    for (const auto& s : c.shapes) n += s ? 1 : 0;
    return n;
}

// ---- 16-bit conversion ----------------------------------------------------------------------

TEST(CIPContextConversion, TruncatesTowardZeroAndKeepsLow16Bits) {
    struct Case {
        double in;
        short out;
    };
    const Case cases[] = {
        {40000.7, -25536},  // 40000 -> 0x9C40
        {-3.9, -3},
        {3.9, 3},
        {-0.99, 0},
        {32767.9, 32767},
        {32768.0, -32768},
        {65536.5, 0},
        {-32769.0, 32767},
        {-65537.2, -1},
        {std::nan(""), 0},
        {1.0e30, -1},  // taken at INT64_MAX, whose low 16 bits are all ones
        {-1.0e30, 0},  // taken at INT64_MIN
        {std::numeric_limits<double>::infinity(), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CIProcessing::truncateToShort(c.in), c.out) << "input " << c.in;
    }
}

TEST(CIPContextConversion, WritesThroughSixteenBitContext) {
    std::vector<short> img(4 * 3, 0);
    CIPSingleProcessing c(img.data(), 4, 3);
    CIPPoint p(2, 1);
    p.z = 40000.7f;
    EXPECT_TRUE(c.setData(p));
    EXPECT_EQ(img[1 * 4 + 2], -25536);
    p.z = -3.9f;
    EXPECT_TRUE(c.setData(p));
    EXPECT_EQ(img[6], -3);
    // The integer form keeps the low 16 bits too.
    CIPPoint q(3, 2);
    EXPECT_TRUE(c.setData(q, 70000));
    EXPECT_EQ(img[11], 70000 - 65536);
    EXPECT_TRUE(c.getData(q));
    EXPECT_EQ(q.z, 4464.0f);
    EXPECT_EQ(c.getAddress(3, 2), &img[11]);
    EXPECT_EQ(c.getAddress(q), &img[11]);
}

// A pixel outside the buffer is refused instead of reaching outside the caller's image.
TEST(CIPContextConversion, PixelsOutsideTheBufferAreRefused) {
    std::vector<short> img(4 * 3, 5);
    CIPSingleProcessing c(img.data(), 4, 3);
    for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {100000, 2}}) {
        CIPPoint p(x, y);
        p.z = 9;
        EXPECT_FALSE(c.getData(p)) << x << "," << y;
        EXPECT_FALSE(c.setData(p)) << x << "," << y;
    }
    for (short v : img) EXPECT_EQ(v, 5);

    std::vector<short> base(40 * 40, 0);
    CIPSingleProcessing whole(base.data(), 40, 40);
    CIPhRectangle* area = whole.createhRectangle(10, 20, 19, 29);
    ASSERT_NE(area, nullptr);
    std::vector<float> buf(100, 1.0f);
    CIPFProcessing f(buf.data(), area->grid.get());
    CIPPoint inside(19, 29), left(9, 25), below(15, 30);
    EXPECT_TRUE(f.getData(inside));
    EXPECT_FALSE(f.getData(left));
    EXPECT_FALSE(f.setData(below));
}

// ---- shape slots --------------------------------------------------------------------------------

TEST(CIPContextShapes, ImageShapeTakesSlotZero) {
    std::vector<short> img(12, 0);
    CIPSingleProcessing c(img.data(), 4, 3);
    ASSERT_NE(c.imageShape, nullptr);
    EXPECT_EQ(c.shapes[0].get(), c.imageShape);
    auto* r = dynamic_cast<CIPRectangle*>(c.imageShape);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rectX1, 0);
    EXPECT_EQ(r->rectY1, 0);
    EXPECT_EQ(r->rectX2, 3);
    EXPECT_EQ(r->rectY2, 2);
    EXPECT_EQ(c.numPixels, 12);
    EXPECT_EQ(c.numPlanes, 0);
}

TEST(CIPContextShapes, OutsidePointRefusedAndSlotStaysFree) {
    std::vector<short> img(12, 0);
    CIPSingleProcessing c(img.data(), 4, 3);
    EXPECT_EQ(c.createhRectangle(0, 0, 4, 2), nullptr);
    EXPECT_EQ(c.createhRectangle(0, 0, 3, 3), nullptr);
    EXPECT_EQ(c.createhRectangle(-1, 0, 3, 2), nullptr);
    EXPECT_EQ(c.shapes[1], nullptr);
    EXPECT_EQ(usedShapeSlots(c), 1);
    CIPhRectangle* ok = c.createhRectangle(0, 0, 3, 2);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(slotOf(c, ok), 1);
}

TEST(CIPContextShapes, TwoHundredFiftyFiveFurtherShapesThenFull) {
    std::vector<short> img(10 * 10, 0);
    CIPSingleProcessing c(img.data(), 10, 10);
    std::vector<CIPShape*> made;
    for (int i = 0; i < 255; ++i) {
        CIPShape* s = c.createhRectangle(i % 10, 0, i % 10, 9);
        ASSERT_NE(s, nullptr) << "shape " << i;
        EXPECT_EQ(slotOf(c, s), i + 1);
        made.push_back(s);
    }
    EXPECT_EQ(c.createhRectangle(0, 0, 1, 1), nullptr);
    CIPPoint tri[3] = {CIPPoint(0, 0), CIPPoint(5, 0), CIPPoint(0, 5)};
    EXPECT_EQ(c.createShape(tri, 3), nullptr);

    // A freed slot is the lowest free one and is taken next.
    c.deleteShape(made[16]);
    EXPECT_EQ(c.shapes[17], nullptr);
    CIPShape* again = c.createhRectangle(1, 1, 2, 2);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(slotOf(c, again), 17);
}

TEST(CIPContextShapes, DeletingTheImageShapeClearsIt) {
    std::vector<short> img(12, 0);
    CIPSingleProcessing c(img.data(), 4, 3);
    CIPShape* other = c.createhRectangle(1, 1, 2, 2);
    c.deleteShape(c.imageShape);
    EXPECT_EQ(c.imageShape, nullptr);
    EXPECT_EQ(c.shapes[0], nullptr);
    EXPECT_EQ(c.shapes[1].get(), other);

    // Null and foreign pointers change nothing.
    CIPShape foreign;
    c.deleteShape(nullptr);
    c.deleteShape(&foreign);
    EXPECT_EQ(usedShapeSlots(c), 1);

    c.deleteShapes(false);
    EXPECT_EQ(c.imageShape, nullptr);
    EXPECT_EQ(usedShapeSlots(c), 0);

    c.deleteShapes(true);
    ASSERT_NE(c.imageShape, nullptr);
    EXPECT_EQ(c.shapes[0].get(), c.imageShape);
    EXPECT_EQ(usedShapeSlots(c), 1);
}

TEST(CIPContextShapes, EmptyImageHasNoImageShape) {
    CIPSingleProcessing zero(nullptr, 0, 5);
    EXPECT_EQ(zero.imageShape, nullptr);
    CIPSingleProcessing none;
    EXPECT_EQ(none.imageShape, nullptr);
    EXPECT_EQ(none.numCols, 1);
    EXPECT_EQ(none.numRows, 1);
    CIPPoint p(0, 0);
    p.z = 5.0f;
    EXPECT_FALSE(none.setData(p));  // no buffer to write into
    EXPECT_FALSE(none.setData(p, 5));
    EXPECT_EQ(none.getAddress(0, 0), nullptr);
}

// ---- scaling ------------------------------------------------------------------------------------

TEST(CIPContextScale, HalfScaleRoundsHalfAwayFromZero) {
    std::vector<short> big(101 * 101, 0);
    std::vector<short> small(51 * 51, 0);
    CIPSingleProcessing ref(big.data(), 101, 101);
    CIPSingleProcessing c(small.data(), 51, 51);
    c.setScale(&ref);
    EXPECT_EQ(c.scaleReference, &ref);
    EXPECT_FLOAT_EQ(c.xScale, 0.5f);
    EXPECT_FLOAT_EQ(c.yScale, 0.5f);
    CIPhRectangle* r = c.createhRectangle(10, 10, 21, 21);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rectX1, 5);
    EXPECT_EQ(r->rectY1, 5);
    EXPECT_EQ(r->rectX2, 11);  // 10.5 rounds up
    EXPECT_EQ(r->rectY2, 11);

    // The caller's points are scaled in place, also when the shape is then refused.
    CIPPoint pts[3] = {CIPPoint(0, 0), CIPPoint(100, 0), CIPPoint(103, 100)};
    EXPECT_EQ(c.createShape(pts, 3), nullptr);
    EXPECT_EQ(pts[1].x, 50);
    EXPECT_EQ(pts[2].x, 52);  // 51.5 -> 52, outside the 51 columns
    EXPECT_EQ(pts[2].y, 50);

    // Without a reference nothing is scaled.
    c.setScale(nullptr);
    CIPhRectangle* plain = c.createhRectangle(10, 10, 21, 21);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->rectX2, 21);
}

TEST(CIPContextScale, SingleColumnOrRowReferenceLeavesThatAxisUnscaled) {
    std::vector<short> col(1 * 101, 0);
    std::vector<short> row(101 * 1, 0);
    std::vector<short> img(51 * 51, 0);
    CIPSingleProcessing oneCol(col.data(), 1, 101);
    CIPSingleProcessing oneRow(row.data(), 101, 1);
    CIPSingleProcessing c(img.data(), 51, 51);

    c.setScale(&oneCol);
    EXPECT_FLOAT_EQ(c.xScale, 1.0f);
    EXPECT_FLOAT_EQ(c.yScale, 0.5f);
    CIPhRectangle* r = c.createhRectangle(7, 10, 9, 20);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rectX1, 7);
    EXPECT_EQ(r->rectY1, 5);
    EXPECT_EQ(r->rectX2, 9);
    EXPECT_EQ(r->rectY2, 10);

    c.setScale(&oneRow);
    EXPECT_FLOAT_EQ(c.xScale, 0.5f);
    EXPECT_FLOAT_EQ(c.yScale, 1.0f);
    EXPECT_TRUE(std::isfinite(c.xScale) && std::isfinite(c.yScale));

    // A one-column context over a wide reference maps every x onto its only column.
    CIPSingleProcessing narrow(col.data(), 1, 101);
    std::vector<short> wide(101 * 101, 0);
    CIPSingleProcessing ref(wide.data(), 101, 101);
    narrow.setScale(&ref);
    EXPECT_FLOAT_EQ(narrow.xScale, 0.0f);
    CIPhRectangle* line = narrow.createhRectangle(40, 3, 90, 4);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->rectX1, 0);
    EXPECT_EQ(line->rectX2, 0);
}

// ---- walks --------------------------------------------------------------------------------------

TEST(CIPContextWalk, SetAlongThreePointLineThenFalse) {
    std::vector<short> img(4 * 4, 0);
    CIPSingleProcessing c(img.data(), 4, 4);
    CIPLine line(0, 0, 2, 2);
    CIPPoint p;
    p.z = 7.0f;
    ASSERT_TRUE(c.setFirstData(&line, p));
    p.z = 8.0f;
    ASSERT_TRUE(c.setNextData(&line, p));
    p.z = 9.0f;
    ASSERT_TRUE(c.setNextData(&line, p));
    p.z = 10.0f;
    const std::vector<short> before = img;
    EXPECT_FALSE(c.setNextData(&line, p));
    EXPECT_EQ(img, before);  // the refused step wrote nothing

    std::vector<short> expected(16, 0);
    expected[0] = 7;
    expected[5] = 8;
    expected[10] = 9;
    EXPECT_EQ(img, expected);

    // Reading back along the same line gives the values in its order.
    std::vector<float> seen;
    CIPPoint q;
    for (bool ok = c.getFirstData(&line, q); ok; ok = c.getNextData(&line, q)) seen.push_back(q.z);
    EXPECT_EQ(seen, (std::vector<float>{7.0f, 8.0f, 9.0f}));
}

TEST(CIPContextWalk, ShapeWalkVisitsEveryPixelOnce) {
    const int cols = 8, rows = 6;
    std::vector<short> img(cols * rows);
    for (int i = 0; i < cols * rows; ++i) img[i] = static_cast<short>(i);
    CIPSingleProcessing c(img.data(), cols, rows);
    CIPhRectangle* r = c.createhRectangle(2, 1, 5, 3);
    ASSERT_NE(r, nullptr);

    double sum = 0.0;
    int n = 0;
    CIPPoint p;
    for (bool ok = c.getFirstData(r, p); ok; ok = c.getNextData(r, p)) {
        EXPECT_EQ(p.z, static_cast<float>(p.y * cols + p.x));
        sum += p.z;
        ++n;
    }
    double expected = 0.0;
    for (int y = 1; y <= 3; ++y)
        for (int x = 2; x <= 5; ++x) expected += y * cols + x;
    EXPECT_EQ(n, 12);
    EXPECT_EQ(sum, expected);

    // Writing along the shape touches exactly its pixels.
    p.z = -1.0f;
    for (bool ok = c.setFirstData(r, p); ok; ok = c.setNextData(r, p)) {}
    int written = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const bool inside = x >= 2 && x <= 5 && y >= 1 && y <= 3;
            EXPECT_EQ(img[y * cols + x], inside ? -1 : y * cols + x) << x << "," << y;
            written += inside ? 1 : 0;
        }
    EXPECT_EQ(written, 12);

    EXPECT_FALSE(c.getFirstData(static_cast<CIPShape*>(nullptr), p));
    EXPECT_FALSE(c.setFirstData(static_cast<CIPLine*>(nullptr), p));
}

// ---- float contexts -----------------------------------------------------------------------------

TEST(CIPContextFloat, GridContextCoversTheGridExtents) {
    std::vector<short> img(40 * 40, 0);
    CIPSingleProcessing base(img.data(), 40, 40);
    CIPhRectangle* area = base.createhRectangle(10, 20, 19, 29);
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->grid, nullptr);

    std::vector<float> buf(100);
    for (int i = 0; i < 100; ++i) buf[i] = static_cast<float>(i);
    CIPFProcessing f(buf.data(), area->grid.get());
    EXPECT_EQ(f.numCols, 10);
    EXPECT_EQ(f.numRows, 10);
    EXPECT_EQ(f.bufferWidth, 10);
    EXPECT_EQ(f.bufferHeight, 10);
    EXPECT_EQ(f.xOrigin, 10);
    EXPECT_EQ(f.yOrigin, 20);
    EXPECT_EQ(f.xEnd, 19);
    EXPECT_EQ(f.yEnd, 29);
    EXPECT_EQ(f.grid, area->grid.get());
    EXPECT_EQ(f.imageShape, nullptr);
    EXPECT_EQ(usedShapeSlots(f), 0);

    CIPPoint p(12, 21);
    ASSERT_TRUE(f.getData(p));
    EXPECT_EQ(p.z, 12.0f);
    p.z = 2.5f;
    ASSERT_TRUE(f.setData(p));
    EXPECT_EQ(buf[12], 2.5f);  // stored as is, not truncated
    f.getRelative(p);
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 1);

    // Walking the grid through the float context reads the whole buffer in order.
    int k = 0;
    CIPPoint q;
    for (bool ok = f.getFirstData(area->grid.get(), q); ok;
         ok = f.getNextData(area->grid.get(), q)) {
        EXPECT_EQ(q.z, buf[k]) << k;
        ++k;
    }
    EXPECT_EQ(k, 100);

    CIPGrid empty;
    CIPFProcessing none(buf.data(), &empty);
    EXPECT_EQ(none.numCols, 0);
    EXPECT_EQ(none.numRows, 0);
    EXPECT_EQ(none.numPixels, 0);
    EXPECT_EQ(none.createhRectangle(0, 0, 0, 0), nullptr);
}

TEST(CIPContextFloat, WholeImageContextAndSixteenBitOperationsRefused) {
    std::vector<float> buf = {1.5f, -2.25f, 3.0f, 4.0f, 5.0f, 6.0f};
    CIPFProcessing f(buf.data(), 3, 2);
    ASSERT_NE(f.imageShape, nullptr);
    EXPECT_EQ(f.shapes[0].get(), f.imageShape);
    EXPECT_EQ(f.xOrigin, 0);
    EXPECT_EQ(f.yOrigin, 0);
    EXPECT_EQ(f.xEnd, 2);
    EXPECT_EQ(f.yEnd, 1);
    EXPECT_EQ(f.bufferWidth, 3);
    EXPECT_EQ(f.bufferHeight, 2);

    CIPPoint p(1, 0);
    ASSERT_TRUE(f.getData(p));
    EXPECT_EQ(p.z, -2.25f);
    f.getRelative(p);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(f.getImage(4), 5.0f);
    float* fi = nullptr;
    f.getImage(&fi);
    EXPECT_EQ(fi, buf.data());

    std::vector<float> copy(6, 0.0f);
    f.copyBuffer(copy.data());
    EXPECT_EQ(copy, buf);

    // There is no 16-bit image behind a float context.
    EXPECT_FALSE(f.setData(p, 7));
    std::vector<short> dst(6, 99);
    f.copyBuffer(dst.data());
    EXPECT_EQ(dst, std::vector<short>(6, 99));
    short* si = dst.data();
    f.getImage(&si);
    EXPECT_EQ(si, nullptr);
    EXPECT_EQ(f.getAddress(1, 0), nullptr);
    EXPECT_EQ(buf, (std::vector<float>{1.5f, -2.25f, 3.0f, 4.0f, 5.0f, 6.0f}));

    // 16-bit contexts have no float buffer to copy.
    std::vector<short> img(6, 1);
    CIPSingleProcessing s(img.data(), 3, 2);
    std::vector<float> untouched(6, 42.0f);
    s.copyBuffer(untouched.data());
    EXPECT_EQ(untouched, std::vector<float>(6, 42.0f));
    std::vector<short> scopy(6, 0);
    s.copyBuffer(scopy.data());
    EXPECT_EQ(scopy, img);
}

// ---- multi-plane context ------------------------------------------------------------------------

TEST(CIPContextPlanes, PlaneIndexedAccess) {
    std::vector<short> a = {0, 1, 2, 3, 4, 5};
    std::vector<short> b = {10, 11, 12, 13, 14, 15};
    short* planes[2] = {a.data(), b.data()};
    CIProcessing c(planes, 2, 3, 2);
    EXPECT_EQ(c.numPlanes, 2);
    EXPECT_EQ(c.lineOffsets, (std::vector<int>{0, 3}));
    ASSERT_NE(c.imageShape, nullptr);

    CIPPoint p(2, 1);
    ASSERT_TRUE(c.getData(p));
    ASSERT_GE(p.count, 2);
    EXPECT_EQ(p.values[0], 5.0f);
    EXPECT_EQ(p.values[1], 15.0f);

    p.values[0] = -3.9f;
    p.values[1] = 40000.7f;
    ASSERT_TRUE(c.setData(p));
    EXPECT_EQ(a[5], -3);
    EXPECT_EQ(b[5], -25536);

    CIPPoint q(0, 1);
    EXPECT_TRUE(c.setData(q, 65537, 1));
    EXPECT_EQ(b[3], 1);
    EXPECT_FALSE(c.setData(q, 5, 2));
    EXPECT_FALSE(c.setData(q, 5, -1));
    EXPECT_EQ(c.getAddress(1, 1, 0), &a[4]);
    EXPECT_EQ(c.getAddress(q, 1), &b[3]);
    EXPECT_EQ(c.getAddress(q, 2), nullptr);

    short* out = nullptr;
    c.getImage(&out);
    EXPECT_EQ(out, a.data());
    c.getImage(&out, 1);
    EXPECT_EQ(out, b.data());
    c.getImage(&out, 2);
    EXPECT_EQ(out, nullptr);

    std::vector<short> dst(6, 7);
    c.copyBuffer(dst.data(), 5);
    EXPECT_EQ(dst, std::vector<short>(6, 7));
    c.copyBuffer(dst.data(), 1);
    EXPECT_EQ(dst, b);
    std::vector<short> dst2(6, 0);
    c.copyBuffer(a.data(), dst2.data());
    EXPECT_EQ(dst2, a);
}

TEST(CIPContextPlanes, SixteenBitContextHasNoPlanes) {
    std::vector<short> img(6, 3);
    CIPSingleProcessing c(img.data(), 3, 2);
    CIPPoint p(1, 1);
    EXPECT_FALSE(c.setData(p, 5, 0));
    EXPECT_EQ(c.getAddress(1, 1, 0), nullptr);
    short* out = img.data();
    c.getImage(&out, 0);
    EXPECT_EQ(out, nullptr);
    c.getImage(&out);
    EXPECT_EQ(out, img.data());  // the single image, not plane 0
}

// ---- result-object slots and deletion order -----------------------------------------------------

std::vector<std::string>& deletionLog() {
    static std::vector<std::string> log;
    return log;
}

class LoggedObject : public CIPDataObject {
public:
    explicit LoggedObject(std::string n) : name(std::move(n)) {}
    ~LoggedObject() override { deletionLog().push_back(name); }
    std::string name;
};

class Logged2DObject : public CIP2DDataObject {
public:
    explicit Logged2DObject(std::string n) : name(std::move(n)) {}
    ~Logged2DObject() override { deletionLog().push_back(name); }
    std::string name;
};

class LoggedShape : public CIPShape {
public:
    ~LoggedShape() override { deletionLog().push_back("shape"); }
};

// Exposes the shape adoption so that a shape whose deletion is observable can be stored.
class ObservedContext : public CIPSingleProcessing {
public:
    using CIPSingleProcessing::CIPSingleProcessing;
    CIPShape* addLoggedShape() {
        CIPPoint p(0, 0);
        return adoptShape(&p, 1, [] { return std::make_unique<LoggedShape>(); });
    }
};

TEST(CIPContextObjects, FactoriesCheckSizesBeforeTakingASlot) {
    std::vector<short> img(16, 0);
    CIPSingleProcessing c(img.data(), 4, 4);
    REGION* regions = nullptr;
    EXPECT_EQ(c.makeDataObject(0), nullptr);
    EXPECT_EQ(c.makeReverseDataObject(-1), nullptr);
    EXPECT_EQ(c.makeIntegral(0), nullptr);
    EXPECT_EQ(c.makeReverseIntegral(0), nullptr);
    EXPECT_EQ(c.makeAreaHistogram(regions, 0), nullptr);
    EXPECT_EQ(c.makeHeightHistogram(regions, 0), nullptr);
    EXPECT_EQ(c.makeDiameterHistogram(regions, 0), nullptr);
    EXPECT_EQ(c.makeLengthHistogram(regions, 0), nullptr);
    EXPECT_EQ(c.make2DDataObject(5, 0), nullptr);
    for (const auto& d : c.dataObjects) EXPECT_EQ(d, nullptr);
    for (const auto& d : c.dataObjects2D) EXPECT_EQ(d, nullptr);
}

// Every factory makes its own kind into the lowest free slot of its table; the ninth of a kind
// table is refused.
TEST(CIPContextObjects, FactoriesMakeTheirKindsIntoTheLowestFreeSlot) {
    std::vector<short> img(16, 0);
    CIPSingleProcessing c(img.data(), 4, 4);
    std::vector<REGION> regions(CIPAreaHistogram::kNumRegions);
    EXPECT_NE(dynamic_cast<CIPDataObject*>(c.makeDataObject(10)), nullptr);
    EXPECT_NE(dynamic_cast<CIPReverseDataObject*>(c.makeReverseDataObject(10)), nullptr);
    EXPECT_NE(dynamic_cast<CIPIntegral*>(c.makeIntegral(10)), nullptr);
    EXPECT_NE(dynamic_cast<CIPReverseIntegral*>(c.makeReverseIntegral(10)), nullptr);
    EXPECT_NE(dynamic_cast<CIPAreaHistogram*>(c.makeAreaHistogram(regions.data(), 10)), nullptr);
    EXPECT_NE(dynamic_cast<CIPHeightHistogram*>(c.makeHeightHistogram(regions.data(), 10)),
              nullptr);
    EXPECT_NE(dynamic_cast<CIPDiameterHistogram*>(c.makeDiameterHistogram(regions.data(), 10)),
              nullptr);
    CIPProfilerObject* profiler = c.makeProfilerObject(10);
    EXPECT_NE(profiler, nullptr);
    EXPECT_EQ(c.dataObjects[7].get(), profiler);
    EXPECT_EQ(c.makeLengthHistogram(regions.data(), 10), nullptr);
    c.deleteDataObject(c.dataObjects[2].get());
    EXPECT_NE(c.makeLengthHistogram(regions.data(), 10), nullptr);
    EXPECT_NE(dynamic_cast<CIPLengthHistogram*>(c.dataObjects[2].get()), nullptr);

    EXPECT_NE(c.make2DDataObject(4, 4), nullptr);
    EXPECT_NE(dynamic_cast<CIPPsd2D*>(c.makePsdObject(4, 4)), nullptr);
    EXPECT_NE(dynamic_cast<CIPCalibrationObject*>(c.makeCalibrationObject(4, 4)), nullptr);
    EXPECT_NE(dynamic_cast<CIPPlanefitAutoObject*>(c.makePlanefitAutoObject(4, 4)), nullptr);
    for (int i = 4; i < 8; ++i) EXPECT_NE(c.make2DDataObject(2, 2), nullptr);
    EXPECT_EQ(c.makePsdObject(4, 4), nullptr);
}

TEST(CIPContextObjects, EightSlotsLowestFreeFirst) {
    std::vector<short> img(16, 0);
    CIPSingleProcessing c(img.data(), 4, 4);
    deletionLog().clear();
    std::vector<CIPDataObject*> made;
    for (int i = 0; i < 8; ++i) {
        CIPDataObject* d = c.adoptDataObject(
            [i] { return std::make_unique<LoggedObject>("d" + std::to_string(i)); });
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(c.dataObjects[i].get(), d);
        made.push_back(d);
    }
    bool called = false;
    EXPECT_EQ(c.adoptDataObject([&] {
        called = true;
        return std::make_unique<LoggedObject>("extra");
    }),
              nullptr);
    EXPECT_FALSE(called);  // a full table makes nothing

    // The 2-D table fills independently.
    CIP2DDataObject* two =
        c.adopt2DDataObject([] { return std::make_unique<Logged2DObject>("m0"); });
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(c.dataObjects2D[0].get(), two);

    c.deleteDataObject(made[2]);
    EXPECT_EQ(deletionLog(), (std::vector<std::string>{"d2"}));
    EXPECT_EQ(c.dataObjects[2], nullptr);
    LoggedObject foreign("foreign");
    c.deleteDataObject(&foreign);
    c.deleteDataObject(nullptr);
    c.delete2DDataObject(nullptr);
    EXPECT_EQ(deletionLog().size(), 1u);

    // A null from construction leaves the slot free; the next object takes it.
    EXPECT_EQ(c.adoptDataObject([] { return std::unique_ptr<CIPDataObject>(); }), nullptr);
    EXPECT_EQ(c.dataObjects[2], nullptr);
    CIPDataObject* again = c.adoptDataObject([] { return std::make_unique<LoggedObject>("d8"); });
    EXPECT_EQ(c.dataObjects[2].get(), again);

    c.delete2DDataObject(two);
    EXPECT_EQ(c.dataObjects2D[0], nullptr);
    c.adopt2DDataObject([] { return std::make_unique<Logged2DObject>("m1"); });
    deletionLog().clear();
    c.deleteDataObjects();
    EXPECT_EQ(deletionLog().size(), 9u);
    for (const auto& d : c.dataObjects) EXPECT_EQ(d, nullptr);
    for (const auto& d : c.dataObjects2D) EXPECT_EQ(d, nullptr);
    deletionLog().clear();
}

TEST(CIPContextObjects, DestructorDeletesShapesBeforeResultObjects) {
    std::vector<short> img(16, 0);
    deletionLog().clear();
    {
        ObservedContext c(img.data(), 4, 4);
        c.adoptDataObject([] { return std::make_unique<LoggedObject>("object"); });
        c.adopt2DDataObject([] { return std::make_unique<Logged2DObject>("object2D"); });
        ASSERT_NE(c.addLoggedShape(), nullptr);
    }
    EXPECT_EQ(deletionLog(), (std::vector<std::string>{"shape", "object", "object2D"}));
    deletionLog().clear();
}

}  // namespace
