#include "PC/toolkit/text/textwindow.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "PC/toolkit/core/uidisplay.h"
#include "PC/toolkit/lists/scrollbar.h"
#include "PC/toolkit/window/layout.h"
#include "System/heap.h"

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBreak(char c) { return c == ' ' || IsLineEnd(c); }

int WidthIndex(int font) { return std::clamp(FontNumber(font & ~kFontLiteral), 0, 4); }

// Past at most one CR and one LF (in either order) at p.
const char* SkipLineEnd(const char* p) {
    if (*p == '\r') {
        ++p;
        if (*p == '\n') ++p;
    } else if (*p == '\n') {
        ++p;
        if (*p == '\r') ++p;
    }
    return p;
}

// A line's mark just taken away (any negative value is no mark).
constexpr int kMarkDropped = -2;

char* NewBuffer(int bytes) {
    return static_cast<char*>(HeapNew(static_cast<std::size_t>(bytes), ToolkitHeap()));
}

}  // namespace

// ---- Display-line measurement --------------------------------------------------------------------

int TextNextLine(const char*& position, int wrapWidth, int font) {
    const char* start = position;
    if (!start) return 0;
    const int f = WidthIndex(font);
    int width = 1;
    const char* p = start;
    bool reached = false;
    while (*p && !IsLineEnd(*p)) {
        width += charWidthTable[f * 256 + static_cast<unsigned char>(*p)];
        ++p;
        if (width >= wrapWidth) {
            reached = true;
            break;
        }
    }
    const char* end = p;
    if (reached) {
        // The last character counted did not fit.
        const char* misfit = p - 1;
        const char* blank = nullptr;
        for (const char* q = misfit + 1; q > start; --q)
            if (q[-1] == ' ') {
                blank = q - 1;
                break;
            }
        if (blank) {
            // Cut at the last blank; the blanks before it are not shown either.
            end = blank;
            while (end > start && end[-1] == ' ') --end;
            p = blank;
        } else {
            // A word wider than the line: cut one character before the one that did not fit,
            // but always show one character so that every line makes progress.
            end = std::max(misfit - 1, start + 1);
            p = end;
        }
        while (*p == ' ') ++p;
    }
    position = SkipLineEnd(p);
    return static_cast<int>(end - start);
}

int TextPrevLine(const char* textStart, const char*& position, int wrapWidth, int font) {
    const char* p = position;
    if (!textStart || !p) return 0;
    // Back over the line end just before the position (one CR and one LF at most).
    if (p > textStart && IsLineEnd(p[-1])) {
        const char first = p[-1];
        --p;
        if (p > textStart && IsLineEnd(p[-1]) && p[-1] != first) --p;
    }
    const char* paragraph = p;
    while (paragraph > textStart && !IsLineEnd(paragraph[-1])) --paragraph;
    const char* s = paragraph;
    for (;;) {
        const char* next = s;
        const int length = TextNextLine(next, wrapWidth, font);
        if (next >= p || next == s) {
            position = s;
            return length;
        }
        s = next;
    }
}

// ---- Construction and requests -------------------------------------------------------------------

UI_TEXT::UI_TEXT(int left, int top_, int width, int height, const char* text, int maxLen,
                 std::uint16_t nodeFlags, std::uint16_t objectFlags, UI_USER_FUNCTION function)
    : UI_WINDOW(left, top_, width, height, objectFlags, 0) {
    wnFlags |= nodeFlags;
    inner =
        std::make_unique<UI_STRING>(0, 0, 0, nullptr, -1, 0, static_cast<std::uint16_t>(0x080C));
    userFunction = function;
    if (maxLen == -1)
        maxLength = text ? static_cast<int>(std::strlen(text)) + 1
                         : std::max(0, width) * std::max(0, height);
    else
        maxLength = std::max(0, maxLen);
    // The caller's buffer is used only when there is one.
    if (!(woFlags & OF_CALLER_BUFFER) || !text) {
        buffer = NewBuffer(maxLength + 1);
        capacity_ = maxLength;
        ownsBuffer_ = true;
    } else {
        buffer = const_cast<char*>(text);
    }
    top = buffer;
    UI_TEXT::Information(I_INITIALIZE, nullptr, 0);
    SetText(text, -1);
}

UI_TEXT::~UI_TEXT() {
    // The lines show parts of the buffer: they go first.
    DeleteChildren();
    if (ownsBuffer_) HeapFree(buffer);
    buffer = top = nullptr;
    inner.reset();
}

void* UI_TEXT::Information(int request, void* data, std::int16_t typeID) {
    switch (request) {
    case I_INITIALIZE:
    case I_CHANGED_FLAGS:
        if (request == I_INITIALIZE) {
            const std::int16_t chain[5] = {ID_TEXT, ID_STRING, ID_WINDOW, ID_WINDOW_OBJECT,
                                           ID_WINDOW_OBJECT};
            std::copy(std::begin(chain), std::end(chain), typeIDs);
            numberID = ID_TEXT;
            font = 1;
            insertMode = 1;
            inner->insertMode = 1;
            inner->text = buffer;
            inner->maxLength = maxLength;
            inner->woAdvancedFlags = 0x0010;
            inner->markBegin = inner->markEnd = -1;
            inner->woStatus &= ~OS_MARK_COMPLETE;
        } else {
            UI_WINDOW::Information(I_CHANGED_FLAGS, nullptr, typeID == 0 ? ID_TEXT : typeID);
        }
        if ((typeID == 0 || typeID == ID_TEXT) && screenID != 0) {
            Event(UI_EVENT(S_INITIALIZE, 0));
            Event(UI_EVENT(S_CREATE, 0));
        }
        wnFlags |= WF_DRAG_SELECT;
        return request == I_INITIALIZE ? data : nullptr;
    default: break;
    }
    if (void* answer = nullptr; AnswerTextRequest(*this, buffer, maxLength, request, data, answer))
        return answer;
    return UI_WINDOW::Information(request, data, typeID);
}

