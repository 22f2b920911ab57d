// The parameter layer sits below the toolkit, the hardware and the screens, so it reaches them
// through hooks; the program binds them to the real services at start-up.
#pragma once

void BindParameterLayerServices();

// The screen display, its input devices and the native display driver, when the program has a
// window system (a Qt application object); without one the gui keeps its headless display.
void BindDisplayServices();

// The device managers the equipment asks for, made anew (the old ones shut down and deleted
// first), then started, reset and post-started; and their deletion, at shutdown.
void CreateDeviceManagers();
void DeleteDeviceManagers();
