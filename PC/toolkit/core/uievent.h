// Events of the window toolkit: the event record and its codes, the event manager with its
// fixed queue, the input-device base and the text-caret device.
#pragma once
#include <cstdint>
#include <string>

#include "PC/toolkit/core/uilist.h"
#include "PC/toolkit/core/uiregion.h"

class UI_DISPLAY;
class UI_OBJECT;
class UI_WINDOW;

// ---- Event codes ---------------------------------------------------------------------------
// Device kinds 0..99, system events -999..-1, logical events 100..9999, program messages 10000+.

constexpr std::int32_t E_DEVICE_FIRST = 0;
constexpr std::int32_t E_MSWINDOWS = 1;
constexpr std::int32_t E_OS2 = 2;
constexpr std::int32_t E_MOTIF = 3;
constexpr std::int32_t E_KEY = 10;
constexpr std::int32_t E_MOUSE = 30;
constexpr std::int32_t E_CURSOR = 50;
constexpr std::int32_t E_DEVICE = 99;  // all devices
constexpr std::int32_t E_DEVICE_LAST = 99;

constexpr std::int32_t S_SYSTEM_FIRST = -999;
constexpr std::int32_t S_SYSTEM_LAST = -1;
constexpr std::int32_t S_ERROR = -1;
constexpr std::int32_t S_UNKNOWN = -2;
constexpr std::int32_t S_NO_OBJECT = -3;
constexpr std::int32_t S_MINIMIZE = -4;
constexpr std::int32_t S_MAXIMIZE = -5;
constexpr std::int32_t S_ALT_KEY = -6;
constexpr std::int32_t S_CONTINUE = -7;
constexpr std::int32_t S_ERROR_RESPONSE = -8;
constexpr std::int32_t S_INITIALIZE = -9;
constexpr std::int32_t S_CREATE = -10;
constexpr std::int32_t S_CLOSE = -11;
constexpr std::int32_t S_NON_CURRENT = -13;
constexpr std::int32_t S_MOVE = -14;
constexpr std::int32_t S_REDISPLAY = -17;
constexpr std::int32_t S_CLOSE_TEMPORARY = -18;
constexpr std::int32_t S_DEINITIALIZE = -20;
constexpr std::int32_t S_REGION_DEFINE = -21;
constexpr std::int32_t S_CASCADE = -24;
constexpr std::int32_t S_RESTORE = -25;
constexpr std::int32_t S_REGISTER_OBJECT = -26;
constexpr std::int32_t S_RESIZE = -27;
constexpr std::int32_t S_REDISPLAY_REGION = -28;
constexpr std::int32_t S_REDISPLAY_SCROLL = -29;
constexpr std::int32_t S_FIND_CURRENT = -30;
constexpr std::int32_t S_POSITION = -100;
constexpr std::int32_t S_SIZE = -200;
constexpr std::int32_t S_CHANGE = -201;
constexpr std::int32_t S_DISPLAY_ACTIVE = -202;
constexpr std::int32_t S_DISPLAY_INACTIVE = -203;
constexpr std::int32_t S_CURRENT = -204;
constexpr std::int32_t S_VSCROLL = -300;
constexpr std::int32_t S_HSCROLL = -301;
constexpr std::int32_t S_VSCROLL_SET = -302;
constexpr std::int32_t S_HSCROLL_SET = -303;
constexpr std::int32_t S_VSCROLL_CHECK = -304;
constexpr std::int32_t S_HSCROLL_CHECK = -305;
constexpr std::int32_t S_SCROLL_TOP = -306;
constexpr std::int32_t S_ADD_OBJECT = -400;
constexpr std::int32_t S_SUBTRACT_OBJECT = -401;
constexpr std::int32_t S_RESET_DISPLAY = -402;
constexpr std::int32_t S_VERIFY_STATUS = -450;
constexpr std::int32_t S_MDICHILD_EVENT = -500;

