// Intrusive lists and their registered cursors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dllist.h"
#include "fatal.h"
#include "heap.h"

namespace {

// An element with a value that counts live instances, so ownership shows.
struct Item : DLlistElt {
    explicit Item(int v) : value(v) { ++alive; }
    Item(const Item& o) : DLlistElt(o), value(o.value) { ++alive; }
    ~Item() override { --alive; }
    DLlistElt* DupElt(heap* h) const override { return h ? new (h) Item(*this) : new Item(*this); }
    int value;
    static int alive;
};
int Item::alive = 0;

// An element class that does not say how to copy itself.
struct Plain : DLlistElt {};

int ValueOf(const DLlistElt* e) {
    return e && !e->IsList() ? static_cast<const Item*>(e)->value : -1;
}

// The values of a list, forwards and backwards through the links ("1,2,3|3,2,1").
std::string Dump(const DLlist& list) {
    std::string s;
    for (DLlistElt* e = list.Head(); e; e = e->Next())
        s += (s.empty() ? "" : ",") + std::to_string(ValueOf(e));
    s += "|";
    bool first = true;
    for (DLlistElt* e = list.Tail(); e; e = e->Prev(), first = false)
        s += (first ? "" : ",") + std::to_string(ValueOf(e));
    return s;
}

// A nested structure as text: lists in brackets ("1,[2,3],4").
std::string Tree(const DLlist& list) {
    std::string s;
    for (DLlistElt* e = list.Head(); e; e = e->Next()) {
        if (!s.empty()) s += ",";
        s += e->IsList() ? "[" + Tree(*static_cast<DLlist*>(e)) + "]" : std::to_string(ValueOf(e));
    }
    return s;
}

class DLlistTest : public ::testing::Test {
protected:
    void SetUp() override { Item::alive = 0; }
    void TearDown() override {
        EXPECT_EQ(Item::alive, 0) << "an element leaked or was deleted twice";
    }

    // An owning list holding 1..n.
    static void Fill(DLlist& list, int n) {
        for (int i = 1; i <= n; ++i) list.Append(new Item(i));
    }
};

TEST_F(DLlistTest, AppendLinksBothWaysAndSetsOwner) {
    DLlist list(true);
    EXPECT_TRUE(list.IsList());
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    Fill(list, 3);
    EXPECT_EQ(Dump(list), "1,2,3|3,2,1");
    for (DLlistElt* e = list.Head(); e; e = e->Next()) {
        EXPECT_EQ(e->Owner(), &list);
        EXPECT_FALSE(e->IsList());
    }
}

TEST_F(DLlistTest, CountIndexOfAndAt) {
    DLlist empty(true);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.At(0), nullptr);

    DLlist list(true), other(true);
    Fill(list, 3);
    Fill(other, 1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOf(other.Head()), -1);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    const struct {
        int index;
        int value;
    } cases[] = {{-1, -1}, {0, 1}, {1, 2}, {2, 3}, {3, -1}, {100, -1}};
    for (const auto& c : cases) {
        DLlistElt* e = list.At(c.index);
        EXPECT_EQ(ValueOf(e), c.value) << "At(" << c.index << ")";
        if (e) {
            EXPECT_EQ(list.IndexOf(e), c.index);
        }
    }
}

TEST_F(DLlistTest, InsertAtPositionsAndEnds) {
    DLlist list(true);
    Fill(list, 2);  // 1,2
    DLlistElt* one = list.Head();
    DLlistElt* two = list.Tail();
    list.InsertBefore(nullptr, new Item(3));  // null position: append
    list.InsertAfter(nullptr, new Item(0));   // null position: new head
    list.InsertBefore(two, new Item(12));
    list.InsertAfter(one, new Item(11));
    one->InsertBefore(new Item(9));  // through the element itself
    two->InsertAfter(new Item(22));
    EXPECT_EQ(Dump(list), "0,9,1,11,12,2,22,3|3,22,2,12,11,1,9,0");

    // Inserting through an unlinked element, or at a position of another list, does nothing.
    Item loose(50), stray(51);
    loose.InsertAfter(&stray);
    loose.InsertBefore(&stray);
    EXPECT_EQ(stray.Owner(), nullptr);
    list.InsertBefore(&loose, &stray);
    EXPECT_EQ(stray.Owner(), nullptr);
    EXPECT_EQ(list.Count(), 8);
}

