// The toolkit's test kit, shared by every toolkit test and by the tests of the dialogs built on
// it: key and pointer events as the input devices make them, recording and scripted devices, a
// capture of the debug log, actions over callables, windows that record what they are sent, and
// the fixtures: a headless toolkit of recording display (640 x 480, cells 8 x 16), event manager
// and window manager for the window, control, list, text and menu tests; a window manager
// harness for the manager tests; and a headless gui on the core thread for the box and dialog
// tests. The pieces over the real display (Qt) are in screentestkit.h.
#pragma once
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "PC/toolkit/boxes/messageboxes.h"
#include "PC/toolkit/boxes/messagetext.h"
#include "PC/toolkit/boxes/waitbox.h"
#include "PC/toolkit/controls/button.h"
#include "PC/toolkit/controls/controls.h"
#include "PC/toolkit/controls/frame.h"
#include "PC/toolkit/controls/tracker.h"
#include "PC/toolkit/controls/uistring.h"
#include "PC/toolkit/core/recordingdisplay.h"
#include "PC/toolkit/core/uievent.h"
#include "PC/toolkit/core/uitime.h"
#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/lists/combobox.h"
#include "PC/toolkit/lists/listbox.h"
#include "PC/toolkit/lists/scrollbar.h"
#include "PC/toolkit/manager/bindings.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "PC/toolkit/menus/menubar.h"
#include "PC/toolkit/menus/menuentry.h"
#include "PC/toolkit/menus/popupmenu.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/text/splitter.h"
#include "PC/toolkit/text/textwindow.h"
#include "PC/toolkit/window/layout.h"
#include "PC/toolkit/window/uiwindow.h"
#include "System/action.h"
#include "System/actionvalue.h"
#include "System/debug.h"
#include "System/filename.h"
#include "System/panelstate.h"
#include "System/processman.h"
#include "System/tests/coretest.h"
#include "System/tests/fibertask.h"

