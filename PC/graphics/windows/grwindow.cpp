#include "PC/graphics/windows/grwindow.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "PC/graphics/device/plotaxes.h"
#include "PC/graphics/windows/gwinlist.h"
#include "System/action.h"

namespace {

std::int16_t S16(std::int32_t v) { return static_cast<std::int16_t>(v); }

constexpr std::uint16_t kTextBackground = 240;
constexpr std::uint16_t kTickColour = 243;
constexpr std::int16_t kXorOperation = 3;

// Rounding and ceilings of the scale step ignore the last bits of a decimal that has no exact
// binary form (0.2 / 5 * 100 is a little above 4).
constexpr double kSlack = 1e-9;

std::string Formatted(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

}  // namespace

GrScaleStep ValueScaleStep(double range, std::int16_t ticks) {
    if (ticks <= 0 || !(range > 0) || !std::isfinite(range)) return {};
    double step = range / ticks;
    const double scale =
        step >= 1 ? 1 : std::pow(10.0, std::ceil(std::fabs(std::log10(step)) - kSlack));
    step *= scale;
    step = step > 5 ? 10 * std::floor(step / 10 + 0.5) : std::ceil(step - kSlack * step);
    step /= scale;
    int decimals = 0;
    if (step < 1)
        decimals = std::min(3, static_cast<int>(std::ceil(std::fabs(std::log10(step)) - kSlack)));
    return {step, decimals};
}

std::vector<GrScaleLabel> ValueScaleLabels(double low, double range, std::int16_t direction,
                                           std::int16_t ticks, std::int32_t bottom,
                                           std::int32_t top) {
    std::vector<GrScaleLabel> labels;
    const GrScaleStep s = ValueScaleStep(range, ticks);
    if (s.step <= 0) return labels;
    const double high = low + range;
    const double height = top - bottom;
    auto yOf = [&](double v) {
        const double offset = direction < 1 ? high - v : v - low;
        return static_cast<std::int32_t>(std::floor(height * offset / range + 0.5)) + bottom;
    };
    const double first = std::ceil(low / s.step - kSlack) * s.step;
    for (int i = 0; i <= ticks; ++i) {
        double v = first + i * s.step;
        if (v > high + s.step * kSlack) break;
        if (std::fabs(v) < s.step * kSlack) v = 0;  // no "-0.00"
        labels.push_back({v, yOf(v), Formatted(v, s.decimals)});
    }
    if (ticks < 5 && static_cast<int>(labels.size()) < ticks) {
        const double atBottom = direction >= 0 ? low : high;
        labels.push_back({atBottom, bottom, Formatted(atBottom, s.decimals + 1)});
        if (static_cast<int>(labels.size()) < ticks) {
            const double atTop = direction >= 0 ? high : low;
            labels.push_back({atTop, top, Formatted(atTop, s.decimals + 1)});
        }
    }
    return labels;
}

// ---- Construction ----------------------------------------------------------------------------

GrWindow::GrWindow(const std::int16_t* rect, std::uint16_t ink, std::uint16_t back,
                   std::uint16_t mode)
    : GrWindow(rect ? rect[0] : 0, rect ? rect[1] : 0, rect ? rect[2] : 0, rect ? rect[3] : 0, ink,
               back, mode) {}

GrWindow::GrWindow(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                   std::uint16_t ink, std::uint16_t back, std::uint16_t mode)
    : port_(x1, y1),
      pen_(port_, S16(ink), 0, S16(mode)),
      drawMode_(mode),
      inkColour0_(ink),
      backColour0_(back),
      inkColour_(ink),
      backColour_(back) {
    text_ = MakeWriter();
    SetRect(x1, y1, x2, y2);
}

GrWindow::~GrWindow() {
    if (activeChild_ && trackedCursor == activeChild_) trackedCursor = mouseCursor;
}

std::unique_ptr<GrText> GrWindow::MakeWriter() const {
    // GrText keeps a reference to the port; the window never moves.
    auto& port = const_cast<GrPort&>(port_);
    return std::make_unique<GrText>(port, 0, S16(backColour_), 8, 8, 0, S16(drawMode_),
                                    S16(backColour_));
}

// ---- Virtual operations ----------------------------------------------------------------------

bool GrWindow::ContainsPointer() const {
    return GrEventState.x >= x1_ && GrEventState.x <= x2_ && GrEventState.y >= y1_ &&
           GrEventState.y <= y2_;
}

void GrWindow::Draw() {
    for (auto& item : items_) item->Draw();
}

void GrWindow::Fill() { FillArea(x1_, y1_, x2_, y2_); }

void GrWindow::SaveUnder() {
    savedUnder_.Set(x1_, y1_, x2_, y2_, GrFill);
    MouseCursorAside aside;
    savedUnder_.Save();
    saved_ = true;
}

void GrWindow::RestoreUnder() {
    if (saved_) {
        MouseCursorAside aside;
        savedUnder_.Restore();
        savedUnder_.FreeBuffer();
        saved_ = false;
    }
    for (auto& item : items_) {
        if (item->CurrentItem()) item->CurrentItem()->RestoreUnder();
    }
}

void GrWindow::Close(bool restore) {
    for (auto& item : items_) item->Close(restore);
    if (!saved_) return;
    if (restore) {
        MouseCursorAside aside;
        savedUnder_.Restore();
    }
    savedUnder_.FreeBuffer();
    saved_ = false;
}

void GrWindow::HighlightItem(int i) {
    if (i >= 0 && i < ItemCount()) Item(i)->Highlight();
}

void GrWindow::UnhighlightItem(int i) {
    if (i >= 0 && i < ItemCount()) Item(i)->Unhighlight();
}

void GrWindow::RegionChanged(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    for (auto& item : items_) item->RegionChanged(x1, y1, x2, y2);
    if (!saved_ || !(x1 < x2_ && x1_ < x2 && y2 >= y1_ && y2_ >= y1)) return;
    savedUnder_.Update(GrRect{x1, y1, x2, y2});
    Close(true);
    Draw();
}

void GrWindow::SetTrackedCursor(GrTrackable* cursor) {
    if (cursor && cursor != trackedCursor && trackedCursor) {
        std::int32_t x = 0, y = 0;
        trackedCursor->Follow(false);
        trackedCursor->Position(x, y);
        if (trackedCursor == mouseCursor) trackedCursor->Hide();
        cursor->Erase();
        cursor->MoveTo(x, y);
        cursor->Draw();
        cursor->Follow(true);
        if (cursor == mouseCursor && gwinList && gwinList->Shown()) cursor->Show();
    }
    trackedCursor = cursor;
}

void GrWindow::SetEventState(std::int16_t x, std::int16_t y, std::uint16_t buttons, std::int16_t dx,
                             std::int16_t dy) {
    GrEventState = {x, y, buttons, dx, dy};
}

void GrWindow::GetEventState(std::int16_t& x, std::int16_t& y, std::uint16_t& buttons,
                             std::int16_t& dx, std::int16_t& dy) const {
    x = GrEventState.x;
    y = GrEventState.y;
    buttons = GrEventState.buttons;
    dx = GrEventState.dx;
    dy = GrEventState.dy;
}

void GrWindow::SetRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    SetRegion(0, 0, S16(x2 - x1), S16(y2 - y1));
    port_.Set(x1, y1);
}

