#include "PC/accessories/potentiostat.h"

#include <memory>

#include "PC/params/parm.h"
#include "PC/params/parmlist.h"
#include "System/servicetrace.h"

PotentiostatController* Cpotentiostat = nullptr;

namespace {

std::unique_ptr<RealtimeEC> realtimeEC;
EcProgramStore store;
std::unique_ptr<heap> programHeap;

constexpr std::size_t kProgramHeapSize = 150000;
constexpr std::size_t kTableBytes = 100 * 16;

}  // namespace

const EcProgramStore& TheEcProgramStore() { return store; }

void MakeEcProgramStore(heap* contextHeap) {
    if (!programHeap) programHeap.reset(new heap("ecprog", kProgramHeapSize, 0));
    store.programs = programHeap.get();
    for (void*& table : store.tables)
        table = contextHeap ? contextHeap->Alloc(kTableBytes) : nullptr;
}

int RealtimeEC::Produce() {
    ServiceNoteOnce("RealtimeEC::Produce",
                    "RealtimeEC: no EC sample buffer yet; no samples are moved\n");
    return 0;
}

RealtimeEC* TheRealtimeEC() { return realtimeEC.get(); }

void CreateRealtimeEC() {
    TraceServiceCall("CreateRealtimeEC");
    if (!realtimeEC) realtimeEC = std::make_unique<RealtimeEC>();
}

void DeleteRealtimeEC() { realtimeEC.reset(); }

bool EcProgram::Running() const {
    ServiceNoteOnce("EcProgram::Running",
                    "EcProgram: no potentiostat program runner yet; no program runs\n");
    return false;
}

std::string EcProgram::RampingText() const {
    auto* ramping = dynamic_cast<parm_select*>(list_ ? list_->find("Ramping", 0) : nullptr);
    char text[256] = "";
    if (ramping) ramping->CurrentText(text);
    return text[0] ? text : "Off";
}

bool PotentiostatController::SetCell(int on) {
    ServiceNoteOnce("PotentiostatController",
                    "PotentiostatController: no potentiostat driver yet; the cell switch and "
                    "the feedback kind are kept, not sent\n");
    cell_ = on;
    return false;
}

bool PotentiostatController::SetFeedback(int galvanostat) {
    ServiceNoteOnce("PotentiostatController",
                    "PotentiostatController: no potentiostat driver yet; the cell switch and "
                    "the feedback kind are kept, not sent\n");
    feedback_ = galvanostat;
    return false;
}
