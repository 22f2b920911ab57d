#include <gtest/gtest.h>

#include "PC/toolkit/tests/toolkittestkit.h"
#include "System/processman.h"
#include "System/tests/coretest.h"

using namespace tkt;

namespace {

// A window that keeps a vertical (or horizontal) scroll bar along its edge and records the
// steps the bar sends it.
class ScrolledWindow : public TestWindow {
public:
    explicit ScrolledWindow(const Region& r) : TestWindow(r, 0, OF_BORDER) {}
    int Event(const UI_EVENT& event) override {
        if (event.type == S_VSCROLL || event.type == S_HSCROLL) {
            steps.push_back(event.Word(4));
            times.push_back(UI_TIME().Value());
        }
        if (event.type == kDropBars) {
            // A program message that takes the bars away.
            while (UI_OBJECT* bar = FirstSupport()) {
                SubtractObject(bar);
                delete bar;
            }
            return event.type;
        }
        return TestWindow::Event(event);
    }
    static constexpr int kDropBars = 12345;
    std::vector<int> steps;
    std::vector<int> times;  // of the steps, in hundredths
};

class ListsScrollBarTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        window = Show(new ScrolledWindow(Region{100, 100, 299, 299}));
        // Something to scroll: a window without a current child scrolls nothing.
        window->AddObject(Item(0));
        window->Event(UI_EVENT(S_FIND_CURRENT, 0));
    }
    UI_SCROLL_BAR* AddBar(std::uint16_t flags) {
        auto* bar = new UI_SCROLL_BAR(0, 0, 0, 0, flags, kScrollBarObjectFlags);
        window->AddObject(bar);
        return bar;
    }
    void Set(UI_SCROLL_BAR* bar, const ScrollInfo& info) {
        bar->Event(ScrollSetEvent(bar->IsVertical() ? S_VSCROLL_SET : S_HSCROLL_SET, info));
    }
    ScrolledWindow* window = nullptr;
};

}  // namespace

// ---- Pictures and records ---------------------------------------------------------------------------

TEST(ListsScrollPictures, ArrowPicturesAreTheSevenBySevenPatterns) {
    // Rows as bit patterns, 1 for a black pixel.
    const struct {
        const std::int8_t* bitmap;
        const char* rows[7];
    } pictures[] = {
        {upArrowBitmap,
         {"0001000", "0011100", "0111110", "1111111", "0011100", "0011100", "0011100"}},
        {downArrowBitmap,
         {"0011100", "0011100", "0011100", "1111111", "0111110", "0011100", "0001000"}},
        {leftArrowBitmap,
         {"0001000", "0011000", "0111111", "1111111", "0111111", "0011000", "0001000"}},
        {rightArrowBitmap,
         {"0001000", "0001100", "1111110", "1111111", "1111110", "0001100", "0001000"}},
    };
    for (const auto& p : pictures)
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x) {
                const auto byte = static_cast<std::uint8_t>(p.bitmap[y * 7 + x]);
                EXPECT_EQ(byte, p.rows[y][x] == '1' ? 0x00 : 0xFF)
                    << "row " << y << " column " << x;
            }
}

TEST(ListsScrollPictures, TheRecordTravelsInTheFiveDataWordsOfTheEvent) {
    const UI_EVENT e = ScrollSetEvent(S_VSCROLL_SET, ScrollInfo{5, 1, 90, 24, 12});
    EXPECT_EQ(e.type, S_VSCROLL_SET);
    EXPECT_EQ(e.Word(0), 5);
    EXPECT_EQ(e.Word(1), 1);
    EXPECT_EQ(e.Word(2), 90);
    EXPECT_EQ(e.Word(3), 24);
    EXPECT_EQ(e.Word(4), 12);
    EXPECT_EQ(ScrollInfoOf(e), (ScrollInfo{5, 1, 90, 24, 12}));
    EXPECT_EQ(ScrollStepEvent(S_HSCROLL, -7).Word(4), -7);
}

