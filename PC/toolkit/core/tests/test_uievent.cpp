#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PC/toolkit/core/recordingdisplay.h"
#include "PC/toolkit/core/uievent.h"
#include "PC/toolkit/core/uitime.h"

namespace {

std::vector<std::string> deviceLog;

// A device that notes every event it is sent and can queue events when polled.
struct TestDevice : UI_DEVICE {
    TestDevice(int kind, const char* name_) : UI_DEVICE(kind, 0), name(name_) {}
    int Event(const UI_EVENT& event) override {
        deviceLog.push_back(name + ":" + EventName(event.type));
        return answer != 0 ? answer : event.type;
    }
    void Poll() override {
        ++polls;
        if (eventManager) {
            seenDepth = eventManager->getDepth;
            seenFlags = eventManager->getFlags;
        }
        if (putOnPoll > 0 && polls == putOnPoll && eventManager)
            eventManager->Put(UI_EVENT(E_KEY, 0x1C0D), Q_END);
    }
    std::string name;
    int answer = 0;
    int polls = 0;
    int putOnPoll = 0;
    int seenDepth = -1;
    int seenFlags = -1;
};

class CoreEventManagerTest : public ::testing::Test {
protected:
    void SetUp() override { deviceLog.clear(); }
    RecordingDisplay display;
    UI_EVENT_MANAGER manager{&display, 100};
};

}  // namespace

