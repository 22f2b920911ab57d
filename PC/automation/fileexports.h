// The file exports of the automation interface: the current data file (open, save, the names
// the file manager holds, off-line teaching), deleting, copying, moving and renaming files and
// creating directories through the file manager, and the data-file utilities (conversion of
// the captures not opened yet, the last captured file). The macro status bar's field 0 also
// names the recipe that the recipe-teach window shows.
//
// The file operations are the file manager's own, without its dialogs: they ask only what the
// file manager always asks (the file being captured, overwriting when the caller says so) and
// answer false when anything was left undone.
#pragma once
#include "System/filename.h"

#define FILE_EXPORT extern "C" __attribute__((visibility("default")))

// Only while off-line and when the file exists: makes it the current data file and waits,
// yielding, until its context is up and the user interface runs; false otherwise.
FILE_EXPORT bool OpenImageFile(const FileName& name);
// Saves the current file under its own name when it was modified.
FILE_EXPORT void SaveFile();
// The current data file's name (empty when none).
FILE_EXPORT void OpenFile(FileName& result);
// The file highlighted in the "Files" window (empty without the window).
FILE_EXPORT void CurrentFile(FileName& result);
// Deletes the files matching the name (or the directory tree it names) without asking; the
// current file is closed first when it is among them, its context left alone.
FILE_EXPORT bool FileDelete(const FileName& name);
// Copies, moves or renames every file matching source to destination (a directory, a pattern
// or a name); ask: ask before overwriting.
FILE_EXPORT bool FileCopy(const FileName& source, const FileName& destination, bool ask);
FILE_EXPORT bool FileMove(const FileName& source, const FileName& destination, bool ask);
FILE_EXPORT bool FileRename(const FileName& source, const FileName& destination, bool ask);
// Creates the one directory the full path names ("Error creating %s" when it cannot).
FILE_EXPORT bool CreateDir(const FileName& name);
// Creates the directory with every missing parent.
FILE_EXPORT bool CreateNestedDir(const FileName& name);
// Goes off-line for recipe teaching: opens the remembered file and shows the recipe-teach
// window until the operator is done.
FILE_EXPORT void OffLineTeach();

// Sets a field (0 to 4) of the macro status bar. Field 0 shows "Recipe: " and the recipe's name:
// the text from its ninth character on (at most 128 characters) is kept as the recipe that the
// recipe-teach window names, even while no status bar is shown.
FILE_EXPORT void SetMacroStatusBar(int field, const char* text);

// Converts every capture of the capture directory that was not opened yet to the text form.
FILE_EXPORT void ConvertFiles();
// The name of the last captured file ("!:\" and its name), which is then forgotten, so each
// capture is reported once; an empty name when there is none.
FILE_EXPORT void LastCapturedFileName(FileName& result);
