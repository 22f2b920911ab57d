#include "platform/ui/surface.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/qtsupport.h"

namespace platform::ui {

struct Surface::Impl {
    mutable std::mutex mutex;
    QImage image;
    Rect clip;  // effective clip of the current session (exclusive edges)
    Rect dirty;
    bool isDirty = false;
    std::function<void()> notify;
    bool notifyPending = false;  // set when the session turned the store dirty

    void ResetClip() { clip = Rect{0, 0, image.width(), image.height()}; }

    bool InClip(int x, int y) const {
        return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
    }

    void MarkDirty(int x, int y) {
        if (!isDirty) {
            dirty = Rect{x, y, x + 1, y + 1};
            isDirty = true;
            notifyPending = true;
            return;
        }
        dirty.left = std::min(dirty.left, x);
        dirty.top = std::min(dirty.top, y);
        dirty.right = std::max(dirty.right, x + 1);
        dirty.bottom = std::max(dirty.bottom, y + 1);
    }

    // Writes one pixel without the clip (callers check it).
    void Put(int x, int y, std::uint32_t rgb, RasterOp op) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        if (op == RasterOp::copy) {
            line[x] = 0xFF000000u | rgb;
        } else {
            line[x] = 0xFF000000u | ((line[x] ^ rgb) & 0x00FFFFFFu);
        }
        MarkDirty(x, y);
    }

    void Plot(int x, int y, std::uint32_t rgb, RasterOp op) {
        if (InClip(x, y)) Put(x, y, rgb, op);
    }

    // Marks the rectangle [left, right) x [top, bottom) dirty at once (fills).
    void MarkDirtyRect(int left, int top, int right, int bottom) {
        if (left >= right || top >= bottom) return;
        MarkDirty(left, top);
        MarkDirty(right - 1, bottom - 1);
    }
};

namespace {

std::uint32_t RgbOf(ColourRef c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

bool PatternBit(const PatternRows& rows, int x, int y) {
    return ((rows[y & 7] >> (7 - (x & 7))) & 1) != 0;
}

// The points of a line from (x1, y1) to (x2, y2); the last one only when asked.
template <class Fn>
void LinePoints(int x1, int y1, int x2, int y2, bool includeLast, Fn&& fn) {
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1;
    int y = y1;
    for (;;) {
        if (x == x2 && y == y2) {
            if (includeLast) fn(x, y);
            return;
        }
        fn(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// A set of pixels over a bounding box, so that each is drawn once.
class PixelMask {
public:
    PixelMask(int left, int top, int right, int bottom)
        : left_(left),
          top_(top),
          width_(std::max(0, right - left)),
          height_(std::max(0, bottom - top)),
          bits_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {}
    void Set(int x, int y) {
        x -= left_;
        y -= top_;
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            bits_[static_cast<std::size_t>(y) * width_ + x] = 1;
    }
    template <class Fn>
    void ForEach(Fn&& fn) const {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (bits_[static_cast<std::size_t>(y) * width_ + x]) fn(left_ + x, top_ + y);
            }
        }
    }

private:
    int left_, top_, width_, height_;
    std::vector<std::uint8_t> bits_;
};

// A mask drawn by QPainter without smoothing, over the box grown by one pixel.
template <class Draw>
PixelMask PaintedMask(const Rect& box, Draw&& draw) {
    const int left = box.left - 1;
    const int top = box.top - 1;
    const int w = box.Width() + 3;
    const int h = box.Height() + 3;
    PixelMask mask(left, top, left + w, top + h);
    if (w <= 0 || h <= 0) return mask;
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(0);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-left, -top);
        draw(p);
    }
    for (int y = 0; y < h; ++y) {
        const uchar* line = img.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            if (line[x] > 127) mask.Set(left + x, top + y);
        }
    }
    return mask;
}

QRectF EllipseBox(const Rect& box) {
    return QRectF(box.left, box.top, std::max(0, box.Width() - 1), std::max(0, box.Height() - 1));
}