int GrWindow::HandleEvent() {
    int first = GrNotMine;
    if (currentItem_) {
        first = currentItem_->HandleEvent();
        if (first == GrKeep || first == GrFinished) return first;
    }
    for (auto& owned : items_) {
        GrWindow* item = owned.get();
        if (!item->ContainsPointer()) continue;
        if (item->HandleEvent() != GrKeep) return first;
        // The item that had the attention may take back its highlight.
        if (currentItem_ && currentItem_ != item) currentItem_->HandleEvent();
        currentItem_ = item;
        return GrKeep;
    }
    return ContainsPointer() ? GrKeep : GrNotMine;
}

void GrWindow::UseWriter(std::int16_t alignment) {
    pen_.SetModeValue(0);
    pen_.SetColor(S16(inkColour_));
    text_->SetColors(S16(inkColour_), S16(kTextBackground));
    text_->SetAlign(alignment);
}

void GrWindow::DrawTitles(const char* title, const char* subtitle, bool above) {
    const std::int16_t w = InnerWidth(), h = InnerHeight();
    Drawing([&] {
        UseWriter(1);
        if (!subtitle) {
            text_->Draw(S16(w / 2), S16(above ? h + GrCharSize : -4 * GrCharSize), 1,
                        title ? title : "");
            return;
        }
        text_->Draw(S16(w / 2), S16(above ? h + 3 * GrCharSize : -8 * GrCharSize), 1,
                    title ? title : "");
        text_->Draw(S16(w / 2), S16(above ? h + GrCharSize : -4 * GrCharSize), 1, subtitle);
    });
}

