#include "PC/params/controls/parmcontrol.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "PC/hardware/dadikeywords.h"
#include "PC/toolkit/controls/button.h"
#include "PC/toolkit/core/uidisplay.h"
#include "PC/toolkit/core/uiregion.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/window/layout.h"
#include "System/debug.h"

// ---- The lamp --------------------------------------------------------------------------------------

namespace {

// The pictures are 10 x 10; -1 is the background.
constexpr int kLamp = 10;
constexpr std::int8_t T = -1;

// A round lamp of one colour with a highlight pixel; the corners let the background through.
#define LAMP_ROWS(C, H)                                                                            \
    {                                                                                              \
        T, C, C, C, C, C, C, C, C, T, C, C, H, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C,  \
            C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, \
            C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, \
            C, C, T, C, C, C, C, C, C, C, C, T                                                     \
    }

std::int8_t litPixels[kLamp * kLamp] = LAMP_ROWS(2, 7);
std::int8_t darkPixels[kLamp * kLamp] = LAMP_ROWS(8, 7);
std::int8_t discPixels[kLamp * kLamp] = LAMP_ROWS(7, 7);
#undef LAMP_ROWS

const UI_BITMAP litLamp(kLamp, kLamp, litPixels);
const UI_BITMAP darkLamp(kLamp, kLamp, darkPixels);
const UI_BITMAP plainDisc(kLamp, kLamp, discPixels);

ButtonImages MakeLampSet() {
    ButtonImages set;
    set.Set3(&litLamp, &darkLamp, &plainDisc, BIF_UNSELECTED_SELECTED_DISABLED);
    return set;
}

constexpr std::int32_t kKeyLink = '=';
constexpr std::uint32_t kLampOptions = OPT_NOT_SELECTABLE;
constexpr int kFieldSpacing = 8;
constexpr int kLampSpacing = 2;
constexpr int kWidestChoiceMargin = 10;

int ValueCells(int flags) {
    if (flags & PCF_WIDTH_25) return 25;
    if (flags & PCF_WIDTH_16) return 16;
    if (flags & PCF_WIDTH_14) return 14;
    return 12;
}

// The width the widest choice text of a selection parameter needs, in pixels.
int WidestChoice(parm* p, int screenID, int font) {
    auto* select = dynamic_cast<parm_select*>(p);
    if (!select || !displayObject) return 0;
    char text[kParmTextSize];
    int widest = 0;
    // Step 0 places the temporary index on the current choice (an index beyond the choices too).
    select->TempStep(0);
    const std::int32_t start = select->TempIndex();
    std::int32_t index = start;
    // Count the steps too: a parameter that never comes back to its start must not hang us.
    for (int guard = 0; guard < 10000; ++guard) {
        text[0] = '\0';
        select->FormatValue(text, index);
        widest = std::max(widest, displayObject->TextWidth(text, screenID, font));
        select->TempStep(1);
        index = select->TempIndex();
        if (index == start) break;
    }
    select->SetTemporary(false);
    return widest;
}

}  // namespace

const ButtonImages linkLampBitmaps = MakeLampSet();

// ---- Construction ------------------------------------------------------------------------------------

Action* ParmControl::WrapParameter(parm* parameter) {
    return new (ToolkitHeap()) ConstAddressAction(parameter);
}

Action* ParmControl::WrapFunction(ParmChangeFn fn) {
    if (!fn) return nullptr;
    return new (ToolkitHeap()) FnAction(FnRef(fn), 1, ActionArgs::List(acInt));
}

ParmControl::ParmControl(NoInit) : UI_WINDOW(0, 0, 0, 0) {}

#define PC_BODY(LAYOUT, LABEL, SOURCE, CHANGED, ENABLE) \
    : UI_WINDOW(0, 0, 0, 0) { Init(LAYOUT, LABEL, SOURCE, CHANGED, ENABLE, tag, flags, options); }

