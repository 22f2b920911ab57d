#include "PC/toolkit/core/uimap.h"

namespace {
constexpr std::int32_t K = E_KEY;
constexpr std::int32_t P = E_MOUSE;
}  // namespace

// The toolkit's logical-event map: the first row for an object's own type wins, then the rows
// of the nearest type of its chain.
const UI_EVENT_MAP eventMapTable[kEventMapRows + 1] = {
    // window_object
    {ID_WINDOW_OBJECT, L_ENTER, K, 0x1C0D, 0},
    {ID_WINDOW_OBJECT, L_ENTER, K, 0xE00D, 0},
    {ID_WINDOW_OBJECT, L_CANCEL, K, 0x011B, 0},
    {ID_WINDOW_OBJECT, L_VIEW, P, 0x0000, 0},
    {ID_WINDOW_OBJECT, L_VIEW, P, 0x0004, 0},
    {ID_WINDOW_OBJECT, L_BEGIN_SELECT, P, 0x1100, 0},
    {ID_WINDOW_OBJECT, L_BEGIN_SELECT, P, 0x1104, 0},
    {ID_WINDOW_OBJECT, L_BEGIN_SELECT, P, 0x1103, 0},
    {ID_WINDOW_OBJECT, L_BEGIN_SELECT, P, 0x3300, 0},
    {ID_WINDOW_OBJECT, L_CONTINUE_SELECT, P, 0x0100, 0},
    {ID_WINDOW_OBJECT, L_CONTINUE_SELECT, P, 0x0300, 0},
    {ID_WINDOW_OBJECT, L_END_SELECT, P, 0x1000, 0},
    {ID_WINDOW_OBJECT, L_END_SELECT, P, 0x1200, 0},
    {ID_WINDOW_OBJECT, L_UP, K, 0x48E0, 0},
    {ID_WINDOW_OBJECT, L_UP, K, 0x4800, 0},
    {ID_WINDOW_OBJECT, L_DOWN, K, 0x50E0, 0},
    {ID_WINDOW_OBJECT, L_DOWN, K, 0x5000, 0},
    {ID_WINDOW_OBJECT, L_LEFT, K, 0x4BE0, 0},
    {ID_WINDOW_OBJECT, L_LEFT, K, 0x4B00, 0},
    {ID_WINDOW_OBJECT, L_RIGHT, K, 0x4DE0, 0},
    {ID_WINDOW_OBJECT, L_RIGHT, K, 0x4D00, 0},
    {ID_WINDOW_OBJECT, L_PREVIOUS, K, 0x0F00, 0},
    {ID_WINDOW_OBJECT, L_NEXT, K, 0x0F09, 0},
    {ID_WINDOW_OBJECT, L_HELP, K, 0x3B00, 0},
    {ID_WINDOW_OBJECT, L_BEGIN_ESCAPE, P, 0x2200, 0},
    {ID_WINDOW_OBJECT, L_CONTINUE_ESCAPE, P, 0x0200, 0},
    {ID_WINDOW_OBJECT, L_END_ESCAPE, P, 0x2000, 0},
    {ID_WINDOW_OBJECT, L_CUT, K, 0x53E0, 3},
    {ID_WINDOW_OBJECT, L_CUT, K, 0x5300, 3},
    {ID_WINDOW_OBJECT, L_CUT, K, 0x2D18, 0},
    {ID_WINDOW_OBJECT, L_COPY_MARK, K, 0x92E0, 0},
    {ID_WINDOW_OBJECT, L_COPY_MARK, K, 0x9200, 0},
    {ID_WINDOW_OBJECT, L_COPY_MARK, K, 0x2E03, 0},
    {ID_WINDOW_OBJECT, L_PASTE, K, 0x52E0, 3},
    {ID_WINDOW_OBJECT, L_PASTE, K, 0x5200, 3},
    {ID_WINDOW_OBJECT, L_PASTE, K, 0x2F16, 0},
    // string
    {ID_STRING, L_MARK, K, 0x6200, 0},
    {ID_STRING, L_BEGIN_MARK, P, 0x1100, 0},
    {ID_STRING, L_CONTINUE_MARK, P, 0x0100, 0},
    {ID_STRING, L_END_MARK, P, 0x1000, 0},
    {ID_STRING, L_BACKSPACE, K, 0x0E08, 0},
    {ID_STRING, L_DELETE, K, 0x5300, 0},
    {ID_STRING, L_DELETE, K, 0x53E0, 0},
    {ID_STRING, L_DELETE_EOL, K, 0x9300, 0},
    {ID_STRING, L_DELETE_EOL, K, 0x93E0, 0},
    {ID_STRING, L_WORD_LEFT, K, 0x7300, 0},
    {ID_STRING, L_WORD_LEFT, K, 0x73E0, 0},
    {ID_STRING, L_WORD_LEFT, K, 0x9B00, 0},
    {ID_STRING, L_WORD_RIGHT, K, 0x7400, 0},
    {ID_STRING, L_WORD_RIGHT, K, 0x74E0, 0},
    {ID_STRING, L_WORD_RIGHT, K, 0x9D00, 0},
    {ID_STRING, L_BOL, K, 0x4700, 0},
    {ID_STRING, L_BOL, K, 0x47E0, 0},
    {ID_STRING, L_BOL, K, 0x7700, 0},
    {ID_STRING, L_BOL, K, 0x77E0, 0},
    {ID_STRING, L_EOL, K, 0x4F00, 0},
    {ID_STRING, L_EOL, K, 0x4FE0, 0},
    {ID_STRING, L_EOL, K, 0x7500, 0},
    {ID_STRING, L_EOL, K, 0x75E0, 0},
    {ID_STRING, L_INSERT_TOGGLE, K, 0x5200, 0},
    {ID_STRING, L_INSERT_TOGGLE, K, 0x52E0, 0},
    {ID_STRING, L_PGUP, K, 0x4900, 0},
    {ID_STRING, L_PGUP, K, 0x49E0, 0},
    {ID_STRING, L_PGDN, K, 0x5100, 0},
    {ID_STRING, L_PGDN, K, 0x51E0, 0},
    // window
    {ID_WINDOW, L_PGUP, K, 0x4900, 0},
    {ID_WINDOW, L_PGUP, K, 0x49E0, 0},
    {ID_WINDOW, L_PGDN, K, 0x5100, 0},
    {ID_WINDOW, L_PGDN, K, 0x51E0, 0},
    {ID_WINDOW, L_FIRST, K, 0x4700, 0},
    {ID_WINDOW, L_FIRST, K, 0x47E0, 0},
    {ID_WINDOW, L_LAST, K, 0x4F00, 0},
    {ID_WINDOW, L_LAST, K, 0x4FE0, 0},
    {ID_WINDOW, L_MOVE, K, 0x6E00, 0},
    {ID_WINDOW, L_SIZE, K, 0x6F00, 0},
    {ID_WINDOW, S_RESTORE, K, 0x6C00, 0},
    {ID_WINDOW, S_ALT_KEY, K, 0x4400, 0},
    {ID_WINDOW, L_MDICHILD_EVENT + L_NEXT_WINDOW, K, 0x6300, 0},
    {ID_WINDOW, S_MDICHILD_EVENT + S_CLOSE, K, 0x6100, 0},
    // button
    {ID_BUTTON, L_SELECT, K, 0x3920, 0},
    // list (1016-1031 are the list box's own codes)
    {ID_LIST, L_SELECT, K, 0x3920, 0},
    {ID_LIST, 1022, K, 0x3920, 4},
    {ID_LIST, 1023, K, 0x3920, 3},
    {ID_LIST, 1016, P, 0x1104, 0},
    {ID_LIST, 1017, P, 0x0104, 0},
    {ID_LIST, 1018, P, 0x1004, 0},
    {ID_LIST, 1019, P, 0x1103, 0},
    {ID_LIST, 1020, P, 0x0103, 0},
    {ID_LIST, 1021, P, 0x1003, 0},
    {ID_LIST, 1024, K, 0x8DE0, 0},
    {ID_LIST, 1024, K, 0x8D00, 0},
    {ID_LIST, 1025, K, 0x91E0, 0},
    {ID_LIST, 1025, K, 0x9100, 0},
    {ID_LIST, 1027, K, 0x73E0, 0},
    {ID_LIST, 1027, K, 0x7300, 0},
    {ID_LIST, 1026, K, 0x74E0, 0},
    {ID_LIST, 1026, K, 0x7400, 0},
    {ID_LIST, 1028, K, 0x48E1, 0},
    {ID_LIST, 1028, K, 0x4838, 0},
    {ID_LIST, 1029, K, 0x50E1, 0},
    {ID_LIST, 1029, K, 0x5032, 0},
    {ID_LIST, 1031, K, 0x4BE1, 0},
    {ID_LIST, 1031, K, 0x4B34, 0},
    {ID_LIST, 1030, K, 0x4DE1, 0},
    {ID_LIST, 1030, K, 0x4D36, 0},
    // group
    {ID_GROUP, L_SELECT, K, 0x3920, 0},
    // text (1120 and 1121 are the text window's own codes)
    {ID_TEXT, L_FIRST, K, 0x7700, 0},
    {ID_TEXT, L_FIRST, K, 0x77E0, 0},
    {ID_TEXT, L_FIRST, K, 0x8400, 0},
    {ID_TEXT, L_FIRST, K, 0x84E0, 0},
    {ID_TEXT, L_LAST, K, 0x7500, 0},
    {ID_TEXT, L_LAST, K, 0x75E0, 0},
    {ID_TEXT, L_LAST, K, 0x7600, 0},
    {ID_TEXT, L_LAST, K, 0x76E0, 0},
    {ID_TEXT, 1120, K, 0x0F09, 0},
    {ID_TEXT, 1121, K, 0x2000, 0},
    // window_manager
    {ID_WINDOW_MANAGER, msgOnlineHelp, P, 0x2200, 0},
    {ID_WINDOW_MANAGER, S_CLOSE_TEMPORARY, K, 0x011B, 0},
    {ID_WINDOW_MANAGER, S_CLOSE, K, 0x6100, 0},
    {ID_WINDOW_MANAGER, S_REDISPLAY, K, 0x3F00, 0},
    {ID_WINDOW_MANAGER, L_NEXT_WINDOW, K, 0x9400, 0},
    {ID_WINDOW_MANAGER, L_MOVE, K, 0x6E00, 0},
    {ID_WINDOW_MANAGER, L_SIZE, K, 0x6F00, 0},
    {ID_WINDOW_MANAGER, L_HELP, K, 0x6800, 0},
    // combo_box
    {ID_COMBO_BOX, msgOpen, K, 0x3920, 0},
    {ID_COMBO_BOX, msgOpen, K, 0x9800, 0},
    {ID_COMBO_BOX, msgOpen, K, 0xA000, 0},
    // idOptionEntry
    {idOptionEntry, L_SELECT, K, 0x3920, 0},
    {idOptionEntry, L_SELECT, K, 0x9800, 0},
    {idOptionEntry, L_SELECT, K, 0xA000, 0},
    {ID_END, 0, 0, 0, 0},
};

