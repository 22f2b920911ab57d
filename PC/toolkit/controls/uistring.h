// The single-line text field: a buffer of fixed maximum length edited in place, with a cursor,
// insert and overstrike modes, a marked range, cut, copy and paste through the toolkit's own
// paste buffer, word moves and deletes, tabs padded with blanks, horizontal scrolling, the text
// caret and the I-beam pointer. Held-down keys are read ahead from the event queue and handled
// in one pass with one redraw.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "PC/toolkit/window/uiwindow.h"

// String flags (16-bit).
constexpr std::uint16_t STF_LOWER_CASE = 0x0002;  // typed and pasted characters lower-cased
constexpr std::uint16_t STF_UPPER_CASE = 0x0004;  // upper-cased (wins over lower case)
constexpr std::uint16_t STF_PASSWORD = 0x0008;    // hidden: never drawn, never copied out
constexpr std::uint16_t STF_VIEW_ONLY = 0x0010;   // can be marked, not edited
constexpr std::uint16_t STF_TEXT_LINE = 0x8000;   // a line of a text window, which keeps the length

// Object flags that text fields read.
constexpr std::uint16_t OF_READ_ONLY = 0x0010;
constexpr std::uint16_t OF_AUTO_MARK = 0x0800;  // entering the field marks the whole text

// Status bits that text fields use.
constexpr std::uint16_t OS_UNANSWERED = 0x0010;  // the text stays empty
constexpr std::uint16_t OS_MARKING = 0x0400;     // a pointer mark is being made
constexpr std::uint16_t OS_MARK_COMPLETE =
    0x8000;  // a finished mouse mark, or the whole text marked on entry

// Information requests of text fields.
constexpr int I_GET_MAX_LENGTH = 13;
constexpr int I_SET_MAX_LENGTH = 14;

// The text requests that the holders of an editable text (the string field, the text window)
// answer alike: get, set and copy the text, get and set its maximum length. False, answer
// untouched, for any other request.
template <class Holder>
bool AnswerTextRequest(Holder& holder, char* text, std::int32_t& maxLength, int request, void* data,
                       void*& answer);

// The text window's own tab code, which its line fields also take.
constexpr std::int32_t L_TAB = 1120;

class UI_STRING : public UI_OBJECT {
public:
    // maxLength -1: the text's length, or the width for a null text. With OF_BORROWED_TEXT the
    // text is the caller's buffer of maxLength + 1 bytes.
    UI_STRING(int left, int top, int width, const char* text, int maxLength = -1,
              std::uint16_t stFlags = 0, std::uint16_t woFlags = 0,
              UI_USER_FUNCTION userFunction = nullptr);
    ~UI_STRING() override;

    // Type ID 0 stands for string (13).
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;
    int DrawItem(const UI_EVENT& event, int code) override;

    char* Text() const { return text; }
    // newMaxLength -1 keeps the maximum length; a larger one grows an owned buffer.
    void SetText(const char* newText, int newMaxLength = -1);

    // Moves the cursor, scrolls the text so that it shows, places the caret; answers the pixel
    // shift of the visible text.
    int SetCursor(int position, int shift, bool showCaret);
    // Draws the visible text from the first changed character (edits) or from the first visible
    // one, the marked part in the XOR palette.
    void DrawText(int editStart, int editCount, int shift);

    int ConvertCase(int character) const;
    static bool IsPrintable(int character);

    // The paste buffer shared by every text field and text window (bytes, not terminated).
    static const std::string& PasteBuffer();
    static void SetPasteBuffer(const char* bytes, int length);
    // Frees it (the window manager does at its end).
    static void FreePasteBuffer();
    // Forgets the last click on a list field (tests).
    static void ResetClickMemory();

    bool HasMark() const { return markBegin >= 0; }
    bool ViewOnly() const;
    bool ReadOnly() const { return (woFlags & OF_READ_ONLY) != 0; }

    std::uint16_t stFlags;
    std::int32_t insertMode = 1;
    std::int32_t maxLength = 0;
    char* text = nullptr;
    std::int32_t length = 0;
    std::int32_t firstVisible = 0;
    std::int32_t drawnWidth = 0;
    Region textArea{};
    std::int32_t cursor = 0;
    std::int32_t markBegin = -1;
    std::int32_t markEnd = -1;
    std::int32_t scrollStep = 5;

private:
    struct Edit;
    void DropMark() { markBegin = markEnd = -1; }
    bool IsTextLine() const { return (stFlags & STF_TEXT_LINE) != 0; }
    bool InList() const;
    int TextWidthOf(int from, int to) const;
    void Insert(int at, const char* bytes, int count);
    void Remove(int at, int count);
    void SetCaretShape();

    int DisplayState(const UI_EVENT& event, int code, Edit& edit);
    int Mark(const UI_EVENT& event, int code, Edit& edit);
    int Delete(const UI_EVENT& event, int code, Edit& edit);
    int Type(const UI_EVENT& event, int code, Edit& edit);
    int CommonEnd(int code, Edit& edit);

    // The buffer the field allocated itself (the only one it frees).
    struct Free {
        void operator()(char* p) const;
    };
    std::unique_ptr<char, Free> owned_;
};

template <class Holder>
bool AnswerTextRequest(Holder& holder, char* text, std::int32_t& maxLength, int request, void* data,
                       void*& answer) {
    switch (request) {
    case I_GET_TEXT:
        if (data) *static_cast<char**>(data) = text;
        answer = text;
        return true;
    case I_SET_TEXT:
        holder.SetText(static_cast<const char*>(data), -1);
        answer = nullptr;
        return true;
    case I_GET_MAX_LENGTH:
        if (!data) {
            answer = &maxLength;
            return true;
        }
        *static_cast<std::int32_t*>(data) = maxLength;
        answer = data;
        return true;
    case I_SET_MAX_LENGTH:
        if (data) holder.SetText(text, *static_cast<std::int32_t*>(data));
        answer = data;
        return true;
    case I_COPY_TEXT:
        if (data) std::strcpy(static_cast<char*>(data), text);
        answer = data;
        return true;
    default: return false;
    }
}
