// The controller link as start-up and the hardware profiles use it: the firmware download, the
// immediate register write and the controller's identification.
//
// There is no controller driver on this platform yet: the download reports failure (so the
// program runs in workstation mode), register writes go nowhere, and the controller stays
// unidentified (class 0). Each says so once in the debug log.
#pragma once
#include <cstdint>

// Loads the controller firmware "dsp.bin" and sends it to the controller; true when the firmware
// was loaded and accepted, false when it is missing or bad or no controller answers.
bool DownloadDspFirmware();

// Writes one value into a controller register or variable at once (immediate sequence 768).
void DspWriteRegisterSeq(int reg, std::int32_t value);

// The controller class from the controller's identification: 1 to 4, 0 before identification
// (and while no controller answers).
int ControllerClass();
// Asks the controller for its identification and sets the class from it.
void IdentifyController();
// What the link's identification sets (the simulated link and tests use it); other values than
// 0 to 4 are stored as 0.
void SetControllerClass(int controllerClass);
