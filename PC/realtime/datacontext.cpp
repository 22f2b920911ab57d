#include "PC/realtime/datacontext.h"

#include <array>
#include <cstring>
#include <exception>

#include "PC/realtime/rtscreen.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/abort.h"
#include "System/action.h"
#include "System/debug.h"
#include "System/event.h"
#include "System/fatal.h"
#include "System/heap.h"
#include "System/processman.h"
#include "System/servicetrace.h"
#include "System/sysman.h"
#include "System/timer.h"

namespace {

DataContext* currentContext = nullptr;
ContextSwitcher* theSwitcher = nullptr;
std::array<ContextMaker, DataContext::kFlagWords> makers{};
void (*startPreparation)() = nullptr;

constexpr double kHeapCheckSeconds = 2.0;

heap* FindHeap(heap* h, const char* name) {
    for (; h; h = h->NextSibling()) {
        if (std::strcmp(h->Name(), name) == 0) return h;
        if (heap* found = FindHeap(h->FirstChild(), name)) return found;
    }
    return nullptr;
}

heap* NamedContextHeap() { return FindHeap(heap::Main(), "con"); }

bool ContextBit(std::int32_t id, std::uint32_t bit) {
    if (id < 0) {
        if (!currentContext) return false;
        id = currentContext->Id();
    }
    return (DataContext::FlagWord(id) & bit) != 0;
}

// Stops the current context and deletes it; none is current afterwards.
void DropCurrent() {
    DataContext* old = currentContext;
    if (!old) return;
    old->StopOnce();
    delete old;
    currentContext = nullptr;
}

DataContext* Build(std::int32_t id) {
    heap* where = DataContextHeap();
    if (ContextMaker maker = makers[static_cast<std::size_t>(id)])
        if (DataContext* made = maker(where, id)) return made;
    ServiceNoteOnce(DataContext::Name(id),
                    "ContextSwitcher: context %s is not built yet; a plain context stands in\n",
                    DataContext::Name(id));
    return new (where) DataContext(id);
}

}  // namespace

// ---- DataContext --------------------------------------------------------------------------------

std::uint32_t DataContext::FlagWord(std::int32_t id) {
    static constexpr std::uint32_t kFlags[kFlagWords] = {
        0x00000000, 0x40000000, 0x00008000, 0x20000000, 0x20010000, 0x20020000,
        0x20060000, 0x20200000, 0x20040000, 0x20080000, 0x20080000, 0x200A0000,
        0x200A0000, 0x20100000, 0x00000000, 0x00000000, 0x00000000, 0x20400000,
        0x20800000, 0x10010000, 0x21000000, 0x00000000,
    };
    return id >= 0 && id < kFlagWords ? kFlags[id] : 0;
}

const char* DataContext::Name(std::int32_t id) {
    static constexpr const char* kNames[] = {
        "UNKNOWN", "TOP",   "RTCON", "NOOL",   "OL",    "OL2",    "OL_CITS",
        "ECCON",   "STSOL", "FOL",   "ROL",    "FOL2",  "FVOL",   "SCPOL",
        "OLHIST",  "OLTIP", "OLSEC", "OLLINE", "OLPSD", "OL1BIG", "OLPROF",
    };
    return id >= 0 && id <= OLPROF ? kNames[id] : nullptr;
}

bool DataContext::IsRealtime(std::int32_t id) { return ContextBit(id, 1u << 15); }
bool DataContext::IsOffline(std::int32_t id) { return ContextBit(id, 1u << 29); }
bool DataContext::IsTop(std::int32_t id) { return ContextBit(id, 1u << 30); }

DataContext::DataContext(std::int32_t id) : id_(id) { currentContext = this; }

DataContext::~DataContext() {
    if (currentContext == this) currentContext = nullptr;
}

void DataContext::Start() {}

void DataContext::Stop() { TraceServiceCall("DataContext::Stop"); }

void DataContext::StopOnce() {
    if (stopped_) return;
    stopped_ = 1;
    Stop();
}

bool DataContext::Poll() { return false; }

bool DataContext::ServiceCapture() {
    // Captures go on whichever context is current, as long as the live screen exists.
    rtScreen* screen = GetRtScreen();
    rtScreen* scope = CompanionScopeScreen();
    const bool scoped = scope && scope->ProcessCapture();
    return (screen && screen->ProcessCapture()) || scoped;
}

void DataContext::OpenCurrentFile(int) {}

bool IsFileContextId(std::int32_t id) {
    return id >= DataContext::OL && id <= DataContext::OLPROF && id != DataContext::OL_CITS &&
           id != DataContext::OLLINE;
}

DataContext* GetDataContext() { return currentContext; }

void SetDataContext(DataContext* context) { currentContext = context; }

heap* DataContextHeap() {
    if (heap* con = NamedContextHeap()) return con;
    return heap::Default();
}

void ReplaceDataContext() {
    TraceServiceCall("ReplaceDataContext");
    DropCurrent();
    new (DataContextHeap()) DataContext;
}

