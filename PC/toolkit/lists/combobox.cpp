#include "PC/toolkit/lists/combobox.h"

#include <algorithm>
#include <cstring>

#include "PC/toolkit/controls/controls.h"
#include "PC/toolkit/manager/bindings.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "System/action.h"
#include "System/filename.h"

namespace {

constexpr std::int8_t X = 0;   // black
constexpr std::int8_t o = -1;  // the background (0xFF)

constexpr int kBufferSize = 256;
constexpr int kLineLength = 128;

bool GraphicsDisplay() { return displayObject && !displayObject->isText; }

int LineHeight() {
    const UI_DISPLAY* d = displayObject;
    return d ? d->cellHeight - d->preSpace - d->postSpace : 1;
}

// Runs UI_COMBO_BOX::ShowChoice: the drop-down list's attachment.
class ShowChoiceAction : public Action {
public:
    explicit ShowChoiceAction(UI_COMBO_BOX* combo_) : combo(combo_) {}
    void Do(const std::byte* /*args*/, ActionValue& /*result*/) override {
        if (combo) combo->ShowChoice();
    }
    UI_COMBO_BOX* combo;
};

}  // namespace

const std::int8_t dropArrowBitmap[63] = {
    o, o, X, X, X, o, o, o, o, X, X, X, o, o, o, o, X, X, X, o, o, X, X, X, X, X, X, X, o, X, X, X,
    X, X, o, o, o, X, X, X, o, o, o, o, o, X, o, o, o, o, o, o, o, o, o, o, X, X, X, X, X, X, X,
};

// ---- UI_COMBO_LIST ------------------------------------------------------------------------------------

UI_COMBO_LIST::UI_COMBO_LIST(UI_COMBO_BOX* owner, int rowCount)
    : UI_LIST_BOX(0, rowCount, 1, new (ToolkitHeap()) ShowChoiceAction(owner),
                  LF_ENTER_SELECTS | LF_ROWS, WOPT_SELECT_FREE),
      combo(owner) {
    woAdvancedFlags = AF_TOP_LEVEL | AF_KEEP;
    typeIDs[0] = ID_COMBO_BOX;
    typeIDs[1] = ID_LIST;
    typeIDs[2] = ID_WINDOW;
    // Not one of the combo's children, but the combo is where it belongs.
    parent = owner;
}

int UI_COMBO_LIST::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_LIST);
    switch (code) {
    case L_CANCEL:
    case L_PREVIOUS:
    case L_NEXT:
        // The list closes and the key then acts on the dialog.
        if (eventManager) eventManager->Put(event, Q_END);
        if (windowManager) windowManager->Event(UI_EVENT(S_CLOSE_TEMPORARY, 0));
        return code;
    case msgSelect: {
        // The choice is shown (the attachment), then the list closes.
        const int answer = UI_LIST_BOX::Event(event);
        if (windowManager && windowManager->IsUp(this))
            windowManager->Event(UI_EVENT(S_CLOSE_TEMPORARY, 0));
        return answer;
    }
    case S_DEINITIALIZE: {
        const int answer = UI_LIST_BOX::Event(event);
        if (combo) combo->Event(UI_EVENT(kComboListClosed, 0));
        return answer;
    }
    default: return UI_LIST_BOX::Event(event);
    }
}

// ---- UI_COMBO_BUTTON ----------------------------------------------------------------------------------

UI_COMBO_BUTTON::UI_COMBO_BUTTON()
    : UI_BUTTON(0, 0, 1, nullptr, BTF_NO_TOGGLE, OF_CENTRED | OF_BORDER) {
    woAdvancedFlags |= AF_NEVER_CURRENT;
    depth = 1;
}

void* UI_COMBO_BUTTON::Information(int request, void* data, std::int16_t typeID) {
    void* answer = UI_BUTTON::Information(request, data, typeID);
    if (request == I_INITIALIZE || request == I_CHANGED_FLAGS) depth = 1;
    return answer;
}

