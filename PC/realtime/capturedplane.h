// The captured-plane store of the real-time image screen: whether a plane has been captured for
// the "Captured" plane fit. The store itself comes with the image screen; until then only the
// flag is kept, set by whoever captures a plane.
#pragma once

bool CapturedPlaneValid();
void SetCapturedPlaneValid(bool valid);
