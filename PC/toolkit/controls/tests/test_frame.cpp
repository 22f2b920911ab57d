#include <gtest/gtest.h>

#include <string>

#include "PC/toolkit/tests/toolkittestkit.h"
#include "System/processman.h"
#include "System/tests/coretest.h"

using namespace tkt;

namespace {

// A glyph written as rows of '#' (glyph colour) and '.' (transparent), in the stored form.
std::vector<std::uint8_t> Glyph(std::initializer_list<const char*> rows) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(std::strlen(*rows.begin())),
                                    static_cast<std::uint8_t>(rows.size())};
    for (const char* row : rows)
        for (const char* p = row; *p; ++p) bytes.push_back(*p == '#' ? 0x00 : 0xFF);
    return bytes;
}

std::vector<std::uint8_t> Stored(FrameGlyph g) {
    const std::uint8_t* data = FrameGlyphData(g);
    return std::vector<std::uint8_t>(data, data + FrameGlyphBytes(g));
}

class ControlsFrameTest : public ControlsTest {
protected:
    // A window with the whole frame, in the order the dialog builds it.
    TestWindow* Framed(const Region& r, std::uint16_t advanced = 0,
                       const char* title = "Scan &Controls") {
        auto* w = new TestWindow(r, advanced);
        w->AddObject(border = new UI_BORDER(1));
        w->AddObject(maximize = new UI_MAXIMIZE_BUTTON());
        w->AddObject(minimize = new UI_MINIMIZE_BUTTON());
        w->AddObject(system = new UI_SYSTEM_BUTTON(SYF_GENERIC));
        w->AddObject(this->title = new UI_TITLE(title));
        return w;
    }
    static UI_POSITION Middle(const UI_OBJECT* o) {
        return UI_POSITION{(o->screenRegion.left + o->screenRegion.right) / 2,
                           (o->screenRegion.top + o->screenRegion.bottom) / 2};
    }
    void PressOn(const UI_OBJECT* o) { Dispatch(Pointer(kPress, Middle(o).x, Middle(o).y)); }
    void ReleaseOn(const UI_OBJECT* o) { Dispatch(Pointer(kRelease, Middle(o).x, Middle(o).y)); }
    // Dispatches everything queued (as the gui's step does), front first.
    void RunQueue() {
        UI_EVENT e;
        while (events.Get(e, Q_NO_WAIT | Q_NO_POLL) == 0) Dispatch(e);
    }
    MoveSizeTracker* Tracker() { return dynamic_cast<MoveSizeTracker*>(DragObject()); }
    static std::vector<std::string> Texts(UI_WINDOW* menu) {
        std::vector<std::string> out;
        for (UI_OBJECT* o = menu->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
            const char* t = static_cast<const char*>(o->Information(I_GET_TEXT, nullptr, 0));
            out.push_back(t ? t : "-");
        }
        return out;
    }
    static UI_OBJECT* Entry(UI_WINDOW* menu, std::int32_t userData) {
        for (UI_OBJECT* o = menu->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
            if (o->UserData() == userData) return o;
        return nullptr;
    }
    static bool Enabled(UI_WINDOW* menu, std::int32_t userData) {
        UI_OBJECT* o = Entry(menu, userData);
        return o && !(o->woFlags & OF_DISABLED);
    }

    UI_BORDER* border = nullptr;
    UI_MAXIMIZE_BUTTON* maximize = nullptr;
    UI_MINIMIZE_BUTTON* minimize = nullptr;
    UI_SYSTEM_BUTTON* system = nullptr;
    UI_TITLE* title = nullptr;
};

}  // namespace

// ---- Glyphs and identity --------------------------------------------------------------------------

TEST(ControlsFrameGlyphs, TheStoredGlyphsAreByteExact) {
    EXPECT_EQ(Stored(FrameGlyph::System), Glyph({"#######", "#######", "#######"}));
    EXPECT_EQ(Stored(FrameGlyph::Minimize),
              Glyph({".......", "#######", ".#####.", "..###..", "...#..."}));
    EXPECT_EQ(Stored(FrameGlyph::Maximize),
              Glyph({"...#...", "..###..", ".#####.", "#######", "......."}));
    EXPECT_EQ(Stored(FrameGlyph::Restore),
              Glyph({".......", "...#...", "..###..", ".#####.", "#######", ".......", ".......",
                     "#######", ".#####.", "..###..", "...#..."}));
}

