// The backing store of a window: a 32-bit image of the client area that any thread draws into
// under the store's lock and the GUI thread presents. Drawing is exact to the pixel: bitwise XOR,
// lines that leave out their last pixel, 8 x 8 two-colour patterns aligned to the client origin,
// inverting dotted focus frames; text, arcs and polygons are rendered without smoothing.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/uitypes.h"

namespace platform::ui {

enum class RasterOp { copy, xorPen };

// An inclusive clip rectangle, as the drawing requests give it.
struct ClipBox {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
};

// 8 rows of 8 pattern bits, most significant bit leftmost; 0-bits take the foreground colour and
// 1-bits the background colour.
using PatternRows = std::uint8_t[8];

// A 2-D transform of points: x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
struct Transform {
    double m11 = 1;
    double m12 = 0;
    double m21 = 0;
    double m22 = 1;
    double dx = 0;
    double dy = 0;
};

class Surface;

// One drawing session: holds the store's lock from construction to destruction. All coordinates
// are client pixels; colours are ColourRef values.
class Canvas {
public:
    explicit Canvas(Surface& surface);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int Width() const;
    int Height() const;

    // Limits the following drawing to the box (and the store); null removes the limit.
    void SetClip(const ClipBox* clip);

    void SetPixel(int x, int y, ColourRef colour);
    ColourRef GetPixel(int x, int y) const;
    // A solid line from (x1, y1) towards (x2, y2). Width 0 or 1 leaves out the last pixel; wider
    // pens are round and cover both ends.
    void Line(int x1, int y1, int x2, int y2, ColourRef colour, int width, RasterOp op);
    // Lines through the points, each leaving out its last pixel; `closed` joins the last point
    // to the first.
    void Polyline(const Point* points, int count, ColourRef colour, RasterOp op, bool closed);
    // A one-pixel frame just inside the rectangle.
    void FrameRect(const Rect& r, ColourRef colour);
    // The dotted frame drawn by inverting every other pixel; drawing it again removes it.
    void FocusRect(const Rect& r);
    void FillPattern(const Rect& r, const PatternRows& rows, ColourRef foreground,
                     ColourRef background, RasterOp op);
    void FillSolid(const Rect& r, ColourRef colour, RasterOp op);
    // Winding-rule fill with the pattern, then the closed outline with a one-pixel pen.
    void FillPolygon(const Point* points, int count, const PatternRows& rows, ColourRef pen,
                     ColourRef background, RasterOp op);
    // Ellipse, pie and arc in the bounding box (right and bottom exclusive), counter-clockwise
    // from the ray through `start` to the ray through `end` (equal rays: the whole ellipse).
    void FillEllipse(const Rect& box, const PatternRows& rows, ColourRef pen, ColourRef background,
                     RasterOp op);
    void FillPie(const Rect& box, Point start, Point end, const PatternRows& rows, ColourRef pen,
                 ColourRef background, RasterOp op);
    void Arc(const Rect& box, Point start, Point end, ColourRef pen, RasterOp op);
    // Copies the source rectangle (inclusive edges) to the new top left; overlap is safe.
    void CopyArea(int left, int top, int right, int bottom, int newLeft, int newTop);
    // A 4-bit image, rows top first, two pixels a byte (high half first), `stride` bytes a row,
    // colours from a table of 16, drawn unscaled at (x, y).
    void PutImage4(int x, int y, int width, int height, const std::uint8_t* bits, int stride,
                   const ColourRef* palette);
    // One line of cp1252 text in the box (x, y)..(x + width, y + height), vertically centred;
    // `opaque` fills the box with the background first; `mnemonics` underlines the character
    // after "&" ("&&" is one "&").
    void Text(int x, int y, int width, int height, FontHandle font, const char* text, int length,
              ColourRef colour, ColourRef background, bool opaque, RasterOp op, bool mnemonics);
    // Inverts the white bar of a text caret (columns x - width / 2 onwards, rows y..y + height - 1);
    // not clipped.
    void XorCaret(int x, int y, int width, int height);

private:
    Surface& s_;
    std::unique_lock<std::mutex> lock_;
};

class Surface {
public:
    Surface(int width, int height);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int Width() const;
    int Height() const;
    // Keeps the content; new area is black.
    void Resize(int width, int height);

    // A copy of the pixels, rows top first (0xFFRRGGBB each), for checks.
    std::vector<std::uint32_t> Snapshot() const;
    std::uint32_t PixelRgb(int x, int y) const;

    // Called (outside the lock, on the drawing thread) when the store turns dirty after it was
    // clean; the presenter then takes the dirty rectangle.
    void SetDirtyNotifier(std::function<void()> notify);
    // The area drawn since the last call (empty when none) and clean again.
    Rect TakeDirty();

    struct Impl;

private:
    friend class Canvas;
    friend struct SurfaceAccess;
    std::unique_ptr<Impl> impl_;
};

// Text into an 8-bit memory as index values: the text's one-line box (0, -height)..(width, 0) in
// text space, mapped by `t` into the memory, vertically centred; text pixels take `textIndex`,
// and with `opaque` the rest of the box takes `backIndex`; `xorMode` combines the indices
// bitwise. Pixels outside the memory are left out.
void DrawTextIndexed8(std::uint8_t* bits, int width, int rows, int stride, FontHandle font,
                      const char* text, int length, const Transform& t, std::uint8_t textIndex,
                      std::uint8_t backIndex, bool opaque, bool xorMode);

}  // namespace platform::ui
