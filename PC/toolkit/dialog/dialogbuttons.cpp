// Labels and the button family of the dialog controls.
#include <algorithm>
#include <cstdio>
#include <exception>

#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/manager/bindings.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/heap.h"
#include "System/processman.h"

namespace {

constexpr int kLabelBufferSize = 4096;

// Records an option in a state word: its partners go, the option comes.
void Record(std::uint32_t& word, std::uint32_t option, std::uint32_t partners) {
    word = (word & ~partners) | option;
}

void BindSelect(UI_OBJECT* object, Action* action) {
    if (action) BindingsOf(object)->Append(new (ToolkitHeap()) SelectBinding(action));
}

bool WantsDefaultLayout(const UI_OBJECT* object) {
    return !object->Layout() && !(object->stateWord & OPT_NO_LAYOUT);
}

const char* const kNoText = nullptr;

}  // namespace

// ---- Label --------------------------------------------------------------------------------------

Label::Label(LayoutItem* layout, const char* text, std::uint32_t options)
    : UI_PROMPT(0, 0, text, 0) {
    Init(layout, options);
}

Label::Label(const char* text, std::uint32_t options) : UI_PROMPT(0, 0, text, 0) {
    Init(nullptr, options);
}

Label::~Label() = default;

void Label::Init(LayoutItem* layout, std::uint32_t options) {
    SetFlags(OPT_ENABLED);
    if (options) SetFlags(options);
    if (layout)
        SetLayout(layout);
    else if (WantsDefaultLayout(this))
        SetLayout(new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT, 0));
}

void Label::SetFlags(std::uint32_t options) {
    // A label is never current (the prompt keeps its disabled object flag): its enabled state
    // is shown through the selected status bit instead.
    if (options & OPT_ENABLED) {
        Record(stateWord, OPT_ENABLED, OPT_DISABLED);
        woStatus &= static_cast<std::uint16_t>(~OS_SELECTED);
    }
    if (options & OPT_DISABLED) {
        Record(stateWord, OPT_DISABLED, OPT_ENABLED);
        woStatus |= OS_SELECTED;
    }
    UI_OBJECT::SetFlags(options & ~(OPT_ENABLED | OPT_DISABLED));
}

void Label::Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    VPrintf(format, args);
    va_end(args);
}

void Label::VPrintf(const char* format, va_list args) {
    char* buffer = static_cast<char*>(HeapNew(kLabelBufferSize, nullptr));
    std::vsnprintf(buffer, kLabelBufferSize, format ? format : "", args);
    SetText(buffer);
    HeapFree(buffer);
}

void Label::ReplaceText(const char* newText) {
    SetText(newText);
    Event(UI_EVENT(S_INITIALIZE, 0));
    if (LayoutItem* item = Layout()) item->Relayout();
}

// ---- Button -------------------------------------------------------------------------------------

Button::Button(Bare, const char* text) : UI_BUTTON(0, 0, 0, text, BTF_AUTO_SIZE, 0, nullptr, 0) {}

Button::Button(LayoutItem* layout, std::int32_t userData, UIBFlags flags, std::uint32_t options)
    : Button(Bare{}, kNoText) {
    Init(layout, nullptr, nullptr, nullptr, userData, flags, options);
}

Button::Button(LayoutItem* layout, Action* action, std::int32_t userData, UIBFlags flags,
               std::uint32_t options)
    : Button(Bare{}, kNoText) {
    Init(layout, nullptr, action, nullptr, userData, flags, options);
}

Button::Button(LayoutItem* layout, Action* action, Action* enable, std::int32_t userData,
               UIBFlags flags, std::uint32_t options)
    : Button(Bare{}, kNoText) {
    Init(layout, nullptr, action, enable, userData, flags, options);
}

Button::Button(LayoutItem* layout, const char* text, std::int32_t userData, UIBFlags flags,
               std::uint32_t options)
    : Button(Bare{}, text) {
    Init(layout, nullptr, nullptr, nullptr, userData, flags, options);
}

Button::Button(LayoutItem* layout, const char* text, Action* action, std::int32_t userData,
               UIBFlags flags, std::uint32_t options)
    : Button(Bare{}, text) {
    Init(layout, nullptr, action, nullptr, userData, flags, options);
}

