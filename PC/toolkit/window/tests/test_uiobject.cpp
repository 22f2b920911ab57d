#include <cstring>

#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

struct UserCall {
    UI_OBJECT* object;
    int code;
};
std::vector<UserCall> userCalls;

int RecordingUserFunction(UI_OBJECT* object, UI_EVENT&, int code) {
    userCalls.push_back({object, code});
    return code;
}

class ToolkitObject : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        userCalls.clear();
    }
};

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

TEST_F(ToolkitObject, ConstructorKeepsPlaceholdersAndSetsDefaults) {
    UI_OBJECT placeholder(-1, -1, -1, -1);
    EXPECT_EQ(placeholder.relative, (Region{-1, -1, -1, -1}));
    EXPECT_EQ(placeholder.screenRegion, (Region{-1, -1, -1, -1}));

    UI_OBJECT narrow(5, 2, 1, 3, OF_STATUS_10 | OF_STATUS_20);
    EXPECT_EQ(narrow.relative, (Region{5, 2, 5, 4}));
    EXPECT_EQ(narrow.woStatus, OS_FLAG_10 | OS_FLAG_20);
    EXPECT_EQ(narrow.userData, -1);
    EXPECT_EQ(narrow.NumberID(), ID_WINDOW_OBJECT);
    for (auto id : narrow.typeIDs) EXPECT_EQ(id, ID_WINDOW_OBJECT);
    EXPECT_EQ(narrow.font, 1);
    EXPECT_EQ(narrow.stateWord, 0x20000000u);
    EXPECT_EQ(narrow.screenID, 0);
    EXPECT_EQ(narrow.eventMap, eventMapTable);
    EXPECT_EQ(narrow.hotKeyMap, hotKeyMapTable);
    EXPECT_EQ(narrow.paletteMap, paletteMapTable);

    UI_WINDOW window(0, 0, 10, 5);
    EXPECT_EQ(window.NumberID(), ID_WINDOW);
    EXPECT_TRUE(window.IsA(ID_WINDOW));
    EXPECT_TRUE(window.IsA(ID_WINDOW_OBJECT));
    EXPECT_EQ(window.font, 2);
}

TEST(ToolkitHotKey, AmpersandRules) {
    const struct {
        const char* text;
        int key;
    } cases[] = {
        {"Save && E&xit", 'x'}, {"&&Both", 0}, {"Trailing&", 0}, {"&Open", 'o'},
        {"A&&&B", 'b'},         {"none", 0},   {nullptr, 0},
    };
    for (const auto& c : cases) {
        UI_OBJECT object(0, 0, 1, 1);
        object.hotKey = 'q';
        EXPECT_EQ(object.HotKeyFromText(c.text), c.key) << (c.text ? c.text : "(null)");
        EXPECT_EQ(object.hotKey, c.key);
    }
    UI_OBJECT object(0, 0, 1, 1);
    EXPECT_EQ(object.HotKey(0), 0);
    EXPECT_EQ(object.HotKey('k'), 'k');
    EXPECT_EQ(object.HotKey(0), 'k');
}

// ---- Information -------------------------------------------------------------------------------

