#include "PC/graphics/windows/gwinlist.h"

#include <algorithm>

#include "PC/graphics/windows/grcursortrack.h"
#include "PC/graphics/windows/grshared.h"
#include "PC/graphics/windows/grwindow.h"
#include "PC/offline/cursors/arrows.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/servicetrace.h"

GwinList* gwinList = nullptr;

namespace {
constexpr int kSelectionFinished = 3;  // a selection finished
constexpr int kNotForThisWindow = 4;

// Debug texts print the low 32 bits of an address.
unsigned Low32(const void* p) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)); }
}  // namespace

GwinList::GwinList()
    : GwinList(std::make_unique<GrCursorTrack>(std::make_unique<GrArrow>()),
               std::make_unique<GrCursorTrack>(std::make_unique<GrHourglass>())) {}

GwinList::GwinList(std::unique_ptr<GrTrackable> arrow, std::unique_ptr<GrTrackable> busy)
    : arrow_(std::move(arrow)), busy_(std::move(busy)) {
    TraceServiceCall("GwinList::GwinList");
    mouseCursor = arrow_.get();
    Reset();
    SetGrPointerCursor(this);
    SetGraphicMotionSink(this);
}

GwinList::~GwinList() {
    if (GrPointerCursor() == this) SetGrPointerCursor(nullptr);
    if (&CurrentGraphicMotionSink() == this) SetGraphicMotionSink(nullptr);
    for (GrTrackable** global : {&mouseCursor, &trackedCursor}) {
        if (*global == arrow_.get() || *global == busy_.get()) *global = nullptr;
    }
    if (gwinList == this) gwinList = nullptr;
}

void GwinList::Reset() {
    SetShown(false);
    keep_ = false;
    windows_.fill(nullptr);
    count_ = 0;
    current_ = nullptr;
    if (mouseCursor) {
        mouseCursor->Hide();
        mouseCursor->Reset();
    }
    cursor_ = mouseCursor;
    trackedCursor = mouseCursor;
    RedrawAll();
}

void GwinList::RedrawAll() {
    for (int i = 0; i < count_; ++i) windows_[static_cast<std::size_t>(i)]->Draw();
}

int GwinList::IndexOf(const GrWindow* window) const {
    for (int i = 0; i < count_; ++i) {
        if (windows_[static_cast<std::size_t>(i)] == window) return i;
    }
    return -1;
}

void GwinList::Add(GrWindow* window) {
    if (!window || IndexOf(window) >= 0) return;
    if (count_ >= kMaxWindows) sys_abort("gwin list");
    windows_[static_cast<std::size_t>(count_++)] = window;
    window->Draw();
    openMenuDepth = 0;
    current_ = window;
}

void GwinList::Remove(GrWindow* window, bool restore) {
    const int at = IndexOf(window);
    if (at < 0) return;
    std::copy(windows_.begin() + at + 1, windows_.begin() + count_, windows_.begin() + at);
    windows_[static_cast<std::size_t>(--count_)] = nullptr;
    window->ReleaseActiveChild();
    window->Close(restore);
    current_ = count_ > 0 ? windows_[0] : nullptr;
}

void GwinList::MouseMove(std::int32_t dx, std::int32_t dy, std::int32_t buttons) {
    std::int32_t x = 0, y = 0;
    GetPosition(x, y);
    if (buttonMask_ > 0) buttons &= 0xFF;
    Debug(dtMouse, "graf mouse dx:%d dy:%d stat:%x keep:%d cursor:%x maincur:%x\n", dx, dy,
          static_cast<unsigned>(buttons), keep_ ? 1 : 0, Low32(cursor_), Low32(mouseCursor));
    if (cursor_ && (dx != 0 || dy != 0)) {
        cursor_->MoveBy(dx, dy);
        GetPosition(x, y);
        // What the windows see is how far the cursor really went (it stops at the edges).
        dx = x_ - x;
        dy = y_ - y;
        Debug(dtMouse, "updated dx:%d dy:%d\n", dx, dy);
    }
    if (count_ > 0) {
        current_->SetEventState(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                static_cast<std::uint16_t>(buttons), static_cast<std::int16_t>(dx),
                                static_cast<std::int16_t>(dy));
        const int status = current_->HandleEvent();
        if (status == kSelectionFinished || status == kNotForThisWindow) HandOver();
    }
    GrTimer::ClearExpired();
}