constexpr std::int32_t L_LOGICAL_FIRST = 100;
constexpr std::int32_t L_LOGICAL_LAST = 9999;
constexpr std::int32_t L_MDICHILD_EVENT = 500;
constexpr std::int32_t L_EXIT = 1000;
constexpr std::int32_t L_VIEW = 1001;
constexpr std::int32_t L_SELECT = 1002;
constexpr std::int32_t L_BEGIN_SELECT = 1003;
constexpr std::int32_t L_CONTINUE_SELECT = 1004;
constexpr std::int32_t L_END_SELECT = 1005;
constexpr std::int32_t L_BEGIN_ESCAPE = 1006;
constexpr std::int32_t L_CONTINUE_ESCAPE = 1007;
constexpr std::int32_t L_END_ESCAPE = 1008;
constexpr std::int32_t L_HELP = 1009;
constexpr std::int32_t L_CANCEL = 1010;
constexpr std::int32_t L_EXIT_FUNCTION = 1011;
constexpr std::int32_t L_DOUBLE_CLICK = 1012;
constexpr std::int32_t L_MOVE = 1013;
constexpr std::int32_t L_SIZE = 1014;
constexpr std::int32_t L_ENTER = 1015;
constexpr std::int32_t L_NEXT_WINDOW = 1040;
constexpr std::int32_t L_PREVIOUS_WINDOW = 1041;
constexpr std::int32_t L_UP = 1050;
constexpr std::int32_t L_DOWN = 1051;
constexpr std::int32_t L_LEFT = 1052;
constexpr std::int32_t L_RIGHT = 1053;
constexpr std::int32_t L_PREVIOUS = 1054;
constexpr std::int32_t L_NEXT = 1055;
constexpr std::int32_t L_FIRST = 1056;
constexpr std::int32_t L_TOP = 1056;
constexpr std::int32_t L_LAST = 1057;
constexpr std::int32_t L_BOTTOM = 1057;
constexpr std::int32_t L_PGUP = 1058;
constexpr std::int32_t L_PGDN = 1059;
constexpr std::int32_t L_BEGIN_MARK = 1101;
constexpr std::int32_t L_CONTINUE_MARK = 1102;
constexpr std::int32_t L_END_MARK = 1103;
constexpr std::int32_t L_CUT = 1104;
constexpr std::int32_t L_PASTE = 1105;
constexpr std::int32_t L_CUT_PASTE = 1106;
constexpr std::int32_t L_MARK = 1107;
constexpr std::int32_t L_DELETE = 1108;
constexpr std::int32_t L_DELETE_WORD = 1109;
constexpr std::int32_t L_DELETE_EOL = 1110;
constexpr std::int32_t L_INSERT_TOGGLE = 1114;
constexpr std::int32_t L_WORD_LEFT = 1115;
constexpr std::int32_t L_WORD_RIGHT = 1116;
constexpr std::int32_t L_BOL = 1117;
constexpr std::int32_t L_EOL = 1118;
constexpr std::int32_t L_BACKSPACE = 1119;
constexpr std::int32_t L_COPY_MARK = 1127;

constexpr std::int32_t msgCommand = 10000;
constexpr std::int32_t msgSelect = 10001;
constexpr std::int32_t msgUnselect = 10002;
constexpr std::int32_t msgCanClose = 10003;
constexpr std::int32_t msgDoubleClick = 10004;
constexpr std::int32_t msgOpen = 10005;
constexpr std::int32_t msgUpdate = 10030;
constexpr std::int32_t msgRebuildItems = 10031;
constexpr std::int32_t msgOnlineHelp = 10032;
constexpr std::int32_t msgItemName = 10033;
constexpr std::int32_t msgItemGroup = 10034;
constexpr std::int32_t msgTakeDown = 10035;
constexpr std::int32_t msgSaveState = 10036;
constexpr std::int32_t msgTextGotoLine = 10040;
constexpr std::int32_t msgTextAppend = 10041;
constexpr std::int32_t msgRemoveWindow = 11000;
constexpr std::int32_t msgRunResult = 11001;

// Device command codes (meaningful to one kind of device each).
constexpr std::int32_t DC_CARET_OFF = 1280;     // E_CURSOR off; E_MOUSE pointer off
constexpr std::int32_t DC_CARET_ON = 1281;      // E_CURSOR shown; E_MOUSE pointer on
constexpr std::int32_t DC_CARET_HIDDEN = 1282;  // E_CURSOR hidden for blinking; E_MOUSE hand off
constexpr std::int32_t DC_CARET_INSERT = 1296;  // E_CURSOR insert image; E_MOUSE arrow
constexpr std::int32_t DC_CARET_OVERSTRIKE = 1297;  // E_CURSOR other image; E_MOUSE I-beam
constexpr std::int32_t DC_MOUSE_BUSY = 1298;
constexpr std::int32_t DC_MOUSE_NORMAL = 1312;

