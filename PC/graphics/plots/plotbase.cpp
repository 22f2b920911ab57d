#include "PC/graphics/plots/plotbase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/plots/plotdata.h"
#include "PC/graphics/plots/plothooks.h"
#include "PC/graphics/windows/gwinlist.h"
#include "PC/offline/cursors/boxcursors.h"
#include "PC/offline/cursors/crosscursors.h"
#include "PC/offline/cursors/zoomcursors.h"
#include "System/fatal.h"

float measuredAngle = -1.0f;

namespace {

constexpr std::int16_t kCursorColour = 242;
constexpr std::int16_t kLabelColour = 242;
constexpr std::int16_t kFrameColour = 243;
constexpr std::int16_t kAutoBackground = -1;
constexpr double kPi = 3.141592653589793;

std::int16_t S16(double v) { return static_cast<std::int16_t>(v); }

bool Rubber(std::int32_t kind) { return kind >= 4 && kind <= 7; }

bool Within(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

}  // namespace

bool SegmentsCross(double ax1, double ay1, double ax2, double ay2, double bx1, double by1,
                   double bx2, double by2) {
    const bool aVertical = ax1 == ax2, bVertical = bx1 == bx2;
    const double ma = aVertical ? 0 : (ay2 - ay1) / (ax2 - ax1);
    const double mb = bVertical ? 0 : (by2 - by1) / (bx2 - bx1);
    if ((aVertical && bVertical) || (!aVertical && !bVertical && ma == mb)) {
        const bool xs = Within(ax1, bx1, bx2) || Within(ax2, bx1, bx2) || Within(bx1, ax1, ax2);
        const bool ys = Within(ay1, by1, by2) || Within(ay2, by1, by2) || Within(by1, ay1, ay2);
        return xs && ys;
    }
    if (aVertical || bVertical) {
        const double a = aVertical ? ax1 : bx1;
        const double sx1 = aVertical ? bx1 : ax1, sy1 = aVertical ? by1 : ay1;
        const double sx2 = aVertical ? bx2 : ax2;
        const double m = aVertical ? mb : ma;
        if (!Within(a, sx1, sx2)) return false;
        const double y = sy1 + m * (a - sx1);
        return Within(y, ay1, ay2) && Within(y, by1, by2);
    }
    const double x = (by1 - mb * bx1 - (ay1 - ma * ax1)) / (ma - mb);
    return Within(x, ax1, ax2) && Within(x, bx1, bx2);
}

bool SegmentCrossesRect(double x1, double y1, double x2, double y2, const GrRect& r) {
    auto inside = [&](double x, double y) {
        return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
    };
    if (inside(x1, y1) || inside(x2, y2)) return true;
    return SegmentsCross(x1, y1, x2, y2, r.x1, r.y1, r.x2, r.y1) ||
           SegmentsCross(x1, y1, x2, y2, r.x2, r.y1, r.x2, r.y2) ||
           SegmentsCross(x1, y1, x2, y2, r.x1, r.y2, r.x2, r.y2) ||
           SegmentsCross(x1, y1, x2, y2, r.x1, r.y1, r.x1, r.y2);
}

bool RectsOverlap(const GrRect& a, const GrRect& b) {
    return SegmentCrossesRect(a.x1, a.y1, a.x2, a.y1, b) ||
           SegmentCrossesRect(a.x2, a.y1, a.x2, a.y2, b) ||
           SegmentCrossesRect(a.x1, a.y2, a.x2, a.y2, b) ||
           SegmentCrossesRect(a.x1, a.y1, a.x1, a.y2, b);
}

// ---- Construction ----------------------------------------------------------------------------

PlotBase::PlotBase(std::unique_ptr<PlotHooks> hooks, const PlotDataList* data,
                   const std::int16_t* rect, const GrMenuEntry* entry)
    : GrEntryField(rect, entry), hooks_(std::move(hooks)), data_(data) {
    if (hooks_) hooks_->attach(this, data_);
    RecomputeSize();
    inactive_ = false;
}

PlotBase::PlotBase(const std::int16_t* rect, const GrMenuEntry* entry)
    : PlotBase(nullptr, nullptr, rect, entry) {}

PlotBase::~PlotBase() {
    deactivate();
    if (cursor_ && trackedCursor == cursor_.get()) trackedCursor = mouseCursor;
}

void PlotBase::RecomputeSize() {
    plotWidth_ = InnerWidth();
    plotHeight_ = InnerHeight();
}

void PlotBase::SetRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    GrEntryField::SetRect(x1, y1, x2, y2);
    RecomputeSize();
}

