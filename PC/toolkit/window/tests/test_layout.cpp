#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

const Region kScreen{0, 0, 639, 479};

// A root of a fixed size at the top left with children added in order.
struct Tree {
    explicit Tree(int width = 200, int height = 100, int flags = 0)
        : root(new PlainLayout(0, 0, width, height, flags)) {}
    ~Tree() { delete root; }
    LayoutItem* Child(LayoutItem* item) {
        root->AddItem(item, nullptr);
        return item;
    }
    LayoutItem* root;
};

class ToolkitLayout : public WindowFixture {};

}  // namespace

// ---- Placement ---------------------------------------------------------------------------------

TEST_F(ToolkitLayout, AbsoluteAndCentredRoots) {
    PlainLayout centred(LP_CENTRE_X, 30, 100, 20);
    EXPECT_EQ(centred.Layout(kScreen), (Region{270, 30, 369, 49}));
    PlainLayout fixed(120, 40, 10, 10);
    EXPECT_EQ(fixed.Layout(kScreen), (Region{120, 40, 129, 49}));
    PlainLayout both(LP_CENTRE_X, LP_CENTRE_Y, 40, 20);
    EXPECT_EQ(both.Layout(kScreen), (Region{300, 230, 339, 249}));
}

TEST_F(ToolkitLayout, RightAlignedPairStandsSideBySide) {
    Tree tree;
    LayoutItem* a = tree.Child(new PlainLayout(LP_RIGHT, LP_SAME_TOP, 40, 20));
    LayoutItem* b = tree.Child(new PlainLayout(LP_RIGHT, LP_SAME_TOP, 40, 20));
    tree.root->Layout(kScreen);
    EXPECT_EQ(a->result, (Region{156, 4, 195, 23}));  // at the right inner margin
    EXPECT_EQ(b->result, (Region{108, 4, 147, 23}));  // to its left, 8 pixels apart
    EXPECT_EQ(a->result.left - b->result.right - 1, 8);
}

TEST_F(ToolkitLayout, RightAlignedPairWithCodesSwappedOverlaps) {
    Tree tree;
    LayoutItem* a = tree.Child(new PlainLayout(LP_SAME_TOP, LP_RIGHT, 40, 20));
    LayoutItem* b = tree.Child(new PlainLayout(LP_SAME_TOP, LP_RIGHT, 40, 20));
    tree.root->Layout(kScreen);
    EXPECT_EQ(a->result, (Region{156, 4, 195, 23}));
    EXPECT_EQ(b->result, a->result);
}

TEST_F(ToolkitLayout, ColumnsStackWithTheirSpacing) {
    for (const bool spaced : {false, true}) {
        auto* group = new LayoutItem(LP_LEFT, LP_BELOW, LS_FIT, LS_FIT);
        LayoutItem* rows[3];
        for (auto*& row : rows) {
            row = spaced ? static_cast<LayoutItem*>(new SpacedCenteredColumnLayout(30, 10))
                         : static_cast<LayoutItem*>(new ColumnLayout(30, 10));
            group->AddItem(row, nullptr);
        }
        group->Layout(kScreen);
        const int gap = spaced ? 8 : 4;
        for (int i = 1; i < 3; ++i)
            EXPECT_EQ(rows[i]->region.top - rows[i - 1]->region.bottom - 1, gap) << spaced;
        EXPECT_EQ(rows[0]->region.top, 4);
        delete group;
    }
}

TEST_F(ToolkitLayout, RowItemStandsRightOfItsSiblingWithTheSameTop) {
    Tree tree;
    LayoutItem* first = tree.Child(new PlainLayout(LP_LEFT, 30, 50, 20));
    LayoutItem* second = tree.Child(new RowLayout(40, 10));
    tree.root->Layout(kScreen);
    EXPECT_EQ(second->region.left, first->region.right + 8 + 1);
    EXPECT_EQ(second->region.top, first->region.top);
}

