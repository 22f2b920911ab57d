// The X/Y offset mode of the scanner: 1 loads the X, Y and Z offsets directly, 2 centres the tip.
// The real-time offsets are not built yet: the request is only noted in the debug log.
#pragma once

// Does nothing while the tip is engaged.
void SetXYOffsetMode(int mode);