double RayAngle(const Rect& box, Point p) {
    const double cx = (box.left + box.right - 1) / 2.0;
    const double cy = (box.top + box.bottom - 1) / 2.0;
    double a = std::atan2(-(p.y - cy), p.x - cx) * 180.0 / M_PI;
    if (a < 0) a += 360.0;
    return a;
}

// Start angle and counter-clockwise span in 1/16 degree; equal rays give the whole turn.
std::pair<int, int> ArcAngles(const Rect& box, Point start, Point end) {
    const double a = RayAngle(box, start);
    const double b = RayAngle(box, end);
    double span = b - a;
    while (span <= 0) span += 360.0;
    if (std::abs(b - a) < 1e-9) span = 360.0;
    return {static_cast<int>(std::lround(a * 16)), static_cast<int>(std::lround(span * 16))};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Surface

Surface::Surface(int width, int height) : impl_(std::make_unique<Impl>()) {
    impl_->image = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    impl_->image.fill(0xFF000000u);
}

Surface::~Surface() = default;

int Surface::Width() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->image.width();
}

int Surface::Height() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->image.height();
}

void Surface::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->image.width() == width && impl_->image.height() == height) return;
    QImage next(width, height, QImage::Format_RGB32);
    next.fill(0xFF000000u);
    const int w = std::min(width, impl_->image.width());
    const int h = std::min(height, impl_->image.height());
    for (int y = 0; y < h; ++y)
        std::memcpy(next.scanLine(y), impl_->image.constScanLine(y),
                    static_cast<std::size_t>(w) * 4);
    impl_->image = std::move(next);
    if (impl_->isDirty) {
        impl_->dirty.right = std::min(impl_->dirty.right, width);
        impl_->dirty.bottom = std::min(impl_->dirty.bottom, height);
        if (impl_->dirty.Empty()) impl_->isDirty = false;
    }
}

std::vector<std::uint32_t> Surface::Snapshot() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    const QImage& img = impl_->image;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(img.width()) * img.height());
    for (int y = 0; y < img.height(); ++y) {
        std::memcpy(&out[static_cast<std::size_t>(y) * img.width()], img.constScanLine(y),
                    static_cast<std::size_t>(img.width()) * 4);
    }
    return out;
}

std::uint32_t Surface::PixelRgb(int x, int y) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (x < 0 || y < 0 || x >= impl_->image.width() || y >= impl_->image.height()) return 0;
    return reinterpret_cast<const std::uint32_t*>(impl_->image.constScanLine(y))[x] & 0x00FFFFFFu;
}

void Surface::SetDirtyNotifier(std::function<void()> notify) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->notify = std::move(notify);
}

Rect Surface::TakeDirty() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->isDirty) return {};
    impl_->isDirty = false;
    return impl_->dirty;
}

// The presenter reads the image through this (platform-internal).
const QImage& SurfaceImage(const Surface::Impl& impl) { return impl.image; }
std::mutex& SurfaceMutex(const Surface::Impl& impl) { return impl.mutex; }

// ---------------------------------------------------------------------------------------------
// Canvas

Canvas::Canvas(Surface& surface) : s_(surface), lock_(surface.impl_->mutex) {
    s_.impl_->ResetClip();
    s_.impl_->notifyPending = false;
}

Canvas::~Canvas() {
    Surface::Impl& d = *s_.impl_;
    d.ResetClip();
    const bool notify = d.notifyPending && d.notify;
    d.notifyPending = false;
    std::function<void()> fn = notify ? d.notify : nullptr;
    lock_.unlock();
    if (fn) fn();
}

int Canvas::Width() const { return s_.impl_->image.width(); }
int Canvas::Height() const { return s_.impl_->image.height(); }

void Canvas::SetClip(const ClipBox* clip) {
    Surface::Impl& d = *s_.impl_;
    d.ResetClip();
    if (clip == nullptr) return;
    d.clip.left = std::max(d.clip.left, clip->left);
    d.clip.top = std::max(d.clip.top, clip->top);
    d.clip.right = std::min(d.clip.right, clip->right + 1);
    d.clip.bottom = std::min(d.clip.bottom, clip->bottom + 1);
}

