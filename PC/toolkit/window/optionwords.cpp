// The option operations of window objects and windows.
#include "PC/toolkit/window/optionwords.h"

#include "PC/toolkit/window/uiwindow.h"

namespace {

// Records an option in a state word: its partners go, the option comes.
void Record(std::uint32_t& word, std::uint32_t option, std::uint32_t partners) {
    word = (word & ~partners) | option;
}

}  // namespace

void UI_OBJECT::SetFlags(std::uint32_t options) {
    if (options & OPT_CURRENT) woStatus |= OS_CURRENT;
    if (options & OPT_NOT_CURRENT) woStatus &= ~OS_CURRENT;
    if (options & OPT_SELECTED) woStatus |= OS_SELECTED;
    if (options & OPT_UNSELECTED) woStatus &= ~OS_SELECTED;
    if (options & OPT_SELECT_SELF) Record(stateWord, OPT_SELECT_SELF, OPT_SELECT_PARENT);
    if (options & OPT_SELECT_PARENT) Record(stateWord, OPT_SELECT_PARENT, OPT_SELECT_SELF);
    if (options & OPT_ENABLED) {
        Record(stateWord, OPT_ENABLED, OPT_DISABLED);
        woFlags &= ~OF_DISABLED;
    }
    if (options & OPT_DISABLED) {
        Record(stateWord, OPT_DISABLED, OPT_ENABLED);
        woFlags |= OF_DISABLED;
    }
    if (options & OPT_BORDER) {
        Record(stateWord, OPT_BORDER, OPT_NO_BORDER);
        woFlags |= OF_BORDER;
    }
    if (options & OPT_NO_BORDER) {
        Record(stateWord, OPT_NO_BORDER, OPT_BORDER);
        woFlags &= ~OF_BORDER;
    }
    if (options & OPT_SELECTABLE) {
        Record(stateWord, OPT_SELECTABLE, OPT_NOT_SELECTABLE);
        woAdvancedFlags &= ~AF_NEVER_CURRENT;
    }
    if (options & OPT_NOT_SELECTABLE) {
        Record(stateWord, OPT_NOT_SELECTABLE, OPT_SELECTABLE);
        woAdvancedFlags |= AF_NEVER_CURRENT;
    }
    if (options & OPT_LEFT) {
        Record(stateWord, OPT_LEFT, OPT_RIGHT | OPT_CENTRED);
        woFlags &= ~(OF_CENTRED | OF_RIGHT);
    }
    if (options & OPT_RIGHT) {
        Record(stateWord, OPT_RIGHT, OPT_LEFT | OPT_CENTRED);
        woFlags = (woFlags & ~OF_CENTRED) | OF_RIGHT;
    }
    if (options & OPT_CENTRED) {
        Record(stateWord, OPT_CENTRED, OPT_LEFT | OPT_RIGHT);
        woFlags = (woFlags & ~OF_RIGHT) | OF_CENTRED;
    }
    if (options & OPT_NO_LAYOUT) stateWord |= OPT_NO_LAYOUT;
    if (options & OPT_LITERAL_FONT) {
        stateWord |= OPT_LITERAL_FONT;
        font |= 0x1000;
    }
    if (options & OPT_NO_LOCK) stateWord |= OPT_NO_LOCK;
    if (screenID == 0) Information(I_CHANGED_FLAGS, nullptr, 0);
}

