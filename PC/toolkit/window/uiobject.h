// The window-object base: everything the toolkit shows is a UI_OBJECT. It carries the object's
// geometry (relative, screen and clip regions), four flag words, a chain of five type IDs for
// the event and palette maps, the base event handler, the information requests, selection and
// notification, the cell-to-pixel conversion and the drawing helpers of the subclasses.
#pragma once
#include <cstdint>
#include <memory>

#include "PC/toolkit/core/uidisplay.h"
#include "PC/toolkit/core/uievent.h"
#include "PC/toolkit/core/uimap.h"
#include "PC/toolkit/window/optionwords.h"
#include "System/dllist.h"

class UI_OBJECT;
class UI_WINDOW;
class LayoutItem;
class EventBindingList;
class Action;

// ---- Object flags (woFlags) ----------------------------------------------------------------
constexpr std::uint16_t OF_CENTRED = 0x0001;  // text centred
constexpr std::uint16_t OF_RIGHT = 0x0002;    // text right-aligned; with OF_FILL: lowest free area
constexpr std::uint16_t OF_BORDER = 0x0004;   // one-pixel outline
constexpr std::uint16_t OF_BORROWED_TEXT =
    0x0008;                                      // the text is the caller's (not copied, not freed)
constexpr std::uint16_t OF_SUPPORT = 0x0020;     // support object (border, title, menu bar ...)
constexpr std::uint16_t OF_MINI_CELLS = 0x0040;  // relative region in mini-cells
constexpr std::uint16_t OF_STATUS_10 = 0x0080;   // sets status 0x0010 at initialisation
constexpr std::uint16_t OF_STATUS_20 = 0x0100;   // sets status 0x0020 at initialisation
constexpr std::uint16_t OF_FILL = 0x0200;        // takes the whole free area chosen for it
constexpr std::uint16_t OF_DISABLED = 0x0400;  // never current; skipped by focus, hot keys, pointer

// ---- Advanced flags (woAdvancedFlags) --------------------------------------------------------
constexpr std::uint16_t AF_FRAME =
    0x0001;  // hit outside its own region; windows take their client area inside it
constexpr std::uint16_t AF_NEVER_CURRENT =
    0x0002;  // skipped when choosing or moving the current child
constexpr std::uint16_t AF_TOP_LEVEL =
    0x0004;  // relative to the screen; computes its own region (temporary windows)
constexpr std::uint16_t AF_KEEP = 0x0010;  // kept alive when closed (the owner deletes it)
constexpr std::uint16_t AF_PLAIN_HOT_KEYS = 0x0020;  // hot keys work without Alt inside this window
constexpr std::uint16_t AF_NO_SIZE = 0x0040;         // L_SIZE refused
constexpr std::uint16_t AF_NO_MOVE = 0x0080;         // L_MOVE refused unless minimized
constexpr std::uint16_t AF_MODAL = 0x0100;           // set through the window status word
constexpr std::uint16_t AF_NO_CLOSE = 0x0200;        // set through the window status word
constexpr std::uint16_t AF_DOCUMENT = 0x4000;        // document frame (top-level) or document child
constexpr std::uint16_t AF_FRAME_COLOUR = 0x8000;    // set through the window status word

// ---- Status (woStatus) -----------------------------------------------------------------------
constexpr std::uint16_t OS_CONVERTED = 0x0001;  // relative region in pixels
constexpr std::uint16_t OS_CURRENT = 0x0002;
constexpr std::uint16_t OS_CHANGED = 0x0004;
constexpr std::uint16_t OS_SELECTED = 0x0008;
constexpr std::uint16_t OS_FLAG_10 = 0x0010;  // copied from OF_STATUS_10
constexpr std::uint16_t OS_FLAG_20 = 0x0020;  // copied from OF_STATUS_20
constexpr std::uint16_t OS_MAXIMIZED = 0x0040;
constexpr std::uint16_t OS_MINIMIZED = 0x0080;
constexpr std::uint16_t OS_REDRAW = 0x0100;  // must be redrawn (also: has a screen ID)
constexpr std::uint16_t OS_DRAW_ON_STATE =
    0x1000;                                // the base handler draws on a display-state change
