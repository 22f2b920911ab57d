// A drawn cursor (the cursor family's GrCursor) as the window list and the windows see it.
// Visible means on the screen; showing a cursor that was never switched on activates it, which
// also lets it move; the selection flag is the cursor's grabbed flag; following the mouse is
// the list's business (it moves the tracked cursor), so it is only noted here.
#pragma once
#include <memory>

#include "PC/graphics/windows/grtrackable.h"
#include "PC/offline/cursors/grcursor.h"

class GrCursorTrack : public GrTrackable {
public:
    // Owns the cursor; it is held to the 1024 x 768 picture.
    explicit GrCursorTrack(std::unique_ptr<GrCursor> cursor);

    GrCursor& Cursor() { return *cursor_; }

    void Show() override;
    void Hide() override { cursor_->hide(); }
    void Draw() override { cursor_->show(); }
    void Erase() override { cursor_->hide(); }
    bool IsVisible() const override { return cursor_->isDrawn(); }
    bool IsDrawn() const override { return cursor_->isDrawn(); }
    void MoveTo(std::int32_t x, std::int32_t y) override;
    void MoveBy(std::int32_t dx, std::int32_t dy) override;
    void Position(std::int32_t& x, std::int32_t& y) const override;
    void Reset() override;
    bool HitTest(std::int32_t x, std::int32_t y) const override;
    void Follow(bool on) override { following_ = on; }
    bool Following() const { return following_; }
    void Select(bool on) override { cursor_->setGrabbed(on); }
    bool Selected() const override { return cursor_->isGrabbed(); }
    void Activate() override { cursor_->activate(); }
    void RepaintProfile(const std::int16_t* values, std::int32_t x0, std::int32_t y0,
                        std::int32_t step, std::int32_t n, std::int32_t colour,
                        std::int32_t operation) override;
    void Bounds(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2,
                std::int32_t& y2) const override;

private:
    std::unique_ptr<GrCursor> cursor_;
    bool following_ = false;
};