TEST(CoreUiEventNames, EveryTableEntryAndUnknownCodes) {
    const std::pair<int, const char*> events[] = {
        {0, "E_DEVICE_FIRST"},
        {1, "E_MSWINDOWS"},
        {2, "E_OS2"},
        {3, "E_MOTIF"},
        {10, "E_KEY"},
        {30, "E_MOUSE"},
        {50, "E_CURSOR"},
        {99, "E_DEVICE_LAST"},
        {-999, "S_SYSTEM_FIRST"},
        {-1, "S_SYSTEM_LAST"},
        {-2, "S_UNKNOWN"},
        {-3, "S_NO_OBJECT"},
        {-4, "S_MINIMIZE"},
        {-5, "S_MAXIMIZE"},
        {-6, "S_ALT_KEY"},
        {-7, "S_CONTINUE"},
        {-8, "S_ERROR_RESPONSE"},
        {-9, "S_INITIALIZE"},
        {-10, "S_CREATE"},
        {-11, "S_CLOSE"},
        {-13, "S_NON_CURRENT"},
        {-14, "S_MOVE"},
        {-17, "S_REDISPLAY"},
        {-18, "S_CLOSE_TEMPORARY"},
        {-20, "S_DEINITIALIZE"},
        {-21, "S_REGION_DEFINE"},
        {-24, "S_CASCADE"},
        {-25, "S_RESTORE"},
        {-26, "S_REGISTER_OBJECT"},
        {-27, "S_RESIZE"},
        {-28, "S_REDISPLAY_REGION"},
        {-29, "S_REDISPLAY_SCROLL"},
        {-30, "S_FIND_CURRENT"},
        {-100, "S_POSITION"},
        {-200, "S_SIZE"},
        {-201, "S_CHANGE"},
        {-202, "S_DISPLAY_ACTIVE"},
        {-203, "S_DISPLAY_INACTIVE"},
        {-204, "S_CURRENT"},
        {-300, "S_VSCROLL"},
        {-301, "S_HSCROLL"},
        {-302, "S_VSCROLL_SET"},
        {-303, "S_HSCROLL_SET"},
        {-304, "S_VSCROLL_CHECK"},
        {-305, "S_HSCROLL_CHECK"},
        {-306, "S_SCROLL_TOP"},
        {-400, "S_ADD_OBJECT"},
        {-401, "S_SUBTRACT_OBJECT"},
        {-402, "S_RESET_DISPLAY"},
        {-450, "S_VERIFY_STATUS"},
        {-500, "S_MDICHILD_EVENT"},
        {100, "L_LOGICAL_FIRST"},
        {9999, "L_LOGICAL_LAST"},
        {1000, "L_EXIT"},
        {1001, "L_VIEW"},
        {1002, "L_SELECT"},
        {1003, "L_BEGIN_SELECT"},
        {1004, "L_CONTINUE_SELECT"},
        {1005, "L_END_SELECT"},
        {1006, "L_BEGIN_ESCAPE"},
        {1007, "L_CONTINUE_ESCAPE"},
        {1008, "L_END_ESCAPE"},
        {1009, "L_HELP"},
        {1010, "L_CANCEL"},
        {1011, "L_EXIT_FUNCTION"},
        {1012, "L_DOUBLE_CLICK"},
        {1013, "L_MOVE"},
        {1014, "L_SIZE"},
        {1015, "L_ENTER"},
        {1040, "L_NEXT_WINDOW"},
        {1041, "L_PREVIOUS_WINDOW"},
        {1050, "L_UP"},
        {1051, "L_DOWN"},
        {1052, "L_LEFT"},
        {1053, "L_RIGHT"},
        {1054, "L_PREVIOUS"},
        {1055, "L_NEXT"},
        {1056, "L_FIRST"},
        {1057, "L_LAST"},
        {1058, "L_PGUP"},
        {1059, "L_PGDN"},
        {1101, "L_BEGIN_MARK"},
        {1102, "L_CONTINUE_MARK"},
        {1103, "L_END_MARK"},
        {1104, "L_CUT"},
        {1105, "L_PASTE"},
        {1106, "L_CUT_PASTE"},
        {1107, "L_MARK"},
        {1127, "L_COPY_MARK"},
        {1108, "L_DELETE"},
        {1109, "L_DELETE_WORD"},
        {1110, "L_DELETE_EOL"},
        {1114, "L_INSERT_TOGGLE"},
        {1115, "L_WORD_LEFT"},
        {1116, "L_WORD_RIGHT"},
        {1117, "L_BOL"},
        {1118, "L_EOL"},
        {1119, "L_BACKSPACE"},
        {500, "L_MDICHILD_EVENT"},
        {10000, "msgCommand"},
        {10001, "msgSelect"},
        {10002, "msgUnselect"},
        {10003, "msgCanClose"},
        {10004, "msgDoubleClick"},
        {10005, "msgOpen"},
        {10030, "msgUpdate"},
        {11000, "msgRemoveWindow"},
    };
    for (const auto& [code, name] : events) EXPECT_EQ(EventName(code), name) << code;
    // Program codes without a trace entry, and codes nobody named.
    for (int code :
         {10031, 10032, 10033, 10034, 10035, 10036, 10040, 10041, 11001, 12345, -12, 1540, -511})
        EXPECT_EQ(EventName(code), std::to_string(code));

    const std::pair<int, const char*> ids[] = {
        {65535, "end"},
        {-1, "end"},
        {1, "border"},
        {2, "button"},
        {3, "date"},
        {4, "formatted_string"},
        {5, "icon"},
        {6, "integer"},
        {7, "maximize_button"},
        {8, "minimize_button"},
        {9, "number"},
        {11, "prompt"},
        {12, "real"},
        {13, "string"},
        {15, "text"},
        {16, "time"},
        {17, "title"},
        {18, "window_object"},
        {19, "pop_up_item"},
        {20, "help_context"},
        {21, "bitmap_image"},
        {22, "icon_image"},
        {23, "group"},
        {24, "bignum"},
        {1000, "matrix"},
        {1001, "list"},
        {1002, "pop_up_menu"},
        {1003, "pull_down_item"},
        {1004, "pull_down_menu"},
        {1005, "scroll_bar"},
        {1006, "system_button"},
        {1007, "window"},
        {1008, "combo_box"},
        {1009, "tool_bar"},
        {1010, "vt_list"},
        {1011, "hz_list"},
        {2000, "display"},
        {2001, "event_manager"},
        {2002, "window_manager"},
        {2100, "outline"},
        {2101, "white_shadow"},
        {2102, "light_shadow"},
        {2103, "dark_shadow"},
        {2104, "black_shadow"},
        {2105, "menu"},
        {2106, "menu_item"},
        {2107, "hot_key"},
        {11001, "idPadding"},
        {11002, "idGroupBorder"},
        {11003, "idParmControl"},
        {11004, "idOptionEntry"},
        {12000, "idStatusBar"},
        {12001, "idTopMenuBar"},
        {12002, "idPullDownItem"},
        {12003, "idPopUpItem"},
        {12004, "idButtonBar"},
        {12005, "idToolBar"},
        {12006, "idToolBarItem"},
    };
    for (const auto& [id, name] : ids) EXPECT_EQ(ObjectIdName(id), name) << id;
    for (int id : {0, 10, 14, 25, 2108, 65534, 70000})
        EXPECT_EQ(ObjectIdName(id), std::to_string(id));
}