TEST_F(ToolkitObject, InformationRequests) {
    Probe object(0, 0, 4, 1, OF_BORDER);
    object.SetUserData(42);
    std::strcpy(object.stringID, "NUMID_TITLE");

    std::int32_t key = 42;
    EXPECT_EQ(object.Information(I_FIND_USER_DATA, &key), &object);
    key = 41;
    EXPECT_EQ(object.Information(I_FIND_USER_DATA, &key), nullptr);
    EXPECT_EQ(object.Information(I_FIND_STRING_ID, const_cast<char*>("numid_title")), &object);
    EXPECT_EQ(object.Information(I_FIND_STRING_ID, const_cast<char*>("NUMID_BORDER")), nullptr);

    // Flags: get by copy or by pointer, set and clear; another class's level changes nothing.
    std::uint16_t word = 0;
    object.Information(I_GET_FLAGS, &word);
    EXPECT_EQ(word, OF_BORDER);
    EXPECT_EQ(object.Information(I_GET_FLAGS, nullptr), &object.woFlags);
    word = OF_FILL;
    object.Information(I_SET_FLAGS, &word);
    EXPECT_EQ(object.woFlags, OF_BORDER | OF_FILL);
    word = OF_BORDER;
    object.Information(I_CLEAR_FLAGS, &word, ID_WINDOW_OBJECT);
    EXPECT_EQ(object.woFlags, OF_FILL);
    word = 0x7777;
    EXPECT_EQ(object.Information(I_SET_FLAGS, &word, ID_BUTTON), nullptr);
    EXPECT_EQ(object.woFlags, OF_FILL);
    std::uint16_t buttonLevel = 0;
    EXPECT_EQ(object.Information(I_GET_FLAGS, &buttonLevel, ID_BUTTON), nullptr);
    EXPECT_EQ(buttonLevel, 0);

    // Status.
    word = OS_CHANGED;
    object.Information(I_SET_STATUS, &word);
    EXPECT_EQ(object.woStatus & OS_CHANGED, OS_CHANGED);
    object.Information(I_CLEAR_STATUS, &word);
    EXPECT_EQ(object.woStatus & OS_CHANGED, 0);
    EXPECT_EQ(object.Information(I_GET_STATUS, nullptr), &object.woStatus);

    // Request 6: the redraw bit follows the screen ID.
    object.screenID = 3;
    object.Information(I_CHANGED_FLAGS, nullptr);
    EXPECT_TRUE(object.woStatus & OS_REDRAW);
    object.screenID = 0;
    object.Information(I_CHANGED_FLAGS, nullptr);
    EXPECT_FALSE(object.woStatus & OS_REDRAW);

    // Request 10 redisplays; unknown requests answer nothing.
    object.Information(I_REDISPLAY, nullptr);
    EXPECT_EQ(object.Count(S_REDISPLAY), 1);
    EXPECT_EQ(object.Information(999, &word), nullptr);
}

TEST_F(ToolkitObject, FindByUserDataMinusOneFindsTheFirstUnsetObject) {
    auto* window = new UI_WINDOW(0, 0, 20, 10);
    window->SetUserData(5);
    auto* a = new UI_OBJECT(0, 0, 1, 1);
    auto* b = new UI_OBJECT(0, 1, 1, 1);
    a->SetUserData(9);
    window->AddObject(a);
    window->AddObject(b);
    EXPECT_EQ(window->FindByUserData(-1), b);
    EXPECT_EQ(window->FindByUserData(9), a);
    EXPECT_EQ(window->FindByUserData(5), window);
    delete window;
}

// ---- Region conversion -------------------------------------------------------------------------

TEST_F(ToolkitObject, RegionConvertCases) {
    UI_WINDOW parent(0, 0, 40, 20);
    struct Case {
        Region cells;
        std::uint16_t flags;
        bool child;
        Region pixels;
    } cases[] = {
        {{1, 1, 3, 1}, 0, true, {8, 18, 31, 29}},        // child: pre- and post-space
        {{1, 1, 3, 1}, 0, false, {8, 16, 31, 31}},       // top level: no spacing
        {{1, 1, 3, 1}, OF_FILL, true, {8, 16, 31, 31}},  // fill: no spacing
        {{10, 10, 19, 19}, OF_MINI_CELLS, true, {8, 16, 15, 31}},
        {{-1, 0, -1, 0}, 0, false, {632, 0, 639, 15}},  // negative counts from the right edge
    };
    for (const Case& c : cases) {
        UI_OBJECT object(0, 0, 1, 1, c.flags);
        object.relative = c.cells;
        if (c.child) object.parent = &parent;
        object.Event(UI_EVENT(S_INITIALIZE, 0));
        EXPECT_EQ(object.relative, c.pixels) << RegionText(c.cells);
        EXPECT_TRUE(object.woStatus & OS_CONVERTED);
        // A second conversion changes nothing.
        object.Event(UI_EVENT(S_INITIALIZE, 0));
        EXPECT_EQ(object.relative, c.pixels) << RegionText(c.cells);
        object.parent = nullptr;
    }

    // A -1 cell on a 1024-pixel screen.
    RecordingDisplay wide(1024, 768);
    displayObject = &wide;
    UI_OBJECT object(0, 0, 1, 1);
    object.relative = Region{-1, 0, -1, 0};
    object.RegionConvert(object.relative, true);
    EXPECT_EQ(object.relative.left, 1016);
    displayObject = &display;
}

