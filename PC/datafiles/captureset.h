// The capture set: the header list set of the data files the real-time screens capture (the
// real-time scan list, the image lists of the live channels and the lists beside them), as the
// settings readers and the signal configuration see it. Its owner fills it and makes it current.
#pragma once

class ListSet;
class parmlist;

// The current capture set; null while there is none. Not owned.
extern ListSet* PFimage;
// Makes the set current (null: none) and lets old real-time settings files be read into it.
void SetCaptureSet(ListSet* set);
// The capture set's scan list (the real-time scan list) and its data list `index`; null without
// a capture set or without that list.
parmlist* CaptureScanList();
parmlist* CaptureDataList(int index);

// Converts an old image list into the current capture set's data list `index`: the list library
// (PC/plists) installs its conversion here; without it old real-time settings convert nothing.
using OldImageTransfer = void (*)(parmlist* oldImageList, int index);
void SetOldImageTransfer(OldImageTransfer transfer);