// ---- Identity, parts and requests ---------------------------------------------------------------------

TEST_F(ListsScrollBarTest, ABarRegistersWithItsWindowAndBuildsItsParts) {
    UI_SCROLL_BAR* v = AddBar(SBF_VERTICAL);
    EXPECT_EQ(window->vScroll, v);
    EXPECT_EQ(v->typeIDs[0], ID_SCROLL_BAR);
    EXPECT_EQ(v->typeIDs[1], ID_WINDOW);
    EXPECT_TRUE(v->woAdvancedFlags & AF_NEVER_CURRENT);
    ASSERT_NE(v->firstArrow, nullptr);
    ASSERT_NE(v->thumb, nullptr);
    ASSERT_NE(v->lastArrow, nullptr);
    EXPECT_EQ(v->firstArrow->partType, SBP_UP_ARROW);
    EXPECT_EQ(v->thumb->partType, SBP_VTHUMB);
    EXPECT_EQ(v->lastArrow->partType, SBP_DOWN_ARROW);
    // Arrows are cut out of the track, the thumb moves on it.
    EXPECT_EQ(v->firstArrow->woFlags & (OF_SUPPORT | OF_FILL), OF_SUPPORT | OF_FILL);
    EXPECT_FALSE(v->thumb->woFlags & OF_FILL);
    EXPECT_EQ(v->firstArrow->bitmapWidth, 7);
    EXPECT_EQ(v->firstArrow->bitmapArray, upArrowBitmap);
    EXPECT_EQ(v->lastArrow->bitmapArray, downArrowBitmap);
    EXPECT_EQ(v->thumb->bitmapArray, nullptr);
    EXPECT_EQ(v->thumb->depth, 1);

    UI_SCROLL_BAR* h = AddBar(SBF_HORIZONTAL);
    EXPECT_EQ(window->hScroll, h);
    EXPECT_TRUE(h->woFlags & OF_RIGHT);  // takes the lowest free area
    EXPECT_EQ(h->firstArrow->partType, SBP_LEFT_ARROW);
    EXPECT_EQ(h->thumb->partType, SBP_HTHUMB);
    EXPECT_EQ(h->lastArrow->bitmapArray, rightArrowBitmap);

    auto* corner = new UI_SCROLL_BAR(0, 0, 0, 0, SBF_CORNER, kScrollBarObjectFlags);
    EXPECT_EQ(corner->firstArrow, nullptr);
    EXPECT_EQ(corner->UI_NODELIST::First(), nullptr);
    delete corner;
}

TEST_F(ListsScrollBarTest, RequestsReadAndChangeTheScrollFlagsAndTheCurrentValue) {
    UI_SCROLL_BAR* v = AddBar(SBF_VERTICAL);
    std::uint16_t flags = 0;
    v->Information(I_GET_FLAGS, &flags, 0);
    EXPECT_EQ(flags, SBF_VERTICAL);
    flags = 0;
    v->Information(I_GET_FLAGS, &flags, ID_SCROLL_BAR);
    EXPECT_EQ(flags, SBF_VERTICAL);
    std::uint16_t extra = SBF_CORNER;
    v->Information(I_SET_FLAGS, &extra, ID_SCROLL_BAR);
    EXPECT_EQ(v->scrollFlags, SBF_VERTICAL | SBF_CORNER);
    v->Information(I_CLEAR_FLAGS, &extra, 0);
    EXPECT_EQ(v->scrollFlags, SBF_VERTICAL);

    std::int32_t value = 42;
    v->Information(I_SET_VALUE, &value, 0);
    EXPECT_EQ(v->info.current, 42);  // no clamping
    value = 0;
    v->Information(I_GET_VALUE, &value, 0);
    EXPECT_EQ(value, 42);
}

