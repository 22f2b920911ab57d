// The multi-view's grid, its file names and its refusal of an empty selection.
#include <gtest/gtest.h>

#include <string>

#include "PC/datafiles/multiview.h"
#include "PC/toolkit/messages.h"

namespace {

TEST(MultiView, ImagesStandInAGridByTheirCount) {
    struct Case {
        int count, index;
        int x, y;
    };
    const Case cases[] = {
        {1, 0, 368, 256}, {2, 0, 171, 256}, {2, 1, 597, 256}, {3, 2, 704, 256},
        {4, 0, 171, 416}, {4, 3, 597, 96},  {5, 0, 64, 416},  {5, 1, 384, 416},
        {5, 2, 704, 416}, {5, 3, 64, 96},   {5, 4, 384, 96},  {6, 5, 704, 96},
    };
    for (const Case& c : cases) {
        const MultiViewSlot at = MultiViewPlace(c.count, c.index);
        EXPECT_EQ(at.x, c.x) << c.count << "/" << c.index;
        EXPECT_EQ(at.y, c.y) << c.count << "/" << c.index;
    }
}

TEST(MultiView, LongNamesKeepTheirFirst14AndLast12Characters) {
    const std::string n29(29, 'a');
    EXPECT_EQ(MultiViewName(n29), n29);
    const std::string n35 = "abcdefghijklmnopqrstuvwxyz012345678";
    ASSERT_EQ(n35.size(), 35u);
    EXPECT_EQ(MultiViewName(n35), "abcdefghijklmn...xyz012345678");
    EXPECT_EQ(MultiViewName(std::string(30, 'b')).size(), 29u);
}

TEST(MultiView, AnEmptySelectionShowsNothing) {
    EXPECT_FALSE(ShowMultiView(FileSpec(DirName("c:\\data")), false));
    EXPECT_EQ(LastSayMessage::Text(), "No files have been selected");
    EXPECT_EQ(CurrentMultiView(), nullptr);
}

}  // namespace
