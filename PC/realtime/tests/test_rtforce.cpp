// The real-time start-up's force step: the live force list and the force image lists of the
// capture set.
#include <gtest/gtest.h>

#include "PC/params/forcelist.h"
#include "PC/params/listset.h"
#include "PC/realtime/rtforce.h"
#include "System/heap.h"

namespace {

struct Restore {
    parmlist* saved = CurrentForceList();
    ~Restore() { SetCurrentForceList(saved); }
};

TEST(RealtimeForceLists, TheForceListAndTheImageListsJoinTheCaptureSet) {
    const Restore restore;
    struct Case {
        const char* what;
        int dataListsBefore;
        int asked;
        int made;
    };
    const Case cases[] = {
        {"room for all", 1, 2, 2},
        {"none asked", 0, 0, 0},
        // Eleven lists at most: the set, the scan list, 6 images and the force list leave 2.
        {"a set that fills up", 6, 5, 2},
    };
    for (const Case& c : cases) {
        heap h("rtforce test", heap::Growable);
        auto* set = new (&h) ListSet();
        auto* scan = new (&h) parmlist(set);
        scan->SetKind(6);
        ASSERT_TRUE(set->Place(scan));
        for (int i = 0; i < c.dataListsBefore; ++i) {
            auto* image = new (&h) parmlist(set);
            image->SetKind(35);
            ASSERT_TRUE(set->Place(image)) << c.what;
        }
        EXPECT_EQ(BuildRealtimeForceLists(*set, &h, c.asked), c.made) << c.what;
        parmlist* force = set->ListOfCategory(7);
        ASSERT_NE(force, nullptr) << c.what;
        EXPECT_EQ(force->Kind(), 51) << c.what;
        EXPECT_EQ(force->Parent(), set) << c.what;
        EXPECT_EQ(CurrentForceList(), force) << c.what;
        EXPECT_EQ(set->Count(), c.dataListsBefore + c.made) << c.what;
        for (int i = c.dataListsBefore; i < set->Count(); ++i)
            EXPECT_EQ(set->DataList(i)->Kind(), 54) << c.what << ", list " << i;
        SetCurrentForceList(nullptr);
    }
}

TEST(RealtimeForceLists, AFullSetTakesNoForceList) {
    const Restore restore;
    heap h("rtforce test", heap::Growable);
    auto* set = new (&h) ListSet();
    for (int i = 0; i < ListSet::kMaxDataLists; ++i) {
        auto* image = new (&h) parmlist(set);
        image->SetKind(35);
        ASSERT_TRUE(set->Place(image));
    }
    SetCurrentForceList(nullptr);
    EXPECT_EQ(BuildRealtimeForceLists(*set, &h, 1), -1);
    EXPECT_EQ(set->ListOfCategory(7), nullptr);
    EXPECT_EQ(CurrentForceList(), nullptr);
}

}  // namespace