// ---- Object type IDs (16-bit, compared as signed: 65535 and -1 are the same ID) -------------
constexpr std::int16_t ID_END = -1;
constexpr std::int16_t ID_BORDER = 1;
constexpr std::int16_t ID_BUTTON = 2;
constexpr std::int16_t ID_DATE = 3;
constexpr std::int16_t ID_FORMATTED_STRING = 4;
constexpr std::int16_t ID_ICON = 5;
constexpr std::int16_t ID_INTEGER = 6;
constexpr std::int16_t ID_MAXIMIZE_BUTTON = 7;
constexpr std::int16_t ID_MINIMIZE_BUTTON = 8;
constexpr std::int16_t ID_NUMBER = 9;
constexpr std::int16_t ID_PROMPT = 11;
constexpr std::int16_t ID_REAL = 12;
constexpr std::int16_t ID_STRING = 13;
constexpr std::int16_t ID_TEXT = 15;
constexpr std::int16_t ID_TIME = 16;
constexpr std::int16_t ID_TITLE = 17;
constexpr std::int16_t ID_WINDOW_OBJECT = 18;
constexpr std::int16_t ID_POP_UP_ITEM = 19;
constexpr std::int16_t ID_HELP_CONTEXT = 20;
constexpr std::int16_t ID_BITMAP_IMAGE = 21;
constexpr std::int16_t ID_ICON_IMAGE = 22;
constexpr std::int16_t ID_GROUP = 23;
constexpr std::int16_t ID_BIGNUM = 24;
constexpr std::int16_t ID_MATRIX = 1000;
constexpr std::int16_t ID_LIST = 1001;
constexpr std::int16_t ID_POP_UP_MENU = 1002;
constexpr std::int16_t ID_PULL_DOWN_ITEM = 1003;
constexpr std::int16_t ID_PULL_DOWN_MENU = 1004;
constexpr std::int16_t ID_SCROLL_BAR = 1005;
constexpr std::int16_t ID_SYSTEM_BUTTON = 1006;
constexpr std::int16_t ID_WINDOW = 1007;
constexpr std::int16_t ID_COMBO_BOX = 1008;
constexpr std::int16_t ID_TOOL_BAR = 1009;
constexpr std::int16_t ID_VT_LIST = 1010;
constexpr std::int16_t ID_VLIST = 1010;
constexpr std::int16_t ID_HZ_LIST = 1011;
constexpr std::int16_t ID_HLIST = 1011;
constexpr std::int16_t ID_DISPLAY = 2000;
constexpr std::int16_t ID_EVENT_MANAGER = 2001;
constexpr std::int16_t ID_WINDOW_MANAGER = 2002;
constexpr std::int16_t ID_OUTLINE = 2100;
constexpr std::int16_t ID_WHITE_SHADOW = 2101;
constexpr std::int16_t ID_LIGHT_SHADOW = 2102;
constexpr std::int16_t ID_DARK_SHADOW = 2103;
constexpr std::int16_t ID_BLACK_SHADOW = 2104;
constexpr std::int16_t ID_MENU = 2105;
constexpr std::int16_t ID_MENU_ITEM = 2106;
constexpr std::int16_t ID_HOT_KEY = 2107;
constexpr std::int16_t idPadding = 11001;
constexpr std::int16_t idGroupBorder = 11002;
constexpr std::int16_t idParmControl = 11003;
constexpr std::int16_t idOptionEntry = 11004;
constexpr std::int16_t idStatusBar = 12000;
constexpr std::int16_t idTopMenuBar = 12001;
constexpr std::int16_t idPullDownItem = 12002;
constexpr std::int16_t idPopUpItem = 12003;
constexpr std::int16_t idButtonBar = 12004;
constexpr std::int16_t idToolBar = 12005;
constexpr std::int16_t idToolBarItem = 12006;

// The trace names of an event code and of an object ID; an unnamed one as its decimal number.
std::string EventName(int code);
std::string ObjectIdName(int id);

// ---- The event record -----------------------------------------------------------------------

struct UI_POSITION {
    std::int32_t x;
    std::int32_t y;
};

struct UI_EVENT {
    std::int32_t type = 0;
    std::int32_t rawCode = 0;  // compared as unsigned where ranges are tested
    std::int32_t modifiers = 0;
    // One pointer or word; a position in the first two words; a region in the first four;
    // key events: shift state and character in the first two words.
    union Data {
        void* data;
        std::int32_t words[5];
        UI_POSITION position;
        Region region;
    } data{};

    UI_EVENT() { data.data = nullptr; }
    UI_EVENT(int type_, int rawCode_) : type(type_), rawCode(rawCode_) {}
    UI_EVENT(int type_, int rawCode_, void* word) : type(type_), rawCode(rawCode_) {
        data.data = word;
    }
    UI_EVENT(int type_, int rawCode_, std::int32_t word) : type(type_), rawCode(rawCode_) {
        data.words[0] = word;
    }
    UI_EVENT(int type_, int rawCode_, const Region& r) : type(type_), rawCode(rawCode_) {
        data.region = r;
    }

    // Accessors of the data union.
    void* Pointer() const { return data.data; }
    std::int32_t Word(int i) const { return data.words[i]; }
    const UI_POSITION& Position() const { return data.position; }
    const Region& GetRegion() const { return data.region; }
};

