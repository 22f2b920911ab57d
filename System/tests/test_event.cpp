// Events, filters and the event manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "action.h"
#include "event.h"

namespace {

// What the handlers saw, as "name:kind,id" entries.
std::vector<std::string> g_seen;
EventManager* g_manager = nullptr;  // the manager the handlers post to or remove from
EventFilter* g_victim = nullptr;    // the filter RemoveVictim removes

std::string Key(const Event* e) {
    return std::to_string(e->Kind()) + "," + std::to_string(e->Id());
}

void RecordA(Event* e) { g_seen.push_back("A:" + Key(e)); }
void RecordB(Event* e) { g_seen.push_back("B:" + Key(e)); }
void RecordC(Event* e) { g_seen.push_back("C:" + Key(e)); }

// Posts a follow-up (kind 9) for every event of kind 1.
void PostFollowUp(Event* e) {
    g_seen.push_back("P:" + Key(e));
    if (e->Kind() == 1) g_manager->Post(Event(9, e->Id() + 1));
}

void RemoveVictim(Event* e) {
    g_seen.push_back("R:" + Key(e));
    g_manager->RemoveFilter(g_victim);
}

void RemoveAndReAdd(Event* e) {
    g_seen.push_back("X:" + Key(e));
    g_manager->RemoveFilter(g_victim);
    g_manager->AddFilter(g_victim);
}

// Filters over all ids of a kind whose Action is a mode-0 call of fn.
EventFilter* FilterFor(void (*fn)(Event*), std::int32_t kind, std::int32_t low = 0,
                       std::int32_t high = 0xffff) {
    return new SimpleEventFilter(new OneArgFnAction(FnRef(fn), acNone), kind, low, high);
}

// An event with a payload of its own.
struct DataEvent : Event {
    DataEvent(std::int32_t kind, std::int32_t id, int data) : Event(kind, id), data(data) {
        ++alive;
    }
    DataEvent(const DataEvent& o) : Event(o), data(o.data) { ++alive; }
    ~DataEvent() override { --alive; }
    Event* Clone() const override { return new DataEvent(*this); }
    int data;
    static int alive;
};
int DataEvent::alive = 0;

void RecordData(Event* e) {
    auto* d = dynamic_cast<DataEvent*>(e);
    g_seen.push_back("D:" + Key(e) + "=" + (d ? std::to_string(d->data) : std::string("plain")));
}

// A filter that counts live instances, to show when the manager deletes it.
struct CountedFilter : EventFilter {
    explicit CountedFilter(Action* a) : EventFilter(a) { ++alive; }
    ~CountedFilter() override { --alive; }
    void Handle(Event* e) override {
        g_seen.push_back("F:" + Key(e));
        EventFilter::Handle(e);
    }
    static int alive;
};
int CountedFilter::alive = 0;

// A simple filter that counts live instances.
struct CountedSimple : SimpleEventFilter {
    CountedSimple(Action* a, std::int32_t kind) : SimpleEventFilter(a, kind, 0, 0xffff) { ++alive; }
    ~CountedSimple() override { --alive; }
    static int alive;
};
int CountedSimple::alive = 0;

// The queue as "kind,id/flags" entries, oldest first.
std::string QueueText(const EventManager& m) {
    std::string s;
    for (Event* e = m.Queue().Head(); e; e = static_cast<Event*>(e->Next()))
        s += (s.empty() ? "" : " ") + Key(e) + "/" + std::to_string(e->Flags());
    return s;
}

class EventTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen.clear();
        g_manager = &m;
        g_victim = nullptr;
        DataEvent::alive = 0;
        CountedFilter::alive = 0;
    }
    void TearDown() override { g_manager = nullptr; }
    EventManager m;
};

TEST_F(EventTest, EventBasics) {
    Event zero;
    EXPECT_EQ(zero.Kind(), 0);
    EXPECT_EQ(zero.Id(), 0);
    EXPECT_EQ(zero.Flags(), 0u);
    Event e(4, 1, 6);
    std::unique_ptr<Event> clone(e.Clone());
    EXPECT_EQ(clone->Kind(), 4);
    EXPECT_EQ(clone->Id(), 1);
    EXPECT_EQ(clone->Flags(), 6u);
    EXPECT_EQ(clone->Owner(), nullptr);
    EXPECT_TRUE(e.Matches(Event(4, 1, 0))) << "flags take no part";
    EXPECT_FALSE(e.Matches(Event(4, 2)));
    EXPECT_FALSE(e.Matches(Event(5, 1)));
}

