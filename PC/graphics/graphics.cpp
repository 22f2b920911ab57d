#include "PC/graphics/graphics.h"

#include "PC/params/parm.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/servicetrace.h"

GrDevice* grDevice = nullptr;
ColorTables* colorTables = nullptr;
MouseCursor* mouseCursor = nullptr;
ScreenSelector screenSelector;

GrDevice::GrDevice() { TraceServiceCall("GrDevice::GrDevice"); }

GrDevice::~GrDevice() {
    if (grDevice == this) grDevice = nullptr;
}

int GrDevice::Open() {
    TraceServiceCall("GrDevice::Open");
    ServiceNoteOnce("GrDevice", "GrDevice: no drawing surface yet; open and close only keep the state\n");
    open_ = true;
    return 0;
}

void GrDevice::Close() {
    TraceServiceCall("GrDevice::Close");
    open_ = false;
}

ColorTables::ColorTables(const FileName& file) : file_(file) {
    TraceServiceCall("ColorTables::ColorTables");
    Read();
}

ColorTables::~ColorTables() {
    TraceServiceCall("ColorTables::~ColorTables");
    Write();
    if (colorTables == this) colorTables = nullptr;
}

void ColorTables::Read() {
    ServiceNoteOnce("ColorTables", "ColorTables: colour tables are not kept yet; %s is neither read nor written\n",
                    file_.FullPath());
    error_ = false;
}

void ColorTables::Write() {}

MouseCursor::MouseCursor() { TraceServiceCall("MouseCursor::MouseCursor"); }

MouseCursor::~MouseCursor() {
    if (mouseCursor == this) mouseCursor = nullptr;
}

void GoRealTime() {
    TraceServiceCall("GoRealTime");
    if (Psystem && Psystem->workstation_mode()->AsLong() == system_plist::kModeWorkstation) {
        SayError("Real time not available in workstation mode");
        return;
    }
    ServiceNoteOnce("GoRealTime", "GoRealTime: there is no real-time mode yet; no profile check, no Microscope "
                                  "Select, no switch of the data context\n");
}

void ScreenSelector::CloseScreens() {
    TraceServiceCall("ScreenSelector::CloseScreens");
    ServiceNoteOnce("ScreenSelector", "ScreenSelector: no screens yet; nothing to close, store, rebuild or show\n");
}

void ScreenSelector::Rebuild() { TraceServiceCall("ScreenSelector::Rebuild"); }

void ScreenSelector::ShowCurrent() { TraceServiceCall("ScreenSelector::ShowCurrent"); }

void ScreenSelector::StoreScreens() { TraceServiceCall("ScreenSelector::StoreScreens"); }
