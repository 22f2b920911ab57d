// The X/Y offset mode of the scanner between engages: 1 loads the X, Y and Z offsets of the
// signal configuration's offset outputs, 4 loads them mirrored, 2 centres the tip (scan offsets
// of the scan list on an open-loop scanner, full Z range, scan set-up reloaded), 3 swings the
// offsets down to 0 before centring (so that a piezo creeps less), or with the closed loop on
// centres and waits for the position sensors to read the centre. Refused while engaged.
#pragma once

void SetXYOffsetMode(int mode);
int XYOffsetMode();
// Engaged, or the tip centred (mode 2 or 3).
bool IsXYCentred();

// The rate of the offset ramps, LSB per second.
inline constexpr double kOffsetRampRate = 655360.0;
