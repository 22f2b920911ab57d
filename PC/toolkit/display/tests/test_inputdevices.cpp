// The keyboard device (key entries to events, damage to redisplays, the debounced screen reset),
// the pointer reader (raw codes and the choice of window) and the motion scaler's setters.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "PC/toolkit/core/recordingdisplay.h"
#include "PC/toolkit/core/uimap.h"
#include "PC/toolkit/display/inputdevices.h"
#include "PC/toolkit/native/keytranslate.h"
#include "PC/toolkit/native/nativewindow.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "System/debug.h"
#include "System/timer.h"
#include "platform/kernel/thread.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/uitypes.h"
#include "platform/ui/window.h"

namespace {

namespace ui = platform::ui;
using tkt::FreshTitle;

void NoWake() {}

std::vector<std::string> debugLines;
int CatchDebug(DebugType, const char* format, va_list args) {
    char buffer[256];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    debugLines.emplace_back(buffer);
    return n;
}

// A screen display, an event manager over it and a keyboard device in it.
class DisplayInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tkt::StartGuiThread(); }

    void SetUp() override {
        SetCoreWakeHook(&NoWake);
        ui::ClearKeyState();
        title_ = FreshTitle();
        display_ = std::make_unique<UI_WIN32_DISPLAY>(title_.c_str(), 0);
        ASSERT_EQ(display_->installed, 1);
        events_ = std::make_unique<UI_EVENT_MANAGER>(display_.get());
        keyboard_ = new KeyboardDevice(DC_INPUT_ON);
        events_->Add(keyboard_);
        Drain();
    }
    void TearDown() override {
        events_.reset();
        display_.reset();
        displayResetHooks = DisplayResetHooks{};
        ui::ClearKeyState();
        SetCoreWakeHook(nullptr);
    }

    // Polls until nothing is left in the window's records and empties the queue.
    void Drain() {
        for (int i = 0; i < 64; ++i) keyboard_->Poll();
        UI_EVENT e;
        while (events_->Get(e, Q_NO_WAIT | Q_NO_POLL) == 0) {}
    }
    std::vector<UI_EVENT> Queued() {
        std::vector<UI_EVENT> out;
        UI_EVENT e;
        while (events_->Get(e, Q_NO_WAIT | Q_NO_POLL) == 0) out.push_back(e);
        return out;
    }
    // One poll's worth of events.
    std::vector<UI_EVENT> PollOnce() {
        keyboard_->Poll();
        return Queued();
    }
    std::intptr_t Message(std::uint32_t message, std::uintptr_t word, std::intptr_t param = 0) {
        return ui::SendMessage(display_->screenHandle, message, word, param);
    }
    void Resize(int w, int h) {
        Message(ui::msgSize, 0, static_cast<std::intptr_t>((h << 16) | w));
    }

    std::string title_;
    std::unique_ptr<UI_WIN32_DISPLAY> display_;
    std::unique_ptr<UI_EVENT_MANAGER> events_;
    KeyboardDevice* keyboard_ = nullptr;  // owned by the event manager
};

// ---- The keyboard device ----------------------------------------------------------------------

TEST_F(DisplayInput, AKeyboardDeviceIsAnInstalledKeyDeviceWithADelayedReset) {
    EXPECT_EQ(keyboard_->type, E_KEY);
    EXPECT_EQ(keyboard_->deviceState, DC_INPUT_ON);
    EXPECT_EQ(keyboard_->state, 1);
    ASSERT_NE(keyboard_->resetTimer, nullptr);
    EXPECT_FALSE(keyboard_->resetTimer->Expired());
    EXPECT_EQ(keyboard_->resetDelay, 1.0);

    EXPECT_EQ(keyboard_->Event(UI_EVENT(DC_INPUT_OFF, 0)), DC_INPUT_OFF);
    EXPECT_EQ(keyboard_->Event(UI_EVENT(DC_INPUT_HANDED_OFF, 0)), DC_INPUT_OFF);  // ignored
    EXPECT_EQ(keyboard_->Event(UI_EVENT(DC_INPUT_ON, 0)), DC_INPUT_ON);
}

struct KeyCase {
    const char* name;
    std::uint16_t character, keyCode, shift;
    int type, rawCode, modifiers, word1;
};

