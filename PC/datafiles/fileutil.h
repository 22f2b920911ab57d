// Small file and directory operations of the data-file layer: existence tests, removal, copying,
// moving and renaming, directories, the current date and time as text, and the table of the open
// data-file handles. Every operation resolves the capture drive "!:" first, says a failure in
// the debug log and answers with false; none shows a message box.
#pragma once
#include <cstddef>
#include <ctime>
#include <string>

#include "System/filename.h"
#include "System/filespec.h"
#include "System/sysutil.h"

// True when a file of the name pattern exists: with wildcards or several names, when any file
// matches; a plain name, when a file or directory of its path exists. False when invalid.
bool FileNameExists(const FileSpec& spec);

// Deletes one file. The file a capture is being written to is refused (the capture is not
// aborted from here). "remove failed %s %d" on failure.
bool RemoveFile(const FileName& name);
// An empty name: true, nothing done. With wildcards: RemoveFile on every match, stopping at the
// first failure. A plain name: RemoveFile.
bool RemoveFiles(const FileName& name);
// An existing directory: RemoveDir; otherwise RemoveFiles.
bool RemovePath(const FileName& name);

// Copies (move false) or moves (move true) one file. A move on one drive renames, converting a
// capture not opened yet to the text form first; across drives it copies and then removes the
// source. A destination with wildcards is refused; an existing destination is replaced in one
// step (the one file named, nothing else). A copy streams the source into a temporary file
// beside the destination that then replaces it, with the source's last-write time, so a failed
// copy leaves the destination as it was; there is no size limit.
bool file_copy(const FileName& source, const FileName& destination, bool move = false);

// Renames a directory ("rename dir %s -> %s"); "rename dir failed %d" on failure.
bool RenameDir(const FileName& source, const FileName& destination);
// Creates or removes (empty) one directory; false for an invalid one or one on "!:" that was
// not resolved. "mkdir failed %s %d" / "rmdir failed %s %d" on failure.
bool MakeDir(const DirName& dir);
bool RemoveDir(const DirName& dir);

// The last-write time of the file (0 when it has none).
DosTime FileTimeOfName(const FileName& name);

// The data-file clock's date "06-14-2004" and time "15:07:09" (each in its own buffer, which
// the next call overwrites).
const char* FormatDateMDY();
const char* FormatTimeHMS();

// How many files the directory's name pattern matches ("c:\data" means "c:\data\*.*").
int CountFiles(const char* dir);
bool DirectoryIsEmpty(const char* dir);

// The table of the open data-file handles into the buffer (cut to fit, always ended by a zero):
// the clock time, the heading, then each handle's full path and a line with its identity, "cap"
// for a capture file or "mod" for a changed one, "error" when its io-error flag is up, and its
// current index. The clock is the data-file clock.
void DumpFileHandles(char* buffer, std::size_t size);
// The same table for a given clock time.
std::string FileHandleTable(const std::tm& now);
