// The live screens' menu bar: its items in order, the records filled at start-up, and each
// command reaching the right operation of the current screen box, or only the log without one.
#include "PC/graphics/windows/screenmenu.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "System/debug.h"

namespace {

std::string debugLog;

int CaptureDebug(DebugType, const char* format, va_list args) {
    char text[512];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    debugLog += text;
    return n;
}

// Records which operation ran; each answers its own code.
class RecordingBox : public ScreenBox {
public:
    int Offset() override { return Ran("offset", 11); }
    int ZoomIn() override { return Ran("zoom in", 12); }
    int ZoomOut() override { return Ran("zoom out", 13); }
    int Execute() override { return Ran("execute", 14); }
    int Clear() override { return Ran("clear", 15); }
    std::string log;

private:
    int Ran(const char* name, int code) {
        log += name;
        log += ' ';
        return code;
    }
};

class ScreenMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        debugLog.clear();
        SetDebugOutputHook(CaptureDebug);
        InitLiveScreenMenu();
    }
    void TearDown() override {
        SetCurrentScreenBox(nullptr);
        SetDebugOutputHook(nullptr);
    }
};

const char* const kLabels[] = {"Offset", "Zoom In", "Zoom Out",   "Execute",
                               "Clear",  "Rotate",  "Erase Image"};

TEST_F(ScreenMenuTest, TheBarHoldsTheSevenItemsInOrderAndTheStartUpRecords) {
    const GrMenuEntry* table = LiveScreenMenu();
    EXPECT_EQ(table[0].kind, kGrEntryBar);
    EXPECT_EQ(table[0].root, 2);
    ASSERT_EQ(MenuGroupSize(&table[0]), 7);
    for (int i = 0; i < 7; ++i) {
        const GrMenuItemData* item = table[i + 1].Item();
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->label, kLabels[i]);
        EXPECT_EQ(item->colour, 243) << kLabels[i];
        EXPECT_EQ(table[i + 1].subKind, 0) << kLabels[i];
    }
    EXPECT_EQ(table[8].kind, kGrEntryEnd);
    EXPECT_EQ(table[4].Item()->action, &ScreenMenuExecute);
    EXPECT_EQ(table[5].Item()->action, &ScreenMenuClear);
    EXPECT_EQ(table[6].Item()->action, nullptr) << "the image screen's own";
    EXPECT_EQ(table[7].Item()->action, nullptr) << "the image screen's own";
}

TEST_F(ScreenMenuTest, EachCommandRunsItsOperationOnTheCurrentBoxOrOnlyLogs) {
    const struct {
        int item;
        const char* operation;
        int code;
    } cases[] = {
        {1, "offset ", 11},  {2, "zoom in ", 12}, {3, "zoom out ", 13},
        {4, "execute ", 14}, {5, "clear ", 15},
    };
    const GrMenuEntry* table = LiveScreenMenu();
    for (const auto& c : cases) {
        RecordingBox box;
        SetCurrentScreenBox(&box);
        int (*action)() = table[c.item].Item()->action;
        ASSERT_NE(action, nullptr) << kLabels[c.item - 1];
        EXPECT_EQ(action(), c.code) << kLabels[c.item - 1];
        EXPECT_EQ(box.log, c.operation) << kLabels[c.item - 1];

        SetCurrentScreenBox(nullptr);
        debugLog.clear();
        EXPECT_EQ(action(), 0) << kLabels[c.item - 1];
        EXPECT_EQ(box.log, c.operation) << "nothing ran without a current box";
        EXPECT_NE(debugLog.find("no current screen box"), std::string::npos) << debugLog;
    }
}

}  // namespace
