// The button base and the prompt. UI_BUTTON is the text-and-bitmap button every clickable item
// derives from (push buttons, check boxes, radio buttons, menu entries, the window frame
// buttons): it turns pointer and key events into selections (on press or release, repeated while
// held, double clicks, Enter) and draws itself flat or in relief. UI_PROMPT is the static label
// whose hot key passes to the object after it. Also the toolkit's small string helpers.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>

#include "PC/toolkit/window/uiwindow.h"

// The three text requests that every control holding a `text` answers alike: the text's address
// (also stored through data), a new text, a copy into the caller's buffer.
template <class Control>
void* TextRequest(Control& control, int request, void* data) {
    switch (request) {
    case I_GET_TEXT:
        if (data) *static_cast<const char**>(data) = control.text;
        return control.text;
    case I_SET_TEXT: control.SetText(static_cast<const char*>(data)); return nullptr;
    default:  // I_COPY_TEXT
        if (data) std::strcpy(static_cast<char*>(data), control.text ? control.text : "");
        return data;
    }
}

// ---- String helpers (all safe on a null string) ---------------------------------------------

// A copy in the default heap (free with HeapFree); null for null.
char* StrDup0(const char* text);
int StrLen0(const char* text);
// Case-insensitive comparisons (both sides upper-cased): zero when equal.
int StrICmp(const char* a, const char* b);
int StrNICmp(const char* a, const char* b, int n);
// In place; answer the text.
char* StrUpr(char* text);
char* StrLwr(char* text);

// ---- Button flags (16-bit) ------------------------------------------------------------------
constexpr std::uint16_t BTF_NO_TOGGLE = 0x0001;   // a selection does not flip the selected status
constexpr std::uint16_t BTF_DOWN_CLICK = 0x0002;  // selects on the press instead of the release
constexpr std::uint16_t BTF_REPEAT = 0x0008;      // selects every repeat interval while held
constexpr std::uint16_t BTF_DOUBLE_CLICK =
    0x0010;  // posting the value needs a double click or a select key
constexpr std::uint16_t BTF_AUTO_SIZE = 0x0020;  // sets its own height from its bitmap and text
constexpr std::uint16_t BTF_NO_SHADOW = 0x0040;  // flat: a filled rectangle, no relief
constexpr std::uint16_t BTF_CHECK_BOX = 0x0080;
constexpr std::uint16_t BTF_RADIO_BUTTON = 0x0100;
constexpr std::uint16_t BTF_SEND_MESSAGE =
    0x0200;  // posts its value (PostValueEvent) when it has no function
constexpr std::uint16_t BTF_STATIC_BITMAP = 0x0400;  // the bitmap belongs to the caller

// Button status.
constexpr std::uint16_t BTS_DEPRESSED = 0x0001;  // shown pressed

// Hundredths of a second.
constexpr int kDoubleClickInterval = 50;
constexpr int kRepeatInterval = 6;

// Information requests of buttons.
constexpr int I_GET_VALUE = 257;
constexpr int I_SET_VALUE = 258;
constexpr int I_GET_BITMAP_WIDTH = 259;
constexpr int I_SET_BITMAP_WIDTH = 260;
constexpr int I_GET_BITMAP_HEIGHT = 261;
constexpr int I_SET_BITMAP_HEIGHT = 262;
constexpr int I_GET_BITMAP_ARRAY = 263;
constexpr int I_SET_BITMAP_ARRAY = 264;

