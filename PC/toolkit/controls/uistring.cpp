#include "PC/toolkit/controls/uistring.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "PC/toolkit/controls/controls.h"
#include "PC/toolkit/core/uitime.h"
#include "System/heap.h"

namespace {

std::string& PasteStore() {
    static std::string buffer;
    return buffer;
}

// The last select click on a field in a list (for double clicks there).
struct ClickMemory {
    UI_TIME time{UI_TIME::kNoTime};
    bool set = false;
    const UI_STRING* field = nullptr;
};
ClickMemory lastClick;

char* NewBuffer(int bytes) {
    return static_cast<char*>(HeapNew(static_cast<std::size_t>(bytes), nullptr));
}

constexpr int kCaretInsert = DC_CARET_INSERT;          // the caret's image in insert mode
constexpr int kCaretOverstrike = DC_CARET_OVERSTRIKE;  // and in overstrike mode
constexpr int kPointerIBeam = 1297;
constexpr int kPointerMarkEmpty = 1283;

}  // namespace

// What one event changes: the state on entry and the edit made, for the common end.
struct UI_STRING::Edit {
    int oldCursor;
    int oldBegin;
    int oldEnd;
    bool wasComplete;
    int newCursor;
    int editStart = 0;
    int editCount = 0;
    int shift = 0;
    bool redraw = false;

    explicit Edit(const UI_STRING& s)
        : oldCursor(s.cursor),
          oldBegin(s.markBegin),
          oldEnd(s.markEnd),
          wasComplete((s.woStatus & OS_MARK_COMPLETE) != 0),
          newCursor(s.cursor) {}
    void Retake(const UI_STRING& s) { *this = Edit(s); }
};

void UI_STRING::Free::operator()(char* p) const { HeapFree(p); }

// ---- Paste buffer -------------------------------------------------------------------------------

const std::string& UI_STRING::PasteBuffer() { return PasteStore(); }

void UI_STRING::SetPasteBuffer(const char* bytes, int count) {
    if (!bytes || count <= 0)
        PasteStore().clear();
    else
        PasteStore().assign(bytes, static_cast<std::size_t>(count));
}

void UI_STRING::FreePasteBuffer() {
    PasteStore().clear();
    PasteStore().shrink_to_fit();
}

void UI_STRING::ResetClickMemory() { lastClick = ClickMemory{}; }

// ---- Construction and requests ------------------------------------------------------------------

UI_STRING::UI_STRING(int left, int top, int width, const char* newText, int maxLen,
                     std::uint16_t flags, std::uint16_t objectFlags, UI_USER_FUNCTION function)
    : UI_OBJECT(left, top, width, 1, objectFlags, 0), stFlags(flags) {
    InstallControlHooks();
    userFunction = function;
    maxLength = maxLen != -1 ? maxLen : newText ? static_cast<int>(std::strlen(newText)) : width;
    if (maxLength < 0) maxLength = 0;
    // A borrowed buffer must exist; without one the field keeps its own.
    if (!(woFlags & OF_BORROWED_TEXT) || !newText) {
        owned_.reset(NewBuffer(maxLength + 1));
        text = owned_.get();
    }
    UI_STRING::Information(I_INITIALIZE, nullptr, 0);
    SetText(newText, -1);
}

UI_STRING::~UI_STRING() { text = nullptr; }