TEST_F(ToolkitLayout, FlagsRemoveGapsAndMargins) {
    Tree tree(200, 100, LF_NO_MARGINS);
    LayoutItem* child = tree.Child(new PlainLayout(LP_LEFT, LP_BELOW, 10, 10));
    LayoutItem* next = tree.Child(new PlainLayout(LP_BELOW, LP_LEFT, 10, 10, LF_NO_SPACING));
    tree.root->Layout(kScreen);
    EXPECT_EQ(child->region.left, 0);
    EXPECT_EQ(child->region.top, 0);
    EXPECT_EQ(next->region.top, child->region.bottom + 1);
}

TEST_F(ToolkitLayout, FlowingItemWrapsToTheNextLine) {
    Tree tree(100, 100);
    LayoutItem* items[3];
    for (auto*& item : items) item = tree.Child(new PlainLayout(LP_FLOW, LP_FLOW, 40, 10));
    tree.root->Layout(kScreen);
    EXPECT_EQ(items[0]->region, (Region{4, 4, 43, 13}));
    EXPECT_EQ(items[1]->region, (Region{52, 4, 91, 13}));
    EXPECT_EQ(items[2]->region, (Region{4, 18, 43, 27}));  // its height + 4 lower
}

TEST_F(ToolkitLayout, BottomAlignedItemsStackUpwards) {
    Tree tree(100, 100);
    LayoutItem* a = tree.Child(new PlainLayout(LP_BOTTOM, LP_LEFT, 20, 10));
    LayoutItem* b = tree.Child(new PlainLayout(LP_BOTTOM, LP_LEFT, 20, 10));
    tree.root->Layout(kScreen);
    EXPECT_EQ(a->region.bottom, 99 - 4);
    EXPECT_EQ(b->region.bottom, a->region.top - 4 - 1);
}

TEST_F(ToolkitLayout, SizesFromChildrenAndSiblings) {
    // An empty fit item is one pixel square.
    LayoutItem empty(0, 0, LS_FIT, LS_FIT);
    EXPECT_EQ(empty.Layout(kScreen), (Region{0, 0, 0, 0}));

    Tree tree(200, 100);
    LayoutItem* fit = tree.Child(new PlainLayout(LP_LEFT, LP_BELOW, LS_FIT, LS_FIT));
    fit->AddItem(new PlainLayout(LP_LEFT, LP_BELOW, 30, 12), nullptr);
    LayoutItem* same = tree.Child(new PlainLayout(LP_LEFT, LP_BELOW, LS_PREVIOUS, LS_PREVIOUS));
    tree.root->Layout(kScreen);
    EXPECT_EQ(fit->width, 4 + 30 + 4);
    EXPECT_EQ(fit->height, 4 + 12 + 4);
    EXPECT_EQ(same->width, fit->width);
    EXPECT_EQ(same->height, fit->height);

    Tree alone(200, 100);
    LayoutItem* fill = alone.Child(new PlainLayout(LP_LEFT, LP_BELOW, LS_FILL, 10));
    alone.root->Layout(kScreen);
    EXPECT_EQ(fill->region.left, 4);
    EXPECT_EQ(fill->region.right, 199 - 4);  // to the parent's right margin
}

TEST_F(ToolkitLayout, StretchedItemEndsBeforeItsNextSibling) {
    auto* probe = new Probe(0, 0, 1, 1);
    probe->relative = Region{0, 0, 29, 9};
    Tree tree(200, 100);
    LayoutItem* stretch = tree.Child(new PlainLayout(LP_LEFT, 10, LS_STRETCH, LS_OBJECT));
    probe->SetLayout(stretch);
    LayoutItem* after = tree.Child(new PlainLayout(120, 10, 20, 10));
    tree.root->Layout(kScreen);
    EXPECT_EQ(stretch->region.left, 4);
    EXPECT_EQ(stretch->region.right, after->region.left - 1);
    EXPECT_EQ(stretch->height, 10);
    EXPECT_EQ(probe->screenRegion, stretch->result);
}