void GrWindow::DrawText(const char* text, std::int16_t x, std::int16_t y) {
    Drawing([&] {
        UseWriter(0);
        text_->Draw(x, y, 0, text ? text : "");
    });
}

// ---- Plain operations ------------------------------------------------------------------------

void GrWindow::GetRect(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2,
                       std::int16_t& y2) const {
    x1 = x1_;
    y1 = y1_;
    x2 = x2_;
    y2 = y2_;
}

void GrWindow::GetItemRect(int i, std::int16_t& x1, std::int16_t& y1, std::int16_t& x2,
                           std::int16_t& y2) const {
    if (i >= 0 && i < ItemCount()) Item(i)->GetRect(x1, y1, x2, y2);
}

void GrWindow::SetRegion(std::int16_t rx1, std::int16_t ry1, std::int16_t rx2, std::int16_t ry2) {
    regionX1_ = rx1;
    regionY1_ = ry1;
    regionX2_ = rx2;
    regionY2_ = ry2;
}

bool GrWindow::InRegion(std::int32_t x, std::int32_t y) const {
    return x1_ + regionX1_ <= x && x <= x1_ + regionX2_ && y1_ + regionY1_ <= y &&
           y <= y1_ + regionY2_;
}

void GrWindow::SetAction(Action* action) { action_.reset(action); }

void GrWindow::SetBackground(std::uint16_t colour) {
    backColour0_ = backColour_ = colour;
    text_ = MakeWriter();
    Draw();
}

void GrWindow::FillArea(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    MouseCursorAside aside;
    pen_.SetModeValue(S16(drawMode_));
    pen_.SetColor(S16(backColour0_));
    pen_.SetOperation(0);
    pen_.FillRect(S16(x1 - x1_), S16(y1 - y1_), S16(x2 - x1), S16(y2 - y1));
    pen_.SetColor(S16(inkColour_));
}

void GrWindow::EraseRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                         std::uint16_t mode) {
    MouseCursorAside aside;
    pen_.SetModeValue(S16(mode));
    pen_.SetOperation(0);
    pen_.EraseRect(x1, y1, x2, y2);
    pen_.SetModeValue(S16(drawMode_));
}

void GrWindow::EraseAround(std::uint16_t mode, std::int16_t d) {
    EraseRect(S16(marginX1_ - d), S16(marginY1_ - d), S16(InnerWidth() + d), S16(InnerHeight() + d),
              mode);
}

void GrWindow::EraseAroundXY(std::int16_t dx, std::int16_t dy) {
    EraseRect(S16(marginX1_ - dx), S16(marginY1_ - dy), S16(InnerWidth() + dx),
              S16(InnerHeight() + dy), 2);
}

bool GrWindow::LeftClick() {
    return (GrEventState.buttons & kGrLeftChanged) && !(GrEventState.buttons & kGrLeftDown);
}

bool GrWindow::RightClick() {
    return (GrEventState.buttons & kGrRightChanged) && !(GrEventState.buttons & kGrRightDown);
}

// ---- Children --------------------------------------------------------------------------------

void GrWindow::ClearChildren() {
    children_.fill(nullptr);
    marks_.reset();
    activeChild_ = nullptr;
}

