#include "event.h"

#include <algorithm>

#include "action.h"

EventManager g_event_manager;

// ---------------------------------------------------------------------------------------------
// Event

Event* Event::Clone() const { return new Event(*this); }

bool Event::Matches(const Event& other) const { return kind_ == other.kind_ && id_ == other.id_; }

// ---------------------------------------------------------------------------------------------
// Filters

EventFilter::EventFilter(Action* action) : action_(action) {}

EventFilter::~EventFilter() = default;

void EventFilter::Handle(Event*) {}

SimpleEventFilter::SimpleEventFilter(Action* action, std::int32_t kind, std::int32_t lowId,
                                     std::int32_t highId)
    : EventFilter(action), kind_(kind), lowId_(lowId), highId_(highId) {}

void SimpleEventFilter::Handle(Event* event) {
    if (!action_ || event->Kind() != kind_ || event->Id() < lowId_ || event->Id() > highId_) return;
    ActionCall(action_.get(), event);
}

// ---------------------------------------------------------------------------------------------
// EventManager

EventManager::EventManager() = default;

EventManager::~EventManager() {
    // Members go in reverse order: the filter list, then the queue, each deleting what it owns.
    filters_.Clear();
    queue_.Clear();
}

void EventManager::AddFilter(EventFilter* filter) {
    if (!filter) return;
    // Added back while its earlier removal waits for its handling to end: keep it.
    auto d = std::find(doomed_.begin(), doomed_.end(), filter);
    if (d != doomed_.end()) doomed_.erase(d);
    filters_.Append(filter);
}

void EventManager::RemoveFilter(EventFilter* filter) {
    if (!filter || filter->Owner() != &filters_) return;
    if (std::find(busy_.begin(), busy_.end(), filter) == busy_.end()) {
        filters_.Unlink(filter, false);
        return;
    }
    // Its Action is running: unlink now (the walk steps past it), delete when it returns.
    filters_.Unlink(filter, true);
    doomed_.push_back(filter);
}

void EventManager::Post(const Event& event) { Enqueue(event.Clone()); }

void EventManager::Enqueue(Event* event) {
    if (!event) return;
    if (event->Flags() & Event::kReplace) {
        EventIter it(&queue_);
        for (Event* pending = it.Next(); pending; pending = it.Next()) {
            if (!pending->Matches(*event)) continue;
            // The cursor moves to the event that followed the one deleted; the new one goes
            // behind that (or at the end when the deleted one was last).
            it.Remove(false);
            it.Insert(event);
            return;
        }
    }
    queue_.Append(event);
}

void EventManager::Dispatch() {
    Event* head = queue_.Head();
    if (!head) return;
    queue_.Unlink(head, true);
    std::unique_ptr<Event> event(head);
    Offer(event.get());
}

void EventManager::DispatchAll() {
    while (!IsEmpty()) Dispatch();
}

void EventManager::Offer(Event* event) {
    // Ends a filter's handling, also when its Action throws: a filter removed meanwhile is
    // deleted once no level of dispatch is still inside it.
    struct Busy {
        EventManager& m;
        EventFilter* f;
        Busy(EventManager& m, EventFilter* f) : m(m), f(f) { m.busy_.push_back(f); }
        ~Busy() {
            m.busy_.erase(std::find(m.busy_.rbegin(), m.busy_.rend(), f).base() - 1);
            if (std::find(m.busy_.begin(), m.busy_.end(), f) != m.busy_.end()) return;
            auto d = std::find(m.doomed_.begin(), m.doomed_.end(), f);
            if (d == m.doomed_.end()) return;
            m.doomed_.erase(d);
            delete f;
        }
    };
    FilterIter it(&filters_);
    EventFilter* filter = it.Next();
    while (filter) {
        {
            Busy busy(*this, filter);
            filter->Handle(event);
        }
        // A filter removed during its handling has already moved the cursor on.
        DLlistElt* at = it.Current();
        filter = at == filter ? it.Next() : static_cast<EventFilter*>(at);
    }
}
