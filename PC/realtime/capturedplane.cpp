#include "PC/realtime/capturedplane.h"

#include "PC/graphics/plots/capturedplane.h"

bool CapturedPlaneValid() { return TheCapturedPlane().Valid(); }

void SetCapturedPlaneValid(bool valid) {
    // Only clearing is meaningful without a plane; a set request keeps whatever plane is stored
    // and records an empty one when there is none.
    if (!valid) {
        TheCapturedPlane().Invalidate();
    } else if (!TheCapturedPlane().Valid()) {
        TheCapturedPlane().Store(0, 0, 0, PlaneScan{});
    }
}