void UI_STRING::SetText(const char* newText, int newMaxLength) {
    bool copied = false;
    if (newMaxLength != -1 && newMaxLength >= 0) {
        if (newMaxLength > maxLength && owned_ && text == owned_.get()) {
            // The text may be the old buffer itself: copy before the old buffer goes.
            std::unique_ptr<char, Free> grown(NewBuffer(newMaxLength + 1));
            const char* source = newText ? newText : "";
            const std::size_t n =
                std::min(std::strlen(source), static_cast<std::size_t>(newMaxLength));
            std::memcpy(grown.get(), source, n);
            grown.get()[n] = '\0';
            text = grown.get();
            owned_ = std::move(grown);
            copied = true;
        }
        maxLength = newMaxLength;
    }
    if (!copied) {
        if (newText && (newText == text || (woFlags & OF_BORROWED_TEXT))) {
            text = const_cast<char*>(newText);
        } else {
            const char* source = newText ? newText : "";
            const std::size_t n =
                std::min(std::strlen(source), static_cast<std::size_t>(maxLength));
            std::memmove(text, source, n);
            text[n] = '\0';
        }
    }
    if (woStatus & OS_UNANSWERED) text[0] = '\0';
    if (!IsTextLine()) {
        length = static_cast<int>(std::strlen(text));
        if (length > maxLength) {
            text[maxLength] = '\0';
            length = maxLength;
        }
    }
    cursor = ((woFlags & OF_AUTO_MARK) && !(woFlags & OF_READ_ONLY)) ? length : 0;
    DropMark();
    firstVisible = 0;
    if (screenID != 0) {
        UI_WINDOW* combo = parent;
        if (combo && combo->IsA(ID_COMBO_BOX) && combo->parent &&
            combo->parent->IsA(ID_COMBO_BOX) && (woStatus & OS_CURRENT) &&
            combo->parent->screenID != 0)
            combo->parent->Information(I_SET_TEXT, text, 0);
        else
            Event(UI_EVENT(S_REDISPLAY, 0));
    }
}

void* UI_STRING::Information(int request, void* data, std::int16_t typeID) {
    if (typeID == 0) typeID = ID_STRING;
    switch (request) {
    case I_INITIALIZE:
    case I_CHANGED_FLAGS:
        if (request == I_INITIALIZE) {
            typeIDs[0] = ID_STRING;
            numberID = ID_STRING;
            insertMode = 1;
            font |= kFontLiteral;
            scrollStep = 5;
            drawnWidth = 0;
            cursor = 0;
            firstVisible = 0;
            DropMark();
        } else {
            UI_OBJECT::Information(I_CHANGED_FLAGS, nullptr, typeID);
        }
        if (typeID == ID_STRING && (woStatus & OS_REDRAW)) {
            Event(UI_EVENT(S_INITIALIZE, 0));
            Event(UI_EVENT(S_CREATE, 0));
        }
        return request == I_INITIALIZE ? data : nullptr;
    case I_GET_FLAGS:
        if (typeID != ID_STRING) break;
        if (!data) return &stFlags;
        *static_cast<std::uint16_t*>(data) = stFlags;
        return data;
    case I_SET_FLAGS:
    case I_CLEAR_FLAGS:
        if (typeID != ID_STRING) break;
        if (data) {
            const std::uint16_t bits = *static_cast<std::uint16_t*>(data);
            if (request == I_SET_FLAGS)
                stFlags |= bits;
            else
                stFlags &= static_cast<std::uint16_t>(~bits);
        }
        return data;
    default: break;
    }
    if (void* answer = nullptr; AnswerTextRequest(*this, text, maxLength, request, data, answer))
        return answer;
    return UI_OBJECT::Information(request, data, typeID);
}

// ---- Small helpers ------------------------------------------------------------------------------

bool UI_STRING::InList() const { return parent && parent->IsA(ID_LIST); }

bool UI_STRING::ViewOnly() const {
    if (stFlags & STF_VIEW_ONLY) return true;
    return (woFlags & OF_READ_ONLY) && parent &&
           (parent->IsA(ID_LIST) || (parent->wnFlags & WF_LIST));
}

int UI_STRING::ConvertCase(int character) const {
    const auto c = static_cast<unsigned char>(character);
    if (stFlags & STF_UPPER_CASE) return std::toupper(c);
    if (stFlags & STF_LOWER_CASE) return std::tolower(c);
    return c;
}

bool UI_STRING::IsPrintable(int character) {
    if (character >= 128 && character <= 254) return true;
    return character >= 0 && character < 128 && std::isprint(character);
}

int UI_STRING::TextWidthOf(int from, int to) const {
    if (!displayObject || to <= from) return 0;
    const std::string part(text + from, static_cast<std::size_t>(to - from));
    return displayObject->TextWidth(part.c_str(), screenID, font);
}

