// Text fields of the dialog controls: the plain field, the framed edit field and the read-only
// text item.
#include <cstring>

#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/manager/bindings.h"

namespace {

void Record(std::uint32_t& word, std::uint32_t option, std::uint32_t partners) {
    word = (word & ~partners) | option;
}

std::uint16_t FieldObjectFlags(std::uint32_t options) {
    return (options & TFO_CALLER_BUFFER) ? OF_BORROWED_TEXT : 0;
}

}  // namespace

// ---- TextField ----------------------------------------------------------------------------------

TextField::TextField(LayoutItem* layout, int width, const char* text, int maxLength,
                     std::int32_t userData, std::uint32_t options)
    : UI_STRING(0, 0, width, text, maxLength, 0, FieldObjectFlags(options)), widthChars(width) {
    Init(layout, nullptr, userData, options);
}

TextField::TextField(LayoutItem* layout, int width, const char* text, int maxLength, Action* action,
                     std::int32_t userData, std::uint32_t options)
    : UI_STRING(0, 0, width, text, maxLength, 0, FieldObjectFlags(options)), widthChars(width) {
    Init(layout, action, userData, options);
}

TextField::TextField(LayoutItem* layout, const char* text, int maxLength, std::int32_t userData,
                     std::uint32_t options)
    : UI_STRING(0, 0, maxLength + 1, text, maxLength, 0, FieldObjectFlags(options)),
      widthChars(maxLength + 1) {
    Init(layout, nullptr, userData, options);
}

TextField::TextField(LayoutItem* layout, const char* text, int maxLength, Action* action,
                     std::int32_t userData, std::uint32_t options)
    : UI_STRING(0, 0, maxLength + 1, text, maxLength, 0, FieldObjectFlags(options)),
      widthChars(maxLength + 1) {
    Init(layout, action, userData, options);
}

TextField::TextField(int width, const char* text, int maxLength, std::int32_t userData,
                     std::uint32_t options)
    : TextField(nullptr, width, text, maxLength, userData, options) {}

TextField::TextField(int width, const char* text, int maxLength, Action* action,
                     std::int32_t userData, std::uint32_t options)
    : TextField(nullptr, width, text, maxLength, action, userData, options) {}

TextField::TextField(const char* text, int maxLength, std::int32_t userData, std::uint32_t options)
    : TextField(static_cast<LayoutItem*>(nullptr), text, maxLength, userData, options) {}

TextField::TextField(const char* text, int maxLength, Action* action, std::int32_t userData,
                     std::uint32_t options)
    : TextField(static_cast<LayoutItem*>(nullptr), text, maxLength, action, userData, options) {}

TextField::~TextField() = default;

void TextField::Init(LayoutItem* layoutItem, Action* action, std::int32_t data,
                     std::uint32_t options) {
    if (layoutItem) SetLayout(layoutItem);
    SetUserData(data);
    SetFlags(TFO_AUTO_MARK);
    if (options) SetFlags(options);
    if (action) BindingsOf(this)->Append(new (ToolkitHeap()) SelectBinding(action));
}

void TextField::SetFlags(std::uint32_t options) {
    auto clearString = [this](std::uint16_t bits) { stFlags &= static_cast<std::uint16_t>(~bits); };
    if (options & TFO_ANY_CASE) {
        Record(stateWord, TFO_ANY_CASE, TFO_UPPER_CASE | TFO_LOWER_CASE);
        clearString(STF_LOWER_CASE | STF_UPPER_CASE);
    }
    if (options & TFO_UPPER_CASE) {
        Record(stateWord, TFO_UPPER_CASE, TFO_ANY_CASE | TFO_LOWER_CASE);
        clearString(STF_LOWER_CASE);
        stFlags |= STF_UPPER_CASE;
    }
    if (options & TFO_LOWER_CASE) {
        Record(stateWord, TFO_LOWER_CASE, TFO_ANY_CASE | TFO_UPPER_CASE);
        clearString(STF_UPPER_CASE);
        stFlags |= STF_LOWER_CASE;
    }
    if (options & TFO_AUTO_MARK) {
        Record(stateWord, TFO_AUTO_MARK, TFO_NO_AUTO_MARK);
        woFlags |= OF_AUTO_MARK;
    }
    if (options & TFO_NO_AUTO_MARK) {
        Record(stateWord, TFO_NO_AUTO_MARK, TFO_AUTO_MARK);
        woFlags &= static_cast<std::uint16_t>(~OF_AUTO_MARK);
    }
    if (options & TFO_READ_ONLY) {
        Record(stateWord, TFO_READ_ONLY, TFO_EDITABLE);
        woFlags |= OF_READ_ONLY;
    }
    if (options & TFO_EDITABLE) {
        Record(stateWord, TFO_EDITABLE, TFO_READ_ONLY);
        woFlags &= static_cast<std::uint16_t>(~OF_READ_ONLY);
    }
    if (options & TFO_HIDDEN) {
        stateWord |= TFO_HIDDEN;
        stFlags |= STF_PASSWORD;
    }
    UI_OBJECT::SetFlags(options);
}

