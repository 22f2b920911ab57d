// Group boxes, radio groups, row groups and the titled group frame.
#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

class DialogGroups : public DialogTest {};

}  // namespace

TEST_F(DialogGroups, ATitledGroupHasItsFrameAndTheTitlesHotKey) {
    Run([&] {
        int selects = 0;
        auto* titled = new (ToolkitHeap()) GroupBox("&Axes", Counter(selects), 0u);
        auto* plain = new (ToolkitHeap()) GroupBox(0u);
        EXPECT_TRUE(titled->IsA(ID_GROUP));
        EXPECT_EQ(titled->NumberID(), ID_GROUP);
        GroupBorder* border = titled->Border();
        ASSERT_NE(border, nullptr);
        EXPECT_EQ(border->NumberID(), idGroupBorder);
        EXPECT_EQ(border->woFlags, OF_SUPPORT | OF_FILL);
        EXPECT_EQ(border->woAdvancedFlags, AF_FRAME | AF_NEVER_CURRENT);
        EXPECT_STREQ(titled->Title(), "&Axes");
        EXPECT_NE(titled->HotKey(), 0);
        EXPECT_NE(titled->HotKey(), 255);
        EXPECT_FALSE(titled->woFlags & OF_BORDER);  // the frame draws the outline
        EXPECT_TRUE(titled->bindings && titled->bindings->FindKind(BK_SELECT));
        ASSERT_NE(titled->Layout(), nullptr);
        EXPECT_EQ(titled->Layout()->code1, LP_CENTRE_X);
        EXPECT_EQ(titled->Layout()->code2, LP_BELOW);
        EXPECT_EQ(titled->Layout()->widthCode, LS_FIT);

        EXPECT_EQ(plain->Border(), nullptr);
        EXPECT_EQ(plain->HotKey(), 255);
        EXPECT_EQ(plain->Title(), nullptr);
        plain->SetTitle("Ignored");
        EXPECT_EQ(plain->Title(), nullptr);
        titled->SetTitle("Range");
        EXPECT_STREQ(titled->Title(), "Range");
        EXPECT_EQ(titled->HotKey(), 255);
        EXPECT_FALSE(titled->wnFlags & WF_MULTI_SELECT);
        delete titled;
        delete plain;
    });
}

TEST_F(DialogGroups, RowsAndRadioGroupsTakeTheirOwnOptions) {
    Run([&] {
        auto* row = new (ToolkitHeap()) RowGroup(static_cast<LayoutItem*>(nullptr), 0u);
        ASSERT_NE(row->Layout(), nullptr);
        EXPECT_NE(dynamic_cast<StackLayout*>(row->Layout()), nullptr);
        EXPECT_EQ(row->Layout()->code1, LP_LEFT);
        EXPECT_EQ(row->Layout()->code2, LP_SAME_TOP);
        EXPECT_EQ(row->Layout()->widthCode, LS_FIT);
        EXPECT_TRUE(row->stateWord & WOPT_SELECT_FREE);
        auto* item = new (ToolkitHeap()) LayoutItem(5, 6, LS_FIT, LS_FIT);
        auto* placed = new (ToolkitHeap()) RowGroup(item, "Row", 0u);
        EXPECT_EQ(placed->Layout(), item);
        EXPECT_NE(placed->Border(), nullptr);

        auto* radio = new (ToolkitHeap()) RadioGroup(0u);
        EXPECT_TRUE(radio->wnFlags & WF_SELECT_CURRENT);
        EXPECT_FALSE(radio->wnFlags & WF_MULTI_SELECT);
        auto* free = new (ToolkitHeap()) RadioGroup(WOPT_MULTI_SELECT | WOPT_SELECT_FREE);
        EXPECT_FALSE(free->wnFlags & WF_SELECT_CURRENT);
        EXPECT_TRUE(free->wnFlags & WF_MULTI_SELECT);
        for (UI_WINDOW* w : {static_cast<UI_WINDOW*>(row), static_cast<UI_WINDOW*>(placed),
                             static_cast<UI_WINDOW*>(radio), static_cast<UI_WINDOW*>(free)})
            delete w;
    });
}

TEST_F(DialogGroups, ButtonsInAnUntitledRowKeepTheirTopEdge) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Row", DF_KEEP, 0);
        auto* row = new (ToolkitHeap()) RowGroup(0u);
        auto* ok = new (ToolkitHeap()) PushButton("OK", 1);
        auto* cancel = new (ToolkitHeap()) PushButton("Cancel", 2);
        row->Add(ok);
        row->Add(cancel);
        d->Add(row);
        gui->PutUp(d);
        for (PushButton* b : {ok, cancel}) {
            // Wholly inside the clip it draws through, so no edge is cut off.
            EXPECT_GE(b->screenRegion.top, b->clip.top);
            EXPECT_LE(b->screenRegion.bottom, b->clip.bottom);
            EXPECT_GE(b->screenRegion.top, row->screenRegion.top);
        }
        gui->TakeDown(d);
        delete d;
    });
}