void UI_TEXT::SetText(const char* text, int newMaxLength) {
    bool copied = false;
    if (newMaxLength != -1 && newMaxLength >= 0) {
        if (ownsBuffer_ && newMaxLength > capacity_) {
            // The text may be the old buffer itself: copy before the old buffer goes.
            char* grown = NewBuffer(newMaxLength + 1);
            const char* source = text ? text : "";
            const std::size_t n =
                std::min(std::strlen(source), static_cast<std::size_t>(newMaxLength));
            std::memcpy(grown, source, n);
            grown[n] = '\0';
            HeapFree(buffer);
            buffer = grown;
            capacity_ = newMaxLength;
            copied = true;
        }
        maxLength = newMaxLength;
    }
    if (!copied) {
        if (text && (text == buffer || (woFlags & OF_CALLER_BUFFER))) {
            if (text != buffer && ownsBuffer_) {
                HeapFree(buffer);
                ownsBuffer_ = false;
                capacity_ = 0;
            }
            buffer = const_cast<char*>(text);
        } else {
            const char* source = text ? text : "";
            const std::size_t n =
                std::min(std::strlen(source), static_cast<std::size_t>(maxLength));
            std::memmove(buffer, source, n);
            buffer[n] = '\0';
        }
    }
    int length = static_cast<int>(strnlen(buffer, static_cast<std::size_t>(maxLength) + 1));
    if (length > maxLength) {
        buffer[maxLength] = '\0';
        length = maxLength;
    }
    top = buffer;
    inner->text = buffer;
    inner->maxLength = maxLength;
    inner->length = length;
    inner->cursor = (woFlags & OF_AUTO_MARK) ? length : 0;
    inner->markBegin = inner->markEnd = -1;
    inner->woStatus &= ~OS_MARK_COMPLETE;
    hOffset = 0;
    if (LineCount() > 0) UpdateLines(false, true);
    if (screenID != 0) {
        Event(UI_EVENT(S_VSCROLL_CHECK, 0));
        Event(UI_EVENT(S_REDISPLAY, 0));
    }
}

// ---- Lines and spans -----------------------------------------------------------------------------

UI_STRING* UI_TEXT::Line(int index) const {
    return static_cast<UI_STRING*>(UI_NODELIST::Get(index));
}

UI_STRING* UI_TEXT::CurrentLine() const {
    for (UI_NODE* n = UI_NODELIST::First(); n; n = n->Next()) {
        auto* line = static_cast<UI_STRING*>(n);
        if (line->woStatus & OS_CURRENT) return line;
    }
    return nullptr;
}

int UI_TEXT::FontIndex() const { return WidthIndex(font); }

int UI_TEXT::LineHeight() const {
    UI_DISPLAY* d = displayObject;
    if (!d) return 0;
    return d->TextHeight("", screenID, font) + d->preSpace + d->postSpace;
}

Region UI_TEXT::TextClient() const {
    if (const RegionElement* e = freeAreas.First()) return e->region;
    Region r = screenRegion;
    if ((woFlags & OF_BORDER) && displayObject && !displayObject->isText) r.Shrink(1);
    return r;
}

UI_TEXT::Span UI_TEXT::SpanAt(int start) const {
    Span s;
    s.start = start;
    const char* p = buffer + start;
    s.length = TextNextLine(p, wrapWidth, font);
    s.next = static_cast<int>(p - buffer);
    s.final = buffer[s.next] == '\0' && s.next == s.End();
    return s;
}

std::vector<UI_TEXT::Span> UI_TEXT::VisibleSpans() const {
    std::vector<Span> spans;
    const int n = LineCount();
    spans.reserve(static_cast<std::size_t>(n));
    int at = TopOffset();
    bool ended = false;
    const int length = inner->length;
    for (int i = 0; i < n; ++i) {
        if (ended) {
            // Below the end of the text.
            Span beyond;
            beyond.start = beyond.next = length;
            beyond.length = -1;
            spans.push_back(beyond);
            continue;
        }
        const Span s = SpanAt(at);
        spans.push_back(s);
        ended = s.final;
        at = s.next;
    }
    return spans;
}

int UI_TEXT::Holder(const std::vector<Span>& spans, int offset) {
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const Span& s = spans[i];
        if (s.length < 0) break;
        if (s.start <= offset && (offset < s.next || s.final)) return static_cast<int>(i);
    }
    return -1;
}

int UI_TEXT::LineStartOf(int offset) const {
    offset = std::clamp(offset, 0, inner->length);
    const char* p = buffer + offset;
    TextPrevLine(buffer, p, wrapWidth, font);
    int s = static_cast<int>(p - buffer);
    for (;;) {
        const Span span = SpanAt(s);
        if (offset < span.next || span.final || span.next == s) return s;
        s = span.next;
    }
}

int UI_TEXT::PreviousLineStart(int start) const {
    const char* p = buffer + start;
    TextPrevLine(buffer, p, wrapWidth, font);
    return static_cast<int>(p - buffer);
}

int UI_TEXT::LastLineStart() const { return LineStartOf(inner->length); }

void UI_TEXT::SetCurrentLine(UI_STRING* line) { UI_NODELIST::SetCurrent(line); }

