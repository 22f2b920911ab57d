#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PC/toolkit/core/uilist.h"

namespace {

int destroyed = 0;

struct Item : UI_NODE {
    Item(int k, char t = ' ') : key(k), tag(t) {}
    ~Item() override { ++destroyed; }
    int key;
    char tag;
};

int CompareItems(void* element, void* node) {
    return static_cast<Item*>(element)->key - static_cast<Item*>(node)->key;
}

int FindKey(void* node, void* data) {
    return static_cast<Item*>(node)->key == *static_cast<int*>(data) ? 0 : 1;
}

// "key tag" pairs in list order, and a check of the links both ways.
std::string Order(const UI_NODELIST& list) {
    std::string out;
    const UI_NODE* previous = nullptr;
    for (const UI_NODE* n = list.First(); n; n = n->Next()) {
        EXPECT_EQ(n->Previous(), previous);
        previous = n;
        const auto* item = static_cast<const Item*>(n);
        out += std::to_string(item->key);
        if (item->tag != ' ') out += item->tag;
        out += ' ';
    }
    EXPECT_EQ(list.Last(), previous);
    return out;
}

UI_NODE* AddItem(UI_NODELIST& list, int key, char tag = ' ') {
    return list.Add(new Item(key, tag));
}

}  // namespace

TEST(CoreUiList, SortedAddPlacesEqualNodes) {
    {
        // Equal to the last node: after it, so equals at the end keep insertion order.
        UI_NODELIST list(CompareItems);
        AddItem(list, 1);
        AddItem(list, 3, 'a');
        AddItem(list, 3, 'b');
        EXPECT_EQ(Order(list), "1 3a 3b ");
    }
    {
        // Equal to the first node while the last sorts after it: in front of the first.
        UI_NODELIST list(CompareItems);
        AddItem(list, 1, 'a');
        AddItem(list, 5);
        AddItem(list, 1, 'b');
        EXPECT_EQ(Order(list), "1b 1a 5 ");
    }
    {
        // In between: directly after the equal node the bisection meets (the middle one here).
        UI_NODELIST list(CompareItems);
        AddItem(list, 1);
        AddItem(list, 2, 'a');
        AddItem(list, 2, 'b');
        AddItem(list, 2, 'c');
        AddItem(list, 3);
        AddItem(list, 2, 'x');
        EXPECT_EQ(Order(list), "1 2a 2b 2x 2c 3 ");
    }
}

TEST(CoreUiList, SortedAddKeepsAscendingOrder) {
    UI_NODELIST list(CompareItems);
    const int keys[] = {50, 3, 99, 12, 7, 7, 64, 1, 33, 20, 88, 2, 45, 0, 76};
    for (int k : keys) AddItem(list, k);
    int previous = -1;
    int count = 0;
    for (UI_NODE* n = list.First(); n; n = n->Next(), ++count) {
        EXPECT_LE(previous, static_cast<Item*>(n)->key);
        previous = static_cast<Item*>(n)->key;
    }
    EXPECT_EQ(count, 15);
    EXPECT_EQ(list.Count(), 15);
}

TEST(CoreUiList, WithoutCompareAddAppendsAndInsertPlaces) {
    UI_NODELIST list;
    AddItem(list, 3);
    UI_NODE* one = AddItem(list, 1);
    AddItem(list, 2);
    EXPECT_EQ(Order(list), "3 1 2 ");
    list.Insert(one, new Item(9));
    list.Insert(list.First(), new Item(8));
    list.Insert(nullptr, new Item(7));
    EXPECT_EQ(Order(list), "8 3 9 1 2 7 ");
    OwnedNodeList owned;
    EXPECT_EQ(owned.CompareFunction(), nullptr);
}