// ---- Extended button flags (the automation interface's names) --------------------------------
enum UIBFlags : std::uint32_t {
    uibNone = 0,
    uibRadioButton = 1,
    uibCheckBox = 2,
    uibToggle = 4,
    uibNoToggle = 8,
    uibRepeat = 16,
    uibNoRepeat = 32,
    uibDoubleClickable = 64,
    uibNonDoubleClickable = 128,
    uibDefault = 256,
    uibClose = 512,
    uibEnterSelect = 1024,
    uibDepress = 2048,
    uibDownClick = 4096,
    uibUpClick = 8192,
    uibRedrawSelect = 16384,
    uibDoubleClickSelect = 32768,
};
constexpr UIBFlags operator|(UIBFlags a, UIBFlags b) {
    return static_cast<UIBFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
// Non-zero when the two share a bit.
constexpr UIBFlags operator&(UIBFlags a, UIBFlags b) {
    return static_cast<UIBFlags>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr UIBFlags& operator|=(UIBFlags& a, UIBFlags b) { return a = a | b; }
constexpr UIBFlags& operator&=(UIBFlags& a, UIBFlags b) { return a = a & b; }

// ---- Text answers ---------------------------------------------------------------------------
// msgItemName (and msgItemGroup) carry the address of the sender's text pointer, which the item
// fills. An address does not fit the 32-bit modifiers word on this platform, so it travels in
// data words 2 and 3; words 0 and 1 stay free for a position.
inline void SetTextAnswer(UI_EVENT& event, const char** answer) {
    std::memcpy(&event.data.words[2], &answer, sizeof answer);
}
inline const char** TextAnswer(const UI_EVENT& event) {
    const char** answer = nullptr;
    std::memcpy(&answer, &event.data.words[2], sizeof answer);
    return answer;
}

// ---- UI_BUTTON ------------------------------------------------------------------------------

class UI_BUTTON : public UI_OBJECT {
public:
    UI_BUTTON(int left, int top, int width, const char* text, std::uint16_t btFlags = 0,
              std::uint16_t woFlags = 0, UI_USER_FUNCTION userFunction = nullptr,
              std::int32_t value = 0);
    ~UI_BUTTON() override;

    // Type ID 0 stands for button (2). Requests 3-5 and 7-9 under 0 or 2 act on the button
    // flags and the button status; 257-264 the value and the bitmap.
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;
    int DrawItem(const UI_EVENT& event, int code) override;

    // Null keeps the text (and still redraws a shown button). A text equal to the stored pointer,
    // or any text while the object flags say borrowed, is kept as given; else copied.
    void SetText(const char* newText);
    const char* Text() const { return text; }
    // Shows the bitmap (a static one is the caller's and never freed).
    void SetBitmap(int width, int height, std::int8_t* pixels);

    // The user function of post-value buttons: queues the button's value (frame commands with
    // the enclosing window as data) at the front of the queue; answers the code unchanged.
    static int PostValueEvent(UI_OBJECT* object, UI_EVENT& event, int code);

    // The double-click memory shared by every button (tests start from a clean state).
    static void ResetSelectionMemory();
    static const UI_BUTTON* LastSelected();

    std::uint16_t btFlags;
    std::uint32_t extendedFlags = 0;  // UIBFlags
    std::int32_t value;
    std::uint16_t btStatus = 0;
    std::int32_t depth = 2;
    char* text = nullptr;
    std::int32_t bitmapWidth = 0;
    std::int32_t bitmapHeight = 0;
    std::int8_t* bitmapArray = nullptr;

protected:
    // The button's own steps of request 6 (changed flags), run after the object's.
    void ChangedButtonFlags(std::int16_t typeID);
    // The selection steps shared by clicks, L_SELECT and L_ENTER.
    int Select(const UI_EVENT& event, int code, int clickCode, std::uint16_t savedStatus);
    // Arrow keys: makes the nearest selectable sibling button current.
    int MoveToSibling(bool forward, int code);
    // Pointer codes: press, drag and release (the auto-repeat loop included).
    int PointerSelect(const UI_EVENT& event, std::uint16_t savedStatus);
    // Stores the text pointer (null too) without touching the hot key or redrawing.
    void AssignText(const char* newText);
    void DropText() { AssignText(nullptr); }

    bool HasFlag(UIBFlags flag) const { return (extendedFlags & flag) != 0; }
    // The outline of a raised button (depth above 1): four lines that leave the corners open;
    // region shrinks inside it.
    void DrawOutline(UI_DISPLAY* display, int screen, Region& region, const UI_PALETTE* outline);

private:
    bool ownsText_ = false;
    std::unique_ptr<std::int8_t[]> ownedBitmap_;
};

// ---- UI_PROMPT ------------------------------------------------------------------------------

class UI_PROMPT : public UI_OBJECT {
public:
    UI_PROMPT(int left, int top, const char* text, std::uint16_t woFlags = 0);
    ~UI_PROMPT() override;

    // Type ID 0 stands for prompt (11).
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;
    int DrawItem(const UI_EVENT& event, int code) override;

    // A null text is stored too; the hot key is always recomputed.
    void SetText(const char* newText);
    const char* Text() const { return text; }

    char* text = nullptr;

private:
    bool ownsText_ = false;
};