TEST_F(ToolkitObject, ConvertedOneLineRegionsGetOneCellHeight) {
    UI_OBJECT plain(0, 0, 1, 1);
    plain.woStatus |= OS_CONVERTED;
    Region r{8, 18, 31, 18};
    plain.RegionConvert(r, false);
    EXPECT_EQ(r, (Region{8, 18, 31, 18 + 16 - 2 - 2 - 1}));

    UI_OBJECT button(0, 0, 1, 1);
    button.typeIDs[0] = ID_BUTTON;
    button.woStatus |= OS_CONVERTED;
    r = Region{8, 40, 31, 40};
    button.RegionConvert(r, false);
    EXPECT_EQ(r, (Region{8, 40 - 16 + 2 + 1 + 2, 31, 40}));
}

TEST_F(ToolkitObject, ResetDisplayReturnsToCells) {
    UI_WINDOW parent(0, 0, 40, 20);
    UI_OBJECT object(1, 1, 3, 1);
    object.parent = &parent;
    object.Event(UI_EVENT(S_INITIALIZE, 0));
    ASSERT_EQ(object.relative, (Region{8, 18, 31, 29}));
    object.screenID = 4;
    object.Event(UI_EVENT(S_RESET_DISPLAY, 0));
    EXPECT_EQ(object.relative, (Region{1, 1, 3, 1}));
    EXPECT_EQ(object.screenRegion, object.relative);
    EXPECT_EQ(object.screenID, 0);
    EXPECT_FALSE(object.woStatus & OS_CONVERTED);
    object.parent = nullptr;
}

// ---- Base event handler ------------------------------------------------------------------------

TEST_F(ToolkitObject, CreateGivesScreenIdsAndRegions) {
    auto* window = new UI_WINDOW(2, 3, 20, 10);
    Show(window);
    EXPECT_EQ(window->screenID, 2);
    auto* child = new UI_OBJECT(1, 1, 3, 1);
    window->AddObject(child);
    EXPECT_EQ(child->screenID, 2);  // children draw with their window's ID
    // The child sits in the window's free area.
    EXPECT_EQ(child->screenRegion.left, window->screenRegion.left + 8);
    EXPECT_EQ(child->screenRegion.top, window->screenRegion.top + 18);

    auto* second = new UI_WINDOW(0, 0, 5, 5);
    Show(second);
    EXPECT_EQ(second->screenID, 3);

    auto* document = new UI_OBJECT(0, 0, 2, 1, 0, AF_DOCUMENT);
    window->AddObject(document);
    EXPECT_EQ(document->screenID, 4);
}

TEST_F(ToolkitObject, GroupParentRaisesChildByQuarterCell) {
    auto* window = new UI_WINDOW(0, 0, 20, 10);
    Show(window);
    auto* group = new UI_WINDOW(0, 0, 10, 5);
    group->typeIDs[0] = ID_GROUP;
    window->AddObject(group);
    auto* child = new UI_OBJECT(0, 1, 2, 1);
    group->AddObject(child);
    const Region free = group->FreeAreas().First()->region;
    EXPECT_EQ(child->screenRegion.top, free.top + 16 + 2 - 4);
}

