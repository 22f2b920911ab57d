// Events on the core thread: code posts an Event (kind, id, flags) to g_event_manager; the core
// loop dispatches one per pass (or a caller drains the queue) and every filter whose test the
// event passes runs its Action with the event's address. Not locked: core thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "dllist.h"

class Action;

class Event : public DLlistElt {
public:
    // Replace a pending event of the same kind and id instead of queueing a second one.
    static constexpr std::uint32_t kReplace = 2;

    Event() = default;
    Event(std::int32_t kind, std::int32_t id, std::uint32_t flags = 0)
        : flags_(flags), kind_(kind), id_(id) {}
    Event(const Event& other) = default;
    Event& operator=(const Event& other) = default;

    // A new copy in the default heap; subclasses with more data override it.
    virtual Event* Clone() const;
    // Same kind and id.
    virtual bool Matches(const Event& other) const;

    std::uint32_t Flags() const { return flags_; }
    std::int32_t Kind() const { return kind_; }
    std::int32_t Id() const { return id_; }
    void SetFlags(std::uint32_t flags) { flags_ = flags; }
    void SetKind(std::int32_t kind) { kind_ = kind; }
    void SetId(std::int32_t id) { id_ = id; }

protected:
    std::uint32_t flags_ = 0;
    std::int32_t kind_ = 0;
    std::int32_t id_ = 0;
};

// A filter owns its Action and deletes it with itself.
class EventFilter : public DLlistElt {
public:
    explicit EventFilter(Action* action);
    ~EventFilter() override;
    EventFilter(const EventFilter&) = delete;
    EventFilter& operator=(const EventFilter&) = delete;

    virtual void Handle(Event* event);
    Action* GetAction() const { return action_.get(); }

protected:
    std::unique_ptr<Action> action_;
};

// Runs its Action, with the event's address as the one argument, for events of one kind whose
// id lies in [lowId, highId]. Use 0 to 0xffff for every id of the kind.
class SimpleEventFilter : public EventFilter {
public:
    SimpleEventFilter(Action* action, std::int32_t kind, std::int32_t lowId, std::int32_t highId);
    void Handle(Event* event) override;

    std::int32_t Kind() const { return kind_; }
    std::int32_t LowId() const { return lowId_; }
    std::int32_t HighId() const { return highId_; }

private:
    std::int32_t kind_;
    std::int32_t lowId_;
    std::int32_t highId_;
};

// The pending events, oldest first; owns them.
class EventQueue : public DLlist {
public:
    EventQueue() : DLlist(true) {}
    Event* Head() const { return static_cast<Event*>(DLlist::Head()); }
    Event* Tail() const { return static_cast<Event*>(DLlist::Tail()); }
};

class EventIter : public DLlistIter {
public:
    using DLlistIter::DLlistIter;
    Event* Current() const { return static_cast<Event*>(DLlistIter::Current()); }
    Event* First() { return static_cast<Event*>(DLlistIter::First()); }
    Event* Next() { return static_cast<Event*>(DLlistIter::Next()); }
    Event* Prev() { return static_cast<Event*>(DLlistIter::Prev()); }
};

class FilterIter : public DLlistIter {
public:
    using DLlistIter::DLlistIter;
    EventFilter* Current() const { return static_cast<EventFilter*>(DLlistIter::Current()); }
    EventFilter* First() { return static_cast<EventFilter*>(DLlistIter::First()); }
    EventFilter* Next() { return static_cast<EventFilter*>(DLlistIter::Next()); }
    EventFilter* Prev() { return static_cast<EventFilter*>(DLlistIter::Prev()); }
};

class EventManager {
public:
    EventManager();
    // Deletes the filters and the pending events.
    ~EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    // Appends the filter; the manager owns it from then on.
    void AddFilter(EventFilter* filter);
    // Removes and deletes the filter; nothing when it is not registered here. A filter removed
    // while it is handling an event is deleted when its handling returns.
    void RemoveFilter(EventFilter* filter);
    // Queues a clone of the event; the caller keeps its own.
    void Post(const Event& event);
    // Queues an event the manager takes over (what Post does with its clone).
    void Enqueue(Event* event);
    // Dispatches the oldest pending event, if any.
    void Dispatch();
    // Dispatches until the queue is empty, events posted meanwhile included.
    void DispatchAll();
    bool IsEmpty() const { return queue_.IsEmpty(); }

    const EventQueue& Queue() const { return queue_; }
    const DLlist& Filters() const { return filters_; }

private:
    // Offers the event to every filter in order.
    void Offer(Event* event);

    EventQueue queue_;
    DLlist filters_{true};
    std::vector<EventFilter*> busy_;    // filters inside Handle (nested dispatch may repeat one)
    std::vector<EventFilter*> doomed_;  // removed while busy, deleted when their Handle returns
};

extern EventManager g_event_manager;