TEST_F(ControlsFrameTest, EveryFramePartHasItsIdentity) {
    Framed(Region{100, 100, 399, 299});
    struct Row {
        UI_OBJECT* object;
        std::int16_t type;
        std::int32_t userData;
        const char* name;
        int hotKey;
        std::uint16_t woFlags;
    };
    const Row rows[] = {
        {border, ID_BORDER, 0xFFFF, "NUMID_BORDER", 0, 0x0220},
        {title, ID_TITLE, 0xFFFB, "NUMID_TITLE", 'c', 0x0224},
        {system, ID_SYSTEM_BUTTON, 0xFFFC, "NUMID_SYSTEM", 254, 0x0225},
        {minimize, ID_MINIMIZE_BUTTON, 0xFFFD, "NUMID_MINIMIZE", 253, 0x0225},
        {maximize, ID_MAXIMIZE_BUTTON, 0xFFFE, "NUMID_MAXIMIZE", 252, 0x0225},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.object->typeIDs[0], r.type);
        EXPECT_EQ(r.object->NumberID(), r.type);
        if (r.type != ID_BORDER) {
            EXPECT_EQ(r.object->typeIDs[1], ID_BUTTON);
        }
        EXPECT_EQ(r.object->UserData(), r.userData);
        EXPECT_STREQ(r.object->stringID, r.name);
        EXPECT_EQ(r.object->HotKey(), r.hotKey);
        EXPECT_EQ(r.object->woFlags, r.woFlags);
        EXPECT_TRUE(r.object->woAdvancedFlags & AF_NEVER_CURRENT);
    }
    EXPECT_EQ(border->woAdvancedFlags, 0x0003);
    EXPECT_EQ(title->btFlags, 0x0043);
    EXPECT_EQ(title->font, 0x1002);
    EXPECT_EQ(title->depth, 0);
    EXPECT_EQ(system->btFlags, 0x0400);
    EXPECT_EQ(system->depth, 1);
    EXPECT_EQ(minimize->btFlags, 0x0601);
    EXPECT_EQ(minimize->value, S_MINIMIZE);
    EXPECT_EQ(maximize->value, S_MAXIMIZE);
    EXPECT_EQ(maximize->depth, 1);
    EXPECT_EQ(minimize->userFunction, &UI_BUTTON::PostValueEvent);
}

TEST_F(ControlsFrameTest, TheFramePartsPlaceThemselvesInTheWindow) {
    TestWindow* w = Show(Framed(Region{100, 100, 399, 299}));
    // The border's region is the inner edge of the 5-pixel frame.
    EXPECT_EQ(border->screenRegion, (Region{104, 104, 395, 295}));
    // Squares of one text line (12 pixels) plus one, over the frame's inner line.
    EXPECT_EQ(maximize->screenRegion, (Region{383, 104, 395, 116}));
    EXPECT_EQ(system->screenRegion.left, 104);
    EXPECT_EQ(system->screenRegion.top, 104);
    EXPECT_EQ(system->screenRegion.Width(), 13);
    EXPECT_EQ(system->screenRegion.Height(), 13);
    EXPECT_EQ(minimize->screenRegion.Width(), 13);
    EXPECT_LT(minimize->screenRegion.right, maximize->screenRegion.left + 1);
    EXPECT_EQ(title->screenRegion.top, 104);
    EXPECT_EQ(title->screenRegion.bottom, 116);
    // The client area lies inside the frame and below the title line.
    Region client{};
    w->Information(I_GET_CLIENT_AREA, &client);
    EXPECT_GE(client.top, 117);
    EXPECT_EQ(client.left, 105);
    EXPECT_EQ(client.bottom, 294);
    // The buttons show their glyphs: the triangles while the window is normal.
    EXPECT_EQ(system->bitmapWidth, 7);
    EXPECT_EQ(system->bitmapHeight, 3);
    EXPECT_EQ(maximize->bitmapHeight, 5);
    EXPECT_EQ(title->value, S_MAXIMIZE);
}