TEST_F(DialogGroups, ArrowsMoveWithinARadioGroupAndTabLeavesIt) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Radio", DF_KEEP, 0);
        auto* group = new (ToolkitHeap()) RadioGroup("Mode", 0u);
        RadioButton* buttons[3];
        const char* names[3] = {"Contact", "Tapping", "Lift"};
        for (int i = 0; i < 3; ++i) {
            buttons[i] = new (ToolkitHeap()) RadioButton(names[i], i + 1);
            group->Add(buttons[i]);
        }
        auto* after = new (ToolkitHeap()) PushButton("OK", 9);
        d->Add(group);
        d->Add(after);
        gui->PutUp(d);
        ASSERT_EQ(d->Current(), group);
        ASSERT_EQ(group->Current(), buttons[0]);

        Post(Key(kDown));
        Pump();
        EXPECT_EQ(group->Current(), buttons[1]);
        EXPECT_TRUE(buttons[1]->IsSelected());
        EXPECT_FALSE(buttons[0]->IsSelected());
        EXPECT_EQ(GroupBox::SelectedChild(group), buttons[1]);
        EXPECT_EQ(group->SelectedChild()->UserData(), 2);

        Post(Key(kUp));
        Pump();
        EXPECT_EQ(group->Current(), buttons[0]);
        EXPECT_EQ(group->SelectedChild(), buttons[0]);

        // The tab key leaves the group for the dialog's next child.
        Post(Key(kTab));
        Pump();
        EXPECT_EQ(d->Current(), after);
        EXPECT_EQ(group->SelectedChild(), buttons[0]);
        gui->TakeDown(d);
        delete d;
    });
}

TEST_F(DialogGroups, TheFrameKeepsMarginsAndLeavesAGapForTheTitle) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Frame", DF_KEEP, 0);
        auto* group = new (ToolkitHeap()) GroupBox("Axes", 0u);
        group->Add(new (ToolkitHeap()) PushButton("A very wide button", 1));
        d->Add(group);
        GroupBorder* border = group->Border();
        ASSERT_NE(border, nullptr);
        EXPECT_EQ(border->TopMargin(), 16 + 1 + 2 - 1);
        EXPECT_EQ(border->SideMargin(), 1);
        EXPECT_EQ(border->MinWidth(), 32 + 5 * 8);
        gui->PutUp(d);
        EXPECT_EQ(border->relative, (Region{1, 18, 1, 1}));
        const Region P = group->screenRegion;
        const Region R = border->screenRegion;
        // In by the margins less one; like every object in a group, raised by a quarter cell.
        EXPECT_EQ(R.top, P.top + 17 - 4);
        EXPECT_EQ(R.left, P.left);
        EXPECT_EQ(R.right, P.right);
        EXPECT_EQ(R.bottom, P.bottom - 4);

        display->Clear();
        border->DrawItem(UI_EVENT(S_DISPLAY_ACTIVE, 0), S_DISPLAY_ACTIVE);
        const auto outline = display->Calls("Polygon");
        ASSERT_EQ(outline.size(), 1u);
        const int h = P.top + 9;
        const int titleEnd = P.left + 16 + 32 + 16;
        EXPECT_EQ(outline[0].args,
                  (std::vector<int>{6, titleEnd, h, P.right, h, P.right, P.bottom, P.left, P.bottom,
                                    P.left, h, P.left + 16, h, 0, 0}));
        const auto texts = display->Calls("DrawText");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].args[0], P.left + 24);
        EXPECT_EQ(texts[0].args[1], P.top);
        EXPECT_EQ(texts[0].text, "Axes");
        EXPECT_EQ(display->CountOf("Rectangle"), 4);

        // Without a title the outline runs along the top.
        group->SetTitle(nullptr);
        display->Clear();
        border->DrawItem(UI_EVENT(S_DISPLAY_ACTIVE, 0), S_DISPLAY_ACTIVE);
        EXPECT_EQ(display->CountOf("DrawText"), 0);
        ASSERT_EQ(display->CountOf("Polygon"), 1);
        EXPECT_EQ(display->Calls("Polygon")[0].args[2], P.top);
        gui->TakeDown(d);
        delete d;
    });
}