TEST_F(ToolkitLayout, CentringRoundsTowardsZero) {
    Tree tree(101, 40);
    LayoutItem* odd = tree.Child(new PlainLayout(LP_CENTRE_X, 0, 50, 10));
    tree.root->Layout(kScreen);
    EXPECT_EQ(odd->region.left, 25);

    // Wider than its area: pass 1 keeps it at the left margin, pass 2 centres (-5).
    Tree narrow(40, 40);
    LayoutItem* wide = narrow.Child(new PlainLayout(LP_CENTRE_X, 0, 50, 10));
    narrow.root->Reset();
    narrow.root->Pass1(kScreen);
    EXPECT_EQ(wide->region.left, 4);
    narrow.root->Pass2(kScreen);
    EXPECT_EQ(wide->region.left, -5);
}

TEST_F(ToolkitLayout, StackSpreadsItsChildrenTwoCellsApart) {
    auto* stack = new StackLayout(LP_LEFT, LP_BELOW, LS_FIT, LS_FIT);
    LayoutItem* a = new RowLayout(10, 10);
    LayoutItem* b = new RowLayout(10, 10);
    stack->AddItem(a, nullptr);
    stack->AddItem(b, nullptr);
    Tree tree;
    tree.Child(stack);
    tree.root->Layout(kScreen);
    EXPECT_EQ(stack->MarginLeft(), 0);
    EXPECT_EQ(stack->HSpacing(), 16);
    EXPECT_EQ(a->region.left, 0);
    // The row items keep their own spacing from their siblings.
    EXPECT_EQ(b->region.left, a->region.right + 8 + 1);
}

TEST_F(ToolkitLayout, CascadePlacesBelowAndRightOfTheFrontWindow) {
    auto* front = new UI_WINDOW(0, 0, 1, 1);
    front->screenRegion = Region{100, 100, 299, 199};
    manager->UI_NODELIST::Add(front);
    CascadeLayout cascade;
    cascade.SetWidth(100);
    cascade.SetHeight(50);
    const Region r = cascade.Layout(kScreen);
    EXPECT_EQ(r, (Region{216, 166, 315, 215}));

    // Near the right edge it goes to the left of the reference instead.
    front->screenRegion = Region{520, 100, 630, 199};
    CascadeLayout edge;
    edge.SetWidth(100);
    edge.SetHeight(50);
    const Region e = edge.Layout(kScreen);
    EXPECT_EQ(e.left, 520 - 16);
    EXPECT_EQ(e.right, 520 - 16 + 99);
    EXPECT_EQ(e.top, 166);
}

TEST_F(ToolkitLayout, CascadeNearTheAreaEdgesOnEachAxis) {
    struct Case {
        const char* name;
        Region front;
        int width, height;
        Region expected;
    };
    const Case cases[] = {
        {"room below and right", {100, 100, 299, 199}, 100, 50, {216, 166, 315, 215}},
        {"near the bottom", {100, 400, 299, 460}, 100, 50, {216, 427, 315, 476}},
        {"past the bottom", {100, 430, 299, 478}, 100, 50, {216, 413, 315, 462}},
        {"past the right and the bottom", {520, 430, 630, 478}, 100, 50, {504, 413, 603, 462}},
        {"wider than the space left of the reference",
         {30, 100, 620, 199},
         300,
         50,
         {337, 166, 636, 215}},
        {"taller than the area", {100, 100, 299, 199}, 100, 700, {216, 0, 315, 699}},
    };
    auto* front = new UI_WINDOW(0, 0, 1, 1);
    manager->UI_NODELIST::Add(front);
    for (const auto& c : cases) {
        front->screenRegion = c.front;
        CascadeLayout cascade;
        cascade.SetWidth(c.width);
        cascade.SetHeight(c.height);
        const Region r = cascade.Layout(kScreen);
        EXPECT_EQ(r, c.expected) << c.name;
    }
}