TEST(CoreUiEventRecord, ConstructorsFillTheWordsTheyName) {
    UI_EVENT plain;
    EXPECT_EQ(plain.type, 0);
    EXPECT_EQ(plain.rawCode, 0);
    EXPECT_EQ(plain.modifiers, 0);
    int target = 0;
    UI_EVENT withPointer(msgCommand, 7, &target);
    EXPECT_EQ(withPointer.Pointer(), &target);
    UI_EVENT withWord(S_POSITION, 0, 42);
    EXPECT_EQ(withWord.Word(0), 42);
    UI_EVENT withRegion(S_REDISPLAY_REGION, 0, Region{1, 2, 3, 4});
    EXPECT_EQ(withRegion.GetRegion(), (Region{1, 2, 3, 4}));
    EXPECT_EQ(withRegion.modifiers, 0);
}

TEST_F(CoreEventManagerTest, ConstructorSetsTheGlobals) {
    EXPECT_EQ(eventManager, &manager);
    EXPECT_EQ(displayObject, &display);
    EXPECT_EQ(manager.getDepth, 0);
}

TEST_F(CoreEventManagerTest, FullQueueDropsTheNewEvent) {
    for (int i = 0; i < 101; ++i) manager.Put(UI_EVENT(E_KEY, i), Q_END);
    EXPECT_EQ(manager.QueuedCount(), 100);
    UI_EVENT event;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(manager.Get(event, Q_NO_WAIT), 0);
        EXPECT_EQ(event.rawCode, i);
    }
    EXPECT_EQ(manager.Get(event, Q_NO_WAIT), S_UNKNOWN);
    // The elements are recycled: the queue takes 100 again.
    for (int i = 0; i < 100; ++i) manager.Put(UI_EVENT(E_KEY, i), Q_END);
    EXPECT_EQ(manager.QueuedCount(), 100);
}

TEST_F(CoreEventManagerTest, PutPositionAndGetFlags) {
    manager.Put(UI_EVENT(E_KEY, 'A'), Q_END);
    manager.Put(UI_EVENT(E_KEY, 'B'), Q_FRONT);
    manager.Put(UI_EVENT(E_KEY, 'C'), Q_END);
    UI_EVENT event;
    // Peek leaves the event queued; the next Get takes the same one.
    ASSERT_EQ(manager.Get(event, Q_NO_WAIT | Q_PEEK), 0);
    EXPECT_EQ(event.rawCode, 'B');
    ASSERT_EQ(manager.Get(event, Q_NO_WAIT), 0);
    EXPECT_EQ(event.rawCode, 'B');
    ASSERT_EQ(manager.Get(event, Q_NO_WAIT | Q_NEWEST), 0);
    EXPECT_EQ(event.rawCode, 'C');
    ASSERT_EQ(manager.Get(event, Q_NO_WAIT), 0);
    EXPECT_EQ(event.rawCode, 'A');

    UI_EVENT untouched(77, 88);
    EXPECT_EQ(manager.Get(untouched, Q_NO_WAIT), S_UNKNOWN);
    EXPECT_EQ(untouched.type, 77);
    EXPECT_EQ(manager.getDepth, 0);
    EXPECT_EQ(manager.getFlags, 0);
}

