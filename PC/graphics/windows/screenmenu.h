// The menu bar of the live image screens and the screen box it steers. The screens themselves
// come later; what the menu needs of the box they make current is the five operations below.
#pragma once
#include "PC/graphics/windows/grmenuentry.h"

class ScreenBox {
public:
    virtual ~ScreenBox() = default;
    virtual int Offset() = 0;
    virtual int ZoomIn() = 0;
    virtual int ZoomOut() = 0;
    virtual int Execute() = 0;
    virtual int Clear() = 0;
};

// The screen box the live screens have made current; null while there is none.
ScreenBox* CurrentScreenBox();
void SetCurrentScreenBox(ScreenBox* box);

// The menu commands: each runs its operation on the current screen box. Without one the
// command says so in the debug log, does nothing and answers 0.
int ScreenMenuOffset();
int ScreenMenuZoomIn();
int ScreenMenuZoomOut();
int ScreenMenuExecute();
int ScreenMenuClear();

// The bar: "Offset", "Zoom In", "Zoom Out", "Execute", "Clear", "Rotate", "Erase Image" (the
// last two are the image screen's own and have no command here), ended by a kind-0 entry.
GrMenuEntry* LiveScreenMenu();
// Fills the records of "Execute" and "Clear"; start-up calls it once before a screen is built.
void InitLiveScreenMenu();
