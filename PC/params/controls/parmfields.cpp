// Value fields of parameter controls.
#include "PC/params/controls/parmfields.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "PC/toolkit/core/uidisplay.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "PC/toolkit/menus/menuentry.h"
#include "PC/toolkit/window/layout.h"
#include "System/debug.h"

parm dummyParm(nullptr);

void ConstAddressAction::Do(const std::byte*, ActionValue& result) {
    result.SetType(acPointer);
    result.SetPointer(address_);
}

parm* ParmFieldParameter(Action* source) {
    if (!source) return &dummyParm;
    ActionValue result;
    source->Do(nullptr, result);
    if (result.Type() != acPointer && result.Type() != acPointer2) return &dummyParm;
    auto* p = static_cast<parm*>(result.AsPointer());
    return p ? p : &dummyParm;
}

bool ParmFieldEnabled(Action* source, Action* enable) {
    if (!enable) return ParmFieldParameter(source)->HasValue();
    // An action that leaves the result alone does not disable.
    ActionValue result;
    result.SetType(acInt);
    result.SetInt(1);
    enable->Do(nullptr, result);
    switch (result.Type()) {
    case acNone: return true;
    case acDouble: return result.AsDouble() != 0;
    default: return result.Data() != 0;
    }
}

namespace {

// Clears a linked parameter's linked flag for one call; nothing else of the parameter changes.
class Unlinked {
public:
    explicit Unlinked(parm* p) : p_(p), was_(p->IsLinked()) {
        if (was_) p_->SetLinked(false);
    }
    ~Unlinked() {
        if (was_) p_->SetLinked(true);
    }
    Unlinked(const Unlinked&) = delete;
    Unlinked& operator=(const Unlinked&) = delete;

private:
    parm* p_;
    bool was_;
};

// The last click on a field of one kind, for double clicks.
struct ClickMemory {
    UI_TIME time{UI_TIME::kNoTime};
    const void* field = nullptr;
};
ClickMemory& SelectorClicks() {
    static ClickMemory memory;
    return memory;
}
ClickMemory& NumberClicks() {
    static ClickMemory memory;
    return memory;
}

// True (and the memory forgotten) for a second press on the same field within the interval;
// otherwise the press is noted.
bool IsDoubleClick(ClickMemory& memory, const void* field) {
    const UI_TIME now;
    if (memory.field == field && memory.time.value != UI_TIME::kNoTime &&
        std::abs(now.Difference(memory.time)) < kParmFieldDoubleClick) {
        memory.field = nullptr;
        return true;
    }
    memory.time = now;
    memory.field = field;
    return false;
}

// Puts the type ID in front of the chain and makes it the number ID.
void PushTypeId(UI_OBJECT* object, std::int16_t id) {
    for (int i = 4; i > 0; --i) object->typeIDs[i] = object->typeIDs[i - 1];
    object->typeIDs[0] = id;
    object->numberID = id;
}

// Brings the object's enable state in line; answers whether it changed.
bool ApplyEnable(UI_OBJECT* object, bool enabled) {
    const bool was = !(object->woFlags & OF_DISABLED);
    object->SetFlags(enabled ? OPT_ENABLED : OPT_DISABLED);
    return was != enabled;
}

void RequestGuiUpdate() {
    if (guiObject) guiObject->RequestUpdate();
}

bool CtrlOrAlt(const UI_EVENT& event) {
    return event.type == E_KEY && (event.Word(0) & (4 | 8)) != 0;
}
int KeyValue(const UI_EVENT& event) { return event.Word(1) & 0xFF; }

// While a linked parameter's field handles an event, its palette lookups answer the toolkit's
// colours for linked objects.
class LinkedColours {
public:
    LinkedColours(UI_OBJECT* object, bool linked, UI_PALETTE_MAP (&map)[2])
        : object_(object), kept_(object->paletteMap) {
        if (!linked) return;
        std::int16_t ids[5];
        SearchIds(object->typeIDs, 0, ids);
        const UI_PALETTE_MAP* table = kept_ ? kept_ : paletteMapTable;
        map[0] = UI_PALETTE_MAP{ID_WINDOW_OBJECT, 0, *MapTableFind(table, PM_NON_SELECTABLE, ids)};
        map[1] = UI_PALETTE_MAP{ID_END, 0, map[0].palette};
        object->paletteMap = map;
        active_ = true;
    }
    ~LinkedColours() {
        if (active_) object_->paletteMap = kept_;
    }
    LinkedColours(const LinkedColours&) = delete;
    LinkedColours& operator=(const LinkedColours&) = delete;

private:
    UI_OBJECT* object_;
    const UI_PALETTE_MAP* kept_;
    bool active_ = false;
};

int ItemChosenHook(UI_OBJECT* item, UI_EVENT& event, int code) {
    if (code != L_SELECT) return code;
    auto* menu = item ? dynamic_cast<ParmSelectorMenu*>(item->parent) : nullptr;
    if (menu && menu->owner) menu->owner->ItemChosen(item, event);
    return code;
}

std::int32_t ItemValue(const UI_OBJECT* item) {
    const auto* button = dynamic_cast<const UI_BUTTON*>(item);
    return button ? button->value : -1;
}
const char* ItemText(const UI_OBJECT* item) {
    const auto* button = dynamic_cast<const UI_BUTTON*>(item);
    return button && button->Text() ? button->Text() : "";
}

// The argument of the change call-back: a cleared event record holding the field's user data.
void RunCallback(Action* changed, UI_EVENT& record, const UI_OBJECT* field) {
    if (!changed) return;
    record = UI_EVENT();
    record.data.words[0] = field->userData;
    UI_EVENT* argument = &record;
    ActionCall(changed, argument);
}

}  // namespace