Button::Button(LayoutItem* layout, const char* text, Action* action, Action* enable,
               std::int32_t userData, UIBFlags flags, std::uint32_t options)
    : Button(Bare{}, text) {
    Init(layout, nullptr, action, enable, userData, flags, options);
}

Button::Button(LayoutItem* layout, const ButtonImages* set, std::int32_t userData, UIBFlags flags,
               std::uint32_t options)
    : Button(Bare{}, kNoText) {
    Init(layout, set, nullptr, nullptr, userData, flags, options);
}

Button::Button(LayoutItem* layout, const ButtonImages* set, Action* action, std::int32_t userData,
               UIBFlags flags, std::uint32_t options)
    : Button(Bare{}, kNoText) {
    Init(layout, set, action, nullptr, userData, flags, options);
}

Button::Button(LayoutItem* layout, const ButtonImages* set, Action* action, Action* enable,
               std::int32_t userData, UIBFlags flags, std::uint32_t options)
    : Button(Bare{}, kNoText) {
    Init(layout, set, action, enable, userData, flags, options);
}

Button::~Button() = default;

void Button::Init(LayoutItem* layout, const ButtonImages* set, Action* action, Action* enable,
                  std::int32_t data, UIBFlags flags, std::uint32_t options) {
    if (layout) SetLayout(layout);
    SetImages(set);
    if (enable) {
        BindingsOf(this)->AddEnableCondition(enable);
        Event(UI_EVENT(msgUpdate, 0));
    }
    SetUserData(data);
    BindSelect(this, action);
    UI_BUTTON::SetFlags(OPT_CENTRED);
    if (options) SetFlags(options);
    if (flags & (uibCheckBox | uibRadioButton)) flags |= uibRedrawSelect;
    SetFlags(uibToggle | uibNoRepeat | uibUpClick);
    if (flags) SetFlags(flags);
}

void Button::SetImages(const ButtonImages* set) {
    images = set;
    if (!set) return;
    btFlags = static_cast<std::uint16_t>((btFlags & ~BTF_AUTO_SIZE) | BTF_NO_SHADOW);
    if (set->HasPressedImages()) extendedFlags |= uibDepress;
    if (set->HasSelectedImages()) extendedFlags |= uibRedrawSelect;
    if (screenID == 0) Information(I_CHANGED_FLAGS, nullptr, 0);
}

void Button::SetFlags(UIBFlags flags) {
    std::uint32_t& ext = extendedFlags;
    auto set = [this](std::uint16_t bits) { btFlags |= bits; };
    auto clear = [this](std::uint16_t bits) { btFlags &= static_cast<std::uint16_t>(~bits); };
    if (flags & uibRadioButton) {
        ext |= uibRadioButton;
        set(BTF_RADIO_BUTTON);
    }
    if (flags & uibCheckBox) {
        ext |= uibCheckBox;
        set(BTF_CHECK_BOX);
    }
    if (flags & uibToggle) {
        Record(ext, uibToggle, uibNoToggle);
        clear(BTF_NO_TOGGLE);
    }
    if (flags & uibNoToggle) {
        Record(ext, uibNoToggle, uibToggle);
        set(BTF_NO_TOGGLE);
    }
    if (flags & uibRepeat) {
        Record(ext, uibRepeat, uibNoRepeat);
        set(BTF_REPEAT);
    }
    if (flags & uibNoRepeat) {
        Record(ext, uibNoRepeat, uibRepeat);
        clear(BTF_REPEAT);
    }
    if (flags & uibDoubleClickSelect) {
        ext |= uibDoubleClickSelect;
        flags |= uibDoubleClickable;
    }
    if (flags & uibDoubleClickable) Record(ext, uibDoubleClickable, uibNonDoubleClickable);
    if (flags & uibNonDoubleClickable) Record(ext, uibNonDoubleClickable, uibDoubleClickable);
    ext |= flags & (uibDefault | uibEnterSelect | uibRedrawSelect | uibClose | uibDepress);
    if (flags & uibDownClick) {
        Record(ext, uibDownClick, uibUpClick);
        set(BTF_DOWN_CLICK);
    }
    if (flags & uibUpClick) {
        Record(ext, uibUpClick, uibDownClick);
        clear(BTF_DOWN_CLICK);
    }
    if (screenID == 0) Information(I_CHANGED_FLAGS, nullptr, 0);
}