TEST_F(ListsScrollBarTest, TextDisplaysShowOneCharacterPerPart) {
    display.isText = 1;
    auto* bar = new UI_SCROLL_BAR(0, 0, 0, 0, SBF_VERTICAL, 0);
    bar->Event(UI_EVENT(S_INITIALIZE, 0));
    ASSERT_NE(bar->firstArrow->Text(), nullptr);
    EXPECT_EQ(bar->firstArrow->Text()[0], kUpArrowChar);
    EXPECT_EQ(bar->lastArrow->Text()[0], kDownArrowChar);
    EXPECT_EQ(static_cast<unsigned char>(bar->thumb->Text()[0]), 0x9E);
    EXPECT_EQ(bar->firstArrow->bitmapArray, nullptr);
    delete bar;
    display.isText = 0;
}

// ---- Geometry ------------------------------------------------------------------------------------------

TEST_F(ListsScrollBarTest, AVerticalBarLiesAlongTheRightEdgeOnItsWindowsBorder) {
    UI_SCROLL_BAR* v = AddBar(SBF_VERTICAL);
    // The window's client area is (101,101,298,298); the bar takes its right 3/4 cell (12 px)
    // and lies on the window's outline.
    EXPECT_EQ(v->screenRegion, (Region{287, 100, 299, 299}));
    EXPECT_EQ(v->firstArrow->screenRegion, (Region{287, 100, 299, 112}));
    EXPECT_EQ(v->lastArrow->screenRegion, (Region{287, 287, 299, 299}));
    EXPECT_EQ(v->Track(), (Region{288, 113, 298, 286}));
    // The window's client area loses the bar.
    ASSERT_NE(window->FreeAreas().First(), nullptr);
    EXPECT_EQ(window->FreeAreas().First()->region, (Region{101, 101, 286, 298}));
}

TEST_F(ListsScrollBarTest, TheThumbOverlapsTheArrowsByOnePixelAtTheExtremes) {
    UI_SCROLL_BAR* v = AddBar(SBF_VERTICAL);
    const Region track = v->Track();
    Set(v, ScrollInfo{0, 0, 100, 10, 1});
    EXPECT_EQ(v->thumb->screenRegion.top, track.top - 1);
    EXPECT_EQ(v->thumb->screenRegion.top, v->firstArrow->screenRegion.bottom);
    const int t = v->thumb->screenRegion.Height();
    EXPECT_EQ(t, 13);

    Set(v, ScrollInfo{100, 0, 100, 10, 1});
    EXPECT_EQ(v->thumb->screenRegion.bottom, track.bottom + 1);
    EXPECT_EQ(v->thumb->screenRegion.bottom, v->lastArrow->screenRegion.top);
    EXPECT_EQ(v->thumb->screenRegion.Height(), t);

    // Half way: (50 - 0) * (L - T + 2) / 100.
    Set(v, ScrollInfo{50, 0, 100, 10, 1});
    const int l = track.Height();
    EXPECT_EQ(v->thumb->screenRegion.top, track.top + 50 * (l - t + 2) / 100 - 1);
    EXPECT_EQ(v->thumb->relative.top, 50 * (l - t + 2) / 100 - 1);
}

TEST_F(ListsScrollBarTest, SetEventsClampTheCurrentValue) {
    UI_SCROLL_BAR* v = AddBar(SBF_VERTICAL);
    const Region track = v->Track();
    // Current 100 with maximum 50: clamped, the thumb at the track's end.
    Set(v, ScrollInfo{100, 0, 50, 10, 1});
    EXPECT_EQ(v->info.current, 50);
    EXPECT_EQ(v->thumb->screenRegion.bottom, track.bottom + 1);
    Set(v, ScrollInfo{-4, 0, 50, 10, 1});
    EXPECT_EQ(v->info.current, 0);
    // Minimum equal to maximum: the thumb stays at the start.
    Set(v, ScrollInfo{7, 7, 7, 10, 1});
    EXPECT_EQ(v->info.current, 7);
    EXPECT_EQ(v->thumb->screenRegion.top, track.top - 1);
}

