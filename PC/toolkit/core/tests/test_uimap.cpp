#include <gtest/gtest.h>

#include <vector>

#include "PC/toolkit/core/uimap.h"

namespace {

UI_EVENT Key(int raw, int modifiers = 0) {
    UI_EVENT e(E_KEY, raw);
    e.modifiers = modifiers;
    return e;
}

int MapFor(const std::int16_t chain[5], const UI_EVENT& event) {
    std::int16_t ids[5];
    SearchIds(chain, 0, ids);
    return LogicalEvent(eventMapTable, event, ids);
}

constexpr std::int16_t kList[5] = {ID_LIST, ID_WINDOW, 18, 18, 18};
constexpr std::int16_t kWindow[5] = {ID_WINDOW, 18, 18, 18, 18};
constexpr std::int16_t kString[5] = {ID_STRING, 18, 18, 18, 18};
constexpr std::int16_t kButton[5] = {ID_BUTTON, 18, 18, 18, 18};
constexpr std::int16_t kManager[5] = {ID_WINDOW_MANAGER, 18, 18, 18, 18};
constexpr std::int16_t kPlain[5] = {18, 18, 18, 18, 18};

template <class Row>
int Rows(const Row* table) {
    int n = 0;
    while (table[n].objectID != ID_END) ++n;
    return n;
}

}  // namespace

TEST(CoreUiMap, TablesHaveTheirRowCounts) {
    EXPECT_EQ(Rows(eventMapTable), 130);
    EXPECT_EQ(Rows(hotKeyMapTable), 45);
    EXPECT_EQ(Rows(paletteMapTable), 52);
    EXPECT_EQ(Rows(paletteMapDefaults), 52);
    for (int i = 0; i < 45; ++i) {
        EXPECT_EQ(hotKeyMapTable[i].objectID, 18);
        EXPECT_EQ(hotKeyMapTable[i].eventType, E_KEY);
        EXPECT_EQ(hotKeyMapTable[i].modifiers, 0);
    }
}