// ---- ContextSwitcher ----------------------------------------------------------------------------

ContextSwitcher::ContextSwitcher() : timer_(std::make_unique<Timer>(kHeapCheckSeconds)) {
    TraceServiceCall("ContextSwitcher::ContextSwitcher");
    if (!currentContext) new (DataContextHeap()) DataContext;
    if (!theSwitcher) theSwitcher = this;
    Request(DataContext::TOP);
}

ContextSwitcher::~ContextSwitcher() {
    if (theSwitcher == this) theSwitcher = nullptr;
}

void ContextSwitcher::SetContextMaker(std::int32_t id, ContextMaker maker) {
    if (id > DataContext::UNKNOWN && id <= DataContext::OLPROF)
        makers[static_cast<std::size_t>(id)] = maker;
}

void ContextSwitcher::SetStartPreparation(void (*prepare)()) { startPreparation = prepare; }

void ContextSwitcher::Switch() {
    std::int32_t id = requested_;
    if (id == DataContext::UNKNOWN) return;
    if (id == DataContext::OL_CITS) {
        Debug("\nNo, daddy, I'm scared!\n");
        requested_ = 0;
        return;
    }
    // The running start still uses its context: the request waits for the main loop's first
    // pass after the start has returned.
    if (starting_ > 0) {
        Debug("ContextSwitcher: context %d waits until the running start has ended\n", id);
        return;
    }
    TraceServiceCall("ContextSwitcher::Switch");
    BusyPollScope busy;
    DropCurrent();
    // Whatever the old context left in its heap goes with it. The default heap that stands in
    // before the core main made "con" is never emptied.
    if (heap* con = NamedContextHeap()) con->Reset();
    requested_ = 0;
    if (id < DataContext::TOP || id > DataContext::OLPROF || id == DataContext::OLLINE) {
        Debug("<<Illegal Context switch>>\n");
        id = DataContext::NOOL;
    }
    Build(id);
    // The start runs in a fiber of its own; the switch does not wait for it.
    ++starting_;
    FnAction start(FnRef(&ContextSwitcher::StartContext), 1, ActionArgs::List(acInt));
    ActionCall(&start);
}

int ContextSwitcher::StartContext() {
    DataContext* context = currentContext;
    try {
        if (guiObject) guiObject->RequestRedisplay();
        if (startPreparation) startPreparation();
        if (context) {
            context->Start();
            // A context that a direct Switch replaced meanwhile is gone.
            if (context == currentContext) context->SetActive(true);
        }
    } catch (const ExKillThread&) {
        if (theSwitcher) --theSwitcher->starting_;
        throw;
    } catch (const ExAbort&) {
        if (theSwitcher) --theSwitcher->starting_;
        throw;
    } catch (const SysAbortError&) {
        if (theSwitcher) --theSwitcher->starting_;
        throw;
    } catch (const std::exception& e) {
        SayError("Can not open this data context\nError: %s\n", e.what());
    } catch (...) {
        SayError("Can not open this data context\n");
    }
    if (theSwitcher) --theSwitcher->starting_;
    return 0;
}

// The active context's capture work and poll (true when one of them worked), then one posted
// event (*dispatched tells whether there was one).
bool ContextSwitcher::RunContextWork(bool* dispatched) {
    *dispatched = false;
    if (!currentContext || !currentContext->IsActive()) return false;
    if (currentContext->ServiceCapture()) return true;
    if (currentContext && currentContext->Poll()) return true;
    *dispatched = !g_event_manager.IsEmpty();
    g_event_manager.Dispatch();
    return false;
}

int ContextSwitcher::MainLoop() {
    TraceServiceCall("ContextSwitcher::MainLoop");
    running_ = true;
    while (!stop_) {
        if (const char* text = PendingAbortText.load()) sys_abort(text);
        Yield();
        // A start still running keeps its context: the switch waits until it has returned.
        if (requested_ != 0 && starting_ == 0) {
            Switch();
            continue;
        }
        bool worked = false;
        if (RunContextWork(&worked)) continue;
        if (!uiRaised_ && guiObject && guiObject->IsSetUp()) {
            DataContext::SetUiLoopEnabled(true);
            uiRaised_ = true;
        }
        if (guiObject && DataContext::UiLoopEnabled()) guiObject->Run(1);
        if (stop_) break;
        if (!worked) {
            if (timer_->Expired()) {
                heap::Check();
                ++heapChecks_;
                timer_->Start(kHeapCheckSeconds);
            } else if (processman.RingSize() <= 2 && requested_ == 0) {
                // Alone with the idle fiber: wait for the wake event (or a queued call).
                CoreWait();
            }
        }
    }
    running_ = false;
    return 0;
}

ContextSwitcher* GetContextSwitcher() { return theSwitcher; }

bool RequestContext(std::int32_t id) {
    if (!theSwitcher) {
        Debug("RequestContext: no context switcher; context %d is not requested\n", id);
        return false;
    }
    theSwitcher->Request(id);
    return true;
}