TEST_F(CoreEventManagerTest, GetPollsUntilADeviceQueues) {
    auto* keyboard = new TestDevice(E_KEY, "key");
    keyboard->putOnPoll = 3;
    manager.Add(keyboard);
    UI_EVENT event;
    EXPECT_EQ(manager.Get(event, 0), 0);
    EXPECT_EQ(keyboard->polls, 3);
    EXPECT_EQ(event.rawCode, 0x1C0D);
    // A poll sees the running Get and its flags.
    EXPECT_EQ(keyboard->seenDepth, 1);
    EXPECT_EQ(keyboard->seenFlags, 0);
    manager.Get(event, Q_NO_WAIT | Q_PEEK);
    EXPECT_EQ(keyboard->seenFlags, Q_NO_WAIT | Q_PEEK);
    const int polls = keyboard->polls;
    manager.Get(event, Q_NO_WAIT | Q_NO_POLL);
    EXPECT_EQ(keyboard->polls, polls);
    EXPECT_EQ(manager.getDepth, 0);
}

TEST_F(CoreEventManagerTest, KeyWaitingLooksBehindOtherEventsAndTakesNothing) {
    EXPECT_FALSE(manager.KeyWaiting());
    manager.Put(UI_EVENT(E_MOUSE, 0), Q_END);
    EXPECT_FALSE(manager.KeyWaiting());
    auto* keyboard = new TestDevice(E_KEY, "key");
    keyboard->putOnPoll = 2;
    manager.Add(keyboard);
    EXPECT_FALSE(manager.KeyWaiting());
    EXPECT_TRUE(manager.KeyWaiting()) << "the key the second poll queued, behind the pointer";
    EXPECT_EQ(manager.QueuedCount(), 2);
}

TEST_F(CoreEventManagerTest, DevicesAreKeptInKindOrderAndAddedOnce) {
    auto* caret = new TestDevice(E_CURSOR, "caret");
    auto* pointer = new TestDevice(E_MOUSE, "pointer");
    auto* keyboard = new TestDevice(E_KEY, "key");
    manager + caret + pointer + keyboard;
    manager.Add(pointer);
    manager.Add(nullptr);
    EXPECT_EQ(deviceLog, (std::vector<std::string>{"caret:S_INITIALIZE", "pointer:S_INITIALIZE",
                                                   "key:S_INITIALIZE"}));
    ASSERT_EQ(manager.UI_NODELIST::Count(), 3);
    EXPECT_EQ(manager.First(), keyboard);
    EXPECT_EQ(manager.First()->Next(), pointer);
    EXPECT_EQ(manager.First()->Next()->Next(), caret);

    // The display goes away: every device is deinitialised, in list order.
    deviceLog.clear();
    EXPECT_EQ(manager.Event(UI_EVENT(S_RESET_DISPLAY, 0, nullptr), E_DEVICE), S_DEINITIALIZE);
    EXPECT_EQ(deviceLog, (std::vector<std::string>{"key:S_DEINITIALIZE", "pointer:S_DEINITIALIZE",
                                                   "caret:S_DEINITIALIZE"}));

    // A new display: stored, made global, and every device initialised again.
    RecordingDisplay other(800, 600);
    deviceLog.clear();
    EXPECT_EQ(manager.Event(UI_EVENT(S_RESET_DISPLAY, 0, &other)), S_RESET_DISPLAY);
    EXPECT_EQ(manager.Display(), &other);
    EXPECT_EQ(displayObject, &other);
    EXPECT_EQ(deviceLog, (std::vector<std::string>{"key:S_INITIALIZE", "pointer:S_INITIALIZE",
                                                   "caret:S_INITIALIZE"}));
    EXPECT_EQ(manager.First(), keyboard);
    EXPECT_EQ(manager.UI_NODELIST::Count(), 3);

    // Subtract deinitialises but does not delete; a device not listed is left alone.
    deviceLog.clear();
    manager.Subtract(pointer);
    manager.Subtract(pointer);
    EXPECT_EQ(deviceLog, (std::vector<std::string>{"pointer:S_DEINITIALIZE"}));
    EXPECT_EQ(manager.UI_NODELIST::Count(), 2);
    delete pointer;
    manager.Event(UI_EVENT(S_RESET_DISPLAY, 0, &display));
}