namespace tkt {

// ---- Keys and pointer events ------------------------------------------------------------------

// Key codes as the keyboard device makes them (scan code high, character low).
constexpr int kEscape = 0x011B;
constexpr int kEnter = 0x1C0D;
constexpr int kTab = 0x0F09;
constexpr int kShiftTab = 0x0F00;
constexpr int kSpace = 0x3920;
constexpr int kBackspace = 0x0E08;
constexpr int kUp = 0x4800;
constexpr int kDown = 0x5000;
constexpr int kLeft = 0x4B00;
constexpr int kRight = 0x4D00;
constexpr int kPgUp = 0x4900;
constexpr int kPgDn = 0x5100;
constexpr int kHome = 0x4700;
constexpr int kEnd = 0x4F00;
constexpr int kEndKey = kEnd;
constexpr int kInsert = 0x5200;
constexpr int kDelete = 0x5300;
constexpr int kF10 = 0x4400;
constexpr int kCtrlRight = 0x7400;
constexpr int kCtrlLeft = 0x7300;
constexpr int kCtrlHome = 0x7700;
constexpr int kCtrlEnd = 0x7500;
constexpr int kCtrlDown = 0x9100;
constexpr int kShiftDown = 0x5032;
constexpr int kAltDown = 0xA000;
constexpr int kAltX = 0x2D00;  // Alt+X (the hot-key map gives 'x')
constexpr int kAltO = 0x1800;  // Alt+O
constexpr int kCut = 0x2D18;   // Ctrl+X
constexpr int kCopy = 0x2E03;  // Ctrl+C
constexpr int kCtrlC = kCopy;
constexpr int kPaste = 0x2F16;  // Ctrl+V

// Pointer raw codes: left button pressed, held while moving, released; with Control (bit 2)
// or Shift (bits 0 and 1) held.
constexpr int kPress = 0x1100;
constexpr int kDrag = 0x0100;
constexpr int kRelease = 0x1000;
constexpr int kCtrlPress = 0x1104;
constexpr int kCtrlRelease = 0x1004;
constexpr int kShiftPress = 0x1103;
constexpr int kShiftRelease = 0x1003;

// A key as the keyboard device makes it: the shift state in the first data word, the character
// in the second (the low byte of the raw code unless given).
inline UI_EVENT Key(int rawCode, int shift = 0, int character = -1) {
    UI_EVENT e(E_KEY, rawCode);
    e.data.words[0] = shift;
    e.data.words[1] = character >= 0 ? character : (rawCode & 0xFF);
    return e;
}
// A printable character key (scan code 0x1E for every letter is enough here).
inline UI_EVENT Char(char c) { return Key(0x1E00 | static_cast<unsigned char>(c)); }

inline UI_EVENT Pointer(int rawCode, int x, int y) {
    UI_EVENT e(E_MOUSE, rawCode);
    e.data.position = UI_POSITION{x, y};
    return e;
}
// An event of any type at a position.
inline UI_EVENT At(int type, int x, int y, int raw = 0) {
    UI_EVENT e(type, raw);
    e.data.position = UI_POSITION{x, y};
    return e;
}
inline UI_EVENT CodeEvent(int type, const Region& r) { return UI_EVENT(type, 0, r); }

// ---- Devices ----------------------------------------------------------------------------------

// Records the commands a device is sent.
class RecordingDevice : public UI_DEVICE {
public:
    explicit RecordingDevice(int kind) : UI_DEVICE(kind, 0) {}
    int Event(const UI_EVENT& event) override {
        codes.push_back(event.type);
        raws.push_back(event.rawCode);
        return event.type;
    }
    void Poll() override {}
    bool Got(int code) const {
        for (int c : codes)
            if (c == code) return true;
        return false;
    }
    std::vector<int> codes;
    std::vector<int> raws;
};

// On every poll: moves the test clock on by `step` hundredths and, at the poll numbers given,
// puts events at the end of the queue.
class ScriptDevice : public UI_DEVICE {
public:
    explicit ScriptDevice(UiTestClock& clock_) : UI_DEVICE(E_DEVICE, 0), clock(clock_) {}
    int Event(const UI_EVENT& event) override { return event.type; }
    void Poll() override {
        if (!running) return;
        ++polls;
        clock.Advance(step);
        for (const auto& [at, event] : script)
            if (at == polls && eventManager) eventManager->Put(event, Q_END);
    }
    void At(int poll, const UI_EVENT& event) { script.emplace_back(poll, event); }
    UiTestClock& clock;
    std::vector<std::pair<int, UI_EVENT>> script;
    int step = 1;
    int polls = 0;
    bool running = false;
};

// ---- The debug log ----------------------------------------------------------------------------

// The debug log while it lives: each piece with its type, the pieces as lines, and all of it as
// one text. Pieces may come from any thread.
class DebugLog {
public:
    DebugLog();
    ~DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    static std::vector<std::pair<DebugType, std::string>>& Pieces();
    static std::vector<std::string> OfType(DebugType type);
    static std::vector<std::string>& Lines();
    static std::string& Text();
    // A copy of the lines, taken under the lock (for logs written from other threads).
    static std::vector<std::string> Texts();
    static int Count(const std::string& line);
};
using DebugCapture = DebugLog;
using DebugText = DebugLog;
using DebugCatcher = DebugLog;

// ---- Actions and user functions ---------------------------------------------------------------

// An action over a callable, given the action's argument block; answers what it answers.
class LambdaAction : public Action {
public:
    explicit LambdaAction(std::function<int(const std::byte*)> f) : f_(std::move(f)) {}
    void Do(const std::byte* args, ActionValue& result) override {
        result.SetType(acInt);
        result.SetInt(f_(args));
    }

private:
    std::function<int(const std::byte*)> f_;
};
// An action over a callable taking nothing, the action event (null when called without one) or
// the argument block.
template <class F>
Action* Lambda(F f) {
    if constexpr (std::is_invocable_v<F>) {
        return new (ToolkitHeap())
            LambdaAction([f = std::move(f)](const std::byte*) mutable { return f(); });
    } else if constexpr (std::is_invocable_v<F, ActionEvent*>) {
        return new (ToolkitHeap()) LambdaAction(
            [f = std::move(f)](const std::byte* args) mutable { return f(ActionEventArg(args)); });
    } else {
        return new (ToolkitHeap()) LambdaAction(std::function<int(const std::byte*)>(std::move(f)));
    }
}
inline Action* Counter(int& count) {
    return Lambda([&count](const std::byte*) {
        ++count;
        return 1;
    });
}
// The one pointer argument of a block.
template <class T>
T* PointerArg(const std::byte* args) {
    T* p = nullptr;
    if (args) std::memcpy(&p, args, sizeof p);
    return p;
}

// Counts the runs of an action.
class CountingAction : public Action {
public:
    explicit CountingAction(int* counter_) : counter(counter_) {}
    void Do(const std::byte* args, ActionValue& /*result*/) override {
        ++*counter;
        if (ActionEvent* ae = ActionEventArg(args)) lastData = ae->event.Pointer();
    }
    int* counter;
    void* lastData = nullptr;
};

// A user function that records the codes it is called with, per object.
struct Calls {
    static std::vector<std::pair<UI_OBJECT*, int>>& Log();
    static int Record(UI_OBJECT* object, UI_EVENT& /*event*/, int code) {
        Log().emplace_back(object, code);
        return code;
    }
    static int Count(int code, UI_OBJECT* object = nullptr) {
        int n = 0;
        for (const auto& [o, c] : Log()) n += c == code && (!object || o == object);
        return n;
    }
    static std::vector<int> Codes() {
        std::vector<int> out;
        for (const auto& entry : Log()) out.push_back(entry.second);
        return out;
    }
};

// The menu entries chosen (their user function ran for L_SELECT; it also runs when an entry
// becomes current or not), with whether any pop-up menu was still on the screen at that moment.
struct Chosen {
    UI_OBJECT* entry;
    int code;
    bool menuUp;
};
std::vector<Chosen>& ChosenLog();
inline int Choose(UI_OBJECT* object, UI_EVENT& /*event*/, int code) {
    if (code != L_SELECT) return code;
    const UI_WINDOW* front = windowManager ? windowManager->Front() : nullptr;
    ChosenLog().push_back(Chosen{object, code, front && front->IsA(ID_POP_UP_MENU)});
    return code;
}

int& Beeps();

// Counts toolkit beeps while it lives.
class BeepCounter {
public:
    BeepCounter() {
        Count() = 0;
        saved_ = windowObjectHooks.beep;
        windowObjectHooks.beep = [] { ++Count(); };
    }
    ~BeepCounter() { windowObjectHooks.beep = saved_; }
    BeepCounter(const BeepCounter&) = delete;
    BeepCounter& operator=(const BeepCounter&) = delete;
    static int& Count() { return Beeps(); }

private:
    void (*saved_)() = nullptr;
};

// ---- Windows and objects that record ----------------------------------------------------------

// A window placed in pixels (already converted) that records the events it is sent; with the
// minimize and maximize states unless `plain`.
class TestWindow : public UI_WINDOW {
public:
    TestWindow(const Region& r, std::uint16_t advanced = 0, std::uint16_t flags = 0,
               bool plain = false)
        : UI_WINDOW(r.left, r.top, r.Width(), r.Height(), flags, advanced) {
        woStatus |= OS_CONVERTED;
        if (!plain) windowStatus = DF_MINIMIZABLE | DF_MAXIMIZABLE;
    }
    int Event(const UI_EVENT& event) override {
        received.push_back(event.type);
        return UI_WINDOW::Event(event);
    }
    int Count(int type) const {
        int n = 0;
        for (int t : received) n += t == type;
        return n;
    }
    std::vector<int> received;
};
// A top-level window placed in pixels with no window states of its own (the menu tests').
class PlainWindow : public TestWindow {
public:
    explicit PlainWindow(const Region& r, std::uint16_t advanced = 0)
        : TestWindow(r, advanced, 0, true) {}
};

// An object that records every event it is sent; answers can be forced per event type.
class Probe : public UI_OBJECT {
public:
    Probe(int left, int top, int width, int height, std::uint16_t flags = 0,
          std::uint16_t advanced = 0)
        : UI_OBJECT(left, top, width, height, flags, advanced) {}
    ~Probe() override {
        if (deleted) ++*deleted;
    }
    void* Information(int request, void* data, std::int16_t typeID = 0) override {
        if (request == I_GET_TEXT && !text.empty()) return text.data();
        return UI_OBJECT::Information(request, data, typeID);
    }
    int Event(const UI_EVENT& event) override {
        events.push_back(event.type);
        if (auto it = answers.find(event.type); it != answers.end()) return it->second;
        return UI_OBJECT::Event(event);
    }
    int DrawItem(const UI_EVENT&, int code) override {
        drawn.push_back(code);
        return 1;
    }
    int Count(int type) const {
        int n = 0;
        for (int t : events) n += t == type;
        return n;
    }
    std::vector<int> events;
    std::vector<int> drawn;
    std::map<int, int> answers;
    std::string text;
    int* deleted = nullptr;
};

// A window that records the events it is sent (and handles them as a window).
class ProbeWindow : public UI_WINDOW {
public:
    ProbeWindow(int left, int top, int width, int height, std::uint16_t flags = 0,
                std::uint16_t advanced = 0)
        : UI_WINDOW(left, top, width, height, flags, advanced) {}
    ~ProbeWindow() override {
        if (deleted) ++*deleted;
    }
    int Event(const UI_EVENT& event) override {
        events.push_back(event.type);
        return UI_WINDOW::Event(event);
    }
    int Count(int type) const {
        int n = 0;
        for (int t : events) n += t == type;
        return n;
    }
    using UI_WINDOW::ClientArea;
    std::vector<int> events;
    int* deleted = nullptr;
};

// The events every LogWindow got, in order, as "name:EVENT" or "name:EVENT(l,t,r,b)".
std::vector<std::string>& Log();
int& Destroyed();

inline bool CarriesRegion(int type) {
    return type == S_CURRENT || type == S_NON_CURRENT || type == S_DISPLAY_ACTIVE ||
           type == S_DISPLAY_INACTIVE || type == S_REDISPLAY_REGION;
}

// A top-level window placed in pixels that logs each event handed to it (not those it sends
// itself while handling one). `answer` replaces the answer to events of the given type.
class LogWindow : public UI_WINDOW {
public:
    LogWindow(const char* name_, const Region& r, std::uint16_t advanced = 0,
              std::uint32_t state = 0)
        : UI_WINDOW(r.left, r.top, r.Width(), r.Height(), 0, advanced), name(name_) {
        woStatus |= OS_CONVERTED;
        windowStatus = state;
    }
    ~LogWindow() override { ++Destroyed(); }