void UI_WINDOW::SetWindowFlags(std::uint32_t options) {
    if (options & WOPT_MULTI_SELECT) {
        Record(stateWord, WOPT_MULTI_SELECT, WOPT_SINGLE_SELECT | WOPT_ONE_SELECTED);
        wnFlags |= WF_MULTI_SELECT;
        options |= WOPT_SELECT_FREE;
    }
    if (options & WOPT_ONE_SELECTED) {
        Record(stateWord, WOPT_ONE_SELECTED, WOPT_MULTI_SELECT | WOPT_SINGLE_SELECT);
        wnFlags = (wnFlags & ~WF_MULTI_SELECT) | WF_SELECT_CURRENT;
    }
    if (options & WOPT_SELECT_FREE) {
        Record(stateWord, WOPT_SELECT_FREE, WOPT_SELECT_CURRENT);
        wnFlags &= ~WF_SELECT_CURRENT;
    }
    if (options & WOPT_SELECT_CURRENT) {
        Record(stateWord, WOPT_SELECT_CURRENT, WOPT_SELECT_FREE);
        wnFlags |= WF_SELECT_CURRENT;
        options |= WOPT_SINGLE_SELECT;
    }
    if (options & WOPT_SINGLE_SELECT) {
        Record(stateWord, WOPT_SINGLE_SELECT, WOPT_MULTI_SELECT | WOPT_ONE_SELECTED);
        wnFlags &= ~WF_MULTI_SELECT;
    }
    // Recorded only, each dropping its partner.
    static constexpr std::uint32_t pairs[][2] = {
        {WOPT_16, WOPT_32}, {WOPT_64, WOPT_128}, {WOPT_NO_BACKGROUND, WOPT_512}};
    for (const auto& pair : pairs) {
        if (options & pair[0]) Record(stateWord, pair[0], pair[1]);
        if (options & pair[1]) Record(stateWord, pair[1], pair[0]);
    }
    UI_OBJECT::SetFlags(options);
}

void UI_WINDOW::SetStatusFlags(std::uint32_t dialogFlags, std::uint32_t options) {
    std::uint32_t& word = windowStatus;
    // (flag, partner, advanced bits, set?)
    struct Entry {
        std::uint32_t flag;
        std::uint32_t partner;
        std::uint16_t advanced;
        bool set;
    };
    static constexpr Entry entries[] = {
        {DF_MODAL, DF_MODELESS, AF_MODAL | AF_FRAME_COLOUR, true},
        {DF_MODELESS, DF_MODAL, AF_MODAL | AF_FRAME_COLOUR, false},
        {DF_SIZEABLE, DF_FIXED_SIZE, AF_NO_SIZE, false},
        {DF_FIXED_SIZE, DF_SIZEABLE, AF_NO_SIZE, true},
        {DF_MOVABLE, DF_FIXED_PLACE, AF_NO_MOVE, false},
        {DF_FIXED_PLACE, DF_MOVABLE, AF_NO_MOVE, true},
        {DF_CLOSABLE, DF_NOT_CLOSABLE, AF_NO_CLOSE, false},
        {DF_NOT_CLOSABLE, DF_CLOSABLE, AF_NO_CLOSE, true},
        {DF_MINIMIZABLE, DF_NOT_MINIMIZABLE, 0, false},
        {DF_NOT_MINIMIZABLE, DF_MINIMIZABLE, 0, false},
        {DF_MAXIMIZABLE, DF_NOT_MAXIMIZABLE, 0, false},
        {DF_NOT_MAXIMIZABLE, DF_MAXIMIZABLE, 0, false},
        {DF_FRAME, DF_NO_FRAME, 0, false},
        {DF_NO_FRAME, DF_FRAME, 0, false},
    };
    for (const Entry& e : entries) {
        if (!(dialogFlags & e.flag)) continue;
        Record(word, e.flag, e.partner);
        if (e.set)
            woAdvancedFlags |= e.advanced;
        else
            woAdvancedFlags &= static_cast<std::uint16_t>(~e.advanced);
    }
    // A window with no frame part, or asked for none, keeps no frame.
    constexpr std::uint32_t framed =
        DF_MOVABLE | DF_SIZEABLE | DF_CLOSABLE | DF_MINIMIZABLE | DF_MAXIMIZABLE;
    if (!(word & framed) || (dialogFlags & DF_NO_FRAME)) Record(word, DF_NO_FRAME, DF_FRAME);
    if (dialogFlags & DF_4000) Record(word, DF_4000, DF_8000);
    if (dialogFlags & DF_8000) Record(word, DF_8000, DF_4000);
    if (dialogFlags & DF_DELETE) {
        Record(word, DF_DELETE, DF_KEEP);
        woAdvancedFlags &= ~AF_KEEP;
    }
    if (dialogFlags & DF_KEEP) {
        Record(word, DF_KEEP, DF_DELETE);
        woAdvancedFlags |= AF_KEEP;
    }
    word |= dialogFlags & (DF_100000 | DF_200000 | DF_400000 | DF_800000);
    SetFlags(options);
}
