#include "PC/toolkit/core/uievent.h"

#include <iterator>

#include "PC/toolkit/core/uidisplay.h"
#include "PC/toolkit/core/uitime.h"

UI_EVENT_MANAGER* eventManager = nullptr;
UI_DISPLAY* displayObject = nullptr;

// ---- Trace names ------------------------------------------------------------------------------

namespace {

struct CodeName {
    int code;
    const char* name;
};

// In table order; where a code has two names the first one is printed.
constexpr CodeName kEventNames[] = {
    {0, "E_DEVICE_FIRST"},
    {99, "E_DEVICE_LAST"},
    {1, "E_MSWINDOWS"},
    {2, "E_OS2"},
    {3, "E_MOTIF"},
    {10, "E_KEY"},
    {30, "E_MOUSE"},
    {50, "E_CURSOR"},
    {99, "E_DEVICE"},
    {-999, "S_SYSTEM_FIRST"},
    {-1, "S_SYSTEM_LAST"},
    {-1, "S_ERROR"},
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

constexpr CodeName kObjectIdNames[] = {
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

template <std::size_t N>
std::string Lookup(const CodeName (&table)[N], int code) {
    for (const CodeName& entry : table)
        if (entry.code == code) return entry.name;
    return std::to_string(code);
}

}  // namespace

std::string EventName(int code) { return Lookup(kEventNames, code); }

// IDs are 16-bit signed: 65535 is the same ID as -1.
std::string ObjectIdName(int id) {
    if (id >= -32768 && id <= 65535) {
        const int asId = static_cast<std::int16_t>(static_cast<std::uint16_t>(id));
        for (const CodeName& entry : kObjectIdNames)
            if (entry.code == asId) return entry.name;
    }
    return std::to_string(id);
}

// ---- The queue --------------------------------------------------------------------------------

ui::EventQueue::EventQueue(int capacity) : capacity_(capacity > 0 ? capacity : 0) {
    if (capacity_ == 0) return;
    elements_ =
        static_cast<QueueElement*>(HeapNew(sizeof(QueueElement) * capacity_, ToolkitHeap()));
    for (int i = 0; i < capacity_; ++i) free_.Add(::new (&elements_[i]) QueueElement());
}

ui::EventQueue::~EventQueue() {
    // The elements live in one block: unhook them so the lists delete nothing.
    while (used_.First()) used_.Subtract(used_.First());
    while (free_.First()) free_.Subtract(free_.First());
    if (elements_) {
        for (int i = 0; i < capacity_; ++i) elements_[i].~QueueElement();
        HeapFree(elements_);
    }
}

// ---- The event manager ------------------------------------------------------------------------

namespace {
int CompareDevices(void* element, void* node) {
    return static_cast<UI_DEVICE*>(element)->type - static_cast<UI_DEVICE*>(node)->type;
}
}  // namespace

UI_EVENT_MANAGER::UI_EVENT_MANAGER(UI_DISPLAY* display_, int queueSize)
    : UI_NODELIST(CompareDevices), display(display_), queue(queueSize) {
    displayObject = display_;
    eventManager = this;
}

UI_EVENT_MANAGER::~UI_EVENT_MANAGER() {
    // The devices are deleted with the list; the globals stop pointing here.
    Destroy();
    if (eventManager == this) eventManager = nullptr;
}

void UI_EVENT_MANAGER::Add(UI_DEVICE* device) {
    if (!device || Holds(device)) return;
    UI_NODELIST::Add(device);
    device->Event(UI_EVENT(S_INITIALIZE, 0));
}

void UI_EVENT_MANAGER::Subtract(UI_DEVICE* device) {
    if (!device || !Holds(device)) return;
    device->Event(UI_EVENT(S_DEINITIALIZE, 0));
    UI_NODELIST::Subtract(device);
}

int UI_EVENT_MANAGER::Event(const UI_EVENT& event, int deviceType) {
    if (event.type == S_RESET_DISPLAY && !event.data.data) {
        int answer = S_UNKNOWN;
        for (UI_DEVICE* d = First(); d;) {
            UI_DEVICE* following = d->Next();
            answer = d->Event(UI_EVENT(S_DEINITIALIZE, 0));
            d = following;
        }
        return answer;
    }
    if (event.type == S_RESET_DISPLAY) {
        display = static_cast<UI_DISPLAY*>(event.data.data);
        displayObject = display;
        // Take every device out and add it again, so each is initialised on the new display.
        UI_NODELIST held;
        while (UI_NODE* d = First()) {
            UI_NODELIST::Subtract(d);
            held.Add(d);
        }
        while (UI_NODE* d = held.First()) {
            held.Subtract(d);
            Add(static_cast<UI_DEVICE*>(d));
        }
        return S_RESET_DISPLAY;
    }
    int answer = S_UNKNOWN;
    for (UI_DEVICE* d = First(); d;) {
        UI_DEVICE* following = d->Next();
        if (deviceType == E_DEVICE || d->type == deviceType) answer = d->Event(event);
        d = following;
    }
    return answer;
}

int UI_EVENT_MANAGER::Get(UI_EVENT& event, int flags) {
    if (++getDepth == 1) getFlags = flags;
    for (;;) {
        if (!(flags & Q_NO_POLL)) {
            for (UI_DEVICE* d = First(); d;) {
                UI_DEVICE* following = d->Next();
                d->Poll();
                d = following;
            }
        }
        UI_NODELIST& used = queue.Used();
        auto* element = static_cast<QueueElement*>((flags & Q_NEWEST) ? used.Last() : used.First());
        if (element) {
            event = element->event;
            if (!(flags & Q_PEEK)) {
                used.Subtract(element);
                queue.Free().Add(element);
            }
            break;
        }
        if (flags & Q_NO_WAIT) {
            if (--getDepth == 0) getFlags = 0;
            return S_UNKNOWN;
        }
    }
    if (--getDepth == 0) getFlags = 0;
    return 0;
}

bool UI_EVENT_MANAGER::KeyWaiting() {
    for (UI_DEVICE* d = First(); d;) {
        UI_DEVICE* following = d->Next();
        d->Poll();
        d = following;
    }
    for (auto* e = static_cast<QueueElement*>(queue.Used().First()); e; e = e->Next())
        if (e->event.type == E_KEY) return true;
    return false;
}

void UI_EVENT_MANAGER::Put(const UI_EVENT& event, int position) {
    auto* element = static_cast<QueueElement*>(queue.Free().First());
    if (!element) return;
    queue.Free().Subtract(element);
    UI_NODELIST& used = queue.Used();
    if (position & Q_END)
        used.Add(element);
    else
        used.Insert(used.First(), element);
    element->event = event;
}

int UI_EVENT_MANAGER::DeviceEvent(int deviceType, int code) {
    for (UI_DEVICE* d = First(); d; d = d->Next())
        if (d->type == deviceType) return d->Event(UI_EVENT(code, 0));
    return code;
}

int UI_EVENT_MANAGER::DevicePosition(int deviceType, int x, int y) {
    for (UI_DEVICE* d = First(); d; d = d->Next()) {
        if (d->type != deviceType) continue;
        UI_EVENT event(S_POSITION, 0);
        event.data.position = UI_POSITION{x, y};
        return d->Event(event);
    }
    return S_POSITION;
}

// ---- The text caret ---------------------------------------------------------------------------

namespace {
bool caretDrawn = false;
bool blinkClockSet = false;
UI_TIME blinkClock(UI_TIME::kNoTime);
}  // namespace

bool UI_CARET_DEVICE::Drawn() { return caretDrawn; }
void UI_CARET_DEVICE::SetDrawn(bool drawn) { caretDrawn = drawn; }
void UI_CARET_DEVICE::ResetBlinkClock() { blinkClockSet = false; }

UI_CARET_DEVICE::UI_CARET_DEVICE(int initialState, int initialImage)
    : UI_DEVICE(E_CURSOR, initialState), image(initialImage) {
    state = 1;
}

int UI_CARET_DEVICE::Event(const UI_EVENT& event) {
    int oldState = deviceState;
    const int oldImage = image;
    const int oldX = x;
    const int oldY = y;

    switch (event.type) {
    case S_INITIALIZE: oldState = DC_CARET_OFF; break;
    case S_DEINITIALIZE: deviceState = DC_CARET_HIDDEN; break;
    case S_POSITION:
        x = event.data.position.x;
        y = event.data.position.y;
        if (deviceState == DC_CARET_HIDDEN) deviceState = DC_CARET_ON;
        break;
    case DC_CARET_OFF:
    case DC_CARET_ON: deviceState = event.type; break;
    case DC_CARET_INSERT:
    case DC_CARET_OVERSTRIKE:
        image = event.type;
        if (event.rawCode != 0) height = event.rawCode;
        deviceState = DC_CARET_ON;
        break;
    default: break;
    }

    if (image == oldImage && deviceState == oldState && x == oldX && y == oldY) return event.type;

    UI_DISPLAY* display = displayObject;
    if (display) {
        if (deviceState == DC_CARET_ON) {
            offsetX = offsetY = 0;
            display->SetCaret(1, x, y, Width(), height);
        } else {
            // A point off the screen hides the caret.
            display->PositionCaret(1, display->width, display->height);
        }
    }
    caretDrawn = true;
    return event.type;
}

void UI_CARET_DEVICE::Poll() {
    if (state == 0 || deviceState == DC_CARET_OFF) return;
    const UI_TIME now;
    if (!blinkClockSet) {
        blinkClock = now;
        blinkClockSet = true;
    }
    const std::int32_t elapsed = now.Difference(blinkClock);
    if (elapsed > kBlinkInterval || elapsed < -kBlinkInterval) {
        blinkClock = now;
        UI_DISPLAY* display = displayObject;
        if (deviceState == DC_CARET_ON) {
            if (display) display->PositionCaret(1, display->width, display->height);
            deviceState = DC_CARET_HIDDEN;
        } else {
            if (display) display->SetCaret(1, x + offsetX, y + offsetY, Width(), height);
            deviceState = DC_CARET_ON;
        }
    } else if (!caretDrawn) {
        const int code = image;
        image = 0;
        Event(UI_EVENT(code, 0));
        caretDrawn = true;
    }
}
