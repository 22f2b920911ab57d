#include "PC/stage/stage.h"

#include "PC/params/equipplist.h"
#include "PC/plists/stage.h"
#include "PC/toolkit/gui.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/heap.h"
#include "System/servicetrace.h"

Stage* Cstage = nullptr;

namespace {

std::int32_t stageModeNumber = 0;

// Without a stage driver a command reaches no controller.
constexpr int kNotImplemented = -71;

void NotBuilt(const char* what) {
    ServiceNoteOnce(what, "stage: no stage driver yet; %s does nothing\n", what);
}

// An empty axis format takes the default one.
void DefaultFormat(parm_string& format, const char* text) {
    if (format.GetText()[0] == '\0') format.SetText(text);
}

}  // namespace

// ---- the stage list and file --------------------------------------------------------------

Stage::Stage() : list_(new (Near(this)) stage_plist()) {
    Pstage = list_.get();
    list_->InitParms();
}

Stage::~Stage() {
    if (Pstage == list_.get()) Pstage = nullptr;
}

void Stage::startup() {
    if (guiObject) guiObject->BeginBusy();
    upToDate_ = 0;
    Debug("Stage file: %s\n", stageFile_.c_str());
    if (list_->Load(stageFile_.c_str()) != 0) {
        if (guiObject) guiObject->EndBusy(false);
        sys_abortf("Error reading %s", stageFile_.c_str());
    }
    const bool polar = Pequip != nullptr && Pequip->HasPolarStage();
    DefaultFormat(*list_->x_format(), polar ? "%.3hf" : "%.1hf");
    DefaultFormat(*list_->y_format(), "%.1hf");
    DefaultFormat(*list_->optics_format(), "%.1hf");
    DefaultFormat(*list_->spm_format(), "%.1hf");
    ServiceNoteOnce("Stage::startup",
                    "stage: no stage driver yet; no axes or links are made, the axis tables, "
                    "references and rest zones are not read from %s\n",
                    stageFile_.c_str());
    if (guiObject) guiObject->EndBusy(false);
}

void Stage::shutdown() {
    if (SavePositions(-3, false)) sys_abortf("Error writing %s", stageFile_.c_str());
}

bool Stage::SavePositions(int /*axis*/, bool /*valid*/) {
    if (!savePositions_) return false;
    // The positions come from the axes of a homed stage; without a stage driver there are none.
    return list_->Save(stageFile_.c_str()) != 0;
}

int Stage::SetMode(int code) {
    switch (code) {
    case 5: savePositions_ = true; return 0;
    case 6: savePositions_ = false; return 0;
    default: return GetAxisLink(-1)->SetMode(code);
    }
}

// ---- what needs a stage driver ------------------------------------------------------------

void Stage::Command(int code) {
    ServiceNoteOnce("Stage::Command", "stage: no stage driver yet; command %d not carried out\n",
                    code);
}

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

// ---- links --------------------------------------------------------------------------------

int StageLink::GetOutputs(std::uint32_t& word) {
    word = 0;
    return 1;
}

int StageLink::SetOutputs(std::uint32_t word) {
    ServiceNoteOnce("StageLink::SetOutputs",
                    "stage: no controller link yet; output word 0x%x goes nowhere\n", word);
    return 1;
}

int StageLink::SetMode(int code) {
    ServiceNoteOnce("StageLink::SetMode", "stage: no controller link yet; mode %d goes nowhere\n",
                    code);
    return kNotImplemented;
}

StageLink* Stage::GetAxisLink(int n) {
    if (n >= 0 && n < kAxisLinks && links_[static_cast<std::size_t>(n)] != nullptr)
        return links_[static_cast<std::size_t>(n)];
    return &defaultLink_;
}

void Stage::SetAxisLink(int n, StageLink* link) {
    if (n >= 0 && n < kAxisLinks) links_[static_cast<std::size_t>(n)] = link;
}

bool Stage::Ready(int query) {
    TraceServiceCall("Stage::Ready");
    (void)query;
    return false;
}

bool StageInitialize() {
    TraceServiceCall("StageInitialize");
    ServiceNoteOnce("StageInitialize",
                    "StageInitialize: no stage driver yet; the stage is not initialised\n");
    return false;
}

std::int32_t StageModeNumber() { return stageModeNumber; }
void SetStageModeNumber(std::int32_t mode) { stageModeNumber = mode; }