int TextField::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_STRING);
    // A field that leaves L_SELECT to its parent lets Enter reach the dialog's default button.
    if (code == L_SELECT && (stateWord & OPT_SELECT_PARENT)) return S_UNKNOWN;
    return UI_STRING::Event(event);
}

// ---- EditField ----------------------------------------------------------------------------------

EditField::EditField(LayoutItem* layout, int width, const char* text, int maxLength,
                     std::int32_t userData, std::uint32_t options)
    : TextField(layout, width, text, maxLength, userData, options) {
    InitEdit();
}
EditField::EditField(LayoutItem* layout, int width, const char* text, int maxLength, Action* action,
                     std::int32_t userData, std::uint32_t options)
    : TextField(layout, width, text, maxLength, action, userData, options) {
    InitEdit();
}
EditField::EditField(LayoutItem* layout, const char* text, int maxLength, std::int32_t userData,
                     std::uint32_t options)
    : TextField(layout, text, maxLength, userData, options) {
    InitEdit();
}
EditField::EditField(LayoutItem* layout, const char* text, int maxLength, Action* action,
                     std::int32_t userData, std::uint32_t options)
    : TextField(layout, text, maxLength, action, userData, options) {
    InitEdit();
}
EditField::EditField(int width, const char* text, int maxLength, std::int32_t userData,
                     std::uint32_t options)
    : TextField(width, text, maxLength, userData, options) {
    InitEdit();
}
EditField::EditField(int width, const char* text, int maxLength, Action* action,
                     std::int32_t userData, std::uint32_t options)
    : TextField(width, text, maxLength, action, userData, options) {
    InitEdit();
}
EditField::EditField(const char* text, int maxLength, std::int32_t userData, std::uint32_t options)
    : TextField(text, maxLength, userData, options) {
    InitEdit();
}
EditField::EditField(const char* text, int maxLength, Action* action, std::int32_t userData,
                     std::uint32_t options)
    : TextField(text, maxLength, action, userData, options) {
    InitEdit();
}

EditField::~EditField() = default;

void EditField::InitEdit() {
    if (!Layout() && !(stateWord & OPT_NO_LAYOUT))
        SetLayout(new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT, 0));
    SetFlags(OPT_BORDER);
}

int EditField::Event(const UI_EVENT& event) {
    const int answer = TextField::Event(event);
    if (LogicalEvent(event, ID_STRING) == S_INITIALIZE) {
        const int x = displayObject ? displayObject->TextWidth("X", screenID, font) : 1;
        relative.right = relative.left + widthChars * x + 12;
    }
    return answer;
}

// ---- UiTextItem ---------------------------------------------------------------------------------

UiTextItem::UiTextItem(const char* text, std::int32_t userData, std::uint32_t options)
    : TextField(text, -1, userData, options) {}

UiTextItem::~UiTextItem() = default;

int UiTextItem::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_BUTTON);
    switch (code) {
    case S_CURRENT:
    case S_DISPLAY_INACTIVE:
    case S_DISPLAY_ACTIVE:
    case S_NON_CURRENT: {
        if (screenID == 0) return code;
        const int answer = UI_OBJECT::Event(event);
        if (code != S_CURRENT) palette = LogicalPalette(code, ID_LIST);
        if ((woStatus & OS_REDRAW) && !(parent && (parent->woStatus & OS_MINIMIZED))) {
            DrawItem(event, code);
            woStatus &= static_cast<std::uint16_t>(~OS_REDRAW);
        }
        return answer;
    }
    case S_INITIALIZE: {
        woFlags |= OF_READ_ONLY;
        const int answer = TextField::Event(event);
        const int width = displayObject ? displayObject->TextWidth(Text(), screenID, font) : 0;
        relative.right = relative.left + width + 7;
        return answer;
    }
    default: return TextField::Event(event);
    }
}

// ---- Sorting ------------------------------------------------------------------------------------

int CompareStringFields(void* a, void* b) {
    const auto* first = dynamic_cast<const UI_STRING*>(static_cast<UI_NODE*>(a));
    const auto* second = dynamic_cast<const UI_STRING*>(static_cast<UI_NODE*>(b));
    const char* x = first && first->Text() ? first->Text() : "";
    const char* y = second && second->Text() ? second->Text() : "";
    return std::strcmp(x, y);
}