void UI_TEXT::UpdateLines(bool redisplay, bool /*reassign*/) {
    std::int32_t& cursor = inner->cursor;
    const int length = inner->length;
    cursor = std::clamp(cursor, 0, length);
    const int n = LineCount();
    if (n == 0) return;

    UI_DISPLAY* display = displayObject;
    const bool locked = redisplay && display && display->isText && screenID != 0;
    if (locked) display->LockRegion(screenID, screenRegion);

    // The top of the view always starts a display line (an edit may have rewrapped it).
    top = buffer + LineStartOf(std::min(TopOffset(), length));
    // A cursor above the view brings its line to the top.
    if (cursor < TopOffset()) {
        const char* p = buffer + cursor;
        TextPrevLine(buffer, p, wrapWidth, font);
        top = const_cast<char*>(p);
    }
    std::vector<Span> spans = VisibleSpans();
    // A cursor below the view brings its line to the bottom.
    if (Holder(spans, cursor) < 0) {
        int s = LineStartOf(cursor);
        for (int i = 0; i < n - 1; ++i) {
            const int above = PreviousLineStart(s);
            if (above == s) break;
            s = above;
        }
        top = buffer + s;
        spans = VisibleSpans();
    }

    struct Before {
        const char* text;
        int length, first, begin, end, cursor;
        std::uint16_t current, beyond;
    };
    std::vector<Before> before;
    before.reserve(static_cast<std::size_t>(n));
    const int holder = Holder(spans, cursor);
    UI_STRING* currentLine = nullptr;
    int i = 0;
    for (UI_NODE* node = UI_NODELIST::First(); node; node = node->Next(), ++i) {
        auto* line = static_cast<UI_STRING*>(node);
        before.push_back(Before{line->text, line->length, line->firstVisible, line->markBegin,
                                line->markEnd, line->cursor,
                                static_cast<std::uint16_t>(line->woStatus & OS_CURRENT),
                                static_cast<std::uint16_t>(line->woFlags & OF_DISABLED)});
        const Span& s = spans[static_cast<std::size_t>(i)];
        const bool beyond = s.length < 0;
        line->text = buffer + s.start;
        line->length = beyond ? 0 : s.length;
        if (beyond || (woFlags & OF_DISABLED))
            line->woFlags |= OF_DISABLED;
        else
            line->woFlags &= ~OF_DISABLED;
        line->firstVisible = hOffset;
        if (i == holder) {
            line->woStatus |= OS_CURRENT;
            line->cursor = std::max(0, cursor - s.start);
            currentLine = line;
        } else {
            line->woStatus &= ~OS_CURRENT;
            line->cursor = hOffset;
        }
        line->markBegin = line->markEnd = -1;
        if (HasMark() && !beyond) {
            const int b = std::max(0, inner->markBegin - s.start);
            const int e = std::min(line->length, inner->markEnd - s.start);
            if (e >= b) {
                line->markBegin = b;
                line->markEnd = e;
            }
        }
    }
    SetCurrentLine(currentLine);

    if (redisplay && screenID != 0) {
        i = 0;
        for (UI_NODE* node = UI_NODELIST::First(); node; node = node->Next(), ++i) {
            auto* line = static_cast<UI_STRING*>(node);
            const Before& b = before[static_cast<std::size_t>(i)];
            if (b.text != line->text || b.length != line->length || b.first != line->firstVisible ||
                b.begin != line->markBegin || b.end != line->markEnd || b.cursor != line->cursor ||
                b.current != (line->woStatus & OS_CURRENT) ||
                b.beyond != (line->woFlags & OF_DISABLED))
                line->Event(UI_EVENT(S_REDISPLAY, 0));
        }
    }
    if (locked) display->ReleaseRegion(screenID);
}

bool UI_TEXT::DropPendingMark() {
    if (!(inner->woStatus & OS_MARK_COMPLETE)) return false;
    inner->woStatus &= ~OS_MARK_COMPLETE;
    inner->markBegin = inner->markEnd = -1;
    for (UI_NODE* node = UI_NODELIST::First(); node; node = node->Next()) {
        auto* line = static_cast<UI_STRING*>(node);
        line->woStatus &= ~OS_MARK_COMPLETE;
        // No mark any more, and one that differs from the next update's: the line is redrawn
        // there, and draws no highlight before.
        if (line->markBegin >= 0) line->markBegin = line->markEnd = kMarkDropped;
    }
    return true;
}

void UI_TEXT::EndPendingMark() {
    if (DropPendingMark() && LineCount() > 0) UpdateLines(true, false);
}

// ---- Small helpers ---------------------------------------------------------------------------------

void UI_TEXT::TakeChanged() {
    if (inner->woStatus & OS_CHANGED) {
        woStatus |= OS_CHANGED;
        inner->woStatus &= ~OS_CHANGED;
    }
}

void UI_TEXT::DropMark() {
    inner->markBegin = inner->markEnd = -1;
    inner->woStatus &= ~OS_MARK_COMPLETE;
}

void UI_TEXT::FollowMark(int oldCursor, int newCursor) {
    if (!HasMark()) return;
    std::int32_t& begin = inner->markBegin;
    std::int32_t& end = inner->markEnd;
    if (oldCursor != begin || (oldCursor == end && newCursor > oldCursor))
        end = newCursor;
    else
        begin = newCursor;
    if (end < begin) std::swap(begin, end);
}

void UI_TEXT::RemoveRange(int at, int count) {
    const int length = inner->length;
    at = std::clamp(at, 0, length);
    count = std::clamp(count, 0, length - at);
    if (count == 0) return;
    std::memmove(buffer + at, buffer + at + count,
                 static_cast<std::size_t>(length - at - count + 1));
    inner->length = length - count;
    std::int32_t& cursor = inner->cursor;
    if (cursor > at) cursor = std::max(at, cursor - count);
    woStatus |= OS_CHANGED;
}

bool UI_TEXT::InsertAt(int at, const char* bytes, int count) {
    const int length = inner->length;
    if (count <= 0 || length + count > maxLength) return false;
    at = std::clamp(at, 0, length);
    std::memmove(buffer + at + count, buffer + at, static_cast<std::size_t>(length - at + 1));
    std::memcpy(buffer + at, bytes, static_cast<std::size_t>(count));
    inner->length = length + count;
    woStatus |= OS_CHANGED;
    return true;
}

int UI_TEXT::ColumnAt(const UI_STRING* line, int x) const {
    const int f = FontIndex();
    int index = std::max(0, line->firstVisible);
    int right = line->textArea.left - 1;
    while (index < line->length) {
        const int w = charWidthTable[f * 256 + static_cast<unsigned char>(line->text[index])];
        if (right + w - w / 2 > x) break;
        right += w;
        ++index;
    }
    return index;
}

