// Subjects and observers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "subject.h"

namespace {

std::vector<std::string> g_calls;

struct Recorder : Observer {
    explicit Recorder(std::string name) : name(std::move(name)) {}
    void Update(Subject* s, std::int32_t value) override {
        g_calls.push_back(name + ":" + std::to_string(value) + (s == expected ? "" : "?"));
    }
    void Update(Subject* s) override { g_calls.push_back(name + (s == expected ? "" : "?")); }
    std::string name;
    static Subject* expected;
};
Subject* Recorder::expected = nullptr;

// Provides only the one-argument update; the base ignores Notify.
struct AllOnly : Observer {
    using Observer::Update;
    void Update(Subject*) override { g_calls.push_back("all-only"); }
};

class SubjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        Recorder::expected = &subject;
    }
    Subject subject;
    Recorder a{"A"}, b{"B"}, c{"C"};
};

TEST_F(SubjectTest, NotifiesInAttachmentOrderWithSubjectAndValue) {
    subject.Attach(&a);
    subject.Attach(&b);
    subject.Attach(&c);
    subject.Notify(5);
    subject.NotifyAll();
    subject.Notify(-1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A:5", "B:5", "C:5", "A", "B", "C", "A:-1", "B:-1",
                                                 "C:-1"}));
}

TEST_F(SubjectTest, DuplicatesAreCalledTwiceAndDetachedTogether) {
    subject.Attach(&a);
    subject.Attach(&b);
    subject.Attach(&a);
    subject.Notify(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A:1", "B:1", "A:1"}));
    g_calls.clear();
    subject.Detach(&a);
    subject.Notify(2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"B:2"}));
    EXPECT_EQ(subject.Observers().size(), 1u);
}

TEST_F(SubjectTest, DetachOfAStrangerAndEmptySubjectDoNothing) {
    subject.Notify(3);
    subject.NotifyAll();
    EXPECT_TRUE(g_calls.empty());
    subject.Attach(&b);
    subject.Detach(&a);
    subject.Detach(nullptr);
    subject.Notify(4);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"B:4"}));
}

TEST_F(SubjectTest, BaseTwoArgumentUpdateDoesNothing) {
    AllOnly only;
    subject.Attach(&only);
    subject.Notify(9);
    EXPECT_TRUE(g_calls.empty());
    subject.NotifyAll();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"all-only"}));
}

TEST_F(SubjectTest, ObserversOutliveTheSubject) {
    auto* s = new Subject;
    Recorder::expected = s;
    s->Attach(&a);
    s->Notify(1);
    delete s;
    EXPECT_EQ(a.name, "A");  // still usable
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A:1"}));
}

}  // namespace