constexpr std::uint16_t OS_BUSY = 0x4000;  // redisplaying, in the user function, or being moved
constexpr std::uint16_t OS_POINTER = 0x8000;

// ---- Information requests --------------------------------------------------------------------
enum InformationRequest : int {
    I_INITIALIZE = 0,
    I_FIND_USER_DATA = 1,
    I_FIND_STRING_ID = 2,
    I_GET_FLAGS = 3,
    I_SET_FLAGS = 4,
    I_CLEAR_FLAGS = 5,
    I_CHANGED_FLAGS = 6,
    I_GET_STATUS = 7,
    I_SET_STATUS = 8,
    I_CLEAR_STATUS = 9,
    I_REDISPLAY = 10,
    I_GET_TEXT = 11,
    I_SET_TEXT = 12,
    I_COPY_TEXT = 15,
    I_SET_VSCROLL = 133,
    I_SET_HSCROLL = 134,
    I_CLEAR_OTHER_SELECTIONS = 135,
    I_GET_CLIENT_AREA = 136,
    I_SET_ICON = 141,
    I_DESTROY = 142,
};

// The user function: (object, a copy of the event, logical code) -> the new logical code.
using UI_USER_FUNCTION = int (*)(UI_OBJECT* object, UI_EVENT& event, int code);

// The width of a window frame's border in pixels (the frame objects draw it).
constexpr int kFrameBorderWidth = 5;

// Services of the toolkit parts above the window objects: the window manager, the event
// bindings, the move-and-size tracker, the buttons and the beep. Each part fills its hook when it
// exists; an empty hook does the least and says once in the debug log what is not done.
struct WindowObjectHooks {
    // The window manager: its children are the top-level windows, the first in front.
    UI_WINDOW* windowManager = nullptr;
    // Offers (object, event, code) to the object's event bindings; true when one took it.
    bool (*dispatchBindings)(UI_OBJECT* object, const UI_EVENT& event, int code) = nullptr;
    // Deletes an object's binding list (the object is being destroyed).
    void (*deleteBindings)(EventBindingList* bindings) = nullptr;
    // Adds an activate binding (kind 10, msgDoubleClick) that owns the action.
    void (*attachActivate)(UI_OBJECT* object, Action* action) = nullptr;
    // Creates the move-and-size tracker for (object, event) and hands it to the window manager.
    void (*startMoveSize)(UI_OBJECT* object, const UI_EVENT& event) = nullptr;
    // True for a button whose extended flags hold the default-button flag.
    bool (*isDefaultButton)(const UI_OBJECT* object) = nullptr;
    // The toolkit's error beep.
    void (*beep)() = nullptr;
};
extern WindowObjectHooks windowObjectHooks;

// The gui's register of known windows links an object through this element.
class ObjectLink : public DLlistElt {
public:
    explicit ObjectLink(UI_OBJECT* owner) : object(owner) {}
    UI_OBJECT* const object;
};

class UI_OBJECT : public UI_NODE {
public:
    // A negative position or a width (height) that is not positive keeps the value given: -1
    // placeholders stay -1 until a layout places the object.
    UI_OBJECT(int left, int top, int width, int height, std::uint16_t woFlags = 0,
              std::uint16_t woAdvancedFlags = 0);
    ~UI_OBJECT() override;

    // ---- Virtual operations, in slot order ----
    // Requests 0-10 (InformationRequest); type ID 0 means the object's own (window_object here).
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    virtual int UserFunction(const UI_EVENT& event, int code);
    virtual int Event(const UI_EVENT& event);
    virtual int DefaultAction(int /*flag*/) { return 0; }
    virtual int DrawItem(const UI_EVENT& /*event*/, int /*code*/) { return 0; }
    // Computes the screen region of object; the base gives it this object's relative region.
    virtual void RegionMax(UI_OBJECT* object);
    // The options of the option words (object options; windows override for their own).
    virtual void SetFlags(std::uint32_t options);

    // ---- Maps ----
    int LogicalEvent(const UI_EVENT& event, std::int16_t typeID = 0) const;
    const UI_PALETTE* LogicalPalette(int code, std::int16_t typeID = 0) const;