    int Event(const UI_EVENT& event) override {
        if (depth_ == 0) {
            std::string line = name + ":" + EventName(event.type);
            if (CarriesRegion(event.type)) line += RegionText(event.GetRegion());
            Log().push_back(line);
            got.push_back(event.type);
        }
        ++depth_;
        int result = UI_WINDOW::Event(event);
        --depth_;
        if (depth_ == 0 && event.type == answerType) result = answer;
        return result;
    }

    std::string name;
    std::vector<int> got;
    int answerType = 0;
    int answer = S_UNKNOWN;

private:
    int depth_ = 0;
};

// Log lines of one window (or of all with an empty name).
inline std::vector<std::string> LinesOf(const std::string& name) {
    std::vector<std::string> out;
    for (const auto& l : Log())
        if (name.empty() || l.rfind(name + ":", 0) == 0) out.push_back(l);
    return out;
}
inline int CountOf(const std::string& line) {
    int n = 0;
    for (const auto& l : Log())
        if (l == line) ++n;
    return n;
}

// A list line: a flat button with no toggle of its own (the list decides), text "Item n".
inline UI_BUTTON* Item(int n, UI_USER_FUNCTION function = &Calls::Record) {
    static std::vector<std::string>* texts = new std::vector<std::string>;
    texts->push_back("Item " + std::to_string(n));
    auto* b = new UI_BUTTON(0, 0, 10, texts->back().c_str(), BTF_NO_SHADOW, 0, function, 0);
    b->SetUserData(n);
    return b;
}

// ---- Queues -----------------------------------------------------------------------------------

// Every queued event, taken out of the queue.
inline std::vector<UI_EVENT> TakeQueued(UI_EVENT_MANAGER& events) {
    std::vector<UI_EVENT> out;
    UI_EVENT e;
    while (events.Get(e, Q_NO_WAIT | Q_NO_POLL) == 0) out.push_back(e);
    return out;
}
// Hands every queued event (and those they queue) to the window manager, as the gui's loop would.
inline void DispatchQueued(UI_EVENT_MANAGER& events, UI_WINDOW_MANAGER& manager) {
    UI_EVENT e;
    for (int guard = 0; guard < 100 && events.Get(e, Q_NO_WAIT | Q_NO_POLL) == 0; ++guard)
        manager.Event(e);
}

// ---- The headless toolkit ---------------------------------------------------------------------

// Window objects with no window manager: a plain window stands in for it.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        windowObjectHooks = WindowObjectHooks{};
        windowObjectHooks.windowManager = manager;
        windowObjectHooks.beep = [] { ++beeps; };
        beeps = 0;
        UI_OBJECT::ResetScreenIDs(1);
        events.Add(mouse);
        events.Add(caret);
        manager->screenID = kBackgroundScreen;
    }
    void TearDown() override {
        delete manager;
        windowObjectHooks = WindowObjectHooks{};
    }

    // Puts a top-level window up in front, as the window manager does.
    void Show(UI_WINDOW* window) {
        if (UI_OBJECT* front = manager->First())
            front->Event(UI_EVENT(S_NON_CURRENT, 0, Region{-1, -1, -1, -1}));
        manager->UI_NODELIST::Insert(manager->UI_NODELIST::First(), window);
        window->Event(UI_EVENT(S_INITIALIZE, 0));
        window->Event(UI_EVENT(S_CREATE, 0));
        window->Event(UI_EVENT(S_REGION_DEFINE, 0));
        window->Event(UI_EVENT(S_CURRENT, 0, window->screenRegion));
    }
    std::vector<UI_EVENT> Queued() { return TakeQueued(events); }

    RecordingDisplay display{640, 480};
    UI_EVENT_MANAGER events{&display, 100};
    RecordingDevice* mouse = new RecordingDevice(E_MOUSE);
    RecordingDevice* caret = new RecordingDevice(E_CURSOR);
    UI_WINDOW* manager = new UI_WINDOW(0, 0, 640, 480, 0, AF_TOP_LEVEL);
    static inline int beeps = 0;
};