TEST_F(DisplayInput, KeyEntriesBecomeEvents) {
    const KeyCase cases[] = {
        {"plain key", 'a', 0, 0, E_KEY, 0, 0, 'a'},
        {"command 5000/6006", 6006, KEY_COMMAND, 5000, 5000, 6006, 8, 6006},
        {"auto program", 0, KEY_COMMAND, kCommandAutoProgram, kCommandAutoProgram, 0, 0xB, 0},
        {"alt alone", 0, KEY_ALT_ALONE, SS_ALT, S_ALT_KEY, 0, SS_ALT, 0},
        {"focus in", 0, KEY_FOCUS_IN, 0, msgFocusIn, 0, 0, 0},
        {"focus out", 0, KEY_FOCUS_OUT, 0, msgFocusOut, 0, 0, 0},
        {"forwarded", 0x4BE0, KEY_FORWARDED, 0, msgForwardedKey, 0x4BE0, 0, 0x4BE0},
        {"close", 0, KEY_CLOSE, 0, E_KEY, KEY_CLOSE, 0, 0},
        // Ctrl+Alt with a code whose low byte is 0 gets 0xD0 there.
        {"ctrl+alt+F1", 0, 0x6800, SS_CTRL | SS_ALT, E_KEY, 0x68D0, SS_CTRL | SS_ALT, 0},
        // Shift turns a grey cursor key's 0xE0 into 0xE1, and sets both Shift bits.
        {"shift+left", 0, 0x4BE0, SS_RIGHT_SHIFT, E_KEY, 0x4BE1, 3, 0},
        {"left shift+F1", 0, 0x5400, SS_LEFT_SHIFT | SS_CAPS_ON, E_KEY, 0x5400, 3, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The ring stores the key code in the high word of the value and the character in the low.
        if (c.keyCode == KEY_COMMAND)
            display_->keyRing->PutCommand(c.shift, c.character);
        else
            display_->keyRing->Put((static_cast<std::uint32_t>(c.keyCode) << 16) | c.character,
                                   c.shift);
        const auto got = PollOnce();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].type, c.type);
        EXPECT_EQ(got[0].rawCode, c.rawCode);
        EXPECT_EQ(got[0].modifiers, c.modifiers);
        EXPECT_EQ(got[0].Word(0), c.shift);
        EXPECT_EQ(got[0].Word(1), c.word1);
    }
}

TEST_F(DisplayInput, ACommandEntryIsWrittenToTheDebugLog) {
    debugLines.clear();
    SetDebugOutputHook(&CatchDebug);
    display_->keyRing->PutCommand(5000, 6006);
    const auto got = PollOnce();
    SetDebugOutputHook(nullptr);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, 5000);
    EXPECT_EQ(got[0].rawCode, 6006);
    ASSERT_EQ(debugLines.size(), 1u);
    EXPECT_EQ(debugLines[0], "Custom_event: 6006\n");
}

TEST_F(DisplayInput, KeysAreDroppedWhileTheDeviceIsOffButRedisplaysAreNot) {
    keyboard_->Event(UI_EVENT(DC_INPUT_OFF, 0));
    display_->keyRing->Put('a', 0);
    EXPECT_TRUE(PollOnce().empty());
    display_->damage->Add(10, 20, 30, 40);
    const auto got = PollOnce();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, S_REDISPLAY_REGION);
    EXPECT_EQ(got[0].GetRegion(), (Region{10, 20, 29, 39}));
}

TEST_F(DisplayInput, TheDamageIsTakenOnlyWhenNoKeyWaits) {
    display_->damage->Add(0, 0, 50, 60);
    display_->keyRing->Put('a', 0);
    display_->keyRing->Put('b', 0);

    auto got = PollOnce();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, E_KEY);
    EXPECT_EQ(got[0].Word(1), 'a');
    got = PollOnce();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Word(1), 'b');
    got = PollOnce();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, S_REDISPLAY_REGION);
    EXPECT_EQ(got[0].GetRegion(), (Region{0, 0, 49, 59}));
    EXPECT_TRUE(PollOnce().empty());
    // The same size: no reset is planned.
    EXPECT_EQ(display_->width, 640);
    EXPECT_EQ(display_->height, 480);
}

