// The "Access Control" window.
#include "PC/graphics/access/accesscontrol.h"

#include "PC/graphics/access/access.h"
#include "PC/graphics/access/passworddialogs.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"

namespace opaccess {

namespace {

constexpr const char* kPasswordsOnText = "Turn off &Passwords";
constexpr const char* kPasswordsOffText = "Turn on &Passwords";
constexpr const char* kServiceOnText = "Turn off &Service Access";
constexpr const char* kServiceOffText = "Turn on &Service Access";

// Answers of the "Change Passwords" box, by button.
constexpr int kChangeEngineer = 410;
constexpr int kChangeTechnician = 411;

Action* Handler(AccessControlDialog* dialog, int (AccessControlDialog::*member)()) {
    return new (ToolkitHeap())
        FnAction(static_cast<void*>(dialog), FnRef(member), 1, ActionArgs::List(acInt));
}

void RedrawAll() {
    if (guiObject) guiObject->RedisplayAll();
}

}  // namespace

AccessControlDialog::AccessControlDialog() : ButtonBox("Access Control") {
    const AccessState state = CurrentAccess();
    passwordsOn_ = state.passwordsOn;
    level_ = state.level >= kEngineer && state.level <= kOperator ? state.level : kEngineer;

    // The level group at the left, the column of functions beside it, the Ok row below both.
    group_ = new (ToolkitHeap())
        RadioGroup(new (ToolkitHeap()) PlainLayout(LP_LEFT, LP_BELOW, LS_FIT, LS_FIT, 0),
                   "Set Password Level", 0u);
    int (AccessControlDialog::*handlers[3])() = {&AccessControlDialog::OnEngineer,
                                                 &AccessControlDialog::OnTechnician,
                                                 &AccessControlDialog::OnOperator};
    const char* names[3] = {"&Engineer", "&Technician", "&Operator"};
    for (int i = 0; i < 3; ++i) {
        levels_[i] = new (ToolkitHeap()) RadioButton(names[i], Handler(this, handlers[i]),
                                                     new (ToolkitHeap()) PasswordsOnAction, i);
        group_->Add(levels_[i]);
    }
    Add(group_);

    auto* column = new (ToolkitHeap()) PlainLayout(LP_LEFT, LP_SAME_TOP, LS_FIT, LS_FIT, 0);
    AddToLayout(column);
    column->Add(new (ToolkitHeap())
                    Label(new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT), "Functions:", 0));
    auto button = [&](const char* text, int (AccessControlDialog::*member)()) {
        auto* b = new (ToolkitHeap()) PushButton(
            new (ToolkitHeap()) ColumnLayout(LS_FILL, LS_OBJECT), text, Handler(this, member), -1);
        column->Add(b);
        return b;
    };
    passwordsButton_ = button(passwordsOn_ ? kPasswordsOnText : kPasswordsOffText,
                              &AccessControlDialog::OnPasswords);
    button("&Change Passwords", &AccessControlDialog::OnChangePasswords);
    serviceButton_ = button(state.serviceAccess ? kServiceOnText : kServiceOffText,
                            &AccessControlDialog::OnServiceAccess);

    AddButton(Handler(this, &AccessControlDialog::OnOk), "&Ok", -1, uibDefault, true);
    AddCloseButton("&Cancel", 0, false);
    ShowLevel();
}

AccessControlDialog::~AccessControlDialog() = default;

void AccessControlDialog::Run() {
    auto* dialog = new (guiObject ? guiObject->GuiHeap() : ToolkitHeap()) AccessControlDialog();
    dialog->Show();
}

void AccessControlDialog::ShowLevel() {
    for (int i = 0; i < 3; ++i) levels_[i]->SetSelected(passwordsOn_ && i == level_);
    if (group_->screenID != 0) group_->Redisplay();
}

bool AccessControlDialog::Choose(int level, bool asks, int which) {
    if (asks && !AdminPasswordQuery(which)) {
        ShowLevel();
        return false;
    }
    level_ = level;
    ShowLevel();
    return true;
}

int AccessControlDialog::OnEngineer() { return Choose(kEngineer, level_ != kEngineer, 0) ? 1 : 0; }

int AccessControlDialog::OnTechnician() {
    return Choose(kTechnician, level_ != kEngineer, 1) ? 1 : 0;
}

int AccessControlDialog::OnOperator() { return Choose(kOperator, false, 0) ? 1 : 0; }

int AccessControlDialog::OnPasswords() {
    if (!AdminPasswordQuery(0)) return 0;
    passwordsOn_ = !passwordsOn_;
    SetPasswordsOn(passwordsOn_);
    ShowLevel();
    passwordsButton_->SetText(passwordsOn_ ? kPasswordsOnText : kPasswordsOffText);
    RedrawAll();
    AskOk("Access Control", "%s",
          passwordsOn_ ? "Passwords are turned ON." : "Passwords are turned OFF.");
    return 1;
}

int AccessControlDialog::OnChangePasswords() {
    if (!AdminPasswordQuery(0) || !Psystem) return 0;
    for (;;) {
        const int answer = AskBut("Change Passwords", "", 0, 2, "Change Engineer Password",
                                  "Change Technician Password", "Done", nullptr, adtButtons);
        const int value = answer == 0 ? kChangeEngineer : answer == 1 ? kChangeTechnician : 0;
        if (value == kChangeEngineer) {
            if (ChangePasswordDialog::Ask("Change Engineer Password",
                                          Psystem->administrator_password()))
                AskOk("Change Password", "%s", "The Engineer password has been changed.");
        } else if (value == kChangeTechnician) {
            if (ChangePasswordDialog::Ask("Change Technician Password",
                                          Psystem->technician_password()))
                AskOk("Change Password", "%s", "The Technician password has been changed.");
        } else {
            return 1;
        }
    }
}

int AccessControlDialog::OnServiceAccess() {
    const bool before = GetServiceAccess();
    ToggleServiceAccess();
    const bool now = GetServiceAccess();
    if (now == before) return 0;
    serviceButton_->SetText(now ? kServiceOnText : kServiceOffText);
    AskOk("Service Access", "%s",
          now ? "Service Access is turned ON." : "Service Access is turned OFF.");
    RedrawAll();
    return 1;
}

int AccessControlDialog::OnOk() {
    if (CurrentAccess().passwordsOn) SetPasswordLevel(level_);
    result = 1;
    if (guiObject) guiObject->TakeDownLater(this);
    return 1;
}

}  // namespace opaccess