// ---- Input devices --------------------------------------------------------------------------

class UI_DEVICE : public UI_NODE {
public:
    UI_DEVICE(int deviceType, int initialState) : type(deviceType), deviceState(initialState) {}
    ~UI_DEVICE() override = default;

    virtual int Event(const UI_EVENT& event) = 0;
    virtual void Poll() = 0;

    UI_DEVICE* Next() const { return static_cast<UI_DEVICE*>(next); }

    std::int32_t state = 0;  // 1 while active
    std::int32_t type;       // E_KEY, E_MOUSE, E_CURSOR
    std::int32_t deviceState;
};

// ---- The event queue ------------------------------------------------------------------------

class QueueElement : public UI_NODE {
public:
    UI_EVENT event;
    QueueElement* Next() const { return static_cast<QueueElement*>(next); }
};

// A fixed number of elements allocated once; they move between the queued list (oldest first)
// and the free list, and the queue never grows. In its own namespace: the core runtime has an
// event queue of the same name.
namespace ui {
class EventQueue {
public:
    explicit EventQueue(int capacity);
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    int Capacity() const { return capacity_; }
    int Count() const { return used_.Count(); }
    UI_NODELIST& Used() { return used_; }
    UI_NODELIST& Free() { return free_; }

private:
    int capacity_;
    QueueElement* elements_ = nullptr;
    UI_NODELIST used_;
    UI_NODELIST free_;
};
}  // namespace ui

// Get flags.
constexpr int Q_NO_WAIT = 1;  // answer S_UNKNOWN when the queue is empty
constexpr int Q_NEWEST = 2;   // take the newest event instead of the oldest
constexpr int Q_PEEK = 4;     // leave the event in the queue
constexpr int Q_NO_POLL = 8;  // do not poll the devices
// Put position flags.
constexpr int Q_FRONT = 0;  // taken next
constexpr int Q_END = 2;    // after everything queued

class UI_EVENT_MANAGER : public UI_NODELIST {
public:
    // Also makes the display and this manager the globals displayObject and eventManager.
    UI_EVENT_MANAGER(UI_DISPLAY* display, int queueSize = 100);
    ~UI_EVENT_MANAGER() override;

    // Adds a device not yet in the list, in kind order, and sends it S_INITIALIZE.
    void Add(UI_DEVICE* device);
    // Sends a listed device S_DEINITIALIZE and removes it (without deleting it).
    void Subtract(UI_DEVICE* device);
    UI_EVENT_MANAGER& operator+(UI_DEVICE* device) {
        Add(device);
        return *this;
    }
    UI_EVENT_MANAGER& operator-(UI_DEVICE* device) {
        Subtract(device);
        return *this;
    }

    virtual int Event(const UI_EVENT& event, int deviceType = E_DEVICE);
    // 0 with an event, S_UNKNOWN when empty under Q_NO_WAIT.
    virtual int Get(UI_EVENT& event, int flags = 0);
    // Drops the event silently when the queue is full.
    virtual void Put(const UI_EVENT& event, int position = Q_END);

    // The answer of the first device of the kind to an event of that code (raw code 0); the
    // code itself when there is no such device.
    int DeviceEvent(int deviceType, int code);
    int DevicePosition(int deviceType, int x, int y);

    UI_DEVICE* First() const { return static_cast<UI_DEVICE*>(first); }
    UI_DISPLAY* Display() const { return display; }
    int QueuedCount() const { return queue.Count(); }
    // True when a key event waits in the queue, after the devices were polled once; the queue
    // is left as it is (long drawings stop on it).
    bool KeyWaiting();

    int getDepth = 0;
    int getFlags = 0;

protected:
    UI_DISPLAY* display;
    ui::EventQueue queue;
};

// The global event manager and display (null when none).
extern UI_EVENT_MANAGER* eventManager;
extern UI_DISPLAY* displayObject;

// ---- The text caret -------------------------------------------------------------------------

class UI_CARET_DEVICE : public UI_DEVICE {
public:
    static constexpr int kBlinkInterval = 40;  // hundredths of a second

    UI_CARET_DEVICE(int initialState = DC_CARET_OFF, int initialImage = DC_CARET_INSERT);
    int Event(const UI_EVENT& event) override;
    void Poll() override;

    int Width() const { return image == DC_CARET_INSERT ? 2 : 1; }

    std::int32_t image;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t height = 10;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;

    // The state shared by every caret device: whether the caret is drawn, and the blink clock.
    static bool Drawn();
    static void SetDrawn(bool drawn);
    // Forgets the blink clock so that the next poll starts it again (tests, display resets).
    static void ResetBlinkClock();
};
