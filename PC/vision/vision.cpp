#include "PC/vision/vision.h"

#include "System/servicetrace.h"

void Vision::LeaveRealTime() {
    TraceServiceCall("Vision::LeaveRealTime");
    ServiceNoteOnce(
        "Vision::LeaveRealTime",
        "Vision::LeaveRealTime: the vision system is not built yet; nothing to close\n");
}

void Vision::LeaveRealTimeForTeach() {
    TraceServiceCall("Vision::LeaveRealTimeForTeach");
    ServiceNoteOnce("Vision::LeaveRealTimeForTeach",
                    "Vision::LeaveRealTimeForTeach: the vision system is not built yet; nothing "
                    "to close\n");
}