TEST_F(ToolkitObject, GroupRaiseNeverLiftsAChildAboveItsClip) {
    auto* window = new UI_WINDOW(0, 0, 20, 10);
    Show(window);
    auto* group = new UI_WINDOW(0, 0, 10, 5);
    group->typeIDs[0] = ID_GROUP;
    window->AddObject(group);
    // Placed right at the group's top: there is no margin for the raise to take back.
    auto* child = new UI_OBJECT(0, 0, 2, 1);
    group->AddObject(child);
    const Region free = group->FreeAreas().First()->region;
    const int height = child->relative.Height();
    EXPECT_EQ(child->clip.top, free.top);
    EXPECT_EQ(child->screenRegion.top, free.top);
    EXPECT_EQ(child->screenRegion.Height(), height);
}

TEST_F(ToolkitObject, PointerAndHelpCodes) {
    UI_WINDOW parent(0, 0, 40, 20);
    UI_OBJECT object(0, 0, 1, 1);
    object.screenRegion = object.clip = Region{10, 10, 20, 20};
    EXPECT_EQ(object.Event(tkt::Pointer(0x1100, 15, 15)), L_BEGIN_SELECT);
    EXPECT_EQ(object.Event(tkt::Pointer(0x1100, 25, 15)), S_UNKNOWN);
    object.clip = Region{10, 10, 12, 12};
    EXPECT_EQ(object.Event(tkt::Pointer(0x1100, 15, 15)), S_UNKNOWN);  // outside the clip

    EXPECT_EQ(object.Event(UI_EVENT(L_HELP, 0)), L_HELP);  // no parent
    object.parent = &parent;
    EXPECT_EQ(object.Event(UI_EVENT(L_HELP, 0)), S_UNKNOWN);
    object.helpContext = 7;
    EXPECT_EQ(object.Event(UI_EVENT(L_HELP, 0)), L_HELP);
    object.parent = nullptr;

    EXPECT_EQ(object.Event(UI_EVENT(L_BEGIN_ESCAPE, 0)), S_UNKNOWN);
    EXPECT_EQ(object.Event(UI_EVENT(L_UP, 0)), S_UNKNOWN);

    mouse->codes.clear();
    object.Event(tkt::Pointer(0x0000, 15, 15));  // L_VIEW inside: normal pointer
    object.Event(tkt::Pointer(0x0000, 50, 15));
    EXPECT_EQ(mouse->codes, (std::vector<int>{kPointerRequest}));
}

TEST_F(ToolkitObject, DisplayStateDrawsOnlyWhenMarkedChangedOrDamaged) {
    auto* window = new UI_WINDOW(0, 0, 40, 20);
    Show(window);
    auto* probe = new Probe(1, 1, 4, 1);
    probe->woStatus |= OS_DRAW_ON_STATE;
    window->AddObject(probe);
    window->AddObject(probe);  // held already: made current
    ASSERT_EQ(window->Current(), probe);
    probe->drawn.clear();

    probe->Redisplay();
    ASSERT_EQ(probe->drawn.size(), 1u);
    EXPECT_EQ(probe->drawn[0], S_CURRENT);  // the only child of the front window is current
    EXPECT_FALSE(probe->woStatus & OS_REDRAW);

    // Same palette, damage elsewhere: nothing drawn.
    probe->Event(CodeEvent(S_CURRENT, Region{600, 400, 610, 410}));
    EXPECT_EQ(probe->drawn.size(), 1u);
    // Damage over the object draws it.
    probe->Event(CodeEvent(S_CURRENT, probe->screenRegion));
    EXPECT_EQ(probe->drawn.size(), 2u);
    // Losing the current bit changes the palette: drawn even without damage.
    probe->Event(CodeEvent(S_NON_CURRENT, Region{600, 400, 610, 410}));
    EXPECT_EQ(probe->drawn.size(), 3u);
    EXPECT_FALSE(probe->woStatus & OS_CURRENT);
}