void Canvas::SetPixel(int x, int y, ColourRef colour) {
    s_.impl_->Plot(x, y, RgbOf(colour), RasterOp::copy);
}

ColourRef Canvas::GetPixel(int x, int y) const {
    const QImage& img = s_.impl_->image;
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return 0;
    const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y))[x];
    return MakeColourRef((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

void Canvas::Line(int x1, int y1, int x2, int y2, ColourRef colour, int width, RasterOp op) {
    Surface::Impl& d = *s_.impl_;
    const std::uint32_t rgb = RgbOf(colour);
    if (width <= 1) {
        LinePoints(x1, y1, x2, y2, false, [&](int x, int y) { d.Plot(x, y, rgb, op); });
        return;
    }
    // A round pen: a disc stamped along the path, each pixel drawn once.
    const int lo = -(width / 2);
    const int hi = (width - 1) / 2;
    const double c = (lo + hi) / 2.0;
    const double r2 = (width / 2.0) * (width / 2.0);
    PixelMask mask(std::min(x1, x2) + lo, std::min(y1, y2) + lo, std::max(x1, x2) + hi + 1,
                   std::max(y1, y2) + hi + 1);
    LinePoints(x1, y1, x2, y2, true, [&](int x, int y) {
        for (int j = lo; j <= hi; ++j) {
            for (int i = lo; i <= hi; ++i) {
                if ((i - c) * (i - c) + (j - c) * (j - c) <= r2) mask.Set(x + i, y + j);
            }
        }
    });
    mask.ForEach([&](int x, int y) { d.Plot(x, y, rgb, op); });
}

void Canvas::Polyline(const Point* points, int count, ColourRef colour, RasterOp op, bool closed) {
    if (points == nullptr || count <= 0) return;
    Surface::Impl& d = *s_.impl_;
    const std::uint32_t rgb = RgbOf(colour);
    for (int i = 0; i + 1 < count; ++i) {
        LinePoints(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, false,
                   [&](int x, int y) { d.Plot(x, y, rgb, op); });
    }
    if (closed && count > 1) {
        LinePoints(points[count - 1].x, points[count - 1].y, points[0].x, points[0].y, false,
                   [&](int x, int y) { d.Plot(x, y, rgb, op); });
    }
}

void Canvas::FrameRect(const Rect& r, ColourRef colour) {
    if (r.Empty()) return;
    Surface::Impl& d = *s_.impl_;
    const std::uint32_t rgb = RgbOf(colour);
    for (int x = r.left; x < r.right; ++x) {
        d.Plot(x, r.top, rgb, RasterOp::copy);
        d.Plot(x, r.bottom - 1, rgb, RasterOp::copy);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        d.Plot(r.left, y, rgb, RasterOp::copy);
        d.Plot(r.right - 1, y, rgb, RasterOp::copy);
    }
}

void Canvas::FocusRect(const Rect& r) {
    if (r.Empty()) return;
    Surface::Impl& d = *s_.impl_;
    // Four strips, as the system draws them; a pixel inverts where the 50% pattern is set.
    auto strip = [&](int left, int top, int w, int h) {
        for (int y = top; y < top + h; ++y) {
            for (int x = left; x < left + w; ++x) {
                if (((x + y) & 1) == 0) d.Plot(x, y, 0x00FFFFFFu, RasterOp::xorPen);
            }
        }
    };
    const int w = r.Width();
    const int h = r.Height();
    strip(r.left, r.top, w, 1);
    strip(r.left, r.bottom - 1, w, 1);
    if (h > 2) {
        strip(r.left, r.top + 1, 1, h - 2);
        strip(r.right - 1, r.top + 1, 1, h - 2);
    }
}

void Canvas::FillPattern(const Rect& r, const PatternRows& rows, ColourRef foreground,
                         ColourRef background, RasterOp op) {
    Surface::Impl& d = *s_.impl_;
    const std::uint32_t fg = RgbOf(foreground);
    const std::uint32_t bg = RgbOf(background);
    const int left = std::max(r.left, d.clip.left);
    const int right = std::min(r.right, d.clip.right);
    const int top = std::max(r.top, d.clip.top);
    const int bottom = std::min(r.bottom, d.clip.bottom);
    if (left >= right || top >= bottom) return;
    // Row pointers once per row: a fill is most of a full redraw.
    std::uint32_t* const base = reinterpret_cast<std::uint32_t*>(d.image.bits());
    const qsizetype stride = d.image.bytesPerLine() / 4;
    for (int y = top; y < bottom; ++y) {
        std::uint32_t* line = base + y * stride;
        for (int x = left; x < right; ++x) {
            const std::uint32_t rgb = PatternBit(rows, x, y) ? bg : fg;
            line[x] = op == RasterOp::copy ? 0xFF000000u | rgb
                                           : 0xFF000000u | ((line[x] ^ rgb) & 0x00FFFFFFu);
        }
    }
    d.MarkDirtyRect(left, top, right, bottom);
}

void Canvas::FillSolid(const Rect& r, ColourRef colour, RasterOp op) {
    static const PatternRows solid = {0, 0, 0, 0, 0, 0, 0, 0};
    FillPattern(r, solid, colour, colour, op);
}

void Canvas::FillPolygon(const Point* points, int count, const PatternRows& rows, ColourRef pen,
                         ColourRef background, RasterOp op) {
    if (points == nullptr || count <= 0) return;
    Surface::Impl& d = *s_.impl_;
    int minY = points[0].y;
    int maxY = points[0].y;
    for (int i = 1; i < count; ++i) {
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    const std::uint32_t fg = RgbOf(pen);
    const std::uint32_t bg = RgbOf(background);
    // Winding fill, sampled at pixel centres.
    struct Crossing {
        double x;
        int dir;
    };
    std::vector<Crossing> xs;
    for (int y = minY; y < maxY; ++y) {
        const double sy = y + 0.5;
        xs.clear();
        for (int i = 0; i < count; ++i) {
            const Point a = points[i];
            const Point b = points[(i + 1) % count];
            if (a.y == b.y) continue;
            const bool up = a.y < b.y;
            const double y0 = up ? a.y : b.y;
            const double y1 = up ? b.y : a.y;
            if (sy < y0 || sy >= y1) continue;
            const double t = (sy - a.y) / static_cast<double>(b.y - a.y);
            xs.push_back({a.x + t * (b.x - a.x), up ? 1 : -1});
        }
        std::sort(xs.begin(), xs.end(),
                  [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
        int winding = 0;
        for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
            winding += xs[k].dir;
            if (winding == 0) continue;
            const int from = static_cast<int>(std::ceil(xs[k].x - 0.5));
            const int to = static_cast<int>(std::ceil(xs[k + 1].x - 0.5));
            for (int x = from; x < to; ++x) {
                if (d.InClip(x, y)) d.Put(x, y, PatternBit(rows, x, y) ? bg : fg, op);
            }
        }
    }
    Polyline(points, count, pen, op, true);
}

void Canvas::FillEllipse(const Rect& box, const PatternRows& rows, ColourRef pen,
                         ColourRef background, RasterOp op) {
    if (box.Empty()) return;
    Surface::Impl& d = *s_.impl_;
    const QRectF e = EllipseBox(box);
    const PixelMask fill = PaintedMask(box, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255));
        p.drawEllipse(e);
    });
    const PixelMask outline = PaintedMask(box, [&](QPainter& p) {
        p.setPen(QPen(QColor(255, 255, 255), 0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(e);
    });
    const std::uint32_t fg = RgbOf(pen);
    const std::uint32_t bg = RgbOf(background);
    fill.ForEach([&](int x, int y) {
        if (d.InClip(x, y)) d.Put(x, y, PatternBit(rows, x, y) ? bg : fg, op);
    });
    outline.ForEach([&](int x, int y) { d.Plot(x, y, fg, op); });
}

void Canvas::FillPie(const Rect& box, Point start, Point end, const PatternRows& rows,
                     ColourRef pen, ColourRef background, RasterOp op) {
    if (box.Empty()) return;
    Surface::Impl& d = *s_.impl_;
    const QRectF e = EllipseBox(box);
    // Plain names, not a structured binding: the lambdas below capture them.
    const std::pair<int, int> angles = ArcAngles(box, start, end);
    const int a = angles.first;
    const int span = angles.second;
    const PixelMask fill = PaintedMask(box, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255));
        p.drawPie(e, a, span);
    });
    const PixelMask outline = PaintedMask(box, [&](QPainter& p) {
        p.setPen(QPen(QColor(255, 255, 255), 0));
        p.setBrush(Qt::NoBrush);
        p.drawPie(e, a, span);
    });
    const std::uint32_t fg = RgbOf(pen);
    const std::uint32_t bg = RgbOf(background);
    fill.ForEach([&](int x, int y) {
        if (d.InClip(x, y)) d.Put(x, y, PatternBit(rows, x, y) ? bg : fg, op);
    });
    outline.ForEach([&](int x, int y) { d.Plot(x, y, fg, op); });
}

