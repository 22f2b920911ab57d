// The scroll bar: a small window with two arrow parts and a thumb part that shows where a
// scrolled window stands and turns presses, held arrows and thumb drags into S_VSCROLL and
// S_HSCROLL steps. A window that scrolls keeps the bar as a support object along its right
// (vertical) or bottom (horizontal) edge and tells it where it stands with S_VSCROLL_SET and
// S_HSCROLL_SET events built by ScrollSetEvent.
#pragma once
#include <cstdint>

#include "PC/toolkit/controls/button.h"
#include "PC/toolkit/controls/tracker.h"
#include "PC/toolkit/window/uiwindow.h"

// ---- Scroll flags (16-bit) ------------------------------------------------------------------
constexpr std::uint16_t SBF_CORNER =
    0x0001;  // the square where a vertical and a horizontal bar meet
constexpr std::uint16_t SBF_VERTICAL = 0x0002;
constexpr std::uint16_t SBF_HORIZONTAL = 0x0004;

// ---- Which piece of a scroll bar a button is: arrow or thumb (16-bit) --------------------------
constexpr std::uint16_t SBP_UP_ARROW = 0x0001;
constexpr std::uint16_t SBP_VTHUMB = 0x0002;
constexpr std::uint16_t SBP_DOWN_ARROW = 0x0004;
constexpr std::uint16_t SBP_LEFT_ARROW = 0x0010;
constexpr std::uint16_t SBP_HTHUMB = 0x0020;
constexpr std::uint16_t SBP_RIGHT_ARROW = 0x0040;
constexpr std::uint16_t SBP_ARROWS = 0x0055;
constexpr std::uint16_t SBP_THUMBS = 0x0022;

// The object flags a window gives the scroll bars it makes for itself (support, fill, border).
constexpr std::uint16_t kScrollBarObjectFlags = 0x0224;

// Where a scrolled window stands. The same five values, in this order, are the data words of
// S_VSCROLL_SET and S_HSCROLL_SET events; S_VSCROLL and S_HSCROLL carry their step in the fifth
// (delta) word: negative towards the minimum (up, left), positive towards the maximum.
struct ScrollInfo {
    std::int32_t current = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t showing = 0;  // the page step
    std::int32_t delta = 0;    // the line step
    friend bool operator==(const ScrollInfo&, const ScrollInfo&) = default;
};

// An S_VSCROLL_SET or S_HSCROLL_SET event carrying the record.
UI_EVENT ScrollSetEvent(int type, const ScrollInfo& info);
// An S_VSCROLL or S_HSCROLL event carrying the step.
UI_EVENT ScrollStepEvent(int type, int step);
// The record in an event's data words.
ScrollInfo ScrollInfoOf(const UI_EVENT& event);

// The arrow pictures: 7 x 7 pixels, one byte per pixel, rows from the top, 0 black and 0xFF the
// background.
constexpr int kScrollArrowSize = 7;
extern const std::int8_t upArrowBitmap[49];
extern const std::int8_t downArrowBitmap[49];
extern const std::int8_t leftArrowBitmap[49];
extern const std::int8_t rightArrowBitmap[49];
// The characters the parts show on a text display.
constexpr char kUpArrowChar = 0x1E;
constexpr char kDownArrowChar = 0x1F;
constexpr char kLeftArrowChar = 0x11;
constexpr char kRightArrowChar = 0x10;
constexpr char kThumbChar = static_cast<char>(0x9E);

class UI_SCROLL_BAR;

// ---- One part of a scroll bar: an arrow or the thumb -----------------------------------------

class UI_SCROLL_BUTTON : public UI_BUTTON {
public:
    explicit UI_SCROLL_BUTTON(std::uint16_t partType);
    ~UI_SCROLL_BUTTON() override = default;

    // Keeps the part's relief one pixel deep across flag changes.
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;

    bool IsArrow() const { return (partType & SBP_ARROWS) != 0; }
    bool IsThumb() const { return (partType & SBP_THUMBS) != 0; }

    std::uint16_t partType;
};

// ---- The bar --------------------------------------------------------------------------------

class UI_SCROLL_BAR : public UI_WINDOW {
public:
    UI_SCROLL_BAR(int left, int top, int width, int height, std::uint16_t scrollFlags,
                  std::uint16_t woFlags = 0);
    // With a record and a user function (copied after initialisation).
    UI_SCROLL_BAR(int left, int top, int width, int height, const ScrollInfo& info,
                  std::uint16_t scrollFlags, std::uint16_t woFlags, std::uint16_t woAdvancedFlags,
                  UI_USER_FUNCTION userFunction);
    ~UI_SCROLL_BAR() override;

    // Type ID 0 stands for scroll_bar (1005). 0 and 6 rebuild the parts; 3, 4, 5 under 0 or
    // 1005 read, set and clear the scroll flags (16-bit data); 257 stores the current value
    // into the 32-bit data, 258 sets it from the data.
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;

    bool IsVertical() const { return (scrollFlags & SBF_VERTICAL) != 0; }
    bool IsHorizontal() const { return (scrollFlags & SBF_HORIZONTAL) != 0; }
    bool IsCorner() const { return (scrollFlags & SBF_CORNER) != 0; }
    const ScrollInfo& Info() const { return info; }
    // The track: the part of the bar between the arrows (the bar's region when it has none).
    Region Track() const;
    // Sends a step (S_VSCROLL or S_HSCROLL) to the parent (a bar the parent keeps as its own)
    // or to the bar itself.
    void SendStep(const UI_EVENT& step);

    // Hundredths of a second between the steps of a held arrow (a toolkit setting).
    static int repeatInterval;

    std::uint16_t scrollFlags;
    ScrollInfo info;
    UI_SCROLL_BUTTON* firstArrow = nullptr;  // up or left
    UI_SCROLL_BUTTON* thumb = nullptr;
    UI_SCROLL_BUTTON* lastArrow = nullptr;  // down or right

protected:
    // Subtracts and deletes the parts and makes new ones for the bar's direction.
    void RebuildParts();
    // The step of a press on the current part (an arrow) or, without one, on the track.
    UI_EVENT StepEvent(const UI_POSITION& press) const;
    // Moves the thumb to where the record says; with redraw, redraws the area it left and took.
    void PlaceThumb(bool redraw);
    int Scroll(const UI_EVENT& event, int code);
    int Geometry(const UI_EVENT& event, int code);
    int Press(const UI_EVENT& event, int code);
    // Steps again while an arrow is held, until the release.
    void Repeat(const UI_EVENT& press);

private:
    // Set while a held arrow repeats: cleared when the bar is destroyed meanwhile.
    bool* alive_ = nullptr;
};

// ---- The thumb drag -------------------------------------------------------------------------

// Lives from a press on the thumb to the release: moves a one-pixel XOR outline of the thumb
// along the track and, at the release inside the bar, sends the step that brings the thumb
// where it was dropped.
class ThumbDrag : public ItemNode {
public:
    ThumbDrag(UI_SCROLL_BAR* bar, const UI_EVENT& press);
    ~ThumbDrag() override;

    // The tracker deletes itself at the release (or S_CLOSE).
    int Event(const UI_EVENT& event) override;

    UI_SCROLL_BAR* bar;
    Region start;      // the thumb at the press
    Region moving;     // the outline as it now stands
    UI_POSITION last;  // the pointer position last seen
    Region bounds;     // the track, one pixel wider on every side

private:
    void Outline(const Region& r);
    void End(const UI_POSITION& release);

    bool outlined_ = false;
};