TEST_F(ToolkitObject, LogicalPaletteByState) {
    UI_OBJECT object(0, 0, 1, 1);
    object.typeIDs[0] = ID_BUTTON;
    const auto row = [](std::int16_t id, std::uint32_t mask) {
        for (const UI_PALETTE_MAP* r = paletteMapTable; r->objectID != ID_END; ++r)
            if (r->objectID == id && r->stateMask == mask) return &r->palette;
        return static_cast<const UI_PALETTE*>(nullptr);
    };
    EXPECT_EQ(object.LogicalPalette(S_DISPLAY_ACTIVE), row(ID_BUTTON, 0x00));
    object.woStatus |= OS_CURRENT;
    EXPECT_EQ(object.LogicalPalette(S_CURRENT), row(ID_BUTTON, 0x04));
    object.woFlags |= OF_DISABLED;
    EXPECT_EQ(object.LogicalPalette(S_CURRENT), row(ID_BUTTON, 0x10));
    EXPECT_EQ(object.LogicalPalette(S_CURRENT, ID_OUTLINE), row(ID_OUTLINE, 0x10));
}

// ---- Selection and notification ---------------------------------------------------------------

TEST_F(ToolkitObject, SelectPostsCommandAndSendsSelectToObjectAndParent) {
    auto* window = new ProbeWindow(0, 0, 40, 20);
    auto* object = new Probe(0, 0, 4, 1);
    object->userFunction = RecordingUserFunction;
    object->SetUserData(7);
    window->AddObject(object);

    EXPECT_EQ(object->Event(UI_EVENT(L_SELECT, 0)), L_SELECT);
    ASSERT_EQ(userCalls.size(), 1u);
    EXPECT_EQ(userCalls[0].code, L_SELECT);
    EXPECT_TRUE(object->IsSelected());
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].type, msgCommand);
    EXPECT_EQ(queued[0].rawCode, 7);
    EXPECT_EQ(queued[0].Pointer(), object);
    EXPECT_EQ(object->Count(msgSelect), 1);
    EXPECT_EQ(window->Count(msgSelect), 1);
    delete window;
}

TEST_F(ToolkitObject, UserDataMinusOneSendsSelectButNoCommand) {
    auto* window = new ProbeWindow(0, 0, 40, 20);
    auto* object = new Probe(0, 0, 4, 1);
    window->AddObject(object);
    object->Event(UI_EVENT(L_SELECT, 0));
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(object->Count(msgSelect), 1);
    EXPECT_EQ(window->Count(msgSelect), 1);
    delete window;
}

TEST_F(ToolkitObject, DisabledObjectRunsUserFunctionButPostsNothing) {
    auto* window = new ProbeWindow(0, 0, 40, 20);
    auto* object = new Probe(0, 0, 4, 1);
    object->userFunction = RecordingUserFunction;
    object->SetUserData(7);
    window->AddObject(object);
    object->Disable();

    object->Event(UI_EVENT(L_SELECT, 0));
    EXPECT_EQ(userCalls.size(), 1u);
    EXPECT_FALSE(object->IsSelected());
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(object->Count(msgSelect), 0);
    EXPECT_EQ(window->Count(msgSelect), 0);
    delete window;
}

TEST_F(ToolkitObject, SelectionTogglesOnlyInMultiSelectWindows) {
    auto* window = new UI_WINDOW(0, 0, 40, 20);
    auto* a = new UI_OBJECT(0, 0, 4, 1);
    auto* b = new UI_OBJECT(0, 1, 4, 1);
    window->AddObject(a);
    window->AddObject(b);

    // Single selection: the bit stays set, the other child loses its selection.
    b->woStatus |= OS_SELECTED;
    window->MarkCurrent(a);
    a->Event(UI_EVENT(L_SELECT, 0));
    a->Event(UI_EVENT(L_SELECT, 0));
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());

    // Several may be selected: each selection toggles.
    window->wnFlags |= WF_MULTI_SELECT;
    b->woStatus |= OS_SELECTED;
    a->Event(UI_EVENT(L_SELECT, 0));
    EXPECT_FALSE(a->IsSelected());
    a->Event(UI_EVENT(L_SELECT, 0));
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    Queued();
    delete window;
}

