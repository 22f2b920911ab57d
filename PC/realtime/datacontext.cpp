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

DataContext::DataContext() = default;

DataContext::~DataContext() {
    if (currentContext == this) currentContext = nullptr;
}

void DataContext::Leave() {
    if (left_) return;
    TraceServiceCall("DataContext::Leave");
    left_ = 1;
}

bool DataContext::IsRealtime() { return currentContext && currentContext->IsRealtimeContext(); }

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
