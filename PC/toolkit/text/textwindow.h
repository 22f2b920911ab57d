// The multi-line text window: one NUL-ended buffer shown as word-wrapped display lines, each
// line a UI_STRING child over a part of the shared buffer. The window keeps the text, the
// cursor, the mark (in an inner string that edits the whole buffer) and the top of the view;
// it moves the cursor between lines, joins and splits lines, marks across lines, scrolls, and
// appends log text. TextEdit sizes the window from its text and adds scroll bars on demand.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "PC/toolkit/controls/uistring.h"
#include "PC/toolkit/window/uiwindow.h"

class LayoutItem;

// The text window's own code for Ctrl+D: remove the current display line.
constexpr std::int32_t L_DELETE_LINE = 1121;

// Window-node flag of a text window: lines do not wrap.
constexpr std::uint16_t TWF_NO_WRAP = 0x0001;
// Object flags a text window reads, besides the string field's OF_READ_ONLY (view only) and
// OF_AUTO_MARK (cursor at the end, whole text marked on entry); a line child below the end of
// the text is OF_DISABLED.
constexpr std::uint16_t OF_CALLER_BUFFER = OF_BORROWED_TEXT;  // the caller's buffer is used as is

// Pointer images the text window asks of the mouse device.
constexpr int kTextPointerIBeam = 0x511;
constexpr int kTextPointerArrow = 0x510;

// Room kept free in a log buffer: an append that would leave less drops the oldest text first.
constexpr int kLogDropCount = 128;

// Display-line measurement. Widths come from charWidthTable for the font (0x1000 ignored).
// The number of characters of the display line starting at position; position moves to the
// start of the next display line (unchanged at the end of the text).
int TextNextLine(const char*& position, int wrapWidth, int font);
// Moves position to the start of the display line before it (the start of its own line when
// it lies inside one) and answers that line's length.
int TextPrevLine(const char* textStart, const char*& position, int wrapWidth, int font);

class UI_TEXT : public UI_WINDOW {
public:
    // maxLength -1: the text's length + 1, or width x height without a text. With
    // OF_CALLER_BUFFER the text is the caller's buffer of maxLength + 1 bytes.
    UI_TEXT(int left, int top, int width, int height, const char* text, int maxLength = -1,
            std::uint16_t wnFlags = 0, std::uint16_t woFlags = 0,
            UI_USER_FUNCTION userFunction = nullptr);
    ~UI_TEXT() override;

    // 0 and 6 (re)initialise; 11 get the text (char** data), 12 set it, 13 get the maximum
    // length (int32 data), 14 set it, 15 copy the text into data.
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;

    // A new text (null: empty); newMaxLength -1 keeps the maximum, a larger one grows an owned
    // buffer. The cursor goes to the start (to the end with OF_AUTO_MARK), the mark ends.
    void SetText(const char* text, int newMaxLength = -1);
    // Keeps the cursor in view and gives the line children their parts of the text, their
    // cursor columns and marks; with redisplay, redraws the lines that changed. (The parts are
    // always given again: it costs one pass over the lines shown, and an edit may have moved
    // any of them.)
    void UpdateLines(bool redisplay, bool reassign = true);
    // Drops a finished pointer mark (called by every movement).
    void EndPendingMark();

    // ---- State ----
    char* Text() const { return buffer; }
    int Length() const { return inner->length; }
    int MaxLength() const { return maxLength; }
    int Cursor() const { return inner->cursor; }
    int MarkBegin() const { return inner->markBegin; }
    int MarkEnd() const { return inner->markEnd; }
    bool HasMark() const { return inner->markBegin >= 0; }
    bool MarkPending() const { return (inner->woStatus & OS_MARK_COMPLETE) != 0; }
    int TopOffset() const { return static_cast<int>(top - buffer); }
    bool ViewOnly() const { return (woFlags & OF_READ_ONLY) != 0; }
    bool Wraps() const { return !(wnFlags & TWF_NO_WRAP); }
    bool IsChanged() const { return (woStatus & OS_CHANGED) != 0; }
    // The line children, top first, and the one that holds the cursor (null when none).
    UI_STRING* Line(int index) const;
    int LineCount() const { return UI_NODELIST::Count(); }
    UI_STRING* CurrentLine() const;
    // The offset of a line child's first character.
    int LineStart(const UI_STRING* line) const { return static_cast<int>(line->text - buffer); }