TEST_F(ToolkitLayout, DumpOfASmallTree) {
    Tree tree;
    tree.root->traceId = 1;
    tree.Child(new ColumnLayout(30, 10))->traceId = 2;
    tree.Child(new ColumnLayout(30, 10))->traceId = 3;
    tree.root->Layout(kScreen);
    DebugCapture capture;
    tree.root->Dump();
    EXPECT_EQ(DebugCapture::Lines(),
              (std::vector<std::string>{"1 size 0 0 200 100", "child\n", "2 size 4 4 30 10",
                                        "3 size 4 18 30 10", "end\n"}));
}

// ---- Layout with window objects ----------------------------------------------------------------

TEST_F(ToolkitLayout, AddingThroughItemsKeepsTheLayoutOrder) {
    auto* window = new UI_WINDOW(-1, -1, -1, -1);
    window->SetLayout(new DialogLayout());
    auto* a = new Probe(-1, -1, -1, -1);
    auto* c = new Probe(-1, -1, -1, -1);
    a->SetLayout(new RowLayout(80, 20));
    c->SetLayout(new RowLayout(80, 20));
    window->Add(a)->Add(c);
    // b goes into the layout before c, and so before it in the child list.
    auto* b = new Probe(-1, -1, -1, -1);
    b->SetLayout(new RowLayout(80, 20));
    window->AddRelative(b, c->Layout());
    std::vector<UI_NODE*> order;
    for (UI_NODE* n = window->UI_NODELIST::First(); n; n = n->Next()) order.push_back(n);
    EXPECT_EQ(order, (std::vector<UI_NODE*>{a, b, c}));
    EXPECT_EQ(window->Layout()->FirstChild()->Next()->Object(), b);

    // A grouping item brings its objects along.
    auto* group = new RowLayout(LS_FIT, LS_FIT);
    auto* d = new Probe(-1, -1, -1, -1);
    d->SetLayout(new ColumnLayout(20, 20));
    group->AddItem(d->Layout(), nullptr);
    window->AddToLayout(group);
    EXPECT_EQ(window->Last(), d);

    // Removing an item removes its objects from the window.
    EXPECT_EQ(window->SubtractItem(group), d);
    EXPECT_EQ(d->parent, nullptr);
    EXPECT_EQ(group->Parent(), nullptr);
    delete group;  // deletes d with its item, as d has no window
    delete window;
}

TEST_F(ToolkitLayout, ShowingALaidOutWindowPlacesItAndItsChildren) {
    auto* window = new UI_WINDOW(-1, -1, -1, -1);
    window->SetLayout(new DialogLayout());
    auto* a = new Probe(-1, -1, -1, -1);
    auto* b = new Probe(-1, -1, -1, -1);
    a->SetLayout(new RowLayout(80, 20));
    b->SetLayout(new RowLayout(80, 20));
    window->Add(a)->Add(b);
    Show(window);
    // Centred in the screen less a cell at top and bottom; as large as the two rows need.
    EXPECT_EQ(window->screenRegion, (Region{232, 226, 407, 253}));
    EXPECT_EQ(a->screenRegion, (Region{236, 230, 315, 249}));
    EXPECT_EQ(b->screenRegion, (Region{324, 230, 403, 249}));
    EXPECT_EQ(window->Current(), a);
}

TEST_F(ToolkitLayout, RelayoutOfAChildWindowFollowsItsItem) {
    auto* window = new UI_WINDOW(-1, -1, -1, -1);
    window->SetLayout(new DialogLayout());
    auto* inner = new UI_WINDOW(-1, -1, -1, -1);
    inner->SetLayout(new PlainLayout(LP_LEFT, LP_BELOW, 60, 30));
    window->Add(inner);
    Show(window);
    const Region before = inner->screenRegion;
    inner->Layout()->SetWidth(80);
    inner->Relayout();
    EXPECT_EQ(inner->screenRegion.left, before.left);
    EXPECT_EQ(inner->screenRegion.Width(), 80);
}

