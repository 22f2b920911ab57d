// Operator access: the checks, the password questions and the access state.
#include "PC/graphics/access/access.h"

#include <atomic>
#include <cstring>

#include "PC/automation/automation.h"
#include "PC/graphics/access/accesscontrol.h"
#include "PC/graphics/access/passworddialogs.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/messages.h"
#include "System/actionvalue.h"
#include "System/debug.h"

namespace opaccess {

namespace {

// Off at start, never stored.
std::atomic<bool> serviceAccess{false};

// A buffer for one typed password that is wiped however the scope ends.
class TypedPassword {
public:
    TypedPassword() = default;
    ~TypedPassword() { std::memset(text, 0, sizeof text); }
    TypedPassword(const TypedPassword&) = delete;
    TypedPassword& operator=(const TypedPassword&) = delete;
    char text[kPasswordBuffer] = {};
};

const char* LevelName(int level) {
    switch (level) {
    case kEngineer: return "Engineer";
    case kTechnician: return "Technician";
    case kOperator: return "Operator";
    default: return "?";
    }
}

}  // namespace

bool PasswordMatches(const char* typed, sys_password_parm* password) {
    return Psystem != nullptr && password != nullptr &&
           Psystem->CheckPassword(password, typed ? typed : "");
}

bool AdminPasswordQuery(int which) {
    const bool either = which == 1;
    const char* title = either ? "Engineer or Technician Password" : "Engineer Password";
    const char* prompt =
        either ? "Enter Engineer password or Technician password:" : "Enter Engineer password:";
    for (;;) {
        TypedPassword typed;
        if (!PasswordPrompt::Ask(title, prompt, "Password:", typed.text, sizeof typed.text))
            return false;
        if (Psystem) {
            if (PasswordMatches(typed.text, Psystem->administrator_password())) return true;
            if (either && PasswordMatches(typed.text, Psystem->technician_password())) return true;
        }
        Debug("AdminPasswordQuery: the password typed did not match\n");
        SayError("Password does not match");
        NormalMenuBar();
    }
}

bool AdminPasswordControl() {
    AccessControlDialog::Run();
    return true;
}

bool ServicePasswordQuery() {
    return PasswordDialog::Ask("Service Access", Psystem ? Psystem->service_password() : nullptr);
}

bool CheckAdminPassword() {
    const AccessState state = CurrentAccess();
    if (!state.passwordsOn || state.level == kEngineer) return true;
    return AdminPasswordQuery(0);
}

bool ServiceAccessOn() {
    if (serviceAccess.load()) return true;
    return Psystem != nullptr && Psystem->service_password()->IsEmpty();
}

void ToggleServiceAccess() {
    if (GetServiceAccess()) {
        if (AskOkCancel("Service Access", "Turn off service access?")) SetServiceAccess(false);
    } else if (ServicePasswordQuery()) {
        SetServiceAccess(true);
    }
}

bool GetServiceAccess() { return serviceAccess.load(); }

void SetServiceAccess(bool on) {
    if (serviceAccess.exchange(on) != on)
        Debug("Access: service access turned %s\n", on ? "on" : "off");
}

AccessState CurrentAccess() {
    AccessState state;
    state.serviceAccess = GetServiceAccess();
    if (Psystem) {
        state.passwordsOn = Psystem->administrator_password_on()->AsLong() != 0;
        state.level = static_cast<int>(Psystem->password_level()->AsLong());
    }
    return state;
}

bool VerifyAccessPassword(AccessPassword which, const char* typed) {
    if (!Psystem) return false;
    switch (which) {
    case AccessPassword::Engineer: return PasswordMatches(typed, Psystem->administrator_password());
    case AccessPassword::Technician: return PasswordMatches(typed, Psystem->technician_password());
    case AccessPassword::Service:
        if (!PasswordMatches(typed, Psystem->service_password())) return false;
        SetServiceAccess(true);
        return true;
    }
    return false;
}

bool SetPasswordLevel(int level) {
    if (!Psystem || level < kEngineer || level > kOperator) return false;
    parm_long* stored = Psystem->password_level();
    if (stored->AsLong() != level) {
        Debug("Access: password level %s -> %s\n", LevelName(static_cast<int>(stored->AsLong())),
              LevelName(level));
        stored->SetLong(level);
    }
    return true;
}

void SetPasswordsOn(bool on) {
    if (!Psystem) return;
    parm_long* stored = Psystem->administrator_password_on();
    if ((stored->AsLong() != 0) != on) Debug("Access: passwords turned %s\n", on ? "on" : "off");
    stored->SetLong(on ? 1 : 0);
}

void ServiceAccessAction::Do(const std::byte*, ActionValue& result) {
    result.SetType(acInt);
    result.SetInt(ServiceAccessOn() ? 1 : 0);
}

void PasswordsOnAction::Do(const std::byte*, ActionValue& result) {
    result.SetType(acInt);
    result.SetInt(CurrentAccess().passwordsOn ? 1 : 0);
}

}  // namespace opaccess