// The controls under the window manager, with recording pointer and caret devices and a
// scripted device that moves the settable test clock while a control polls.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        windowObjectHooks = WindowObjectHooks{};
        windowObjectHooks.beep = [] {};
        windowManagerHooks = WindowManagerHooks{};
        InstallControlHooks();
        UI_BUTTON::ResetSelectionMemory();
        UI_TITLE::ResetPressMemory();
        UI_SYSTEM_BUTTON::ResetPressMemory();
        UI_STRING::ResetClickMemory();
        UI_STRING::FreePasteBuffer();
        xorPalette = &highlightPalette;
        Calls::Log().clear();
        manager = new UI_WINDOW_MANAGER(&display, &events);
        events.Add(mouse);
        events.Add(caret);
        events.Add(script);
    }
    void TearDown() override {
        delete manager;
        windowObjectHooks = WindowObjectHooks{};
        windowManagerHooks = WindowManagerHooks{};
    }

    // Puts a window up in front.
    template <class W>
    W* Show(W* window) {
        manager->Add(window);
        return window;
    }
    int Dispatch(const UI_EVENT& event) { return manager->Event(event); }
    // A press and a release at (x, y).
    void Click(int x, int y) {
        Dispatch(Pointer(kPress, x, y));
        Dispatch(Pointer(kRelease, x, y));
    }
    std::vector<UI_EVENT> Queued() { return TakeQueued(events); }
    std::vector<int> QueuedTypes() {
        std::vector<int> out;
        for (const UI_EVENT& e : Queued()) out.push_back(e.type);
        return out;
    }

    UiTestClock clock{0};
    RecordingDisplay display{640, 480};
    UI_EVENT_MANAGER events{&display, 100};
    RecordingDevice* mouse = new RecordingDevice(E_MOUSE);
    RecordingDevice* caret = new RecordingDevice(E_CURSOR);
    ScriptDevice* script = new ScriptDevice(clock);
    UI_WINDOW_MANAGER* manager = nullptr;
};

