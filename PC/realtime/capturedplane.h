// Whether a plane has been captured for the "Captured" plane fit: the flag of the program's
// captured plane (PC/graphics/plots/capturedplane.h), for readers that need no more of it.
#pragma once

bool CapturedPlaneValid();
void SetCapturedPlaneValid(bool valid);