void Canvas::Arc(const Rect& box, Point start, Point end, ColourRef pen, RasterOp op) {
    if (box.Empty()) return;
    Surface::Impl& d = *s_.impl_;
    const QRectF e = EllipseBox(box);
    // Plain names, not a structured binding: the lambdas below capture them.
    const std::pair<int, int> angles = ArcAngles(box, start, end);
    const int a = angles.first;
    const int span = angles.second;
    const PixelMask outline = PaintedMask(box, [&](QPainter& p) {
        p.setPen(QPen(QColor(255, 255, 255), 0));
        p.setBrush(Qt::NoBrush);
        if (span >= 360 * 16) {
            p.drawEllipse(e);
        } else {
            p.drawArc(e, a, span);
        }
    });
    const std::uint32_t fg = RgbOf(pen);
    outline.ForEach([&](int x, int y) { d.Plot(x, y, fg, op); });
}

void Canvas::CopyArea(int left, int top, int right, int bottom, int newLeft, int newTop) {
    Surface::Impl& d = *s_.impl_;
    QImage& img = d.image;
    // Source and destination both limited to the store.
    int sx = left, sy = top, w = right - left + 1, h = bottom - top + 1;
    int dx = newLeft, dy = newTop;
    auto cut = [](int& s, int& dd, int& len, int limit) {
        if (s < 0) {
            dd -= s;
            len += s;
            s = 0;
        }
        if (dd < 0) {
            s -= dd;
            len += dd;
            dd = 0;
        }
        len = std::min({len, limit - s, limit - dd});
    };
    cut(sx, dx, w, img.width());
    cut(sy, dy, h, img.height());
    if (w <= 0 || h <= 0) return;
    const bool downwards = dy > sy;
    for (int k = 0; k < h; ++k) {
        const int row = downwards ? h - 1 - k : k;
        std::memmove(img.scanLine(dy + row) + static_cast<std::size_t>(dx) * 4,
                     img.constScanLine(sy + row) + static_cast<std::size_t>(sx) * 4,
                     static_cast<std::size_t>(w) * 4);
    }
    d.MarkDirty(dx, dy);
    d.MarkDirty(dx + w - 1, dy + h - 1);
}