void PlotBase::setInnerMargins(std::int16_t mx1, std::int16_t my1, std::int16_t mx2,
                               std::int16_t my2) {
    SetInnerMargins(mx1, my1, mx2, my2);
    RecomputeSize();
}

bool PlotBase::dataChanged(std::int32_t) { return false; }

void PlotBase::activate() {
    if (gwinList) gwinList->Add(this);
    inactive_ = false;
}

void PlotBase::deactivate() {
    if (gwinList) {
        for (int i = 0; i < gwinList->Count(); ++i)
            if (gwinList->Window(i) == this) {
                gwinList->Remove(this, true);
                break;
            }
    }
    inactive_ = true;
}

void PlotBase::redraw() {
    drawFrame();
    drawHeader();
    if (hooks_) hooks_->plotRedrawn();
}

GrRect PlotBase::labelBox(int slot) const {
    const Label& l = labels_[static_cast<std::size_t>(slot)];
    return GrRect{l.x1, l.y1, l.x2, l.y2};
}

// ---- Units -----------------------------------------------------------------------------------

double PlotBase::PhysicalToFraction(double, std::int32_t) const { sys_abort("units unknown"); }
double PlotBase::FractionToPhysical(double, std::int32_t) const { sys_abort("units unknown"); }

void PlotBase::ToScreen(double& x, double& y, std::int32_t units, bool rounded) const {
    switch (units) {
    case kUnitsScreen: return;
    case kUnitsWindow:
        x = ToScreenX(S16(x));
        y = ToScreenY(S16(y));
        return;
    case kUnitsMicrometre:
    case kUnitsNanometre:
        x = PhysicalToFraction(x, units);
        y = PhysicalToFraction(y, units);
        [[fallthrough]];
    case kUnitsFraction: {
        const double add = rounded ? 0.5 : 0.0;
        x = ToScreenX(S16(std::trunc(plotWidth_ * (x + 0.5) + add)));
        y = ToScreenY(S16(std::trunc(plotHeight_ * (y + 0.5) + add)));
        return;
    }
    default: sys_abort("units unknown");
    }
}

void PlotBase::FromScreen(double& x, double& y, std::int32_t units) const {
    switch (units) {
    case kUnitsScreen: return;
    case kUnitsWindow:
        x -= x1_;
        y -= y1_;
        return;
    case kUnitsFraction:
    case kUnitsMicrometre:
    case kUnitsNanometre:
        // Zero sizes would divide by zero: a plot without area reads the centre.
        x = plotWidth_ > 0 ? (x - x1_) / plotWidth_ - 0.5 : 0.0;
        y = plotHeight_ > 0 ? (y - y1_) / plotHeight_ - 0.5 : 0.0;
        if (units != kUnitsFraction) {
            x = FractionToPhysical(x, units);
            y = FractionToPhysical(y, units);
        }
        return;
    default: sys_abort("units unknown");
    }
}

// ---- Cursor ----------------------------------------------------------------------------------

