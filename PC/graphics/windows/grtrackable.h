// What the graphic windows and their list need of a cursor drawn into the picture: the arrow
// that stands for the pointer, its busy form, and the cursors a plot holds as children. The
// drawn cursors (PC/offline/cursors) come in through GrCursorTrack; `GrMarkCursor` keeps its
// place and its visibility and draws nothing (tests, and windows that need no picture).
#pragma once
#include <cstdint>

class GrTrackable {
public:
    virtual ~GrTrackable() = default;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Puts the cursor into the picture, or takes it out, without changing whether it counts as
    // shown.
    virtual void Draw() = 0;
    virtual void Erase() = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsDrawn() const = 0;

    virtual void MoveTo(std::int32_t x, std::int32_t y) = 0;
    // Moves by a pointer motion (the cursor applies its own speed factors).
    virtual void MoveBy(std::int32_t dx, std::int32_t dy) = 0;
    virtual void Position(std::int32_t& x, std::int32_t& y) const = 0;
    // Back to its first state: hidden, not following, not selected.
    virtual void Reset() = 0;

    // The point lies on the cursor (a pick-up by the pointer).
    virtual bool HitTest(std::int32_t x, std::int32_t y) const = 0;
    virtual void Follow(bool on) = 0;
    virtual void Select(bool on) = 0;
    virtual bool Selected() const = 0;
    // Told when a window makes it its active child.
    virtual void Activate() {}
    // A trace was drawn over it while it stayed on (see GrPointer::RepaintProfile).
    virtual void RepaintProfile(const std::int16_t*, std::int32_t, std::int32_t, std::int32_t,
                                std::int32_t, std::int32_t, std::int32_t) {}
    // The picture area it covers (device pixels, corners inclusive).
    virtual void Bounds(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2,
                        std::int32_t& y2) const = 0;
};

// A cursor held to the 1024 x 768 picture that keeps its state only.
class GrMarkCursor : public GrTrackable {
public:
    // Half the side of the square it answers hits on and reports as its area.
    explicit GrMarkCursor(std::int32_t reach = 8) : reach_(reach) {}

    void Show() override { visible_ = drawn_ = true; }
    void Hide() override { visible_ = drawn_ = false; }
    void Draw() override { drawn_ = true; }
    void Erase() override { drawn_ = false; }
    bool IsVisible() const override { return visible_; }
    bool IsDrawn() const override { return drawn_; }
    void MoveTo(std::int32_t x, std::int32_t y) override;
    void MoveBy(std::int32_t dx, std::int32_t dy) override { MoveTo(x_ + dx, y_ + dy); }
    void Position(std::int32_t& x, std::int32_t& y) const override {
        x = x_;
        y = y_;
    }
    void Reset() override;
    bool HitTest(std::int32_t x, std::int32_t y) const override;
    void Follow(bool on) override { following_ = on; }
    bool Following() const { return following_; }
    void Select(bool on) override { selected_ = on; }
    bool Selected() const override { return selected_; }
    void Activate() override { ++activations_; }
    int Activations() const { return activations_; }
    void Bounds(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2,
                std::int32_t& y2) const override;

private:
    std::int32_t reach_;
    std::int32_t x_ = 0, y_ = 0;
    bool visible_ = false, drawn_ = false, following_ = false, selected_ = false;
    int activations_ = 0;
};

extern GrTrackable* mouseCursor;

// Keeps the pointer cursor out of one drawing when it is visible, and shows it again after.
class MouseCursorAside {
public:
    MouseCursorAside() {
        if (mouseCursor && mouseCursor->IsVisible()) {
            hidden_ = mouseCursor;
            hidden_->Hide();
        }
    }
    ~MouseCursorAside() {
        if (hidden_) hidden_->Show();
    }
    MouseCursorAside(const MouseCursorAside&) = delete;
    MouseCursorAside& operator=(const MouseCursorAside&) = delete;

private:
    GrTrackable* hidden_ = nullptr;
};