int UI_COMBO_BUTTON::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, 0);
    switch (code) {
    case L_BEGIN_SELECT: {
        const int answer = UI_OBJECT::Event(event);
        if (answer != S_UNKNOWN && eventManager) eventManager->Put(UI_EVENT(msgOpen, 0), Q_END);
        return answer;
    }
    case L_END_SELECT: return code;
    case S_INITIALIZE:
        DropText();
        btFlags |= BTF_STATIC_BITMAP;
        SetBitmap(kDropArrowWidth, kDropArrowHeight, const_cast<std::int8_t*>(dropArrowBitmap));
        return UI_BUTTON::Event(event);
    case S_DISPLAY_ACTIVE:
    case S_DISPLAY_INACTIVE:
        btStatus = 0;  // never shown pressed once the press is over
        return UI_BUTTON::Event(event);
    default: return UI_BUTTON::Event(event);
    }
}

// ---- UI_COMBO_STRING ----------------------------------------------------------------------------------

UI_COMBO_STRING::UI_COMBO_STRING() : UI_STRING(0, 0, 1, "", kLineLength, 0, OF_BORDER) {}

int UI_COMBO_STRING::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, 0);
    switch (code) {
    case S_CURRENT:
    case S_DISPLAY_ACTIVE:
    case S_DISPLAY_INACTIVE:
    case S_NON_CURRENT:
        if (parent)
            woFlags = static_cast<std::uint16_t>((woFlags & ~0x3) | (parent->woFlags & 0x3));
        // While the chosen item draws itself here, the line shows no text of its own.
        if (shownItem) return UI_OBJECT::Event(event);
        return UI_STRING::Event(event);
    default: return UI_STRING::Event(event);
    }
}

// ---- UI_COMBO_BOX: construction and requests -----------------------------------------------------------

UI_COMBO_BOX::UI_COMBO_BOX(int width, int rows, std::uint32_t flags, std::uint32_t options)
    : UI_WINDOW(0, 0, width, 1, 0, 0), list(this, rows) {
    Init(nullptr, nullptr, flags, options);
}

UI_COMBO_BOX::UI_COMBO_BOX(int width, int rows, Action* attachment, std::uint32_t flags,
                           std::uint32_t options)
    : UI_WINDOW(0, 0, width, 1, 0, 0), list(this, rows) {
    Init(nullptr, attachment, flags, options);
}

UI_COMBO_BOX::UI_COMBO_BOX(LayoutItem* item, int width, int rows, std::uint32_t flags,
                           std::uint32_t options)
    : UI_WINDOW(0, 0, width, 1, 0, 0), list(this, rows) {
    Init(item, nullptr, flags, options);
}

UI_COMBO_BOX::UI_COMBO_BOX(LayoutItem* item, int width, int rows, Action* attachment,
                           std::uint32_t flags, std::uint32_t options)
    : UI_WINDOW(0, 0, width, 1, 0, 0), list(this, rows) {
    Init(item, attachment, flags, options);
}

UI_COMBO_BOX::~UI_COMBO_BOX() {
    dying_ = true;
    // A list still dropped down leaves the screen before it goes.
    if (windowManager && windowManager->IsUp(&list)) windowManager->Subtract(&list, false, false);
    FreeBuffer();
    if (edit) edit->shownItem = nullptr;
}

void UI_COMBO_BOX::Init(LayoutItem* item, Action* attachment, std::uint32_t flags,
                        std::uint32_t options) {
    InstallControlHooks();
    if (item)
        SetLayout(item);
    else if (!(options & OPT_NO_LAYOUT))
        SetLayout(new (ToolkitHeap()) CenteredColumnLayout(LS_OBJECT, LS_OBJECT));
    AttachMember(this, attachment);
    textBuffer.reset();
    wnFlags = WF_NO_WRAP | WF_SELECT_CURRENT;
    if (const std::uint32_t bars = options & (LOPT_VSCROLL | LOPT_HSCROLL)) {
        list.SetWindowFlags(bars);
        options &= ~bars;
    }
    if (options) SetWindowFlags(options);
    comboFlags = 0;
    SetComboFlags(CBF_ARROWS_OPEN | CBF_PICTURE);
    if (flags) SetComboFlags(flags);
    UI_COMBO_BOX::Information(I_INITIALIZE, nullptr, 0);
}