// Lists in a bordered dialog window placed in pixels (a list line is 12 pixels high and a
// scroll bar 12 wide).
class ListsTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        InstallBindingHooks();
        dialog = Show(new TestWindow(Region{100, 100, 399, 399}, 0, OF_BORDER));
    }
    // The middle of an object on the screen.
    static UI_POSITION Middle(const UI_OBJECT* o) {
        return UI_POSITION{(o->screenRegion.left + o->screenRegion.right) / 2,
                           (o->screenRegion.top + o->screenRegion.bottom) / 2};
    }
    // A list with no layout item of its own, its top-left corner at (x, y) pixels of the
    // dialog's client area, holding `count` items; shown when `show`.
    UI_LIST_BOX* MakeList(int count, int cellWidth, int rows, int columns,
                          std::uint32_t listFlags = 0, std::uint32_t options = 0,
                          bool show = true) {
        auto* list = new UI_LIST_BOX(cellWidth, rows, columns, listFlags, options | OPT_NO_LAYOUT);
        list->relative = Region{10, 10, 10, 10};
        list->woStatus |= OS_CONVERTED;
        for (int i = 0; i < count; ++i) list->AddObject(Item(i));
        if (show) dialog->AddObject(list);
        return list;
    }
    UI_OBJECT* At(UI_WINDOW* w, int index) {
        return static_cast<UI_OBJECT*>(w->UI_NODELIST::Get(index));
    }
    int IndexOf(UI_WINDOW* w, const UI_OBJECT* o) { return w->UI_NODELIST::Index(o); }
    std::vector<int> Selected(UI_WINDOW* w) {
        std::vector<int> out;
        int i = 0;
        for (UI_NODE* n = w->UI_NODELIST::First(); n; n = n->Next(), ++i)
            if (static_cast<UI_OBJECT*>(n)->IsSelected()) out.push_back(i);
        return out;
    }
    int Send(UI_OBJECT* o, const UI_EVENT& e) { return o->Event(e); }

    TestWindow* dialog = nullptr;
};

// Text windows with 8-pixel characters, text height 16 and one line 20 pixels high.
constexpr int kLineHeight = 20;  // text height 16 and 2 + 2 pixels of spacing

// The pixel width of a text window whose lines take `columns` characters before they wrap: the
// wrap width is the width less 10, and a line ends before the sum 1 + 8n reaches it.
constexpr int WidthFor(int columns) { return 8 * columns + 12; }

