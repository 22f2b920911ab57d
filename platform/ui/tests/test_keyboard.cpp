#include "platform/ui/keyboard.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

#include "platform/ui/cp1252.h"
#include "platform/ui/qtkeys.h"
#include "platform/ui/uitypes.h"

using namespace platform::ui;

namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { ClearKeyState(); }
    void TearDown() override { ClearKeyState(); }
};

QKeyEvent Press(int key, Qt::KeyboardModifiers mods, const QString& text, quint32 scan = 0,
                quint32 sym = 0, bool repeat = false) {
    return QKeyEvent(QEvent::KeyPress, key, mods, scan, sym, 0, text, repeat);
}
QKeyEvent Release(int key, Qt::KeyboardModifiers mods, quint32 scan = 0, quint32 sym = 0,
                  bool repeat = false) {
    return QKeyEvent(QEvent::KeyRelease, key, mods, scan, sym, 0, QString(), repeat);
}

}  // namespace

TEST_F(KeyboardTest, LocksToggleOnFreshPressesOnly) {
    RecordKeyEvent(vk::capital, true, false);
    EXPECT_TRUE(KeyIsDown(vk::capital));
    EXPECT_TRUE(KeyIsToggled(vk::capital));
    RecordKeyEvent(vk::capital, true, true);  // held: repeats do not toggle
    EXPECT_TRUE(KeyIsToggled(vk::capital));
    RecordKeyEvent(vk::capital, false, false);
    EXPECT_FALSE(KeyIsDown(vk::capital));
    EXPECT_TRUE(KeyIsToggled(vk::capital));
    RecordKeyEvent(vk::insert, true, false);
    RecordKeyEvent(vk::insert, false, false);
    RecordKeyEvent(vk::insert, true, false);
    EXPECT_FALSE(KeyIsToggled(vk::insert));
    ReleaseAllKeys();
    EXPECT_FALSE(KeyIsDown(vk::insert));
    EXPECT_TRUE(KeyIsToggled(vk::capital));
}

TEST_F(KeyboardTest, GenericModifierFollowsBothSides) {
    RecordKeyEvent(vk::lshift, true, false);
    RecordKeyEvent(vk::rshift, true, false);
    EXPECT_TRUE(KeyIsDown(vk::shift));
    RecordKeyEvent(vk::lshift, false, false);
    EXPECT_TRUE(KeyIsDown(vk::shift));
    RecordKeyEvent(vk::rshift, false, false);
    EXPECT_FALSE(KeyIsDown(vk::shift));
    SetKeyDown(vk::control, true);  // no side known: the left one
    EXPECT_TRUE(KeyIsDown(vk::lcontrol));
    SetKeyDown(vk::control, false);
    EXPECT_FALSE(KeyIsDown(vk::lcontrol));
}

TEST_F(KeyboardTest, LetterGivesKeyDownWithScanCodeAndItsCharacter) {
    // X key code 38 is the A key (scan code 0x1E).
    const auto msgs = KeyMessagesOf(Press(Qt::Key_A, Qt::NoModifier, "a", 38, 'a'), true);
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].message, msgKeyDown);
    EXPECT_EQ(msgs[0].word, 0x41u);
    EXPECT_EQ(KeyParamScanCode(msgs[0].param), 0x1E);
    EXPECT_EQ(msgs[1].message, msgChar);
    EXPECT_EQ(msgs[1].word, static_cast<std::uintptr_t>('a'));
    const auto up = KeyMessagesOf(Release(Qt::Key_A, Qt::NoModifier, 38, 'a'), true);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].message, msgKeyUp);
    EXPECT_FALSE(KeyIsDown(0x41));
}

TEST_F(KeyboardTest, AltMakesSystemMessagesAndSidesComeFromKeySymbols) {
    auto alt = KeyMessagesOf(Press(Qt::Key_Alt, Qt::AltModifier, QString(), 64, 0xFFE9), true);
    ASSERT_EQ(alt.size(), 1u);
    EXPECT_EQ(alt[0].message, msgSysKeyDown);
    EXPECT_EQ(alt[0].word, static_cast<std::uintptr_t>(vk::menu));
    EXPECT_TRUE(KeyIsDown(vk::lmenu));
    const auto x = KeyMessagesOf(Press(Qt::Key_X, Qt::AltModifier, "x", 53, 'x'), true);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_EQ(x[0].message, msgSysKeyDown);
    EXPECT_EQ(x[1].message, msgSysChar);
    KeyMessagesOf(Press(Qt::Key_Shift, Qt::AltModifier | Qt::ShiftModifier, QString(), 62, 0xFFE2),
                  true);
    EXPECT_TRUE(KeyIsDown(vk::rshift));
    EXPECT_FALSE(KeyIsDown(vk::lshift));
}