UI_STRING* UI_TEXT::LineAtY(int y) const {
    UI_STRING* last = nullptr;
    for (UI_NODE* node = UI_NODELIST::First(); node; node = node->Next()) {
        auto* line = static_cast<UI_STRING*>(node);
        const bool beyond = (line->woFlags & OF_DISABLED) && !(woFlags & OF_DISABLED);
        if (beyond && last) break;  // below the text
        if (y <= line->screenRegion.bottom) return line;
        last = line;
    }
    return last;
}

UI_TEXT::Span UI_TEXT::CursorSpan() const { return SpanAt(LineStartOf(inner->cursor)); }

void UI_TEXT::ShowAtBottom(int lineStart) {
    // Without lines yet, the first update brings the cursor's line to the bottom.
    if (LineCount() == 0) {
        top = buffer;
        return;
    }
    int s = lineStart;
    for (int i = 0; i < LineCount() - 1; ++i) {
        const int above = PreviousLineStart(s);
        if (above == s) break;
        s = above;
    }
    top = buffer + s;
}

// ---- Building the lines ----------------------------------------------------------------------------

void UI_TEXT::BuildLines(const UI_EVENT& event, int code) {
    DeleteChildren();
    UI_WINDOW::Event(event);
    if (code == S_CREATE && (woStatus & OS_FLAG_10)) {
        buffer[0] = '\0';
        inner->cursor = 0;
        DropMark();
    }
    const Region client = TextClient();
    UI_DISPLAY* display = displayObject;
    wrapWidth = Wraps() ? client.Width() : 4095;
    if (display && !display->isText) wrapWidth -= 10;
    const int lineHeight = LineHeight();
    inner->length = static_cast<int>(strnlen(buffer, static_cast<std::size_t>(maxLength)));
    buffer[inner->length] = '\0';

    for (int y = 0; lineHeight > 0 && y + lineHeight <= client.Height(); y += lineHeight) {
        // The lines never edit: every change goes through the window (read-only keeps a stray
        // event from editing the shared buffer with a line's own length).
        const auto lineFlags = static_cast<std::uint16_t>((woFlags & (OF_READ_ONLY | OF_DISABLED)) |
                                                          OF_BORROWED_TEXT | OF_READ_ONLY);
        auto* line = new (ToolkitHeap())
            UI_STRING(0, y, client.Width(), buffer, 1024, STF_TEXT_LINE, lineFlags);
        line->typeIDs[0] = ID_TEXT;
        line->typeIDs[1] = ID_STRING;
        line->font = font | kFontLiteral;
        line->stateWord |= STATE_KEEP_ON_CURRENT;
        line->woStatus |= woStatus & OS_CONVERTED;
        line->insertMode = insertMode;
        UI_NODELIST::Add(line);
        line->parent = this;
        line->relative = Region{0, y, client.Width() - 1, y + lineHeight - 1};
        line->Event(event);
    }
    UpdateLines(false, true);
}

// ---- Events ----------------------------------------------------------------------------------------

int UI_TEXT::Event(const UI_EVENT& event) {
    int code = LogicalEvent(event, ID_TEXT);
    if (code == L_CUT_PASTE) code = HasMark() ? L_CUT : L_PASTE;
    const int oldCursor = inner->cursor;
    const int oldTop = TopOffset();
    const int oldLength = inner->length;
    int result = code;

    switch (code) {
    case S_CREATE:
    case S_MOVE:
    case S_SIZE:
        BuildLines(event, code);
        Settle(oldCursor, oldTop, oldLength, true);
        return code;
    case S_HSCROLL_CHECK:
    case S_VSCROLL_CHECK: SetScrollBars(true, true); return code;
    case S_ADD_OBJECT:
    case S_SUBTRACT_OBJECT: return UI_WINDOW::Event(event);
    case L_VIEW: {
        const int x = event.Position().x;
        const int y = event.Position().y;
        if (!ViewOnly() && TextClient().Contains(x, y)) {
            if (eventManager) eventManager->DeviceEvent(E_MOUSE, kTextPointerIBeam);
            return code;
        }
        if (woAdvancedFlags & AF_NEVER_CURRENT) {
            if (eventManager) eventManager->DeviceEvent(E_MOUSE, kTextPointerArrow);
            return code;
        }
        return UI_WINDOW::Event(event);
    }
    case L_PREVIOUS:
    case L_NEXT: return S_UNKNOWN;
    case S_CURRENT:
        for (UI_NODE* node = UI_NODELIST::First(); node; node = node->Next())
            static_cast<UI_STRING*>(node)->insertMode = insertMode;
        if ((woFlags & OF_AUTO_MARK) && !(woFlags & (OF_READ_ONLY | OF_DISABLED))) {
            // Entering the window marks the whole text, so that typing replaces it.
            inner->markBegin = 0;
            inner->markEnd = inner->length;
            inner->woStatus |= OS_MARK_COMPLETE;
            inner->cursor = inner->length;
            UpdateLines(true, true);
        }
        return UI_WINDOW::Event(event);
    case L_UP:
    case L_DOWN:
    case L_PGUP:
    case L_PGDN: result = VerticalMove(code); break;
    case L_LEFT:
    case L_WORD_LEFT:
    case L_BOL: result = LineMoveLeft(code); break;
    case L_RIGHT:
    case L_WORD_RIGHT:
    case L_EOL: result = LineMoveRight(code); break;
    case L_TOP:
    case L_BOTTOM: result = Edge(code); break;
    case L_ENTER: result = Enter(code); break;
    case L_BACKSPACE: result = Backspace(code); break;
    case E_KEY:
    case L_PASTE:
    case L_TAB: result = Insert(event, code); break;
    case L_CUT:
    case L_DELETE:
    case L_DELETE_WORD:
    case L_DELETE_EOL:
    case L_DELETE_LINE: result = Remove(code); break;
    case L_BEGIN_MARK:
    case L_CONTINUE_MARK:
    case L_END_MARK: result = Marking(event, code); break;
    case L_MARK:
        if (!ViewOnly()) {
            if (HasMark()) {
                DropMark();
            } else {
                inner->markBegin = inner->markEnd = inner->cursor;
                inner->woStatus &= ~OS_MARK_COMPLETE;
            }
        }
        break;
    case L_INSERT_TOGGLE:
        if (!ViewOnly()) {
            insertMode = !insertMode;
            inner->insertMode = insertMode;
            for (UI_NODE* node = UI_NODELIST::First(); node; node = node->Next())
                static_cast<UI_STRING*>(node)->insertMode = insertMode;
            if (eventManager && CurrentLine()) {
                const int height =
                    displayObject ? displayObject->TextHeight("", screenID, font) : 0;
                eventManager->Event(
                    UI_EVENT(insertMode ? DC_CARET_INSERT : DC_CARET_OVERSTRIKE, height + 1),
                    E_CURSOR);
            }
        }
        break;
    case L_COPY_MARK:
        inner->Event(UI_EVENT(L_COPY_MARK, 0));
        TakeChanged();
        break;
    case S_VSCROLL: result = VerticalScroll(event, code); break;
    case S_HSCROLL: result = HorizontalScroll(event, code); break;
    case msgTextGotoLine: result = GotoLine(event.rawCode, code); break;
    case msgTextAppend: result = Append(static_cast<const char*>(event.Pointer()), code); break;
    default:
        result = UI_WINDOW::Event(event);
        // Only input can have moved anything here.
        if (event.type != E_MOUSE && event.type != E_KEY) return result;
        break;
    }
    Settle(oldCursor, oldTop, oldLength, false);
    return result;
}