void UI_STRING::Insert(int at, const char* bytes, int count) {
    std::memmove(text + at + count, text + at, static_cast<std::size_t>(length - at + 1));
    std::memcpy(text + at, bytes, static_cast<std::size_t>(count));
    length += count;
}

void UI_STRING::Remove(int at, int count) {
    if (count <= 0) return;
    std::memmove(text + at, text + at + count, static_cast<std::size_t>(length - at - count + 1));
    length -= count;
}

void UI_STRING::SetCaretShape() {
    if (!eventManager) return;
    const int height = displayObject ? displayObject->TextHeight(text, screenID, font) : 0;
    eventManager->Event(UI_EVENT(insertMode ? kCaretInsert : kCaretOverstrike, height + 1),
                        E_CURSOR);
}

// ---- Cursor and drawing -------------------------------------------------------------------------

int UI_STRING::SetCursor(int position, int shift, bool showCaret) {
    if (textArea.left >= textArea.right) {
        cursor = firstVisible = position;
        return shift;
    }
    const int oldFirst = firstVisible;
    while (firstVisible >= 1 && firstVisible > position)
        firstVisible = std::max(0, firstVisible - scrollStep);
    int width = TextWidthOf(firstVisible, position);
    while (textArea.left + width > textArea.right) {
        firstVisible = std::min(position, firstVisible + scrollStep);
        width = TextWidthOf(firstVisible, position);
    }
    if (showCaret && parent && (parent->woStatus & OS_CURRENT) && eventManager) {
        const int x = textArea.left + width;
        const int y = textArea.top;
        if (clip.Contains(x, y)) {
            SetCaretShape();
            eventManager->DevicePosition(E_CURSOR, x, y);
        } else {
            eventManager->DeviceEvent(E_CURSOR, DC_CARET_OFF);
        }
    }
    cursor = position;
    if (firstVisible > oldFirst) return -TextWidthOf(oldFirst, firstVisible);
    if (firstVisible < oldFirst) return TextWidthOf(firstVisible, oldFirst);
    return shift;
}

void UI_STRING::DrawText(int editStart, int editCount, int shift) {
    if (editStart || editCount) woStatus |= OS_CHANGED;
    UI_DISPLAY* display = displayObject;
    if (display && screenID != 0 && !(stFlags & STF_PASSWORD) && textArea.left < textArea.right) {
        if (!palette) palette = LogicalPalette(S_DISPLAY_ACTIVE, 0);
        Region area = clip;
        area.right = std::min(area.right, textArea.right);
        area.bottom = std::min(area.bottom, textArea.bottom);
        int x = textArea.left;
        int first = firstVisible;
        if (shift == 0 && (editStart || editCount)) {
            first = std::clamp(cursor - editStart, firstVisible, std::max(firstVisible, length));
            x += TextWidthOf(firstVisible, first);
        }
        if (InList() && (parent->wnFlags & WF_LIST)) font &= ~kFontLiteral;

        const int markFrom = HasMark() ? std::clamp(markBegin, 0, length) : length;
        const int markTo = HasMark() ? std::clamp(markEnd, 0, length) : length;
        const struct {
            int from;
            int to;
            const UI_PALETTE* palette;
        } runs[3] = {
            {first, std::max(first, markFrom), palette},
            {std::max(first, markFrom), std::max(first, markTo), xorPalette},
            {std::max(first, markTo), length, palette},
        };
        for (const auto& run : runs) {
            if (run.from >= run.to || x > area.right) continue;
            display->DrawText(screenID, x, textArea.top, text + run.from, run.palette,
                              run.to - run.from, true, false, &area, font);
            x += TextWidthOf(run.from, run.to);
        }
        if (x <= area.right)
            display->Rectangle(screenID, x, textArea.top, textArea.right, textArea.bottom, palette,
                               0, true, false, &area);
        drawnWidth = x - shift - textArea.left + 1;
    }
    woStatus &= ~OS_REDRAW;
}

