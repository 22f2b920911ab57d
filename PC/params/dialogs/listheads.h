// The first lines of equipment (".eqp") and scanner (".scn") files, as the selection dialogs read
// them to build their lists without loading every file whole.
//
// Both are parameter-list text files. An equipment file is listed when its first line holds the
// list-kind name "Equipment list"; a second line holding "Description:" gives the text shown
// (after the colon, leading blanks and the line end removed). A scanner file is listed when its
// first line holds "Scanner list"; a second line holding "Scanner type" gives the type (the text
// after the colon: a choice name, longest match first, or the choice's number), a third line
// holding "Serial number:" the serial number. Lines are read as a 256-byte line buffer reads
// them: at most 255 characters each, a longer line going on as the next one.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The longest texts an entry keeps: file name, equipment description, scanner display text.
constexpr std::size_t kEntryNameMax = 32;
constexpr std::size_t kEquipDescriptionMax = 81;
constexpr std::size_t kScannerDisplayMax = 82;

// What the header shows of an equipment file.
struct EquipFileHead {
    bool valid = false;  // the first line names the equipment list
    std::string description = "No description";
};

// What the header shows of a scanner file.
struct ScannerFileHead {
    bool valid = false;     // the first line names the scanner list
    std::int32_t type = 0;  // index of the scanner list's "Scanner type" choice
    std::string serial;     // empty when the file gives none
};

EquipFileHead ParseEquipFileHead(std::string_view text);
ScannerFileHead ParseScannerFileHead(std::string_view text);

// The scanner type a "Scanner type" value names: the longest choice name the text begins with,
// else a choice number; -1 when it is neither.
std::int32_t ScannerTypeOfText(std::string_view text);
// The names of the scanner list's "Scanner type" choices, index order ("None" ... "Dadi Vuvi").
const char* ScannerTypeName(std::int32_t type);

// The first bytes of a file, enough for its header lines; false when it cannot be opened.
bool ReadFileHead(const std::string& hostPath, std::string& head);

// The list text of a scanner entry: "<name>   \b<serial>" with a serial number, else the name;
// cut to kScannerDisplayMax.
std::string ScannerDisplayText(const std::string& name, const std::string& serial);