void* Button::Information(int request, void* data, std::int16_t typeID) {
    void* answer = UI_BUTTON::Information(request, data, typeID);
    // The base lets every check box and radio button toggle; one the program made no-toggle stays so.
    if ((request == I_INITIALIZE || request == I_CHANGED_FLAGS) && HasFlag(uibNoToggle))
        btFlags |= BTF_NO_TOGGLE;
    return answer;
}

Region Button::NaturalSize(const char* text, int depth, const ButtonImages* set,
                           std::uint16_t flags, int font) {
    UI_DISPLAY* display = displayObject;
    const int textHeight = display ? display->TextHeight(text ? text : "X", 0, font) : 0;
    int width = 2 * depth;
    if (text && display) width += display->TextWidth(text, 0, font) + 8;
    if (set) {
        width += set->Width() + (text ? 8 : 0);
    } else if (flags & (BTF_CHECK_BOX | BTF_RADIO_BUTTON)) {
        width += textHeight + 2 + (text ? 4 : 8);
    } else {
        width += 4;
    }
    int height = 0;
    if (text || !set) height = textHeight + 12;
    if (set) height = std::max(set->Height(), height);
    return Region{0, 0, width - 1, height - 1};
}

int Button::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_BUTTON);
    int answer;
    if (code == S_INITIALIZE) {
        answer = UI_BUTTON::Event(event);
        const Region size = NaturalSize(text, depth, images, btFlags, font);
        relative.right = relative.left + size.right;
        relative.bottom = relative.top + size.bottom;
    } else {
        answer = UI_BUTTON::Event(event);
    }
    if (event.type == msgSelect && HasFlag(uibClose) && guiObject) {
        // A closing button takes down the whole dialog, also from inside a group.
        if (auto* root = dynamic_cast<UI_WINDOW*>(Root())) guiObject->TakeDownLater(root);
    }
    return answer;
}

int Button::DrawItem(const UI_EVENT& event, int code) {
    if (!displayObject || screenID == 0) return code;
    try {
        DrawBody(event, code);
    } catch (const SysAbortError&) {
        throw;
    } catch (const ExKillThread&) {
        throw;
    } catch (const std::exception& e) {
        Debug("ERROR: dialog Button::DrawItem exception caught: %s\n", e.what());
    } catch (...) {
        Debug("ERROR: dialog Button::DrawItem default exception caught.\n");
    }
    return code;
}

namespace {

// True when the parent's current child leaves the default button its emphasis: there is none,
// or it is not a plain button.
bool DefaultEmphasisShown(const UI_OBJECT* button) {
    const UI_WINDOW* parent = button->Parent();
    const UI_OBJECT* current = parent ? parent->Current() : nullptr;
    if (!current || !current->IsA(ID_BUTTON)) return true;
    std::uint16_t flags = 0;
    const_cast<UI_OBJECT*>(current)->Information(I_GET_FLAGS, &flags, ID_BUTTON);
    return (flags & (BTF_CHECK_BOX | BTF_RADIO_BUTTON)) != 0;
}

}  // namespace

