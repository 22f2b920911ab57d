// The image window's input device: it routes the pointer (mouse or trackball) either to the
// toolkit's windows (mode 1: pointer events go to the event queue, the system pointer shows the
// requested shape) or to the graphic windows drawn in the picture (mode 2: the system pointer is
// captured and hidden over the image window, the graphic window list's cursor is shown and moved
// instead). Mode 0 leaves the pointer alone. Nesting counts show the busy pointer while long
// operations run (enter), cut the buttons to their low byte (busy) and hold the shape while the
// on-line help runs (help).
//
// Everything the device asks of the window system goes through an ImagePointerHost, so tests
// record the requests and the program sends them as display requests 789 and 790.
#pragma once
#include <cstdint>

#include "PC/toolkit/display/inputdevices.h"
#include "PC/toolkit/manager/guiimagedevice.h"

class GwinList;

class ImagePointerHost {
public:
    enum class Target { screen, image };  // the toolkit's screen window, the image window
    virtual ~ImagePointerHost() = default;
    // Display request 789: the system pointer over the window (a platform cursor id, 0 none).
    virtual void SetCursor(Target window, std::int32_t cursorId) = 0;
    // Display request 790: capture on or off, with or without a pointer position.
    virtual void Capture(Target window, bool on, bool usePosition, std::int32_t x,
                         std::int32_t y) = 0;
    // The display's pointer placement (screen pixels).
    virtual void PlacePointer(std::int32_t x, std::int32_t y) = 0;
    virtual void ScreenSize(std::int32_t& width, std::int32_t& height) = 0;
    // Into the toolkit's event queue.
    virtual void Post(const UI_EVENT& event) = 0;
};

class ImageDevice : public GuiImageDevice, public MouseScaler {
public:
    static constexpr int kPictureTop = 767;

    // The reader and the host stay the caller's; the list is the process's unless one is given.
    ImageDevice(PointerPoller* reader, ImagePointerHost& host, GwinList* list = nullptr);

    int Event(const UI_EVENT& event) override;
    void Poll() override;
    void* InputTarget() override { return static_cast<MouseScaler*>(this); }
    void OnPointerInput(PointerRecord* input) override;

    void SetMode(int mode) override;
    // Releases any hold, then sets the mode and holds it (mode 1 here, mode 2 in the list).
    void SetModeHeld(int mode);
    void ReleaseHold();
    bool IsHeld() const;

    // The image-window bracket: the busy pointer and the list's busy cursor on the first level.
    void Enter();
    void Leave(bool force = false);
    // The gui's busy bracket: buttons reach the windows cut to their low byte meanwhile.
    void EnterBusy() override { ++busy_; }
    void LeaveBusy(bool force = false) override;
    // Around the on-line help: shape requests are ignored meanwhile.
    void EnterHelp() { ++help_; }
    void LeaveHelp(bool force = false);
    void EnterFourth() { ++fourth_; }
    void LeaveFourth(bool force = false);

    int EnterCount() const { return enter_; }
    int HelpCount() const { return help_; }
    int FourthCount() const { return fourth_; }
    int Shape() const { return image_; }
    int State() const { return deviceState; }
    std::int32_t X() const { return x_; }
    std::int32_t Y() const { return y_; }
    std::int32_t LastButtons() const { return lastButtons_; }
    void SetHotspot(std::int32_t x, std::int32_t y) {
        hotX_ = x;
        hotY_ = y;
    }
    // The system pointer a shape shows (platform cursor ids).
    static std::int32_t CursorFor(int shape);

private:
    GwinList* List() const;
    void LeaveToZero();
    void UpdateShape(int oldState, int oldShape);
    void PostPosition(std::int32_t raw);

    PointerPoller* reader_;
    ImagePointerHost& host_;
    GwinList* list_;
    std::int32_t x_ = 0, y_ = 0;
    std::int32_t hotX_ = 0, hotY_ = 0;
    bool held_ = false;
    int enter_ = 0;
    int help_ = 0;
    int fourth_ = 0;
    std::int32_t lastButtons_ = 0;
};