    // ---- Fields ----
    char* buffer = nullptr;
    std::int32_t maxLength = 0;
    char* top = nullptr;               // first character shown
    std::unique_ptr<UI_STRING> inner;  // edits the whole buffer; keeps cursor, mark, length
    std::int32_t insertMode = 1;
    std::int32_t hOffset = 0;       // horizontal offset shared by the lines
    std::int32_t wrapWidth = 4095;  // pixels

protected:
    // One display line of the text: its start, the characters shown, the start of the next.
    struct Span {
        int start = 0;
        int length = 0;
        int next = 0;
        bool final = true;  // no display line follows
        int End() const { return start + length; }
    };
    Span SpanAt(int start) const;
    // The spans shown by the line children from the top of the view (one per child).
    std::vector<Span> VisibleSpans() const;
    // The start of the display line that holds the offset.
    int LineStartOf(int offset) const;
    int PreviousLineStart(int start) const;
    // The start of the last display line of the text.
    int LastLineStart() const;
    // The display line that holds the cursor.
    Span CursorSpan() const;
    // Moves the top of the view so that the line starting there is the last one shown.
    void ShowAtBottom(int lineStart);
    // The child index that holds the offset in the given spans (-1 when none).
    static int Holder(const std::vector<Span>& spans, int offset);

    int FontIndex() const;
    int LineHeight() const;
    Region TextClient() const;

    // ---- Event parts ----
    void BuildLines(const UI_EVENT& event, int code);
    int VerticalMove(int code);
    int LineMoveLeft(int code);
    int LineMoveRight(int code);
    int Edge(int code);
    int Insert(const UI_EVENT& event, int code);
    int Remove(int code);
    int Enter(int code);
    int Backspace(int code);
    int Marking(const UI_EVENT& event, int code);
    int VerticalScroll(const UI_EVENT& event, int code);
    int HorizontalScroll(const UI_EVENT& event, int code);
    int GotoLine(int line, int code);
    int Append(const char* text, int code);

    // Buffer edits through which every change goes.
    void RemoveRange(int at, int count);
    bool InsertAt(int at, const char* bytes, int count);
    // The inner string's changed bit moves to the window.
    void TakeChanged();
    void DropMark();
    // Drops a finished pointer mark without redrawing; true when there was one.
    bool DropPendingMark();
    // The mark end that stood at the old cursor follows the new one.
    void FollowMark(int oldCursor, int newCursor);
    // The column under a pointer x on a line child.
    int ColumnAt(const UI_STRING* line, int x) const;
    // The line child under a pointer y, limited to the lines that show text.
    UI_STRING* LineAtY(int y) const;
    // Places the caret and sets the scroll bars after an event.
    void Settle(int oldCursor, int oldTop, int oldLength, bool geometry);
    void SetScrollBars(bool horizontal, bool vertical);
    void SetCurrentLine(UI_STRING* line);

    std::int32_t capacity_ = 0;  // bytes of the owned buffer less one (0: none owned)
    bool ownsBuffer_ = false;
};

// Formats into a 4096-byte buffer (at most 4095 characters) and appends the text to the text
// window with msgTextAppend; answers the characters appended.
int TextPrintf(UI_OBJECT* textWindow, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// TextEdit options (pairs: setting one clears its partner).
constexpr std::uint32_t TEO_WRAP = 1;
constexpr std::uint32_t TEO_NO_WRAP = 2;
constexpr std::uint32_t TEO_EDITABLE = 4;
constexpr std::uint32_t TEO_VIEW_ONLY = 8;
constexpr std::uint32_t TEO_CURSOR_END = 16;  // cursor at the end, whole text marked on entry
constexpr std::uint32_t TEO_CURSOR_START = 32;

class TextEdit : public UI_TEXT {
public:
    // widthCode: characters (negative: at least that many and as wide as the longest line);
    // heightCode: lines (negative: the text's lines, at most that many, then a scroll bar).
    // length -1 takes the text's length. windowFlags are option words (SetWindowFlags).
    TextEdit(LayoutItem* item, int widthCode, int heightCode, const char* text, int length,
             std::uint32_t options, std::uint32_t windowFlags);
    TextEdit(int widthCode, int heightCode, const char* text, int length, std::uint32_t options,
             std::uint32_t windowFlags);
    TextEdit(LayoutItem* item, const char* text, int length, std::uint32_t options,
             std::uint32_t windowFlags);
    TextEdit(const char* text, int length, std::uint32_t options, std::uint32_t windowFlags);
    ~TextEdit() override;

    int Event(const UI_EVENT& event) override;
    void SetOptions(std::uint32_t options);

    std::uint32_t Options() const { return options_; }
    int WidthCode() const { return widthCode_; }
    int HeightCode() const { return heightCode_; }
    // The lines the window was sized for at its last initialisation.
    int ShownLines() const { return shownLines_; }

protected:
    void Init(LayoutItem* item, int widthCode, int heightCode, const char* text, int length,
              std::uint32_t options, std::uint32_t windowFlags);

private:
    std::uint32_t options_ = 0;
    int widthCode_ = 0;
    int heightCode_ = 0;
    int shownLines_ = 0;
};
