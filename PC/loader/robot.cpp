#include "PC/loader/robot.h"

#include "System/servicetrace.h"

robot* Crobot = nullptr;

namespace {
void NotBuilt(const char* what) {
    ServiceNoteOnce(what, "loader: no loader driver yet; %s does nothing\n", what);
}
}  // namespace

bool robot::LoadWafer() {
    NotBuilt("robot::LoadWafer");
    return false;
}

bool robot::UnloadWafer() {
    NotBuilt("robot::UnloadWafer");
    return false;
}

bool robot::WaferOnStage(int /*input*/) {
    NotBuilt("robot::WaferOnStage");
    return false;
}

bool robot::Present() {
    NotBuilt("robot::Present");
    return false;
}
