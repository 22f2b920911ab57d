#include "PC/realtime/datacontext.h"

#include <cstring>

#include "PC/toolkit/gui.h"
#include "System/event.h"
#include "System/heap.h"
#include "System/processman.h"
#include "System/servicetrace.h"
#include "System/sysman.h"
#include "System/timer.h"

namespace {

DataContext* currentContext = nullptr;
ContextSwitcher* theSwitcher = nullptr;

constexpr double kHeapCheckSeconds = 2.0;

heap* FindHeap(heap* h, const char* name) {
    for (; h; h = h->NextSibling()) {
        if (std::strcmp(h->Name(), name) == 0) return h;
        if (heap* found = FindHeap(h->FirstChild(), name)) return found;
    }
    return nullptr;
}

// The "con" heap that the core main makes; the default heap before it exists.
heap* ContextHeap() {
    if (heap* con = FindHeap(heap::Main(), "con")) return con;
    return heap::Default();
}

}  // namespace

std::uint32_t DataContext::FlagWord(std::int32_t id) {
    static constexpr std::uint32_t kFlags[kFlagWords] = {
        0x00000000, 0x40000000, 0x00008000, 0x20000000, 0x20010000, 0x20020000,
        0x20060000, 0x20200000, 0x20040000, 0x20080000, 0x20080000, 0x200A0000,
        0x200A0000, 0x20100000, 0x00000000, 0x00000000, 0x00000000, 0x20400000,
        0x20800000, 0x10010000, 0x21000000, 0x00000000,
    };
    return id >= 0 && id < kFlagWords ? kFlags[id] : 0;
}

namespace {
bool ContextBit(std::int32_t id, std::uint32_t bit) {
    if (id < 0) {
        if (!currentContext) return false;
        id = currentContext->Id();
    }
    return (DataContext::FlagWord(id) & bit) != 0;
}
}  // namespace

bool DataContext::IsRealtime(std::int32_t id) { return ContextBit(id, 1u << 15); }
bool DataContext::IsOffline(std::int32_t id) { return ContextBit(id, 1u << 29); }
bool DataContext::IsTop(std::int32_t id) { return ContextBit(id, 1u << 30); }

DataContext::DataContext(std::int32_t id) : id_(id) {}

DataContext::~DataContext() {
    if (currentContext == this) currentContext = nullptr;
}

void DataContext::Leave() {
    if (left_) return;
    TraceServiceCall("DataContext::Leave");
    left_ = 1;
}

DataContext* GetDataContext() { return currentContext; }

void SetDataContext(DataContext* context) { currentContext = context; }

void ReplaceDataContext() {
    TraceServiceCall("ReplaceDataContext");
    if (DataContext* old = currentContext) {
        old->Leave();
        delete old;
    }
    currentContext = new (ContextHeap()) DataContext;
}

ContextSwitcher::ContextSwitcher() : timer_(std::make_unique<Timer>(kHeapCheckSeconds)) {
    TraceServiceCall("ContextSwitcher::ContextSwitcher");
    ServiceNoteOnce("ContextSwitcher",
                    "ContextSwitcher: only the plain data context exists yet; there is no "
                    "real-time or offline switch\n");
    if (!currentContext) currentContext = new (ContextHeap()) DataContext;
    if (!theSwitcher) theSwitcher = this;
}

ContextSwitcher::~ContextSwitcher() {
    if (theSwitcher == this) theSwitcher = nullptr;
}

int ContextSwitcher::MainLoop() {
    TraceServiceCall("ContextSwitcher::MainLoop");
    running_ = true;
    while (!stop_) {
        Yield();
        const bool hadEvent = !g_event_manager.IsEmpty();
        g_event_manager.Dispatch();
        bool worked = hadEvent;
        if (!uiRaised_ && guiObject && guiObject->IsSetUp() && currentContext) {
            currentContext->SetUiLoopEnabled(true);
            uiRaised_ = true;
        }
        if (guiObject && currentContext && currentContext->UiLoopEnabled()) guiObject->Run(1);
        if (stop_) break;
        if (!worked) {
            if (timer_->Expired()) {
                heap::Check();
                ++heapChecks_;
                timer_->Start(kHeapCheckSeconds);
            } else if (processman.RingSize() <= 2) {
                // Alone with the idle fiber: wait for the wake event (or a queued call).
                CoreWait();
            }
        }
    }
    running_ = false;
    return 0;
}

ContextSwitcher* GetContextSwitcher() { return theSwitcher; }
