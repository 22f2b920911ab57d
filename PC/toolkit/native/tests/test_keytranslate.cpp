#include "PC/toolkit/native/keytranslate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PC/toolkit/tests/screentestkit.h"
#include "System/sysman.h"
#include "platform/ui/keyboard.h"

namespace vk = platform::ui::vk;
using tkt::HeldKeys;

namespace {

// The seven shift combinations of the tables.
enum Combo { kNone, kS, kC, kA, kCA, kSC, kSA, kCombos };
const char* const kComboNames[kCombos] = {"none", "S", "C", "A", "C+A", "S+C", "S+A"};

std::vector<int> KeysOf(Combo c) {
    switch (c) {
    case kNone: return {};
    case kS: return {vk::lshift};
    case kC: return {vk::lcontrol};
    case kA: return {vk::lmenu};
    case kCA: return {vk::lcontrol, vk::lmenu};
    case kSC: return {vk::lshift, vk::lcontrol};
    case kSA: return {vk::lshift, vk::lmenu};
    default: return {};
    }
}

std::uint32_t Translate(int key, Combo c) {
    platform::ui::ClearKeyState();
    for (int k : KeysOf(c)) platform::ui::SetKeyDown(k, true);
    const std::uint32_t v = TranslateKey(key);
    platform::ui::ClearKeyState();
    return v;
}

constexpr std::uint32_t V(std::uint32_t code, std::uint32_t ch) { return (code << 16) | ch; }

struct Row {
    const char* name;
    int key;
    std::uint32_t expect[kCombos];
};

}  // namespace