TEST_F(DLlistTest, InsertingALinkedElementMovesIt) {
    DLlist a(true), b(true);
    Fill(a, 3);
    DLlistElt* two = a.At(1);
    b.Append(two);
    EXPECT_EQ(Dump(a), "1,3|3,1");
    EXPECT_EQ(Dump(b), "2|2");
    EXPECT_EQ(two->Owner(), &b);
}

TEST_F(DLlistTest, ListCannotBeLinkedIntoItselfOrItsChildren) {
    DLlist root(true);
    auto* child = new DLlist(true);
    root.Append(child);
    child->Append(&root);  // would make a cycle
    root.Append(&root);
    EXPECT_EQ(root.Owner(), nullptr);
    EXPECT_EQ(root.Count(), 1);
    EXPECT_EQ(child->Count(), 0);
}

TEST_F(DLlistTest, UnlinkKeepsOrDeletesAndIgnoresForeignElements) {
    DLlist list(true), other(true);
    Fill(list, 3);
    Fill(other, 1);

    list.Unlink(other.Head(), false);  // not ours
    EXPECT_EQ(other.Count(), 1);
    EXPECT_EQ(Item::alive, 4);

    DLlistElt* two = list.At(1);
    list.Unlink(two, true);
    EXPECT_EQ(Dump(list), "1,3|3,1");
    EXPECT_EQ(two->Owner(), nullptr);
    EXPECT_EQ(two->Next(), nullptr) << "an unlinked element keeps no links into the list";
    EXPECT_EQ(two->Prev(), nullptr);
    delete two;

    list.Head()->Remove(false);  // owning list deletes it
    EXPECT_EQ(Dump(list), "3|3");
    EXPECT_EQ(Item::alive, 2);
    list.Tail()->Remove(false);
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
}

TEST_F(DLlistTest, DeletingAnElementUnlinksIt) {
    DLlist list(false);
    Item a(1), b(2), c(3);
    list.Append(&a);
    list.Append(&b);
    list.Append(&c);
    {
        Item d(4);
        list.InsertAfter(&a, &d);
    }
    EXPECT_EQ(Dump(list), "1,2,3|3,2,1");
    list.Clear();
}

TEST_F(DLlistTest, OwningListDeletesItsElementsOnDestruction) {
    auto* list = new DLlist(true);
    Fill(*list, 4);
    EXPECT_EQ(Item::alive, 4);
    delete list;
    EXPECT_EQ(Item::alive, 0);
}

TEST_F(DLlistTest, NonOwningListLeavesItsElementsAliveAndUnlinked) {
    Item a(1), b(2);
    {
        DLlist list(false);
        list.Append(&a);
        list.Append(&b);
        list.Head()->Remove(false);  // without ownership only unlinked
        EXPECT_EQ(a.Owner(), nullptr);
        list.Append(&a);
    }
    EXPECT_EQ(Item::alive, 2);
    EXPECT_EQ(a.Owner(), nullptr);
    EXPECT_EQ(b.Owner(), nullptr);
    EXPECT_EQ(a.Next(), nullptr);
    EXPECT_EQ(b.Prev(), nullptr);
}