// Text windows sized in characters and lines in a dialog in front.
class TextTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        dialog = Show(new TestWindow(Region{100, 100, 539, 419}));
    }

    // A text window in the dialog's top-left corner, shown and current.
    template <class T = UI_TEXT>
    T* Put(T* text) {
        text->woStatus |= OS_CONVERTED;
        dialog->AddObject(text);
        dialog->AddObject(text);
        Queued();
        display.Clear();
        return text;
    }
    UI_TEXT* Make(const char* text, int columns, int lines, int maxLength = -1,
                  std::uint16_t nodeFlags = 0, std::uint16_t objectFlags = 0) {
        return Put(new UI_TEXT(0, 0, WidthFor(columns), lines * kLineHeight, text, maxLength,
                               nodeFlags, objectFlags));
    }

    // What each line child shows ("~" for a line below the end of the text).
    static std::vector<std::string> Shown(const UI_TEXT* t) {
        std::vector<std::string> out;
        for (int i = 0; i < t->LineCount(); ++i) {
            const UI_STRING* line = t->Line(i);
            const bool beyond = (line->woFlags & OF_DISABLED) && !(t->woFlags & OF_DISABLED);
            out.push_back(beyond ? std::string("~")
                                 : std::string(line->text, static_cast<std::size_t>(line->length)));
        }
        return out;
    }
    // The index of the current line child (-1 when none).
    static int CurrentIndex(const UI_TEXT* t) {
        for (int i = 0; i < t->LineCount(); ++i)
            if (t->Line(i) == t->CurrentLine()) return i;
        return -1;
    }
    static std::string MarkedText(const UI_TEXT* t) {
        if (!t->HasMark()) return "<none>";
        return std::string(t->Text() + t->MarkBegin(),
                           static_cast<std::size_t>(t->MarkEnd() - t->MarkBegin()));
    }

    int Send(UI_TEXT* t, int code) { return t->Event(UI_EVENT(code, 0)); }
    // A pointer event on line child `line`, at character column `column` of what it shows.
    UI_EVENT At(const UI_TEXT* t, int rawCode, int line, int column) {
        const UI_STRING* l = t->Line(line);
        return Pointer(rawCode, l->textArea.left + 8 * column + 1, l->screenRegion.top + 5);
    }
    void Pump() { DispatchQueued(events, *manager); }
    void Type(const char* keys) {
        for (const char* p = keys; *p; ++p) Dispatch(Char(*p));
    }

    TestWindow* dialog = nullptr;
};

// Menus under the window manager, with a counting beep.
class MenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        windowObjectHooks = WindowObjectHooks{};
        windowObjectHooks.beep = [] { ++Beeps(); };
        windowManagerHooks = WindowManagerHooks{};
        systemMenuHooks = SystemMenuHooks{};
        InstallControlHooks();
        InstallBindingHooks();
        InstallMenuHooks();
        UI_BUTTON::ResetSelectionMemory();
        UI_SYSTEM_BUTTON::ResetPressMemory();
        ChosenLog().clear();
        Beeps() = 0;
        manager = new UI_WINDOW_MANAGER(&display, &events);
    }
    void TearDown() override {
        delete manager;
        windowObjectHooks = WindowObjectHooks{};
        windowManagerHooks = WindowManagerHooks{};
        systemMenuHooks = SystemMenuHooks{};
    }

    int Dispatch(const UI_EVENT& event) { return manager->Event(event); }
    void Click(int x, int y) {
        Dispatch(Pointer(kPress, x, y));
        Dispatch(Pointer(kRelease, x, y));
    }
    std::vector<UI_EVENT> Queued() { return TakeQueued(events); }
    void RunQueue() { DispatchQueued(events, *manager); }
    // A pop-up menu of flat entries, kept by the test (temporary, bordered).
    UI_POPUP_MENU* Menu(std::initializer_list<const char*> texts,
                        UI_USER_FUNCTION function = &Choose) {
        auto* menu = new (ToolkitHeap()) UI_POPUP_MENU(0, 0, 0, OF_BORDER, AF_TOP_LEVEL | AF_KEEP);
        for (const char* t : texts)
            menu->AddObject(new (ToolkitHeap()) UI_POPUP_ITEM(t, 0, BTF_NO_SHADOW, 0, function, 0));
        owned.emplace_back(menu);
        return menu;
    }
    // Puts a menu up at (x, y) in pixels.
    void Open(UI_POPUP_MENU* menu, int x, int y) {
        menu->RegionConvert(menu->relative, true);
        menu->relative = Region{x, y, x, y};
        manager->Add(menu);
    }
    static UI_OBJECT* Entry(UI_WINDOW* menu, int index) {
        return static_cast<UI_OBJECT*>(menu->UI_NODELIST::Get(index));
    }
    // The text drawn last at each position, by text.
    std::vector<DisplayCall> Drawn(const std::string& text) {
        std::vector<DisplayCall> out;
        for (const DisplayCall& c : display.Calls("DrawText"))
            if (c.text == text) out.push_back(c);
        return out;
    }

    RecordingDisplay display{640, 480};
    UI_EVENT_MANAGER events{&display, 100};
    UI_WINDOW_MANAGER* manager = nullptr;
    struct Deleter {
        void operator()(UI_WINDOW* w) const {
            if (windowManager && windowManager->IsUp(w)) windowManager->Subtract(w, false, false);
            delete w;
        }
    };
    std::vector<std::unique_ptr<UI_WINDOW, Deleter>> owned;
};