TEST_F(ListsScrollBarTest, StepsMoveTheValueWithinItsRangeAndAZeroStepChangesNothing) {
    UI_SCROLL_BAR* v = AddBar(SBF_VERTICAL);
    Set(v, ScrollInfo{10, 0, 20, 5, 1});
    const Region thumb = v->thumb->screenRegion;
    display.Clear();
    v->Event(ScrollStepEvent(S_VSCROLL, 0));
    EXPECT_EQ(v->info.current, 10);
    EXPECT_EQ(v->thumb->screenRegion, thumb);
    EXPECT_EQ(display.Calls().size(), 0u);

    v->Event(ScrollStepEvent(S_VSCROLL, 4));
    EXPECT_EQ(v->info.current, 14);
    EXPECT_GT(v->thumb->screenRegion.top, thumb.top);
    v->Event(ScrollStepEvent(S_VSCROLL, 40));
    EXPECT_EQ(v->info.current, 20);
    v->Event(ScrollStepEvent(S_VSCROLL, -400));
    EXPECT_EQ(v->info.current, 0);
}

TEST_F(ListsScrollBarTest, AMovedThumbRedrawsExactlyWhereItWasAndWhereItIs) {
    UI_SCROLL_BAR* v = AddBar(SBF_VERTICAL);
    // The first redraw in a new palette takes the whole bar; the later ones only the thumb's way.
    Set(v, ScrollInfo{30, 0, 100, 10, 1});
    Set(v, ScrollInfo{0, 0, 100, 10, 1});
    const Region before = v->thumb->screenRegion;
    display.Clear();
    Set(v, ScrollInfo{60, 0, 100, 10, 1});
    const Region after = v->thumb->screenRegion;
    // The track is filled only inside the union of the two thumb places.
    const Region both{std::min(before.left, after.left), before.top,
                      std::max(before.right, after.right), after.bottom};
    bool filled = false;
    for (const DisplayCall& call : display.Calls("Rectangle")) {
        if (call.args.size() < 4 || call.args[0] < v->Track().left) continue;
        const Region r{call.args[0], call.args[1], call.args[2], call.args[3]};
        // At the extremes the thumb overlaps an arrow, which then redraws too.
        const bool arrow =
            r.InsideOf(v->firstArrow->screenRegion) || r.InsideOf(v->lastArrow->screenRegion);
        EXPECT_TRUE(r.InsideOf(both) || arrow) << RegionText(r);
        filled = true;
    }
    EXPECT_TRUE(filled);
}

TEST_F(ListsScrollBarTest, ShortBarsGetArrowsOfAThirdAndAHalfOfTheirLength) {
    // A bar 20 pixels long whose arrows would be 15 thick: H = 20 - 1 - 2 = 17, so the up arrow
    // ends 17 / 3 = 5 below its top (6 pixels) and the down arrow starts 17 / 2 = 8 above the
    // bottom (9 pixels).
    auto* bar = new UI_SCROLL_BAR(0, 0, 0, 0, SBF_VERTICAL, 0);
    bar->relative = Region{10, 10, 27, 29};
    bar->woStatus |= OS_CONVERTED;
    dialog->AddObject(bar);
    // Without a border the bar keeps its region: 18 wide, so the arrows would be 15 thick.
    EXPECT_EQ(bar->firstArrow->screenRegion.Height(), 6);
    EXPECT_EQ(bar->lastArrow->screenRegion.Height(), 9);
}