void GwinList::HandOver() {
    GrWindow* next = nullptr;
    for (int i = 0; i < count_ && !next; ++i) {
        GrWindow* window = windows_[static_cast<std::size_t>(i)];
        if (!window) sys_abort("gwin list");
        if (window != current_ && window->HandleEvent() != kNotForThisWindow) next = window;
    }
    current_ = next ? next : windows_[0];
    openMenuDepth = 0;
}

void GwinList::Idle() {
    if (!GrTimer::Expired() || count_ == 0) return;
    MouseMove(0, 0, GrEventState.buttons & ~(kGrLeftChanged | kGrRightChanged));
}

void GwinList::SwitchCursor(bool alternate) {
    GrTrackable* target = alternate ? busy_.get() : arrow_.get();
    GrTrackable* old = mouseCursor;
    if (target == old) return;
    if (old) {
        std::int32_t x = 0, y = 0;
        old->Position(x, y);
        target->MoveTo(x, y);
        if (old->IsDrawn()) {
            old->Hide();
            target->Show();
        }
    }
    if (trackedCursor == old) trackedCursor = target;
    if (cursor_ == old) cursor_ = target;
    mouseCursor = target;
}

void GwinList::ValidateCursor() {
    if (current_) {
        cursor_ = trackedCursor;
    } else if (cursor_ != mouseCursor) {
        cursor_ = nullptr;
    }
    if (cursor_) return;
    Debug(dtMouse, "maincur had to be restored\n");
    cursor_ = mouseCursor;
    if (!cursor_) return;
    cursor_->MoveTo(x_, y_);
    if (shown_) cursor_->Draw();
}

bool GwinList::IsPointerShown() {
    if (!shown_) return false;
    ValidateCursor();
    return cursor_ == mouseCursor;
}

void GwinList::GetPosition(std::int32_t& x, std::int32_t& y) {
    if (shown_) {
        ValidateCursor();
        if (cursor_) cursor_->Position(x_, y_);
    }
    x = x_;
    y = y_;
}

void GwinList::SetPosition(std::int32_t x, std::int32_t y) {
    x_ = x;
    y_ = y;
    if (cursor_) cursor_->MoveTo(x, y);
}

void GwinList::ShowAt(std::int32_t x, std::int32_t y) {
    ValidateCursor();
    SetPosition(x, y);
    if (cursor_) cursor_->Show();
    SetShown(true);
}

void GwinList::ShowHere() {
    std::int32_t x = 0, y = 0;
    GetPosition(x, y);
    ShowAt(x, y);
}

void GwinList::HideCursor() {
    if (!shown_) return;
    SetShown(false);
    ValidateCursor();
    if (cursor_) cursor_->Hide();
}

bool GwinList::IsShown() { return shown_ && cursor_ && cursor_->IsDrawn(); }

bool GwinList::Overlaps(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    if (!cursor_) return false;
    std::int32_t cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
    cursor_->Bounds(cx1, cy1, cx2, cy2);
    return cx1 <= x2 && x1 <= cx2 && cy1 <= y2 && y1 <= cy2;
}

void GwinList::RepaintProfile(const std::int16_t* values, std::int32_t x0, std::int32_t y0,
                              std::int32_t step, std::int32_t n, std::int32_t colour,
                              std::int32_t operation) {
    if (cursor_) cursor_->RepaintProfile(values, x0, y0, step, n, colour, operation);
}

void GwinList::Hide() {
    if (cursor_) cursor_->Erase();
}

void GwinList::Show() {
    if (cursor_) cursor_->Draw();
}

void GwinList::SetShown(bool shown) {
    shown_ = shown;
    // The pointers read it before they repaint over new background.
    SetGwinListActive(shown);
}
