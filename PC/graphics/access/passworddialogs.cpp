// The password dialogs.
#include "PC/graphics/access/passworddialogs.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "PC/automation/automation.h"
#include "PC/graphics/access/access.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"

namespace opaccess {

namespace {

// Password fields: 10 cells wide, 8 characters, nothing shown.
constexpr int kFieldCells = 10;

// Labels and fields stand one under the other.
LayoutItem* Below() { return new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT); }

EditField* PasswordField() {
    return new (ToolkitHeap()) EditField(Below(), kFieldCells, "", kPasswordChars, -1, TFO_HIDDEN);
}

Label* TextLabel(const char* text) { return new (ToolkitHeap()) Label(Below(), text, 0); }

// The handlers may open further dialogs, so each runs in a fiber of its own.
template <class D>
Action* Handler(D* dialog, int (D::*member)()) {
    return new (ToolkitHeap())
        FnAction(static_cast<void*>(dialog), FnRef(member), 1, ActionArgs::List(acInt));
}

const char* TextOf(const EditField* field) { return field && field->Text() ? field->Text() : ""; }

void Close(Dialog* dialog) {
    if (guiObject) guiObject->TakeDownLater(dialog);
}

// A dialog comes from the gui's heap when there is a gui.
heap* DialogHeap() { return guiObject ? guiObject->GuiHeap() : ToolkitHeap(); }

}  // namespace

void WipeField(EditField* field) {
    if (!field || !field->Text()) return;
    std::memset(field->Text(), 0, std::strlen(field->Text()));
    field->SetText("");
}

// ---- PasswordDialog -----------------------------------------------------------------------------

PasswordDialog::PasswordDialog(const char* title, sys_password_parm* password)
    : ButtonBox(title), password_(password) {
    Add(TextLabel("Enter Password:"));
    field_ = PasswordField();
    Add(field_);
    AddButton(Handler(this, &PasswordDialog::OnOk), "&Ok", -1, uibDefault, true);
    AddButton(Handler(this, &PasswordDialog::OnChange), "C&hange", -1, uibNone, true);
    AddCloseButton("&Cancel", 0, false);
}

PasswordDialog::~PasswordDialog() { WipeField(field_); }

bool PasswordDialog::Ask(const char* title, sys_password_parm* password) {
    auto* dialog = new (DialogHeap()) PasswordDialog(title, password);
    return dialog->Show() == 1;
}

int PasswordDialog::OnOk() {
    if (PasswordMatches(TextOf(field_), password_)) {
        WipeField(field_);
        result = 1;
        Close(this);
        return 1;
    }
    Debug("PasswordDialog: %s: the password typed did not match\n", GetTitle() ? GetTitle() : "");
    SayError("Password is incorrect");
    WipeField(field_);
    Add(field_);
    return 0;
}

int PasswordDialog::OnChange() {
    ChangePasswordDialog::Ask("Change Password", password_);
    return 1;
}

// ---- ChangePasswordDialog -----------------------------------------------------------------------

ChangePasswordDialog::ChangePasswordDialog(const char* title, sys_password_parm* password)
    : ButtonBox(title), password_(password) {
    auto* column = new (ToolkitHeap()) CenteredColumnLayout(LS_FIT, LS_FIT);
    AddToLayout(column);
    // Each label over its field.
    auto labelled = [&](const char* label) {
        column->Add(TextLabel(label));
        EditField* field = PasswordField();
        column->Add(field);
        return field;
    };
    old_ = labelled("Old Password:");
    new_ = labelled("New Password:");
    confirm_ = labelled("Confirm New Password:");
    AddButton(Handler(this, &ChangePasswordDialog::OnOk), "&Ok", -1, uibDefault, true);
    AddCloseButton("&Cancel", 0, false);
}

ChangePasswordDialog::~ChangePasswordDialog() {
    WipeField(old_);
    WipeField(new_);
    WipeField(confirm_);
}

bool ChangePasswordDialog::Ask(const char* title, sys_password_parm* password) {
    auto* dialog = new (DialogHeap()) ChangePasswordDialog(title, password);
    return dialog->Show() == 1;
}

int ChangePasswordDialog::OnOk() {
    if (!PasswordMatches(TextOf(old_), password_)) {
        SayError("The old password you entered is incorrect");
        return 0;
    }
    // The stored form does not count letter case, so neither does the confirmation.
    if (!PasswordTextsMatch(TextOf(new_), TextOf(confirm_))) {
        SayError("The new passwords do not match");
        return 0;
    }
    if (!Psystem || !password_) {
        SayError("The password could not be stored: there is no system parameter list");
        return 0;
    }
    Psystem->SetPassword(password_, TextOf(new_));
    Debug("ChangePasswordDialog: %s: password changed\n", GetTitle() ? GetTitle() : "");
    result = 1;
    Close(this);
    return 1;
}

// ---- PasswordPrompt -----------------------------------------------------------------------------

PasswordPrompt::PasswordPrompt(const char* title, const char* prompt, const char* label, char* out,
                               std::size_t outSize)
    : ButtonBox(title), out_(out), outSize_(outSize) {
    if (prompt) Add(TextLabel(prompt));
    if (label) Add(TextLabel(label));
    field_ = PasswordField();
    Add(field_);
    AddCloseButton("&Ok", 1, true);
    AddCloseButton("&Cancel", 0, false);
}

PasswordPrompt::~PasswordPrompt() { WipeField(field_); }

bool PasswordPrompt::Ask(const char* title, const char* prompt, const char* label, char* out,
                         std::size_t outSize) {
    auto* dialog = new (DialogHeap()) PasswordPrompt(title, prompt, label, out, outSize);
    if (dialog->Show() == 1) return true;
    NormalMenuBar();
    return false;
}

int PasswordPrompt::Show() {
    std::unique_ptr<PasswordPrompt> owner(this);
    const int answer = Wait();
    if (answer == 1 && out_ && outSize_ > 0) {
        const char* typed = TextOf(field_);
        const std::size_t n = std::min(std::strlen(typed), outSize_ - 1);
        std::memcpy(out_, typed, n);
        out_[n] = '\0';
    }
    return answer;
}

}  // namespace opaccess