void ParmFieldBinding::Take(Action* sourceAction, Action* changedAction, Action* enableAction) {
    source.reset(sourceAction);
    changed.reset(changedAction);
    enable.reset(enableAction);
    linkedShown = Parameter()->IsLinked();
}

void ParmFieldBinding::RunChanged(const UI_OBJECT* field) {
    RunCallback(changed.get(), callbackEvent, field);
}

// ---- PopupListField ---------------------------------------------------------------------------------

PopupListField::PopupListField(LayoutItem* layout)
    : UI_STRING(0, 0, 0, "", 30, STF_VIEW_ONLY, OF_BORDER) {
    PushTypeId(this, idOptionEntry);
    if (layout) SetLayout(layout);
    menu_ = new (ToolkitHeap()) ParmSelectorMenu(this);
}

PopupListField::~PopupListField() {
    if (menu_) {
        if (windowManager && windowManager->IsUp(menu_))
            windowManager->Subtract(menu_, false, false);
        delete menu_;
        menu_ = nullptr;
    }
}

UI_OBJECT* PopupListField::FindItemText(const char* wanted) const {
    for (UI_OBJECT* o = menu_->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
        if (std::strcmp(ItemText(o), wanted) == 0) return o;
    return nullptr;
}

UI_OBJECT* PopupListField::FindItemIndex(std::int32_t index) const {
    for (UI_OBJECT* o = menu_->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
        if (ItemValue(o) == index) return o;
    return nullptr;
}

int PopupListField::ItemCount() const {
    int n = 0;
    for (UI_OBJECT* o = menu_->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) ++n;
    return n;
}

void PopupListField::ClearItems() { menu_->DeleteChildren(); }

void PopupListField::AddItem(const char* itemText, std::int32_t index) {
    auto* item = new (ToolkitHeap())
        UI_POPUP_ITEM(itemText, MNF_NO_CHECK_COLUMN, BTF_NO_SHADOW, 0, &ItemChosenHook, index);
    if (itemOptions_) item->SetFlags(itemOptions_);
    menu_->AddObject(item);
    // Measured now, so that the menu can be placed by its item height before it is shown.
    if (displayObject) item->Event(UI_EVENT(S_INITIALIZE, 0));
}

void PopupListField::ShowItem(UI_OBJECT* item) {
    shownIndex_ = ItemValue(item);
    if (std::strcmp(Text(), ItemText(item)) != 0) SetText(ItemText(item));
}

void PopupListField::ShowIndex(std::int32_t index) {
    if (UI_OBJECT* item = FindItemIndex(index)) {
        ShowItem(item);
        return;
    }
    shownIndex_ = index;
    if (*Text()) SetText("");
}

int PopupListField::Event(const UI_EVENT& event) {
    return BaseEvent(event, LogicalEvent(event, idOptionEntry));
}

void PopupListField::OpenMenu(const UI_EVENT& event, bool byClick) {
    if (byClick) {
        openX_ = event.Position().x;
        openY_ = event.Position().y;
    } else {
        openX_ = openY_ = -1;
    }
    if (!windowManager) return;
    if (!menu_->First()) menu_->Event(UI_EVENT(S_INITIALIZE, 0));
    UI_OBJECT* current = FindItemIndex(shownIndex_);
    const UI_DISPLAY* display = displayObject;
    int itemHeight = 0;
    if (UI_OBJECT* firstItem = menu_->First()) itemHeight = firstItem->relative.Height();
    if (itemHeight <= 0 && display)
        itemHeight = display->cellHeight - display->preSpace - display->postSpace;
    const int count = ItemCount();
    const int height = count * itemHeight + 2;
    int position = 0;
    for (UI_OBJECT* o = menu_->First(); o && o != current; o = static_cast<UI_OBJECT*>(o->Next()))
        ++position;
    if (!current) position = 0;
    int top = std::max(0, screenRegion.top - position * itemHeight);
    if (display && top + height > display->height) top = std::max(0, display->height - height);
    for (UI_OBJECT* o = menu_->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
        if (o == current)
            o->woStatus |= OS_CURRENT;
        else
            o->woStatus &= ~OS_CURRENT;
    }
    menu_->parent = nullptr;
    menu_->relative = Region{screenRegion.left, top, screenRegion.right, top + height - 1};
    menu_->woStatus |= OS_CONVERTED;
    if (current) menu_->MarkCurrent(current);
    windowManager->Add(menu_);
}

int PopupListField::BaseEvent(const UI_EVENT& event, int code) {
    switch (code) {
    case L_CANCEL:
    case L_ENTER: return S_UNKNOWN;
    case L_SELECT:
    case L_BEGIN_MARK: OpenMenu(event, code == L_BEGIN_MARK); return code;
    case S_CREATE:
        if (shownIndex_ < 0 && menu_->First()) ShowItem(menu_->First());
        return UI_STRING::Event(event);
    case E_KEY:
        // The shown text is never typed over.
        if (CtrlOrAlt(event)) return S_UNKNOWN;
        return code;
    default: return UI_STRING::Event(event);
    }
}

int PopupListField::ItemChosen(UI_OBJECT* item, const UI_EVENT& event) {
    if (!item) return S_UNKNOWN;
    ShowItem(item);
    openX_ = openY_ = -1;
    DispatchBindings(event, L_SELECT);
    return L_SELECT;
}

// ---- ParmSelectorMenu -------------------------------------------------------------------------------

ParmSelectorMenu::ParmSelectorMenu(PopupListField* field)
    : UI_POPUP_MENU(0, 0, 0, OF_BORDER, AF_TOP_LEVEL | AF_KEEP), owner(field) {}

ParmSelectorMenu::~ParmSelectorMenu() = default;

int ParmSelectorMenu::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_POP_UP_MENU);
    switch (code) {
    case S_CREATE: {
        const int answer = UI_POPUP_MENU::Event(event);
        // Items below each other, each as wide as the menu; the menu within the screen.
        const int inner = std::max(0, relative.Width() - 2);
        int y = 0;
        for (UI_OBJECT* o = First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
            const int h = o->relative.Height();
            o->relative = Region{0, y, inner - 1, y + h - 1};
            y += h;
        }
        return answer;
    }
    case L_END_SELECT:
        pointerX = event.Position().x;
        pointerY = event.Position().y;
        if (!screenRegion.Contains(pointerX, pointerY)) {
            if (windowManager) windowManager->Event(UI_EVENT(S_CLOSE_TEMPORARY, 0));
            return code;
        }
        return UI_POPUP_MENU::Event(event);
    default: return UI_POPUP_MENU::Event(event);
    }
}

