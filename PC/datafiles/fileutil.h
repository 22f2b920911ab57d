// Small file operations of the data-file layer: copying or moving one file, and the table of the
// open data-file handles. Names on the capture drive "!:" are resolved first; failures are said
// in the debug log and answered with false, never with a message box.
#pragma once
#include <cstddef>
#include <ctime>
#include <string>

#include "System/filename.h"

// Copies (move false) or moves (move true) one file. A move on one drive renames; across drives
// it copies and then removes the source. A copy reads the whole source (at most
// filehand::kMaxFileBytes) and writes it through a temporary file that then replaces the
// destination, with the source's last-write time, so a failed copy leaves the destination as it
// was. True when the file was copied or moved; a moved capture file is not converted to the
// text form first (that conversion does not exist yet, said once in the debug log).
bool file_copy(const FileName& source, const FileName& destination, bool move = false);

// The table of the open data-file handles into the buffer (cut to fit, always ended by a zero):
// the clock time, the heading, then each handle's full path and a line with its identity, "cap"
// for a capture file or "mod" for a changed one, "error" when its io-error flag is up, and its
// current index.
void FileHandleReport(char* buffer, std::size_t size);
// The same table for a given clock time.
std::string FileHandleTable(const std::tm& now);