void UI_TEXT::Settle(int oldCursor, int oldTop, int oldLength, bool geometry) {
    inner->cursor = std::clamp(inner->cursor, 0, inner->length);
    if (LineCount() > 0) {
        UpdateLines(true, true);
        // Without wrapping the lines scroll sideways together, following the cursor's line.
        UI_STRING* line = CurrentLine();
        const bool moved =
            inner->cursor != oldCursor || TopOffset() != oldTop || inner->length != oldLength;
        if (!Wraps() && line && screenID != 0 && (moved || geometry)) {
            line->SetCursor(line->cursor, 0, true);
            if (line->firstVisible != hOffset) {
                hOffset = line->firstVisible;
                UpdateLines(true, true);
                line->Redisplay();
            }
        }
    }
    const bool cursorMoved = inner->cursor != oldCursor;
    const bool moved = cursorMoved || TopOffset() != oldTop || inner->length != oldLength;
    SetScrollBars(cursorMoved || geometry, moved || geometry);
}

void UI_TEXT::SetScrollBars(bool horizontal, bool vertical) {
    if (!hScroll && !vScroll) return;
    int start;
    int lineLength;
    if (const UI_STRING* line = CurrentLine()) {
        start = LineStart(line);
        lineLength = line->length;
    } else {
        const Span s = CursorSpan();
        start = s.start;
        lineLength = s.length;
    }
    if (horizontal && hScroll) {
        const int cellWidth =
            displayObject ? std::max(1, static_cast<int>(displayObject->cellWidth)) : 1;
        ScrollInfo info;
        info.current = inner->cursor - start;
        info.minimum = 0;
        info.maximum = lineLength;
        info.showing = std::min(wrapWidth / cellWidth, lineLength);
        info.delta = 1;
        hScroll->Event(ScrollSetEvent(S_HSCROLL_SET, info));
    }
    if (vertical && vScroll) {
        int shown = 0;
        for (UI_NODE* node = UI_NODELIST::First(); node; node = node->Next())
            shown += static_cast<UI_STRING*>(node)->length + 1;
        ScrollInfo info;
        info.current = start;
        info.minimum = 0;
        info.maximum = inner->length - lineLength;
        info.showing = shown;
        info.delta = lineLength + 1;
        vScroll->Event(ScrollSetEvent(S_VSCROLL_SET, info));
    }
}

// ---- Movement --------------------------------------------------------------------------------------

int UI_TEXT::VerticalMove(int code) {
    DropPendingMark();
    const int n = LineCount();
    if (n == 0) return code;
    std::vector<Span> spans = VisibleSpans();
    const int k = Holder(spans, inner->cursor);
    if (k < 0) return code;
    const Span here = spans[static_cast<std::size_t>(k)];
    const int column = inner->cursor - here.start;
    const bool up = code == L_UP || code == L_PGUP;
    const int steps = (code == L_UP || code == L_DOWN) ? 1 : std::max(1, n - 1);
    int target = k;
    Span targetSpan = here;

    if (up) {
        if (here.start == 0) return code;  // the first display line of the text
        if (code == L_UP && k > 0) {
            targetSpan = spans[static_cast<std::size_t>(--target)];
        } else {
            for (int i = 0; i < steps; ++i) {
                if (TopOffset() > 0)
                    top = buffer + PreviousLineStart(TopOffset());
                else if (target > 0)
                    --target;
                else
                    break;
            }
            targetSpan = VisibleSpans()[static_cast<std::size_t>(target)];
        }
    } else {
        if (here.final) return code;  // no text follows
        if (code == L_DOWN && k + 1 < n) {
            targetSpan = spans[static_cast<std::size_t>(++target)];
        } else {
            Span first = SpanAt(TopOffset());
            for (int i = 0; i < steps && !targetSpan.final; ++i) {
                top = buffer + first.next;
                first = SpanAt(first.next);
                targetSpan = SpanAt(targetSpan.next);
            }
        }
    }
    const int newCursor = targetSpan.start + std::min(column, targetSpan.length);
    FollowMark(inner->cursor, newCursor);
    inner->cursor = newCursor;
    return code;
}

