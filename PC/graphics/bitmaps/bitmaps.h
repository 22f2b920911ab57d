// The pictures built into the program: tool-button image sets looked up by the button's text,
// the main pull-down's picture and the wizard and window pictures.
#pragma once

class ButtonImages;
class UI_BITMAP;

// The image set of a tool button by its text ("Realtime", "Offline", "&Browse", "Engage", ...);
// null when the program has no picture for it.
const ButtonImages* ToolButtonImages(const char* buttonText);
// The main pull-down's picture; the profiler's when the "Microscope" choice is 19.
const ButtonImages* MainPullDownImages(bool profiler);

enum class Picture {
    ManualMove,       // the stage's "Manual Move" window
    StageCantilever,  // tip replacement on a stage instrument
    StagePhotodetector,
    ManualCantilever,  // tip replacement without a stage
    ManualPhotodetector,
};
const UI_BITMAP* PictureBitmap(Picture which);