void Button::DrawBody(const UI_EVENT& /*event*/, int code) {
    UI_DISPLAY* display = displayObject;
    const int screen = screenID;
    Region region = screenRegion;
    if (woFlags & OF_BORDER) DrawBorder(screen, region, false, code);

    const UI_PALETTE* outline = LogicalPalette(code, ID_OUTLINE);
    if (depth > 1) {
        DrawOutline(display, screen, region, outline);
        if (code == S_CURRENT || (HasFlag(uibDefault) && DefaultEmphasisShown(this))) {
            display->Rectangle(screen, region, outline, 1, false, false, &clip);
            region.Shrink(1);
        }
    }

    const bool mark = (btFlags & (BTF_CHECK_BOX | BTF_RADIO_BUTTON)) != 0;
    const bool flat = (btFlags & BTF_NO_SHADOW) != 0;
    const UI_PALETTE* chosen = palette ? palette : LogicalPalette(code, 0);
    if (mark) {
        if (code != S_CURRENT) chosen = LogicalPalette(code, ID_WINDOW);
    } else if (flat && code != S_CURRENT) {
        const bool inList = parent && parent->IsA(ID_LIST) && !parent->IsA(ID_COMBO_BOX);
        chosen = LogicalPalette(code, inList ? ID_LIST : ID_WINDOW);
    }

    if (flat) {
        if (!(images && !text && !images->Fill()))
            display->Rectangle(screen, region, chosen, 0, true, false, &clip);
    } else if (depth != 0) {
        DrawShadow(screen, region, (btStatus & BTS_DEPRESSED) ? -depth : depth, true, code);
    }

    const bool selected = (woStatus & OS_SELECTED) != 0;
    const UI_BITMAP* image = nullptr;
    if (images)
        image = images->Pick(selected, code == S_CURRENT, (btStatus & BTS_DEPRESSED) != 0,
                             (woFlags & OF_DISABLED) != 0);
    const bool picture = image && !image->Empty();

    if ((text || (!picture && mark)) && !(woFlags & OF_CENTRED)) {
        region.left += 4;
        if (woFlags & OF_RIGHT) region.right -= 4;
    }
    if (!picture && !mark) {
        if (text) DrawText(screen, region, text, chosen, false, code);
        return;
    }

    int width;
    int height;
    if (picture) {
        width = image->width;
        height = image->height;
    } else {
        width = height = display->TextHeight(text ? text : "X", screen, font) + 2;
    }
    bitmapWidth = width;
    bitmapHeight = height;
    int x = region.left;
    if (woFlags & OF_RIGHT)
        x = region.right - width + 1;
    else if (woFlags & OF_CENTRED)
        x = region.left + (region.Width() - width) / 2;
    const int y = (woFlags & OF_CENTRED) && text ? region.top + 2
                                                 : region.top + (region.Height() - height) / 2;

    if (picture) {
        display->PutImage(screen, x, y, width, height, image->pixels, chosen, &clip, &colourImage,
                          &monoImage);
    } else if (btFlags & BTF_CHECK_BOX) {
        display->Rectangle(screen, x, y, x + width - 1, y + height - 1, chosen, 1, true, false,
                           &clip);
        if (selected) {
            display->Line(screen, x, y, x + width - 1, y + height - 1, chosen, 1, false, &clip);
            display->Line(screen, x + width - 1, y, x, y + height - 1, chosen, 1, false, &clip);
        }
    } else {
        const int radius = width / 2;
        display->Ellipse(screen, x + radius, y + radius, 0, 360, radius, radius, chosen, true,
                         false, &clip);
        if (selected)
            display->Ellipse(screen, x + radius, y + radius, 0, 360, radius / 2, radius / 2,
                             outline, true, false, &clip);
    }

    if (!text) return;
    if (!(woFlags & OF_CENTRED)) {
        if (woFlags & OF_RIGHT) {
            // The text stands left of the mark, left-aligned within what is left.
            region.right -= width + 4;
            woFlags &= static_cast<std::uint16_t>(~OF_RIGHT);
            DrawText(screen, region, text, chosen, false, code);
            woFlags |= OF_RIGHT;
            return;
        }
        region.left = x + width + 4;
    } else {
        region.top = region.bottom - display->cellHeight + 4;
    }
    DrawText(screen, region, text, chosen, false, code);
}

// ---- PushButton ---------------------------------------------------------------------------------

PushButton::PushButton(Bare, const char* text) : Button(Bare{}, text) {}

void PushButton::InitPush() {
    if (WantsDefaultLayout(this)) SetLayout(new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT, 0));
    SetFlags(uibEnterSelect);
}

#define PUSH_BODY(TEXT, SET, ACTION, ENABLE)                         \
    : Button(Bare{}, TEXT) {                                         \
        Init(layout, SET, ACTION, ENABLE, userData, flags, options); \
        InitPush();                                                  \
    }

