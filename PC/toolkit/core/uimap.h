// Logical events, hot keys and palettes: the maps that turn raw device events into logical
// codes for a kind of object, Alt+key codes into hot-key characters, and object states into
// palettes.
#pragma once
#include <cstdint>

#include "PC/toolkit/core/uievent.h"

// Ten values handed to the display's drawing operations. Values are numbered 1 to 10: value 4
// is the fill pattern (0..14), value 5 the foreground and value 6 the background colour.
struct UI_PALETTE {
    std::int32_t values[10];

    int FillPattern() const { return values[3]; }
    int Foreground() const { return values[4]; }
    int Background() const { return values[5]; }
    friend bool operator==(const UI_PALETTE&, const UI_PALETTE&) = default;
};

// A row of the logical-event map or the hot-key map; a row with object ID -1 ends the table.
struct UI_EVENT_MAP {
    std::int16_t objectID;
    std::int32_t logicalValue;  // the logical code (event map) or the hot-key character
    std::int32_t eventType;     // E_KEY or E_MOUSE
    std::int32_t rawCode;       // compared with the low 16 bits of the event's raw code
    std::int32_t modifiers;     // 0: any; else must equal the event's modifiers
};

// A row of the palette map; a row with object ID -1 ends the table.
struct UI_PALETTE_MAP {
    std::int16_t objectID;
    std::uint32_t stateMask;  // all bits must be in the state (0: any state)
    UI_PALETTE palette;
};

// Palette state bits.
constexpr std::uint32_t PM_ACTIVE = 0x01;
constexpr std::uint32_t PM_INACTIVE = 0x02;
constexpr std::uint32_t PM_CURRENT = 0x04;
constexpr std::uint32_t PM_SELECTED = 0x08;
constexpr std::uint32_t PM_NON_SELECTABLE = 0x10;  // disabled
constexpr std::uint32_t PM_HOT_KEY = 0x20;
constexpr std::uint32_t PM_FRAME = 0x40;

// The toolkit's tables (130, 45 and 52 rows, each followed by its end row). The palette map's
// colours (values 5 and 6) are rewritten from the user's colour settings.
extern const UI_EVENT_MAP eventMapTable[];
extern const UI_EVENT_MAP hotKeyMapTable[];
extern UI_PALETTE_MAP paletteMapTable[];
constexpr int kEventMapRows = 130;
constexpr int kHotKeyMapRows = 45;
constexpr int kPaletteMapRows = 52;
// A copy of the palette map as built into the program (the gui restores colours from it).
extern const UI_PALETTE_MAP paletteMapDefaults[];

// The background screen's palette (screen 1 and top-level fills).
extern const UI_PALETTE backgroundPalette;
// The highlight record and the rubber-band record, and the toolkit's XOR palette pointer that
// designates one of them (highlight except while a drag tracker lives).
extern const UI_PALETTE highlightPalette;
extern const UI_PALETTE rubberBandPalette;
extern const UI_PALETTE* xorPalette;

// The logical code of an event for an object whose type IDs (nearest first) are id0..id4;
// codes of 100 and more come back unchanged, unmapped events keep their device type.
int LogicalEvent(const UI_EVENT_MAP* map, const UI_EVENT& event, std::int16_t id0, std::int16_t id1,
                 std::int16_t id2, std::int16_t id3, std::int16_t id4);
inline int LogicalEvent(const UI_EVENT_MAP* map, const UI_EVENT& event, const std::int16_t ids[5]) {
    return LogicalEvent(map, event, ids[0], ids[1], ids[2], ids[3], ids[4]);
}

// The palette for a state and type IDs; the first row's palette when nothing matches.
const UI_PALETTE* MapTableFind(const UI_PALETTE_MAP* map, std::uint32_t state, std::int16_t id0,
                               std::int16_t id1, std::int16_t id2, std::int16_t id3,
                               std::int16_t id4);
inline const UI_PALETTE* MapTableFind(const UI_PALETTE_MAP* map, std::uint32_t state,
                                      const std::int16_t ids[5]) {
    return MapTableFind(map, state, ids[0], ids[1], ids[2], ids[3], ids[4]);
}

// The five search IDs of an object whose class chain is chain[5] (most derived first), searched
// as typeID (0: the chain's first): typeID, then the IDs after it in the chain, padded with 18;
// all 18 after typeID when it is not in the chain.
void SearchIds(const std::int16_t chain[5], std::int16_t typeID, std::int16_t out[5]);