TEST_F(ListsScrollBarTest, AHorizontalBarAndACornerShareTheBottomEdge) {
    auto* corner = new UI_SCROLL_BAR(0, 0, 0, 0, SBF_CORNER, kScrollBarObjectFlags);
    window->AddObject(corner);
    UI_SCROLL_BAR* v = AddBar(SBF_VERTICAL);
    UI_SCROLL_BAR* h = AddBar(SBF_HORIZONTAL);
    window->Event(UI_EVENT(S_CREATE, 0));
    EXPECT_EQ(corner->screenRegion, (Region{287, 287, 299, 299}));
    EXPECT_EQ(v->screenRegion.left, 287);
    EXPECT_EQ(v->screenRegion.bottom, 287);
    EXPECT_EQ(h->screenRegion.top, 287);
    EXPECT_EQ(h->screenRegion.right, 287);
    EXPECT_EQ(h->screenRegion.left, 100);
    EXPECT_EQ(window->FreeAreas().First()->region, (Region{101, 101, 286, 286}));
}

// ---- Presses ---------------------------------------------------------------------------------------------

TEST_F(ListsScrollBarTest, ArrowsStepByTheDeltaAndTheTrackByThePage) {
    UI_SCROLL_BAR* v = AddBar(SBF_VERTICAL);
    Set(v, ScrollInfo{50, 0, 100, 24, 3});
    const UI_POSITION up = Middle(v->firstArrow);
    const UI_POSITION down = Middle(v->lastArrow);
    events.Put(Pointer(kRelease, up.x, up.y), Q_END);
    Dispatch(Pointer(kPress, up.x, up.y));
    events.Put(Pointer(kRelease, down.x, down.y), Q_END);
    Queued();  // the first release came back to the front of the queue
    events.Put(Pointer(kRelease, down.x, down.y), Q_END);
    Dispatch(Pointer(kPress, down.x, down.y));
    Queued();
    const Region thumb = v->thumb->screenRegion;
    events.Put(Pointer(kRelease, thumb.left + 2, thumb.top - 5), Q_END);
    Dispatch(Pointer(kPress, thumb.left + 2, thumb.top - 5));
    Queued();
    events.Put(Pointer(kRelease, thumb.left + 2, thumb.bottom + 5), Q_END);
    Dispatch(Pointer(kPress, thumb.left + 2, thumb.bottom + 5));
    Queued();
    EXPECT_EQ(window->steps, (std::vector<int>{-3, 3, -24, 24}));
    // The window handed each step to its bar.
    EXPECT_EQ(v->info.current, 50);
    EXPECT_FALSE(v->firstArrow->btStatus & BTS_DEPRESSED);
    EXPECT_EQ(v->Current(), v->thumb);
}

TEST_F(ListsScrollBarTest, AHeldArrowRepeatsWhileThePointerStaysOnIt) {
    UI_SCROLL_BAR* v = AddBar(SBF_VERTICAL);
    Set(v, ScrollInfo{0, 0, 1000, 24, 1});
    const UI_POSITION p = Middle(v->lastArrow);
    clock.Set(100);
    script->running = true;
    // One hundredth per poll; off the arrow from poll 25 to 60, released at poll 80.
    script->At(25, Pointer(kDrag, p.x, p.y - 100));
    script->At(60, Pointer(kDrag, p.x, p.y));
    script->At(80, Pointer(kRelease, p.x, p.y));
    Dispatch(Pointer(kPress, p.x, p.y));
    script->running = false;
    // More than 6 hundredths apart while on the arrow; none while off it.
    EXPECT_EQ(window->times, (std::vector<int>{100, 107, 114, 121, 161, 168, 175}));
    EXPECT_EQ(window->steps, std::vector<int>(7, 1));
    EXPECT_EQ(v->info.current, 7);
    // The release went back to the front of the queue.
    const auto queued = Queued();
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued.front().rawCode, kRelease);
}

TEST_F(ListsScrollBarTest, HoldingTheTrackDoesNotRepeat) {
    UI_SCROLL_BAR* v = AddBar(SBF_VERTICAL);
    Set(v, ScrollInfo{0, 0, 1000, 24, 1});
    const Region thumb = v->thumb->screenRegion;
    const int x = thumb.left + 3;
    const int y = thumb.bottom + 40;
    clock.Set(100);
    script->running = true;
    script->At(50, Pointer(kRelease, x, y));
    Dispatch(Pointer(kPress, x, y));
    script->running = false;
    EXPECT_EQ(window->steps, (std::vector<int>{24}));
}

