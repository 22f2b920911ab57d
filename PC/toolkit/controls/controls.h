// What the controls lend to the layers below them: the move-and-size tracker behind the window
// objects' L_MOVE and L_SIZE, the default-button test of a window's Enter handling, and the
// release of the text fields' paste buffer when the window manager ends. Meant for the gui's
// set-up; every control also installs them when it is built, so no window of controls lacks
// them. Hooks already filled are kept.
#pragma once

void InstallControlHooks();
