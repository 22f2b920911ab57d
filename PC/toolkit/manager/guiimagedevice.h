// The pointer device of the image window as the gui sees it: an E_MOUSE device with a busy
// count, a mode and an activity list that it dispatches after each pointer input it processes.
// The graphics subsystem's image device derives from it; the gui makes a plain one (which reads
// no input of its own) when none is supplied.
#pragma once
#include "PC/toolkit/core/uievent.h"
#include "PC/toolkit/manager/bindings.h"

class GuiImageDevice : public UI_DEVICE {
public:
    GuiImageDevice();
    ~GuiImageDevice() override = default;

    // 1280 off, 1281 on, 1282 input goes to another target; image codes 1296..1307 (1298 busy,
    // 1312 normal). Answers the event's type.
    int Event(const UI_EVENT& event) override;
    void Poll() override {}

    // The first level sends itself 1298, the last level 1312; force clears the count.
    virtual void EnterBusy();
    virtual void LeaveBusy(bool force = false);
    int BusyCount() const { return busy_; }
    // 0, 1 or 2; from one non-zero mode to another through 0; entering 1 sends 1312 and 1281.
    virtual void SetMode(int mode);
    int Mode() const { return mode_; }
    // What the pointer reader hands pointer records to while the device has the input.
    virtual void* InputTarget() { return this; }
    EventBindingList& Activity() { return activity_; }
    // Offers a pointer input the device processed to the activity list.
    void NoteActivity(const UI_EVENT& input);
    int Image() const { return image_; }

protected:
    EventBindingList activity_;
    int busy_ = 0;
    int mode_ = 0;
    int image_ = DC_CARET_INSERT;
};
