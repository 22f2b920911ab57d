// A list with its scroll bar on the real display (an offscreen screen window), read back from its
// backing store: the exclusive-or outline of a thumb drag leaves no trace, and what a step of the
// bar draws is what a full redisplay draws.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <string>
#include <vector>

#include "PC/toolkit/lists/combobox.h"
#include "PC/toolkit/lists/listbox.h"
#include "PC/toolkit/lists/scrollbar.h"
#include "PC/toolkit/tests/screentestkit.h"

using namespace tkt;

namespace {

void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "toolkit_lists_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

class ListsScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    // A framed window holding a list of 12 lines, 5 shown, with a vertical bar.
    void SetUp() override {
        kit = std::make_unique<ScreenToolkit>(640, 480);
        ASSERT_TRUE(kit->Ready());
        window = FramedWindow(2, 2, 40, 12, "Lines");
        list = new UI_LIST_BOX(20, -5, 1, 0, OPT_NO_LAYOUT);
        list->relative = Region{2, 1, 2, 1};
        for (int i = 0; i < 12; ++i) {
            texts.push_back("Line " + std::to_string(i));
            list->AddObject(
                new UI_BUTTON(0, 0, 20, texts.back().c_str(), BTF_NO_SHADOW, 0, nullptr, 0));
        }
        window->AddObject(list);
        kit->PutUp(window);
        kit->Redisplay();
        bar = dynamic_cast<UI_SCROLL_BAR*>(list->vScroll);
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override { kit.reset(); }

    int Send(int raw, int x, int y) { return kit->manager->Event(Pointer(raw, x, y)); }
    // Dispatches what the event manager holds (the release a held arrow put back).
    void Drain() {
        UI_EVENT e;
        while (eventManager && eventManager->Get(e, Q_NO_WAIT | Q_NO_POLL) == 0)
            kit->manager->Event(e);
    }

    std::unique_ptr<ScreenToolkit> kit;
    std::vector<std::string> texts;
    UI_WINDOW* window = nullptr;
    UI_LIST_BOX* list = nullptr;
    UI_SCROLL_BAR* bar = nullptr;
};

}  // namespace

TEST_F(ListsScreen, AThumbDraggedAndBroughtBackLeavesNoTrace) {
    const QImage before = kit->Image();
    const Region t = bar->thumb->screenRegion;
    const int x = (t.left + t.right) / 2;
    const int y = (t.top + t.bottom) / 2;
    Send(kPress, x, y);
    Send(kDrag, x, y + 15);
    const ImageDiff shown = Compare(before, kit->Image());
    EXPECT_GT(shown.pixels, 0);
    EXPECT_GE(shown.left, bar->screenRegion.left);
    EXPECT_LE(shown.right, bar->screenRegion.right);
    Send(kDrag, x, y);
    Send(kRelease, x, y);
    const ImageDiff back = Compare(before, kit->Image());
    EXPECT_EQ(back.pixels, 0) << "within (" << back.left << ", " << back.top << ")-(" << back.right
                              << ", " << back.bottom << ")";
}

TEST_F(ListsScreen, AStepDrawsWhatAFullRedisplayDraws) {
    const Region down = bar->lastArrow->screenRegion;
    const int x = (down.left + down.right) / 2;
    const int y = (down.top + down.bottom) / 2;
    eventManager->Put(Pointer(kRelease, x, y), Q_END);
    Send(kPress, x, y);
    Drain();
    ASSERT_EQ(list->yOffset, -list->cellHeight);
    const QImage stepped = kit->Image();
    kit->Redisplay();
    const ImageDiff diff = Compare(stepped, kit->Image());
    EXPECT_EQ(diff.pixels, 0) << "within (" << diff.left << ", " << diff.top << ")-(" << diff.right
                              << ", " << diff.bottom << ")";
}

TEST_F(ListsScreen, AThumbDroppedLowerShowsWhatAFullRedisplayShows) {
    const Region t = bar->thumb->screenRegion;
    const int x = (t.left + t.right) / 2;
    const int y = (t.top + t.bottom) / 2;
    Send(kPress, x, y);
    Send(kDrag, x, y + 12);
    Send(kRelease, x, y + 12);
    EXPECT_LT(list->yOffset, 0);
    const QImage dropped = kit->Image();
    kit->Redisplay();
    const ImageDiff diff = Compare(dropped, kit->Image());
    EXPECT_EQ(diff.pixels, 0) << "within (" << diff.left << ", " << diff.top << ")-(" << diff.right
                              << ", " << diff.bottom << ")";
}

TEST_F(ListsScreen, AComboChoiceLeavesTheScreenAsAFullRedisplayDrawsIt) {
    auto* combo = new UI_COMBO_BOX(12, -4, 0, OPT_NO_LAYOUT);
    combo->relative = Region{26, 1, 37, 1};
    for (int i = 0; i < 6; ++i) {
        texts.push_back("Choice " + std::to_string(i));
        combo->List().AddObject(
            new UI_BUTTON(0, 0, 12, texts.back().c_str(), BTF_NO_SHADOW, 0, nullptr, 0));
    }
    window->AddObject(combo);
    window->AddObject(combo);
    kit->Redisplay();
    const QImage closed = kit->Image();

    combo->Event(UI_EVENT(msgOpen, 0));
    ASSERT_EQ(kit->manager->Front(), &combo->List());
    const ImageDiff open = Compare(closed, kit->Image());
    EXPECT_GT(open.pixels, 0);
    EXPECT_GE(open.top, combo->screenRegion.top);

    UI_OBJECT* choice = static_cast<UI_OBJECT*>(combo->List().UI_NODELIST::Get(3));
    const Region c = choice->screenRegion;
    Send(kPress, (c.left + c.right) / 2, (c.top + c.bottom) / 2);
    Send(kRelease, (c.left + c.right) / 2, (c.top + c.bottom) / 2);
    Drain();
    ASSERT_FALSE(kit->manager->IsUp(&combo->List()));
    EXPECT_EQ(combo->List().Current(), choice);
    const QImage chosen = kit->Image();
    EXPECT_GT(Compare(closed, chosen).pixels, 0);  // the line shows the new choice
    kit->Redisplay();
    const ImageDiff diff = Compare(chosen, kit->Image());
    EXPECT_EQ(diff.pixels, 0) << "within (" << diff.left << ", " << diff.top << ")-(" << diff.right
                              << ", " << diff.bottom << ")";
}