void PlotBase::setCursorKind(std::int32_t kind) {
    if (kind == cursorKind_) return;
    removeCursor();
    cursorKind_ = kind;
    const std::int16_t lx1 = S16(x1_ + 1), ly1 = S16(y1_ + 1), lx2 = S16(x2_ - 1),
                       ly2 = S16(y2_ - 1);
    const std::int16_t cx = S16((x1_ + x2_) / 2), cy = S16((y1_ + y2_) / 2);
    std::unique_ptr<GrCursor> c;
    switch (kind) {
    case 1:
        c = std::make_unique<GrCrossCursor>(20, lx1, ly1, lx2, ly2);
        c->setColour(kCursorColour);
        c->setPos(cx, cy);
        break;
    case 2:
        c = std::make_unique<GrResizeCursor>(lx1, ly1, lx2, ly2);
        c->setPos(cx, cy);
        break;
    case 3:
        c = std::make_unique<GrTwinLineCursor>(lx1, ly1, lx2, ly2);
        c->setColour(kCursorColour);
        c->setPos(cx, cy);
        break;
    case 4:
    case 5:
    case 6:
    case 7: c = std::make_unique<GrBoxCursor>(lx1, ly1, lx2, ly2); break;
    case 8:
    case 9:
        c = std::make_unique<GrSpanCursor>(lx1, ly1, lx2, ly2, kind == 8);
        c->setColour(kCursorColour);
        c->setPos(cx, cy);
        break;
    default: return;
    }
    cursor_ = std::make_unique<GrCursorTrack>(std::move(c));
    GrCursor& cur = cursor_->Cursor();
    cur.setLimits(lx1, ly1, lx2,
                  ly2);  // the track holds it to the picture; the plot holds it closer
    if (Rubber(kind)) return;
    MouseCursorAside aside;
    cur.activate();
    if (auto* box = dynamic_cast<GrResizeCursor*>(&cur)) {
        box->hide();
        box->setRect(S16(cx - 50), S16(cy - 50), S16(cx + 50), S16(cy + 50));
        box->show();
    } else if (auto* band = dynamic_cast<GrTwinLineCursor*>(&cur)) {
        band->hide();
        band->setLines(S16(cx - 50), S16(cx + 50));
        band->show();
    }
}

GrCursor* PlotBase::cursorObject() const {
    return cursorKind_ != 0 && cursor_ ? &cursor_->Cursor() : nullptr;
}

void PlotBase::ScreenPos(std::int16_t& x, std::int16_t& y) const {
    GrCursor& c = cursor_->Cursor();
    if (auto* box = dynamic_cast<GrResizeCursor*>(&c)) {
        std::int16_t a, b, d, e;
        box->getRect(a, b, d, e);
        x = S16((a + d) / 2);
        y = S16((b + e) / 2);
    } else if (auto* band = dynamic_cast<GrTwinLineCursor*>(&c)) {
        std::int16_t l, r;
        band->getLines(l, r);
        x = S16((l + r) / 2);
        y = S16(y1_ + plotHeight_ / 2);
    } else {
        c.getPos(x, y);
    }
}

void PlotBase::ScreenRect(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2,
                          std::int16_t& y2) const {
    GrCursor& c = cursor_->Cursor();
    if (cursorKind_ == 2) {
        c.getRect(x1, y1, x2, y2);
    } else if (cursorKind_ == 3) {
        std::int16_t l, r;
        static_cast<GrTwinLineCursor&>(c).getLines(l, r);
        x1 = l;
        x2 = r;
        y1 = y2 = S16(y1_ + plotHeight_ / 2);
    } else if (Rubber(cursorKind_)) {
        c.getEnds(x1, y1, x2, y2);
    } else {
        c.getPos(x1, y1);
        x2 = x1;
        y2 = y1;
    }
}

void PlotBase::cursorPos(double& x, double& y, std::int32_t units) const {
    if (cursorKind_ == 0 || !cursor_) return;
    std::int16_t sx, sy;
    ScreenPos(sx, sy);
    double ox = sx, oy = sy;
    FromScreen(ox, oy, units);
    x = ox;
    y = oy;
}

void PlotBase::cursorRect(double& x1, double& y1, double& x2, double& y2,
                          std::int32_t units) const {
    if (cursorKind_ == 0 || !cursor_) return;
    std::int16_t a, b, c, d;
    ScreenRect(a, b, c, d);
    double ax = a, ay = b, cx = c, cy = d;
    FromScreen(ax, ay, units);
    FromScreen(cx, cy, units);
    x1 = ax;
    y1 = ay;
    x2 = cx;
    y2 = cy;
}

void PlotBase::setCursorPos(double x, double y, std::int32_t units) {
    if (!cursor_) return;
    ToScreen(x, y, units, false);
    std::int16_t cx, cy;
    ScreenPos(cx, cy);
    const std::int16_t nx = S16(x), ny = S16(y);
    if (nx == cx && ny == cy) return;
    GrCursor& c = cursor_->Cursor();
    if (auto* box = dynamic_cast<GrResizeCursor*>(&c)) {
        std::int16_t a, b, d, e;
        box->getRect(a, b, d, e);
        box->hide();
        box->setRect(S16(a + nx - cx), S16(b + ny - cy), S16(d + nx - cx), S16(e + ny - cy));
        box->show();
    } else if (auto* band = dynamic_cast<GrTwinLineCursor*>(&c)) {
        std::int16_t l, r;
        band->getLines(l, r);
        band->hide();
        band->setLines(S16(l + nx - cx), S16(r + nx - cx));
        band->show();
    } else {
        const bool drawn = c.isDrawn();
        c.hide();
        c.setPos(nx, ny);
        if (drawn) c.show();
    }
}

