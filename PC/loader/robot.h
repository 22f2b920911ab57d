// The wafer loader: the robot that takes wafers from the cassettes to the stage and back, and
// the stage's wafer sensor on its I/O card. `Crobot` is null unless something (tests) installs a
// loader.
//
// Built so far: the loader's parameter files. Start-up makes the robot list and loads robot.par
// (a missing file is written from the defaults and start-up ends there), loads cass1.par (a
// missing one is made from the robot list's cassette entries) and checks the file version;
// shutdown and SaveParms write the lists back when they changed. A robot.par or cass1.par that
// exists but cannot be read is reported and kept, and the loader is not started: writing the
// defaults over it would lose the loader's calibration.
//
// There is no loader driver yet: no port, no commands, no initialisation; the operations that
// would move the robot answer false and say so once in the debug log.
#pragma once
#include <memory>

class LoaderBoxes;
class robot_plist;
class cassette_plist;

// The command-line switches the loader heeds.
struct LoaderSwitches {
    bool checkParFiles = false;  // -f: check whether the parameter files are up to date
    bool debugMode = false;      // -d: shutdown saves the lists even when start-up ended early
};

class robot {
public:
    // The file version this program writes into robot.par.
    static constexpr int kRobotParVersion = 1;

    // Boxes: the toolkit's when none is given.
    explicit robot(LoaderSwitches switches = {}, LoaderBoxes* boxes = nullptr);
    virtual ~robot();
    robot(const robot&) = delete;
    robot& operator=(const robot&) = delete;

    // Takes the next wafer from the cassette and places it on the stage; true when done.
    virtual bool LoadWafer();
    // Puts the wafer on the stage away; true when done.
    virtual bool UnloadWafer();
    // The loader's I/O input (1: the stage's wafer sensor) reports a wafer.
    virtual bool WaferOnStage(int input);
    // The loader reports itself present.
    virtual bool Present();

    // The start-up's parameter steps: robot.par, cass1.par, the version check. True when the
    // lists are in force; false when robot.par was just written from the defaults (the next
    // start-up loads it) or a file could not be read (reported, kept). A version the operator
    // refuses, or a file that cannot be written, ends the program (sys_abort). Later calls do
    // nothing once the lists are in force.
    bool Startup();
    // Sets "Logger" to "Off" and writes robot.par and cass1.par when they changed - when the
    // start-up put the lists in force, or in debug mode whenever there is a robot list - then
    // drops the cassette list. A failed write ends the program.
    void Shutdown();
    // Writes robot.par, then cass1.par, each only when it changed; a failed write ends the
    // program.
    void SaveParms();
    // The loader's question box: true when the operator picks the first choice.
    bool Ask(const char* title, const char* line1, const char* line2, const char* first,
             const char* second);

    bool ParmsLoaded() const { return parmsLoaded_; }

protected:
    // The cassette list: loaded from cass1.par, or made from the robot list and written when the
    // file is missing; false (reported, the file kept, no cassette list) when it cannot be read.
    virtual bool LoadCassetteParms();
    // The robot list's cassette entries into the cassette list, by label.
    void CopyCassetteParmsFromRobotPar();
    void SaveCassetteParms();
    void DeleteCassette();

private:
    bool LoadRobotParms();
    void CheckVersion();
    // Reports a list file that exists but did not load.
    void RefuseUnreadable(const char* file, const char* why);

    LoaderSwitches switches_;
    LoaderBoxes& boxes_;
    std::unique_ptr<robot_plist> robotList_;
    std::unique_ptr<cassette_plist> cassetteList_;
    bool parmsLoaded_ = false;
};

// The loader object (not owned); null without one.
extern robot* Crobot;

// Writes robot.par when the robot list in force changed (nothing without one); a failed write
// ends the program ("Error writing robot.par file").
void SaveRobotParIfModified();