// Alt+key codes to hot-key characters; 254, 253 and 252 are the system, minimize and maximize
// buttons' hot keys, '/' the first entry of the main menu bar.
const UI_EVENT_MAP hotKeyMapTable[kHotKeyMapRows + 1] = {
    {ID_WINDOW_OBJECT, 254, K, 0x3400, 0}, {ID_WINDOW_OBJECT, 254, K, 0x3920, 0},
    {ID_WINDOW_OBJECT, 253, K, 0x8200, 0}, {ID_WINDOW_OBJECT, 253, K, 0x4A00, 0},
    {ID_WINDOW_OBJECT, 253, K, 0x7000, 0}, {ID_WINDOW_OBJECT, 252, K, 0x8300, 0},
    {ID_WINDOW_OBJECT, 252, K, 0x4E00, 0}, {ID_WINDOW_OBJECT, 252, K, 0x7100, 0},
    {ID_WINDOW_OBJECT, 'q', K, 0x1000, 0}, {ID_WINDOW_OBJECT, 'w', K, 0x1100, 0},
    {ID_WINDOW_OBJECT, 'e', K, 0x1200, 0}, {ID_WINDOW_OBJECT, 'r', K, 0x1300, 0},
    {ID_WINDOW_OBJECT, 't', K, 0x1400, 0}, {ID_WINDOW_OBJECT, 'y', K, 0x1500, 0},
    {ID_WINDOW_OBJECT, 'u', K, 0x1600, 0}, {ID_WINDOW_OBJECT, 'i', K, 0x1700, 0},
    {ID_WINDOW_OBJECT, 'o', K, 0x1800, 0}, {ID_WINDOW_OBJECT, 'p', K, 0x1900, 0},
    {ID_WINDOW_OBJECT, 'a', K, 0x1E00, 0}, {ID_WINDOW_OBJECT, 's', K, 0x1F00, 0},
    {ID_WINDOW_OBJECT, 'd', K, 0x2000, 0}, {ID_WINDOW_OBJECT, 'f', K, 0x2100, 0},
    {ID_WINDOW_OBJECT, 'g', K, 0x2200, 0}, {ID_WINDOW_OBJECT, 'h', K, 0x2300, 0},
    {ID_WINDOW_OBJECT, 'j', K, 0x2400, 0}, {ID_WINDOW_OBJECT, 'k', K, 0x2500, 0},
    {ID_WINDOW_OBJECT, 'l', K, 0x2600, 0}, {ID_WINDOW_OBJECT, 'z', K, 0x2C00, 0},
    {ID_WINDOW_OBJECT, 'x', K, 0x2D00, 0}, {ID_WINDOW_OBJECT, 'c', K, 0x2E00, 0},
    {ID_WINDOW_OBJECT, 'v', K, 0x2F00, 0}, {ID_WINDOW_OBJECT, 'b', K, 0x3000, 0},
    {ID_WINDOW_OBJECT, 'n', K, 0x3100, 0}, {ID_WINDOW_OBJECT, 'm', K, 0x3200, 0},
    {ID_WINDOW_OBJECT, '1', K, 0x7800, 0}, {ID_WINDOW_OBJECT, '2', K, 0x7900, 0},
    {ID_WINDOW_OBJECT, '3', K, 0x7A00, 0}, {ID_WINDOW_OBJECT, '4', K, 0x7B00, 0},
    {ID_WINDOW_OBJECT, '5', K, 0x7C00, 0}, {ID_WINDOW_OBJECT, '6', K, 0x7D00, 0},
    {ID_WINDOW_OBJECT, '7', K, 0x7E00, 0}, {ID_WINDOW_OBJECT, '8', K, 0x7F00, 0},
    {ID_WINDOW_OBJECT, '9', K, 0x8000, 0}, {ID_WINDOW_OBJECT, '0', K, 0x8100, 0},
    {ID_WINDOW_OBJECT, '/', K, 0x3500, 0}, {ID_END, 0, 0, 0, 0},
};

