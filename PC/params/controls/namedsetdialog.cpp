#include "PC/params/controls/namedsetdialog.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "PC/params/sectionserializer.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/lists/listbox.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"

namespace {

constexpr char kNamePrompt[] = "New Name:";
constexpr int kNameFieldWidth = 20;

// The handlers may ask questions and run the provider's editor, so each runs in a fiber of its
// own rather than on the fiber that steps the gui.
Action* Handler(NamedSetDialog* dialog, int (NamedSetDialog::*member)()) {
    return new (ToolkitHeap())
        FnAction(static_cast<void*>(dialog), FnRef(member), 1, ActionArgs::List(acInt));
}

std::string KindText(const char* format, const char* kind) {
    char text[256];
    std::snprintf(text, sizeof text, format, kind ? kind : "");
    return text;
}

const char* TextOf(UI_OBJECT* object) {
    return object ? static_cast<const char*>(object->Information(I_GET_TEXT, nullptr, 0)) : nullptr;
}

}  // namespace

// ---- Names -------------------------------------------------------------------------------------

const char* NamedSetNameProblem(const char* name) {
    if (!name || !*name) return "The name is empty.";
    const std::size_t length = std::strlen(name);
    if (length > static_cast<std::size_t>(kNamedSetNameMax))
        return "The name is longer than 47 characters.";
    for (const char* p = name; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // Latin-1 text: control characters (line breaks among them) cannot stand in a file line.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            return "The name may hold printable characters only.";
        if (c == '{' || c == '}' || c == '=')
            return "The name may not contain \"{\", \"}\" or \"=\".";
    }
    if (name[0] == '#') return "The name may not begin with \"#\".";
    // The file reader trims blanks around a value: such a name would read back as another.
    if (name[0] == ' ' || name[length - 1] == ' ')
        return "The name may not begin or end with a blank.";
    return nullptr;
}

// ---- The dialog --------------------------------------------------------------------------------

NamedSetDialog::NamedSetDialog(NamedSetProvider* provider)
    : Dialog(provider->KindName(), DF_KEEP, 0), provider_(provider) {
    auto* column = new (ToolkitHeap()) PlainLayout(LP_LEFT, LP_BELOW, LS_FIT, LS_FIT, 0);
    AddToLayout(column);
    auto button = [&](const char* text, Action* action, std::int32_t value, UIBFlags flags) {
        column->Add(new (ToolkitHeap()) PushButton(
            new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT), text, action, value, flags));
    };
    button("&Ok", Handler(this, &NamedSetDialog::OnOk), 1, uibNone);
    button("&Cancel", nullptr, 0, uibClose);
    button("&Edit...", Handler(this, &NamedSetDialog::OnEdit), -1, uibNone);
    button("&New...", Handler(this, &NamedSetDialog::OnNew), -1, uibNone);
    button("&Delete...", Handler(this, &NamedSetDialog::OnDelete), -1, uibNone);

    list_ = new (ToolkitHeap()) UI_LIST_BOX(new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT),
                                            -24, 8, 1, 0, WOPT_SELECT_CURRENT | LOPT_VSCROLL);
    // Byte order of the names (the window's compare is strcmp over the item texts).
    std::uint16_t sorted = WF_SORTED;
    list_->Information(I_SET_FLAGS, &sorted);
    list_->Information(I_CHANGED_FLAGS, nullptr);
    Add(list_);

    Refill(provider_->CurrentName());
}

NamedSetDialog::~NamedSetDialog() = default;

bool NamedSetDialog::Run() {
    Show();
    if (guiObject && guiObject->IsShown(this)) {
        // Put up without waiting (the gui's own fiber): the window manager deletes it when closed.
        SetStatusFlags(DF_DELETE, 0);
        return false;
    }
    const bool result = result_;
    delete this;
    return result;
}

void NamedSetDialog::Refill(const char* select) {
    list_->Information(I_DESTROY, nullptr, 0);
    SectionSerializer* serializer = provider_->Serializer();
    if (serializer) {
        SectionString item(provider_->SectionName(), siSection);
        serializer->Rewind();
        while (serializer->Read(&item)) {
            const char* name = item.Value();
            auto* entry = new (ToolkitHeap()) UiTextItem(name, 0, OPT_NO_LAYOUT);
            list_->AddObject(entry);
            if (select && std::strcmp(name, select) == 0) {
                entry->SetSelected(true);
                list_->MarkCurrent(entry);
            }
        }
    }
    if (list_->screenID != 0) {
        list_->Event(UI_EVENT(S_RESIZE, 0));
        list_->Redisplay();
    }
}

