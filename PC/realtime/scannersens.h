// The scanner sensitivity update: after an X or Y offset change the real-time code recomputes
// the scanner's sensitivities at the new offset. The scanner list's library (PC/plists) installs
// the update here; without it a call is only noted in the debug log.
#pragma once

void ScannerSensUpdate();
// The update to run (null: none, noted once).
void SetScannerSensUpdate(void (*update)());

// The scan size or offset changed: the scan code re-applies the scan sizes.
void ScanSizeChanged();
// The routine to run (null: none, noted once).
void SetScanSizeChanged(void (*changed)());