TEST_F(EventTest, PostQueuesClonesAndReplacesPendingEvents) {
    struct Post {
        std::int32_t kind, id;
        std::uint32_t flags;
    };
    const struct {
        const char* name;
        std::vector<Post> posts;
        const char* queue;
    } cases[] = {
        {"plain posts queue twice", {{4, 1, 0}, {4, 1, 0}}, "4,1/0 4,1/0"},
        {"replacing twice leaves one", {{4, 1, 2}, {4, 1, 2}}, "4,1/2"},
        {"replacement goes behind the follower", {{4, 1, 0}, {5, 0, 0}, {4, 1, 2}}, "5,0/0 4,1/2"},
        {"...not at the end", {{4, 1, 0}, {5, 0, 0}, {6, 0, 0}, {4, 1, 2}}, "5,0/0 4,1/2 6,0/0"},
        {"last pending one replaced in place", {{5, 0, 0}, {4, 1, 0}, {4, 1, 2}}, "5,0/0 4,1/2"},
        {"only the first match goes", {{4, 1, 0}, {4, 1, 0}, {4, 1, 2}}, "4,1/0 4,1/2"},
        {"no match appends", {{4, 2, 0}, {3, 1, 0}, {4, 1, 2}}, "4,2/0 3,1/0 4,1/2"},
        {"other flag bits do not replace", {{4, 1, 0}, {4, 1, 5}}, "4,1/0 4,1/5"},
    };
    for (const auto& c : cases) {
        EventManager local;
        for (const Post& p : c.posts) {
            Event e(p.kind, p.id, p.flags);
            local.Post(e);
            EXPECT_EQ(e.Owner(), nullptr) << "the caller keeps its own event";
        }
        EXPECT_EQ(QueueText(local), c.queue) << c.name;
    }
}

TEST_F(EventTest, DispatchRunsInPostingOrderAndDeletesEvents) {
    m.AddFilter(FilterFor(&RecordA, 4));
    m.AddFilter(FilterFor(&RecordData, 4));
    m.Post(DataEvent(4, 1, 10));
    m.Post(DataEvent(4, 1, 20));
    EXPECT_EQ(DataEvent::alive, 2) << "clones pending";
    EXPECT_FALSE(m.IsEmpty());
    m.Dispatch();
    EXPECT_EQ(DataEvent::alive, 1);
    m.Dispatch();
    EXPECT_EQ(DataEvent::alive, 0);
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(g_seen, (std::vector<std::string>{"A:4,1", "D:4,1=10", "A:4,1", "D:4,1=20"}));
}

TEST_F(EventTest, DispatchOnEmptyQueueDoesNothing) {
    m.AddFilter(FilterFor(&RecordA, 0));
    EXPECT_TRUE(m.IsEmpty());
    m.Dispatch();
    m.DispatchAll();
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(EventTest, SimpleFilterMatchesKindAndIdRange) {
    const struct {
        std::int32_t kind, low, high;
        std::int32_t eventKind, eventId;
        bool runs;
    } cases[] = {
        {3, 0, 0xffff, 3, 7, true},      {3, 0, 0xffff, 4, 7, false}, {3, 0, 0xffff, 3, 0, true},
        {3, 0, 0xffff, 3, 0xffff, true}, {3, 5, 5, 3, 5, true},       {3, 5, 5, 3, 4, false},
        {3, 5, 5, 3, 6, false},          {3, 5, 9, 3, 9, true},       {3, 5, 9, 3, 10, false},
    };
    for (const auto& c : cases) {
        g_seen.clear();
        EventManager local;
        local.AddFilter(FilterFor(&RecordA, c.kind, c.low, c.high));
        local.Post(Event(c.eventKind, c.eventId));
        local.DispatchAll();
        EXPECT_EQ(g_seen.size(), c.runs ? 1u : 0u)
            << "filter " << c.kind << " [" << c.low << "," << c.high << "] event " << c.eventKind
            << "," << c.eventId;
    }
}

TEST_F(EventTest, AllMatchingFiltersRunInAddOrder) {
    m.AddFilter(FilterFor(&RecordB, 2));
    m.AddFilter(FilterFor(&RecordA, 2));
    m.AddFilter(FilterFor(&RecordC, 7));
    // The two-slot descriptor form of the Action works the same.
    m.AddFilter(new SimpleEventFilter(
        new ArgFnAction(FnRef(&RecordC), ActionArgs::List(acNone, acPointer)), 2, 0, 0xffff));
    m.Post(Event(2, 3));
    m.Post(Event(7, 1));
    m.DispatchAll();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"B:2,3", "A:2,3", "C:2,3", "C:7,1"}));
}

TEST_F(EventTest, EventsPostedByFiltersAreDispatchedInTheSameDrain) {
    m.AddFilter(FilterFor(&PostFollowUp, 1));
    m.AddFilter(FilterFor(&RecordA, 9));
    m.Post(Event(1, 0));
    m.Post(Event(1, 10));
    m.DispatchAll();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(g_seen, (std::vector<std::string>{"P:1,0", "P:1,10", "A:9,1", "A:9,11"}));
}

