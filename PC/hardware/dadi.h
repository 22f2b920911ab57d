// The signal configuration's loader: it reads the active list of signal-configuration files (the
// list that the hardware profiles build: names separated by one blank; a name beginning with
// "&:\" is a built-in file) in two passes and builds the configuration that dadi_mgr holds.
#pragma once
#include <string>

class DadiElt;

// Replaces the active list (null empties it).
void SetActiveDadiFiles(const char* list);
// The active list ("" when none).
const char* ActiveDadiFiles();

// Loads the configuration from the active list. Never throws a configuration error:
// afterwards dadi_mgr.HasError() tells whether it failed and dadi_mgr.ErrorText() gives
// "file (line) : message".
void DadiLoad();

// The name of the file being read (for DadiError's prefix); null when no file is being read.
const char* DadiCurrentFileName();

// Makes one element of the load list ("Repeated description: %s", "Unknown description
// type: %s").
DadiElt* DadiCreateDescription(const char* name, int kind, int soft, int modifier);
// The element-kind factory; null for a kind outside 3..11.
DadiElt* DadiNewElement(const char* name, int kind, int soft, int modifier);

// The whole dump text of the loaded configuration.
void DadiDumpText(std::string& text);
// Writes the dump to dadi.tab in the current directory (replacing it), with CR LF line ends
// as the other text files of the program.
void DadiDump();
// True when the signal configuration holds no load-error text.
bool DadiLoadClean();
