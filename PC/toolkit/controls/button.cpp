#include "PC/toolkit/controls/button.h"

#include <cctype>
#include <cstdlib>

#include "PC/toolkit/controls/controls.h"
#include "PC/toolkit/core/uitime.h"
#include "System/heap.h"
#include "System/processman.h"

// ---- String helpers ---------------------------------------------------------------------------

char* StrDup0(const char* text) {
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text);
    char* copy = static_cast<char*>(HeapNew(n + 1, nullptr));
    std::memcpy(copy, text, n + 1);
    return copy;
}

int StrLen0(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

namespace {

int Upper(char c) { return std::toupper(static_cast<unsigned char>(c)); }

int CompareUpper(const char* a, const char* b, long long n) {
    if (!a) a = "";
    if (!b) b = "";
    for (long long i = 0; n < 0 || i < n; ++i) {
        const int ca = Upper(a[i]);
        const int cb = Upper(b[i]);
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
    return 0;
}

}  // namespace

int StrICmp(const char* a, const char* b) { return CompareUpper(a, b, -1); }
int StrNICmp(const char* a, const char* b, int n) { return n <= 0 ? 0 : CompareUpper(a, b, n); }

char* StrUpr(char* text) {
    for (char* p = text; p && *p; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return text;
}

char* StrLwr(char* text) {
    for (char* p = text; p && *p; ++p)
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return text;
}

// ---- Class-wide selection memory --------------------------------------------------------------

namespace {

// The time of the last selection of any button, set when the first button sees its first event,
// and the button selected last (for double clicks).
UI_TIME& LastSelectionTime() {
    static UI_TIME time(UI_TIME::kNoTime);
    return time;
}
bool selectionClockSet = false;
const UI_BUTTON* lastButton = nullptr;

// Text storage shared by the button and the prompt: a borrowed text is kept as given, any other
// is copied into the default heap; a copy is freed when it is replaced.
void StoreText(char*& text, bool& owns, const char* newText, bool borrowed) {
    if (newText == text) return;
    if (owns) HeapFree(text);
    owns = false;
    text = nullptr;
    if (!newText) return;
    if (borrowed) {
        text = const_cast<char*>(newText);
    } else {
        text = StrDup0(newText);
        owns = true;
    }
}

bool IsFrameCommand(int value) {
    return value == S_RESTORE || value == L_MOVE || value == L_SIZE || value == S_MINIMIZE ||
           value == S_MAXIMIZE || value == S_CLOSE;
}

}  // namespace

void UI_BUTTON::ResetSelectionMemory() {
    selectionClockSet = false;
    LastSelectionTime() = UI_TIME(UI_TIME::kNoTime);
    lastButton = nullptr;
}

const UI_BUTTON* UI_BUTTON::LastSelected() { return lastButton; }

// ---- UI_BUTTON: construction and requests -------------------------------------------------------

UI_BUTTON::UI_BUTTON(int left, int top, int width, const char* newText, std::uint16_t flags,
                     std::uint16_t objectFlags, UI_USER_FUNCTION function, std::int32_t value_)
    : UI_OBJECT(left, top, width, 1, objectFlags, 0), btFlags(flags), value(value_) {
    InstallControlHooks();
    userFunction = function;
    UI_BUTTON::Information(I_INITIALIZE, nullptr, 0);
    SetText(newText);
    extendedFlags = 0;
}

UI_BUTTON::~UI_BUTTON() {
    if (lastButton == this) lastButton = nullptr;
    if (ownsText_) HeapFree(text);
    text = nullptr;
}

void UI_BUTTON::SetText(const char* newText) {
    if (newText) {
        StoreText(text, ownsText_, newText, (woFlags & OF_BORROWED_TEXT) != 0);
        HotKeyFromText(text);
    }
    if (screenID != 0) Event(UI_EVENT(S_REDISPLAY, 0));
}

void UI_BUTTON::AssignText(const char* newText) {
    StoreText(text, ownsText_, newText, (woFlags & OF_BORROWED_TEXT) != 0);
}

void UI_BUTTON::SetBitmap(int width, int height, std::int8_t* pixels) {
    ownedBitmap_.reset();
    bitmapWidth = width;
    bitmapHeight = height;
    bitmapArray = pixels;
}

void UI_BUTTON::ChangedButtonFlags(std::int16_t typeID) {
    if ((btFlags & BTF_SEND_MESSAGE) && !userFunction) userFunction = &UI_BUTTON::PostValueEvent;
    if (btFlags & (BTF_CHECK_BOX | BTF_RADIO_BUTTON)) {
        // Check boxes and radio buttons toggle, keep their size and draw flat and left-aligned.
        btFlags &= static_cast<std::uint16_t>(~(BTF_AUTO_SIZE | BTF_NO_TOGGLE));
        woFlags &= static_cast<std::uint16_t>(~OF_CENTRED);
        btFlags |= BTF_NO_SHADOW;
    }
    // The frame's minimize, maximize and system buttons keep their shallow relief through flag changes.
    const bool frameButton =
        IsA(ID_MINIMIZE_BUTTON) || IsA(ID_MAXIMIZE_BUTTON) || IsA(ID_SYSTEM_BUTTON);
    depth = (btFlags & BTF_NO_SHADOW) ? 0 : (frameButton ? 1 : 2);
    if (typeID == ID_BUTTON && (woStatus & OS_REDRAW)) {
        Event(UI_EVENT(S_INITIALIZE, 0));
        Event(UI_EVENT(S_CREATE, 0));
    }
}

void* UI_BUTTON::Information(int request, void* data, std::int16_t typeID) {
    if (typeID == 0) typeID = ID_BUTTON;
    const bool own = typeID == ID_BUTTON;
    auto word = [data]() { return *static_cast<std::uint16_t*>(data); };
    switch (request) {
    case I_INITIALIZE:
        typeIDs[0] = ID_BUTTON;
        numberID = ID_BUTTON;
        HotKeyFromText(text);
        ChangedButtonFlags(typeID);
        return data;
    case I_CHANGED_FLAGS:
        UI_OBJECT::Information(I_CHANGED_FLAGS, nullptr, typeID);
        ChangedButtonFlags(typeID);
        return nullptr;
    case I_GET_FLAGS:
    case I_GET_STATUS: {
        if (!own) break;
        std::uint16_t& w = request == I_GET_FLAGS ? btFlags : btStatus;
        if (!data) return &w;
        *static_cast<std::uint16_t*>(data) = w;
        return data;
    }
    case I_SET_FLAGS:
    case I_SET_STATUS:
        if (!own) break;
        if (data) (request == I_SET_FLAGS ? btFlags : btStatus) |= word();
        return data;
    case I_CLEAR_FLAGS:
    case I_CLEAR_STATUS:
        if (!own) break;
        if (data)
            (request == I_CLEAR_FLAGS ? btFlags : btStatus) &= static_cast<std::uint16_t>(~word());
        return data;
    case I_REDISPLAY: SetText(nullptr); return nullptr;
    case I_GET_TEXT:
    case I_SET_TEXT:
    case I_COPY_TEXT: return TextRequest(*this, request, data);
    case I_GET_VALUE:
    case I_GET_BITMAP_WIDTH:
    case I_GET_BITMAP_HEIGHT: {
        std::int32_t& v = request == I_GET_VALUE          ? value
                          : request == I_GET_BITMAP_WIDTH ? bitmapWidth
                                                          : bitmapHeight;
        if (!data) return &v;
        *static_cast<std::int32_t*>(data) = v;
        return data;
    }
    case I_SET_VALUE:
    case I_SET_BITMAP_WIDTH:
    case I_SET_BITMAP_HEIGHT: {
        std::int32_t& v = request == I_SET_VALUE          ? value
                          : request == I_SET_BITMAP_WIDTH ? bitmapWidth
                                                          : bitmapHeight;
        if (data) v = *static_cast<std::int32_t*>(data);
        return data;
    }
    case I_GET_BITMAP_ARRAY:
        if (data) *static_cast<std::int8_t**>(data) = bitmapArray;
        return bitmapArray;
    case I_SET_BITMAP_ARRAY: {
        // The copy is the button's own; a static array stays the caller's.
        ownedBitmap_.reset();
        bitmapArray = nullptr;
        const long long n = static_cast<long long>(bitmapWidth) * bitmapHeight;
        if (data && n > 0) {
            ownedBitmap_ = std::make_unique<std::int8_t[]>(static_cast<std::size_t>(n));
            std::memcpy(ownedBitmap_.get(), data, static_cast<std::size_t>(n));
            bitmapArray = ownedBitmap_.get();
        }
        return bitmapArray;
    }
    default: break;
    }
    return UI_OBJECT::Information(request, data, typeID);
}

// ---- UI_BUTTON: events --------------------------------------------------------------------------

int UI_BUTTON::PostValueEvent(UI_OBJECT* object, UI_EVENT& event, int code) {
    if (code != L_SELECT && code != L_DOUBLE_CLICK) return code;
    auto* button = dynamic_cast<UI_BUTTON*>(object);
    if (!button) return code;
    if ((button->btFlags & BTF_DOUBLE_CLICK) && code == L_SELECT &&
        object->LogicalEvent(event, object->NumberID()) != L_SELECT)
        return code;
    UI_EVENT post(button->value, 0, static_cast<void*>(object));
    if (IsFrameCommand(button->value)) {
        // A frame command goes to the window the button belongs to, never to a menu.
        UI_OBJECT* target = object;
        while (target && !(target->IsA(ID_WINDOW) && !target->IsA(ID_MENU)))
            target = target->parent;
        post.data.data = target;
    }
    if (eventManager) eventManager->Put(post, Q_FRONT);
    return code;
}

int UI_BUTTON::Event(const UI_EVENT& event) {
    if (!selectionClockSet) {
        LastSelectionTime().SetNow();
        selectionClockSet = true;
    }
    const std::uint16_t savedStatus = woStatus;
    const int code = LogicalEvent(event, ID_BUTTON);
    const int clickCode = (btFlags & BTF_DOWN_CLICK) ? L_BEGIN_SELECT : L_END_SELECT;
    switch (code) {
    case S_INITIALIZE: {
        const int answer = UI_OBJECT::Event(event);
        if ((btFlags & BTF_AUTO_SIZE) && displayObject) {
            const int cellHeight = displayObject->cellHeight;
            const int offset =
                2 + ((woFlags & OF_BORDER) ? 2 : 0) + ((btFlags & BTF_NO_SHADOW) ? 0 : 6);
            int height = 0;
            if (bitmapHeight) {
                height = bitmapHeight + offset;
                if (text && (woFlags & OF_CENTRED)) height += cellHeight;
            }
            height = std::max(height, cellHeight * 10 / 9);
            screenRegion.top = screenRegion.bottom - height;
            relative.top = relative.bottom - height;
        }
        return answer;
    }
    case S_DISPLAY_ACTIVE:
    case S_DISPLAY_INACTIVE:
    case S_CURRENT:
    case S_NON_CURRENT: {
        const int answer = UI_OBJECT::Event(event);
        if (woStatus & OS_REDRAW) {
            DrawItem(event, code);
            woStatus &= ~OS_REDRAW;
        }
        return answer;
    }
    case L_UP:
    case L_LEFT: return MoveToSibling(false, code);
    case L_DOWN:
    case L_RIGHT: return MoveToSibling(true, code);
    case L_BEGIN_SELECT:
    case L_CONTINUE_SELECT:
    case L_END_SELECT: return PointerSelect(event, savedStatus);
    case L_ENTER:
        if (!HasFlag(uibEnterSelect)) return S_UNKNOWN;
        return Select(event, code, clickCode, savedStatus);
    case L_SELECT: return Select(event, code, clickCode, savedStatus);
    case msgItemName:
        if (const char** answer = TextAnswer(event)) *answer = text;
        return code;
    default: return UI_OBJECT::Event(event);
    }
}

int UI_BUTTON::MoveToSibling(bool forward, int code) {
    const auto selectable = [](UI_NODE* n) {
        const auto* o = static_cast<UI_OBJECT*>(n);
        return o->IsA(ID_BUTTON) && !(o->woFlags & OF_DISABLED);
    };
    const auto step = [forward](UI_NODE* n) { return forward ? n->Next() : n->Previous(); };
    UI_NODE* found = nullptr;
    for (UI_NODE* n = step(this); n && !found; n = step(n))
        if (selectable(n)) found = n;
    if (!found) {
        // Wrap: from the far end of the list, the button itself included.
        UI_NODE* end = this;
        while (UI_NODE* back = forward ? end->Previous() : end->Next()) end = back;
        for (UI_NODE* n = end; n && !found; n = step(n))
            if (selectable(n)) found = n;
    }
    if (found && found != this && parent)
        parent->Event(
            UI_EVENT(S_ADD_OBJECT, 0, static_cast<void*>(static_cast<UI_OBJECT*>(found))));
    return code;
}

int UI_BUTTON::PointerSelect(const UI_EVENT& event, std::uint16_t savedStatus) {
    const std::uint16_t savedButton = btStatus;
    int code = UI_OBJECT::Event(event);
    if (code == L_END_SELECT && !(btStatus & BTS_DEPRESSED)) return code;
    if (code == S_UNKNOWN || code == L_END_SELECT)
        btStatus &= static_cast<std::uint16_t>(~BTS_DEPRESSED);
    else
        btStatus |= BTS_DEPRESSED;
    if (((btStatus ^ savedButton) & BTS_DEPRESSED) &&
        (!(btFlags & BTF_NO_SHADOW) || HasFlag(uibDepress)))
        DrawItem(event, S_CURRENT);

    if ((btFlags & BTF_REPEAT) && code == L_BEGIN_SELECT) {
        // Held down: select every repeat interval while the pointer stays inside, until the
        // release. The loop yields while the queue is empty so the other fibers keep running.
        if (!eventManager) return code;
        UI_EVENT last = event;
        while (code != L_END_SELECT) {
            const UI_TIME now;
            UI_EVENT next;
            if (eventManager->Get(next, Q_NO_WAIT) == 0) {
                code = LogicalEvent(next, ID_BUTTON);
                if (next.type >= msgCommand) {
                    if (UI_WINDOW* manager = windowObjectHooks.windowManager) manager->Event(next);
                } else {
                    last = next;
                }
                continue;
            }
            if (screenRegion.Contains(last.Position().x, last.Position().y) &&
                std::abs(now.Difference(LastSelectionTime())) > kRepeatInterval) {
                UI_EVENT tick = last;
                tick.type = L_CONTINUE_SELECT;
                UserFunction(tick, L_SELECT);
                LastSelectionTime() = now;
            }
            Yield();
        }
        return Event(last);
    }

    const int clickCode = (btFlags & BTF_DOWN_CLICK) ? L_BEGIN_SELECT : L_END_SELECT;
    if (code != clickCode) return code;
    return Select(event, code, clickCode, savedStatus);
}

int UI_BUTTON::Select(const UI_EVENT& event, int code, int clickCode, std::uint16_t savedStatus) {
    const UI_TIME now;
    const std::int32_t elapsed = now.Difference(LastSelectionTime());
    if (HasFlag(uibDoubleClickable) && code == clickCode &&
        std::abs(elapsed) < kDoubleClickInterval && lastButton == this) {
        // The second click of a double click: the selection memory stays as it was.
        if (HasFlag(uibDoubleClickSelect)) {
            UI_EVENT twice = event;
            twice.type = L_DOUBLE_CLICK;
            twice.rawCode = 0;
            code = UserFunction(twice, L_SELECT);
        } else {
            UI_EVENT twice = event;
            twice.type = L_DOUBLE_CLICK;
            twice.rawCode = 0;
            Event(twice);
        }
    } else if (!((btFlags & BTF_RADIO_BUTTON) && (woStatus & OS_SELECTED))) {
        if (code == L_BEGIN_SELECT || code == L_END_SELECT) {
            if (!HasFlag(uibDoubleClickSelect)) {
                UI_EVENT click = event;
                click.type = code;
                click.rawCode = 0;
                code = UserFunction(click, L_SELECT);
            }
        } else {
            code = UserFunction(event, L_SELECT);
        }
        LastSelectionTime() = now;
        lastButton = this;
    }
    if (HasFlag(uibRedrawSelect) && ((woStatus ^ savedStatus) & OS_SELECTED)) {
        palette = LogicalPalette(S_CURRENT, 0);
        DrawItem(event, S_CURRENT);
    }
    return code;
}

// ---- UI_BUTTON: drawing -------------------------------------------------------------------------

void UI_BUTTON::DrawOutline(UI_DISPLAY* display, int screen, Region& region,
                            const UI_PALETTE* outline) {
    display->Line(screen, region.left + 1, region.top, region.right - 1, region.top, outline, 1,
                  false, &clip);
    display->Line(screen, region.left + 1, region.bottom, region.right - 1, region.bottom, outline,
                  1, false, &clip);
    display->Line(screen, region.left, region.top + 1, region.left, region.bottom - 1, outline, 1,
                  false, &clip);
    display->Line(screen, region.right, region.top + 1, region.right, region.bottom - 1, outline, 1,
                  false, &clip);
    region.Shrink(1);
}

int UI_BUTTON::DrawItem(const UI_EVENT& /*event*/, int code) {
    UI_DISPLAY* display = displayObject;
    if (!display || screenID == 0) return code;
    Region region = screenRegion;
    const int screen = screenID;
    display->LockRegion(screen, region);
    if (woFlags & OF_BORDER) DrawBorder(screen, region, false, code);

    const UI_PALETTE* outline = LogicalPalette(code, ID_OUTLINE);
    if (depth > 1) {
        DrawOutline(display, screen, region, outline);
    }

    const bool mark = (btFlags & (BTF_CHECK_BOX | BTF_RADIO_BUTTON)) != 0;
    const bool flat = (btFlags & BTF_NO_SHADOW) != 0;
    const UI_PALETTE* chosen = palette;
    if (mark) {
        if (code != S_CURRENT) chosen = LogicalPalette(code, ID_WINDOW);
    } else if (flat && code != S_CURRENT) {
        const bool inList = parent && parent->IsA(ID_LIST) && !parent->IsA(ID_COMBO_BOX);
        chosen = LogicalPalette(code, inList ? ID_LIST : ID_WINDOW);
    }

    if (flat)
        display->Rectangle(screen, region, chosen, 0, true, false, &clip);
    else
        DrawShadow(screen, region, (btStatus & BTS_DEPRESSED) ? -depth : depth, true, code);

    if (!(woFlags & OF_CENTRED)) {
        region.left += 4;
        if (woFlags & OF_RIGHT) region.right -= 4;
    }

    if (!bitmapArray && !mark) {
        if (text) DrawText(screen, region, text, chosen, false, code);
    } else {
        const int width = region.Width();
        const int height = region.Height();
        if (mark) bitmapWidth = bitmapHeight = display->TextHeight(text, screen, font) + 2;
        int markLeft = region.left;
        if (woFlags & OF_RIGHT)
            markLeft = region.right - bitmapWidth + 1;
        else if (woFlags & OF_CENTRED)
            markLeft = region.left + (width - bitmapWidth) / 2;
        const int markTop = ((woFlags & OF_CENTRED) && text)
                                ? region.top + 2
                                : region.top + (height - bitmapHeight) / 2;
        const int markRight = markLeft + bitmapWidth - 1;
        const int markBottom = markTop + bitmapHeight - 1;

        if (btFlags & BTF_CHECK_BOX) {
            display->Rectangle(screen, markLeft, markTop, markRight, markBottom, chosen, 1, true,
                               false, &clip);
            if (woStatus & OS_SELECTED) {
                display->Line(screen, markLeft, markTop, markRight, markBottom, chosen, 1, false,
                              &clip);
                display->Line(screen, markLeft, markBottom, markRight, markTop, chosen, 1, false,
                              &clip);
            }
        } else if (btFlags & BTF_RADIO_BUTTON) {
            const int r = bitmapWidth / 2;
            display->Ellipse(screen, markLeft + r, markTop + r, 0, 360, r, r, chosen, true, false,
                             &clip);
            if (woStatus & OS_SELECTED)
                display->Ellipse(screen, markLeft + r, markTop + r, 0, 360, r / 2, r / 2, outline,
                                 true, false, &clip);
        } else {
            display->PutImage(screen, markLeft, markTop, bitmapWidth, bitmapHeight, bitmapArray,
                              chosen, &clip, nullptr, nullptr);
        }

        if (text) {
            const std::uint16_t savedFlags = woFlags;
            if (woFlags & OF_CENTRED) {
                region.top = region.bottom - display->cellHeight + 4;
            } else if (woFlags & OF_RIGHT) {
                region.right -= bitmapWidth - 4;
                woFlags &= static_cast<std::uint16_t>(~OF_RIGHT);
            } else {
                region.left = region.left + bitmapWidth + 4;
            }
            DrawText(screen, region, text, chosen, false, code);
            woFlags = savedFlags;
        }
    }
    display->ReleaseRegion(screen);
    palette = chosen;
    return code;
}

// ---- UI_PROMPT ----------------------------------------------------------------------------------

UI_PROMPT::UI_PROMPT(int left, int top, const char* newText, std::uint16_t objectFlags)
    : UI_OBJECT(left, top, 0, 1,
                static_cast<std::uint16_t>((objectFlags & ~(OF_CENTRED | OF_RIGHT)) | OF_DISABLED),
                0) {
    InstallControlHooks();
    UI_PROMPT::Information(I_INITIALIZE, nullptr, 0);
    SetText(newText);
}

UI_PROMPT::~UI_PROMPT() {
    if (ownsText_) HeapFree(text);
    text = nullptr;
}

void UI_PROMPT::SetText(const char* newText) {
    StoreText(text, ownsText_, newText, (woFlags & OF_BORROWED_TEXT) != 0);
    HotKeyFromText(text);
    if (screenID != 0) Event(UI_EVENT(S_REDISPLAY, 0));
}

void* UI_PROMPT::Information(int request, void* data, std::int16_t typeID) {
    if (typeID == 0) typeID = ID_PROMPT;
    switch (request) {
    case I_INITIALIZE:
    case I_CHANGED_FLAGS:
        if (request == I_INITIALIZE) {
            typeIDs[0] = ID_PROMPT;
            numberID = ID_PROMPT;
            HotKeyFromText(text);
        } else {
            UI_OBJECT::Information(I_CHANGED_FLAGS, nullptr, typeID);
        }
        if (typeID == ID_PROMPT && (woStatus & OS_REDRAW)) {
            Event(UI_EVENT(S_INITIALIZE, 0));
            Event(UI_EVENT(S_CREATE, 0));
        }
        return request == I_INITIALIZE ? data : nullptr;
    case I_GET_TEXT:
    case I_SET_TEXT:
    case I_COPY_TEXT: return TextRequest(*this, request, data);
    default: return UI_OBJECT::Information(request, data, typeID);
    }
}

int UI_PROMPT::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_PROMPT);
    if (code != S_INITIALIZE) return UI_OBJECT::Event(event);

    woStatus |= OS_DRAW_ON_STATE;
    const int answer = UI_OBJECT::Event(event);
    // A label lends its hot key to the field it names.
    if (hotKey != 0)
        if (auto* following = static_cast<UI_OBJECT*>(Next());
            following && following->HotKey() == 0)
            following->HotKey(hotKey);
    if (UI_DISPLAY* display = displayObject) {
        relative.right = relative.left + display->TextWidth(text, screenID, font);
        if (woFlags & OF_BORDER)
            relative.right += display->cellWidth;
        else
            relative.bottom =
                relative.top + display->cellHeight - display->preSpace - display->postSpace - 1;
    }
    return answer;
}

int UI_PROMPT::DrawItem(const UI_EVENT& /*event*/, int code) {
    UI_DISPLAY* display = displayObject;
    if (!display || screenID == 0) return code;
    Region region = screenRegion;
    if (woFlags & OF_BORDER) DrawBorder(screenID, region, false, code);
    palette = LogicalPalette(code, 0);
    // The label shows its parent's background: the parent's colours with the label's own text
    // colour bits.
    UI_PALETTE shown = *palette;
    if (parent) {
        const UI_PALETTE* back = parent->LogicalPalette(code, 0);
        for (int i : {1, 2}) shown.values[i] = (back->values[i] & 0xF0) | (shown.values[i] & 0x0F);
        for (int i : {5, 7, 9}) shown.values[i] = back->values[i];
    }
    display->Rectangle(screenID, region, &shown, 0, true, false, &clip);
    DrawText(screenID, region, text, &shown, false, code);
    return code;
}