int UI_STRING::DrawItem(const UI_EVENT& /*event*/, int code) {
    UI_DISPLAY* display = displayObject;
    if (display && screenID != 0) {
        Region region = screenRegion;
        if (woFlags & OF_BORDER) DrawBorder(screenID, region, false, code);
        display->Rectangle(screenID, region, palette, 0, true, false, &clip);
        if (!(stFlags & STF_PASSWORD)) {
            region.left += 4;
            region.right -= 4;
            if (InList() && (parent->wnFlags & WF_LIST)) font &= ~kFontLiteral;
            UI_OBJECT::DrawText(screenID, region, text, palette, false, code);
        }
    }
    woStatus &= ~OS_REDRAW;
    return code;
}

// ---- Events -------------------------------------------------------------------------------------

int UI_STRING::Event(const UI_EVENT& event) {
    if (!lastClick.set) {
        lastClick.time.SetNow();
        lastClick.set = true;
    }
    Edit e(*this);
    int code = LogicalEvent(event, ID_STRING);
    if (code == L_CUT_PASTE) code = HasMark() ? L_CUT : L_PASTE;

    switch (code) {
    case S_INITIALIZE:
        code = UI_OBJECT::Event(event);
        if (const UI_DISPLAY* d = displayObject)
            relative.bottom = relative.top + d->cellHeight - d->preSpace - d->postSpace - 1;
        break;
    case S_CREATE:
    case S_MOVE:
    case S_SIZE:
        UI_OBJECT::Event(event);
        textArea = screenRegion;
        if (displayObject && textArea.Width() < 5 * displayObject->cellWidth) scrollStep = 1;
        if (InList()) e.newCursor = 0;
        if (code == S_CREATE && (woStatus & OS_UNANSWERED)) {
            text[0] = '\0';
            length = 0;
            firstVisible = 0;
            DropMark();
            e.newCursor = 0;
        }
        break;
    case S_REDISPLAY: return UI_OBJECT::Event(event);
    case S_NON_CURRENT:
    case S_CURRENT:
    case S_DISPLAY_ACTIVE:
    case S_DISPLAY_INACTIVE: return DisplayState(event, code, e);
    case S_HSCROLL:
        // A scroll bar's step: the delta of its scroll record (fifth data word).
        firstVisible = std::clamp(firstVisible + event.Word(4), 0, std::max(0, length));
        e.newCursor = firstVisible;
        e.shift = event.Word(4);
        break;
    case L_VIEW:
        if (!ViewOnly() && screenRegion.Contains(event.Position().x, event.Position().y)) {
            if (eventManager) eventManager->DeviceEvent(E_MOUSE, kPointerIBeam);
            return code;
        }
        return UI_OBJECT::Event(event);
    case L_SELECT:
        e.newCursor = std::min(cursor, length);
        code = UI_OBJECT::Event(event);
        break;
    case L_UP:
    case L_LEFT:
        if (cursor > 0)
            e.newCursor = cursor - 1;
        else
            code = S_UNKNOWN;
        break;
    case L_DOWN:
    case L_RIGHT:
        if (cursor < length && !(IsTextLine() && cursor + 1 == length && text[cursor] == ' '))
            e.newCursor = cursor + 1;
        else
            code = S_UNKNOWN;
        if (woStatus & OS_MARK_COMPLETE) {
            DropMark();
            woStatus &= ~OS_MARK_COMPLETE;
        }
        break;
    case L_PGUP:
    case L_PGDN: break;
    case L_BOL: e.newCursor = 0; break;
    case L_EOL:
        e.newCursor = length;
        if (woStatus & OS_MARK_COMPLETE) {
            DropMark();
            woStatus &= ~OS_MARK_COMPLETE;
        }
        break;
    case L_WORD_LEFT: {
        if (cursor == 0) {
            code = S_UNKNOWN;
            break;
        }
        int p = cursor - 1;
        while (p > 0 && text[p] == ' ') --p;
        while (p > 0 && text[p - 1] != ' ') --p;
        e.newCursor = p;
        break;
    }
    case L_WORD_RIGHT: {
        int p = cursor;
        while (p < length && text[p] != ' ') ++p;
        while (p < length && text[p] == ' ') ++p;
        if (p >= length) {
            code = S_UNKNOWN;
        } else {
            e.newCursor = p;
            if (woStatus & OS_MARK_COMPLETE) {
                DropMark();
                woStatus &= ~OS_MARK_COMPLETE;
            }
        }
        break;
    }
    case L_INSERT_TOGGLE:
        if (!ReadOnly()) {
            insertMode = !insertMode;
            SetCaretShape();
        }
        break;
    case L_MARK:
        if (!ViewOnly()) {
            if (HasMark()) {
                DropMark();
                woStatus &= ~OS_MARK_COMPLETE;
            } else {
                markBegin = markEnd = cursor;
            }
        }
        break;
    case L_BEGIN_MARK:
    case L_CONTINUE_MARK:
    case L_END_MARK: return Mark(event, code, e);
    case L_CUT:
    case L_DELETE:
    case L_DELETE_WORD:
    case L_DELETE_EOL: return Delete(event, code, e);
    case L_COPY_MARK:
        if (HasMark()) {
            // A hidden (password) field never lets its text out.
            if (!(stFlags & STF_PASSWORD)) SetPasteBuffer(text + markBegin, markEnd - markBegin);
            DropMark();
            woStatus &= ~OS_MARK_COMPLETE;
        }
        break;
    case L_PASTE: {
        const std::string& paste = PasteStore();
        const int n = static_cast<int>(paste.size());
        if (!ReadOnly() && n > 0 && length + n <= maxLength) {
            std::string converted(paste);
            for (char& c : converted)
                c = static_cast<char>(ConvertCase(static_cast<unsigned char>(c)));
            Insert(cursor, converted.data(), n);
            e.newCursor = cursor + n;
            e.editStart = n;
        }
        break;
    }
    case L_BACKSPACE:
        if (Event(UI_EVENT(L_LEFT, 0)) == S_UNKNOWN) return S_UNKNOWN;
        Event(UI_EVENT(L_DELETE, 0));
        return L_BACKSPACE;
    case L_TAB: {
        int lineStart = 0;
        for (int i = cursor - 1; i >= 0; --i)
            if (text[i] == '\r' || text[i] == '\n') {
                lineStart = i + 1;
                break;
            }
        const int n = 4 - (cursor - lineStart) % 4;
        if (!ReadOnly() && length + n <= maxLength) {
            Insert(cursor, "    ", n);
            e.newCursor = cursor + n;
            e.editStart = n;
        }
        break;
    }
    case E_KEY: return Type(event, code, e);
    default: code = UI_OBJECT::Event(event); break;
    }
    return CommonEnd(code, e);
}