void PlotBase::setCursorRect(double x1, double y1, double x2, double y2, std::int32_t units) {
    if (!cursor_) return;
    ToScreen(x1, y1, units, true);
    ToScreen(x2, y2, units, true);
    std::int16_t a, b, c, d;
    ScreenRect(a, b, c, d);
    const std::int16_t n1 = S16(x1), m1 = S16(y1), n2 = S16(x2), m2 = S16(y2);
    if (n1 == a && m1 == b && n2 == c && m2 == d) return;
    GrCursor& cur = cursor_->Cursor();
    cursor_->Follow(true);
    switch (cursorKind_) {
    case 1: {
        const bool drawn = cur.isDrawn();
        cur.hide();
        cur.setPos(S16((n1 + n2) / 2), S16((m1 + m2) / 2));
        if (drawn) cur.show();
        break;
    }
    case 2: {
        auto& box = static_cast<GrResizeCursor&>(cur);
        box.hide();
        box.setRect(n1, m1, n2, m2);
        box.show();
        break;
    }
    case 3: {
        auto& band = static_cast<GrTwinLineCursor&>(cur);
        band.hide();
        band.setLines(n1, n2);
        band.show();
        break;
    }
    case 4:
    case 5:
    case 6:
    case 7: {
        const bool drawn = cur.isDrawn();
        cur.hide();
        std::int16_t ax = n1, ay = m1;
        cur.clamp(ax, ay);
        cur.setAnchor(ax, ay);
        std::int16_t fx = n2, fy = m2;
        cur.clamp(fx, fy);
        cur.setPos(fx, fy);
        if (drawn) cur.show();
        break;
    }
    default: {
        const bool drawn = cur.isDrawn();
        cur.hide();
        cur.setPos(n1, m1);
        if (drawn) cur.show();
        break;
    }
    }
    cursor_->Follow(false);
}

void PlotBase::removeCursor() {
    if (!cursor_) return;
    setResizing(false);
    setTracking(false);
    cursor_->Cursor().hide();
    clearLabels();
    trackedCursor = mouseCursor;
    cursor_.reset();
    cursorKind_ = 0;
    cursorState_ = 0;
}

void PlotBase::hideCursor() {
    if (cursor_) cursor_->Cursor().hide();
}

void PlotBase::showCursor() {
    if (cursor_) cursor_->Show();
}

void PlotBase::setTracking(bool on) {
    if (!cursor_) return;
    if (on) {
        trackedCursor = cursor_.get();
        cursor_->Follow(true);
        // A box or band that follows the pointer moves whole.
        cursor_->Select(cursorKind_ == 2 || cursorKind_ == 3);
        cursor_->Show();
        if (gwinList) gwinList->SetKeep();
        if (cursorState_ == 0 && (cursorKind_ == 1 || cursorKind_ == 8 || cursorKind_ == 9))
            cursorState_ = 2;
    } else {
        cursor_->Follow(false);
        trackedCursor = mouseCursor;
        if (gwinList) gwinList->ClearKeep();
    }
}

void PlotBase::setResizing(bool on) {
    if (!cursor_) return;
    if (on) {
        MouseCursorAside aside;
        // Not grabbed, a box or band grows and shrinks with the pointer.
        cursor_->Select(false);
        trackedCursor = cursor_.get();
        cursor_->Cursor().start();
        cursor_->Show();
        if (gwinList) gwinList->SetKeep();
        if (cursorState_ == 0 && (cursorKind_ == 2 || cursorKind_ == 3)) cursorState_ = 1;
    } else {
        trackedCursor = mouseCursor;
        if (gwinList) gwinList->ClearKeep();
    }
}

// ---- Click state machine ---------------------------------------------------------------------

int PlotBase::HandleEvent() {
    if (!ContainsPointer()) return GrNotMine;
    return OnSelect() ? GrKeep : GrNotMine;
}