TEST(CoreUiList, SubtractLeavesForeignNodesAlone) {
    UI_NODELIST a;
    UI_NODELIST b;
    AddItem(a, 1);
    UI_NODE* a2 = AddItem(a, 2);
    AddItem(b, 5);
    UI_NODE* b6 = AddItem(b, 6);
    AddItem(b, 7);

    EXPECT_EQ(a.Subtract(b6), b6);
    EXPECT_EQ(Order(a), "1 2 ");
    EXPECT_EQ(Order(b), "5 6 7 ");
    Item loose(4);
    EXPECT_EQ(a.Subtract(&loose), &loose);
    EXPECT_EQ(a.Subtract(nullptr), nullptr);
    EXPECT_EQ(a.Index(b6), -1);
    EXPECT_EQ(a.Index(nullptr), -1);

    // The last node: null back; the current node: current cleared.
    a.SetCurrent(a2);
    EXPECT_EQ(a.Subtract(a2), nullptr);
    EXPECT_EQ(a.Current(), nullptr);
    EXPECT_EQ(a2->Next(), nullptr);
    EXPECT_EQ(a2->Previous(), nullptr);
    EXPECT_EQ(Order(a), "1 ");
    delete a2;

    UI_NODE* b5 = b.First();
    EXPECT_EQ(b.Subtract(b5), b6);
    EXPECT_EQ(Order(b), "6 7 ");
    delete b5;
}

TEST(CoreUiList, GetIndexAndCount) {
    UI_NODELIST list;
    EXPECT_EQ(list.Get(0), nullptr);
    EXPECT_EQ(list.Count(), 0);
    UI_NODE* n0 = AddItem(list, 10);
    UI_NODE* n1 = AddItem(list, 11);
    UI_NODE* n2 = AddItem(list, 12);
    EXPECT_EQ(list.Get(-3), n0);
    EXPECT_EQ(list.Get(0), n0);
    EXPECT_EQ(list.Get(2), n2);
    EXPECT_EQ(list.Get(3), nullptr);
    EXPECT_EQ(list.Index(n1), 1);
    EXPECT_EQ(n2->ListIndex(), 2);
    EXPECT_EQ(n0->ListIndex(), 0);
    EXPECT_EQ(list.Count(), 3);
}

TEST(CoreUiList, FindPrefersTheCurrentNode) {
    UI_NODELIST list;
    UI_NODE* first = AddItem(list, 4, 'a');
    AddItem(list, 5);
    UI_NODE* later = AddItem(list, 4, 'b');
    int key = 4;
    EXPECT_EQ(list.Get(FindKey, &key), first);
    list.SetCurrent(later);
    EXPECT_EQ(list.Get(FindKey, &key), later);
    key = 6;
    EXPECT_EQ(list.Get(FindKey, &key), nullptr);
}

TEST(CoreUiList, SortKeepsCurrentAndNeedsCompare) {
    UI_NODELIST unsorted;
    AddItem(unsorted, 3);
    AddItem(unsorted, 1);
    unsorted.Sort();
    EXPECT_EQ(Order(unsorted), "3 1 ");

    UI_NODELIST list(CompareItems);
    AddItem(list, 2);
    AddItem(list, 4);
    UI_NODE* c = list.Insert(list.First(), new Item(9));
    list.Insert(nullptr, new Item(1));
    list.SetCurrent(c);
    list.Sort();
    EXPECT_EQ(Order(list), "1 2 4 9 ");
    EXPECT_EQ(list.Current(), c);
}

TEST(CoreUiList, DestroyDeletesEveryNode) {
    destroyed = 0;
    Item* survivor = nullptr;
    {
        UI_NODELIST list;
        for (int i = 0; i < 5; ++i) AddItem(list, i);
        survivor = static_cast<Item*>(list.Get(2));
        list.Subtract(survivor);
    }
    EXPECT_EQ(destroyed, 4);
    delete survivor;
    UI_NODELIST list;
    AddItem(list, 1);
    list.SetCurrent(list.First());
    list.Destroy();
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    EXPECT_EQ(list.Current(), nullptr);
}
