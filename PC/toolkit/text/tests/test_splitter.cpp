#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

#include "PC/toolkit/tests/toolkittestkit.h"
#include "PC/toolkit/window/layout.h"

using namespace tkt;

namespace {

class TextSplitter : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        splitter = new PaneSplitter();
        dialog->AddObject(splitter);
        // Placed as its layout would place it: 6 pixels wide, the dialog's height.
        splitter->screenRegion = Region{200, 100, 205, 419};
        dialog->received.clear();
        mouse->codes.clear();
        display.Clear();
    }

    // The exclusive-or bars drawn so far, each as the rectangle it inverts (a filled polygon
    // whose outline runs one pixel above and left of the bar and along its right and bottom
    // edges).
    std::vector<Region> Bars() const {
        std::vector<Region> out;
        for (const DisplayCall& c : display.Calls("Polygon")) {
            EXPECT_EQ(c.screenID, kWholeScreen);
            EXPECT_EQ(c.args.size(), 11u);
            EXPECT_EQ(c.args[9], 1);   // filled
            EXPECT_EQ(c.args[10], 1);  // exclusive-or
            EXPECT_EQ(c.palette.FillPattern(), 1);
            EXPECT_EQ(c.palette.Foreground(), 15);
            EXPECT_EQ(c.palette.Background(), 15);
            out.push_back(Region{c.args[1] + 1, c.args[2] + 1, c.args[5], c.args[6]});
        }
        return out;
    }
    // True when every bar drawn has been drawn again (erased).
    bool AllErased() const {
        std::map<std::tuple<int, int, int, int>, int> count;
        for (const Region& r : Bars()) ++count[{r.left, r.top, r.right, r.bottom}];
        for (const auto& [region, n] : count)
            if (n % 2) return false;
        return true;
    }
    void Drag(int x) { Dispatch(Pointer(kDrag, x, 250)); }

    PaneSplitter* splitter = nullptr;
};

TEST_F(TextSplitter, ConstructionMakesAThinNeverCurrentSupportObject) {
    PaneSplitter plain;
    EXPECT_EQ(plain.woFlags, OF_SUPPORT);
    EXPECT_TRUE(plain.woAdvancedFlags & AF_NEVER_CURRENT);
    LayoutItem* item = plain.Layout();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->code1, LP_CENTRE_X);
    EXPECT_EQ(item->code2, LP_SAME_TOP);
    EXPECT_EQ(item->widthCode, LS_OBJECT);
    EXPECT_EQ(item->heightCode, LS_FILL);
    EXPECT_EQ(item->flags, LF_NO_SPACING);

    auto* given = new LayoutItem(10, 20, 6, 100);
    PaneSplitter withItem(given);
    EXPECT_EQ(withItem.Layout(), given);

    // Initialised, it is 6 pixels wide and draws itself on display-state changes.
    EXPECT_EQ(splitter->relative.right - splitter->relative.left, PaneSplitter::kWidth - 1);
    EXPECT_TRUE(splitter->woStatus & OS_DRAW_ON_STATE);
    EXPECT_EQ(dialog->FirstSupport(), splitter);
}

TEST_F(TextSplitter, ItDrawsTwoOutlineEdges) {
    splitter->Event(UI_EVENT(S_REDISPLAY, 0));
    const auto lines = display.Calls("Line");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].args, (std::vector<int>{200, 100, 200, 419, 1, 0}));
    EXPECT_EQ(lines[1].args, (std::vector<int>{205, 100, 205, 419, 1, 0}));
    const auto rects = display.Calls("Rectangle");
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].args, (std::vector<int>{200, 100, 205, 419, 0, 0, 0}));
}

TEST_F(TextSplitter, ThePointerOverItAsksForTheSizingImage) {
    Dispatch(Pointer(0, 202, 250));
    EXPECT_TRUE(mouse->Got(kSplitterPointer));
}

TEST_F(TextSplitter, TheBarStaysInsideTheClipAndTheReleaseRelaysOut) {
    Dispatch(Pointer(kPress, 202, 250));
    ASSERT_NE(DragObject(), nullptr);
    ASSERT_EQ(Bars().size(), 1u);
    EXPECT_EQ(Bars()[0], (Region{200, 100, 205, 419}));

    Drag(0);    // far left: stops at the clip's left edge
    Drag(900);  // far right: stops 6 pixels inside the right edge
    auto* drag = dynamic_cast<SplitterDrag*>(DragObject());
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->moving, (Region{534, 100, 539, 419}));
    for (const Region& r : Bars()) EXPECT_TRUE(r.InsideOf(splitter->clip)) << RegionText(r);
    Drag(500);                              // back by 400
    Dispatch(Pointer(kRelease, 520, 250));  // and on by 20
    EXPECT_EQ(DragObject(), nullptr);
    EXPECT_TRUE(AllErased());
    EXPECT_EQ(splitter->screenRegion, (Region{154, 100, 159, 419}));
    EXPECT_EQ(splitter->Layout()->code1, 54);  // its left less the clip's left
    EXPECT_EQ(splitter->Layout()->shiftX, 0);
    EXPECT_EQ(dialog->Count(S_RESIZE), 1);
    EXPECT_TRUE(mouse->Got(kSplitterNormalPointer));
}

TEST_F(TextSplitter, APressAndReleaseInPlaceMovesNothing) {
    const int code1 = splitter->Layout()->code1;
    Dispatch(Pointer(kPress, 202, 250));
    Drag(230);
    Drag(202);
    Dispatch(Pointer(kRelease, 202, 250));
    EXPECT_EQ(DragObject(), nullptr);
    EXPECT_TRUE(AllErased());
    EXPECT_EQ(splitter->screenRegion, (Region{200, 100, 205, 419}));
    EXPECT_EQ(splitter->Layout()->code1, code1);
    EXPECT_EQ(dialog->Count(S_RESIZE), 0);
}

TEST_F(TextSplitter, ADragGivenUpLeavesTheSplitterAndNoBar) {
    const struct {
        const char* how;
        UI_EVENT event;
    } cases[] = {
        {"close", UI_EVENT(S_CLOSE, 0)},
        {"escape", Key(kEscape)},
    };
    for (const auto& c : cases) {
        display.Clear();
        Dispatch(Pointer(kPress, 202, 250));
        Drag(300);
        DragObject()->Event(c.event);
        EXPECT_EQ(DragObject(), nullptr) << c.how;
        EXPECT_TRUE(AllErased()) << c.how;
        EXPECT_EQ(splitter->screenRegion, (Region{200, 100, 205, 419})) << c.how;
        EXPECT_EQ(dialog->Count(S_RESIZE), 0) << c.how;
    }
}

TEST_F(TextSplitter, DeletingTheSplitterEndsItsDrag) {
    Dispatch(Pointer(kPress, 202, 250));
    Drag(260);
    dialog->SubtractObject(splitter);
    delete splitter;
    splitter = nullptr;
    EXPECT_EQ(DragObject(), nullptr);
    EXPECT_TRUE(AllErased());
}

}  // namespace
