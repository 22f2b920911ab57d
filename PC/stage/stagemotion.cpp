#include "PC/stage/stagemotion.h"

#include "System/servicetrace.h"

StageMotion* stageMotion = nullptr;

void StageMotion::MoveTo() {
    ServiceNoteOnce("StageMotion::MoveTo", "stage: no motion control yet; Move To shows nothing");
}

// Nothing moved, so no unsafe move was made.
int StageMotion::LocateTip(bool /*vision*/, int /*a*/, int /*b*/) {
    ServiceNoteOnce("StageMotion::LocateTip",
                    "stage: no motion control yet; the tip is not located");
    return 0;
}