TEST_F(ControlsFrameTest, AFrameButtonDrawsItsGlyphInThePalettesForeground) {
    Show(Framed(Region{100, 100, 399, 299}));
    display.Clear();
    maximize->Event(UI_EVENT(S_REDISPLAY, 0));
    const auto images = display.Calls("PutImage");
    ASSERT_EQ(images.size(), 1u);
    const DisplayCall& image = images[0];
    EXPECT_EQ(image.args[2], 7);
    EXPECT_EQ(image.args[3], 5);
    const int fg = image.palette.Foreground() & 15;
    const int bg = image.palette.Background() & 15;
    // 4 bytes a row; the fourth row is all glyph colour, the first has one pixel in the middle.
    const std::uint8_t full = static_cast<std::uint8_t>(fg << 4 | fg);
    EXPECT_EQ(image.image[12], full);
    EXPECT_EQ(image.image[13], full);
    EXPECT_EQ(image.image[15] & 0xF0, fg << 4);
    EXPECT_EQ(image.image[0], static_cast<std::uint8_t>(bg << 4 | bg));
    EXPECT_EQ(image.image[1], static_cast<std::uint8_t>(bg << 4 | fg));
}

// ---- Border ----------------------------------------------------------------------------------------

TEST_F(ControlsFrameTest, TheBorderShowsTheSizingPointerForEachEdgeAndCorner) {
    Show(Framed(Region{100, 100, 399, 299}));
    const struct {
        int x, y, image;
    } cases[] = {
        {101, 101, 1302}, {398, 298, 1302}, {101, 298, 1303}, {398, 101, 1303},
        {101, 200, 1300}, {398, 200, 1300}, {250, 101, 1301}, {250, 298, 1301},
    };
    for (const auto& c : cases) {
        mouse->codes.clear();
        Dispatch(Pointer(0x0000, c.x, c.y));
        EXPECT_TRUE(mouse->Got(c.image)) << c.x << "," << c.y;
    }
}

TEST_F(ControlsFrameTest, PressingNearTheTopLeftCornerSizesTwoEdges) {
    TestWindow* w = Show(Framed(Region{100, 100, 399, 299}));
    // Within one cell height of the inner top-left corner, on the frame's left band.
    Dispatch(Pointer(kPress, 101, 104 + 10));
    MoveSizeTracker* t = Tracker();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mode, L_SIZE);
    EXPECT_EQ(t->edges, EDGE_LEFT | EDGE_TOP);
    EXPECT_EQ(t->object, w);
    Dispatch(Key(kEscape));
    EXPECT_EQ(DragObject(), nullptr);
}

TEST_F(ControlsFrameTest, AFixedSizeWindowsBorderIgnoresPressesAndHasNoCornerLines) {
    TestWindow* w = Show(Framed(Region{100, 100, 399, 299}, AF_NO_SIZE));
    mouse->codes.clear();
    Dispatch(Pointer(0x0000, 101, 101));
    EXPECT_TRUE(mouse->Got(1296));
    EXPECT_FALSE(mouse->Got(1302));
    Dispatch(Pointer(kPress, 101, 101));
    EXPECT_EQ(DragObject(), nullptr);

    display.Clear();
    border->DrawItem(UI_EVENT(S_DISPLAY_ACTIVE, 0, w->screenRegion), S_DISPLAY_ACTIVE);
    EXPECT_EQ(display.CountOf("Rectangle"), 2 + 4);  // two outlines, four bands
    auto* sizeable = Show(Framed(Region{10, 10, 209, 209}));
    display.Clear();
    border->DrawItem(UI_EVENT(S_DISPLAY_ACTIVE, 0, sizeable->screenRegion), S_DISPLAY_ACTIVE);
    const auto rects = display.Calls("Rectangle");
    ASSERT_EQ(rects.size(), 2u + 4u + 4u);
    // The first corner line starts one cell height right of the inner left edge.
    EXPECT_EQ(rects[6].args[0], border->screenRegion.left + 16);
    EXPECT_EQ(rects[6].args[1], sizeable->screenRegion.top);
}