TEST_F(CoreEventManagerTest, EventsAndDeviceCommandsReachTheirKind) {
    auto* keyboard = new TestDevice(E_KEY, "key");
    auto* caret = new TestDevice(E_CURSOR, "caret");
    keyboard->answer = 5;
    caret->answer = 6;
    manager + keyboard + caret;
    deviceLog.clear();
    EXPECT_EQ(manager.Event(UI_EVENT(S_POSITION, 0), E_CURSOR), 6);
    EXPECT_EQ(manager.Event(UI_EVENT(S_POSITION, 0), E_MOUSE), S_UNKNOWN);
    EXPECT_EQ(manager.Event(UI_EVENT(S_POSITION, 0), E_DEVICE), 6);
    EXPECT_EQ(deviceLog,
              (std::vector<std::string>{"caret:S_POSITION", "key:S_POSITION", "caret:S_POSITION"}));

    EXPECT_EQ(manager.DeviceEvent(E_CURSOR, DC_CARET_OFF), 6);
    EXPECT_EQ(manager.DeviceEvent(E_MOUSE, DC_CARET_OFF), DC_CARET_OFF);
    EXPECT_EQ(manager.DevicePosition(E_MOUSE, 1, 2), S_POSITION);
    EXPECT_EQ(manager.DevicePosition(E_KEY, 1, 2), 5);
}

TEST(CoreUiEventManagerEmpty, DeviceEventWithoutDeviceAnswersTheCode) {
    RecordingDisplay display;
    UI_EVENT_MANAGER manager(&display);
    EXPECT_EQ(manager.DeviceEvent(E_CURSOR, 1280), 1280);
    EXPECT_EQ(manager.Event(UI_EVENT(S_RESET_DISPLAY, 0, nullptr)), S_UNKNOWN);
}

class CoreCaretTest : public ::testing::Test {
protected:
    CoreCaretTest() {
        UI_CARET_DEVICE::ResetBlinkClock();
        caret = new UI_CARET_DEVICE();
        manager.Add(caret);
        display.Clear();
    }
    UiTestClock clock{1000};
    RecordingDisplay display{640, 480};
    UI_EVENT_MANAGER manager{&display};
    UI_CARET_DEVICE* caret;
};

TEST_F(CoreCaretTest, PositionShowsAHiddenCaretOnce) {
    EXPECT_EQ(caret->state, 1);
    EXPECT_EQ(caret->deviceState, DC_CARET_OFF);
    EXPECT_EQ(caret->image, DC_CARET_INSERT);
    caret->deviceState = DC_CARET_HIDDEN;
    EXPECT_EQ(manager.DevicePosition(E_CURSOR, 10, 20), S_POSITION);
    EXPECT_EQ(display.Log(), "SetCaret s=0 1 10 20 2 10");
    EXPECT_TRUE(display.caretShown);
    display.Clear();
    manager.DevicePosition(E_CURSOR, 10, 20);
    EXPECT_EQ(display.Log(), "");
}

TEST_F(CoreCaretTest, ImagesOffAndDeinitialise) {
    UI_EVENT image(DC_CARET_OVERSTRIKE, 14);
    EXPECT_EQ(caret->Event(image), DC_CARET_OVERSTRIKE);
    EXPECT_EQ(caret->height, 14);
    EXPECT_EQ(caret->deviceState, DC_CARET_ON);
    EXPECT_EQ(display.Log(), "SetCaret s=0 1 0 0 1 14");
    display.Clear();
    manager.DeviceEvent(E_CURSOR, DC_CARET_OFF);
    EXPECT_EQ(display.Log(), "PositionCaret s=0 1 640 480");
    EXPECT_FALSE(display.caretShown);
    display.Clear();
    manager.Subtract(caret);
    EXPECT_EQ(caret->deviceState, DC_CARET_HIDDEN);
    EXPECT_EQ(display.Log(), "PositionCaret s=0 1 640 480");
    // Initialising again draws even when nothing else changed.
    display.Clear();
    manager.Add(caret);
    EXPECT_EQ(display.Log(), "PositionCaret s=0 1 640 480");
}

