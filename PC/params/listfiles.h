// Parameter-list blocks in settings files and data-file headers: recognising a block header,
// reading one block into a new list of its kind, reading a data file's header lists, and reading
// and writing settings files of several lists. Failures go to the debug log only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

class parmlist;
class ListSet;
class dadi_scan_plist;
class heap;
class FileName;

// A data file's header: this many bytes at the front of the file.
constexpr std::size_t kDataFileHeaderSize = 40960;
// The version number of this program, as data files record it; the upper 16 bits are the major
// version.
constexpr std::uint32_t kProgramVersion = 0x05310001;
// Each list may write this much into a settings file.
constexpr std::size_t kSettingsBytesPerList = 4 * kDataFileHeaderSize;

// The category of the kind named by the header at `text` (with `end`: read as ListKindOfHeader
// reads it).
std::int32_t ListCategoryOfHeader(const char* text, const char* end);
std::int32_t ListCategoryOfHeader(const char* text);
// Moves the cursor past the header at it ("\&" and the kind; or "\*", the name and CR LF); stays
// put when the header names no kind. The forms with `end` read nothing at or past it (see
// ListKindOfHeader).
void SkipListHeader(const char*& cursor, const char* end);
void SkipListHeader(char*& cursor, const char* end);
void SkipListHeader(const char*& cursor);
void SkipListHeader(char*& cursor);

// Reads the block at the cursor into a new list made in `h` (default heap when null) with the
// given parent. Text blocks are changed in place: the first Ctrl-Z from the cursor on becomes the
// text's end, and the old tag "Sens. Zsens" is renamed "Sens. Zscan". `end` bounds binary blocks.
parmlist* ReadListBlock(heap* h, char*& cursor, const char* start, const char* end,
                        parmlist* parent);

// Reads a data file's header from its 40,960-byte buffer (cursor at start, end = start + 40,960)
// into `h`, which is emptied first: the file list with its sub-lists (the header's list set), or
// null with the reason in the debug log ("get_header failed!", "bad file plist!", "made by later
// version of program!", "Header too large!", "couldn't read sub plists!"). The caller owns `h`
// and frees the header with it.
ListSet* ReadFileHeader(heap* h, char*& cursor, const char* start, const char* end);

// Headers of the oldest data files ("Data_File") are converted by the data-file layer; it
// installs its reader here. The reader answers null for a header it does not recognise.
using LegacyHeaderReader = ListSet* (*)(heap* h, char* buffer);
void SetLegacyHeaderReader(LegacyHeaderReader reader);

// Reads a settings file into the given lists (each block goes to the first list of its kind);
// true when every block found its list and was read. An empty file reads successfully.
bool ReadListsFromFile(const FileName& file, std::initializer_list<parmlist*> lists);
bool ReadListsFromFile(const FileName& file, parmlist* const* lists);  // null-terminated
// Writes the lists, in order, into a settings file; false (the old file unchanged) when the file
// cannot be written or a list does not fit its share of the buffer.
bool WriteListsToFile(const FileName& file, std::initializer_list<parmlist*> lists);
bool WriteListsToFile(const FileName& file, parmlist* const* lists);  // null-terminated

// What an old real-time settings file is read into: the current capture set's real-time scan list
// and data lists, with the conversion of old image lists and the request to redisplay the value
// fields. The data-file layer installs them while a capture set exists.
struct OldRtSettingsServices {
    dadi_scan_plist* (*realtimeScanList)() = nullptr;
    parmlist* (*dataList)(int index) = nullptr;  // 0..2, null when absent
    void (*transferOldImage)(parmlist* oldImageList, int index) = nullptr;
    void (*requestUpdate)() = nullptr;
};
void SetOldRtSettingsServices(const OldRtSettingsServices& services);

// Reads an old real-time settings file (an old scan list, then three old image lists) into the
// current capture lists; false when the file cannot be read, no capture set is installed or a
// block is not of the expected category.
bool ReadOldRtSettings(const FileName& file);