TEST(CoreUiMap, LogicalEventsThroughTheObjectChain) {
    struct Case {
        const std::int16_t* chain;
        UI_EVENT event;
        int expected;
    };
    const Case cases[] = {
        {kList, Key(0x3920), L_SELECT},     // the list's own row
        {kList, Key(0x3920, 4), L_SELECT},  // the any-modifier row comes first
        {kList, Key(0x4900), L_PGUP},       // the window row
        {kList, Key(0x1C0D), L_ENTER},      // the general row
        {kList, Key(0x50E1), 1029},
        {kWindow, Key(0x011B), L_CANCEL},
        {kManager, Key(0x011B), S_CLOSE_TEMPORARY},
        {kPlain, Key(0x2D18), L_CUT},
        {kString, Key(0x2D18), L_CUT},
        {kPlain, Key(0x53E0), E_KEY},  // Delete is a cut only with modifiers 3
        {kPlain, Key(0x53E0, 3), L_CUT},
        {kString, Key(0x53E0, 3), L_DELETE},
        {kString, Key(0x53E0), L_DELETE},
        {kButton, Key(0x3920), L_SELECT},
        {kPlain, Key(0x3920), E_KEY},
        {kWindow, Key(0x6300), 1540},
        {kWindow, Key(0x6100), -511},
        {kWindow, Key(0x4400), S_ALT_KEY},
        {kPlain, UI_EVENT(E_MOUSE, 0x1100), L_BEGIN_SELECT},
        {kString, UI_EVENT(E_MOUSE, 0x1100), L_BEGIN_MARK},
        {kPlain, UI_EVENT(E_MOUSE, 0x7777), E_MOUSE},
        {kPlain, UI_EVENT(E_MOUSE, 0x10000 | 0x1000), L_END_SELECT},  // only the low 16 bits count
        {kPlain, UI_EVENT(L_SELECT, 0x3920), L_SELECT},
        {kPlain, UI_EVENT(100, 0x3920), 100},
        {kPlain, UI_EVENT(msgCommand, 0x1C0D), msgCommand},
        {kPlain, UI_EVENT(S_CLOSE, 0), S_CLOSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapFor(c.chain, c.event), c.expected)
            << c.chain[0] << " " << std::hex << c.event.rawCode;
}

TEST(CoreUiMap, NearestTypeWinsAndEarlierRowsWinTies) {
    // A private map: the row for ID 2 of the chain loses to the row for ID 1, whatever the order.
    const UI_EVENT_MAP map[] = {
        {30, 700, E_KEY, 0x10, 0},
        {20, 600, E_KEY, 0x10, 0},
        {20, 601, E_KEY, 0x10, 0},
        {ID_END, 0, 0, 0, 0},
    };
    EXPECT_EQ(LogicalEvent(map, Key(0x10), 10, 20, 30, 18, 18), 600);
    EXPECT_EQ(LogicalEvent(map, Key(0x10), 30, 20, 18, 18, 18), 700);
    EXPECT_EQ(LogicalEvent(map, Key(0x10), 10, 18, 30, 18, 18), 700);
    EXPECT_EQ(LogicalEvent(map, Key(0x10), 10, 18, 18, 18, 18), E_KEY);
}

TEST(CoreUiMap, HotKeys) {
    EXPECT_EQ(LogicalEvent(hotKeyMapTable, Key(0x2D00), kPlain), 'x');
    EXPECT_EQ(LogicalEvent(hotKeyMapTable, Key(0x3920), kPlain), 254);
    EXPECT_EQ(LogicalEvent(hotKeyMapTable, Key(0x7000), kPlain), 253);
    EXPECT_EQ(LogicalEvent(hotKeyMapTable, Key(0x7100), kPlain), 252);
    EXPECT_EQ(LogicalEvent(hotKeyMapTable, Key(0x8100), kPlain), '0');
    EXPECT_EQ(LogicalEvent(hotKeyMapTable, Key(0x3500), kPlain), '/');
    EXPECT_EQ(LogicalEvent(hotKeyMapTable, Key(0x3B00), kPlain), E_KEY);
}

TEST(CoreUiMap, PaletteRanks) {
    auto find = [](std::uint32_t state, const std::int16_t chain[5]) {
        return MapTableFind(paletteMapTable, state, chain);
    };
    auto row = [](std::int16_t id, std::uint32_t mask) -> const UI_PALETTE* {
        for (const UI_PALETTE_MAP* r = paletteMapTable; r->objectID != ID_END; ++r)
            if (r->objectID == id && r->stateMask == mask) return &r->palette;
        return nullptr;
    };
    EXPECT_EQ(find(0x10, kButton), row(ID_BUTTON, 0x10));
    EXPECT_EQ(find(0x04, kButton), row(ID_BUTTON, 0x04));
    EXPECT_EQ(find(0x09, kButton), row(ID_BUTTON, 0x00));
    EXPECT_EQ(find(0x21, kButton), row(ID_BUTTON, 0x21));
    EXPECT_EQ(find(0x25, kButton), row(ID_BUTTON, 0x24));
    // A list's disabled state comes from its own row, a selected one likewise.
    EXPECT_EQ(find(0x10, kList), row(ID_LIST, 0x10));
    EXPECT_EQ(find(0x08, kList), row(ID_LIST, 0x08));
    // No row of its own: the nearest type's masked row beats a farther one's.
    const std::int16_t unknown[5] = {999, ID_WINDOW, 18, 18, 18};
    EXPECT_EQ(find(0x10, unknown), row(ID_WINDOW, 0x10));
    EXPECT_EQ(find(0x04, unknown), row(ID_WINDOW, 0x00));
    // Nothing matches at all: the first row's palette.
    const std::int16_t stranger[5] = {999, 998, 997, 996, 995};
    EXPECT_EQ(find(0, stranger), &paletteMapTable[0].palette);
    EXPECT_EQ(row(ID_BUTTON, 0x10)->FillPattern(), 1);
    EXPECT_EQ(row(ID_BUTTON, 0x10)->Foreground(), 8);
    EXPECT_EQ(row(ID_BUTTON, 0x10)->Background(), 7);
}

TEST(CoreUiMap, SecondMaskZeroRowTakesThePlaceOfTheFirst) {
    const UI_PALETTE_MAP map[] = {
        {40, 0, {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},    {20, 0, {{2, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {20, 0, {{3, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},    {20, 0, {{4, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {20, 0x02, {{5, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}, {ID_END, 0, {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
    };
    EXPECT_EQ(MapTableFind(map, 0, 10, 20, 30, 30, 30)->values[0], 3);
    EXPECT_EQ(MapTableFind(map, 0x02, 10, 20, 30, 30, 30)->values[0], 3);
    EXPECT_EQ(MapTableFind(map, 0x02, 20, 30, 30, 30, 30)->values[0], 2);
    EXPECT_EQ(MapTableFind(map, 0, 10, 11, 12, 13, 14)->values[0], 1);
}

TEST(CoreUiMap, SearchIdsFollowTheChain) {
    std::int16_t ids[5];
    SearchIds(kList, 0, ids);
    EXPECT_EQ((std::vector<int>(ids, ids + 5)), (std::vector<int>{1001, 1007, 18, 18, 18}));
    SearchIds(kList, ID_WINDOW, ids);
    EXPECT_EQ((std::vector<int>(ids, ids + 5)), (std::vector<int>{1007, 18, 18, 18, 18}));
    SearchIds(kList, ID_HOT_KEY, ids);
    EXPECT_EQ((std::vector<int>(ids, ids + 5)), (std::vector<int>{2107, 18, 18, 18, 18}));
}

TEST(CoreUiMap, GoldenPalettes) {
    EXPECT_EQ(backgroundPalette, (UI_PALETTE{{32, 144, 112, 12, 0, 3, 0, 1, 0, 1}}));
    EXPECT_EQ(backgroundPalette.FillPattern(), 12);
    EXPECT_EQ(highlightPalette, (UI_PALETTE{{176, 15, 127, 1, 15, 0, 1, 0, 1, 0}}));
    EXPECT_EQ(rubberBandPalette.Foreground(), 11);
    EXPECT_EQ(xorPalette, &highlightPalette);
    for (int i = 0; i < 52; ++i) {
        EXPECT_EQ(paletteMapTable[i].objectID, paletteMapDefaults[i].objectID);
        EXPECT_EQ(paletteMapTable[i].palette, paletteMapDefaults[i].palette);
    }
    EXPECT_EQ(paletteMapTable[22].objectID, ID_SCROLL_BAR);
    EXPECT_EQ(paletteMapTable[22].palette, (UI_PALETTE{{128, 112, 15, 1, 7, 7, 0, 1, 0, 3}}));
    EXPECT_EQ(paletteMapTable[51].objectID, idToolBarItem);
}