int UI_TEXT::LineMoveLeft(int code) {
    DropPendingMark();
    UI_STRING* line = CurrentLine();
    if (!line) return code;
    const int start = LineStart(line);
    const int oldCursor = inner->cursor;
    line->cursor = oldCursor - start;
    const int answer = line->Event(UI_EVENT(code, 0));
    const int column = line->cursor;
    if (start == 0 || column != 0 || answer != S_UNKNOWN) {
        const int newCursor = start + column;
        // A word cut by the wrap goes on in the line above.
        if (code == L_WORD_LEFT && answer != S_UNKNOWN && column == 0 && oldCursor != start &&
            start > 0 && !IsBreak(buffer[start - 1]) && eventManager)
            eventManager->Put(UI_EVENT(L_WORD_LEFT, 0), Q_END);
        FollowMark(oldCursor, newCursor);
        inner->cursor = newCursor;
        return answer;
    }
    // At column 0: on to the end of the line above.
    const int above = PreviousLineStart(start);
    const Span aboveSpan = SpanAt(above);
    if (line == UI_NODELIST::First()) top = buffer + above;
    const int newCursor = above + std::min(oldCursor - above - 1, aboveSpan.length);
    if (code == L_WORD_LEFT && eventManager) eventManager->Put(UI_EVENT(L_WORD_LEFT, 0), Q_FRONT);
    FollowMark(oldCursor, newCursor);
    inner->cursor = newCursor;
    return code;
}

int UI_TEXT::LineMoveRight(int code) {
    DropPendingMark();
    UI_STRING* line = CurrentLine();
    if (!line) return code;
    const int start = LineStart(line);
    const Span here = SpanAt(start);
    const int oldCursor = inner->cursor;
    line->cursor = oldCursor - start;
    const int answer = line->Event(UI_EVENT(code, 0));
    if (answer == S_UNKNOWN && !here.final) {
        // On to column 0 of the next display line.
        const int newCursor = here.next;
        if (code == L_WORD_RIGHT && eventManager &&
            (!IsBreak(buffer[here.next - 1]) || SpanAt(here.next).length == 0))
            eventManager->Put(UI_EVENT(L_WORD_RIGHT, 0), Q_END);
        FollowMark(oldCursor, newCursor);
        inner->cursor = newCursor;
        return code;
    }
    const int newCursor = start + line->cursor;
    FollowMark(oldCursor, newCursor);
    inner->cursor = newCursor;
    return answer;
}

int UI_TEXT::Edge(int code) {
    DropPendingMark();
    std::int32_t& cursor = inner->cursor;
    std::int32_t& begin = inner->markBegin;
    std::int32_t& end = inner->markEnd;
    if (code == L_TOP) {
        if (HasMark()) {
            if (cursor == end) end = begin;
            begin = 0;
        }
        cursor = 0;
        top = buffer;
        hOffset = 0;
        return code;
    }
    if (HasMark()) {
        if (cursor == begin && begin != end) begin = end;
        end = inner->length;
    }
    if (cursor < inner->length) {
        cursor = LastLineStart();
        hOffset = 0;
        ShowAtBottom(cursor);
    }
    return code;
}

int UI_TEXT::VerticalScroll(const UI_EVENT& event, int code) {
    const int delta = event.Word(4);
    const int n = LineCount();
    if (delta == 0 || n == 0) return code;
    std::vector<Span> spans = VisibleSpans();
    int k = Holder(spans, inner->cursor);
    if (k < 0) return code;
    const Span here = spans[static_cast<std::size_t>(k)];
    const int column = inner->cursor - here.start;
    int amount = std::max(0, std::abs(delta) - (here.length + 1));
    if (delta < 0) {
        if (here.start == 0) return code;
        while (amount >= 0 && TopOffset() > 0) {
            const int above = PreviousLineStart(TopOffset());
            amount -= TopOffset() - above;
            top = buffer + above;
        }
        spans = VisibleSpans();
        while (amount >= 0 && k > 0) {
            --k;
            amount -= spans[static_cast<std::size_t>(k)].length + 1;
        }
    } else {
        if (here.final) return code;
        // The view scrolls while text lies below its last line.
        while (amount >= 0 && spans.back().length >= 0 && !spans.back().final) {
            const Span first = SpanAt(TopOffset());
            amount -= first.next - first.start;
            top = buffer + first.next;
            spans = VisibleSpans();
        }
        while (amount >= 0 && k + 1 < n && spans[static_cast<std::size_t>(k + 1)].length >= 0) {
            ++k;
            amount -= spans[static_cast<std::size_t>(k)].length + 1;
        }
    }
    const Span& target = spans[static_cast<std::size_t>(k)];
    inner->cursor =
        std::min(target.start + std::min(column, target.length), static_cast<int>(inner->length));
    return code;
}

int UI_TEXT::HorizontalScroll(const UI_EVENT& event, int code) {
    const UI_STRING* line = CurrentLine();
    if (!line) return code;
    const int delta = event.Word(4);
    const int lineLength = line->length;
    if (!Wraps()) hOffset = std::clamp(hOffset + delta, 0, lineLength);
    const int start = LineStart(line);
    inner->cursor = start + std::clamp(inner->cursor - start + delta, 0, lineLength);
    return code;
}

int UI_TEXT::GotoLine(int number, int code) {
    int s = 0;
    for (int i = 1; i < number; ++i) {
        const Span span = SpanAt(s);
        if (span.final) break;
        s = span.next;
    }
    DropMark();
    inner->cursor = s;
    return code;
}

// ---- Editing ---------------------------------------------------------------------------------------

int UI_TEXT::Insert(const UI_EVENT& event, int code) {
    if (code == E_KEY) {
        if (event.Word(0) & kShiftAlt) return S_UNKNOWN;
        if (!UI_STRING::IsPrintable(event.Word(1) & 0xFF)) return S_UNKNOWN;
    }
    if (ViewOnly()) return S_UNKNOWN;
    inner->insertMode = insertMode;
    const int answer = inner->Event(code == E_KEY ? event : UI_EVENT(code, 0));
    TakeChanged();
    DropMark();
    return answer;
}