// ---- ParmSelector -----------------------------------------------------------------------------------

ParmSelector::ParmSelector(LayoutItem* layout, Action* source, Action* changed, Action* enable)
    : PopupListField(layout) {
    Init(source, changed, enable);
}

ParmSelector::ParmSelector(LayoutItem* layout, parm* parameter, Action* changed, Action* enable)
    : PopupListField(layout) {
    Init(new (ToolkitHeap()) ConstAddressAction(parameter), changed, enable);
}

void ParmSelector::Init(Action* source, Action* changed, Action* enable) {
    binding_.Take(source, changed, enable);
    SetFlags(kParmFieldOption | (IsParmEnabled() ? OPT_ENABLED : OPT_DISABLED));
    itemOptions_ = stateWord & (OPT_ENABLED | OPT_DISABLED);
}

ParmSelector::~ParmSelector() = default;

void ParmSelector::ResetClickMemory() { SelectorClicks() = ClickMemory{}; }

std::int32_t ParmSelector::CurrentChoice(char* choiceText) {
    choiceText[0] = '\0';
    auto* s = dynamic_cast<parm_select*>(Parameter());
    if (!s) return -1;
    s->TempStep(0);
    const std::int32_t index = s->TempIndex();
    {
        Unlinked unlinked(s);
        s->FormatValue(choiceText, index);
    }
    s->SetTemporary(false);
    return index;
}