int GrWindow::AddChild(GrTrackable* child) {
    int free = -1;
    for (int i = 0; i < kMaxChildren; ++i) {
        if (children_[static_cast<std::size_t>(i)] == child) return i;
        if (free < 0 && !children_[static_cast<std::size_t>(i)]) free = i;
    }
    if (free >= 0) children_[static_cast<std::size_t>(free)] = child;
    return free;
}

void GrWindow::RemoveChild(GrTrackable* child) {
    if (!child) return;
    if (activeChild_ == child) activeChild_ = nullptr;
    for (auto& slot : children_) {
        if (slot == child) {
            slot = nullptr;
            return;
        }
    }
}

void GrWindow::EraseChildrenDown() {
    for (int i = kMaxChildren - 1; i >= 0; --i) {
        if (GrTrackable* c = children_[static_cast<std::size_t>(i)]) c->Erase();
    }
}

void GrWindow::DrawChildrenUp(const GrTrackable* except) {
    for (GrTrackable* c : children_) {
        if (c && c != except) c->Draw();
    }
}

GrTrackable* GrWindow::DispatchEvent() {
    if (!trackedCursor) return activeChild_;
    std::int32_t x = 0, y = 0;
    trackedCursor->Position(x, y);
    if (!InRegion(x, y)) return activeChild_;
    if (activeChild_) {
        Drop();
    } else {
        PickUp(x, y);
    }
    return activeChild_;
}

void GrWindow::PickUp(std::int32_t x, std::int32_t y) {
    GrTrackable* picked = nullptr;
    for (GrTrackable* c : children_) {
        if (c && c->HitTest(x, y)) {
            picked = c;
            break;
        }
    }
    if (!picked) return;
    trackedCursor->Erase();
    EraseChildrenDown();
    DrawChildrenUp(picked);
    picked->Draw();  // last, so that it lies on top
    trackedCursor->Draw();
    SetTrackedCursor(picked);
    picked->Show();
    activeChild_ = picked;
}

void GrWindow::Drop() {
    GrTrackable* child = activeChild_;
    child->Follow(false);
    child->Select(false);
    child->Erase();
    for (int i = kMaxChildren - 1; i >= 0; --i) {
        GrTrackable* c = children_[static_cast<std::size_t>(i)];
        if (c && c != child) c->Erase();
    }
    DrawChildrenUp(nullptr);
    activeChild_ = nullptr;
    SetTrackedCursor(mouseCursor);
}

void GrWindow::SetActiveChild(GrTrackable* child) {
    if (!child) return;
    child->Activate();
    activeChild_ = child;
    SetTrackedCursor(child);
    child->Show();
}

void GrWindow::ReleaseActiveChild() {
    if (!activeChild_) return;
    activeChild_->Select(false);
    activeChild_ = nullptr;
    SetTrackedCursor(mouseCursor);
}

void GrWindow::SelectChildAt(bool flag) {
    if (!mouseCursor) return;
    std::int32_t x = 0, y = 0;
    mouseCursor->Position(x, y);
    for (GrTrackable* c : children_) {
        if (c && c->HitTest(x, y)) {
            c->Select(flag);
            return;
        }
    }
}

void GrWindow::HideChildren() {
    marks_.reset();
    for (int i = kMaxChildren - 1; i >= 0; --i) {
        GrTrackable* c = children_[static_cast<std::size_t>(i)];
        if (c && c->IsVisible()) {
            c->Hide();
            marks_.set(static_cast<std::size_t>(i));
        }
    }
}

void GrWindow::ShowChildren(bool all) {
    for (int i = 0; i < kMaxChildren; ++i) {
        GrTrackable* c = children_[static_cast<std::size_t>(i)];
        if (!c || !(all || marks_.test(static_cast<std::size_t>(i)))) continue;
        c->Show();
        c->Follow(false);
    }
}

// ---- The pointer -----------------------------------------------------------------------------

void GrWindow::CentrePointer() { MovePointer(S16((x1_ + x2_) / 2), S16((y1_ + y2_) / 2)); }

