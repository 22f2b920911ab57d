// The image window's input device as the program builds it: the device itself (windows/) over
// the native display layer, which receives its pointer and capture requests (789, 790), places
// the system pointer and reports the screen size; pointer events go to the toolkit's queue.
#pragma once
#include "PC/graphics/windows/imagedevice.h"

class DisplayPointerHost : public ImagePointerHost {
public:
    // The toolkit's screen window, asked at each request (0 while there is none).
    explicit DisplayPointerHost(NativeHandle (*screenWindow)()) : screenWindow_(screenWindow) {}

    void SetCursor(Target window, std::int32_t cursorId) override;
    void Capture(Target window, bool on, bool usePosition, std::int32_t x, std::int32_t y) override;
    void PlacePointer(std::int32_t x, std::int32_t y) override;
    void ScreenSize(std::int32_t& width, std::int32_t& height) override;
    void Post(const UI_EVENT& event) override;

private:
    NativeHandle WindowOf(Target window) const;

    NativeHandle (*screenWindow_)();
};

// The gui's image device when it is this graphics device, else null.
ImageDevice* GuiImageWindowDevice();