void ParmSelector::BuildMenu() {
    ClearItems();
    auto* s = dynamic_cast<parm_select*>(Parameter());
    if (!s) return;
    Unlinked unlinked(s);
    if (s->IsTemporary()) s->SetTemporary(false);
    s->SetTemporary(true);
    const std::int32_t start = s->TempIndex();
    // A bound against a stepping that never returns to its start.
    const int limit = std::max(1, s->Count()) + 1;
    char choice[kParmTextSize];
    for (int n = 0; n < limit; ++n) {
        const std::int32_t index = s->TempIndex();
        s->FormatValue(choice, index);
        AddItem(choice, index);
        s->TempStep(1);
        if (s->TempIndex() == start) break;
    }
    s->SetTemporary(false);
}

bool ParmSelector::Refresh(bool notify) {
    parm* p = Parameter();
    const bool linkChanged = p->IsLinked() != binding_.linkedShown;
    binding_.linkedShown = p->IsLinked();
    char choice[kParmTextSize];
    const std::int32_t index = CurrentChoice(choice);
    const bool changed = index != shownIndex_ || std::strcmp(choice, Text()) != 0 || linkChanged;
    if (changed) {
        if (notify) RunChanged();
        if (UI_OBJECT* item = FindItemText(choice)) {
            ShowItem(item);
        } else {
            BuildMenu();
            ShowIndex(index);
        }
        if (screenID) Redisplay();
    }
    return changed;
}

int ParmSelector::Event(const UI_EVENT& event) {
    LinkedColours colours(this, Parameter()->IsLinked(), binding_.linkedMap);
    const int code = LogicalEvent(event, idOptionEntry);
    if (event.type == E_KEY && KeyValue(event) == '`') {
        RunChanged();
        return code;
    }
    switch (code) {
    case msgUpdate: {
        const bool enableChanged = ApplyEnable(this, IsParmEnabled());
        const bool changed = Refresh(event.rawCode != 0);
        if (!changed && enableChanged && screenID) Redisplay();
        return code;
    }
    case L_LEFT:
    case L_RIGHT: {
        parm* p = Parameter();
        p->TempStep(code == L_LEFT ? -1 : 1);
        p->Accept(nullptr);
        Refresh(true);
        RequestGuiUpdate();
        return code;
    }
    case S_CREATE: {
        auto* s = dynamic_cast<parm_select*>(Parameter());
        if (s) {
            char choice[kParmTextSize];
            const std::int32_t index = CurrentChoice(choice);
            if (!menu_->First()) BuildMenu();
            if (UI_OBJECT* item = FindItemText(choice))
                ShowItem(item);
            else
                ShowIndex(index);
        }
        return BaseEvent(event, code);
    }
    case L_SELECT:
    case L_BEGIN_MARK:
        if (code == L_BEGIN_MARK && IsDoubleClick(SelectorClicks(), this)) {
            RunChanged();
            return code;
        }
        if (code != L_BEGIN_MARK) {
            SelectorClicks().time = UI_TIME();
            SelectorClicks().field = this;
        }
        if (!menu_->First()) BuildMenu();
        if (UI_OBJECT* item = FindItemIndex(shownIndex_)) ShowItem(item);
        return BaseEvent(event, code);
    default: return BaseEvent(event, code);
    }
}

int ParmSelector::DrawItem(const UI_EVENT& event, int code) {
    LinkedColours colours(this, Parameter()->IsLinked(), binding_.linkedMap);
    if (Parameter()->IsLinked()) palette = LogicalPalette(code, idOptionEntry);
    return UI_STRING::DrawItem(event, code);
}

