// The pictures built into the program: tool-button image sets looked up by the button's text,
// the main pull-down's picture, the small controls' pictures and the wizard and window
// pictures. The drawings are text pictures in resources/bitmaps, compiled into constant
// records; the image sets are made on first use and live until the program ends.
#pragma once
#include <span>

class ButtonImages;
class UI_BITMAP;

// The image set of a tool button by its text, as the tool bars give it ("Realtime", "Offline",
// "&Browse", "Engage", "FV Stop", "Help", ...); a '&' hot-key marker on either side does not
// matter. Null when the program has no picture for the text (the button then shows its text).
// Two-image sets show the second image while the button is current and pressed; three-image
// sets also show the third while it is disabled.
const ButtonImages* ToolButtonImages(const char* buttonText);
// The main pull-down's picture (20 x 15, one image for every state); the profiler's when the
// "Microscope" choice is 19.
const ButtonImages* MainPullDownImages(bool profiler);

enum class Picture {
    ManualMove,           // the stage's "Manual Move" window, 90 x 61
    StageCantilever,      // tip replacement on a stage instrument, 207 x 70
    StagePhotodetector,   // 222 x 60
    ManualCantilever,     // tip replacement without a stage, 150 x 95
    ManualPhotodetector,  // 150 x 83
};
const UI_BITMAP* PictureBitmap(Picture which);

// The marker of a parameter control (10 x 10): normal in the normal, pressed and current slots,
// the second image in their selected counterparts, the third when disabled.
const ButtonImages* ParameterMarkerImages();

// The drive buttons' pictures by drive kind: 0 removable, 1 fixed, 2 network, 3 capture drive
// (27 x 14, the drive bar), and 128 to 131 for the same kinds in the compact drive list
// (16 x 9). One image for every state; null for any other kind.
const ButtonImages* DriveButtonImages(int kind);

// A directory of the directory tree (16 x 12): closed, and open while the item is current.
const ButtonImages* FolderImages();

// Built in, but no control shows them yet.
enum class SpareImages {
    Zoom,           // 27 x 27, two images, the second while current and pressed
    CenterOffset,   // 27 x 27, three images as the real-time tool buttons have them
    ForceModePair,  // the first two "Force Mode" images as a two-image set
};
const ButtonImages* SpareButtonImages(SpareImages which);
const UI_BITMAP* SpareLampBitmap();  // 10 x 10

// Every built-in picture by the name it has in resources/bitmaps, in file order.
struct BuiltinBitmap {
    const char* name;
    const UI_BITMAP* bitmap;
};
std::span<const BuiltinBitmap> BuiltinBitmaps();