TEST_F(DisplayInput, WithoutAnEventManagerNothingIsQueuedAndNothingBreaks) {
    display_->keyRing->Put('a', 0);
    UI_EVENT_MANAGER* saved = eventManager;
    eventManager = nullptr;
    keyboard_->Poll();
    eventManager = saved;
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(display_->keyRing->hasData.load(), 0);
}

TEST_F(DisplayInput, AltAloneGivesTheAltKeyEventButAltXDoesNot) {
    Message(ui::msgSetFocus, 0);
    Drain();

    // Alt pressed and released alone.
    ui::SetKeyDown(ui::vk::lmenu, true);
    Message(ui::msgSysKeyDown, ui::vk::menu);
    ui::SetKeyDown(ui::vk::lmenu, false);
    Message(ui::msgKeyUp, ui::vk::menu);
    std::vector<UI_EVENT> got;
    for (int i = 0; i < 8; ++i)
        for (const UI_EVENT& e : PollOnce()) got.push_back(e);
    int altAlone = 0;
    for (const UI_EVENT& e : got) altAlone += e.type == S_ALT_KEY;
    EXPECT_EQ(altAlone, 1);

    // Alt+X: the key, and no Alt event.
    got.clear();
    ui::SetKeyDown(ui::vk::lmenu, true);
    Message(ui::msgSysKeyDown, ui::vk::menu);
    Message(ui::msgSysKeyDown, 'X');
    Message(ui::msgSysChar, 'x');
    Message(ui::msgSysKeyUp, 'X');
    ui::SetKeyDown(ui::vk::lmenu, false);
    Message(ui::msgKeyUp, ui::vk::menu);
    for (int i = 0; i < 8; ++i)
        for (const UI_EVENT& e : PollOnce()) got.push_back(e);
    bool altX = false;
    for (const UI_EVENT& e : got) {
        EXPECT_NE(e.type, S_ALT_KEY);
        if (e.type == E_KEY && e.rawCode == 0x2D00) {
            altX = true;
            EXPECT_EQ(e.modifiers & SS_ALT, SS_ALT);
        }
    }
    EXPECT_TRUE(altX);
}

// ---- The screen reset -------------------------------------------------------------------------

// Records the devices' events.
class WatchDevice : public UI_DEVICE {
public:
    explicit WatchDevice(std::vector<std::string>& log)
        : UI_DEVICE(E_MOUSE, DC_INPUT_ON), log_(log) {}
    int Event(const UI_EVENT& event) override {
        log_.push_back("device " + EventName(event.type));
        return event.type;
    }
    void Poll() override {}

private:
    std::vector<std::string>& log_;
};

TEST(DisplayReset, RebuildsTheScreenForTheDisplaySizeInOrder) {
    RecordingDisplay display(800, 600);
    display.DefineRegion(2, 10, 10, 100, 100);
    display.Clear();
    std::vector<std::string> log;
    {
        UI_EVENT_MANAGER events(&display);
        auto* keyboard = new KeyboardDevice(DC_INPUT_ON);
        events.Add(keyboard);
        events.Add(new WatchDevice(log));
        log.clear();
        displayResetHooks.windowManagerEvent = [&](const UI_EVENT& e) {
            log.push_back(std::string("manager ") + EventName(e.type) +
                          (e.data.data ? " display" : ""));
            return e.type;
        };
        displayResetHooks.setScreenSize = [&](int w, int h) {
            log.push_back("size " + std::to_string(w) + "x" + std::to_string(h) + " after " +
                          std::to_string(display.Calls().size()) + " calls");
        };

        keyboard->ResetDisplay();
        displayResetHooks = DisplayResetHooks{};
    }
    displayObject = nullptr;
    const std::vector<std::string> expected = {
        "device " + EventName(DC_INPUT_HANDED_OFF),
        "manager " + EventName(S_RESET_DISPLAY),
        "device " + EventName(S_DEINITIALIZE),  // S_RESET_DISPLAY without a display
        "size 800x600 after 2 calls",           // the screen was made background first
        "device " + EventName(S_INITIALIZE),    // S_RESET_DISPLAY with the display
        "manager " + EventName(S_RESET_DISPLAY) + " display",
        "device " + EventName(DC_INPUT_ON),
    };
    EXPECT_EQ(log, expected);

    ASSERT_EQ(display.Calls().size(), 2u);
    const DisplayCall& define = display.Calls()[0];
    EXPECT_EQ(define.op, "DefineRegion");
    EXPECT_EQ(define.screenID, kBackgroundScreen);
    EXPECT_EQ(define.args, (std::vector<int>{0, 0, 799, 599}));
    const DisplayCall& fill = display.Calls()[1];
    EXPECT_EQ(fill.op, "Rectangle");
    EXPECT_EQ(fill.screenID, kWholeScreen);
    EXPECT_EQ(fill.args, (std::vector<int>{0, 0, 799, 599, 0, 1, 0}));
    EXPECT_TRUE(fill.hasPalette);
    EXPECT_EQ(fill.palette, backgroundPalette);
    EXPECT_FALSE(fill.hasClip);
    ASSERT_NE(display.FirstRegion(), nullptr);
    EXPECT_EQ(display.FirstRegion()->Next(), nullptr);
}