int ParmSelector::ItemChosen(UI_OBJECT* item, const UI_EVENT& event) {
    const int answer = PopupListField::ItemChosen(item, event);
    auto* s = dynamic_cast<parm_select*>(Parameter());
    if (!s || !item) return answer;
    const std::int32_t chosen = ItemValue(item);
    char current[kParmTextSize];
    const std::int32_t index = CurrentChoice(current);
    if (chosen == index && std::strcmp(ItemText(item), current) == 0) return answer;
    // The temporary index walks to the chosen choice, then is accepted.
    s->TempStep(0);
    const std::int32_t start = s->TempIndex();
    const int limit = std::max(1, s->Count()) + 1;
    for (int n = 0; n < limit && s->TempIndex() != chosen; ++n) {
        s->TempStep(1);
        if (s->TempIndex() == start) break;
    }
    if (s->TempIndex() == chosen)
        s->Accept(nullptr);
    else
        s->SetTemporary(false);
    RunChanged();
    RequestGuiUpdate();
    return answer;
}

// ---- ParmNumberField --------------------------------------------------------------------------------

ParmNumberField::Scaler::Scaler(ParmNumberField* owner) : field(owner) {
    SetRatio(1.0f, -1.0f);
    shiftFactor = 1.0f;
}

void ParmNumberField::Scaler::OnPointerInput(PointerRecord* input) {
    if (field && input) field->OnMotion(input);
}

ParmNumberField::ParmNumberField(LayoutItem* layout, Action* source, Action* changed,
                                 Action* enable)
    : UI_STRING(0, 0, 0, "", 15, STF_VIEW_ONLY, OF_BORDER) {
    Init(layout, source, changed, enable);
}

ParmNumberField::ParmNumberField(LayoutItem* layout, parm* parameter, Action* changed,
                                 Action* enable)
    : UI_STRING(0, 0, 0, "", 15, STF_VIEW_ONLY, OF_BORDER) {
    Init(layout, new (ToolkitHeap()) ConstAddressAction(parameter), changed, enable);
}

void ParmNumberField::Init(LayoutItem* layout, Action* source, Action* changed, Action* enable) {
    if (layout) SetLayout(layout);
    binding_.Take(source, changed, enable);
    SetFlags(kParmFieldOption | (IsParmEnabled() ? OPT_ENABLED : OPT_DISABLED));
}

ParmNumberField::~ParmNumberField() {
    if (adjusting_ && guiObject) guiObject->ResumeImageDevice();
}

void ParmNumberField::ResetClickMemory() { NumberClicks() = ClickMemory{}; }

void ParmNumberField::ShowParameter() {
    parm* p = Parameter();
    char value[kParmTextSize] = {};
    char units[kParmTextSize] = {};
    char label[kParmTextSize] = {};
    {
        Unlinked unlinked(p);
        if (adjusting_)
            p->FormatTemp(value, 2, units, label);
        else
            p->Format(value, 2, units, label);
    }
    std::string shown = value;
    if (units[0]) {
        shown += ' ';
        shown += units;
    }
    if (shown.size() > static_cast<std::size_t>(maxLength)) shown.resize(maxLength);
    if (std::strcmp(shown.c_str(), Text()) != 0) {
        SetText(shown.c_str());
        if (screenID) Redisplay();
    } else if (p->IsLinked() != binding_.linkedShown && screenID) {
        Redisplay();
    }
}

bool ParmNumberField::Refresh(bool notify) {
    parm* p = Parameter();
    float value = 0;
    if (auto* l = dynamic_cast<parm_long*>(p))
        value = static_cast<float>(adjusting_ ? l->TempValue() : l->get_value(1));
    else if (auto* f = dynamic_cast<parm_float*>(p))
        value = adjusting_ ? f->TempValue() : f->get_value(1);
    const bool linkChanged = p->IsLinked() != binding_.linkedShown;
    const bool changed = value != valueShown_ || linkChanged;
    if (changed) {
        valueShown_ = value;
        if (notify) RunChanged();
    }
    if (!typing_) ShowParameter();
    binding_.linkedShown = p->IsLinked();
    return changed;
}

void ParmNumberField::SetTyping(bool on) {
    if (typing_ == on) return;
    typing_ = on;
    if (on) {
        stFlags &= static_cast<std::uint16_t>(~STF_VIEW_ONLY);
    } else {
        stFlags |= STF_VIEW_ONLY;
        if (eventManager) eventManager->DeviceEvent(E_CURSOR, DC_CARET_OFF);
    }
    if (eventManager) eventManager->DeviceEvent(E_MOUSE, DC_MOUSE_NORMAL);
}