PushButton::PushButton(LayoutItem* layout, const char* text, std::int32_t userData, UIBFlags flags,
                       std::uint32_t options)
    PUSH_BODY(text, nullptr, nullptr,
              nullptr) PushButton::PushButton(LayoutItem* layout, const char* text, Action* action,
                                              std::int32_t userData, UIBFlags flags,
                                              std::uint32_t options)
        PUSH_BODY(text, nullptr, action, nullptr) PushButton::PushButton(
            LayoutItem* layout, const char* text, Action* action, Action* enable,
            std::int32_t userData, UIBFlags flags,
            std::uint32_t options) PUSH_BODY(text, nullptr, action,
                                             enable) PushButton::PushButton(LayoutItem* layout,
                                                                            const ButtonImages* set,
                                                                            std::int32_t userData,
                                                                            UIBFlags flags,
                                                                            std::uint32_t options)
            PUSH_BODY(kNoText, set, nullptr,
                      nullptr) PushButton::PushButton(LayoutItem* layout, const ButtonImages* set,
                                                      Action* action, std::int32_t userData,
                                                      UIBFlags flags, std::uint32_t options)
                PUSH_BODY(kNoText, set, action, nullptr) PushButton::PushButton(
                    LayoutItem* layout, const ButtonImages* set, Action* action, Action* enable,
                    std::int32_t userData, UIBFlags flags,
                    std::uint32_t options) PUSH_BODY(kNoText, set, action, enable)
#undef PUSH_BODY
#define PUSH_BODY(TEXT, SET, ACTION, ENABLE)                          \
    : Button(Bare{}, TEXT) {                                          \
        Init(nullptr, SET, ACTION, ENABLE, userData, flags, options); \
        InitPush();                                                   \
    }

                    PushButton::PushButton(const char* text, std::int32_t userData, UIBFlags flags,
                                           std::uint32_t options)
                        PUSH_BODY(text, nullptr, nullptr, nullptr) PushButton::PushButton(
                            const char* text, Action* action, std::int32_t userData, UIBFlags flags,
                            std::uint32_t options) PUSH_BODY(text, nullptr, action, nullptr)
                            PushButton::PushButton(const char* text, Action* action, Action* enable,
                                                   std::int32_t userData, UIBFlags flags,
                                                   std::uint32_t options)
                                PUSH_BODY(text, nullptr, action, enable) PushButton::PushButton(
                                    const ButtonImages* set, std::int32_t userData, UIBFlags flags,
                                    std::uint32_t options) PUSH_BODY(kNoText, set, nullptr, nullptr)
                                    PushButton::PushButton(const ButtonImages* set, Action* action,
                                                           std::int32_t userData, UIBFlags flags,
                                                           std::uint32_t options)
                                        PUSH_BODY(kNoText, set, action, nullptr)
                                            PushButton::PushButton(const ButtonImages* set,
                                                                   Action* action, Action* enable,
                                                                   std::int32_t userData,
                                                                   UIBFlags flags,
                                                                   std::uint32_t options)
                                                PUSH_BODY(kNoText, set, action, enable)
                                                    PushButton::PushButton(std::int32_t userData,
                                                                           UIBFlags flags,
                                                                           std::uint32_t options)
                                                        PUSH_BODY(kNoText, nullptr, nullptr,
                                                                  nullptr)

#undef PUSH_BODY

                                                            PushButton::PushButton(
                                                                const char* text, int (*function)(),
                                                                std::int32_t userData,
                                                                UIBFlags flags,
                                                                std::uint32_t options)
    : Button(Bare{}, text) {
    // Mode 1: a fiber of its own, so that the function may wait on a modal dialog.
    Action* action = function ? new (ToolkitHeap())
                                    FnAction(FnRef(function), 1, ActionArgs::List(acInt))
                              : nullptr;
    Init(nullptr, nullptr, action, nullptr, userData, flags, options);
    InitPush();
}

PushButton::~PushButton() = default;

// ---- ValueButton --------------------------------------------------------------------------------

ValueButton::ValueButton(LayoutItem* layout, const char* text, Action* press, Action* release,
                         std::int32_t userData, UIBFlags flags, std::uint32_t options)
    : PushButton(layout, text, userData, flags, options),
      pressAction(press),
      releaseAction(release) {}

ValueButton::~ValueButton() {
    delete pressAction;
    delete releaseAction;
}

int ValueButton::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, idOptionEntry);
    switch (code) {
    case L_BEGIN_SELECT:
    case L_END_SELECT: {
        Action* action = code == L_BEGIN_SELECT ? pressAction : releaseAction;
        if (action) {
            UI_EVENT call;
            call.data.data = static_cast<UI_OBJECT*>(this);
            ActionCall(action, &call);
        }
        return code;
    }
    case L_VIEW:
    case L_SELECT:
    case L_CONTINUE_SELECT:
    case L_BEGIN_ESCAPE:
    case L_CONTINUE_ESCAPE:
    case L_END_ESCAPE:
    case L_ENTER:
    case L_LEFT:
    case L_RIGHT: return code;
    default: return Button::Event(event);
    }
}

