// The header list set of the current capture file, as the settings readers see it: the
// real-time scan list and the first three data lists.
#pragma once

class dadi_scan_plist;
class parmlist;

struct CaptureSet {
    dadi_scan_plist* Prealtime = nullptr;  // not owned
    parmlist* data[3] = {};                // not owned; each may be null
};

// The current capture set; null while there is none.
extern CaptureSet* PFimage;
// Makes the set current (null: none) and lets old real-time settings files be read into it.
void SetCaptureSet(CaptureSet* set);

// Converts an old image list into the current capture set's data list `index`: the list library
// (PC/plists) installs its conversion here; without it old real-time settings convert nothing.
using OldImageTransfer = void (*)(parmlist* oldImageList, int index);
void SetOldImageTransfer(OldImageTransfer transfer);
