// The rectangular window of the analysis and plot screens. It draws through its own port, pen and
// text writer, keeps item sub-windows (menus, result rows, text items), holds up to 64 graphic
// cursors as children that a left click picks up and drops, saves the pixels under itself while
// shown, and offers the drawing that the screens do inside their plot areas. Coordinates are
// device pixels, y upward from the bottom row; a rectangle includes both corners. The window
// list hands each pointer event to the current window (SetEventState, then HandleEvent).
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PC/graphics/device/grpen.h"
#include "PC/graphics/device/grtext.h"
#include "PC/graphics/device/pixelsave.h"
#include "PC/graphics/windows/grtrackable.h"
#include "PC/graphics/windows/grshared.h"

class Action;

// What HandleEvent answers.
enum GrStatus : int {
    GrKeep = 2,      // used; this window keeps the pointer's attention
    GrFinished = 3,  // a selection finished
    GrNotMine = 4,   // not for this window
    GrOutside = 5,   // outside with no button down (menu items)
};

// One label of a value scale: its value, screen y and text.
struct GrScaleLabel {
    double value = 0;
    std::int32_t y = 0;
    std::string text;
    bool operator==(const GrScaleLabel&) const = default;
};
// The step and decimals of a value scale of `ticks` steps over `range`.
struct GrScaleStep {
    double step = 0;
    int decimals = 0;
};
GrScaleStep ValueScaleStep(double range, std::int16_t ticks);
// The labels of a scale whose inner area runs from screen y `bottom` to `top`.
std::vector<GrScaleLabel> ValueScaleLabels(double low, double range, std::int16_t direction,
                                           std::int16_t ticks, std::int32_t bottom,
                                           std::int32_t top);

class GrWindow {
public:
    static constexpr int kMaxChildren = 64;
    using Callback = std::int16_t (*)();

    GrWindow(const std::int16_t* rect, std::uint16_t ink, std::uint16_t back,
             std::uint16_t mode = 0);
    GrWindow(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint16_t ink,
             std::uint16_t back, std::uint16_t mode = 0);
    virtual ~GrWindow();
    GrWindow(const GrWindow&) = delete;
    GrWindow& operator=(const GrWindow&) = delete;