bool PlotBase::OnSelect() {
    if (!cursor_ || !ContainsPointer()) return false;
    GrCursor& c = cursor_->Cursor();
    const std::int16_t ex = GrEventState.x, ey = GrEventState.y;
    if (RightClick()) {
        setTracking(false);
        setResizing(false);
        cursorState_ = 0;
        if (Rubber(cursorKind_)) {
            MouseCursorAside aside;
            c.hide();
            clearLabels();
        }
        return true;
    }
    if (!LeftClick()) return true;
    switch (cursorState_) {
    case 0:
        if (cursorKind_ == 1 || cursorKind_ == 8 || cursorKind_ == 9) {
            clearLabels();
            setTracking(true);
            cursorState_ = 2;
        } else if (cursorKind_ == 2 || cursorKind_ == 3) {
            clearLabels();
            setTracking(false);
            setResizing(true);
            cursorState_ = 1;
        } else if (Rubber(cursorKind_)) {
            c.hide();
            clearLabels();
            if (!c.isActive()) c.activate();
            c.hide();
            std::int16_t x = ex, y = ey;
            c.clamp(x, y);
            c.setAnchor(x, y);
            c.setPos(x, y);
            c.show();
            setTracking(true);
            cursorState_ = 3;
        } else {
            clearLabels();
        }
        break;
    case 1:
        setResizing(false);
        setTracking(true);
        cursorState_ = 0;
        break;
    case 2:
        setTracking(false);
        cursorState_ = 0;
        break;
    case 3:
        if (cursorKind_ == 5 || cursorKind_ == 6) {
            setTracking(false);
            cursorState_ = 4;
            if (cursorKind_ == 6) Measure();
        }
        break;
    case 4: {
        std::int16_t ax, ay, fx, fy;
        c.getEnds(ax, ay, fx, fy);
        const double d1 = std::hypot(ex - ax, ey - ay), d2 = std::hypot(ex - fx, ey - fy);
        {
            MouseCursorAside aside;
            c.hide();
            clearLabels();
            if (d1 < d2) {
                c.setAnchor(fx, fy);
                c.setPos(ax, ay);
            } else {
                c.setAnchor(ax, ay);
                c.setPos(fx, fy);
            }
            c.show();
        }
        std::int16_t px, py;
        c.getPos(px, py);
        if (mouseCursor) mouseCursor->MoveTo(px, py);
        setTracking(true);
        cursorState_ = 3;
        break;
    }
    default: break;
    }
    return true;
}

void PlotBase::Measure() {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cursorRect(x1, y1, x2, y2, kUnitsNanometre);
    double distance = std::hypot(x2 - x1, y2 - y1);
    const char* unit = "nm";
    if (distance >= 1000) {
        distance /= 1000;
        unit = "~m";
    }
    MouseCursorAside aside;
    GrCursor& c = cursor_->Cursor();
    std::int16_t ax, ay, fx, fy;
    c.getEnds(ax, ay, fx, fy);
    char text[64];
    std::snprintf(text, sizeof text, "%5.2lf %s", distance, unit);
    placeLabel(0, fx, fy, text);
    const double angle = std::fmod(std::atan2(fy - ay, fx - ax) * 180 / kPi + 360, 360);
    std::snprintf(text, sizeof text, "%.1f%c", angle, 12);
    placeLabel(1, ax, ay, text);
    measuredAngle = static_cast<float>(angle);
}

// ---- Labels ----------------------------------------------------------------------------------