TEST_F(ListsScrollBarTest, ABarTakenAwayWhileItsArrowIsHeldEndsTheRepeatSafely) {
    UI_SCROLL_BAR* v = AddBar(SBF_VERTICAL);
    Set(v, ScrollInfo{0, 0, 1000, 24, 1});
    const UI_POSITION p = Middle(v->lastArrow);
    clock.Set(100);
    script->running = true;
    script->At(20, UI_EVENT(ScrolledWindow::kDropBars, 0));
    script->At(40, Pointer(kRelease, p.x, p.y));
    Dispatch(Pointer(kPress, p.x, p.y));
    script->running = false;
    EXPECT_EQ(window->vScroll, nullptr);
    EXPECT_EQ(window->FirstSupport(), nullptr);
    // The steps stopped with the bar; what was still held goes back to the queue.
    const std::size_t steps = window->steps.size();
    EXPECT_GE(steps, 2u);
    EXPECT_LE(steps, 4u);
    EXPECT_FALSE(Queued().empty());
}

TEST(ListsScrollBarFibers, AHeldArrowLetsTheOtherFibersRun) {
    coretest::RunOnCore([] {
        UiTestClock clock(100);
        RecordingDisplay display(640, 480);
        UI_EVENT_MANAGER events(&display, 100);
        auto* manager = new UI_WINDOW_MANAGER(&display, &events);
        auto* window = new TestWindow(Region{100, 100, 299, 299}, 0, OF_BORDER);
        manager->Add(window);
        auto* bar = new UI_SCROLL_BAR(0, 0, 0, 0, SBF_VERTICAL, kScrollBarObjectFlags);
        window->AddObject(bar);
        bar->Event(ScrollSetEvent(S_VSCROLL_SET, ScrollInfo{0, 0, 100, 10, 1}));
        const Region r = bar->lastArrow->screenRegion;
        const int x = (r.left + r.right) / 2;
        const int y = (r.top + r.bottom) / 2;
        int turns = 0;
        auto other = coretest::StartOnCore([&] {
            while (++turns < 5) Yield();
            events.Put(Pointer(kRelease, x, y), Q_END);
        });
        manager->Event(Pointer(kPress, x, y));
        EXPECT_TRUE(other->Done());
        while (!other->Done()) Yield();
        other.reset();
        EXPECT_GE(turns, 5);
        delete manager;
    });
}

// ---- Thumb drag ---------------------------------------------------------------------------------------------

TEST_F(ListsScrollBarTest, DraggingTheThumbMovesAnOutlineAndScrollsOnceAtTheRelease) {
    UI_SCROLL_BAR* v = AddBar(SBF_VERTICAL);
    Set(v, ScrollInfo{0, 0, 1000, 100, 10});
    const Region start = v->thumb->screenRegion;
    const UI_POSITION p = Middle(v->thumb);
    display.Clear();
    Dispatch(Pointer(kPress, p.x, p.y));
    auto* drag = dynamic_cast<ThumbDrag*>(manager->Tracker());
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->bounds, (Region{287, 112, 299, 287}));
    ASSERT_EQ(display.CountOf("Rectangle"), 1);
    const DisplayCall outline = display.Calls("Rectangle")[0];
    EXPECT_EQ(outline.screenID, kWholeScreen);
    EXPECT_EQ(outline.args,
              (std::vector<int>{start.left, start.top, start.right, start.bottom, 1, 0, 1}));
    EXPECT_EQ(outline.palette, highlightPalette);

    // Sideways moves are ignored; the outline stops at the bounds.
    Dispatch(Pointer(kDrag, p.x + 30, p.y + 50));
    EXPECT_EQ(drag->moving, (Region{start.left, start.top + 50, start.right, start.bottom + 50}));
    Dispatch(Pointer(kDrag, p.x, p.y + 500));
    EXPECT_EQ(drag->moving.bottom, drag->bounds.bottom);
    EXPECT_EQ(display.CountOf("MoveXorRectangle"), 2);
    Dispatch(Pointer(kDrag, p.x, p.y + 50));
    EXPECT_TRUE(window->steps.empty());

    // Release: the outline's top lies D = 50 below the bounds' top; R = 175 - 12 = 163 pixels:
    // 50 * 1000 / 163 = 306, rounded to the nearest multiple of the delta: 310.
    Dispatch(Pointer(kRelease, p.x, p.y + 50));
    EXPECT_EQ(manager->Tracker(), nullptr);
    EXPECT_EQ(window->steps, (std::vector<int>{310}));
    EXPECT_EQ(v->info.current, 310);
}