TEST_F(DisplayInput, TwoResizesGiveOneResetADelayAfterTheSecond) {
    using Clock = std::chrono::steady_clock;
    // The delay is shortened so that the test stays quick; the order of things is the same.
    keyboard_->resetDelay = 0.3;
    int resets = 0;
    Clock::time_point resetAt;
    std::pair<int, int> size;
    displayResetHooks.setScreenSize = [&](int w, int h) {
        ++resets;
        resetAt = Clock::now();
        size = {w, h};
    };
    // Lets the timer's action run on this thread (the arming thread) while waiting.
    const auto waitFor = [](double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) platform::AlertableSleep(5);
    };

    Resize(600, 400);
    auto got = PollOnce();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, S_REDISPLAY_REGION);
    // A size message damages an empty area at the new corner.
    EXPECT_EQ(got[0].GetRegion(), (Region{600, 400, 599, 399}));
    EXPECT_EQ(display_->width, 600);
    EXPECT_EQ(display_->height, 400);

    waitFor(0.15);
    Resize(700, 500);
    const Clock::time_point second = Clock::now();
    PollOnce();
    EXPECT_EQ(display_->width, 700);

    // The first size change alone would have reset the screen by now.
    waitFor(0.2);
    EXPECT_EQ(resets, 0);

    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (resets == 0 && Clock::now() < deadline) platform::AlertableSleep(5);
    ASSERT_EQ(resets, 1);
    EXPECT_GE(std::chrono::duration<double>(resetAt - second).count(), 0.29);
    EXPECT_EQ(size, (std::pair<int, int>{700, 500}));
    waitFor(0.1);
    EXPECT_EQ(resets, 1);
}

// ---- The pointer reader -----------------------------------------------------------------------

class CatchPointer : public MouseScaler {
public:
    void OnPointerInput(PointerRecord* input) override { got.push_back(*input); }
    std::vector<PointerRecord> got;
};

class DisplayPointer : public DisplayInput {
protected:
    void SetUp() override {
        DisplayInput::SetUp();
        reader_.target = &target_;
        display_->mouseRing->Flush();
    }
    void TearDown() override {
        if (image_.window) {
            RequestRecord destroy;
            destroy.code = DR_WINDOW_DESTROY;
            destroy.window = image_.window;
            DisplayDriver(&destroy);
        }
        DisplayInput::TearDown();
    }
    void OpenImageWindow() {
        image_.code = DR_IMAGE_CREATE;
        image_.title = "Pointer image";
        ASSERT_EQ(DisplayDriver(&image_), 1);
        ASSERT_NE(image_.mouseRing, nullptr);
        image_.mouseRing->Flush();
        reader_.SetImageWindow(image_.window, image_.mouseRing);
    }
    PointerRecord Next() {
        target_.got.clear();
        reader_.Poll();
        EXPECT_EQ(target_.got.size(), 1u);
        return target_.got.empty() ? PointerRecord{} : target_.got[0];
    }

    PointerReader reader_;
    CatchPointer target_;
    ImageCreateRecord image_;
};

