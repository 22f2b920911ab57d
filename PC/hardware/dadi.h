// The signal configuration's loader: it reads the active list of signal-configuration files (the
// list that the hardware profiles build: names separated by one blank; a name beginning with
// "&:" is a built-in file).
//
// The files are located and read, but not parsed yet: no element, keyword or mode is loaded.
// A file that cannot be found or read leaves a load-error text ("Cannot open dadi file %s"), so
// DadiLoadClean is false until the next load that finds every file.
#pragma once

// Replaces the active list (null empties it).
void SetActiveDadiFiles(const char* list);
// The active list ("" when none).
const char* ActiveDadiFiles();

// Loads the signal configuration from the active list.
void DadiLoad();
// True when the signal-configuration layer holds no pending load-error text.
bool DadiLoadClean();
// The pending load-error text ("" when none).
const char* DadiLoadError();