TEST(TranslateKeyTest, TableOverKeysAndShiftCombinations) {
    const Row rows[] = {
        {"F1",
         vk::f1,
         {V(0x3B00, 0), V(0x5400, 0), V(0x5E00, 0), V(0x6800, 0), V(0x68D0, 0), 0, 0}},
        {"F2",
         vk::f1 + 1,
         {V(0x3C00, 0), V(0x5500, 0), V(0x5F00, 0), V(0x6900, 0), V(0x69D0, 0), 0, 0}},
        {"F4",
         vk::f4,
         {V(0x3E00, 0), V(0x5700, 0), V(0x6100, 0), V(KEY_CLOSE, 0), V(0x6BD0, 0), 0, 0}},
        {"F10",
         vk::f10,
         {V(0x4400, 0), V(0x5D00, 0), V(0x6700, 0), V(0x7100, 0), V(0x71D0, 0), 0, 0}},
        {"F11",
         vk::f1 + 10,
         {V(0x8500, 0), V(0x8700, 0), V(0x8900, 0), V(0x8B00, 0), V(0x8BD0, 0), 0, 0}},
        {"F12",
         vk::f12,
         {V(0x8600, 0), V(0x8800, 0), V(0x8A00, 0), V(0x8C00, 0), V(0x8CD0, 0), 0, 0}},
        {"Backspace",
         vk::back,
         {V(0x0E08, 8), V(0, 8), V(0x0E7F, 8), V(0x0E00, 8), V(0, 8), V(0, 8), V(0, 8)}},
        {"Tab",
         vk::tab,
         {V(0x0F09, 9), V(0x0F00, 9), V(0x9400, 9), V(0, 9), V(0, 9), V(0, 9), V(0, 9)}},
        {"Enter",
         vk::enter,
         {V(0x1C0D, 13), V(0, 13), V(0, 13), V(0, 13), V(0, 13), V(0, 13), V(0, 13)}},
        {"Escape",
         vk::escape,
         {V(0x011B, 27), V(0, 27), V(0, 27), V(0x0100, 27), V(0x01D0, 27), V(0, 27), V(0, 27)}},
        {"Space",
         vk::space,
         {V(0x3920, 32), V(0, 32), V(0, 32), V(0, 32), V(0, 32), V(0, 32), V(0, 32)}},
        {"Pause",
         vk::pause,
         {V(KEY_PAUSE, 0), V(KEY_PAUSE, 0), V(KEY_PAUSE, 0), V(KEY_PAUSE, 0), V(KEY_PAUSE, 0),
          V(KEY_PAUSE, 0), V(KEY_PAUSE, 0)}},
        {"PageUp",
         vk::prior,
         {V(0x49E0, 0), V(0x49E1, 0), V(0x84E0, 0), V(0x9900, 0), V(0x99D0, 0), 0, 0}},
        {"Home",
         vk::home,
         {V(0x47E0, 0), V(0x47E1, 0), V(0x77E0, 0), V(0x9700, 0), V(0x97D0, 0), 0, 0}},
        {"Left",
         vk::left,
         {V(0x4BE0, 0), V(0x4BE1, 0), V(0x73E0, 0), V(0x9B00, 0), V(0x9BD0, 0), 0, 0}},
        {"Down",
         vk::down,
         {V(0x50E0, 0), V(0x50E1, 0), V(0x91E0, 0), V(0xA000, 0), V(0xA0D0, 0), 0, 0}},
        {"Insert",
         vk::insert,
         {V(0x52E0, 0), V(0x52E1, 0), V(0x92E0, 0), V(0xA200, 0), V(0xA2D0, 0), 0, 0}},
        {"Delete",
         vk::del,
         {V(0x53E0, 0), V(0x53E1, 0), V(0x93E0, 0), V(0xA300, 0), V(0xA3D0, 0), 0, 0}},
        {"A",
         'A',
         {V(0, 'a'), V(0, 'A'), V(0x1E01, 1), V(0x1E00, 'a'), V(0x1ED0, 1), V(0, 1), V(0, 'A')}},
        {"Q",
         'Q',
         {V(0, 'q'), V(0, 'Q'), V(0x1011, 17), V(0x1000, 'q'), V(0x10D0, 17), V(0, 17), V(0, 'Q')}},
        {"Z",
         'Z',
         {V(0, 'z'), V(0, 'Z'), V(0x2C1A, 26), V(0x2C00, 'z'), V(0x2CD0, 26), V(0, 26), V(0, 'Z')}},
        {"1", '1', {0, 0, V(0, '1'), V(0x7800, '1'), V(0x78D0, '1'), V(0, '1'), V(0, '1')}},
        {"5", '5', {0, 0, V(0, '5'), V(0x7C00, '5'), V(0x7CD0, '5'), V(0, '5'), V(0, '5')}},
        {"9", '9', {0, 0, V(0, '9'), V(0x8000, '9'), V(0x80D0, '9'), V(0, '9'), V(0, '9')}},
        {"0", '0', {0, 0, V(0, '0'), V(0x8100, '0'), V(0x81D0, '0'), V(0, '0'), V(0, '0')}},
        {"Semicolon", 0xBA, {0, 0, 0, 0, 0, 0, 0}},
        {"Shift", vk::shift, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        for (int c = 0; c < kCombos; ++c) {
            EXPECT_EQ(Translate(row.key, static_cast<Combo>(c)), row.expect[c])
                << row.name << " with " << kComboNames[c] << std::hex << " got 0x"
                << Translate(row.key, static_cast<Combo>(c));
        }
    }
}

TEST(TranslateKeyTest, NamedCasesOfTheKeyboardPart) {
    EXPECT_EQ(Translate(vk::f1 + 1, kA) >> 16, 0x6900u);  // Alt+F2
    EXPECT_EQ(Translate(vk::f4, kCA) >> 16, 0x6BD0u);     // Ctrl+Alt+F4
    EXPECT_EQ(Translate(vk::f4, kSC), 0u);                // Shift+Ctrl+F4
}

TEST(TranslateKeyTest, CapsLockSwapsCaseExceptWithCtrl) {
    platform::ui::ClearKeyState();
    platform::ui::SetKeyState(vk::capital, false, true);
    EXPECT_EQ(TranslateKey('A'), V(0, 'A'));
    platform::ui::SetKeyDown(vk::lshift, true);
    EXPECT_EQ(TranslateKey('A'), V(0, 'a'));
    platform::ui::SetKeyDown(vk::lshift, false);
    platform::ui::SetKeyDown(vk::lmenu, true);
    EXPECT_EQ(TranslateKey('A'), V(0x1E00, 'A'));
    platform::ui::SetKeyDown(vk::lmenu, false);
    platform::ui::SetKeyDown(vk::lcontrol, true);
    EXPECT_EQ(TranslateKey('A'), V(0x1E01, 1));
    platform::ui::ClearKeyState();
}

TEST(TranslateKeyTest, ScanCodeOfTheMessageWins) {
    HeldKeys held({vk::lcontrol});
    // A layout that has Z where the standard one has Y.
    EXPECT_EQ(TranslateKey('Z', 0x15), V(0x151A, 26));
}

TEST(TranslateKeyTest, CtrlBreakAsksTheCoreToStop) {
    PendingAbortText.store(nullptr);
    HeldKeys held({vk::lcontrol});
    EXPECT_EQ(TranslateKey(vk::cancel), 0u);
    ASSERT_NE(PendingAbortText.load(), nullptr);
    EXPECT_STREQ(PendingAbortText.load(), "Aborted by user");
    PendingAbortText.store(nullptr);
}

TEST(TranslateCharTest, Characters) {
    platform::ui::ClearKeyState();
    // Made by the key-down messages.
    for (int c : {int{'a'}, int{'Z'}, 1, 26, 27, int{' '}})
        EXPECT_EQ(TranslateChar(static_cast<std::uint8_t>(c)), 0u) << c;
    for (char c : {'!', '/', ':', '@', '[', '_', '{', '~'})
        EXPECT_EQ(TranslateChar(static_cast<std::uint8_t>(c)), V(0, c)) << c;
    EXPECT_EQ(TranslateChar('7'), V(0, '7'));
    for (int c : {0, 0x7F, 0xB5, 0xFF, 28})
        EXPECT_EQ(TranslateChar(static_cast<std::uint8_t>(c)), 0u) << c;
    {
        HeldKeys held({vk::lmenu});
        EXPECT_EQ(TranslateChar('+'), V(0x8300, '+'));
        EXPECT_EQ(TranslateChar('-'), V(0x8200, '-'));
        EXPECT_EQ(TranslateChar('.'), V(0x3400, '.'));
        EXPECT_EQ(TranslateChar('/'), V(0x3500, '/'));
        EXPECT_EQ(TranslateChar('`'), V(0x2900, '`'));
        EXPECT_EQ(TranslateChar('7'), 0u);
        EXPECT_EQ(TranslateChar(';'), V(0, ';'));
    }
    {
        HeldKeys held({vk::lmenu, vk::lcontrol});
        EXPECT_EQ(TranslateChar('+'), V(0x83D0, '+'));
    }
    {
        HeldKeys held({vk::lmenu, vk::lshift});
        EXPECT_EQ(TranslateChar('+'), 0u);
    }
    {
        HeldKeys held({vk::lcontrol});
        EXPECT_EQ(TranslateChar('3'), 0u);
    }
}

TEST(ShiftStateTest, Bits) {
    platform::ui::ClearKeyState();
    EXPECT_EQ(ShiftState(), 0);
    platform::ui::SetKeyDown(vk::rshift, true);
    EXPECT_EQ(ShiftState(), SS_RIGHT_SHIFT);
    platform::ui::ClearKeyState();
    platform::ui::SetKeyDown(vk::lshift, true);
    platform::ui::SetKeyDown(vk::lcontrol, true);
    platform::ui::SetKeyDown(vk::rmenu, true);
    EXPECT_EQ(ShiftState(), SS_LEFT_SHIFT | SS_CTRL | SS_LEFT_CTRL | SS_ALT);
    platform::ui::ClearKeyState();
    platform::ui::SetKeyState(vk::insert, true, true);
    platform::ui::SetKeyState(vk::capital, false, true);
    platform::ui::SetKeyState(vk::numLock, true, false);
    platform::ui::SetKeyState(vk::scroll, false, true);
    EXPECT_EQ(ShiftState(),
              SS_INSERT_DOWN | SS_INSERT_ON | SS_CAPS_ON | SS_NUM_DOWN | SS_SCROLL_ON);
    EXPECT_EQ(SS_INSERT_DOWN, 0x8000);
    EXPECT_EQ(SS_LEFT_ALT, 0x0200);
    platform::ui::ClearKeyState();
}