void ParmNumberField::EndAdjusting() {
    if (!adjusting_) return;
    parm* p = Parameter();
    p->Accept(nullptr);
    adjusting_ = false;
    Refresh(true);
    RequestGuiUpdate();
    if (guiObject) guiObject->ResumeImageDevice();
}

void ParmNumberField::OnMotion(PointerRecord* input) {
    if (!adjusting_) return;
    if (!(input->rawCode & PR_LEFT_DOWN)) {
        EndAdjusting();
        return;
    }
    scaler_.Scale(*input);
    const int moved = input->xMotion;
    if (moved == 0) return;
    parm* p = Parameter();
    char value[kParmTextSize] = {};
    char units[kParmTextSize] = {};
    char label[kParmTextSize] = {};
    const auto amount = static_cast<std::int16_t>(std::clamp(moved, -32768, 32767));
    if (p->StepInput(value, 0, amount, units, label)) ShowParameter();
}

int ParmNumberField::Event(const UI_EVENT& event) {
    LinkedColours colours(this, Parameter()->IsLinked(), binding_.linkedMap);
    const int code = LogicalEvent(event, ID_STRING);
    switch (code) {
    case L_ENTER:
    case S_NON_CURRENT: {
        if (typing_) {
            SetTyping(false);
            std::string typed = Text();
            Parameter()->Accept(typed.c_str());
            if (!Refresh(true) && screenID) Redisplay();
            RequestGuiUpdate();
            if (code == L_ENTER) return code;
        } else if (code == L_ENTER) {
            return S_UNKNOWN;
        }
        return UI_STRING::Event(event);
    }
    case L_CANCEL:
        if (!typing_) return S_UNKNOWN;
        SetTyping(false);
        ShowParameter();
        // The text may equal the old one: show it anyway.
        if (screenID) Redisplay();
        return code;
    case L_VIEW:
        if (!adjusting_ && screenRegion.Contains(event.Position().x, event.Position().y)) {
            if (typing_) return UI_STRING::Event(event);
            if (eventManager) eventManager->DeviceEvent(E_MOUSE, kDevicePointerTrack);
            return code;
        }
        return UI_STRING::Event(event);
    case S_CREATE: Refresh(false); return UI_STRING::Event(event);
    case S_DEINITIALIZE:
        if (adjusting_) {
            adjusting_ = false;
            Parameter()->SetTemporary(false);
            if (guiObject) guiObject->ResumeImageDevice();
        }
        return UI_STRING::Event(event);
    case L_LEFT:
    case L_RIGHT: {
        if (typing_) return UI_STRING::Event(event);
        parm* p = Parameter();
        p->TempStep(code == L_LEFT ? -1 : 1);
        p->Accept(nullptr);
        Refresh(true);
        RequestGuiUpdate();
        return code;
    }
    case L_BEGIN_MARK:
        if (IsDoubleClick(NumberClicks(), this)) {
            RunChanged();
            return code;
        }
        if (typing_) return UI_STRING::Event(event);
        if (!adjusting_) {
            adjusting_ = true;
            scaler_.xo = scaler_.yo = 0;
            if (guiObject) guiObject->CapturePointer(&scaler_);
        }
        return code;
    case L_CONTINUE_MARK:
    case L_END_MARK:
        if (typing_) return UI_STRING::Event(event);
        return code;
    case msgUpdate: {
        const bool enableChanged = ApplyEnable(this, IsParmEnabled());
        const bool changed = Refresh(event.rawCode != 0);
        if (!changed && enableChanged && screenID) Redisplay();
        return code;
    }
    case E_KEY:
        if (CtrlOrAlt(event)) return S_UNKNOWN;
        if (!typing_ && !adjusting_) {
            if (KeyValue(event) == '`') {
                RunChanged();
                return code;
            }
            SetTyping(true);
            SetText("");
            cursor = 0;
            firstVisible = 0;
            markBegin = markEnd = -1;
            woStatus &= static_cast<std::uint16_t>(~OS_MARK_COMPLETE);
            return UI_STRING::Event(event);
        }
        if (typing_) return UI_STRING::Event(event);
        return code;
    default: return UI_STRING::Event(event);
    }
}

int ParmNumberField::DrawItem(const UI_EVENT& event, int code) {
    LinkedColours colours(this, Parameter()->IsLinked(), binding_.linkedMap);
    if (Parameter()->IsLinked()) palette = LogicalPalette(code, ID_STRING);
    return UI_STRING::DrawItem(event, code);
}

