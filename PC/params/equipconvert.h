// Conversion of old equipment files: each "*.par" microscope list in the equipment directory
// becomes a scanner file (".scn") and, unless one already exists, an equipment file (".eqp");
// the old file is then moved aside to ".000", ".001", ...
#pragma once
#include <cstdint>
#include <span>
#include <string>

class parm;
class FileName;

// A word of an old equipment file's extra lines and the equipment choice it gives.
struct OldWord {
    const char* word;
    std::int32_t value;
};

// "\Start context:" words and the "Microscope" choice; "\Robot:" words and the "Robot" choice;
// "\Is serial:" words and the "Serial stage" choice.
extern const std::span<const OldWord> OldStartContextTable;
extern const std::span<const OldWord> OldRobotTable;
extern const std::span<const OldWord> OldYesNoTable;

// The value of the first table entry that the word after `key` (blanks skipped) begins with;
// -1 when the key is not in the text or no entry matches.
std::int32_t FindOldChoice(const char* text, const char* key, std::span<const OldWord> table);
// Lets the parameter read its value from the line "\<tag>:" of the text; nothing when absent.
void ReadOldParmValue(parm* p, const char* text);

// Converts one old file; true when the scanner and equipment lists were both made.
bool ConvertOldEquipFile(const FileName& file);
// Converts and moves aside every old file of the equipment directory.
void ConvertOldEquipFiles();

// The window toolkit's message window, bound at start-up (unbound: nothing is shown).
struct EquipConvertHooks {
    void (*showMessage)(const char* title, const char* text) = nullptr;
    void (*eraseMessage)() = nullptr;
};
void SetEquipConvertHooks(const EquipConvertHooks& hooks);

// A scanner file's stem taken from a serial number: the first word without an "SRLS-" or
// "SRLS" prefix (any case), accepted only as a bare name of letters, digits, '_' and '-' that
// is no device name; empty when it is not acceptable.
std::string ScannerStemFromSerial(const char* serial);

// The equipment list's manager as the vision code sees it.
class PequipManager {
public:
    // The vision code could not use its frame grabber or pattern library: with "Vision" set to
    // "FrameGrabber" the message is shown as an error; "Vision" becomes "None" in any case.
    static bool VisionFailed(const char* message);
};