TEST_F(CoreCaretTest, BlinksEveryFortyHundredthsWhileOn) {
    manager.DevicePosition(E_CURSOR, 5, 6);
    manager.DeviceEvent(E_CURSOR, DC_CARET_ON);
    display.Clear();
    UI_EVENT event;
    manager.Get(event, Q_NO_WAIT);  // starts the blink clock
    clock.Advance(40);
    manager.Get(event, Q_NO_WAIT);
    EXPECT_EQ(display.Log(), "");
    clock.Advance(1);
    manager.Get(event, Q_NO_WAIT);
    EXPECT_EQ(caret->deviceState, DC_CARET_HIDDEN);
    EXPECT_EQ(display.Log(), "PositionCaret s=0 1 640 480");
    display.Clear();
    caret->offsetX = 3;
    clock.Advance(41);
    manager.Get(event, Q_NO_WAIT);
    EXPECT_EQ(caret->deviceState, DC_CARET_ON);
    EXPECT_EQ(display.Log(), "SetCaret s=0 1 8 6 2 10");
    // A clock that went backwards blinks as well.
    display.Clear();
    clock.Advance(-100);
    manager.Get(event, Q_NO_WAIT);
    EXPECT_EQ(caret->deviceState, DC_CARET_HIDDEN);

    // Off: no blinking at all.
    manager.DeviceEvent(E_CURSOR, DC_CARET_OFF);
    display.Clear();
    clock.Advance(500);
    manager.Get(event, Q_NO_WAIT);
    EXPECT_EQ(display.Log(), "");
}

TEST_F(CoreCaretTest, RedrawsWhenTheDrawnFlagWasCleared) {
    manager.DevicePosition(E_CURSOR, 5, 6);
    manager.DeviceEvent(E_CURSOR, DC_CARET_ON);
    UI_EVENT event;
    manager.Get(event, Q_NO_WAIT);
    display.Clear();
    UI_CARET_DEVICE::SetDrawn(false);
    manager.Get(event, Q_NO_WAIT);
    EXPECT_TRUE(UI_CARET_DEVICE::Drawn());
    EXPECT_EQ(caret->image, DC_CARET_INSERT);
    EXPECT_EQ(display.Log(), "SetCaret s=0 1 5 6 2 10");
}

namespace {
// A device whose poll runs a Get of its own, as a modal loop inside a device would.
struct NestingDevice : UI_DEVICE {
    NestingDevice() : UI_DEVICE(E_KEY, 0) {}
    int Event(const UI_EVENT& event) override { return event.type; }
    void Poll() override {
        if (nested) return;
        nested = true;
        UI_EVENT inner;
        innerAnswer = eventManager->Get(inner, Q_NO_WAIT | Q_NO_POLL);
        depthInside = eventManager->getDepth;
        flagsInside = eventManager->getFlags;
    }
    bool nested = false;
    int innerAnswer = 0;
    int depthInside = 0;
    int flagsInside = 0;
};
}  // namespace

TEST_F(CoreEventManagerTest, GetCanBeEnteredFromAPoll) {
    auto* device = new NestingDevice;
    manager.Add(device);
    UI_EVENT event;
    EXPECT_EQ(manager.Get(event, Q_NO_WAIT | Q_NEWEST), S_UNKNOWN);
    EXPECT_EQ(device->innerAnswer, S_UNKNOWN);
    EXPECT_EQ(device->depthInside, 1);
    EXPECT_EQ(device->flagsInside, Q_NO_WAIT | Q_NEWEST);  // the outermost Get's flags
    EXPECT_EQ(manager.getDepth, 0);
    EXPECT_EQ(manager.getFlags, 0);
}