int UI_STRING::DisplayState(const UI_EVENT& event, int code, Edit& e) {
    if (!IsTextLine()) {
        if (code == S_NON_CURRENT) {
            DropMark();
            woStatus &= ~OS_MARK_COMPLETE;
        } else if (code == S_CURRENT && (woFlags & OF_AUTO_MARK) &&
                   !(woFlags & (OF_READ_ONLY | OF_DISABLED))) {
            // Entering the field marks its whole text, so that typing replaces it.
            markBegin = 0;
            markEnd = length;
            woStatus |= OS_MARK_COMPLETE;
            cursor = e.newCursor = length;
        }
    }
    if (screenID == 0) return CommonEnd(code, e);

    const int result = UI_OBJECT::Event(event);
    if (code != S_CURRENT && InList() && !parent->IsA(ID_COMBO_BOX))
        palette = LogicalPalette(code, ID_LIST);

    UI_DISPLAY* display = displayObject;
    if ((woStatus & OS_REDRAW) && display) {
        const bool justified = (code != S_CURRENT || (stFlags & STF_VIEW_ONLY)) &&
                               (woFlags & (OF_CENTRED | OF_RIGHT | OF_DISABLED));
        if (justified) {
            if (!(parent && parent->IsMinimized())) DrawItem(event, code);
        } else {
            if (!IsTextLine()) length = static_cast<int>(std::strlen(text));
            cursor = std::min(cursor, length);
            textArea = screenRegion;
            if (woFlags & OF_BORDER) DrawBorder(screenID, textArea, false, code);
            display->Rectangle(screenID, textArea, palette, 0, true, false, &clip);
            textArea.left += 4;
            textArea.right -= 4;
            const int height = display->TextHeight(text, screenID, font);
            textArea.top += (textArea.Height() - height) / 2;
            textArea.bottom = textArea.top + height - 1;
            const bool caret = code == S_CURRENT && (!ViewOnly() || IsTextLine());
            DrawText(0, 0, SetCursor(cursor, 0, caret));
        }
    } else if (code == S_CURRENT && IsTextLine()) {
        DrawText(0, 0, SetCursor(cursor, 0, true));
    }
    // Leaving a field commits it.
    if (code == S_NON_CURRENT && !(parent && (parent->IsA(ID_LIST) || parent->IsA(ID_TEXT))))
        UserFunction(event, L_SELECT);
    return result;
}

