// The off-line screen: its menu bar, rebuilt for the current off-line context from the entries
// that the "OffLine Menus" list does not hide, and its tool bar.
#pragma once

class MenuEntryList;
class ScreenMenuBar;
class ToolBar;

// Rebuilds the off-line menus and tool bar and switches the gui to the off-line screen set.
void BuildOfflineScreen();
// Rebuilds only the menu bar (also after the Customize Menus dialog closes with Ok).
void BuildOfflineMenus();
// The "&Print" command: prints the current graphics window.
void OfflinePrint();
