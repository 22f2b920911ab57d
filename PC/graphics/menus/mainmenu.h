// The main pull-down that stands first in every screen's menu bar, the top-level context with its
// title screen and main screen, the About box, and the commands that switch between real-time and
// off-line work.
#pragma once
#include <cstdint>

#include "PC/toolkit/menus/menuentry.h"

// The main pull-down: its picture, "&About..." and the mode and program entries; a reduced one
// (the simplified screens) holds only "&About..." and its separator, plus "&Real-time" off-line.
class MainPullDown : public PullDownItem {
public:
    explicit MainPullDown(int reduced);
};

// The menu and tool-bar commands (each runs in a fiber of its own).
void ShowRealTime();
void GoRealTime();
void GoOffline();
void GoOfflineTeach();
void LeaveRealTime();
// Stops and deletes the current context and makes an empty one (id 0) current.
void DropContext();
void ShowAboutBox();

// The equipment's "Microscope" and "Controller" choices (0 without an equipment list).
int GetMicroscope();
int GetController();