    virtual bool ContainsPointer() const;
    virtual void Draw();
    virtual void Fill();
    virtual void SaveUnder();
    virtual void RestoreUnder();
    virtual void Close(bool restore);
    virtual void Highlight() {}
    virtual void Unhighlight() {}
    virtual void HighlightItem(int i);
    virtual void UnhighlightItem(int i);
    virtual void RegionChanged(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
    virtual void SetTrackedCursor(GrTrackable* cursor);
    virtual void SetEventState(std::int16_t x, std::int16_t y, std::uint16_t buttons,
                               std::int16_t dx, std::int16_t dy);
    virtual void GetEventState(std::int16_t& x, std::int16_t& y, std::uint16_t& buttons,
                               std::int16_t& dx, std::int16_t& dy) const;
    virtual void SetRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
    // Serves windows with items; a window without items overrides it.
    virtual int HandleEvent();
    virtual bool OnSelect() { return false; }
    virtual void DrawTitles(const char* title, const char* subtitle, bool above);
    virtual void DrawText(const char* text, std::int16_t x, std::int16_t y);

    void GetRect(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2, std::int16_t& y2) const;
    void GetItemRect(int i, std::int16_t& x1, std::int16_t& y1, std::int16_t& x2,
                     std::int16_t& y2) const;
    void SetRegion(std::int16_t rx1, std::int16_t ry1, std::int16_t rx2, std::int16_t ry2);
    bool InRegion(std::int32_t x, std::int32_t y) const;
    bool PointerInRegion() const { return InRegion(GrEventState.x, GrEventState.y); }
    void SetCallback(Callback fn) { callback_ = fn; }
    // Takes the action; the previous one is deleted.
    void SetAction(Action* action);
    void SetBackground(std::uint16_t colour);
    void FillArea(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
    void EraseRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                   std::uint16_t mode);
    void EraseAround(std::uint16_t mode, std::int16_t d);
    void EraseAroundXY(std::int16_t dx, std::int16_t dy);

    // Click queries on the last event: the button went up.
    static bool LeftClick();
    static bool RightClick();
    static bool AnyClick() { return LeftClick() || RightClick(); }
    static bool PointerMoved() { return GrEventState.dx != 0 || GrEventState.dy != 0; }

    void ClearChildren();
    // The slot that holds the child, else the first free one; -1 when all are taken.
    int AddChild(GrTrackable* child);
    void RemoveChild(GrTrackable* child);
    GrTrackable* Child(int slot) const { return children_[static_cast<std::size_t>(slot)]; }
    // A left click inside: picks a child up or drops the active one; answers the active child.
    GrTrackable* DispatchEvent();
    void SetActiveChild(GrTrackable* child);
    void ReleaseActiveChild();
    GrTrackable* ActiveChild() const { return activeChild_; }
    void SelectChildAt(bool flag);
    void HideChildren();
    void ShowChildren(bool all);
    bool Marked(int slot) const { return marks_.test(static_cast<std::size_t>(slot)); }

    void CentrePointer();
    void MovePointer(std::int16_t x, std::int16_t y);
    void HideCursorIfInside(bool& hidden) const;
    static void ShowCursorIf(bool hidden);

    std::int16_t DeviceX(std::int16_t x) const { return port_.MapX(x); }
    std::int16_t DeviceY(std::int16_t y) const { return port_.MapY(y); }
    std::int16_t ToLocalX(std::int16_t x) const { return port_.ToLocalX(x); }
    std::int16_t ToLocalY(std::int16_t y) const { return port_.ToLocalY(y); }
    void ToLocal(std::int16_t& x, std::int16_t& y) const {
        x = ToLocalX(x);
        y = ToLocalY(y);
    }
    std::int16_t ToScreenX(std::int16_t x) const { return port_.ToScreenX(x); }
    std::int16_t ToScreenY(std::int16_t y) const { return port_.ToScreenY(y); }

    void SetInnerMargins(std::int16_t mx1, std::int16_t my1, std::int16_t mx2, std::int16_t my2);
    void GetInnerRect(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2, std::int16_t& y2) const;
    // Inner width and height in port units.
    std::int16_t InnerWidth() const;
    std::int16_t InnerHeight() const;
    void FrameInner(std::uint16_t mode, std::uint16_t colour);
    void HCentreLine(std::uint16_t mode, std::uint16_t colour);
    void VCentreLine(std::uint16_t mode, std::uint16_t colour);
    void CentreCircle(std::uint16_t mode, std::uint16_t colour);
    void DrawStyledLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                        std::uint16_t mode, std::uint16_t colour, std::int16_t op);
    void PlotDot(std::int16_t x, std::int16_t y, std::uint16_t mode, std::uint16_t colour,
                 std::int16_t op);
    void DrawDashedLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                        std::uint16_t mode, std::uint16_t colour);
    void DrawPolyline(const std::int16_t* points, int n, std::uint16_t mode, std::uint16_t colour,
                      std::int16_t op, bool sticks);
    void EraseInner(std::uint16_t mode);
    void EraseInnerRect(std::uint16_t mode, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                        std::int16_t y2);
    // Axes along the inner rectangle's lower edge and along its left or right side.
    void DrawHAxis(double value, bool flagA, bool flagB, std::int32_t count, std::int16_t direction,
                   double value2);
    void DrawVAxis(double value, bool flagA, bool flagB, std::int32_t count, std::int16_t direction,
                   double value2, bool left);
    void DrawValueScale(double low, double range, std::int16_t direction, std::int16_t ticks);
    void DrawCaptions(const char* left, const char* right);
    void DrawSideCaptions(const char* first, const char* second);

    // Item sub-windows (owned).
    void AddItem(std::unique_ptr<GrWindow> item);
    int ItemCount() const { return static_cast<int>(items_.size()); }
    GrWindow* Item(int i) const { return items_[static_cast<std::size_t>(i)].get(); }
    GrWindow* CurrentItem() const { return currentItem_; }
    bool Saved() const { return saved_; }

protected:
    // Runs a drawing with the pointer cursor out of the picture and the pen left at drawMode.
    template <class F>
    void Drawing(F draw);
    void UseWriter(std::int16_t alignment);

    GrPort port_;
    GrPen pen_;
    std::unique_ptr<GrText> text_;
    std::vector<std::unique_ptr<GrWindow>> items_;
    Callback callback_ = nullptr;
    std::unique_ptr<Action> action_;
    std::int16_t x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    std::uint16_t drawMode_ = 0;
    std::uint16_t inkColour0_ = 0, backColour0_ = 0;
    std::uint16_t inkColour_ = 0, backColour_ = 0;
    GrWindow* currentItem_ = nullptr;
    std::array<GrTrackable*, kMaxChildren> children_{};
    std::bitset<kMaxChildren> marks_;
    GrTrackable* activeChild_ = nullptr;
    bool inside_ = false;
    std::int16_t marginX1_ = 0, marginY1_ = 0, marginX2_ = 0, marginY2_ = 0;
    GrPixelRect savedUnder_;
    bool saved_ = false;
    std::int16_t regionX1_ = 0, regionY1_ = 0, regionX2_ = 0, regionY2_ = 0;

private:
    std::unique_ptr<GrText> MakeWriter() const;
    void EraseChildrenDown();
    void DrawChildrenUp(const GrTrackable* except);
    void PickUp(std::int32_t x, std::int32_t y);
    void Drop();
};
