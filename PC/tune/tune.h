// Probe tuning services used by shutdown and by the hardware profiles.
#pragma once

// Switches Q control off when it is active (it never is yet: there is no Q control).
void StopQControl();
bool QControlActive();

// Reads the real-time parameter lists from the settings file ("Failed reading settings file %s"
// in the debug log on failure); true when read. The real-time lists do not exist yet: the file
// is only checked for presence.
bool ReadRtParSettings(const char* fileName);