// Label from the parameter, parameter by pointer.
ParmControl::ParmControl(parm* p, std::int32_t tag, int flags, int options)
    PC_BODY(nullptr, nullptr, WrapParameter(p), nullptr,
            nullptr) ParmControl::ParmControl(LayoutItem* l, parm* p, std::int32_t tag, int flags,
                                              int options)
        PC_BODY(l, nullptr, WrapParameter(p), nullptr,
                nullptr) ParmControl::ParmControl(parm* p, Action* c, std::int32_t tag, int flags,
                                                  int options)
            PC_BODY(nullptr, nullptr, WrapParameter(p), c,
                    nullptr) ParmControl::ParmControl(LayoutItem* l, parm* p, Action* c,
                                                      std::int32_t tag, int flags, int options)
                PC_BODY(l, nullptr, WrapParameter(p), c,
                        nullptr) ParmControl::ParmControl(parm* p, ParmChangeFn fn,
                                                          std::int32_t tag, int flags, int options)
                    PC_BODY(nullptr, nullptr, WrapParameter(p), WrapFunction(fn),
                            nullptr) ParmControl::ParmControl(parm* p, Action* c, Action* e,
                                                              std::int32_t tag, int flags,
                                                              int options)
                        PC_BODY(nullptr, nullptr, WrapParameter(p), c,
                                e) ParmControl::ParmControl(LayoutItem* l, parm* p, Action* c,
                                                            Action* e, std::int32_t tag, int flags,
                                                            int options)
                            PC_BODY(l, nullptr, WrapParameter(p), c, e)
    // Label from the parameter, parameter through an Action.
    ParmControl::ParmControl(Action* s, std::int32_t tag, int flags, int options)
        PC_BODY(nullptr, nullptr, s, nullptr,
                nullptr) ParmControl::ParmControl(LayoutItem* l, Action* s, std::int32_t tag,
                                                  int flags, int options)
            PC_BODY(l, nullptr, s, nullptr,
                    nullptr) ParmControl::ParmControl(Action* s, Action* c, std::int32_t tag,
                                                      int flags, int options)
                PC_BODY(nullptr, nullptr, s, c,
                        nullptr) ParmControl::ParmControl(LayoutItem* l, Action* s, Action* c,
                                                          std::int32_t tag, int flags, int options)
                    PC_BODY(l, nullptr, s, c,
                            nullptr) ParmControl::ParmControl(Action* s, ParmChangeFn fn,
                                                              std::int32_t tag, int flags,
                                                              int options)
                        PC_BODY(nullptr, nullptr, s, WrapFunction(fn),
                                nullptr) ParmControl::ParmControl(Action* s, Action* c, Action* e,
                                                                  std::int32_t tag, int flags,
                                                                  int options)
                            PC_BODY(nullptr, nullptr, s, c,
                                    e) ParmControl::ParmControl(LayoutItem* l, Action* s, Action* c,
                                                                Action* e, std::int32_t tag,
                                                                int flags, int options)
                                PC_BODY(l, nullptr, s, c, e)
    // Label given, parameter by pointer.
    ParmControl::ParmControl(const char* t, parm* p, std::int32_t tag, int flags, int options)
        PC_BODY(nullptr, t, WrapParameter(p), nullptr,
                nullptr) ParmControl::ParmControl(LayoutItem* l, const char* t, parm* p,
                                                  std::int32_t tag, int flags, int options)
            PC_BODY(l, t, WrapParameter(p), nullptr,
                    nullptr) ParmControl::ParmControl(const char* t, parm* p, Action* c,
                                                      std::int32_t tag, int flags, int options)
                PC_BODY(nullptr, t, WrapParameter(p), c,
                        nullptr) ParmControl::ParmControl(LayoutItem* l, const char* t, parm* p,
                                                          Action* c, std::int32_t tag, int flags,
                                                          int options)
                    PC_BODY(l, t, WrapParameter(p), c,
                            nullptr) ParmControl::ParmControl(const char* t, parm* p,
                                                              ParmChangeFn fn, std::int32_t tag,
                                                              int flags, int options)
                        PC_BODY(nullptr, t, WrapParameter(p), WrapFunction(fn),
                                nullptr) ParmControl::ParmControl(const char* t, parm* p, Action* c,
                                                                  Action* e, std::int32_t tag,
                                                                  int flags, int options)
                            PC_BODY(nullptr, t, WrapParameter(p), c,
                                    e) ParmControl::ParmControl(LayoutItem* l, const char* t,
                                                                parm* p, Action* c, Action* e,
                                                                std::int32_t tag, int flags,
                                                                int options)
                                PC_BODY(l, t, WrapParameter(p), c, e)
    // Label given, parameter through an Action.
    ParmControl::ParmControl(const char* t, Action* s, std::int32_t tag, int flags, int options)
        PC_BODY(nullptr, t, s, nullptr,
                nullptr) ParmControl::ParmControl(LayoutItem* l, const char* t, Action* s,
                                                  std::int32_t tag, int flags, int options)
            PC_BODY(l, t, s, nullptr, nullptr) ParmControl::ParmControl(const char* t, Action* s,
                                                                        Action* c, std::int32_t tag,
                                                                        int flags, int options)
                PC_BODY(nullptr, t, s, c,
                        nullptr) ParmControl::ParmControl(LayoutItem* l, const char* t, Action* s,
                                                          Action* c, std::int32_t tag, int flags,
                                                          int options)
                    PC_BODY(l, t, s, c, nullptr) ParmControl::ParmControl(const char* t, Action* s,
                                                                          ParmChangeFn fn,
                                                                          std::int32_t tag,
                                                                          int flags, int options)
                        PC_BODY(nullptr, t, s, WrapFunction(fn), nullptr)
                            ParmControl::ParmControl(const char* t, Action* s, Action* c, Action* e,
                                                     std::int32_t tag, int flags, int options)
                                PC_BODY(nullptr, t, s, c, e) ParmControl::ParmControl(
                                    LayoutItem* l, const char* t, Action* s, Action* c, Action* e,
                                    std::int32_t tag, int flags, int options) PC_BODY(l, t, s, c, e)