// ---- ParmTextField ----------------------------------------------------------------------------------

ParmTextField::ParmTextField(LayoutItem* layout, Action* source, Action* changed, Action* enable)
    : UI_STRING(0, 0, 0, "", 80, 0, OF_BORDER | OF_AUTO_MARK) {
    Init(layout, source, changed, enable);
}

ParmTextField::ParmTextField(LayoutItem* layout, parm* parameter, Action* changed, Action* enable)
    : UI_STRING(0, 0, 0, "", 80, 0, OF_BORDER | OF_AUTO_MARK) {
    Init(layout, new (ToolkitHeap()) ConstAddressAction(parameter), changed, enable);
}

void ParmTextField::Init(LayoutItem* layout, Action* source, Action* changed, Action* enable) {
    if (layout) SetLayout(layout);
    binding_.Take(source, changed, enable);
    SetFlags(kParmFieldOption | (IsParmEnabled() ? OPT_ENABLED : OPT_DISABLED));
}

ParmTextField::~ParmTextField() = default;

std::string ParmTextField::FormattedValue(parm* p) const {
    char value[kParmTextSize] = {};
    char units[kParmTextSize] = {};
    char label[kParmTextSize] = {};
    {
        Unlinked unlinked(p);
        p->Format(value, 2, units, label);
    }
    if (std::strlen(value) > static_cast<std::size_t>(maxLength)) value[maxLength] = '\0';
    return value;
}

// Sets the parameter's text; answers whether the shown text changed.
void ParmTextField::ShowParameter() {
    parm* p = Parameter();
    const std::string value = FormattedValue(p);
    if (std::strcmp(value.c_str(), Text()) != 0) {
        SetText(value.c_str());
        if (screenID) Redisplay();
    } else if (screenID) {
        Redisplay();
    }
}

bool ParmTextField::Refresh(bool notify) {
    parm* p = Parameter();
    const std::string value = FormattedValue(p);
    const bool linkChanged = p->IsLinked() != binding_.linkedShown;
    binding_.linkedShown = p->IsLinked();
    const bool changed = std::strcmp(value.c_str(), Text()) != 0;
    if (changed) {
        SetText(value.c_str());
        if (screenID) Redisplay();
        if (notify) RunChanged();
    } else if (linkChanged && screenID) {
        Redisplay();
    }
    return changed;
}

int ParmTextField::Event(const UI_EVENT& event) {
    LinkedColours colours(this, Parameter()->IsLinked(), binding_.linkedMap);
    const int code = LogicalEvent(event, ID_STRING);
    switch (code) {
    case msgUpdate: {
        const bool enableChanged = ApplyEnable(this, IsParmEnabled());
        // An edit under way is not overwritten.
        const bool changed = (woStatus & OS_CHANGED) ? false : Refresh(event.rawCode != 0);
        if (!changed && enableChanged && screenID) Redisplay();
        return code;
    }
    case L_CANCEL:
        if (!(woStatus & OS_CHANGED)) return S_UNKNOWN;
        woStatus &= static_cast<std::uint16_t>(~OS_CHANGED);
        ShowParameter();
        return code;
    case L_ENTER:
    case S_NON_CURRENT:
        if (woStatus & OS_CHANGED) {
            Debug("tp changed\n");
            std::string typed = Text();
            Parameter()->Accept(typed.c_str());
            ShowParameter();
            RunChanged();
            RequestGuiUpdate();
            woStatus &= static_cast<std::uint16_t>(~OS_CHANGED);
        } else if (code == L_ENTER) {
            return S_UNKNOWN;
        } else if (screenID) {
            Redisplay();
        }
        if (code == L_ENTER) return code;
        return UI_STRING::Event(event);
    case S_CREATE: {
        parm* p = Parameter();
        const std::string value = FormattedValue(p);
        if (std::strcmp(value.c_str(), Text()) != 0) SetText(value.c_str());
        binding_.linkedShown = p->IsLinked();
        return UI_STRING::Event(event);
    }
    default: return UI_STRING::Event(event);
    }
}

int ParmTextField::DrawItem(const UI_EVENT& event, int code) {
    LinkedColours colours(this, Parameter()->IsLinked(), binding_.linkedMap);
    if (Parameter()->IsLinked()) palette = LogicalPalette(code, ID_STRING);
    return UI_STRING::DrawItem(event, code);
}
