// The loader's operator window. Built so far: its "Force Parameter Save" command; the window
// itself, its pages and its refresh come with the loader dialogs.
#pragma once

class LoaderWindow {
public:
    // "Force Parameter Save": writes robot.par when the robot list in force changed (nothing
    // without one); a failed write ends the program ("Error writing robot.par file").
    static void ForceParameterSave();
};