void UI_COMBO_BOX::SetComboFlags(std::uint32_t flags) {
    static constexpr std::uint32_t pairs[][2] = {{CBF_TEXT, CBF_PICTURE},
                                                 {CBF_ARROWS_OPEN, CBF_ARROWS_STEP}};
    for (const auto& pair : pairs) {
        if (flags & pair[0]) comboFlags = (comboFlags & ~pair[1]) | pair[0];
        if (flags & pair[1]) comboFlags = (comboFlags & ~pair[0]) | pair[1];
    }
    if (comboFlags & CBF_TEXT) wnFlags &= static_cast<std::uint16_t>(~WF_LIST);
    if (comboFlags & CBF_PICTURE) wnFlags |= WF_LIST;
    Information(I_CHANGED_FLAGS, nullptr, 0);
}

char* UI_COMBO_BOX::Buffer() {
    if (!textBuffer) {
        textBuffer.reset(new char[kBufferSize]);
        textBuffer[0] = '\0';
    }
    return textBuffer.get();
}

void UI_COMBO_BOX::FreeBuffer() { textBuffer.reset(); }

void* UI_COMBO_BOX::Information(int request, void* data, std::int16_t typeID) {
    const std::int16_t own = typeID == 0 ? ID_COMBO_BOX : typeID;
    switch (request) {
    case I_INITIALIZE:
    case I_CHANGED_FLAGS:
        if (request == I_INITIALIZE) {
            typeIDs[0] = ID_COMBO_BOX;
            typeIDs[1] = ID_WINDOW_OBJECT;
            typeIDs[2] = ID_LIST;
            typeIDs[3] = ID_WINDOW;
            typeIDs[4] = ID_WINDOW_OBJECT;
            numberID = ID_COMBO_BOX;
            list.typeIDs[0] = ID_COMBO_BOX;
            list.typeIDs[1] = ID_LIST;
            list.typeIDs[2] = ID_WINDOW;
            list.numberID = ID_COMBO_BOX;
            list.font = 1 | (list.font & 0x1000);
            if (!button) {
                button = new (ToolkitHeap()) UI_COMBO_BUTTON();
                edit = new (ToolkitHeap()) UI_COMBO_STRING();
                AddObject(button);
                AddObject(edit);
            }
            if (LineIsPicture()) edit->woFlags |= OF_READ_ONLY;
        } else {
            UI_WINDOW::Information(I_CHANGED_FLAGS, nullptr, ID_COMBO_BOX);
        }
        list.SetCompare(compare);
        woFlags &= static_cast<std::uint16_t>(~OF_BORDER);
        if (own == ID_COMBO_BOX && (woStatus & OS_REDRAW)) {
            Event(UI_EVENT(S_INITIALIZE, 0));
            Event(UI_EVENT(S_CREATE, 0));
        }
        return request == I_INITIALIZE ? data : nullptr;
    case I_FIND_USER_DATA:
    case I_FIND_STRING_ID:
        if (void* found = UI_WINDOW::Information(request, data, typeID)) return found;
        return list.Information(request, data, 0);
    case I_GET_TEXT:
    case I_COPY_TEXT:
    case I_GET_BITMAP_ARRAY:
        if (IsPicture() || request == I_GET_BITMAP_ARRAY) {
            if (request == I_COPY_TEXT) {
                UI_OBJECT* cur = list.Current();
                if (!cur) {
                    if (data) static_cast<char*>(data)[0] = '\0';
                    return data;
                }
                return cur->Information(request, data, 0);
            }
            return list.Information(request, data, 0);
        }
        if (edit) edit->Information(I_COPY_TEXT, Buffer(), 0);
        if (!data) return Buffer();
        if (request == I_GET_TEXT)
            *static_cast<char**>(data) = Buffer();
        else
            std::strcpy(static_cast<char*>(data), Buffer());
        return data;
    case I_SET_TEXT:
    case I_SET_BITMAP_ARRAY:
        if (IsPicture() || request == I_SET_BITMAP_ARRAY) return list.Information(request, data, 0);
        {
            const char* text = data ? static_cast<const char*>(data) : "";
            char* buffer = Buffer();
            std::strncpy(buffer, text, kBufferSize - 1);
            buffer[kBufferSize - 1] = '\0';
            if (edit) edit->Information(I_SET_TEXT, buffer, 0);
        }
        return nullptr;
    case 128:
    case 129: {
        void* mine = UI_WINDOW::Information(request, data, typeID);
        void* listAnswer = list.Information(request, data, 0);
        return mine ? mine : listAnswer;
    }
    case I_DESTROY: Destroy(); return nullptr;
    case I_SHOW_CHOICE:
        if (list.woStatus & OS_BUSY) return nullptr;
        ShowItem(static_cast<UI_OBJECT*>(data));
        return data;
    default: return UI_WINDOW::Information(request, data, typeID);
    }
}