TEST_F(ListsScrollBarTest, AThumbReleasedOutsideTheBarErasesTheOutlineAndScrollsNothing) {
    UI_SCROLL_BAR* v = AddBar(SBF_VERTICAL);
    Set(v, ScrollInfo{0, 0, 1000, 100, 10});
    const UI_POSITION p = Middle(v->thumb);
    display.Clear();
    Dispatch(Pointer(kPress, p.x, p.y));
    Dispatch(Pointer(kDrag, p.x, p.y + 40));
    Dispatch(Pointer(kRelease, p.x - 100, p.y + 40));
    EXPECT_EQ(manager->Tracker(), nullptr);
    EXPECT_TRUE(window->steps.empty());
    // Drawn, moved, erased: the last XOR outline is the moved one.
    const auto rects = display.Calls("Rectangle");
    ASSERT_FALSE(rects.empty());
    const DisplayCall& last = rects.back();
    EXPECT_EQ(last.args[1], v->thumb->screenRegion.top + 40);
}

TEST_F(ListsScrollBarTest, AClosedDragEndsAtTheLastPointerPosition) {
    UI_SCROLL_BAR* v = AddBar(SBF_VERTICAL);
    Set(v, ScrollInfo{0, 0, 1000, 100, 1});
    const UI_POSITION p = Middle(v->thumb);
    Dispatch(Pointer(kPress, p.x, p.y));
    Dispatch(Pointer(kDrag, p.x, p.y + 20));
    ASSERT_NE(manager->Tracker(), nullptr);
    manager->Tracker()->Event(UI_EVENT(S_CLOSE, 0));
    EXPECT_EQ(manager->Tracker(), nullptr);
    // D = 20 of R = 163: 20 * 1000 / 163 = 122.
    EXPECT_EQ(window->steps, (std::vector<int>{122}));
}

TEST_F(ListsScrollBarTest, ABarDeletedDuringADragTakesTheDragAlong) {
    UI_SCROLL_BAR* v = AddBar(SBF_VERTICAL);
    const UI_POSITION p = Middle(v->thumb);
    Dispatch(Pointer(kPress, p.x, p.y));
    ASSERT_NE(manager->Tracker(), nullptr);
    window->SubtractObject(v);
    delete v;
    EXPECT_EQ(manager->Tracker(), nullptr);
}

TEST_F(ListsScrollBarTest, AFreeStandingBarStepsItself) {
    auto* bar = new UI_SCROLL_BAR(0, 0, 0, 0, SBF_HORIZONTAL, OF_BORDER);
    bar->relative = Region{20, 20, 219, 31};
    bar->woStatus |= OS_CONVERTED;
    dialog->AddObject(bar);
    Set(bar, ScrollInfo{5, 0, 10, 4, 2});
    const UI_POSITION right = Middle(bar->lastArrow);
    events.Put(Pointer(kRelease, right.x, right.y), Q_END);
    Dispatch(Pointer(kPress, right.x, right.y));
    EXPECT_EQ(bar->info.current, 7);
}
