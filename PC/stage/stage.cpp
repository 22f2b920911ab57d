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

namespace {
void NotBuilt(const char* what) {
    ServiceNoteOnce(what, "stage: no stage driver yet; %s does nothing", what);
}
}  // namespace

int Stage::LoadUnload(int /*which*/) {
    NotBuilt("Stage::LoadUnload");
    return 1;
}

const char* Stage::ErrorText() { return "Stage not initialized"; }

void Stage::MoveToTipReplacePosition(int /*ask*/) { NotBuilt("Stage::MoveToTipReplacePosition"); }

bool Stage::TipReplaceZMove() {
    NotBuilt("Stage::TipReplaceZMove");
    return false;
}

void Stage::TipReplaceSetup() { NotBuilt("Stage::TipReplaceSetup"); }
void Stage::LiftForTipFocus(double /*distance*/) { NotBuilt("Stage::LiftForTipFocus"); }
void Stage::MoveToTipFocus() { NotBuilt("Stage::MoveToTipFocus"); }

bool Stage::LaserSignalGood() {
    NotBuilt("Stage::LaserSignalGood");
    return false;
}

std::int32_t StageModeNumber() { return stageModeNumber; }
void SetStageModeNumber(std::int32_t mode) { stageModeNumber = mode; }