void UI_COMBO_BOX::Destroy() {
    if (edit) edit->shownItem = nullptr;
    list.Information(I_DESTROY, nullptr, 0);
}

void UI_COMBO_BOX::ShowChoice() { Information(I_SHOW_CHOICE, list.Current(), 0); }

void UI_COMBO_BOX::ShowItem(UI_OBJECT* item) {
    if (!edit) return;
    if (!list.Current()) item = nullptr;
    if (!item) {
        edit->shownItem = nullptr;
        edit->SetText("");
        return;
    }
    if (IsPicture() && GraphicsDisplay()) {
        // The chosen item draws itself in the line, in the line's place and state.
        const Region savedClip = item->clip;
        const Region savedScreen = item->screenRegion;
        const std::int32_t savedID = item->screenID;
        const std::uint16_t savedFlags = item->woFlags;
        const std::uint16_t savedStatus = item->woStatus;
        UI_WINDOW* savedParent = item->parent;
        item->clip = edit->clip;
        item->screenRegion = edit->screenRegion;
        item->screenID = edit->screenID;
        item->woFlags = static_cast<std::uint16_t>((edit->woFlags & ~0x3) | (savedFlags & 0x3));
        item->woStatus = edit->woStatus;
        if (woStatus & OS_CURRENT) item->parent = this;
        item->Event(UI_EVENT(S_REDISPLAY, 0));
        item->clip = savedClip;
        item->screenRegion = savedScreen;
        item->screenID = savedID;
        item->woFlags = savedFlags;
        item->woStatus = savedStatus;
        item->parent = savedParent;
        edit->shownItem = item;
        return;
    }
    const char* text = static_cast<const char*>(item->Information(I_GET_TEXT, nullptr, 0));
    edit->shownItem = nullptr;
    edit->SetText(text ? text : "");
}

// ---- UI_COMBO_BOX: events ------------------------------------------------------------------------------

int UI_COMBO_BOX::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_COMBO_BOX);
    UI_OBJECT* before = list.Current();
    int answer = code;
    switch (code) {
    case S_INITIALIZE: {
        UI_WINDOW::Event(event);
        list.Event(event);
        if (woFlags & OF_STATUS_10) {
            for (UI_NODE* n = list.UI_NODELIST::First(); n; n = n->Next())
                static_cast<UI_OBJECT*>(n)->woStatus &= static_cast<std::uint16_t>(~OS_CURRENT);
            list.SetCurrent(nullptr);
        }
        int height = LineHeight();
        if (!GraphicsDisplay()) {
            height = 0;
        } else if (IsPicture()) {
            for (UI_NODE* n = list.UI_NODELIST::First(); n; n = n->Next())
                height = std::max(height, static_cast<UI_OBJECT*>(n)->relative.Height());
        }
        relative.bottom = relative.top + height;
        break;
    }
    case S_CREATE:
    case S_MOVE:
    case S_SIZE: answer = Geometry(event, code); break;
    case S_RESET_DISPLAY:
        UI_WINDOW::Event(event);
        list.Event(event);
        break;
    case S_SUBTRACT_OBJECT: {
        auto* object = static_cast<UI_OBJECT*>(event.Pointer());
        if (object && object->parent == &list)
            list.Event(event);
        else
            answer = UI_WINDOW::Event(event);
        break;
    }
    case S_ADD_OBJECT: {
        auto* object = static_cast<UI_OBJECT*>(event.Pointer());
        if (!object) break;
        if (object->parent != &list) {
            list.Event(event);
        } else if (object != list.Current()) {
            if (UI_OBJECT* old = list.Current())
                old->woStatus &= static_cast<std::uint16_t>(~OS_CURRENT);
            list.MarkCurrent(object);
        }
        break;
    }
    case S_CURRENT:
    case S_DISPLAY_ACTIVE:
    case S_DISPLAY_INACTIVE:
    case S_NON_CURRENT:
        if (edit) MarkCurrent(edit);
        answer = UI_WINDOW::Event(event);
        if (LineIsPicture() && edit && screenID != 0) {
            // Forget the item shown in the line and show the choice again.
            edit->shownItem = nullptr;
            if (list.Current()) ShowChoice();
        }
        break;
    case L_SELECT:
    case msgSelect: break;
    case L_UP:
    case L_DOWN:
        if (comboFlags & CBF_ARROWS_STEP)
            StepInPlace(event, code);
        else
            OpenList(event);
        break;
    case L_FIRST:
    case L_LAST:
        if (!IsPicture()) {
            answer = edit ? edit->Event(event) : S_UNKNOWN;
            break;
        }
        [[fallthrough]];
    case L_PGUP:
    case L_PGDN:
        if (comboFlags & CBF_ARROWS_OPEN) break;
        if (comboFlags & CBF_ARROWS_STEP)
            StepInPlace(event, code);
        else
            OpenList(event);
        break;
    case msgOpen: OpenList(event); break;
    case kComboListClosed:
        if (dying_) break;
        if (UI_OBJECT* chosen = list.Current())
            UI_WINDOW::Event(UI_EVENT(msgSelect, userData, static_cast<void*>(chosen)));
        break;
    case L_PREVIOUS:
    case L_NEXT: return S_UNKNOWN;
    default: answer = UI_WINDOW::Event(event); break;
    }
    if (!dying_ && list.Current() != before && code != S_CREATE) ShowChoice();
    return answer;
}

