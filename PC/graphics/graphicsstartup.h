// The graphics layer's part of start-up and shutdown, each called from one place of the core
// main: the built-in colour tables for a new parameter directory, the colour tables, and the
// drawing device with its image window.
#pragma once

class DirName;
class FileName;

// Writes the built-in color.par into a parameter directory just made; false (logged) when it
// could not be written.
bool WriteBuiltinColorPar(const DirName& parameterDir);
// Makes the colour tables from that color.par; a file that cannot be opened ends start-up
// ("Error opening" with the path), one with fewer than 18 tables "File error in color.par".
void OpenColorTables(const FileName& file);
// Makes the drawing device and opens the image window: on the native display layer when its
// GUI thread runs, else in memory (headless runs). The gui's steps flush it from then on.
void OpenDrawingDevice();
// Stores the image window's placement, closes it and deletes the device.
void CloseDrawingDevice();