// ---- ImageButton --------------------------------------------------------------------------------

void ImageButton::Build(LayoutItem* layout, const char* fileName, Action* action, Action* enable,
                        std::int32_t userData, UIBFlags flags, std::uint32_t options) {
    if (fileName) fileImages.Load(fileName);
    Init(layout, &fileImages, action, enable, userData, flags, options);
    if (WantsDefaultLayout(this)) SetLayout(new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT, 0));
    SetFlags(uibEnterSelect);
}

ImageButton::ImageButton(const char* fileName, std::int32_t userData, UIBFlags flags,
                         std::uint32_t options)
    : Button(Bare{}, kNoText) {
    Build(nullptr, fileName, nullptr, nullptr, userData, flags, options);
}

ImageButton::ImageButton(const char* fileName, Action* action, std::int32_t userData,
                         UIBFlags flags, std::uint32_t options)
    : Button(Bare{}, kNoText) {
    Build(nullptr, fileName, action, nullptr, userData, flags, options);
}

ImageButton::ImageButton(const char* fileName, Action* action, Action* enable,
                         std::int32_t userData, UIBFlags flags, std::uint32_t options)
    : Button(Bare{}, kNoText) {
    Build(nullptr, fileName, action, enable, userData, flags, options);
}

ImageButton::ImageButton(LayoutItem* layout, const char* fileName, std::int32_t userData,
                         UIBFlags flags, std::uint32_t options)
    : Button(Bare{}, kNoText) {
    Build(layout, fileName, nullptr, nullptr, userData, flags, options);
}

ImageButton::ImageButton(LayoutItem* layout, const char* fileName, Action* action,
                         std::int32_t userData, UIBFlags flags, std::uint32_t options)
    : Button(Bare{}, kNoText) {
    Build(layout, fileName, action, nullptr, userData, flags, options);
}

ImageButton::ImageButton(LayoutItem* layout, const char* fileName, Action* action, Action* enable,
                         std::int32_t userData, UIBFlags flags, std::uint32_t options)
    : Button(Bare{}, kNoText) {
    Build(layout, fileName, action, enable, userData, flags, options);
}

ImageButton::~ImageButton() { images = nullptr; }

// ---- CheckBox -----------------------------------------------------------------------------------

void CheckBox::InitCheck() {
    if (WantsDefaultLayout(this))
        SetLayout(new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT, 1));
}

#define CHECK_BODY(LAYOUT, TEXT, SET, ACTION, ENABLE)                              \
    : Button(Bare{}, TEXT) {                                                       \
        Init(LAYOUT, SET, ACTION, ENABLE, userData, flags | uibCheckBox, options); \
        InitCheck();                                                               \
    }