TEST_F(KeyboardTest, ModifiersFollowTheEventWhenAReleaseWasMissed) {
    SetKeyDown(vk::lcontrol, true);
    KeyMessagesOf(Press(Qt::Key_B, Qt::NoModifier, "b"), false);
    EXPECT_FALSE(KeyIsDown(vk::control));
}

TEST_F(KeyboardTest, RepeatedReleasesAreDropped) {
    KeyMessagesOf(Press(Qt::Key_Left, Qt::NoModifier, QString()), false);
    EXPECT_TRUE(KeyMessagesOf(Release(Qt::Key_Left, Qt::NoModifier, 0, 0, true), false).empty());
    const auto again =
        KeyMessagesOf(Press(Qt::Key_Left, Qt::NoModifier, QString(), 0, 0, true), false);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].word, static_cast<std::uintptr_t>(vk::left));
    EXPECT_NE(again[0].param & (1 << 30), 0);  // was down before
    EXPECT_EQ(KeyParamScanCode(again[0].param), 0x4B);
}

TEST_F(KeyboardTest, CharactersAreCodePageBytes) {
    const auto micro = KeyMessagesOf(Press(0, Qt::NoModifier, QString(QChar(0x00B5))), false);
    ASSERT_EQ(micro.size(), 2u);
    EXPECT_EQ(micro[1].word, 181u);
    const auto euro = KeyMessagesOf(Press(0, Qt::NoModifier, QString(QChar(0x20AC))), false);
    ASSERT_EQ(euro.size(), 2u);
    EXPECT_EQ(euro[1].word, 0x80u);
    // A character the code page lacks makes no character message.
    EXPECT_EQ(KeyMessagesOf(Press(0, Qt::NoModifier, QString(QChar(0x4E2D))), false).size(), 1u);
}

TEST(Cp1252Test, RoundTripOfEveryByte) {
    for (int b = 0; b < 256; ++b) {
        const char16_t u = Cp1252ToUnicode(static_cast<unsigned char>(b));
        EXPECT_EQ(UnicodeToCp1252(u), b) << b;
    }
    EXPECT_EQ(Cp1252ToUnicode(181), u'\u00B5');
    EXPECT_EQ(Cp1252ToUnicode(178), u'\u00B2');
    EXPECT_EQ(Cp1252ToUnicode(179), u'\u00B3');
    EXPECT_EQ(UnicodeToCp1252(0x4E2D), -1);
}

TEST(ScanCodeTest, StandardLayout) {
    EXPECT_EQ(StandardScanCode('A'), 0x1E);
    EXPECT_EQ(StandardScanCode('Z'), 0x2C);
    EXPECT_EQ(StandardScanCode('1'), 0x02);
    EXPECT_EQ(StandardScanCode('0'), 0x0B);
    EXPECT_EQ(StandardScanCode(vk::f1), 0x3B);
    EXPECT_EQ(StandardScanCode(vk::f12), 0x58);
    EXPECT_TRUE(IsExtendedKey(vk::home));
    EXPECT_FALSE(IsExtendedKey('A'));
}

TEST_F(KeyboardTest, X11LockStatesComeFromTheModifierMask) {
    // Caps Lock already on when the program started: the mask says so.
    const QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, 'A', 0x02, "A");
    KeyMessagesOf(e, true);
    EXPECT_TRUE(KeyIsToggled(vk::capital));
    EXPECT_FALSE(KeyIsToggled(vk::numLock));
    // Pressing Caps Lock flips the state the mask gave.
    const QKeyEvent caps(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier, 66, 0xFFE5,
                         0x02 | 0x10, QString());
    KeyMessagesOf(caps, true);
    EXPECT_FALSE(KeyIsToggled(vk::capital));
    EXPECT_TRUE(KeyIsToggled(vk::numLock));
}