// The window manager over a recording display and an event manager, for the manager tests.
class Toolkit {
public:
    Toolkit() {
        Log().clear();
        Destroyed() = 0;
        display = new RecordingDisplay(640, 480);
        events = new UI_EVENT_MANAGER(display, 100);
        manager = new UI_WINDOW_MANAGER(display, events, nullptr);
        InstallBindingHooks();
    }
    ~Toolkit() {
        delete manager;
        delete events;
        delete display;
    }
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;
    LogWindow* Window(const char* name, const Region& r, std::uint16_t advanced = 0,
                      std::uint32_t state = 0) {
        return new (ToolkitHeap()) LogWindow(name, r, advanced, state);
    }
    // Every queued event type, oldest first (the queue is left as it was).
    std::vector<int> QueuedTypes() {
        std::vector<int> types;
        UI_EVENT e;
        for (int n = events->QueuedCount(); n > 0; --n) {
            events->Get(e, Q_NO_WAIT | Q_NO_POLL);
            types.push_back(e.type);
            events->Put(e, Q_END);
        }
        return types;
    }

    RecordingDisplay* display;
    UI_EVENT_MANAGER* events;
    UI_WINDOW_MANAGER* manager;
};

// ---- The headless gui on the core thread ------------------------------------------------------

using Task = coretest::FiberTask;

// Steps of a gui built by the fixture: pumping, posting, finding windows and their controls.
class HeadlessGuiTest : public ::testing::Test {
protected:
    // Gui steps (each draining the queue) with a turn for the other fibers after each.
    void Pump(int steps = 3) {
        for (int i = 0; i < steps; ++i) {
            gui->Run(true);
            Yield();
        }
    }
    // Pumps until the condition holds (at most `limit` steps); answers the condition.
    bool PumpUntil(const std::function<bool()>& condition, int limit = 200) {
        for (int i = 0; i < limit && !condition(); ++i) {
            gui->Run(true);
            Yield();
        }
        return condition();
    }
    void Post(const UI_EVENT& event) { gui->PostEvent(event); }

    // The front window as a dialog of type T (null when it is not one).
    template <class T>
    T* Front() const {
        return manager ? dynamic_cast<T*>(manager->Front()) : nullptr;
    }
    // Waits for a window of type T in front.
    template <class T>
    T* AwaitFront() {
        PumpUntil([&] { return Front<T>() != nullptr; });
        return Front<T>();
    }
    int WindowsUp() const { return manager ? manager->WindowCount() : 0; }

    // A press and a release in the middle of the object.
    void Click(const UI_OBJECT* object) {
        const Region& r = object->screenRegion;
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        Post(Pointer(kPress, x, y));
        Post(Pointer(kRelease, x, y));
    }

