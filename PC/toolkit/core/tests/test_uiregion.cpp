#include <gtest/gtest.h>

#include <vector>

#include "PC/toolkit/core/uiregion.h"

namespace {

struct Owned {
    int screenID;
    Region region;
    friend bool operator==(const Owned&, const Owned&) = default;
};

std::vector<Owned> Contents(const UI_REGION_LIST& list) {
    std::vector<Owned> out;
    for (RegionElement* e = list.First(); e; e = e->Next()) out.push_back({e->screenID, e->region});
    return out;
}

void PrintTo(const Owned& o, std::ostream* os) { *os << o.screenID << ":" << RegionText(o.region); }

}  // namespace

TEST(CoreUiRegion, Arithmetic) {
    const Region a{0, 0, 9, 9};
    const Region b{10, 0, 19, 9};
    Region r;
    EXPECT_FALSE(a.Intersect(b, r));
    EXPECT_EQ(r, (Region{10, 0, 9, 9}));
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_FALSE(a.Overlaps(b));
    EXPECT_TRUE(a.Overlaps(Region{9, 9, 20, 20}));
    EXPECT_TRUE(a.Intersect(Region{5, -5, 30, 5}, r));
    EXPECT_EQ(r, (Region{5, 0, 9, 5}));
    EXPECT_EQ(a.Width(), 10);
    EXPECT_EQ((Region{3, 3, 3, 7}).Height(), 5);
    EXPECT_TRUE(a.Contains(9, 0));
    EXPECT_FALSE(a.Contains(10, 0));
    EXPECT_TRUE((Region{2, 2, 9, 9}).InsideOf(a));
    EXPECT_FALSE((Region{2, 2, 10, 9}).InsideOf(a));
    Region g = a;
    g.Grow();
    EXPECT_EQ(g, (Region{-1, -1, 10, 10}));
    g.Shrink(3);
    EXPECT_EQ(g, (Region{2, 2, 7, 7}));
    g.Shrink(-2);
    EXPECT_EQ(g, (Region{0, 0, 9, 9}));
    EXPECT_EQ(RegionText(Region{1, -2, 3, 4}), "(1,-2,3,4)");
}

TEST(CoreUiRegionList, SplitCutsTheCoveredElements) {
    UI_REGION_LIST list;
    list.Append(7, Region{0, 0, 99, 99});
    list.Split(3, Region{10, 10, 19, 19}, false);
    EXPECT_EQ(
        Contents(list),
        (std::vector<Owned>{
            {7, {0, 0, 99, 9}}, {7, {0, 20, 99, 99}}, {7, {0, 10, 9, 19}}, {7, {20, 10, 99, 19}}}));
}

TEST(CoreUiRegionList, SplitAtACornerPixel) {
    UI_REGION_LIST list;
    list.Append(2, Region{0, 0, 9, 9});
    list.Split(2, Region{9, 9, 20, 20}, true);
    EXPECT_EQ(Contents(list), (std::vector<Owned>{{2, {0, 0, 9, 8}}, {2, {0, 9, 8, 9}}}));
}

TEST(CoreUiRegionList, FallbackStripOnlyWhenTheListBecameEmpty) {
    UI_REGION_LIST list;
    list.Append(2, Region{5, 5, 15, 15});
    list.Append(2, Region{20, 5, 30, 15});
    // Nothing met: nothing changes even with fallback.
    list.Split(4, Region{50, 50, 60, 60}, true);
    EXPECT_EQ(list.UI_NODELIST::Count(), 2);
    // Covered without fallback: the list stays empty.
    UI_REGION_LIST other;
    other.Append(2, Region{5, 5, 15, 15});
    other.Split(4, Region{0, 0, 40, 20}, false);
    EXPECT_EQ(other.First(), nullptr);
    // Covered with fallback: the strip 10 below r, 11 high, for the splitting screen.
    list.Split(4, Region{0, 0, 40, 20}, true);
    EXPECT_EQ(Contents(list), (std::vector<Owned>{{4, {0, 30, 40, 40}}}));
    // An empty list with fallback gets the strip too.
    UI_REGION_LIST empty;
    empty.Split(1, Region{3, 3, 4, 4}, true);
    EXPECT_EQ(Contents(empty), (std::vector<Owned>{{1, {3, 14, 4, 24}}}));
}

TEST(CoreUiRegionList, SplitVisitsEveryElementOnce) {
    UI_REGION_LIST list;
    list.Append(1, Region{0, 0, 9, 9});
    list.Append(2, Region{10, 0, 19, 9});
    list.Append(3, Region{30, 0, 39, 9});
    list.Split(9, Region{5, 5, 14, 20}, false);
    EXPECT_EQ(Contents(list), (std::vector<Owned>{{3, {30, 0, 39, 9}},
                                                  {1, {0, 0, 9, 4}},
                                                  {1, {0, 5, 4, 9}},
                                                  {2, {10, 0, 19, 4}},
                                                  {2, {15, 5, 19, 9}}}));
}

TEST(CoreUiRegionList, DefineOwner) {
    UI_REGION_LIST list;
    list.DefineOwner(1, Region{0, 0, 639, 479}, 640, 480);
    list.DefineOwner(2, Region{100, 100, 199, 199}, 640, 480);
    list.DefineOwner(3, Region{150, 150, 249, 249}, 640, 480);
    // Every pixel has exactly one owner, and the latest owner holds its whole rectangle.
    int owners[4] = {};
    for (int y = 0; y < 480; y += 7) {
        for (int x = 0; x < 640; x += 7) {
            int hits = 0;
            int who = 0;
            for (RegionElement* e = list.First(); e; e = e->Next())
                if (e->region.Contains(x, y)) {
                    ++hits;
                    who = e->screenID;
                }
            ASSERT_EQ(hits, 1) << x << "," << y;
            ++owners[who];
            if (Region{150, 150, 249, 249}.Contains(x, y)) {
                EXPECT_EQ(who, 3);
            }
        }
    }
    EXPECT_GT(owners[2], 0);
    EXPECT_EQ(list.Last()->screenID, 3);
    EXPECT_EQ(list.Last()->region, (Region{150, 150, 249, 249}));
    // An empty rectangle changes nothing; the whole display (or more) leaves one element.
    const int count = list.UI_NODELIST::Count();
    list.DefineOwner(5, Region{10, 10, 9, 20}, 640, 480);
    EXPECT_EQ(list.UI_NODELIST::Count(), count);
    list.DefineOwner(4, Region{-5, -5, 700, 500}, 640, 480);
    EXPECT_EQ(Contents(list), (std::vector<Owned>{{4, {0, 0, 639, 479}}}));
}

TEST(CoreUiRegionList, ElementsGoToTheToolkitHeap) {
    heap gui("guitest", heap::Growable);
    SetToolkitHeap(&gui);
    {
        UI_REGION_LIST list;
        RegionElement* e = list.Append(1, Region{0, 0, 1, 1});
        EXPECT_EQ(heap::Owner(e), &gui);
    }
    SetToolkitHeap(nullptr);
}