#define QUILL_PALETTE_ROWS                                                 \
    {ID_WINDOW_OBJECT, 0x10, {{32, 247, 240, 1, 7, 15, 0, 1, 1, 3}}},      \
        {ID_WINDOW_OBJECT, 0x04, {{32, 63, 15, 1, 0, 3, 1, 0, 0, 1}}},     \
        {ID_WINDOW_OBJECT, 0x00, {{32, 112, 7, 1, 0, 15, 0, 1, 0, 3}}},    \
        {ID_BUTTON, 0x24, {{32, 49, 15, 1, 0, 3, 1, 0, 3, 0}}},            \
        {ID_BUTTON, 0x04, {{32, 63, 15, 1, 0, 3, 1, 0, 0, 3}}},            \
        {ID_BUTTON, 0x10, {{32, 112, 7, 1, 8, 7, 0, 1, 0, 1}}},            \
        {ID_BUTTON, 0x21, {{32, 113, 15, 1, 0, 7, 1, 0, 3, 0}}},           \
        {ID_BUTTON, 0x00, {{32, 112, 7, 1, 0, 7, 0, 1, 0, 1}}},            \
        {ID_MENU_ITEM, 0x24, {{32, 49, 120, 1, 0, 3, 1, 0, 3, 0}}},        \
        {ID_MENU_ITEM, 0x04, {{32, 63, 112, 1, 0, 3, 1, 0, 0, 1}}},        \
        {ID_MENU_ITEM, 0x30, {{32, 115, 8, 1, 7, 15, 0, 1, 0, 1}}},        \
        {ID_MENU_ITEM, 0x10, {{32, 115, 8, 1, 7, 15, 0, 1, 1, 3}}},        \
        {ID_MENU_ITEM, 0x21, {{32, 113, 15, 1, 0, 15, 1, 0, 3, 0}}},       \
        {ID_MENU_ITEM, 0x00, {{32, 112, 7, 1, 0, 15, 0, 1, 0, 3}}},        \
        {ID_WINDOW, 0x10, {{32, 247, 240, 1, 7, 15, 0, 1, 1, 3}}},         \
        {ID_WINDOW, 0x00, {{32, 240, 240, 1, 0, 15, 0, 1, 0, 3}}},         \
        {ID_LIST, 0x10, {{32, 247, 240, 1, 7, 15, 0, 1, 1, 3}}},           \
        {ID_LIST, 0x08, {{32, 112, 7, 1, 0, 11, 0, 1, 0, 1}}},             \
        {ID_LIST, 0x00, {{32, 112, 7, 1, 0, 15, 0, 1, 0, 3}}},             \
        {ID_GROUP, 0x10, {{32, 247, 240, 1, 7, 15, 0, 1, 1, 3}}},          \
        {ID_GROUP, 0x00, {{32, 112, 7, 1, 0, 15, 0, 1, 0, 3}}},            \
        {ID_TEXT, 0x00, {{32, 112, 7, 1, 0, 15, 0, 1, 0, 3}}},             \
        {ID_SCROLL_BAR, 0x00, {{128, 112, 15, 1, 7, 7, 0, 1, 0, 3}}},      \
        {ID_TOOL_BAR, 0x00, {{32, 127, 112, 1, 0, 7, 0, 1, 0, 3}}},        \
        {ID_MENU, 0x00, {{32, 112, 112, 1, 0, 15, 0, 1, 0, 3}}},           \
        {ID_PROMPT, 0x18, {{32, 247, 240, 1, 7, 15, 0, 1, 1, 3}}},         \
        {ID_PROMPT, 0x38, {{32, 247, 240, 1, 7, 15, 0, 1, 1, 3}}},         \
        {ID_PROMPT, 0x30, {{32, 241, 112, 1, 15, 0, 1, 0, 3, 0}}},         \
        {ID_PROMPT, 0x00, {{32, 240, 240, 1, 0, 15, 0, 1, 0, 3}}},         \
        {ID_BORDER, 0x01, {{32, 127, 15, 9, 0, 5, 0, 1, 3, 1}}},           \
        {ID_BORDER, 0x40, {{32, 127, 15, 1, 15, 3, 0, 1, 3, 1}}},          \
        {ID_BORDER, 0x00, {{32, 127, 7, 1, 0, 7, 0, 1, 0, 1}}},            \
        {ID_TITLE, 0x01, {{32, 31, 240, 1, 15, 3, 1, 0, 3, 1}}},           \
        {ID_TITLE, 0x00, {{32, 143, 135, 1, 0, 7, 0, 1, 3, 1}}},           \
        {ID_MINIMIZE_BUTTON, 0x09, {{32, 30, 240, 1, 14, 7, 0, 1, 0, 1}}}, \
        {ID_MINIMIZE_BUTTON, 0x01, {{32, 31, 240, 1, 0, 7, 0, 1, 0, 1}}},  \
        {ID_MINIMIZE_BUTTON, 0x00, {{32, 143, 135, 1, 0, 7, 0, 1, 0, 1}}}, \
        {ID_SYSTEM_BUTTON, 0x01, {{32, 31, 240, 1, 0, 7, 0, 1, 0, 1}}},    \
        {ID_SYSTEM_BUTTON, 0x00, {{32, 143, 135, 1, 0, 7, 0, 1, 0, 1}}},   \
        {ID_MAXIMIZE_BUTTON, 0x09, {{32, 30, 240, 1, 14, 7, 0, 1, 0, 1}}}, \
        {ID_MAXIMIZE_BUTTON, 0x01, {{32, 31, 240, 1, 0, 7, 0, 1, 0, 1}}},  \
        {ID_MAXIMIZE_BUTTON, 0x00, {{32, 143, 135, 1, 0, 7, 0, 1, 0, 1}}}, \
        {ID_OUTLINE, 0x10, {{32, 247, 240, 1, 7, 15, 0, 1, 1, 3}}},        \
        {ID_OUTLINE, 0x00, {{32, 127, 7, 1, 0, 0, 0, 0, 0, 0}}},           \
        {ID_WHITE_SHADOW, 0x00, {{32, 255, 255, 1, 15, 15, 1, 1, 3, 3}}},  \
        {ID_LIGHT_SHADOW, 0x00, {{32, 119, 119, 1, 7, 7, 0, 0, 0, 0}}},    \
        {ID_DARK_SHADOW, 0x00, {{32, 120, 0, 1, 8, 8, 0, 0, 0, 0}}},       \
        {ID_BLACK_SHADOW, 0x00, {{32, 0, 0, 1, 0, 0, 0, 0, 0, 0}}},        \
        {idStatusBar, 0x00, {{32, 179, 128, 1, 7, 7, 0, 1, 3, 1}}},        \
        {idToolBar, 0x00, {{32, 179, 128, 1, 0, 7, 0, 1, 3, 1}}},          \
        {idToolBarItem, 0x04, {{32, 179, 128, 1, 15, 1, 0, 1, 3, 1}}},     \
        {idToolBarItem, 0x00, {{32, 179, 128, 1, 0, 7, 0, 1, 3, 1}}}, {    \
        ID_END, 0, {                                                       \
            { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }                               \
        }                                                                  \
    }

