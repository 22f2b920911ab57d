// The scanner sensitivity update: after an X or Y offset change the real-time code recomputes
// the scanner's sensitivities at the new offset. The real-time scanner code is not built yet; it
// installs its update here, and until then a call is only noted in the debug log.
#pragma once

void ScannerSensUpdate();
// The update to run (null: none, noted once).
void SetScannerSensUpdate(void (*update)());