int UI_COMBO_BOX::Geometry(const UI_EVENT& event, int code) {
    // The parts take their places in the combo before they compute their screen regions: the
    // drop-down button at the right end, the line up to it.
    const UI_DISPLAY* d = displayObject;
    const bool graphics = GraphicsDisplay();
    const int width = relative.Width();
    const int height = relative.Height();
    if (button && edit) {
        const int buttonWidth = graphics ? 3 * d->cellHeight / 4 : 2;
        const int buttonLeft = width - 1 - buttonWidth;
        button->relative = Region{buttonLeft, 0, width - 1, height - 1};
        int lineRight = buttonLeft;
        if (!LineIsPicture())
            lineRight -= d ? d->cellWidth : 1;
        else if (!graphics)
            lineRight -= 1;
        edit->relative = Region{0, 0, lineRight, height - 1};
    }
    const int answer = UI_WINDOW::Event(event);
    const bool wasBusy = (list.woStatus & OS_BUSY) != 0;
    list.woStatus |= OS_BUSY;
    list.Event(event);
    if (!wasBusy) list.woStatus &= static_cast<std::uint16_t>(~OS_BUSY);
    if (textBuffer) {
        if (edit) edit->Information(I_SET_TEXT, textBuffer.get(), 0);
        FreeBuffer();
    }
    (void)code;
    return answer;
}

int UI_COMBO_BOX::StepInPlace(const UI_EVENT& event, int code) {
    UI_OBJECT* old = list.Current();
    const bool wasBusy = (list.woStatus & OS_BUSY) != 0;
    list.woStatus |= OS_BUSY;
    list.Event(event);
    if (!wasBusy) list.woStatus &= static_cast<std::uint16_t>(~OS_BUSY);
    UI_OBJECT* now = list.Current();
    if (now && now != old) {
        if (old) old->UI_OBJECT::Event(UI_EVENT(S_NON_CURRENT, 0));
        now->UI_OBJECT::Event(UI_EVENT(S_CURRENT, 0));
        now->UI_OBJECT::Event(UI_EVENT(L_SELECT, 0));
    }
    return code;
}

void UI_COMBO_BOX::OpenList(const UI_EVENT& event) {
    // A blank typed into a text line is text.
    if (!LineIsPicture() && event.type == E_KEY && (event.Word(1) & 0xFF) == ' ') {
        if (edit) edit->Event(event);
        return;
    }
    if (!windowManager || windowManager->IsUp(&list)) return;
    if (LayoutItem* item = list.Layout()) {
        // Below the line and as wide, or above it when the screen ends first.
        list.Event(UI_EVENT(S_INITIALIZE, 0));
        int y = screenRegion.bottom;
        const int height = list.relative.Height();
        if (displayObject && y + height > displayObject->height &&
            screenRegion.top - height + 1 >= 0)
            y = screenRegion.top - height + 1;
        item->SetX(screenRegion.left);
        item->SetY(y);
        item->SetWidth(screenRegion.Width());
        item->SetHeight(LS_OBJECT);
    }
    windowManager->Add(&list);
}