UI_PALETTE_MAP paletteMapTable[kPaletteMapRows + 1] = {QUILL_PALETTE_ROWS};
const UI_PALETTE_MAP paletteMapDefaults[kPaletteMapRows + 1] = {QUILL_PALETTE_ROWS};
#undef QUILL_PALETTE_ROWS

const UI_PALETTE backgroundPalette = {{32, 144, 112, 12, 0, 3, 0, 1, 0, 1}};
const UI_PALETTE highlightPalette = {{176, 15, 127, 1, 15, 0, 1, 0, 1, 0}};
const UI_PALETTE rubberBandPalette = {{176, 15, 127, 1, 11, 0, 1, 0, 1, 0}};
const UI_PALETTE* xorPalette = &highlightPalette;

int LogicalEvent(const UI_EVENT_MAP* map, const UI_EVENT& event, std::int16_t id0, std::int16_t id1,
                 std::int16_t id2, std::int16_t id3, std::int16_t id4) {
    if (event.type >= 100) return event.type;
    const std::int16_t chain[4] = {id1, id2, id3, id4};
    int answer = event.type;
    int best = 4;
    const std::int32_t raw =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(event.rawCode) & 0xFFFFu);
    for (const UI_EVENT_MAP* row = map; row && row->objectID != ID_END; ++row) {
        if (row->eventType != event.type || row->rawCode != raw) continue;
        if (row->modifiers != 0 && row->modifiers != event.modifiers) continue;
        if (row->objectID == id0) return row->logicalValue;
        for (int k = 0; k < 4; ++k) {
            if (chain[k] != row->objectID) continue;
            if (k < best) {
                answer = row->logicalValue;
                best = k;
            }
            break;
        }
    }
    return answer;
}