void PlotBase::placeLabel(int slot, std::int16_t x, std::int16_t y, const char* text) {
    Label& label = labels_[static_cast<std::size_t>(slot)];
    const std::int32_t w = static_cast<std::int32_t>(std::strlen(text)) * GrCharSize + 4, h = 20;
    const GrRect window{x1_, y1_, x2_, y2_};
    const GrRect c0{x - w / 2, y + 1, x - w / 2 + w, y + 21};
    const std::int32_t shifts[8][2] = {
        {0, 0},         {w / 2 + 1, -h / 2 - 1}, {0, -h - 2},         {-w / 2 - 1, -h / 2 - 1},
        {w / 2 + 1, 0}, {-w / 2 - 1, 0},         {w / 2 + 1, -h - 2}, {-w / 2 - 1, -h - 2}};
    if (cursorKind_ != 6 || !cursor_) return;
    std::int16_t lx1, ly1, lx2, ly2;
    cursor_->Cursor().getEnds(lx1, ly1, lx2, ly2);
    bool found = false;
    GrRect box{};
    for (const auto& s : shifts) {
        const GrRect r{c0.x1 + s[0], c0.y1 + s[1], c0.x2 + s[0], c0.y2 + s[1]};
        if (r.x1 < window.x1 || r.y1 < window.y1 || r.x2 > window.x2 || r.y2 > window.y2) continue;
        if (SegmentCrossesRect(lx1, ly1, lx2, ly2, r)) continue;
        box = r;
        found = true;
        break;
    }
    if (!found) {
        if (lx1 == lx2) return;  // a vertical line gets no label
        const double m = static_cast<double>(ly1 - ly2) / (lx1 - lx2);
        const double b0 = ly1 - m * lx1;
        const double r = static_cast<double>(h) / w;
        const std::int32_t X1 = window.x1, Y1 = window.y1, X2 = window.x2, Y2 = window.y2;
        const bool roomX1 = X1 + w < x, roomX2 = x < X2 - w, roomY1 = Y1 + h < y,
                   roomY2 = y < Y2 - h;
        double n = 0, d = 0;
        if (!roomX1 && !roomY2 && m < 0) {
            if (m <= -r) {
                d = Y2 - h;
                n = (d - b0) / m;
            } else {
                n = X1;
                d = b0 + m * (X1 + w) - h;
            }
        } else if (!roomX2 && !roomY2 && roomX1 && m > 0) {
            if (r > m) {
                n = X2 - w;
                d = b0 + m * n - h;
            } else {
                d = Y2 - h;
                n = (d - b0) / m - w;
            }
        } else if (!roomX1 && !roomY1 && roomY2 && m > 0) {
            if (m <= r) {
                n = X1;
                d = b0 + m * (X1 + w);
            } else {
                d = Y1;
                n = (Y1 + h - b0) / m;
            }
        } else if (!roomX2 && !roomY1 && roomX1 && roomY2 && m < 0) {
            if (-r > m) {
                d = Y1;
                n = (Y1 + h - b0) / m - w;
            } else {
                n = X2 - w;
                d = b0 + m * n;
            }
        } else {
            return;
        }
        const auto bx = static_cast<std::int32_t>(n), by = static_cast<std::int32_t>(d);
        box = GrRect{bx, by, bx + w, by + h};
    }
    // Into window coordinates.
    box = GrRect{box.x1 + 2 - x1_, box.y1 + 2 - y1_, box.x2 + 2 - x1_, box.y2 + 2 - y1_};
    label.text.clear();
    label.set = false;
    if (slot == 1 && labels_[0].set && RectsOverlap(box, labelBox(0))) return;
    label.x1 = S16(box.x1);
    label.y1 = S16(box.y1);
    label.x2 = S16(box.x2);
    label.y2 = S16(box.y2);
    label.text = text;
    label.set = true;
    MouseCursorAside aside;
    // The box, widened to what the writer actually covers, so that clearing leaves no trace.
    const std::int32_t px = x1_ + label.x1, py = y1_ + label.y1;
    const GrRect drawn = text_->TextBox(text, S16(px), S16(py), 0);
    label.savedUnder.Set(std::min(px, drawn.x1), std::min(py, drawn.y1),
                         std::max(x1_ + label.x2 - 2, drawn.x2),
                         std::max(y1_ + label.y2 - 4, drawn.y2), GrFill);
    label.savedUnder.Save();
    WriteLabel(slot);
}

void PlotBase::WriteLabel(int slot) {
    const Label& label = labels_[static_cast<std::size_t>(slot)];
    text_->SetColors(kLabelColour, kAutoBackground);
    text_->SetAlign(0);
    text_->Draw(ToLocalX(S16(x1_ + label.x1)), ToLocalY(S16(y1_ + label.y1)), 0,
                label.text.c_str());
    text_->SetAlign(3);
}

void PlotBase::clearLabels() {
    measuredAngle = -1.0f;
    for (Label& label : labels_) {
        if (!label.set) continue;
        MouseCursorAside aside;
        label.savedUnder.Restore();
        label.savedUnder.FreeBuffer();
        label.text.clear();
        label.set = false;
    }
}