TEST_F(ToolkitObject, UserFunctionIsSkippedWhileBusyAndDoubleClickGoesToTheParent) {
    auto* window = new ProbeWindow(0, 0, 40, 20);
    auto* object = new Probe(0, 0, 4, 1);
    object->userFunction = RecordingUserFunction;
    window->AddObject(object);

    object->woStatus |= OS_BUSY;
    EXPECT_EQ(object->UserFunction(UI_EVENT(L_SELECT, 0), L_SELECT), 0);
    EXPECT_TRUE(userCalls.empty());
    object->woStatus &= ~OS_BUSY;

    EXPECT_EQ(object->Event(UI_EVENT(L_DOUBLE_CLICK, 0)), L_DOUBLE_CLICK);
    EXPECT_EQ(window->Count(msgDoubleClick), 1);
    window->SubtractObject(object);
    object->Event(UI_EVENT(L_DOUBLE_CLICK, 0));  // no parent: nothing to tell
    EXPECT_EQ(window->Count(msgDoubleClick), 1);
    delete object;
    delete window;
}

TEST_F(ToolkitObject, SetSelectedDeselectsSiblingsUnlessMultiSelect) {
    auto* window = new UI_WINDOW(0, 0, 40, 20);
    auto* a = new Probe(0, 0, 4, 1);
    auto* b = new Probe(0, 1, 4, 1);
    window->AddObject(a);
    window->AddObject(b);
    a->SetSelected(true);
    b->SetSelected(true);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_EQ(b->Count(S_REDISPLAY), 1);

    window->wnFlags |= WF_MULTI_SELECT;
    a->SetSelected(true);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    b->Deselect();
    EXPECT_FALSE(b->IsSelected());

    // The selection follows the focus: selecting makes the object current.
    window->wnFlags = WF_SELECT_CURRENT;
    b->SetSelected(true);
    EXPECT_EQ(window->Current(), b);
    delete window;
}

TEST_F(ToolkitObject, EnableSetsStateWordFlagsAndRedraws) {
    Probe object(0, 0, 1, 1);
    object.Disable();
    EXPECT_FALSE(object.IsEnabled());
    EXPECT_EQ(object.stateWord & (OPT_ENABLED | OPT_DISABLED), OPT_DISABLED);
    EXPECT_TRUE(object.woFlags & OF_DISABLED);
    EXPECT_EQ(object.Count(S_REDISPLAY), 1);
    object.Disable();
    EXPECT_EQ(object.Count(S_REDISPLAY), 1);  // no change, no redraw
    object.Enable(true);
    EXPECT_TRUE(object.IsEnabled());
    EXPECT_FALSE(object.woFlags & OF_DISABLED);
    EXPECT_EQ(object.Count(S_REDISPLAY), 2);
}

TEST_F(ToolkitObject, StartMoveSizeGoesToTheTrackerHook) {
    static std::vector<int> started;
    started.clear();
    windowObjectHooks.startMoveSize = [](UI_OBJECT*, const UI_EVENT& e) {
        started.push_back(e.type);
    };
    UI_WINDOW parent(0, 0, 40, 20);
    UI_OBJECT object(0, 0, 1, 1);
    object.StartMoveSize(UI_EVENT(L_MOVE, 0));
    object.typeIDs[0] = ID_ICON;
    object.StartMoveSize(UI_EVENT(L_SIZE, 0));  // an icon is not sized
    object.StartMoveSize(UI_EVENT(L_MOVE, 0));
    object.woFlags |= OF_FILL;
    object.parent = &parent;
    object.StartMoveSize(UI_EVENT(L_MOVE, 0));  // a fill child is neither moved nor sized
    object.parent = nullptr;
    EXPECT_EQ(started, (std::vector<int>{L_MOVE, L_MOVE}));
}

// ---- Drawing helpers ---------------------------------------------------------------------------