    // The children of a window of type T, in list order.
    template <class T>
    static std::vector<T*> Children(UI_WINDOW* window) {
        std::vector<T*> out;
        for (UI_OBJECT* o = window->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
            if (T* t = dynamic_cast<T*>(o)) out.push_back(t);
        return out;
    }
    static std::vector<std::string> ButtonTexts(UI_WINDOW* window) {
        std::vector<std::string> out;
        for (PushButton* b : Children<PushButton>(window))
            out.push_back(b->Text() ? b->Text() : "");
        return out;
    }
    static PushButton* ButtonWithValue(UI_WINDOW* window, int value) {
        for (PushButton* b : Children<PushButton>(window))
            if (b->userData == value) return b;
        return nullptr;
    }
    // The texts a full redisplay draws now (the gui empties the record at every step).
    std::vector<std::string> DrawnTexts() {
        display->Clear();
        manager->Event(UI_EVENT(S_REDISPLAY, 0));
        std::vector<std::string> out;
        for (const DisplayCall& call : display->Calls("DrawText")) out.push_back(call.text);
        return out;
    }
    bool Drew(const std::string& text) {
        for (const std::string& t : DrawnTexts())
            if (t.find(text) != std::string::npos) return true;
        return false;
    }

    Gui* gui = nullptr;
    RecordingDisplay* display = nullptr;
    UI_WINDOW_MANAGER* manager = nullptr;
};

// The gui with the box windows installed.
class BoxesTest : public HeadlessGuiTest {
protected:
    void Run(const std::function<void()>& body) {
        coretest::RunOnCore([&] {
            SetGuiServiceHooks(GuiServiceHooks{});
            SetMessageBoxAnswerHook({});
            SetMessageBoxServices(MessageBoxServices{});
            gui = new Gui;
            guiObject = gui;
            gui->SetUp(0);
            display = static_cast<RecordingDisplay*>(gui->Display());
            manager = gui->WindowManager();
            InstallMessageBoxes();
            // The test's fiber steps the gui: the dialogs learn the gui's fiber from the first
            // event it dispatches once a dialog exists.
            delete new (ToolkitHeap()) Dialog(0u, 0u);
            gui->PostEvent(UI_EVENT(msgUpdate, 0));
            gui->Run(true);
            body();
            delete gui;
            gui = nullptr;
            guiObject = nullptr;
            SetMessageBoxWindows(MessageBoxWindows{});
        });
    }
};

// The gui for the dialogs, with a private panel-state file per test. Every test of the dialogs
// runs its body through Run.
class DialogTest : public HeadlessGuiTest {
protected:
    void Run(const std::function<void()>& body) {
        coretest::RunOnCore([&] {
            static int files = 0;
            panelState.SetPath("dialogtest-" + std::to_string(++files) + ".pan");
            SetGuiServiceHooks(GuiServiceHooks{});
            dialogServiceHooks = DialogServiceHooks{};
            gui = new Gui;
            guiObject = gui;
            gui->SetUp(0);
            display = static_cast<RecordingDisplay*>(gui->Display());
            manager = gui->WindowManager();
            body();
            delete gui;
            gui = nullptr;
            dialogServiceHooks = DialogServiceHooks{};
        });
    }

    // Makes the calling fiber the gui's fiber in the dialogs' eyes: it dispatches one event.
    void BecomeGuiFiber() {
        Post(UI_EVENT(msgUpdate, 0));
        gui->Run(true);
    }

    // The text of a record of a section of the test's panel state (empty when absent).
    std::string Stored(const char* section, const char* key, const char* sub = nullptr) {
        PanelState reader(panelState);
        reader.Lock();
        reader.SelectSection(section);
        if (sub) reader.SelectSection(sub);
        const char* text = nullptr;
        std::string value = reader.ReadString(key, text) && text ? text : "";
        if (sub) reader.SelectSection(nullptr);
        reader.SelectSection(nullptr);
        reader.Unlock();
        return value;
    }
    bool HasRecord(const char* section, const char* key, const char* sub = nullptr) {
        PanelState reader(panelState);
        reader.Lock();
        reader.SelectSection(section);
        if (sub) reader.SelectSection(sub);
        const char* text = nullptr;
        const bool found = reader.ReadString(key, text);
        if (sub) reader.SelectSection(nullptr);
        reader.SelectSection(nullptr);
        reader.Unlock();
        return found;
    }
    void Store(const char* section, const char* key, const char* value, const char* sub = nullptr) {
        PanelState writer(panelState);
        writer.Lock();
        writer.SelectSection(section);
        if (sub) writer.SelectSection(sub);
        writer.WriteString(key, value);
        if (sub) writer.SelectSection(nullptr);
        writer.SelectSection(nullptr);
        writer.Unlock();
    }

    // The texts of the entries of a dialog's system menu, in order ("-" for a separator).
    static std::vector<std::string> MenuTexts(const Dialog* dialog) {
        std::vector<std::string> out;
        const UI_SYSTEM_BUTTON* button = dialog->SystemButton();
        if (!button || !button->Menu()) return out;
        for (UI_OBJECT* o = button->Menu()->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
            const auto* b = dynamic_cast<const UI_BUTTON*>(o);
            out.push_back(b && b->Text() && *b->Text() ? b->Text() : "-");
        }
        return out;
    }
    static int SupportCount(UI_WINDOW* window, std::int16_t numberID) {
        int n = 0;
        for (UI_NODE* s = window->Support().First(); s; s = s->Next())
            n += static_cast<UI_OBJECT*>(s)->NumberID() == numberID;
        return n;
    }
};

}  // namespace tkt