int UI_TEXT::Remove(int code) {
    if (ViewOnly()) return S_UNKNOWN;
    std::int32_t& cursor = inner->cursor;
    const int length = inner->length;
    // A mark that starts above the view brings its start into view first.
    if (HasMark() && inner->markBegin < TopOffset()) top = buffer + LineStartOf(inner->markBegin);
    const Span here = CursorSpan();

    if (code == L_DELETE_EOL) {
        if (cursor < here.End()) RemoveRange(cursor, here.End() - cursor);
    } else if (code == L_DELETE_LINE) {
        cursor = here.start;
        RemoveRange(here.start, here.next - here.start);
    } else if (!HasMark() && cursor == here.End() && cursor < length) {
        // At the end of a display line: join it with the next.
        const char c = buffer[cursor];
        if (c == ' ')
            RemoveRange(cursor, 1);
        else if (IsLineEnd(c))
            RemoveRange(cursor, static_cast<int>(SkipLineEnd(buffer + cursor) - (buffer + cursor)));
        else
            inner->Event(UI_EVENT(code, 0));
    } else if (code == L_DELETE_WORD && !HasMark()) {
        // The word under the cursor and the blanks after it, never past a line end.
        int p = cursor;
        while (p > 0 && !IsBreak(buffer[p - 1])) --p;
        int q = p;
        while (q < length && !IsBreak(buffer[q])) ++q;
        while (q < length && buffer[q] == ' ') ++q;
        RemoveRange(p, q - p);
        cursor = p;
    } else {
        inner->Event(UI_EVENT(code, 0));
    }
    TakeChanged();
    DropMark();
    return code;
}

int UI_TEXT::Enter(int code) {
    if (ViewOnly()) return S_UNKNOWN;
    if (inner->length + 2 > maxLength) return code;
    if (HasMark()) {
        inner->Event(UI_EVENT(L_COPY_MARK, 0));
        TakeChanged();
        DropMark();
        return code;
    }
    if (InsertAt(inner->cursor, "\r\n", 2)) {
        inner->cursor += 2;
        hOffset = 0;
    }
    return code;
}

int UI_TEXT::Backspace(int code) {
    if (ViewOnly()) return S_UNKNOWN;
    // A mark (also one made with the pointer) is removed as a whole.
    if (HasMark()) return Event(UI_EVENT(L_DELETE, 0)) == S_UNKNOWN ? S_UNKNOWN : code;
    const Span here = CursorSpan();
    if (inner->cursor == here.start && here.start > 0 && buffer[here.start - 1] == ' ') {
        // The first column of a line wrapped at a blank: the blank goes.
        --inner->cursor;
        Event(UI_EVENT(L_DELETE, 0));
        return code;
    }
    if (Event(UI_EVENT(L_LEFT, 0)) == S_UNKNOWN) return S_UNKNOWN;
    Event(UI_EVENT(L_DELETE, 0));
    return code;
}

// ---- Marking with the pointer ----------------------------------------------------------------------

int UI_TEXT::Marking(const UI_EVENT& event, int code) {
    if (woAdvancedFlags & AF_NEVER_CURRENT) return S_UNKNOWN;
    const int x = event.Position().x;
    const int y = event.Position().y;
    const bool inside = screenRegion.Contains(x, y);
    if (code == L_BEGIN_MARK) {
        if (!inside) return UI_OBJECT::Event(event);
        for (UI_NODE* node = support.First(); node; node = node->Next())
            if (static_cast<UI_OBJECT*>(node)->screenRegion.Contains(x, y))
                return UI_WINDOW::Event(event);
        UI_STRING* line = LineAtY(y);
        if (!line) return code;
        const int at = LineStart(line) + ColumnAt(line, x);
        inner->cursor = inner->markBegin = inner->markEnd = at;
        inner->woStatus &= ~OS_MARK_COMPLETE;
        woStatus |= OS_MARKING;
        return code;
    }
    // Continuing and ending act only on a mark begun here.
    if (!(woStatus & OS_MARKING)) return inside ? code : UI_OBJECT::Event(event);
    UI_STRING* line = CurrentLine();
    if (!line || y < line->screenRegion.top || y > line->screenRegion.bottom) line = LineAtY(y);
    if (line) {
        const int at = LineStart(line) + ColumnAt(line, x);
        FollowMark(inner->cursor, at);
        inner->cursor = at;
    }
    if (code == L_END_MARK) {
        woStatus &= ~OS_MARKING;
        if (inner->markBegin == inner->markEnd)
            DropMark();
        else
            inner->woStatus |= OS_MARK_COMPLETE;
    }
    return code;
}

// ---- The log append --------------------------------------------------------------------------------

int UI_TEXT::Append(const char* text, int code) {
    if (!text) return code;
    int count = static_cast<int>(std::strlen(text));
    // A text longer than the whole buffer keeps only its newest part.
    if (count > maxLength) {
        text += count - maxLength;
        count = maxLength;
    }
    int length = inner->length;
    const int room = maxLength - length;
    if (room < kLogDropCount || room < count) {
        // The oldest text goes: at least the usual amount, and as much as the new text needs.
        const int drop = std::min(length, std::max(kLogDropCount, count - room));
        std::memmove(buffer, buffer + drop, static_cast<std::size_t>(length - drop + 1));
        length -= drop;
        if (HasMark()) {
            inner->markBegin = std::max(0, inner->markBegin - drop);
            inner->markEnd -= drop;
            if (inner->markEnd < 0) DropMark();
        }
        top = buffer;
    }
    std::memcpy(buffer + length, text, static_cast<std::size_t>(count));
    length += count;
    buffer[length] = '\0';
    inner->length = length;
    inner->cursor = LastLineStart();
    hOffset = 0;
    ShowAtBottom(inner->cursor);
    return code;
}

// ---- Formatted append ------------------------------------------------------------------------------

int TextPrintf(UI_OBJECT* textWindow, const char* format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    int count = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (count < 0) {
        text[0] = '\0';
        count = 0;
    }
    count = std::min(count, static_cast<int>(sizeof text) - 1);
    if (textWindow) textWindow->Event(UI_EVENT(msgTextAppend, 0, static_cast<void*>(text)));
    return count;
}

