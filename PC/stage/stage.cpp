#include "PC/stage/stage.h"

#include "System/servicetrace.h"

Stage* Cstage = nullptr;

namespace {
std::int32_t stageModeNumber = 0;
}

void Stage::Command(int code) {
    ServiceNoteOnce("stage", "stage: no stage driver yet; command %d only recorded", code);
    commands_.push_back(code);
}

std::int32_t StageModeNumber() { return stageModeNumber; }
void SetStageModeNumber(std::int32_t mode) { stageModeNumber = mode; }
