// Controller start-up: the driver link is opened, the firmware "dsp.bin" downloaded and
// checked, the registers and feedback look-up tables set, and the controller identified.
//
// The older entry points that start-up and the hardware profiles use stay; ControllerClass is the
// identified generation.
#pragma once
#include <cstdint>
#include <vector>

// Generation of the identified controller: 1 to 4, 0 before identification.
extern std::int32_t DspControllerGeneration;

// The five model display names, in their fixed order, and the current one (the product name
// until identification).
constexpr int kDspModelNameCount = 5;
extern const char* const DspModelNames[kDspModelNameCount];
const char* DspModelName();
// Index of the current name in DspModelNames; -1 before identification.
int DspModelNameIndex();

// The whole start-up; true when the DSP answered the download. False when the driver does not
// open or the DSP does not answer; a missing or malformed image is fatal.
bool DspStartup();
// Reads the identification from the dual-port RAM and sets generation and model name.
void DspIdentify();
// Decides generation and model-name index from the identification text and board-variant flag.
struct DspIdentity {
    int generation;
    int nameIndex;
};
DspIdentity DspIdentityFromText(const char* text, bool boardVariant);
void DspLoadLookupTables();
void DspLoadLookupTable(int index, const std::vector<std::int32_t>& table);

// The core start-up's entry: it does not drive the controller yet (false: no controller), so the
// program runs without one until the start-up calls DspStartup.
bool DownloadDspFirmware();

// Writes one value into a controller register at once (immediate sequence 768).
void DspWriteRegisterSeq(int reg, std::int32_t value);

// The controller class: DspControllerGeneration.
int ControllerClass();
// Identifies the controller when the link is open; otherwise the class stays as it is.
void IdentifyController();
// Sets the class (values other than 0 to 4 are stored as 0).
void SetControllerClass(int controllerClass);
