// The image that the offline subtract-image command takes, as automation programs set it.
#pragma once

// In off-line mode stores the file name into the offline list's "Subtract image" entry, for the
// subtract-image command to offer; in any other mode does nothing. False when nothing was
// stored (not off-line, no name, or the list has no such entry).
bool SetSubtractImage(const char* fileName);
