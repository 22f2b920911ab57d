// The main pull-down that stands first in every screen's menu bar, the About box, and the
// commands that switch between real-time and off-line work. The top-level context with its title
// screen and main screen is in topcontext.h.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "PC/toolkit/menus/menuentry.h"
#include "System/action.h"

class Dialog;

// The program's screen sets (GetScreenSet) of the top level and of the real-time screens; the
// off-line screens' is kOfflineScreenSet (offlinemenus.h).
constexpr int kMainScreenSet = 0;
constexpr int kRealtimeScreenSet = 1;

// The main pull-down: its picture, "&About..." and the mode and program entries; a reduced one
// (the simplified screens) holds only "&About..." and its separator, plus "&Real-time" off-line.
class MainPullDown : public PullDownItem {
public:
    explicit MainPullDown(int reduced);
};

// Truth value: the tip is withdrawn (the enable condition of "&Microscope Select").
class IsWithdrawnAction : public Action {
public:
    void Do(const std::byte* args, ActionValue& result) override;
};

// Truth value: the current context is the real-time one.
class IsRealTimeAction : public Action {
public:
    void Do(const std::byte* args, ActionValue& result) override;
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
// The About box, put up without waiting (null without a gui); the second form shows the file
// time given in place of the program file's.
Dialog* PutUpAboutBox();
Dialog* PutUpAboutBox(const std::string& fileTime);
// The About box's time row: month/day/year hour:minutes:seconds ("3/5/2026 9:07:03").
std::string AboutFileTimeText(const std::tm& local);

// The same commands in the form menu entries and tool buttons run.
int ShowRealTimeCommand();
int GoOfflineCommand();

// The equipment's "Microscope" and "Controller" choices (0 without an equipment list).
int GetMicroscope();
int GetController();

// The product name the title screen and the About box show: "Corvane", or the edition's name
// once the title screen of an instrument with "Controller" 9 has been drawn.
const char* TitleProductName();
void SetTitleProductName(const char* name);