// ---- Title ---------------------------------------------------------------------------------------

TEST_F(ControlsFrameTest, ADoubleClickOnTheTitleQueuesMaximizeThenRestore) {
    TestWindow* w = Show(Framed(Region{100, 100, 399, 299}));
    clock.Set(1000);
    PressOn(title);  // a single press starts a move
    ASSERT_NE(Tracker(), nullptr);
    EXPECT_EQ(Tracker()->mode, L_MOVE);
    ReleaseOn(title);
    EXPECT_EQ(DragObject(), nullptr);
    Queued();

    clock.Advance(30);
    PressOn(title);
    EXPECT_EQ(DragObject(), nullptr);
    auto queued = Queued();
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued.back().type, S_MAXIMIZE);
    EXPECT_EQ(queued.back().Pointer(), static_cast<UI_OBJECT*>(w));

    Dispatch(queued.back());
    ASSERT_TRUE(w->IsMaximized());
    EXPECT_EQ(title->value, S_RESTORE);
    clock.Advance(200);
    PressOn(title);  // a single press on a maximized window moves nothing
    EXPECT_EQ(DragObject(), nullptr);
    clock.Advance(20);
    PressOn(title);
    queued = Queued();
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued.back().type, S_RESTORE);
}

TEST_F(ControlsFrameTest, TheTitleTextChangesAndRedraws) {
    TestWindow* w = Show(Framed(Region{100, 100, 399, 299}));
    display.Clear();
    w->Information(I_SET_TEXT, const_cast<char*>("Other"));
    EXPECT_STREQ(title->Text(), "Other");
    EXPECT_EQ(title->HotKey(), 'c');  // the title keeps its hot key
    const auto texts = display.Calls("DrawText");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().text, "Other");
    title->SetText(nullptr);
    EXPECT_EQ(title->Text(), nullptr);
    char copy[8] = "x";
    w->Information(I_COPY_TEXT, copy);
    EXPECT_STREQ(copy, "");
}

// ---- System button and menu ----------------------------------------------------------------------

TEST_F(ControlsFrameTest, TheSharedSystemMenuHoldsItsEntriesAsTheyStand) {
    Show(Framed(Region{100, 100, 399, 299}));
    UI_WINDOW* menu = UI_SYSTEM_BUTTON::GenericMenu(false);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"&Restore", "&Move", "&Size", "Mi&nimize",
                                                     "Ma&ximize", "-", "&Close"}));
    // Each entry carries the command it posts.
    const struct {
        std::int32_t entry;
        std::int32_t command;
    } commands[] = {{kRestoreEntry, S_RESTORE},   {kMoveEntry, L_MOVE},
                    {kSizeEntry, L_SIZE},         {kMinimizeEntry, S_MINIMIZE},
                    {kMaximizeEntry, S_MAXIMIZE}, {kCloseEntry, S_CLOSE}};
    for (const auto& c : commands) {
        auto* entry = dynamic_cast<UI_BUTTON*>(Entry(menu, c.entry));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->value, c.command);
        EXPECT_EQ(entry->userFunction, &UI_BUTTON::PostValueEvent);
    }
    EXPECT_EQ(UI_SYSTEM_BUTTON::GenericMenu(true), nullptr);
}