TEST_F(ToolkitLayout, DeletingItemsAndObjects) {
    int deleted = 0;
    // An item deletes an object that has no window.
    auto* loose = new Probe(0, 0, 1, 1);
    loose->deleted = &deleted;
    auto* item = new PlainLayout(0, 0, 10, 10);
    loose->SetLayout(item);
    delete item;
    EXPECT_EQ(deleted, 1);

    // An object deletes its root item, and an item in a tree only loses its object.
    auto* root = new PlainLayout(0, 0, 10, 10);
    auto* owned = new Probe(0, 0, 1, 1);
    owned->SetLayout(root);
    auto* child = new PlainLayout(0, 0, 5, 5);
    root->AddItem(child, nullptr);
    auto* inTree = new Probe(0, 0, 1, 1);
    inTree->SetLayout(child);
    delete inTree;
    EXPECT_EQ(child->Object(), nullptr);
    EXPECT_EQ(root->FirstChild(), child);
    delete owned;  // and root with it

    // Destroying a window empties its item too.
    auto* window = new UI_WINDOW(-1, -1, -1, -1);
    window->SetLayout(new DialogLayout());
    auto* p = new Probe(-1, -1, -1, -1);
    p->deleted = &deleted;
    p->SetLayout(new RowLayout(10, 10));
    window->Add(p);
    window->Destroy();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(window->Layout()->FirstChild(), nullptr);
    EXPECT_EQ(window->First(), nullptr);
    delete window;
}

namespace {
std::vector<std::string> traced;
void TraceFormat(const char* format, ...) { traced.emplace_back(format); }
}  // namespace

TEST_F(ToolkitLayout, TraceHookSeesThePasses) {
    traced.clear();
    LayoutItem::traceHook = TraceFormat;
    PlainLayout item(0, 0, 10, 10);
    item.Layout(kScreen);
    LayoutItem::traceHook = nullptr;
    ASSERT_FALSE(traced.empty());
    EXPECT_EQ(traced.front(), "pass1 %d\n");
}

TEST_F(ToolkitLayout, RelayoutOfATopLevelWindowRepaintsWhatItUncovers) {
    auto* back = new ProbeWindow(0, 0, 80, 30);
    Show(back);
    auto* window = new UI_WINDOW(-1, -1, -1, -1);
    window->SetLayout(new DialogLayout());
    auto* a = new Probe(-1, -1, -1, -1);
    auto* b = new Probe(-1, -1, -1, -1);
    a->SetLayout(new RowLayout(80, 20));
    b->SetLayout(new RowLayout(80, 20));
    window->Add(a)->Add(b);
    Show(window);
    ASSERT_EQ(window->screenRegion, (Region{232, 226, 407, 253}));

    a->Layout()->SetWidth(40);
    back->events.clear();
    display.Clear();
    window->Relayout();
    EXPECT_EQ(window->screenRegion, (Region{252, 226, 387, 253}));
    // The two uncovered strips are painted with the background ...
    const auto fills = display.Calls("Rectangle");
    ASSERT_GE(fills.size(), 2u);
    EXPECT_EQ(fills[0].screenID, kBackgroundScreen);
    EXPECT_EQ(fills[0].args, (std::vector<int>{232, 226, 251, 253, 0, 1, 0}));
    EXPECT_EQ(fills[1].args, (std::vector<int>{388, 226, 407, 253, 0, 1, 0}));
    // ... and the window behind redraws the old area.
    EXPECT_EQ(back->Count(S_REGION_DEFINE), 1);
    EXPECT_EQ(back->Count(S_REDISPLAY_REGION), 1);
}
