// The real-time operations of the automation interface that plug-ins and the simplified operator
// screen call: engage, withdraw, capture, the cantilever tune, the switch to off-line work and
// the loader query. Core thread; each returns when its operation has ended.
#pragma once

// Engages the tip (the real-time engage sequence); true when engaged. Not built yet: false.
bool Engage();
// Withdraws the tip through the current engage-type object.
void Withdraw();
// True when the tip is engaged.
bool IsEngaged();
// Starts a capture of one image and waits until it ends; true on success. Not built yet: false.
bool Capture(int mode, int wait);
// Asks for the switch to off-line work as the "&Off-line" command does (the main loop performs
// it); nothing while the menus have not bound their command.
void OffLine();
void SetOffLineSwitch(void (*goOffline)());
// Runs the automatic cantilever tune; true on success. Not built yet: false.
bool AutoCantileverTune();
// True when a loader object exists and reports itself present.
bool LoaderExists();
// True when the current scanner list's linearization loop is closed, as the controller in use
// lets it read; false without a scanner list.
extern "C" __attribute__((visibility("default"))) bool IsMetrologyOrTubeLoop();