TEST_F(ControlsFrameTest, TheSystemMenuEnablesWhatTheWindowAllows) {
    TestWindow* w = Show(Framed(Region{100, 100, 399, 299}));
    clock.Set(1000);
    PressOn(system);
    UI_WINDOW* menu = UI_SYSTEM_BUTTON::GenericMenu(false);
    ASSERT_TRUE(manager->IsUp(menu));
    EXPECT_FALSE(Enabled(menu, kRestoreEntry));
    EXPECT_TRUE(Enabled(menu, kMoveEntry));
    EXPECT_TRUE(Enabled(menu, kSizeEntry));
    EXPECT_TRUE(Enabled(menu, kMinimizeEntry));
    EXPECT_TRUE(Enabled(menu, kMaximizeEntry));
    EXPECT_TRUE(Enabled(menu, kCloseEntry));
    EXPECT_EQ(menu->Current(), Entry(menu, kMoveEntry));  // the first enabled entry
    // It opens under the button.
    EXPECT_EQ(menu->screenRegion.left, system->screenRegion.left);
    EXPECT_EQ(menu->screenRegion.top, system->screenRegion.bottom);
    ReleaseOn(system);
    Dispatch(Key(kEscape));
    EXPECT_FALSE(manager->IsUp(menu));

    Dispatch(UI_EVENT(S_MAXIMIZE, 0));
    ASSERT_TRUE(w->IsMaximized());
    clock.Advance(200);
    PressOn(system);
    ASSERT_TRUE(manager->IsUp(menu));
    EXPECT_TRUE(Enabled(menu, kRestoreEntry));
    EXPECT_FALSE(Enabled(menu, kMoveEntry));
    EXPECT_FALSE(Enabled(menu, kSizeEntry));
    EXPECT_FALSE(Enabled(menu, kMinimizeEntry));
    EXPECT_FALSE(Enabled(menu, kMaximizeEntry));
    EXPECT_TRUE(Enabled(menu, kCloseEntry));
    EXPECT_EQ(menu->Current(), Entry(menu, kRestoreEntry));
}

TEST_F(ControlsFrameTest, AWindowWithoutMinimizeButtonOrCloseLeavesThoseEntriesOff) {
    auto* w = new TestWindow(Region{100, 100, 399, 299}, AF_NO_CLOSE | AF_NO_MOVE);
    w->AddObject(border = new UI_BORDER(1));
    w->AddObject(system = new UI_SYSTEM_BUTTON(SYF_GENERIC));
    w->AddObject(title = new UI_TITLE("Fixed"));
    Show(w);
    clock.Set(1000);
    system->Event(UI_EVENT(L_SELECT, 0));
    UI_WINDOW* menu = UI_SYSTEM_BUTTON::GenericMenu(false);
    EXPECT_FALSE(Enabled(menu, kMinimizeEntry));
    EXPECT_FALSE(Enabled(menu, kMaximizeEntry));
    EXPECT_FALSE(Enabled(menu, kMoveEntry));
    EXPECT_FALSE(Enabled(menu, kCloseEntry));
    EXPECT_TRUE(Enabled(menu, kSizeEntry));
}

TEST_F(ControlsFrameTest, ChoosingASystemMenuEntryPostsItsCommandForTheWindow) {
    TestWindow* w = Show(Framed(Region{100, 100, 399, 299}));
    clock.Set(1000);
    PressOn(system);
    ReleaseOn(system);
    UI_WINDOW* menu = UI_SYSTEM_BUTTON::GenericMenu(false);
    UI_OBJECT* entry = Entry(menu, kMinimizeEntry);
    ASSERT_NE(entry, nullptr);
    Queued();
    PressOn(entry);
    ReleaseOn(entry);
    auto queued = Queued();
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued.front().type, S_MINIMIZE);
    EXPECT_EQ(queued.front().Pointer(), static_cast<UI_OBJECT*>(w));
    // The command closes the menu and minimizes the window.
    Dispatch(queued.front());
    EXPECT_FALSE(manager->IsUp(menu));
    EXPECT_TRUE(w->IsMinimized());
}

TEST_F(ControlsFrameTest, ADoubleClickOnTheSystemButtonAppendsClose) {
    Show(Framed(Region{100, 100, 399, 299}));
    clock.Set(1000);
    PressOn(system);
    ReleaseOn(system);
    Queued();
    events.Put(UI_EVENT(E_KEY, 0x2000), Q_END);  // met while waiting for the release, dropped
    events.Put(Pointer(kRelease, Middle(system).x, Middle(system).y), Q_END);
    clock.Advance(20);
    system->Event(Pointer(kPress, Middle(system).x, Middle(system).y));
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued.back().type, S_CLOSE);
}

