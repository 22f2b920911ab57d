// The real-time screen, as the exit request and the shutdown see it.
#pragma once
#include <cstdint>
#include <memory>

#include "PC/realtime/rtmodes.h"

class rtScreen {
public:
    virtual ~rtScreen() = default;
    // 0 idle, 1 capture in progress, 2 capture pending.
    virtual int CaptureState() { return 0; }
    // Stops a capture in progress or pending.
    virtual void StopCapture() {}
    // True keeps the program in real-time mode when off-line work is asked for.
    virtual bool RefusesLeave() { return false; }
    // 1 image, 2 scope, 3 force, 9 force-volume image, 10 electrochemistry; 0 for a screen of
    // no kind.
    virtual int ScreenKind() { return 0; }
    // Restarts the screen's data after a change (codes 1 size ... 10 display only).
    virtual void StartData(int /*code*/) {}
    // Drops the frame in progress; clears the displays.
    virtual void SkipFrame() {}
    virtual void ResetDisplays() {}
    // The Z-limit value the screen's countdown holds for the next Z-range change (0: none).
    virtual double PendingZValue() { return 0; }
    // The periodic update of the context's poll: true when it did work.
    virtual bool Update() { return false; }
    // What the mode switches ask of a live screen.
    virtual void Show() {}
    virtual void Hide() {}
    virtual void Redisplay() {}
    virtual void EndCursorMode() {}
    virtual bool PrepareCaptureBuffers() { return true; }
    // True when the screen shows the optical side window.
    virtual bool ShowsOpticalWindow() { return false; }
    // The byte size of one capture (0: none), and the capture itself.
    virtual std::int64_t CaptureSize() { return 0; }
    virtual void Capture() {}
    // The end-of-frame processing of a capture, from the main loop: true when it did work.
    virtual bool ProcessCapture() { return false; }
};

// The current real-time screen, null while there is none.
rtScreen* GetRtScreen();
// Makes the screen current without owning it; null removes it.
void SetRtScreen(rtScreen* screen);
// Makes the screen current and owns it until CloseRealtimeScreen or the next install (null:
// none).
void InstallRtScreen(std::unique_ptr<rtScreen> screen);
// The kind of the current real-time screen; 0 while there is none.
int CurrentScreenKind();
