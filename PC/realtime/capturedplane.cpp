#include "PC/realtime/capturedplane.h"

namespace {
bool captured = false;
}  // namespace

bool CapturedPlaneValid() { return captured; }
void SetCapturedPlaneValid(bool valid) { captured = valid; }