void Canvas::PutImage4(int x, int y, int width, int height, const std::uint8_t* bits, int stride,
                       const ColourRef* palette) {
    if (bits == nullptr || palette == nullptr || width <= 0 || height <= 0) return;
    Surface::Impl& d = *s_.impl_;
    std::uint32_t rgb[16];
    for (int i = 0; i < 16; ++i) rgb[i] = RgbOf(palette[i]);
    for (int r = 0; r < height; ++r) {
        const std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(r) * stride;
        for (int c = 0; c < width; ++c) {
            const std::uint8_t byte = row[c / 2];
            const int index = (c & 1) ? (byte & 0x0F) : (byte >> 4);
            d.Plot(x + c, y + r, rgb[index], RasterOp::copy);
        }
    }
}

void Canvas::Text(int x, int y, int width, int height, FontHandle font, const char* text,
                  int length, ColourRef colour, ColourRef background, bool opaque, RasterOp op,
                  bool mnemonics) {
    if (width <= 0 || height <= 0) return;
    Surface::Impl& d = *s_.impl_;
    if (opaque) FillSolid(Rect{x, y, x + width, y + height}, background, op);
    const QImage mask = TextMask(font, FromCp1252(text, length), width, height, mnemonics);
    const std::uint32_t rgb = RgbOf(colour);
    for (int j = 0; j < mask.height(); ++j) {
        const uchar* line = mask.constScanLine(j);
        for (int i = 0; i < mask.width(); ++i) {
            if (line[i] > 127) d.Plot(x + i, y + j, rgb, op);
        }
    }
}

