// What a dialog remembers in the panel state: its placement and closed state, and the items the
// operator hid; and the entries a dialog adds to its system menu.
#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

class DialogState : public DialogTest {};
class DialogItems : public DialogTest {};

// A customisable item: a push button named by its text, with a group text of its own.
class NamedItem : public PushButton {
public:
    NamedItem(const char* name, const char* group_) : PushButton(name, 0), group(group_) {}
    int Event(const UI_EVENT& event) override {
        if (event.type == msgItemGroup) {
            if (const char** answer = TextAnswer(event)) *answer = group;
            return event.type;
        }
        return PushButton::Event(event);
    }
    const char* group;
};

// A remembered panel with three customisable items.
class Panel : public Dialog {
public:
    explicit Panel(const char* title = "Test Panel")
        : Dialog(title, DF_MODELESS | DF_REMEMBER, 0) {}
    void BuildItems() override {
        ++passes;
        for (UI_OBJECT* o : built) {
            Subtract(o);
            delete o;
        }
        built.clear();
        const char* const names[][2] = {{"Alpha", nullptr}, {"Beta", "Scan"}, {"Gamma", ""}};
        for (const auto& n : names)
            if (UI_OBJECT* o = AddCustomItem(new (ToolkitHeap()) NamedItem(n[0], n[1]))) {
                Add(o);
                built.push_back(o);
            }
    }
    std::vector<UI_OBJECT*> built;
    int passes = 0;
};

// The check box at the front of a row built while all items show.
CheckBox* RowBox(UI_OBJECT* row) {
    auto* group = dynamic_cast<GroupBox*>(row);
    return group ? dynamic_cast<CheckBox*>(group->First()) : nullptr;
}

void Choose(UI_OBJECT* entry) { entry->Event(UI_EVENT(L_SELECT, 0)); }

}  // namespace

// ---- Placement and closed state -----------------------------------------------------------------

TEST_F(DialogState, ADialogClosedThroughTheWindowManagerIsStoredHidden) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Feedback Controls", DF_MODELESS | DF_REMEMBER, 0);
        gui->PutUp(d);
        ASSERT_TRUE(d->PlacementLoaded());
        const Region r = d->screenRegion;
        manager->Event(UI_EVENT(S_CLOSE, 0));  // as the system menu's close entry does
        EXPECT_FALSE(gui->IsKnownWindow(d));   // deleted when closed
        EXPECT_EQ(Stored("Feedback Controls", "State"), "Hide");
        EXPECT_EQ(Stored("Feedback Controls", "X"), std::to_string(r.left));
        EXPECT_EQ(Stored("Feedback Controls", "Y"), std::to_string(r.top));
        EXPECT_EQ(Stored("Feedback Controls", "Xs"), std::to_string(r.Width()));
        EXPECT_EQ(Stored("Feedback Controls", "Ys"), std::to_string(r.Height()));

        auto* again = new (ToolkitHeap()) Dialog("Feedback Controls", DF_MODELESS | DF_REMEMBER, 0);
        EXPECT_TRUE(again->IsStoredHidden());
        gui->PutUp(again);
        EXPECT_FALSE(again->IsClosed());
        gui->TakeDown(again);
        // Taken down by the program: the placement is kept, the dialog is not stored hidden.
        EXPECT_FALSE(HasRecord("Feedback Controls", "State"));
        EXPECT_TRUE(HasRecord("Feedback Controls", "X"));
        auto* third = new (ToolkitHeap()) Dialog("Feedback Controls", DF_MODELESS | DF_REMEMBER, 0);
        EXPECT_FALSE(third->IsStoredHidden());
        delete third;
    });
}

TEST_F(DialogState, TheStoredPlacementPlacesTheDialogAndSizesOnlyASizeableOne) {
    Run([&] {
        for (const char* key : {"Fixed", "Sized"}) {
            Store(key, "X", "40");
            Store(key, "Y", "30");
            Store(key, "Xs", "300");
            Store(key, "Ys", "200");
        }
        auto* fixed = new (ToolkitHeap()) Dialog("Fixed", DF_REMEMBER | DF_KEEP, 0);
        auto* sized = new (ToolkitHeap()) Dialog("Sized", DF_REMEMBER | DF_KEEP | DF_SIZEABLE, 0);
        for (Dialog* d : {fixed, sized}) {
            gui->PutUp(d);
            EXPECT_EQ(d->screenRegion.left, 40) << d->GetTitle();
            EXPECT_EQ(d->screenRegion.top, 30) << d->GetTitle();
            EXPECT_FALSE(d->IsClosed());
        }
        EXPECT_EQ(sized->screenRegion.Width(), 300);
        EXPECT_EQ(sized->screenRegion.Height(), 200);
        EXPECT_NE(fixed->screenRegion.Width(), 300);
        for (Dialog* d : {fixed, sized}) {
            gui->TakeDown(d);
            delete d;
        }
    });
}

