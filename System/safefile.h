// Files that must never be left half-written: the new content goes to a temporary file in the
// target's directory, is flushed to disk and then renamed over the target, so a failure at any
// step leaves the old file as it was. Also the matching reads and small file queries.
#pragma once
#include <cstdint>
#include <string>

#include "System/sysutil.h"

// One piece of a file's content; a list of parts ends with an entry whose buffer is null.
struct FilePart {
    const void* buffer;
    std::uint32_t offset;  // where the bytes go in the file
    std::uint32_t count;
};

// Paths are host paths, or stored paths ("c:\\dir\\name"), which the drive table maps.

// Writes the parts, in order, to a new file that then replaces `path`. Gaps read back as zeros;
// the file ends at the end of the furthest part. A nonzero `stamp` becomes the last-write time.
// True when the target now holds exactly the parts; on false it is unchanged and errno says
// why.
bool SafeWriteFile(const char* path, const FilePart* parts, DosTime stamp);
// Creates a new temporary file of SafeWriteFile's name pattern in the directory of the host path
// `target`, never over an existing one, and opens it for writing; -1 (errno set) on failure. For
// writers that stream a replacement themselves: the host path of the new file goes to `tempName`.
int CreateTempFileBeside(const std::string& target, std::string* tempName);
// Reads each part from its offset; with `stamp`, also the file's last-write time. False when the
// file cannot be opened, a part cannot be read whole, or the time has no DosTime form.
bool ReadFileParts(const char* path, const FilePart* parts, DosTime* stamp);
// Sets the last-write time of an existing file; nothing when it cannot be opened.
void SetFileTimeOf(const char* path, DosTime stamp);
// Last-write time as local DosTime; 0 when the file is missing or the time has no DosTime form.
DosTime FileTimeOf(const char* path);
// Low 32 bits of the size; -1 when the file does not exist.
std::int32_t FileSizeOf(const char* path);
// Bytes free to this user on the disk holding `directory`; 0 when that cannot be asked.
std::uint64_t DiskFreeBytes(const char* directory);
// The first occurrence of `text` (without terminator) lying wholly within the first `count`
// bytes of `buffer`, or null; an empty text gives `buffer`. The buffer may hold zero bytes.
const char* FindInBuffer(const char* buffer, const char* text, unsigned count);
inline char* FindInBuffer(char* buffer, const char* text, unsigned count) {
    return const_cast<char*>(FindInBuffer(static_cast<const char*>(buffer), text, count));
}