// ---- TextEdit --------------------------------------------------------------------------------------

TextEdit::TextEdit(LayoutItem* item, int widthCode, int heightCode, const char* text, int length,
                   std::uint32_t options, std::uint32_t windowFlags)
    : UI_TEXT(0, 0, 0, 0, nullptr, -1, TWF_NO_WRAP,
              static_cast<std::uint16_t>(OF_AUTO_MARK | OF_BORDER)) {
    Init(item, widthCode, heightCode, text, length, options, windowFlags);
}

TextEdit::TextEdit(int widthCode, int heightCode, const char* text, int length,
                   std::uint32_t options, std::uint32_t windowFlags)
    : TextEdit(nullptr, widthCode, heightCode, text, length, options, windowFlags) {}

TextEdit::TextEdit(LayoutItem* item, const char* text, int length, std::uint32_t options,
                   std::uint32_t windowFlags)
    : TextEdit(item, 0, 0, text, length, options, windowFlags) {}

TextEdit::TextEdit(const char* text, int length, std::uint32_t options, std::uint32_t windowFlags)
    : TextEdit(nullptr, 0, 0, text, length, options, windowFlags) {}

TextEdit::~TextEdit() = default;

void TextEdit::Init(LayoutItem* item, int widthCode, int heightCode, const char* text, int length,
                    std::uint32_t options, std::uint32_t windowFlags) {
    if (item)
        SetLayout(item);
    else if (!(stateWord & OPT_NO_LAYOUT))
        SetLayout(new (ToolkitHeap()) LayoutItem(LP_BELOW, LP_LEFT, LS_FILL, LS_FILL));
    SetWindowFlags(OPT_NO_BORDER);
    SetOptions(TEO_NO_WRAP | TEO_CURSOR_START);
    SetWindowFlags(windowFlags);
    SetOptions(options);
    widthCode_ = widthCode;
    heightCode_ = heightCode;
    if (length == -1) length = text ? static_cast<int>(std::strlen(text)) : 0;
    SetText(text, std::max(0, length));
}

void TextEdit::SetOptions(std::uint32_t options) {
    static constexpr std::uint32_t pairs[][2] = {
        {TEO_WRAP, TEO_NO_WRAP}, {TEO_EDITABLE, TEO_VIEW_ONLY}, {TEO_CURSOR_END, TEO_CURSOR_START}};
    for (const auto& pair : pairs)
        for (int side = 0; side < 2; ++side) {
            const std::uint32_t bit = pair[side];
            if (!(options & bit)) continue;
            options_ = (options_ & ~pair[1 - side]) | bit;
            switch (bit) {
            case TEO_WRAP: wnFlags &= ~TWF_NO_WRAP; break;
            case TEO_NO_WRAP: wnFlags |= TWF_NO_WRAP; break;
            case TEO_EDITABLE: woFlags &= ~OF_READ_ONLY; break;
            case TEO_VIEW_ONLY: woFlags |= OF_READ_ONLY; break;
            case TEO_CURSOR_END: woFlags |= OF_AUTO_MARK; break;
            default: woFlags &= ~OF_AUTO_MARK; break;
            }
        }
    if (screenID == 0) Information(I_CHANGED_FLAGS, nullptr, 0);
}

int TextEdit::Event(const UI_EVENT& event) {
    if (LogicalEvent(event, ID_TEXT) != S_INITIALIZE) return UI_TEXT::Event(event);

    UI_DISPLAY* display = displayObject;
    const auto widthOf = [&](const char* s) {
        return display ? display->TextWidth(s, screenID, font) : 0;
    };
    int width = std::abs(widthCode_) * widthOf("H");
    // The text's lines (split at each LF), for the negative codes.
    int lines = 0;
    if (widthCode_ < 0 || heightCode_ < 0) {
        const char* p = buffer;
        while (*p) {
            const char* end = std::strchr(p, '\n');
            if (!end) end = p + std::strlen(p);
            ++lines;
            if (widthCode_ < 0) {
                std::string piece(p, static_cast<std::size_t>(end - p));
                while (!piece.empty() && piece.back() == '\r') piece.pop_back();
                width = std::max(width, widthOf(piece.c_str()));
            }
            if (!*end) break;
            p = end + 1;
            if (!*p) ++lines;  // a final line feed opens an empty last line
        }
    }
    int shown = heightCode_;
    if (heightCode_ < 0) {
        if (lines > -heightCode_) {
            SetWindowFlags(WOPT_16 | OPT_BORDER);
            shown = -heightCode_;
        } else {
            shown = std::max(1, lines);
        }
    }
    shownLines_ = shown;

    // Scroll bars as the state word asks for them.
    const bool wantVertical = (stateWord & WOPT_16) != 0;
    const bool wantHorizontal = (stateWord & WOPT_64) != 0;
    if (wantVertical && wantHorizontal && !vScroll && !hScroll)
        AddObject(new (ToolkitHeap()) UI_SCROLL_BAR(0, 0, 0, 0, SBF_CORNER, kScrollBarObjectFlags));
    if (wantVertical && !vScroll)
        AddObject(new (ToolkitHeap())
                      UI_SCROLL_BAR(0, 0, 0, 0, SBF_VERTICAL, kScrollBarObjectFlags));
    if (wantHorizontal && !hScroll)
        AddObject(new (ToolkitHeap())
                      UI_SCROLL_BAR(0, 0, 0, 0, SBF_HORIZONTAL, kScrollBarObjectFlags));

    const int answer = UI_TEXT::Event(event);

    const int barWidth = display ? 3 * display->cellHeight / 4 : 0;
    const int frame = (stateWord & OPT_BORDER) ? 0 : 2;
    relative.right = relative.left + width + (wantVertical ? barWidth : 0) - frame + 9;
    relative.bottom =
        relative.top + (wantHorizontal ? barWidth : 0) + LineHeight() * shown - frame + 1;
    return answer;
}