const UI_PALETTE* MapTableFind(const UI_PALETTE_MAP* map, std::uint32_t state, std::int16_t id0,
                               std::int16_t id1, std::int16_t id2, std::int16_t id3,
                               std::int16_t id4) {
    const std::int16_t ids[5] = {id0, id1, id2, id3, id4};
    int best = 10;
    const UI_PALETTE* answer = &map[0].palette;
    for (const UI_PALETTE_MAP* row = map; row->objectID != ID_END; ++row) {
        const bool maskHeld = (row->stateMask & state) == row->stateMask;
        if (row->objectID == id0 && maskHeld) return &row->palette;
        for (int k = 0; k < 5; ++k) {
            if (ids[k] != row->objectID) continue;
            int rank = -1;
            if (row->stateMask == 0) {
                if (2 * k + 1 < best)
                    rank = 2 * k + 1;
                else if (2 * k < best)
                    rank = 2 * k;
            } else if (maskHeld && 2 * k < best) {
                rank = 2 * k;
            }
            if (rank >= 0) {
                answer = &row->palette;
                best = rank;
                break;
            }
        }
    }
    return answer;
}

void SearchIds(const std::int16_t chain[5], std::int16_t typeID, std::int16_t out[5]) {
    if (typeID == 0) typeID = chain[0];
    out[0] = typeID;
    int at = -1;
    for (int i = 0; i < 5; ++i) {
        if (chain[i] == typeID) {
            at = i;
            break;
        }
    }
    for (int k = 1; k < 5; ++k) {
        const int from = at < 0 ? 5 : at + k;
        out[k] = from < 5 ? chain[from] : ID_WINDOW_OBJECT;
    }
}
