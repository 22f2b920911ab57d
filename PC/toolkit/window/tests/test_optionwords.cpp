#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

struct Flags {
    std::uint16_t woFlags;
    std::uint16_t advanced;
    std::uint16_t status;
    std::uint32_t state;
};

Flags Of(const UI_OBJECT& o) {
    return Flags{o.woFlags, o.woAdvancedFlags, o.woStatus, o.stateWord};
}

}  // namespace

TEST(ToolkitOptionWords, ObjectOptionsTable) {
    const struct Case {
        const char* name;
        Flags before;
        std::uint32_t options;
        Flags after;
    } cases[] = {
        {"current", {0, 0, 0, 0x20000000}, 0x08000000, {0, 0, OS_CURRENT, 0x20000000}},
        {"not current", {0, 0, OS_CURRENT, 0x20000000}, 0x04000000, {0, 0, 0, 0x20000000}},
        {"selected", {0, 0, 0, 0x20000000}, 0x80000000, {0, 0, OS_SELECTED, 0x20000000}},
        {"unselected", {0, 0, OS_SELECTED, 0x20000000}, 0x40000000, {0, 0, 0, 0x20000000}},
        {"0x40000", {0, 0, 0, 0x20020000}, 0x40000, {0, 0, 0, 0x20040000}},
        {"0x20000", {0, 0, 0, 0x20040000}, 0x20000, {0, 0, 0, 0x20020000}},
        {"disabled", {0, 0, 0, 0x20000000}, 0x10000000, {OF_DISABLED, 0, 0, 0x10000000}},
        {"enabled", {OF_DISABLED, 0, 0, 0x10000000}, 0x20000000, {0, 0, 0, 0x20000000}},
        {"border", {0, 0, 0, 0x20200000}, 0x400000, {OF_BORDER, 0, 0, 0x20400000}},
        {"no border", {OF_BORDER, 0, 0, 0x20400000}, 0x200000, {0, 0, 0, 0x20200000}},
        {"selectable", {0, AF_NEVER_CURRENT, 0, 0x20008000}, 0x10000, {0, 0, 0, 0x20010000}},
        {"not selectable", {0, 0, 0, 0x20010000}, 0x8000, {0, AF_NEVER_CURRENT, 0, 0x20008000}},
        {"left", {OF_CENTRED, 0, 0, 0x20800000}, 0x2000000, {0, 0, 0, 0x22000000}},
        {"right", {OF_CENTRED, 0, 0, 0x20800000}, 0x1000000, {OF_RIGHT, 0, 0, 0x21000000}},
        {"centred", {OF_RIGHT, 0, 0, 0x22000000}, 0x800000, {OF_CENTRED, 0, 0, 0x20800000}},
        {"no layout", {0, 0, 0, 0x20000000}, 0x4000, {0, 0, 0, 0x20004000}},
        {"no lock", {0, 0, 0, 0x20000000}, 2048, {0, 0, 0, 0x20000800}},
        {"unknown bits", {0, 0, 0, 0x20000000}, 0x0100 | 0x80000, {0, 0, 0, 0x20000000}},
    };
    for (const Case& c : cases) {
        UI_OBJECT o(0, 0, 1, 1);
        o.woFlags = c.before.woFlags;
        o.woAdvancedFlags = c.before.advanced;
        o.woStatus = c.before.status;
        o.stateWord = c.before.state;
        o.SetFlags(c.options);
        const Flags a = Of(o);
        EXPECT_EQ(a.woFlags, c.after.woFlags) << c.name;
        EXPECT_EQ(a.advanced, c.after.advanced) << c.name;
        EXPECT_EQ(a.status, c.after.status) << c.name;
        EXPECT_EQ(a.state, c.after.state) << c.name;
    }
}

TEST(ToolkitOptionWords, LiteralFontAndChangedFlagsRequest) {
    UI_OBJECT o(0, 0, 1, 1);
    o.SetFlags(4096);
    EXPECT_EQ(o.font, 0x1001);
    EXPECT_TRUE(o.stateWord & 4096);

    // Not on the screen: the changed-flags request clears the stale redraw bit.
    o.woStatus |= OS_REDRAW;
    o.SetFlags(0);
    EXPECT_FALSE(o.woStatus & OS_REDRAW);
    // On the screen nothing is asked.
    o.screenID = 5;
    o.woStatus &= ~OS_REDRAW;
    o.SetFlags(0);
    EXPECT_FALSE(o.woStatus & OS_REDRAW);
}