TEST_F(ControlsFrameTest, ADocumentChildsSystemDoubleClickClosesTheCurrentChild) {
    auto* frame = Show(new TestWindow(Region{0, 0, 599, 399}, AF_DOCUMENT));
    auto* child = new TestWindow(Region{10, 10, 209, 159}, AF_DOCUMENT);
    child->AddObject(border = new UI_BORDER(1));
    child->AddObject(system = new UI_SYSTEM_BUTTON(SYF_GENERIC));
    frame->AddObject(child);
    EXPECT_NE(UI_SYSTEM_BUTTON::GenericMenu(true), nullptr);
    EXPECT_EQ(UI_SYSTEM_BUTTON::GenericMenuUses(true), 1);
    clock.Set(1000);
    UI_SYSTEM_BUTTON::ResetPressMemory();
    system->Event(UI_EVENT(S_DISPLAY_ACTIVE, 0));  // the first event a system button sees
    Queued();
    events.Put(Pointer(kRelease, Middle(system).x, Middle(system).y), Q_END);
    system->Event(Pointer(kPress, Middle(system).x, Middle(system).y));
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].type, S_MDICHILD_EVENT + S_CLOSE);
}

TEST_F(ControlsFrameTest, GenericMenusAreSharedAndGoWithTheirLastUser) {
    TestWindow* a = Show(Framed(Region{100, 100, 399, 299}));
    UI_WINDOW* menu = UI_SYSTEM_BUTTON::GenericMenu(false);
    TestWindow* b = Show(Framed(Region{150, 150, 449, 349}));
    EXPECT_EQ(UI_SYSTEM_BUTTON::GenericMenu(false), menu);
    EXPECT_EQ(UI_SYSTEM_BUTTON::GenericMenuUses(false), 2);
    manager->Subtract(a);
    EXPECT_EQ(UI_SYSTEM_BUTTON::GenericMenuUses(false), 1);
    EXPECT_EQ(UI_SYSTEM_BUTTON::GenericMenu(false), menu);
    manager->Subtract(b);
    EXPECT_EQ(UI_SYSTEM_BUTTON::GenericMenuUses(false), 0);
    EXPECT_EQ(UI_SYSTEM_BUTTON::GenericMenu(false), nullptr);
}

TEST_F(ControlsFrameTest, EntriesAddedToANonGenericSystemButtonGoToItsOwnMenu) {
    auto* w = new TestWindow(Region{100, 100, 399, 299});
    w->AddObject(system = new UI_SYSTEM_BUTTON(0));
    Show(w);
    // With an empty menu it is a plain button.
    EXPECT_EQ(system->Event(UI_EVENT(L_SELECT, 0)), L_SELECT);
    EXPECT_FALSE(manager->IsUp(system->Menu()));
    system->Event(
        UI_EVENT(S_ADD_OBJECT, 0, static_cast<void*>(new FrameMenuItem("&Close", MNF_CLOSE))));
    EXPECT_EQ(Texts(system->Menu()), (std::vector<std::string>{"&Close"}));
    system->Event(UI_EVENT(L_SELECT, 0));
    EXPECT_TRUE(manager->IsUp(system->Menu()));
    // Found through the button.
    std::int32_t close = kCloseEntry;
    EXPECT_NE(system->Information(I_FIND_USER_DATA, &close), nullptr);
}

// ---- Minimize and maximize ------------------------------------------------------------------------