void PlotBase::regionRedrawn(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    for (int slot = 0; slot < 2; ++slot) {
        Label& label = labels_[static_cast<std::size_t>(slot)];
        if (!label.set) continue;
        const std::int32_t ly1 = y1_ + label.y1, ly2 = y1_ + label.y1 + 16;
        if (y2 < ly1 || y1 > ly2) continue;
        const std::int32_t lx1 = x1_ + label.x1,
                           lx2 = lx1 + static_cast<std::int32_t>(label.text.size()) * GrCharSize;
        const GrRect part{std::max<std::int32_t>(x1, lx1), std::max<std::int32_t>(y1, ly1),
                          std::min<std::int32_t>(x2, lx2), std::min<std::int32_t>(y2, ly2)};
        if (part.x1 > part.x2 || part.y1 > part.y2) continue;
        MouseCursorAside aside;
        label.savedUnder.Update(GrRect{x1, y1, x2, y2});
        WriteLabel(slot);
    }
}

void PlotBase::traceDrawn(const std::int16_t* values, std::int16_t x, std::int16_t y,
                          std::int16_t step, std::int16_t n, std::int16_t colour, std::int16_t op) {
    if (!cursor_ || !(cursorKind_ == 3 || cursorKind_ == 5 || cursorKind_ == 9)) return;
    cursor_->Cursor().repaintProfile(values, DeviceX(x), DeviceY(y), step, n, colour, op);
}

// ---- PlotWindow ------------------------------------------------------------------------------

PlotWindow::PlotWindow(std::unique_ptr<PlotHooks> hooks, const PlotDataList* data,
                       const std::int16_t* rect, const GrMenuEntry* entry)
    : PlotBase(std::move(hooks), data, rect, entry) {}

PlotWindow::~PlotWindow() = default;

double PlotWindow::PhysicalToFraction(double value, std::int32_t units) const {
    const double scale = data_ ? data_->Scale(units) : 0.0;
    return scale != 0.0 ? value / scale : 0.0;
}

double PlotWindow::FractionToPhysical(double fraction, std::int32_t units) const {
    return fraction * (data_ ? data_->Scale(units) : 0.0);
}

bool PlotWindow::dataChanged(std::int32_t type) {
    const bool plotted = type == 0 || (type >= 1 && type <= 4) || type == 9 || type == 15;
    if (plotted && !inactive_) {
        MouseCursorAside aside;
        clearLabels();
        drawHeader();
    }
    const bool answer = hooks_ ? hooks_->dataChanged(type) : false;
    if (type == 0) drawFrame();
    return answer;
}

void PlotWindow::drawFrame() {
    MouseCursorAside aside;
    pen_.SetModeValue(0);
    pen_.SetColor(kFrameColour);
    pen_.Rectangle(0, 0, S16(plotWidth_), S16(plotHeight_));
    pen_.Line(0, 0, 0, -10);
    pen_.Line(S16(plotWidth_), 0, S16(plotWidth_), -10);
}

void PlotWindow::drawHeader() {
    if (!data_) return;
    MouseCursorAside aside;
    text_->SetColors(kFrameColour, kAutoBackground);
    text_->SetAlign(0);
    char line[128];
    text_->Draw(5, -30, 0, "0");
    std::snprintf(line, sizeof line, "  %s", data_->ScanSizeText().c_str());
    text_->Draw(S16(plotWidth_ - 5), -30, 2, line);
    const std::string type = data_->IsSpectroscopyImage() ? "Current" : data_->DataTypeName();
    std::snprintf(line, sizeof line, "Data type%15.15s", type.c_str());
    text_->Draw(S16(plotWidth_ / 2), -50, 1, line);
    std::snprintf(line, sizeof line, "Z range%14.14s %2.2s", data_->ZRangeText().c_str(),
                  data_->ZRangeUnit().c_str());
    text_->Draw(S16(plotWidth_ / 2), -70, 1, line);
}

void PlotWindow::regionRedrawn(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    if (cursor_) cursor_->Cursor().repaintRect(x1, y1, x2, y2);
    if (mouseCursor && trackedCursor == mouseCursor && mouseCursor->IsDrawn()) {
        mouseCursor->Erase();
        mouseCursor->Draw();
    }
    PlotBase::regionRedrawn(x1, y1, x2, y2);
}
