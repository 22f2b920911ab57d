// The top-level context (id 1): the title screen drawn once per run, and the main screen - the
// main menu bar over the tool bar - built on its first entry and kept until shutdown.
#pragma once
#include "PC/realtime/datacontext.h"

class ClockTicker;

class TopContext : public DataContext {
public:
    // The first construction in a run draws the title screen, sets the image window to mode 1,
    // runs the start-up macro, makes the clock ticker and the factory-host object.
    TopContext();
    ~TopContext() override;
    // Builds the main screen set on the first entry, switches the gui to it, and on that first
    // entry runs the automation programs' menu call-backs.
    void Start() override;
};

// Draws the title screen over the whole picture (the edition's for "Controller" 9).
void DrawTitleScreen(int microscope, int controller);

// Registers the makers of the top-level and the real-time contexts and the start preparation
// of every context (the graphic window list reset) with the context switcher, and "&Off-line" as
// the automation layer's switch to off-line work.
void RegisterMainContexts();

// The status clock's ticker, made once per run with the title screen (null before); the shutdown
// ends it before the timers go.
ClockTicker* RunClockTicker();
void EndClockTicker();

// Forgets that the title screen was drawn in this run (tests).
void ResetTopContextForTest();