void GrWindow::MovePointer(std::int16_t x, std::int16_t y) {
    if (!mouseCursor) return;
    mouseCursor->Hide();
    mouseCursor->MoveTo(x, y);
    mouseCursor->Show();
}

void GrWindow::HideCursorIfInside(bool& hidden) const {
    if (ContainsPointer() && mouseCursor && mouseCursor->IsVisible()) {
        mouseCursor->Hide();
        hidden = true;
    }
}

void GrWindow::ShowCursorIf(bool hidden) {
    if (hidden && mouseCursor) mouseCursor->Show();
}

// ---- Inner area ------------------------------------------------------------------------------

template <class F>
void GrWindow::Drawing(F draw) {
    MouseCursorAside aside;
    draw();
    pen_.SetModeValue(S16(drawMode_));
}

void GrWindow::SetInnerMargins(std::int16_t mx1, std::int16_t my1, std::int16_t mx2,
                               std::int16_t my2) {
    marginX1_ = mx1;
    marginY1_ = my1;
    marginX2_ = mx2;
    marginY2_ = my2;
    port_.Set(S16(x1_ + mx1), S16(y1_ + my1));
}

void GrWindow::GetInnerRect(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2,
                            std::int16_t& y2) const {
    x1 = S16(x1_ + marginX1_);
    y1 = S16(y1_ + marginY1_);
    x2 = S16(x2_ + marginX2_);
    y2 = S16(y2_ + marginY2_);
}

std::int16_t GrWindow::InnerWidth() const { return S16(x2_ + marginX2_ - x1_ - marginX1_); }
std::int16_t GrWindow::InnerHeight() const { return S16(y2_ + marginY2_ - y1_ - marginY1_); }

void GrWindow::FrameInner(std::uint16_t mode, std::uint16_t colour) {
    Drawing([&] {
        pen_.SetModeValue(S16(mode));
        pen_.SetColor(S16(colour));
        pen_.Rectangle(-1, -1, S16(InnerWidth() + 1), S16(InnerHeight() + 1));
    });
}

void GrWindow::HCentreLine(std::uint16_t mode, std::uint16_t colour) {
    const std::int16_t h = S16(InnerHeight() / 2);
    DrawStyledLine(-1, h, S16(InnerWidth() + 1), h, mode, colour, pen_.Operation());
}

void GrWindow::VCentreLine(std::uint16_t mode, std::uint16_t colour) {
    const std::int16_t w = S16(InnerWidth() / 2);
    DrawStyledLine(w, -1, w, S16(InnerHeight() + 1), mode, colour, pen_.Operation());
}

void GrWindow::CentreCircle(std::uint16_t mode, std::uint16_t colour) {
    Drawing([&] {
        pen_.SetModeValue(S16(mode));
        pen_.SetColor(S16(colour));
        const std::int16_t r = S16(InnerWidth() / 2);
        pen_.Circle(r, S16(InnerHeight() / 2), r);
    });
}

void GrWindow::DrawStyledLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                              std::uint16_t mode, std::uint16_t colour, std::int16_t op) {
    Drawing([&] {
        pen_.SetModeValue(S16(mode));
        pen_.SetColor(S16(colour));
        pen_.SetOperation(op);
        pen_.Line(x1, y1, x2, y2);
    });
}

void GrWindow::PlotDot(std::int16_t x, std::int16_t y, std::uint16_t mode, std::uint16_t colour,
                       std::int16_t op) {
    DrawStyledLine(x, y, S16(x + 1), S16(y + 1), mode, colour, op);
}

void GrWindow::DrawDashedLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                              std::uint16_t mode, std::uint16_t colour) {
    Drawing([&] {
        pen_.SetModeValue(S16(mode));
        pen_.SetColor(S16(colour));
        pen_.DashedLine(x1, y1, x2, y2, 10, 5);
    });
}