int UI_STRING::Mark(const UI_EVENT& event, int code, Edit& e) {
    if (woAdvancedFlags & AF_NEVER_CURRENT) return S_UNKNOWN;
    const int x = event.Position().x;
    const int y = event.Position().y;

    const int clickCode =
        (parent && (parent->wnFlags & WF_SELECT_CURRENT)) ? L_BEGIN_MARK : L_END_MARK;
    if (code == clickCode && screenRegion.Contains(x, y) && InList()) {
        const UI_TIME now;
        if (lastClick.field == this && std::abs(now.Difference(lastClick.time)) < 50) {
            Event(UI_EVENT(L_DOUBLE_CLICK, 0));
        } else {
            UserFunction(event, L_SELECT);
            lastClick.time = now;
            lastClick.field = this;
        }
        return CommonEnd(code, e);
    }
    if (ViewOnly()) return CommonEnd(S_UNKNOWN, e);

    UI_OBJECT* holder = (parent && parent->IsA(ID_TEXT)) ? static_cast<UI_OBJECT*>(parent) : this;
    const bool marking = (holder->woStatus & OS_MARKING) != 0;
    if (code == L_BEGIN_MARK ? !screenRegion.Contains(x, y) : !marking) return CommonEnd(code, e);

    // The character under the pointer: the first whose middle lies right of it.
    const int fontIndex = std::min(FontNumber(font & ~kFontLiteral), 4);
    int index = firstVisible;
    int right = textArea.left - 1;
    while (index < length) {
        const int w = charWidthTable[fontIndex * 256 + static_cast<unsigned char>(text[index])];
        if (right + w - w / 2 > x) break;
        right += w;
        ++index;
    }
    e.newCursor = index;
    if (woStatus & OS_MARK_COMPLETE) {
        DropMark();
        woStatus &= ~OS_MARK_COMPLETE;
    }
    if (code == L_BEGIN_MARK || (code == L_CONTINUE_MARK && !HasMark())) {
        holder->woStatus |= OS_MARKING;
        markBegin = markEnd = index;
        e.oldBegin = e.oldEnd = -2;  // counts as no mark, so the field redraws
    }
    if (code == L_END_MARK) {
        // The mark's moving end follows the pointer now, so that an empty mark can be told.
        if (HasMark()) {
            if (e.oldCursor == markBegin)
                markBegin = index;
            else
                markEnd = index;
            if (markBegin > markEnd) std::swap(markBegin, markEnd);
            e.oldCursor = index;
        }
        if (HasMark() && markBegin == markEnd) {
            DropMark();
            if (eventManager)
                eventManager->Event(UI_EVENT(E_MOUSE, kPointerMarkEmpty, static_cast<void*>(this)),
                                    E_MOUSE);
        }
        woStatus |= OS_MARK_COMPLETE;
        holder->woStatus &= ~OS_MARKING;
    }
    return CommonEnd(code, e);
}