TEST_F(DialogState, OnlyRememberedDialogsWriteAndOnlyAfterTheirFirstShow) {
    Run([&] {
        auto* plain = new (ToolkitHeap()) Dialog("Plain", DF_MODELESS | DF_KEEP, 0);
        auto* early = new (ToolkitHeap()) Dialog("Early", DF_MODELESS | DF_KEEP | DF_REMEMBER, 0);
        early->SaveState();
        EXPECT_FALSE(HasRecord("Early", "X"));
        gui->PutUp(plain);
        plain->Event(UI_EVENT(msgSaveState, 0));
        manager->Event(UI_EVENT(S_CLOSE, 0));
        EXPECT_FALSE(HasRecord("Plain", "X"));
        EXPECT_TRUE(plain->IsClosed());
        gui->PutUp(early);
        early->Event(UI_EVENT(msgSaveState, 0));
        EXPECT_TRUE(HasRecord("Early", "X"));
        EXPECT_FALSE(HasRecord("Early", "State"));
        gui->TakeDown(early);
        delete plain;
        delete early;
    });
}

TEST_F(DialogState, CloseActionsRunWhenTheDialogGoes) {
    Run([&] {
        int closes = 0;
        auto* d = new (ToolkitHeap()) Dialog("Closing", DF_KEEP, 0);
        d->AddCloseAction(Counter(closes));
        gui->PutUp(d);
        gui->TakeDown(d);
        EXPECT_EQ(closes, 1);
        gui->PutUp(d);
        manager->Event(UI_EVENT(S_CLOSE, 0));
        EXPECT_EQ(closes, 2);
        delete d;
    });
}

// ---- Customisable items -------------------------------------------------------------------------

TEST_F(DialogItems, HiddenItemsStayOutUntilAllItemsAreShown) {
    Run([&] {
        Store("Test Panel", "Scan: Beta", "Hide", "Check items");
        auto* p = new (ToolkitHeap()) Panel();
        gui->PutUp(p);
        EXPECT_EQ(p->passes, 1);
        ASSERT_EQ(p->built.size(), 2u);
        ASSERT_EQ(p->Items().size(), 3u);
        EXPECT_EQ(p->Items()[0].key, "Alpha");
        EXPECT_EQ(p->Items()[1].key, "Scan: Beta");
        EXPECT_EQ(p->Items()[2].key, "Gamma");
        EXPECT_FALSE(p->Items()[0].hidden);
        EXPECT_TRUE(p->Items()[1].hidden);
        EXPECT_FALSE(p->ItemCheckActive());
        EXPECT_EQ(MenuTexts(p), (std::vector<std::string>{"Show &all items", "-", "&Move", "-",
                                                          "&Close\tCtrl+F4"}));
        ASSERT_NE(p->ShowAllEntry(), nullptr);
        EXPECT_FALSE(p->ShowAllEntry()->IsSelected());

        // Show all items: every item in a row behind a check box; the hidden one's is clear.
        Choose(p->ShowAllEntry());
        EXPECT_TRUE(p->ShowAllEntry()->IsSelected());
        EXPECT_EQ(p->passes, 2);
        ASSERT_EQ(p->built.size(), 3u);
        CheckBox* alpha = RowBox(p->built[0]);
        CheckBox* beta = RowBox(p->built[1]);
        ASSERT_NE(alpha, nullptr);
        ASSERT_NE(beta, nullptr);
        EXPECT_TRUE(alpha->IsSelected());
        EXPECT_FALSE(beta->IsSelected());
        EXPECT_EQ(alpha->UserData(), 0);
        EXPECT_EQ(beta->UserData(), 1);
        // The group text follows the check box.
        auto* label = dynamic_cast<Label*>(beta->Next());
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(label->Text(), "Scan,");
        EXPECT_EQ(dynamic_cast<Label*>(alpha->Next()), nullptr);

        // The operator shows Beta and hides Alpha.
        beta->Event(UI_EVENT(L_SELECT, 0));
        alpha->Event(UI_EVENT(L_SELECT, 0));
        EXPECT_FALSE(p->Items()[1].hidden);
        EXPECT_TRUE(p->Items()[0].hidden);

        // Clearing "Show all items" writes the choices and rebuilds without the hidden item.
        Choose(p->ShowAllEntry());
        EXPECT_FALSE(p->ShowAllEntry()->IsSelected());
        EXPECT_EQ(p->passes, 3);
        EXPECT_EQ(Stored("Test Panel", "Alpha", "Check items"), "Hide");
        EXPECT_FALSE(HasRecord("Test Panel", "Scan: Beta", "Check items"));
        ASSERT_EQ(p->built.size(), 2u);
        EXPECT_STREQ(static_cast<UI_BUTTON*>(p->built[0])->Text(), "Beta");
        EXPECT_STREQ(static_cast<UI_BUTTON*>(p->built[1])->Text(), "Gamma");
        gui->TakeDown(p);
    });
}

