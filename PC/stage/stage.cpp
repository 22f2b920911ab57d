#include "PC/stage/stage.h"

#include "System/servicetrace.h"

Stage* Cstage = nullptr;

namespace {
std::int32_t stageModeNumber = 0;
}

void Stage::Command(int code) {
    ServiceNoteOnce("stage", "stage: no stage driver yet; command %d only recorded\n", code);
    commands_.push_back(code);
}

namespace {
void NotBuilt(const char* what) {
    ServiceNoteOnce(what, "stage: no stage driver yet; %s does nothing\n", what);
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

int StageLink::GetOutputs(std::uint32_t& word) {
    word = 0;
    return 1;
}

int StageLink::SetOutputs(std::uint32_t word) {
    ServiceNoteOnce("StageLink::SetOutputs",
                    "stage: no controller link yet; output word 0x%x goes nowhere", word);
    return 1;
}

StageLink* Stage::GetAxisLink(int n) {
    if (n >= 0 && n < kAxisLinks && links_[static_cast<std::size_t>(n)] != nullptr)
        return links_[static_cast<std::size_t>(n)];
    return &defaultLink_;
}

void Stage::SetAxisLink(int n, StageLink* link) {
    if (n >= 0 && n < kAxisLinks) links_[static_cast<std::size_t>(n)] = link;
}

std::int32_t StageModeNumber() { return stageModeNumber; }
void SetStageModeNumber(std::int32_t mode) { stageModeNumber = mode; }