int UI_STRING::Delete(const UI_EVENT& event, int code, Edit& e) {
    if (ReadOnly()) return CommonEnd(code, e);
    if (HasMark()) {
        const int count = markEnd - markBegin;
        // A hidden (password) field never lets its text out: a cut only removes it.
        if (code == L_CUT && !(stFlags & STF_PASSWORD)) SetPasteBuffer(text + markBegin, count);
        Remove(markBegin, count);
        e.newCursor = markBegin;
        DropMark();
        woStatus &= ~OS_MARK_COMPLETE;
        e.editCount = count;
        return CommonEnd(code, e);
    }
    if (IsTextLine() && cursor == length) return S_UNKNOWN;  // the window joins the lines

    int at = cursor;
    int count = 0;
    UI_EVENT current = event;
    for (;;) {
        switch (code) {
        case L_DELETE:
            if (at + count < length) ++count;
            break;
        case L_DELETE_EOL: count = length - at; break;
        case L_DELETE_WORD: {
            int p = cursor;
            while (p > 0 && text[p - 1] != ' ') --p;
            int q = p;
            while (q < length && text[q] != ' ') ++q;
            while (q < length && text[q] == ' ') ++q;
            at = p;
            count = q - p;
            break;
        }
        default: break;
        }
        // A held-down key: its repeats waiting in the queue are handled in this one pass.
        UI_EVENT next;
        if (!eventManager || eventManager->Get(next, Q_NO_WAIT | Q_PEEK | Q_NO_POLL) != 0) break;
        if (next.type != current.type || next.rawCode != current.rawCode) break;
        eventManager->Get(next, Q_NO_WAIT | Q_NO_POLL);
        current = next;
    }
    Remove(at, count);
    e.newCursor = at;
    e.editCount = count;
    return CommonEnd(code, e);
}

int UI_STRING::Type(const UI_EVENT& event, int code, Edit& e) {
    if (event.Word(0) & kShiftAlt) return CommonEnd(S_UNKNOWN, e);
    if (HasMark()) {
        // Typing replaces the marked text.
        Event(UI_EVENT(L_DELETE, 0));
        e.Retake(*this);
    }
    int character = event.Word(1) & 0xFF;
    if (ReadOnly() || !IsPrintable(character)) return CommonEnd(S_UNKNOWN, e);

    int at = cursor;
    for (;;) {
        const char c = static_cast<char>(ConvertCase(character));
        if (length < maxLength) {
            if (insertMode || at == length || text[at] == '\r' || text[at] == '\n')
                Insert(at, &c, 1);
            else
                text[at] = c;
            ++at;
            ++e.editStart;
        } else if (!insertMode && at < length) {
            text[at] = c;
            ++at;
            ++e.editStart;
        }
        // Keys typed ahead are taken in the same pass.
        UI_EVENT next;
        if (!eventManager || eventManager->Get(next, Q_NO_WAIT | Q_PEEK | Q_NO_POLL) != 0) break;
        const int nextCharacter = next.Word(1) & 0xFF;
        if (next.type != E_KEY || (next.Word(0) & kShiftAlt) ||
            LogicalEvent(next, ID_STRING) != E_KEY || !IsPrintable(nextCharacter) ||
            nextCharacter == '\n')
            break;
        eventManager->Get(next, Q_NO_WAIT | Q_NO_POLL);
        character = nextCharacter;
    }
    e.newCursor = at;
    return CommonEnd(code, e);
}

int UI_STRING::CommonEnd(int code, Edit& e) {
    if (HasMark()) {
        // The mark's end at the old cursor follows the cursor.
        if (e.oldCursor == markBegin)
            markBegin = e.newCursor;
        else
            markEnd = e.newCursor;
        if (markBegin > markEnd) std::swap(markBegin, markEnd);
    }
    if (e.newCursor != cursor && HasMark() && code != S_CURRENT) {
        if (e.wasComplete && (woStatus & OS_MARK_COMPLETE)) {
            DropMark();
            woStatus &= ~OS_MARK_COMPLETE;
        } else {
            e.redraw = true;
        }
    }
    if (screenID == 0) {
        if (e.editStart || e.editCount) woStatus |= OS_CHANGED;
        cursor = e.newCursor;
        return code;
    }
    if (e.newCursor != cursor)
        e.shift = SetCursor(e.newCursor, e.shift, !ViewOnly() || IsTextLine());
    if (e.editStart || e.editCount || e.shift || e.redraw || markBegin != e.oldBegin ||
        markEnd != e.oldEnd)
        DrawText(e.editStart, e.editCount, e.shift);
    return code;
}
