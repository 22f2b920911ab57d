// Graphics services of start-up and shutdown: the drawing device, the colour tables, the mouse
// cursor and the main menu's real-time switch.
#pragma once
#include "System/filename.h"
#include "System/heap.h"

// The drawing device: made by the core main, opened with Open, closed with Close at shutdown.
// There is no drawing surface yet: Open and Close only keep the state.
class GrDevice : public HeapAllocated {
public:
    GrDevice();
    virtual ~GrDevice();
    GrDevice(const GrDevice&) = delete;
    GrDevice& operator=(const GrDevice&) = delete;
    virtual int Open();   // 0 when open
    virtual void Close();
    bool IsOpen() const { return open_; }

private:
    bool open_ = false;
};
extern GrDevice* grDevice;

// The colour tables, read from "color.par" at construction and written back when deleted.
// Neither happens yet: the tables are not kept in memory, so nothing is read or written and the
// error flag stays clear (said once in the debug log).
class ColorTables : public HeapAllocated {
public:
    explicit ColorTables(const FileName& file);
    virtual ~ColorTables();
    ColorTables(const ColorTables&) = delete;
    ColorTables& operator=(const ColorTables&) = delete;

    // Reads the file; sets the error flag when that failed.
    void Read();
    // Writes the file back.
    void Write();
    bool Error() const { return error_; }
    const FileName& File() const { return file_; }

private:
    FileName file_;
    bool error_ = false;
};
extern ColorTables* colorTables;

// The mouse cursor object: made by the core main; nothing else of it is used yet.
class MouseCursor : public HeapAllocated {
public:
    MouseCursor();
    virtual ~MouseCursor();
};
extern MouseCursor* mouseCursor;

// The real-time switch of the main menu. In workstation mode it refuses with SayError
// "Real time not available in workstation mode"; otherwise it reports that real-time mode does
// not exist yet (no profile check, no context switch).
void GoRealTime();

// The screen selector of the current mode. There are no screens yet: each operation has nothing
// to close, store, rebuild or show (said once in the debug log).
class ScreenSelector {
public:
    // Closes all screens (their states go to the active panel state).
    void CloseScreens();
    // Removes the screen set from the gui, deletes its windows and its panel-state object, and
    // makes them anew.
    virtual void Rebuild();
    // Opens the current screens again.
    void ShowCurrent();
    // Has every open screen store its state in the active panel state.
    void StoreScreens();
    virtual ~ScreenSelector() = default;
};
extern ScreenSelector screenSelector;