TEST_F(DisplayPointer, RawCodesTellButtonsDownAndChangedWithTheModifiers) {
    MouseRing& ring = *display_->mouseRing;
    reader_.Poll();
    EXPECT_TRUE(target_.got.empty());  // nothing waits

    ring.Put(10, 10, 0x01, 0);
    PointerRecord r = Next();
    EXPECT_EQ(r.rawCode, 0x1100);  // left newly down
    EXPECT_EQ(r.source, PointerReader::kScreenSource);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 10);
    EXPECT_EQ(r.xMotion, 0);  // the first entry has nothing to move from
    ring.Put(13, 8, 0x01, 0);
    r = Next();
    EXPECT_EQ(r.rawCode, 0x0100);  // still down
    EXPECT_EQ(r.xMotion, 3);
    EXPECT_EQ(r.yMotion, -2);
    ring.Put(13, 8, 0x03, SS_LEFT_SHIFT);
    r = Next();
    EXPECT_EQ(r.rawCode, 0x2303);  // right newly down, left held, either Shift sets both bits
    ring.Put(13, 8, 0x00, SS_CTRL | SS_ALT | SS_NUM_ON);
    r = Next();
    EXPECT_EQ(r.rawCode, 0x300C);  // both released
    EXPECT_EQ(reader_.lastButtons, 0);
    EXPECT_EQ(reader_.rawCode, 0x300C);
    // The middle button and the double-click marks do not count.
    ring.Put(13, 8, 0x10 | MouseRing::kLeftDouble, 0);
    EXPECT_EQ(Next().rawCode, 0x0000);
}

TEST_F(DisplayPointer, AResetMarkerSetsTheSourceToNoneAndReportsNoMotion) {
    MouseRing& ring = *display_->mouseRing;
    ring.Put(100, 100, 0, 0);
    Next();
    ring.Put(0, 0, MouseRing::kResetMarker, 0);
    PointerRecord r = Next();
    EXPECT_EQ(r.source, PointerReader::kNoSource);
    EXPECT_EQ(r.xMotion, 0);
    EXPECT_EQ(r.yMotion, 0);
    ring.Put(120, 90, 0, 0);
    r = Next();
    EXPECT_EQ(r.source, PointerReader::kScreenSource);
    EXPECT_EQ(r.xMotion, 0);  // motion starts again after the marker
}

TEST_F(DisplayPointer, TheReaderStaysWithTheWindowThatLastDelivered) {
    OpenImageWindow();
    MouseRing& screen = *display_->mouseRing;
    MouseRing& image = *image_.mouseRing;

    // No source yet: the image window goes first.
    screen.Put(1, 1, 0x01, 0);
    image.Put(2, 2, 0, 0);
    PointerRecord r = Next();
    EXPECT_EQ(r.source, PointerReader::kImageSource);
    EXPECT_EQ(r.x, 2);
    r = Next();
    EXPECT_EQ(r.source, PointerReader::kScreenSource);
    EXPECT_EQ(r.x, 1);

    // Now the screen window delivered last: it goes first while it has data.
    image.Put(4, 4, 0, 0);
    screen.Put(3, 3, 0x01, 0);
    r = Next();
    EXPECT_EQ(r.source, PointerReader::kScreenSource);
    EXPECT_EQ(r.x, 3);
    r = Next();
    EXPECT_EQ(r.source, PointerReader::kImageSource);
    EXPECT_EQ(r.x, 4);
}

// ---- The motion scaler ------------------------------------------------------------------------

TEST(DisplayMouseScaler, RatiosSpeedAndStart) {
    CatchPointer scaler;
    EXPECT_EQ(scaler.xRatio, 1.0f);
    EXPECT_EQ(scaler.yRatio, 1.0f);
    EXPECT_EQ(scaler.xo, 0.0f);
    EXPECT_EQ(scaler.yo, 0.0f);
    EXPECT_EQ(scaler.shiftFactor, 1.0f);
    scaler.SetRatio(2.5f);
    EXPECT_EQ(scaler.yRatio, 2.5f);  // -1 takes the x ratio
    scaler.SetRatio(2.0f, 0.5f);
    EXPECT_EQ(scaler.xRatio, 2.0f);
    EXPECT_EQ(scaler.yRatio, 0.5f);
    scaler.SetRatios(3.0f, -1.0f);
    EXPECT_EQ(scaler.yRatio, 3.0f);

    EXPECT_EQ(mouseSpeed, 10);
    MouseScaler::SetSpeed(15);
    EXPECT_EQ(mouseSpeed, 15);
    MouseScaler::SetSpeed(10);
}

}  // namespace