TEST(ToolkitOptionWords, WindowOptions) {
    const struct Case {
        std::uint32_t options;
        std::uint16_t wnBefore;
        std::uint32_t lowBefore;
        std::uint16_t wnAfter;
        std::uint32_t lowAfter;
    } cases[] = {
        {1, 0x20, 4 | 2, WF_MULTI_SELECT, 1 | 8},
        {1024, WF_MULTI_SELECT, 1 | 8, WF_SELECT_CURRENT, 1024 | 8},
        {8, WF_SELECT_CURRENT, 4, 0, 8},
        {4, WF_MULTI_SELECT, 8 | 1, WF_SELECT_CURRENT, 4 | 2},
        {2, WF_MULTI_SELECT, 1, 0, 2},
        {16, 0, 32, 0, 16},
        {128, 0, 64, 0, 128},
        {256, 0, 512, 0, 256},
    };
    for (const Case& c : cases) {
        UI_WINDOW w(0, 0, 1, 1);
        w.wnFlags = c.wnBefore;
        w.stateWord = 0x20000000 | c.lowBefore;
        w.SetFlags(c.options);  // the window form
        EXPECT_EQ(w.wnFlags, c.wnAfter) << c.options;
        EXPECT_EQ(w.stateWord, 0x20000000 | c.lowAfter) << c.options;
    }
    // The object options ride along.
    UI_WINDOW w(0, 0, 1, 1);
    w.SetWindowFlags(OPT_DISABLED | 256);
    EXPECT_TRUE(w.woFlags & OF_DISABLED);
    EXPECT_EQ(w.stateWord, 0x10000000u | 256);
    // Sorting follows window flag 8 through the changed-flags request.
    std::uint16_t sorted = WF_SORTED;
    w.Information(I_SET_FLAGS, &sorted);
    w.SetFlags(0);
    EXPECT_EQ(w.CompareFunction(), &UI_WINDOW::CompareText);
}

TEST(ToolkitOptionWords, StatusFlagsAndAdvancedFlags) {
    const struct Case {
        std::uint32_t dialogFlags;
        std::uint16_t before;
        std::uint16_t after;
    } cases[] = {
        {1, 0, AF_MODAL | AF_FRAME_COLOUR},
        {2, AF_MODAL | AF_FRAME_COLOUR, 0},
        {4, AF_NO_SIZE, 0},
        {8, 0, AF_NO_SIZE},
        {16, AF_NO_MOVE, 0},
        {32, 0, AF_NO_MOVE},
        {64, AF_NO_CLOSE, 0},
        {128, 0, AF_NO_CLOSE},
        {0x10000, AF_KEEP, 0},
        {0x20000, 0, AF_KEEP},
    };
    for (const Case& c : cases) {
        UI_WINDOW w(0, 0, 1, 1);
        w.woAdvancedFlags = c.before;
        w.SetStatusFlags(c.dialogFlags, 0);
        EXPECT_EQ(w.woAdvancedFlags, c.after) << c.dialogFlags;
        EXPECT_TRUE(w.windowStatus & c.dialogFlags) << c.dialogFlags;
    }

    UI_WINDOW w(0, 0, 1, 1);
    w.SetStatusFlags(1, 0);
    w.SetStatusFlags(2, 0);
    EXPECT_FALSE(w.windowStatus & 1);  // partners drop each other
    w.SetStatusFlags(0x100000 | 0x400000, 0);
    w.SetStatusFlags(0x800000, 0);
    EXPECT_EQ(w.windowStatus & 0xF00000, 0xD00000u);  // set only, never cleared here

    // The options end in the window's SetFlags.
    w.SetStatusFlags(0, OPT_DISABLED | 1);
    EXPECT_TRUE(w.woFlags & OF_DISABLED);
    EXPECT_TRUE(w.wnFlags & WF_MULTI_SELECT);
}

TEST(ToolkitOptionWords, FrameFlagIsForcedOffWithoutFrameParts) {
    UI_WINDOW alone(0, 0, 1, 1);
    alone.windowStatus = 4096;
    alone.SetStatusFlags(0, 0);
    EXPECT_EQ(alone.windowStatus, 8192u);

    UI_WINDOW asked(0, 0, 1, 1);
    asked.SetStatusFlags(4096, 0);  // nothing that needs a frame
    EXPECT_EQ(asked.windowStatus, 8192u);

    UI_WINDOW framed(0, 0, 1, 1);
    framed.SetStatusFlags(4096 | 16 | 1024, 0);
    EXPECT_EQ(framed.windowStatus & (4096 | 8192), 4096u);
    framed.SetStatusFlags(8192, 0);  // asked for 8192
    EXPECT_EQ(framed.windowStatus & (4096 | 8192), 8192u);

    for (const std::uint32_t part : {4u, 16u, 64u, 256u, 1024u}) {
        UI_WINDOW w(0, 0, 1, 1);
        w.SetStatusFlags(4096 | part, 0);
        EXPECT_EQ(w.windowStatus & (4096 | 8192), 4096u) << part;
    }
}