    // ---- Geometry ----
    // Cells (or mini-cells) to pixels the first time; afterwards only the edge and one-line rules.
    void RegionConvert(Region& region, bool noSpacing);
    UI_OBJECT* Root();

    // ---- State ----
    void SetSelected(bool on);
    void Deselect() { SetSelected(false); }
    bool IsSelected() const { return (woStatus & OS_SELECTED) != 0; }
    bool IsCurrentChild() const;
    bool IsEnabled() const { return (stateWord & OPT_ENABLED) != 0; }
    // Enabled (state word) and not flagged disabled.
    bool IsActive() const { return IsEnabled() && !(woFlags & OF_DISABLED); }
    void Enable(bool on);
    void Disable() { Enable(false); }
    void SetChangedMark(bool on);
    void SetFont(int newFont) { font = newFont; }
    int HotKey(int key = 0);
    int HotKeyFromText(const char* text);
    void SetUserData(std::int32_t value) { userData = value; }
    std::int32_t UserData() const { return userData; }
    UI_OBJECT* FindByUserData(std::int32_t value);
    std::int16_t NumberID() const { return numberID; }
    bool IsA(std::int16_t typeID) const;
    UI_WINDOW* Parent() const { return parent; }
    // Sends the object S_REDISPLAY or S_RESIZE (a fresh event, raw code 0).
    void Redisplay();
    void Relayout();
    // The object's item of the two-pass layout (null: placed by coordinates).
    void SetLayout(LayoutItem* item);
    LayoutItem* Layout() const { return layout; }

    // Offers (this, event, code) to the object's event bindings.
    bool DispatchBindings(const UI_EVENT& event, int code);
    // Starts the interactive move or size (L_MOVE, L_SIZE in event.type).
    void StartMoveSize(const UI_EVENT& event);

    // ---- Drawing helpers (each may change the region it is given) ----
    void DrawBorder(int screen, Region& region, bool fill, int code);
    void DrawShadow(int screen, Region& region, int depth, bool fill, int code);
    void DrawText(int screen, Region& region, const char* text, const UI_PALETTE* textPalette,
                  bool fill, int code);
    void FillBackground();

    // ---- Screen identifiers ----
    // A new screen ID from the toolkit-wide counter (the first is 2; 1 is the background).
    static int NewScreenID();
    // Resets the counter so that the next ID handed out is last + 1.
    static void ResetScreenIDs(int last = 1);

    // ---- Fields ----
    const UI_EVENT_MAP* eventMap = nullptr;
    const UI_EVENT_MAP* hotKeyMap = nullptr;
    const UI_PALETTE_MAP* paletteMap = nullptr;
    std::int32_t screenID = 0;
    std::uint16_t woFlags;
    std::uint16_t woAdvancedFlags;
    std::uint16_t woStatus = 0;
    Region screenRegion{};
    Region relative{};
    UI_WINDOW* parent = nullptr;
    std::int32_t helpContext = 0;
    UI_OBJECT* savedCurrent = nullptr;
    UI_USER_FUNCTION userFunction = nullptr;
    std::int16_t numberID = ID_WINDOW_OBJECT;
    std::int32_t userData = -1;
    char stringID[32] = {};
    std::int16_t typeIDs[5] = {ID_WINDOW_OBJECT, ID_WINDOW_OBJECT, ID_WINDOW_OBJECT,
                               ID_WINDOW_OBJECT, ID_WINDOW_OBJECT};
    std::int32_t hotKey = 0;
    std::int32_t font = 1;
    const UI_PALETTE* palette = nullptr;
    std::unique_ptr<std::uint8_t[]> ownedBlocks[2];
    Region clip{};
    EventBindingList* bindings = nullptr;
    ObjectLink link{this};
    LayoutItem* layout = nullptr;
    std::uint32_t stateWord = STATE_DEFAULT;

protected:
    // The object's own request-0 steps, shared with the derived initialisations.
    void InitializeObject();
};

// Says once in the debug log that a part of the toolkit is not built yet.
void NoteNotBuilt(const char* what);
// The window manager through its hook (null, noted once, while there is none).
UI_WINDOW* WindowManager();
// True for a button with the default-button flag (noted once while buttons are not built).
bool IsDefaultButton(const UI_OBJECT* object);