TEST_F(ControlsFrameTest, TheSizeButtonsKeepThePointerAndPostTheirCommandOnRelease) {
    TestWindow* w = Show(Framed(Region{100, 100, 399, 299}));
    Queued();
    script->running = true;
    script->At(2, UI_EVENT(msgUpdate, 0));  // goes to the window manager meanwhile
    script->At(4, Pointer(kRelease, Middle(maximize).x, Middle(maximize).y));
    w->received.clear();
    PressOn(maximize);
    script->running = false;
    EXPECT_EQ(w->Count(msgUpdate), 1);
    auto queued = Queued();
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued.front().type, S_MAXIMIZE);
    EXPECT_EQ(queued.front().Pointer(), static_cast<UI_OBJECT*>(w));

    Dispatch(queued.front());
    ASSERT_TRUE(w->IsMaximized());
    // Maximized: the button shows the restore glyph and restores; minimize takes no presses.
    EXPECT_EQ(maximize->value, S_RESTORE);
    EXPECT_TRUE(maximize->IsSelected());
    EXPECT_EQ(maximize->bitmapHeight, 11);
    EXPECT_EQ(minimize->Event(Pointer(kPress, Middle(minimize).x, Middle(minimize).y)), S_UNKNOWN);

    events.Put(Pointer(kRelease, Middle(maximize).x, Middle(maximize).y), Q_END);
    PressOn(maximize);
    queued = Queued();
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued.front().type, S_RESTORE);
    Dispatch(queued.front());
    EXPECT_FALSE(w->IsMaximized());
    EXPECT_EQ(maximize->value, S_MAXIMIZE);
    EXPECT_EQ(maximize->bitmapHeight, 5);
}

TEST_F(ControlsFrameTest, ASizeButtonReleasedOutsidePostsNothing) {
    Show(Framed(Region{100, 100, 399, 299}));
    Queued();
    events.Put(Pointer(kRelease, 10, 10), Q_END);
    PressOn(minimize);
    for (const UI_EVENT& e : Queued()) EXPECT_NE(e.type, S_MINIMIZE);
    EXPECT_FALSE(minimize->btStatus & BTS_DEPRESSED);
}

TEST(ControlsFrameFibers, AHeldSizeButtonLetsTheOtherFibersRun) {
    coretest::RunOnCore([] {
        UiTestClock clock(100);
        RecordingDisplay display(640, 480);
        UI_EVENT_MANAGER events(&display, 100);
        auto* manager = new UI_WINDOW_MANAGER(&display, &events);
        auto* w = new TestWindow(Region{100, 100, 399, 299});
        auto* maximize = new UI_MAXIMIZE_BUTTON();
        w->AddObject(new UI_BORDER(1));
        w->AddObject(maximize);
        manager->Add(w);
        const int x = (maximize->screenRegion.left + maximize->screenRegion.right) / 2;
        const int y = (maximize->screenRegion.top + maximize->screenRegion.bottom) / 2;
        auto other = coretest::StartOnCore([&] {
            for (int i = 0; i < 5; ++i) Yield();
            events.Put(Pointer(kRelease, x, y), Q_END);
        });
        manager->Event(Pointer(kPress, x, y));
        EXPECT_TRUE(other->Done());
        UI_EVENT posted;
        ASSERT_EQ(events.Get(posted, Q_NO_WAIT | Q_NO_POLL), 0);
        EXPECT_EQ(posted.type, S_MAXIMIZE);
        while (!other->Done()) Yield();
        other.reset();
        delete manager;
    });
}

TEST_F(ControlsFrameTest, FrameButtonsKeepTheirShallowReliefThroughFlagChanges) {
    TestWindow* w = Framed(Region{10, 10, 300, 200});
    Show(w);
    for (UI_BUTTON* b : {static_cast<UI_BUTTON*>(minimize), static_cast<UI_BUTTON*>(maximize),
                         static_cast<UI_BUTTON*>(system)}) {
        b->Information(I_CHANGED_FLAGS, nullptr, 0);
        EXPECT_EQ(b->depth, 1) << b->NumberID();
    }
    // A flat frame button still draws without relief.
    minimize->btFlags |= BTF_NO_SHADOW;
    minimize->Information(I_CHANGED_FLAGS, nullptr, 0);
    EXPECT_EQ(minimize->depth, 0);
    title->Information(I_CHANGED_FLAGS, nullptr, 0);
    EXPECT_EQ(title->depth, 0);
}
