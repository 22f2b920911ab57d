// The off-line screen: its menu bar, rebuilt for the current off-line context from the entries
// that the "OffLine Menus" list does not hide, and its tool bar.
//
// The screen lives in the gui's screen set kOfflineScreenSet: the menu bar in its menu-bar slot,
// the tool bar in its main-window slot and the file manager's window in its auxiliary slot.
#pragma once

class MenuEntryList;
class ScreenMenuBar;
class ToolBar;

// The gui's screen sets are one per mode: 0 the main screen, 1 real time, 2 off-line.
constexpr int kOfflineScreenSet = 2;

// Rebuilds the off-line menus and tool bar and switches the gui to the off-line screen set.
void BuildOfflineScreen();
// Rebuilds only the menu bar (also after the Customize Menus dialog closes with Ok).
void BuildOfflineMenus();
// The "&Print" command: prints the current graphics window.
void OfflinePrint();

// The list of customisable entries of the last build (null before the first).
MenuEntryList* OfflineMenuEntries();
// The off-line menu bar and tool bar (null before they are built).
ScreenMenuBar* OfflineMenuBar();
ToolBar* OfflineToolBar();

// Installs what the layers below reach the off-line screen through: the off-line contexts'
// screen builder and graphics clearing, and the Customize Menus dialog's rebuild.
void InstallOfflineScreen();