void GrWindow::DrawPolyline(const std::int16_t* points, int n, std::uint16_t mode,
                            std::uint16_t colour, std::int16_t op, bool sticks) {
    if (!points || n <= 0) return;
    Drawing([&] {
        pen_.SetModeValue(S16(mode));
        pen_.SetColor(S16(colour));
        pen_.SetOperation(op);
        std::vector<GrPoint> list(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            list[static_cast<std::size_t>(i)] = {points[2 * i], points[2 * i + 1]};
        if (!sticks) {
            pen_.Polygon(list.data(), n);
            return;
        }
        for (const GrPoint& p : list) pen_.Line(p.x, 0, p.x, p.y);
    });
}

void GrWindow::EraseInner(std::uint16_t mode) {
    EraseRect(marginX1_, marginY1_, S16(InnerWidth() + 1), S16(InnerHeight() + 1), mode);
}

void GrWindow::EraseInnerRect(std::uint16_t mode, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                              std::int16_t y2) {
    EraseRect(S16(x1 + marginX1_), S16(y1 + marginY1_), S16(x2 + marginX1_), S16(y2 + marginY1_),
              mode);
}

void GrWindow::DrawHAxis(double value, bool flagA, bool flagB, std::int32_t count,
                         std::int16_t direction, double value2) {
    std::int32_t from = x1_ + marginX1_, to = x2_ + marginX2_;
    if (direction < 1) std::swap(from, to);
    const std::int32_t y = y1_ + marginY1_;
    Drawing([&] { DrawAxis(from, y, to, y, value, flagA, 0, 0, flagB, count, value2, 1); });
}

void GrWindow::DrawVAxis(double value, bool flagA, bool flagB, std::int32_t count,
                         std::int16_t direction, double value2, bool left) {
    const std::int32_t x = left ? x1_ + marginX1_ : x2_ - marginX2_;
    std::int32_t from = y1_ + marginY1_, to = y2_ + marginY2_;
    if (direction < 1) std::swap(from, to);
    Drawing(
        [&] { DrawAxis(x, from, x, to, value, flagA, 2, 1, flagB, count, value2, left ? 1 : 0); });
}

void GrWindow::DrawValueScale(double low, double range, std::int16_t direction,
                              std::int16_t ticks) {
    const std::int32_t x = x1_ + marginX1_;
    const auto labels =
        ValueScaleLabels(low, range, direction, ticks, y1_ + marginY1_, y2_ + marginY2_);
    Drawing([&] {
        // Labels stand upright beside their ticks, in the underlay.
        text_->SetAngle(90);
        text_->SetMode(1);
        text_->SetColors(S16(inkColour_), S16(kTextBackground));
        for (const GrScaleLabel& label : labels) {
            text_->Draw(ToLocalX(S16(x - 10)), ToLocalY(S16(label.y)), 0, label.text.c_str());
            pen_.SetModeValue(S16(drawMode_));
            pen_.SetColor(S16(kTickColour));
            pen_.SetOperation(kXorOperation);
            pen_.Line(ToLocalX(S16(x - 8)), ToLocalY(S16(label.y)), ToLocalX(S16(x)),
                      ToLocalY(S16(label.y)));
        }
        text_->SetAngle(0);
        text_->SetMode(S16(drawMode_));
        pen_.SetOperation(0);
        pen_.SetColor(S16(inkColour_));
    });
}

void GrWindow::DrawCaptions(const char* left, const char* right) {
    Drawing([&] {
        UseWriter(0);
        text_->Draw(0, S16(-2 * GrCharSize), 0, left ? left : "");
        text_->Draw(InnerWidth(), S16(-2 * GrCharSize), 2, right ? right : "");
    });
}

void GrWindow::DrawSideCaptions(const char* first, const char* second) {
    Drawing([&] {
        UseWriter(2);
        text_->Draw(S16(-GrCharSize / 2), 0, 2, first ? first : "");
        text_->Draw(S16(-GrCharSize / 2), InnerHeight(), 2, second ? second : "");
    });
}

void GrWindow::AddItem(std::unique_ptr<GrWindow> item) {
    if (!item) return;
    if (!currentItem_) currentItem_ = item.get();
    items_.push_back(std::move(item));
}
