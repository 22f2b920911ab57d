// The password dialogs: PasswordDialog (one password, checked on Ok, with a way to change it),
// ChangePasswordDialog (old, new and confirmation) and PasswordPrompt (a typed password handed to
// the caller). Each is made for one use: Ask runs it modally, deletes it and answers.
//
// Every password field takes at most 8 characters and never shows them; what was typed is wiped
// from the field when the dialog goes and from every buffer it passed through.
#pragma once
#include <cstddef>

#include "PC/toolkit/boxes/messageboxes.h"

class sys_password_parm;

namespace opaccess {

// Empties the field, overwriting what it held.
void WipeField(EditField* field);

class PasswordDialog : public ButtonBox {
public:
    PasswordDialog(const char* title, sys_password_parm* password);
    ~PasswordDialog() override;

    // True when the operator typed the password and pressed Ok; false on Cancel or close.
    static bool Ask(const char* title, sys_password_parm* password);

    // "&Ok": a match closes the dialog; otherwise "Password is incorrect" and the field is
    // emptied for another try. "C&hange": the change dialog for the same password.
    int OnOk();
    int OnChange();

    EditField* Field() const { return field_; }

private:
    sys_password_parm* password_;
    EditField* field_ = nullptr;
};

class ChangePasswordDialog : public ButtonBox {
public:
    ChangePasswordDialog(const char* title, sys_password_parm* password);
    ~ChangePasswordDialog() override;

    // True when the password was changed.
    static bool Ask(const char* title, sys_password_parm* password);

    // Refuses a wrong old password and differing new ones (the dialog stays); otherwise stores
    // the new password (empty: none) and closes.
    int OnOk();

    EditField* OldField() const { return old_; }
    EditField* NewField() const { return new_; }
    EditField* ConfirmField() const { return confirm_; }

private:
    sys_password_parm* password_;
    EditField* old_ = nullptr;
    EditField* new_ = nullptr;
    EditField* confirm_ = nullptr;
};

class PasswordPrompt : public ButtonBox {
public:
    // out (outSize bytes, may be null) receives the typed text on Ok, cut to fit.
    PasswordPrompt(const char* title, const char* prompt, const char* label, char* out,
                   std::size_t outSize);
    ~PasswordPrompt() override;

    // True on Ok; Cancel (or closing the box) restores the mode's menu bar and answers false.
    static bool Ask(const char* title, const char* prompt, const char* label, char* out,
                    std::size_t outSize);

    int Show() override;
    EditField* Field() const { return field_; }

private:
    char* out_;
    std::size_t outSize_;
    EditField* field_ = nullptr;
};

}  // namespace opaccess
