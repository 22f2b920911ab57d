// The list of graphic windows that take part in mouse handling, and the pointer cursor drawn
// into the picture while the image window is in graphic-mouse mode. Each pointer motion moves
// the cursor and goes, with the button state, to the current window; a window that finishes a
// selection (status 3) or does not want the event (status 4) lets the mouse go to the first
// other window that will take it. The list installs itself as the drawing port's pointer, so
// text and clears keep the cursor out of their pixels, and as the sink of graphic pointer motion.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "PC/graphics/device/grpointer.h"
#include "PC/graphics/input/pointermotion.h"
#include "PC/graphics/windows/grtrackable.h"
#include "System/heap.h"

class GrWindow;

class GwinList : public GrPointer, public GraphicMotionSink, public HeapAllocated {
public:
    static constexpr int kMaxWindows = 10;

    // The arrow and the busy cursor; the drawn arrow and hourglass when none are given.
    GwinList();
    GwinList(std::unique_ptr<GrTrackable> arrow, std::unique_ptr<GrTrackable> busy);
    ~GwinList() override;
    GwinList(const GwinList&) = delete;
    GwinList& operator=(const GwinList&) = delete;

    void Reset();
    void RedrawAll();
    // A full list ends the program ("gwin list").
    void Add(GrWindow* window);
    void Remove(GrWindow* window, bool restore);
    void MouseMove(std::int32_t dx, std::int32_t dy, std::int32_t buttons) override;
    // Turns an expired window timer into an event without motion.
    void Idle();
    void SwitchCursor(bool alternate);
    void ValidateCursor();
    bool IsPointerShown();
    void GetPosition(std::int32_t& x, std::int32_t& y);
    void SetPosition(std::int32_t x, std::int32_t y);
    void ShowAt(std::int32_t x, std::int32_t y);
    void ShowHere();
    void HideCursor();
    void SetKeep() { keep_ = true; }
    void ClearKeep() { keep_ = false; }
    bool GetKeep() const { return keep_; }
    // While above 0 only the low 8 bits of the buttons reach the windows.
    void MaskButtons() { ++buttonMask_; }
    void UnmaskButtons() {
        if (buttonMask_ > 0) --buttonMask_;
    }

    int Count() const { return count_; }
    GrWindow* Window(int i) const {
        return i >= 0 && i < count_ ? windows_[static_cast<std::size_t>(i)] : nullptr;
    }
    GrWindow* Current() const { return current_; }
    GrTrackable* Cursor() const { return cursor_; }
    GrTrackable* Arrow() const { return arrow_.get(); }
    GrTrackable* Busy() const { return busy_.get(); }
    bool Shown() const { return shown_; }

    // The drawing port's view of the pointer cursor.
    bool IsShown() override;
    bool Overlaps(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
    void Hide() override;
    void Show() override;
    void RepaintProfile(const std::int16_t* values, std::int32_t x0, std::int32_t y0,
                        std::int32_t step, std::int32_t n, std::int32_t colour,
                        std::int32_t operation) override;

private:
    int IndexOf(const GrWindow* window) const;
    void HandOver();
    void SetShown(bool shown);

    std::array<GrWindow*, kMaxWindows> windows_{};
    GrWindow* current_ = nullptr;
    int count_ = 0;
    GrTrackable* cursor_ = nullptr;
    std::unique_ptr<GrTrackable> arrow_;
    std::unique_ptr<GrTrackable> busy_;
    std::int32_t x_ = 0, y_ = 0;
    bool shown_ = false;
    bool keep_ = false;
    int buttonMask_ = 0;
};

// The one list of the process, made by the core main.
extern GwinList* gwinList;