#undef PC_BODY

                                    ParmControl::~ParmControl() {
    // Without a value field nobody took the actions over: they are ours to delete.
    if (ownsActions_) {
        delete enable_;
        delete source_;
    }
}

void ParmControl::Init(LayoutItem* layout, const char* labelText, Action* source, Action* changed,
                       Action* enable, std::int32_t tag, int flags, int options) {
    // Logical events are looked up under the control's own ID first.
    for (int i = 4; i > 0; --i) typeIDs[i] = typeIDs[i - 1];
    typeIDs[0] = idParmControl;
    numberID = idParmControl;
    SetUserData(tag);

    if (!layout)
        layout = new (ToolkitHeap()) LayoutItem(LP_BELOW, LP_LEFT, LS_FILL, LS_FIT, LF_NO_MARGINS);
    SetLayout(layout);

    source_ = source;
    enable_ = enable;
    nameText_.clear();

    try {
        Build(labelText, changed, enable, flags, options);
    } catch (const std::exception& e) {
        Debug(dtAlways, "ERROR: parmcont ParmControl::Init() exception caught: %s\n", e.what());
    } catch (...) {
        Debug(dtAlways, "ERROR: parmcont ParmControl::Init(). Default exception caught.\n");
        if (valueField_) {
            // The field took the actions with it.
            if (valueField_->Parent()) Subtract(valueField_);
            delete valueField_;
            valueField_ = nullptr;
            source_ = nullptr;
            enable_ = nullptr;
        }
    }
}

void ParmControl::Build(const char* labelText, Action* changed, Action* enable, int flags,
                        int options) {
    if (options) SetWindowFlags(static_cast<std::uint32_t>(options));
    const bool enabled = IsEnabled();
    const std::uint32_t enableOption = enabled ? OPT_ENABLED : OPT_DISABLED;
    SetWindowFlags(enableOption);

    parm* p = Parameter();
    const int cells = ValueCells(flags);

    // The label, with its colon.
    std::string text;
    if (labelText) {
        text = labelText;
    } else if (p->Label()) {
        char buffer[kParmTextSize] = {};
        p->CopyLabel(buffer);
        text = buffer;
    }
    if (!text.empty()) {
        const bool colon = !(flags & PCF_NO_COLON);
        const std::size_t room = static_cast<std::size_t>(kParmLabelMax) - (colon ? 1 : 0);
        if (text.size() > room) text.resize(room);
        if (colon) text += ":";
        label_ = new (ToolkitHeap()) Label(new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT, 0),
                                           text.c_str(), enableOption);
    }

    auto* valueLayout = new (ToolkitHeap()) RowLayout(cells * LayoutCellWidth(), LS_OBJECT, 0);
    valueLayout->SetSpacing1(kFieldSpacing);
    valueLayout->SetSpacing2(0);

    const int type = p->Type();
    const bool selection = type == 3 || type == 7;
    if ((flags & PCF_WIDEST_CHOICE) && selection)
        valueLayout->SetWidth(WidestChoice(p, screenID, font) + kWidestChoiceMargin);

    switch (type) {
    case 3:
    case 7:
        valueField_ = new (ToolkitHeap()) ParmSelector(valueLayout, source_, changed, enable);
        ownsActions_ = false;
        break;
    case 4:
    case 5:
        valueField_ = new (ToolkitHeap()) ParmTextField(valueLayout, source_, changed, enable);
        ownsActions_ = false;
        break;
    case 1:
    case 2:
    case 6:
        valueField_ = new (ToolkitHeap()) ParmNumberField(valueLayout, source_, changed, enable);
        ownsActions_ = false;
        break;
    default:
        // No field shows this parameter: nobody needs the layout or the call-back.
        delete valueLayout;
        delete changed;
        break;
    }

    if (label_) Add(label_);
    if (valueField_) Add(valueField_);

    if (p->LinkTarget()) {
        auto* lampLayout = new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_FILL, 0);
        lampLayout->SetSpacing1(0);
        lampLayout->SetSpacing2(kLampSpacing);
        Action* toggle = new (ToolkitHeap())
            FnAction(this, FnRef(&ParmControl::ToggleLink), 0, ActionArgs::List(acInt));
        const std::uint32_t lampOptions =
            kLampOptions | (p->IsLinked() ? OPT_SELECTED : OPT_UNSELECTED) | enableOption;
        linkBox_ = new (ToolkitHeap())
            CheckBox(lampLayout, &linkLampBitmaps, toggle, 0, uibNone, lampOptions);
        Add(linkBox_);
    } else if (flags & PCF_LAMP_SPACE) {
        auto* space = new (ToolkitHeap()) RowLayout(linkLampBitmaps.Width(), LS_FILL, 0);
        space->SetSpacing1(0);
        space->SetSpacing2(kLampSpacing);
        AddToLayout(space);
    }
}