CheckBox::CheckBox(LayoutItem* layout, const char* text, std::int32_t userData, UIBFlags flags,
                   std::uint32_t options)
    CHECK_BODY(layout, text, nullptr, nullptr,
               nullptr) CheckBox::CheckBox(LayoutItem* layout, const char* text, Action* action,
                                           std::int32_t userData, UIBFlags flags,
                                           std::uint32_t options)
        CHECK_BODY(layout, text, nullptr, action, nullptr) CheckBox::CheckBox(
            LayoutItem* layout, const char* text, Action* action, Action* enable,
            std::int32_t userData, UIBFlags flags,
            std::uint32_t options) CHECK_BODY(layout, text, nullptr, action,
                                              enable) CheckBox::CheckBox(LayoutItem* layout,
                                                                         const ButtonImages* set,
                                                                         std::int32_t userData,
                                                                         UIBFlags flags,
                                                                         std::uint32_t options)
            CHECK_BODY(layout, kNoText, set, nullptr,
                       nullptr) CheckBox::CheckBox(LayoutItem* layout, const ButtonImages* set,
                                                   Action* action, std::int32_t userData,
                                                   UIBFlags flags, std::uint32_t options)
                CHECK_BODY(layout, kNoText, set, action,
                           nullptr) CheckBox::CheckBox(LayoutItem* layout, const ButtonImages* set,
                                                       Action* action, Action* enable,
                                                       std::int32_t userData, UIBFlags flags,
                                                       std::uint32_t options)
                    CHECK_BODY(layout, kNoText, set, action,
                               enable) CheckBox::CheckBox(const char* text, std::int32_t userData,
                                                          UIBFlags flags, std::uint32_t options)
                        CHECK_BODY(nullptr, text, nullptr, nullptr,
                                   nullptr) CheckBox::CheckBox(const char* text, Action* action,
                                                               std::int32_t userData,
                                                               UIBFlags flags,
                                                               std::uint32_t options)
                            CHECK_BODY(nullptr, text, nullptr, action,
                                       nullptr) CheckBox::CheckBox(const char* text, Action* action,
                                                                   Action* enable,
                                                                   std::int32_t userData,
                                                                   UIBFlags flags,
                                                                   std::uint32_t options)
                                CHECK_BODY(nullptr, text, nullptr, action,
                                           enable) CheckBox::CheckBox(const ButtonImages* set,
                                                                      std::int32_t userData,
                                                                      UIBFlags flags,
                                                                      std::uint32_t options)
                                    CHECK_BODY(nullptr, kNoText, set, nullptr,
                                               nullptr) CheckBox::CheckBox(const ButtonImages* set,
                                                                           Action* action,
                                                                           std::int32_t userData,
                                                                           UIBFlags flags,
                                                                           std::uint32_t options)
                                        CHECK_BODY(nullptr, kNoText, set, action, nullptr)
                                            CheckBox::CheckBox(const ButtonImages* set,
                                                               Action* action, Action* enable,
                                                               std::int32_t userData,
                                                               UIBFlags flags,
                                                               std::uint32_t options)
                                                CHECK_BODY(nullptr, kNoText, set, action, enable)
                                                    CheckBox::CheckBox(std::int32_t userData,
                                                                       UIBFlags flags,
                                                                       std::uint32_t options)
                                                        CHECK_BODY(nullptr, kNoText, nullptr,
                                                                   nullptr, nullptr)

#undef CHECK_BODY

                                                            CheckBox::~CheckBox() = default;

// ---- RadioButton --------------------------------------------------------------------------------

void RadioButton::InitRadio() {
    if (WantsDefaultLayout(this))
        SetLayout(new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT, 1));
}

#define RADIO_BODY(LAYOUT, TEXT, ACTION, ENABLE)                                          \
    : Button(Bare{}, TEXT) {                                                              \
        Init(LAYOUT, nullptr, ACTION, ENABLE, userData, flags | uibRadioButton, options); \
        InitRadio();                                                                      \
    }

RadioButton::RadioButton(std::int32_t userData, UIBFlags flags, std::uint32_t options)
    RADIO_BODY(nullptr, kNoText, nullptr,
               nullptr) RadioButton::RadioButton(const char* text, std::int32_t userData,
                                                 UIBFlags flags, std::uint32_t options)
        RADIO_BODY(nullptr, text, nullptr,
                   nullptr) RadioButton::RadioButton(const char* text, Action* action,
                                                     std::int32_t userData, UIBFlags flags,
                                                     std::uint32_t options)
            RADIO_BODY(nullptr, text, action,
                       nullptr) RadioButton::RadioButton(const char* text, Action* action,
                                                         Action* enable, std::int32_t userData,
                                                         UIBFlags flags, std::uint32_t options)
                RADIO_BODY(nullptr, text, action,
                           enable) RadioButton::RadioButton(LayoutItem* layout, const char* text,
                                                            std::int32_t userData, UIBFlags flags,
                                                            std::uint32_t options)
                    RADIO_BODY(layout, text, nullptr, nullptr) RadioButton::RadioButton(
                        LayoutItem* layout, const char* text, Action* action, std::int32_t userData,
                        UIBFlags flags, std::uint32_t options)
                        RADIO_BODY(layout, text, action, nullptr) RadioButton::RadioButton(
                            LayoutItem* layout, const char* text, Action* action, Action* enable,
                            std::int32_t userData, UIBFlags flags, std::uint32_t options)
                            RADIO_BODY(layout, text, action, enable)

#undef RADIO_BODY

                                RadioButton::~RadioButton() = default;