TEST_F(EventTest, RemoveFilterDeletesItAndIgnoresStrangers) {
    auto* counted = new CountedFilter(new OneArgFnAction(FnRef(&RecordA), acNone));
    m.AddFilter(counted);
    m.AddFilter(FilterFor(&RecordB, 0));
    m.Post(Event(0, 1));
    m.Dispatch();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"F:0,1", "B:0,1"}))
        << "the base Handle runs nothing";

    CountedFilter stranger(nullptr);
    m.RemoveFilter(&stranger);
    m.RemoveFilter(nullptr);
    EXPECT_EQ(CountedFilter::alive, 2);

    m.RemoveFilter(counted);
    EXPECT_EQ(CountedFilter::alive, 1);
    g_seen.clear();
    m.Post(Event(0, 2));
    m.Dispatch();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"B:0,2"}));
}

TEST_F(EventTest, FilterRemovedDuringOfferIsSkippedAndOthersStillRun) {
    // R removes the filter after it; the one after that still runs.
    m.AddFilter(FilterFor(&RemoveVictim, 0));
    g_victim = new CountedFilter(new OneArgFnAction(FnRef(&RecordA), acNone));
    m.AddFilter(g_victim);
    m.AddFilter(FilterFor(&RecordB, 0));
    m.Post(Event(0, 1));
    m.Dispatch();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"R:0,1", "B:0,1"}));
    EXPECT_EQ(CountedFilter::alive, 0);
}

TEST_F(EventTest, FilterRemovingItselfIsDeletedAfterItsHandling) {
    const struct {
        bool last;
        std::vector<std::string> seen;
    } cases[] = {
        {false, {"R:0,1", "B:0,1"}},
        {true, {"B:0,1", "R:0,1"}},
    };
    for (const auto& c : cases) {
        g_seen.clear();
        CountedSimple::alive = 0;
        EventManager local;
        g_manager = &local;
        g_victim = new CountedSimple(new OneArgFnAction(FnRef(&RemoveVictim), acNone), 0);
        if (!c.last) local.AddFilter(g_victim);
        local.AddFilter(FilterFor(&RecordB, 0));
        if (c.last) local.AddFilter(g_victim);
        local.Post(Event(0, 1));
        local.Dispatch();
        EXPECT_EQ(g_seen, c.seen);
        EXPECT_EQ(CountedSimple::alive, 0) << "deleted once its handling returned";
        EXPECT_EQ(local.Filters().Count(), 1);
        g_seen.clear();
        local.Post(Event(0, 2));
        local.Dispatch();
        EXPECT_EQ(g_seen, (std::vector<std::string>{"B:0,2"}));
    }
}

TEST_F(EventTest, FilterRemovedAndAddedBackDuringItsHandlingSurvives) {
    CountedSimple::alive = 0;
    g_victim = new CountedSimple(new OneArgFnAction(FnRef(&RemoveAndReAdd), acNone), 0);
    m.AddFilter(g_victim);
    m.AddFilter(FilterFor(&RecordB, 0));
    m.Post(Event(0, 1));
    m.Dispatch();
    EXPECT_EQ(CountedSimple::alive, 1);
    ASSERT_EQ(m.Filters().Count(), 2);
    EXPECT_EQ(m.Filters().Tail(), g_victim);
    g_seen.clear();
    m.Post(Event(0, 2));
    m.Dispatch();
    EXPECT_EQ(g_seen.front(), "B:0,2");
}

TEST_F(EventTest, DestructionDeletesFiltersAndPendingEvents) {
    {
        EventManager local;
        local.AddFilter(new CountedFilter(nullptr));
        local.AddFilter(new CountedFilter(nullptr));
        local.Post(DataEvent(1, 1, 1));
        local.Post(DataEvent(1, 2, 2));
        EXPECT_EQ(CountedFilter::alive, 2);
        EXPECT_EQ(DataEvent::alive, 2);
    }
    EXPECT_EQ(CountedFilter::alive, 0);
    EXPECT_EQ(DataEvent::alive, 0);
}

TEST_F(EventTest, GlobalManagerWorks) {
    ASSERT_TRUE(g_event_manager.IsEmpty());
    auto* filter = FilterFor(&RecordA, 77);
    g_event_manager.AddFilter(filter);
    g_event_manager.Post(Event(77, 1));
    g_event_manager.DispatchAll();
    g_event_manager.RemoveFilter(filter);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"A:77,1"}));
    EXPECT_TRUE(g_event_manager.IsEmpty());
    EXPECT_EQ(g_event_manager.Filters().Count(), 0);
}

}  // namespace