// ---- Drive items and the drive selector ------------------------------------------------------------------

DriveItem::DriveItem(char driveLetter, int driveKind)
    : UI_BUTTON(0, 0, 4, nullptr, BTF_NO_SHADOW, 0, nullptr, 0),
      letter(driveLetter),
      kind(driveKind) {
    const char text[2] = {driveLetter, '\0'};
    SetText(text);
    HotKey(static_cast<unsigned char>(driveLetter));
    SetUserData(static_cast<unsigned char>(driveLetter));
}

namespace {

int KindOfDrive(char letter) {
    if (IsRemoteDrive(letter)) return kDriveNetwork;
    if (IsRemovableDrive(letter)) return kDriveRemovable;
    return kDriveFixed;
}

}  // namespace

DriveComboBox::DriveProbe DriveComboBox::probe{&DriveExists, &KindOfDrive};

// Hands the chosen item's user data (the drive letter) to the selector's user action.
class DriveComboBox::ChoiceAction : public Action {
public:
    explicit ChoiceAction(DriveComboBox* selector_) : selector(selector_) {}
    void Do(const std::byte* args, ActionValue& result) override {
        ActionEvent* ae = ActionEventArg(args);
        auto* chosen = ae ? static_cast<UI_OBJECT*>(ae->event.Pointer()) : nullptr;
        if (!chosen || !selector->userAction) return;
        const std::intptr_t value = chosen->UserData();
        if (auto* call = dynamic_cast<ArgFnAction*>(selector->userAction)) {
            call->Invoke(value, result);
        } else {
            std::byte block[8];
            const std::int64_t word = value;
            std::memcpy(block, &word, sizeof block);
            selector->userAction->Do(block, result);
        }
    }
    DriveComboBox* selector;
};

DriveComboBox::DriveComboBox(std::uint32_t flags)
    : UI_COMBO_BOX(12, -5, new (ToolkitHeap()) ChoiceAction(this), CBF_ARROWS_OPEN, 0) {
    AddDrives(nullptr, flags);
}

DriveComboBox::DriveComboBox(LayoutItem* item, std::uint32_t flags)
    : UI_COMBO_BOX(item, 12, -5, new (ToolkitHeap()) ChoiceAction(this), CBF_ARROWS_OPEN, 0) {
    AddDrives(nullptr, flags);
}

DriveComboBox::DriveComboBox(Action* action, std::uint32_t flags)
    : UI_COMBO_BOX(12, -5, new (ToolkitHeap()) ChoiceAction(this), CBF_ARROWS_OPEN, 0) {
    AddDrives(action, flags);
}

DriveComboBox::DriveComboBox(LayoutItem* item, Action* action, std::uint32_t flags)
    : UI_COMBO_BOX(item, 12, -5, new (ToolkitHeap()) ChoiceAction(this), CBF_ARROWS_OPEN, 0) {
    AddDrives(action, flags);
}

DriveComboBox::~DriveComboBox() {
    delete userAction;
    userAction = nullptr;
}

void DriveComboBox::AddDrives(Action* action, std::uint32_t flags) {
    if (action != userAction) delete userAction;
    userAction = action;
    driveFlags = flags;
    if ((flags & DCB_CAPTURE_ALIAS) && probe.exists && probe.exists('!'))
        AddItem(new (ToolkitHeap()) DriveItem('!', kDriveCaptureAlias));
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        if (!probe.exists || !probe.exists(letter)) continue;
        AddItem(new (ToolkitHeap())
                    DriveItem(letter, probe.kind ? probe.kind(letter) : kDriveFixed));
    }
}

void DriveComboBox::SelectDrive(char letter) {
    UI_OBJECT* item = list.FindByUserData(static_cast<unsigned char>(letter));
    if (!item || item == &list || item->IsCurrentChild()) return;
    list.MarkCurrent(item);
    Information(I_SHOW_CHOICE, item, 0);
}

void DriveComboBox::AddItem(UI_OBJECT* item) { list.AddObject(item); }