// ---- Queries ---------------------------------------------------------------------------------------

parm* ParmControl::Parameter() const { return ParmFieldParameter(source_); }

bool ParmControl::IsEnabled() const { return ParmFieldEnabled(source_, enable_); }

bool ParmControl::IsLinked() const { return Parameter()->IsLinked(); }

void ParmControl::SetNameText(const char* text) { nameText_ = text ? text : ""; }

// ---- Link ------------------------------------------------------------------------------------------

void ParmControl::SetLinkBoxState(bool linked) {
    if (!linkBox_) return;
    linkBox_->SetFlags(linked ? OPT_SELECTED : OPT_UNSELECTED);
    linkBox_->Event(UI_EVENT(S_REDISPLAY, 0));
}

void ParmControl::FlipLink() {
    parm* p = Parameter();
    p->SetLinked(!p->IsLinked());
    p->MarkChanged();
    SetLinkBoxState(p->IsLinked());
    if (valueField_) valueField_->Event(UI_EVENT(msgUpdate, 1));
}

int ParmControl::ToggleLink() {
    FlipLink();
    return 0;
}

// ---- Enable state ------------------------------------------------------------------------------------

void ParmControl::SyncEnabled() {
    const bool wanted = IsEnabled();
    const bool disabled = (stateWord & OPT_DISABLED) != 0;
    if (wanted == !disabled) return;
    const std::uint32_t option = wanted ? OPT_ENABLED : OPT_DISABLED;
    SetWindowFlags(option);
    if (label_) {
        label_->SetFlags(option);
        label_->Event(UI_EVENT(S_REDISPLAY, 0));
    }
    if (linkBox_) {
        linkBox_->SetFlags(option);
        linkBox_->Event(UI_EVENT(S_REDISPLAY, 0));
    }
}

// ---- Events ------------------------------------------------------------------------------------------

int ParmControl::Event(const UI_EVENT& event) {
    // A pointer event over a control that takes no focus is the object's own business.
    if (event.type == E_MOUSE && (stateWord & OPT_NOT_SELECTABLE)) return UI_OBJECT::Event(event);

    const int code = LogicalEvent(event, ID_WINDOW);
    switch (code) {
    case msgUpdate: {
        const int answer = valueField_ ? valueField_->Event(event) : S_UNKNOWN;
        SyncEnabled();
        return answer;
    }
    case msgItemName:
    case msgItemGroup: {
        const char** answer = TextAnswer(event);
        const char* text = nullptr;
        if (code == msgItemName) {
            text = Parameter()->Label();
        } else if (!nameText_.empty()) {
            text = nameText_.c_str();
        } else if (const std::int32_t index = Parameter()->Index(); index != parm::kHandleBase) {
            text = DadiKeywordName(index);
        }
        if (answer) *answer = text;
        return code;
    }
    case L_PREVIOUS:
    case L_NEXT:
        // The enclosing window moves on; the control's parts are not stepped through.
        return S_UNKNOWN;
    default: break;
    }
    if (event.type == E_KEY && (event.Word(1) & 0xFF) == kKeyLink && Parameter()->LinkTarget()) {
        FlipLink();
        return code;
    }
    return UI_WINDOW::Event(event);
}