void Canvas::XorCaret(int x, int y, int width, int height) {
    Surface::Impl& d = *s_.impl_;
    const int left = x - width / 2;
    for (int j = y; j < y + height; ++j) {
        for (int i = left; i < left + std::max(1, width); ++i) {
            if (i >= 0 && j >= 0 && i < d.image.width() && j < d.image.height())
                d.Put(i, j, 0x00FFFFFFu, RasterOp::xorPen);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Text into 8-bit memory

void DrawTextIndexed8(std::uint8_t* bits, int width, int rows, int stride, FontHandle font,
                      const char* text, int length, const Transform& t, std::uint8_t textIndex,
                      std::uint8_t backIndex, bool opaque, bool xorMode) {
    if (bits == nullptr || text == nullptr || length <= 0) return;
    const TextSize size = MeasureText(font, text, length);
    if (size.width <= 0 || size.height <= 0) return;
    const QImage mask = TextMask(font, FromCp1252(text, length), size.width, size.height, true);
    const double det = t.m11 * t.m22 - t.m21 * t.m12;
    if (std::abs(det) < 1e-12) return;
    // Bounds of the mapped box.
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    const double corners[4][2] = {{0.0, -1.0 * size.height},
                                  {1.0 * size.width, -1.0 * size.height},
                                  {0.0, 0.0},
                                  {1.0 * size.width, 0.0}};
    for (const auto& c : corners) {
        const double X = t.m11 * c[0] + t.m21 * c[1] + t.dx;
        const double Y = t.m12 * c[0] + t.m22 * c[1] + t.dy;
        minX = std::min(minX, X);
        maxX = std::max(maxX, X);
        minY = std::min(minY, Y);
        maxY = std::max(maxY, Y);
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int x1 = std::min(width, static_cast<int>(std::ceil(maxX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(rows, static_cast<int>(std::ceil(maxY)));
    auto combine = [xorMode](std::uint8_t& v, std::uint8_t index) {
        v = xorMode ? static_cast<std::uint8_t>(v ^ index) : index;
    };
    for (int Y = y0; Y < y1; ++Y) {
        for (int X = x0; X < x1; ++X) {
            // Back into text space through the inverse transform, at the pixel's centre.
            const double px = X + 0.5 - t.dx;
            const double py = Y + 0.5 - t.dy;
            const double tx = (t.m22 * px - t.m21 * py) / det;
            const double ty = (-t.m12 * px + t.m11 * py) / det;
            const int i = static_cast<int>(std::floor(tx));
            const int j = static_cast<int>(std::floor(ty + size.height));
            if (i < 0 || j < 0 || i >= size.width || j >= size.height) continue;
            std::uint8_t& v = bits[static_cast<std::ptrdiff_t>(Y) * stride + X];
            if (opaque) combine(v, backIndex);
            if (mask.constScanLine(j)[i] > 127) combine(v, textIndex);
        }
    }
}

}  // namespace platform::ui