TEST_F(ToolkitObject, DrawShadowAndBorder) {
    UI_OBJECT object(0, 0, 1, 1);
    object.clip = Region{0, 0, 639, 479};
    Region r{10, 10, 29, 19};
    display.Clear();
    object.DrawShadow(2, r, 0, true, S_DISPLAY_ACTIVE);
    EXPECT_TRUE(display.Calls().empty());
    EXPECT_EQ(r, (Region{10, 10, 29, 19}));

    object.DrawShadow(2, r, 2, true, S_DISPLAY_ACTIVE);
    EXPECT_EQ(display.CountOf("Line"), 8);
    EXPECT_EQ(display.CountOf("Rectangle"), 1);
    EXPECT_EQ(r, (Region{12, 12, 27, 17}));
    const auto lines = display.Calls("Line");
    EXPECT_EQ(lines[0].args[0], 29);               // right edge first, (right, top)-(right, bottom)
    EXPECT_EQ(lines[0].palette.Foreground(), 8);   // dark shadow below and right when raised
    EXPECT_EQ(lines[2].palette.Foreground(), 15);  // white shadow above and left

    display.Clear();
    r = Region{0, 0, 9, 9};
    object.DrawBorder(2, r, false, S_DISPLAY_ACTIVE);
    EXPECT_EQ(display.CountOf("Rectangle"), 1);
    EXPECT_EQ(r, (Region{1, 1, 8, 8}));
}

TEST_F(ToolkitObject, DrawTextSplitsAtBackspace) {
    UI_OBJECT object(0, 0, 1, 1);
    object.clip = Region{0, 0, 639, 479};
    Region r{0, 0, 99, 19};
    display.Clear();
    object.DrawText(2, r, "Name\b12", nullptr, false, S_DISPLAY_ACTIVE);
    const auto texts = display.Calls("DrawText");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Name");
    EXPECT_EQ(texts[0].args[0], 0);
    EXPECT_EQ(texts[0].args[1], 2);  // (20 - 16) / 2
    EXPECT_EQ(texts[1].text, "12");
    EXPECT_EQ(texts[1].args[0], 99 - 16);

    object.woFlags = OF_RIGHT;
    r = Region{0, 0, 99, 19};
    display.Clear();
    object.DrawText(2, r, "Name", nullptr, false, S_DISPLAY_ACTIVE);
    EXPECT_EQ(display.Calls("DrawText")[0].args[0], 99 - 32);
    object.woFlags = OF_CENTRED;
    r = Region{0, 0, 99, 19};
    display.Clear();
    object.DrawText(2, r, "Name", nullptr, false, S_DISPLAY_ACTIVE);
    EXPECT_EQ(display.Calls("DrawText")[0].args[0], (99 + 2 - 32) / 2);
    EXPECT_EQ(display.CountOf("LockRegion"), 1);
    EXPECT_EQ(display.CountOf("ReleaseRegion"), 1);
}

TEST_F(ToolkitObject, FillBackgroundUsesTheParentOrTheBackground) {
    auto* window = new UI_WINDOW(0, 0, 20, 10);
    Show(window);
    auto* child = new UI_OBJECT(0, 0, 2, 1);
    window->AddObject(child);
    display.Clear();
    child->FillBackground();
    auto fills = display.Calls("Rectangle");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].screenID, window->screenID);

    display.Clear();
    window->FillBackground();
    fills = display.Calls("Rectangle");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].screenID, kBackgroundScreen);
    EXPECT_EQ(fills[0].palette, backgroundPalette);

    UI_OBJECT hidden(0, 0, 1, 1);
    display.Clear();
    hidden.FillBackground();
    EXPECT_TRUE(display.Calls().empty());
}

TEST_F(ToolkitObject, DispatchesBindingsWithTheHandledCode) {
    static std::vector<int> offered;
    offered.clear();
    windowObjectHooks.dispatchBindings = [](UI_OBJECT*, const UI_EVENT&, int code) {
        offered.push_back(code);
        return true;
    };
    UI_OBJECT object(0, 0, 1, 1);
    object.Event(UI_EVENT(L_HELP, 0));
    object.Event(UI_EVENT(L_UP, 0));
    EXPECT_EQ(offered, (std::vector<int>{L_HELP, S_UNKNOWN}));
}