TEST_F(DialogItems, LookupGivesIndexesAndSkipsNullAndNamelessItems) {
    Run([&] {
        auto* p = new (ToolkitHeap()) Dialog("Lookups", DF_KEEP, 0);
        bool showAll = true;
        bool hidden = true;
        int index = 7;
        EXPECT_EQ(p->LookupItem(nullptr, showAll, index, hidden), nullptr);
        EXPECT_EQ(index, -1);
        auto* nameless = new (ToolkitHeap()) NamedItem(nullptr, "G");
        EXPECT_EQ(p->LookupItem(nameless, showAll, index, hidden), nameless);
        EXPECT_EQ(index, -1);
        auto* a = new (ToolkitHeap()) NamedItem("A", nullptr);
        auto* b = new (ToolkitHeap()) NamedItem("B", "G");
        EXPECT_EQ(p->LookupItem(a, showAll, index, hidden), a);
        EXPECT_EQ(index, 0);
        EXPECT_FALSE(showAll);
        EXPECT_FALSE(hidden);
        EXPECT_EQ(p->LookupItem(b, showAll, index, hidden), b);
        EXPECT_EQ(index, 1);
        EXPECT_TRUE(p->ItemCheckActive());
        p->EndItemCheck();
        EXPECT_FALSE(p->ItemCheckActive());
        p->ToggleItem(1);
        p->ToggleItem(5);  // past the end: nothing
        EXPECT_TRUE(p->Items()[1].hidden);
        EXPECT_EQ(p->Items()[1].key, "G: B");
        EXPECT_EQ(panelState.LockCount(), 0);
        delete nameless;
        delete a;
        delete b;
        delete p;
    });
}

// ---- The system menu ----------------------------------------------------------------------------

TEST_F(DialogItems, AddedEntriesStandAboveOneSeparatorAtTheTopOfTheMenu) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Menu", DF_KEEP, 0);
        d->AddToSystemMenu(new (ToolkitHeap()) FrameMenuItem("First", 0));
        d->AddToSystemMenu(new (ToolkitHeap()) FrameMenuItem("Second", 0));
        EXPECT_EQ(MenuTexts(d), (std::vector<std::string>{"First", "Second", "-", "&Move", "-",
                                                          "&Close\tCtrl+F4"}));
        std::int32_t key = kAddedEntriesSeparator;
        auto* separator = static_cast<UI_OBJECT*>(
            d->SystemButton()->Menu()->Information(I_FIND_USER_DATA, &key, 0));
        ASSERT_NE(separator, nullptr);
        EXPECT_EQ(separator->Previous()->Previous(), d->SystemButton()->Menu()->First());
        EXPECT_TRUE(d->SystemButton()->Menu()->wnFlags & WF_MULTI_SELECT);
        // Without a system button the entry has nowhere to go.
        auto* bare = new (ToolkitHeap()) Dialog(DF_KEEP, 0);
        bare->AddToSystemMenu(new (ToolkitHeap()) FrameMenuItem("Lost", 0));
        EXPECT_EQ(bare->SystemButton(), nullptr);
        delete bare;
        delete d;
    });
}

TEST_F(DialogState, AHolderOfItsOwnKeepsTheDialogsStateApart) {
    Run([&] {
        auto* d = new (ToolkitHeap()) Dialog("Screen One", DF_MODELESS | DF_REMEMBER | DF_KEEP, 0);
        auto* own = new PanelState("dialogtest-own-holder.pan");
        d->SetPanelState(own);
        EXPECT_EQ(d->OwnPanelState(), own);
        gui->PutUp(d);
        gui->TakeDown(d);
        EXPECT_FALSE(HasRecord("Screen One", "X"));
        PanelState reader(*own);
        reader.Lock();
        reader.SelectSection("Screen One");
        const char* text = nullptr;
        EXPECT_TRUE(reader.ReadString("X", text));
        reader.SelectSection(nullptr);
        reader.Unlock();
        delete d;
    });
}

TEST_F(DialogItems, NothingIsRebuiltBeforeThePlacementWasLookedAt) {
    Run([&] {
        auto* p = new (ToolkitHeap()) Panel("Early Panel");
        p->Event(UI_EVENT(msgRebuildItems, 0));
        EXPECT_EQ(p->passes, 0);
        EXPECT_FALSE(p->IsStoredHidden());
        EXPECT_EQ(p->passes, 1);  // looked at once, items built with it
        p->Event(UI_EVENT(msgRebuildItems, 0));
        EXPECT_EQ(p->passes, 2);
        gui->PutUp(p);
        EXPECT_EQ(p->passes, 2);  // not again on the first S_INITIALIZE
        gui->TakeDown(p);
    });
}
