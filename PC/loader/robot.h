// The wafer loader: the robot that takes wafers from the cassettes to the stage and back, and
// the stage's wafer sensor on its I/O card. There is no loader driver yet: the plain loader
// moves nothing, answers false and says so once in the debug log. `Crobot` is null unless
// something (tests) installs a loader.
#pragma once

class robot {
public:
    virtual ~robot() = default;
    // Takes the next wafer from the cassette and places it on the stage; true when done.
    virtual bool LoadWafer();
    // Puts the wafer on the stage away; true when done.
    virtual bool UnloadWafer();
    // The loader's I/O input (1: the stage's wafer sensor) reports a wafer.
    virtual bool WaferOnStage(int input);
    // The loader reports itself present.
    virtual bool Present();
};

// The loader object (not owned); null without one.
extern robot* Crobot;