const char* NamedSetDialog::SelectedName() const {
    // The selection follows the current item (a list that is not empty always has one).
    return TextOf(GroupBox::SelectedChild(list_));
}

bool NamedSetDialog::Listed(const char* name) const {
    for (UI_OBJECT* o = list_->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
        const char* text = TextOf(o);
        if (text && std::strcmp(text, name) == 0) return true;
    }
    return false;
}

void NamedSetDialog::Refuse(const char* title, const char* text) { AskOk(title, "%s", text); }

bool NamedSetDialog::EditUntilStorable(NamedSet* set, const char* oldName) {
    const std::string title = KindText("Edit %s", provider_->KindName());
    while (provider_->EditSet(set)) {
        const char* name = set->Root()->Value();
        const char* problem = NamedSetNameProblem(name);
        // Renaming onto another set would overwrite (or double) that set.
        if (!problem && (!oldName || std::strcmp(name, oldName) != 0) && Listed(name))
            problem = "A set of that name exists already.";
        if (!problem) return true;
        Refuse(title.c_str(), problem);
    }
    return false;
}

int NamedSetDialog::OnNew() {
    SectionSerializer* serializer = provider_->Serializer();
    if (!serializer) return 0;
    const std::string title = KindText("New %s", provider_->KindName());
    char name[kNamedSetNameMax + 1] = {};
    for (;;) {
        if (!AskStringOkCancel(title.c_str(), kNamePrompt, kNameFieldWidth, name, kNamedSetNameMax))
            return 0;
        if (!*name) return 0;
        const char* problem = NamedSetNameProblem(name);
        if (!problem && Listed(name)) problem = "A set of that name exists already.";
        if (!problem) break;
        // The entry comes back as typed, for the operator to correct.
        Refuse(title.c_str(), problem);
    }
    std::unique_ptr<NamedSet> set(provider_->MakeSet(name));
    if (!set || !EditUntilStorable(set.get(), nullptr)) return 0;
    serializer->Write(set->Root());
    const std::string stored = set->Root()->Value();
    set.reset();
    Refill(stored.c_str());
    return 1;
}

int NamedSetDialog::OnEdit() {
    SectionSerializer* serializer = provider_->Serializer();
    const char* selected = SelectedName();
    if (!selected || !serializer) return 0;
    const std::string name = selected;
    std::unique_ptr<NamedSet> set(provider_->MakeSet(name.c_str()));
    if (!set) return 0;
    // The editor starts from the stored values.
    serializer->Read(set->Root());
    if (!EditUntilStorable(set.get(), name.c_str())) return 0;
    serializer->Write(set->Root());
    const std::string stored = set->Root()->Value();
    set.reset();
    Refill(stored.c_str());
    return 1;
}

int NamedSetDialog::OnDelete() {
    SectionSerializer* serializer = provider_->Serializer();
    const char* selected = SelectedName();
    if (!selected || !serializer) return 0;
    const std::string name = selected;
    const std::string title = KindText("Delete %s", provider_->KindName());
    // The finished question goes out as plain text: a "%" in a name shows as it is.
    const std::string question = "Delete '" + name + "'?";
    if (!AskOkCancel(title.c_str(), "%s", question.c_str())) return 0;
    std::unique_ptr<NamedSet> set(provider_->MakeSet(name.c_str()));
    if (!set) return 0;
    serializer->Remove(set->Root());
    set.reset();
    Refill(nullptr);
    return 1;
}

int NamedSetDialog::OnOk() {
    // Nothing selected: the set in use stays as it is.
    if (const char* selected = SelectedName()) {
        const std::string name = selected;
        provider_->Select(name.c_str());
    }
    result_ = true;
    if (guiObject) guiObject->TakeDownLater(this);
    return 1;
}

bool EditNamedSets(NamedSetProvider* provider) {
    if (!provider) return false;
    auto* dialog = new (guiObject ? guiObject->GuiHeap() : ToolkitHeap()) NamedSetDialog(provider);
    return dialog->Run();
}