TEST_F(DLlistTest, ClearDeletesOwnedElementsAndResetsCursors) {
    DLlist list(true);
    Fill(list, 3);
    DLlistIter it(&list);
    it.Next();
    it.Next();
    list.Clear();
    EXPECT_EQ(Item::alive, 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(it.AtStartForward());
    EXPECT_EQ(it.List(), &list);
    list.Append(new Item(7));
    EXPECT_EQ(ValueOf(it.Next()), 7);
}

// ----- cursors -------------------------------------------------------------------------------

TEST_F(DLlistTest, CursorWalksAndTurnsBackAtEitherEnd) {
    DLlist list(true);
    Fill(list, 3);
    DLlistIter it(&list);
    EXPECT_TRUE(it.AtStartForward());
    EXPECT_FALSE(it.Valid());
    EXPECT_EQ(ValueOf(it.Next()), 1) << "Next on a fresh cursor gives the head";
    EXPECT_EQ(ValueOf(it.Next()), 2);
    EXPECT_EQ(ValueOf(it.Next()), 3);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_TRUE(it.AtStartBackward());
    EXPECT_EQ(it.Next(), nullptr) << "stays past the tail";
    EXPECT_EQ(ValueOf(it.Prev()), 3) << "turning back starts again at the tail";
    EXPECT_EQ(ValueOf(it.Prev()), 2);
    EXPECT_EQ(ValueOf(it.Prev()), 1);
    EXPECT_EQ(it.Prev(), nullptr);
    EXPECT_TRUE(it.AtStartForward());
    EXPECT_EQ(ValueOf(it.Next()), 1);

    EXPECT_EQ(ValueOf(it.Last()), 3);
    EXPECT_EQ(it.Index(), 2);
    EXPECT_EQ(ValueOf(it.First()), 1);
    EXPECT_EQ(it.Index(), 0);
    it.ResetBackward();
    EXPECT_EQ(it.Index(), -1);
    EXPECT_EQ(it.Prev(), list.Tail());
    it.Reset();
    EXPECT_EQ(it.Prev(), nullptr) << "before the head there is nothing behind";
}

TEST_F(DLlistTest, CursorOnEmptyOrNoList) {
    DLlist list(true);
    DLlistIter it(&list);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_TRUE(it.AtStartBackward()) << "Next on an empty list leaves the cursor past the tail";
    EXPECT_EQ(it.Prev(), nullptr);
    EXPECT_TRUE(it.AtStartForward());

    DLlistIter none;
    EXPECT_EQ(none.List(), nullptr);
    EXPECT_EQ(none.Next(), nullptr);
    EXPECT_EQ(none.Prev(), nullptr);
    Item x(1);
    none.Insert(&x);
    none.InsertBefore(&x);
    EXPECT_EQ(x.Owner(), nullptr);
    EXPECT_EQ(none.Current(), nullptr);
}

TEST_F(DLlistTest, CursorFollowsRemovalByAnotherCursor) {
    DLlist list(true);
    Fill(list, 3);
    DLlistIter a(&list), b(&list);
    a.Next();
    a.Next();  // on 2
    b.Next();
    b.Next();  // on 2
    b.Remove(false);
    EXPECT_EQ(ValueOf(a.Current()), 3) << "a moved to the element that followed the removed one";
    EXPECT_EQ(ValueOf(b.Current()), 3);
    EXPECT_EQ(Dump(list), "1,3|3,1");

    // Removing the last element leaves both cursors past the tail; Prev gives the new tail.
    b.Remove(false);
    EXPECT_EQ(a.Current(), nullptr);
    EXPECT_TRUE(a.AtStartBackward());
    EXPECT_TRUE(b.AtStartBackward());
    EXPECT_EQ(ValueOf(a.Prev()), 1);
    EXPECT_EQ(list.Tail(), a.Current());
}

TEST_F(DLlistTest, CursorsOnOtherElementsAreUntouchedByRemoval) {
    DLlist list(true);
    Fill(list, 4);
    DLlistIter on1(&list), on4(&list), before(&list), past(&list);
    on1.First();
    on4.Last();
    past.ResetBackward();
    list.At(1)->Remove(false);
    list.At(1)->Remove(false);  // 2 and 3 gone
    EXPECT_EQ(ValueOf(on1.Current()), 1);
    EXPECT_EQ(ValueOf(on4.Current()), 4);
    EXPECT_TRUE(before.AtStartForward());
    EXPECT_TRUE(past.AtStartBackward());
    EXPECT_EQ(ValueOf(on1.Next()), 4);
}

TEST_F(DLlistTest, CursorInsertAtEachPosition) {
    // Where the cursor stands (0 before the head, 1..3 on an element, 4 past the tail), which
    // insertion, the resulting order and the value that is current afterwards.
    const struct {
        int position;
        bool behind;  // Insert (behind) or InsertBefore
        const char* order;
    } cases[] = {
        {0, true, "9,1,2,3"}, {0, false, "9,1,2,3"}, {1, true, "1,9,2,3"}, {1, false, "9,1,2,3"},
        {3, true, "1,2,3,9"}, {3, false, "1,2,9,3"}, {4, true, "1,2,3,9"}, {4, false, "1,2,3,9"},
    };
    for (const auto& c : cases) {
        DLlist list(true);
        Fill(list, 3);
        DLlistIter it(&list);
        if (c.position == 4) it.ResetBackward();
        for (int i = 0; i < c.position && c.position < 4; ++i) it.Next();
        auto* nine = new Item(9);
        if (c.behind)
            it.Insert(nine);
        else
            it.InsertBefore(nine);
        std::string order;
        for (DLlistElt* e = list.Head(); e; e = e->Next())
            order += (order.empty() ? "" : ",") + std::to_string(ValueOf(e));
        EXPECT_EQ(order, c.order) << "position " << c.position
                                  << (c.behind ? " Insert" : " InsertBefore");
        EXPECT_EQ(it.Current(), nine) << "the inserted element becomes current";
        std::string back(order.rbegin(),
                         order.rend());  // single digits: reversing the text reverses the order
        EXPECT_EQ(Dump(list), order + "|" + back) << "back links";
    }
}

TEST_F(DLlistTest, CursorUnlinkKeepsTheElement) {
    DLlist list(true);
    Fill(list, 2);
    DLlistIter it(&list);
    it.Unlink();  // no current element: nothing
    EXPECT_EQ(list.Count(), 2);
    DLlistElt* one = it.Next();
    it.Unlink();
    EXPECT_EQ(one->Owner(), nullptr);
    EXPECT_EQ(ValueOf(it.Current()), 2);
    EXPECT_EQ(Item::alive, 2);
    delete one;
}

TEST_F(DLlistTest, CursorCopyAssignAndCompare) {
    DLlist list(true), other(true);
    Fill(list, 3);
    Fill(other, 1);
    DLlistIter a(&list);
    a.Next();
    a.Next();
    DLlistIter b(a);
    EXPECT_EQ(b.List(), &list);
    EXPECT_EQ(ValueOf(b.Current()), 2);
    EXPECT_TRUE(a == b);
    b.Next();
    EXPECT_FALSE(a == b);

    DLlistIter c(&other);
    c = a;
    EXPECT_TRUE(c == a);
    // The copy is registered with the list: it follows removals too.
    a.Remove(false);
    EXPECT_EQ(ValueOf(c.Current()), 3);

    // Without a current element, the direction decides.
    DLlistIter d(&list), e(&list);
    EXPECT_TRUE(d == e);
    e.ResetBackward();
    EXPECT_FALSE(d == e);
    DLlistIter f(&other);
    EXPECT_FALSE(d == f) << "different lists";
}

TEST_F(DLlistTest, AttachSetToAndDetach) {
    DLlist a(true), b(true);
    Fill(a, 2);
    Fill(b, 3);
    DLlistIter it(&a);
    it.Next();
    it.Attach(&b);
    EXPECT_EQ(it.List(), &b);
    EXPECT_TRUE(it.AtStartForward());
    it.Next();
    it.Attach(&b);  // same list: only reset
    EXPECT_TRUE(it.AtStartForward());

    it.SetTo(a.Tail());
    EXPECT_EQ(it.List(), &a);
    EXPECT_EQ(it.Current(), a.Tail());
    EXPECT_EQ(it.Index(), 1);
    b.Clear();  // it is no longer registered with b
    EXPECT_EQ(it.Current(), a.Tail());

    Item loose(5);
    it.SetTo(&loose);
    EXPECT_EQ(it.List(), nullptr);
    EXPECT_EQ(it.Current(), nullptr);

    it.Attach(&a);
    it.Next();
    it.Detach();
    EXPECT_EQ(it.List(), nullptr);
    EXPECT_EQ(it.Current(), nullptr);
    a.Head()->Remove(false);  // must not touch the detached cursor
    EXPECT_EQ(it.Current(), nullptr);
}

// ----- nested lists --------------------------------------------------------------------------

class NestedTest : public DLlistTest {
protected:
    // root: 1, [2, [3], 4], 5
    void SetUp() override {
        DLlistTest::SetUp();
        root.Append(new Item(1));
        mid = new DLlist(true);
        root.Append(mid);
        mid->Append(new Item(2));
        inner = new DLlist(true);
        mid->Append(inner);
        inner->Append(new Item(3));
        mid->Append(new Item(4));
        root.Append(new Item(5));
    }
    void TearDown() override {
        root.Clear();
        DLlistTest::TearDown();
    }
    DLlist root{true};
    DLlist* mid = nullptr;
    DLlist* inner = nullptr;
};

TEST_F(NestedTest, StructureAndRootList) {
    EXPECT_EQ(Tree(root), "1,[2,[3],4],5");
    EXPECT_EQ(inner->Head()->RootList(), &root);
    EXPECT_EQ(inner->RootList(), &root);
    EXPECT_EQ(root.RootList(), &root);
    EXPECT_EQ(root.Head()->RootList(), &root);
    Item loose(1);
    EXPECT_EQ(loose.RootList(), nullptr);
    DLlist alone(true);
    EXPECT_EQ(alone.RootList(), &alone);
}

TEST_F(NestedTest, DownUpTop) {
    DLlistIter it(&root);
    it.Next();
    it.Down();  // 1 is no list: nothing
    EXPECT_EQ(it.List(), &root);
    EXPECT_EQ(it.Next(), mid);
    it.Down();
    EXPECT_EQ(it.List(), mid);
    EXPECT_TRUE(it.AtStartForward());
    EXPECT_EQ(ValueOf(it.Next()), 2);
    it.Next();
    it.Down();
    EXPECT_EQ(it.List(), inner);
    EXPECT_EQ(ValueOf(it.Next()), 3);

    it.Up();
    EXPECT_EQ(it.List(), mid);
    EXPECT_EQ(it.Current(), inner);
    it.Down();
    it.Top();
    EXPECT_EQ(it.List(), &root);
    EXPECT_EQ(it.Current(), mid) << "Top leaves the outermost sub-list current";
    it.Up();  // no parent: nothing
    EXPECT_EQ(it.List(), &root);

    // The cursor moved its registration along: removals in root now reach it.
    mid->Remove(true);
    EXPECT_EQ(ValueOf(it.Current()), 5);
    root.Append(mid);
}

TEST_F(NestedTest, NextLeafAndPrevLeafStepOverSubLists) {
    DLlistIter it(&root);
    EXPECT_EQ(ValueOf(it.NextLeaf()), 1);
    EXPECT_EQ(ValueOf(it.NextLeaf()), 5);
    EXPECT_EQ(it.NextLeaf(), nullptr);
    EXPECT_EQ(ValueOf(it.PrevLeaf()), 5);
    EXPECT_EQ(ValueOf(it.PrevLeaf()), 1);
    EXPECT_EQ(it.PrevLeaf(), nullptr);

    DLlistIter in(mid);
    EXPECT_EQ(ValueOf(in.NextLeaf()), 2);
    EXPECT_EQ(ValueOf(in.NextLeaf()), 4);
}

TEST_F(NestedTest, RemovingASubListMovesItsCursorsUp) {
    DLlistIter it(inner);
    it.Next();             // on 3
    inner->Remove(false);  // root's mid owns it: deleted
    inner = nullptr;
    EXPECT_EQ(it.List(), mid);
    EXPECT_EQ(ValueOf(it.Current()), 4) << "on the element that followed the sub-list";
    EXPECT_EQ(Tree(root), "1,[2,4],5");
}

TEST_F(NestedTest, DestroyingASubListMovesItsCursorsUp) {
    DLlistIter onMid(mid);
    onMid.Next();  // on 2
    DLlistIter inInner(inner);
    inInner.Next();  // on 3
    delete mid;
    mid = inner = nullptr;
    EXPECT_EQ(onMid.List(), &root);
    EXPECT_EQ(ValueOf(onMid.Current()), 5) << "on the element that followed the dead list";
    // inner died as an element of mid, already unlinked from it: nowhere to climb.
    EXPECT_EQ(inInner.List(), nullptr);
    EXPECT_EQ(inInner.Current(), nullptr);
    EXPECT_EQ(Tree(root), "1,5");
}

TEST_F(NestedTest, DestroyingARootListDetachesItsCursors) {
    auto* top = new DLlist(true);
    top->Append(new Item(8));
    DLlistIter it(top);
    it.Next();
    delete top;
    EXPECT_EQ(it.List(), nullptr);
    EXPECT_EQ(it.Current(), nullptr);
    EXPECT_EQ(it.Next(), nullptr);
}

TEST_F(NestedTest, UnlinkedSubListCursorsDetachWhenItDies) {
    DLlistIter it(inner);
    it.Next();
    mid->Unlink(inner, true);  // unlinked directly: cursors stay inside
    EXPECT_EQ(it.List(), inner);
    delete inner;
    inner = nullptr;
    EXPECT_EQ(it.List(), nullptr);
    EXPECT_EQ(it.Current(), nullptr);
}

// ----- copies --------------------------------------------------------------------------------

TEST_F(NestedTest, DeepCopyCopiesTheWholeTree) {
    DLlistElt* copy = root.DeepCopy(nullptr);
    ASSERT_TRUE(copy->IsList());
    auto* tree = static_cast<DLlist*>(copy);
    EXPECT_EQ(Tree(*tree), "1,[2,[3],4],5");
    EXPECT_TRUE(tree->OwnsElements());
    EXPECT_EQ(tree->Owner(), nullptr);
    EXPECT_NE(tree->Head(), root.Head());
    EXPECT_EQ(Item::alive, 10);
    // The copy is independent of the original.
    static_cast<Item*>(tree->Head())->value = 100;
    EXPECT_EQ(ValueOf(root.Head()), 1);
    delete tree;
    EXPECT_EQ(Item::alive, 5);
}

TEST_F(NestedTest, CopyConstructorAssignmentAndAppendCopies) {
    DLlist copy(root, true);
    EXPECT_EQ(Tree(copy), "1,[2,[3],4],5");
    DLlist assigned(true);
    Fill(assigned, 2);
    DLlistIter it(&assigned);
    it.Next();
    assigned = *mid;
    EXPECT_EQ(Tree(assigned), "2,[3],4");
    EXPECT_TRUE(it.AtStartForward()) << "assignment clears, which resets cursors";
    DLlist& same = assigned;  // through a reference: self-assignment is the case under test
    assigned = same;
    EXPECT_EQ(Tree(assigned), "2,[3],4");

    assigned.AppendCopies(assigned);  // a list appended to itself doubles once
    EXPECT_EQ(Tree(assigned), "2,[3],4,2,[3],4");
}

TEST_F(DLlistTest, CopyOfAnElementClassWithoutDupEltIsFatal) {
    Plain p;
    try {
        p.DeepCopy(nullptr);
        FAIL() << "no abort";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "DLlistElt::DupElt() this must be overwritten");
    }
    DLlist list(false);
    list.Append(&p);
    DLlist target(true);
    EXPECT_THROW(target.AppendCopies(list), SysAbortError);
    EXPECT_EQ(target.Count(), 0);
    list.Clear();
}

TEST_F(DLlistTest, CopiesGoToTheHeapThatHoldsTheList) {
    heap h("listcopies", 0);
    DLlist source(true);
    Fill(source, 2);
    auto* list = new (&h) DLlist(true);
    list->AppendCopies(source);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(heap::Owner(list->Head()), &h);
    EXPECT_EQ(heap::Owner(list->Tail()), &h);

    DLlistElt* copy = source.DeepCopy(&h);
    EXPECT_EQ(heap::Owner(copy), &h);
    EXPECT_EQ(heap::Owner(static_cast<DLlist*>(copy)->Head()), &h);
    delete copy;
    delete list;
}

}  // namespace
