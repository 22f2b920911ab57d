// The vision system as mode switching tells it about real-time work.
#pragma once

namespace Vision {
// Real-time work ends (its camera views close). The vision system is not built yet: noted once.
void LeaveRealTime();
// The same before an off-line recipe teach.
void LeaveRealTimeForTeach();
}  // namespace Vision
